// One run: open the document, recognise the form, walk its lines, run the
// stages, finish.
#include "engine/validate.h"

#include "catalogues/phrases.h"
#include "word/safe_write.h"

#include "checks/findings.h"
#include "checks/table_helpers.h"
#include "engine/finish.h"
#include "engine/line_walk.h"
#include "engine/stages.h"
#include "text/strings.h"
#include "text/cp1251.h"
#include "word/document.h"

namespace prodex {
namespace {

void resetRunState(RunState& st, const std::string& reportPath) {
  resetForRun(st);
  const Language language = st.options.language;
  st.report.text = reportPath + "\n";
  st.report.fontLabel = phrase(language, Phrase::FontLabel);
  st.report.sectionLabel = phrase(language, Phrase::FontSectionLabel);
}

// The form's language by the title cell of the first table; false when the
// document is not based on the form.
bool recognizeForm(RunContext& run) {
  const std::string title = readCellText(run, 1, 1, 2);
  if (contains(title, "PROJECT PROPOSAL")) {
    run.state.formLanguage = Language::English;
  } else if (contains(title, utf8ToCp1251("Предложение по Проекту"))) {
    run.state.formLanguage = Language::Russian;
  } else {
    return false;
  }
  return true;
}

// The run up to its result's outcome, its copy and its mark.
void runOn(RunState& st, WordSession& session, UserInterface& ui, const std::string& path,
           const std::vector<ScheduleEntry>* schedule, RunResult& result) {
  const std::string shownPath = utf8ToCp1251(st.options.shownName.empty() ? path : st.options.shownName);
  const ProposalOpened opened = openProposal(st, session, ui, path);
  if (!opened) {
    result.openFailure = opened.problem;
    result.openDetail = opened.detail;
    return;
  }
  ui.showStatus(shownPath);
  ui.redrawMainWindow();
  Document& doc = *session.doc;
  RunContext run{st, doc, ui};

  if (!recognizeForm(run)) {
    appendClosingEntry(st, Entry::NotBasedOnForm);
    result.outcome = RunOutcome::NotProposal;
    result.message = messageText(st.options.language, Entry::NotBasedOnForm);
    ui.showMessage(result.message);
    ui.showInstructions();
    closeProposal(session, ui, result);
    return;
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
  w.pageCount = doc.selectionInfo(SelectionInfo::PageCount);
  lineWalk(run, w);

  const int partners = sectionTableNumber(st, SectionId::Partners, 1);
  if (partners > 0) st.project.partner = isEmptyCellText(readCellText(run, partners, 1, 2)) ? 0 : 1;

  if (headersPass(run) && contentsPass(run, w) && tableCountsPass(run))
    runStageFour(run, schedule ? *schedule : stageFourSchedule());

  finishRun(run, session, path, result);
}

}  // namespace

RunResult validateProposal(RunState& st, WordSession& session, UserInterface& ui, const std::string& path,
                           const std::vector<ScheduleEntry>* schedule) {
  RunResult result;
  const std::string shownPath = utf8ToCp1251(st.options.shownName.empty() ? path : st.options.shownName);
  resetRunState(st, shownPath);
  // The folders this run may write into: as the call found them when it
  // began, or, for a call that names none, as they are now.
  if (st.options.folders.empty()) {
    keepFolderOf(path);
    if (!st.options.copyFolder.empty())
      keepFolderOf(st.options.copyFolder + (st.options.copyFolder.back() == '/' ? "copy" : "/copy"));
  }
  for (const RunOptions::Folder& f : st.options.folders)
    keepFolder(FolderId{f.path, static_cast<dev_t>(f.device), static_cast<ino_t>(f.inode), f.device || f.inode});
  // A folder that is no longer the one the call began with leads to a file
  // nobody named: it is not opened.
  if (const WriteResult here = checkFolderOf(path); here.problem == WriteProblem::FolderMoved) {
    result.openFailure = OpenFailure::CannotOpen;
    result.openDetail = here.detail;
    result.reportText = st.report.text;
    ui.showErrorBox(cannotOpenText(st.options.language));
    return result;
  }
  try {
    runOn(st, session, ui, path, schedule, result);
  } catch (const DocumentLost& lost) {
    // The office went away under the run: nothing of it holds. Told as a run
    // the office gave up inside it is: a document it could not handle, with
    // the reason in the result. The close settles the office for the next.
    result = RunResult{};
    closeProposal(session, ui, result);
    resetRunState(st, shownPath);
    result.openFailure = OpenFailure::CannotOpen;
    result.openDetail = lost.what();
    noteLost(lost, result);
    ui.showErrorBox(cannotOpenText(st.options.language));
  }
  result.reportText = st.report.text;
  result.findings = st.report.findings;
  result.errorCount = st.report.errorCount;
  result.warningCount = st.report.warningCount;
  result.formLanguage = st.formLanguage;
  return result;
}

}  // namespace prodex
