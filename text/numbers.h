// Reading numbers out of document text and writing them into findings, the
// same under every locale of the process.
#pragma once

#include <string>
#include <string_view>

namespace prodex {

// Leading blanks, TABs and LFs skipped, then an optional sign, digits with at
// most one ".", an optional exponent (E, e, D or d); 0 when no digit was
// read. "&H", "&B", "&O"/"&Q"/"&" start whole numbers in base 16, 2 and 8.
double readNumber(std::string_view text);
// The same without the "&" prefixes and the D exponent: a plain decimal
// number, E or e before its exponent.
double readDecimal(std::string_view text);

// Halves to even, as the word processor's macro language rounds.
double roundHalfEven(double value);
// To the nearest 32-bit integer, halves to even; saturates outside the range.
int roundToInt(double value);
// To two decimals, halves to even.
double roundTo2(double value);

// A blank before a value that is not negative, "-" before a negative one,
// then at most 15 (numberText7: 7) significant digits without trailing zeros.
std::string numberText15(double value);
std::string numberText7(float value);

// " ( ?=" + document value + " - !=" + computed value + " )".
std::string comparisonSuffix15(double documentValue, double computedValue);
std::string comparisonSuffix7(float documentValue, float computedValue);

// A value for people to read, to two decimals at most, its thousands
// grouped: "9,500.25" in English; in Russian (cp1251) a no-break space
// groups and a comma is the decimal mark: "9\xA0" "500,25". This layer
// knows no Language: the caller says which.
std::string groupedNumber(double value, bool russian);

}  // namespace prodex
