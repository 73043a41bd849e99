/*
 * Expands phrases.def into rows of English and Russian UTF-8 text. On the first call to phrase,
 * every row is converted once to cp1251, into a table indexed by language and phrase number.
 */
#include "catalogues/phrases.h"

#include <array>

#include "text/cp1251.h"

namespace prodex {
namespace {

struct Row {
  const char8_t* english;
  const char8_t* russian;
};

constexpr Row kRows[] = {
#define PRODEX_PHRASE(name, english, russian) {english, russian},
#include "catalogues/phrases.def"
#undef PRODEX_PHRASE
};

using Table = std::array<std::array<std::string, std::size(kRows)>, 2>;

// Converted once to cp1251 at first use.
const Table& table() {
  static const Table t = [] {
    Table built;
    for (size_t i = 0; i < std::size(kRows); ++i) {
      built[0][i] = utf8ToCp1251(reinterpret_cast<const char*>(kRows[i].english));
      built[1][i] = utf8ToCp1251(reinterpret_cast<const char*>(kRows[i].russian));
    }
    return built;
  }();
  return t;
}

}  // namespace

const std::string& phrase(Language language, Phrase p) {
  // p is used as an index without a check, so it must be one of the enum's values.
  return table()[languageIndex(language)][static_cast<size_t>(p)];
}

}  // namespace prodex
