// "Validate through a server": the window sends the proposal to a real
// prodex-server on 127.0.0.1 (an ephemeral port) and shows what a run with
// its own office shows; the setting outlives the window.
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include "app/look.h"
#include "app/main_window.h"
#include "tests/app/gui_helpers.h"
#include "word/libreoffice/office.h"

using namespace prodex;
using namespace prodex::app;

namespace {

// What the window shows of one run: the message, the panel and its verdict.
struct Shown {
  // The texts and kinds are filled by pressOk, one entry per modal dialog. The counts start at -1,
  // so a value that was never read cannot pass as zero.
  QStringList texts, kinds;
  QString panel;
  int errors = -1, warnings = -1;
};

// Clicking the run button is assumed to return only after the run and its dialogs are over, since
// the panel and counts are read right after it. The 240000 ms limit bounds the wait for modal
// dialogs.
Shown validateIn(MainWindow& window, test::ScriptedDialogs& dialogs, const QString& path) {
  dialogs.answer = path;
  Shown s;
  test::ModalDriver driver(test::ModalDriver::pressOk(&s.texts, &s.kinds), 240000);
  window.findChild<QPushButton*>(QStringLiteral("1006"))->click();
  s.panel = window.panelText();
  s.errors = window.lastRun().errorCount;
  s.warnings = window.lastRun().warningCount;
  return s;
}

// A file that cannot be opened yields an empty array, so a missing file compares equal to an empty
// one.
QByteArray bytesOf(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

class ServerRunTest : public QObject {
  Q_OBJECT

  QTemporaryDir settingsDir_, work_;
  // One server process is started in initTestCase, shared by every test slot, and stopped in
  // cleanupTestCase.
  QProcess server_;
  QString address_;
  TitleFont titleFont_{96};

  // 200 from /readyz: the service's offices have started.
  bool ready() {
    // The request is sent raw over a socket. Connection: close makes the server end the reply, and
    // the read loop stops after 5 s without data.
    QTcpSocket s;
    s.connectToHost(QStringLiteral("127.0.0.1"), QUrl(address_).port());
    if (!s.waitForConnected(2000)) return false;
    s.write("GET /readyz HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
    QByteArray answer;
    while (s.waitForReadyRead(5000)) answer += s.readAll();
    return answer.startsWith("HTTP/1.1 200");
  }

 private slots:
  void initTestCase() {
    // The user's own settings stay untouched.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir_.path());
    QApplication::setStyle(QStringLiteral("Windows"));
    server_.setProgram(QStringLiteral(PRODEX_SERVER_PROGRAM));
    // Port 0 lets the system choose a free port; the server's log names the port it got.
    server_.setArguments({QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0"), QStringLiteral("--offices"),
                          QStringLiteral("1"), QStringLiteral("--keep-copies"), QStringLiteral("0")});
    // Reading from standard error makes waitForReadyRead wake on the log; standard output is
    // discarded.
    server_.setReadChannel(QProcess::StandardError);
    server_.setStandardOutputFile(QProcess::nullDevice());
    server_.start();
    QVERIFY2(server_.waitForStarted(), qPrintable(server_.errorString()));
    const QRegularExpression listening(QStringLiteral("listening on (http://127\\.0\\.0\\.1:\\d+)/"));
    QByteArray log;
    QDeadlineTimer deadline(30000);
    // The loop stops at the first match, after 30 s, or when the server exits. The log is kept
    // whole because the announcing line may arrive split across reads.
    while (address_.isEmpty() && !deadline.hasExpired() && server_.state() == QProcess::Running) {
      server_.waitForReadyRead(200);
      log += server_.readAllStandardError();
      const auto m = listening.match(QString::fromUtf8(log));
      if (m.hasMatch()) address_ = m.captured(1);
    }
    QVERIFY2(!address_.isEmpty(), log.constData());
    // The offices get up to 180 s to start, polled every 200 ms; the final ready() call turns a
    // timeout into a readable failure.
    QDeadlineTimer started(180000);
    while (!ready() && !started.hasExpired()) QTest::qWait(200);
    QVERIFY2(ready(), "the service's offices did not start");
  }

  void cleanupTestCase() {
    // The server gets 30 s to stop after SIGTERM before it is killed.
    server_.terminate();
    if (!server_.waitForFinished(30000)) server_.kill();
  }

  // The same file, through this computer's office and through the service:
  // the same message, the same findings, the same verdict.
  void throughServerShowsWhatALocalRunShows() {
    // The example is copied into work_, so the copy with findings that a run writes appears there
    // and not among the examples.
    const QString path = work_.filePath(QStringLiteral("proposal_en_errors.doc"));
    QVERIFY(QFile::copy(QStringLiteral(PRODEX_EXAMPLES "/proposal_en_errors.doc"), path));
    const QString copy = work_.filePath(QStringLiteral("proposal_en_errors_error.doc"));
    test::ScriptedDialogs dialogs;

    // This window uses the computer's own office; its result is the reference that the server run
    // must equal.
    MainWindow local([] { return std::unique_ptr<WordProcessor>(makeOfficeProcessor()); }, dialogs, titleFont_.font());
    QVERIFY(local.serverAddress().isEmpty());
    local.show();
    QVERIFY(QTest::qWaitForWindowExposed(&local));
    const Shown here = validateIn(local, dialogs, path);
    local.close();
    QCOMPARE(here.kinds, QStringList{QStringLiteral("message")});
    QVERIFY(here.errors > 0);
    QVERIFY(QFile::remove(copy));

    // No office for this window: only the service can validate.
    MainWindow window([] { return std::unique_ptr<WordProcessor>(); }, dialogs, titleFont_.font());
    window.setServer(address_);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // setServer ticks checkbox 1202.
    QVERIFY(window.findChild<QCheckBox*>(QStringLiteral("1202"))->isChecked());
    // The bytes taken before the run prove that validating through the server left the original
    // file unchanged.
    const QByteArray before = bytesOf(path);
    const Shown there = validateIn(window, dialogs, path);
    QCOMPARE(there.kinds, here.kinds);
    QCOMPARE(there.texts, here.texts);
    QCOMPARE(there.errors, here.errors);
    QCOMPARE(there.warnings, here.warnings);
    QCOMPARE(there.panel, here.panel);
    QVERIFY(window.findingsShown());
    QVERIFY(QFile::exists(copy));
    QCOMPARE(bytesOf(path), before);

    // The same variable and default folder as the screenshot test, so this picture lands beside
    // the others.
    const QString shots = qEnvironmentVariable(
        "PRODEX_SCREENSHOT_DIR", QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("screenshots")));
    QVERIFY(QDir().mkpath(shots));
    QVERIFY(window.grab().save(QDir(shots).filePath(QStringLiteral("window-through-server.png"))));
  }

  // The setting outlives the window; unticked, it is gone for the next.
  void settingIsRemembered() {
    test::ScriptedDialogs dialogs;
    {
      // This window is destroyed at the end of the block; only the settings written by setServer
      // reach the next window.
      MainWindow first([] { return std::unique_ptr<WordProcessor>(); }, dialogs, titleFont_.font());
      first.setServer(address_);
    }
    {
      MainWindow second([] { return std::unique_ptr<WordProcessor>(); }, dialogs, titleFont_.font());
      QCOMPARE(second.serverAddress(), address_);
      auto* box = second.findChild<QCheckBox*>(QStringLiteral("1202"));
      QVERIFY(box->isChecked());
      // Unticking clears the address; the third window then starts without one.
      box->click();  // unticked: this computer's office again
      QVERIFY(second.serverAddress().isEmpty());
    }
    MainWindow third([] { return std::unique_ptr<WordProcessor>(); }, dialogs, titleFont_.font());
    QVERIFY(third.serverAddress().isEmpty());
    QVERIFY(!third.findChild<QCheckBox*>(QStringLiteral("1202"))->isChecked());
  }

  // A service that cannot be reached: said in plain words, and the file and
  // its folder as they were.
  void unreachableServiceChangesNothing() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("proposal_en.doc"));
    QVERIFY(QFile::copy(QStringLiteral(PRODEX_EXAMPLES "/proposal_en.doc"), path));
    const QByteArray before = bytesOf(path);
    // Listening and then closing at once leaves a local port that nothing listens on for the rest
    // of the test.
    QTcpServer closed;  // a port nobody listens on: one just closed
    QVERIFY(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close();
    test::ScriptedDialogs dialogs;
    MainWindow window([] { return std::unique_ptr<WordProcessor>(); }, dialogs, titleFont_.font());
    window.setServer(QStringLiteral("http://127.0.0.1:") + QString::number(port));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const Shown s = validateIn(window, dialogs, path);
    QCOMPARE(s.texts.size(), 1);
    // A failed run must show a single dialog whose kind starts with box:, unlike the single
    // message kind of a successful run.
    QVERIFY2(s.kinds.first().startsWith(QStringLiteral("box:")), qPrintable(s.kinds.join(QLatin1Char('|'))));
    QVERIFY2(s.texts.first().contains(QStringLiteral("could not be reached")), qPrintable(s.texts.first()));
    QVERIFY2(s.texts.first().contains(QStringLiteral("Your file was not changed")), qPrintable(s.texts.first()));
    QCOMPARE(bytesOf(path), before);
    // Hidden files are listed too, so a hidden leftover of the failed run would also fail the
    // check.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("proposal_en.doc")});
    // Clearing the address keeps the unreachable port out of the settings that later windows read.
    window.setServer({});
  }
};

QTEST_MAIN(ServerRunTest)
#include "server_run_test.moc"
