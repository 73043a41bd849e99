// A validation run from the window over a small real document, through the
// office backend. Skipped when this build has no office backend.
#include <QDir>
#include <QFile>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "app/look.h"
#include "app/main_window.h"
#include "app/qt_text.h"
#include "tests/app/gui_helpers.h"
#include "tests/fixtures/sample_proposal.h"

#ifdef PRODEX_HAVE_OFFICE
#include <signal.h>

#include "tests/support/office_builder.h"
#include "word/libreoffice/office.h"
#endif

using namespace prodex;
using namespace prodex::app;

class OfficeRunTest : public QObject {
  Q_OBJECT

#ifdef PRODEX_HAVE_OFFICE
  // The in-memory sample, written out as a real Word document at path; why
  // it could not be, or "".
  static QString writeSample(const QString& path) {
    auto office = makeOfficeProcessor();
    const std::string native = QFile::encodeName(path).toStdString();
    const auto built = test::writeModelDocument(*office, test::sampleProposal(test::kEnglishForm, native), native);
    if (built) return {};
    return QStringLiteral("the office cannot write documents here: ") + QString::fromStdString(built.detail);
  }

  // The window's word processor: a fresh office, which *made shows the test.
  static WordProcessorFactory officeInto(OfficeWordProcessor** made) {
    return [made] {
      auto office = makeOfficeProcessor();
      *made = office.get();
      return std::unique_ptr<WordProcessor>(std::move(office));
    };
  }

  static QStringList reportCopiesIn(const QString& folder) {
    return QDir(folder).entryList(
        {QStringLiteral("*_error.doc"), QStringLiteral("*_warns.doc"), QStringLiteral("*_ready.doc")}, QDir::Files);
  }
#endif

 private slots:
  void validateARealDocument() {
#ifndef PRODEX_HAVE_OFFICE
    QSKIP("this build has no office backend (PRODEX_WITH_OFFICE=OFF)");
#else
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Sample Proposal.doc"));
    const QString unwritable = writeSample(path);
    if (!unwritable.isEmpty()) QSKIP(qPrintable(unwritable));

    test::ScriptedDialogs dialogs;
    dialogs.answer = path;
    TitleFont titleFont(96);
    OfficeWordProcessor* office = nullptr;
    MainWindow window(officeInto(&office), dialogs, titleFont.font());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto* bar = window.findChild<QProgressBar*>(QStringLiteral("1201"));

    // Each step reaches the window while the run inside the office still
    // goes on.
    QList<int> steps;
    QStringList panelDuringRun;
    int stepsDuringCall = 0;
    connect(&window, &MainWindow::progressStepped, this, [&](int v) {
      steps << v;
      panelDuringRun << window.panelText();
      if (office && office->officeCallRunning()) ++stepsDuringCall;
    });
    QStringList texts, kinds;
    test::ModalDriver driver(test::ModalDriver::pressOk(&texts, &kinds), 120000);
    window.findChild<QPushButton*>(QStringLiteral("1006"))->click();

    QVERIFY(!driver.timedOut);
    QCOMPARE(kinds, QStringList{QStringLiteral("message")});
    qInfo() << "result:" << texts << "progress steps:" << steps.size();
    QVERIFY2(steps.size() >= 20, qPrintable(texts.join(QLatin1Char('|'))));
    QCOMPARE(stepsDuringCall, steps.size());
    for (int i = 0; i < steps.size(); ++i) QCOMPARE(steps[i], qMin(10 * (i + 1), 900));
    for (const QString& shown : panelDuringRun) QCOMPARE(shown, path);
    QCOMPARE(bar->value(), 0);
    QCOMPARE(window.panelText(), withLineFeeds(wordsText(Language::English, Words::Instructions)));
    QVERIFY(!QApplication::overrideCursor());

    // The copy with the report stands beside the chosen file.
    const QStringList copies = reportCopiesIn(dir.path());
    QCOMPARE(copies.size(), 1);
    if (!copies.first().endsWith(QStringLiteral("_ready.doc"))) QVERIFY(texts.first().contains(copies.first()));
#endif
  }

  // An office that crashes under the run is replaced and the run made once
  // more: the user sees its result, not an error.
  void crashedOfficeIsTriedAgain() {
#ifndef PRODEX_HAVE_OFFICE
    QSKIP("this build has no office backend (PRODEX_WITH_OFFICE=OFF)");
#else
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("crash.doc"));
    const QString unwritable = writeSample(path);
    if (!unwritable.isEmpty()) QSKIP(qPrintable(unwritable));

    test::ScriptedDialogs dialogs;
    dialogs.answer = path;
    TitleFont titleFont(96);
    OfficeWordProcessor* office = nullptr;
    MainWindow window(officeInto(&office), dialogs, titleFont.font());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The office is killed at the run's first step inside it.
    int killed = 0;
    connect(&window, &MainWindow::progressStepped, this, [&](int) {
      if (killed == 0 && office && office->officeCallRunning()) {
        killed = office->officePid();
        ::kill(killed, SIGKILL);
      }
    });
    QStringList texts, kinds;
    test::ModalDriver driver(test::ModalDriver::pressOk(&texts, &kinds), 180000);
    window.findChild<QPushButton*>(QStringLiteral("1006"))->click();

    QVERIFY(!driver.timedOut);
    QVERIFY(killed > 0);
    QCOMPARE(kinds, QStringList{QStringLiteral("message")});
    QVERIFY(office->officePid() != killed);
    const QStringList copies = reportCopiesIn(dir.path());
    QCOMPARE(copies.size(), 1);
#endif
  }

  // A ready proposal that cannot take the mark: the result message says so
  // and that the file is unchanged.
  void markNotSavedIsShown() {
#ifndef PRODEX_HAVE_OFFICE
    QSKIP("this build has no office backend (PRODEX_WITH_OFFICE=OFF)");
#else
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("locked.doc"));
    const QString unwritable = writeSample(path);
    if (!unwritable.isEmpty()) QSKIP(qPrintable(unwritable));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup));

    test::ScriptedDialogs dialogs;
    dialogs.answer = path;
    TitleFont titleFont(96);
    MainWindow window([] { return makeOfficeWordProcessor(); }, dialogs, titleFont.font());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QStringList texts, kinds;
    test::ModalDriver driver(test::ModalDriver::pressOk(&texts, &kinds), 120000);
    window.findChild<QPushButton*>(QStringLiteral("1006"))->click();
    QVERIFY(!driver.timedOut);
    QCOMPARE(kinds, QStringList{QStringLiteral("message")});
    QVERIFY2(texts.first().startsWith(QStringLiteral("No errors and warnings.")), qPrintable(texts.first()));
    QVERIFY2(texts.first().contains(QStringLiteral(
                 "The validation mark could not be saved: the file is write-protected; your file is unchanged.")),
             qPrintable(texts.first()));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.readAll() == before);
#endif
  }
};

QTEST_MAIN(OfficeRunTest)
#include "office_run_test.moc"
