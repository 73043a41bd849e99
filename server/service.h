// The HTTP front: the routes of docs/server.md on cpp-httplib, each
// validation through runProposal on an office of the pool. No validation
// logic of its own.
#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "server/metrics.h"
#include "server/office_pool.h"
#include "server/options.h"
#include "server/request_log.h"
#include "server/result_store.h"
#include "word/result.h"

namespace httplib {
class Server;
struct Request;
struct Response;
class ContentReader;
}  // namespace httplib

namespace prodex::server {

class Front;

// The client's name for its file, for showing only: never a path of ours.
// Its last component ('/' or '\\'), valid UTF-8 without control characters,
// the marks that turn text's direction shown as "[U+202E]", at most 200 bytes.
std::string shownName(const std::string& given);

class Service {
 public:
  // token: "" when requests need none.
  Service(const Options& options, OfficePool& pool, ResultStore& store, std::string token, RequestLog& log);
  // Installs the routes and limits on http.
  void install(Front& http);
  // From now on /readyz answers 503, so that balancers send nothing new;
  // requests are still served. Safe from any thread.
  void drain() { draining_ = true; }

 private:
  struct Upload;
  struct Outcome;
  void serveUpload(const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& reader,
                   bool form);
  void answerInParts(const Outcome& out, httplib::Response& res) const;
  void serveResult(const httplib::Request& req, httplib::Response& res);
  // Why an upload got no report: Failed (500), NotWord (415), Busy (503,
  // come back later), Stopping (503).
  enum class Refused { None, Failed, NotWord, Busy, Stopping };
  Result<Outcome, Refused> validate(const Upload& upload);
  int retryAfter() const;
  bool authorised(const std::string& header, const std::string& field) const;
  Metrics::Gauges gauges() const;

  const Options options_;
  OfficePool& pool_;
  ResultStore& store_;
  const std::string token_;
  RequestLog& log_;
  Metrics metrics_;
  std::atomic<bool> draining_{false};
};

}  // namespace prodex::server
