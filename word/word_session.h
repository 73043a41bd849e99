// The word processor that opens documents, and the session of one run.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "word/document.h"
#include "word/in_office_runner.h"
#include "word/result.h"

namespace prodex {

enum class OpenFailure {
  None,
  NoWordProcessor,  // the word processor cannot be started or reached
  CannotOpen,       // the file is missing, unreadable, encrypted or not a document
};
using StartResult = Result<void, OpenFailure>;
using OpenResult = Result<std::unique_ptr<Document>, OpenFailure>;

struct WordSession;

class WordProcessor {
 public:
  virtual ~WordProcessor() = default;
  // Starts the word processor, or reuses the one already started.
  virtual StartResult attachOrStart() = 0;
  // Size in bytes of the file at a native path; nullopt when unreadable.
  virtual std::optional<std::uintmax_t> fileSize(const std::string& path) = 0;
  // Opens a document for reading and marking.
  virtual OpenResult openDocument(const std::string& path) = 0;
  // Closes a document without saving it. Throws DocumentLost when the
  // office was found gone meanwhile.
  virtual void closeDocument(std::unique_ptr<Document> doc) = 0;
  // Where a whole run can be made inside the word processor's own process;
  // nullptr when it cannot.
  virtual InOfficeRunner* inOfficeRunner() { return nullptr; }
};

struct WordSession {
  WordProcessor* app = nullptr;
  std::unique_ptr<Document> doc;
};

}  // namespace prodex
