#include "engine/run_result.h"

namespace prodex {
namespace {

// "PRDX" and the version of each value's field list.
constexpr std::int64_t kResultFormat = 0x50524458'00000006;
constexpr std::int64_t kOptionsFormat = 0x50524458'4f500001;

}  // namespace

std::string RunOptions::encode() const {
  return wire::encode(*this, kOptionsFormat);
}

std::optional<RunOptions> RunOptions::decode(std::string_view bytes) {
  return wire::decode<RunOptions>(bytes, kOptionsFormat);
}

std::string RunResult::encode() const {
  return wire::encode(*this, kResultFormat);
}

std::optional<RunResult> RunResult::decode(std::string_view bytes) {
  return wire::decode<RunResult>(bytes, kResultFormat);
}

RunOptions optionsOf(const RunState& st) {
  RunOptions o;
  o.language = st.language ? Language::Russian : Language::English;
  o.reviewComments = st.reviewComments;
  o.copyFolder = st.copyFolder;
  o.markFile = st.markFile;
  return o;
}

void applyOptions(const RunOptions& o, RunState& st) {
  st.language = static_cast<int>(o.language);
  st.reviewComments = o.reviewComments;
  st.copyFolder = o.copyFolder;
  st.markFile = o.markFile;
}

Verdict verdictOf(int errorCount, int warningCount) {
  return errorCount > 0 ? Verdict::Errors : warningCount > 0 ? Verdict::Warnings : Verdict::Ready;
}

const char* copySuffix(Verdict verdict) {
  switch (verdict) {
    case Verdict::Errors: return kCopySuffixes[0];
    case Verdict::Warnings: return kCopySuffixes[1];
    case Verdict::Ready: break;
  }
  return kCopySuffixes[2];
}

}  // namespace prodex
