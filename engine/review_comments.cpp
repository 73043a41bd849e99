/*
 * Turns each finding into a review comment in the report copy. reportLines finds each finding's
 * line in the typed report and the paragraph it begins, and commentText builds the comment from
 * that line and the compared values. addReviewComments then offers the document the finding's
 * places, from most to least precise, until one is accepted; placeText names a place in words
 * without touching the document.
 */
#include "engine/review_comments.h"

#include <algorithm>
#include <vector>

#include "catalogues/phrases.h"
#include "checks/findings.h"
#include "engine/finding_place.h"
#include "text/numbers.h"
#include "word/document.h"

namespace prodex {
namespace {

// A finding's line in the typed report: the paragraph (from 1) it starts,
// and the line with its prefix. Paragraph 0 when the report lacks it.
struct ReportLine {
  int paragraph = 0;
  std::string text;
};

// Yields exactly one entry per finding, in order, because addReviewComments indexes it by the
// finding's position. Each search starts after the previous match, so a finding whose text is
// empty, missing or only earlier in the report gets the empty entry and leaves the search point
// where it was.
std::vector<ReportLine> reportLines(const RunState& st) {
  std::vector<ReportLine> out;
  const std::string& report = st.report.text;
  // The first line is the file's path, never a finding.
  size_t from = std::min(report.find('\n'), report.size()), counted = 0;
  int paragraph = 1;
  for (const Finding& f : st.report.findings) {
    const size_t at = f.text.empty() ? std::string::npos : report.find(f.text, from);
    if (at == std::string::npos) {
      out.emplace_back();
      continue;
    }
    const size_t lineStart = at == 0 ? 0 : report.rfind('\n', at - 1) + 1;
    // Typing starts a paragraph at every CR and every LF.
    paragraph += static_cast<int>(std::count_if(report.begin() + static_cast<long>(counted),
                                                report.begin() + static_cast<long>(lineStart),
                                                [](char c) { return c == '\r' || c == '\n'; }));
    counted = lineStart;
    from = at + f.text.size();
    out.push_back({paragraph, report.substr(lineStart, from - lineStart)});
  }
  return out;
}

}  // namespace

std::string commentText(Language L, const Finding& f, const std::string& reportLine) {
  const bool russian = L == Language::Russian;
  std::string text = reportLine;
  if (text.empty()) {
    if (f.severity == Severity::Error)
      text = errorPrefix(L);
    else if (f.severity == Severity::Warning)
      text = warningPrefix(L);
    text += f.text;
  }
  // Report line ends become comment line breaks; trailing breaks and blanks are then dropped so
  // the values line follows directly.
  std::replace(text.begin(), text.end(), '\r', '\n');
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  std::string values;
  if (f.found) values = phrase(L, Phrase::CommentFound) + groupedNumber(*f.found, russian);
  if (f.expected) {
    if (!values.empty()) values += "; ";
    values += phrase(L, Phrase::CommentExpected) + groupedNumber(*f.expected, russian);
    // The basis is shown only with an expected value, e.g. found 12; expected 10 and then the
    // basis.
    if (!f.basis.empty()) values += " " + f.basis;
  }
  if (!values.empty()) text += "\n" + values;
  return text;
}

std::string placeText(Language L, const Finding& f) {
  const FindingPlace p = placeOf(L, f);
  std::string text;
  const auto add = [&text](const std::string& part) {
    if (part.empty()) return;
    if (!text.empty()) text += ", ";
    text += part;
  };
  add(p.caption.empty() ? p.table : p.caption);
  // Row and column are named only for a finding on a table row, page and line only for one with a
  // page.
  if (f.table > 0 && f.row > 0) {
    add(p.row);
    add(p.column);
  }
  if (f.page > 0) {
    add(p.page);
    add(p.line);
  }
  return text;
}

void addReviewComments(RunContext& run) {
  const RunState& st = run.state;
  if (!st.options.reviewComments) return;
  const std::vector<ReportLine> reportLine = reportLines(st);
  size_t added = 0;
  // The cap counts comments actually added; bare findings and ones no place accepted do not use it
  // up.
  for (size_t i = 0; i < st.report.findings.size() && added < kMaxReviewComments; ++i) {
    const Finding& f = st.report.findings[i];
    if (f.severity == Severity::Bare) continue;
    const std::string text = commentText(st.options.language, f, reportLine[i].text);
    // The most precise place the document still has.
    CommentAnchor tries[4];
    int n = 0;
    if (f.table != 0) tries[n++] = {.table = f.table, .row = std::max(f.row, 1), .column = std::max(f.column, 1)};
    if (f.place != 0) tries[n++] = {.place = f.place};
    const bool sectionKnown = number(f.section) > 0 && number(f.section) <= kSectionCount;
    if (sectionKnown && st.outline.headerAt[f.section].place != 0)
      tries[n++] = {.place = st.outline.headerAt[f.section].place};
    // The report paragraph is always the last try, paragraph 1 at the least when the finding's
    // line was not found.
    tries[n++] = {.paragraph = std::max(reportLine[i].paragraph, 1)};
    for (int k = 0; k < n; ++k)
      if (run.doc.addComment(tries[k], kCommentAuthor, text)) {
        ++added;
        break;
      }
  }
}

}  // namespace prodex
