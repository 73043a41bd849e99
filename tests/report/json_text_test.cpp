// JSON text of prodex-check: valid UTF-8 whatever the bytes, and a file
// name's bytes recoverable from it.
#include "report/json_text.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "text/cp1251.h"

namespace prodex {
namespace {

// Turns pairs of hex digits into bytes, so "41" gives byte 65. A trailing odd digit is dropped by
// the i + 1 < size bound, and std::stoi throws on a pair that is not hex.
std::string fromHex(const std::string& hex) {
  std::string bytes;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  return bytes;
}

TEST(JsonText, StringLiterals) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"plain", "\"plain\""},
      {"a \"q\" \\ b", "\"a \\\"q\\\" \\\\ b\""},
      {"l1\nl2\r\t", "\"l1\\nl2\\r\\t\""},
      {std::string("nul\0x\x1f\x7f", 7), "\"nul\\u0000x\\u001f\\u007f\""},
      {"Заявка №1", "\"Заявка №1\""},
      {"\xF0\x9F\x98\x80", "\"\xF0\x9F\x98\x80\""},                                  // above the BMP
      {"Za\xFFvka", "\"Za\xEF\xBF\xBDvka\""},                                        // stray byte
      {"\xC3", "\"\xEF\xBF\xBD\""},                                                  // cut short at the end
      {"\xC0\xAF", "\"\xEF\xBF\xBD\xEF\xBF\xBD\""},                                  // overlong '/'
      {"\xED\xA0\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},                  // a surrogate
      {"\xF4\x90\x80\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},  // above U+10FFFF
      {"\xE9t\xE9.doc", "\"\xEF\xBF\xBDt\xEF\xBF\xBD.doc\""},                        // Latin-1
  };
  // Each case checks the exact literal and also runs isUtf8 on the output, so both the escaping
  // and the validity of the result are tested.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(jsonString(c.in), c.out);
    EXPECT_TRUE(isUtf8(jsonString(c.in)));
  }
}

// Every byte value alone and in pairs gives valid UTF-8.
TEST(JsonText, AnyBytesGiveUtf8) {
  // Tries all 65,536 leading pairs, each followed by a sequence cut short at the end, so every
  // byte is tried alone, in pairs and before a broken tail.
  for (int a = 0; a < 256; ++a)
    for (int b = 0; b < 256; ++b) {
      const std::string in{static_cast<char>(a), static_cast<char>(b), '\xE2', '\x82'};
      // ASSERT stops at the first failing pair instead of reporting thousands of failures.
      ASSERT_TRUE(isUtf8(jsonString(in))) << a << " " << b;
    }
}

TEST(JsonText, PathMembersCarryTheBytesWhenNotUtf8) {
  // A path that is valid UTF-8 yields only the named member, with no hex member.
  EXPECT_EQ(jsonPathMembers("path", "/tmp/Заявка.doc"), "\"path\":\"/tmp/Заявка.doc\"");
  const std::string odd = "/tmp/\xC7\xE0\xFF\xE2\xEA\xE0.doc";  // cp1251 bytes
  // For bytes that are not UTF-8, each bad byte is replaced in the readable member. A second
  // member, the name plus _hex, carries every byte in lowercase hex, and fromHex then shows those
  // bytes come back unchanged.
  const std::string members = jsonPathMembers("copy", odd);
  EXPECT_EQ(members,
            "\"copy\":\"/tmp/\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD.doc\","
            "\"copy_hex\":\"2f746d702fc7e0ffe2eae02e646f63\"");
  EXPECT_EQ(fromHex("2f746d702fc7e0ffe2eae02e646f63"), odd);
  EXPECT_TRUE(isUtf8(members));
}

// Each finding field as a script reads it: unknown places are null, the
// texts UTF-8, the rule by its stable name.
TEST(JsonText, Findings) {
  // rate fills every place, font only page and line, and table only expected, found and basis, so
  // across the cases each member appears both set and null. The rule name comes from the entry
  // where one is set; font has no entry and keeps its own rule string.
  Finding rate;
  rate.entry = Entry::DailyRateOutOfRange;
  rate.section = SectionId::CategoryIPersonnel;
  rate.text = "Invalid <Daily rate> in: \"I.7\"";
  rate.table = 12;
  rate.row = 3;
  rate.column = 4;
  rate.cellText = "75";
  rate.found = 75;
  rate.caption = "Table II.8.1, institution 2 (CRI), Category I";
  rate.institution = 2;
  rate.institutionName = "CRI";
  rate.category = PersonnelCategory::CategoryI;
  rate.occurrence = 2;
  Finding font;
  font.severity = Severity::Bare;
  font.rule = "line-font";
  font.text = utf8ToCp1251("Недопустимый шрифт: <Arial>");
  font.page = 2;
  font.line = 40;
  Finding table;
  table.severity = Severity::Warning;
  table.entry = Entry::OverheadTooHigh;
  table.section = SectionId::SummaryFinancialInformation;
  table.table = 9;
  table.expected = 1.5;
  table.found = 2;
  table.basis = utf8ToCp1251("= 1% от выплат");
  // text and basis given as cp1251 bytes come out as UTF-8, and the section is written as an
  // object of its printed number and its title in the finding's language.
  Finding emptyCell;
  emptyCell.entry = Entry::EmptyCell;
  emptyCell.section = SectionId::SummaryFinancialInformation;
  emptyCell.table = 9;
  emptyCell.row = 2;
  emptyCell.column = 1;
  const struct {
    const Finding& finding;
    Language language;
    std::string json;
  } cases[] = {
      {rate, Language::English,
       R"({"rule":"daily-rate-range","entry":27,"severity":"error","section":{"number":"II.8.1","title":)"
       R"j("Category I (weapon scientific and technical personnel)"},"text":"Invalid <Daily rate> in: \"I.7\"",)j"
       R"("table":12,"caption":"Table II.8.1, institution 2 (CRI), Category I","institution":2,)"
       R"("institution_name":"CRI","category":"category-i","occurrence":2,)"
       R"("row":3,"column":4,"cell_text":"75","page":null,"line":null,"expected":null,"found":75,"basis":null})"},
      {font, Language::Russian,
       R"({"rule":"line-font","entry":null,"severity":"note","section":null,"text":"Недопустимый шрифт: <Arial>",)"
       R"("table":null,"caption":null,"institution":null,"institution_name":null,"category":null,"occurrence":null,)"
       R"("row":null,"column":null,"cell_text":null,"page":2,"line":40,"expected":null,"found":null,"basis":null})"},
      {table, Language::Russian,
       R"({"rule":"overhead-share","entry":32,"severity":"warning","section":{"number":"I.8","title":)"
       R"("Финансовая информация"},"text":"","table":9,"caption":null,"institution":null,"institution_name":null,)"
       R"("category":null,"occurrence":null,"row":null,"column":null,"cell_text":null,)"
       R"("page":null,"line":null,"expected":1.5,"found":2,"basis":"= 1% от выплат"})"},
      // A cell read as empty is a cell with an empty text, not an unknown one.
      {emptyCell, Language::English,
       R"({"rule":"empty-cell","entry":20,"severity":"error","section":{"number":"I.8","title":)"
       R"("Financial Information"},"text":"","table":9,"caption":null,"institution":null,"institution_name":null,)"
       R"("category":null,"occurrence":null,"row":2,"column":1,"cell_text":"",)"
       R"("page":null,"line":null,"expected":null,"found":null,"basis":null})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    EXPECT_EQ(findingJson(c.finding, c.language), c.json);
  }
}

// Numbers as JSON has them, whatever the locale says of decimal commas.
TEST(JsonText, NumbersIgnoreTheLocale) {
  // Copies the locale name, because the string setlocale returns may be overwritten by the next
  // call.
  const std::string before = std::setlocale(LC_ALL, nullptr);
  // Tries a locale with a decimal comma. If neither exists, the checks still run under the current
  // locale, and only afterwards is the test reported as skipped.
  const bool comma = std::setlocale(LC_ALL, "de_DE.UTF-8") || std::setlocale(LC_ALL, "ru_RU.UTF-8");
  const struct {
    double value;
    const char* json;
  } cases[] = {{75, "75"},      {1.5, "1.5"},  {0.1, "0.1"},      {-12345.25, "-12345.25"},
               {1e21, "1e+21"}, {NAN, "null"}, {INFINITY, "null"}};
  // NaN and infinity have no JSON form and become null; 1e21 takes the exponent form.
  for (const auto& c : cases) EXPECT_EQ(jsonNumber(c.value), c.json) << c.json;
  // Restores the locale before any skip, so later tests in the same process run under the original
  // one.
  std::setlocale(LC_ALL, before.c_str());
  if (!comma) GTEST_SKIP() << "no German or Russian locale to try the numbers under";
}

// docs/prodex-check.schema.json through tools/check_json_lines.py: what
// the code writes passes, and a missing, misspelled or mistyped member does
// not.
class JsonSchema : public ::testing::Test {
 protected:
  // The checker's exit status on these lines.
  int check(const std::string& lines, bool quiet = false) {
    // The temporary file is named by process id, so test processes run side by side do not write
    // the same file.
    const auto file = std::filesystem::temp_directory_path() / ("prodex-json-" + std::to_string(::getpid()) + ".txt");
    std::ofstream(file, std::ios::binary) << lines;
    // Each path is quoted for the shell with single quotes. quiet sends the checker's standard
    // output to /dev/null, so the many refusals below do not fill the log.
    const std::string command = std::string("'") + PRODEX_JSON_CHECKER + "' '" + PRODEX_JSON_SCHEMA + "' '" +
                                file.string() + "'" + (quiet ? " >/dev/null" : "");
    const int status = std::system(command.c_str());
    std::filesystem::remove(file);
    // std::system returns a wait status, and a checker that did not exit normally gives -1, which
    // no test expects.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  std::string written() {
    // The vector is static and kept across calls; each call assigns the same members again, so
    // every call produces the same lines.
    static std::vector<Finding> findings(2);
    findings[0].entry = Entry::EmptyCell;
    findings[0].section = SectionId::ProjectTitle;
    findings[0].table = 2;
    findings[0].row = 1;
    findings[0].column = 2;
    findings[1].severity = Severity::Warning;
    findings[1].entry = Entry::OverheadTooHigh;
    findings[1].expected = 15;
    findings[1].found = 17.5;
    FileReport errors;
    // A path whose bytes are not UTF-8, so its line must carry path_hex, which the next test looks
    // for.
    errors.path = "/tmp/\xC7\xE0.doc";
    errors.verdict = FileVerdict::Errors;
    errors.errors = errors.warnings = 1;
    errors.copyPath = "/tmp/\xC7\xE0_error.doc";
    errors.copySaved = true;
    errors.findings = findings;
    FileReport unsaved;
    unsaved.path = "b.doc";
    unsaved.verdict = FileVerdict::Ready;
    unsaved.copyPath = "b_ready.doc";
    unsaved.copyError = "the disk is full; nothing was written";
    unsaved.markDue = true;
    unsaved.markError = "write-protected";
    unsaved.seconds = 1.25;
    // missing sets no verdict and keeps the default, which the summary below counts as not
    // validated; its line has null errors, warnings and copy, and the reason no such file.
    FileReport missing;
    missing.path = "c.doc";
    missing.reason = "no such file";
    FileReport copy;
    copy.path = "c_ready.doc";
    copy.verdict = FileVerdict::Skipped;
    copy.reason = "skipped";
    BatchSummary summary;
    // The counts give one file for each of four verdicts, adding up to the four files, with exit
    // status 2. One refusal case changes a count, to show that the schema checks the sum.
    summary.files = 4;
    summary.exitStatus = 2;
    summary.counts[static_cast<int>(FileVerdict::Errors)] = 1;
    summary.counts[static_cast<int>(FileVerdict::Ready)] = 1;
    summary.counts[static_cast<int>(FileVerdict::NotValidated)] = 1;
    summary.counts[static_cast<int>(FileVerdict::Skipped)] = 1;
    return fileJson(errors) + "\n" + fileJson(unsaved) + "\n" + fileJson(missing) + "\n" + fileJson(copy) + "\n" +
           summaryJson(summary) + "\n";
  }
};

TEST_F(JsonSchema, AcceptsWhatIsWritten) {
  const std::string lines = written();
  // path_hex holds the bytes of errors.path, in the form fromHex decoded for the longer path
  // above.
  EXPECT_NE(lines.find("\"path_hex\":\"2f746d702fc7e02e646f63\""), std::string::npos) << lines;
  EXPECT_EQ(check(lines), 0) << lines;
}

TEST_F(JsonSchema, RefusesWhatIsNot) {
  const std::string good = written();
  const struct {
    const char* what;
    std::string from, to;
  } cases[] = {
      {"a misspelled member", "\"warnings\":1", "\"warnigns\":1"},
      {"a member missing", "\"copy_saved\":true,", ""},
      {"a member of a finding missing", "\"cell_text\":null,", ""},
      {"a member too many in a finding", "\"found\":17.5", "\"found\":17.5,\"cost\":1"},
      {"a count as a string", "\"errors\":1,", "\"errors\":\"1\","},
      {"a number as a string", "\"found\":17.5", "\"found\":\"17.5\""},
      {"a verdict unknown", "\"verdict\":\"errors\"", "\"verdict\":\"not ready\""},
      {"a rule not in kebab case", "\"rule\":\"empty-cell\"", "\"rule\":\"EmptyCell\""},
      {"a position of 0", "\"table\":2,", "\"table\":0,"},
      {"a section without its title", "{\"number\":\"I.1\",\"title\":\"Project Title and Taxonomy\"}",
       "{\"number\":\"I.1\"}"},
      {"a section by its internal number", "{\"number\":\"I.1\",", "{\"number\":2,"},
      {"a category unknown", "\"category\":null", "\"category\":\"category-iii\""},
      {"a copy for a file not validated", "\"reason\":\"no such file\",\"errors\":null,\"warnings\":null,\"copy\":null",
       "\"reason\":\"no such file\",\"errors\":null,\"warnings\":null,\"copy\":\"c_ready.doc\""},
      {"no reason for a file not validated", "\"reason\":\"no such file\"", "\"reason\":null"},
      {"a summary that miscounts", "\"ready\":1,", "\"ready\":2,"},
      {"a summary of another format", "\"format\":1", "\"format\":2"},
      {"no summary", good.substr(good.rfind("{\"kind\":\"summary\"")), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case changes only the first place where its text appears. The assert makes sure that
    // text is there, so no case can pass on unchanged, valid input.
    const size_t at = good.find(c.from);
    ASSERT_NE(at, std::string::npos) << c.from;
    std::string bad = good;
    bad.replace(at, c.from.size(), c.to);
    // The checker must exit with exactly 1, so another nonzero status, such as one from a checker
    // that could not run, does not count as a refusal.
    EXPECT_EQ(check(bad, true), 1) << bad;
  }
}

}  // namespace
}  // namespace prodex
