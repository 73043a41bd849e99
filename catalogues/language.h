// The two languages of the form and of the program's own words.
#pragma once

#include <cstddef>

namespace prodex {

enum class Language { English, Russian };

// Where a language's entry stands in a table of both: English first.
constexpr std::size_t languageIndex(Language language) {
  return language == Language::Russian ? 1 : 0;
}

}  // namespace prodex
