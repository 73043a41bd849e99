// The HTTP front: the routes of docs/server.md on cpp-httplib, each
// validation through runProposal on an office of the pool. No validation
// logic of its own.
#pragma once

#include <memory>
#include <string>

#include "server/metrics.h"
#include "server/office_pool.h"
#include "server/options.h"
#include "server/request_log.h"
#include "server/result_store.h"

namespace httplib {
class Server;
struct Request;
struct Response;
class ContentReader;
}  // namespace httplib

namespace prodex::server {

class Service {
 public:
  // token: "" when requests need none.
  Service(const Options& options, OfficePool& pool, ResultStore& store, std::string token, RequestLog& log);
  // Installs the routes, limits and time-outs on http.
  void install(httplib::Server& http);

 private:
  struct Upload;
  struct Outcome;
  void serveUpload(const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& reader,
                   bool form);
  void answerInParts(const Outcome& out, httplib::Response& res) const;
  void serveResult(const httplib::Request& req, httplib::Response& res);
  void validate(const Upload& upload, Outcome& out);
  bool authorised(const std::string& header, const std::string& field) const;
  Metrics::Gauges gauges() const;

  const Options options_;
  OfficePool& pool_;
  ResultStore& store_;
  const std::string token_;
  RequestLog& log_;
  Metrics metrics_;
};

}  // namespace prodex::server
