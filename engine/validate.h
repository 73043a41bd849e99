// One whole validation run over a proposal document.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "checks/run_state.h"
#include "engine/run_result.h"
#include "engine/schedule.h"
#include "engine/user_interface.h"
#include "word/safe_write.h"
#include "word/word_session.h"

namespace prodex {

// path is native (UTF-8). state.language must hold the user-interface
// language; everything else in state is reset here. The result holds all the
// run gives back, its report and findings too (state keeps them as well). An
// office lost under the run ends it there: the result says so (trouble). A
// test may pass its own stage-4 schedule.
RunResult validateProposal(RunState& state, WordSession& session, UserInterface& ui, const std::string& path,
                           const std::vector<ScheduleEntry>* schedule = nullptr);

// Opening and closing the document of a run (word_session.cpp).
// openProposal shows why it failed; the file-size finding is raised between
// starting the word processor and opening the document. An office found lost
// at the close goes into result.
using ProposalOpened = Result<void, OpenFailure>;
ProposalOpened openProposal(RunState& state, WordSession& session, UserInterface& ui, const std::string& path);
void closeProposal(WordSession& session, UserInterface& ui, RunResult& result);
// The office lost under a call, as the result tells it.
void noteLost(const DocumentLost& lost, RunResult& result);

// The error box texts of the two opening failures (cp1251).
std::string noWordProcessorText(Language language);
std::string cannotOpenText(Language language);

// The report copy's path: the chosen file's folder, its lower-cased name with
// every ".doc" replaced by the suffix ("_error.doc"). A name without ".doc"
// keeps its own extension and gets the suffix's word before it:
// "proposal.rtf" gives "proposal_error.rtf", "proposal" gives "proposal_error"
// (finish.cpp). A non-empty folder takes the copy instead of the file's own.
std::string copyPathFor(const std::string& path, const std::string& suffix, const std::string& folder = {});
// Every name the copy of path may get, one for each of kCopySuffixes.
std::array<std::string, kCopySuffixes.size()> copyPathsFor(const std::string& path, const std::string& folder = {});

// Whether a file is a copy this program made: its mark of making, or, for a
// copy of an earlier version, the report typed at its top as appendSummary
// and finishRun type it (text as Document::FileLook gives it).
bool typedReportAtTop(std::string_view text);
bool isCopyOfOurs(const Document::FileLook& look);
// Whether a copy may be written at copyPath: NamedFile when a file given to
// validate stands there, NotOurCopy when a file this program did not make
// does. there: what stands at the name, for the write to replace exactly it
// (unknown when the name is free or holds what the write itself refuses).
WriteResult mayReplaceWithCopy(const std::string& copyPath, const std::vector<RunOptions::NamedFile>& named,
                               const std::function<Document::FileLook(std::string_view)>& look, FileState& there);

// Appends the counts and the verdict to the report (finish.cpp).
void appendSummary(RunState& state, UserInterface& ui);

inline constexpr std::uintmax_t kMaxFileSize = 716800;

}  // namespace prodex
