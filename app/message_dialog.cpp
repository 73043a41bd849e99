/*
 * Builds the program's own message box. messageLayout turns the text's length into a layout in
 * dialog units. The constructor places the information sign, the wrapped text and the OK button
 * from that layout, and grows the dialog downwards when the wrapped text needs more room.
 * showMessageDialog centres the dialog and runs it modally. OK and the window's close command both
 * end it with done(0); Esc is swallowed.
 */
#include "app/message_dialog.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

#include "app/look.h"
#include "app/qt_text.h"

namespace prodex::app {

MessageLayout messageLayout(int length) {
  MessageLayout m;
  const int q = length / 4, r = length % 4;
  // Rounds length / 4 to the nearest whole number, and a remainder of exactly 2 goes to the even
  // side: length 10 gives q 2, r 2, n 2; length 6 gives q 1, r 2, n 2; length 11 gives n 3.
  m.n = r < 2 ? q : r > 2 ? q + 1 : (q % 2 == 0 ? q : q + 1);
  m.textWidth = 5 * m.n;
  // The label starts 37 units in, so the 70 leaves 33 units to its right; n 2 gives textWidth 10
  // and width 80.
  m.width = m.textWidth + 70;
  m.okX = halveToEven(m.width - 50);
  return m;
}

namespace {

// A path has no blanks to wrap at; let it break after its separators rather
// than run out of the label.
QString breakablePaths(QString text) {
  // A zero-width space follows each slash or backslash, giving word wrap a place to break without
  // showing anything.
  text.replace(QLatin1Char('/'), QStringLiteral("/\u200B"));
  text.replace(QLatin1Char('\\'), QStringLiteral("\\\u200B"));
  return text;
}

}  // namespace

MessageDialog::MessageDialog(QWidget* parent, const QString& text, const DialogUnits& units)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), text_(text) {
  layout_ = messageLayout(static_cast<int>(text.size()));
  setWindowTitle(QStringLiteral("KELM Prodex"));
  setModal(true);
  setFont(dialogFont());
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, kMessageBackground);
  setPalette(pal);

  auto* picture = new QLabel(this);
  picture->setObjectName(QStringLiteral("1204"));
  const QPixmap sign = loadPicture(QStringLiteral(":/pictures/information.png"), palette());
  picture->setPixmap(sign);
  // The picture shows at its own size, not at the 22 x 21 units it is given.
  picture->setGeometry(QRect(units.rect(3, 12, 22, 21).topLeft(), sign.size()));

  label_ = new QLabel(withLineFeeds(breakablePaths(text)), this);
  label_->setObjectName(QStringLiteral("1205"));
  label_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  label_->setWordWrap(true);
  label_->setTextFormat(Qt::PlainText);
  label_->setAutoFillBackground(true);
  label_->setPalette(pal);
  QRect labelRect = units.rect(37, 8, layout_.textWidth, 37);
  label_->setGeometry(labelRect);

  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  ok->setObjectName(QStringLiteral("1206"));
  ok->setDefault(true);
  QRect okRect = units.rect(layout_.okX, 45, 50, 15);
  int height = units.y(layout_.height);

  // A text longer than the label's three or four lines would be cut off:
  // the dialog grows downwards instead.
  const int needed = label_->heightForWidth(labelRect.width());
  // Only the excess moves the button and lengthens the window; the width stays as messageLayout
  // set it.
  if (needed > labelRect.height()) {
    const int extra = needed - labelRect.height();
    labelRect.setHeight(needed);
    label_->setGeometry(labelRect);
    okRect.translate(0, extra);
    height += extra;
  }
  ok->setGeometry(okRect);
  setFixedSize(units.x(layout_.width), height);
  ok->setFocus();
  connect(ok, &QPushButton::clicked, this, [this] { done(0); });
  installFocusKeeper(this);
}

QString MessageDialog::text() const {
  return text_;
}

void MessageDialog::keyPressEvent(QKeyEvent* event) {
  // The key is consumed before QDialog sees it, so Esc cannot reject the dialog.
  if (event->key() == Qt::Key_Escape) {
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

void MessageDialog::closeEvent(QCloseEvent* event) {
  event->accept();
  done(0);
}

int showMessageDialog(QWidget* parent, const QString& text, const DialogUnits& units) {
  MessageDialog dialog(parent, text, units);
  centreOnScreen(&dialog);
  dialog.exec();
  return 0;
}

}  // namespace prodex::app
