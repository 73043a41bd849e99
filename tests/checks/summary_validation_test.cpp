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

const char* const kPath = "/proposals/sample.doc";

struct Validation {
  Validation(const ModelDocument& doc, int language) {
    wp.add(kPath, doc);
    session.app = &wp;
    st.language = language;
    result = validateProposal(st, session, ui, kPath);
  }
  // The finding lines, without the summary the driver appends.
  Lines findingLines() const {
    Lines out;
    for (const Finding& f : st.findings) out.push_back(f.text);
    return out;
  }
  ModelWordProcessor wp;
  WordSession session;
  RecordingUi ui;
  RunState st;
  RunResult result;
};

TEST(SummaryValidation, TheSampleIsCleanInBothForms) {
  for (int lang : {kEnglishForm, kRussianForm}) {
    for (int uiLang : {0, 1}) {
      SCOPED_TRACE("form " + std::to_string(lang) + ", interface " + std::to_string(uiLang));
      Validation v(sampleProposal(lang, kPath), uiLang);
      EXPECT_EQ(v.result.outcome, RunOutcome::Checked);
      EXPECT_EQ(v.findingLines(), Lines{});
      EXPECT_EQ(v.st.errorCount, 0);
      EXPECT_EQ(v.st.warningCount, 0);
      ASSERT_NE(v.wp.lastDocument(), nullptr);
      for (const ModelMark& m : v.wp.lastDocument()->marks()) EXPECT_EQ(m.kind, ModelMark::FontColour);
    }
  }
}

TEST(SummaryValidation, KeepsTheFiguresOfThePartOneTables) {
  for (int lang : {kEnglishForm, kRussianForm}) {
    Validation v(sampleProposal(lang, kPath), 0);
    const RunState& st = v.st;
    EXPECT_EQ(st.managerNameKey, lang ? cp(u8"Иван") : "Ivan");
    EXPECT_EQ(st.managerNameHits, 1);  // the manager found once among the personnel
    EXPECT_EQ(st.signatureAuthorityCount, 2);
    EXPECT_EQ(st.signatureAuthorities[1], lang ? cp(u8"Кузнец") : "Kuznets");
    EXPECT_EQ(st.signatureAuthorities[2], lang ? cp(u8"Мороз") : "Moroz");
    const int effort[] = {10, 5, 2400, 1500};
    for (int k = 1; k <= 4; ++k) EXPECT_EQ(st.effortTotals[0][k], effort[k - 1]);
    EXPECT_EQ(st.costSummary, (std::array<float, 8>{0, 99000, 63000, 12000, 6000, 3000, 8000, 7000}));
    EXPECT_EQ(st.costsNotNumeric, 0);
    EXPECT_EQ(st.financialSourceCount, 3);
    EXPECT_EQ(st.financialSources[1], 90000.0f);
    EXPECT_EQ(st.financialSources[2], 5000.0f);
    EXPECT_EQ(st.financialSources[3], 4000.0f);
    EXPECT_EQ(st.nonFinancialSourceCount, 2);
    EXPECT_EQ(st.nonFinancialSources[1], 3000.0f);
    EXPECT_EQ(st.nonFinancialSources[2], 1500.0f);
    EXPECT_EQ(st.requestedNotNumeric, 0);
  }
}

TEST(SummaryValidation, RussianInterfaceOverTheEnglishForm) {
  ModelDocument doc = sampleProposal(kEnglishForm, kPath);
  const int title = sampleTableNumber(kEnglishForm, SectionId::ProjectTitle);
  const int location = sampleTableNumber(kEnglishForm, SectionId::ProjectLocation);
  doc.setCellText(title, 2, 2, "");
  for (auto& row : doc.table(location).rows) row.emplace_back();
  doc.table(location).columns += 1;

  Validation v(doc, 1);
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
  EXPECT_NE(v.st.reportText.find(cp(u8"ОШИБКА : ") + expected[0] + "\n"), std::string::npos);
  EXPECT_NE(v.st.reportText.find(cp(u8"ОШИБКА : ") + expected[1] + "\n"), std::string::npos);

  std::vector<std::tuple<int, int, int, int, int>> shading;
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
  for (int lang : {kEnglishForm, kRussianForm}) {
    ModelDocument doc = sampleProposal(lang, kPath);
    doc.setCellText(sampleTableNumber(lang, SectionId::SummaryEstimatedCosts), 1, 2, "100000");
    doc.setCellText(sampleTableNumber(lang, SectionId::SummaryEstimatedCosts), 6, 2, "4000");
    Validation v(doc, 0);
    Lines summaryFindings;
    for (const Finding& f : v.st.findings)
      if (f.section == SectionId::SummaryEstimatedCosts || f.section == SectionId::SummaryFundingSources)
        summaryFindings.push_back(f.text);
    EXPECT_EQ(summaryFindings, (Lines{messageText(0, Entry::DiffersFromSummaryCosts) +
                                      sectionTitle(lang, SectionId::SummaryFundingSources)}));
    EXPECT_EQ(v.st.costSummary[1], 100000.0f);
  }
}

}  // namespace
}  // namespace prodex::test
