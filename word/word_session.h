// The word processor that opens documents, and the session of one run.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "word/document.h"
#include "word/result.h"

namespace prodex {

class UserInterface;
struct RunState;
struct RunResult;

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
  // Closes a document without saving it.
  virtual void closeDocument(std::unique_ptr<Document> doc) = 0;
  // A word processor that can make a whole validation run in its own
  // process does it here: state holds the run's report and counts and ui
  // has seen what the run showed, as if the run had been made step by step.
  // false when it cannot, and nothing was done.
  virtual bool runWholeValidation(RunState& /*state*/, WordSession& /*session*/, UserInterface& /*ui*/,
                                  const std::string& /*path*/, RunResult* /*result*/) {
    return false;
  }
};

struct WordSession {
  WordProcessor* app = nullptr;
  std::unique_ptr<Document> doc;
  OpenFailure failure = OpenFailure::None;
  std::string failureDetail;  // UTF-8, from the word processor
};

}  // namespace prodex
