// The numbered bilingual texts of findings and results (cp1251), and a
// stable rule name for each.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "catalogues/language.h"

namespace prodex {

// The catalogue's entries by number, named for what they say: one row each
// in catalogues/rules.def.
enum class Entry : int {
  None = 0,  // a finding worded without the catalogue
#define PRODEX_RULE(name, number, ...) name = number,
#include "catalogues/rules.def"
#undef PRODEX_RULE
};

// How the checks raise an entry. The severity a finding carries is still the
// one its check gives; this says which that is, for the documentation.
enum class RuleSeverity {
  Error,
  Warning,
  ErrorOrWarning,  // the check decides (a partner project, a required cell)
  Closing,         // the closing line of a run that stops, counted as neither
  NotAFinding,     // a result message, or text other findings are made of
};

constexpr int number(Entry entry) {
  return static_cast<int>(entry);
}

// Every entry of the catalogue, in number order.
std::span<const Entry> catalogueEntries();

// Builds the catalogue; later calls do nothing. messageText builds it on
// first use too, so callers need not order start-up.
void loadMessageCatalogue();

// The entry's text in the given language; "" for
// Entry::None and numbers without an entry.
const std::string& messageText(Language language, Entry entry);

// The entry's rule as a short, stable kebab-case name ("daily-rate-range"),
// for machine-readable reports; "" for Entry::None and numbers without an
// entry.
std::string_view ruleName(Entry entry);

// How the checks raise the entry, and what it says in a few words (English,
// for the documentation).
RuleSeverity ruleSeverity(Entry entry);
std::string_view ruleSummary(Entry entry);

// The enumerator's name ("DailyRateOutOfRange"); "" for numbers without an
// entry.
std::string_view entryName(Entry entry);

}  // namespace prodex
