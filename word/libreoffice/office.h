// The word processor on LibreOffice: a private headless office, started on
// the first attachOrStart, shared by every document of the process and quit
// when the object is destroyed. Destroy it before main returns: the UNO
// runtime it talks through does not outlive static destruction.
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "word/word_session.h"

namespace prodex {

class ModelDocument;

struct OfficeOptions {
  // A document that keeps the office busy longer than this, from opening to
  // closing, is given up: the office is killed and restarted for the next.
  std::chrono::milliseconds documentTimeout{45000};
  std::chrono::milliseconds startTimeout{30000};
  // Whole runs go into the office's own process when our component is
  // there (runWholeValidation); off, every document operation is a call.
  bool inOffice = true;
  // The component library; "" finds it in lib/ beside the program's bin/.
  std::string componentLibrary;
};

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
  // Whether a whole run is being made inside the office right now: the
  // user-interface events it shows meanwhile arrive live.
  virtual bool officeCallRunning() const = 0;
  // Number of calls runs made inside the office's own process.
  virtual long inOfficeCalls() const = 0;
  // runWholeValidation runs inside the office when our component is there;
  // a hang or crash there shows in documentTrouble.
  // Builds a real document from an in-memory one and saves it at path
  // (.doc or .docx by the extension). false with a reason in *why.
  virtual bool writeModelDocument(const ModelDocument& model, const std::string& path, std::string* why) = 0;
};

std::unique_ptr<WordProcessor> makeOfficeWordProcessor();
std::unique_ptr<OfficeWordProcessor> makeOfficeProcessor(const OfficeOptions& options = {});

// file:// URL of a native path for our office, whatever the bytes of its
// name: each byte is one character of the office's single-byte locale, so
// the office reaches exactly these bytes, UTF-8 or not. Every character
// outside the unreserved set is percent-encoded as UTF-8. A relative path is
// made absolute first.
std::string fileUrlOf(const std::string& path);

}  // namespace prodex
