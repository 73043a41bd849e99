#include "word/libreoffice/office_process.h"

#include <fcntl.h>
#include <rtl/digest.h>
#include <spawn.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <vector>

#include "word/libreoffice/office.h"

#ifndef PRODEX_OFFICE_PROGRAM
#define PRODEX_OFFICE_PROGRAM "/usr/lib/libreoffice/program"
#endif

extern char** environ;

namespace prodex::office {
namespace fs = std::filesystem;

namespace {

constexpr const char* kFolderPrefix = "prodex-office-";
constexpr const char* kPipePrefix = "prodex-";

// Settings written into the fresh profile before the first start: no macro
// ever runs, no linked picture or other content is fetched (links from a
// document are refused, and linked content is never updated), nothing is
// autosaved, no lock file is written beside the documents we open, and no
// spelling is checked as the office lays out (it marks nothing we read or
// save, and took the office's main thread between our calls). Change
// kProfileSettingsVersion with them: the kept profile is named by it, so a
// profile kept with other settings is never used. (4: the kept profile
// carries our mark; one kept before without it is not taken for ours.)
constexpr const char* kProfileSettings =
    R"(<?xml version="1.0" encoding="UTF-8"?>
<oor:items xmlns:oor="http://openoffice.org/2001/registry" xmlns:xs="http://www.w3.org/2001/XMLSchema" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">
<item oor:path="/org.openoffice.Office.Common/Security/Scripting"><prop oor:name="MacroSecurityLevel" oor:op="fuse"><value>3</value></prop></item>
<item oor:path="/org.openoffice.Office.Common/Security/Scripting"><prop oor:name="DisableMacrosExecution" oor:op="fuse"><value>true</value></prop></item>
<item oor:path="/org.openoffice.Office.Common/Security/Scripting"><prop oor:name="BlockUntrustedRefererLinks" oor:op="fuse"><value>true</value></prop></item>
<item oor:path="/org.openoffice.Office.Writer/Content/Update"><prop oor:name="Link" oor:op="fuse"><value>0</value></prop></item>
<item oor:path="/org.openoffice.Office.Common/Misc"><prop oor:name="UseLocking" oor:op="fuse"><value>false</value></prop></item>
<item oor:path="/org.openoffice.Office.Common/History"><prop oor:name="PickListSize" oor:op="fuse"><value>0</value></prop></item>
<item oor:path="/org.openoffice.Office.Recovery/AutoSave"><prop oor:name="Enabled" oor:op="fuse"><value>false</value></prop></item>
<item oor:path="/org.openoffice.Office.Recovery/RecoveryInfo"><prop oor:name="Enabled" oor:op="fuse"><value>false</value></prop></item>
<item oor:path="/org.openoffice.Office.Linguistic/SpellChecking"><prop oor:name="IsSpellAuto" oor:op="fuse"><value>false</value></prop></item>
</oor:items>
)";

constexpr const char* kProfileSettingsVersion = "4";

// What a fresh profile learns only by two costly starts, read from the
// office's installation: its build, which the first start writes into the
// profile and then restarts (status 81) to clear the extension cache, and
// its version, which a headless office never records and so repeats its
// renderer self-test at every start (measured: 1.5 s and 1-3 s, more on a
// busy machine). "" when not found: the office then learns them itself.
std::string installedBuildId() {
  std::ifstream in(PRODEX_OFFICE_PROGRAM "/versionrc");
  for (std::string line; std::getline(in, line);)
    if (line.rfind("buildid=", 0) == 0) return line.substr(8);
  return {};
}

std::string installedVersion() {
  std::ifstream in(PRODEX_OFFICE_PROGRAM "/../share/registry/main.xcd");
  const std::string xcd((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const size_t prop = xcd.find("<prop oor:name=\"ooSetupVersion\">");
  if (prop == std::string::npos) return {};
  const size_t value = xcd.find("<value>", prop);
  const size_t end = xcd.find("</value>", value);
  if (value == std::string::npos || end == std::string::npos || end - value > 40) return {};
  const std::string version = xcd.substr(value + 7, end - value - 7);
  for (char c : version)
    if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '.')) return {};
  return version;
}

// The settings above, and what the installation tells, into a new profile.
void writeFreshProfile(const std::string& user) {
  std::string settings = kProfileSettings;
  if (const std::string version = installedVersion(); !version.empty())
    settings.insert(settings.rfind("</oor:items>"),
                    "<item oor:path=\"/org.openoffice.Setup/Product\"><prop oor:name=\"ooSetupLastVersion\" "
                    "oor:op=\"fuse\"><value>" +
                        version + "</value></prop></item>\n");
  std::ofstream(user + "/registrymodifications.xcu") << settings;
  if (const std::string build = installedBuildId(); !build.empty()) {
    std::error_code ec;
    fs::create_directories(user + "/extensions", ec);
    std::ofstream(user + "/extensions/buildid") << build;
  }
}

std::string randomTag() {
  std::random_device rd;
  const unsigned long v = (static_cast<unsigned long>(rd()) << 16) ^ rd();
  char buf[32];
  std::snprintf(buf, sizeof buf, "%08lx", v & 0xffffffffUL);
  return buf;
}

bool processGone(long pid) {
  return pid > 0 && ::kill(static_cast<pid_t>(pid), 0) == -1 && errno == ESRCH;
}

// The pid in "<prefix><pid>-..." or -1.
long ownerPid(const std::string& name, const std::string& prefix) {
  if (name.rfind(prefix, 0) != 0) return -1;
  const std::string rest = name.substr(prefix.size());
  char* end = nullptr;
  const long pid = std::strtol(rest.c_str(), &end, 10);
  if (end == rest.c_str() || *end != '-') return -1;
  return pid;
}

bool allOf(const std::string& s, size_t from, size_t to, int (*test)(int)) {
  if (from >= to || to > s.size()) return false;
  for (size_t i = from; i < to; ++i)
    if (!test(static_cast<unsigned char>(s[i]))) return false;
  return true;
}

// The pid in a name exactly as start() names an office's pipe,
// "<prefix><pid>-<8 hex digits>-<generation>", or -1.
long pipeOwnerPid(const std::string& name, const std::string& prefix) {
  if (name.rfind(prefix, 0) != 0) return -1;
  const size_t pidEnd = name.find('-', prefix.size());
  if (pidEnd == std::string::npos || !allOf(name, prefix.size(), pidEnd, ::isdigit)) return -1;
  const size_t tagEnd = pidEnd + 9;
  if (tagEnd >= name.size() || name[tagEnd] != '-' || !allOf(name, pidEnd + 1, tagEnd, ::isxdigit) ||
      !allOf(name, tagEnd + 1, name.size(), ::isdigit))
    return -1;
  return std::strtol(name.c_str() + prefix.size(), nullptr, 10);
}

// Marks a private folder as ours as soon as it is made.
bool writeMark(const std::string& folder) {
  const int fd = ::open((folder + "/" + kPrivateFolderMarkName).c_str(),
                        O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  const bool written = ::write(fd, kPrivateFolderMarkText.data(), kPrivateFolderMarkText.size()) ==
                       static_cast<ssize_t>(kPrivateFolderMarkText.size());
  return ::close(fd) == 0 && written;
}

// Whether the entry name in the folder dirfd is a private folder of ours:
// a folder itself, not a link, ours and private, holding our mark, itself
// a file of ours with exactly our text.
bool markedFolderOfOurs(int dirfd, const std::string& name) {
  struct stat st {};
  if (::fstatat(dirfd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(st.st_mode) ||
      st.st_uid != ::getuid() || (st.st_mode & 077) != 0)
    return false;
  const int folder = ::openat(dirfd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (folder < 0) return false;
  const int mark = ::openat(folder, kPrivateFolderMarkName, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  ::close(folder);
  if (mark < 0) return false;
  struct stat ms {};
  std::string text(kPrivateFolderMarkText.size() + 1, '\0');
  const bool ours = ::fstat(mark, &ms) == 0 && S_ISREG(ms.st_mode) && ms.st_uid == ::getuid() &&
                    ::read(mark, text.data(), text.size()) == static_cast<ssize_t>(kPrivateFolderMarkText.size()) &&
                    text.compare(0, kPrivateFolderMarkText.size(), kPrivateFolderMarkText) == 0;
  ::close(mark);
  return ours;
}

// Whether the entry name in the folder dirfd is an office's pipe of ours:
// a socket, ours, named exactly as we name them.
bool pipeSocketOfOurs(int dirfd, const std::string& name) {
  struct stat st {};
  return ::fstatat(dirfd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISSOCK(st.st_mode) &&
         st.st_uid == ::getuid();
}

// Whether the folder at path is a private folder of ours (markedFolderOfOurs).
bool folderOfOurs(const fs::path& path) {
  const fs::path parent = path.parent_path();
  const int dirfd = ::open(parent.empty() ? "." : parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirfd < 0) return false;
  const bool ours = markedFolderOfOurs(dirfd, path.filename().string());
  ::close(dirfd);
  return ours;
}

// A profile kept between runs, private to this user: copied into each new
// office's own folder, never used in place.
fs::path templatePath() {
  std::error_code ec;
  return fs::temp_directory_path(ec) / profileTemplateName();
}

// Only a kept profile of ours is ever used: one another user made at its
// name is neither used nor replaced.
bool templateUsable(const fs::path& dir) {
  return folderOfOurs(dir) && fs::exists(dir / "user" / "registrymodifications.xcu");
}

std::string pipeSocketPrefix() {
  return "OSL_PIPE_" + std::to_string(::getuid()) + "_";
}

// In the private folder: the office's single-instance socket, one path a
// line, and the office's process id, both written when it is started.
constexpr const char* kIpcRecord = "ipc-socket";
constexpr const char* kOfficePidRecord = "office-pid";

// The office's own single-instance socket, which it cannot remove when it is
// killed. Only a socket of ours by name, type and owner is ever removed.
void removeIpcSocket(const std::string& path) {
  const fs::path p(path);
  struct stat st {};
  if (p.parent_path() != "/tmp" || p.filename().string().rfind(pipeSocketPrefix() + "SingleOfficeIPC_", 0) != 0 ||
      ::lstat(path.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode) || st.st_uid != ::getuid())
    return;
  ::unlink(path.c_str());
}

void removeRecordedIpcSockets(const fs::path& folder) {
  std::ifstream in(folder / kIpcRecord);
  for (std::string path; std::getline(in, path);) removeIpcSocket(path);
}

// Whether the office recorded in a private folder still runs: its process
// exists and is an office on that folder's profile.
bool recordedOfficeRuns(const fs::path& folder) {
  long pid = 0;
  if (!(std::ifstream(folder / kOfficePidRecord) >> pid) || pid <= 0) return false;
  std::ifstream in("/proc/" + std::to_string(pid) + "/cmdline", std::ios::binary);
  const std::string cmdline((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return cmdline.find("-env:UserInstallation=" + fileUrlOf((folder / "profile").string())) != std::string::npos;
}

// Renames the entry `name` of the folder dirfd to a name of this process
// that nothing holds, "prodex-office-<pid>-<what>-<n>": the rename fails
// rather than replace or enter what stands at a name, and a name that is
// taken is passed over for the next. "" when it could not.
std::string renameToFreshName(int dirfd, const std::string& name, const char* what) {
  for (int n = 1; n <= 64; ++n) {
    const std::string fresh =
        std::string(kFolderPrefix) + std::to_string(::getpid()) + "-" + what + "-" + std::to_string(n);
    if (::renameat2(dirfd, name.c_str(), dirfd, fresh.c_str(), RENAME_NOREPLACE) == 0) return fresh;
    if (errno != EEXIST) return {};
  }
  return {};
}

// Removes a private folder of ours, checked as ours first (a folder that
// is not, however named, is left as it is), in a process of its own that
// nobody waits for: deleting the hundred files of a profile took a quarter
// of a second here. The folder is first renamed to a fresh name, so that
// while the remover works no other run takes it for a leftover of the
// process that made it; the remover removes our mark last, so that should
// it be killed, a later run removes the rest as it removes any leftover.
// Neither rm, find nor remove_all follows a link. Where no remover can be
// started, the folder goes at once.
void removeFolderOfOurs(const fs::path& folder) {
  const fs::path parent = folder.parent_path();
  const int dirfd = ::open(parent.empty() ? "." : parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirfd < 0) return;
  const std::string name = folder.filename().string();
  const bool ours = markedFolderOfOurs(dirfd, name);
  const std::string fresh = ours ? renameToFreshName(dirfd, name, "removing") : std::string();
  ::close(dirfd);
  if (!ours) return;
  const fs::path target = fresh.empty() ? folder : parent / fresh;
  std::error_code ec;
  if (fresh.empty()) {
    fs::remove_all(target, ec);
    return;
  }
  static const char* const kRemover =
      "find \"$0\" -mindepth 1 -maxdepth 1 ! -name \"$1\" -exec rm -rf -- {} + ; exec rm -rf -- \"$0\"";
  std::vector<std::string> args = {
      "setsid", "--fork", "/bin/sh", "-c", kRemover, target.string(), kPrivateFolderMarkName};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  // Nothing of ours stays open in it: a caller reading our output to its
  // end must not wait for the remover.
  posix_spawn_file_actions_t files;
  if (posix_spawn_file_actions_init(&files) != 0) {
    fs::remove_all(target, ec);
    return;
  }
  for (int fd = 0; fd <= 2; ++fd) posix_spawn_file_actions_addopen(&files, fd, "/dev/null", O_RDWR, 0);
  posix_spawn_file_actions_addclosefrom_np(&files, 3);
  pid_t pid = 0;
  const int failed = posix_spawn(&pid, "/usr/bin/setsid", &files, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&files);
  // setsid forks the shell and ends at once.
  int status = 0;
  if (failed == 0)
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  if (failed != 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) fs::remove_all(target, ec);
}

}  // namespace

std::string profileTemplateName() {
  return "prodex-office-profile-" + std::to_string(::getuid()) + "-s" + kProfileSettingsVersion;
}

Result<std::string, PrivateFolderProblem> makePrivateFolder(const std::string& tag) {
  using Made = Result<std::string, PrivateFolderProblem>;
  std::error_code ec;
  const std::string pattern =
      (fs::temp_directory_path(ec) / (std::string(kFolderPrefix) + std::to_string(::getpid()) + "-" +
                                      (tag.empty() ? std::string() : tag + "-") + "XXXXXX"))
          .string();
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back('\0');
  if (!::mkdtemp(buf.data()))
    return Made::failure(PrivateFolderProblem::CannotCreate,
                         std::string("cannot create a private temporary folder: ") + std::strerror(errno));
  const std::string folder = buf.data();
  if (!writeMark(folder)) {
    const int error = errno;
    fs::remove_all(folder, ec);
    return Made::failure(PrivateFolderProblem::CannotMark,
                         std::string("cannot mark a private temporary folder as ours: ") + std::strerror(error));
  }
  return folder;
}

OfficeProcess::~OfficeProcess() {
  kill();
  removeLeftovers();
}

std::string OfficeProcess::profileUrl() const {
  return fileUrlOf(folder_ + "/profile");
}

std::string OfficeProcess::ipcSocketFor(const std::string& profileUrl) {
  // The office names it by the MD5 of its profile URL's UTF-16 code units,
  // each byte in hex without leading zeros.
  const std::u16string url(profileUrl.begin(), profileUrl.end());  // a URL is ASCII
  const auto* data = reinterpret_cast<const sal_uInt8*>(url.data());
  const auto size = static_cast<sal_uInt32>(url.size() * sizeof(char16_t));
  sal_uInt8 digest[RTL_DIGEST_LENGTH_MD5];
  if (rtl_digest_MD5(data, size, digest, sizeof digest) != rtl_Digest_E_None) return {};
  std::string hash;
  char buf[4];
  for (sal_uInt8 b : digest) {
    std::snprintf(buf, sizeof buf, "%x", static_cast<unsigned>(b));
    hash += buf;
  }
  return "/tmp/" + pipeSocketPrefix() + "SingleOfficeIPC_" + hash;
}

void OfficeProcess::removeStaleLeftovers() {
  std::error_code ec;
  for (const fs::path& dir : {fs::temp_directory_path(ec), fs::path("/tmp")}) {
    const int dirfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirfd < 0) continue;
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
      const std::string name = entry.path().filename().string();
      // Ours, left by a process that is gone; an office it started that
      // still runs on it keeps its folder until the next time. Whatever
      // else is named like ours is not ours to remove.
      if (const long pid = ownerPid(name, kFolderPrefix); pid > 0) {
        if (!processGone(pid) || !markedFolderOfOurs(dirfd, name) || recordedOfficeRuns(entry.path())) continue;
        removeRecordedIpcSockets(entry.path());
        removeFolderOfOurs(entry.path());
      } else if (const long pipePid = pipeOwnerPid(name, pipeSocketPrefix() + kPipePrefix); pipePid > 0) {
        if (processGone(pipePid) && pipeSocketOfOurs(dirfd, name)) ::unlinkat(dirfd, name.c_str(), 0);
      }
    }
    ::close(dirfd);
  }
}

Result<void, OfficeStartProblem> OfficeProcess::start() {
  using Started = Result<void, OfficeStartProblem>;
  if (running_) return {};
  joinLauncher();
  if (folder_.empty()) {
    std::error_code ec;
    auto made = makePrivateFolder("");
    if (!made) return Started::failure(OfficeStartProblem::NoPrivateFolder, made.detail());
    folder_ = made.take();
    fs::create_directories(folder_ + "/tmp", ec);
    fromTemplate_ = false;
    if (templateUsable(templatePath())) {
      fs::copy(templatePath(), folder_ + "/profile", fs::copy_options::recursive, ec);
      fromTemplate_ = !ec && fs::exists(folder_ + "/profile/user/registrymodifications.xcu");
    }
    if (!fromTemplate_) {
      fs::remove_all(folder_ + "/profile", ec);
      fs::create_directories(folder_ + "/profile/user", ec);
      writeFreshProfile(folder_ + "/profile/user");
    }
  }
  // A new pipe per start: a restarted office never meets its predecessor.
  pipeName_ =
      std::string(kPipePrefix) + std::to_string(::getpid()) + "-" + randomTag() + "-" + std::to_string(++generation_);
  pipesUsed_.push_back(pipeName_);
  status_ = -1;
  {
    std::lock_guard lock(mutex_);
    launched_ = false;
    launch_ = {};
  }
  launcher_ = std::thread([this] { launcherMain(); });
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return launched_; });
  if (Started launch = launch_; !launch) {
    lock.unlock();
    joinLauncher();
    return launch;
  }
  return {};
}

// Forks from this thread, which then lives exactly as long as the office:
// the parent-death signal fires when the forking thread ends, so the office
// dies with us however we end, and never while we still use it.
void OfficeProcess::launcherMain() {
  const std::string program = std::string(PRODEX_OFFICE_PROGRAM) + "/soffice.bin";
  std::vector<std::string> args = {
      program,
      "-env:UserInstallation=" + profileUrl(),
      "--headless",
      "--invisible",
      "--nologo",
      "--nodefault",
      "--norestore",
      "--nolockcheck",
      "--accept=pipe,name=" + pipeName_ + ";urp;StarOffice.ComponentContext",
  };
  if (!componentLibrary_.empty()) {
    // Our component joins the office's own; the office has no extensions
    // of its own to lose by this.
    const std::string registry = folder_ + "/prodex-services.rdb";
    std::ofstream(registry, std::ios::trunc)
        << "<?xml version=\"1.0\"?>\n"
           "<components xmlns=\"http://openoffice.org/2010/uno-components\">"
           "<component loader=\"com.sun.star.loader.SharedLibrary\" environment=\"gcc3\" uri=\""
        << fileUrlOf(componentLibrary_) << "\"><implementation name=\"" << kInOfficeImplementation
        << "\"><service name=\"" << kInOfficeService << "\"/></implementation></component></components>\n";
    args.push_back("-env:URE_MORE_SERVICES=<" + fileUrlOf(PRODEX_OFFICE_PROGRAM "/services") + ">* " +
                   fileUrlOf(registry));
  }
  std::vector<std::string> env;
  for (char** e = environ; e && *e; ++e)
    if (std::strncmp(*e, "TMPDIR=", 7) != 0 && std::strncmp(*e, "LC_ALL=", 7) != 0) env.emplace_back(*e);
  env.push_back("TMPDIR=" + folder_ + "/tmp");
  // The office turns file URLs into paths by its locale's character set; in
  // the C locale that is a single-byte one, so every file name, UTF-8 or
  // not, maps to its own bytes (fileUrlOf). Its user interface language is
  // its own setting.
  env.push_back("LC_ALL=C");
  // Each document makes the office allocate and free blocks of a few
  // hundred kilobytes; by default these are mapped and unmapped every time,
  // and the pages are faulted in and zeroed anew. Kept in the heap instead,
  // a run of 40 documents faults a third as many pages and takes a tenth
  // less time. A setting of the caller's own stands.
  if (const char* own = std::getenv("GLIBC_TUNABLES"); !own || !*own)
    env.push_back("GLIBC_TUNABLES=glibc.malloc.mmap_threshold=33554432:glibc.malloc.trim_threshold=536870912");
  std::vector<char*> argv, envp;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  // Where the office will make its single-instance socket, known before it
  // exists: a kill of ours at any moment from here on leaves the record for
  // the next run, which removes the socket once the office is gone.
  ipcSocket_ = ipcSocketFor(profileUrl());
  std::ofstream(folder_ + "/" + kIpcRecord, std::ios::trunc) << ipcSocket_ << "\n";
  const int devnull = ::open("/dev/null", O_RDWR | O_CLOEXEC);
  const pid_t parent = ::getpid();
  const pid_t child = ::fork();
  if (child == 0) {
    // Only async-signal-safe calls until exec.
    ::setpgid(0, 0);
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent) ::_exit(127);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::signal(SIGPIPE, SIG_DFL);
    const struct rlimit space = {kOfficeAddressSpaceBytes, kOfficeAddressSpaceBytes};
    ::setrlimit(RLIMIT_AS, &space);
    if (devnull >= 0) {
      ::dup2(devnull, 0);
      ::dup2(devnull, 1);
      ::dup2(devnull, 2);
    }
    ::close_range(3, ~0U, 0);
    ::execve(program.c_str(), argv.data(), envp.data());
    ::_exit(127);
  }
  if (devnull >= 0) ::close(devnull);
  if (child > 0) std::ofstream(folder_ + "/" + kOfficePidRecord, std::ios::trunc) << child << "\n";
  {
    std::lock_guard lock(mutex_);
    if (child < 0) {
      launch_ = Result<void, OfficeStartProblem>::failure(
          OfficeStartProblem::CannotLaunch, std::string("cannot start the office: ") + std::strerror(errno));
    } else {
      ::setpgid(child, child);
      pid_ = child;
      running_ = true;
    }
    launched_ = true;
  }
  changed_.notify_all();
  if (child < 0) return;
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  {
    std::lock_guard lock(mutex_);
    status_ = status;
    running_ = false;
    pid_ = 0;
  }
  changed_.notify_all();
}

bool OfficeProcess::waitForExit(std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, timeout, [this] { return !running_.load(); });
}

void OfficeProcess::kill() {
  {
    std::lock_guard lock(mutex_);
    const int pid = pid_.load();
    if (running_ && pid > 0) ::kill(-pid, SIGKILL);
  }
  waitForExit(std::chrono::seconds(10));
  joinLauncher();
}

void OfficeProcess::stop(std::chrono::milliseconds grace) {
  if (!waitForExit(grace)) {
    {
      std::lock_guard lock(mutex_);
      const int pid = pid_.load();
      if (running_ && pid > 0) ::kill(-pid, SIGTERM);
    }
    waitForExit(std::chrono::milliseconds(2000));
  }
  kill();
}

void OfficeProcess::joinLauncher() {
  if (launcher_.joinable()) launcher_.join();
}

void OfficeProcess::noteIpcSocket() {
  const int pid = pid_.load();
  if (pid <= 0 || folder_.empty()) return;
  // The office's open sockets by inode, then their paths from the table of
  // Unix sockets.
  std::vector<std::string> inodes;
  std::error_code ec;
  for (const auto& fd : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec)) {
    const std::string target = fs::read_symlink(fd.path(), ec).string();
    if (!ec && target.rfind("socket:[", 0) == 0) inodes.push_back(target.substr(8, target.size() - 9));
  }
  std::ifstream table("/proc/net/unix");
  std::string line;
  const std::string wanted = "/tmp/" + pipeSocketPrefix() + "SingleOfficeIPC_";
  while (std::getline(table, line)) {
    const size_t at = line.find(wanted);
    if (at == std::string::npos) continue;
    std::istringstream fields(line.substr(0, at));
    std::string field, inode;
    for (int i = 0; i < 7 && fields >> field; ++i) inode = field;
    if (std::find(inodes.begin(), inodes.end(), inode) == inodes.end()) continue;
    // Named otherwise than foreseen (another version of the office): kept
    // as well, for the removal.
    const std::string found = line.substr(at);
    if (found != ipcSocket_) {
      foundIpcSocket_ = found;
      std::ofstream(folder_ + "/" + kIpcRecord, std::ios::app) << found << "\n";
    }
    return;
  }
}

void OfficeProcess::removeLeftovers() {
  std::error_code ec;
  if (!running_) {
    if (!ipcSocket_.empty()) removeIpcSocket(ipcSocket_);
    if (!foundIpcSocket_.empty()) removeIpcSocket(foundIpcSocket_);
  }
  ipcSocket_.clear();
  foundIpcSocket_.clear();
  for (const auto& pipe : pipesUsed_) fs::remove(fs::path("/tmp") / (pipeSocketPrefix() + pipe), ec);
  pipesUsed_.clear();
  if (!running_ && profileWorthKeeping()) {
    // Keep this profile for the offices to come: moved in place whole, so
    // no office ever sees half a template.
    const fs::path profile = fs::path(folder_) / "profile";
    fs::remove(profile / ".lock", ec);
    fs::remove_all(profile / "user" / "backup", ec);
    fs::remove_all(profile / "user" / "temp", ec);
    ::chmod(profile.c_str(), 0700);
    // An unusable kept profile of ours makes room; anything else at its
    // name stays, and this profile goes with its folder.
    removeFolderOfOurs(templatePath());
    if (writeMark(profile.string()))
      ::renameat2(AT_FDCWD, profile.c_str(), AT_FDCWD, templatePath().c_str(), RENAME_NOREPLACE);
  }
  if (!folder_.empty()) removeFolderOfOurs(folder_);
  folder_.clear();
}

bool OfficeProcess::profileWorthKeeping() const {
  return !folder_.empty() && healthy_ && !fromTemplate_ && !templateUsable(templatePath());
}

void OfficeProcess::discardTemplate() {
  // Renamed away first: no office starts from half of it.
  if (templateUsable(templatePath())) removeFolderOfOurs(templatePath());
  fromTemplate_ = false;
}

}  // namespace prodex::office
