// The upload page at /: one self-contained page (style and script inline,
// nothing from elsewhere), in English or Russian. A plain form post gets the
// same page back with the verdict; with script, the upload shows its
// progress and the verdict replaces the result in place.
#pragma once

#include <optional>
#include <string>

#include "catalogues/language.h"
#include "report/json_text.h"

namespace prodex::server {

// A file carried in the page itself, for a service that keeps nothing.
struct InlineFile {
  std::string name, type, bytes;
};

// What the page shows after a post.
struct PageResult {
  int status = 0;
  std::string reason;                  // a refusal's or failure's, when no report
  const FileReport* report = nullptr;  // the file's, findings included
  std::string id;                      // of the kept results, "" when none
  bool copy = false, marked = false;
  std::optional<InlineFile> copyInline, markedInline;
};

std::string uploadPage(Language language, bool needsToken, const PageResult* result);

// The page's Content-Security-Policy: nothing from outside, posts to itself.
const char* pageSecurityPolicy();

}  // namespace prodex::server
