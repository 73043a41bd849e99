/*
 * Exercises the checks of the summary's institution tables by changing one thing in the sample
 * proposal, running the check, and comparing its report lines and cell marks with what each case
 * expects. The leading-institution check runs after withManager, which supplies the manager key
 * that the project-manager check would have left. The other-institution check also gets
 * afterLeading's single stored signature authority. The signature-authority tests follow the
 * shared list in the run state across calls: the leading check starts it again and each
 * other-institution table adds to it. Partners are checked directly, on a table appended to the
 * document.
 */
#include <gtest/gtest.h>

#include <functional>

#include "tests/checks/summary_test_support.h"

namespace prodex::test {
namespace {

// Short names for the sections whose tables these tests change; SummaryRun finds the sample's
// table for each.
constexpr SectionId kLeading = SectionId::LeadingInstitution;
constexpr SectionId kOther = SectionId::OtherInstitutions;
constexpr SectionId kCollaborators = SectionId::Collaborators;
constexpr SectionId kPartners = SectionId::Partners;

using Case = CheckCase;

// As after the project manager check of the sample.
void withManager(SummaryRun& r) {
  // Without this key the sample itself draws a ManagerIsSignatureAuthority warning, as the
  // EmptyManagerKey test below shows.
  r.st.manager.nameKey = r.lang == Language::Russian ? cp(u8"Иван") : "Ivan";
}

// Picks the text that matches the run's form language, so one case list serves both forms.
std::string pick(const SummaryRun& r, const char* en, const char8_t* ru) {
  return r.lang == Language::Russian ? cp(ru) : en;
}

// Each case gives a name, the change to the sample, the expected report lines (none for a clean
// report) and the expected marks in the order the check places them. Gold marks an empty required
// cell, highlight a suspect value, orange keep a changed label, and table rose a wrong shape.
TEST(LeadingInstitution, Cases) {
  const std::vector<Case> cases = {
      {"sample", [](SummaryRun&) {}, none, {}},
      {"short reference with more after the name",
       [](SummaryRun& r) { r.set(kLeading, 1, 2, pick(r, "IAP (branch 2)", u8"ИПФ (филиал 2)")); },
       none,
       {}},
      {"short reference in other case",
       [](SummaryRun& r) { r.set(kLeading, 1, 2, pick(r, "Iap", u8"Ипф")); },
       [](const SummaryRun& r) { return Lines{r.errorAlone(Entry::InstitutionNameMismatch)}; },
       {"highlight 1,2"}},
      {"empty short reference",
       [](SummaryRun& r) { r.set(kLeading, 1, 2, ""); },
       [](const SummaryRun& r) {
         // An empty short reference counts as an empty cell and also fails the name comparison, so
         // two lines and two marks on the same cell are expected, the empty-cell ones first.
         return Lines{r.error(Entry::EmptyCell, kLeading), r.errorAlone(Entry::InstitutionNameMismatch)};
       },
       {"gold 1,2", "highlight 1,2"}},
      {"no leading institution named in II.8.1",
       [](SummaryRun& r) {
         // With no leading name read from II.8.1 there is nothing to compare with, so any short
         // reference passes.
         r.st.institutions.leadingName.clear();
         r.set(kLeading, 1, 2, "anything");
       },
       none,
       {}},
      {"project manager as signature authority",
       [](SummaryRun& r) { r.set(kLeading, 6, 2, pick(r, "  Ivanova Maria", u8"Иванова Мария")); },
       [](const SummaryRun& r) { return Lines{r.warning(Entry::ManagerIsSignatureAuthority, kLeading)}; },
       {"highlight 6,2"}},
      {"required values",
       [](SummaryRun& r) {
         // Five cleared required cells give five identical empty-cell lines and five gold marks,
         // in the order the cells are listed.
         for (auto [row, column] : {std::pair{2, 2}, {4, 2}, {5, 2}, {5, 4}, {8, 2}}) r.set(kLeading, row, column, "");
       },
       [](const SummaryRun& r) { return Lines(5, r.error(Entry::EmptyCell, kLeading)); },
       {"gold 2,2", "gold 4,2", "gold 5,2", "gold 5,4", "gold 8,2"}},
      {"empty signature authority",
       [](SummaryRun& r) { r.set(kLeading, 6, 2, ""); },
       [](const SummaryRun& r) { return Lines{r.error(Entry::EmptyCell, kLeading)}; },
       {"gold 6,2"}},
      {"changed label of column 3",
       [](SummaryRun& r) { r.set(kLeading, 8, 3, "Telefax:"); },
       [](const SummaryRun& r) { return r.labelError(kLeading, "Telefax:"); },
       {"orange keep 8,3"}},
      {"eleven rows",
       [](SummaryRun& r) {
         // One added row makes eleven, so the whole table is reported as wrongly shaped and gets a
         // rose mark.
         r.addRow(kLeading, {"", "", "", ""});
       },
       [](const SummaryRun& r) { return Lines{r.shapeError(kLeading)}; },
       {"table rose"}},
  };
  // withManager runs before each change, standing in for the project-manager check that runs
  // before this one in a full validation.
  runCases("checkLeadingInstitution", kLeading, cases, withManager);
}

// After a successful check the list holds exactly the leading institution's authority, at index 1,
// whatever count it held before. The extra column in the second part gives the table the wrong
// shape, and no authority is collected.
TEST(LeadingInstitution, CollectsTheSignatureAuthority) {
  for (Language lang : {kEnglishForm, kRussianForm}) {
    SummaryRun r(lang);
    withManager(r);
    r.st.signatureAuthorities.count = 7;  // the list starts again here
    r.run("checkLeadingInstitution", kLeading);
    EXPECT_EQ(r.st.signatureAuthorities.count, 1);
    EXPECT_EQ(r.st.signatureAuthorities.keys[1], pick(r, "Kuznets", u8"Кузнец"));
  }
  SummaryRun r(kEnglishForm);
  r.addColumn(kLeading);
  r.run("checkLeadingInstitution", kLeading);
  EXPECT_EQ(r.st.signatureAuthorities.count, 0);
}

// No withManager call here: with the manager key left empty, the sample's signature authority is
// reported as the manager.
TEST(LeadingInstitution, EmptyManagerKeyMakesEverySignatureAuthorityTheManager) {
  SummaryRun r(kEnglishForm);
  r.run("checkLeadingInstitution", kLeading);
  EXPECT_EQ(r.lines(), Lines{r.warning(Entry::ManagerIsSignatureAuthority, kLeading)});
}

// The other institution's table as after the leading institution's check.
void afterLeading(SummaryRun& r) {
  withManager(r);
  // One authority is already stored, as the leading check leaves it for the sample, so the other
  // tables add theirs from index 2.
  r.st.signatureAuthorities.count = 1;
  r.st.signatureAuthorities.keys[1] = pick(r, "Kuznets", u8"Кузнец");
}

// When every required cell of a table is empty, the check still reports each empty cell and then
// adds one LeftoverTable warning.
TEST(OtherInstitution, Cases) {
  const std::vector<Case> cases = {
      {"sample", [](SummaryRun&) {}, none, {}},
      {"II.8.1 names another participant",
       [](SummaryRun& r) { r.st.institutions.participants[1] = "CRX"; },
       [](const SummaryRun& r) { return Lines{r.errorAlone(Entry::InstitutionNameMismatch)}; },
       {"highlight 1,2"}},
      {"sub-manager may be the signature authority",
       [](SummaryRun& r) { r.set(kOther, 11, 2, pick(r, "Morozova A.", u8"Морозова А.")); },
       [](const SummaryRun& r) { return Lines{r.warning(Entry::SubManagerIsSignatureAuthority, kOther)}; },
       {"highlight 11,2"}},
      {"project manager as signature authority",
       [](SummaryRun& r) { r.set(kOther, 6, 2, pick(r, "Ivanov S.", u8"Иванов С.")); },
       [](const SummaryRun& r) { return Lines{r.warning(Entry::ManagerIsSignatureAuthority, kOther)}; },
       {"highlight 6,2"}},
      {"sub-manager's telephone required, street not",
       [](SummaryRun& r) {
         // Row 13 holds the sub-manager's telephone and is required, while the street in row 3 may
         // stay empty, so only one empty-cell line is expected.
         r.set(kOther, 13, 2, "");
         r.set(kOther, 3, 2, "");
       },
       [](const SummaryRun& r) { return Lines{r.error(Entry::EmptyCell, kOther)}; },
       {"gold 13,2"}},
      {"empty leftover table",
       [](SummaryRun& r) {
         // Clearing these nine cells empties every required value, which makes the table a
         // leftover: nine empty-cell errors, then the warning.
         for (auto [row, column] : {std::pair{1, 2}, {2, 2}, {4, 2}, {5, 2}, {5, 4}, {6, 2}, {8, 2}, {11, 2}, {13, 2}})
           r.set(kOther, row, column, "");
       },
       [](const SummaryRun& r) {
         return Lines(9, r.error(Entry::EmptyCell, kOther)) + Lines{r.warning(Entry::LeftoverTable, kOther)};
       },
       {"gold 1,2", "gold 2,2", "gold 4,2", "gold 5,2", "gold 5,4", "gold 6,2", "gold 8,2", "gold 11,2", "gold 13,2"}},
      {"changed sub-manager label",
       [](SummaryRun& r) { r.set(kOther, 11, 1, "Deputy:"); },
       [](const SummaryRun& r) { return r.labelError(kOther, "Deputy:"); },
       {"orange keep 11,1"}},
      {"ten rows like the leading institution's table",
       [](SummaryRun& r) {
         // Removing row 11 four times brings the table down to ten rows, the shape of the leading
         // table, which is wrong for this section.
         for (int k = 0; k < 4; ++k) r.removeRow(kOther, 11);
       },
       [](const SummaryRun& r) { return Lines{r.shapeError(kOther)}; },
       {"table rose"}},
  };
  runCases("checkOtherInstitution", kOther, cases, afterLeading);
}

// The same sample table is checked three times, with occurrences 1 to 3 standing for three
// participants. Participants 2 and 3 are given the name that participant 1 already has, so no
// mismatch is reported. Each call adds one authority after the leading one, which gives four keys.
TEST(OtherInstitution, EveryTableAddsItsSignatureAuthority) {
  SummaryRun r(kEnglishForm);
  afterLeading(r);
  r.st.institutions.participantCount = 3;
  r.st.institutions.participants[2] = "CRI";
  r.st.institutions.participants[3] = "CRI";
  // n stays 1, so the same table is read each time. Only the occurrence changes, and it selects
  // participants[k] for the name comparison.
  for (int k = 1; k <= 3; ++k) r.run("checkOtherInstitution", kOther, 1, k);
  EXPECT_EQ(r.st.signatureAuthorities.count, 4);
  EXPECT_EQ(r.st.signatureAuthorities.keys[4], "Moroz");
  EXPECT_EQ(r.st.report.text, "");

  // A leftover table adds nobody.
  for (auto [row, column] : {std::pair{1, 2}, {2, 2}, {4, 2}, {5, 2}, {5, 4}, {6, 2}, {8, 2}, {11, 2}, {13, 2}})
    r.set(kOther, row, column, "");
  // Occurrence 4 is past participantCount 3, and the emptied table counts as a leftover, so the
  // count stays at 4.
  r.run("checkOtherInstitution", kOther, 1, 4);
  EXPECT_EQ(r.st.signatureAuthorities.count, 4);
}

TEST(OtherInstitution, OccurrencesPastTheListAreNotStored) {
  SummaryRun r(kEnglishForm);
  afterLeading(r);
  // With the list already full, the authority of one more table is dropped and the count does not
  // grow past kListSize.
  r.st.signatureAuthorities.count = kListSize;
  r.run("checkOtherInstitution", kOther, 1, kListSize + 1);
  EXPECT_EQ(r.st.signatureAuthorities.count, kListSize);
  EXPECT_EQ(r.st.report.text, "");  // no II.8.1 name to compare with
}

// Collaborator tables have eight rows. One contact among rows 7 and 8 and the fax cell is enough.
// If all of them are empty and the table is not a leftover, a ContactMissing error follows the
// empty-cell errors, and it puts no mark on any cell.
TEST(Collaborator, Cases) {
  const std::vector<Case> cases = {
      {"sample", [](SummaryRun&) {}, none, {}},
      {"leftover without institution, country and person",
       [](SummaryRun& r) {
         // Clearing the institution, the country and the person along with the contacts makes a
         // leftover: three empty-cell errors and the LeftoverTable warning, with no
         // ContactMissing.
         for (auto [row, column] : {std::pair{1, 2}, {4, 4}, {5, 2}, {7, 2}, {8, 2}})
           r.set(kCollaborators, row, column, "");
       },
       [](const SummaryRun& r) {
         return Lines(3, r.error(Entry::EmptyCell, kCollaborators)) +
                Lines{r.warning(Entry::LeftoverTable, kCollaborators)};
       },
       {"gold 1,2", "gold 4,4", "gold 5,2"}},
      {"only the institution, no contact",
       [](SummaryRun& r) {
         for (auto [row, column] : {std::pair{4, 4}, {5, 2}, {7, 2}, {8, 2}}) r.set(kCollaborators, row, column, "");
       },
       [](const SummaryRun& r) {
         return Lines(2, r.error(Entry::EmptyCell, kCollaborators)) +
                Lines{r.error(Entry::ContactMissing, kCollaborators)};
       },
       {"gold 4,4", "gold 5,2"}},
      {"fax only",
       [](SummaryRun& r) {
         // Rows 7 and 8 in column 2 are cleared, and the fax in row 7 column 4 alone meets the
         // contact rule.
         r.set(kCollaborators, 7, 2, "");
         r.set(kCollaborators, 8, 2, "");
         r.set(kCollaborators, 7, 4, "+1 507 555 0148");
       },
       none,
       {}},
      {"changed person label",
       [](SummaryRun& r) { r.set(kCollaborators, 5, 1, pick(r, "Name:", u8"Имя:")); },
       [](const SummaryRun& r) { return r.labelError(kCollaborators, pick(r, "Name:", u8"Имя:")); },
       {"orange keep 5,1"}},
      {"nine rows",
       [](SummaryRun& r) {
         // A ninth row breaks the eight-row shape.
         r.addRow(kCollaborators, {"", "", "", ""});
       },
       [](const SummaryRun& r) { return Lines{r.shapeError(kCollaborators)}; },
       {"table rose"}},
  };
  runCases("checkCollaborator", kCollaborators, cases, withManager);
}

// The sample has no partner; one is appended to the document.
Rows partnerTable(Language lang) {
  // Only the labels and the country depend on the language; the other values are the same in both
  // forms.
  auto t = [lang](const char* en, const char8_t* ru) { return lang == Language::Russian ? cp(ru) : std::string(en); };
  // Twelve rows of four columns. The authority can be reached only by the telephone in 7,2, and
  // the coordinator only by the e-mail in 12,2.
  return {
      {t("Institution:", u8"Название организации:"), "Westfield Instruments Ltd", "", ""},
      {t("Street address:", u8"Дом, улица:"), "2 Mill Lane", "", ""},
      {t("City:", u8"Город:"), "Westfield", t("Region/State:", u8"Область/штат:"), "Kent"},
      {t("ZIP:", u8"Индекс:"), "TN1 1AA", t("Country:", u8"Страна:"), t("United Kingdom", u8"Великобритания")},
      {t("Signature Authority:", u8"Полное имя лица, обладающего правом подписи:"), "Brown Alice", "", ""},
      {t("Title:", u8"Звание:"), "Dr", t("Position:", u8"Должность:"), "Managing Director"},
      {t("Tel.:", u8"Телефон:"), "+44 1892 000 100", t("Fax:", u8"Факс:"), ""},
      {t("E-mail:", u8"Эл. почта:"), "", "", ""},
      {t("Project Coordinator:", u8"Лицо, ответственное за контакты по проекту:"), "Green Tom", "", ""},
      {t("Title:", u8"Звание:"), "", t("Position:", u8"Должность:"), "Engineer"},
      {t("Tel.:", u8"Телефон:"), "", t("Fax:", u8"Факс:"), ""},
      {t("E-mail:", u8"Эл. почта:"), "tgreen@westfield.example.co.uk", "", ""},
  };
}

// Clearing a cell in the cleared list removes the only contact that one person has, so
// contactErrors counts the people who can no longer be reached.
TEST(Partner, Cases) {
  struct PartnerCase {
    const char* name;
    std::vector<std::pair<int, int>> cleared;
    int contactErrors;
  };
  const PartnerCase cases[] = {
      {"both reachable", {}, 0},
      {"coordinator unreachable", {{12, 2}}, 1},
      {"signature authority unreachable", {{7, 2}}, 1},
      {"nobody reachable", {{7, 2}, {12, 2}}, 2},
  };
  for (Language lang : {kEnglishForm, kRussianForm}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.name);
      SummaryRun r(lang);
      r.doc.addTable(partnerTable(lang));
      // The appended table is the last one, so its number equals the table count.
      const int table = r.doc.tableCount();
      for (auto [row, column] : c.cleared) r.doc.setCellText(table, row, column, "");
      auto ctx = r.context();
      // The shape and occurrence are passed directly, because the partner table is not in the
      // sample and cannot be looked up there.
      checkPartner(ctx, {.table = table, .section = kPartners, .rows = 12, .columns = 4, .occurrence = 1});
      EXPECT_EQ(r.lines(), Lines(c.contactErrors, r.error(Entry::ContactMissing, kPartners)));
      // ContactMissing findings put no marks anywhere in the document.
      EXPECT_TRUE(r.doc.marks().empty());
    }
  }
}

// Clearing the institution, the country, the authority and both sole contacts makes a leftover:
// three empty-cell errors and one warning, with no ContactMissing.
TEST(Partner, LeftoverAndShape) {
  SummaryRun r(kEnglishForm);
  r.doc.addTable(partnerTable(kEnglishForm));
  const int table = r.doc.tableCount();
  for (auto [row, column] : {std::pair{1, 2}, {4, 4}, {5, 2}, {7, 2}, {12, 2}})
    r.doc.setCellText(table, row, column, "");
  auto ctx = r.context();
  checkPartner(ctx, {.table = table, .section = kPartners, .rows = 12, .columns = 4, .occurrence = 1});
  EXPECT_EQ(r.lines(),
            Lines(3, r.error(Entry::EmptyCell, kPartners)) + Lines{r.warning(Entry::LeftoverTable, kPartners)});

  // An English form with a Russian interface, and a partner table checked against the eight-row
  // shape of a collaborator table.
  SummaryRun s(kEnglishForm, Language::Russian);
  s.doc.addTable(partnerTable(kEnglishForm));
  auto ctx2 = s.context();
  checkPartner(ctx2, {.table = s.doc.tableCount(),
                      .section = kPartners,
                      .rows = 8,
                      .columns = 4,
                      .occurrence = 1});  // a collaborator's shape
  EXPECT_EQ(s.lines(), Lines{s.shapeError(kPartners)});
  // The wrong-shape line names the section in the interface language, Russian here, even though
  // the form is English.
  EXPECT_EQ(s.lines()[0],
            cp(u8"ОШИБКА : ") + messageText(Language::Russian, Entry::WrongTableStructure) + cp(u8"4.2. Партнеры"));
}

}  // namespace
}  // namespace prodex::test
