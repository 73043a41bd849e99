// What the front ends say in their own words (the command line, the batch
// report, the upload page, the window), each a named text in both languages,
// in UTF-8 as they show it. The engine's own words are phrases (phrases.h), in cp1251.
#pragma once

#include <string_view>

#include "catalogues/language.h"

namespace prodex {

enum class Words : int {
#define PRODEX_WORDS(name, english, russian) name,
#include "catalogues/front_end_words.def"
#undef PRODEX_WORDS
};

// How many there are: Words{0} to Words{kWordsCount - 1}.
inline constexpr int kWordsCount = 0
#define PRODEX_WORDS(name, english, russian) +1
#include "catalogues/front_end_words.def"
#undef PRODEX_WORDS
    ;

// The text in the given language, UTF-8.
std::string_view words(Language language, Words w);

}  // namespace prodex
