// The office's process: a private profile in a private temporary folder, a
// pipe of its own, started so that it dies with us, and removed without a
// trace when it ends.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "word/result.h"

namespace prodex::office {

// The office's address space. Measured: 740 MB once started, 950 MB at most
// over the whole shared corpus of real documents, 860 MB for the largest
// text a package may hold (document_kind.h); a document that ran away
// before there were bounds grew it by 85 MB/s. Twice the most a real
// document needed leaves room for large pictures and still stops any input
// at a tenth of the machine's memory: the office then fails on that
// document alone.
inline constexpr unsigned long long kOfficeAddressSpaceBytes = 2ull << 30;

// Written into each private folder as it is made: only a folder of ours
// that holds this file with exactly this text is ever removed as a
// leftover, never one merely named like ours.
inline constexpr const char* kPrivateFolderMarkName = "prodex-private";
inline constexpr std::string_view kPrivateFolderMarkText =
    "a private folder of prodex, removed when its process ends\n";

enum class PrivateFolderProblem {
  None,
  CannotCreate,  // the temporary folder refused a new folder
  CannotMark,    // made, but it could not be marked as ours (and was removed)
};

// A new private folder in $TMPDIR, "prodex-office-<pid>-[<tag>-]XXXXXX",
// readable by us alone and marked as ours, so that should we be killed
// the next run removes it. The value is its path.
Result<std::string, PrivateFolderProblem> makePrivateFolder(const std::string& tag);

// The name, in $TMPDIR, of the office profile kept between runs of this
// user: used and replaced only while it is a marked folder of ours.
std::string profileTemplateName();

enum class OfficeStartProblem {
  None,
  NoPrivateFolder,  // makePrivateFolder failed
  CannotLaunch,     // the process could not be forked
};

class OfficeProcess {
 public:
  OfficeProcess() = default;
  ~OfficeProcess();
  OfficeProcess(const OfficeProcess&) = delete;
  OfficeProcess& operator=(const OfficeProcess&) = delete;

  // A component library of ours for the office to load into its own
  // process; "" for none. Takes effect at the next start.
  void setComponentLibrary(const std::string& path) { componentLibrary_ = path; }

  // Creates the private folder (first call only) and starts soffice.bin.
  Result<void, OfficeStartProblem> start();
  // Kills the whole process group at once and waits for it.
  void kill();
  // Asks politely by TERM, then kills after the grace time.
  void stop(std::chrono::milliseconds grace);
  bool running() const { return running_.load(); }
  int pid() const { return pid_.load(); }
  int exitStatus() const { return status_.load(); }  // raw wait status, -1 while running
  // Waits until the process ended or the time passed; true when it ended.
  bool waitForExit(std::chrono::milliseconds timeout);

  const std::string& pipeName() const { return pipeName_; }
  const std::string& folder() const { return folder_; }
  std::string profileUrl() const;

  // Removes what offices of processes that no longer exist left in the
  // temporary folder.
  static void removeStaleLeftovers();

  // The office answered: its profile is good to start the next offices
  // from, which saves the restart a fresh profile costs.
  void markHealthy() { healthy_ = true; }
  // The single-instance socket an office on this profile makes in /tmp,
  // which a killed office leaves behind. Recorded in the private folder
  // before the office starts, so that whatever is killed when, the next run
  // removes it.
  static std::string ipcSocketFor(const std::string& profileUrl);
  // Checks the running office's sockets for its single-instance socket;
  // one named otherwise than ipcSocketFor says is recorded too.
  void noteIpcSocket();
  const std::string& ipcSocket() const { return ipcSocket_; }
  // A profile from the template still needed a restart: drop the template.
  void discardTemplate();
  bool profileFromTemplate() const { return fromTemplate_; }
  // This office's profile will be kept as the template when it ends.
  bool profileWorthKeeping() const;

 private:
  void launcherMain();
  void removeLeftovers();
  void joinLauncher();

  std::string componentLibrary_;
  std::string ipcSocket_;       // foreseen by ipcSocketFor
  std::string foundIpcSocket_;  // found otherwise by noteIpcSocket
  std::string folder_;          // private temporary folder: profile and TMPDIR
  std::string pipeName_;
  std::vector<std::string> pipesUsed_;  // every pipe of this object's starts
  int generation_ = 0;
  std::thread launcher_;
  std::atomic<int> pid_{0};
  std::atomic<bool> running_{false};
  std::atomic<int> status_{-1};
  std::mutex mutex_;
  std::condition_variable changed_;
  bool launched_ = false;                    // the launcher has forked (or failed to)
  Result<void, OfficeStartProblem> launch_;  // how the launcher's fork went
  bool healthy_ = false;
  bool fromTemplate_ = false;
};

}  // namespace prodex::office
