// Running whole validations over in-memory documents.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/validate.h"
#include "tests/support/recording_ui.h"
#include "tests/fixtures/sample_proposal.h"
#include "text/cp1251.h"
#include "word/model/model_word_processor.h"

namespace prodex::test {

// The stage-4 schedule with every check and cross-check doing nothing, so the
// driver's own rules can be tested apart from the section checks.
inline const std::vector<ScheduleEntry>* quietSchedule() {
  static const std::vector<ScheduleEntry> quiet = [] {
    auto s = stageFourSchedule();
    for (auto& e : s) e.check = [](CheckContext&, const TableCall&) { return Reached::Nothing; };
    return s;
  }();
  return &quiet;
}

struct Validation {
  RunState state;
  RunResult result;
  RecordingUi ui;
  ModelWordProcessor wp;
  ModelDocument* doc = nullptr;  // the document as the run left it
  std::string report() const { return cp1251ToUtf8(state.report.text); }
  bool reportHas(const std::string& utf8) const {
    return state.report.text.find(cp(utf8.c_str())) != std::string::npos;
  }
};

inline std::unique_ptr<Validation> validate(const ModelDocument& doc, Language language = Language::English,
                                            const std::vector<ScheduleEntry>* schedule = quietSchedule(),
                                            std::uintmax_t fileSize = 1000, bool reviewComments = true) {
  auto v = std::make_unique<Validation>();
  v->wp.add(doc.path(), doc, fileSize);
  WordSession session;
  session.app = &v->wp;
  v->state.options.language = language;
  v->state.options.reviewComments = reviewComments;
  v->result = validateProposal(v->state, session, v->ui, doc.path(), schedule);
  v->doc = v->wp.lastDocument();
  return v;
}

// The report lines (without the first line, the path) up to the summary.
inline std::vector<std::string> findingLines(const RunState& st) {
  std::vector<std::string> lines;
  std::string text = cp1251ToUtf8(st.report.text);
  const size_t summary = text.find("\r\n-----------");
  text = text.substr(0, summary);
  size_t pos = text.find('\n') + 1;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(pos, end - pos));
    pos = end + 1;
  }
  return lines;
}

}  // namespace prodex::test
