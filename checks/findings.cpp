/*
 * Turns each finding a check raises into a report line, a structured Finding and a mark on the
 * document. raise builds the line's text from the entry's message, the chosen section title and
 * the detail. It takes the cell's text from the context's reads and places the finding in the
 * form's terms (institution, category, caption) from the outline and the check's InstitutionRows.
 * It then passes the finding to recordFinding, which writes and counts it, and only after that
 * marks the document, so a failed selection never loses the finding.
 */
#include "checks/findings.h"

#include <utility>

#include "catalogues/phrases.h"
#include "word/document.h"

namespace prodex {

const std::string& errorPrefix(Language language) {
  return phrase(language, Phrase::ErrorPrefix);
}

const std::string& warningPrefix(Language language) {
  return phrase(language, Phrase::WarningPrefix);
}

namespace {

// Reselects the cell first; when selection fails the cell is left unshaded and no error is raised.
void shade(Document& doc, const Place& at, int colour, bool resetTexture) {
  if (doc.selectCell(at.table, at.row, at.column)) doc.setCellShading(colour, resetTexture);
}

void highlight(Document& doc, const Place& at) {
  if (doc.selectCell(at.table, at.row, at.column)) doc.highlightSelection(kHighlightColourIndex);
}

// HighlightSelection does not reselect a cell, so it acts on whatever the document selected last.
// HighlightAndRose highlights the cell, then shades it.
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

}  // namespace

// Any value but the three categories, None included, yields the shared empty string.
const std::string& categoryName(Language language, PersonnelCategory c) {
  static const std::string kNone;
  switch (c) {
    case PersonnelCategory::CategoryI: return phrase(language, Phrase::CategoryI);
    case PersonnelCategory::CategoryII: return phrase(language, Phrase::CategoryII);
    case PersonnelCategory::Supporting: return phrase(language, Phrase::SupportingPersonnel);
    default: return kNone;
  }
}

namespace {

PersonnelCategory categoryOfSection(SectionId s) {
  switch (s) {
    case SectionId::CategoryIPersonnel: return PersonnelCategory::CategoryI;
    case SectionId::CategoryIIPersonnel: return PersonnelCategory::CategoryII;
    case SectionId::SupportingPersonnel: return PersonnelCategory::Supporting;
    default: return PersonnelCategory::None;
  }
}

// The name II.8.1 gives institution k of the list.
std::string institutionNameOf(const RunState& st, int k) {
  // Institution 1 is the leading one; k from 2 to kListSize + 1 maps to participants[k - 1], so k
  // = 3 gives participants[2]. Any other k gives an empty name.
  if (k == 1) return st.institutions.leadingName;
  if (k >= 2 && k - 1 <= kListSize) return st.institutions.participants[k - 1];
  return {};
}

// The finding's table in the form's terms: what the walk knew of it, what the
// check knew of the row and column, what the raise gave; then the caption.
void placeInForm(const CheckContext& ctx, const Place& at, Finding& f) {
  const RunState& st = ctx.state;
  TablePlace table;
  // at.table counts from 1; a table outside the outline's list keeps a default TablePlace.
  if (at.table > 0 && at.table <= static_cast<int>(st.outline.tablePlaces.size()))
    table = st.outline.tablePlaces[static_cast<size_t>(at.table - 1)];
  f.occurrence = table.occurrence;
  f.institution = table.institution;
  f.category = categoryOfSection(table.section);
  const InstitutionRows& rows = ctx.institutionRows;
  // Only within the rows the current check declared: with firstRow 2, row 4 is institution 3. With
  // firstCategoryColumn 2, column 3 gives k = 1 and the second category.
  if (at.table != 0 && rows.table == at.table && at.row >= rows.firstRow && at.row <= rows.lastRow) {
    f.institution = at.row - rows.firstRow + 1;
    const int k = at.column - rows.firstCategoryColumn;
    if (rows.firstCategoryColumn > 0 && k >= 0 && k <= 2) f.category = PersonnelCategory{k + 1};
  }
  // Institution and category given in the Place override both the outline and the row-based guess.
  if (at.institution != 0) f.institution = at.institution;
  if (at.category != PersonnelCategory::None) f.category = at.category;
  f.institutionName = institutionNameOf(st, f.institution);

  // A finding with neither a table nor an institution gets no caption.
  if (at.table == 0 && f.institution == 0) return;
  const SectionId section = table.section != SectionId::None ? table.section : at.section;
  std::string& c = f.caption;
  if (at.table != 0) c = phrase(st.options.language, Phrase::CaptionTable);
  c += sectionName(st.formLanguage, section).number;
  if (f.institution != 0) {
    c += phrase(st.options.language, Phrase::CaptionInstitution);
    c += std::to_string(f.institution);
    if (!f.institutionName.empty()) c += " (" + f.institutionName + ")";
  } else if (f.occurrence != 0 && st.outline.tableCount[section] > 1) {
    c += phrase(st.options.language, Phrase::CaptionNumber);
    c += std::to_string(f.occurrence);
  }
  if (f.category != PersonnelCategory::None) c += ", " + categoryName(st.options.language, f.category);
}

const std::string& titleOf(const RunState& st, Title title, SectionId section) {
  static const std::string kNone;
  switch (title) {
    case Title::Form: return sectionTitle(st.formLanguage, section);
    case Title::Interface: return sectionTitle(st.options.language, section);
    case Title::None: break;
  }
  return kNone;
}

}  // namespace

void recordFinding(RunState& st, Finding finding, bool prefixed) {
  if (finding.rule.empty()) finding.rule = ruleName(finding.entry);
  // Only Error and Warning get a prefix and a count; other severities are written bare.
  if (prefixed && finding.severity == Severity::Error) st.report.text += errorPrefix(st.options.language);
  if (prefixed && finding.severity == Severity::Warning) st.report.text += warningPrefix(st.options.language);
  st.report.text += finding.text;
  st.report.text += '\n';
  if (finding.severity == Severity::Error) ++st.report.errorCount;
  if (finding.severity == Severity::Warning) ++st.report.warningCount;
  st.report.findings.push_back(std::move(finding));
}

void raise(CheckContext& ctx, const Raise& r) {
  const RunState& st = ctx.state;
  Finding f;
  f.severity = r.severity;
  f.entry = r.entry;
  f.section = r.at.section;
  f.text = r.lead + messageText(st.options.language, r.entry) + titleOf(st, r.title, r.at.section) + r.detail;
  f.table = r.at.table;
  f.row = r.at.row;
  f.column = r.at.column;
  if (f.row != 0) {
    // Searched from the newest read, so the text of the last read of that cell wins.
    for (auto read = ctx.cellsRead.rbegin(); read != ctx.cellsRead.rend(); ++read) {
      if (read->table == f.table && read->row == f.row && read->column == f.column) {
        f.cellText = read->text;
        break;
      }
    }
  }
  f.page = r.at.page;
  f.line = r.at.line;
  f.expected = r.expected;
  f.found = r.found;
  f.rule = r.rule;
  placeInForm(ctx, r.at, f);
  f.basis = r.basis;
  // Places are kept only for line findings, with review comments on, and while fewer than
  // kMaxReviewComments findings exist.
  if (st.options.reviewComments && r.at.table == 0 && r.at.line != 0 && st.report.findings.size() < kMaxReviewComments)
    f.place = ctx.doc.keepPlace();
  // Recorded before marking, so the finding is counted even when its cell cannot be selected.
  recordFinding(ctx.state, std::move(f), r.prefixed);
  applyMark(ctx.doc, r.mark, r.at);
}

void appendClosingEntry(RunState& st, Entry entry) {
  st.report.text += '\n';
  st.report.text += messageText(st.options.language, entry);
  // Pushed straight to the findings, so the closing entry is neither prefixed nor counted.
  Finding closing{Severity::Bare, entry, SectionId::None, messageText(st.options.language, entry)};
  closing.rule = ruleName(entry);
  st.report.findings.push_back(std::move(closing));
}

}  // namespace prodex
