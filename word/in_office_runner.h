// A word processor that can make a whole job in its own process: the office
// with our component loaded. A run goes there in one call instead of one
// call for each document operation (inoffice/run_proposal.h).
#pragma once

#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "word/result.h"

namespace prodex {

// One named value handed to the job: bytes (a byte sequence), a number or a
// flag.
struct JobArgument {
  std::string name;
  std::variant<std::string, int, bool> value;
};

// A job for our component inside the office.
struct InOfficeJob {
  std::vector<JobArgument> arguments;
  // The job is handed a listener under this name ("" for none); each event
  // it tells there reaches onEvent as its kind and bytes, on the calling
  // thread and in order, while the job runs.
  std::string listenerArgument;
  std::function<void(int kind, const std::string& bytes)> onEvent;
};

enum class InOfficeFailure {
  None,
  Refused,     // the file must not be given to the office (checkDocumentFile)
  NotStarted,  // the office cannot be started
  Missing,     // our component is not in this office: nothing was done
  Stopped,     // the job kept the office busy too long: the office was killed
  Crashed,     // the office ended under the job
  Failed,      // the job failed with an error
};
// The bytes of the job's answer.
using InOfficeResult = Result<std::string, InOfficeFailure>;

class InOfficeRunner {
 public:
  virtual ~InOfficeRunner() = default;
  // Runs our component's job inside the office on the document at path,
  // under the same time limit as a document: the file is looked at first,
  // the office started when needed. Missing when our component is not there
  // or runs are not to go into the office.
  virtual InOfficeResult runInOffice(const std::string& path, const InOfficeJob& job) = 0;
  // Counts the calls a job made inside the office's own process, as its
  // answer told them.
  virtual void addInOfficeCalls(long calls) = 0;
};

}  // namespace prodex
