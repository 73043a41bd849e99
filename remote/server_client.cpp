/*
 * Sends a document to a remote validation service over HTTP and returns its answer as a local run
 * would give it. runThroughServer checks the file locally, reads it, and posts it with the run's
 * options as query parameters, retrying while the service says it is busy. partsOf splits the
 * multipart answer into the encoded run and, optionally, the marked document and the report copy.
 * The mark and the copy are then written here under the same rules as a local run's writes, and
 * the service's name for its copy is replaced by ours. readTokenFile supplies the bearer token the
 * request may carry.
 */
#include "remote/server_client.h"

#include <httplib.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <thread>

#include "engine/validate.h"
#include "text/cp1251.h"
#include "word/libreoffice/copy_look.h"
#include "word/libreoffice/document_kind.h"
#include "word/safe_write.h"

namespace prodex {
namespace {

// How often and how long a busy service is asked again.
constexpr int kBusyTries = 20;
// A Retry-After longer than this many seconds is waited for this long only.
constexpr int kLongestWaitSeconds = 30;

// One part of a multipart answer: its Content-Type, its name and its body bytes.
struct Part {
  std::string type, name, bytes;
};

// The parts of a multipart/mixed body, by their Content-Disposition name.
std::optional<std::map<std::string, Part>> partsOf(const std::string& contentType, const std::string& body) {
  // A type that is not multipart/mixed, or has no boundary, refuses the whole body before it is
  // read.
  const size_t b = contentType.find("boundary=");
  if (contentType.rfind("multipart/mixed", 0) != 0 || b == std::string::npos) return std::nullopt;
  std::string boundary = contentType.substr(b + 9);
  if (const size_t semi = boundary.find(';'); semi != std::string::npos) boundary.resize(semi);
  // Surrounding quotes are dropped, so boundary="xyz" gives xyz and the delimiter --xyz.
  if (boundary.size() > 1 && boundary.front() == '"') boundary = boundary.substr(1, boundary.size() - 2);
  const std::string delimiter = "--" + boundary;
  std::map<std::string, Part> parts;
  size_t at = body.find(delimiter);
  while (at != std::string::npos) {
    at += delimiter.size();
    // A delimiter followed by -- closes the body and returns the parts read so far. Anything but
    // CRLF after a delimiter refuses it.
    if (body.compare(at, 2, "--") == 0) return parts;
    if (body.compare(at, 2, "\r\n") != 0) return std::nullopt;
    at += 2;
    const size_t headEnd = body.find("\r\n\r\n", at);
    if (headEnd == std::string::npos) return std::nullopt;
    Part part;
    std::optional<size_t> length;
    // Header lines run up to the blank line. A line with no colon is skipped, and header names are
    // compared in lower case.
    for (size_t line = at; line < headEnd;) {
      const size_t end = std::min(body.find("\r\n", line), headEnd);
      const std::string header = body.substr(line, end - line);
      line = end + 2;
      const size_t colon = header.find(':');
      if (colon == std::string::npos) continue;
      std::string key = header.substr(0, colon);
      std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return std::tolower(c); });
      std::string value = header.substr(colon + 1);
      value.erase(0, value.find_first_not_of(' '));
      if (key == "content-type") part.type = value;
      if (key == "content-length") {
        size_t n = 0;
        if (std::from_chars(value.data(), value.data() + value.size(), n).ec == std::errc()) length = n;
      }
      if (key == "content-disposition") {
        const size_t n = value.find("name=\"");
        // name=" counts only at the start or after a space or semicolon, so filename="..." is not
        // taken as the part's name.
        if (n != std::string::npos && (n == 0 || value[n - 1] == ' ' || value[n - 1] == ';'))
          part.name = value.substr(n + 6, value.find('"', n + 6) - (n + 6));
      }
    }
    const size_t content = headEnd + 4;
    // A Content-Length gives the part's exact size. Without one, the part ends at the CRLF before
    // the next delimiter.
    const size_t next = length ? content + *length : body.find("\r\n" + delimiter, content);
    // A length that runs past the body refuses the answer.
    if (next == std::string::npos || next > body.size()) return std::nullopt;
    part.bytes = body.substr(content, next - content);
    // A later part with the same name replaces an earlier one.
    parts[part.name] = std::move(part);
    at = body.find(delimiter, next);
  }
  // A body that ends without its closing delimiter is refused.
  return std::nullopt;
}

// Percent-encodes each byte except letters, digits and . - _ ~. A space becomes %20 and the byte
// 0xE9 becomes %E9, so a file name in any encoding survives the query.
std::string queryValue(const std::string& text) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '.' || c == '-' ||
        c == '_' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

// The reason in an answer's {"error":{"reason":...}}, without a JSON
// library's worth of parsing: the service writes it in one known shape.
std::string reasonIn(const std::string& body) {
  const std::string key = "\"reason\":\"";
  const size_t at = body.find(key);
  if (at == std::string::npos) return {};
  std::string reason;
  // Reads up to the next unescaped quote. A backslash keeps the character after it as written, so
  // \" gives " and \n gives n.
  for (size_t i = at + key.size(); i < body.size() && body[i] != '"'; ++i) {
    if (body[i] == '\\' && i + 1 < body.size()) ++i;
    reason += body[i];
  }
  return reason;
}

// A run the service could not make. The report names the file, and the reason goes both as the
// opening failure and as the run's trouble.
RunResult failed(const std::string& path, std::string why) {
  RunResult r;
  r.reportText = utf8ToCp1251(path) + "\n";
  r.openFailure = OpenFailure::CannotOpen;
  r.openDetail = why;
  r.trouble = RunTrouble::Failed;
  r.troubleDetail = std::move(why);
  return r;
}

// Refuses a target that cannot be written before writing the bytes whole; keep and expect go to
// both steps as given.
WriteResult writeHere(const std::string& target, const std::string& bytes, FileId keep, const FileState& expect) {
  if (WriteResult w = checkWritable(target, Replace::RegularFile, keep); !w.ok()) return w;
  return writeFileWhole(
      target, Replace::RegularFile, [&](int fd) { return writeAll(fd, bytes); }, keep, expect);
}

}  // namespace

// Only the first line counts; trailing carriage returns and spaces are trimmed, leading ones kept.
TokenResult readTokenFile(const std::string& file) {
  std::ifstream in(file);
  std::string token;
  if (!in) return TokenResult::failure(TokenProblem::Unreadable, "it cannot be read");
  std::getline(in, token);
  while (!token.empty() && (token.back() == '\r' || token.back() == ' ')) token.pop_back();
  if (token.empty()) return TokenResult::failure(TokenProblem::Empty, "its first line holds no token");
  return token;
}

RunResult runThroughServer(const ServerAccess& server, const RunOptions& options, const std::string& path) {
  // The folders this run may write into, as they are now: as a local run.
  keepFolderOf(path);
  // The copy folder is given as a file named copy inside it: both /out and /out/ give /out/copy.
  if (!options.copyFolder.empty())
    keepFolderOf(options.copyFolder + (options.copyFolder.back() == '/' ? "copy" : "/copy"));
  // A file not taken as a Word document ends here as a local opening failure, with no trouble set
  // and no request sent.
  if (const office::WordFileResult kind = office::lookAtWordFile(path); !kind) {
    RunResult r;
    r.reportText = utf8ToCp1251(path) + "\n";
    r.openFailure = OpenFailure::CannotOpen;
    r.openDetail = kind.detail();
    return r;
  }
  // The state is taken before reading. If hash or size differ afterwards, known is cleared and the
  // mark is not written.
  FileState loaded = fileStateOf(path);
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!in.good() && !in.eof()) return failed(path, "it cannot be read");
  // Changed while it was read: the mark is not put into it.
  if (hashOfBytes(bytes) != loaded.hash || static_cast<off_t>(bytes.size()) != loaded.size) loaded.known = false;

  // http://host:port and the path before /v1, when there is one.
  const size_t hostStart = server.url.find("://");
  // For an address whose path is /api/, the prefix becomes /api and the target starts
  // /api/v1/validate. With no path after the host, the whole address is the origin and the target
  // starts /v1.
  const size_t pathStart = server.url.find('/', hostStart == std::string::npos ? 0 : hostStart + 3);
  const std::string origin = pathStart == std::string::npos ? server.url : server.url.substr(0, pathStart);
  std::string prefix = pathStart == std::string::npos ? "" : server.url.substr(pathStart);
  while (!prefix.empty() && prefix.back() == '/') prefix.pop_back();
  const std::string name = path.substr(path.find_last_of('/') == std::string::npos ? 0 : path.find_last_of('/') + 1);
  const std::string target = prefix + "/v1/validate?lang=" + (options.language == Language::Russian ? "ru" : "en") +
                             "&comments=" + (options.reviewComments ? "1" : "0") +
                             "&mark=" + (options.markFile ? "1" : "0") + "&copy=1&filename=" + queryValue(name);
  httplib::Headers headers = {{"Accept", "multipart/mixed"}};
  if (!server.token.empty()) headers.emplace("Authorization", "Bearer " + server.token);

  httplib::Client client(origin);
  if (!client.is_valid()) return failed(path, "the service's address " + server.url + " is not one that can be used");
  client.set_connection_timeout(10, 0);
  // The answer may take up to ten minutes to arrive; connecting gets ten seconds and sending one
  // minute.
  client.set_read_timeout(600, 0);
  client.set_write_timeout(60, 0);
  httplib::Result answer{nullptr, httplib::Error::Unknown, httplib::Headers{}};
  for (int attempt = 1;; ++attempt) {
    answer = client.Post(target, headers, bytes, "application/octet-stream");
    if (!answer)
      return failed(path,
                    "the service at " + server.url + " could not be reached: " + httplib::to_string(answer.error()));
    // Only a 503 that carries Retry-After is tried again, with at most twenty posts in all. The
    // last such answer falls through to the parsing below.
    if (answer->status != 503 || !answer->has_header("Retry-After") || attempt >= kBusyTries) break;
    int wait = 1;
    const std::string after = answer->get_header_value("Retry-After");
    // A value that is not a plain number, such as a date, leaves wait at 1, and 120 is clamped to
    // 30.
    std::from_chars(after.data(), after.data() + after.size(), wait);
    std::this_thread::sleep_for(std::chrono::seconds(std::clamp(wait, 1, kLongestWaitSeconds)));
  }
  const auto parts = partsOf(answer->get_header_value("Content-Type"), answer->body);
  // The default iterator is never compared, since !parts is tested first below.
  const auto run = parts ? parts->find("run") : decltype(parts->end()){};
  if (!parts || run == parts->end()) {
    const std::string reason = reasonIn(answer->body);
    // A file the service would not take as a Word document is told as a local run tells it.
    if (answer->status == 415 && !reason.empty()) {
      RunResult r;
      r.reportText = utf8ToCp1251(path) + "\n";
      r.openFailure = OpenFailure::CannotOpen;
      r.openDetail = reason;
      return r;
    }
    return failed(path, "the service answered " + std::to_string(answer->status) +
                            (reason.empty() ? std::string(" without a result") : ": " + reason));
  }
  std::optional<RunResult> decoded = RunResult::decode(run->second.bytes);
  if (!decoded) return failed(path, "the service's answer could not be read");
  RunResult r = std::move(*decoded);
  // The report names the file as the user named it, as a local run does.
  r.reportText = utf8ToCp1251(path) + r.reportText.substr(std::min(r.reportText.size(), r.reportText.find('\n')));
  // Only a checked run without trouble goes on to the writes below.
  if (r.outcome != RunOutcome::Checked || r.trouble != RunTrouble::None) return r;

  // The mark first, as a local run saves it before its copy: only into the
  // file that was sent, unchanged since.
  if (r.markDue && options.markFile) {
    const auto marked = parts->find("marked");
    if (!r.markSaved) {
      // The service could not mark it: its reason stands.
    } else if (marked == parts->end()) {
      // The service says it marked the file but sent no marked bytes.
      r.markSaved = false;
      r.markWrite = WriteResult::failure(WriteProblem::Other, "the service did not send the marked proposal");
    } else if (WriteResult w = checkFolderOf(path); !w.ok()) {
      r.markSaved = false;
      r.markWrite = w;
    } else if (!loaded.known) {
      r.markSaved = false;
      r.markWrite = WriteResult::failure(WriteProblem::Changed, "it was being changed while it was being checked");
    } else {
      // The file state read before sending is passed as what the target is expected to be.
      r.markWrite = writeHere(path, marked->second.bytes, {}, loaded);
      r.markSaved = r.markWrite.ok();
    }
  } else {
    // No mark was due, or the user asked for none, so nothing counts as saved whatever the service
    // says.
    r.markSaved = false;
  }
  // The copy path is worked out here from the verdict and the local copy folder, not taken from
  // the service.
  r.copyPath = copyPathFor(path, copySuffix(r.verdict()), options.copyFolder);
  // The service ran on a file of its own, "proposal" with the extension of
  // its kind, and its message names that file's copy: it names ours here.
  const std::string ours = utf8ToCp1251(r.copyPath.substr(r.copyPath.find_last_of('/') + 1));
  // Only the first extension whose copy name appears is replaced, and only at its first occurrence
  // in the message.
  for (const char* extension : {".docx", ".rtf", ".doc"}) {
    const std::string theirs = copyPathFor(std::string("proposal") + extension, copySuffix(r.verdict()));
    if (const size_t at = r.message.find(theirs); at != std::string::npos) {
      r.message.replace(at, theirs.size(), ours);
      break;
    }
  }
  if (const auto copy = parts->find("copy"); copy != parts->end()) {
    // The same rule as a local run's copy: only an earlier copy of ours is
    // replaced, never a file given to validate nor one a person made.
    FileState there;
    // there receives the target's state as the check saw it, and the write then expects that
    // state.
    r.copyWrite = mayReplaceWithCopy(r.copyPath, options.namedFiles, office::lookAtCopyBytes, there);
    // fileIdOf(path), the document given to validate, goes as keep.
    if (r.copyWrite.ok()) r.copyWrite = writeHere(r.copyPath, copy->second.bytes, fileIdOf(path), there);
    r.copySaved = r.copyWrite.ok();
  } else if (r.copySaved || r.copyWrite.ok()) {
    r.copySaved = false;
    r.copyWrite = WriteResult::failure(WriteProblem::Other, "the service did not send the copy");
  }
  return r;
}

}  // namespace prodex
