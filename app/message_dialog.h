// The program's own message box: the text above an OK button, its size
// following the text's length. Only OK and the window system's close
// command (Alt+F4) end it; Esc does not.
#pragma once

#include <QDialog>

#include "app/dialog_units.h"

class QLabel;
class QPushButton;

namespace prodex::app {

// The layout in dialog units for a text of the given number of characters.
struct MessageLayout {
  int n = 0;          // length / 4, halves to even
  int textWidth = 0;  // 5 n
  int width = 0;      // textWidth + 70
  int height = 67;
  int okX = 0;  // width / 2 - 25, halves to even
};
MessageLayout messageLayout(int length);

class MessageDialog : public QDialog {
  Q_OBJECT
 public:
  MessageDialog(QWidget* parent, const QString& text, const DialogUnits& units);

  QString text() const;
  const MessageLayout& layoutUnits() const { return layout_; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  MessageLayout layout_;
  QLabel* label_ = nullptr;
  QString text_;
};

// Shows the dialog modally over parent; returns 0 when it has been closed.
int showMessageDialog(QWidget* parent, const QString& text, const DialogUnits& units);

}  // namespace prodex::app
