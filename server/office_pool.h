// Offices kept running, each serving one request at a time. A request waits
// for a free one in a bounded queue; an office that hung, crashed or died
// while idle is replaced in the background.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "word/libreoffice/office.h"
#include "word/result.h"

namespace prodex::server {

class OfficePool {
 public:
  using Factory = std::function<std::unique_ptr<OfficeWordProcessor>()>;
  // Told each office's start, failure to start, death and replacement, with
  // the reason: the office's number, the event, the reason.
  using Events = std::function<void(unsigned office, const std::string& event, const std::string& reason)>;
  // Starts size offices at once in the background (ready() tells when all
  // run); at most queue requests wait for one.
  // Each office is proven to answer (within probe) when it is handed out
  // and on its keeper's round while free; one that does not is replaced.
  OfficePool(unsigned size, unsigned queue, Factory factory, Events events = {},
             std::chrono::milliseconds probe = std::chrono::milliseconds(2000),
             std::chrono::milliseconds lookInterval = std::chrono::milliseconds(2000));
  ~OfficePool();
  OfficePool(const OfficePool&) = delete;
  OfficePool& operator=(const OfficePool&) = delete;

  // An office held by one request; it goes back to the pool with the lease.
  class Lease {
   public:
    Lease(Lease&& other) noexcept
        : pool_(other.pool_),
          slot_(other.slot_),
          starts_(other.starts_),
          troubled_(other.troubled_),
          why_(std::move(other.why_)) {
      other.pool_ = nullptr;
    }
    Lease& operator=(Lease&&) = delete;
    ~Lease();
    OfficeWordProcessor& office() const;
    // The office gave a document up (it hung and was stopped, crashed, or
    // failed the run): it is replaced before anyone gets it again. why: the
    // event and its reason, for the log.
    void troubled(std::string event, std::string why) {
      troubled_ = true;
      why_ = {std::move(event), std::move(why)};
    }
    // The office's number in the pool, from 0.
    unsigned number() const { return static_cast<unsigned>(slot_); }

   private:
    friend class OfficePool;
    Lease(OfficePool* pool, size_t slot, long starts) : pool_(pool), slot_(slot), starts_(starts) {}
    OfficePool* pool_;
    size_t slot_;
    long starts_;  // the office's starts when it was handed out
    bool troubled_ = false;
    std::pair<std::string, std::string> why_;
  };

  enum class NoOffice { None, QueueFull, TimedOut, Stopping };
  // A free office, waiting up to wait for one; QueueFull at once when
  // queue requests already wait.
  Result<Lease, NoOffice> acquire(std::chrono::milliseconds wait);
  // Whether a request would be refused for a full queue right now.
  bool queueFull() const;

  unsigned size() const { return static_cast<unsigned>(slots_.size()); }
  bool ready() const;        // every office runs
  unsigned running() const;  // offices running, free or busy
  unsigned busy() const;     // offices serving a request
  unsigned waiting() const;  // requests waiting for an office
  // Offices replaced since the start, those a run restarted itself included.
  long restarts() const { return restarts_; }

 private:
  enum class State { Starting, Free, Busy, Looking, Replace };
  struct Slot {
    std::unique_ptr<OfficeWordProcessor> office;
    State state = State::Starting;
    bool started = false;  // ever ran: a later start is a replacement
    std::string why;       // why it is being replaced
    std::thread keeper;
  };
  void keep(size_t slot);
  void release(size_t slot, bool troubled, long startsBefore, const std::pair<std::string, std::string>& why);
  bool answers(OfficeWordProcessor& office) const;
  void tell(size_t slot, const std::string& event, const std::string& reason) const;

  Factory factory_;
  Events events_;
  const unsigned queue_;
  const std::chrono::milliseconds probe_;
  const std::chrono::milliseconds lookInterval_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Slot> slots_;
  unsigned waiting_ = 0;
  std::atomic<long> restarts_{0};
  bool stopping_ = false;
};

}  // namespace prodex::server
