// The 56 section headers of the form, its two fixed statements, and the
// recognition of a header in a document line.
#pragma once

#include <string>

#include "engine/run_state.h"

namespace prodex {

inline constexpr int kHighlightColourIndex = 3;

// Title of a section id (1..56) in a language (0 English, else Russian).
const std::string& sectionTitle(int language, int id);

struct Statements {
  std::string ipFirst;     // intellectual property, before the country
  std::string ipSecond;    // intellectual property, after the country (holds a CR)
  std::string monitoring;  // monitoring and auditing, whole
};
const Statements& fixedStatements(int formLanguage);

// Section id of a document line (untrimmed, cp1251), or 0. In Part II a
// loosely matched header is reported and highlighted.
int recognizeSectionHeader(RunContext& run, const std::string& line);

}  // namespace prodex
