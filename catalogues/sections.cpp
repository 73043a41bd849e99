/*
 * Holds the form's section titles in both languages. On first use it derives from them, in cp1251,
 * what header matching needs: each title without spaces, the text after its last dot, whether it
 * is numbered, a map of the numbered titles and a list of the rest for each language, and a
 * hierarchical number and bare name for each section. matchSectionHeader compares a document line
 * with these in an exact pass and, once part II has been seen, in a loose pass that looks for a
 * title's tail. The other functions look up titles, names and the fixed intellectual-property and
 * monitoring statements by language and id.
 */
#include "catalogues/sections.h"

#include <array>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "text/numbers.h"
#include "text/strings.h"
#include "text/cp1251.h"

namespace prodex {
namespace {

struct Titles {
  // Every array is indexed [language][id], English at 0, with ids 1 to kSectionCount; slot 0 stays
  // empty.
  std::array<std::array<std::string, kSectionCount + 1>, 2> title;
  std::array<std::array<std::string, kSectionCount + 1>, 2> compact;  // blanks removed
  std::array<std::array<std::string, kSectionCount + 1>, 2> tail;     // compact text after its last "."
  std::array<std::array<bool, kSectionCount + 1>, 2> numbered{};
  std::array<std::array<bool, kSectionCount + 1>, 2> hasDot{};
  std::array<Statements, 2> statements;
  // For the exact pass: numbered titles must equal the line, the others
  // need only occur in it.
  std::array<std::unordered_map<std::string, int>, 2> numberedIds;
  std::array<std::vector<int>, 2> unnumberedIds;
  std::array<size_t, 2> longestTitle{};  // compact length
  std::array<std::array<SectionName, kSectionCount + 1>, 2> names;
};

// Row k - 1 holds section id k, as the trailing numbers show, English before Russian.
const char8_t* const kTitles[kSectionCount][2] = {
    {u8"I. Summary Project Information", u8"I. Сводная Информация по Проекту"},                        // 1
    {u8"1. Project Title and Taxonomy", u8"1. Название проекта и классификация"},                      // 2
    {u8"2. Project Manager", u8"2. Руководитель проекта"},                                             // 3
    {u8"3. Participating Institutions", u8"3. Институты-Участники"},                                   // 4
    {u8"3.1. Leading Institution", u8"3.1. Головной Институт"},                                        // 5
    {u8"3.2. Other Participating Institutions", u8"3.2. Другие Институты-Участники"},                  // 6
    {u8"4. Foreign Collaborators/Partners", u8"4. Зарубежные Коллабораторы/Партнеры"},                 // 7
    {u8"4.1. Collaborators", u8"4.1. Коллабораторы"},                                                  // 8
    {u8"4.2. Partners", u8"4.2. Партнеры"},                                                            // 9
    {u8"5. Project Duration", u8"5. Продолжительность проекта"},                                       // 10
    {u8"6. Project Location and Equipment", u8"6. Место выполнения проекта и оборудование"},           // 11
    {u8"7. Total Project Effort", u8"7. Общие трудозатраты по проекту"},                               // 12
    {u8"8. Financial Information", u8"8. Финансовая информация"},                                      // 13
    {u8"8.1. Estimated Project Costs", u8"8.1. Сметная стоимость проекта"},                            // 14
    {u8"8.2. Funding Sources", u8"8.2. Источники финансирования"},                                     // 15
    {u8"9. Summary of the project", u8"9. Краткое описание проекта"},                                  // 16
    {u8"II. Detailed Project Information", u8"II. Подробная Информация по Проекту"},                   // 17
    {u8"1. Introduction and Overview", u8"1. Введение и обзор"},                                       // 18
    {u8"2. Expected Results and Their Application", u8"2. Ожидаемые результаты и их применение"},      // 19
    {u8"2.1. Sustainability Implementation Plan", u8"2.1. План перехода к устойчивому развитию"},      // 20
    {u8"2.1.1. Results to be promoted", u8"2.1.1. Коммерциализуемые результаты проекта"},              // 21
    {u8"2.1.2. Uniqueness of results", u8"2.1.2. Уникальность результатов проекта"},                   // 22
    {u8"2.1.3. Demand for results", u8"2.1.3. Наличие потенциального спроса на результаты проекта"},   // 23
    {u8"2.1.4. Expected income", u8"2.1.4. Ожидаемая прибыль"},                                        // 24
    {u8"2.1.5. IPR situation", u8"2.1.5. Права на интеллектуальную собственность"},                    // 25
    {u8"2.1.6. Additional developments", u8"2.1.6. Дополнительные разработки"},                        // 26
    {u8"2.1.7. Plan of implementation", u8"2.1.7. План перехода"},                                     // 27
    {u8"2.1.8. Additional licenses or permits", u8"2.1.8. Дополнительные лицензии или разрешения"},    // 28
    {u8"2.1.9. Business network", u8"2.1.9. Система бизнес-контактов"},                                // 29
    {u8"3. Meeting KELM Goals and Objectives", u8"3. Реализация целей и задач КЕЛМ"},                  // 30
    {u8"4. Scope of Activities", u8"4. Объем деятельности"},                                           // 31
    {u8"5. Role of Foreign Collaborators/Partners", u8"5. Роль зарубежных Коллабораторов/Партнеров"},  // 32
    {u8"6. Technical Approach and Methodology", u8"6. Технический подход и методология"},              // 33
    {u8"7. Technical Schedule", u8"7. Технический календарный план"},                                  // 34
    {u8"8. Personnel Commitments", u8"8. Участие персонала в проекте"},                                // 35
    {u8"8.1. Individual participants", u8"8.1. Индивидуальные участники"},                             // 36
    {u8"Leading Institution:", u8"Головной Институт:"},                                                // 37
    {u8"Category I (weapon scientific and technical personnel)",
     u8"Категория I («оружейные» ученые и специалисты)"},                                                          // 38
    {u8"Category II (other scientific and technical personnel)", u8"Категория II (другие ученые и специалисты)"},  // 39
    {u8"Supporting Personnel", u8"Вспомогательный персонал"},                                                      // 40
    {u8"8.2. Managerial responsibilities", u8"8.2. Организационная структура проекта"},                            // 41
    {u8"9. Financial Information", u8"9. Финансовая информация"},                                                  // 42
    {u8"9.1. Estimated Project Costs (US $)", u8"9.1. Сметная стоимость проекта (долл. США)"},                     // 43
    {u8"9.1.1. Payments to Individual Participants (US $)",
     u8"9.1.1. Выплаты индивидуальным участникам (долл. США)"},                        // 44
    {u8"9.1.2. Equipment", u8"9.1.2. Оборудование"},                                   // 45
    {u8"9.1.3. Materials", u8"9.1.3. Материалы"},                                      // 46
    {u8"9.1.4. Other Direct Costs", u8"9.1.4. Прочие прямые расходы"},                 // 47
    {u8"9.1.5. Travel costs (US $)", u8"9.1.5. Расходы на командировки (долл. США)"},  // 48
    {u8"9.1.6. Overhead (US $)", u8"9.1.6. Накладные расходы (долл. США)"},            // 49
    {u8"9.2. Funding Sources", u8"9.2. Источники финансирования"},                     // 50
    {u8"9.2.1. Financial Sources", u8"9.2.1. Финансовые источники"},                   // 51
    {u8"9.2.2. Non-Financial Sources", u8"9.2.2. Нефинансовые взносы"},                // 52
    {u8"9.2.3. Submitted for Funding to Program Beside the KELM",
     u8"9.2.3. Финансирование в рамках программ, не связанных с КЕЛМ"},                                  // 53
    {u8"10. Intellectual Property Statement", u8"10. Заявление об интеллектуальной собственности"},      // 54
    {u8"11. Monitoring and Auditing Statement", u8"11. Заявление о гарантиях по проверкам и ревизиям"},  // 55
    {u8"12. Supporting Information", u8"12. Дополнительная информация"},                                 // 56
};

std::string cp(const char8_t* utf8) {
  return utf8ToCp1251(reinterpret_cast<const char*>(utf8));
}

constexpr int kPartTwo = 17;                 // "II. Detailed Project Information"
constexpr int kIndividualParticipants = 36;  // "8.1. Individual participants", numbering the blocks after it
// Ids 37 to 40 have no number of their own and borrow that of id 36.
constexpr int kLastParticipantBlock = 40;    // "Supporting Personnel"

// The title's leading number ("3.2" of "3.2. Other ..."), its part's numeral
// for the part headers, "" for the blocks of II.8.1.
std::string_view leadingNumber(std::string_view title) {
  // Everything before the first ". " counts as the number only if it is made of digits, dots and
  // the letters I, V and X: "3.2. Other ..." gives "3.2", "I. Summary ..." gives "I", and
  // "Supporting Personnel" gives "".
  const size_t end = title.find(". ");
  if (end == std::string_view::npos) return {};
  const std::string_view n = title.substr(0, end);
  return n.find_first_not_of("0123456789.IVX") == std::string_view::npos ? n : std::string_view{};
}

void nameSections(Titles& t) {
  std::array<std::string, kSectionCount + 1> numbers;
  // Numbers come from the English titles only and serve both languages; ascending ids matter,
  // since id 36's "II.8.1" is set before ids 37 to 40 copy it.
  for (int id = 1; id <= kSectionCount; ++id) {
    const std::string_view own = leadingNumber(t.title[0][id]);
    const std::string part = id < kPartTwo ? "I" : "II";
    // Part headers keep just their numeral; the others get the part prefixed, so id 5's "3.1"
    // becomes "I.3.1" and id 44's "9.1.1" becomes "II.9.1.1".
    if (own == part)
      numbers[id] = part;
    else if (!own.empty())
      numbers[id] = part + "." + std::string(own);
    else if (id > kIndividualParticipants && id <= kLastParticipantBlock)
      numbers[id] = numbers[kIndividualParticipants];
  }
  for (int lang = 0; lang < 2; ++lang)
    for (int id = 1; id <= kSectionCount; ++id) {
      std::string_view title = t.title[lang][id];
      const std::string_view own = leadingNumber(title);
      // The number sits at the very start, so dropping it and the two characters ". " leaves the
      // bare name; id 37's trailing colon goes next, giving "Leading Institution" under II.8.1.
      if (!own.empty()) title.remove_prefix(own.size() + 2);
      if (!title.empty() && title.back() == ':') title.remove_suffix(1);
      t.names[lang][id] = SectionName{numbers[id], std::string(title)};
    }
}

Titles build() {
  Titles t;
  for (int lang = 0; lang < 2; ++lang) {
    for (int id = 1; id <= kSectionCount; ++id) {
      const std::string title = cp(kTitles[id - 1][lang]);
      // Only plain spaces are removed, the same way matchSectionHeader compacts the document line.
      const std::string compact = removeChars(title, " ");
      t.title[lang][id] = title;
      t.compact[lang][id] = compact;
      t.numbered[lang][id] = readNumber(compact) != 0;
      // The tail is what follows the last dot of the compact title:
      // "3.2.OtherParticipatingInstitutions" gives "OtherParticipatingInstitutions", and a title
      // with no dot gets an empty tail with hasDot false.
      const size_t dot = compact.rfind('.');
      t.hasDot[lang][id] = dot != std::string::npos;
      t.tail[lang][id] = dot == std::string::npos ? std::string() : compact.substr(dot + 1);
      if (compact.size() > t.longestTitle[lang]) t.longestTitle[lang] = compact.size();
      // emplace keeps the first id if two numbered titles ever compacted to the same text.
      if (t.numbered[lang][id])
        t.numberedIds[lang].emplace(compact, id);
      else
        t.unnumberedIds[lang].push_back(id);
    }
  }
  nameSections(t);
  // ipFirst and ipSecond are the fixed text on either side of whatever follows "the laws of";
  // ipSecond carries a CR between its two sentences.
  t.statements[0].ipFirst =
      cp(u8"The rights for intellectual property that are generated during the course of the project will be "
         u8"regulated by the laws of");
  t.statements[0].ipSecond =
      cp(u8"and by the procedures, which have been developed by the KELM.\r"
         u8"The general conditions on Intellectual Property Rights as described in the Model Project Agreement "
         u8"will be observed.");
  t.statements[0].monitoring =
      cp(u8"In accordance with Article VIII of the KELM Agreement, project recipients will give to the Center and "
         u8"to each Party which "
         u8"wholly or partly finances a project the right of access to carry out on-site monitoring and audit of "
         u8"all activities of the project. "
         u8"Project agreements will specify the portions of facilities, equipment, documentation, information, "
         u8"data systems, materials, "
         u8"supplies, personnel, and services which will concern the project and therefore will be made "
         u8"accessible for monitoring and "
         u8"audit. Project recipients shall have the right to protect those portions of facilities that are not "
         u8"related to the project.");
  t.statements[1].ipFirst =
      cp(u8"Права на интеллектуальную собственность, возникающую в процессе выполнения проекта, регулируются "
         u8"законами");
  t.statements[1].ipSecond =
      cp(u8"и процедурами, разработанными в КЕЛМ.\r"
         u8"Общие условия, касающиеся прав на интеллектуальную собственность, изложенные в типовом Соглашении по "
         u8"проекту, будут соблюдены.");
  t.statements[1].monitoring =
      cp(u8"В соответствии со Статьей VIII Соглашения об учреждении КЕЛМ исполнители проекта предоставят Центру и "
         u8"каждой из финансирующих полностью или частично данный проект Сторон право доступа для осуществления на "
         u8"месте осуществления проекта проверки и ревизии всей деятельности по проекту. В соглашении по проекту будут "
         u8"определены участки объектов, оборудование, документация, информация, системы данных, поставки, персонал и "
         u8"услуги, имеющие отношение к проекту и таким образом доступные для проверки и ревизии. Исполнители "
         u8"проектов имеют право на защиту тех участков объекта, которые не относятся к проекту.");
  return t;
}

const Titles& titles() {
  // Built once on first use; every accessor below reads this one instance.
  static const Titles t = build();
  return t;
}

}  // namespace

std::span<const SectionId> allSections() {
  static const std::array<SectionId, kSectionCount> ids = [] {
    std::array<SectionId, kSectionCount> a{};
    // SectionId values run from 1 to kSectionCount, matching the title tables' ids.
    for (int i = 0; i < kSectionCount; ++i) a[static_cast<size_t>(i)] = SectionId{i + 1};
    return a;
  }();
  return ids;
}

const std::string& sectionTitle(Language language, SectionId id) {
  static const std::string kEmpty;
  const int k = number(id);
  // Ids outside 1 to kSectionCount, 0 included, give the empty string.
  if (k < 1 || k > kSectionCount) return kEmpty;
  return titles().title[languageIndex(language)][k];
}

const SectionName& sectionName(Language language, SectionId id) {
  static const SectionName kNone;
  const int k = number(id);
  // Likewise, ids out of range get a default SectionName.
  if (k < 1 || k > kSectionCount) return kNone;
  return titles().names[languageIndex(language)][k];
}

const Statements& fixedStatements(Language formLanguage) {
  return titles().statements[languageIndex(formLanguage)];
}

HeaderMatch matchSectionHeader(Language formLanguage, const std::string& line, bool partTwoSeen,
                               const PerSection<int>& headerFound) {
  const Titles& t = titles();
  const size_t lang = languageIndex(formLanguage);
  // The blanks are space, tab, cp1251's no-break space 0xA0, CR and LF; the line loses all of them
  // so it compares with the compact titles.
  static constexpr std::string_view kBlanks(" \t\xA0\r\n", 5);
  const std::string s = removeChars(line, kBlanks);
  const auto n = static_cast<long>(s.size());

  // First match in id order: the one numbered title the line may equal, or
  // an earlier unnumbered title it contains.
  int exact = 0;
  // Only a numbered title equal to the whole compact line counts here.
  if (const auto it = t.numberedIds[lang].find(s); it != t.numberedIds[lang].end()) exact = it->second;
  // Unnumbered ids are stored ascending, so the scan stops once it passes the exact match. An
  // unnumbered title with a lower id that occurs in the line wins over the exact match. With no
  // exact match, the first unnumbered title by id that occurs in the line is taken.
  for (int id : t.unnumberedIds[lang]) {
    if (exact != 0 && id > exact) break;
    // The size test skips titles longer than the line before the substring search.
    if (t.compact[lang][id].size() <= s.size() && contains(s, t.compact[lang][id])) return {SectionId{id}};
  }
  if (exact != 0) return {SectionId{exact}};
  // Before part II's header has been seen, only the exact pass applies.
  if (!partTwoSeen) return {};
  // The loose pass looks only at titles less than 7 characters shorter than
  // the line: a line far longer than every title is no header.
  if (n - static_cast<long>(t.longestTitle[lang]) >= 7) return {};

  // Titles are tried in id order, and the first one close enough in length decides whether the
  // pass can go on.
  for (int id = 1; id <= kSectionCount; ++id) {
    const std::string& h = t.compact[lang][id];
    // Titles the line exceeds by 7 or more characters are skipped: a 30-character line skips
    // titles of 23 characters or fewer.
    if (n - static_cast<long>(h.size()) >= 7) continue;
    const std::string& tail = t.tail[lang][id];
    // A candidate without a dot, or with a tail under 10 characters such as "Partners" of 4.2,
    // ends the whole loose pass with no match, not just that title.
    if (!t.hasDot[lang][id] || tail.size() < 10) return {};
    // Only the tail must occur in the line, so a header whose number differs or is missing still
    // matches.
    if (!contains(s, tail)) continue;
    // A section whose headerFound count is 1 is not matched loosely, and the pass stops without
    // trying later titles.
    if (headerFound[SectionId{id}] == 1) return {};
    // Only this return sets the second field, telling the caller that the match came from the
    // loose pass.
    return {SectionId{id}, true};
  }
  // No title within 7 characters of the line's length had its tail in the line.
  return {};
}

}  // namespace prodex
