// The connections' front. httplib gives each connection a worker thread
// from its first byte, with a time-out per read only: a client sending a
// byte a second, or none, holds a worker for as long as it likes. Here one
// thread accepts every connection and reads its request line and headers
// without blocking, within one deadline for the whole head, and bounds the
// connections per client address and in all. Only a complete head that says
// one thing about its body gets a thread of its own, where httplib routes
// it, the body read within its own deadline. One request per connection: a
// kept connection would read its next head in a worker again.
#pragma once

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>

#include "word/result.h"

namespace prodex::server {

struct FrontLimits {
  std::chrono::milliseconds headTimeout{10000};   // request line and headers, all of them
  std::chrono::milliseconds bodyTimeout{120000};  // the whole body
  std::chrono::milliseconds ioTimeout{20000};     // any one read or write
  unsigned maxConnections = 256;
  unsigned maxPerClient = 32;
  std::uint64_t maxBody = 64ull << 20;
};

enum class FrontProblem { None, CannotListen };

class Front : public httplib::Server {
 public:
  explicit Front(FrontLimits limits);
  ~Front() override;

  // refused counts a connection answered by the front itself, by its
  // status; body gives the answer's body for a status and reason.
  void onRefusal(std::function<void(int status)> refused,
                 std::function<std::string(int status, const std::string& reason)> body);

  // Listens on host:port (0: any free port); the port.
  Result<int, FrontProblem> bindTo(const std::string& host, int port);
  // Serves until stop(); requests being served are answered first.
  void run();
  // From any thread, a signal's included.
  void stopServing();

  // Whether the body of the request served on this thread missed its deadline.
  static bool bodyLate();

  // Connections open now (for the metrics).
  unsigned open() const;

 private:
  struct Waiting;
  void serve(int fd, std::string received, const std::string& address, int port);
  void release(const std::string& address);
  void refuse(int fd, int status, const std::string& reason);

  const FrontLimits limits_;
  std::function<void(int)> refused_;
  std::function<std::string(int, const std::string&)> body_;
  int listen_ = -1;
  int wake_[2] = {-1, -1};
  std::atomic<bool> stopping_{false};
  mutable std::mutex mutex_;
  std::condition_variable done_;
  std::map<std::string, unsigned> perClient_;
  unsigned open_ = 0;
  unsigned serving_ = 0;
};

}  // namespace prodex::server
