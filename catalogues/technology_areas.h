// The organisation's 124 technology area codes and their listing.
#pragma once

#include <array>
#include <string>

#include "catalogues/language.h"

namespace prodex {

inline constexpr int technologyAreaCount = 124;

// Entries 1..124; entry 0 stays empty. Entry 22 is "ARG-OTH" as the
// organisation's own table has it (the Russian listing shows "AGR-OTH").
const std::array<std::string, technologyAreaCount + 1>& technologyAreaCodes();

// The listing shown in the text panel (cp1251, lines end in CR LF).
const std::string& technologyAreaListing(Language language);

}  // namespace prodex
