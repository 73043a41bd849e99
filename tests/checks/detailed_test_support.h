// Whole validations of the sample proposal with one change in its detailed
// part, and what they left: the report lines and the marks. The unchanged
// sample gives no finding at all, so every line comes from the change.
#pragma once

#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "catalogues/messages.h"
#include "catalogues/sections.h"
#include "checks/table_helpers.h"
#include "tests/checks/mark_text.h"
#include "tests/engine/engine_test_support.h"

namespace prodex::test {

using Lines = std::vector<std::string>;

// Section ids of the detailed part's tables.
inline constexpr SectionId kSchedule = SectionId::TechnicalSchedule;
inline constexpr SectionId kCategoryI = SectionId::CategoryIPersonnel;
inline constexpr SectionId kCategoryII = SectionId::CategoryIIPersonnel;
inline constexpr SectionId kSupporting = SectionId::SupportingPersonnel;
inline constexpr SectionId kCosts = SectionId::EstimatedCosts;
inline constexpr SectionId kPayments = SectionId::Payments;
inline constexpr SectionId kEquipment = SectionId::Equipment;
inline constexpr SectionId kMaterials = SectionId::Materials;
inline constexpr SectionId kOtherDirect = SectionId::OtherDirectCosts;
inline constexpr SectionId kTravel = SectionId::TravelCosts;
inline constexpr SectionId kOverhead = SectionId::Overhead;
inline constexpr SectionId kFundingTotal = SectionId::FundingSources;
inline constexpr SectionId kFinancial = SectionId::FinancialSources;
inline constexpr SectionId kNonFinancial = SectionId::NonFinancialSources;

class DetailedRun {
 public:
  explicit DetailedRun(Language formLanguage, Language language = Language::English)
      : form(formLanguage), language(language), doc(sampleProposal(formLanguage, "/proposals/sample.doc")) {
    for (const SectionId s : allSections())
      for (int n = 1; n <= 2; ++n)
        if (const int t = sampleTableNumber(formLanguage, s, n)) tables_[{s, n}] = t;
  }

  // The form's text in the sample's language: pick for cell contents
  // (cp1251), utf8 for expected report lines.
  std::string pick(const char* en, const char8_t* ru) const { return form == Language::Russian ? cp(ru) : en; }
  std::string utf8(const char* en, const char8_t* ru) const { return form == Language::Russian ? u8str(ru) : en; }
  // The user-interface language's text, for expected report lines.
  std::string ui(const char* en, const char8_t* ru) const { return language == Language::Russian ? u8str(ru) : en; }

  int table(SectionId section, int n = 1) const {
    const auto it = tables_.find({section, n});
    return it == tables_.end() ? 0 : it->second;
  }
  void set(SectionId section, int row, int column, const std::string& text, int n = 1) {
    doc.setCellText(table(section, n), row, column, text);
  }
  // Inserts a row of cells before `before` (0: at the end).
  void addRow(SectionId section, const std::vector<std::string>& cells, int before = 0, int n = 1) {
    doc.insertRow(table(section, n), cells, before);
  }
  void removeRow(SectionId section, int row, int n = 1) { doc.removeRow(table(section, n), row); }
  void addColumn(SectionId section, int n = 1) { doc.addColumn(table(section, n)); }
  // Deletes a table and writes a line of text in its place ("None.").
  void replaceTable(SectionId section, int n, const std::string& text) {
    const int number = table(section, n);
    const int block = doc.blockOfTable(number);
    ASSERT_GE(block, 0);
    doc.removeBlock(block);
    doc.insertParagraph(block, text);
    tables_.erase({section, n});
    for (auto& [key, t] : tables_)
      if (t > number) --t;
  }
  // Replaces the text of the first body paragraph that contains `part`.
  void setParagraph(const std::string& part, const std::string& text) {
    const int block = doc.findParagraph(part);
    ASSERT_GE(block, 0) << part;
    doc.setParagraphText(block, text);
  }

  void validate() { v = prodex::test::validate(doc, language, nullptr); }
  const RunState& state() const { return v->state; }

  // The finding lines of the report (UTF-8), empty lines kept.
  Lines lines() const { return findingLines(v->state); }

  // Marks as short texts: "<section>[/n] highlight r,c", "... gold r,c" (cell
  // shading, texture reset), "... orange keep r,c", "... table rose". The
  // validation mark (a white blank in the title table) is left out.
  Lines marks() const {
    Lines out;
    for (const ModelMark& m : v->doc->marks())
      if (m.kind != ModelMark::FontColour) out.push_back(tableName(m.table) + " " + markText(m));
    return out;
  }

  // Expected lines (UTF-8).
  std::string prefixError() const { return language == Language::Russian ? u8str(u8"ОШИБКА : ") : "ERROR : "; }
  std::string prefixWarning() const {
    return language == Language::Russian ? u8str(u8"ПРЕДУПРЕЖДЕНИЕ : ") : "WARNING : ";
  }
  std::string message(Entry entry) const { return cp1251ToUtf8(messageText(language, entry)); }
  std::string title(SectionId section) const { return cp1251ToUtf8(sectionTitle(form, section)); }
  std::string error(Entry entry, SectionId section, const std::string& tail = "") const {
    return prefixError() + message(entry) + title(section) + tail;
  }
  std::string warning(Entry entry, SectionId section, const std::string& tail = "") const {
    return prefixWarning() + message(entry) + title(section) + tail;
  }
  std::string errorAlone(Entry entry, const std::string& tail = "") const {
    return prefixError() + message(entry) + tail;
  }
  Lines labelError(SectionId section, const std::string& text) const {
    return {error(Entry::FieldNameChanged, section) + " -->" + text, ""};
  }
  // The shape finding names the section in the user-interface language.
  std::string shapeError(SectionId section) const {
    return prefixError() + message(Entry::WrongTableStructure) + cp1251ToUtf8(sectionTitle(language, section));
  }

  Language form;
  Language language;
  ModelDocument doc;
  std::unique_ptr<Validation> v;

 private:
  static std::string u8str(const char8_t* s) { return reinterpret_cast<const char*>(s); }
  std::string tableName(int number) const {
    for (const auto& [key, t] : tables_)
      if (t == number)
        return std::to_string(prodex::number(key.first)) + (key.second > 1 ? "/" + std::to_string(key.second) : "");
    return "table " + std::to_string(number);
  }
  std::map<std::pair<SectionId, int>, int> tables_;
};

// Lines of several findings in report order.
inline Lines concat(std::initializer_list<Lines> parts) {
  Lines out;
  for (const Lines& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// One change of the sample and what the whole run must report and mark.
struct DetailedCase {
  const char* name;
  std::function<void(DetailedRun&)> change;
  std::function<Lines(const DetailedRun&)> lines;
  Lines marks;
};

inline Lines noLines(const DetailedRun&) {
  return {};
}

// Runs every case in both forms (English user interface), or in the forms
// given.
inline void runDetailedCases(const std::vector<DetailedCase>& cases,
                             std::initializer_list<Language> forms = {kEnglishForm, kRussianForm},
                             Language language = Language::English) {
  for (Language form : forms) {
    for (const DetailedCase& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (form == Language::Russian ? " (Russian form)" : " (English form)"));
      DetailedRun r(form, language);
      c.change(r);
      r.validate();
      EXPECT_EQ(r.lines(), c.lines(r));
      EXPECT_EQ(r.marks(), c.marks);
    }
  }
}

}  // namespace prodex::test
