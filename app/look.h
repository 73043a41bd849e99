// Fonts, colours, pictures and small window behaviours both windows share.
#pragma once

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QPalette>
#include <QPixmap>

class QWidget;

namespace prodex::app {

inline const QColor kWindowBackground{255, 255, 255};
inline const QColor kPanelBackground{255, 255, 232};
inline const QColor kMessageBackground{192, 200, 210};

// 8-point sans serif whose average character is 6 x 13 pixels at 96 dpi,
// like the classic dialog font the layout was made for.
QFont dialogFont();

// The bold 14-point title font. It exists from before the main window is
// shown until after it has closed; liveCount() lets a test see that.
class TitleFont {
 public:
  explicit TitleFont(int dpiY);
  ~TitleFont();
  TitleFont(const TitleFont&) = delete;
  TitleFont& operator=(const TitleFont&) = delete;
  const QFont& font() const { return font_; }
  static int liveCount();

 private:
  QFont font_;
};

// A picture from the program's resources with its grey shades (128, 192 and
// 223) mapped to the palette's shadow, face and light colours.
QPixmap loadPicture(const QString& resource, const QPalette& palette);
QIcon programIcon();

// Gives the focus back to the control that had it when the window was
// deactivated.
void installFocusKeeper(QWidget* window);

// Centres a top-level window on its screen's work area.
void centreOnScreen(QWidget* window);

}  // namespace prodex::app
