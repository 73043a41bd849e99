#include "checks/findings.h"

#include <utility>

#include "text/cp1251.h"
#include "word/document.h"

namespace prodex {

const std::string& errorPrefix(int language) {
  static const std::string en = "ERROR : ";
  static const std::string ru = utf8ToCp1251("ОШИБКА : ");
  return language ? ru : en;
}

const std::string& warningPrefix(int language) {
  static const std::string en = "WARNING : ";
  static const std::string ru = utf8ToCp1251("ПРЕДУПРЕЖДЕНИЕ : ");
  return language ? ru : en;
}

namespace {

void shade(Document& doc, const Place& at, int colour, bool resetTexture) {
  if (doc.selectCell(at.table, at.row, at.column)) doc.setCellShading(colour, resetTexture);
}

void highlight(Document& doc, const Place& at) {
  if (doc.selectCell(at.table, at.row, at.column)) doc.highlightSelection(kHighlightColourIndex);
}

void applyMark(Document& doc, Mark mark, const Place& at) {
  switch (mark) {
    case Mark::None: break;
    case Mark::Highlight: highlight(doc, at); break;
    case Mark::HighlightSelection: doc.highlightSelection(kHighlightColourIndex); break;
    case Mark::Gold: shade(doc, at, kGold, true); break;
    case Mark::Lime: shade(doc, at, kLime, true); break;
    case Mark::OrangeKeepTexture: shade(doc, at, kOrange, false); break;
    case Mark::HighlightAndRose:
      highlight(doc, at);
      shade(doc, at, kRose, true);
      break;
    case Mark::RoseTable: doc.setTableShading(at.table, kRose); break;
  }
}

const std::string& titleOf(const RunState& st, Title title, SectionId section) {
  static const std::string kNone;
  switch (title) {
    case Title::Form: return sectionTitle(st.formLanguage, section);
    case Title::Interface: return sectionTitle(st.language, section);
    case Title::None: break;
  }
  return kNone;
}

}  // namespace

void recordFinding(RunState& st, Finding finding, bool prefixed) {
  if (prefixed && finding.severity == Severity::Error) st.reportText += errorPrefix(st.language);
  if (prefixed && finding.severity == Severity::Warning) st.reportText += warningPrefix(st.language);
  st.reportText += finding.text;
  st.reportText += '\n';
  if (finding.severity == Severity::Error) ++st.errorCount;
  if (finding.severity == Severity::Warning) ++st.warningCount;
  st.findings.push_back(std::move(finding));
}

void raise(CheckContext& ctx, const Raise& r) {
  const RunState& st = ctx.state;
  Finding f;
  f.severity = r.severity;
  f.entry = r.entry;
  f.section = r.at.section;
  f.text = r.lead + messageText(st.language, r.entry) + titleOf(st, r.title, r.at.section) + r.detail;
  f.table = r.at.table;
  f.row = r.at.row;
  f.column = r.at.column;
  const CellRead& last = ctx.lastRead;
  if (f.row != 0 && last.table == f.table && last.row == f.row && last.column == f.column) f.cellText = last.text;
  f.page = r.at.page;
  f.line = r.at.line;
  f.expected = r.expected;
  f.found = r.found;
  recordFinding(ctx.state, std::move(f), r.prefixed);
  applyMark(ctx.doc, r.mark, r.at);
}

void appendClosingEntry(RunState& st, Entry entry) {
  st.reportText += '\n';
  st.reportText += messageText(st.language, entry);
  st.findings.push_back(Finding{Severity::Bare, entry, SectionId::None, messageText(st.language, entry)});
}

}  // namespace prodex
