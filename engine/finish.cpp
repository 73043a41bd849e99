#include "engine/finish.h"

#include "catalogues/phrases.h"
#include "checks/findings.h"
#include "checks/table_helpers.h"
#include "engine/review_comments.h"
#include "text/numbers.h"
#include "text/strings.h"
#include "text/cp1251.h"
#include "word/document.h"

namespace prodex {
namespace {

// Why a file was not written, in the user's language where we know the words.
std::string writeProblemText(Language language, const WriteResult& w) {
  using P = WriteResult::Problem;
  switch (w.problem) {
    case P::DiskFull:
      if (w.detail == "disk full") return phrase(language, Phrase::DiskFull);
      break;
    case P::WriteProtected: return phrase(language, Phrase::WriteProtected);
    case P::FolderMoved: return phrase(language, Phrase::FolderMoved);
    case P::Changed: return phrase(language, Phrase::FileChanged);
    case P::NotOurCopy: return phrase(language, Phrase::NotOurCopy);
    case P::NamedFile: return phrase(language, Phrase::NamedFile);
    case P::FolderNotWritable:
      return phrase(language, Phrase::FolderNotWritable) +
             (language == Language::Russian ? utf8ToCp1251(w.detail) : w.detail) + ")";
    default: break;
  }
  return utf8ToCp1251(w.detail);
}

std::string copyNotSavedText(Language language, const std::string& copyPath, const WriteResult& why) {
  const std::string path = utf8ToCp1251(copyPath);
  const std::string reason = writeProblemText(language, why);
  // A file kept at the copy's name needs another advice than a folder.
  const bool kept = why.problem == WriteResult::Problem::NotOurCopy || why.problem == WriteResult::Problem::NamedFile;
  return phrase(language, Phrase::CopyNotSaved) + path + "\r\n(" + reason +
         phrase(language, kept ? Phrase::CopyKeptAdvice : Phrase::CopyNotSavedAdvice);
}

// A file this large at the copy's name is no copy of a proposal.
constexpr size_t kMaxCopyBytes = 64u << 20;

}  // namespace

WriteResult mayReplaceWithCopy(const std::string& copyPath, const std::vector<RunOptions::NamedFile>& named,
                               const std::function<Document::FileLook(std::string_view)>& look, FileState& there) {
  using P = WriteResult::Problem;
  there = FileState{};
  const FileId id = fileIdOf(copyPath);
  if (!id.known) return {};
  for (const RunOptions::NamedFile& n : named)
    if (n.device == id.device && n.inode == id.inode)
      return WriteResult::failure(
          P::NamedFile, "it would replace " + copyPath + ", a file given to validate; that file is kept as it is");
  std::string bytes;
  const FileState read = readFileWhole(copyPath, &bytes, kMaxCopyBytes);
  // A link, a folder or the like at the name: the save says so and leaves it.
  if (!read.known) return {};
  if (!isCopyOfOurs(look(bytes)))
    return WriteResult::failure(P::NotOurCopy, copyPath + " was not made by this program; that file is kept as it is");
  there = read;
  return {};
}

namespace {

// Saves the copy, replacing only an earlier copy of ours: never a file given
// to validate in the same call, never a file that is not ours. What stands
// at the name is read once; the copy replaces exactly that or nothing.
WriteResult saveCopy(RunContext& run, const std::string& copyPath) {
  FileState there;
  const WriteResult may = mayReplaceWithCopy(
      copyPath, run.state.options.namedFiles, [&](std::string_view bytes) { return run.doc.lookAtFile(bytes); }, there);
  if (!may.ok()) return may;
  return there.known ? run.doc.saveDocumentAs(copyPath, there) : run.doc.saveDocumentAs(copyPath);
}

std::string markNotSavedText(Language language, const WriteResult& why) {
  const std::string reason = writeProblemText(language, why);
  // A file changed meanwhile is the user's newer one: it stays as they saved it.
  const bool newer = why.problem == WriteResult::Problem::Changed;
  return phrase(language, Phrase::MarkNotSaved) + reason +
         phrase(language, newer ? Phrase::MarkNotSavedNewerKept : Phrase::MarkNotSavedUnchanged);
}

// A clean run marks a file that has no mark yet: a white blank typed at the
// start of the title table's third cell, saved into the file itself.
void markValidated(RunContext& run, RunResult& result) {
  Document& doc = run.doc;
  doc.cursorToLineStart();
  doc.moveRightCharacter();
  doc.typeText(" ");
  doc.extendLeftCharacter();
  doc.setSelectionFontColour(16777215);
  result.markDue = true;
  result.markWrite = doc.saveDocument();
  result.markSaved = result.markWrite.ok();
}

}  // namespace

void appendSummary(RunState& st, UserInterface& ui) {
  const std::string& verdict =
      phrase(st.options.language, st.report.errorCount == 0 ? Phrase::DocumentReady : Phrase::DocumentNotReady);
  std::string& r = st.report.text;
  r += "\r\n-----------\n";
  r += errorPrefix(st.options.language) + numberText15(st.report.errorCount) + "\n";
  r += warningPrefix(st.options.language) + numberText15(st.report.warningCount) + "\n";
  r += "-----------\n";
  r += "\t\t\t--- " + verdict + " ---\n";
  ui.redrawMainWindow();
}

bool typedReportAtTop(std::string_view text) {
  const std::string rule = "-----------\r";
  const auto number = [&](size_t& at) {
    const size_t start = at;
    while (at < text.size() && std::string_view(" +-.0123456789").find(text[at]) != std::string_view::npos) ++at;
    return at > start && at < text.size() && text[at++] == '\r';
  };
  for (const Language L : {Language::English, Language::Russian}) {
    const std::string head = rule + errorPrefix(L);
    for (size_t at = text.find(head); at != std::string_view::npos; at = text.find(head, at + 1)) {
      size_t i = at + head.size();
      if (!number(i) || text.substr(i, warningPrefix(L).size()) != warningPrefix(L)) continue;
      i += warningPrefix(L).size();
      if (number(i) && text.substr(i, rule.size() + 7) == rule + "\t\t\t--- ") return true;
    }
  }
  return false;
}

bool isCopyOfOurs(const Document::FileLook& look) {
  return look.copyMark || typedReportAtTop(look.leadingText);
}

std::array<std::string, kCopySuffixes.size()> copyPathsFor(const std::string& path, const std::string& folder) {
  std::array<std::string, kCopySuffixes.size()> paths;
  for (size_t i = 0; i < kCopySuffixes.size(); ++i) paths[i] = copyPathFor(path, kCopySuffixes[i], folder);
  return paths;
}

std::string copyPathFor(const std::string& path, const std::string& suffix, const std::string& copyFolder) {
  const size_t slash = path.find_last_of('/');
  std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  if (!copyFolder.empty()) folder = copyFolder.back() == '/' ? copyFolder : copyFolder + "/";
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  // Lower-cased as the word processor's own code page lower-cases; letters the
  // code page lacks keep their case rather than being lost.
  std::string lowered;
  for (size_t i = 0; i < name.size();) {
    size_t len = 1;
    const auto b = static_cast<unsigned char>(name[i]);
    if (b >= 0xF0)
      len = 4;
    else if (b >= 0xE0)
      len = 3;
    else if (b >= 0xC0)
      len = 2;
    const std::string ch = name.substr(i, len);
    const std::string cp = utf8ToCp1251(ch);
    lowered += (cp.size() == 1 && cp != "?") ? cp1251ToUtf8(lowerCp1251(cp)) : ch;
    i += len;
  }
  if (lowered.find(".doc") != std::string::npos) return folder + replaceAll(lowered, ".doc", suffix);
  // Never the chosen file's own name: the word goes before the extension.
  const std::string word = suffix.size() > 4 && suffix.compare(suffix.size() - 4, 4, ".doc") == 0
                               ? suffix.substr(0, suffix.size() - 4)
                               : suffix;
  const size_t dot = lowered.find_last_of('.');
  if (dot == std::string::npos || dot == 0) return folder + lowered + word;
  return folder + lowered.substr(0, dot) + word + lowered.substr(dot);
}

void finishRun(RunContext& run, WordSession& session, const std::string& path, RunResult& result) {
  RunState& st = run.state;
  Document& doc = run.doc;
  appendSummary(st, run.ui);
  // The original is saved with its mark before any comment is added: only
  // the copy carries them. A blank in the cell (a no-break one where the
  // mark went into a package) is the mark of an earlier run: a proposal is
  // marked once.
  if (st.options.markFile && st.report.errorCount == 0 && readCellText(run, 1, 1, 3).size() < 4 &&
      run.doc.selectionText().find_first_of(std::string_view(" \xA0", 2)) == std::string::npos &&
      !run.doc.fileHoldsMark())
    markValidated(run, result);
  doc.cursorToDocumentStart();
  doc.typeText(st.report.text + "\n");
  addReviewComments(run);

  const Verdict verdict = verdictOf(st.report.errorCount, st.report.warningCount);
  result.outcome = RunOutcome::Checked;
  result.copyPath = copyPathFor(path, copySuffix(verdict), st.options.copyFolder);
  if (st.options.saveCopy) {
    result.copyWrite = saveCopy(run, result.copyPath);
    result.copySaved = result.copyWrite.ok();
  }
  const size_t slash = result.copyPath.find_last_of('/');
  const std::string fileName =
      utf8ToCp1251(slash == std::string::npos ? result.copyPath : result.copyPath.substr(slash + 1));

  run.ui.resetProgress();
  closeProposal(session, run.ui, result);
  const Language L = st.options.language;
  if (!result.copySaved && st.options.saveCopy)
    result.message = copyNotSavedText(L, result.copyPath, result.copyWrite);
  else if (verdict == Verdict::Errors)
    result.message = messageText(L, Entry::ResultErrors) + fileName;
  else if (verdict == Verdict::Warnings)
    result.message = messageText(L, Entry::ResultWarnings) + fileName + messageText(L, Entry::LettersReminder);
  else
    result.message = messageText(L, Entry::ResultReady);
  if (result.markDue && !result.markSaved) result.message += "\r\n\r\n" + markNotSavedText(L, result.markWrite);
  run.ui.showMessage(result.message);
  run.ui.showInstructions();
}

}  // namespace prodex
