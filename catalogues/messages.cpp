/*
 * Expands rules.def into a constant list of rules, checked at compile time to be in rising number
 * order. On the first call to table(), both texts of every rule are converted once to cp1251, into
 * an array indexed by language and entry number. Name, severity and summary lookups instead search
 * the list from its start.
 */
#include "catalogues/messages.h"

#include <array>
#include <string>

#include "text/cp1251.h"

namespace prodex {
namespace {

struct Rule {
  Entry entry;
  std::string_view entryName;
  std::string_view name;
  RuleSeverity severity;
  std::string_view summary;
  const char8_t* english;
  const char8_t* russian;
};

// The reference to the instructions that most texts carry.
#define PRODEX_SEE_EN u8" (See \"Instruction for proposal preparation\", "
#define PRODEX_SEE_RU u8" (См. \"Инструкция по подготовке предложений\", "
#define PRODEX_RULE(name, number, rule, severity, summary, english, russian) \
  {Entry::name, #name, rule, RuleSeverity::severity, summary, english, russian},
constexpr Rule kRules[] = {
#include "catalogues/rules.def"
};
#undef PRODEX_RULE
#undef PRODEX_SEE_RU
#undef PRODEX_SEE_EN

constexpr std::array<Entry, std::size(kRules)> kEntries = [] {
  std::array<Entry, std::size(kRules)> entries{};
  for (size_t i = 0; i < std::size(kRules); ++i) entries[i] = kRules[i].entry;
  return entries;
}();

// Number order, which catalogueEntries() promises; numbers index the texts.
constexpr bool inNumberOrder() {
  for (size_t i = 1; i < std::size(kRules); ++i)
    if (number(kRules[i - 1].entry) >= number(kRules[i].entry)) return false;
  // A strictly rising order also rejects two rules with one number; 0 is Entry::None, so the first
  // rule must be above it.
  return number(kRules[0].entry) > 0;
}
static_assert(inNumberOrder());

constexpr int kLastEntry = number(kRules[std::size(kRules) - 1].entry);

using Table = std::array<std::array<std::string, kLastEntry + 1>, 2>;

const Rule* find(Entry entry) {
  for (const Rule& r : kRules)
    if (r.entry == entry) return &r;
  return nullptr;
}

// Converted once to cp1251 at start-up.
Table build() {
  // Numbers without a rule keep empty strings, which messageText then returns.
  Table t;
  for (const Rule& r : kRules) {
    t[0][number(r.entry)] = utf8ToCp1251(reinterpret_cast<const char*>(r.english));
    t[1][number(r.entry)] = utf8ToCp1251(reinterpret_cast<const char*>(r.russian));
  }
  return t;
}

const Table& table() {
  // The table is a function-local static, which C++ initialises once, even under concurrent first
  // calls.
  static const Table t = build();
  return t;
}

}  // namespace

std::span<const Entry> catalogueEntries() {
  return kEntries;
}

void loadMessageCatalogue() {
  (void)table();
}

const std::string& messageText(Language language, Entry entry) {
  static const std::string kEmpty;
  const int k = number(entry);
  // Entry::None passes this test and reads slot 0, which no rule fills, so it also gets the empty
  // text.
  if (k < 0 || k > kLastEntry) return kEmpty;
  return table()[languageIndex(language)][k];
}

std::string_view ruleName(Entry entry) {
  const Rule* r = find(entry);
  return r ? r->name : std::string_view{};
}

RuleSeverity ruleSeverity(Entry entry) {
  const Rule* r = find(entry);
  // An entry not in the list counts as NotAFinding.
  return r ? r->severity : RuleSeverity::NotAFinding;
}

std::string_view entryName(Entry entry) {
  const Rule* r = find(entry);
  return r ? r->entryName : std::string_view{};
}

std::string_view ruleSummary(Entry entry) {
  const Rule* r = find(entry);
  return r ? r->summary : std::string_view{};
}

}  // namespace prodex
