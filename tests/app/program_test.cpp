// The program as a user starts it: arguments have no effect, and it ends
// with exit code 0 when its window is closed.
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>

namespace {

// Whether the process has its termination handler in place yet, read from
// its caught-signal mask, so the test never races its start.
bool catchesTermination(qint64 pid) {
  QFile status(QStringLiteral("/proc/%1/status").arg(pid));
  if (!status.open(QIODevice::ReadOnly)) return false;
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (!line.startsWith("SigCgt:")) continue;
    bool ok = false;
    const qulonglong mask = line.mid(7).trimmed().toULongLong(&ok, 16);
    return ok && (mask & (1ull << (SIGTERM - 1)));
  }
  return false;
}

}  // namespace

class ProgramTest : public QObject {
  Q_OBJECT

 private slots:
  void endsWithZeroWhateverTheArguments_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("none") << QStringList{};
    // Qt's own options would choose another platform (and fail without a
    // display) or reverse the layout; a file name might start a run.
    QTest::newRow("Qt options and a file")
        << QStringList{QStringLiteral("-platform"), QStringLiteral("xcb"), QStringLiteral("-reverse"),
                       QStringLiteral("--lang"),    QStringLiteral("ru"),  QStringLiteral("proposal.doc")};
  }
  void endsWithZeroWhateverTheArguments() {
    QFETCH(QStringList, arguments);
    QTemporaryDir dir;
    QFile doc(dir.filePath(QStringLiteral("proposal.doc")));
    QVERIFY(doc.open(QIODevice::WriteOnly));
    doc.write("not a word document");
    doc.close();

    QProcess prodex;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.remove(QStringLiteral("DISPLAY"));
    prodex.setProcessEnvironment(env);
    prodex.setWorkingDirectory(dir.path());
    prodex.start(QStringLiteral(PRODEX_BINARY), arguments);
    QVERIFY(prodex.waitForStarted(10000));
    QTRY_VERIFY_WITH_TIMEOUT(catchesTermination(prodex.processId()) || prodex.state() != QProcess::Running, 10000);
    // Still running a while later: the arguments neither failed it nor
    // started anything that ended it.
    QVERIFY(!prodex.waitForFinished(1500));
    QCOMPARE(prodex.state(), QProcess::Running);

    // A session ending closes the window the ordinary way.
    ::kill(static_cast<pid_t>(prodex.processId()), SIGTERM);
    QVERIFY(prodex.waitForFinished(15000));
    QCOMPARE(prodex.exitStatus(), QProcess::NormalExit);
    QCOMPARE(prodex.exitCode(), 0);
    // Nothing was written next to the file named on the command line.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("proposal.doc")});
    const QByteArray errors = prodex.readAllStandardError();
    QVERIFY2(!errors.contains("xcb"), errors.constData());
  }
};

QTEST_GUILESS_MAIN(ProgramTest)
#include "program_test.moc"
