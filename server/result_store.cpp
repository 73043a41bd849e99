#include "server/result_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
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

std::string randomHex(size_t n) {
  const int fd = ::open("/dev/urandom", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  std::vector<unsigned char> bytes(n);
  size_t got = 0;
  while (got < n) {
    const ssize_t r = ::read(fd, bytes.data() + got, n - got);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    got += static_cast<size_t>(r);
  }
  ::close(fd);
  if (got < n) return {};
  static const char digits[] = "0123456789abcdef";
  std::string hex;
  for (unsigned char b : bytes) {
    hex += digits[b >> 4];
    hex += digits[b & 15];
  }
  return hex;
}

Result<std::unique_ptr<ResultStore>, StoreProblem> ResultStore::create(std::chrono::seconds keep,
                                                                       const std::string& base) {
  using R = Result<std::unique_ptr<ResultStore>, StoreProblem>;
  std::string parent = base;
  if (parent.empty()) {
    const char* tmp = std::getenv("TMPDIR");
    parent = tmp && *tmp ? tmp : "/tmp";
  }
  std::string name = parent + "/prodex-server-XXXXXX";
  std::vector<char> buffer(name.begin(), name.end());
  buffer.push_back('\0');
  // mkdtemp makes it 0700, ours alone.
  if (!::mkdtemp(buffer.data()))
    return R::failure(StoreProblem::Failed, "cannot make a private folder in " + parent + ": " + std::strerror(errno));
  return std::unique_ptr<ResultStore>(new ResultStore(buffer.data(), keep));
}

ResultStore::ResultStore(std::string folder, std::chrono::seconds keep) : folder_(std::move(folder)), keep_(keep) {
  sweeper_ = std::thread([this] { sweep(); });
}

ResultStore::~ResultStore() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  stop_.notify_all();
  sweeper_.join();
  removeTree(folder_);
}

Result<ResultStore::Slot, StoreProblem> ResultStore::open() {
  using R = Result<Slot, StoreProblem>;
  // 128 bits: not to be guessed, and a clash is not worth a retry loop.
  const std::string id = randomHex(16);
  if (id.empty()) return R::failure(StoreProblem::Failed, "no random numbers for an id");
  const std::string dir = folder_ + "/" + id;
  if (::mkdir(dir.c_str(), 0700) != 0)
    return R::failure(StoreProblem::Failed, std::string("cannot make the request's folder: ") + std::strerror(errno));
  return Slot{id, dir};
}

void ResultStore::keep(const std::string& id, std::optional<KeptFile> copy, std::optional<KeptFile> marked) {
  const std::string dir = folder_ + "/" + id;
  // Only the files offered for download stay.
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(dir, ec)) {
    const std::string p = e.path().string();
    if ((copy && p == copy->path) || (marked && p == marked->path)) continue;
    std::filesystem::remove_all(e.path(), ec);
  }
  std::lock_guard lock(mutex_);
  entries_[id] = Entry{dir, std::move(copy), std::move(marked), std::chrono::steady_clock::now() + keep_};
}

void ResultStore::discard(const std::string& id) {
  {
    std::lock_guard lock(mutex_);
    entries_.erase(id);
  }
  removeTree(folder_ + "/" + id);
}

std::optional<std::string> ResultStore::read(const std::string& id, const std::string& which, std::string* name) {
  std::lock_guard lock(mutex_);
  const auto it = entries_.find(id);
  if (it == entries_.end() || it->second.until <= std::chrono::steady_clock::now()) return std::nullopt;
  const std::optional<KeptFile>& file = which == "copy" ? it->second.copy : it->second.marked;
  if (!file) return std::nullopt;
  std::ifstream in(file->path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  if (!in && !in.eof()) return std::nullopt;
  *name = file->name;
  return bytes.str();
}

size_t ResultStore::kept() const {
  std::lock_guard lock(mutex_);
  return entries_.size();
}

void ResultStore::sweep() {
  // Looked at often enough for a keeping time of seconds, in tests.
  const auto tick = std::min<std::chrono::milliseconds>(std::chrono::milliseconds(500), keep_ / 4);
  std::unique_lock lock(mutex_);
  while (!stop_.wait_for(lock, tick, [&] { return stopping_; })) {
    const auto now = std::chrono::steady_clock::now();
    std::vector<std::string> expired;
    for (auto it = entries_.begin(); it != entries_.end();) {
      if (it->second.until <= now) {
        expired.push_back(it->second.dir);
        it = entries_.erase(it);
      } else {
        ++it;
      }
    }
    lock.unlock();
    for (const std::string& dir : expired) removeTree(dir);
    lock.lock();
  }
}

}  // namespace prodex::server
