// The numbered bilingual texts of findings and results (cp1251).
#pragma once

#include <string>

namespace prodex {

// Builds the catalogue; later calls do nothing. messageText builds it on
// first use too, so callers need not order start-up.
void loadMessageCatalogue();

// Entry k (1..78) in the given language (0 English, else Russian); "" for
// unused entries.
const std::string& messageText(int language, int k);

}  // namespace prodex
