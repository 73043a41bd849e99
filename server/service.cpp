#include "server/service.h"

#include <httplib.h>
#include <stdio.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>

#include "report/json_text.h"
#include "report/run_report.h"
#include "engine/user_interface.h"
#include "inoffice/run_proposal.h"
#include "server/front.h"
#include "server/request_log.h"
#include "text/cp1251.h"
#include "server/upload_page.h"
#include "word/libreoffice/document_kind.h"
#include "word/safe_write.h"

namespace prodex::server {
namespace {

// Marks that turn text's direction: a name holding them can show
// "cod.exe" as "exe.doc". Their UTF-8 encodings.
bool directionMark(std::string_view s, size_t at) {
  if (at + 2 >= s.size() || static_cast<unsigned char>(s[at]) != 0xE2) return false;
  const auto b = static_cast<unsigned char>(s[at + 1]), c = static_cast<unsigned char>(s[at + 2]);
  return (b == 0x80 && (c == 0x8E || c == 0x8F || (c >= 0xAA && c <= 0xAE))) || (b == 0x81 && c >= 0xA6 && c <= 0xA9);
}

}  // namespace

std::string shownName(const std::string& given) {
  const size_t slash = given.find_last_of("/\\");
  const std::string name = validUtf8(slash == std::string::npos ? given : given.substr(slash + 1));
  std::string clean;
  for (size_t i = 0; i < name.size(); ++i) {
    if (directionMark(name, i)) {
      // Shown as what it is: U+202E and the like, in ASCII.
      const unsigned code = ((static_cast<unsigned char>(name[i]) & 0x0Fu) << 12) |
                            ((static_cast<unsigned char>(name[i + 1]) & 0x3Fu) << 6) |
                            (static_cast<unsigned char>(name[i + 2]) & 0x3Fu);
      char escaped[16];
      std::snprintf(escaped, sizeof escaped, "[U+%04X]", code);
      clean += escaped;
      i += 2;
    } else if (static_cast<unsigned char>(name[i]) >= 0x20 && name[i] != 0x7f) {
      clean += name[i];
    }
  }
  if (clean.size() > 200) {
    size_t cut = 200;
    while (cut > 0 && (static_cast<unsigned char>(clean[cut]) & 0xC0) == 0x80) --cut;
    clean.resize(cut);
  }
  return clean;
}

namespace {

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

// A refusal as every route words it.
struct Refusal {
  int status;
  const char* outcome;  // the label in /metrics
  std::string reason;
};

Refusal unauthorised() {
  return {401, "unauthorized", "a valid access token is needed"};
}

Refusal tooLarge(std::uint64_t limit) {
  return {413, "too_large", "the document is larger than " + std::to_string(limit) + " bytes"};
}

void answerJson(httplib::Response& res, const Refusal& r) {
  res.status = r.status;
  if (r.status == 401) res.set_header("WWW-Authenticate", "Bearer");
  res.set_content(errorJson(r.status, r.reason) + "\n", "application/json");
}

enum class BodyProblem { None, TooLarge, TooSlow, Unreadable, Ambiguous, Unauthorised };

// What an upload's body gave: the document, its name, the form's other fields.
struct Body {
  bool gotFile = false;
  std::string name;
  std::string bytes;
  std::map<std::string, std::string> fields;
};

// The body, bounded in size; its time is bounded by the connection's
// deadline (Front). A form's file is read only when mayTakeFile says so,
// given the fields sent before it.
Result<Body, BodyProblem> readBody(const httplib::Request& req, const httplib::ContentReader& reader,
                                   std::uint64_t limit,
                                   const std::function<bool(const std::map<std::string, std::string>&)>& mayTakeFile) {
  using R = Result<Body, BodyProblem>;
  Body body;
  BodyProblem problem = BodyProblem::None;
  std::string detail;
  std::uint64_t total = 0;
  const auto take = [&](size_t n) {
    total += n;
    if (total > limit) problem = BodyProblem::TooLarge;
    return problem == BodyProblem::None;
  };
  bool read = false;
  if (req.is_multipart_form_data()) {
    std::string part;
    read = reader(
        [&](const httplib::MultipartFormData& f) {
          part = f.name;
          // Two documents, or two values of one field: which one is meant
          // is not ours to guess.
          if ((part == "file" && body.gotFile) || (part != "file" && body.fields.count(part))) {
            problem = BodyProblem::Ambiguous;
            detail = "the form gives \"" + part.substr(0, 64) + "\" more than once";
            return false;
          }
          if (part == "file") {
            if (!mayTakeFile(body.fields)) {
              problem = BodyProblem::Unauthorised;
              return false;
            }
            body.gotFile = true;
            if (!f.filename.empty()) body.name = f.filename;
          } else {
            body.fields[part];
          }
          return true;
        },
        [&](const char* data, size_t n) {
          if (!take(n)) return false;
          if (part == "file") {
            body.bytes.append(data, n);
          } else {
            std::string& v = body.fields[part];
            if (v.size() + n > 4096) {
              problem = BodyProblem::Unreadable;
              return false;
            }
            v.append(data, n);
          }
          return true;
        });
  } else {
    body.gotFile = true;
    read = reader([&](const char* data, size_t n) {
      if (!take(n)) return false;
      body.bytes.append(data, n);
      return true;
    });
  }
  if (problem == BodyProblem::None && !read)
    problem = Front::bodyLate() ? BodyProblem::TooSlow : BodyProblem::Unreadable;
  if (problem != BodyProblem::None) return R::failure(problem, detail);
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

int Service::retryAfter() const {
  return 1 + static_cast<int>(pool_.waiting() / std::max(1u, pool_.size()));
}

Result<Service::Outcome, Service::Refused> Service::validate(const Upload& upload) {
  using R = Result<Outcome, Refused>;
  auto slot = store_.open();
  if (!slot) return R::failure(Refused::Failed, slot.detail());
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
  // Our folder's name never reaches the client.
  const auto ours = [&](std::string text) {
    for (size_t at = text.find(dir + "/"); at != std::string::npos; at = text.find(dir + "/"))
      text.erase(at, dir.size() + 1);
    return text;
  };

  const std::string received = dir + "/upload";
  const WriteResult w = writeBytesWhole(received, upload.bytes, Replace::Never);
  if (!w.ok()) return R::failure(Refused::Failed, "the upload could not be stored: " + ours(w.detail));
  const office::WordFileResult format = office::lookAtWordFile(received);
  if (!format)
    return R::failure(Refused::NotWord, failureInLanguage(upload.language, oneLineOf(ours(format.detail()))));
  // Our name, with the extension of what the bytes are: the copy is named after it.
  const std::string path = dir + "/proposal" + extensionOf(*format);
  if (::rename(received.c_str(), path.c_str()) != 0)
    return R::failure(Refused::Failed, "the upload could not be stored");
  const std::string name = upload.name.empty() ? "proposal" + std::string(extensionOf(*format)) : upload.name;

  const auto asked = std::chrono::steady_clock::now();
  auto lease = pool_.acquire(options_.queueWait);
  current.queueSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - asked).count();
  if (!lease)
    return R::failure(lease.problem() == OfficePool::NoOffice::Stopping ? Refused::Stopping : Refused::Busy,
                      lease.detail());
  RunOptions options;
  options.language = upload.language;
  options.reviewComments = upload.comments;
  options.markFile = upload.mark;
  // The copy's report names the client's file, as prodex-check names the
  // path it was given.
  options.shownName = name;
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
  Outcome out;
  // The run as the client reads it: nothing of our folders in it.
  const std::string serverCopy = r.copyPath;
  r.copyPath.clear();
  if (upload.parts) out.run = r.encode();
  r.copyPath = serverCopy;
  out.hasReport = true;
  out.report = fileReport(name, upload.language, r, upload.mark);
  out.report.reason = ours(out.report.reason);
  out.report.copyError = ours(out.report.copyError);
  out.report.markError = ours(out.report.markError);
  if (!validated(out.report.verdict)) {
    // An office that cannot be started is ours; a document it cannot read
    // or that brought it down is the client's.
    const bool service = r.openFailure == OpenFailure::NoWordProcessor && r.trouble == RunTrouble::None;
    out.status = service ? 503 : 422;
    out.outcome = service ? "failed" : "not_validated";
    out.reason = out.report.reason;
    return out;
  }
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
    // Larger alone than the room for results: told as nothing to download.
    if (store_.keep(id, std::move(copy), std::move(marked))) {
      out.id = id;
      keep = true;
    } else {
      out.copy = out.marked = false;
    }
  }
  out.status = 200;
  out.outcome = verdictName(out.report.verdict);
  std::replace(out.outcome.begin(), out.outcome.end(), ' ', '_');
  return out;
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
  const auto refuse = [&](const Refusal& r) {
    out.status = r.status;
    out.outcome = r.outcome;
    out.reason = r.reason;
    answer();
  };
  const auto badRequest = [&](const std::string& reason) { refuse({400, "bad_request", reason}); };
  const auto languageOf = [](const std::string& v) -> std::optional<Language> {
    if (v == "en") return Language::English;
    if (v == "ru") return Language::Russian;
    return std::nullopt;
  };
  // The query's language, read once; a form's own field may name another.
  const bool queryLanguage = req.has_param("lang");
  if (queryLanguage) {
    const auto l = languageOf(req.get_param_value("lang"));
    if (l) upload.language = *l;
    // The page is shown in English to say so.
    if (!l) return badRequest("lang must be en or ru");
  }
  const std::string header = req.get_header_value("Authorization");
  if (!form && !authorised(header, "")) return refuse(unauthorised());
  if (pool_.queueFull()) {
    out.retryAfter = retryAfter();
    return refuse({503, "busy", "every office is busy and the queue is full; try again later"});
  }

  // A form's token comes before its file: a wrong one is refused before the
  // document is read.
  auto body = readBody(req, reader, options_.maxUpload, [&](const std::map<std::string, std::string>& fields) {
    const auto token = fields.find("token");
    return authorised(header, token == fields.end() ? std::string() : token->second);
  });
  if (!body) {
    switch (body.problem()) {
      case BodyProblem::TooLarge: return refuse(tooLarge(options_.maxUpload));
      case BodyProblem::TooSlow: return refuse({408, "bad_request", "the document took too long to arrive"});
      case BodyProblem::Unauthorised: return refuse(unauthorised());
      case BodyProblem::Ambiguous: return badRequest(body.detail());
      case BodyProblem::None:
      case BodyProblem::Unreadable: break;
    }
    return badRequest("the request's body could not be read whole");
  }
  upload.bytes = std::move(body->bytes);
  upload.name = std::move(body->name);
  current.bytesIn = upload.bytes.size();
  const auto& fields = body->fields;

  // Parameters from the query, or the form's fields.
  const auto param = [&](const char* key) -> std::optional<std::string> {
    if (const auto f = fields.find(key); f != fields.end()) return f->second;
    if (req.has_param(key)) return req.get_param_value(key);
    return std::nullopt;
  };
  if (form && !authorised(header, param("token").value_or(""))) return refuse(unauthorised());
  const auto flag = [&](const char* key, bool* value) {
    const auto v = param(key);
    if (!v) return true;
    if (*v != "0" && *v != "1") return false;
    *value = *v == "1";
    return true;
  };
  if (const auto field = fields.find("lang"); field != fields.end()) {
    const auto l = languageOf(field->second);
    if (!l) return badRequest("lang must be en or ru");
    upload.language = *l;
  }
  if (!flag("comments", &upload.comments)) return badRequest("comments must be 0 or 1");
  if (!flag("mark", &upload.mark)) return badRequest("mark must be 0 or 1");
  if (!flag("copy", &upload.copy)) return badRequest("copy must be 0 or 1");
  if (const auto name = param("filename")) upload.name = *name;
  if (upload.name.size() > 1024) return badRequest("filename is longer than 1024 bytes");
  upload.name = shownName(upload.name);
  if (!body->gotFile || upload.bytes.empty())
    return badRequest(req.is_multipart_form_data() ? "no document: send it in the form field \"file\""
                                                   : "no document: the request's body is empty");
  auto validated = validate(upload);
  if (!validated) {
    switch (validated.problem()) {
      case Refused::NotWord: return refuse({415, "not_word", validated.detail()});
      case Refused::Busy: out.retryAfter = retryAfter(); return refuse({503, "busy", validated.detail()});
      case Refused::Stopping: return refuse({503, "failed", validated.detail()});
      case Refused::None:
      case Refused::Failed: break;
    }
    return refuse({500, "failed", validated.detail()});
  }
  const int retry = out.retryAfter;
  out = validated.take();
  out.retryAfter = retry;
  answer();
}

// The answer in parts: the JSON first, then the copy, the marked proposal
// and the run (for prodex-check --server), each with its type and name.
void Service::answerInParts(const Outcome& out, httplib::Response& res) const {
  // A boundary the parts cannot hold by chance; without random numbers the
  // clock's nanoseconds still make one no document carries.
  const auto random = randomHex(12);
  const std::string boundary =
      "prodex-" + (random ? *random : std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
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
  if (!authorised(req.get_header_value("Authorization"), "")) return answerJson(res, unauthorised());
  const auto kept = store_.read(req.matches[1], req.matches[2]);
  if (!kept) return answerJson(res, {404, "", kept.detail()});
  const std::string& name = kept->name;
  const std::string& bytes = kept->bytes;
  res.set_header("Content-Disposition", disposition(name));
  res.set_content(bytes, wordType(name));
}

void Service::install(Front& http) {
  using httplib::Request;
  using httplib::Response;
  // The front bounds the connections and their time; what it answers
  // itself is counted here.
  http.onRefusal(
      [this](int status) {
        metrics_.count(status == 413 ? "too_large" : status == 503 ? "busy" : "bad_request");
      },
      [this](int status, const std::string& reason) {
        return errorJson(status, status == 413 ? tooLarge(options_.maxUpload).reason : reason) + "\n";
      });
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
    const bool draining = draining_;
    const bool ready = !draining && pool_.ready();
    res.status = ready ? 200 : 503;
    res.set_content(ready ? "ready\n" : draining ? "stopping\n" : "starting offices\n", "text/plain");
  });
  http.Get("/metrics", [this](const Request& req, Response& res) {
    if (!authorised(req.get_header_value("Authorization"), "")) return answerJson(res, unauthorised());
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
