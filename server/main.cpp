// prodex-server: validates proposals sent over HTTP (docs/server.md).
#include <httplib.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <iostream>
#include <sstream>
#include <thread>

#include "server/office_pool.h"
#include "server/options.h"
#include "server/result_store.h"
#include "server/service.h"
#include "word/libreoffice/office.h"

namespace {

std::atomic<httplib::Server*> running{nullptr};
std::atomic<prodex::server::Service*> serving{nullptr};

// SIGINT and SIGTERM end the service; its folder and offices go with it.
// First /readyz turns 503 for the drain time, so that a balancer takes the
// replica out while it still answers; a second signal cuts that short.
// Stopping then closes the listener only: requests in flight finish.
void stopOnSignal(std::chrono::seconds drain) {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  std::thread([set, drain] {
    int sig = 0;
    sigwait(&set, &sig);
    if (auto* service = serving.load()) service->drain();
    if (drain.count() > 0 && running.load()) {
      std::cerr << "prodex-server: stopping; /readyz answers 503 for " << drain.count() << " s\n" << std::flush;
      const timespec wait{static_cast<time_t>(drain.count()), 0};
      sigtimedwait(&set, nullptr, &wait);
    }
    if (auto* http = running.load()) http->stop();
  }).detach();
}

}  // namespace

int main(int argc, char** argv) {
  using namespace prodex::server;
  ::signal(SIGXFSZ, SIG_IGN);
  ::signal(SIGPIPE, SIG_IGN);
  auto parsed = parseOptions(std::vector<std::string>(argv + 1, argv + argc));
  if (!parsed) {
    if (parsed.problem() == OptionProblem::Help) {
      std::cout << usageText();
      return 0;
    }
    std::cerr << "prodex-server: " << parsed.detail() << "\n" << usageText();
    return 64;
  }
  const Options options = *parsed;
  std::string token;
  if (!options.tokenFile.empty()) {
    std::ifstream in(options.tokenFile);
    std::getline(in, token);
    while (!token.empty() && (token.back() == '\r' || token.back() == ' ')) token.pop_back();
    if (!in && !in.eof()) token.clear();
    if (token.size() < 16) {
      std::cerr << "prodex-server: --token-file " << options.tokenFile
                << ": needs a token of at least 16 characters on its first line\n";
      return 64;
    }
  }
  stopOnSignal(options.drain);
  auto store = ResultStore::create(options.keepCopies);
  if (!store) {
    std::cerr << "prodex-server: " << store.detail() << "\n";
    return 1;
  }
  int status = 0;
  {
    prodex::OfficeOptions officeOptions;
    officeOptions.documentTimeout = options.documentTimeout;
    OfficePool pool(options.offices, options.queue,
                    [officeOptions] { return prodex::makeOfficeProcessor(officeOptions); });
    Service service(options, pool, **store, token);
    httplib::Server http;
    // Enough threads for every office, every waiting request and a few
    // quick ones (health, downloads) beside them.
    const size_t threads = options.offices + options.queue + 4;
    http.new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
    service.install(http);
    int port = options.port;
    const bool bound =
        port == 0 ? (port = http.bind_to_any_port(options.host)) > 0 : http.bind_to_port(options.host, port);
    if (!bound) {
      std::cerr << "prodex-server: cannot listen on " << options.host << ":" << options.port << "\n";
      status = 1;
    } else {
      serving = &service;
      running = &http;
      std::cerr << "prodex-server: private folder " << (*store)->folder() << "\n"
                << "prodex-server: " << options.offices << " office(s) starting\n"
                << "prodex-server: listening on http://" << options.host << ":" << port << "/\n"
                << std::flush;
      if (!http.listen_after_bind()) status = 1;
      running = nullptr;
      serving = nullptr;
    }
  }
  store->reset();
  std::cerr << "prodex-server: stopped\n";
  return status;
}
