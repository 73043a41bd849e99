// The 56 section headers of the form, its two fixed statements, and the
// matching of a document line against the headers.
#pragma once

#include <array>
#include <span>
#include <string>

#include "catalogues/language.h"

namespace prodex {

inline constexpr int kSectionCount = 56;

// The form's sections by id, in document order. Parts I and II both have
// financial information, estimated costs and funding sources; Part I's are
// the Summary ones.
enum class SectionId : int {
  None = 0,
  SummaryProjectInformation = 1,
  ProjectTitle = 2,
  ProjectManager = 3,
  ParticipatingInstitutions = 4,
  LeadingInstitution = 5,
  OtherInstitutions = 6,
  ForeignCollaboratorsPartners = 7,
  Collaborators = 8,
  Partners = 9,
  ProjectDuration = 10,
  ProjectLocation = 11,
  TotalProjectEffort = 12,
  SummaryFinancialInformation = 13,
  SummaryEstimatedCosts = 14,
  SummaryFundingSources = 15,
  ProjectSummary = 16,
  DetailedProjectInformation = 17,
  Introduction = 18,
  ExpectedResults = 19,
  SustainabilityPlan = 20,
  ResultsToBePromoted = 21,
  UniquenessOfResults = 22,
  DemandForResults = 23,
  ExpectedIncome = 24,
  IprSituation = 25,
  AdditionalDevelopments = 26,
  ImplementationPlan = 27,
  LicensesOrPermits = 28,
  BusinessNetwork = 29,
  MeetingGoals = 30,
  ScopeOfActivities = 31,
  RoleOfCollaborators = 32,
  TechnicalApproach = 33,
  TechnicalSchedule = 34,
  PersonnelCommitments = 35,
  IndividualParticipants = 36,
  LeadingInstitutionPersonnel = 37,
  CategoryIPersonnel = 38,
  CategoryIIPersonnel = 39,
  SupportingPersonnel = 40,
  ManagerialResponsibilities = 41,
  FinancialInformation = 42,
  EstimatedCosts = 43,
  Payments = 44,
  Equipment = 45,
  Materials = 46,
  OtherDirectCosts = 47,
  TravelCosts = 48,
  Overhead = 49,
  FundingSources = 50,
  FinancialSources = 51,
  NonFinancialSources = 52,
  OtherFunding = 53,
  IntellectualProperty = 54,
  MonitoringAndAuditing = 55,
  SupportingInformation = 56,
};

constexpr int number(SectionId id) {
  return static_cast<int>(id);
}

// The ids 1 to 56 in order.
std::span<const SectionId> allSections();

// One value per section id; element 0 (SectionId::None) is unused.
template <class T>
struct PerSection {
  std::array<T, kSectionCount + 1> values{};
  T& operator[](SectionId id) { return values[static_cast<size_t>(number(id))]; }
  const T& operator[](SectionId id) const { return values[static_cast<size_t>(number(id))]; }
};

// Title of a section in a language; "" for ids
// outside 1..56.
const std::string& sectionTitle(Language language, SectionId id);

// A section as the form numbers it: the full number with its part ("I.3.2",
// "II.9.1.6", "II" for the part's own header; the four blocks of II.8.1,
// which have no number of their own, take "II.8.1") and the title without
// the number or a closing colon ("Other Participating Institutions"), in a
// language (cp1251). Both "" for ids outside 1..56.
struct SectionName {
  std::string number;
  std::string title;
};
const SectionName& sectionName(Language language, SectionId id);

struct Statements {
  std::string ipFirst;     // intellectual property, before the country
  std::string ipSecond;    // intellectual property, after the country (holds a CR)
  std::string monitoring;  // monitoring and auditing, whole
};
const Statements& fixedStatements(Language formLanguage);

struct HeaderMatch {
  SectionId id = SectionId::None;
  bool loose = false;  // only the tail of its title matched: a misprint or a changed header
};

// The header a document line (untrimmed, cp1251) is, if any. The loose pass
// runs only once Part II was seen and never takes a header found before.
HeaderMatch matchSectionHeader(Language formLanguage, const std::string& line, bool partTwoSeen,
                               const PerSection<int>& headerFound);

}  // namespace prodex
