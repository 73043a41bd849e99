/*
 * A single-threaded front for an HTTP service. run() polls a wake pipe, the listening socket and
 * the connections whose request head is still arriving. It admits each connection within a total
 * and a per-client limit, collects its head until headEnd finds the end, and checks the head with
 * checkHead. A good request goes to a detached thread running serve(), where process_request reads
 * the rest through a Connection. open_, perClient_ and serving_ are shared under mutex_, each
 * admitted connection is released once, and run() returns only after serving_ reaches zero.
 */
#include "server/front.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>
#include <thread>
#include <vector>

#include "server/request_head.h"

namespace prodex::server {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// A head longer than this is no request of ours.
constexpr size_t kMaxHead = size_t{64} * 1024;

int millisecondsUntil(Clock::time_point t) {
  // Rounded up: a wait that ends before its deadline would not count as late.
  const auto left = std::chrono::ceil<milliseconds>(t - Clock::now()).count();
  // Capped at 60 s, so a waiter on a longer deadline simply polls again. For example, 0.3 ms left
  // becomes 1 ms, not 0.
  return left <= 0 ? 0 : static_cast<int>(std::min<long long>(left, 60'000));
}

// Waits for events on fd until the deadline; false when it passed first.
bool waitFor(int fd, short events, Clock::time_point deadline) {
  for (;;) {
    pollfd p{fd, events, 0};
    // After EINTR the loop recomputes the time left. A hang-up or error event also counts as
    // ready, so the following read reports it.
    const int n = ::poll(&p, 1, millisecondsUntil(deadline));
    if (n > 0) return true;
    // A poll failure other than EINTR is treated like a timeout.
    if (n == 0 || errno != EINTR) return false;
  }
}

const char* statusText(int status) {
  switch (status) {
    case 400: return "Bad Request";
    case 408: return "Request Timeout";
    case 413: return "Payload Too Large";
    case 431: return "Request Header Fields Too Large";
    case 503: return "Service Unavailable";
  }
  // Codes not listed get the generic text "Error".
  return "Error";
}

// For any other address family, text stays empty and *port is left unchanged.
std::string addressOf(const sockaddr_storage& sa, int* port) {
  char text[INET6_ADDRSTRLEN] = "";
  if (sa.ss_family == AF_INET) {
    const auto& a = reinterpret_cast<const sockaddr_in&>(sa);
    ::inet_ntop(AF_INET, &a.sin_addr, text, sizeof text);
    *port = ntohs(a.sin_port);
  } else if (sa.ss_family == AF_INET6) {
    const auto& a = reinterpret_cast<const sockaddr_in6&>(sa);
    ::inet_ntop(AF_INET6, &a.sin6_addr, text, sizeof text);
    *port = ntohs(a.sin6_port);
  }
  return text;
}

// One accepted connection as httplib reads and writes it: what the front
// already read comes first, then the socket, every read within the body's
// deadline and every wait within the time-out for one read or write.
class Connection final : public httplib::Stream {
 public:
  // received holds the whole head and any body bytes that came with it, so reads replay those
  // before touching the socket.
  Connection(int fd, std::string received, std::string address, int port, Clock::time_point bodyDeadline,
             milliseconds io)
      : fd_(fd),
        received_(std::move(received)),
        address_(std::move(address)),
        port_(port),
        bodyDeadline_(bodyDeadline),
        io_(io) {}

  bool late() const { return late_; }

  // True while buffered bytes remain, without waiting on the socket.
  bool is_readable() const override { return next_ < received_.size() || readable(); }
  bool is_writable() const override { return waitFor(fd_, POLLOUT, Clock::now() + io_); }

  // One call serves either buffered bytes or a single recv, never both.
  ssize_t read(char* ptr, size_t size) override {
    if (next_ < received_.size()) {
      const size_t n = std::min(size, received_.size() - next_);
      std::memcpy(ptr, received_.data() + next_, n);
      next_ += n;
      return static_cast<ssize_t>(n);
    }
    for (;;) {
      if (!readable()) return -1;
      const ssize_t r = ::recv(fd_, ptr, size, 0);
      // The socket is nonblocking, so poll can report it readable and recv still give EAGAIN; the
      // loop then waits again. 0 means the peer closed.
      if (r >= 0 || (errno != EINTR && errno != EAGAIN)) return r;
    }
  }

  ssize_t write(const char* ptr, size_t size) override {
    for (;;) {
      if (!is_writable()) return -1;
      // MSG_NOSIGNAL turns a closed peer into an error instead of SIGPIPE. A partial send returns
      // its count for the caller to continue.
      const ssize_t r = ::send(fd_, ptr, size, MSG_NOSIGNAL);
      if (r >= 0 || (errno != EINTR && errno != EAGAIN)) return r;
    }
  }

  void get_remote_ip_and_port(std::string& ip, int& port) const override {
    ip = address_;
    port = port_;
  }
  void get_local_ip_and_port(std::string& ip, int& port) const override {
    sockaddr_storage sa{};
    socklen_t len = sizeof sa;
    port = 0;
    ip.clear();
    // On failure the address stays empty and the port 0.
    if (::getsockname(fd_, reinterpret_cast<sockaddr*>(&sa), &len) == 0) ip = addressOf(sa, &port);
  }
  socket_t socket() const override { return fd_; }

 private:
  // Each wait ends at the I/O time-out or the body deadline, whichever comes first. Only passing
  // the body deadline marks the connection late; a plain I/O time-out does not.
  bool readable() const {
    const auto deadline = std::min(Clock::now() + io_, bodyDeadline_);
    if (waitFor(fd_, POLLIN, deadline)) return true;
    if (Clock::now() >= bodyDeadline_) late_ = true;
    return false;
  }

  const int fd_;
  const std::string received_;
  size_t next_ = 0;
  const std::string address_;
  const int port_;
  const Clock::time_point bodyDeadline_;
  const milliseconds io_;
  mutable bool late_ = false;
};

// Set only while process_request runs on serve's thread, so bodyLate answers for that thread's own
// request.
thread_local const Connection* current = nullptr;

}  // namespace

// A connection whose head is still arriving; deadline is when run() answers 408.
struct Front::Waiting {
  int fd;
  std::string address;
  int port;
  std::string received;
  Clock::time_point deadline;
};

Front::Front(FrontLimits limits) : limits_(limits) {
  // Both ends are nonblocking, so stopServing never blocks and run() can drain the pipe until it
  // is empty.
  if (::pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) throw std::system_error(errno, std::generic_category(), "pipe");
}

Front::~Front() {
  // listen_ is already -1 once run() has returned.
  if (listen_ >= 0) ::close(listen_);
  ::close(wake_[0]);
  ::close(wake_[1]);
}

Result<int, FrontProblem> Front::bindTo(const std::string& host, int port) {
  using R = Result<int, FrontProblem>;
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  // The first address that both binds and listens wins. AI_NUMERICSERV matches the port passed as
  // digits.
  hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
  addrinfo* found = nullptr;
  const std::string service = std::to_string(port);
  if (const int e = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &found); e != 0)
    return R::failure(FrontProblem::CannotListen, "cannot listen on " + host + ": " + ::gai_strerror(e));
  std::string why = "no address";
  for (addrinfo* a = found; a; a = a->ai_next) {
    const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
    if (fd < 0) continue;
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    // IPV6_V6ONLY keeps an IPv6 socket off IPv4, so both families of a host can each be bound.
    if (a->ai_family == AF_INET6) ::setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &on, sizeof on);
    if (::bind(fd, a->ai_addr, a->ai_addrlen) == 0 && ::listen(fd, 512) == 0) {
      sockaddr_storage sa{};
      socklen_t len = sizeof sa;
      int bound = port;
      // With port 0, addressOf writes the port the system chose into bound.
      if (::getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len) == 0) addressOf(sa, &bound);
      ::freeaddrinfo(found);
      listen_ = fd;
      return bound;
    }
    // why keeps the errno text of the last bind or listen failure; a failed socket() leaves it
    // unchanged.
    why = std::strerror(errno);
    ::close(fd);
  }
  ::freeaddrinfo(found);
  return R::failure(FrontProblem::CannotListen, "cannot listen on " + host + ":" + service + ": " + why);
}

void Front::onRefusal(std::function<void(int)> refused, std::function<std::string(int, const std::string&)> body) {
  refused_ = std::move(refused);
  body_ = std::move(body);
}

void Front::stopServing() {
  // The flag is set before the byte is written, so the poll woken by the byte finds stopping_
  // already true.
  stopping_ = true;
  const char byte = 1;
  // Nonblocking: a full pipe already wakes the front.
  [[maybe_unused]] const ssize_t w = ::write(wake_[1], &byte, 1);
}

bool Front::bodyLate() {
  return current && current->late();
}

unsigned Front::open() const {
  std::lock_guard lock(mutex_);
  return open_;
}

void Front::release(const std::string& address) {
  std::lock_guard lock(mutex_);
  --open_;
  // A client's entry is erased when its count reaches 0, so the map holds only clients with open
  // connections.
  if (const auto it = perClient_.find(address); it != perClient_.end() && --it->second == 0) perClient_.erase(it);
}

// The front's own answer, on a connection nobody else holds; it is closed.
void Front::refuse(int fd, int status, const std::string& reason) {
  if (refused_) refused_(status);
  // Without body_, the plain reason and a newline are sent.
  const std::string body = body_ ? body_(status, reason) : reason + "\n";
  std::string answer = "HTTP/1.1 " + std::to_string(status) + " " + statusText(status) +
                       "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
                       "\r\nConnection: close\r\n";
  if (status == 503) answer += "Retry-After: 1\r\n";
  answer += "\r\n" + body;
  // Small enough for the socket's buffer; a client that cannot take it
  // loses only its own answer.
  [[maybe_unused]] const ssize_t w = ::send(fd, answer.data(), answer.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
  ::shutdown(fd, SHUT_WR);
  // What the client sent and we did not read would reset the connection
  // and lose the answer with it.
  char sink[4096];
  // Drains only what has already arrived, without waiting.
  while (::recv(fd, sink, sizeof sink, MSG_DONTWAIT) > 0) {
  }
  ::close(fd);
}

void Front::run() {
  std::vector<Waiting> waiting;
  std::vector<pollfd> fds;
  char chunk[16384];
  bool acceptPaused = false;  // out of descriptors: the next round tries again
  while (!stopping_) {
    fds.clear();
    // fds[0] is the wake pipe and fds[1] the listener (-1 while paused, which poll skips). From
    // index 2 on, fds follows waiting in order, which the i + 2 below relies on.
    fds.push_back({wake_[0], POLLIN, 0});
    fds.push_back({acceptPaused ? -1 : listen_, POLLIN, 0});
    auto next = Clock::now() + (acceptPaused ? milliseconds(100) : milliseconds(1000));
    for (const Waiting& w : waiting) {
      fds.push_back({w.fd, POLLIN, 0});
      next = std::min(next, w.deadline);
    }
    acceptPaused = false;
    // The extra millisecond makes poll wake after the earliest deadline, not just before it. A
    // hard poll failure ends the loop and goes to cleanup.
    if (::poll(fds.data(), fds.size(), millisecondsUntil(next) + 1) < 0 && errno != EINTR) break;
    if (fds[0].revents) {
      char drained[64];
      while (::read(wake_[0], drained, sizeof drained) > 0) {
      }
    }
    if (stopping_) break;

    const auto now = Clock::now();
    std::vector<Waiting> still;
    // Every waiting connection is checked each round, with or without events, so head deadlines
    // expire.
    for (size_t i = 0; i < waiting.size(); ++i) {
      Waiting& w = waiting[i];
      if (fds[i + 2].revents) {
        const ssize_t r = ::recv(w.fd, chunk, sizeof chunk, 0);
        // A peer that closed or failed is dropped without an answer.
        if (r == 0 || (r < 0 && errno != EAGAIN && errno != EINTR)) {
          ::close(w.fd);
          release(w.address);
          continue;
        }
        if (r > 0) w.received.append(chunk, static_cast<size_t>(r));
      }
      if (const size_t end = headEnd(w.received); end > 0) {
        // Only the head, up to its end, is checked; body bytes already received stay in received
        // for serve.
        const auto head = checkHead(std::string_view(w.received).substr(0, end), limits_.maxBody);
        if (!head) {
          refuse(w.fd, statusOf(head.problem), head.detail);
          release(w.address);
          continue;
        }
        {
          std::lock_guard lock(mutex_);
          // Counted before the thread starts, so run()'s final wait covers it.
          ++serving_;
        }
        try {
          std::thread([this, fd = w.fd, received = std::move(w.received), address = w.address,
                       port = w.port]() mutable {
            serve(fd, std::move(received), address, port);
          }).detach();
        } catch (const std::system_error&) {
          {
            std::lock_guard lock(mutex_);
            // The connection stays counted in open_ until the release after the refusal.
            --serving_;
          }
          refuse(w.fd, 503, "the service cannot take another request now; try again later");
          release(w.address);
        }
        continue;
      }
      // The size limit applies only while the head is incomplete; a complete head over 64 KB is
      // left to checkHead.
      if (w.received.size() > kMaxHead) {
        refuse(w.fd, 431, "the request's headers are longer than 64 KB");
        release(w.address);
      } else if (now >= w.deadline) {
        refuse(w.fd, 408, "the request's headers took too long to arrive");
        release(w.address);
      } else {
        still.push_back(std::move(w));
      }
    }
    // Connections handed to a thread, refused or closed are not carried into the next round.
    waiting.swap(still);

    if (fds[1].revents & POLLIN) {
      // A bounded number per round, so that heads already here are read too.
      for (int k = 0; k < 64; ++k) {
        sockaddr_storage sa{};
        socklen_t len = sizeof sa;
        const int fd = ::accept4(listen_, reinterpret_cast<sockaddr*>(&sa), &len, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
          // Running out of descriptors or memory pauses accepting for one shorter round. EAGAIN,
          // once the queue is empty, just ends the batch.
          acceptPaused = errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM;
          break;
        }
        int port = 0;
        std::string address = addressOf(sa, &port);
        bool admitted = false;
        {
          std::lock_guard lock(mutex_);
          // operator[] creates a zero entry for a new client; a refused newcomer's entry is erased
          // again.
          unsigned& mine = perClient_[address];
          admitted = open_ < limits_.maxConnections && mine < limits_.maxPerClient;
          if (admitted) {
            ++open_;
            ++mine;
          } else if (mine == 0) {
            perClient_.erase(address);
          }
        }
        if (!admitted) {
          refuse(fd, 503, "too many connections; try again later");
          continue;
        }
        // The head deadline counts from this round's now, taken before accepting.
        waiting.push_back({fd, std::move(address), port, {}, now + limits_.headTimeout});
      }
    }
  }
  // Heads not complete are dropped; requests being served are answered.
  for (const Waiting& w : waiting) {
    ::close(w.fd);
    release(w.address);
  }
  ::close(listen_);
  listen_ = -1;
  std::unique_lock lock(mutex_);
  // Waits for the threads serving requests; each notifies under the lock after lowering serving_.
  done_.wait(lock, [&] { return serving_ == 0; });
}

void Front::serve(int fd, std::string received, const std::string& address, int port) {
  {
    // The body deadline counts from the start of serve. Connection is scoped so that it and
    // current are gone before fd is closed.
    Connection connection(fd, std::move(received), address, port, Clock::now() + limits_.bodyTimeout,
                          limits_.ioTimeout);
    current = &connection;
    bool closed = false;
    process_request(connection, true, closed, nullptr);
    current = nullptr;
  }
  // A lingering close: a body we did not read, refused before it came,
  // would otherwise reset the connection and lose the answer.
  ::shutdown(fd, SHUT_WR);
  const auto until = Clock::now() + milliseconds(1000);
  char sink[16384];
  size_t drained = 0;
  // Drains at most 4 MiB within one second, then closes anyway.
  while (drained < (4u << 20) && waitFor(fd, POLLIN, until)) {
    const ssize_t r = ::recv(fd, sink, sizeof sink, 0);
    // Stops at end of stream or on a hard error; EINTR and EAGAIN wait again.
    if (r <= 0 && !(r < 0 && (errno == EINTR || errno == EAGAIN))) break;
    if (r > 0) drained += static_cast<size_t>(r);
  }
  ::close(fd);
  // The connection is released before serving_ falls, so open_ is accurate by the time run() can
  // return.
  release(address);
  // Notified under the lock: once run() sees none serving, the front may go.
  std::lock_guard lock(mutex_);
  --serving_;
  done_.notify_all();
}

}  // namespace prodex::server
