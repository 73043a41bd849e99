/*
 * Encodes and decodes a run's options and result in the wire format, and maps error and warning
 * counts to a verdict and a copy suffix. optionsFields serves both the writer and the reader, so
 * the order of its fields is the byte layout of the options.
 */
#include "engine/run_result.h"

namespace prodex {
namespace {

// "PRDX" and the version of each value's field list.
constexpr std::int64_t kResultFormat = 0x50524458'00000008;
constexpr std::int64_t kOptionsFormat = 0x50524458'4f500003;

// The options' fields, once, for the encoding and the decoding.
template <class Visitor, class Options>
void optionsFields(Visitor& v, Options& o) {
  v.choice(o.language, Language::Russian);
  v.flag(o.reviewComments);
  v.text(o.copyFolder);
  v.flag(o.markFile);
  v.text(o.shownName);
  v.flag(o.saveCopy);
  v.list(o.folders, [](auto& visitor, auto& f) {
    visitor.text(f.path);
    visitor.number(f.device, 0, INT64_MAX);
    visitor.number(f.inode, 0, INT64_MAX);
  });
  v.list(o.namedFiles, [](auto& visitor, auto& f) {
    visitor.number(f.device, 0, INT64_MAX);
    visitor.number(f.inode, 0, INT64_MAX);
  });
}

}  // namespace

std::string encodeOptions(const RunOptions& options) {
  wire::Writer w(kOptionsFormat);
  optionsFields(w, options);
  return w.take();
}

std::optional<RunOptions> decodeOptions(std::string_view bytes) {
  wire::Reader r(bytes, kOptionsFormat);
  RunOptions options;
  optionsFields(r, options);
  if (!r.done()) return std::nullopt;
  return options;
}

std::string RunResult::encode() const {
  return wire::encode(*this, kResultFormat);
}

std::optional<RunResult> RunResult::decode(std::string_view bytes) {
  return wire::decode<RunResult>(bytes, kResultFormat);
}

Verdict verdictOf(int errorCount, int warningCount) {
  // Errors outrank warnings: 2 errors and 5 warnings give Errors, 0 and 5 give Warnings, 0 and 0
  // Ready.
  return errorCount > 0 ? Verdict::Errors : warningCount > 0 ? Verdict::Warnings : Verdict::Ready;
}

const char* copySuffix(Verdict verdict) {
  switch (verdict) {
    case Verdict::Errors: return kCopySuffixes[0];
    case Verdict::Warnings: return kCopySuffixes[1];
    case Verdict::Ready: break;
  }
  // Ready leaves the switch and gets the last suffix, as does any value outside the enum.
  return kCopySuffixes[2];
}

}  // namespace prodex
