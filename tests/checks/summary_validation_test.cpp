// Whole validation runs over the sample: it is clean in both forms, the
// summary checks leave the figures the detailed part compares with, and
// findings speak the interface language while naming sections in the form's.
#include <gtest/gtest.h>

#include <array>

#include "engine/validate.h"
#include "tests/checks/summary_test_support.h"
#include "tests/support/recording_ui.h"
#include "word/model/model_word_processor.h"

namespace prodex::test {
namespace {

// The path under which the document is registered with the model word processor and then
// validated.
const char* const kPath = "/proposals/sample.doc";

// All members are built before the constructor body runs, so the body can register the document,
// point the session at the word processor and validate it.
struct Validation {
  Validation(const ModelDocument& doc, Language language) {
    wp.add(kPath, doc);
    session.app = &wp;
    st.options.language = language;
    result = validateProposal(st, session, ui, kPath);
  }
  // The finding lines, without the summary the driver appends.
  Lines findingLines() const {
    Lines out;
    // Only the text of each finding is kept, without its prefix or section.
    for (const Finding& f : st.report.findings) out.push_back(f.text);
    return out;
  }
  ModelWordProcessor wp;
  WordSession session;
  RecordingUi ui;
  RunState st;
  RunResult result;
};

TEST(SummaryValidation, TheSampleIsCleanInBothForms) {
  for (Language lang : {kEnglishForm, kRussianForm}) {
    for (Language uiLang : {Language::English, Language::Russian}) {
      // Every combination of form and interface language must produce no findings and no counts.
      SCOPED_TRACE("form " + std::to_string(languageIndex(lang)) + ", interface " +
                   std::to_string(languageIndex(uiLang)));
      Validation v(sampleProposal(lang, kPath), uiLang);
      EXPECT_EQ(v.result.outcome, RunOutcome::Checked);
      EXPECT_EQ(v.findingLines(), Lines{});
      EXPECT_EQ(v.st.report.errorCount, 0);
      EXPECT_EQ(v.st.report.warningCount, 0);
      ASSERT_NE(v.wp.lastDocument(), nullptr);
      // A clean run leaves only font-colour marks.
      for (const ModelMark& m : v.wp.lastDocument()->marks()) EXPECT_EQ(m.kind, ModelMark::FontColour);
    }
  }
}

TEST(SummaryValidation, KeepsTheFiguresOfThePartOneTables) {
  for (Language lang : {kEnglishForm, kRussianForm}) {
    Validation v(sampleProposal(lang, kPath), Language::English);
    const RunState& st = v.st;
    EXPECT_EQ(st.manager.nameKey, lang == Language::Russian ? cp(u8"Иван") : "Ivan");
    EXPECT_EQ(st.manager.nameHits, 1);  // the manager found once among the personnel
    // Two authorities: the leading institution's, then the one other institution's.
    EXPECT_EQ(st.signatureAuthorities.count, 2);
    EXPECT_EQ(st.signatureAuthorities.keys[1], lang == Language::Russian ? cp(u8"Кузнец") : "Kuznets");
    EXPECT_EQ(st.signatureAuthorities.keys[2], lang == Language::Russian ? cp(u8"Мороз") : "Moroz");
    EXPECT_EQ(st.personnel.effort.fromTableI7, (Effort{10, 5, 2400, 1500}));
    // The cost parts add up to the total: 63000 + 12000 + 6000 + 3000 + 8000 + 7000 = 99000. The
    // three financial sources also add up to 99000: 90000 + 5000 + 4000.
    EXPECT_EQ(st.costs.summary, (CostSummary{99000, 63000, 12000, 6000, 3000, 8000, 7000}));
    EXPECT_EQ(st.costs.notNumeric, 0);
    EXPECT_EQ(st.funding.financialCount, 3);
    EXPECT_EQ(st.funding.financial[1], 90000.0f);
    EXPECT_EQ(st.funding.financial[2], 5000.0f);
    EXPECT_EQ(st.funding.financial[3], 4000.0f);
    EXPECT_EQ(st.funding.nonFinancialCount, 2);
    EXPECT_EQ(st.funding.nonFinancial[1], 3000.0f);
    EXPECT_EQ(st.funding.nonFinancial[2], 1500.0f);
    EXPECT_EQ(st.funding.requestedNotNumeric, 0);
  }
}

TEST(SummaryValidation, RussianInterfaceOverTheEnglishForm) {
  ModelDocument doc = sampleProposal(kEnglishForm, kPath);
  const int title = sampleTableNumber(kEnglishForm, SectionId::ProjectTitle);
  const int location = sampleTableNumber(kEnglishForm, SectionId::ProjectLocation);
  // Two faults are made: the short title is emptied, and every row of the location table gets an
  // extra column.
  doc.setCellText(title, 2, 2, "");
  for (auto& row : doc.table(location).rows) row.emplace_back();
  // The column count is raised too, so the table's stated shape agrees with its rows.
  doc.table(location).columns += 1;

  Validation v(doc, Language::Russian);
  // Catalogue texts in Russian; section titles in the form's English, except
  // in the wrong-shape finding, which names the section in the interface
  // language.
  const Lines expected = {
      cp(u8"Незаполненная ячейка таблицы (См. \"Инструкция по подготовке предложений\", часть В.1, ссылка 3) в: ") +
          "1. Project Title and Taxonomy",
      cp(u8"Нарушена структура таблицы (См. \"Инструкция по подготовке предложений\", часть В.1, ссылка 9) в: "
         u8"6. Место выполнения проекта и оборудование"),
  };
  EXPECT_EQ(v.findingLines(), expected);
  // The report text carries each finding after the Russian error prefix and ends it with a
  // newline.
  EXPECT_NE(v.st.report.text.find(cp(u8"ОШИБКА : ") + expected[0] + "\n"), std::string::npos);
  EXPECT_NE(v.st.report.text.find(cp(u8"ОШИБКА : ") + expected[1] + "\n"), std::string::npos);

  std::vector<std::tuple<int, int, int, int, int>> shading;
  // Only the shading marks are compared: a gold cell for the empty title and a rose table for the
  // wrong shape.
  for (const ModelMark& m : v.wp.lastDocument()->marks())
    if (m.kind == ModelMark::CellShading || m.kind == ModelMark::TableShading)
      shading.emplace_back(m.kind, m.table, m.row, m.column, m.value);
  const std::vector<std::tuple<int, int, int, int, int>> expectedShading = {
      {ModelMark::CellShading, title, 2, 2, kGold},
      {ModelMark::TableShading, location, 0, 0, kRose},
  };
  EXPECT_EQ(shading, expectedShading);
}

TEST(SummaryValidation, CostFiguresReachTheFundingComparison) {
  // I.8.1 and I.8.2 both raised to 100000: the summary agrees with itself,
  // the detailed part's totals no longer do.
  for (Language lang : {kEnglishForm, kRussianForm}) {
    ModelDocument doc = sampleProposal(lang, kPath);
    doc.setCellText(sampleTableNumber(lang, SectionId::SummaryEstimatedCosts), 1, 2, "100000");
    doc.setCellText(sampleTableNumber(lang, SectionId::SummaryEstimatedCosts), 6, 2, "4000");
    // The interface stays English, so the expected line comes from the English catalogue.
    Validation v(doc, Language::English);
    Lines summaryFindings;
    for (const Finding& f : v.st.report.findings)
      if (f.section == SectionId::SummaryEstimatedCosts || f.section == SectionId::SummaryFundingSources)
        summaryFindings.push_back(f.text);
    // Within the two summary cost sections the only finding is DiffersFromSummaryCosts, named
    // under the funding-sources section.
    EXPECT_EQ(summaryFindings, (Lines{messageText(Language::English, Entry::DiffersFromSummaryCosts) +
                                      sectionTitle(lang, SectionId::SummaryFundingSources)}));
    // The raised I.8.1 figure is stored as the summary total.
    EXPECT_EQ(v.st.costs.summary.total, 100000.0f);
  }
}

}  // namespace
}  // namespace prodex::test
