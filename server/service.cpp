#include "server/service.h"

#include <httplib.h>
#include <stdio.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <fstream>
#include <iterator>
#include <map>

#include "cli/json_text.h"
#include "cli/run_report.h"
#include "engine/user_interface.h"
#include "inoffice/run_proposal.h"
#include "server/request_log.h"
#include "text/cp1251.h"
#include "server/upload_page.h"
#include "word/libreoffice/document_kind.h"
#include "word/safe_write.h"

namespace prodex::server {
namespace {

// The client's name for its file, for showing only: never a path of ours.
// Its last component, valid UTF-8 without control characters, at most 200
// bytes.
std::string shownName(const std::string& given) {
  std::string name = given.substr(given.find_last_of("/\\") == std::string::npos ? 0 : given.find_last_of("/\\") + 1);
  std::string clean;
  for (char c : validUtf8(name))
    if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7f) clean += c;
  if (clean.size() > 200) {
    size_t cut = 200;
    while (cut > 0 && (static_cast<unsigned char>(clean[cut]) & 0xC0) == 0x80) --cut;
    clean.resize(cut);
  }
  return clean;
}

std::string stemOf(const std::string& name) {
  const size_t dot = name.find_last_of('.');
  return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

const char* extensionOf(office::WordFormat f) {
  switch (f) {
    case office::WordFormat::Binary: return ".doc";
    case office::WordFormat::Package: return ".docx";
    case office::WordFormat::Rtf: return ".rtf";
  }
  return ".doc";
}

// attachment; with the name in UTF-8 for those who read it and in ASCII for
// the rest.
std::string disposition(const std::string& name, const std::string& part = {}) {
  std::string ascii, encoded;
  static const char* hex = "0123456789ABCDEF";
  for (unsigned char c : name) {
    const bool plain =
        (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '.' || c == '-' || c == '_';
    ascii += plain ? static_cast<char>(c) : '_';
    if (plain) {
      encoded += static_cast<char>(c);
    } else {
      encoded += '%';
      encoded += hex[c >> 4];
      encoded += hex[c & 15];
    }
  }
  return "attachment; " + (part.empty() ? std::string() : "name=\"" + part + "\"; ") + "filename=\"" + ascii +
         "\"; filename*=UTF-8''" + encoded;
}

std::string errorJson(int status, const std::string& reason) {
  return "{\"error\":{\"status\":" + std::to_string(status) + ",\"reason\":" + jsonString(reason) + "}}";
}

// Constant time in the length of a: a token is not found out byte by byte.
bool sameSecret(const std::string& a, const std::string& b) {
  unsigned char diff = a.size() == b.size() ? 0 : 1;
  for (size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ (i < b.size() ? b[i] : 0));
  return diff == 0;
}

// The length the client announces; 0 when it announces none.
std::uint64_t contentLength(const httplib::Request& req) {
  const std::string v = req.get_header_value("Content-Length");
  std::uint64_t n = 0;
  std::from_chars(v.data(), v.data() + v.size(), n);
  return n;
}

// What an upload's body gave: the document's name and bytes go to the
// caller's, the form's other fields are kept here.
struct Body {
  bool read = false;
  bool gotFile = false;
  bool tooLarge = false;
  bool tooSlow = false;
  std::map<std::string, std::string> fields;
};

// The body, bounded in size and in time as a whole; a stalled one is
// dropped by the read time-out.
Body readBody(const httplib::Request& req, const httplib::ContentReader& reader, std::uint64_t limit,
              std::chrono::milliseconds within, std::string& name, std::string& bytes) {
  Body body;
  const auto deadline = std::chrono::steady_clock::now() + within;
  std::uint64_t total = 0;
  const auto take = [&](size_t n) {
    total += n;
    body.tooLarge = total > limit;
    body.tooSlow = std::chrono::steady_clock::now() > deadline;
    return !body.tooLarge && !body.tooSlow;
  };
  if (req.is_multipart_form_data()) {
    std::string part;
    body.read = reader(
        [&](const httplib::MultipartFormData& f) {
          part = f.name;
          if (part == "file") {
            body.gotFile = true;
            if (!f.filename.empty()) name = f.filename;
          }
          return true;
        },
        [&](const char* data, size_t n) {
          if (!take(n)) return false;
          if (part == "file") {
            bytes.append(data, n);
          } else {
            std::string& v = body.fields[part];
            if (v.size() + n > 4096) return false;
            v.append(data, n);
          }
          return true;
        });
  } else {
    body.gotFile = true;
    body.read = reader([&](const char* data, size_t n) {
      if (!take(n)) return false;
      bytes.append(data, n);
      return true;
    });
  }
  return body;
}

// What the request being served on this thread adds to its log line; the
// log is written after the answer, on the same thread.
thread_local RequestRecord current;
thread_local std::chrono::steady_clock::time_point currentStarted;
thread_local bool currentOpen = false;

// The request's id, taken or made once, and echoed in the answer. fresh:
// a new request starts here, whatever an earlier one on this thread left.
void idFor(const httplib::Request& req, httplib::Response& res, bool fresh = false) {
  if (!currentOpen || fresh) {
    current = RequestRecord{};
    // Already answered with one (a refusal of Expect: 100-continue): the same.
    current.id = res.has_header("X-Request-Id") ? res.get_header_value("X-Request-Id")
                                                : requestIdFrom(req.get_header_value("X-Request-Id"));
    currentStarted = std::chrono::steady_clock::now();
    currentOpen = true;
  }
  if (!res.has_header("X-Request-Id")) res.set_header("X-Request-Id", current.id);
}

bool wantsParts(const httplib::Request& req) {
  return req.get_header_value("Accept").find("multipart/mixed") != std::string::npos;
}

std::string fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

const char* wordType(const std::string& name) {
  const auto endsWith = [&](const char* tail) {
    const std::string t = tail;
    return name.size() > t.size() && name.compare(name.size() - t.size(), t.size(), t) == 0;
  };
  return endsWith(".rtf")    ? "application/rtf"
         : endsWith(".docx") ? "application/vnd.openxmlformats-officedocument.wordprocessingml.document"
                             : "application/msword";
}

const char* troubleEvent(RunTrouble t) {
  switch (t) {
    case RunTrouble::Crashed: return "crashed";
    case RunTrouble::Stopped: return "hung";
    case RunTrouble::Failed: return "failed";
    case RunTrouble::None: break;
  }
  return "failed";
}

}  // namespace

struct Service::Upload {
  std::string bytes;
  std::string name;  // the client's, shown only
  Language language = Language::English;
  bool comments = true;
  bool mark = false;
  bool copy = true;    // copy=0: the copy is not even saved
  bool parts = false;  // Accept: multipart/mixed, everything in the one answer
};

struct Service::Outcome {
  int status = 500;
  std::string outcome = "failed";  // the label in /metrics
  std::string reason;              // of a refusal or failure, one line
  bool hasReport = false;          // the file's object of --json
  FileReport report;
  std::vector<Finding> findings;
  std::string id;  // when its results are kept
  bool copy = false, marked = false;
  int retryAfter = 0;
  // In the answer itself (multipart, or a page with nothing kept): the run
  // as prodex-check --server reads it, the copy and the marked proposal.
  std::string run;
  std::optional<KeptFile> copyFile, markedFile;
  std::string copyBytes, markedBytes;

  std::string json(std::chrono::seconds keep) const {
    if (!hasReport) return errorJson(status, reason) + "\n";
    const std::string base = "/v1/results/" + id;
    return "{\"id\":" + (id.empty() ? std::string("null") : jsonString(id)) + ",\"file\":" + fileJson(report) +
           ",\"copy_url\":" + (copy ? jsonString(base + "/copy") : std::string("null")) +
           ",\"marked_url\":" + (marked ? jsonString(base + "/marked") : std::string("null")) +
           ",\"keep_seconds\":" + (id.empty() ? std::string("null") : std::to_string(keep.count())) + "}\n";
  }
};

Service::Service(const Options& options, OfficePool& pool, ResultStore& store, std::string token, RequestLog& log)
    : options_(options), pool_(pool), store_(store), token_(std::move(token)), log_(log) {}

bool Service::authorised(const std::string& header, const std::string& field) const {
  if (token_.empty()) return true;
  const std::string bearer = "Bearer ";
  if (header.size() > bearer.size() && header.compare(0, bearer.size(), bearer) == 0)
    return sameSecret(header.substr(bearer.size()), token_);
  return !field.empty() && sameSecret(field, token_);
}

Metrics::Gauges Service::gauges() const {
  Metrics::Gauges g;
  g.offices = pool_.size();
  g.ready = pool_.running();
  g.busy = pool_.busy();
  g.waiting = pool_.waiting();
  g.restarts = pool_.restarts();
  g.kept = store_.kept();
  return g;
}

void Service::validate(const Upload& upload, Outcome& out) {
  const auto refused = [&](int status, const std::string& outcome, const std::string& reason) {
    out.status = status;
    out.outcome = outcome;
    out.reason = reason;
  };
  auto slot = store_.open();
  if (!slot) return refused(500, "failed", slot.detail());
  const std::string id = slot->id;
  const std::string dir = slot->dir;
  // Whatever happens below, a request that keeps nothing leaves nothing.
  bool keep = false;
  struct Discard {
    ResultStore& store;
    const std::string& id;
    bool& keep;
    ~Discard() {
      if (!keep) store.discard(id);
    }
  } discard{store_, id, keep};

  const std::string received = dir + "/upload";
  const WriteResult w = writeBytesWhole(received, upload.bytes, Replace::Never);
  if (!w.ok()) return refused(500, "failed", "the upload could not be stored: " + w.detail);
  const office::WordFileResult format = office::lookAtWordFile(received);
  if (!format) return refused(415, "not_word", failureInLanguage(upload.language, oneLineOf(format.detail())));
  // Our name, with the extension of what the bytes are: the copy is named after it.
  const std::string path = dir + "/proposal" + extensionOf(*format);
  if (::rename(received.c_str(), path.c_str()) != 0) return refused(500, "failed", "the upload could not be stored");
  const std::string name = upload.name.empty() ? "proposal" + std::string(extensionOf(*format)) : upload.name;

  const auto asked = std::chrono::steady_clock::now();
  auto lease = pool_.acquire(options_.queueWait);
  current.queueSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - asked).count();
  if (!lease) {
    out.retryAfter = 1 + static_cast<int>(pool_.waiting() / std::max(1u, pool_.size()));
    return refused(503, lease.problem() == OfficePool::NoOffice::Stopping ? "failed" : "busy", lease.detail());
  }
  RunOptions options;
  options.language = upload.language;
  options.reviewComments = upload.comments;
  options.markFile = upload.mark;
  options.saveCopy = upload.copy;
  // Nobody answers a run's dialogs here: the JSON tells what they would.
  SilentUserInterface ui;
  RunResult r;
  {
    OfficePool::Lease held = lease.take();
    current.office = held.number();
    const auto started = std::chrono::steady_clock::now();
    r = runProposal(&held.office(), options, ui, path, Progress::AfterRun);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    current.officeSeconds = seconds;
    metrics_.observe(seconds);
    // An office that gave the document up is replaced before anyone gets it again.
    if (r.trouble != RunTrouble::None) held.troubled(troubleEvent(r.trouble), r.troubleDetail);
  }
  // The run as the client reads it: named as the client named its file,
  // nothing of our folders in it.
  r.reportText = utf8ToCp1251(name) + r.reportText.substr(std::min(r.reportText.size(), r.reportText.find('\n')));
  const std::string serverCopy = r.copyPath;
  r.copyPath.clear();
  if (upload.parts) out.run = r.encode();
  r.copyPath = serverCopy;
  out.hasReport = true;
  if (r.outcome != RunOutcome::Checked || r.trouble != RunTrouble::None) {
    out.report.path = name;
    out.report.language = upload.language;
    out.report.verdict = FileVerdict::NotValidated;
    out.report.reason = notValidatedReason(upload.language, r);
    // An office that cannot be started is ours; a document it cannot read
    // or that brought it down is the client's.
    const bool ours = r.openFailure == OpenFailure::NoWordProcessor && r.trouble == RunTrouble::None;
    out.status = ours ? 503 : 422;
    out.outcome = ours ? "failed" : "not_validated";
    out.reason = out.report.reason;
    return;
  }
  out.findings = std::move(r.findings);
  r.findings.clear();
  out.report = checkedReport(name, upload.language, r, upload.mark);
  out.report.findings = &out.findings;
  // The copy is named after the client's file, as prodex-check names it after the user's.
  const std::string copyFile = r.copyPath.substr(r.copyPath.find_last_of('/') + 1);
  out.report.copyPath = stemOf(name) + copyFile.substr(std::string("proposal").size());
  std::optional<KeptFile> copy, marked;
  if (r.copySaved) copy = KeptFile{r.copyPath, out.report.copyPath};
  if (upload.mark && r.markSaved) marked = KeptFile{path, name};
  // Nothing kept: everything goes in this answer, and any replica could
  // have given it.
  if (upload.parts || options_.keepCopies.count() == 0) {
    if (copy) out.copyBytes = fileBytes(copy->path);
    if (marked) out.markedBytes = fileBytes(marked->path);
    out.copyFile = std::move(copy);
    out.markedFile = std::move(marked);
  } else {
    out.copy = copy.has_value();
    out.marked = marked.has_value();
    out.id = id;
    store_.keep(id, std::move(copy), std::move(marked));
    keep = true;
  }
  out.status = 200;
  out.outcome = verdictName(out.report.verdict);
  std::replace(out.outcome.begin(), out.outcome.end(), ' ', '_');
}

// One upload, from the API (JSON back) or the page's form (the page back):
// refused early where it can be, read within its bounds, then validated.
void Service::serveUpload(const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& reader,
                          bool form) {
  Outcome out;
  Upload upload;
  upload.parts = !form && wantsParts(req);
  const auto answer = [&] {
    metrics_.count(out.outcome);
    if (out.hasReport && out.report.verdict != FileVerdict::NotValidated) {
      current.verdict = verdictName(out.report.verdict);
      current.errors = out.report.errors;
      current.warnings = out.report.warnings;
    } else if (out.hasReport) {
      current.verdict = verdictName(out.report.verdict);
    }
    if (out.retryAfter) res.set_header("Retry-After", std::to_string(out.retryAfter));
    if (out.status == 401) res.set_header("WWW-Authenticate", "Bearer");
    res.status = out.status;
    if (form) {
      res.set_header("Content-Security-Policy", pageSecurityPolicy());
      PageResult shown;
      shown.status = out.status;
      shown.reason = out.reason;
      shown.report = out.hasReport ? &out.report : nullptr;
      shown.id = out.id;
      shown.copy = out.copy;
      shown.marked = out.marked;
      if (out.copyFile) shown.copyInline = {out.copyFile->name, wordType(out.copyFile->name), out.copyBytes};
      if (out.markedFile) shown.markedInline = {out.markedFile->name, wordType(out.markedFile->name), out.markedBytes};
      res.set_content(uploadPage(upload.language, !token_.empty(), &shown), "text/html; charset=utf-8");
    } else if (upload.parts && out.hasReport) {
      answerInParts(out, res);
    } else {
      res.set_content(out.json(options_.keepCopies), "application/json");
    }
  };
  const auto refuse = [&](int status, const std::string& outcome, const std::string& reason) {
    out.status = status;
    out.outcome = outcome;
    out.reason = reason;
    // The rest of the body is not read: the connection cannot carry another request.
    res.set_header("Connection", "close");
    answer();
  };
  if (req.has_param("lang") && req.get_param_value("lang") == "ru") upload.language = Language::Russian;
  const std::string header = req.get_header_value("Authorization");
  if (!form && !authorised(header, "")) return refuse(401, "unauthorized", "a valid bearer token is needed");
  if (contentLength(req) > options_.maxUpload)
    return refuse(413, "too_large", "the document is larger than " + std::to_string(options_.maxUpload) + " bytes");
  if (pool_.queueFull()) {
    out.retryAfter = 1 + static_cast<int>(pool_.waiting() / std::max(1u, pool_.size()));
    return refuse(503, "busy", "every office is busy and the queue is full; try again later");
  }

  const Body body = readBody(req, reader, options_.maxUpload, options_.ioTimeout * 10, upload.name, upload.bytes);
  current.bytesIn = upload.bytes.size();
  const auto& fields = body.fields;
  const bool gotFile = body.gotFile;
  if (body.tooLarge)
    return refuse(413, "too_large", "the document is larger than " + std::to_string(options_.maxUpload) + " bytes");
  if (body.tooSlow) return refuse(408, "bad_request", "the document took too long to arrive");
  if (!body.read) return refuse(400, "bad_request", "the request's body could not be read whole");

  // Parameters from the query, or the form's fields.
  const auto param = [&](const char* key) -> std::optional<std::string> {
    if (const auto f = fields.find(key); f != fields.end()) return f->second;
    if (req.has_param(key)) return req.get_param_value(key);
    return std::nullopt;
  };
  if (form && !authorised(header, param("token").value_or("")))
    return refuse(401, "unauthorized", "a valid access token is needed");
  const auto flag = [&](const char* key, bool* value) {
    const auto v = param(key);
    if (!v) return true;
    if (*v != "0" && *v != "1") return false;
    *value = *v == "1";
    return true;
  };
  if (const auto lang = param("lang")) {
    if (*lang != "en" && *lang != "ru") return refuse(400, "bad_request", "lang must be en or ru");
    upload.language = *lang == "ru" ? Language::Russian : Language::English;
  }
  if (!flag("comments", &upload.comments)) return refuse(400, "bad_request", "comments must be 0 or 1");
  if (!flag("mark", &upload.mark)) return refuse(400, "bad_request", "mark must be 0 or 1");
  if (!flag("copy", &upload.copy)) return refuse(400, "bad_request", "copy must be 0 or 1");
  if (const auto name = param("filename")) upload.name = *name;
  if (upload.name.size() > 1024) return refuse(400, "bad_request", "filename is longer than 1024 bytes");
  upload.name = shownName(upload.name);
  if (!gotFile || upload.bytes.empty())
    return refuse(400, "bad_request",
                  req.is_multipart_form_data() ? "no document: send it in the form field \"file\""
                                               : "no document: the request's body is empty");
  validate(upload, out);
  answer();
}

// The answer in parts: the JSON first, then the copy, the marked proposal
// and the run (for prodex-check --server), each with its type and name.
void Service::answerInParts(const Outcome& out, httplib::Response& res) const {
  const std::string boundary = "prodex-" + randomHex(12);
  std::string body;
  const auto part = [&](const std::string& type, const std::string& disposition, const std::string& bytes) {
    body += "--" + boundary + "\r\nContent-Type: " + type + "\r\nContent-Disposition: " + disposition +
            "\r\nContent-Length: " + std::to_string(bytes.size()) + "\r\n\r\n" + bytes + "\r\n";
  };
  part("application/json", "inline; name=\"result\"", out.json(options_.keepCopies));
  if (out.copyFile) part(wordType(out.copyFile->name), disposition(out.copyFile->name, "copy"), out.copyBytes);
  if (out.markedFile)
    part(wordType(out.markedFile->name), disposition(out.markedFile->name, "marked"), out.markedBytes);
  if (!out.run.empty()) part("application/vnd.prodex.run", "inline; name=\"run\"", out.run);
  body += "--" + boundary + "--\r\n";
  res.set_content(body, "multipart/mixed; boundary=" + boundary);
}

// A kept copy or marked file, to whoever may ask for it.
void Service::serveResult(const httplib::Request& req, httplib::Response& res) {
  if (!authorised(req.get_header_value("Authorization"), "")) {
    res.status = 401;
    res.set_header("WWW-Authenticate", "Bearer");
    res.set_content(errorJson(401, "a valid bearer token is needed") + "\n", "application/json");
    return;
  }
  std::string name;
  const auto bytes = store_.read(req.matches[1], req.matches[2], &name);
  if (!bytes) {
    res.status = 404;
    res.set_content(errorJson(404, "no such result: unknown, expired, or not made") + "\n", "application/json");
    return;
  }
  res.set_header("Content-Disposition", disposition(name));
  res.set_content(*bytes, wordType(name));
}

void Service::install(httplib::Server& http) {
  using httplib::Request;
  using httplib::Response;
  const auto seconds = static_cast<time_t>(options_.ioTimeout.count());
  http.set_read_timeout(seconds, 0);
  http.set_write_timeout(seconds, 0);
  http.set_keep_alive_timeout(5);
  http.set_payload_max_length(options_.maxUpload);
  http.set_pre_routing_handler([](const Request& req, Response& res) {
    idFor(req, res, true);
    return httplib::Server::HandlerResponse::Unhandled;
  });
  // After the answer is written: one line, and the next request starts anew.
  http.set_logger([this](const Request& req, const Response& res) {
    if (!currentOpen) {
      current = RequestRecord{};
      current.id = res.get_header_value("X-Request-Id");
      if (current.id.empty()) current.id = requestIdFrom("");
      currentStarted = std::chrono::steady_clock::now();
    }
    current.method = req.method;
    current.route = routeOf(req.path);
    current.status = res.status;
    if (current.bytesIn == 0) current.bytesIn = req.body.size();
    current.bytesOut = res.body.size();
    current.client = req.remote_addr;
    current.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - currentStarted).count();
    log_.request(current);
    currentOpen = false;
  });
  // A body announced too large is refused before it is sent.
  http.set_expect_100_continue_handler([this](const Request& req, Response& res) {
    if (contentLength(req) > options_.maxUpload) {
      idFor(req, res);
      metrics_.count("too_large");
      res.status = 413;
      res.set_header("Connection", "close");
      res.set_content(errorJson(413, "the document is larger than " + std::to_string(options_.maxUpload) + " bytes"),
                      "application/json");
      return 413;
    }
    return 100;
  });

  http.Post("/v1/validate", [this](const Request& req, Response& res, const httplib::ContentReader& reader) {
    serveUpload(req, res, reader, false);
  });
  http.Post("/", [this](const Request& req, Response& res, const httplib::ContentReader& reader) {
    serveUpload(req, res, reader, true);
  });

  http.Get("/", [this](const Request& req, Response& res) {
    const Language language =
        req.has_param("lang") && req.get_param_value("lang") == "ru" ? Language::Russian : Language::English;
    res.set_header("Content-Security-Policy", pageSecurityPolicy());
    res.set_content(uploadPage(language, !token_.empty(), nullptr), "text/html; charset=utf-8");
  });
  http.Get(R"(/v1/results/([0-9a-f]{32})/(copy|marked))",
           [this](const Request& req, Response& res) { serveResult(req, res); });
  http.Get("/healthz", [](const Request&, Response& res) { res.set_content("ok\n", "text/plain"); });
  http.Get("/readyz", [this](const Request&, Response& res) {
    const bool ready = pool_.ready();
    res.status = ready ? 200 : 503;
    res.set_content(ready ? "ready\n" : "starting offices\n", "text/plain");
  });
  http.Get("/metrics", [this](const Request& req, Response& res) {
    if (!authorised(req.get_header_value("Authorization"), "")) {
      res.status = 401;
      res.set_header("WWW-Authenticate", "Bearer");
      return;
    }
    res.set_content(metrics_.text(gauges()), "text/plain; version=0.0.4");
  });
  http.set_error_handler([](const Request& req, Response& res) {
    idFor(req, res);
    if (res.body.empty()) {
      const char* what = res.status == 404   ? "no such page"
                         : res.status == 413 ? "the document is too large"
                                             : "the request could not be served";
      res.set_content(errorJson(res.status, what) + "\n", "application/json");
    }
  });
}

}  // namespace prodex::server
