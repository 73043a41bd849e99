#include "cli/cli.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <mutex>
#include <optional>
#include <ostream>
#include <string_view>
#include <thread>

#include "catalogues/front_end_words.h"
#include "catalogues/messages.h"
#include "report/batch_report.h"
#include "report/json_text.h"
#include "report/run_report.h"
#include "remote/server_client.h"
#include "engine/user_interface.h"
#include "engine/validate.h"
#include "inoffice/run_proposal.h"
#include "text/cp1251.h"
#include "word/libreoffice/copy_look.h"
#include "word/libreoffice/document_kind.h"
#include "word/libreoffice/office.h"
#include "word/safe_write.h"

#ifdef PRODEX_HAVE_EMBEDDED
#include "embedded/embedded_documents.h"
#endif

namespace prodex {
namespace {

// The run's dialogs have no one to answer them here: their texts are kept
// and the tool decides what to print.
class CollectingUi : public UserInterface {
 public:
  // On a terminal, the run's progress is shown on one line that each step
  // rewrites, as the window's bar moves; it is cleared at the end.
  CollectingUi(std::ostream* terminal, std::string line) : terminal_(terminal), line_(std::move(line)) { show(""); }
  ~CollectingUi() override {
    if (terminal_) *terminal_ << "\n" << std::flush;
  }
  void showStatus(const std::string&) override {}
  void stepProgress() override {
    steps_ = std::min(steps_ + 1, 90);
    show(" " + std::to_string(steps_ * 100 / 90) + "%");
  }
  void resetProgress() override {
    if (steps_ > 0) show(" done");
    steps_ = 0;
  }
  void redrawMainWindow() override {}
  void showInstructions() override {}
  void showMessage(const std::string& text) override { messages.push_back(text); }
  void showErrorBox(const std::string& text) override { errors.push_back(text); }
  void setBusy(bool) override {}
  std::vector<std::string> messages, errors;

 private:
  void show(const std::string& tail) {
    if (terminal_) *terminal_ << "\r\033[K" << line_ << tail << std::flush;
  }
  std::ostream* terminal_;
  std::string line_;
  int steps_ = 0;
};

#ifdef PRODEX_HAVE_EMBEDDED
// The name a document gets inside a folder given as its path.
std::string ownFileName(EmbeddedDocument which, Language language) {
  if (which == EmbeddedDocument::Template) return language == Language::English ? "PP_Form_ENG.doc" : "PP_Form_RUS.doc";
  return embeddedFileName(which, language);
}

int writeEmbedded(EmbeddedDocument which, Language language, std::string path, bool force, CliStreams& io) {
  if (path.empty()) path = ownFileName(which, language);
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) {
    if (path.back() != '/') path += '/';
    path += ownFileName(which, language);
  }
  if (const auto written = writeEmbeddedDocument(which, language, path, force); !written) {
    io.err << "prodex-check: " << path << ": " << oneLineOf(written.detail);
    if (!force && written.problem == EmbeddedWriteProblem::Exists) io.err << " (--force replaces it)";
    io.err << "\n";
    return kExitNotChecked;
  }
  io.out << path << "\n";
  return kExitClean;
}

bool languageOf(const std::string& s, Language* language) {
  if (s == "en")
    *language = Language::English;
  else if (s == "ru")
    *language = Language::Russian;
  else
    return false;
  return true;
}
#endif

// The tool's own words in the user's language: English, Russian with --lang ru.
std::string said(Language language, Words w) {
  return std::string(words(language, w));
}

// text with each {} in turn replaced by the next of figures: the languages
// put the figures of one line in orders of their own.
std::string filled(std::string_view text, std::initializer_list<size_t> figures) {
  std::string s;
  auto figure = figures.begin();
  for (size_t at = 0;;) {
    const size_t hole = text.find("{}", at);
    if (hole == std::string_view::npos || figure == figures.end()) return s.append(text.substr(at));
    s.append(text.substr(at, hole - at)).append(std::to_string(*figure++));
    at = hole + 2;
  }
}

int usageError(std::ostream& err, Language language, const std::string& what) {
  err << "prodex-check: " << what << "\n" << usageText(language);
  return kExitUsage;
}

// What a call that validates asks for.
struct Settings {
  Language language = Language::English;
  bool json = false;
  bool stats = false;          // calls into the office and time, for measuring
  bool includeCopies = false;  // validate files named as our copies too
  bool comments = true;        // a review comment at each finding in the copy
  unsigned jobs = 0;           // offices side by side; 0 one per core
  std::string outDir;          // the copies' folder; "" beside each file
  bool mark = true;            // a clean run marks the file itself; --no-mark never writes it
  bool quiet = false;          // -q: only the files with findings, the problems and the summary
  bool shortFormat = false;    // --format short: one line per finding, as compilers print them
  std::string report;          // --report FILE: the batch report, its kind by the extension
  ServerAccess server;         // --server URL: runs made by a service; url "" runs here
  // Each folder the call writes into, as it was when the call began.
  std::vector<RunOptions::Folder> folders;
};

// Fixes each folder the call may write into as it is now: every file's
// folder, the copies' folder and the report's. A write goes only into the
// very folder found here, in this process and in the office's.
void fixFolders(Settings& settings, const std::vector<std::string>& files) {
  std::vector<std::string> paths = files;
  if (!settings.outDir.empty()) paths.push_back(settings.outDir + (settings.outDir.back() == '/' ? "copy" : "/copy"));
  if (!settings.report.empty()) paths.push_back(settings.report);
  for (const std::string& p : paths) {
    const FolderId id = folderIdOf(p);
    if (std::any_of(settings.folders.begin(), settings.folders.end(),
                    [&](const RunOptions::Folder& f) { return f.path == id.folder; }))
      continue;
    keepFolder(id);
    settings.folders.push_back({id.folder, id.known ? static_cast<std::uint64_t>(id.device) : 0,
                                id.known ? static_cast<std::uint64_t>(id.inode) : 0});
  }
}

// Whether the file at path is a copy this program made, by its bytes.
bool copyOfOurs(const std::string& path) {
  std::string bytes;
  if (!readFileWhole(path, &bytes, office::kMaxDocumentBytes).known) return false;
  return isCopyOfOurs(office::lookAtCopyBytes(bytes));
}

// Whether a file is named as a copy of ours: "_error", "_warns" or "_ready"
// at the end of its name before the extension.
bool namedAsCopy(const std::string& path) {
  std::string name = path.substr(path.find_last_of('/') + 1);
  const size_t dot = name.find_last_of('.');
  if (dot != std::string::npos && dot > 0) name.resize(dot);
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const std::string suffix : kCopySuffixes) {
    // The suffix's word, without the ".doc" every suffix ends in.
    const std::string w = suffix.substr(0, suffix.size() - 4);
    if (name.size() > w.size() && name.compare(name.size() - w.size(), w.size(), w) == 0) return true;
  }
  return false;
}

// A name as text, made absolute: the last resort of the keys below.
std::string nameKey(const std::string& p) {
  std::error_code ec;
  const auto abs = std::filesystem::absolute(p, ec);
  return ec ? p : abs.lexically_normal().string();
}

std::string idKey(const char* kind, const struct stat& st) {
  return std::string(kind) + std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
}

// The file a path leads to, by device and inode, however it is reached: a
// linked folder, a hard link, a link to the file. "" when it is no regular
// file (it then gets its own message).
std::string fileKey(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return {};
  return idKey("file ", st);
}

// A name in a folder, the folder by device and inode: two paths that reach
// one folder give one key. As text when the folder cannot be looked at.
std::string placeKey(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  struct stat st {};
  if (::stat(folder.c_str(), &st) != 0) return "path " + nameKey(path);
  return idKey("in ", st) + "/" + path.substr(slash == std::string::npos ? 0 : slash + 1);
}

// What one file prints and how it ended. Whichever office validated it,
// its lines come out in the order of the files.
struct FileOutcome {
  std::string out, err;
  int status = kExitClean;
  FileVerdict verdict = FileVerdict::NotValidated;
  // What its --json line says, kept for the batch report.
  FileReport report;
};

// The files of one call, the work on them shared by the offices that run
// side by side, and what each printed.
class Batch {
 public:
  Batch(const std::vector<std::string>& files, const Settings& settings) : settings_(settings) {
    // A file waits for each earlier one that may write or read a name it
    // may write or read: its own name and its copy's three. So the copies
    // and the clashes come out as in a run one file after the other.
    // Files are known by device and inode, names by their folder's: two
    // paths to one file or one folder are one.
    std::vector<std::vector<std::string>> keys;
    std::map<std::string, size_t> firstOfFile;
    for (size_t n = 0; n < files.size(); ++n) {
      Planned p;
      p.path = files[n];
      p.skip = !settings.includeCopies && namedAsCopy(p.path);
      const std::string file = fileKey(p.path);
      if (!p.skip && !file.empty()) {
        const auto [first, isNew] = firstOfFile.emplace(file, n);
        if (!isNew) p.sameAs = first->second;
      }
      std::vector<std::string> k = {placeKey(p.path)};
      if (!file.empty()) k.push_back(file);
      for (const std::string& copy : copyPathsFor(p.path, settings.outDir)) k.push_back(placeKey(copy));
      for (size_t m = 0; m < n && !p.skip && !p.sameAs; ++m) {
        if (plan_[m].skip || plan_[m].sameAs) continue;
        const bool shared = std::any_of(k.begin(), k.end(), [&](const std::string& key) {
          return std::find(keys[m].begin(), keys[m].end(), key) != keys[m].end();
        });
        if (shared) p.after.push_back(m);
      }
      keys.push_back(std::move(k));
      plan_.push_back(std::move(p));
    }
    outcomes_.resize(files.size());
    // The files validated: a copy never replaces one of them.
    for (const Planned& p : plan_) {
      struct stat st {};
      if (!p.skip && !p.sameAs && ::stat(p.path.c_str(), &st) == 0 && S_ISREG(st.st_mode))
        namedFiles_.push_back({static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)});
    }
  }

  size_t size() const { return plan_.size(); }

  // The next file nobody took yet; false when all are taken.
  bool take(size_t* n) {
    std::lock_guard lock(mutex_);
    if (next_ >= plan_.size()) return false;
    *n = next_++;
    return true;
  }

  // Validates file n with this worker's office (made when first needed).
  // terminal shows its progress, when there is one to show it on.
  FileOutcome check(size_t n, std::unique_ptr<OfficeWordProcessor>& wp,
                    const std::function<std::unique_ptr<OfficeWordProcessor>()>& office, std::ostream* terminal);

  void done(size_t n, FileOutcome outcome) {
    {
      std::lock_guard lock(mutex_);
      outcomes_[n] = std::move(outcome);
    }
    changed_.notify_all();
  }
  // Waits until file n is done.
  const FileOutcome& outcome(size_t n) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return outcomes_[n].has_value(); });
    return *outcomes_[n];
  }
  void countCalls(const OfficeWordProcessor& wp) {
    std::lock_guard lock(mutex_);
    remoteCalls_ += wp.remoteCalls();
    inOfficeCalls_ += wp.inOfficeCalls();
  }
  long remoteCalls() const { return remoteCalls_; }
  long inOfficeCalls() const { return inOfficeCalls_; }

 private:
  struct Planned {
    std::string path;
    bool skip = false;
    std::optional<size_t> sameAs;  // the earlier file of the call that is this very file
    std::vector<size_t> after;     // earlier files that must be done first
  };
  FileOutcome told(FileReport& report, int status, const std::string& line);

  const Settings& settings_;
  std::vector<Planned> plan_;
  std::mutex mutex_;
  std::condition_variable changed_;
  size_t next_ = 0;
  std::vector<std::optional<FileOutcome>> outcomes_;
  // Copies written by this call, by their place: a later file whose copy
  // would take one of these names, by whatever path, is refused rather than
  // replacing it.
  std::map<std::string, std::string> copiesWritten_;
  std::vector<RunOptions::NamedFile> namedFiles_;
  long remoteCalls_ = 0;
  long inOfficeCalls_ = 0;
};

// A file that was not validated, with the one line that says why.
FileOutcome Batch::told(FileReport& report, int status, const std::string& line) {
  FileOutcome o;
  o.verdict = report.verdict;
  o.status = status;
  report.reason = line;
  if (settings_.json) o.out = fileJson(report) + "\n";
  o.err = "prodex-check: " + report.path + ": " + line + "\n";
  o.report = report;
  return o;
}

FileOutcome Batch::check(size_t n, std::unique_ptr<OfficeWordProcessor>& wp,
                         const std::function<std::unique_ptr<OfficeWordProcessor>()>& office, std::ostream* terminal) {
  const Planned& plan = plan_[n];
  const std::string& path = plan.path;
  FileReport report;
  report.path = path;
  report.language = settings_.language;
  if (plan.skip) {
    report.verdict = FileVerdict::Skipped;
    // Named as a copy, but a person's file: said, for it is never replaced.
    return told(report, kExitClean,
                said(settings_.language, copyOfOurs(path) ? Words::SkippedAsCopy : Words::SkippedNotOurCopy));
  }
  // Validated once: a second run would mark it again, and its copy would
  // replace the first one's.
  if (plan.sameAs) {
    report.verdict = FileVerdict::NotValidated;
    return told(report, kExitNotChecked, said(settings_.language, Words::SameFileAs) + plan_[*plan.sameAs].path);
  }
  {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] {
      return std::all_of(plan.after.begin(), plan.after.end(), [&](size_t m) { return outcomes_[m].has_value(); });
    });
    for (const std::string& copy : copyPathsFor(path, settings_.outDir)) {
      const auto earlier = copiesWritten_.find(placeKey(copy));
      if (earlier != copiesWritten_.end())
        return told(report, kExitNotChecked,
                    said(settings_.language, Words::CopyWouldReplace) + earlier->second +
                        said(settings_.language, Words::CopyWouldReplaceEnd));
    }
  }
  // A folder swapped since the call began leads to files nobody named:
  // nothing is read or written through it. The run checks again as it
  // opens the file.
  const auto swappedFolder = [&]() -> std::optional<FileOutcome> {
    for (const std::string& place : {path, settings_.outDir.empty() ? std::string() : settings_.outDir + "/copy"}) {
      if (place.empty()) continue;
      if (checkFolderOf(place).ok()) continue;
      report.verdict = FileVerdict::NotValidated;
      const size_t slash = place.find_last_of('/');
      return told(report, kExitNotWritten,
                  said(settings_.language, Words::FolderReplaced) +
                      (slash == std::string::npos ? std::string(".") : place.substr(0, slash)) +
                      said(settings_.language, Words::FolderReplacedEnd));
    }
    return std::nullopt;
  };
  if (auto swapped = swappedFolder()) return std::move(*swapped);
  const auto fileStarted = std::chrono::steady_clock::now();
  const Language language = settings_.language;
  RunResult r;
  if (settings_.server.url.empty() && !wp) wp = office();
  {
    RunOptions options;
    options.language = language;
    options.reviewComments = settings_.comments;
    options.copyFolder = settings_.outDir;
    options.markFile = settings_.mark;
    options.folders = settings_.folders;
    options.namedFiles = namedFiles_;
    CollectingUi ui(terminal,
                    "prodex-check: [" + std::to_string(n + 1) + "/" + std::to_string(plan_.size()) + "] " + path);
    // Steps are worth a call back from the office only to a terminal.
    r = !settings_.server.url.empty()
            ? runThroughServer(settings_.server, options, path)
            : runProposal(wp.get(), options, ui, path, terminal ? Progress::Live : Progress::AfterRun);
  }
  if (settings_.stats)
    report.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - fileStarted).count();
  const std::optional<double> seconds = report.seconds;
  report = fileReport(path, language, r, settings_.mark);
  report.seconds = seconds;
  FileOutcome o;
  if (r.outcome == RunOutcome::NotOpened)
    if (auto swapped = swappedFolder()) return std::move(*swapped);
  if (!validated(report.verdict)) return told(report, kExitNotChecked, report.reason);
  if (r.copySaved) {
    std::lock_guard lock(mutex_);
    copiesWritten_[placeKey(r.copyPath)] = r.copyPath;
  }
  o.verdict = report.verdict;
  o.out = settings_.json          ? fileJson(report) + "\n"
          : settings_.shortFormat ? shortLines(report)
                                  : cp1251ToUtf8(r.reportText + "\n");
  const bool markTrouble = r.markDue && !r.markSaved;
  if (!r.copySaved) {
    // A file kept at the copy's name is named, in the user's language.
    const WriteProblem why = r.copyWrite.problem;
    const std::string line =
        why == WriteProblem::NotOurCopy
            ? said(language, Words::CopyNotOurs) + r.copyPath + said(language, Words::CopyNotOursEnd)
        : why == WriteProblem::NamedFile
            ? said(language, Words::CopyOverNamed) + r.copyPath + said(language, Words::CopyOverNamedEnd)
        : why == WriteProblem::FolderMoved
            ? said(language, Words::CopyNotSavedAs) + r.copyPath + ": " + said(language, Words::CopyFolderReplaced)
            : said(language, Words::CopyNotSavedAs) + r.copyPath + ": " + r.copyWrite.detail;
    o.err += "prodex-check: " + path + ": " + oneLineOf(line) + "\n";
  }
  if (markTrouble)
    o.err += "prodex-check: " + path + ": " +
             oneLineOf(said(language, Words::ValidationMarkNotSaved) + r.markWrite.detail +
                       (r.markWrite.problem == WriteProblem::Changed ? std::string()
                                                                     : said(language, Words::YourFileUnchanged))) +
             "\n";
  o.status = validatedFileStatus(r.copySaved && !markTrouble, r.errorCount > 0);
  o.report = std::move(report);
  return o;
}

enum class OutDirProblem {
  None,
  Missing,      // no such folder
  Unreachable,  // it cannot be looked at
  Link,         // named through a link
  NotFolder,
  NotWritable,
};

// The copies' folder must be a folder we may write into, named itself and
// not through a link. The detail is in the user's language.
Result<void, OutDirProblem> checkOutDir(const std::string& dir, Language language) {
  using P = OutDirProblem;
  using Usable = Result<void, OutDirProblem>;
  struct stat st {};
  if (::lstat(dir.c_str(), &st) != 0)
    return errno == ENOENT
               ? Usable::failure(P::Missing, said(language, Words::NoSuchFolder))
               : Usable::failure(P::Unreachable, said(language, Words::FolderUnreachable) + std::strerror(errno));
  if (S_ISLNK(st.st_mode)) return Usable::failure(P::Link, said(language, Words::FolderIsLink));
  if (!S_ISDIR(st.st_mode)) return Usable::failure(P::NotFolder, said(language, Words::NotAFolder));
  if (::access(dir.c_str(), W_OK | X_OK) != 0)
    return Usable::failure(P::NotWritable, said(language, Words::FolderNotWritable));
  return {};
}

enum class ReportNameProblem {
  None,
  BadKind,      // not .html, .htm or .csv
  AnInput,      // one of the files to validate
  ACopy,        // a copy this call may write
  NotWritable,  // checkWritable refused it
};

// Whether the report may be written at its name: never over one of the
// inputs or a copy this call may make, never through a link. The detail is
// in the user's language.
Result<void, ReportNameProblem> checkReportName(const Settings& settings, const std::vector<std::string>& files) {
  using P = ReportNameProblem;
  using Usable = Result<void, ReportNameProblem>;
  const Language L = settings.language;
  const std::string& report = settings.report;
  if (!reportKindOf(report)) return Usable::failure(P::BadKind, said(L, Words::ReportNameKind));
  const FileId id = fileIdOf(report);
  const std::string key = nameKey(report);
  for (const std::string& f : files) {
    const FileId input = fileIdOf(f);
    const bool same =
        nameKey(f) == key || (id.known && input.known && id.device == input.device && id.inode == input.inode);
    if (same) return Usable::failure(P::AnInput, said(L, Words::ReportNameIsInput));
    // By folder identity: a copy reached through a linked folder is the same.
    for (const std::string& copy : copyPathsFor(f, settings.outDir))
      if (placeKey(copy) == placeKey(report)) return Usable::failure(P::ACopy, said(L, Words::ReportNameIsCopy));
  }
  const WriteResult w = checkWritable(report, Replace::RegularFile);
  if (!w.ok()) return Usable::failure(P::NotWritable, said(L, Words::ReportNameNotWritable) + w.detail);
  return {};
}

// Writes the report whole or not at all; the status it adds.
int writeReport(const Settings& settings, const std::vector<const FileOutcome*>& outcomes, const BatchSummary& summary,
                CliStreams& io) {
  const Language L = settings.language;
  std::vector<FileReport> reports;
  for (const FileOutcome* o : outcomes) reports.push_back(o->report);
  const bool existed = fileIdOf(settings.report).known;
  const std::string bytes = *reportKindOf(settings.report) == ReportKind::Csv
                                ? csvReport(reports, L)
                                : htmlReport(reports, summary, L, settings.report);
  const WriteResult w = writeBytesWhole(settings.report, bytes, Replace::RegularFile);
  if (!w.ok()) {
    io.err << "prodex-check: --report " << settings.report << ": "
           << oneLineOf(said(L, Words::ReportNotWritten) + w.detail)
           << (existed ? said(L, Words::EarlierReportUnchanged) : said(L, Words::NoReportWritten)) << "\n";
    return kExitNotWritten;
  }
  if (!settings.quiet) io.err << "prodex-check: " << said(L, Words::ReportWrittenTo) << settings.report << "\n";
  return kExitClean;
}

int validateFiles(const std::vector<std::string>& files, const Settings& settings, CliStreams& io,
                  const std::function<std::unique_ptr<OfficeWordProcessor>()>& office) {
  const auto started = std::chrono::steady_clock::now();
  const Language L = settings.language;
  Batch batch(files, settings);
  unsigned jobs = settings.jobs ? settings.jobs : std::max(1u, std::thread::hardware_concurrency());
  jobs = static_cast<unsigned>(std::min<size_t>(jobs, files.size()));
  // With one office, the files are validated here, the progress on the
  // terminal step by step; with more, each office has a thread of its own
  // and the terminal shows the files done. Quiet shows no progress.
  std::ostream* terminal = io.progress && !settings.quiet ? &io.err : nullptr;
  std::vector<std::thread> workers;
  std::unique_ptr<OfficeWordProcessor> here;
  if (jobs > 1) {
    for (unsigned w = 0; w < jobs; ++w)
      workers.emplace_back([&] {
        std::unique_ptr<OfficeWordProcessor> wp;
        for (size_t n; batch.take(&n);) batch.done(n, batch.check(n, wp, office, nullptr));
        if (wp) batch.countCalls(*wp);
      });
  }
  int status = kExitClean;
  BatchSummary summary;
  summary.files = static_cast<int>(files.size());
  std::vector<const FileOutcome*> outcomes;
  for (size_t n = 0; n < batch.size(); ++n) {
    if (jobs <= 1) batch.done(n, batch.check(n, here, office, terminal));
    const FileOutcome& o = batch.outcome(n);
    outcomes.push_back(&o);
    if (terminal && jobs > 1) *terminal << "\r\033[K";
    // Quiet leaves out the reports of ready files and the skip notes; the
    // JSON lines stay whole, for the scripts that read them.
    if (!settings.quiet || settings.json || o.verdict != FileVerdict::Ready) io.out << o.out;
    io.out.flush();
    if (!settings.quiet || o.verdict != FileVerdict::Skipped) io.err << o.err;
    if (terminal && jobs > 1) *terminal << "prodex-check: [" << n + 1 << "/" << files.size() << "] done" << std::flush;
    status = worseStatus(status, o.status);
    ++summary.counts[static_cast<int>(o.verdict)];
  }
  if (terminal && jobs > 1) *terminal << "\r\033[K" << std::flush;
  for (auto& w : workers) w.join();
  if (here) batch.countCalls(*here);
  here.reset();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  summary.exitStatus = status;
  if (settings.stats) summary.seconds = seconds;
  if (!settings.report.empty()) {
    status = worseStatus(status, writeReport(settings, outcomes, summary, io));
    summary.exitStatus = status;
  }
  if (files.size() > 1) {
    const auto count = [&](FileVerdict v) { return static_cast<size_t>(summary.counts[static_cast<int>(v)]); };
    io.err << "prodex-check: "
           << filled(words(L, Words::VerdictCounts),
                     {files.size(), count(FileVerdict::Ready), count(FileVerdict::ReadyWithWarnings),
                      count(FileVerdict::Errors), count(FileVerdict::NotValidated), count(FileVerdict::Skipped)})
           << "\n";
  }
  if (settings.json) {
    io.out << summaryJson(summary) << "\n";
    io.out.flush();
  }
  if (settings.stats)
    io.err << "prodex-check: " << files.size() << " file(s), " << batch.remoteCalls() << " office calls, "
           << batch.inOfficeCalls() << " calls inside the office, " << seconds << " s\n";
  return status;
}

int printVersion(std::ostream& out) {
  const std::string office = officeVersion();
  const std::string component = inOfficeComponentLibrary();
  out << "prodex-check " << PRODEX_VERSION << "\n"
      << "office: " << (office.empty() ? "not found (install libreoffice-writer)" : office) << "\n"
      << "in-office component: "
      << (component.empty() ? "not found (runs are made call by call, slower)" : "found, " + component) << "\n";
  return kExitClean;
}

}  // namespace

std::string usageText(Language language) {
  std::string text = said(language, Words::Usage);
#ifdef PRODEX_HAVE_EMBEDDED
  text += said(language, Words::UsageWriteDocuments);
#endif
  return text;
}

// What the arguments ask for: the settings and the files, or a form or a
// guide to write instead.
struct Arguments {
  Settings settings;
  bool force = false;  // an existing file may be replaced by a form or a guide
  std::vector<std::string> files;
  std::function<int(bool force, CliStreams& io)> writeDocument;
};

// Reads the arguments into a; the exit status when the call ends here (help,
// version, a usage error).
std::optional<int> readArguments(const std::vector<std::string>& args, CliStreams& io, Arguments& a) {
  Settings& settings = a.settings;
  // Messages before --lang is reached are already in its language.
  for (size_t k = 0; k < args.size() && args[k] != "--"; ++k)
    if (args[k] == "--lang=ru" || (args[k] == "--lang" && k + 1 < args.size() && args[k + 1] == "ru"))
      settings.language = Language::Russian;
  const Language L0 = settings.language;
  bool optionsDone = false;
  // The value of an option given as "--name VALUE" or "--name=VALUE"
  // (short: "-j N" or "-jN"); false when arg is not that option.
  size_t i = 0;
  std::string value;
  bool missing = false;
  auto valued = [&](const std::string& arg, const std::string& name) {
    const bool isShort = name.size() == 2;
    if (arg == name) {
      missing = i + 1 >= args.size();
      value = missing ? std::string() : args[++i];
      return true;
    }
    const std::string joined = isShort ? name : name + "=";
    if (arg.size() > joined.size() && arg.rfind(joined, 0) == 0) {
      missing = false;
      value = arg.substr(joined.size());
      return true;
    }
    return false;
  };
  for (; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (optionsDone || arg.empty() || arg[0] != '-' || arg == "-") {
      a.files.push_back(arg);
    } else if (arg == "--") {
      optionsDone = true;
    } else if (arg == "--help" || arg == "-h") {
      io.out << usageText(L0);
      return kExitClean;
    } else if (arg == "--version") {
      return printVersion(io.out);
    } else if (arg == "--json") {
      settings.json = true;
    } else if (arg == "--stats") {
      settings.stats = true;
    } else if (arg == "--force") {
      a.force = true;
    } else if (arg == "--include-copies") {
      settings.includeCopies = true;
    } else if (arg == "--no-comments") {
      settings.comments = false;
    } else if (arg == "--no-mark") {
      settings.mark = false;
    } else if (arg == "-q" || arg == "--quiet") {
      settings.quiet = true;
    } else if (valued(arg, "--format")) {
      if (missing || (value != "report" && value != "short"))
        return usageError(io.err, L0, said(L0, Words::FormatNeedsKind));
      settings.shortFormat = value == "short";
    } else if (valued(arg, "--lang")) {
      if (missing) return usageError(io.err, L0, said(L0, Words::LangNeedsLanguage));
      if (value == "en")
        settings.language = Language::English;
      else if (value == "ru")
        settings.language = Language::Russian;
      else
        return usageError(io.err, L0, said(L0, Words::LangNeedsLanguageNot) + value + "'");
    } else if (valued(arg, "-j") || valued(arg, "--jobs")) {
      unsigned jobs = 0;
      const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), jobs);
      if (missing || ec != std::errc() || end != value.data() + value.size() || jobs < 1 || jobs > 64)
        return usageError(io.err, L0, said(L0, Words::JobsNeedsNumber) + value + "'");
      settings.jobs = jobs;
    } else if (valued(arg, "--out-dir")) {
      if (missing || value.empty()) return usageError(io.err, L0, said(L0, Words::OutDirNeedsFolder));
      settings.outDir = value;
    } else if (valued(arg, "--server")) {
      if (missing || value.rfind("http", 0) != 0)
        return usageError(io.err, L0, "--server needs the service's address, such as http://host:8080");
      settings.server.url = value;
    } else if (valued(arg, "--token-file")) {
      if (missing || value.empty()) return usageError(io.err, L0, "--token-file needs a file");
      TokenResult token = readTokenFile(value);
      if (!token) {
        io.err << "prodex-check: --token-file " << value << ": " << token.detail() << "\n";
        return kExitUsage;
      }
      settings.server.token = token.take();
    } else if (valued(arg, "--report")) {
      if (missing || value.empty()) return usageError(io.err, L0, said(L0, Words::ReportNeedsName));
      settings.report = value;
#ifdef PRODEX_HAVE_EMBEDDED
    } else if (arg == "--write-template") {
      Language lang = Language::English;
      if (i + 2 >= args.size() || !languageOf(args[i + 1], &lang))
        return usageError(io.err, L0, said(L0, Words::WriteTemplateNeeds));
      if (a.writeDocument) return usageError(io.err, L0, said(L0, Words::OneDocumentAtATime));
      const std::string& target = args[i + 2];
      a.writeDocument = [=](bool force, CliStreams& out) {
        return writeEmbedded(EmbeddedDocument::Template, lang, target, force, out);
      };
      i += 2;
    } else if (arg == "--write-guide") {
      Language lang = Language::English;
      if (i + 2 >= args.size() || (args[i + 1] != "preparation" && args[i + 1] != "formatting") ||
          !languageOf(args[i + 2], &lang))
        return usageError(io.err, L0, said(L0, Words::WriteGuideNeeds));
      if (a.writeDocument) return usageError(io.err, L0, said(L0, Words::OneDocumentAtATime));
      const auto which = args[i + 1] == "preparation" ? EmbeddedDocument::Preparation : EmbeddedDocument::Formatting;
      std::string target;
      if (i + 3 < args.size() && (args[i + 3].empty() || args[i + 3][0] != '-')) target = args[i + 3];
      a.writeDocument = [=](bool force, CliStreams& out) { return writeEmbedded(which, lang, target, force, out); };
      i += target.empty() ? 2 : 3;
#endif
    } else {
      return usageError(io.err, L0, said(L0, Words::UnknownOption) + arg);
    }
  }
  // The service from the environment when the call names none.
  if (settings.server.url.empty())
    if (const char* env = std::getenv("PRODEX_SERVER"); env && *env) {
      if (std::string(env).rfind("http", 0) != 0)
        return usageError(io.err, L0, "PRODEX_SERVER needs the service's address, such as http://host:8080");
      settings.server.url = env;
    }
  return std::nullopt;
}

int runCheck(const std::vector<std::string>& args, CliStreams io,
             const std::function<std::unique_ptr<OfficeWordProcessor>()>& office) {
  Arguments a;
  if (const auto exit = readArguments(args, io, a)) return *exit;
  const Settings& settings = a.settings;
  const std::vector<std::string>& files = a.files;
  const Language L = settings.language;
  if (a.writeDocument) {
    if (!files.empty()) return usageError(io.err, L, said(L, Words::DocumentWrittenAlone));
    return a.writeDocument(a.force, io);
  }
  if (files.empty()) return usageError(io.err, L, said(L, Words::NoFileGiven));
  if (!settings.outDir.empty()) {
    // Said plainly, without the usage: the folder is wrong, not the call.
    if (const auto usable = checkOutDir(settings.outDir, L); !usable) {
      io.err << "prodex-check: --out-dir " << settings.outDir << ": " << usable.detail
             << said(L, Words::NothingValidated) << "\n";
      return kExitUsage;
    }
  }
  if (!settings.report.empty()) {
    // Found before the batch, not after an hour of it.
    if (const auto usable = checkReportName(settings, files); !usable) {
      io.err << "prodex-check: --report " << settings.report << ": " << usable.detail
             << said(L, Words::NothingValidated) << "\n";
      return kExitUsage;
    }
  }
  Settings fixed = settings;
  fixFolders(fixed, files);
  return validateFiles(files, fixed, io, office);
}

}  // namespace prodex
