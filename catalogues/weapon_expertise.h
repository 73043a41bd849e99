// The accepted weapon expertise tokens and their explanation.
#pragma once

#include <array>
#include <string>

#include "catalogues/language.h"

namespace prodex {

inline constexpr int weaponExpertiseCount = 11;

// Entries 1..11, each compared as a whole text; entry 0 stays empty.
const std::array<std::string, weaponExpertiseCount + 1>& weaponExpertiseCodes();

// The explanation shown in the text panel (cp1251, lines end in CR LF).
const std::string& weaponExpertiseExplanation(Language language);

}  // namespace prodex
