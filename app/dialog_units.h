// Dialog units: the layout of both windows is given in them. One horizontal
// unit is a quarter of the dialog font's average character width, one
// vertical unit an eighth of its height. The base is fixed at 6 x 13 pixels
// at 96 dpi (the metrics of the classic 8-point dialog font), so the windows
// have the same pixel geometry whatever font the system substitutes.
#pragma once

#include <QRect>

namespace prodex::app {

// a * b / c rounded to the nearest integer, halves away from zero.
int mulDiv(int a, int b, int c);

// value / 2 rounded to the nearest integer, halves to the even neighbour.
int halveToEven(int value);

struct DialogUnits {
  int baseX = 6;
  int baseY = 13;

  static DialogUnits forDpi(int dpi);

  int x(int units) const { return mulDiv(units, baseX, 4); }
  int y(int units) const { return mulDiv(units, baseY, 8); }
  // Each edge is converted on its own, as the window system does.
  QRect rect(int left, int top, int width, int height) const {
    const int l = x(left), t = y(top);
    return QRect(l, t, x(left + width) - l, y(top + height) - t);
  }
};

}  // namespace prodex::app
