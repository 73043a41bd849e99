/*
 * Ends the typed report with its error and warning tally and a verdict line, and names the report
 * copy beside the chosen file. appendSummary writes into the state's report text and then redraws
 * the main window; copyPathFor only builds a path string and touches no file.
 */
#include "engine/findings.h"
#include "engine/numbers.h"
#include "engine/text.h"
#include "engine/validate.h"
#include "word/cp1251.h"

namespace prodex {

void appendSummary(RunState& st, UserInterface& ui) {
  static const std::string notReadyEn = "Document is NOT READY to be sent to KELM!";
  static const std::string notReadyRu = utf8ToCp1251("Документ НЕ ГОТОВ к отправке в КЕЛМ!");
  static const std::string readyEn =
      "Document is READY to be sent to KELM. Pay attention to accompany it with letters from all collaborators "
      "mentioned in the item I.4.";
  static const std::string readyRu = utf8ToCp1251(
      "Документ ГОТОВ к отправке в КЕЛМ. Не забудьте приложить письма коллабораторов, указанных в пункте I.4.");
  // The ready text is chosen whenever errorCount is zero, with warnings or without; a non-zero
  // st.language picks the Russian texts.
  const std::string& verdict =
      st.errorCount == 0 ? (st.language ? readyRu : readyEn) : (st.language ? notReadyRu : notReadyEn);
  std::string& r = st.reportText;
  r += "\r\n-----------\n";
  r += errorPrefix(st.language) + numberText15(st.errorCount) + "\n";
  r += warningPrefix(st.language) + numberText15(st.warningCount) + "\n";
  r += "-----------\n";
  r += "\t\t\t--- " + verdict + " ---\n";
  ui.redrawMainWindow();
}

std::string copyPathFor(const std::string& path, const std::string& suffix) {
  const size_t slash = path.find_last_of('/');
  const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  // Lower-cased as the word processor's own code page lower-cases; letters the
  // code page lacks keep their case rather than being lost.
  std::string lowered;
  // Steps one UTF-8 character at a time, its length read from the lead byte: 0xC0 and above starts
  // two bytes, 0xE0 three, 0xF0 four, anything else one.
  for (size_t i = 0; i < name.size();) {
    size_t len = 1;
    const auto b = static_cast<unsigned char>(name[i]);
    if (b >= 0xF0) len = 4;
    else if (b >= 0xE0) len = 3;
    else if (b >= 0xC0) len = 2;
    const std::string ch = name.substr(i, len);
    const std::string cp = utf8ToCp1251(ch);
    // A character is lowered only when it turns into a single cp1251 byte other than "?"; the
    // folder part keeps its case.
    lowered += (cp.size() == 1 && cp != "?") ? cp1251ToUtf8(lowerCp1251(cp)) : ch;
    i += len;
  }
  // Every ".doc" in the lowered name is replaced, so "Plan.DOC" with "_ready.doc" gives
  // "plan_ready.doc" and "a.docx" gives "a_ready.docx".
  if (lowered.find(".doc") != std::string::npos) return folder + replaceAll(lowered, ".doc", suffix);
  // Never the chosen file's own name: the word goes before the extension.
  const std::string word = suffix.size() > 4 && suffix.compare(suffix.size() - 4, 4, ".doc") == 0
                               ? suffix.substr(0, suffix.size() - 4)
                               : suffix;
  const size_t dot = lowered.find_last_of('.');
  // No dot, or only a leading one, means no extension: "notes" gives "notes_ready", while
  // "form.rtf" gives "form_ready.rtf".
  if (dot == std::string::npos || dot == 0) return folder + lowered + word;
  return folder + lowered.substr(0, dot) + word + lowered.substr(dot);
}

}  // namespace prodex
