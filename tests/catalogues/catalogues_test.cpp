/*
 * Checks the program's fixed catalogues: the technology-area listings and codes, the
 * weapon-expertise codes and explanations, the message entries and their rule names, the section
 * names, the phrases and the front ends' words. The catalogue texts are compared in cp1251 bytes;
 * Russian expectations are written as UTF-8 literals passed through cp. Sizes and substrings pin
 * exact byte layouts, such as tabs and \r\n line ends. The last test reads a separate reference
 * file and counts the lookups, so that the catalogues and the reference match in both directions.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string_view>
#include <tuple>

#include "catalogues/front_end_words.h"
#include "catalogues/messages.h"
#include "catalogues/phrases.h"
#include "catalogues/sections.h"
#include "catalogues/technology_areas.h"
#include "catalogues/weapon_expertise.h"
#include "tests/fixtures/sample_proposal.h"
#include "text/cp1251.h"

namespace prodex::test {

// The sizes are byte counts of the cp1251 text. The first line is 13 letters plus \r\n, which
// makes 15 bytes, and the 54 bytes after it begin the first indented entry.
TEST(TechnologyAreas, ListingsHaveTheirExactSizeAndShape) {
  const std::string& en = technologyAreaListing(Language::English);
  const std::string& ru = technologyAreaListing(Language::Russian);
  EXPECT_EQ(en.size(), 4433u);
  EXPECT_EQ(ru.size(), 5122u);
  EXPECT_EQ(en.substr(0, 15), "Biotechnology\r\n");
  EXPECT_EQ(ru.substr(0, 15), cp(u8"Биотехнологии\r\n"));
  EXPECT_EQ(en.substr(15, 54), "\tCytology, Genetics and Molecular Biology\tBIO-CGM\r\n\tBi");
  EXPECT_EQ(en.substr(en.size() - 9), "SAT-OTH\r\n");
  EXPECT_EQ(ru.substr(ru.size() - 9), "SAT-OTH\r\n");
}

// Index 0 of the code table is empty and the codes run from 1 to technologyAreaCount. Entry 22 is
// spelled ARG-OTH as in the English listing, while the Russian listing spells AGR-OTH.
TEST(TechnologyAreas, AgricultureOtherIsSpelledDifferentlyPerListing) {
  const auto& codes = technologyAreaCodes();
  EXPECT_EQ(codes[0], "");
  EXPECT_EQ(codes[1], "BIO-CGM");
  EXPECT_EQ(codes[22], "ARG-OTH");
  EXPECT_EQ(codes[124], "SAT-OTH");
  EXPECT_NE(technologyAreaListing(Language::English).find("\tOther\t\t\t\t\tARG-OTH\r\n"), std::string::npos);
  EXPECT_EQ(technologyAreaListing(Language::English).find("AGR-OTH"), std::string::npos);
  EXPECT_NE(technologyAreaListing(Language::Russian).find("AGR-OTH"), std::string::npos);
  EXPECT_EQ(technologyAreaListing(Language::Russian).find("ARG-OTH"), std::string::npos);
  // The bound is inclusive, so the code table has technologyAreaCount + 1 entries. Each code has 7
  // characters with a hyphen at index 3, like BIO-CGM.
  for (int i = 1; i <= technologyAreaCount; ++i) {
    ASSERT_EQ(codes[i].size(), 7u) << i;
    EXPECT_EQ(codes[i][3], '-') << i;
  }
}

// As with the technology areas, index 0 is an empty code. Index 11 holds a Russian token, so the
// code list mixes both languages' tokens.
TEST(WeaponExpertise, TokensAndExplanations) {
  const auto& codes = weaponExpertiseCodes();
  EXPECT_EQ(codes[0], "");
  EXPECT_EQ(codes[1], "1");
  EXPECT_EQ(codes[6], "Other");
  EXPECT_EQ(codes[11], cp(u8"прочие"));
  EXPECT_EQ(weaponExpertiseExplanation(Language::English).size(), 521u);
  EXPECT_EQ(weaponExpertiseExplanation(Language::Russian).size(), 544u);
  EXPECT_EQ(weaponExpertiseExplanation(Language::English).substr(0, 5), "\tThe ");
  EXPECT_NE(weaponExpertiseExplanation(Language::English).find("\r\n\t\t5.\tOther.\r\n\r\n\t"), std::string::npos);
  EXPECT_EQ(
      weaponExpertiseExplanation(Language::Russian).substr(weaponExpertiseExplanation(Language::Russian).size() - 12),
      cp(u8"должности.\r\n"));
}

// Each expected text is UTF-8 and is converted by cp before it is compared with the catalogue's
// bytes.
TEST(MessageCatalogue, EntriesAreByteExactInBothLanguages) {
  struct Case {
    Entry k;
    Language language;
    const char* utf8;
  };
  const Case cases[] = {
      {Entry::MissingSectionHeader, Language::English,
       "MISSING OR CHANGED SECTION HEADER (See \"Instruction for proposal preparation\", part B.1, ref.9) : "},
      {Entry::MissingSectionHeader, Language::Russian,
       "ОТСУТСТВУЕТ ИЛИ ИЗМЕНЕН ЗАГОЛОВОК РАЗДЕЛА (См. \"Инструкция по подготовке предложений\", часть В.1, ссылка 9) "
       ": "},
      {Entry::FileTooLarge, Language::English, "File Size is greater, then 700K available!"},
      {Entry::OverheadTooHigh, Language::Russian,
       "Накладные расходы необоснованно велики (малы) (См. \"Инструкция по подготовке предложений\", часть С.2, раздел "
       " II, пункт 9.1.6) в: "},
      {Entry::FinancialSourceCount, Language::Russian,
       "Количество <Иных источников финансирования> в II.9.2.1 не соответствует таблице I.8.2 (См. \"Инструкция по "
       "подготовке предложений\", ссылка 13)"},
      {Entry::ResultErrors, Language::English,
       "ERRORS found! Edit your original file and then check it using this program once again. Errors and warnings are "
       "stored at the beginning of\r\n"},
      {Entry::LettersReminder, Language::English,
       ". Don't forget to accompany it with letters from all collaborators mentioned in the item I.4"},
      {Entry::TaskEffortZero, Language::Russian, "Значение Трудозатрат не может быть нулевым в : "},
  };
  // On failure the entry's number is printed, because Entry values print as no name.
  for (const Case& c : cases) EXPECT_EQ(messageText(c.language, c.k), cp(c.utf8)) << "entry " << number(c.k);
  // Numbers 0, 30, 31, 63, 79 and -1 have no text in either language; the loop below requires a
  // text for each of 1 to 78 apart from the three gaps, which makes 75 entries.
  for (int unused : {0, 30, 31, 63, 79, -1}) {
    EXPECT_EQ(messageText(Language::English, Entry{unused}), "") << unused;
    EXPECT_EQ(messageText(Language::Russian, Entry{unused}), "") << unused;
  }
  for (int k = 1; k <= 78; ++k) {
    if (k == 30 || k == 31 || k == 63) continue;
    EXPECT_FALSE(messageText(Language::English, Entry{k}).empty()) << k;
    EXPECT_FALSE(messageText(Language::Russian, Entry{k}).empty()) << k;
  }
}

// catalogueEntries must give the 75 entries in rising number order, each with a unique rule name
// made of lowercase letters, digits and single hyphens, with no hyphen at either end.
TEST(MessageCatalogue, EveryEntryHasItsOwnKebabCaseRuleName) {
  std::set<std::string_view> names;
  int previous = 0;
  for (const Entry e : catalogueEntries()) {
    SCOPED_TRACE(number(e));
    // A strictly rising number rules out repeats and disorder in one check.
    EXPECT_GT(number(e), previous);  // in number order, each once
    previous = number(e);
    EXPECT_FALSE(messageText(Language::English, e).empty());
    const std::string_view name = ruleName(e);
    ASSERT_FALSE(name.empty());
    EXPECT_TRUE(names.insert(name).second) << name;
    EXPECT_NE(name.front(), '-');
    EXPECT_NE(name.back(), '-');
    EXPECT_EQ(name.find("--"), std::string_view::npos) << name;
    for (const char c : name) EXPECT_TRUE((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-') << name;
  }
  EXPECT_EQ(names.size(), 75u);
  EXPECT_EQ(ruleName(Entry::DailyRateOutOfRange), "daily-rate-range");
  EXPECT_EQ(ruleName(Entry::MissingSectionHeader), "missing-section-header");
  // The numbers that have no entry also have no rule name.
  for (int none : {0, 30, 31, 63, 79}) EXPECT_EQ(ruleName(Entry{none}), "") << none;
}

// Each section by the form's number and its title without it, in both
// languages: part headers, numbered sections, and the blocks of II.8.1 that
// take its number.
TEST(SectionNames, NumberAndTitleInBothLanguages) {
  // The Russian title is kept as char8_t so that it goes through cp like the other Russian
  // expectations.
  struct Case {
    SectionId id;
    const char* number;
    const char* english;
    const char8_t* russian;
  };
  // Several blocks share the number II.8.1 but keep their own titles. SectionId{57}, like None,
  // must yield an empty number and title.
  const Case cases[] = {
      {SectionId::SummaryProjectInformation, "I", "Summary Project Information", u8"Сводная Информация по Проекту"},
      {SectionId::ProjectTitle, "I.1", "Project Title and Taxonomy", u8"Название проекта и классификация"},
      {SectionId::OtherInstitutions, "I.3.2", "Other Participating Institutions", u8"Другие Институты-Участники"},
      {SectionId::ProjectSummary, "I.9", "Summary of the project", u8"Краткое описание проекта"},
      {SectionId::DetailedProjectInformation, "II", "Detailed Project Information",
       u8"Подробная Информация по Проекту"},
      {SectionId::IprSituation, "II.2.1.5", "IPR situation", u8"Права на интеллектуальную собственность"},
      {SectionId::LeadingInstitutionPersonnel, "II.8.1", "Leading Institution", u8"Головной Институт"},
      {SectionId::CategoryIPersonnel, "II.8.1", "Category I (weapon scientific and technical personnel)",
       u8"Категория I («оружейные» ученые и специалисты)"},
      {SectionId::SupportingPersonnel, "II.8.1", "Supporting Personnel", u8"Вспомогательный персонал"},
      {SectionId::ManagerialResponsibilities, "II.8.2", "Managerial responsibilities",
       u8"Организационная структура проекта"},
      {SectionId::Overhead, "II.9.1.6", "Overhead (US $)", u8"Накладные расходы (долл. США)"},
      {SectionId::SupportingInformation, "II.12", "Supporting Information", u8"Дополнительная информация"},
      {SectionId::None, "", "", u8""},
      {SectionId{57}, "", "", u8""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(number(c.id));
    EXPECT_EQ(sectionName(Language::English, c.id).number, c.number);
    EXPECT_EQ(sectionName(Language::Russian, c.id).number, c.number);
    EXPECT_EQ(sectionName(Language::English, c.id).title, c.english);
    EXPECT_EQ(sectionName(Language::Russian, c.id).title, cp(c.russian));
  }
  // Every listed section needs an English number and a Russian title.
  for (const SectionId id : allSections()) {
    EXPECT_NE(sectionName(Language::English, id).number, "") << number(id);
    EXPECT_NE(sectionName(Language::Russian, id).title, "") << number(id);
  }
}

// Each phrase is written in both languages, and no letter of it was lost on
// the way to cp1251 (a letter the code page lacks becomes '?').
TEST(Phrases, EachHasBothLanguagesInTheCodePage) {
  // The English form of a phrase must be pure ASCII and the Russian form must contain at least one
  // byte of 0x80 or more. Neither may contain '?', so a phrase with a real question mark would
  // fail here.
  for (int i = 0; i < kPhraseCount; ++i) {
    SCOPED_TRACE(i);
    const std::string& en = phrase(Language::English, Phrase{i});
    const std::string& ru = phrase(Language::Russian, Phrase{i});
    EXPECT_FALSE(en.empty());
    EXPECT_EQ(en.find('?'), std::string::npos) << en;
    EXPECT_EQ(ru.find('?'), std::string::npos) << cp1251ToUtf8(ru);
    EXPECT_TRUE(std::all_of(en.begin(), en.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) << en;
    EXPECT_TRUE(std::any_of(ru.begin(), ru.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; }))
        << cp1251ToUtf8(ru);
  }
  // The numero sign is a character that cp1251 holds, so the caption keeps it as a single
  // character.
  EXPECT_EQ(phrase(Language::Russian, Phrase::CaptionNumber), cp(u8" № "));
  EXPECT_EQ(phrase(Language::English, Phrase::FontLabel), "Not valid font: <");
}

// The front ends' words by their names in the catalogue.
const struct {
  // The rows come from front_end_words.def in the order it lists them. The test below indexes this
  // array by the Words value, so it relies on that order matching the enum.
  Words words;
  const char* name;
} kWordsNames[] = {
#define PRODEX_WORDS(name, english, russian) {Words::name, #name},
#include "catalogues/front_end_words.def"
#undef PRODEX_WORDS
};

// Each of the front ends' words is written in both languages, in UTF-8 that
// Windows-1251 can hold as it is (a letter the code page lacks would come
// back as '?').
TEST(FrontEndWords, EachHasBothLanguagesWritableInTheCodePage) {
  for (int i = 0; i < kWordsCount; ++i) {
    SCOPED_TRACE(kWordsNames[i].name);
    for (Language language : {Language::English, Language::Russian}) {
      // A round trip through cp1251 that gives back the same UTF-8 proves that every character of
      // the word exists in the code page.
      const std::string text(words(language, Words{i}));
      EXPECT_FALSE(text.empty());
      EXPECT_EQ(cp1251ToUtf8(utf8ToCp1251(text)), text);
    }
    // The two languages must differ, so a word left untranslated is caught.
    EXPECT_NE(words(Language::English, Words{i}), words(Language::Russian, Words{i}));
  }
}

// Every text and code the catalogues hold, byte for byte, against a
// reference kept apart from them (tests/catalogues/catalogue_texts.txt): the
// form's own texts as the organisation publishes them. The program's own
// words are not there: a copy of them would only restate the tables. The
// in-memory sample builds its headers from the catalogue, so a slip in a
// title would pass every run; only this reference notices it.
TEST(CatalogueTexts, EqualTheReferenceByteForByte) {
  // The path is fixed at build time. Binary mode keeps \r bytes as they are, so line ends in the
  // file do not change the texts.
  std::ifstream in(PRODEX_CATALOGUE_TEXTS, std::ios::binary);
  ASSERT_TRUE(in) << PRODEX_CATALOGUE_TEXTS;
  // (kind, number or name, language) -> text in UTF-8; language -1 for the
  // codes.
  std::map<std::tuple<std::string, std::string, int>, std::string> reference;
  std::string line;
  // Each line reads kind, id, an optional language, then the text in quotes. Empty lines and lines
  // starting with # are skipped, and n counts every line so that failures name the real line.
  for (int n = 1; std::getline(in, line); ++n) {
    if (line.empty() || line[0] == '#') continue;
    SCOPED_TRACE("line " + std::to_string(n) + ": " + line);
    // The text runs from the first quote to the last, so it may contain quotes of its own.
    const size_t open = line.find('"'), close = line.rfind('"');
    ASSERT_TRUE(open != std::string::npos && close > open);
    std::istringstream head(line.substr(0, open));
    std::string kind, id, language;
    ASSERT_TRUE(head >> kind >> id);
    // The language may be missing; the codes have none, and they get language -1 below.
    head >> language;
    std::string utf8;
    for (size_t i = open + 1; i < close; ++i) {
      if (line[i] != '\\') {
        utf8 += line[i];
        continue;
      }
      const char e = line[++i];
      ASSERT_TRUE(e == 'r' || e == 'n' || e == 't' || e == '\\') << e;
      utf8 += e == 'r' ? '\r' : e == 'n' ? '\n' : e == 't' ? '\t' : '\\';
    }
    const std::string bytes = utf8ToCp1251(utf8);
    ASSERT_EQ(cp1251ToUtf8(bytes), utf8);  // nothing lost on the way to cp1251
    // The lookups find an entry only if languageIndex gives 0 for English and 1 for Russian.
    const int lang = language == "en" ? 0 : language == "ru" ? 1 : -1;
    // A key given twice stops the test, so no reference text can silently replace another.
    ASSERT_TRUE(reference.emplace(std::tuple{kind, id, lang}, utf8).second) << "twice";
  }

  // Each lookup that is found adds one. With unique keys, reaching reference.size() means that no
  // reference line went unused.
  size_t compared = 0;
  // The engine's texts are compared in cp1251.
  const auto expect = [&](const std::string& kind, int number, int language, const std::string& actual) {
    const std::string id = std::to_string(number);
    const auto it = reference.find({kind, id, language});
    if (it == reference.end()) {
      ADD_FAILURE() << kind << " " << id << " (" << language << ") is not in the reference";
      return;
    }
    ++compared;
    EXPECT_EQ(actual, utf8ToCp1251(it->second))
        << kind << " " << id << " (" << language << ")\n  catalogue: " << cp1251ToUtf8(actual)
        << "\n  reference: " << it->second;
  };
  for (const Entry e : catalogueEntries())
    for (Language language : {Language::English, Language::Russian})
      expect("message", number(e), static_cast<int>(languageIndex(language)), messageText(language, e));
  for (const SectionId id : allSections())
    for (Language language : {Language::English, Language::Russian})
      expect("section", number(id), static_cast<int>(languageIndex(language)), sectionTitle(language, id));
  // The codes are compared from index 1, skipping the empty code at index 0.
  for (int i = 1; i <= technologyAreaCount; ++i) expect("technology-area", i, -1, technologyAreaCodes()[i]);
  for (int i = 1; i <= weaponExpertiseCount; ++i) expect("weapon-expertise", i, -1, weaponExpertiseCodes()[i]);
  // Nothing in the reference that the catalogues lack.
  EXPECT_EQ(compared, reference.size());
}

}  // namespace prodex::test
