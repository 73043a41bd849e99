/*
 * Keeps one subfolder per request inside a private folder, along with the results offered for
 * download from those subfolders. create makes the folder, and the constructor starts a sweeper
 * thread. open gives each request an empty subfolder; after that, keep registers the chosen files
 * for the keeping time, or discard drops the subfolder. read serves registered files until they
 * expire. entries_ and keptBytes_ are shared with the sweeper under mutex_, folders are removed
 * outside the lock, and the destructor joins the sweeper before removing everything.
 */
#include "server/result_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace prodex::server {
namespace {

void removeTree(const std::string& dir) {
  std::error_code ec;
  // remove_all does not follow links; a failure leaves what it could not
  // remove for the service's own removal at its end.
  std::filesystem::remove_all(dir, ec);
}

}  // namespace

Result<std::string, StoreProblem> randomHex(size_t n) {
  using R = Result<std::string, StoreProblem>;
  const int fd = ::open("/dev/urandom", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return R::failure(StoreProblem::Failed, std::string("no random numbers: ") + std::strerror(errno));
  std::vector<unsigned char> bytes(n);
  size_t got = 0;
  while (got < n) {
    const ssize_t r = ::read(fd, bytes.data() + got, n - got);
    // A read interrupted by a signal is retried; end of file or an error stops the loop and is
    // reported as running short.
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    got += static_cast<size_t>(r);
  }
  ::close(fd);
  if (got < n) return R::failure(StoreProblem::Failed, "no random numbers: /dev/urandom ran short");
  static const char digits[] = "0123456789abcdef";
  std::string hex;
  // Each byte becomes two digits, high nibble first: 0xA7 gives "a7", so n bytes give 2n
  // characters.
  for (unsigned char b : bytes) {
    hex += digits[b >> 4];
    hex += digits[b & 15];
  }
  return hex;
}

Result<std::unique_ptr<ResultStore>, StoreProblem> ResultStore::create(std::chrono::seconds keep, std::uint64_t keepMax,
                                                                       const std::string& base) {
  using R = Result<std::unique_ptr<ResultStore>, StoreProblem>;
  std::string parent = base;
  if (parent.empty()) {
    const char* tmp = std::getenv("TMPDIR");
    parent = tmp && *tmp ? tmp : "/tmp";
  }
  // mkdtemp replaces the six Xs in place, so the folder's real name is read back from buffer.
  std::string name = parent + "/prodex-server-XXXXXX";
  std::vector<char> buffer(name.begin(), name.end());
  buffer.push_back('\0');
  // mkdtemp makes it 0700, ours alone.
  if (!::mkdtemp(buffer.data()))
    return R::failure(StoreProblem::Failed, "cannot make a private folder in " + parent + ": " + std::strerror(errno));
  return std::unique_ptr<ResultStore>(new ResultStore(buffer.data(), keep, keepMax));
}

ResultStore::ResultStore(std::string folder, std::chrono::seconds keep, std::uint64_t keepMax)
    : folder_(std::move(folder)), keep_(keep), keepMax_(keepMax) {
  sweeper_ = std::thread([this] { sweep(); });
}

ResultStore::~ResultStore() {
  {
    std::lock_guard lock(mutex_);
    // Set under the lock so the sweeper's wait predicate cannot miss it between its check and its
    // wait.
    stopping_ = true;
  }
  stop_.notify_all();
  // Joined before the tree is removed, so the sweeper is no longer removing folders inside it.
  sweeper_.join();
  removeTree(folder_);
}

Result<ResultStore::Slot, StoreProblem> ResultStore::open() {
  using R = Result<Slot, StoreProblem>;
  // 128 bits: not to be guessed, and a clash is not worth a retry loop.
  const auto random = randomHex(16);
  if (!random) return R::failure(StoreProblem::Failed, random.detail());
  const std::string& id = *random;
  const std::string dir = folder_ + "/" + id;
  // 16 bytes give a 32-character hex id; if the folder already exists, mkdir fails and the request
  // fails with it.
  if (::mkdir(dir.c_str(), 0700) != 0)
    return R::failure(StoreProblem::Failed, std::string("cannot make the request's folder: ") + std::strerror(errno));
  return Slot{id, dir};
}

Result<void, StoreProblem> ResultStore::keep(const std::string& id, std::optional<KeptFile> copy,
                                             std::optional<KeptFile> marked) {
  using R = Result<void, StoreProblem>;
  const std::string dir = folder_ + "/" + id;
  // Only the files offered for download stay.
  std::error_code ec;
  std::uint64_t bytes = 0;
  // Listed files are matched by comparing full path strings, so a KeptFile's path must be spelt as
  // this folder plus the file's name to be counted and kept.
  for (const auto& e : std::filesystem::directory_iterator(dir, ec)) {
    const std::string p = e.path().string();
    if ((copy && p == copy->path) || (marked && p == marked->path)) {
      std::error_code sizeError;
      const auto size = std::filesystem::file_size(e.path(), sizeError);
      if (!sizeError) bytes += size;
      continue;
    }
    std::filesystem::remove_all(e.path(), ec);
  }
  // A result larger than the whole cap could not fit even in an empty store, so it is removed and
  // refused first: with keepMax 100, a result of 150 bytes is never kept.
  if (keepMax_ > 0 && bytes > keepMax_) {
    removeTree(dir);
    return R::failure(StoreProblem::NoRoom, "the results are larger than the room kept for them");
  }
  std::vector<std::string> dropped;
  {
    std::lock_guard lock(mutex_);
    // The oldest results go first, until this one fits.
    while (keepMax_ > 0 && keptBytes_ + bytes > keepMax_ && !entries_.empty()) {
      // Every until is the keeping time from when its result was kept, so the earliest until marks
      // the oldest result. With keepMax 100, 80 bytes kept and 30 new, entries go until the rest
      // plus 30 is at most 100.
      const auto oldest = std::min_element(entries_.begin(), entries_.end(), [](const auto& a, const auto& b) {
        return a.second.until < b.second.until;
      });
      keptBytes_ -= oldest->second.bytes;
      dropped.push_back(oldest->second.dir);
      entries_.erase(oldest);
    }
    keptBytes_ += bytes;
    entries_[id] = Entry{dir, std::move(copy), std::move(marked), std::chrono::steady_clock::now() + keep_, bytes};
  }
  // Folders are removed after the lock is released, so slow disk work does not hold up read or the
  // sweeper.
  for (const std::string& d : dropped) removeTree(d);
  return {};
}

void ResultStore::discard(const std::string& id) {
  {
    std::lock_guard lock(mutex_);
    if (const auto it = entries_.find(id); it != entries_.end()) {
      keptBytes_ -= it->second.bytes;
      entries_.erase(it);
    }
  }
  // Removed whether or not it was registered, so the folder of a refused request, which was never
  // kept, goes too.
  removeTree(folder_ + "/" + id);
}

Result<ResultStore::Download, StoreProblem> ResultStore::read(const std::string& id, const std::string& which) const {
  using R = Result<Download, StoreProblem>;
  const auto none = [] { return R::failure(StoreProblem::NotFound, "no such result: unknown, expired, or not made"); };
  KeptFile file;
  {
    std::lock_guard lock(mutex_);
    const auto it = entries_.find(id);
    // Expiry is checked here as well, so a result is refused once its time is up, even before the
    // sweeper removes it.
    if (it == entries_.end() || it->second.until <= std::chrono::steady_clock::now()) return none();
    const std::optional<KeptFile>& kept = which == "copy" ? it->second.copy : it->second.marked;
    if (!kept) return none();
    file = *kept;
  }
  // Read without the lock: a large file does not hold up the other
  // requests. Removed meanwhile, it is not found.
  std::ifstream in(file.path, std::ios::binary);
  if (!in) return none();
  std::ostringstream bytes;
  bytes << in.rdbuf();
  // A read that failed before the end of the file is answered as not found rather than with part
  // of the file.
  if (!in && !in.eof()) return none();
  return Download{file.name, bytes.str()};
}

size_t ResultStore::kept() const {
  std::lock_guard lock(mutex_);
  return entries_.size();
}

std::uint64_t ResultStore::keptBytes() const {
  std::lock_guard lock(mutex_);
  return keptBytes_;
}

void ResultStore::sweep() {
  // Looked at often enough for a keeping time of seconds, in tests.
  const auto tick = std::min<std::chrono::milliseconds>(std::chrono::milliseconds(500), keep_ / 4);
  std::unique_lock lock(mutex_);
  // wait_for returns true only once stopping_ is set, which ends the loop; each timeout sweeps
  // once.
  while (!stop_.wait_for(lock, tick, [&] { return stopping_; })) {
    const auto now = std::chrono::steady_clock::now();
    std::vector<std::string> expired;
    for (auto it = entries_.begin(); it != entries_.end();) {
      if (it->second.until <= now) {
        expired.push_back(it->second.dir);
        keptBytes_ -= it->second.bytes;
        it = entries_.erase(it);
      } else {
        ++it;
      }
    }
    // The lock is dropped while folders are removed, so other calls are not held up, and taken
    // back before the next wait.
    lock.unlock();
    for (const std::string& dir : expired) removeTree(dir);
    lock.lock();
  }
}

}  // namespace prodex::server
