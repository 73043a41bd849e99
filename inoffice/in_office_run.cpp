/*
 * Runs one validation on a word processor, records what it shows the user, and turns the result
 * into bytes and back so it can cross between two processes. runValidation drives validateProposal
 * with a RecordingUi. That UI forwards events live until one waits for the user, and keeps the
 * rest. encodeRun writes the run with Writer and decodeRun reads it with Reader, field for field
 * in one fixed order, so a field added to one must be added at the same place in the other.
 * applyRun and replayEvent then put a decoded run into the local state and user interface as if it
 * had run here.
 */
#include "inoffice/in_office_run.h"

#include <bit>
#include <cstdint>
#include <initializer_list>
#include <optional>

#include "engine/user_interface.h"

namespace prodex::office {

namespace {

// Appends fixed-width fields to out. Every number takes eight bytes, least significant first. Text
// is its length as such a number followed by its raw bytes, so "ab" takes ten bytes.
class Writer {
 public:
  void number(std::int64_t v) {
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>((static_cast<std::uint64_t>(v) >> (8 * i)) & 0xFF));
  }
  void text(const std::string& s) {
    number(static_cast<std::int64_t>(s.size()));
    out += s;
  }
  // A flag, then the value's bits when there is one.
  void optionalReal(const std::optional<double>& v) {
    // The flag is a whole eight-byte number, 0 or 1, which the reader's flag() checks as such.
    number(v ? 1 : 0);
    // The double's exact bits travel as an integer, so the value comes back bit for bit, with no
    // decimal rounding.
    if (v) number(std::bit_cast<std::int64_t>(*v));
  }
  std::string out;
};

// Reads the Writer's fields from a view it does not own, so the bytes must outlive it. Once any
// read fails, ok_ stays false and done() refuses the input.
class Reader {
 public:
  explicit Reader(std::string_view in) : in_(in) {}
  bool number(std::int64_t* v) {
    // Fewer than eight bytes left fails instead of reading past the end; pos_ never exceeds the
    // size, so the subtraction cannot wrap.
    if (in_.size() - pos_ < 8) return fail();
    std::uint64_t u = 0;
    // Reassembles little-endian: byte i goes to bits 8i to 8i+7, so 01 00 00 00 00 00 00 00 reads
    // as 1.
    for (int i = 0; i < 8; ++i) u |= static_cast<std::uint64_t>(static_cast<unsigned char>(in_[pos_ + i])) << (8 * i);
    pos_ += 8;
    *v = static_cast<std::int64_t>(u);
    return true;
  }
  // Accepts only values within low..high inclusive, which keeps every enum and count the decoder
  // casts within the range it names.
  bool small(int* v, int low, int high) {
    std::int64_t n = 0;
    if (!number(&n) || n < low || n > high) return fail();
    *v = static_cast<int>(n);
    return true;
  }
  bool flag(bool* v) {
    int n = 0;
    if (!small(&n, 0, 1)) return false;
    *v = n == 1;
    return true;
  }
  bool text(std::string* s) {
    std::int64_t n = 0;
    // A negative length, or one longer than the bytes left, fails, so a corrupt length cannot make
    // substr reach past the end.
    if (!number(&n) || n < 0 || static_cast<std::uint64_t>(n) > in_.size() - pos_) return fail();
    s->assign(in_.substr(pos_, static_cast<size_t>(n)));
    pos_ += static_cast<size_t>(n);
    return true;
  }
  bool optionalReal(std::optional<double>* v) {
    bool present = false;
    if (!flag(&present)) return false;
    // Cleared first so an absent value leaves no earlier one behind.
    v->reset();
    if (!present) return true;
    std::int64_t bits = 0;
    if (!number(&bits)) return false;
    *v = std::bit_cast<double>(bits);
    return true;
  }
  // True only when no read failed and every byte was used, so trailing bytes refuse the whole
  // answer.
  bool done() const { return ok_ && pos_ == in_.size(); }

 private:
  bool fail() {
    ok_ = false;
    return false;
  }
  std::string_view in_;
  size_t pos_ = 0;
  bool ok_ = true;
};

// Written first and compared whole by decodeRun, so an answer in any other layout is refused
// before any field is read.
constexpr std::int64_t kFormat = 0x50524458'00000005;  // "PRDX", version 5: findings with their places and bases

// Keeps what a run shows, in order.
class RecordingUi : public UserInterface {
 public:
  // Each call of the interface becomes one event of the matching kind, with text only where the
  // call carries one.
  void showStatus(const std::string& text) override { add(UiEvent::Status, text); }
  void stepProgress() override { add(UiEvent::Step); }
  void resetProgress() override { add(UiEvent::Reset); }
  void redrawMainWindow() override { add(UiEvent::Redraw); }
  void showInstructions() override { add(UiEvent::Instructions); }
  void showMessage(const std::string& text) override { add(UiEvent::Message, text); }
  void showErrorBox(const std::string& text) override { add(UiEvent::ErrorBox, text); }
  void setBusy(bool busy) override { add(busy ? UiEvent::Busy : UiEvent::Idle); }
  std::vector<UiEvent> events;
  std::function<void(const UiEvent&)> forward;

 private:
  // A message or the instructions wait for the user: shown while the
  // office holds the document, they would run into its time limit. From the
  // first of them on, events are kept and shown after the call, in order.
  void add(UiEvent::Kind kind, const std::string& text = {}) {
    // Once cleared, forward stays null for the rest of the run. Every later event is then kept,
    // and the list replays them in order after the call.
    if (kind == UiEvent::Message || kind == UiEvent::ErrorBox || kind == UiEvent::Instructions) forward = nullptr;
    if (forward)
      forward(UiEvent{kind, text});
    else
      events.push_back(UiEvent{kind, text});
  }
};

// Caps counts and indices from the wire. A larger count is refused, and a count the bytes cannot
// back fails at the first missing field.
constexpr int kMaxCount = 1 << 30;

}  // namespace

// Calls on ui the one method each kind stands for, the inverse of RecordingUi's mapping.
void replayEvent(const UiEvent& e, UserInterface& ui) {
  switch (e.kind) {
    case UiEvent::Status: ui.showStatus(e.text); break;
    case UiEvent::Step: ui.stepProgress(); break;
    case UiEvent::Reset: ui.resetProgress(); break;
    case UiEvent::Redraw: ui.redrawMainWindow(); break;
    case UiEvent::Instructions: ui.showInstructions(); break;
    case UiEvent::Message: ui.showMessage(e.text); break;
    case UiEvent::ErrorBox: ui.showErrorBox(e.text); break;
    case UiEvent::Busy: ui.setBusy(true); break;
    case UiEvent::Idle: ui.setBusy(false); break;
  }
}

// Builds fresh run state and a session over wordProcessor, validates, then moves out the report,
// findings, counts and recorded events. forward, when given, receives events live.
InOfficeRun runValidation(WordProcessor& wordProcessor, const std::string& path, Language language, bool comments,
                          const std::string& copyFolder, bool mark,
                          const std::function<void(const UiEvent&)>& forward) {
  RunState st;
  st.options.language = language;
  st.options.reviewComments = comments;
  st.options.copyFolder = copyFolder;
  st.options.markFile = mark;
  RecordingUi ui;
  ui.forward = forward;
  WordSession session;
  session.app = &wordProcessor;
  InOfficeRun run;
  try {
    run.result = validateProposal(st, session, ui, path);
  } catch (...) {
    // The office keeps running: leave no document open in it.
    if (session.doc) wordProcessor.closeDocument(std::move(session.doc));
    // The exception goes on to the caller once the document is closed; no partial run is returned.
    throw;
  }
  run.failure = session.failure;
  run.failureDetail = session.failureDetail;
  run.reportText = std::move(st.report.text);
  run.formLanguage = st.formLanguage;
  run.shown = std::move(ui.events);
  run.errorCount = st.report.errorCount;
  run.warningCount = st.report.warningCount;
  run.findings = std::move(st.report.findings);
  return run;
}

// Copies the report, counts, findings and opening failure into the given state and session, then
// replays the recorded events on ui in the order they were shown.
void applyRun(const InOfficeRun& run, RunState& state, WordSession& session, UserInterface& ui) {
  state.report.text = run.reportText;
  state.formLanguage = run.formLanguage;
  state.report.errorCount = run.errorCount;
  state.report.warningCount = run.warningCount;
  state.report.findings = run.findings;
  session.failure = run.failure;
  session.failureDetail = run.failureDetail;
  for (const UiEvent& e : run.shown) replayEvent(e, ui);
}

std::string encodeRun(const InOfficeRun& run) {
  Writer w;
  // The format tag leads, followed by the run result, opening failure, report, counts, findings,
  // events and the call count; decodeRun reads them in exactly this order.
  w.number(kFormat);
  w.number(static_cast<int>(run.result.outcome));
  w.text(run.result.copyPath);
  w.number(run.result.copySaved ? 1 : 0);
  w.number(static_cast<int>(run.result.copyWrite.problem));
  w.text(run.result.copyWrite.detail);
  w.number(run.result.markDue ? 1 : 0);
  w.number(run.result.markSaved ? 1 : 0);
  w.number(static_cast<int>(run.result.markWrite.problem));
  w.text(run.result.markWrite.detail);
  w.text(run.result.message);
  w.number(static_cast<int>(run.failure));
  w.text(run.failureDetail);
  w.text(run.reportText);
  // The language goes as its index; decodeRun accepts only 0 and 1 and maps 1 to Russian.
  w.number(static_cast<int>(languageIndex(run.formLanguage)));
  w.number(run.errorCount);
  w.number(run.warningCount);
  w.number(static_cast<std::int64_t>(run.findings.size()));
  for (const Finding& f : run.findings) {
    w.number(static_cast<int>(f.severity));
    w.number(number(f.entry));
    w.number(number(f.section));
    w.text(f.text);
    // Integer and text fields are written through lists, so the decoder's lists, in the same
    // order, can be compared with these line by line.
    for (const int v :
         {f.table, f.row, f.column, f.page, f.line, f.institution, static_cast<int>(f.category), f.occurrence})
      w.number(v);
    for (const std::string* t : {&f.cellText, &f.rule, &f.sectionNumber, &f.sectionTitle, &f.sectionTitleEnglish,
                                 &f.institutionName, &f.caption, &f.basis})
      w.text(*t);
    w.optionalReal(f.expected);
    w.optionalReal(f.found);
  }
  w.number(static_cast<std::int64_t>(run.shown.size()));
  for (const UiEvent& e : run.shown) {
    w.number(e.kind);
    w.text(e.text);
  }
  w.number(run.officeCalls);
  return std::move(w.out);
}

std::optional<InOfficeRun> decodeRun(std::string_view bytes) {
  Reader r(bytes);
  InOfficeRun run;
  std::int64_t format = 0;
  int outcome = 0, failure = 0, count = 0, copyProblem = 0, markProblem = 0, formLanguage = 0;
  constexpr int kLastProblem = static_cast<int>(WriteResult::Problem::Other);
  // A wrong or missing tag returns nothing at once.
  if (!r.number(&format) || format != kFormat) return std::nullopt;
  // Each enum field is range-checked before its cast below, so no out-of-range integer becomes an
  // enum value.
  if (!r.small(&outcome, static_cast<int>(RunOutcome::NotOpened), static_cast<int>(RunOutcome::Checked)) ||
      !r.text(&run.result.copyPath) || !r.flag(&run.result.copySaved) || !r.small(&copyProblem, 0, kLastProblem) ||
      !r.text(&run.result.copyWrite.detail) || !r.flag(&run.result.markDue) || !r.flag(&run.result.markSaved) ||
      !r.small(&markProblem, 0, kLastProblem) || !r.text(&run.result.markWrite.detail) ||
      !r.text(&run.result.message) ||
      !r.small(&failure, static_cast<int>(OpenFailure::None), static_cast<int>(OpenFailure::CannotOpen)) ||
      !r.text(&run.failureDetail) || !r.text(&run.reportText) || !r.small(&formLanguage, 0, 1) ||
      !r.small(&run.errorCount, 0, kMaxCount) || !r.small(&run.warningCount, 0, kMaxCount) ||
      !r.small(&count, 0, kMaxCount))
    return std::nullopt;
  run.result.outcome = static_cast<RunOutcome>(outcome);
  run.result.copyWrite.problem = static_cast<WriteResult::Problem>(copyProblem);
  run.result.markWrite.problem = static_cast<WriteResult::Problem>(markProblem);
  run.failure = static_cast<OpenFailure>(failure);
  run.formLanguage = formLanguage == 1 ? Language::Russian : Language::English;
  // Each finding needs all its fields. The first short or out-of-range field refuses the whole
  // answer.
  for (int i = 0; i < count; ++i) {
    Finding f;
    int severity = 0, entry = 0, section = 0, category = 0;
    if (!r.small(&severity, static_cast<int>(Severity::Error), static_cast<int>(Severity::Bare)) ||
        !r.small(&entry, 0, kMaxCount) || !r.small(&section, 0, kMaxCount) || !r.text(&f.text))
      return std::nullopt;
    // What the office told of a line may be negative when it did not know.
    for (int* v : {&f.table, &f.row, &f.column, &f.page, &f.line, &f.institution})
      if (!r.small(v, -kMaxCount, kMaxCount)) return std::nullopt;
    if (!r.small(&category, 0, static_cast<int>(PersonnelCategory::Supporting)) ||
        !r.small(&f.occurrence, 0, kMaxCount))
      return std::nullopt;
    for (std::string* t : {&f.cellText, &f.rule, &f.sectionNumber, &f.sectionTitle, &f.sectionTitleEnglish,
                           &f.institutionName, &f.caption, &f.basis})
      if (!r.text(t)) return std::nullopt;
    if (!r.optionalReal(&f.expected) || !r.optionalReal(&f.found)) return std::nullopt;
    f.severity = static_cast<Severity>(severity);
    f.entry = Entry{entry};
    f.section = SectionId{section};
    f.category = static_cast<PersonnelCategory>(category);
    run.findings.push_back(std::move(f));
  }
  // count is reused here for the number of events.
  if (!r.small(&count, 0, kMaxCount)) return std::nullopt;
  for (int i = 0; i < count; ++i) {
    UiEvent e;
    int kind = 0;
    if (!r.small(&kind, UiEvent::Status, UiEvent::Idle) || !r.text(&e.text)) return std::nullopt;
    e.kind = static_cast<UiEvent::Kind>(kind);
    run.shown.push_back(std::move(e));
  }
  std::int64_t calls = 0;
  // The call count closes the answer, and done() demands that nothing follows it.
  if (!r.number(&calls) || !r.done()) return std::nullopt;
  run.officeCalls = static_cast<long>(calls);
  return run;
}

}  // namespace prodex::office
