// The tables of a Word binary (an OLE2 compound file), read from its bytes:
// enough to tell whether a file is whole and how much text it declares,
// without handing it to the office.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "word/result.h"

namespace prodex::office {

enum class CompoundFileProblem {
  None,
  CutOff,   // a table or a stream ends past the end of the bytes
  Damaged,  // the header or a table holds values no whole file has
};

class CompoundFile;
using CompoundFileResult = Result<CompoundFile, CompoundFileProblem>;

class CompoundFile {
 public:
  struct Stream {
    std::string name;  // UTF-16LE as stored, without the terminator
    bool root = false;
    std::uint32_t start = 0;
    std::uint64_t size = 0;
  };

  // Fails when the header, the allocation table or the directory do not
  // lie whole within the bytes.
  static CompoundFileResult read(std::string_view bytes);

  const std::vector<Stream>& streams() const { return streams_; }
  // Whether every stream's sectors lie within the file and are enough for
  // its size, and the small-stream table is whole (CutOff if not).
  Result<void, CompoundFileProblem> streamsWhole() const;
  // The first n bytes of a large stream (small ones live in the root's),
  // or nullopt.
  std::optional<std::string_view> streamHead(std::string_view utf16Name, size_t n) const;

 private:
  std::vector<std::uint32_t> chain(std::uint32_t start) const;  // empty when broken

  std::string_view b_;
  size_t sector_ = 512;
  size_t sectors_ = 0;
  std::uint32_t miniCutoff_ = 4096;
  std::uint32_t miniFatStart_ = 0, miniFatCount_ = 0;
  std::vector<std::uint32_t> fat_;
  std::vector<Stream> streams_;
};

// "WordDocument" as the directory stores it.
inline constexpr std::string_view kWordDocumentStream("W\0o\0r\0d\0D\0o\0c\0u\0m\0e\0n\0t\0", 24);

}  // namespace prodex::office
