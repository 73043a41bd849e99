// prodex-server: validates proposals sent over HTTP (docs/server.md).
#include <httplib.h>
#include <signal.h>

#include <fstream>
#include <iostream>
#include <sstream>
#include <thread>

#include "server/office_pool.h"
#include "server/options.h"
#include "server/request_log.h"
#include "server/result_store.h"
#include "server/service.h"
#include "word/libreoffice/office.h"

namespace {

httplib::Server* running = nullptr;

// SIGINT and SIGTERM end the service; its folder and offices go with it.
void stopOnSignal() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  std::thread([set] {
    int sig = 0;
    sigwait(&set, &sig);
    if (running) running->stop();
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
  stopOnSignal();
  auto store = ResultStore::create(options.keepCopies);
  if (!store) {
    std::cerr << "prodex-server: " << store.detail() << "\n";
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
      running = &http;
      std::cerr << "prodex-server: private folder " << (*store)->folder() << "\n"
                << "prodex-server: " << options.offices << " office(s) starting\n"
                << "prodex-server: listening on http://" << options.host << ":" << port << "/\n"
                << std::flush;
      if (!http.listen_after_bind()) status = 1;
      running = nullptr;
    }
  }
  store->reset();
  std::cerr << "prodex-server: stopped\n";
  return status;
}
