#include "cli/cli.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <map>
#include <cstdio>
#include <optional>
#include <ostream>
#include <sstream>

#include "catalogues/messages.h"
#include "cli/json_text.h"
#include "engine/user_interface.h"
#include "engine/validate.h"
#include "inoffice/run_proposal.h"
#include "text/cp1251.h"
#include "word/libreoffice/office.h"

#ifdef PRODEX_HAVE_EMBEDDED
#include "embedded/embedded_documents.h"
#endif

namespace prodex {
namespace {

// The run's dialogs have no one to answer them here: their texts are kept
// and the tool decides what to print.
class CollectingUi : public UserInterface {
 public:
  // On a terminal, the run's progress is shown on one line that each step
  // rewrites, as the window's bar moves; it is cleared at the end.
  CollectingUi(std::ostream* terminal, std::string line) : terminal_(terminal), line_(std::move(line)) {
    show("");
  }
  ~CollectingUi() override {
    if (terminal_) *terminal_ << "\n" << std::flush;
  }
  void showStatus(const std::string&) override {}
  void stepProgress() override {
    steps_ = std::min(steps_ + 1, 90);
    show(" " + std::to_string(steps_ * 100 / 90) + "%");
  }
  void resetProgress() override {
    if (steps_ > 0) show(" done");
    steps_ = 0;
  }
  void redrawMainWindow() override {}
  void showInstructions() override {}
  void showMessage(const std::string& text) override { messages.push_back(text); }
  void showErrorBox(const std::string& text) override { errors.push_back(text); }
  void setBusy(bool) override {}
  std::vector<std::string> messages, errors;

 private:
  void show(const std::string& tail) {
    if (terminal_) *terminal_ << "\r\033[K" << line_ << tail << std::flush;
  }
  std::ostream* terminal_;
  std::string line_;
  int steps_ = 0;
};

const char* severityName(Severity s) {
  switch (s) {
    case Severity::Error: return "error";
    case Severity::Warning: return "warning";
    case Severity::Bare: return "note";
  }
  return "note";
}

struct FileResult {
  double seconds = 0;
  std::string path;
  std::string copyPath;
  std::string failure;  // UTF-8, one line; "" when validated
  const RunState* state = nullptr;
  const RunResult* run = nullptr;
  bool validated = false;
};

// Whether the validation mark was written into the file itself.
const char* markName(const RunResult& r) {
  if (!r.markDue) return "not due";
  return r.markSaved ? "saved" : "not saved";
}

// A number as JSON writes it, the same under every locale; null when there
// is none.
std::string jsonNumber(const std::optional<double>& v) {
  if (!v || !std::isfinite(*v)) return "null";
  char buffer[32];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, *v).ptr;
  return std::string(buffer, end);
}

const char* categoryKey(PersonnelCategory c) {
  switch (c) {
    case PersonnelCategory::CategoryI: return "category-i";
    case PersonnelCategory::CategoryII: return "category-ii";
    case PersonnelCategory::Supporting: return "supporting";
    case PersonnelCategory::None: break;
  }
  return "";
}

// Where a finding points, as members after its text: every member always
// there, 0, "" or null where not known.
std::string jsonPlace(const Finding& f) {
  const auto text = [](std::string_view cp1251) { return jsonString(cp1251ToUtf8(cp1251)); };
  std::ostringstream o;
  o << ",\"rule\":" << jsonString(f.rule) << ",\"section_number\":" << jsonString(f.sectionNumber)
    << ",\"section_title\":" << text(f.sectionTitle) << ",\"section_title_en\":" << text(f.sectionTitleEnglish)
    << ",\"table\":" << f.table << ",\"caption\":" << text(f.caption) << ",\"institution\":" << f.institution
    << ",\"institution_name\":" << text(f.institutionName) << ",\"category\":\"" << categoryKey(f.category)
    << "\",\"occurrence\":" << f.occurrence << ",\"row\":" << f.row << ",\"column\":" << f.column
    << ",\"cell_text\":" << text(f.cellText) << ",\"page\":" << f.page << ",\"line\":" << f.line
    << ",\"expected\":" << jsonNumber(f.expected) << ",\"found\":" << jsonNumber(f.found);
  return o.str();
}

std::string jsonOf(const FileResult& r) {
  std::ostringstream o;
  o << "{" << jsonPathMembers("path", r.path) << ",\"seconds\":" << r.seconds;
  if (!r.validated || !r.run) {
    o << ",\"verdict\":\"not validated\",\"error\":" << jsonString(r.failure) << "}";
    return o.str();
  }
  const RunState& st = *r.state;
  o << "," << jsonPathMembers("copy", r.copyPath) << ",\"errors\":" << st.errorCount << ",\"warnings\":" << st.warningCount
    << ",\"verdict\":\"" << (st.errorCount == 0 ? "ready" : "not ready") << "\",\"findings\":[";
  for (size_t i = 0; i < st.findings.size(); ++i) {
    const Finding& f = st.findings[i];
    o << (i ? "," : "") << "{\"severity\":\"" << severityName(f.severity) << "\",\"entry\":" << number(f.entry)
      << ",\"section\":" << number(f.section) << ",\"text\":" << jsonString(cp1251ToUtf8(f.text)) << jsonPlace(f)
      << "}";
  }
  o << "]";
  const RunResult& run = *r.run;
  o << ",\"copy_saved\":" << (run.copySaved ? "true" : "false");
  if (!run.copySaved) o << ",\"copy_error\":" << jsonString(run.copyWrite.detail);
  o << ",\"mark\":\"" << markName(run) << "\"";
  if (run.markDue && !run.markSaved) o << ",\"mark_error\":" << jsonString(run.markWrite.detail);
  if (!r.failure.empty()) o << ",\"error\":" << jsonString(r.failure);
  o << "}";
  return o.str();
}

std::string oneLineOf(const std::string& utf8) {
  std::string s;
  for (char c : utf8) {
    if (c == '\r' || c == '\n') {
      if (!s.empty() && s.back() != ' ') s += ' ';
    } else {
      s += c;
    }
  }
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

#ifdef PRODEX_HAVE_EMBEDDED
// The name a document gets inside a folder given as its path.
std::string ownFileName(EmbeddedDocument which, int language) {
  if (which == EmbeddedDocument::Template) return language == 0 ? "PP_Form_ENG.doc" : "PP_Form_RUS.doc";
  return embeddedFileName(which, language);
}

int writeEmbedded(EmbeddedDocument which, int language, std::string path, bool force, CliStreams& io) {
  if (path.empty()) path = ownFileName(which, language);
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) {
    if (path.back() != '/') path += '/';
    path += ownFileName(which, language);
  }
  std::string why;
  if (!writeEmbeddedDocument(which, language, path, force, &why)) {
    io.err << "prodex-check: " << path << ": " << oneLineOf(why);
    if (!force && why.find("exists") != std::string::npos) io.err << " (--force replaces it)";
    io.err << "\n";
    return kExitNotChecked;
  }
  io.out << path << "\n";
  return kExitClean;
}

bool languageOf(const std::string& s, int* language) {
  if (s == "en") *language = 0;
  else if (s == "ru") *language = 1;
  else return false;
  return true;
}
#endif

int usageError(std::ostream& err, const std::string& what) {
  err << "prodex-check: " << what << "\n" << usageText();
  return kExitUsage;
}

}  // namespace

std::string usageText() {
  std::string text =
      "usage: prodex-check [--lang en|ru] [--json] [--no-comments] FILE...\n"
      "  Validates each proposal, writes the marked copy beside it and prints the report.\n"
      "  The copy has a review comment at each finding, unless --no-comments.\n"
      "  Exit status: 0 no errors, 1 errors found, 2 a file could not be validated,\n"
      "  3 validated but its copy or its validation mark could not be written, 64 usage.\n";
#ifdef PRODEX_HAVE_EMBEDDED
  text +=
      "       prodex-check [--force] --write-template en|ru PATH\n"
      "       prodex-check [--force] --write-guide preparation|formatting en|ru [PATH]\n"
      "  Writes a blank form or a guide; an existing file is replaced only with --force.\n";
#endif
  return text;
}

int runCheck(const std::vector<std::string>& args, CliStreams io,
             const std::function<std::unique_ptr<OfficeWordProcessor>()>& office) {
  int language = 0;
  bool json = false;
  bool stats = false;  // calls into the office and time, for measuring
  bool force = false;  // an existing file may be replaced by a form or a guide
  bool comments = true;
  std::vector<std::string> files;
  std::function<int()> writeDocument;
  bool optionsDone = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (optionsDone || a.empty() || a[0] != '-' || a == "-") {
      files.push_back(a);
    } else if (a == "--") {
      optionsDone = true;
    } else if (a == "--help" || a == "-h") {
      io.out << usageText();
      return kExitClean;
    } else if (a == "--json") {
      json = true;
    } else if (a == "--stats") {
      stats = true;
    } else if (a == "--force") {
      force = true;
    } else if (a == "--no-comments") {
      comments = false;
    } else if (a == "--lang" || a.rfind("--lang=", 0) == 0) {
      std::string value;
      if (a == "--lang") {
        if (i + 1 >= args.size()) return usageError(io.err, "--lang needs en or ru");
        value = args[++i];
      } else {
        value = a.substr(7);
      }
      if (value == "en") language = 0;
      else if (value == "ru") language = 1;
      else return usageError(io.err, "--lang needs en or ru, not '" + value + "'");
#ifdef PRODEX_HAVE_EMBEDDED
    } else if (a == "--write-template") {
      int lang = 0;
      if (i + 2 >= args.size() || !languageOf(args[i + 1], &lang))
        return usageError(io.err, "--write-template needs en|ru and a path");
      if (writeDocument) return usageError(io.err, "one document at a time");
      const std::string target = args[i + 2];
      writeDocument = [=, &force, &io] { return writeEmbedded(EmbeddedDocument::Template, lang, target, force, io); };
      i += 2;
    } else if (a == "--write-guide") {
      int lang = 0;
      if (i + 2 >= args.size() || (args[i + 1] != "preparation" && args[i + 1] != "formatting") ||
          !languageOf(args[i + 2], &lang))
        return usageError(io.err, "--write-guide needs preparation|formatting and en|ru");
      if (writeDocument) return usageError(io.err, "one document at a time");
      const auto which = args[i + 1] == "preparation" ? EmbeddedDocument::Preparation : EmbeddedDocument::Formatting;
      std::string target;
      if (i + 3 < args.size() && (args[i + 3].empty() || args[i + 3][0] != '-')) target = args[i + 3];
      writeDocument = [=, &force, &io] { return writeEmbedded(which, lang, target, force, io); };
      i += target.empty() ? 2 : 3;
#endif
    } else {
      return usageError(io.err, "unknown option " + a);
    }
  }
  if (writeDocument) {
    if (!files.empty()) return usageError(io.err, "a form or a guide is written alone, without files to validate");
    return writeDocument();
  }
  if (files.empty()) return usageError(io.err, "no file given");

  const auto started = std::chrono::steady_clock::now();
  std::unique_ptr<OfficeWordProcessor> wp;
  int status = kExitClean;
  // The status of the most serious trouble wins.
  auto worse = [](int a, int b) {
    auto rank = [](int s) { return s == kExitNotChecked ? 3 : s == kExitNotWritten ? 2 : s == kExitErrors ? 1 : 0; };
    return rank(b) > rank(a) ? b : a;
  };
  // Copies written by this call, by name: a later file whose copy would
  // take one of these names is refused rather than replacing it.
  std::map<std::string, std::string> copiesWritten;
  auto copyKey = [](const std::string& p) {
    std::error_code ec;
    const auto abs = std::filesystem::absolute(p, ec);
    return ec ? p : abs.lexically_normal().string();
  };
  for (size_t n = 0; n < files.size(); ++n) {
    const std::string& path = files[n];
    const auto fileStarted = std::chrono::steady_clock::now();
    RunState st;
    FileResult fr;
    fr.path = path;
    fr.state = &st;
    RunResult r;
    fr.run = &r;
    std::string clash;
    for (const char* suffix : {"_error.doc", "_warns.doc", "_ready.doc"}) {
      const auto earlier = copiesWritten.find(copyKey(copyPathFor(path, suffix)));
      if (earlier != copiesWritten.end()) {
        clash = "not validated: its copy would replace " + earlier->second + ", the copy made from an earlier file of this call; validate it on its own";
        break;
      }
    }
    if (!clash.empty()) {
      fr.failure = clash;
      if (json) io.out << jsonOf(fr) << "\n";
      io.err << "prodex-check: " << path << ": " << clash << "\n";
      io.out.flush();
      status = worse(status, kExitNotChecked);
      continue;
    }
    if (!wp) wp = office();
    {
      st.language = language;
      st.reviewComments = comments;
      CollectingUi ui(io.progress ? &io.err : nullptr,
                      "prodex-check: [" + std::to_string(n + 1) + "/" + std::to_string(files.size()) + "] " + path);
      WordSession session;
      session.app = wp.get();
      r = runProposal(st, session, ui, path);
      if (r.outcome == RunOutcome::NotOpened) {
        fr.failure = !session.failureDetail.empty() ? session.failureDetail : "cannot be opened";
      } else if (r.outcome == RunOutcome::NotProposal) {
        fr.failure = oneLineOf(cp1251ToUtf8(messageText(language, Entry::NotBasedOnForm)));
      }
      const std::string trouble = wp->documentTrouble();
      if (!trouble.empty()) fr.failure = trouble;
    }
    fr.validated = r.outcome == RunOutcome::Checked && wp->documentTrouble().empty();
    fr.copyPath = r.copyPath;
    fr.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - fileStarted).count();
    int fileStatus = kExitClean;
    std::string markTrouble;
    if (!fr.validated) {
      fileStatus = kExitNotChecked;
    } else {
      if (r.copySaved) copiesWritten[copyKey(r.copyPath)] = r.copyPath;
      if (!r.copySaved) fr.failure = "the copy could not be saved as " + r.copyPath + ": " + r.copyWrite.detail;
      if (r.markDue && !r.markSaved)
        markTrouble = "the validation mark could not be saved: " + r.markWrite.detail + "; your file is unchanged";
      fileStatus = !r.copySaved || !markTrouble.empty() ? kExitNotWritten : st.errorCount > 0 ? kExitErrors : kExitClean;
    }
    if (json) {
      io.out << jsonOf(fr) << "\n";
    } else if (fr.validated) {
      io.out << cp1251ToUtf8(st.reportText + "\n");
    }
    if (!fr.failure.empty()) io.err << "prodex-check: " << path << ": " << oneLineOf(fr.failure) << "\n";
    if (!markTrouble.empty()) io.err << "prodex-check: " << path << ": " << oneLineOf(markTrouble) << "\n";
    io.out.flush();
    status = worse(status, fileStatus);
  }
  if (stats && wp) {
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    io.err << "prodex-check: " << files.size() << " file(s), " << wp->remoteCalls() << " office calls, "
           << wp->inOfficeCalls() << " calls inside the office, " << seconds << " s\n";
  }
  return status;
}

}  // namespace prodex
