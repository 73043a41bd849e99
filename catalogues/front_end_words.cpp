/*
 * Expands front_end_words.def into one row of English and Russian UTF-8 text per entry, in the
 * enum's order, so words() indexes the row by the enum's value.
 */
#include "catalogues/front_end_words.h"

#include <iterator>

namespace prodex {
namespace {

struct Row {
  const char8_t* english;
  const char8_t* russian;
};

constexpr Row kRows[] = {
#define PRODEX_WORDS(name, english, russian) {english, russian},
#include "catalogues/front_end_words.def"
#undef PRODEX_WORDS
};
// The table and the enum must come from the same list.
static_assert(std::size(kRows) == kWordsCount);

std::string_view utf8(const char8_t* text) {
  return reinterpret_cast<const char*>(text);
}

}  // namespace

std::string_view words(Language language, Words w) {
  const Row& row = kRows[static_cast<size_t>(w)];
  return utf8(language == Language::Russian ? row.russian : row.english);
}

}  // namespace prodex
