// Pictures of the window for the documentation: English, Russian, a
// catalogue, a run in progress and the result message. `ninja screenshots`
// writes them into docs/screenshots; as a test they go into the build tree.
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "app/look.h"
#include "app/main_window.h"
#include "app/message_dialog.h"
#include "tests/app/gui_helpers.h"
#include "tests/fixtures/sample_proposal.h"
#include "word/model/model_word_processor.h"

using namespace prodex;
using namespace prodex::app;

// Writes the documentation pictures with a model word processor, not an office. The two sample
// paths lie in samples_ and are only registered with that processor by name. Failures inside
// save() mark the test failed, but the calling slot goes on to its next shot.
class Screenshots : public QObject {
  Q_OBJECT

  QString outDir_;
  // The XXXXXX is replaced by a random suffix, so the folder shown in the pictures starts with
  // Proposals-.
  QTemporaryDir samples_{QDir::tempPath() + QStringLiteral("/Proposals-XXXXXX")};
  test::ScriptedDialogs dialogs_;

  QString findingsPath() { return samples_.filePath(QStringLiteral("Solar Cells Proposal v2.doc")); }

  // Each picture must have exactly the expected pixel size before it is saved, so the
  // documentation images keep one size from run to run.
  void save(QWidget* w, const QString& name, QSize expected) {
    const QPixmap shot = w->grab();
    QCOMPARE(shot.size(), expected);
    QVERIFY2(shot.save(QDir(outDir_).filePath(name)), qPrintable(name));
  }

 private slots:
  // PRODEX_SCREENSHOT_DIR chooses the output folder; without it the pictures go to a screenshots
  // folder beside the test executable.
  void initTestCase() {
    outDir_ = qEnvironmentVariable(
        "PRODEX_SCREENSHOT_DIR", QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("screenshots")));
    QVERIFY(QDir().mkpath(outDir_));
    // The fixed sizes that save() checks depend on this style being set before any window is
    // built.
    QApplication::setStyle(QStringLiteral("Windows"));  // as the program does
  }

  void mainWindowAndRun() {
    TitleFont titleFont(96);
    const QString path = samples_.filePath(QStringLiteral("Solar Cells Proposal.doc"));
    // The factory holds two documents: the plain sample, and a copy under the findings path with
    // one cell emptied in each of two tables.
    MainWindow window(
        [&]() -> std::unique_ptr<WordProcessor> {
          auto wp = std::make_unique<ModelWordProcessor>();
          const std::string native = QFile::encodeName(path).toStdString();
          wp->add(native, test::sampleProposal(test::kEnglishForm, native));
          // Two empty cells, in two institutions' tables.
          const std::string withFindings = QFile::encodeName(findingsPath()).toStdString();
          ModelDocument doc = test::sampleProposal(test::kEnglishForm, withFindings);
          // For n = 1 and 2, the n-th table that sampleTableNumber gives for 39 loses the text of
          // row 2, column 4.
          for (int n : {1, 2}) doc.setCellText(test::sampleTableNumber(test::kEnglishForm, 39, n), 2, 4, "");
          wp->add(withFindings, doc);
          return wp;
        },
        dialogs_, titleFont.font());
    centreOnScreen(&window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Every main-window picture, before, during and after the runs, is checked against this one
    // size.
    const QSize size(581, 410);
    save(&window, QStringLiteral("main-window-english.png"), size);

    // Each click changes what the next grab shows, so the object names, the order of the clicks
    // and the file names must stay together.
    window.findChild<QPushButton*>(QStringLiteral("1008"))->click();
    save(&window, QStringLiteral("technology-areas.png"), size);
    window.findChild<QPushButton*>(QStringLiteral("1011"))->click();
    save(&window, QStringLiteral("main-window-russian.png"), size);
    window.findChild<QPushButton*>(QStringLiteral("1010"))->click();

    // During a run: the path in the panel, the bar part way.
    bool shotDuringRun = false;
    // The shot is taken only when the bar reports exactly 450; if that value is never emitted,
    // shotDuringRun stays false and the check after the run fails.
    connect(&window, &MainWindow::progressStepped, this, [&](int value) {
      if (value != 450) return;
      save(&window, QStringLiteral("main-window-during-run.png"), size);
      shotDuringRun = true;
    });
    bool shotMessage = false;
    // The driver is handed each modal widget. A message dialog is photographed first, then OK is
    // pressed on whatever came up, so the run can finish.
    test::ModalDriver driver([&](QWidget* w) {
      if (auto* m = qobject_cast<MessageDialog*>(w)) {
        // The expected size is computed, not fixed: the dialog's own layout width and a height of
        // 67, both turned into pixels by the window's units.
        save(m, QStringLiteral("message-dialog.png"),
             QSize(window.units().x(m->layoutUnits().width), window.units().y(67)));
        shotMessage = true;
      }
      test::ModalDriver::pressOk(nullptr)(w);
    });
    // The scripted file dialog returns this path when the run button is clicked.
    dialogs_.answer = path;
    window.findChild<QPushButton*>(QStringLiteral("1006"))->click();
    QVERIFY(shotDuringRun);
    QVERIFY(shotMessage);
    QVERIFY(!driver.timedOut);

    // After a run with findings: the panel lists them and offers the copy.
    dialogs_.answer = findingsPath();
    // The no-op opener keeps the findings run from opening the copy it makes, so the window stays
    // in front for the last shot.
    window.setDocumentOpener([](const QString&) {});
    window.findChild<QPushButton*>(QStringLiteral("1006"))->click();
    QVERIFY(window.findingsShown());
    save(&window, QStringLiteral("main-window-findings.png"), size);
  }
};

// QTEST_MAIN creates a QApplication, which the widgets and the style need.
QTEST_MAIN(Screenshots)
#include "screenshots_test.moc"
