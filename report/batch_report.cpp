/*
 * Turns the per-file results of one batch into a report, either a self-contained HTML page or an
 * RFC 4180 CSV table. htmlReport builds the page top to bottom: counts from the summary, a table
 * with one row per file, an SVG chart fed by rulesFailingMost, then each file's findings through
 * findingsHtml. Text from findings arrives in CP1251 and is converted to UTF-8 before escaping;
 * any other text is treated as UTF-8 and passed through html, which sanitises it first. csvReport
 * writes one record per finding, or one per file that has none, and guards fields against
 * spreadsheet formulas. The escaping, verdict and findings-table helpers are also exported for
 * reuse elsewhere.
 */
#include "report/batch_report.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>

#include "catalogues/front_end_words.h"
#include "catalogues/messages.h"
#include "engine/finding_place.h"
#include "text/cp1251.h"

namespace prodex {
namespace {

namespace fs = std::filesystem;

// Copies the catalogue word into a std::string so it can be joined with + into the markup.
std::string say(Language language, Words w) {
  return std::string(words(language, w));
}

}  // namespace

// Works byte by byte on the sanitised text: each escaped character is ASCII, and bytes of a
// multi-byte UTF-8 sequence are all 0x80 or above, so they are passed through untouched.
std::string html(const std::string& utf8) {
  std::string out;
  for (char c : validUtf8(utf8)) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      // Line breaks become spaces so a value never spreads over several lines inside a cell or an
      // attribute.
      case '\r':
      case '\n': out += ' '; break;
      default: out += c;
    }
  }
  return out;
}

namespace {

// Finding texts are stored in CP1251; converting to UTF-8 first is what lets html's UTF-8 check
// accept Cyrillic instead of replacing it.
std::string htmlOf1251(const std::string& cp1251) {
  return html(cp1251ToUtf8(cp1251));
}

// A finding with no rule of its own falls back to the name of its catalogue entry, so the table,
// chart and CSV all group it under the same label.
std::string ruleOf(const Finding& f) {
  return f.rule.empty() ? std::string(ruleName(f.entry)) : f.rule;
}

}  // namespace

std::string verdictText(Language language, FileVerdict v) {
  switch (v) {
    case FileVerdict::Ready: return say(language, Words::VerdictReady);
    case FileVerdict::ReadyWithWarnings: return say(language, Words::VerdictReadyWithWarnings);
    case FileVerdict::Errors: return say(language, Words::VerdictErrors);
    case FileVerdict::NotValidated: return say(language, Words::VerdictNotValidated);
    case FileVerdict::Skipped: return say(language, Words::VerdictSkipped);
  }
  // Reached only if v holds a value outside the listed enumerators; the result is then an empty
  // string.
  return {};
}

// Spaces become hyphens so a verdict name of several words forms a single CSS class token,
// matching selectors such as .badge.ready-with-warnings in kReportStyle.
std::string verdictClass(FileVerdict v) {
  std::string name = verdictName(v);
  std::replace(name.begin(), name.end(), ' ', '-');
  return name;
}

std::string severityText(Language language, Severity s) {
  switch (s) {
    case Severity::Error: return say(language, Words::SeverityError);
    case Severity::Warning: return say(language, Words::SeverityWarning);
    case Severity::Bare: return say(language, Words::SeverityNote);
  }
  return {};
}

namespace {

std::string fileNameOf(const std::string& path) {
  // Only '/' counts as a separator; with none, the whole path is the name.
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A relative URL from the report's folder to a file: each byte that is not
// plain in a path is percent-encoded, so any name survives.
std::string linkTo(const std::string& path, const std::string& reportPath) {
  std::error_code ec;
  // Both paths are made absolute and normalised first so lexically_relative compares like with
  // like.
  const fs::path target = fs::absolute(path, ec).lexically_normal();
  const fs::path from = fs::absolute(reportPath, ec).lexically_normal().parent_path();
  fs::path rel = target.lexically_relative(from);
  std::string text = rel.empty() ? target.string() : rel.string();
  std::string url = rel.empty() ? "file://" : "";
  static const char* hex = "0123456789ABCDEF";
  for (unsigned char c : text) {
    // Only letters, digits and / - _ . ~ pass as they are; every other byte, including spaces and
    // each byte of a UTF-8 sequence, becomes %XX, so "a b.pdf" yields "a%20b.pdf".
    if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
      url += static_cast<char>(c);
    } else {
      url += '%';
      url += hex[c >> 4];
      url += hex[c & 15];
    }
  }
  return url;
}

// Where a finding points, in the report's words: the table in the form's
// terms, the cell and what it held, or the page and line.
std::string placeHtml(const FindingPlace& p) {
  std::string out;
  // Only the parts that are present are joined with ", ", so a finding with just a page and a line
  // shows as "3, 12".
  for (const std::string* part : {&p.caption, &p.institution, &p.row, &p.column, &p.page, &p.line})
    if (!part->empty()) out += (out.empty() ? "" : ", ") + htmlOf1251(*part);
  // The cell's content goes in its own div under the place, not into the comma list.
  if (!p.cell.empty()) out += "<div class=\"cell\">" + htmlOf1251(p.cell) + "</div>";
  return out;
}

std::string sectionHtml(const FindingPlace& p) {
  // With no section number, the section title is left out as well.
  if (p.section.empty()) return {};
  return "<span class=\"secno\">" + htmlOf1251(p.section) + "</span> " + htmlOf1251(p.sectionTitle);
}

std::string comparisonHtml(Language language, const Finding& f) {
  std::string out;
  // Found and expected are each optional; a <br> is put between them only when both are shown.
  if (f.found) out += say(language, Words::ValueFound) + "<b>" + jsonNumber(*f.found) + "</b>";
  if (f.expected) {
    if (!out.empty()) out += "<br>";
    out += say(language, Words::ValueExpected) + "<b>" + jsonNumber(*f.expected) + "</b>";
  }
  if (!f.basis.empty()) out += " <span class=\"basis\">" + htmlOf1251(f.basis) + "</span>";
  return out;
}

}  // namespace

// The page's one style sheet, inlined by htmlReport because the page's Content-Security-Policy
// allows inline styles only; its class names match the ones verdictClass and severityName produce.
const char* const kReportStyle = R"(
:root{--ink:#1d2430;--muted:#5b6472;--line:#d9dee6;--bg:#f5f7fa;--ready:#1e7d3a;--warn:#a05a00;--err:#b3261e;--gray:#6b7280}
*{box-sizing:border-box}
body{margin:0;background:var(--bg);color:var(--ink);font:14px/1.45 system-ui,"Segoe UI",Roboto,"DejaVu Sans","Liberation Sans",Arial,sans-serif}
main{max-width:1100px;margin:0 auto;padding:28px 32px 40px;background:#fff;min-height:100vh}
h1{font-size:24px;margin:0 0 2px}
.sub{color:var(--muted);margin:0 0 20px}
h2{font-size:18px;margin:30px 0 10px;padding-bottom:4px;border-bottom:2px solid var(--line)}
h3{font-size:15px;margin:22px 0 6px;overflow-wrap:break-word}
.counts{display:flex;flex-wrap:wrap;gap:10px;list-style:none;padding:0;margin:0 0 8px}
.counts li{flex:1 1 120px;border:1px solid var(--line);border-left-width:6px;border-radius:6px;padding:8px 12px}
.counts .n{display:block;font-size:26px;font-weight:700;line-height:1.1}
.counts .l{color:var(--muted);font-size:13px}
.counts .all{border-left-color:var(--ink)}.counts .ready{border-left-color:var(--ready)}
.counts .ready-with-warnings{border-left-color:var(--warn)}.counts .errors{border-left-color:var(--err)}
.counts .not-validated{border-left-color:var(--gray)}.counts .skipped{border-left-color:var(--line)}
.verdict-line{font-size:15px;margin:10px 0 0}
table{width:100%;border-collapse:collapse;margin:6px 0 10px}
th,td{text-align:left;vertical-align:top;padding:6px 8px;border-bottom:1px solid var(--line)}
th{background:#eef1f5;font-size:12px;text-transform:uppercase;letter-spacing:.03em;color:#3a4350}
td.num,th.num{text-align:right;font-variant-numeric:tabular-nums;white-space:nowrap}
td.file,td.copy{overflow-wrap:break-word;word-break:normal}
.badge{display:inline-block;padding:1px 8px;border-radius:10px;font-size:12px;font-weight:600;color:#fff;white-space:nowrap;-webkit-print-color-adjust:exact;print-color-adjust:exact}
.badge.ready{background:var(--ready)}.badge.ready-with-warnings{background:var(--warn)}.badge.errors{background:var(--err)}
.badge.not-validated{background:var(--gray)}
.badge.error{background:var(--err)}.badge.warning{background:var(--warn)}
.badge.skipped,.badge.note{background:#fff;color:var(--muted);border:1px solid var(--muted);padding:0 7px}
tr.note td{color:var(--muted)}
.rule{display:block;color:var(--muted);font:12px ui-monospace,"DejaVu Sans Mono",monospace;margin-top:2px}
.cell{color:var(--muted);font-size:12px;margin-top:2px;overflow-wrap:anywhere}
.basis{color:var(--muted);font-size:12px;white-space:nowrap}
.secno{font-weight:600}
.reason{color:var(--muted)}
.meta{color:var(--muted);margin:0 0 6px}
.chart svg{max-width:100%;height:auto}
.none{color:var(--muted);font-style:italic}
footer{margin-top:30px;color:var(--muted);font-size:12px;border-top:1px solid var(--line);padding-top:8px}
a{color:#1a56a8}
@page{size:A4;margin:14mm 12mm}
@media print{
 body{background:#fff;font-size:9.5pt}
 main{max-width:none;padding:0;min-height:0}
 h2{break-after:avoid}h3{break-after:avoid}
 tr,.counts li,.chart,section.file{break-inside:avoid}
 thead{display:table-header-group}
 a{color:inherit;text-decoration:none}
 th,.counts li{-webkit-print-color-adjust:exact;print-color-adjust:exact}
}
)";

namespace {

// The chart of the rules failing in most files: one bar per rule, its
// length the number of files, drawn as plain SVG.
std::string chartSvg(Language language, const std::vector<RuleCount>& rules, int fileCount) {
  // At most twelve bars; rules arrive sorted most-files-first, so these are the twelve largest.
  const size_t shown = std::min<size_t>(rules.size(), 12);
  const int labelWidth = 250, barArea = 480, rowHeight = 26, top = 8;
  const int height = top + static_cast<int>(shown) * rowHeight + 8;
  // rules[0] has the highest file count because of the sort, so it sets the full bar length; the
  // floor of 1 keeps the division below from being by zero.
  const int most = std::max(1, shown ? rules[0].files : 1);
  std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" role=\"img\" viewBox=\"0 0 " +
                    std::to_string(labelWidth + barArea + 120) + " " + std::to_string(height) + "\" width=\"" +
                    std::to_string(labelWidth + barArea + 120) + "\" height=\"" + std::to_string(height) +
                    "\" font-family=\"system-ui,'DejaVu Sans',Arial,sans-serif\" font-size=\"13\">";
  svg += "<title>" + say(language, Words::RulesFailingMost) + "</title>";
  for (size_t i = 0; i < shown; ++i) {
    const RuleCount& r = rules[i];
    const int y = top + static_cast<int>(i) * rowHeight;
    // Bar length is proportional to the top rule: with most = 10, a rule failing in 3 files gets 3
    // * 480 / 10 = 144 units. The floor of 3 keeps a small count visible.
    const int width = std::max(3, r.files * barArea / most);
    svg += "<g class=\"bar\" data-rule=\"" + html(r.rule) + "\" data-files=\"" + std::to_string(r.files) + "\">";
    svg += "<text x=\"" + std::to_string(labelWidth - 8) + "\" y=\"" + std::to_string(y + 17) +
           "\" text-anchor=\"end\" fill=\"#1d2430\">" + html(r.rule) + "</text>";
    svg += "<rect x=\"" + std::to_string(labelWidth) + "\" y=\"" + std::to_string(y + 4) + "\" width=\"" +
           std::to_string(width) + "\" height=\"18\" rx=\"3\" fill=\"" + (r.error ? "#b3261e" : "#a05a00") + "\"/>";
    // The count label is set 6 units past the bar's end and reads as files failing over all files
    // in the batch.
    svg += "<text x=\"" + std::to_string(labelWidth + width + 6) + "\" y=\"" + std::to_string(y + 17) +
           "\" fill=\"#5b6472\">" + std::to_string(r.files) + " / " + std::to_string(fileCount) + "</text>";
    svg += "</g>";
  }
  return svg + "</svg>";
}

}  // namespace

std::optional<ReportKind> reportKindOf(const std::string& path) {
  const std::string name = fileNameOf(path);
  const size_t dot = name.find_last_of('.');
  // A name with no dot, or whose only dot is the first character such as ".html", has no extension
  // and yields no kind.
  if (dot == std::string::npos || dot == 0) return std::nullopt;
  std::string ext = name.substr(dot + 1);
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (ext == "html" || ext == "htm") return ReportKind::Html;
  if (ext == "csv") return ReportKind::Csv;
  return std::nullopt;
}

std::vector<RuleCount> rulesFailingMost(const std::vector<FileReport>& files) {
  std::map<std::string, RuleCount> byRule;
  for (const FileReport& file : files) {
    // One entry per rule per file, so a rule with several findings in the same file still counts
    // that file once.
    std::map<std::string, bool> inFile;  // rule: an error among its findings here
    for (const Finding& f : file.findings) {
      // Notes are skipped and never reach the chart.
      if (f.severity == Severity::Bare) continue;
      // Once a rule has one error in a file, it stays flagged as an error there.
      inFile[ruleOf(f)] |= f.severity == Severity::Error;
    }
    for (const auto& [rule, error] : inFile) {
      RuleCount& c = byRule[rule];
      c.rule = rule;
      ++c.files;
      // A rule is marked as an error across the batch as soon as any one file has an error for it;
      // for example, warnings in file A and an error in file B give files = 2, error = true.
      c.error |= error;
    }
  }
  std::vector<RuleCount> out;
  // byRule is a std::map, so out starts in rule-name order; the stable sort below keeps that order
  // among ties, which is where the final name order comes from.
  for (auto& [rule, c] : byRule) out.push_back(c);
  // Most files first; of as many, the rules with errors before those with
  // warnings only, then by name.
  std::stable_sort(out.begin(), out.end(), [](const RuleCount& a, const RuleCount& b) {
    if (a.files != b.files) return a.files > b.files;
    return a.error && !b.error;
  });
  return out;
}

std::string findingsTableHtml(const std::vector<Finding>& findings, Language language) {
  const Language L = language;
  std::string o;
  o += "<table class=\"findings\">\n<thead><tr><th>" + say(L, Words::HeadSeverity) + "</th><th>" +
       say(L, Words::HeadSection) + "</th><th>" + say(L, Words::HeadWhere) + "</th><th>" + say(L, Words::HeadFinding) +
       "</th><th>" + say(L, Words::HeadFoundExpected) + "</th></tr></thead>\n<tbody>\n";
  for (const Finding& x : findings) {
    const std::string sev = severityName(x.severity);
    // placeOf turns the finding into the separate place strings, still in CP1251, that sectionHtml
    // and placeHtml convert.
    const FindingPlace place = placeOf(L, x);
    // The row class and the badge class both come from severityName, so CSS rules such as tr.note
    // dim the whole row.
    o += "<tr class=\"" + sev + "\"><td><span class=\"badge " + sev + "\">" + severityText(L, x.severity) +
         "</span></td><td>" + sectionHtml(place) + "</td><td>" + placeHtml(place) + "</td><td>" + htmlOf1251(x.text) +
         "<span class=\"rule\">" + html(ruleOf(x)) + "</span></td><td>" + comparisonHtml(L, x) + "</td></tr>\n";
  }
  return o + "</tbody>\n</table>\n";
}

std::string findingsHtml(const std::vector<Finding>& findings, Language language) {
  if (findings.empty()) return "<p class=\"none\">" + say(language, Words::NoFindings) + "</p>\n";
  return findingsTableHtml(findings, language);
}

std::string htmlReport(const std::vector<FileReport>& files, const BatchSummary& summary, Language language,
                       const std::string& reportPath) {
  const Language L = language;
  // summary.counts is indexed by each verdict's integer value.
  const auto count = [&](FileVerdict v) { return summary.counts[static_cast<int>(v)]; };
  std::string o = "<!DOCTYPE html>\n<html lang=\"" + std::string(L == Language::Russian ? "ru" : "en") +
                  "\">\n<head>\n<meta charset=\"utf-8\">\n";
  o += "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n";
  // Nothing from outside, not even by mistake: the page lives in a mail or on a disk.
  o += "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; style-src 'unsafe-inline'; "
       "img-src data:\">\n";
  o += "<title>" + say(L, Words::ReportTitle) + "</title>\n";
  o += "<style>" + std::string(kReportStyle) + "</style>\n</head>\n<body>\n<main>\n";
  o += "<h1>" + say(L, Words::ReportTitle) + "</h1>\n";
  o += "<p class=\"sub\">" + say(L, Words::ReportIntro) + "</p>\n";

  // Files that may be sent are those ready with or without warnings.
  const int ready = count(FileVerdict::Ready) + count(FileVerdict::ReadyWithWarnings);
  o += "<ul class=\"counts\" id=\"counts\">\n";
  const struct {
    const char* cls;
    int n;
    Words label;
  } counts[] = {
      {"all", summary.files, Words::CountFiles},
      {"ready", count(FileVerdict::Ready), Words::CountReady},
      {"ready-with-warnings", count(FileVerdict::ReadyWithWarnings), Words::CountReadyWithWarnings},
      {"errors", count(FileVerdict::Errors), Words::CountErrors},
      {"not-validated", count(FileVerdict::NotValidated), Words::CountNotValidated},
      {"skipped", count(FileVerdict::Skipped), Words::CountSkipped},
  };
  for (const auto& c : counts)
    o += "<li class=\"" + std::string(c.cls) + "\"><span class=\"n\" id=\"count-" + c.cls + "\">" +
         std::to_string(c.n) + "</span><span class=\"l\">" + say(L, c.label) + "</span></li>\n";
  o += "</ul>\n<p class=\"verdict-line\">" + say(L, Words::MayBeSent) + "<b>" + std::to_string(ready) + "</b>" +
       say(L, Words::MayBeSentOf) + std::to_string(summary.files) + "." + "</p>\n";

  // The files, one row each, in the order given.
  o += "<h2>" + say(L, Words::FilesHeading) + "</h2>\n<table id=\"files\">\n<thead><tr><th class=\"num\">#</th><th>" +
       say(L, Words::HeadFile) + "</th><th>" + say(L, Words::HeadVerdict) + "</th><th class=\"num\">" +
       say(L, Words::HeadErrors) + "</th><th class=\"num\">" + say(L, Words::HeadWarnings) + "</th><th>" +
       say(L, Words::HeadMarkedCopy) + "</th></tr></thead>\n<tbody>\n";
  for (size_t i = 0; i < files.size(); ++i) {
    const FileReport& f = files[i];
    const std::string n = std::to_string(i + 1);
    // For files that were not validated, the error and warning cells show a dash and the copy cell
    // shows the reason instead of a link.
    const bool checked = validated(f.verdict);
    // The row number n doubles as the anchor: it links to the section with id file-n written
    // further down.
    o += "<tr class=\"" + verdictClass(f.verdict) + "\" data-verdict=\"" + verdictName(f.verdict) +
         "\"><td class=\"num\">" + n + "</td><td class=\"file\"><a href=\"#file-" + n + "\">" + html(f.path) +
         "</a></td>";
    o += "<td class=\"verdict\"><span class=\"badge " + verdictClass(f.verdict) + "\">" + verdictText(L, f.verdict) +
         "</span></td>";
    o += "<td class=\"num errors\">" + (checked ? std::to_string(f.errors) : std::string("–")) + "</td>";
    o += "<td class=\"num warnings\">" + (checked ? std::to_string(f.warnings) : std::string("–")) + "</td>";
    o += "<td class=\"copy\">";
    // Three cases: the copy was saved and gets a link relative to the report's folder; the copy
    // was not saved and the reason is given; or the file was never validated and its own reason is
    // shown.
    if (checked && f.copySaved)
      o += "<a href=\"" + html(linkTo(f.copyPath, reportPath)) + "\">" + html(fileNameOf(f.copyPath)) + "</a>";
    else if (checked)
      o += "<span class=\"reason\">" + say(L, Words::CopyNotSavedBecause) + html(f.copyError) + "</span>";
    else
      o += "<span class=\"reason\">" + html(f.reason) + "</span>";
    o += "</td></tr>\n";
  }
  o += "</tbody>\n</table>\n";

  const std::vector<RuleCount> rules = rulesFailingMost(files);
  // When no file has an error or a warning, the chart heading and the chart are both left out.
  if (!rules.empty()) {
    o += "<h2>" + say(L, Words::RulesFailingMost) + "</h2>\n";
    o += "<p class=\"meta\">" + say(L, Words::ChartLegend) + "</p>\n<div class=\"chart\" id=\"chart\">" +
         chartSvg(L, rules, summary.files) + "</div>\n";
  }

  // Each file's findings with their places.
  o += "<h2>" + say(L, Words::FindingsByFile) + "</h2>\n";
  for (size_t i = 0; i < files.size(); ++i) {
    const FileReport& f = files[i];
    const std::string n = std::to_string(i + 1);
    o += "<section class=\"file\" id=\"file-" + n + "\">\n<h3>" + n + ". " + html(f.path) + " <span class=\"badge " +
         verdictClass(f.verdict) + "\">" + verdictText(L, f.verdict) + "</span></h3>\n";
    // A file that was not validated gets only its reason and no findings table.
    if (!validated(f.verdict)) {
      o += "<p class=\"reason\">" + html(f.reason) + "</p>\n</section>\n";
      continue;
    }
    o += "<p class=\"meta\">" + say(L, Words::ErrorCount) + std::to_string(f.errors) + say(L, Words::WarningCount) +
         std::to_string(f.warnings);
    // The mark line: not asked; due and saved; or due but not saved, with the reason. When the
    // mark was asked for but not due, nothing is added.
    if (!f.markAsked)
      o += say(L, Words::MarkNotAsked);
    else if (f.markDue && f.markSaved)
      o += say(L, Words::MarkSaved);
    else if (f.markDue)
      o += say(L, Words::MarkNotSavedBecause) + html(f.markError);
    o += "</p>\n";
    o += findingsHtml(f.findings, L) + "</section>\n";
  }
  o += "<footer>" + say(L, Words::ExitStatus) + std::to_string(summary.exitStatus) + ". " +
       say(L, Words::ReportFooter) + "</footer>\n</main>\n</body>\n</html>\n";
  return o;
}

std::string csvField(const std::string& utf8) {
  std::string text = validUtf8(utf8);
  // Text with no comma, quote or line break is written unquoted.
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string out = "\"";
  for (char c : text) {
    // Each quote is doubled inside the quoted field, so a"b becomes "a""b".
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

std::string csvReport(const std::vector<FileReport>& files, Language language) {
  // A spreadsheet runs a field that starts with one of these as a formula;
  // the texts may quote a proposal, which comes from outside.
  const auto text = [](std::string s) {
    // The apostrophe is added before quoting, so a value like "=1,2" comes out as "'=1,2" inside
    // quotes.
    if (!s.empty() && std::string("=+-@\t").find(s[0]) != std::string::npos) s.insert(0, "'");
    return csvField(s);
  };
  // An absent number leaves the field empty rather than writing zero.
  const auto number = [](const std::optional<double>& v) { return v ? jsonNumber(*v) : std::string(); };
  // Zero or a negative value marks an unknown row, column, page or line and is left blank.
  const auto known = [](int n) { return n > 0 ? std::to_string(n) : std::string(); };
  std::string o = "\xEF\xBB\xBF";
  // Fourteen columns; every record below fills exactly fourteen fields.
  o += "file,verdict,rule,severity,section,caption,row,column,found,expected,text,basis,page,line\r\n";
  for (const FileReport& f : files) {
    // File path and verdict start every record for the file, followed by a trailing comma so the
    // rule field comes next.
    const std::string head = text(f.path) + "," + csvField(verdictName(f.verdict)) + ",";
    if (f.findings.empty()) {
      // Eight commas leave rule through expected empty, so the reason lands in the text column;
      // the last three commas leave basis, page and line empty.
      o += head + ",,,,,,,," + text(f.reason) + ",,,\r\n";
      continue;
    }
    for (const Finding& x : f.findings) {
      // The section is taken from placeOf, the same source as the HTML table, and converted from
      // CP1251.
      const std::string section = cp1251ToUtf8(placeOf(language, x).section);
      o += head + csvField(ruleOf(x)) + "," + severityName(x.severity) + "," + csvField(section) + "," +
           text(cp1251ToUtf8(x.caption)) + "," + known(x.row) + "," + known(x.column) + "," + number(x.found) + "," +
           number(x.expected) + "," + text(cp1251ToUtf8(x.text)) + "," + text(cp1251ToUtf8(x.basis)) + "," +
           known(x.page) + "," + known(x.line) + "\r\n";
    }
  }
  return o;
}

}  // namespace prodex
