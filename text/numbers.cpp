/*
 * Reads numbers out of document text and formats them for findings in the same way under any
 * process locale. Parsing collects the number's characters and hands them to from_chars, and
 * formatting uses to_chars; neither reads the locale. Rounding switches to round-to-nearest and
 * then restores the caller's mode. readNumber goes to the radix reader after '&' and otherwise to
 * the decimal reader. The text functions put a sign column in front through withSign;
 * groupedNumber rounds to two decimals, drops trailing zeros and inserts group marks.
 */
#include "text/numbers.h"

#include <cfenv>
#include <charconv>
#include <cmath>
#include <limits>

namespace prodex {
namespace {

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

double readRadix(std::string_view s, size_t i) {
  // With no letter after '&', the digits are octal: "&17" gives 15.
  int base = 8;
  if (i < s.size()) {
    const char c = s[i];
    if (c == 'H' || c == 'h')
      base = 16, ++i;
    else if (c == 'B' || c == 'b')
      base = 2, ++i;
    else if (c == 'O' || c == 'o' || c == 'Q' || c == 'q')
      base = 8, ++i;
  }
  // Accumulated in 64 bits and capped, so hostile digit runs cannot overflow.
  unsigned long long v = 0;
  for (; i < s.size(); ++i) {
    const char c = s[i];
    int d = -1;
    if (isDigit(c))
      d = c - '0';
    else if (c >= 'a' && c <= 'f')
      d = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
      d = c - 'A' + 10;
    // Stops at the first digit outside the base: "&B102" reads "10" and gives 2.
    if (d < 0 || d >= base) break;
    // Stops before a multiply by up to 16 could overflow 64 bits; the digits that remain are
    // dropped.
    if (v > (std::numeric_limits<unsigned long long>::max() >> 4)) break;
    v = v * base + d;
  }
  return static_cast<double>(v);
}

// As printf's "%.*G" in the C locale: the window's process runs under the
// user's locale, whose decimal comma must not reach the findings.
std::string trimmedG(double value, int digits) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0 ? "-Inf" : "Inf";
  char buf[64];
  // Like %G: up to `digits` significant digits, with trailing zeros dropped; 1e20 becomes "1e+20"
  // and then "1E+20" below.
  const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, digits);
  std::string out(buf, r.ptr);
  for (char& c : out)
    if (c == 'e') c = 'E';
  return out;
}

// Sign, digits with at most one ".", exponent; the number text is handed to
// from_chars, which knows no locale.
double readDecimalFrom(std::string_view s, size_t i, bool exponentD) {
  bool negative = false;
  // The sign is consumed before any digit, so "-" alone or "-x" still gives 0 at the check below.
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  std::string buf;
  bool digits = false, point = false;
  for (; i < s.size(); ++i) {
    if (isDigit(s[i])) {
      digits = true;
      buf += s[i];
    } else if (s[i] == '.' && !point) {
      point = true;
      buf += '.';
    } else {
      break;
    }
  }
  if (!digits) return 0;
  const auto isExponent = [&](char c) { return c == 'E' || c == 'e' || (exponentD && (c == 'D' || c == 'd')); };
  if (i < s.size() && isExponent(s[i])) {
    size_t j = i + 1;
    std::string exp = "e";
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) exp += s[j++];
    size_t k = j;
    while (k < s.size() && isDigit(s[k]) && k - j < 6) exp += s[k++];
    // An exponent letter with no digits after it is ignored: "5E" and "5E+" both give 5. At most
    // six exponent digits are taken.
    if (k > j) buf += exp;
  }
  double v = 0;
  const auto r = std::from_chars(buf.data(), buf.data() + buf.size(), v);
  // Text out of range, such as 1E999, gives 0 rather than an infinity.
  if (r.ec != std::errc() || !std::isfinite(v)) return 0;
  return negative ? -v : v;
}

size_t afterLeadingBlanks(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\n')) ++i;
  return i;
}

std::string withSign(double value, std::string digits) {
  if (value < 0) return digits;                                 // the text already begins with "-"
  // -0.0 is not below zero, but to_chars writes it as "-0"; dropping the '-' gives " 0".
  if (!digits.empty() && digits[0] == '-') digits.erase(0, 1);  // -0
  return " " + digits;
}

}  // namespace

double readNumber(std::string_view s) {
  const size_t i = afterLeadingBlanks(s);
  if (i < s.size() && s[i] == '&') return readRadix(s, i + 1);
  return readDecimalFrom(s, i, true);
}

double readDecimal(std::string_view s) {
  return readDecimalFrom(s, afterLeadingBlanks(s), false);
}

double roundHalfEven(double value) {
  // Saves and restores the mode so callers keep their own: 2.5 rounds to 2, 3.5 to 4.
  const int old = std::fegetround();
  std::fesetround(FE_TONEAREST);
  const double r = std::nearbyint(value);
  std::fesetround(old);
  return r;
}

int roundToInt(double value) {
  if (std::isnan(value)) return 0;
  const double r = roundHalfEven(value);
  // Casting a double outside int's range is undefined, so values at or past either end are clamped
  // first.
  if (r >= 2147483647.0) return std::numeric_limits<int>::max();
  if (r <= -2147483648.0) return std::numeric_limits<int>::min();
  return static_cast<int>(r);
}

double roundTo2(double value) {
  // 0.125 * 100 is exactly 12.5, which rounds to 12, giving 0.12.
  return roundHalfEven(value * 100.0) / 100.0;
}

std::string numberText15(double value) {
  return withSign(value, trimmedG(value, 15));
}

std::string numberText7(float value) {
  return withSign(value, trimmedG(value, 7));
}

std::string comparisonSuffix15(double documentValue, double computedValue) {
  return " ( ?=" + numberText15(documentValue) + " - !=" + numberText15(computedValue) + " )";
}

std::string comparisonSuffix7(float documentValue, float computedValue) {
  return " ( ?=" + numberText7(documentValue) + " - !=" + numberText7(computedValue) + " )";
}

std::string groupedNumber(double value, bool russian) {
  if (!std::isfinite(value)) return trimmedG(value, 15);
  // Fixed notation of the largest double has 309 integer digits, plus the sign, the point and two
  // decimals, which fits in 400.
  char buf[400];
  const auto r = std::to_chars(buf, buf + sizeof buf, roundTo2(value), std::chars_format::fixed, 2);
  std::string digits(buf, r.ptr);
  const bool negative = !digits.empty() && digits[0] == '-';
  if (negative) digits.erase(0, 1);
  const size_t point = digits.find('.');
  std::string whole = digits.substr(0, point);
  std::string fraction = point == std::string::npos ? std::string() : digits.substr(point + 1);
  while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
  const char group = russian ? '\xA0' : ',';
  std::string out;
  for (size_t i = 0; i < whole.size(); ++i) {
    // A mark goes before each digit whose count of digits remaining is a multiple of 3: "1234567"
    // becomes "1,234,567".
    if (i > 0 && (whole.size() - i) % 3 == 0) out += group;
    out += whole[i];
  }
  // 9500.10 keeps fraction "1" and gives "9,500.1"; 9500.00 keeps none and gives "9,500".
  if (!fraction.empty()) out += (russian ? ',' : '.') + fraction;
  // No "-0" for a value that rounds to nothing.
  return negative && out != "0" ? "-" + out : out;
}

}  // namespace prodex
