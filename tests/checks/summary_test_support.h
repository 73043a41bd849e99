// Running one summary-part check over the sample proposal, changed first,
// and describing what it left: the report lines and the marks.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "catalogues/messages.h"
#include "catalogues/sections.h"
#include "checks/section_checks.h"
#include "checks/table_helpers.h"
#include "engine/schedule.h"
#include "tests/checks/mark_text.h"
#include "tests/fixtures/sample_proposal.h"
#include "word/model/model_document.h"

namespace prodex::test {

class SummaryRun {
 public:
  explicit SummaryRun(Language formLanguage, Language language = Language::English)
      : lang(formLanguage), doc(sampleProposal(formLanguage)) {
    st.formLanguage = formLanguage;
    st.options.language = language;
    // What the line walk reads in II.8.1 of the sample.
    st.institutions.leadingName = formLanguage == Language::Russian ? cp(u8"ИПФ") : "IAP";
    st.institutions.participantCount = 1;
    st.institutions.participants[1] = formLanguage == Language::Russian ? cp(u8"ЦНИ") : "CRI";
  }

  CheckContext context() { return CheckContext{st, doc}; }
  int table(SectionId section, int n = 1) const { return sampleTableNumber(lang, section, n); }
  void set(SectionId section, int row, int column, const std::string& text, int n = 1) {
    doc.setCellText(table(section, n), row, column, text);
  }
  std::string cell(SectionId section, int row, int column, int n = 1) const {
    return doc.cellText(table(section, n), row, column);
  }
  void addRow(SectionId section, const std::vector<std::string>& cells, int n = 1) {
    doc.insertRow(table(section, n), cells);
  }
  void removeRow(SectionId section, int row, int n = 1) { doc.removeRow(table(section, n), row); }
  void addColumn(SectionId section, int n = 1) { doc.addColumn(table(section, n)); }

  // Calls the check as the schedule does (its expected shape) on the n-th
  // table of the section, with the given occurrence.
  void run(const char* name, SectionId section, int n = 1, int occurrence = -1) {
    for (const ScheduleEntry& e : stageFourSchedule()) {
      if (e.name != name || e.section != section) continue;
      auto ctx = context();
      e.check(ctx, {.table = table(section, n),
                    .section = section,
                    .rows = e.rows,
                    .columns = e.columns,
                    .occurrence = occurrence >= 0 ? occurrence : (e.occurrenceIsN ? n : 0)});
      return;
    }
    ADD_FAILURE() << "no schedule entry " << name;
  }

  // The report split into lines, empty lines kept.
  std::vector<std::string> lines() const {
    std::vector<std::string> out;
    size_t pos = 0;
    while (pos < st.report.text.size()) {
      const size_t end = st.report.text.find('\n', pos);
      out.push_back(st.report.text.substr(pos, end - pos));
      if (end == std::string::npos) break;
      pos = end + 1;
    }
    return out;
  }

  // Marks as short texts: "highlight 3,2", "gold 1,2" (cell shading with the
  // texture reset), "orange keep 1,1" (texture kept), "table rose"; prefixed
  // "table N" when a mark is on another table than the one checked.
  std::vector<std::string> marks(SectionId section, int n = 1) const {
    std::vector<std::string> out;
    for (const ModelMark& m : doc.marks()) {
      const std::string where = m.table != table(section, n) ? "table " + std::to_string(m.table) + " " : "";
      out.push_back(where + markText(m));
    }
    return out;
  }

  // Expected texts.
  std::string prefixError() const { return st.options.language == Language::Russian ? cp(u8"ОШИБКА : ") : "ERROR : "; }
  std::string prefixWarning() const {
    return st.options.language == Language::Russian ? cp(u8"ПРЕДУПРЕЖДЕНИЕ : ") : "WARNING : ";
  }
  std::string error(Entry entry, SectionId section) const {
    return prefixError() + messageText(st.options.language, entry) + sectionTitle(st.formLanguage, section);
  }
  std::string warning(Entry entry, SectionId section) const {
    return prefixWarning() + messageText(st.options.language, entry) + sectionTitle(st.formLanguage, section);
  }
  std::string errorAlone(Entry entry) const { return prefixError() + messageText(st.options.language, entry); }
  // A label finding: the cell's text, then an empty line.
  std::vector<std::string> labelError(SectionId section, const std::string& text) const {
    return {error(Entry::FieldNameChanged, section) + " -->" + text, ""};
  }
  std::string shapeError(SectionId section) const {
    return prefixError() + messageText(st.options.language, Entry::WrongTableStructure) +
           sectionTitle(st.options.language, section);
  }

  Language lang;
  ModelDocument doc;
  RunState st;
};

// Concatenates expected report lines.
inline std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

using Lines = std::vector<std::string>;

inline Lines none(const SummaryRun&) {
  return {};
}

// The sample with one change, the check run on it, and what it must report
// and mark.
struct CheckCase {
  const char* name;
  std::function<void(SummaryRun&)> change;
  std::function<Lines(const SummaryRun&)> lines;
  Lines marks;
};

// Runs every case over both forms; prepare sets up what earlier checks of a
// run would have left.
inline void runCases(const char* check, SectionId section, const std::vector<CheckCase>& cases,
                     const std::function<void(SummaryRun&)>& prepare = {}) {
  for (Language lang : {kEnglishForm, kRussianForm}) {
    for (const CheckCase& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (lang == Language::Russian ? " (Russian form)" : " (English form)"));
      SummaryRun r(lang);
      if (prepare) prepare(r);
      c.change(r);
      r.run(check, section);
      EXPECT_EQ(r.lines(), c.lines(r));
      EXPECT_EQ(r.marks(section), c.marks);
    }
  }
}

}  // namespace prodex::test
