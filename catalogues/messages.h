// The numbered bilingual texts of findings and results (cp1251), and a
// stable rule name for each.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace prodex {

// The catalogue's entries by number, named for what they say. 30, 31 and 63
// are unused.
enum class Entry : int {
  None = 0,                             // a finding worded without the catalogue
  MissingSectionHeader = 1,             // a section header is missing or changed
  CriticalErrorsInDocument = 2,         // closing line after missing headers: the run stops
  FileTooLarge = 3,                     // the file is larger than 700K
  CriticalErrorsInContents = 4,         // closing line after content errors: the run stops
  ProjectSummaryTooLong = 5,            // section I.9 is longer than 2 pages
  PartTwoTooLong = 6,                   // Part II is longer than 20 pages
  TableMissing = 7,                     // a required table is missing
  TableProblemsFatal = 8,               // closing line after missing tables: the run stops
  CisStatePlaceholder = 9,              // the form's placeholder for the country (searched for, not reported)
  CountryNotSpecified = 10,             // the intellectual property statement still holds the placeholder
  DurationOutOfRange = 11,              // the project duration is outside 6-36 (3-60) months
  SectionWithoutText = 12,              // a text section is empty
  InvalidTableFont = 13,                // a table cell uses a font that is not allowed
  TableFontCellText = 14,               // the cell-text part of the table font finding
  WrongLastRowTotal = 15,               // the TOTAL of the last row is wrong (technical schedule quarters)
  NoneInsteadOfTable = 16,              // a deleted table is not replaced by <None>
  FixedTextChanged = 17,                // a fixed statement of the form was changed
  WrongTableStructure = 18,             // a table has the wrong shape
  FieldNameChanged = 19,                // a fixed field name of a table is missing or changed
  EmptyCell = 20,                       // a table cell is empty
  NotBasedOnForm = 21,                  // the document is not based on the form: the run stops
  NotANumber = 22,                      // a cell must hold only a number
  WrongTotal = 23,                      // a TOTAL does not add up
  NoCategoryIPersonnel = 24,            // no Category I person is named
  InvalidTechnologyArea = 25,           // a technology area code is not valid
  InvalidWeaponExpertise = 26,          // a weapon expertise reference is not valid
  DailyRateOutOfRange = 27,             // a daily rate is outside $10-70
  NotWholeDollars = 28,                 // a daily rate, grant or cost is not a whole number
  OtherDirectCostsLow = 29,             // other direct costs are under 1% of the payments
  OverheadTooHigh = 32,                 // overhead is too high for its base
  DiffersFromSummaryCosts = 33,         // a figure differs from I.8 (financial information)
  InstitutionShortNameMissing = 34,     // II.8.1 gives no short name of an institution
  InstitutionNameMismatch = 35,         // an institution's short reference differs from II.8.1
  ParticipantInstitutionCount = 36,     // II.8.1 lists another number of institutions than I.3.2 has tables
  PaymentDiffersFromPersonnel = 37,     // a payment differs from the Total of its II.8.1 table
  ManagerRelative = 38,                 // a person may be a relative of the project manager
  FinancialSourceMismatch = 39,         // a financial source in II.9.2.1 differs from I.8.2
  FinancialSourceCount = 40,            // II.9.2.1 has another number of financial sources than I.8.2
  ParticipantTotalMismatch = 41,        // the participants of II.8.1 differ from I.7
  WeaponScientistCountMismatch = 42,    // the weapon scientists of II.8.1 differ from I.7
  TotalEffortMismatch = 43,             // the person*days of II.8.1 differ from I.7
  WeaponScientistEffortMismatch = 44,   // the weapon scientists' person*days of II.8.1 differ from I.7
  WrongQuarterNumber = 45,              // a quarter of the technical schedule is numbered wrongly
  ScheduleEffortMismatch = 46,          // the technical schedule's total effort differs from I.7
  DurationQuartersMismatch = 47,        // the project duration does not match the number of quarters
  WorkloadOutOfRange = 48,              // a person's days are outside the allowed workload
  SignatureAuthorityInPersonnel = 49,   // a person may be an institution's signature authority
  ManagerIsSignatureAuthority = 50,     // the project manager may be a signature authority
  ManagerWorkloadLow = 51,              // the project manager's days are under half the project's
  ResultReady = 52,                     // result message: no errors and no warnings
  ResultWarnings = 53,                  // result message: warnings only
  ResultErrors = 54,                    // result message: errors found
  SubManagerIsSignatureAuthority = 55,  // a sub-manager may be the signature authority
  DaysNotWhole = 56,                    // a number of days is not a whole number
  ContactMissing = 57,                  // no telephone, fax or e-mail is given
  CellMustBeEmpty = 58,                 // the amount requested needs no confirmation
  WrittenConfirmationMissing = 59,      // a financial source lacks its written confirmation
  NonFinancialDescriptionMissing = 60,  // a non-financial source lacks its description
  LeftoverTable = 61,                   // an empty table of the form must be replaced by <None>
  HeaderMisprint = 62,                  // a header matches only loosely: misprint or changed text
  SubtaskEffortCounted = 64,            // the schedule's total counts subtask effort
  GrantsCalculation = 65,               // Total grants is not daily rate times days
  TooManyTables = 66,                   // the document has more tables than the form
  ConfirmationYesNoMissing = 67,        // a non-financial source lacks its Yes/No confirmation
  TextInsteadOfTable = 68,              // text other than <None> stands in place of a table
  NonFinancialSourceMismatch = 69,      // a non-financial source in II.9.2.2 differs from I.8.2
  TotalAmountCalculation = 70,          // the estimated total of I.8.1 does not add up
  NonFinancialSourceCount = 71,         // II.9.2.2 has another number of sources than I.8.2
  TooManyKeywords = 72,                 // more than 10 key words
  LettersReminder = 73,                 // result message: the reminder of the collaborators' letters
  InstitutionCostsMismatch = 74,        // an institution's figure in 9.1 differs from its amounts in 9.1.1-9.1.6
  InstitutionRowsMismatch = 75,         // a detail table has another number of institutions than 9.1
  TaskEffortMissing = 76,               // a task of the schedule has no Person*days row
  TaskEffortCalculation = 77,           // a task's Person*days do not add up
  TaskEffortZero = 78,                  // a task's Person*days are zero
};

constexpr int number(Entry entry) {
  return static_cast<int>(entry);
}

// Every entry of the catalogue, in number order.
std::span<const Entry> catalogueEntries();

// Builds the catalogue; later calls do nothing. messageText builds it on
// first use too, so callers need not order start-up.
void loadMessageCatalogue();

// The entry's text in the given language (0 English, else Russian); "" for
// Entry::None and numbers without an entry.
const std::string& messageText(int language, Entry entry);

// The entry's rule as a short, stable kebab-case name ("daily-rate-range"),
// for machine-readable reports; "" for Entry::None and numbers without an
// entry.
std::string_view ruleName(Entry entry);

}  // namespace prodex
