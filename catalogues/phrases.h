// What the program says in its own words (report prefixes, captions, review
// comments, why a file was not written), each a named text in both
// languages, cp1251. The findings' own texts are the rules' (messages.h).
#pragma once

#include <string>

#include "catalogues/language.h"

namespace prodex {

enum class Phrase : int {
#define PRODEX_PHRASE(name, english, russian) name,
#include "catalogues/phrases.def"
#undef PRODEX_PHRASE
};

// How many there are: Phrase{0} to Phrase{kPhraseCount - 1}.
inline constexpr int kPhraseCount = 0
#define PRODEX_PHRASE(name, english, russian) +1
#include "catalogues/phrases.def"
#undef PRODEX_PHRASE
    ;

// The phrase in the given language.
const std::string& phrase(Language language, Phrase p);

}  // namespace prodex
