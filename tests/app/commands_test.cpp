// The commands: Validate through the open dialog and a whole run on an
// in-memory proposal, the error paths of a run, the template and guides.
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "app/look.h"
#include "app/main_window.h"
#include "app/qt_text.h"
#include "catalogues/messages.h"
#include "catalogues/technology_areas.h"
#include "checks/findings.h"
#include "engine/validate.h"
#include "tests/app/gui_helpers.h"
#include "tests/fixtures/sample_proposal.h"
#include "word/model/model_word_processor.h"

#ifdef PRODEX_HAVE_EMBEDDED
#include "embedded/embedded_documents.h"
#endif

using namespace prodex;
using namespace prodex::app;

// Registers prodex::Language with Qt's meta-type system so the _data functions can add Language
// columns and the tests can fetch them with QFETCH.
Q_DECLARE_METATYPE(prodex::Language)

namespace {

// What the window showed while a run was going on, seen from each step.
struct RunWatch {
  // Each value progressStepped carried, in order; validateRunsOnTheChosenDocument expects 10, 20,
  // 30 and so on.
  QList<int> steps;
  // The panel text at each step, one entry per step.
  QStringList panelDuringRun;
  // Starts true and is cleared by any step seen without the wait cursor overriding the pointer.
  bool busyCursorThroughout = true;
  bool windowCurrent = true;  // bar painted with the value it holds
};

}  // namespace

class CommandsTest : public QObject {
  Q_OBJECT

  QTemporaryDir samples_;
  std::unique_ptr<QTemporaryDir> dir_;  // the current directory of one test
  // The current directory when the test case began, put back by cleanup() after each test.
  QString startDir_;
  // Its answer is set by each test before clicking. init() resets it and points wanderTo at the
  // root, so a command that leaves the directory moved is caught.
  test::ScriptedDialogs dialogs_;
  TitleFont titleFont_{96};
  ModelWordProcessor* model_ = nullptr;  // owned by the window once made
  // Set when the window asks for its word processor; stays false when nothing was validated.
  bool factoryCalled_ = false;
  // Read when the factory runs, not when init() runs, so a test may clear it before clicking
  // Validate.
  bool modelAvailable_ = true;
  std::unique_ptr<MainWindow> window_;

  // Controls are found by object names made of their numeric ids, such as 1006 for Validate and
  // 1008 for Technology Area.
  QPushButton* button(int id) { return window_->findChild<QPushButton*>(QString::number(id)); }
  QProgressBar* bar() { return window_->findChild<QProgressBar*>(QStringLiteral("1201")); }

  // The path under which init() registers the model proposal of that form language; the two names
  // differ so the copy names can be checked per language.
  QString samplePath(Language formLanguage) {
    return samples_.filePath(formLanguage == Language::Russian ? QStringLiteral("Образец.doc")
                                                               : QStringLiteral("Sample Proposal.doc"));
  }

  // Path of the English proposal with two emptied cells, registered by init().
  QString findingsPath() { return samples_.filePath(QStringLiteral("Findings.doc")); }

  // Records what the window shows at every progress step into a new RunWatch kept in watches_.
  // Callers read the record from watches_.back(), not from the returned value.
  RunWatch watchRun() {
    auto watch = std::make_shared<RunWatch>();
    // The lambda holds its own shared pointer, so the record stays alive as long as the
    // connection, which ends with the window or with this test object.
    connect(window_.get(), &MainWindow::progressStepped, this, [this, watch](int v) {
      watch->steps << v;
      watch->panelDuringRun << window_->panelText();
      const QCursor* c = QApplication::overrideCursor();
      if (!c || c->shape() != Qt::WaitCursor) watch->busyCursorThroughout = false;
      // Compares with the bar at the moment of the signal, so the bar must already hold v when
      // progressStepped is emitted.
      if (bar()->value() != v) watch->windowCurrent = false;
    });
    watches_.push_back(watch);
    return {};
  }
  // Cleared in init(), so a watch from one test never carries into the next.
  std::vector<std::shared_ptr<RunWatch>> watches_;

 private slots:
  void initTestCase() {
    QVERIFY(samples_.isValid());
    // Saved once so cleanup() can return to it after every test.
    startDir_ = QDir::currentPath();
  }

  void init() {
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    // Each test runs in its own empty directory, which the commands that save files or restore the
    // directory are measured against.
    QDir::setCurrent(dir_->path());
    dialogs_ = test::ScriptedDialogs{};
    // ScriptedDialogs moves the current directory to this path on every call. The root differs
    // from dir_, so a command must restore the directory for the directory checks to pass.
    dialogs_.wanderTo = QDir::rootPath();
    factoryCalled_ = false;
    modelAvailable_ = true;
    watches_.clear();
    // The factory runs only when a command needs the word processor, which is why factoryCalled_
    // can show that a cancelled Validate created none.
    window_ = std::make_unique<MainWindow>(
        [this]() -> std::unique_ptr<WordProcessor> {
          factoryCalled_ = true;
          auto wp = std::make_unique<ModelWordProcessor>();
          for (Language lang : {Language::English, Language::Russian}) {
            // Documents are keyed by the encoded path string, so the dialog's answer must be
            // exactly this path for the run to find the proposal.
            const std::string path = QFile::encodeName(samplePath(lang)).toStdString();
            wp->add(path, test::sampleProposal(lang, path));
          }
          {
            // Two empty cells: a warning in each of two institutions' tables.
            const std::string path = QFile::encodeName(findingsPath()).toStdString();
            ModelDocument doc = test::sampleProposal(test::kEnglishForm, path);
            // Empties row 2, column 4 of the item-39 table for institutions 1 and 2.
            // findingsStayListedUntilTheNextCommand expects exactly two warnings and two place
            // lines from this.
            for (int n : {1, 2}) doc.setCellText(test::sampleTableNumber(test::kEnglishForm, 39, n), 2, 4, "");
            wp->add(path, doc);
          }
          // A document with no proposal structure, used by runOnADocumentThatIsNotAProposal.
          ModelDocument letter("letter.doc");
          letter.addParagraph("Dear colleagues, this is not a proposal.");
          wp->add(QFile::encodeName(samples_.filePath(QStringLiteral("letter.doc"))).toStdString(), letter);
          wp->setAvailable(modelAvailable_);
          // Kept after ownership passes to the window so tests can inspect the model afterwards.
          model_ = wp.get();
          return wp;
        },
        dialogs_, titleFont_.font());
    window_->show();
    // Waits until the window is on screen so mouse clicks reach its buttons.
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
  }

  void cleanup() {
    // The window goes first, then the directory is restored before dir_ is removed, so the process
    // is not left inside a deleted directory.
    window_.reset();
    QDir::setCurrent(startDir_);
    dir_.reset();
  }

  void validateAsksForAnExistingWordFileAndRestoresTheDirectory() {
    dialogs_.answer.reset();  // cancelled
    QTest::mouseClick(button(1006), Qt::LeftButton);
    // Exactly one call, and an open rather than a save.
    QCOMPARE(dialogs_.calls.size(), size_t(1));
    const auto& call = dialogs_.calls.front();
    QVERIFY(!call.save);
    QCOMPARE(call.request.caption, QStringLiteral("Select Form"));
    // The dialog starts in the current directory as it was at the click.
    QCOMPARE(call.request.folder, dir_->path());
    QVERIFY(call.request.filter.startsWith(QStringLiteral("Word DOC (")));
    QVERIFY(call.request.filter.contains(QStringLiteral("*.doc ")) &&
            call.request.filter.contains(QStringLiteral("*.docx")));
    QCOMPARE(call.request.defaultSuffix, QStringLiteral("doc"));
    // The scripted dialog moved to the root, so this proves the command put the directory back.
    QCOMPARE(QDir::currentPath(), dir_->path());
    QVERIFY(!factoryCalled_);  // nothing validated
    QCOMPARE(window_->panelText(), withLineFeeds(wordsText(Language::English, Words::Instructions)));
  }

  // Three rows: matching window and form languages, and a Russian window validating an English
  // form.
  void validateRunsOnTheChosenDocument_data() {
    QTest::addColumn<Language>("uiLanguage");
    QTest::addColumn<Language>("formLanguage");
    QTest::newRow("English window, English form") << Language::English << Language::English;
    QTest::newRow("Russian window, Russian form") << Language::Russian << Language::Russian;
    QTest::newRow("Russian window, English form") << Language::Russian << Language::English;
  }
  void validateRunsOnTheChosenDocument() {
    QFETCH(Language, uiLanguage);
    QFETCH(Language, formLanguage);
    // 1011 switches the window to Russian before the run.
    if (uiLanguage == Language::Russian) QTest::mouseClick(button(1011), Qt::LeftButton);
    const QString path = samplePath(formLanguage);
    dialogs_.answer = path;
    // The record is taken from watches_ on the next line.
    watchRun();
    auto watch = watches_.back();

    // Clicks that arrive during the run must not be carried out.
    connect(window_.get(), &MainWindow::progressStepped, this, [this](int v) {
      // Acts once, at step 100, so the posted clicks sit in the event queue while the run is still
      // going.
      if (v != 100) return;
      // Buttons 1007, the language switch that would change the window's language, and Technology
      // Area. uiLanguage_ is read when the lambda fires, after it is set below.
      for (int id : {1007, uiLanguage_ == Language::Russian ? 1010 : 1011, 1008}) {
        QWidget* b = button(id);
        const QPointF at(b->width() / 2.0, b->height() / 2.0);
        // Posted press and release events rather than direct clicks, so they are delivered only
        // when the event loop turns during the run.
        QCoreApplication::postEvent(b, new QMouseEvent(QEvent::MouseButtonPress, at, b->mapToGlobal(at), Qt::LeftButton,
                                                       Qt::LeftButton, Qt::NoModifier));
        QCoreApplication::postEvent(b, new QMouseEvent(QEvent::MouseButtonRelease, at, b->mapToGlobal(at),
                                                       Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
      }
    });
    // Set before the click that starts the run, which is when the lambda above first reads it.
    uiLanguage_ = uiLanguage;

    QStringList messages, kinds;
    int barWhenMessageShown = -1;
    QString panelWhenMessageShown;
    // Snapshots the bar and panel when the result message appears, before OK is pressed.
    test::ModalDriver driver([&](QWidget* w) {
      barWhenMessageShown = bar()->value();
      panelWhenMessageShown = window_->panelText();
      test::ModalDriver::pressOk(&messages, &kinds)(w);
    });
    // The click returns after the run and its message, since the driver answers the modal message
    // from a timer.
    QTest::mouseClick(button(1006), Qt::LeftButton);

    // timedOut would mean the message was still open after the driver's deadline and was closed by
    // force.
    QVERIFY(!driver.timedOut);
    QVERIFY(factoryCalled_);
    QCOMPARE(kinds, QStringList{QStringLiteral("message")});
    const RunResult& st = window_->lastRun();
    QCOMPARE(st.formLanguage, formLanguage);
    // The result message in the window's language, naming the copy.
    const int entry = st.errorCount ? 54 : st.warningCount ? 53 : 52;
    const QString copyName =
        (formLanguage == Language::Russian ? QStringLiteral("образец") : QStringLiteral("sample proposal")) +
        (entry == 54   ? QStringLiteral("_error.doc")
         : entry == 53 ? QStringLiteral("_warns.doc")
                       : QStringLiteral("_ready.doc"));
    QVERIFY2(messages.first().startsWith(fromCp1251(messageText(uiLanguage, Entry{entry}))),
             qPrintable(messages.first()));
    // Only an error or warning message names the copy.
    if (entry != 52) QVERIFY(messages.first().contains(copyName));

    // Progress moved in steps of 10, painted each time, with the path shown
    // and the busy cursor up; the bar was back at 0 before the message.
    qInfo() << "progress steps:" << watch->steps.size();
    // At least 20 steps, so the bar reached at least 200.
    QVERIFY(watch->steps.size() >= 20);
    // Step i must carry 10 times (i + 1), capped at 900. For example, the fifth step is 50, and
    // from the ninetieth on every step is 900.
    for (int i = 0; i < watch->steps.size(); ++i) QCOMPARE(watch->steps[i], qMin(10 * (i + 1), 900));
    QVERIFY(watch->windowCurrent);
    QVERIFY(watch->busyCursorThroughout);
    const QString& lowered = path;  // the chosen path, as the engine shows it
    for (const QString& shown : watch->panelDuringRun) QCOMPARE(shown, lowered);
    QCOMPARE(barWhenMessageShown, 0);
    QCOMPARE(panelWhenMessageShown, lowered);

    // Afterwards: instructions back, bar at 0, arrow pointer, focus on
    // Validate, the window still open and nothing else carried out.
    QCOMPARE(window_->panelText(), withLineFeeds(wordsText(uiLanguage, Words::Instructions)));
    QCOMPARE(bar()->value(), 0);
    QVERIFY(!QApplication::overrideCursor());
    QVERIFY(window_->isVisible());
    // The posted click on the language switch was dropped, so the language is unchanged.
    QCOMPARE(window_->language(), uiLanguage);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(button(1006)));
    QCOMPARE(QDir::currentPath(), dir_->path());
    QVERIFY(!window_->running());
  }

  // After a run with findings the panel lists them with their places and
  // offers the marked copy; the next command brings the instructions back.
  void findingsStayListedUntilTheNextCommand_data() {
    QTest::addColumn<Language>("uiLanguage");
    QTest::addColumn<QString>("counts");
    QTest::addColumn<QString>("copyLabel");
    QTest::addColumn<QString>("place");
    QTest::addColumn<QString>("button");
    // Place line for institution 2's emptied cell; institution 1's place also appears, counted by
    // the check on the place prefix below.
    QTest::newRow("English") << Language::English << QStringLiteral("Errors: 0, warnings: 2")
                             << QStringLiteral("The marked copy: ")
                             << QStringLiteral(
                                    "    at: Table II.8.1, institution 2 (CRI), Category II, row 2, column 4")
                             << QStringLiteral("Open the marked copy");
    QTest::newRow("Russian") << Language::Russian << QStringLiteral("Ошибок: 0, предупреждений: 2")
                             << QStringLiteral("Копия с пометками: ")
                             << QStringLiteral(
                                    "    где: Таблица II.8.1, институт 2 (CRI), Категория II, строка 2, столбец 4")
                             << QStringLiteral("Открыть копию с пометками");
  }
  void findingsStayListedUntilTheNextCommand() {
    QFETCH(Language, uiLanguage);
    QFETCH(QString, counts);
    QFETCH(QString, copyLabel);
    QFETCH(QString, place);
    QFETCH(QString, button);
    // this->button because the fetched QString named button shadows the helper.
    if (uiLanguage == Language::Russian) QTest::mouseClick(this->button(1011), Qt::LeftButton);
    // Panel geometry before any findings, compared after the next command to see the space given
    // back.
    const QRect panelAlone = window_->findChild<QPlainTextEdit*>(QStringLiteral("1001"))->geometry();
    QStringList opened;
    // Records paths instead of opening the copy in another program.
    window_->setDocumentOpener([&opened](const QString& path) { opened << path; });
    dialogs_.answer = findingsPath();
    QStringList messages;
    test::ModalDriver driver(test::ModalDriver::pressOk(&messages));
    QTest::mouseClick(this->button(1006), Qt::LeftButton);
    QVERIFY(!driver.timedOut);
    // One message, the run's result.
    QCOMPARE(messages.size(), 1);

    const RunResult& st = window_->lastRun();
    QCOMPARE(st.warningCount, 2);
    QVERIFY(window_->findingsShown());
    // The copy's name is lower-cased, as the word processor's code page does it.
    const QString copy = samples_.filePath(QStringLiteral("findings_warns.doc"));
    const QStringList lines = window_->panelText().split(QLatin1Char('\n'));
    QCOMPARE(lines.value(0), counts);
    QCOMPARE(lines.value(1), copyLabel + copy);
    // Each finding: its report line, then where it points.
    for (const Finding& f : st.findings) {
      // Expected line: the warning prefix in the window's language followed by the finding text,
      // decoded from code page 1251.
      const QString line = fromCp1251(
          (uiLanguage == Language::Russian ? warningPrefix(Language::Russian) : warningPrefix(Language::English)) +
          f.text);
      const qsizetype at = lines.indexOf(line);
      QVERIFY2(at > 0, qPrintable(line));
    }
    QVERIFY2(lines.contains(place), qPrintable(window_->panelText()));
    // Exactly two place lines, one per emptied cell.
    QCOMPARE(window_->panelText().count(uiLanguage == Language::Russian ? QStringLiteral("    где: ")
                                                                        : QStringLiteral("    at: ")),
             2);

    auto* open = window_->findChild<QPushButton*>(QStringLiteral("openCopy"));
    QVERIFY(open && open->isVisible());
    QCOMPARE(open->text(), button);
    // Its words fit it, and it covers none of the findings.
    const QStringList cut = test::captionsCutOff(window_.get());
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1String("; "))));
    auto* panel = window_->findChild<QPlainTextEdit*>(QStringLiteral("1001"));
    // The panel's text area in window coordinates, for the overlap check.
    const QRect text(panel->viewport()->mapTo(window_.get(), QPoint(0, 0)), panel->viewport()->size());
    QVERIFY(!open->geometry().intersects(text));
    // The button lies wholly within the window.
    QVERIFY(window_->rect().contains(open->geometry()));
    QTest::mouseClick(open, Qt::LeftButton);
    QCOMPARE(opened, QStringList{copy});
    QVERIFY(window_->findingsShown());  // opening the copy is not a command

    QTest::mouseClick(this->button(1008), Qt::LeftButton);  // Technology Area
    QVERIFY(!window_->findingsShown());
    QVERIFY(!open->isVisible());
    QCOMPARE(panel->geometry(), panelAlone);  // the room comes back
    QCOMPARE(window_->panelText(), withLineFeeds(fromCp1251(technologyAreaListing(uiLanguage))));
    // The button of the window's current language still counts as a command and brings the
    // instructions back.
    QTest::mouseClick(this->button(uiLanguage == Language::Russian ? 1011 : 1010), Qt::LeftButton);
    QCOMPARE(window_->panelText(), withLineFeeds(wordsText(uiLanguage, Words::Instructions)));
  }

  void runWithoutAWordProcessorShowsTheErrorBox() {
    // Read by the factory when Validate starts the run, so the model reports itself unavailable.
    modelAvailable_ = false;
    dialogs_.answer = samplePath(Language::English);
    QStringList texts, kinds;
    test::ModalDriver driver(test::ModalDriver::pressOk(&texts, &kinds));
    QTest::mouseClick(button(1006), Qt::LeftButton);
    // A message box titled Error, not the window's own message dialog.
    QCOMPARE(kinds, QStringList{QStringLiteral("box:Error")});
    QCOMPARE(texts.first(), fromCp1251(noWordProcessorText(Language::English)));
    QCOMPARE(window_->panelText(), withLineFeeds(wordsText(Language::English, Words::Instructions)));  // untouched
    QCOMPARE(bar()->value(), 0);
    QVERIFY(!QApplication::overrideCursor());
  }

  void runOnAFileTheWordProcessorCannotOpen() {
    // A path the model has no document for, which the run reports as a file it cannot open.
    dialogs_.answer = dir_->filePath(QStringLiteral("missing.doc"));
    QStringList texts, kinds;
    test::ModalDriver driver(test::ModalDriver::pressOk(&texts, &kinds));
    QTest::mouseClick(button(1006), Qt::LeftButton);
    QCOMPARE(kinds, QStringList{QStringLiteral("box:Error")});
    QCOMPARE(texts.first(), withLineFeeds(fromCp1251(cannotOpenText(Language::English))));
    QVERIFY(!QApplication::overrideCursor());
  }

  void runOnADocumentThatIsNotAProposal() {
    // Registered in init() as a plain letter, so it opens but has no form structure.
    dialogs_.answer = samples_.filePath(QStringLiteral("letter.doc"));
    QStringList texts, kinds;
    test::ModalDriver driver(test::ModalDriver::pressOk(&texts, &kinds));
    QTest::mouseClick(button(1006), Qt::LeftButton);
    // Reported through the window's message dialog rather than an error box.
    QCOMPARE(kinds, QStringList{QStringLiteral("message")});
    QCOMPARE(texts.first(), fromCp1251(messageText(Language::English, Entry::NotBasedOnForm)));
    QCOMPARE(window_->panelText(), withLineFeeds(wordsText(Language::English, Words::Instructions)));
    QVERIFY(!QApplication::overrideCursor());
    QCOMPARE(bar()->value(), 0);
  }

  void aCloseRequestDuringARunWaitsForItsEnd() {
    dialogs_.answer = samplePath(Language::English);
    // Counts the window's closed signal.
    QSignalSpy closed(window_.get(), &MainWindow::closed);
    bool visibleAfterRequest = false;
    // At step 100 a close is requested mid-run; the window must still be visible right after the
    // request.
    connect(window_.get(), &MainWindow::progressStepped, this, [&](int v) {
      if (v != 100) return;
      window_->close();
      visibleAfterRequest = window_->isVisible();
    });
    QStringList texts;
    test::ModalDriver driver(test::ModalDriver::pressOk(&texts));
    QTest::mouseClick(button(1006), Qt::LeftButton);
    QVERIFY(visibleAfterRequest);
    QCOMPARE(texts.size(), 1);  // the run finished and showed its result
    // The deferred close happens once, after the run.
    QCOMPARE(closed.count(), 1);
    QVERIFY(!window_->isVisible());
    QVERIFY(model_->lastDocument());  // the document was closed before
  }

  void aBackendThatThrowsLeavesTheWindowUsable() {
    // A model whose openDocument throws, to reach the window's exception path.
    struct Throwing : ModelWordProcessor {
      OpenResult openDocument(const std::string&) override { throw std::runtime_error("backend lost"); }
    };
    // A second window with its own throwing factory; the window made by init() stays untouched.
    MainWindow window([]() -> std::unique_ptr<WordProcessor> { return std::make_unique<Throwing>(); }, dialogs_,
                      titleFont_.font());
    window.show();
    dialogs_.answer = samplePath(Language::English);
    QStringList texts, kinds;
    test::ModalDriver driver(test::ModalDriver::pressOk(&texts, &kinds));
    window.findChild<QPushButton*>(QStringLiteral("1006"))->click();
    QCOMPARE(kinds, QStringList{QStringLiteral("box:Error")});
    // The exception's text reaches the error box.
    QVERIFY(texts.first().contains(QStringLiteral("backend lost")));
    QVERIFY(!window.running());
    QVERIFY(!QApplication::overrideCursor());
    QCOMPARE(window.panelText(), withLineFeeds(wordsText(Language::English, Words::Instructions)));
    window.findChild<QPushButton*>(QStringLiteral("1008"))->click();  // takes input again
    // The Technology Area listing starts with Biotechnology.
    QVERIFY(window.panelText().startsWith(QStringLiteral("Biotechnology")));
  }

#ifdef PRODEX_HAVE_EMBEDDED
  // 1018 is the formatting guide and 1017 the preparation guide, each written under a fixed name
  // per language.
  void guidesLandInTheCurrentDirectory_data() {
    QTest::addColumn<int>("id");
    QTest::addColumn<Language>("language");
    QTest::addColumn<QString>("name");
    QTest::newRow("Formatting, English") << 1018 << Language::English << QStringLiteral("PP_Format_ENG.doc");
    QTest::newRow("Formatting, Russian") << 1018 << Language::Russian << QStringLiteral("PP_Format_RUS.doc");
    QTest::newRow("Preparation, English") << 1017 << Language::English << QStringLiteral("PP_Help_ENG.doc");
    QTest::newRow("Preparation, Russian") << 1017 << Language::Russian << QStringLiteral("PP_Help_RUS.doc");
  }
  void guidesLandInTheCurrentDirectory() {
    QFETCH(int, id);
    QFETCH(Language, language);
    QFETCH(QString, name);
    if (language == Language::Russian) QTest::mouseClick(button(1011), Qt::LeftButton);
    // Maps the button id to the embedded document whose bytes the file must match.
    const EmbeddedDocument which = id == 1018 ? EmbeddedDocument::Formatting : EmbeddedDocument::Preparation;
    const QString expectedText =
        name + (language == Language::Russian ? QStringLiteral(" успешно записан на диск в текущей директории.")
                                              : QStringLiteral(" successfully saved to disk in current directory."));
    // Twice: the second write replaces the first, with the same message.
    for (int round = 0; round < 2; ++round) {
      QStringList texts, kinds;
      test::ModalDriver driver(test::ModalDriver::pressOk(&texts, &kinds));
      QTest::mouseClick(button(id), Qt::LeftButton);
      QCOMPARE(texts, QStringList{expectedText});
      QFile file(dir_->filePath(name));
      QVERIFY(file.open(QIODevice::ReadOnly));
      // The written file holds exactly the embedded document's bytes.
      QCOMPARE(file.readAll(), QByteArray::fromStdString(embeddedDocument(which, language)));
      // Polled because focus may return to Validate only after the message closes.
      QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(button(1006)));
    }
    QVERIFY(dialogs_.calls.empty());  // no dialog for the guides
    QCOMPARE(QDir::currentPath(), dir_->path());
    QFile::remove(dir_->filePath(name));
  }

  void templateIsSavedWhereTheUserChose_data() {
    QTest::addColumn<Language>("language");
    QTest::newRow("English") << Language::English;
    QTest::newRow("Russian") << Language::Russian;
  }
  void templateIsSavedWhereTheUserChose() {
    QFETCH(Language, language);
    if (language == Language::Russian) QTest::mouseClick(button(1011), Qt::LeftButton);
    // A directory other than the current one, to show the template goes where the dialog pointed.
    QTemporaryDir other;
    const QString target = other.filePath(QStringLiteral("Form.doc"));
    dialogs_.answer = target;
    QStringList texts;
    test::ModalDriver driver(test::ModalDriver::pressOk(&texts));
    // 1004 is the template command; it asks with a save dialog.
    QTest::mouseClick(button(1004), Qt::LeftButton);

    QCOMPARE(dialogs_.calls.size(), size_t(1));
    QVERIFY(dialogs_.calls.front().save);
    QCOMPARE(dialogs_.calls.front().request.caption, QStringLiteral("Enter Form Filename"));
    QCOMPARE(dialogs_.calls.front().request.filter, QStringLiteral("Word DOC (*.doc)"));
    QCOMPARE(dialogs_.calls.front().request.defaultSuffix, QStringLiteral("doc"));
    // The message names only the file name, with the same wording as for the guides.
    QCOMPARE(texts, QStringList{QStringLiteral("Form.doc") +
                                (language == Language::Russian
                                     ? QStringLiteral(" успешно записан на диск в текущей директории.")
                                     : QStringLiteral(" successfully saved to disk in current directory."))});
    QFile file(target);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray::fromStdString(embeddedDocument(EmbeddedDocument::Template, language)));
    QCOMPARE(QDir::currentPath(), dir_->path());
    // Nothing was written in the current directory.
    QVERIFY(!QFile::exists(dir_->filePath(QStringLiteral("Form.doc"))));
  }

  void cancelledTemplateWritesNothing() {
    // No answer: the save dialog counts as cancelled.
    dialogs_.answer.reset();
    QStringList texts;
    test::ModalDriver driver(test::ModalDriver::pressOk(&texts));
    QTest::mouseClick(button(1004), Qt::LeftButton);
    // Runs pending events once before the checks.
    QApplication::processEvents();
    QVERIFY(texts.isEmpty());
    // The current directory stays empty.
    QCOMPARE(QDir(dir_->path()).entryList(QDir::Files), QStringList{});
    QCOMPARE(QDir::currentPath(), dir_->path());
  }

  void aFileThatCannotBeWrittenIsReported() {
    // A folder where the file should be: it cannot be replaced by a file.
    QVERIFY(QDir(dir_->path()).mkdir(QStringLiteral("PP_Format_ENG.doc")));
    // A path inside a folder that does not exist, so the template cannot be written either.
    dialogs_.answer = dir_->filePath(QStringLiteral("no such folder/Form.doc"));
    // 1018 runs into the folder named like the English formatting guide; 1004 runs into the
    // missing folder.
    for (int id : {1018, 1004}) {
      QStringList texts;
      test::ModalDriver driver(test::ModalDriver::pressOk(&texts));
      QTest::mouseClick(button(id), Qt::LeftButton);
      QCOMPARE(texts.size(), 1);
      QVERIFY2(texts.first().contains(QStringLiteral("could not be saved to disk")), qPrintable(texts.first()));
      // The failure wording appears instead of the success wording, not beside it.
      QVERIFY(!texts.first().contains(QStringLiteral("successfully")));
    }
    // rmdir because the blocker is an empty folder.
    QDir(dir_->path()).rmdir(QStringLiteral("PP_Format_ENG.doc"));
  }
#else
  // Without embedded documents, the template button and both guide buttons each report the same
  // message and write nothing.
  void documentButtonsSayTheDocumentsAreMissing() {
    dialogs_.answer = dir_->filePath(QStringLiteral("Form.doc"));
    for (int id : {1004, 1017, 1018}) {
      QStringList texts;
      test::ModalDriver driver(test::ModalDriver::pressOk(&texts));
      QTest::mouseClick(button(id), Qt::LeftButton);
      QCOMPARE(texts,
               QStringList{QStringLiteral("The blank forms and guides are not part of this build of the program.")});
    }
    QCOMPARE(QDir(dir_->path()).entryList(QDir::Files), QStringList{});
  }
#endif

 private:
  // Language of the current row, read by the click-posting lambda in
  // validateRunsOnTheChosenDocument.
  Language uiLanguage_ = Language::English;
};

QTEST_MAIN(CommandsTest)
#include "commands_test.moc"
