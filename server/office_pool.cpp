#include "server/office_pool.h"

#include <signal.h>

#include <algorithm>
#include <fstream>

namespace prodex::server {
namespace {

// Whether the office's process still runs: gone and zombies count as dead,
// as does an office that never started.
bool alive(const OfficeWordProcessor& office) {
  const int pid = office.officePid();
  if (pid <= 0) return false;
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return false;
  const size_t paren = line.rfind(')');
  return paren != std::string::npos && paren + 2 < line.size() && line[paren + 2] != 'Z';
}

}  // namespace

OfficePool::OfficePool(unsigned size, unsigned queue, Factory factory, Events events, std::chrono::milliseconds probe,
                       std::chrono::milliseconds lookInterval)
    : factory_(std::move(factory)),
      events_(std::move(events)),
      queue_(queue),
      probe_(probe),
      lookInterval_(lookInterval),
      slots_(std::max(1u, size)) {
  for (size_t n = 0; n < slots_.size(); ++n) slots_[n].keeper = std::thread([this, n] { keep(n); });
}

OfficePool::~OfficePool() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  for (Slot& s : slots_) s.keeper.join();
}

// Each office has a keeper: it starts the office, replaces it when it is
// found dead or given up, and looks at it while it is free.
void OfficePool::keep(size_t n) {
  Slot& slot = slots_[n];
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    if (slot.state == State::Starting || slot.state == State::Replace) {
      const bool replacing = slot.started;
      std::unique_ptr<OfficeWordProcessor> old = std::move(slot.office);
      lock.unlock();
      old.reset();  // kills what is left of it
      std::unique_ptr<OfficeWordProcessor> office = factory_();
      const StartResult start = office->attachOrStart();
      const bool up = start.ok();
      lock.lock();
      if (up)
        tell(n, replacing ? "replaced" : "started",
             replacing ? slot.why : "pid " + std::to_string(office->officePid()));
      else
        tell(n, "start_failed", start.detail.empty() ? "the office did not start" : start.detail);
      slot.why = up ? std::string() : "the last start failed: " + start.detail;
      if (replacing) ++restarts_;
      slot.office = std::move(office);
      if (up) {
        slot.started = true;
        slot.state = State::Free;
        changed_.notify_all();
      } else {
        // Tried again after a pause, not in a tight loop.
        slot.state = State::Replace;
        slot.started = true;
        changed_.wait_for(lock, lookInterval_, [&] { return stopping_; });
      }
      continue;
    }
    changed_.wait_for(lock, lookInterval_, [&] { return stopping_ || slot.state == State::Replace; });
    if (stopping_ || slot.state != State::Free) continue;
    // Looked at while held, so that no request takes it meanwhile.
    slot.state = State::Looking;
    lock.unlock();
    const bool ok = answers(*slot.office);
    lock.lock();
    slot.state = ok ? State::Free : State::Replace;
    if (ok) {
      changed_.notify_all();
    } else {
      const bool dead = !alive(*slot.office);
      slot.why = dead ? "its process ended while it was idle" : "it did not answer a probe while idle";
      tell(n, dead ? "crashed" : "hung", slot.why);
    }
  }
  std::unique_ptr<OfficeWordProcessor> last = std::move(slot.office);
  lock.unlock();
  last.reset();
}

// Alive and answering: a stopped or hung office fails the probe and is
// killed by it.
bool OfficePool::answers(OfficeWordProcessor& office) const {
  return alive(office) && office.respondsWithin(probe_);
}

void OfficePool::tell(size_t n, const std::string& event, const std::string& reason) const {
  if (events_) events_(static_cast<unsigned>(n), event, reason);
}

Result<OfficePool::Lease, OfficePool::NoOffice> OfficePool::acquire(std::chrono::milliseconds wait) {
  using R = Result<Lease, NoOffice>;
  const auto until = std::chrono::steady_clock::now() + wait;
  std::unique_lock lock(mutex_);
  const auto freeSlot = [&] {
    return std::find_if(slots_.begin(), slots_.end(), [](const Slot& s) { return s.state == State::Free; });
  };
  if (freeSlot() == slots_.end() && waiting_ >= queue_)
    return R::failure(NoOffice::QueueFull, "every office is busy and the queue is full");
  ++waiting_;
  for (;;) {
    const bool got = changed_.wait_until(lock, until, [&] { return stopping_ || freeSlot() != slots_.end(); });
    if (stopping_ || !got) {
      --waiting_;
      if (stopping_) return R::failure(NoOffice::Stopping, "the service is stopping");
      return R::failure(NoOffice::TimedOut, "no office became free in time");
    }
    const auto it = freeSlot();
    it->state = State::Busy;
    const size_t n = static_cast<size_t>(it - slots_.begin());
    // Proven to answer before it gets a document: one that hung while idle
    // is replaced, and the document waits for another.
    lock.unlock();
    const bool ok = answers(*slots_[n].office);
    const long starts = slots_[n].office->starts();
    lock.lock();
    if (ok) {
      --waiting_;
      return Lease(this, n, starts);
    }
    slots_[n].state = State::Replace;
    slots_[n].why = "it did not answer a probe before a request";
    tell(n, "hung", slots_[n].why);
    changed_.notify_all();
  }
}

bool OfficePool::queueFull() const {
  std::lock_guard lock(mutex_);
  const bool anyFree = std::any_of(slots_.begin(), slots_.end(), [](const Slot& s) { return s.state == State::Free; });
  return !anyFree && waiting_ >= queue_;
}

void OfficePool::release(size_t n, bool troubled, long startsBefore, const std::pair<std::string, std::string>& why) {
  Slot& slot = slots_[n];
  // A run that restarted its office after a crash replaced it too.
  restarts_ += std::max(0L, slot.office->starts() - startsBefore);
  // The office gave the document up (hung and killed, or crashed) or died:
  // it is replaced before anyone gets it again.
  const bool dead = !troubled && !alive(*slot.office);
  {
    std::lock_guard lock(mutex_);
    slot.state = troubled || dead ? State::Replace : State::Free;
    if (troubled) {
      slot.why = why.first + ": " + why.second;
      tell(n, why.first, why.second);
    } else if (dead) {
      slot.why = "crashed: its process ended during a request";
      tell(n, "crashed", "its process ended during a request");
    }
  }
  changed_.notify_all();
}

OfficePool::Lease::~Lease() {
  if (pool_) pool_->release(slot_, troubled_, starts_, why_);
}

OfficeWordProcessor& OfficePool::Lease::office() const {
  return *pool_->slots_[slot_].office;
}

bool OfficePool::ready() const {
  std::lock_guard lock(mutex_);
  // Every office has started once; one being replaced leaves the rest serving.
  const auto up = [](const Slot& s) {
    return s.state == State::Free || s.state == State::Busy || s.state == State::Looking;
  };
  return std::all_of(slots_.begin(), slots_.end(), [](const Slot& s) { return s.started; }) &&
         std::any_of(slots_.begin(), slots_.end(), up);
}

unsigned OfficePool::running() const {
  std::lock_guard lock(mutex_);
  return static_cast<unsigned>(std::count_if(slots_.begin(), slots_.end(), [](const Slot& s) {
    return s.state == State::Free || s.state == State::Busy || s.state == State::Looking;
  }));
}

unsigned OfficePool::busy() const {
  std::lock_guard lock(mutex_);
  return static_cast<unsigned>(
      std::count_if(slots_.begin(), slots_.end(), [](const Slot& s) { return s.state == State::Busy; }));
}

unsigned OfficePool::waiting() const {
  std::lock_guard lock(mutex_);
  return waiting_;
}

}  // namespace prodex::server
