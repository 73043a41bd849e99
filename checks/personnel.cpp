// II.8.1 Individual participants: the Category I, Category II and Supporting
// Personnel tables of every institution. Besides their own rules they leave
// the effort sums (compared with I.7 afterwards), the number of named
// Category I persons and each table's Total grants for the payments table.
#include <cmath>
#include <string>
#include <vector>

#include "catalogues/phrases.h"
#include "catalogues/weapon_expertise.h"
#include "checks/section_checks.h"
#include "checks/table_helpers.h"
#include "text/numbers.h"
#include "text/strings.h"

namespace prodex {
namespace {

enum class Category { I, II, Supporting };

struct PersonnelLayout {
  Category category;
  std::vector<LabelPair> header;  // row 1, columns 1..n
  int rateColumn, daysColumn, grantsColumn;
  GrantList Personnel::*grants;
};

const LabelPair& totalLabel() {
  static const LabelPair l = labels("Total:", u8"Итого:");
  return l;
}

const PersonnelLayout& layoutOf(Category category) {
  static const LabelPair name = labels("Name", u8"ФИО");
  static const LabelPair birth = labels("Birth Year", u8"Год рождения");
  static const LabelPair title = labels("Scientific Title", u8"Ученая степень (звание)");
  static const LabelPair expertise = labels("Weapon Expertise Ref.", u8"Опыт оружейной деятельности (ссылка)");
  static const LabelPair function = labels("Function in project", u8"Роль в проекте");
  static const LabelPair rate = labels("Daily rate (US$)", u8"Дневная ставка (долл. США)");
  static const LabelPair days = labels("Total days", u8"Всего дней");
  static const LabelPair grants = labels("Total grants (US$)", u8"Общие выплаты по грантам (долл. США)");
  static const LabelPair persons = labels("Number of persons", u8"Кол-во участников");
  static const PersonnelLayout first{
      Category::I, {name, birth, title, expertise, function, rate, days, grants}, 6, 7, 8, &Personnel::categoryIGrants};
  static const PersonnelLayout second{
      Category::II, {name, birth, title, function, rate, days, grants}, 5, 6, 7, &Personnel::categoryIIGrants};
  static const PersonnelLayout supporting{Category::Supporting,        {persons, function, rate, days, grants}, 3, 4, 5,
                                          &Personnel::supportingGrants};
  switch (category) {
    case Category::I: return first;
    case Category::II: return second;
    default: return supporting;
  }
}

bool hasFraction(float v) {
  return v - std::trunc(v) != 0;
}

struct TableRun {
  CheckContext& run;
  int table;
  SectionId section;
  const PersonnelLayout& layout;
  int minimumWorkload = 0;
  int managerMinimumWorkload = 0;

  float amount(int r, int c) { return readCellAmount(run, table, r, c); }
  Place cell(int r, int c) const { return {section, table, r, c}; }

  // Daily rates and grants are whole dollars.
  void integerCheck(int r, int c) {
    const float v = amount(r, c);
    if (!hasFraction(v)) return;
    raise(run, {.entry = Entry::NotWholeDollars,
                .at = cell(r, c),
                .mark = Mark::Highlight,
                .detail = " -->" + numberText7(v),
                .found = v});
  }

  // The finding quotes the row's identifying cell: the weapon expertise
  // reference (Category I), the name (Category II), the number of persons.
  void dailyRateCheck(int r, const std::string& rowText) {
    const float v = amount(r, layout.rateColumn);
    if (v >= 10 && v <= 70) return;
    raise(run, {.severity = run.state.project.partner == 0 ? Severity::Error : Severity::Warning,
                .entry = Entry::DailyRateOutOfRange,
                .at = cell(r, layout.rateColumn),
                .mark = Mark::Highlight,
                .detail = " -->" + rowText,
                .found = v});
  }

  // Items split at the first of "," ";" CR found; each must be a reference.
  // Returns the cell's text.
  std::string weaponExpertiseCheck(int r) {
    const std::string text = readCellText(run, table, r, 4);
    char separator = 0;
    for (const char s : {',', ';', '\r'})
      if (text.find(s) != std::string::npos) {
        separator = s;
        break;
      }
    const auto& codes = weaponExpertiseCodes();
    int items = 0, valid = 0;
    size_t start = 0;
    while (true) {
      const size_t end = separator ? text.find(separator, start) : std::string::npos;
      const std::string item = trimChars(
          std::string_view(text).substr(start, end == std::string::npos ? std::string::npos : end - start), " .");
      ++items;
      for (int i = 1; i <= weaponExpertiseCount; ++i)
        if (item == codes[i]) {
          ++valid;
          break;
        }
      if (end == std::string::npos) break;
      start = end + 1;
    }
    if (valid != items) raise(run, {.entry = Entry::InvalidWeaponExpertise, .at = cell(r, 4), .mark = Mark::Highlight});
    return text;
  }

  void daysCheck(int r, bool workloadBounds, float& daySum) {
    const int c = layout.daysColumn;
    const float v = amount(r, c);
    daySum = addSingle(daySum, v);
    const int most = run.state.project.workingDays;
    if (workloadBounds && (v < minimumWorkload || v > most))
      raise(run,
            {.severity = Severity::Warning,
             .entry = Entry::WorkloadOutOfRange,
             .at = cell(r, c),
             .mark = Mark::Highlight,
             .detail = "--->" + numberText7(v) + " (" + numberText15(minimumWorkload) + " -" + numberText15(most) + ")",
             .found = v});
    if (hasFraction(v))
      raise(run, {.entry = Entry::DaysNotWhole,
                  .at = cell(r, c),
                  .mark = Mark::Highlight,
                  .detail = "--->" + numberText7(v),
                  .found = v});
  }

  void productCheck(int r) {
    const float rate = amount(r, layout.rateColumn);
    const float days = amount(r, layout.daysColumn);
    const float grants = amount(r, layout.grantsColumn);
    const float product = toSingle(static_cast<double>(days) * rate);
    if (grants == product) return;
    const Language L = run.state.options.language;
    const bool russian = L == Language::Russian;
    raise(run,
          {.entry = Entry::GrantsCalculation,
           .at = cell(r, layout.grantsColumn),
           .mark = Mark::Highlight,
           .detail = comparisonSuffix7(grants, product),
           .expected = product,
           .found = grants,
           .basis = "= " + groupedNumber(days, russian) + phrase(L, Phrase::DaysTimes) + groupedNumber(rate, russian)});
  }

  // The Total row's figure against the recomputed sum; returns the figure.
  float totalCheck(int R, int c, float sum) {
    checkNumericCell(run, table, section, R, c);
    const float rounded = roundedTo2(sum);
    const float doc = amount(R, c);
    checkTotal(run, table, section, R, c, doc, rounded);
    return doc;
  }
};

// Whether every cell the first pass examines in the person rows is empty
// (also when there is no person row).
bool personRowsBlank(CheckContext& run, int table, int R, int width, Category category) {
  for (int r = 2; r <= R - 1; ++r)
    for (int c = 1; c <= width; ++c) {
      if (c == 3 && category != Category::Supporting) continue;
      if (!isEmptyCellText(readCellText(run, table, r, c))) return false;
    }
  return true;
}

// Sums of whole numbers that saturate instead of overflowing: the person
// counts and days come from cells and may be absurd.
void addEffort(int& total, double value) {
  total = roundToInt(static_cast<double>(total) + value);
}

// First pass over the person rows: names, filled cells, expertise
// references, daily rates. Returns the number of persons.
int firstPass(TableRun& t, int R, bool leftover) {
  CheckContext& run = t.run;
  const PersonnelLayout& layout = t.layout;
  const Category category = layout.category;
  const int width = static_cast<int>(layout.header.size());
  int persons = 0;
  for (int r = 2; r <= R - 1; ++r) {
    std::string rowText;
    for (int c = 1; c <= width; ++c) {
      if (c == 3 && category != Category::Supporting) continue;  // the scientific title is free text
      if (category == Category::I) {
        if (c == 1) {
          std::string name = trimChars(readCellText(run, t.table, r, 1), " ");
          if (name.size() > 3) ++run.state.personnel.categoryINamed;
          int isManager = 0;
          checkPersonName(run, t.table, t.section, r, name, isManager);
          if (isManager == 1) {
            const float days = t.amount(r, layout.daysColumn);
            if (days < t.managerMinimumWorkload)
              raise(run, {.entry = Entry::ManagerWorkloadLow,
                          .at = t.cell(r, layout.daysColumn),
                          .mark = Mark::Highlight,
                          .expected = t.managerMinimumWorkload,
                          .found = days});
          }
          ++persons;
        }
        recommendFilledCells(run, t.table, t.section, {{r, c}});
        if (c == 4) rowText = t.weaponExpertiseCheck(r);
      } else {
        recommendFilledCells(run, t.table, t.section, {{r, c}});
        if (c == 1) {
          rowText = readCellText(run, t.table, r, 1);
          if (category == Category::II) {
            std::string name = rowText;
            int isManager = 0;
            checkPersonName(run, t.table, t.section, r, name, isManager);
            ++persons;
          } else {
            persons = roundToInt(static_cast<double>(persons) + t.amount(r, 1));
          }
        }
      }
      if (c == layout.rateColumn) {
        t.integerCheck(r, c);
        if (!leftover) t.dailyRateCheck(r, rowText);
      }
    }
  }
  return persons;
}

// Second pass: numbers, workloads, sums and each row's grants.
void secondPass(TableRun& t, int R, float& daySum, float& grantSum) {
  const PersonnelLayout& layout = t.layout;
  std::vector<int> numericColumns = {layout.rateColumn, layout.daysColumn, layout.grantsColumn};
  if (layout.category == Category::Supporting) numericColumns.insert(numericColumns.begin(), 1);
  for (int r = 2; r <= R - 1; ++r) {
    for (const int c : numericColumns) {
      checkNumericCell(t.run, t.table, t.section, r, c);
      if (c == layout.daysColumn) {
        t.daysCheck(r, layout.category != Category::Supporting, daySum);
      } else if (c == layout.grantsColumn) {
        t.integerCheck(r, c);
        grantSum = addSingle(grantSum, t.amount(r, c));
      }
    }
    t.productCheck(r);
  }
}

// The schedule moves the bar by how far this got: see its personnel entries.
Reached checkPersonnel(CheckContext& run, int table, SectionId section, int expectedColumns, int occurrence,
                       Category category) {
  RunState& st = run.state;
  const PersonnelLayout& layout = layoutOf(category);
  TableRun t{run, table, section, layout};
  t.minimumWorkload = roundToInt(st.project.workingDays * static_cast<double>(0.1f));
  t.managerMinimumWorkload = roundToInt(st.project.workingDays * 0.5);

  int R = 0, C = 0;
  if (!openTable(run, table, section, 0, expectedColumns, ShapeRule::Columns, R, C)) return Reached::Fonts;
  if (checkFieldLabel(run, table, section, R, 1, totalLabel()) != 0) {
    wrongTableShape(run, table, section, true);
    return Reached::Shape;
  }
  const int width = static_cast<int>(layout.header.size());
  for (int c = 1; c <= width; ++c) checkFieldLabel(run, table, section, 1, c, layout.header[c - 1]);

  // A Category II or Supporting table whose person rows are wholly blank is
  // a leftover only to be deleted (LeftoverTable); in any other table an empty
  // daily rate is an invalid one.
  const bool leftover = category != Category::I && personRowsBlank(run, table, R, width, category);

  const int persons = firstPass(t, R, leftover);
  if (leftover) {
    raise(run, {.severity = Severity::Warning, .entry = Entry::LeftoverTable, .at = {section, table}});
    return Reached::Labels;
  }

  float daySum = 0, grantSum = 0;
  secondPass(t, R, daySum, grantSum);

  // The Total row: the document's figures, not the sums, go on.
  const float docDays = t.totalCheck(R, 2, daySum);
  Effort& summed = st.personnel.effort.summedOverII81;
  addEffort(summed.participants, persons);
  addEffort(summed.personDays, docDays);
  if (category == Category::I) {
    addEffort(summed.weaponScientists, persons);
    addEffort(summed.weaponScientistDays, docDays);
  }
  const float docGrants = t.totalCheck(R, 3, grantSum);
  GrantList& grants = st.personnel.*(layout.grants);
  // Tables past the list's end are checked and counted, but their grants
  // have no place to go.
  if (occurrence >= 1 && occurrence <= kListSize) grants.totals[occurrence] = docGrants;
  grants.cursor = 1;
  return Reached::End;
}

}  // namespace

Reached checkCategoryIPersonnel(CheckContext& run, const TableCall& call) {
  return checkPersonnel(run, call.table, call.section, call.columns, call.occurrence, Category::I);
}

Reached checkCategoryIIPersonnel(CheckContext& run, const TableCall& call) {
  return checkPersonnel(run, call.table, call.section, call.columns, call.occurrence, Category::II);
}

Reached checkSupportingPersonnel(CheckContext& run, const TableCall& call) {
  return checkPersonnel(run, call.table, call.section, call.columns, call.occurrence, Category::Supporting);
}

}  // namespace prodex
