/*
 * Runs one proposal validation from start to finish. It opens the document and takes the form's
 * language from the title cell. It then moves the cursor down the document a line at a time. On
 * each line, recognizeSectionHeader may change the current section, and bookkeeping and everyPass
 * record per-section states, lengths and start pages in a Walk. Up to four check stages then read
 * that Walk and the RunState; any stage that finds an error appends its closing entry and the
 * later stages are skipped. Finally the file may be marked, the report is typed at the top and a
 * copy is saved. All text is cp1251, so Russian literals pass through utf8ToCp1251.
 */
#include <string_view>

#include "checks/table_helpers.h"
#include "engine/findings.h"
#include "engine/line_walk.h"
#include "engine/messages.h"
#include "engine/numbers.h"
#include "engine/sections.h"
#include "engine/text.h"
#include "engine/validate.h"
#include "word/cp1251.h"

namespace prodex {
namespace {

// The length is given explicitly so the view holds exactly these five bytes. It is used to judge
// whether a line of section 8 holds anything but blanks.
constexpr std::string_view kBlanksAll(" \t\xA0\r\n", 5);  // blank, TAB, chr(160), CR, LF

// These are matched as substrings. Any line containing one of them, in either form language,
// counts as saying the section has nothing in it.
const std::string kNoneWords[] = {
    "No", "no", "NO", utf8ToCp1251("Нет"), utf8ToCp1251("нет"), utf8ToCp1251("НЕТ"),
};

bool containsNoneWord(std::string_view line) {
  for (const auto& w : kNoneWords)
    if (contains(line, w)) return true;
  return false;
}

// Clears everything for the new run except the interface language, which the labels and the report
// still need. The report then opens with the shown path on its own line.
void resetRunState(RunState& st, const std::string& reportPath) {
  const int language = st.language;
  st = RunState{};
  st.language = language;
  st.reportText = reportPath + "\n";
  st.fontLabel = language ? utf8ToCp1251("Недопустимый шрифт: <") : "Not valid font: <";
  st.sectionLabel = language ? utf8ToCp1251("> в разделе: ") : "> in Section: ";
}

// Takes the text after the second colon of a line, with blanks and line ends trimmed; it is used
// for institution names.
std::string trimmedField(std::string_view line) { return trimChars(secondColonField(line), " \r\n"); }

// Nothing is reported when the selection gives no font name or an allowed one. Otherwise an error
// names the font, the section and the line, and the selection is highlighted.
void checkLineFont(RunContext& run, const std::string& line, int section) {
  const std::string font = run.doc.selectionFontName();
  if (font.empty() || isAllowedFont(font)) return;
  RunState& st = run.state;
  addError(st, st.fontLabel + font + st.sectionLabel + sectionTitle(st.formLanguage, section) + " --> " + line, 0,
           section);
  run.doc.highlightSelection(kHighlightColourIndex);
}

// Returns the Walk field that sums a section's text length, or nullptr when that section's length
// is not measured here. Section 41 is counted separately by bookkeeping. Sections 19 to 29 share
// one array, so section 21 lands at index 2.
int* textLengthCounter(Walk& w, int section) {
  switch (section) {
    case 16: return &w.length16;
    case 18: return &w.length18;
    case 30: return &w.length30;
    case 32: return &w.length32;
    case 33: return &w.length33;
    case 53: return &w.length53;
    case 56: return &w.length56;
    default: break;
  }
  if (section >= 19 && section <= 29) return &w.length19to29[section - 19];
  return nullptr;
}

// Runs once for each line read outside a table, after any new header has taken effect. The state
// fields hold 0 for not yet reached, 1 for inside the section and -1 for a section that said it
// has nothing. When the next section begins, a state of 1 goes back to 0, but -1 is kept so
// stageContents can see it.
void bookkeeping(RunContext& run, Walk& w, const std::string& line, int page) {
  RunState& st = run.state;
  const int cur = st.currentSection;
  switch (cur) {
    case 16:
      ++w.lines16;
      if (w.startPage16 == 0) w.startPage16 = page;
      break;
    case 17:
      if (w.startPage17 == 0) w.startPage17 = page;
      break;
    case 6:
      if (w.state6 == 0) w.state6 = 1;
      break;
    case 7:
      if (w.state6 == 1) w.state6 = 0;
      break;
    case 8:
      if (w.state8 == 0) {
        w.state8 = 1;
        w.firstLine8 = 0;
      }
      break;
    case 9:
      if (w.state8 == 1) w.state8 = 0;
      if (w.state9 == 0) w.state9 = 1;
      break;
    case 10:
      if (w.state9 == 1) w.state9 = 0;
      w.state10 = 1;
      break;
    case 11:
      w.state10 = 0;
      break;
    // Every line of section 37 overwrites the name, so the last line read there wins. It also
    // opens participant counting, which section 41 closes.
    case 37:
      st.leadingInstitutionName = trimmedField(line);
      w.participants = 1;
      break;
    case 39:
      if (w.state39 == 0) w.state39 = 1;
      break;
    case 40:
      if (w.state40 == 0) w.state40 = 1;
      break;
    case 41:
      if (w.state40 == 1) w.state40 = 0;
      w.participants = 0;
      break;
    case 54:
      w.inside54 = 1;
      break;
    case 55:
      w.inside54 = 0;
      w.inside55 = 1;
      break;
    case 56:
      w.inside55 = 0;
      break;
    default:
      break;
  }
  // Section 39 has no case of its own for the section after it; any section from 40 on closes it.
  if (cur >= 40 && w.state39 == 1) w.state39 = 0;

  const std::string& title = sectionTitle(st.formLanguage, cur);
  // Lines holding the section's own title add nothing. Other lines add their length after trimming
  // blanks and CRs, so a body of "ab" adds 2, which just meets the minimum of 2 that stageContents
  // asks for.
  if (int* counter = textLengthCounter(w, cur)) {
    if (!contains(line, title)) *counter += static_cast<int>(trimChars(line, " \r").size());
  } else if (cur == 41) {
    // Section 41 counts whole lines, untrimmed.
    if (!contains(line, title)) w.length41 += static_cast<int>(line.size());
  }
}

// Takes the project duration from a line of section 10. A nonzero rounded value is kept and
// state10 is set to -1, so everyPass stops calling this function.
void readDuration(RunState& st, Walk& w, const std::string& line) {
  // For a line containing "5.", the number is sought from byte 3 onward. Starts 3, 4 and so on up
  // to size minus 2 are tried in turn, and the first one giving a nonzero value wins; for a
  // 10-byte line that means starts 3 to 8. A line shorter than 5 bytes tries no start at all.
  if (contains(line, "5.")) {
    for (long k = static_cast<long>(line.size()) - 3; k >= 2; --k) {
      const int v = roundToInt(readDecimal(std::string_view(line).substr(line.size() - k)));
      if (v != 0) {
        st.projectDurationMonths = v;
        w.state10 = -1;
        return;
      }
    }
    return;
  }
  const int v = roundToInt(readDecimal(line));
  if (v != 0) {
    st.projectDurationMonths = v;
    w.state10 = -1;
  }
}

// Runs on every cursor step, inside tables too. There, line still holds the last text read outside
// a table, or is empty after section 8 cleared it. While section 37's list is open it counts
// participants, storing names at indexes 1 to kListSize while the count itself keeps growing. It
// also turns a state from 1 to -1 when its section's line holds a none word.
void everyPass(RunContext& run, Walk& w, std::string& line, const std::string& participantWord,
               const std::string& cisState) {
  RunState& st = run.state;
  if (w.participants == 1 && contains(line, participantWord)) {
    ++st.participantCount;
    if (st.participantCount <= kListSize) st.participantInstitutions[st.participantCount] = trimmedField(line);
  }
  if (w.state6 == 1 && containsNoneWord(line)) w.state6 = -1;
  // In section 8, the line on which the state opened (firstLine8 still 0) is skipped. Any later
  // line with more than 4 non-blank bytes means the section holds text, which stageContents
  // reports as entry 68. Clearing line keeps section 8's text out of the checks below.
  if (w.state8 == 1) {
    if (containsNoneWord(line)) {
      w.state8 = -1;
    } else {
      if (w.firstLine8 == 1 && removeChars(line, kBlanksAll).size() > 4) {
        w.state8 = -1;
        w.text8 = 1;
        run.doc.highlightSelection(kHighlightColourIndex);
      }
      w.firstLine8 = 1;
      line.clear();
    }
  }
  if (w.state9 == 1 && containsNoneWord(line)) w.state9 = -1;
  if (w.state39 == 1 && containsNoneWord(line)) w.state39 = -1;
  if (w.state40 == 1 && containsNoneWord(line)) w.state40 = -1;
  // The duration is read only while section 10 is open and no duration has been found yet.
  if (w.state10 == 1 && st.projectDurationMonths == 0) readDuration(st, w, line);
  // Sections 54 and 55 collect their whole text for the fixed-statement checks. A line of section
  // 54 that contains cisState is reported as an error at once.
  if (w.inside54 == 1) {
    w.text54 += line;
    if (contains(line, cisState))
      addError(st, messageText(st.language, 10) + sectionTitle(st.formLanguage, 54), 10, 54);
  }
  if (w.inside55 == 1) w.text55 += line;
}

}  // namespace

// Each step moves the cursor to the start of the next line. A step inside a table only marks the
// table as open. The table is then counted against the section current at the first line after it,
// and tablesSeen numbers tables in document order.
void lineWalk(RunContext& run, Walk& w) {
  RunState& st = run.state;
  Document& doc = run.doc;
  const std::string participantWord = st.formLanguage ? utf8ToCp1251("Участник") : "Participant";
  const std::string& cisState = messageText(st.formLanguage, 9);
  int previousLine = -1;
  int tableOpen = 0;
  int stuck = 0;
  std::string line;
  while (true) {
    doc.cursorToLineStart();
    const bool moved = doc.moveDownLine();
    doc.cursorToLineStart();
    // The word processor's own test below ends the walk on the last page; a
    // cursor that stops anywhere else must not hold the run forever.
    stuck = moved ? 0 : stuck + 1;
    if (stuck >= 2) break;
    if (doc.selectionInfo(SelectionInfo::InTable) != 0) {
      tableOpen = 1;
      everyPass(run, w, line, participantWord, cisState);
      continue;
    }
    line.clear();
    doc.selectToLineEnd();
    line = doc.selectionText();
    if (tableOpen == 1) {
      st.sectionTableCount[st.currentSection] += 1;
      st.tablesSeen += 1;
      st.sectionTables[st.currentSection] += numberText15(st.tablesSeen);
      tableOpen = 0;
    }
    // A header changes the current section before its line is checked, so the header line belongs
    // to the new section. Reaching section 17 records that part two has begun.
    const int s = recognizeSectionHeader(run, line);
    if (s != 0) {
      if (s == 17) st.partTwoSeen = 1;
      st.currentSection = s;
      st.headerFound[s] = 1;
      run.ui.stepProgress();
    }
    const int page = doc.selectionInfo(SelectionInfo::PageNumber);
    checkLineFont(run, line, st.currentSection);
    bookkeeping(run, w, line, page);
    const int n = doc.selectionInfo(SelectionInfo::LineNumber);
    // The walk ends when the cursor no longer changes line on the last page.
    if (n == previousLine && doc.selectionInfo(SelectionInfo::PageNumber) == w.pageCount) break;
    previousLine = n;
    everyPass(run, w, line, participantWord, cisState);
  }
}

namespace {

// Stage 1: every header present. Returns true when the run must stop.
bool stageHeaders(RunState& st) {
  // Sections 39 and 40 may be absent, and so may 56 for a partner project; any other missing
  // header is an error. Errors already recorded during the line walk, such as bad fonts, also stop
  // the run here.
  for (int s = 1; s <= kSectionCount; ++s) {
    if (st.headerFound[s] != 0 || s == 39 || s == 40 || (s == 56 && st.partnerProject == 1)) continue;
    addUnprefixedError(st, messageText(st.language, 1) + sectionTitle(st.formLanguage, s), 1, s);
  }
  if (st.errorCount > 0) {
    appendClosingEntry(st, 2);
    return true;
  }
  return false;
}

// The comparison is made after removing blanks, tabs and no-break spaces from the collected text,
// and plain blanks from the statements. pos is the first statement's position counted from 1, or 0
// when it is absent, so an absent statement never matches. The second statement only has to appear
// somewhere.
bool statement54Intact(const RunState& st, const Walk& w) {
  const std::string compact = removeChars(w.text54, std::string_view(" \t\xA0", 3));
  const Statements& fixed = fixedStatements(st.formLanguage);
  const std::string a = removeChars(fixed.ipFirst, " ");
  const std::string b = removeChars(fixed.ipSecond, " ");
  const size_t pa = compact.find(a);
  const size_t pb = compact.find(b);
  const size_t pos = pa == std::string::npos ? 0 : pa + 1;
  return (pos == 34 || pos == 45) && pb != std::string::npos;
}

// The monitoring statement must appear and must end the section. The last 50 bytes of the text,
// with CR and LF also removed, must equal the statement's last 50. If either is shorter than 50
// bytes, the check fails.
bool statement55Intact(const RunState& st, const Walk& w) {
  const std::string compact = removeChars(w.text55, std::string_view(" \t\xA0", 3));
  const std::string c = removeChars(fixedStatements(st.formLanguage).monitoring, " ");
  if (!contains(compact, c)) return false;
  const std::string tail = removeChars(compact, "\r\n");
  if (tail.size() < 50 || c.size() < 50) return false;
  return c.compare(c.size() - 50, 50, tail, tail.size() - 50, 50) == 0;
}

// Stage 2: lengths, required texts, deleted tables, the fixed statements.
bool stageContents(RunState& st, const Walk& w) {
  // Every error in this stage is recorded, not just the first. The run stops after the stage only
  // if some error exists; warnings never stop it.
  const int L = st.language, F = st.formLanguage;
  auto error = [&](int entry, int section, const std::string& extra = std::string()) {
    addError(st, messageText(L, entry) + (section ? sectionTitle(F, section) : std::string()) + extra, entry, section);
  };
  // Section 16 may run at most 2 pages before section 17 starts, or 3 when it has fewer than 120
  // lines. For example, start pages 2 and 5 pass with 100 lines and fail with 130.
  int d = w.startPage17 - w.startPage16;
  if (d > 2 && !(d == 3 && w.lines16 < 120)) addError(st, messageText(L, 5) + numberText15(d), 5, 16);
  // Part two is measured from its start page to the page count, and more than 20 pages is only a
  // warning.
  d = w.pageCount - w.startPage17;
  if (d > 20) addWarning(st, messageText(L, 6) + numberText15(d), 6, 17);
  if (w.text8 == 1) error(68, 8);
  if (st.leadingInstitutionName.size() < 2) error(34, 37);
  // Section 6 needs one table per participant counted from section 37's list. Only the names
  // actually stored are checked for length.
  if (st.sectionTableCount[6] != st.participantCount) addError(st, messageText(L, 36), 36, 6);
  const int stored = st.participantCount < kListSize ? st.participantCount : kListSize;
  for (int i = 1; i <= stored; ++i)
    if (st.participantInstitutions[i].size() < 2) error(34, 36);

  const int m = st.projectDurationMonths;
  const std::string duration = messageText(L, 11) + sectionTitle(F, 10) + " (" + numberText15(m) + " )";
  // An own project must last 6 to 36 months or an error is recorded; a partner project outside 3
  // to 60 months gets a warning. A duration that was never found stays 0 and falls outside both
  // ranges.
  if (st.partnerProject == 0 && (m < 6 || m > 36)) addError(st, duration, 11, 10);
  if (st.partnerProject == 1 && (m < 3 || m > 60)) addWarning(st, duration, 11, 10);

  // Section 20 has no minimum length.
  for (int s = 19; s <= 29; ++s)
    if (s != 20 && w.length19to29[s - 19] < 2) error(12, s);
  const std::pair<int, int> texts[] = {{53, w.length53}, {16, w.length16}, {18, w.length18},
                                       {30, w.length30}, {32, w.length32}, {33, w.length33}};
  for (const auto& [s, length] : texts)
    if (length < 2) error(12, s);
  if (w.length41 < 3) error(12, 41);
  if (st.partnerProject == 0 && w.length56 < 2) error(12, 56);

  // A section in this list that has no table must have said it has none (state -1). Sections 39
  // and 40 are checked only when their headers were found.
  const std::pair<int, int> deletable[] = {{6, w.state6}, {8, w.state8}, {9, w.state9}, {39, w.state39}, {40, w.state40}};
  for (const auto& [s, state] : deletable) {
    if ((s == 39 || s == 40) && st.headerFound[s] == 0) continue;
    if (st.sectionTableCount[s] == 0 && state != -1) error(16, s);
  }

  // For a partner project, a changed section 54 statement is only a warning.
  if (!statement54Intact(st, w)) {
    if (st.partnerProject == 1) addWarning(st, messageText(L, 17) + sectionTitle(F, 54), 17, 54);
    else error(17, 54);
  }
  if (!statement55Intact(st, w)) error(17, 55);

  if (st.errorCount > 0) {
    appendClosingEntry(st, 4);
    return true;
  }
  return false;
}

// Stage 3: the number of tables of each section.
bool stageTableCounts(RunContext& run) {
  RunState& st = run.state;
  // These sections need at least one table, and sections 43 to 52 need exactly one. Counting fewer
  // tables in the walk than the document holds is also an error.
  static const int kRequired[] = {2, 3, 5, 11, 12, 14, 15, 31, 34, 38};
  for (int s = 1; s <= kSectionCount; ++s) {
    bool missing = false;
    for (int r : kRequired)
      if (s == r && st.sectionTableCount[s] == 0) missing = true;
    if (s >= 43 && s <= 52 && st.sectionTableCount[s] != 1) missing = true;
    if (missing) addError(st, messageText(st.language, 7) + sectionTitle(st.formLanguage, s), 7, s);
  }
  if (st.tablesSeen < run.doc.tableCount()) addError(st, messageText(st.language, 66), 66);
  if (st.errorCount > 0) {
    appendClosingEntry(st, 8);
    return true;
  }
  return false;
}

// Why a file was not written, in the user's language where we know the words.
std::string writeProblemText(int language, const WriteResult& w) {
  using P = WriteResult::Problem;
  // Words exist only for these problems, and for disk full only when the detail is exactly that
  // text. Any other problem shows the detail itself.
  switch (w.problem) {
    case P::DiskFull:
      if (w.detail == "disk full") return language ? utf8ToCp1251("диск заполнен") : std::string("disk full");
      break;
    case P::WriteProtected:
      return language ? utf8ToCp1251("файл защищен от записи") : std::string("the file is write-protected");
    case P::FolderNotWritable:
      return language ? utf8ToCp1251("в папку нельзя записывать (") + utf8ToCp1251(w.detail) + ")"
                      : "the folder cannot be written to (" + w.detail + ")";
    default: break;
  }
  return utf8ToCp1251(w.detail);
}

std::string copyNotSavedText(int language, const std::string& copyPath, const WriteResult& why) {
  const std::string path = utf8ToCp1251(copyPath);
  const std::string reason = writeProblemText(language, why);
  return language ? utf8ToCp1251("Не удалось сохранить копию с отчетом:\r\n") + path + "\r\n(" + reason +
                        utf8ToCp1251(")\r\nПроверьте, что папка доступна для записи, и повторите проверку.")
                  : "The copy with the report could not be saved:\r\n" + path + "\r\n(" + reason +
                        ")\r\nCheck that the folder can be written to and validate again.";
}

std::string markNotSavedText(int language, const WriteResult& why) {
  const std::string reason = writeProblemText(language, why);
  return language ? utf8ToCp1251("Не удалось сохранить отметку о проверке: ") + reason +
                        utf8ToCp1251("; ваш файл не изменен.")
                  : "The validation mark could not be saved: " + reason + "; your file is unchanged.";
}

}  // namespace

// When the caller gives a schedule, the run always happens here in this process. Without one, the
// word processor may take over the whole run.
RunResult validateProposal(RunState& st, WordSession& session, UserInterface& ui, const std::string& path,
                           const std::vector<ScheduleEntry>* schedule) {
  RunResult result;
  const std::string shownPath = utf8ToCp1251(path);
  resetRunState(st, shownPath);
  // The word processor may run it all in its own process, far faster.
  if (!schedule && session.app && session.app->runWholeValidation(st, session, ui, path, &result)) return result;

  // When openProposal returns true, the default result is returned unchanged.
  if (openProposal(st, session, ui, path)) return result;
  ui.showStatus(shownPath);
  ui.redrawMainWindow();
  Document& doc = *session.doc;
  RunContext run{st, doc, ui};

  // Form recognition by the title cell of the first table.
  const std::string title = readCellText(run, 1, 1, 2);
  // The title decides the form language, which selects section titles and fixed texts
  // independently of the interface language. A title with neither phrase ends the run as not a
  // proposal, recorded as a bare finding.
  if (contains(title, "PROJECT PROPOSAL")) {
    st.formLanguage = 0;
  } else if (contains(title, utf8ToCp1251("Предложение по Проекту"))) {
    st.formLanguage = 1;
  } else {
    st.reportText += "\n" + messageText(st.language, 21);
    st.findings.push_back(Finding{Severity::Bare, 21, 0, messageText(st.language, 21)});
    result.outcome = RunOutcome::NotProposal;
    result.message = messageText(st.language, 21);
    ui.showMessage(result.message);
    ui.showInstructions();
    closeProposal(session, ui);
    return result;
  }

  // A document that opens with the title table gets an empty paragraph above
  // it, where the report will be typed.
  doc.moveUpLine();
  if (doc.selectionInfo(SelectionInfo::InTable) != 0) {
    doc.cursorToDocumentStart();
    doc.cursorToLineStart();
    doc.splitTableAtCursor();
  }
  ui.setBusy(true);

  Walk w;
  // lineWalk compares the page against this count to know it has reached the last page.
  // stageContents measures the length of part two against it.
  w.pageCount = doc.selectionInfo(SelectionInfo::PageCount);
  lineWalk(run, w);

  // When sectionTableNumber gives a table for section 9, a non-empty cell there makes the project
  // a partner project. Otherwise partnerProject keeps the value it had after the reset.
  const int partners = sectionTableNumber(st, 9, 1);
  if (partners > 0) st.partnerProject = isEmptyCellText(readCellText(run, partners, 1, 2)) ? 0 : 1;

  // The stages run in order, and each runs only when the one before found no error. The fourth
  // stage gets the caller's schedule or the default one.
  if (!stageHeaders(st) && !stageContents(st, w) && !stageTableCounts(run))
    runStageFour(run, schedule ? *schedule : stageFourSchedule());

  // Finish.
  appendSummary(st, ui);
  // With no errors and a third title cell shorter than 4 bytes, a blank is typed there and
  // coloured white (16777215 is 0xFFFFFF). The original is saved before the report is typed, so
  // the mark goes into the file but the report goes only into the copy.
  if (st.errorCount == 0 && readCellText(run, 1, 1, 3).size() < 4) {
    doc.cursorToLineStart();
    doc.moveRightCharacter();
    doc.typeText(" ");
    doc.extendLeftCharacter();
    doc.setSelectionFontColour(16777215);
    result.markDue = true;
    result.markWrite = doc.saveDocument();
    result.markSaved = result.markWrite.ok();
  }
  doc.cursorToDocumentStart();
  doc.typeText(st.reportText + "\n");

  // Errors outrank warnings when choosing the message entry and the copy's suffix.
  int entry = 52;
  std::string suffix = "_ready.doc";
  if (st.errorCount > 0) {
    entry = 54;
    suffix = "_error.doc";
  } else if (st.warningCount > 0) {
    entry = 53;
    suffix = "_warns.doc";
  }
  result.outcome = RunOutcome::Checked;
  result.copyPath = copyPathFor(path, suffix);
  result.copyWrite = doc.saveDocumentAs(result.copyPath);
  result.copySaved = result.copyWrite.ok();
  // Only the file name, after the last slash, goes into the message.
  const size_t slash = result.copyPath.find_last_of('/');
  const std::string fileName = utf8ToCp1251(slash == std::string::npos ? result.copyPath : result.copyPath.substr(slash + 1));

  ui.resetProgress();
  closeProposal(session, ui);
  // A failed copy save replaces the verdict message. A failed mark save is appended to whichever
  // message stands.
  if (!result.copySaved) result.message = copyNotSavedText(st.language, result.copyPath, result.copyWrite);
  else if (entry == 54) result.message = messageText(st.language, 54) + fileName;
  else if (entry == 53) result.message = messageText(st.language, 53) + fileName + messageText(st.language, 73);
  else result.message = messageText(st.language, 52);
  if (result.markDue && !result.markSaved) result.message += "\r\n\r\n" + markNotSavedText(st.language, result.markWrite);
  ui.showMessage(result.message);
  ui.showInstructions();
  return result;
}

}  // namespace prodex
