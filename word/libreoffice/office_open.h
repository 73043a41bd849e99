// Opening a document on the office, the same whether we call in from our
// own process or run inside the office's: the file's own checks and a look
// at its bytes (document_kind.h), then the load with the one Word import
// filter that fits it, which never runs macros or fetches links.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "word/libreoffice/document_kind.h"
#include "word/libreoffice/office_uno.h"

namespace prodex::office {

class OfficeDocument;

// Size of a regular file; nullopt when it is missing or not a file.
std::optional<std::uintmax_t> regularFileSize(const std::string& path);

// The format, or why not for a missing, unreadable or empty file, a folder,
// or a file the office must not be given: not a Word document by its bytes,
// or a package too large unpacked.
WordFileResult checkDocumentFile(const std::string& path);

enum class LoadProblem {
  None,
  UnknownType,  // the office's type detection knows no type for it
  NotWord,      // the office reads it as something other than Word's format
  NoTextView,   // opened, but the office offers no text view of it
  NotTaken,     // the office failed on it after loading it
  LoadFailed,   // the load threw or returned nothing: the office may have died
  OfficeGone,   // the connection to the office is gone: it died
};
using LoadResult = Result<std::unique_ptr<OfficeDocument>, LoadProblem>;

// Loads a file that passed checkDocumentFile as format. The office's type
// detection names the filter first; anything but a Word import filter for
// that format is refused before loading.
LoadResult loadWordDocument(const Reference<uno::XComponentContext>& context,
                            const Reference<css::frame::XDesktop2>& desktop, const std::string& path, WordFormat format,
                            CallCounter& calls);

// Closes without saving; never throws.
void closeOfficeComponent(const Reference<css::lang::XComponent>& component, CallCounter& calls);

}  // namespace prodex::office
