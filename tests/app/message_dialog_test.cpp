// The message dialog: its size follows the text's length, only OK and the
// close command end it.
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "app/look.h"
#include "app/message_dialog.h"
#include "tests/app/gui_helpers.h"

using namespace prodex;
using namespace prodex::app;

class MessageDialogTest : public QObject {
  Q_OBJECT

 private slots:
  // The rows follow n = length / 4 and okX = (width - 50) / 2, each rounded half to even, with
  // width = 70 + 5n dialog units. For example, 44 gives n = 11, width 125 and okX 37.5, which
  // rounds to 38.
  void layoutFollowsTheTextLength_data() {
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("okX");
    QTest::newRow("40") << 40 << 10 << 120 << 35;
    QTest::newRow("42: 10.5 to even 10") << 42 << 10 << 120 << 35;
    QTest::newRow("44: ok 37.5 to even 38") << 44 << 11 << 125 << 38;
    QTest::newRow("46: 11.5 to even 12") << 46 << 12 << 130 << 40;
    QTest::newRow("38: 9.5 to even 10") << 38 << 10 << 120 << 35;
    QTest::newRow("43: 10.75 up") << 43 << 11 << 125 << 38;
    QTest::newRow("41: 10.25 down") << 41 << 10 << 120 << 35;
    QTest::newRow("54: ok 42.5 to even 42") << 54 << 14 << 140 << 45;
    QTest::newRow("52: width 135, ok 42.5 to even 42") << 52 << 13 << 135 << 42;
    QTest::newRow("empty") << 0 << 0 << 70 << 10;
    QTest::newRow("2: 0.5 to even 0") << 2 << 0 << 70 << 10;
    QTest::newRow("6: 1.5 to even 2") << 6 << 2 << 80 << 15;
  }
  void layoutFollowsTheTextLength() {
    QFETCH(int, length);
    QFETCH(int, n);
    QFETCH(int, width);
    QFETCH(int, okX);
    // messageLayout works in dialog units, and its height is 67 whatever the length.
    const MessageLayout m = messageLayout(length);
    QCOMPARE(m.n, n);
    QCOMPARE(m.textWidth, 5 * n);
    QCOMPARE(m.width, width);
    QCOMPARE(m.okX, okX);
    QCOMPARE(m.height, 67);

    // The dialog built for such a text has that layout in pixels.
    const DialogUnits units;
    MessageDialog dialog(nullptr, QString(length, QLatin1Char('w')), units);
    // The width comes from the length; the height of 67 units always converts to 109 pixels.
    QCOMPARE(dialog.size(), QSize(units.x(width), 109));
    QCOMPARE(dialog.findChild<QPushButton*>(QStringLiteral("1206"))->geometry(), units.rect(okX, 45, 50, 15));
    // The text label sits at x 37 with a width of 5 * n units, so it grows with the text's length.
    QCOMPARE(dialog.findChild<QLabel*>(QStringLiteral("1205"))->geometry(), units.rect(37, 8, 5 * n, 37));
  }

  // With the default DialogUnits, 120 units come to 180 pixels, 1.5 pixels each: the OK button's x
  // of 35 units becomes 53 (52.5 rounded up), and its width of 50 becomes 75.
  void pixelsOfTheUsualLengths() {
    const DialogUnits units;
    MessageDialog forty(nullptr, QString(40, QLatin1Char('a')), units);
    QCOMPARE(forty.size(), QSize(180, 109));
    QCOMPARE(forty.findChild<QPushButton*>(QStringLiteral("1206"))->geometry(), QRect(53, 73, 75, 25));
    QCOMPARE(forty.findChild<QLabel*>(QStringLiteral("1205"))->geometry(), QRect(56, 13, 75, 60));
    MessageDialog fortyFour(nullptr, QString(44, QLatin1Char('a')), units);
    QCOMPARE(fortyFour.size(), QSize(188, 109));  // 125 units: 187.5 rounds up
    QCOMPARE(fortyFour.findChild<QPushButton*>(QStringLiteral("1206"))->geometry(), QRect(57, 73, 75, 25));
  }

  // The title bar has no close button, system menu or minimise button, so the dialog offers no
  // other way out than OK.
  void coloursFontsAndPictures() {
    MessageDialog dialog(nullptr, QStringLiteral("The proposal form was saved successfully."), DialogUnits{});
    QCOMPARE(dialog.windowTitle(), QStringLiteral("KELM Prodex"));
    QVERIFY(!(dialog.windowFlags() & Qt::WindowCloseButtonHint));
    QVERIFY(!(dialog.windowFlags() & Qt::WindowSystemMenuHint));
    QVERIFY(!(dialog.windowFlags() & Qt::WindowMinimizeButtonHint));
    QCOMPARE(dialog.palette().color(QPalette::Window), QColor(192, 200, 210));
    auto* label = dialog.findChild<QLabel*>(QStringLiteral("1205"));
    QCOMPARE(label->palette().color(QPalette::Window), QColor(192, 200, 210));
    QVERIFY(label->alignment() & Qt::AlignHCenter);
    QVERIFY(label->wordWrap());
    auto* picture = dialog.findChild<QLabel*>(QStringLiteral("1204"));
    QCOMPARE(picture->geometry(), QRect(5, 20, 48, 48));  // at its own size, not 22 x 21 units
    QCOMPARE(picture->pixmap().size(), QSize(48, 48));
    QCOMPARE(dialog.findChild<QPushButton*>(QStringLiteral("1206"))->text(), QStringLiteral("OK"));
  }

  // The driver calls the function on each modal dialog that opens, and step counts them. The first
  // dialog is ended by OK, the second by a close request, and showMessageDialog returns 0 both
  // times.
  void onlyOkAndTheCloseCommandEndIt() {
    QWidget parent;
    parent.show();
    int step = 0;
    bool stillOpenAfterEscape = false;
    test::ModalDriver driver([&](QWidget* w) {
      QTest::keyClick(w, Qt::Key_Escape);
      QApplication::processEvents();
      // Escape is pressed first, and the dialog must still be visible after the events it caused
      // are processed.
      stillOpenAfterEscape = w->isVisible();
      if (step++ == 0)
        w->findChild<QPushButton*>(QStringLiteral("1206"))->click();
      else
        w->close();  // Alt+F4
    });
    QCOMPARE(showMessageDialog(&parent, QStringLiteral("First"), DialogUnits{}), 0);
    QVERIFY(stillOpenAfterEscape);
    stillOpenAfterEscape = false;
    QCOMPARE(showMessageDialog(&parent, QStringLiteral("Second"), DialogUnits{}), 0);
    QVERIFY(stillOpenAfterEscape);
    QCOMPARE(step, 2);
    QVERIFY(!driver.timedOut);
  }

  void enterPressesOk() {
    // Return alone must end the dialog; the driver's timeout would show that it did not.
    test::ModalDriver driver([](QWidget* w) { QTest::keyClick(w, Qt::Key_Return); });
    QCOMPARE(showMessageDialog(nullptr, QStringLiteral("Enter"), DialogUnits{}), 0);
    QVERIFY(!driver.timedOut);
  }

  // Texts of the usual length fit the label's 37 units; a longer one (a
  // path in a failure message) makes the dialog taller rather than losing
  // its end.
  void longTextGrowsTheDialogInsteadOfBeingCut() {
    const DialogUnits units;
    const QString usual = QStringLiteral("Formatting.doc successfully saved to disk in current directory.");
    MessageDialog small(nullptr, usual, units);
    QCOMPARE(small.height(), 109);

    // Six short lines need more than the label's 37 units (60 pixels).
    QString longText;
    for (int i = 1; i <= 6; ++i) longText += QStringLiteral("Line %1 of the text.\r\n").arg(i);
    MessageDialog tall(nullptr, longText, units);
    auto* label = tall.findChild<QLabel*>(QStringLiteral("1205"));
    auto* ok = tall.findChild<QPushButton*>(QStringLiteral("1206"));
    // The label must be at least as tall as its wrapped text needs at its width, with the OK
    // button below it.
    QVERIFY(label->height() >= label->heightForWidth(label->width()));
    QVERIFY(tall.height() > 109);
    QVERIFY(ok->geometry().top() >= label->geometry().bottom());
    // A longer text makes the dialog taller, but its width still follows the length rule.
    QCOMPARE(tall.width(), units.x(messageLayout(static_cast<int>(longText.size())).width));
    QCOMPARE(tall.text(), longText);
  }
};

// QTEST_MAIN builds the application and runs each private slot; data slots supply the rows for
// their test.
QTEST_MAIN(MessageDialogTest)
#include "message_dialog_test.moc"
