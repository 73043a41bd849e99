// The personnel tables of II.8.1 and their cross-checks with table I.7 and
// the payments table, through whole runs of the sample changed in one place.
// The leading institution's Category I table (38): row 2 Ivanov, the project
// manager (rate 35, 300 days, 10500), row 3 Sokolov (expertise 4, rate 30,
// 300 days, 9000), row 4 Belova (30, 250, 7500), row 5 Total: 850 days,
// 27000. The participant's Category II table (39/2): row 2 Nikitina (25,
// 200, 5000), row 3 Total. The leading institution's Supporting table (40):
// row 2 two persons (16, 250, 4000), row 3 Total. 24 months: 44 to 440 days.
#include <gtest/gtest.h>

#include "checks/section_checks.h"
#include "tests/checks/detailed_test_support.h"
#include "tests/support/recording_ui.h"

namespace prodex::test {
namespace {

// Shortens the section used by the one case that edits the project manager's name cell.
constexpr SectionId kProjectManager = SectionId::ProjectManager;

// Each case changes one cell of table 38 and derives the expected lines from the sample. In " ( ?=
// a - != b )", a is the figure as written and b the one computed from other cells: rate × days for
// grants, the column sum for a Total.
TEST(CategoryIPersonnel, RatesDaysAndGrants) {
  const std::vector<DetailedCase> cases = {
      {"daily rate 10 is valid; the grants no longer match",
       [](DetailedRun& r) { r.set(kCategoryI, 3, 6, "10"); },
       [](const DetailedRun& r) {
         // Rate 10 passes the range test. 10 × 300 days = 3000 against the 9000 written, and the
         // mark falls on the grants cell 3,8, not on the rate.
         return Lines{r.error(Entry::GrantsCalculation, kCategoryI, " ( ?= 9000 - != 3000 )")};
       },
       {"38 highlight 3,8"}},
      {"daily rate 9 names the row by its expertise reference",
       [](DetailedRun& r) { r.set(kCategoryI, 3, 6, "9"); },
       [](const DetailedRun& r) {
         // Rate 9 falls below the range. The finding quotes the row's expertise cell, "4", rather
         // than a name, and marks the rate cell; grants become 9 × 300 = 2700.
         return Lines{r.error(Entry::DailyRateOutOfRange, kCategoryI, " -->4"),
                      r.error(Entry::GrantsCalculation, kCategoryI, " ( ?= 9000 - != 2700 )")};
       },
       {"38 highlight 3,6", "38 highlight 3,8"}},
      {"daily rate 70 is valid",
       [](DetailedRun& r) { r.set(kCategoryI, 3, 6, "70"); },
       [](const DetailedRun& r) {
         // The upper bound 70 is inclusive, so only the grants differ: 70 × 300 = 21000.
         return Lines{r.error(Entry::GrantsCalculation, kCategoryI, " ( ?= 9000 - != 21000 )")};
       },
       {"38 highlight 3,8"}},
      {"daily rate 71",
       [](DetailedRun& r) { r.set(kCategoryI, 3, 6, "71"); },
       [](const DetailedRun& r) {
         // 71 × 300 = 21300, and both the rate cell and the grants cell are marked.
         return Lines{r.error(Entry::DailyRateOutOfRange, kCategoryI, " -->4"),
                      r.error(Entry::GrantsCalculation, kCategoryI, " ( ?= 9000 - != 21300 )")};
       },
       {"38 highlight 3,6", "38 highlight 3,8"}},
      {"a daily rate of 12.5 is not whole, but in range",
       [](DetailedRun& r) { r.set(kCategoryI, 3, 6, "12.5"); },
       [](const DetailedRun& r) {
         // 12.5 raises NotWholeDollars, quoting the text, but no range error, so the range test
         // accepts fractions between the bounds. Grants are 12.5 × 300 = 3750.
         return Lines{r.error(Entry::NotWholeDollars, kCategoryI, " --> 12.5"),
                      r.error(Entry::GrantsCalculation, kCategoryI, " ( ?= 9000 - != 3750 )")};
       },
       {"38 highlight 3,6", "38 highlight 3,8"}},
      {"grants one dollar short",
       [](DetailedRun& r) { r.set(kCategoryI, 3, 8, "8999"); },
       [](const DetailedRun& r) {
         // The written grants 8999 are set against 30 × 300 = 9000. The Total row's 27000 is then
         // compared with the column as written, 10500 + 8999 + 7500 = 26999, so one wrong cell
         // also moves the total.
         return Lines{r.error(Entry::GrantsCalculation, kCategoryI, " ( ?= 8999 - != 9000 )"),
                      r.error(Entry::WrongTotal, kCategoryI, " ( ?= 27000 - != 26999 )")};
       },
       {"38 highlight 3,8", "38 highlight 5,3"}},
      {"43 days: below a tenth of the working days",
       [](DetailedRun& r) { r.set(kCategoryI, 3, 7, "43"); },
       [](const DetailedRun& r) {
         // 43 is under the 44-day floor of 440 working days, so it raises a warning, not an error.
         // Grants are 30 × 43 = 1290, and days sum to 300 + 43 + 250 = 593 against the Total 850.
         return Lines{r.warning(Entry::WorkloadOutOfRange, kCategoryI, "---> 43 ( 44 - 440)"),
                      r.error(Entry::GrantsCalculation, kCategoryI, " ( ?= 9000 - != 1290 )"),
                      r.error(Entry::WrongTotal, kCategoryI, " ( ?= 850 - != 593 )")};
       },
       {"38 highlight 3,7", "38 highlight 3,8", "38 highlight 5,2"}},
      {"44 days: the lowest workload",
       [](DetailedRun& r) { r.set(kCategoryI, 3, 7, "44"); },
       [](const DetailedRun& r) {
         // 44 is inclusive, so there is no warning; only grants 1320 and days 594 differ.
         return Lines{r.error(Entry::GrantsCalculation, kCategoryI, " ( ?= 9000 - != 1320 )"),
                      r.error(Entry::WrongTotal, kCategoryI, " ( ?= 850 - != 594 )")};
       },
       {"38 highlight 3,8", "38 highlight 5,2"}},
      {"440 days: all of the project's working days",
       [](DetailedRun& r) { r.set(kCategoryI, 3, 7, "440"); },
       [](const DetailedRun& r) {
         // 440 is inclusive at the top: grants 13200 and days 300 + 440 + 250 = 990.
         return Lines{r.error(Entry::GrantsCalculation, kCategoryI, " ( ?= 9000 - != 13200 )"),
                      r.error(Entry::WrongTotal, kCategoryI, " ( ?= 850 - != 990 )")};
       },
       {"38 highlight 3,8", "38 highlight 5,2"}},
      {"441 days: more than the project's working days",
       [](DetailedRun& r) { r.set(kCategoryI, 3, 7, "441"); },
       [](const DetailedRun& r) {
         // 441 exceeds 440, which gives the warning plus grants 13230 and days 991.
         return Lines{r.warning(Entry::WorkloadOutOfRange, kCategoryI, "---> 441 ( 44 - 440)"),
                      r.error(Entry::GrantsCalculation, kCategoryI, " ( ?= 9000 - != 13230 )"),
                      r.error(Entry::WrongTotal, kCategoryI, " ( ?= 850 - != 991 )")};
       },
       {"38 highlight 3,7", "38 highlight 3,8", "38 highlight 5,2"}},
      {"days with a fraction",
       [](DetailedRun& r) { r.set(kCategoryI, 3, 7, "300.5"); },
       [](const DetailedRun& r) {
         // 300.5 is in range, so it raises only DaysNotWhole. Grants become 30 × 300.5 = 9015, and
         // the Total of 850.5 is printed with its fraction.
         return Lines{r.error(Entry::DaysNotWhole, kCategoryI, "---> 300.5"),
                      r.error(Entry::GrantsCalculation, kCategoryI, " ( ?= 9000 - != 9015 )"),
                      r.error(Entry::WrongTotal, kCategoryI, " ( ?= 850 - != 850.5 )")};
       },
       {"38 highlight 3,7", "38 highlight 3,8", "38 highlight 5,2"}},
      {"the project manager at exactly half of the working days",
       [](DetailedRun& r) { r.set(kCategoryI, 2, 7, "220"); },
       [](const DetailedRun& r) {
         // 220 is exactly half of 440 and raises no manager finding. Grants are 35 × 220 = 7700
         // and days 770.
         return Lines{r.error(Entry::GrantsCalculation, kCategoryI, " ( ?= 10500 - != 7700 )"),
                      r.error(Entry::WrongTotal, kCategoryI, " ( ?= 850 - != 770 )")};
       },
       {"38 highlight 2,8", "38 highlight 5,2"}},
      {"the project manager below half of the working days",
       [](DetailedRun& r) { r.set(kCategoryI, 2, 7, "219"); },
       [](const DetailedRun& r) {
         // 219 is under half. ManagerWorkloadLow, with no suffix, marks the manager's days cell;
         // grants are 35 × 219 = 7665 and days 769.
         return Lines{r.error(Entry::ManagerWorkloadLow, kCategoryI),
                      r.error(Entry::GrantsCalculation, kCategoryI, " ( ?= 10500 - != 7665 )"),
                      r.error(Entry::WrongTotal, kCategoryI, " ( ?= 850 - != 769 )")};
       },
       {"38 highlight 2,7", "38 highlight 2,8", "38 highlight 5,2"}},
      {"the Total row's days, grouped by a blank, enter the effort totals as written",
       [](DetailedRun& r) { r.set(kCategoryI, 5, 2, "1 200"); },
       [](const DetailedRun& r) {
         // "1 200" reads as 1200, and the effort cross-checks use this written Total, not the sum.
         // The II.8.1 figures rise by 1200 − 850 = 350, so 2750 and 1850 are set against I.7's
         // 2400 and 1500, which come first. Only the Total cell is marked.
         return Lines{r.error(Entry::WrongTotal, kCategoryI, " ( ?= 1200 - != 850 )"),
                      r.errorAlone(Entry::TotalEffortMismatch, " ( ?= 2400 - != 2750 )"),
                      r.errorAlone(Entry::WeaponScientistEffortMismatch, " ( ?= 1500 - != 1850 )")};
       },
       {"38 highlight 5,2"}},
      {"the Total row's grants go to the payments table as written",
       [](DetailedRun& r) { r.set(kCategoryI, 5, 3, "27,500"); },
       [](const DetailedRun& r) {
         // 27,500 is flagged against the column's 27000. The payments table is then compared with
         // the written Total, so its cell 2,2 is marked and the finding quotes that cell's 27000.
         return Lines{r.error(Entry::WrongTotal, kCategoryI, " ( ?= 27500 - != 27000 )"),
                      r.error(Entry::PaymentDiffersFromPersonnel, kPayments, " ( 27000)")};
       },
       {"38 highlight 5,3", "44 highlight 2,2"}},
  };
  runDetailedCases(cases);
}

// Amounts as people and word processors type them read as the sample's own.
TEST(CategoryIPersonnel, AmountsAsTyped) {
  // Each edit writes text that must read as the sample's own figure, so no lines or marks are
  // expected.
  const std::vector<DetailedCase> cases = {
      {"thousands grouped with non-breaking spaces",
       [](DetailedRun& r) {
         // The literal is split because a hex escape takes every hex digit after it; "\xA0" and
         // "500" written together would form one escape. Row 2's grants and the Total are both
         // edited, so the sums still agree.
         r.set(kCategoryI, 2, 8,
               "10\xA0"
               "500");
         r.set(kCategoryI, 5, 3,
               "27\xA0"
               "000");
       },
       noLines,
       {}},
      {"thousands grouped with a narrow no-break space",
       [](DetailedRun& r) { r.set(kCategoryI, 5, 3, utf8ToCp1251("27\u202F000")); },
       noLines,
       {}},
      {"amounts followed by their unit",
       [](DetailedRun& r) {
         // Unit text after the number is ignored, and 9000.00 equals 9000. pick chooses the text
         // that matches the form's language.
         r.set(kCategoryI, 3, 8, "9000.00 USD");
         r.set(kCategoryI, 4, 6, r.pick("30 $/day", u8"30 долл./день"));
         r.set(kCategoryI, 5, 2, r.pick("850 days", u8"850 дн."));
       },
       noLines,
       {}},
      {"an en dash before an amount is its minus",
       [](DetailedRun& r) {
         // The literal is split for the same hex-escape reason. The amount reads as −9000, printed
         // "?=-9000" with no blank where a positive figure has one, and the Total sums 10500 −
         // 9000 + 7500 = 9000.
         r.set(kCategoryI, 3, 8,
               "\x96"
               "9000");
       },
       [](const DetailedRun& r) {
         return Lines{r.error(Entry::GrantsCalculation, kCategoryI, " ( ?=-9000 - != 9000 )"),
                      r.error(Entry::WrongTotal, kCategoryI, " ( ?= 27000 - != 9000 )")};
       },
       {"38 highlight 3,8", "38 highlight 5,3"}},
      {"a minus sign before an amount is its minus",
       [](DetailedRun& r) {
         // Reaches the same −9000 through the text given to utf8ToCp1251, with the same two
         // findings.
         r.set(kCategoryI, 3, 8,
               utf8ToCp1251("\u2212"
                            "9000"));
       },
       [](const DetailedRun& r) {
         return Lines{r.error(Entry::GrantsCalculation, kCategoryI, " ( ?=-9000 - != 9000 )"),
                      r.error(Entry::WrongTotal, kCategoryI, " ( ?= 27000 - != 9000 )")};
       },
       {"38 highlight 3,8", "38 highlight 5,3"}},
  };
  runDetailedCases(cases);
}

TEST(CategoryIPersonnel, NamesAndExpertise) {
  const std::vector<DetailedCase> cases = {
      {"expertise references separated by a semicolon, a trailing point, Other",
       [](DetailedRun& r) {
         // A semicolon, a trailing point and an all-capital OTHER all pass without lines.
         r.set(kCategoryI, 2, 4, "1;5");
         r.set(kCategoryI, 3, 4, "2.");
         r.set(kCategoryI, 4, 4, "OTHER");
       },
       noLines,
       {}},
      {"references separated by a blank",
       [](DetailedRun& r) { r.set(kCategoryI, 3, 4, "1 3"); },
       [](const DetailedRun& r) { return Lines{r.error(Entry::InvalidWeaponExpertise, kCategoryI)}; },
       {"38 highlight 3,4"}},
      {"an unknown reference and a wrongly cased one",
       [](DetailedRun& r) {
         // Each bad cell gets its own InvalidWeaponExpertise line and mark. 6 is rejected, and so
         // is a mixed-case oTHER beside a valid 1.
         r.set(kCategoryI, 3, 4, "6");
         r.set(kCategoryI, 4, 4, "1, oTHER");
       },
       [](const DetailedRun& r) {
         return Lines{r.error(Entry::InvalidWeaponExpertise, kCategoryI),
                      r.error(Entry::InvalidWeaponExpertise, kCategoryI)};
       },
       {"38 highlight 3,4", "38 highlight 4,4"}},
      {"an empty reference: empty and invalid",
       [](DetailedRun& r) { r.set(kCategoryI, 3, 4, ""); },
       [](const DetailedRun& r) {
         // An empty reference is warned as empty (lime) and also rejected as invalid (highlight),
         // both at 3,4.
         return Lines{r.warning(Entry::EmptyCell, kCategoryI), r.error(Entry::InvalidWeaponExpertise, kCategoryI)};
       },
       {"38 lime 3,4", "38 highlight 3,4"}},
      {"the daily-rate finding quotes the row's reference cell as written",
       [](DetailedRun& r) {
         // The rate finding quotes the reference cell as written, "1 3", even though that cell is
         // itself invalid.
         r.set(kCategoryI, 3, 4, "1 3");
         r.set(kCategoryI, 3, 6, "9");
       },
       [](const DetailedRun& r) {
         return Lines{r.error(Entry::InvalidWeaponExpertise, kCategoryI),
                      r.error(Entry::DailyRateOutOfRange, kCategoryI, " -->1 3"),
                      r.error(Entry::GrantsCalculation, kCategoryI, " ( ?= 9000 - != 2700 )")};
       },
       {"38 highlight 3,4", "38 highlight 3,6", "38 highlight 3,8"}},
      {"a second name with the project manager's stem: a relative",
       [](DetailedRun& r) { r.set(kCategoryI, 4, 1, r.pick("Ivanova Natalia", u8"Иванова Наталья")); },
       [](const DetailedRun& r) { return Lines{r.warning(Entry::ManagerRelative, kCategoryI)}; },
       {"38 highlight 4,1"}},
      {"a relative in the participant's Category II table",
       [](DetailedRun& r) { r.set(kCategoryII, 2, 1, r.pick("Ivanova Olga", u8"Иванова Ольга"), 2); },
       [](const DetailedRun& r) { return Lines{r.warning(Entry::ManagerRelative, kCategoryII)}; },
       {"39/2 highlight 2,1"}},
      {"an institution's signature authority among the personnel",
       [](DetailedRun& r) { r.set(kCategoryI, 4, 1, r.pick("Kuznetsova Maria", u8"Кузнецова Мария")); },
       [](const DetailedRun& r) { return Lines{r.warning(Entry::SignatureAuthorityInPersonnel, kCategoryI)}; },
       {"38 highlight 4,1"}},
      {"the project manager's name written with non-breaking spaces is still recognised",
       [](DetailedRun& r) {
         // The expected lines are those of the 219-day case. The manager's row is therefore still
         // recognised when the name in the ProjectManager section is written with non-breaking
         // spaces.
         r.set(kProjectManager, 1, 2, r.pick("Ivanov\xA0Sergei\xA0Petrovich", u8"Иванов\u00A0Сергей\u00A0Петрович"));
         r.set(kCategoryI, 2, 7, "219");
       },
       [](const DetailedRun& r) {
         return Lines{r.error(Entry::ManagerWorkloadLow, kCategoryI),
                      r.error(Entry::GrantsCalculation, kCategoryI, " ( ?= 10500 - != 7665 )"),
                      r.error(Entry::WrongTotal, kCategoryI, " ( ?= 850 - != 769 )")};
       },
       {"38 highlight 2,7", "38 highlight 2,8", "38 highlight 5,2"}},
      {"no Category I name of more than 3 characters anywhere",
       [](DetailedRun& r) {
         for (int row = 2; row <= 4; ++row) r.set(kCategoryI, row, 1, "");
         for (int row = 2; row <= 3; ++row) r.set(kCategoryI, row, 1, "Li", 2);
       },
       [](const DetailedRun& r) {
         return Lines{r.warning(Entry::EmptyCell, kCategoryI), r.warning(Entry::EmptyCell, kCategoryI),
                      r.warning(Entry::EmptyCell, kCategoryI), r.errorAlone(Entry::NoCategoryIPersonnel)};
       },
       {"38 lime 2,1", "38 lime 3,1", "38 lime 4,1"}},
  };
  runDetailedCases(cases);
}

// A table that fails its shape test adds nothing: the cross-check with I.7
// then reports all four figures, and the payments table finds no Total
// grants for the leading institution's Category I amount.
TEST(CategoryIPersonnel, WrongShapeCascades) {
  // With table 38 dropped, its 3 persons and 850 days leave the II.8.1 figures. Participants are
  // 10 against 7, weapon scientists 5 against 2, and effort 2400 against 1550 and 1500 against
  // 650. Payments cell 2,2, with its 27000, has no Total to match.
  const auto cascade = [](const DetailedRun& r) {
    return Lines{r.errorAlone(Entry::ParticipantTotalMismatch, " ( ?= 10 - != 7 )"),
                 r.errorAlone(Entry::WeaponScientistCountMismatch, " ( ?= 5 - != 2 )"),
                 r.errorAlone(Entry::TotalEffortMismatch, " ( ?= 2400 - != 1550 )"),
                 r.errorAlone(Entry::WeaponScientistEffortMismatch, " ( ?= 1500 - != 650 )"),
                 r.error(Entry::PaymentDiffersFromPersonnel, kPayments, " ( 27000)")};
  };
  const std::vector<DetailedCase> cases = {
      {"a ninth column",
       [](DetailedRun& r) { r.addColumn(kCategoryI); },
       [cascade](const DetailedRun& r) {
         // A ninth column fails the eight-column shape, and the shape error comes before the
         // cascade.
         return concat({{r.shapeError(kCategoryI)}, cascade(r)});
       },
       {"38 table rose", "44 highlight 2,2"}},
      {"the last row without its Total label",
       [](DetailedRun& r) { r.set(kCategoryI, 5, 1, "Sum:"); },
       [cascade](const DetailedRun& r) {
         // A last row labelled "Sum:" gives a label finding, with an orange keep mark on 5,1,
         // before the shape error and the cascade.
         return concat({r.labelError(kCategoryI, "Sum:"), {r.shapeError(kCategoryI)}, cascade(r)});
       },
       {"38 orange keep 5,1", "38 table rose", "44 highlight 2,2"}},
  };
  runDetailedCases(cases);
  // The shape finding names the section in the user-interface language.
  runDetailedCases({cases[0]}, {kEnglishForm}, Language::Russian);
}

TEST(CategoryIIAndSupportingPersonnel, Cases) {
  const std::vector<DetailedCase> cases = {
      {"Category II: daily rate 9 names the row by its name",
       [](DetailedRun& r) { r.set(kCategoryII, 2, 5, "9", 2); },
       [](const DetailedRun& r) {
         // In table 39/2 the rate finding names the row by its person, in the form's language.
         // Grants are 9 × 200 = 1800.
         return Lines{r.error(Entry::DailyRateOutOfRange, kCategoryII,
                              " -->" + r.utf8("Nikitina Olga Viktorovna", u8"Никитина Ольга Викторовна")),
                      r.error(Entry::GrantsCalculation, kCategoryII, " ( ?= 5000 - != 1800 )")};
       },
       {"39/2 highlight 2,5", "39/2 highlight 2,7"}},
      {"Category II: the same workload bounds as Category I",
       [](DetailedRun& r) { r.set(kCategoryII, 2, 6, "43", 2); },
       [](const DetailedRun& r) {
         // The 44 to 440 bounds apply here too: a warning, grants 25 × 43 = 1075 and a Total of 43
         // days.
         return Lines{r.warning(Entry::WorkloadOutOfRange, kCategoryII, "---> 43 ( 44 - 440)"),
                      r.error(Entry::GrantsCalculation, kCategoryII, " ( ?= 5000 - != 1075 )"),
                      r.error(Entry::WrongTotal, kCategoryII, " ( ?= 200 - != 43 )")};
       },
       {"39/2 highlight 2,6", "39/2 highlight 2,7", "39/2 highlight 3,2"}},
      {"Category II: a blank leftover table is only to be deleted; its figures are not counted",
       [](DetailedRun& r) {
         // All seven cells are emptied, but only six EmptyCell warnings and marks are expected,
         // none for column 3. The blank table then raises LeftoverTable and its figures leave the
         // totals: participants 9 and effort 2200 against I.7's 10 and 2400. Payments cell 3,3
         // keeps its 5000, and no weapon-scientist line appears.
         for (int c = 1; c <= 7; ++c) r.set(kCategoryII, 2, c, "", 2);
       },
       [](const DetailedRun& r) {
         return concat({Lines(6, r.warning(Entry::EmptyCell, kCategoryII)),
                        {r.warning(Entry::LeftoverTable, kCategoryII),
                         r.errorAlone(Entry::ParticipantTotalMismatch, " ( ?= 10 - != 9 )"),
                         r.errorAlone(Entry::TotalEffortMismatch, " ( ?= 2400 - != 2200 )"),
                         r.error(Entry::PaymentDiffersFromPersonnel, kPayments, " ( 5000)")}});
       },
       {"39/2 lime 2,1", "39/2 lime 2,2", "39/2 lime 2,4", "39/2 lime 2,5", "39/2 lime 2,6", "39/2 lime 2,7",
        "44 highlight 3,3"}},
      {"Category II: an empty daily rate in a filled table is an invalid rate",
       [](DetailedRun& r) { r.set(kCategoryII, 2, 5, "", 2); },
       [](const DetailedRun& r) {
         // Only the rate is emptied. It is warned as empty, reported as out of range and used as
         // 0, so the computed grants are 0.
         return Lines{r.warning(Entry::EmptyCell, kCategoryII),
                      r.error(Entry::DailyRateOutOfRange, kCategoryII,
                              " -->" + r.utf8("Nikitina Olga Viktorovna", u8"Никитина Ольга Викторовна")),
                      r.error(Entry::GrantsCalculation, kCategoryII, " ( ?= 5000 - != 0 )")};
       },
       {"39/2 lime 2,5", "39/2 highlight 2,5", "39/2 highlight 2,7"}},
      {"Category II: a leftover table of non-breaking spaces and tabs is blank",
       [](DetailedRun& r) {
         // c % 2 gives odd columns a non-breaking space and even columns a tab before one. Both
         // count as blank, so the result equals the empty-cell case above.
         for (int c = 1; c <= 7; ++c) r.set(kCategoryII, 2, c, c % 2 ? "\xA0" : "\t\xA0", 2);
       },
       [](const DetailedRun& r) {
         return concat({Lines(6, r.warning(Entry::EmptyCell, kCategoryII)),
                        {r.warning(Entry::LeftoverTable, kCategoryII),
                         r.errorAlone(Entry::ParticipantTotalMismatch, " ( ?= 10 - != 9 )"),
                         r.errorAlone(Entry::TotalEffortMismatch, " ( ?= 2400 - != 2200 )"),
                         r.error(Entry::PaymentDiffersFromPersonnel, kPayments, " ( 5000)")}});
       },
       {"39/2 lime 2,1", "39/2 lime 2,2", "39/2 lime 2,4", "39/2 lime 2,5", "39/2 lime 2,6", "39/2 lime 2,7",
        "44 highlight 3,3"}},
      {"Supporting: a daily rate of only a non-breaking space is an empty, invalid rate",
       [](DetailedRun& r) { r.set(kSupporting, 2, 3, "\xA0"); },
       [](const DetailedRun& r) {
         // A cell holding only a non-breaking space is empty, out of range and 0 in the grants.
         // The finding names the row by its persons cell, 2.
         return Lines{r.warning(Entry::EmptyCell, kSupporting),
                      r.error(Entry::DailyRateOutOfRange, kSupporting, " -->2"),
                      r.error(Entry::GrantsCalculation, kSupporting, " ( ?= 4000 - != 0 )")};
       },
       {"40 lime 2,3", "40 highlight 2,3", "40 highlight 2,5"}},
      {"Supporting: no workload bounds, only whole days",
       [](DetailedRun& r) { r.set(kSupporting, 2, 4, "20"); },
       [](const DetailedRun& r) {
         // Supporting rows have no workload bounds, so 20 days gives only grants 16 × 20 = 320 and
         // a Total of 20 against 250.
         return Lines{r.error(Entry::GrantsCalculation, kSupporting, " ( ?= 4000 - != 320 )"),
                      r.error(Entry::WrongTotal, kSupporting, " ( ?= 250 - != 20 )")};
       },
       {"40 highlight 2,5", "40 highlight 3,2"}},
      {"Supporting: daily rate 9 names the row by its number of persons",
       [](DetailedRun& r) { r.set(kSupporting, 2, 3, "9"); },
       [](const DetailedRun& r) {
         // Grants become 9 × 250 = 2250, and the rate and grants cells are both marked.
         return Lines{r.error(Entry::DailyRateOutOfRange, kSupporting, " -->2"),
                      r.error(Entry::GrantsCalculation, kSupporting, " ( ?= 4000 - != 2250 )")};
       },
       {"40 highlight 2,3", "40 highlight 2,5"}},
      {"Supporting: the number of persons counts as participants",
       [](DetailedRun& r) { r.set(kSupporting, 2, 1, "3"); },
       [](const DetailedRun& r) { return Lines{r.errorAlone(Entry::ParticipantTotalMismatch, " ( ?= 10 - != 11 )")}; },
       {}},
      {"Supporting: a table with only its label and Total rows",
       [](DetailedRun& r) { r.removeRow(kSupporting, 2, 2); },
       [](const DetailedRun& r) {
         // Without its data row the table is a leftover. Effort drops by that row's 250 days to
         // 2150, and payments cell 3,4 quotes its 4000; no cell of table 40 is marked.
         return Lines{r.warning(Entry::LeftoverTable, kSupporting),
                      r.errorAlone(Entry::ParticipantTotalMismatch, " ( ?= 10 - != 9 )"),
                      r.errorAlone(Entry::TotalEffortMismatch, " ( ?= 2400 - != 2150 )"),
                      r.error(Entry::PaymentDiffersFromPersonnel, kPayments, " ( 4000)")};
       },
       {"44 highlight 3,4"}},
  };
  runDetailedCases(cases);
}

// Category II tables are matched with the payments table by their order:
// the n-th non-zero Category II amount with the n-th Category II table.
TEST(CategoryIIPersonnel, MissingTableMovesThePaymentsCursor) {
  const std::vector<DetailedCase> cases = {
      {"no Category II table for the leading institution, its amount still stated",
       [](DetailedRun& r) { r.replaceTable(kCategoryII, 1, r.pick("None.", u8"Нет.")); },
       [](const DetailedRun& r) {
         // With the first Category II table replaced by text, its person and 200 days leave the
         // totals. The mismatch falls on payments cell 3,3: the one remaining table was paired
         // with row 2's non-zero amount, which leaves row 3's 5000 without a table.
         return Lines{r.errorAlone(Entry::ParticipantTotalMismatch, " ( ?= 10 - != 9 )"),
                      r.errorAlone(Entry::TotalEffortMismatch, " ( ?= 2400 - != 2200 )"),
                      r.error(Entry::PaymentDiffersFromPersonnel, kPayments, " ( 5000)")};
       },
       {"44 highlight 3,3"}},
      {"no Category II table for the leading institution, its amount 0: the participant's is compared with the "
       "first table",
       [](DetailedRun& r) {
         // Row 2's amount 0 is skipped, so the participant's table pairs with row 3 and matches.
         // The only payments finding is row 2's sum: 36000 written against 31000 once 5000 is
         // gone.
         r.replaceTable(kCategoryII, 1, r.pick("None.", u8"Нет."));
         r.set(kPayments, 2, 3, "0");
       },
       [](const DetailedRun& r) {
         return Lines{r.errorAlone(Entry::ParticipantTotalMismatch, " ( ?= 10 - != 9 )"),
                      r.errorAlone(Entry::TotalEffortMismatch, " ( ?= 2400 - != 2200 )"),
                      r.error(Entry::WrongTotal, kPayments, " ( ?= 36000 - != 31000 )")};
       },
       {"44 highlight 2,5"}},
  };
  runDetailedCases(cases);
}

// Checks called directly, for what a whole sample run cannot reach.
struct DirectRun {
  // Gives the fresh state the form language, 440 working days (the 44 to 440 bounds seen in the
  // sample runs) and the manager's name key in the form's language. Nothing else in st is set.
  explicit DirectRun(Language formLanguage) : r(formLanguage) {
    st.formLanguage = formLanguage;
    st.project.workingDays = 440;
    st.manager.nameKey = formLanguage == Language::Russian ? cp(u8"Иван") : "Ivan";
  }
  // Builds a CheckContext from st and the document only, without ui. It passes table n of the
  // section (the first by default) with rows 2, the given column count and the given occurrence.
  void call(Reached (*check)(CheckContext&, const TableCall&), SectionId section, int columns, int occurrence,
            int n = 1) {
    CheckContext run{st, r.doc};
    check(run,
          {.table = r.table(section, n), .section = section, .rows = 2, .columns = columns, .occurrence = occurrence});
  }
  // r is built in the initializer list before the constructor body fills st. ui is only used where
  // a test builds its own RunContext.
  DetailedRun r;
  RunState st;
  RecordingUi ui;
};

// With partner set, an out-of-range rate of 71 is only a warning, so the error count stays 0.
// Grants of 71 × 200 = 14,200 go into row 2 and the Total row so no other finding appears; the
// warning ends with the section title and the row's name.
TEST(PersonnelDirect, PartnerProjectRateIsAWarning) {
  DirectRun d(kEnglishForm);
  d.st.project.partner = 1;
  d.r.set(kCategoryII, 2, 5, "71");
  d.r.set(kCategoryII, 2, 7, "14,200");
  d.r.set(kCategoryII, 3, 3, "14,200");
  d.call(checkCategoryIIPersonnel, kCategoryII, 7, 1);
  EXPECT_EQ(d.st.report.errorCount, 0) << d.st.report.text;
  EXPECT_EQ(d.st.report.text, "WARNING : " + messageText(Language::English, Entry::DailyRateOutOfRange) +
                                  sectionTitle(Language::English, kCategoryII) + " -->Lebedev Artem Olegovich\n");
}

// The steps the schedule takes while a personnel check runs, by how far it
// got.
TEST(PersonnelDirect, ProgressSteps) {
  // check is the schedule entry's name, columns the count the schedule must hold, expectedColumns
  // the count the call is made with, and steps the number of progress steps expected.
  struct ProgressCase {
    const char* check;
    SectionId section;
    int columns;
    int expectedColumns;
    int steps;
  };
  const ProgressCase cases[] = {
      {"checkCategoryIPersonnel", kCategoryI, 8, 8, 2},    // after the shape test and after the first pass
      {"checkCategoryIPersonnel", kCategoryI, 8, 7, 0},    // wrong shape: none
      {"checkCategoryIIPersonnel", kCategoryII, 7, 7, 2},  // after the fonts and after the first pass
      {"checkCategoryIIPersonnel", kCategoryII, 7, 8, 1},  // wrong shape: the one after the fonts
      {"checkSupportingPersonnel", kSupporting, 5, 5, 0},  // never
  };
  for (const ProgressCase& c : cases) {
    // Tags each iteration with the section number times 100 plus the forced column count, so the
    // two rows of one section can be told apart.
    SCOPED_TRACE(number(c.section) * 100 + c.expectedColumns);
    DirectRun d(kEnglishForm);
    RunContext run{d.st, d.r.doc, d.ui};
    ScheduleEntry entry;
    // The last entry with the name wins. If none matches, entry stays default and the column
    // assertion below fails.
    for (const ScheduleEntry& e : stageFourSchedule())
      if (e.name == c.check) entry = e;
    ASSERT_EQ(entry.columns, c.columns);
    // A count other than the schedule's makes the shape test fail, which is how the zero-step and
    // one-step rows are reached.
    entry.columns = c.expectedColumns;
    callCheck(run, entry, d.r.table(c.section), 1);
    EXPECT_EQ(d.ui.progressSteps, c.steps);
  }
}

// The grant lists hold 50 institutions: a 51st table of a category is checked
// and counted, but its grants are not stored anywhere.
TEST(PersonnelDirect, FiftyFirstTableWritesNoGrants) {
  DirectRun d(kEnglishForm);
  d.call(checkCategoryIPersonnel, kCategoryI, 8, 51);
  EXPECT_EQ(d.st.report.errorCount + d.st.report.warningCount, 0) << d.st.report.text;
  EXPECT_EQ(d.st.personnel.effort.summedOverII81.participants, 3);
  EXPECT_EQ(d.st.personnel.effort.summedOverII81.personDays, 850);
  EXPECT_EQ(d.st.personnel.categoryIGrants.cursor, 1);
  for (int i = 1; i <= kListSize; ++i) EXPECT_EQ(d.st.personnel.categoryIGrants.totals[i], 0) << i;
  EXPECT_EQ(d.st.personnel.categoryIIGrants.cursor, 0);
}

}  // namespace
}  // namespace prodex::test

namespace prodex::test {
namespace {

// A case written out in full, byte for byte: the blanks of the number texts
// and of the comparison suffixes.
TEST(CategoryIPersonnel, WorkloadCascadeInFull) {
  // 500 days with grants 30 × 500 = 15,000, a day Total of 300 + 500 + 250 = 1050 and a grants
  // Total of 33,000 keep table 38 consistent. What remains is the workload warning, effort of 2600
  // and 1700 against I.7's 2400 and 1500, and payments cell 2,2 at 27000 against the 33,000 Total.
  DetailedRun r(kEnglishForm);
  r.set(kCategoryI, 3, 7, "500");
  r.set(kCategoryI, 3, 8, "15,000");
  r.set(kCategoryI, 5, 2, "1050");
  r.set(kCategoryI, 5, 3, "33,000");
  r.validate();
  // The shared reference text ends in a comma and a blank; each expected line adds its own part
  // reference and closing bracket after it.
  const std::string see = " (See \"Instruction for proposal preparation\", ";
  EXPECT_EQ(r.lines(), (Lines{
                           "WARNING : Illegal personal workloading" + see +
                               "part C.2, section II, item 8.1) in: Category I (weapon scientific and technical "
                               "personnel)---> 500 ( 44 - 440)",
                           "ERROR : II.8.1 : Total project effort does not correspond to table I.7" + see +
                               "part B.1, ref.13) ( ?= 2400 - != 2600 )",
                           "ERROR : II.8.1 : Total project effort of weapon scientists does not correspond to table "
                           "I.7" +
                               see + "part B.1, ref.13) ( ?= 1500 - != 1700 )",
                           "ERROR : Cell value does not correspond to Total of the table II.8.1" + see +
                               "part B.1, ref.13) in: 9.1.1. Payments to Individual Participants (US $) ( 27000)",
                       }));
}

}  // namespace
}  // namespace prodex::test
