// prodex-server: validates proposals sent over HTTP (docs/server.md).
#include <signal.h>
#include <stdlib.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <thread>

#include "server/front.h"
#include "server/office_pool.h"
#include "server/options.h"
#include "server/request_log.h"
#include "server/result_store.h"
#include "server/service.h"
#include "word/libreoffice/office.h"
#include "word/result.h"

namespace {

std::atomic<prodex::server::Front*> running{nullptr};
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
    if (prodex::server::Front* front = running) front->stopServing();
  }).detach();
}

enum class HomeProblem { None, Failed };

// A folder of our own (mkdtemp, 0700) as HOME and the XDG folders, set
// before any office starts, which inherits them.
prodex::Result<std::string, HomeProblem> privateHome() {
  using R = prodex::Result<std::string, HomeProblem>;
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/prodex-server-home-XXXXXX";
  if (!::mkdtemp(pattern.data()))
    return R::failure(HomeProblem::Failed, "cannot make a private home: " + std::string(std::strerror(errno)));
  const std::pair<const char*, const char*> vars[] = {
      {"HOME", ""}, {"XDG_CACHE_HOME", "/.cache"}, {"XDG_CONFIG_HOME", "/.config"}, {"XDG_DATA_HOME", "/.local/share"}};
  for (const auto& [name, under] : vars) ::setenv(name, (pattern + under).c_str(), 1);
  // The office tests whether it may write its shared extensions' cache by
  // writing a file there, in its installation folder; ours is here.
  ::setenv("UNO_SHARED_PACKAGES_CACHE", ("file://" + pattern + "/uno_packages/cache").c_str(), 1);
  ::unsetenv("XDG_RUNTIME_DIR");
  return pattern;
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
  // The offices' HOME and caches are the service's own and go with it:
  // nothing of theirs lands in the home of the user it runs as.
  auto home = privateHome();
  if (!home) {
    std::cerr << "prodex-server: " << home.detail() << "\n";
    return 1;
  }
  stopOnSignal(options.drain);
  auto store = ResultStore::create(options.keepCopies, options.keepMax);
  if (!store) {
    std::cerr << "prodex-server: " << store.detail() << "\n";
    std::error_code ec;
    std::filesystem::remove_all(*home, ec);
    return 1;
  }
  int status = 0;
  {
    prodex::OfficeOptions officeOptions;
    officeOptions.documentTimeout = options.documentTimeout;
    RequestLog log(options.logText ? LogFormat::Text : LogFormat::Json);
    OfficePool pool(
        options.offices, options.queue, [officeOptions] { return prodex::makeOfficeProcessor(officeOptions); },
        [&log](unsigned office, const std::string& event, const std::string& reason) {
          log.office(office, event, reason);
        });
    Service service(options, pool, **store, token, log);
    FrontLimits limits;
    limits.headTimeout = options.headTimeout;
    limits.bodyTimeout = options.bodyTimeout;
    limits.ioTimeout = options.ioTimeout;
    limits.maxConnections = options.maxConnections;
    limits.maxPerClient = options.maxPerClient;
    limits.maxBody = options.maxUpload;
    Front http(limits);
    service.install(http);
    const auto port = http.bindTo(options.host, options.port);
    if (!port) {
      std::cerr << "prodex-server: " << port.detail() << "\n";
      status = 1;
    } else {
      serving = &service;
      running = &http;
      std::cerr << "prodex-server: private folder " << (*store)->folder() << "\n"
                << "prodex-server: " << options.offices << " office(s) starting\n"
                << "prodex-server: listening on http://" << options.host << ":" << *port << "/\n"
                << std::flush;
      http.run();
      running = nullptr;
      serving = nullptr;
    }
  }
  store->reset();
  std::error_code ec;
  std::filesystem::remove_all(*home, ec);
  std::cerr << "prodex-server: stopped\n";
  return status;
}
