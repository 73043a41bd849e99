/*
 * Turns a finding into the worded parts of its place, each left empty where the finding holds
 * nothing for it.
 */
#include "engine/finding_place.h"

#include "catalogues/phrases.h"
#include "catalogues/sections.h"

namespace prodex {

FindingPlace placeOf(Language language, const Finding& f) {
  FindingPlace p;
  // Numbered parts are worded only for positive numbers, so 0 means unknown. Row 4, for example,
  // gives the row phrase followed by 4.
  const auto say = [language](Phrase words, int n) -> std::string {
    return n > 0 ? phrase(language, words) + std::to_string(n) : "";
  };
  if (f.section != SectionId::None) {
    const SectionName& name = sectionName(language, f.section);
    p.section = name.number;
    p.sectionTitle = name.title;
  }
  p.caption = f.caption;
  // The table number is worded only when there is no caption. The institution is worded only when
  // the caption does not already contain it.
  if (f.caption.empty()) p.table = say(Phrase::PlaceTable, f.table);
  if (!f.institutionName.empty() && f.caption.find(f.institutionName) == std::string::npos)
    p.institution = f.institutionName;
  p.row = say(Phrase::PlaceRow, f.row);
  p.column = say(Phrase::PlaceColumn, f.column);
  p.page = say(Phrase::PlacePage, f.page);
  p.line = say(Phrase::PlaceLine, f.line);
  // The cell text is quoted in cp1251 guillemets, and only for a finding that names a table, a row
  // and a column.
  if (f.table > 0 && f.row > 0 && f.column > 0 && !f.cellText.empty())
    p.cell = phrase(language, Phrase::PlaceCell) + "\xAB" + f.cellText + "\xBB";
  return p;
}

}  // namespace prodex
