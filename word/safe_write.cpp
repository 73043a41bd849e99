#include "word/safe_write.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <stdio.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <random>

namespace prodex {
namespace {

// Temporary names are hidden and carry our pid, so that the next write into
// the folder can remove what a killed process left.
constexpr const char* kTempPrefix = ".~prodex-";
constexpr const char* kTempSuffix = ".tmp";

struct Fd {
  int fd = -1;
  explicit Fd(int f = -1) : fd(f) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

void splitPath(const std::string& path, std::string* folder, std::string* name) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) {
    folder->assign(".");
    name->assign(path);
  } else {
    folder->assign(path, 0, slash == 0 ? 1 : slash);
    name->assign(path, slash + 1, std::string::npos);
  }
}

std::mutex gKeptMutex;
std::map<std::string, std::pair<dev_t, ino_t>> gKeptFolders;

// The folder of path, opened, and the file's name in it.
WriteResult openFolderOf(const std::string& path, std::string* name, int* dirfd) {
  std::string folder;
  splitPath(path, &folder, name);
  if (name->empty() || *name == "." || *name == "..")
    return WriteResult::failure(WriteResult::Problem::NotAFile, "no file name given");
  *dirfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (*dirfd < 0) return writeFailure(errno, "cannot open the folder");
  std::optional<std::pair<dev_t, ino_t>> kept;
  {
    std::lock_guard<std::mutex> lock(gKeptMutex);
    if (auto it = gKeptFolders.find(folder); it != gKeptFolders.end()) kept = it->second;
  }
  struct stat st {};
  if (kept && (::fstat(*dirfd, &st) != 0 || st.st_dev != kept->first || st.st_ino != kept->second)) {
    ::close(*dirfd);
    *dirfd = -1;
    return WriteResult::failure(
        WriteResult::Problem::FolderMoved,
        "the folder was moved or replaced while it was being checked; nothing was written there");
  }
  return {};
}

std::string tempName() {
  std::random_device rd;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%s%ld-%08x%s", kTempPrefix, static_cast<long>(::getpid()), rd(), kTempSuffix);
  return buf;
}

// Removes our temporary files whose process is gone: only a process killed
// between naming its file and renaming it leaves one.
void removeStaleTemps(int dirfd) {
  const int dup = ::dup(dirfd);
  if (dup < 0) return;
  DIR* dir = ::fdopendir(dup);
  if (!dir) {
    ::close(dup);
    return;
  }
  const size_t prefix = std::strlen(kTempPrefix);
  while (dirent* e = ::readdir(dir)) {
    const std::string name = e->d_name;
    if (name.compare(0, prefix, kTempPrefix) != 0 || name.size() < prefix + 5 ||
        name.compare(name.size() - 4, 4, kTempSuffix) != 0)
      continue;
    char* end = nullptr;
    const long pid = std::strtol(name.c_str() + prefix, &end, 10);
    if (pid <= 0 || !end || *end != '-') continue;
    if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
    struct stat st {};
    if (::fstatat(dirfd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode) ||
        st.st_uid != ::geteuid())
      continue;
    ::unlinkat(dirfd, name.c_str(), 0);
  }
  ::closedir(dir);
}

// What stands at the name, checked against the policy.
WriteResult checkTarget(int dirfd, const std::string& name, Replace policy, FileId keep, struct stat* old,
                        bool* exists) {
  *exists = false;
  if (::fstatat(dirfd, name.c_str(), old, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno == ENOENT) return {};
    return writeFailure(errno, "cannot look at the name");
  }
  *exists = true;
  if (S_ISLNK(old->st_mode)) return WriteResult::failure(WriteResult::Problem::NotAFile, "a link stands at that name");
  if (S_ISDIR(old->st_mode))
    return WriteResult::failure(WriteResult::Problem::NotAFile, "a folder stands at that name");
  if (!S_ISREG(old->st_mode))
    return WriteResult::failure(WriteResult::Problem::NotAFile, "something other than a file stands at that name");
  if (policy == Replace::Never) return WriteResult::failure(WriteResult::Problem::Exists, "a file of that name exists");
  if (keep.known && keep.device == old->st_dev && keep.inode == old->st_ino)
    return WriteResult::failure(WriteResult::Problem::Exists, "it would replace the proposal itself");
  // No write bit for anyone: the owner asked for it to stay as it is, and
  // root honours that too.
  if ((old->st_mode & 0222) == 0)
    return WriteResult::failure(WriteResult::Problem::WriteProtected, "the file is write-protected");
  return {};
}

enum class TempKind { Unnamed, Named };

constexpr const char* kChanged = "it was changed while it was being checked; your newer file is kept";

long long mtimeNsOf(const struct stat& st) {
  return static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
}

bool sameAsRead(const struct stat& st, const FileState& expect) {
  return st.st_dev == expect.device && st.st_ino == expect.inode && st.st_size == expect.size &&
         mtimeNsOf(st) == expect.mtimeNs;
}

// The hash of what an open descriptor reads from its start; nullopt when it
// cannot be read whole.
std::optional<std::uint64_t> hashOfFd(int fd) {
  std::uint64_t h = 14695981039346656037ull;
  char buf[1 << 16];
  off_t at = 0;
  for (;;) {
    const ssize_t n = ::pread(fd, buf, sizeof buf, at);
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::nullopt;
    }
    if (n == 0) return h;
    for (ssize_t i = 0; i < n; ++i) h = (h ^ static_cast<unsigned char>(buf[i])) * 1099511628211ull;
    at += n;
  }
}

// The name still holds the file that was read: the same file, size and
// time, and the same bytes.
bool stillAsRead(int dirfd, const std::string& name, const FileState& expect) {
  struct stat st {};
  if (::fstatat(dirfd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !sameAsRead(st, expect)) return false;
  Fd in(::openat(dirfd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
  if (in.fd < 0) return false;
  const auto h = hashOfFd(in.fd);
  return h && *h == expect.hash;
}

// The new file while it is made: an unnamed one, or one under a hidden
// temporary name that goes again unless it is kept.
struct NewFile {
  int dirfd = -1;
  Fd fd;
  std::string temp;  // "" while unnamed, or once kept
  ~NewFile() { drop(); }
  void drop() {
    if (!temp.empty()) ::unlinkat(dirfd, temp.c_str(), 0);
    temp.clear();
  }
  void keep() { temp.clear(); }
};

WriteResult makeNewFile(NewFile& f, TempKind kind, bool* unsupported) {
  if (kind == TempKind::Unnamed) {
    f.fd.fd = ::openat(f.dirfd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (f.fd.fd >= 0) return {};
    if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL || errno == ENOENT) {
      *unsupported = true;
      return WriteResult::failure(WriteResult::Problem::Other, "no unnamed file here");
    }
    return writeFailure(errno, "cannot make a new file in the folder");
  }
  const std::string temp = tempName();
  f.fd.fd = ::openat(f.dirfd, temp.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (f.fd.fd < 0) return writeFailure(errno, "cannot make a new file in the folder");
  f.temp = temp;
  return {};
}

// The filled file gets the mode of the one it replaces (or what a new file
// gets under the umask), its owner where root can keep it, and is flushed.
WriteResult settle(int fd, bool exists, const struct stat& old) {
  mode_t want = exists ? (old.st_mode & 07777) : 0666;
  if (!exists) {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    want &= ~mask;
  }
  if (::fchmod(fd, want) != 0) return writeFailure(errno, "cannot set the new file's permissions");
  if (exists && ::geteuid() == 0 && ::fchown(fd, old.st_uid, old.st_gid) != 0)
    return writeFailure(errno, "cannot keep the file's owner");
  if (::fsync(fd) != 0) return writeFailure(errno, "cannot flush the new file to disk");
  return {};
}

// Gives the new file the name `as`; linkat never replaces, so nothing that
// appeared there meanwhile is lost.
WriteResult link(NewFile& f, const std::string& as, bool* unsupported) {
  int result = 0;
  if (f.temp.empty()) {
    char proc[64];
    std::snprintf(proc, sizeof proc, "/proc/self/fd/%d", f.fd.fd);
    result = ::linkat(AT_FDCWD, proc, f.dirfd, as.c_str(), AT_SYMLINK_FOLLOW);
  } else {
    result = ::linkat(f.dirfd, f.temp.c_str(), f.dirfd, as.c_str(), 0);
  }
  if (result == 0) return {};
  const int e = errno;
  if (e == EEXIST) return WriteResult::failure(WriteResult::Problem::Exists, "a file of that name appeared meanwhile");
  if (f.temp.empty() && (e == ENOENT || e == EPERM || e == EXDEV || e == EOPNOTSUPP)) {
    *unsupported = true;  // no /proc, or the file system cannot name it
    return WriteResult::failure(WriteResult::Problem::Other, "cannot name an unnamed file here");
  }
  return writeFailure(e, "cannot name the new file");
}

// Puts the named new file in place of `old`, which must still stand at the
// name and, where the caller read it, be exactly what was read.
WriteResult replace(NewFile& f, const std::string& name, const struct stat& old, const FileState& expect) {
  struct stat now {};
  if (::fstatat(f.dirfd, name.c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0 || now.st_dev != old.st_dev ||
      now.st_ino != old.st_ino) {
    if (expect.known) return WriteResult::failure(WriteResult::Problem::Changed, kChanged);
    return WriteResult::failure(WriteResult::Problem::Exists, "the file was changed by someone else meanwhile");
  }
  if (expect.known && !stillAsRead(f.dirfd, name, expect))
    return WriteResult::failure(WriteResult::Problem::Changed, kChanged);
  // Where the file system can swap two names at once, the swap is the
  // compare-and-swap: what comes out must be the file that was read, or it
  // goes back, so a save the user makes in the last instant is kept.
  if (expect.known && ::renameat2(f.dirfd, f.temp.c_str(), f.dirfd, name.c_str(), RENAME_EXCHANGE) == 0) {
    if (!stillAsRead(f.dirfd, f.temp, expect)) {
      const bool back = ::renameat2(f.dirfd, f.temp.c_str(), f.dirfd, name.c_str(), RENAME_EXCHANGE) == 0;
      ::fsync(f.dirfd);
      if (back) return WriteResult::failure(WriteResult::Problem::Changed, kChanged);
      // The user's file now has our temporary name: it stays.
      const std::string kept = f.temp;
      f.keep();
      return WriteResult::failure(WriteResult::Problem::Changed,
                                  "it was changed while it was being saved; your newer file is kept as " + kept);
    }
    f.drop();  // the file that was read
    ::fsync(f.dirfd);
    return {};
  }
  if (::renameat(f.dirfd, f.temp.c_str(), f.dirfd, name.c_str()) != 0)
    return writeFailure(errno, "cannot put the new file in place");
  f.keep();
  ::fsync(f.dirfd);
  return {};
}

// One attempt: the new file, filled, flushed and named. unsupported is set
// when an unnamed file cannot be made or named here, so a named one is tried.
WriteResult attempt(int dirfd, const std::string& name, Replace policy, FileId keep, const FileState& expect,
                    const std::function<WriteResult(int)>& fill, TempKind kind, bool* unsupported) {
  *unsupported = false;
  struct stat old {};
  bool exists = false;
  if (WriteResult r = checkTarget(dirfd, name, policy, keep, &old, &exists); !r.ok()) return r;
  if (expect.known && (!exists || !sameAsRead(old, expect)))
    return WriteResult::failure(WriteResult::Problem::Changed,
                                exists ? kChanged : "it was moved away while it was being checked");
  NewFile f;
  f.dirfd = dirfd;
  if (WriteResult r = makeNewFile(f, kind, unsupported); !r.ok()) return r;
  if (WriteResult r = fill(f.fd.fd); !r.ok()) return r;
  if (WriteResult r = settle(f.fd.fd, exists, old); !r.ok()) return r;
  if (!exists) {
    if (WriteResult r = link(f, name, unsupported); !r.ok()) return r;
    ::fsync(dirfd);
    return {};
  }
  if (f.temp.empty()) {
    const std::string temp = tempName();
    if (WriteResult r = link(f, temp, unsupported); !r.ok()) return r;
    f.temp = temp;
  }
  return replace(f, name, old, expect);
}

}  // namespace

std::uint64_t hashOfBytes(std::string_view bytes) {
  std::uint64_t h = 14695981039346656037ull;
  for (char c : bytes) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  return h;
}

FileState fileStateOf(const std::string& path) {
  Fd in(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
  struct stat st {};
  if (in.fd < 0 || ::fstat(in.fd, &st) != 0 || !S_ISREG(st.st_mode)) return {};
  const auto h = hashOfFd(in.fd);
  if (!h) return {};
  // Written to while it was read: nothing sure is known of it.
  struct stat after {};
  if (::fstat(in.fd, &after) != 0 || after.st_size != st.st_size || mtimeNsOf(after) != mtimeNsOf(st)) return {};
  return FileState{st.st_dev, st.st_ino, st.st_size, mtimeNsOf(st), *h, true};
}

FolderId folderIdOf(const std::string& path) {
  FolderId id;
  std::string name;
  splitPath(path, &id.folder, &name);
  struct stat st {};
  if (::stat(id.folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    id.device = st.st_dev;
    id.inode = st.st_ino;
    id.known = true;
  }
  return id;
}

void keepFolder(const FolderId& id) {
  std::lock_guard<std::mutex> lock(gKeptMutex);
  // A folder that could not be looked at is kept as none: nothing is
  // written through its name.
  gKeptFolders[id.folder] = id.known ? std::pair<dev_t, ino_t>{id.device, id.inode} : std::pair<dev_t, ino_t>{0, 0};
}

FileState readFileWhole(const std::string& path, std::string* bytes, size_t limit) {
  bytes->clear();
  Fd in(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
  struct stat st {};
  if (in.fd < 0 || ::fstat(in.fd, &st) != 0 || !S_ISREG(st.st_mode) || static_cast<size_t>(st.st_size) > limit)
    return {};
  bytes->resize(static_cast<size_t>(st.st_size));
  size_t done = 0;
  while (done < bytes->size()) {
    const ssize_t n = ::pread(in.fd, bytes->data() + done, bytes->size() - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  struct stat after {};
  char more = 0;
  if (done != bytes->size() || ::pread(in.fd, &more, 1, static_cast<off_t>(done)) != 0 || ::fstat(in.fd, &after) != 0 ||
      after.st_size != st.st_size || mtimeNsOf(after) != mtimeNsOf(st)) {
    bytes->clear();
    return {};
  }
  return FileState{st.st_dev, st.st_ino, st.st_size, mtimeNsOf(st), hashOfBytes(*bytes), true};
}

void keepFolderOf(const std::string& path) {
  std::string folder, name;
  splitPath(path, &folder, &name);
  struct stat st {};
  std::lock_guard<std::mutex> lock(gKeptMutex);
  if (::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
    gKeptFolders[folder] = {st.st_dev, st.st_ino};
  else
    gKeptFolders.erase(folder);
}

WriteResult checkFolderOf(const std::string& path) {
  std::string name;
  Fd dir;
  return openFolderOf(path, &name, &dir.fd);
}

FileId fileIdOf(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return {};
  return FileId{st.st_dev, st.st_ino, true};
}

WriteResult writeFailure(int error, const std::string& doing) {
  using P = WriteResult::Problem;
  switch (error) {
    case ENOSPC:
    case EDQUOT: return WriteResult::failure(P::DiskFull, "disk full");
    case EFBIG: return WriteResult::failure(P::DiskFull, "the file size limit was reached");
    case EACCES:
    case EPERM: return WriteResult::failure(P::FolderNotWritable, doing + ": permission denied");
    case EROFS: return WriteResult::failure(P::FolderNotWritable, doing + ": the disk is read-only");
    case ENOENT: return WriteResult::failure(P::FolderNotWritable, doing + ": the folder does not exist");
    case ENOTDIR: return WriteResult::failure(P::FolderNotWritable, doing + ": not a folder");
    default: return WriteResult::failure(P::Other, doing + ": " + std::strerror(error));
  }
}

WriteResult writeAll(int fd, std::string_view bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return writeFailure(errno, "cannot write");
    }
    if (n == 0) return writeFailure(ENOSPC, "cannot write");
    done += static_cast<size_t>(n);
  }
  return {};
}

WriteResult checkWritable(const std::string& path, Replace policy, FileId keep) {
  std::string name;
  Fd dir;
  if (WriteResult r = openFolderOf(path, &name, &dir.fd); !r.ok()) return r;
  struct stat old {};
  bool exists = false;
  if (WriteResult r = checkTarget(dir.fd, name, policy, keep, &old, &exists); !r.ok()) return r;
  if (::faccessat(dir.fd, ".", W_OK | X_OK, AT_EACCESS) != 0)
    return writeFailure(errno, "the folder cannot be written");
  return {};
}

WriteResult writeFileWhole(const std::string& path, Replace policy, const std::function<WriteResult(int)>& fill,
                           FileId keep, const FileState& expect) {
  std::string name;
  Fd dir;
  if (WriteResult r = openFolderOf(path, &name, &dir.fd); !r.ok()) return r;
  removeStaleTemps(dir.fd);
  bool unsupported = false;
  WriteResult r = attempt(dir.fd, name, policy, keep, expect, fill, TempKind::Unnamed, &unsupported);
  if (unsupported) r = attempt(dir.fd, name, policy, keep, expect, fill, TempKind::Named, &unsupported);
  return r;
}

void removeStaleTempsIn(const std::string& folder) {
  Fd dir(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.fd >= 0) removeStaleTemps(dir.fd);
}

WriteResult writeBytesWhole(const std::string& path, std::string_view bytes, Replace policy) {
  return writeFileWhole(path, policy, [&](int fd) { return writeAll(fd, bytes); });
}

WriteResult copyFileWhole(const std::string& from, const std::string& path, Replace policy, FileId keep,
                          const FileState& expect) {
  return writeFileWhole(
      path, policy,
      [&](int fd) -> WriteResult {
        Fd in(::open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
        if (in.fd < 0) return writeFailure(errno, "cannot read what was saved");
        struct stat st {};
        if (::fstat(in.fd, &st) != 0 || !S_ISREG(st.st_mode))
          return WriteResult::failure(WriteResult::Problem::Other, "what was saved is not a file");
        char buf[1 << 16];
        off_t total = 0;
        for (;;) {
          const ssize_t n = ::read(in.fd, buf, sizeof buf);
          if (n < 0) {
            if (errno == EINTR) continue;
            return writeFailure(errno, "cannot read what was saved");
          }
          if (n == 0) break;
          if (WriteResult w = writeAll(fd, std::string_view(buf, static_cast<size_t>(n))); !w.ok()) return w;
          total += n;
        }
        struct stat out {};
        if (total != st.st_size || ::fstat(fd, &out) != 0 || out.st_size != total)
          return WriteResult::failure(WriteResult::Problem::Incomplete, "the new file came out shorter than it should");
        return {};
      },
      keep, expect);
}

}  // namespace prodex
