// The pool with scripted offices: which office a request gets, and when an
// office is replaced and counted.
#include "server/office_pool.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <memory>
#include <thread>

namespace prodex::server {
namespace {

using namespace std::chrono_literals;

// What each scripted office does; shared with the test, which changes it
// while the pool runs.
struct Script {
  std::atomic<bool> answers{true};  // whether the next office made answers the probe
  std::atomic<int> made{0};         // offices made by the factory
  std::atomic<int> probes{0};       // probes made, all offices together
  std::atomic<int> startsInRun{0};  // restarts the next run makes (as after a crash)
};

class ScriptedOffice : public OfficeWordProcessor {
 public:
  ScriptedOffice(Script& script, int number) : script_(script), number_(number), answers_(script.answers.load()) {}
  StartResult attachOrStart() override { return {}; }
  std::optional<std::uintmax_t> fileSize(const std::string&) override { return std::nullopt; }
  OpenResult openDocument(const std::string&) override {
    return OpenResult::failure(OpenFailure::CannotOpen, "scripted");
  }
  void closeDocument(std::unique_ptr<Document>) override {}
  // Our own process stands for the office's: it runs.
  int officePid() const override { return static_cast<int>(::getpid()); }
  bool respondsWithin(std::chrono::milliseconds) override {
    ++script_.probes;
    return answers_;
  }
  long starts() const override { return starts_; }
  long remoteCalls() const override { return 0; }
  bool officeCallRunning() const override { return false; }
  long inOfficeCalls() const override { return 0; }
  void addInOfficeCalls(long) override {}
  InOfficeResult runInOffice(const std::string&, const InOfficeJob&) override {
    starts_ += script_.startsInRun.exchange(0);
    return InOfficeResult::failure(InOfficeFailure::Missing, "");
  }

  int number() const { return number_; }
  void hang() { answers_ = false; }

 private:
  Script& script_;
  const int number_;
  std::atomic<bool> answers_;
  std::atomic<long> starts_{1};
};

struct PoolTest : ::testing::Test {
  Script script;
  std::unique_ptr<OfficePool> pool;
  void start(unsigned size, unsigned queue, std::chrono::milliseconds look = 50ms) {
    pool = std::make_unique<OfficePool>(
        size, queue, [this] { return std::make_unique<ScriptedOffice>(script, ++script.made); }, OfficePool::Events{},
        100ms, look);
    for (int i = 0; i < 200 && !pool->ready(); ++i) std::this_thread::sleep_for(10ms);
    ASSERT_TRUE(pool->ready());
  }
  static ScriptedOffice& office(OfficePool::Lease& lease) { return static_cast<ScriptedOffice&>(lease.office()); }
};

TEST_F(PoolTest, AnOfficeIsProbedBeforeItGetsADocument) {
  start(1, 4, 10s);
  const int before = script.probes;
  auto lease = pool->acquire(1s);
  ASSERT_TRUE(lease.ok()) << lease.detail();
  EXPECT_EQ(script.probes, before + 1);
  EXPECT_EQ(office(*lease).number(), 1);
  EXPECT_EQ(pool->restarts(), 0);
}

TEST_F(PoolTest, AnOfficeThatDoesNotAnswerIsReplacedAndTheRequestGetsTheNewOne) {
  start(1, 4, 10s);
  {
    auto lease = pool->acquire(1s);
    ASSERT_TRUE(lease.ok());
    office(*lease).hang();  // hangs while idle, after this request
  }
  auto lease = pool->acquire(5s);
  ASSERT_TRUE(lease.ok()) << lease.detail();
  EXPECT_EQ(office(*lease).number(), 2);
  EXPECT_EQ(pool->restarts(), 1);
}

TEST_F(PoolTest, TheKeeperReplacesAHungIdleOfficeOnItsRound) {
  start(1, 4);
  {
    auto lease = pool->acquire(1s);
    ASSERT_TRUE(lease.ok());
    office(*lease).hang();
  }
  for (int i = 0; i < 300 && pool->restarts() == 0; ++i) std::this_thread::sleep_for(10ms);
  EXPECT_EQ(pool->restarts(), 1);
  EXPECT_EQ(script.made, 2);
}

TEST_F(PoolTest, EveryReplacementIsCounted) {
  start(1, 4, 10s);
  {
    // The run restarted its office after a crash: one replacement.
    auto lease = pool->acquire(1s);
    ASSERT_TRUE(lease.ok());
    script.startsInRun = 1;
    lease->office().runInOffice("p.doc", {});
  }
  EXPECT_EQ(pool->restarts(), 1);
  {
    // Given up: replaced by the pool, a second one.
    auto lease = pool->acquire(1s);
    ASSERT_TRUE(lease.ok());
    lease->troubled("hung", "the test gave it up");
  }
  auto lease = pool->acquire(5s);
  ASSERT_TRUE(lease.ok());
  EXPECT_EQ(office(*lease).number(), 2);
  EXPECT_EQ(pool->restarts(), 2);
}

TEST_F(PoolTest, AFullQueueIsToldAtOnce) {
  start(1, 0, 10s);
  auto held = pool->acquire(1s);
  ASSERT_TRUE(held.ok());
  EXPECT_TRUE(pool->queueFull());
  const auto refused = pool->acquire(5s);
  EXPECT_EQ(refused.problem(), OfficePool::NoOffice::QueueFull);
}

}  // namespace
}  // namespace prodex::server
