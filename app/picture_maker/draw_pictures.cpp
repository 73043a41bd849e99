// Draws the program's pictures into app/resources/: the window icon (16 x 16
// and 32 x 32, 16 colours), the logo (115 x 86, 256 colours) and the
// information sign of the message dialog (48 x 48, 256 colours).
// Run once after a change; the PNGs are committed.
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <cstdio>

namespace {

// The 16 colours of the classic palette.
const QList<QRgb> kClassic16 = {qRgb(0, 0, 0),       qRgb(128, 0, 0),   qRgb(0, 128, 0),   qRgb(128, 128, 0),
                                qRgb(0, 0, 128),     qRgb(128, 0, 128), qRgb(0, 128, 128), qRgb(192, 192, 192),
                                qRgb(128, 128, 128), qRgb(255, 0, 0),   qRgb(0, 255, 0),   qRgb(255, 255, 0),
                                qRgb(0, 0, 255),     qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 255)};

// A page with a folded corner, three lines of text and a green tick.
QImage icon(int size) {
  QImage img(size, size, QImage::Format_ARGB32);
  img.fill(Qt::transparent);
  QPainter p(&img);
  // Antialiasing stays off so every pixel is one of the drawn colours, all of which are in
  // kClassic16, and the conversion to indexed colour loses nothing.
  p.setRenderHint(QPainter::Antialiasing, false);
  const double s = size / 16.0;
  // r scales a coordinate on the 16-pixel grid and rounds half away from zero: at size 16 r(7.5)
  // is 8, and at size 32 r(2.5) is 5 and r(13) is 26.
  auto r = [s](double v) { return static_cast<int>(std::lround(v * s)); };
  const QPolygon page(
      {QPoint(r(2), r(0)), QPoint(r(10), r(0)), QPoint(r(13), r(3)), QPoint(r(13), r(15)), QPoint(r(2), r(15))});
  p.setPen(QPen(QColor(0, 0, 0), 1));
  p.setBrush(QColor(255, 255, 255));
  p.drawPolygon(page);
  p.setBrush(QColor(192, 192, 192));
  p.drawPolygon(QPolygon({QPoint(r(10), r(0)), QPoint(r(10), r(3)), QPoint(r(13), r(3))}));
  p.setPen(QPen(QColor(0, 0, 128), size >= 32 ? 2 : 1));
  // The three text lines sit at grid rows 5, 7.5 and 10, which become pixel rows 5, 8 and 10 at
  // size 16.
  for (int i = 0; i < 3; ++i) p.drawLine(r(4), r(5 + 2.5 * i), r(11), r(5 + 2.5 * i));
  QPen tick(QColor(0, 128, 0), size >= 32 ? 4 : 2);
  tick.setCapStyle(Qt::SquareCap);
  p.setPen(tick);
  p.drawLine(r(6), r(11), r(9), r(14));
  p.drawLine(r(9), r(14), r(15), r(7));
  p.end();
  // 16 colours plus the transparent mask.
  QList<QRgb> table = kClassic16;
  table.append(qRgba(0, 0, 0, 0));
  // The appended fully transparent entry is the seventeenth and gives the transparent background a
  // table colour; ThresholdDither with AvoidDither maps each pixel to an entry without a dither
  // pattern.
  return img.convertToFormat(QImage::Format_Indexed8, table, Qt::ThresholdDither | Qt::AvoidDither);
}

// The organisation's mark: a globe with an orbit, and its name.
QImage logo() {
  QImage img(115, 86, QImage::Format_RGB32);
  img.fill(QColor(255, 255, 255));
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing, true);
  const QColor navy(16, 48, 120), blue(40, 100, 190), light(200, 222, 245), gold(220, 150, 20);
  // The globe is centred at (58, 26) with radius 22, which the parallels below rely on.
  const QRectF globe(36, 4, 44, 44);
  p.setPen(QPen(navy, 2));
  p.setBrush(light);
  p.drawEllipse(globe);
  p.setPen(QPen(blue, 1.2));
  p.setBrush(Qt::NoBrush);
  p.drawEllipse(QRectF(globe.center().x() - 9, globe.top(), 18, globe.height()));
  p.drawLine(QPointF(globe.center().x(), globe.top()), QPointF(globe.center().x(), globe.bottom()));
  for (double dy : {-11.0, 0.0, 11.0}) {
    // Half the chord at height dy, so each parallel ends on the outline: dy 11 gives about 19.05,
    // and dy 0 gives the full 22.
    const double half = std::sqrt(22.0 * 22.0 - dy * dy);
    p.drawLine(QPointF(globe.center().x() - half, globe.center().y() + dy),
               QPointF(globe.center().x() + half, globe.center().y() + dy));
  }
  p.setPen(QPen(gold, 2.5));
  p.save();
  p.translate(globe.center());
  // The orbit is tilted 20 degrees about the globe's centre; save and restore keep the rotation
  // off the name drawn after it.
  p.rotate(-20);
  p.drawEllipse(QRectF(-32, -9, 64, 18));
  p.restore();
  p.setPen(navy);
  QFont f(QStringLiteral("Liberation Serif"));
  f.setPixelSize(26);
  f.setBold(true);
  f.setLetterSpacing(QFont::AbsoluteSpacing, 3);
  p.setFont(f);
  p.drawText(QRect(0, 50, 115, 28), Qt::AlignCenter, QStringLiteral("KELM"));
  p.setPen(QPen(gold, 2));
  p.drawLine(18, 80, 97, 80);
  p.end();
  // With no table given, Qt chooses the indexed palette itself; save then prints how many colours
  // it holds.
  return img.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither);
}

// A white speech bubble holding a blue letter i.
QImage information() {
  QImage img(48, 48, QImage::Format_RGB32);
  // RGB32 has no alpha channel, so the background is painted solid rather than left transparent.
  img.fill(QColor(192, 200, 210));  // the message dialog's background
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing, true);
  QPainterPath bubble;
  bubble.addEllipse(QRectF(3, 2, 42, 34));
  QPainterPath tail;
  tail.moveTo(13, 30);
  tail.lineTo(8, 45);
  tail.lineTo(24, 34);
  tail.closeSubpath();
  // Uniting the tail with the ellipse gives one outline, so the pen draws no seam where they meet.
  bubble = bubble.united(tail);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(90, 100, 115));
  // The shadow is drawn first, so the bubble painted over it leaves only a 1.5-pixel rim down and
  // to the right.
  p.drawPath(bubble.translated(1.5, 1.5));  // shadow
  p.setPen(QPen(QColor(40, 50, 70), 1.5));
  p.setBrush(QColor(255, 255, 255));
  p.drawPath(bubble);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0, 70, 200));
  p.drawEllipse(QRectF(21, 7, 6.5, 6.5));
  QPainterPath stem;
  stem.addRoundedRect(QRectF(20.5, 15, 7.5, 16), 1.5, 1.5);
  stem.addRect(QRectF(18.5, 15, 4, 3));
  stem.addRect(QRectF(18.5, 28.5, 11.5, 3));
  // Paths fill odd-even by default, so the overlapping serif rectangles would leave holes;
  // simplified() merges them into one outline first.
  p.drawPath(stem.simplified());
  p.end();
  return img.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither);
}

bool save(const QImage& image, const QString& dir, const char* name) {
  const QString path = dir + QLatin1Char('/') + QLatin1String(name);
  if (!image.save(path)) {
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    return false;
  }
  std::printf("%s %dx%d, %d colours\n", qPrintable(path), image.width(), image.height(), image.colorCount());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  // The output folder is the first argument, or the current directory when there is none.
  const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
  // && stops at the first file that cannot be written, and the exit code is then 1.
  const bool ok = save(icon(16), dir, "icon16.png") && save(icon(32), dir, "icon32.png") &&
                  save(logo(), dir, "logo.png") && save(information(), dir, "information.png");
  return ok ? 0 : 1;
}
