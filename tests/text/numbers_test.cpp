/*
 * Tests the text helpers for numbers. readNumber and readDecimal read the leading number of a
 * string. The rounding helpers send halves to even, and the number texts put a blank before
 * non-negative values. The CP1251 conversions run both ways and put '?' for what the code page
 * lacks. groupedNumber writes amounts in English and Russian digit grouping.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <utility>

#include "text/numbers.h"
#include "text/cp1251.h"

namespace prodex::test {

// Spaces, tabs and newlines before the number are skipped, but a leading "\r" gives 0. Reading
// stops at the first character that cannot continue the number: "1.2.3" gives 1.2 and "1,000"
// gives 1. D is an exponent like E, so "2D2" is 200. After "&", H means hex, B binary, and O, Q or
// nothing octal. A digit invalid for the base ends the number, so "&B102" reads "10" as binary 2.
// An overflowing 1e400 gives 0.
TEST(ReadNumber, ReadsTheLeadingNumberLikeTheMacroLanguage) {
  struct Case {
    const char* text;
    double value;
  };
  const Case cases[] = {
      {"250", 250},
      {"  \t\n24 months", 24},
      {"12.5", 12.5},
      {"-3", -3},
      {"+7", 7},
      {".5", 0.5},
      {"1.2.3", 1.2},
      {"1e3", 1000},
      {"2D2", 200},
      {"1E", 1},
      {"1,000", 1},
      {"abc", 0},
      {"", 0},
      {"-", 0},
      {"N/A", 0},
      {"\r24", 0},
      {"&H1F", 31},
      {"&hff", 255},
      {"&B101", 5},
      {"&O17", 15},
      {"&Q17", 15},
      {"&17", 15},
      {"&H", 0},
      {"&B102", 2},
      {"1000 USD", 1000},
      {"12\xA0"
       "000",
       12},
      {"00", 0},
      {"0abc", 0},
      {"1e400", 0},
  };
  // The text is quoted in the message so that leading blanks and empty input stay visible.
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(readNumber(c.text), c.value) << '"' << c.text << '"';
}

// The duration line's reading: no "&" prefixes, no D exponent.
TEST(ReadDecimal, ReadsAPlainDecimalNumber) {
  // Unlike readNumber, D is not an exponent here, so "2D1" stops at 2. "&" also ends the number at
  // once, which gives 0.
  struct Case {
    const char* text;
    double value;
  };
  const Case cases[] = {
      {"24", 24},       {"  \t\n24 months", 24},
      {"-12.5", -12.5}, {"+7", 7},
      {".5", 0.5},      {"3e1", 30},
      {"3E+1x", 30},    {"2D1 months", 2},
      {"2d1", 2},       {"&H18", 0},
      {"&17", 0},       {"", 0},
      {"two years", 0}, {"1e400", 0},
      {"\r24", 0},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(readDecimal(c.text), c.value) << '"' << c.text << '"';
}

// Thousands of decimal digits, or a hex run far wider than 64 bits, must still give a finite
// value.
TEST(ReadNumber, HostileDigitRunsStayFinite) {
  EXPECT_TRUE(std::isfinite(readNumber(std::string(5000, '9'))));
  EXPECT_TRUE(std::isfinite(readNumber("&H" + std::string(100, 'F'))));
}

// roundToInt sends halves to the even neighbour, clamps 1e12 to 2147483647 and maps NaN to 0.
// roundTo2 also sends halves to even at the second decimal: 1.125 gives 1.12 and 1.375 gives 1.38.
TEST(Rounding, HalvesGoToEven) {
  EXPECT_EQ(roundToInt(2.5), 2);
  EXPECT_EQ(roundToInt(3.5), 4);
  EXPECT_EQ(roundToInt(-2.5), -2);
  EXPECT_EQ(roundToInt(24.4), 24);
  EXPECT_EQ(roundToInt(1e12), 2147483647);
  EXPECT_EQ(roundToInt(std::nan("")), 0);
  EXPECT_DOUBLE_EQ(roundTo2(1.125), 1.12);
  EXPECT_DOUBLE_EQ(roundTo2(1.375), 1.38);
  EXPECT_DOUBLE_EQ(roundTo2(100), 100);
}

// A blank stands where a minus would go, and negative zero prints as " 0". The sum 0.1 + 0.2 is
// not exactly 0.3 in binary but still prints as 0.3. Large and tiny values switch to E notation
// with a sign and at least two exponent digits, as in E+20 and E-07.
TEST(NumberText, BlankBeforeNonNegativeAndNoTrailingZeros) {
  EXPECT_EQ(numberText15(250), " 250");
  EXPECT_EQ(numberText15(12.5), " 12.5");
  EXPECT_EQ(numberText15(-3), "-3");
  EXPECT_EQ(numberText15(0), " 0");
  EXPECT_EQ(numberText15(-0.0), " 0");
  EXPECT_EQ(numberText15(0.1 + 0.2), " 0.3");
  EXPECT_EQ(numberText15(123456789012345.0), " 123456789012345");
  EXPECT_EQ(numberText7(0.1f), " 0.1");
  EXPECT_EQ(numberText7(1234.56f), " 1234.56");
  EXPECT_EQ(numberText7(-12.25f), "-12.25");
  EXPECT_EQ(numberText15(1e20), " 1E+20");
  EXPECT_EQ(numberText7(-1.5e-7f), "-1.5E-07");
  EXPECT_EQ(comparisonSuffix15(10, 12), " ( ?= 10 - != 12 )");
  EXPECT_EQ(comparisonSuffix7(-1.5f, 2), " ( ?=-1.5 - != 2 )");
}

// Each character becomes one byte, so the 34 bytes are fewer than the UTF-8 length. A character
// outside the code page, or a truncated UTF-8 sequence, becomes '?'.
TEST(Cp1251, RoundTripsAndReplacesWhatTheCodePageLacks) {
  const std::string utf8 = "Категория I («оружейные») № 5 — Ёё";
  const std::string bytes = utf8ToCp1251(utf8);
  EXPECT_EQ(bytes.size(), 34u);
  EXPECT_EQ(static_cast<unsigned char>(bytes[13]), 0xAB);
  EXPECT_EQ(cp1251ToUtf8(bytes), utf8);
  EXPECT_EQ(utf8ToCp1251("日本"), "??");
  EXPECT_EQ(utf8ToCp1251("\xC3"), "?");  // truncated sequence
  EXPECT_EQ(cp1251ToUtf8("\x98"), "\xEF\xBF\xBD");
  // lowerCp1251 lowers Latin and Cyrillic letters alike, including the one with a diaeresis.
  EXPECT_EQ(lowerCp1251(utf8ToCp1251("PROP Ёлка.DOC")), utf8ToCp1251("prop ёлка.doc"));
  EXPECT_EQ(utf16ToCp1251(cp1251ToUtf16(bytes)), bytes);
}

// Characters outside the code page keep their meaning in amounts.
TEST(Cp1251, NarrowNoBreakSpaceAndMinusSignBecomeTheirNearBytes) {
  // The narrow no-break space and the thin space become the same byte as a no-break space. The
  // minus sign becomes an ASCII '-', while the en dash keeps its own code-page byte.
  const std::pair<const char*, const char*> cases[] = {
      {"23\u202F900",
       "23\xA0"
       "900"},
      {"\u2212"
       "500",
       "-500"},
      {"23\u00A0900",
       "23\xA0"
       "900"},
      {"\u2013"
       "500",
       "\x96"
       "500"},
      {"23\u2009900",
       "23\xA0"
       "900"},          // a thin space groups digits as a no-break space does
      {"\u200A", "?"},  // a hair space has no near byte
  };
  for (const auto& [utf8, bytes] : cases) EXPECT_EQ(utf8ToCp1251(utf8), bytes) << utf8;
  // The UTF-16 path applies the same near-byte mapping as the UTF-8 one.
  EXPECT_EQ(utf16ToCp1251(u"23\u202F900 \u2212"
                          "1"),
            "23\xA0"
            "900 -1");
}

// Values in review comments: grouped, at most two decimals, the same under
// every locale.
TEST(GroupedNumber, EnglishAndRussianForms) {
  struct Case {
    double value;
    bool russian;
    std::string text;
  };
  // Amounts are rounded to two decimals, so -1234.567 gives "-1,234.57". Values that round to zero
  // lose their sign, so -0.001 gives "0". Russian uses a comma for decimals and groups digits with
  // a byte instead of a comma. The float 0.1f comes out as "0.1".
  const Case cases[] = {
      {9500, false, "9,500"},
      {9000, true,
       "9\xA0"
       "000"},
      {999, false, "999"},
      {1000, false, "1,000"},
      {1234567.5, false, "1,234,567.5"},
      {1234567.5, true,
       "1\xA0"
       "234\xA0"
       "567,5"},
      {-1234.567, false, "-1,234.57"},
      {12.25, true, "12,25"},
      {0.1f, false, "0.1"},  // a single-precision cell amount
      {0.004, false, "0"},
      {-0.001, false, "0"},
      {0, true, "0"},
      {1e15, false, "1,000,000,000,000,000"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(groupedNumber(c.value, c.russian), c.text) << c.value << (c.russian ? " in Russian" : " in English");
  // NaN is written as the word rather than as a number.
  EXPECT_EQ(groupedNumber(std::nan(""), false), "NaN");
}

}  // namespace prodex::test
