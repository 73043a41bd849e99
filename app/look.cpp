/*
 * Builds the fonts, pictures and icon both windows share, and adds two window helpers. Each
 * TitleFont raises a file-level counter when built and lowers it when destroyed, so liveCount() is
 * the number alive now. loadPicture recolours opaque greys either through the colour table of an
 * 8-bit indexed image or pixel by pixel after a conversion. The focus keeper is an event filter
 * whose QObject parent is the window it watches.
 */
#include "app/look.h"

#include <QEvent>
#include <QGuiApplication>
#include <QImage>
#include <QPointer>
#include <QScreen>
#include <QWidget>

namespace prodex::app {

QFont dialogFont() {
  QFont f(QStringLiteral("DejaVu Sans Condensed"));
  // The list is the order in which families are tried when one is not installed.
  f.setFamilies(
      {QStringLiteral("DejaVu Sans Condensed"), QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans")});
  f.setPointSize(8);
  f.setWeight(QFont::Normal);
  f.setItalic(false);
  return f;
}

namespace {
int titleFontsAlive = 0;
}

TitleFont::TitleFont(int dpiY) {
  // Height -(14 * dpi) / 72 pixels, truncated: a 14-point character height.
  const int pixels = (14 * (dpiY > 0 ? dpiY : 96)) / 72;
  font_ = QFont(QStringLiteral("Times New Roman"));
  font_.setFamilies({QStringLiteral("Times New Roman"), QStringLiteral("Liberation Serif")});
  // A dpi of zero or less counts as 96, which gives 14 * 96 / 72 = 18 pixels. At 120 dpi it gives
  // 1680 / 72 = 23.33, truncated to 23.
  font_.setPixelSize(pixels);
  font_.setBold(true);
  font_.setItalic(false);
  font_.setUnderline(false);
  font_.setStrikeOut(false);
  ++titleFontsAlive;
}

TitleFont::~TitleFont() {
  --titleFontsAlive;
}

int TitleFont::liveCount() {
  return titleFontsAlive;
}

QPixmap loadPicture(const QString& resource, const QPalette& palette) {
  QImage image(resource);
  if (image.isNull()) return {};
  const QRgb shadow = palette.color(QPalette::Dark).rgb();
  const QRgb face = palette.color(QPalette::Button).rgb();
  const QRgb light = palette.color(QPalette::Midlight).rgb();
  auto mapped = [&](QRgb c) {
    // Only fully opaque pixels are recoloured. A translucent pixel keeps its colour even when its
    // RGB part matches a grey.
    if (qAlpha(c) != 255) return c;
    switch (c & 0xFFFFFF) {
      case 0x808080: return shadow;
      case 0xC0C0C0: return face;
      case 0xDFDFDF: return light;
      default: return c;
    }
  };
  // An indexed image changes only its colour table, so every pixel that uses an entry follows that
  // entry at once.
  if (image.format() == QImage::Format_Indexed8) {
    QList<QRgb> table = image.colorTable();
    for (QRgb& c : table) c = mapped(c);
    image.setColorTable(table);
  } else {
    // Any other format is converted first, so each scan line holds one QRgb per pixel that can be
    // rewritten in place.
    image = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
      auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
      for (int x = 0; x < image.width(); ++x) line[x] = mapped(line[x]);
    }
  }
  return QPixmap::fromImage(image);
}

QIcon programIcon() {
  QIcon icon;
  icon.addFile(QStringLiteral(":/pictures/icon16.png"), QSize(16, 16));
  icon.addFile(QStringLiteral(":/pictures/icon32.png"), QSize(32, 32));
  return icon;
}

namespace {

class FocusKeeper : public QObject {
 public:
  explicit FocusKeeper(QWidget* window) : QObject(window), window_(window) { window->installEventFilter(this); }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == window_) {
      if (event->type() == QEvent::WindowDeactivate) {
        // Kept in a QPointer, which turns null if that widget is destroyed before the window is
        // active again.
        saved_ = window_->focusWidget();
      } else if (event->type() == QEvent::WindowActivate && saved_) {
        QPointer<QWidget> w = saved_;
        // Cleared before use, so one activation restores the focus at most once.
        saved_ = nullptr;
        // A command may have placed the focus on purpose while the window
        // was inactive (Validate after a message): that choice stands.
        if (!window_->focusWidget() && w && w->isEnabled() && w->isVisible()) w->setFocus(Qt::ActiveWindowFocusReason);
      }
    }
    // The event is never consumed; the window still handles its own activation.
    return false;
  }

 private:
  QWidget* window_;
  QPointer<QWidget> saved_;
};

}  // namespace

void installFocusKeeper(QWidget* window) {
  // The QObject parent is the window, which deletes the keeper along with itself.
  new FocusKeeper(window);
}

void centreOnScreen(QWidget* window) {
  QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
  if (!screen) return;
  const QRect area = screen->availableGeometry();
  const QSize size = window->size();
  // Halving is integer division. For example, a 580-pixel window on a 1920-pixel area starting at
  // 0 is placed at x = 670; a window larger than the area gets a negative offset.
  window->move(area.x() + (area.width() - size.width()) / 2, area.y() + (area.height() - size.height()) / 2);
}

}  // namespace prodex::app
