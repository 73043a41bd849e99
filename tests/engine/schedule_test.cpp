#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "catalogues/messages.h"
#include "checks/section_checks.h"
#include "tests/engine/engine_test_support.h"

namespace prodex::test {

namespace {

// One call of a check as the real schedule made it during a run.
struct Call {
  std::string name;
  int table;
  SectionId section;
  int stepsBefore;
};

// Runs the real stage 4 over the sample proposal, every check doing its own
// work, and records the calls as they happen.
struct RecordedRun {
  std::vector<Call> calls;
  std::unique_ptr<Validation> run;
};

RecordedRun recordStageFour(Language form) {
  RecordedRun r;
  r.run = std::make_unique<Validation>();
  const RecordingUi* ui = &r.run->ui;
  auto schedule = stageFourSchedule();
  for (auto& e : schedule) {
    e.check = [&calls = r.calls, ui, name = e.name, real = e.check](CheckContext& run, const TableCall& c) {
      calls.push_back(Call{name, c.table, c.section, ui->progressSteps});
      return real(run, c);
    };
  }
  const ModelDocument doc = sampleProposal(form, "/tmp/schedule.doc");
  r.run->wp.add(doc.path(), doc);
  WordSession session;
  session.app = &r.run->wp;
  r.run->result = validateProposal(r.run->state, session, r.run->ui, doc.path(), &schedule);
  return r;
}

}  // namespace

// What the order of the checks must give, as a run shows it: every table of
// a checked section is checked once, as the section it stands in, in the
// form's order; the cross-checks find their figures already read (a
// valid proposal stays free of findings); the bar moves with the checks.
TEST(StageFour, ChecksEveryTableOnceInTheDocumentsOrder) {
  for (Language form : {kEnglishForm, kRussianForm}) {
    SCOPED_TRACE(form);
    const RecordedRun r = recordStageFour(form);
    ASSERT_EQ(r.run->state.report.errorCount, 0) << r.run->report();
    EXPECT_EQ(r.run->state.report.warningCount, 0) << r.run->report();

    std::set<SectionId> checked;
    for (const ScheduleEntry& e : stageFourSchedule())
      if (e.section != SectionId::None) checked.insert(e.section);
    std::set<int> expected;
    std::map<int, SectionId> sectionOf;
    for (SectionId s : checked)
      for (int n = 1; sampleTableNumber(form, s, n) != 0; ++n) {
        expected.insert(sampleTableNumber(form, s, n));
        sectionOf[sampleTableNumber(form, s, n)] = s;
      }
    ASSERT_FALSE(expected.empty());

    std::vector<int> tables;
    for (const Call& c : r.calls) {
      if (c.table == 0) continue;
      tables.push_back(c.table);
      EXPECT_EQ(c.section, sectionOf[c.table]) << c.name << " on table " << c.table;
    }
    // Section after section in the form's order (a section the form repeats
    // per institution is checked whole before the next), each section's
    // tables in the document's order.
    const Call* previous = nullptr;
    for (const Call& c : r.calls) {
      if (c.table == 0) continue;
      if (previous)
        EXPECT_TRUE(number(previous->section) < number(c.section) ||
                    (previous->section == c.section && previous->table < c.table))
            << c.name << " on table " << c.table << " after " << previous->name << " on table " << previous->table;
      previous = &c;
    }
    EXPECT_EQ(std::set<int>(tables.begin(), tables.end()), expected);
    EXPECT_EQ(tables.size(), expected.size()) << "a table was checked twice";

    // The cross-checks come after the tables whose figures they compare.
    auto lastCallOn = [&](SectionId s) {
      size_t last = 0;
      for (size_t i = 0; i < r.calls.size(); ++i)
        if (r.calls[i].section == s) last = i;
      return last;
    };
    auto callOf = [&](const std::string& name) {
      for (size_t i = 0; i < r.calls.size(); ++i)
        if (r.calls[i].name == name) return i;
      ADD_FAILURE() << name << " was not called";
      return size_t{0};
    };
    for (SectionId s : {SectionId::TotalProjectEffort, SectionId::CategoryIPersonnel, SectionId::CategoryIIPersonnel,
                        SectionId::SupportingPersonnel})
      EXPECT_GT(callOf("checkEffortTotals"), lastCallOn(s));
    EXPECT_GT(callOf("checkCategoryIPresence"), lastCallOn(SectionId::CategoryIPersonnel));

    // The bar never goes back and moves while the checks run.
    for (size_t i = 1; i < r.calls.size(); ++i) EXPECT_LE(r.calls[i - 1].stepsBefore, r.calls[i].stepsBefore);
    EXPECT_GT(r.calls.back().stepsBefore, r.calls.front().stepsBefore);
    EXPECT_GE(r.run->ui.progressSteps, r.calls.back().stepsBefore);
  }
}

TEST(StageFour, CrossChecksCompareTheSummaryWithTheDetailedPart) {
  ModelDocument doc("/tmp/x.doc");
  RunState st;
  CheckContext run{st, doc};
  st.personnel.effort.fromTableI7.participants = 5;
  st.personnel.effort.summedOverII81.participants = 5;
  st.personnel.effort.fromTableI7.personDays = 120;
  st.personnel.effort.summedOverII81.personDays = 118;
  checkEffortTotals(run, {});
  checkCategoryIPresence(run, {});
  EXPECT_EQ(st.report.text,
            "ERROR : " + messageText(Language::English, Entry::TotalEffortMismatch) +
                " ( ?= 120 - != 118 )\nERROR : " + messageText(Language::English, Entry::NoCategoryIPersonnel) + "\n");
  EXPECT_EQ(st.report.errorCount, 2);
}

TEST(StageFour, SectionTableNumbersAreReadFromTheList) {
  RunState st;
  st.outline.tables[SectionId::CategoryIPersonnel] = {12, 15, 19};
  EXPECT_EQ(sectionTableNumber(st, SectionId::CategoryIPersonnel, 1), 12);
  EXPECT_EQ(sectionTableNumber(st, SectionId::CategoryIPersonnel, 3), 19);
  EXPECT_EQ(sectionTableNumber(st, SectionId::CategoryIPersonnel, 4), 0);
  EXPECT_EQ(sectionTableNumber(st, SectionId::CategoryIPersonnel, 0), 0);
  EXPECT_EQ(sectionTableNumber(st, SectionId{57}, 1), 0);
  EXPECT_EQ(sectionTableNumber(st, SectionId::ProjectTitle, 1), 0);
}

}  // namespace prodex::test
