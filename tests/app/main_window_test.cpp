// The main window: its start state, geometry, language switch, catalogues,
// focus and the ways it closes.
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTimer>
#include <algorithm>
#include <memory>

#include "app/look.h"
#include "app/main_window.h"
#include "app/qt_text.h"
#include "catalogues/technology_areas.h"
#include "catalogues/weapon_expertise.h"
#include "tests/app/gui_helpers.h"

using namespace prodex;
using namespace prodex::app;

namespace {

// Pairs a control's numeric object name with the caption it must show in English and in Russian.
// The start test and the language-switch test compare captionOf against one column or the other.
struct Caption {
  int id;
  const char* english;
  const char* russian;
};
// Lists the controls whose captions the language tests check in both languages. The title controls
// 1014 and 1020 and the two language buttons are checked apart.
const Caption kCaptions[] = {
    {1004, "Proposal Template", "Форма Предложения"},
    {1006, "Validate", "Проверка"},
    {1007, "Quit", "Выход"},
    {1008, "Technology Area", "Области технологий"},
    {1009, "Weapon Exp. Ref.", "Коды оружейников"},
    {1017, "Preparation", "Подготовка"},
    {1018, "Formatting", "Форматирование"},
    {1019, "INSTRUCTIONS :", "ИНСТРУКЦИИ :"},
};

// Reads the text of a button or a label; any other widget gives an empty string. So does a missing
// control, because qobject_cast of a null pointer is null, and the comparison then fails instead
// of dereferencing null.
QString captionOf(QWidget* w) {
  if (auto* b = qobject_cast<QAbstractButton*>(w)) return b->text();
  if (auto* l = qobject_cast<QLabel*>(w)) return l->text();
  return {};
}

}  // namespace

// QtTest calls init before each private slot and cleanup after it, so every test gets a freshly
// built window in its start state. dialogs_ and titleFont_ are declared before window_, so they
// are destroyed after it and outlive every window that uses them.
class MainWindowTest : public QObject {
  Q_OBJECT

  test::ScriptedDialogs dialogs_;
  // The 96 feeds the title font's pixel size, which coloursFontsAndPictures checks: 14 * 96 / 72 =
  // 18.67, truncated to 18.
  TitleFont titleFont_{96};
  std::unique_ptr<MainWindow> window_;

  // Controls are found by their numeric object name; findChild returns null for an id that no
  // child carries.
  QWidget* control(int id) { return window_->findChild<QWidget*>(QString::number(id)); }
  QPushButton* button(int id) { return window_->findChild<QPushButton*>(QString::number(id)); }
  QPlainTextEdit* panel() { return window_->findChild<QPlainTextEdit*>(QStringLiteral("1001")); }

 private slots:
  // The window is shown, activated and waited on until exposed so that focus checks see a real
  // active window. A failing QVERIFY here fails the test function that follows.
  void init() {
    // No word-processor factory is passed; none of these tests clicks Validate.
    window_ = std::make_unique<MainWindow>(nullptr, dialogs_, titleFont_.font());
    window_->show();
    window_->activateWindow();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
  }
  void cleanup() { window_.reset(); }

  // The panel, the focus, the bar and both language buttons are checked in their start state,
  // before any click.
  void startsInEnglishWithInstructions() {
    QCOMPARE(window_->windowTitle(), QStringLiteral(" KELM Prodex  ver. 3"));
    QCOMPARE(window_->language(), Language::English);
    // The two language buttons act as an exclusive pair: exactly one is checked.
    QVERIFY(button(1010)->isChecked());
    QVERIFY(!button(1011)->isChecked());
    QCOMPARE(button(1010)->text(), QStringLiteral("ENG"));
    QCOMPARE(button(1011)->text(), QStringLiteral("РУС"));
    for (const Caption& c : kCaptions) QCOMPARE(captionOf(control(c.id)), QString::fromUtf8(c.english));
    QCOMPARE(captionOf(control(1014)), QStringLiteral("Prodex"));
    QCOMPARE(captionOf(control(1020)), QStringLiteral("ver. 3"));
    // The stored instruction text uses CR LF throughout (instructionTextsCarryTheFixedWords checks
    // this), so it passes through withLineFeeds before being compared with the panel.
    QCOMPARE(window_->panelText(), withLineFeeds(wordsText(Language::English, Words::Instructions)));
    QVERIFY(
        window_->panelText().startsWith(QStringLiteral("\t\t\tVerification program for project proposals to KELM")));
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(button(1006)));

    // The bar runs from 0 to 900 and shows no text; progressStepsPaintAndReset shows it moves by
    // 10 per step, so 90 steps fill it.
    auto* bar = window_->findChild<QProgressBar*>(QStringLiteral("1201"));
    QCOMPARE(bar->minimum(), 0);
    QCOMPARE(bar->maximum(), 900);
    QCOMPARE(bar->value(), 0);
    QVERIFY(!bar->isTextVisible());
  }

  void instructionTextsCarryTheFixedWords() {
    const QString en = wordsText(Language::English, Words::Instructions),
                  ru = wordsText(Language::Russian, Words::Instructions);
    for (const char* word : {"\"ENG/РУС\"", "\"Verify\"", "\"None.\"", "\"Нет.\"", "\"Subtotal\"", "\"Total\"",
                             "\"Итого\"", "\"_errors\"", "\"_warns\"", "\t7. "})
      QVERIFY2(en.contains(QString::fromUtf8(word)), word);
    for (const char* word : {"\"ENG/РУС\"", "\"Проверка\"", "\"None.\"", "\"Нет.\"", "\"Итого\"", "\"_errors\"",
                             "\"_warns\"", "\t7. ", "КЕЛМ"})
      QVERIFY2(ru.contains(QString::fromUtf8(word)), word);
    // Only the Russian text ends with four tabs, a rule of 45 dashes and CR LF. The English text
    // must not hold even four dashes in a row.
    QVERIFY(ru.endsWith(QStringLiteral("\t\t\t\t") + QString(45, QLatin1Char('-')) + QStringLiteral("\r\n")));
    QVERIFY(!en.contains(QLatin1String("----")));
    for (const QString& text : {en, ru}) {
      // The pattern matches an LF preceded by any character other than CR, so a single bare LF
      // anywhere after the first character fails the check.
      QVERIFY(!text.contains(QRegularExpression(QStringLiteral("[^\r]\n"))));  // CR LF throughout
      // The lower bound catches an empty or cut-short text that would still contain the words
      // above.
      QVERIFY(text.size() > 2500);
    }
  }

  // The layout's promises rather than its numbers: every control shows
  // whole inside the window, none covers another (two buttons side by side
  // may share their border; the group boxes only frame theirs), each button
  // sits in a frame, and the panel and the bar line up.
  void controlsStayApartInsideTheWindow() {
    // Only direct children are kept, so their geometry shares the coordinates of window_->rect().
    const QRect window = window_->rect();
    QList<QWidget*> controls;
    QList<QGroupBox*> frames;
    for (QWidget* w : window_->findChildren<QWidget*>()) {
      // Only children whose object name parses as an integer count as controls. Qt's own inner
      // widgets, such as scroll bars, are skipped this way.
      bool number = false;
      w->objectName().toInt(&number);
      if (!number || w->parentWidget() != window_.get()) continue;
      if (auto* frame = qobject_cast<QGroupBox*>(w))
        frames.append(frame);
      else
        controls.append(w);
    }
    // The lower bounds keep the checks below from passing on an empty list.
    QVERIFY(controls.size() >= 10);
    QVERIFY(frames.size() >= 2);
    for (QWidget* w : controls) {
      QVERIFY2(w->isVisible(), qPrintable(w->objectName()));
      QVERIFY2(!w->geometry().isEmpty(), qPrintable(w->objectName()));
      QVERIFY2(window.contains(w->geometry()), qPrintable(w->objectName()));
      for (QWidget* other : controls) {
        // An overlap counts only if it is more than 2 pixels in both directions. Two buttons
        // sharing a border, up to 2 pixels wide, are allowed.
        const QRect both = w->geometry().intersected(other->geometry());
        if (other != w)
          QVERIFY2(both.isEmpty() || both.width() <= 2 || both.height() <= 2,
                   qPrintable(w->objectName() + QLatin1String(" covers ") + other->objectName()));
      }
      // Each button must lie wholly inside at least one group box; only the group boxes' own
      // rectangles are checked against the window.
      if (qobject_cast<QPushButton*>(w)) {
        const bool framed = std::any_of(frames.begin(), frames.end(),
                                        [w](QGroupBox* f) { return f->geometry().contains(w->geometry()); });
        QVERIFY2(framed, qPrintable(w->objectName()));
      }
    }
    for (QGroupBox* f : frames) QVERIFY2(window.contains(f->geometry()), qPrintable(f->objectName()));
    const QRect panelAt = panel()->geometry();
    const QRect barAt = window_->findChild<QProgressBar*>(QStringLiteral("1201"))->geometry();
    QCOMPARE(barAt.left(), panelAt.left());
    QCOMPARE(barAt.width(), panelAt.width());
    // QRect::bottom is top + height - 1, so the bar must start below the panel's last pixel row.
    QVERIFY(barAt.top() > panelAt.bottom());
  }

  // Size, minimum and maximum are all equal, so the window cannot be resized; it offers minimise
  // and close but no maximise.
  void windowHasItsFixedPixelSize() {
    QCOMPARE(window_->size(), QSize(581, 410));
    QCOMPARE(window_->minimumSize(), QSize(581, 410));
    QCOMPARE(window_->maximumSize(), QSize(581, 410));
    QVERIFY(!(window_->windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(window_->windowFlags() & Qt::WindowMinimizeButtonHint);
    QVERIFY(window_->windowFlags() & Qt::WindowCloseButtonHint);
    // Spot checks worked out by hand.
    QCOMPARE(control(1001)->geometry(), QRect(9, 106, 567, 284));
    // The panel covers rows 106 to 389 (106 + 284 - 1). The bar at 392 leaves a two-pixel gap, and
    // both share left 9 and width 567, as the layout test requires.
    QCOMPARE(control(1201)->geometry(), QRect(9, 392, 567, 16));
    QCOMPARE(control(1006)->geometry(), QRect(147, 55, 86, 20));
  }

  void coloursFontsAndPictures() {
    QCOMPARE(window_->palette().color(QPalette::Window), QColor(255, 255, 255));
    QCOMPARE(panel()->palette().color(QPalette::Base), QColor(255, 255, 232));
    QVERIFY(panel()->isReadOnly());
    QCOMPARE(panel()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    for (int id : {1019, 1014, 1020}) QCOMPARE(control(id)->palette().color(QPalette::Window), QColor(255, 255, 255));

    const QFont title = control(1014)->font();
    QVERIFY(title.bold());
    QCOMPARE(title.pixelSize(), 18);  // -(14 * 96) / 72, truncated
    QCOMPARE(QFontInfo(title).family(), QStringLiteral("Liberation Serif"));
    QCOMPARE(QFontInfo(button(1004)->font()).family(), QStringLiteral("DejaVu Sans Condensed"));
    // The button font's line height, checked alongside its family, gives the metric the
    // caption-fit test relies on.
    QCOMPARE(QFontMetrics(button(1004)->font()).height(), 13);

    auto* logo = qobject_cast<QLabel*>(control(1003));
    QVERIFY(logo->hasScaledContents());
    // The label scales its picture, so the 115 x 86 pixmap is stretched to the label's geometry
    // whatever that is.
    QCOMPARE(logo->pixmap().size(), QSize(115, 86));
    // The icon offers exactly these two sizes, in this order.
    QCOMPARE(window_->windowIcon().availableSizes(), (QList<QSize>{QSize(16, 16), QSize(32, 32)}));
    // 1012 and 1013 are the group boxes that frame the buttons in the layout test.
    QVERIFY(qobject_cast<QGroupBox*>(control(1012)) && qobject_cast<QGroupBox*>(control(1013)));
  }

  void tabOrderIsCreationOrder() {
    // Tab reaches the pressed one of the two language buttons, as with radio
    // buttons, then "Validate through a server", and comes round to the text
    // panel.
    const int order[] = {1001, 1004, 1008, 1009, 1017, 1018, 1006, 1007, 1010, 1202, 1001};
    // Focus starts on the panel. The list ends with 1001 again, which proves that Tab wraps round
    // to the panel.
    control(order[0])->setFocus();
    for (size_t i = 1; i < std::size(order); ++i) {
      // The key goes to whichever widget holds focus now, as a user's key press would.
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      QCOMPARE(QApplication::focusWidget()->objectName(), QString::number(order[i]));
    }
  }

  // The panel may show instructions or either catalogue before the switch.
  void languageSwitchChangesCaptionsAndPanel_data() {
    QTest::addColumn<int>("before");
    // A value of 0 means nothing is clicked before the switch, so the panel still shows the
    // instructions.
    QTest::newRow("instructions") << 0;
    QTest::newRow("technology areas") << 1008;
    QTest::newRow("weapon expertise") << 1009;
  }
  void languageSwitchChangesCaptionsAndPanel() {
    QFETCH(int, before);
    if (before) QTest::mouseClick(button(before), Qt::LeftButton);
    QTest::mouseClick(button(1011), Qt::LeftButton);
    QCOMPARE(window_->language(), Language::Russian);
    QVERIFY(button(1011)->isChecked() && !button(1010)->isChecked());
    for (const Caption& c : kCaptions) QCOMPARE(captionOf(control(c.id)), QString::fromUtf8(c.russian));
    // Whatever was on the panel, switching language puts the new language's instructions there and
    // gives focus back to Validate.
    QCOMPARE(window_->panelText(), withLineFeeds(wordsText(Language::Russian, Words::Instructions)));
    QCOMPARE(window_->windowTitle(), QStringLiteral(" KELM Prodex  ver. 3"));
    QCOMPARE(button(1010)->text(), QStringLiteral("ENG"));
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(button(1006)));
    // Qt's own dialogs (file dialogs, the error box) speak Russian too.
    QCOMPARE(QCoreApplication::translate("QFileDialog", "File &name:"), QStringLiteral("&Имя файла:"));

    // Pressing the pressed button keeps it pressed and shows the text again.
    if (before) QTest::mouseClick(button(before), Qt::LeftButton);
    QTest::mouseClick(button(1011), Qt::LeftButton);
    QVERIFY(button(1011)->isChecked() && !button(1010)->isChecked());
    QCOMPARE(window_->panelText(), withLineFeeds(wordsText(Language::Russian, Words::Instructions)));

    // Switching back restores the English captions, the English instructions and Qt's own English
    // strings.
    QTest::mouseClick(button(1010), Qt::LeftButton);
    QCOMPARE(window_->language(), Language::English);
    QVERIFY(button(1010)->isChecked() && !button(1011)->isChecked());
    for (const Caption& c : kCaptions) QCOMPARE(captionOf(control(c.id)), QString::fromUtf8(c.english));
    QCOMPARE(window_->panelText(), withLineFeeds(wordsText(Language::English, Words::Instructions)));
    QCOMPARE(QCoreApplication::translate("QFileDialog", "File &name:"), QStringLiteral("File &name:"));
  }

  // Every caption fits its control in both languages, in the window's fonts.
  void everyCaptionFitsItsControl() {
    // The loop runs over the two language button ids. Each click applies that language before
    // captionsCutOff measures every caption.
    for (const int language : {1010, 1011}) {
      QTest::mouseClick(button(language), Qt::LeftButton);
      const QStringList cut = test::captionsCutOff(window_.get());
      QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1String("; "))));
    }
  }

  void cataloguesFillThePanelInTheChosenLanguage() {
    for (Language language : {Language::English, Language::Russian}) {
      QTest::mouseClick(button(language == Language::Russian ? 1011 : 1010), Qt::LeftButton);
      // Pressing the same catalogue button twice must show the same listing again, not switch it
      // away, and both times leave focus on the panel.
      for (int twice = 0; twice < 2; ++twice) {
        QTest::mouseClick(button(1008), Qt::LeftButton);
        // The listing is decoded with fromCp1251 and then put through withLineFeeds, the same path
        // the window's text follows.
        QCOMPARE(window_->panelText(), withLineFeeds(fromCp1251(technologyAreaListing(language))));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(panel()));
      }
      const QStringList lines = window_->panelText().split(QLatin1Char('\n'));
      QCOMPARE(lines.first(),
               language == Language::Russian ? QStringLiteral("Биотехнологии") : QStringLiteral("Biotechnology"));
      QVERIFY(lines.at(1).startsWith(QLatin1Char('\t')) && lines.at(1).endsWith(QStringLiteral("BIO-CGM")));
      // Each language's listing carries its own spelling of this code, and the test pins each one
      // as it stands.
      QVERIFY(window_->panelText().contains(language == Language::Russian ? QStringLiteral("AGR-OTH")
                                                                          : QStringLiteral("ARG-OTH")));

      QTest::mouseClick(button(1009), Qt::LeftButton);
      QCOMPARE(window_->panelText(), withLineFeeds(fromCp1251(weaponExpertiseExplanation(language))));
      QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(panel()));
    }
  }

  void panelWrapsAndNeverScrollsSideways() {
    // The 2000-character run has no space, so the panel can reach more than ten lines only if the
    // wrap breaks inside the word.
    window_->showStatus(std::string(2000, 'x') + " " + std::string(300, 'y'));
    // Processing events lets the text lay out and the scroll bars update before they are read.
    QApplication::processEvents();
    QVERIFY(!panel()->horizontalScrollBar()->isVisible());
    QCOMPARE(panel()->horizontalScrollBar()->maximum(), 0);
    QVERIFY(panel()->document()->firstBlock().layout()->lineCount() > 10);
    // The listing's longest names wrap rather than being cut.
    QTest::mouseClick(button(1008), Qt::LeftButton);
    QApplication::processEvents();
    QCOMPARE(panel()->horizontalScrollBar()->maximum(), 0);
  }

  void progressStepsPaintAndReset() {
    auto* bar = window_->findChild<QProgressBar*>(QStringLiteral("1201"));
    QList<int> stepped;
    connect(window_.get(), &MainWindow::progressStepped, this, [&](int v) { stepped << v; });
    for (int i = 0; i < 3; ++i) window_->stepProgress();
    // progressStepped carries the bar's new value after each step.
    QCOMPARE(stepped, (QList<int>{10, 20, 30}));
    QCOMPARE(bar->value(), 30);
    window_->resetProgress();
    QCOMPARE(bar->value(), 0);
    // After the reset, 95 steps would reach 950 at 10 each; the bar stops at its maximum of 900,
    // reached after 90 steps.
    for (int i = 0; i < 95; ++i) window_->stepProgress();
    QCOMPARE(bar->value(), 900);  // never past the end
  }

  void focusComesBackAfterDeactivation() {
    // The events are sent directly rather than by switching real windows, so the test controls
    // exactly what happens to focus in between.
    QEvent deactivate(QEvent::WindowDeactivate), activate(QEvent::WindowActivate);
    // Lost while away (another program took it): back where it was.
    button(1007)->setFocus();
    QApplication::sendEvent(window_.get(), &deactivate);
    // Clearing focus while deactivated stands for another program taking it; on activation the
    // window restores the widget it remembered.
    button(1007)->clearFocus();
    QApplication::sendEvent(window_.get(), &activate);
    QCOMPARE(window_->focusWidget(), static_cast<QWidget*>(button(1007)));
    // Placed on purpose meanwhile (a command's last step): that stands.
    QApplication::sendEvent(window_.get(), &deactivate);
    // Focus set between deactivation and activation is left as it is and not replaced by the
    // remembered widget.
    button(1006)->setFocus();
    QApplication::sendEvent(window_.get(), &activate);
    QCOMPARE(window_->focusWidget(), static_cast<QWidget*>(button(1006)));
  }

  void escapeDoesNotCloseButCloseDoes() {
    QSignalSpy closed(window_.get(), &MainWindow::closed);
    // Escape goes both to the focused button and to the window itself; neither closes the window
    // or emits closed.
    QTest::keyClick(button(1006), Qt::Key_Escape);
    QTest::keyClick(window_.get(), Qt::Key_Escape);
    QVERIFY(window_->isVisible());
    QCOMPARE(closed.count(), 0);
    window_->close();  // the close box and Alt+F4 both arrive as a close request
    QVERIFY(!window_->isVisible());
    QCOMPARE(closed.count(), 1);
  }

  void runMainWindowEndsWithZeroAndReleasesTheTitleFont_data() {
    QTest::addColumn<bool>("quitButton");
    QTest::newRow("Quit") << true;
    QTest::newRow("close box") << false;
  }
  void runMainWindowEndsWithZeroAndReleasesTheTitleFont() {
    QFETCH(bool, quitButton);
    // The window from init is destroyed first, so runMainWindow's own window and title font are
    // the only new ones counted.
    window_.reset();
    const int before = TitleFont::liveCount();
    int during = -1;
    QSize shownSize;
    // The callback runs once the window is shown. The timer is bound to that window, so it fires
    // inside runMainWindow's event loop and ends it by Quit or by a close request.
    const int result = runMainWindow(nullptr, dialogs_, [&](MainWindow& w) {
      during = TitleFont::liveCount();
      shownSize = w.size();
      QTimer::singleShot(50, &w, [&w, quitButton] {
        if (quitButton)
          w.findChild<QPushButton*>(QStringLiteral("1007"))->click();
        else
          w.close();
      });
    });
    QCOMPARE(result, 0);
    // runMainWindow holds exactly one TitleFont while the window runs and has released it by the
    // time it returns 0.
    QCOMPARE(during, before + 1);
    QCOMPARE(TitleFont::liveCount(), before);
    QCOMPARE(shownSize, QSize(581, 410));
  }
};

// QTEST_MAIN builds the application object and runs every private slot in turn, each between init
// and cleanup.
QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
