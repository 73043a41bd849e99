#include "app/dialog_units.h"

#include <cstdint>
#include <cstdlib>

namespace prodex::app {

int mulDiv(int a, int b, int c) {
  if (c == 0) return -1;
  const std::int64_t p = static_cast<std::int64_t>(a) * b;
  const std::int64_t q = p / c, r = p % c;
  if (2 * std::llabs(r) >= std::llabs(c)) return static_cast<int>(q + (((p < 0) != (c < 0)) ? -1 : 1));
  return static_cast<int>(q);
}

int halveToEven(int value) {
  const int q = value / 2;
  if (value % 2 == 0) return q;
  // An odd value lies halfway between q and its neighbour away from zero.
  const int other = value > 0 ? q + 1 : q - 1;
  return (q % 2 == 0) ? q : other;
}

DialogUnits DialogUnits::forDpi(int dpi) {
  if (dpi <= 0) dpi = 96;
  return DialogUnits{mulDiv(6, dpi, 96), mulDiv(13, dpi, 96)};
}

}  // namespace prodex::app
