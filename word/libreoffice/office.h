// The word processor on LibreOffice: a private headless office, started on
// the first attachOrStart, shared by every document of the process and quit
// when the object is destroyed. Destroy it before main returns: the UNO
// runtime it talks through does not outlive static destruction.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "word/result.h"
#include "word/word_session.h"

namespace prodex {

struct OfficeOptions {
  // A document that keeps the office busy longer than this, from opening to
  // closing, is given up: the office is killed and restarted for the next.
  std::chrono::milliseconds documentTimeout{45000};
  std::chrono::milliseconds startTimeout{30000};
  // Jobs go into the office's own process when our component is there
  // (runInOffice); off, every document operation is a call.
  bool inOffice = true;
  // The component library; "" finds it in lib/ beside the program's bin/.
  std::string componentLibrary;
};

namespace office {
// Our component in the office's process: registered under these names in
// every office we start, from the library of OfficeOptions.
inline constexpr const char* kInOfficeService = "org.prodex.InOfficeValidation";
inline constexpr const char* kInOfficeImplementation = "org.prodex.comp.InOfficeValidation";
}  // namespace office

// One named value handed to our component's job: bytes (a byte sequence),
// a number or a flag.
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

class OfficeWordProcessor : public WordProcessor {
 public:
  // Why the office gave up the last document after it was opened (it hung
  // and was killed, or it crashed); "" when it did not. UTF-8, one line.
  virtual std::string documentTrouble() const = 0;
  // Whether that trouble was a crash, worth one more try.
  virtual bool troubleWasCrash() const = 0;
  // The office's process id, 0 when none runs.
  virtual int officePid() const = 0;
  // Number of calls made into the office since the start.
  virtual long remoteCalls() const = 0;
  // Whether a job runs inside the office right now: the events it tells
  // meanwhile arrive live.
  virtual bool officeCallRunning() const = 0;
  // Number of calls jobs made inside the office's own process, as their
  // answers told them (addInOfficeCalls).
  virtual long inOfficeCalls() const = 0;
  virtual void addInOfficeCalls(long calls) = 0;
  // Runs our component's job inside the office on the document at path,
  // under the same time limit as a document: the file is looked at first,
  // the office started when needed. A hang or crash also shows in
  // documentTrouble. Missing when our component is not there or runs are
  // not to go into the office (OfficeOptions::inOffice).
  virtual InOfficeResult runInOffice(const std::string& path, const InOfficeJob& job) = 0;
};

std::unique_ptr<WordProcessor> makeOfficeWordProcessor();
std::unique_ptr<OfficeWordProcessor> makeOfficeProcessor(const OfficeOptions& options = {});

// The office's name and version as its installation gives them
// ("LibreOffice 7.4.7.2"), without starting it; "" when not installed.
std::string officeVersion();
// The component library runs would load into the office; "" when it is not there.
std::string inOfficeComponentLibrary(const OfficeOptions& options = {});

// file:// URL of a native path for our office, whatever the bytes of its
// name: each byte is one character of the office's single-byte locale, so
// the office reaches exactly these bytes, UTF-8 or not. Every character
// outside the unreserved set is percent-encoded as UTF-8. A relative path is
// made absolute first.
std::string fileUrlOf(const std::string& path);

}  // namespace prodex
