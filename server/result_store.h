// The service's private folder (made by mkdtemp, 0700): a folder per
// request, named by an id read from /dev/urandom, that holds the upload and
// what its run wrote. A result is dropped after its keeping time, a refused
// request's folder at once; the whole folder goes with the service.
#pragma once

#include <chrono>
#include <cstdint>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "word/result.h"

namespace prodex::server {

enum class StoreProblem { None, Failed, NotFound, NoRoom };

// A file kept for download: where it is, and the name the client sees.
struct KeptFile {
  std::string path;
  std::string name;
};

class ResultStore {
 public:
  // Makes the private folder under base ("" for $TMPDIR or /tmp). Kept
  // results take at most keepMax bytes (0: no cap); the oldest go first.
  static Result<std::unique_ptr<ResultStore>, StoreProblem> create(std::chrono::seconds keep, std::uint64_t keepMax = 0,
                                                                   const std::string& base = {});
  ~ResultStore();
  ResultStore(const ResultStore&) = delete;
  ResultStore& operator=(const ResultStore&) = delete;

  const std::string& folder() const { return folder_; }

  // A new folder for one request, empty; its id.
  struct Slot {
    std::string id;
    std::string dir;
  };
  Result<Slot, StoreProblem> open();
  // Keeps what a run made for the keeping time; files not listed are
  // removed. Older results go to make room under the cap; NoRoom (and
  // nothing kept) when this one alone is larger.
  Result<void, StoreProblem> keep(const std::string& id, std::optional<KeptFile> copy, std::optional<KeptFile> marked);
  // Drops a request's folder now.
  void discard(const std::string& id);

  struct Download {
    std::string name;
    std::string bytes;
  };
  // A kept file ("copy" or "marked"); NotFound when unknown, expired or not made.
  Result<Download, StoreProblem> read(const std::string& id, const std::string& which) const;

  size_t kept() const;
  std::uint64_t keptBytes() const;

 private:
  ResultStore(std::string folder, std::chrono::seconds keep, std::uint64_t keepMax);
  void sweep();
  struct Entry {
    std::string dir;
    std::optional<KeptFile> copy, marked;
    std::chrono::steady_clock::time_point until;
    std::uint64_t bytes = 0;
  };
  const std::string folder_;
  const std::chrono::seconds keep_;
  const std::uint64_t keepMax_;
  std::uint64_t keptBytes_ = 0;
  mutable std::mutex mutex_;
  std::condition_variable stop_;
  bool stopping_ = false;
  std::map<std::string, Entry> entries_;
  std::thread sweeper_;
};

// n bytes from /dev/urandom as lower-case hex.
Result<std::string, StoreProblem> randomHex(size_t n);

}  // namespace prodex::server
