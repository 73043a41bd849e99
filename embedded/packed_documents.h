// The six documents as packed at build time (see packing.h); each call
// returns a fresh copy of the packed bytes.
#pragma once

#include <string>

namespace prodex {

std::string packedTemplateEnglish();
std::string packedTemplateRussian();
std::string packedPreparationEnglish();
std::string packedPreparationRussian();
std::string packedFormattingEnglish();
std::string packedFormattingRussian();

}  // namespace prodex
