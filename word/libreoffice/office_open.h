// Opening a document on the office, the same whether we call in from our
// own process or run inside the office's: the file's own checks, the load
// that never runs macros or updates links, and the Word-format test.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "word/libreoffice/office_uno.h"

namespace prodex::office {

class OfficeDocument;

// Size of a regular file; nullopt when it is missing or not a file.
std::optional<std::uintmax_t> regularFileSize(const std::string& path);

// false with a one-line reason (UTF-8) for a missing, unreadable, empty
// file or a folder.
bool checkDocumentFile(const std::string& path, std::string* why);

struct LoadOutcome {
  std::unique_ptr<OfficeDocument> doc;
  std::string why;           // UTF-8, one line, when doc is null
  bool officeTrouble = false;  // the load threw or returned nothing: the office may have died
  bool bridgeGone = false;     // the connection to the office is gone: it died
};

LoadOutcome loadWordDocument(const Reference<css::frame::XDesktop2>& desktop, const std::string& path,
                             CallCounter& calls);

// Closes without saving; never throws.
void closeOfficeComponent(const Reference<css::lang::XComponent>& component, CallCounter& calls);

}  // namespace prodex::office
