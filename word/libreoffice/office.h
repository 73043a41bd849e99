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

// An office that hangs or crashes under a document is given up: the call
// that found it says so (DocumentLost from a document's call or its close,
// Stopped or Crashed from runInOffice), and the next document gets a fresh
// office.
class OfficeWordProcessor : public WordProcessor, public InOfficeRunner {
 public:
  InOfficeRunner* inOfficeRunner() override { return this; }
  // The office's process id, 0 when none runs.
  virtual int officePid() const = 0;
  // Whether the running office answers a call that does nothing within
  // the time given; one that does not is stopped. false when none runs.
  virtual bool respondsWithin(std::chrono::milliseconds within) = 0;
  // How many times an office was started for this one, the first included:
  // a run that restarted it after a crash shows here.
  virtual long starts() const = 0;
  // Number of calls made into the office since the start.
  virtual long remoteCalls() const = 0;
  // Whether a job runs inside the office right now: the events it tells
  // meanwhile arrive live.
  virtual bool officeCallRunning() const = 0;
  // Number of calls jobs made inside the office's own process, as their
  // answers told them (addInOfficeCalls).
  virtual long inOfficeCalls() const = 0;
  // runInOffice (InOfficeRunner) is Missing also when runs are not to go
  // into the office (OfficeOptions::inOffice).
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
