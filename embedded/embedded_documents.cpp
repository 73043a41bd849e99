#include "embedded/embedded_documents.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <system_error>

#include "embedded/packed_documents.h"
#include "embedded/packing.h"

namespace prodex {
namespace {

std::string packedDocument(EmbeddedDocument which, int language) {
  const bool english = language == 0;
  switch (which) {
    case EmbeddedDocument::Template:
      return english ? packedTemplateEnglish() : packedTemplateRussian();
    case EmbeddedDocument::Preparation:
      return english ? packedPreparationEnglish() : packedPreparationRussian();
    case EmbeddedDocument::Formatting:
      return english ? packedFormattingEnglish() : packedFormattingRussian();
  }
  return {};
}

bool fail(std::string* why, const char* what, const std::string& path, int error) {
  if (why) *why = std::string(what) + " " + path + ": " + std::generic_category().message(error);
  return false;
}

}  // namespace

std::string embeddedDocument(EmbeddedDocument which, int language) {
  std::string bytes = packedDocument(which, language);
  if (!unpackDocument(bytes)) return {};
  return bytes;
}

std::string embeddedFileName(EmbeddedDocument which, int language) {
  const bool english = language == 0;
  switch (which) {
    case EmbeddedDocument::Template:
      return {};
    case EmbeddedDocument::Preparation:
      return english ? "PP_Help_ENG.doc" : "PP_Help_RUS.doc";
    case EmbeddedDocument::Formatting:
      return english ? "PP_Format_ENG.doc" : "PP_Format_RUS.doc";
  }
  return {};
}

bool writeEmbeddedDocument(EmbeddedDocument which, int language, const std::string& path, std::string* why) {
  if (path.empty()) {
    if (why) *why = "no file name given";
    return false;
  }
  const std::string bytes = embeddedDocument(which, language);

  // unlink, unlike remove, leaves a folder of that name alone.
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) return fail(why, "cannot replace", path, errno);

  // Exclusive create: whatever appeared at the path since the delete
  // (a link planted by someone else included) is not written through.
  std::FILE* file = std::fopen(path.c_str(), "wbx");
  if (!file) return fail(why, "cannot create", path, errno);
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  const int writeError = errno;
  const bool closed = std::fclose(file) == 0;
  const int closeError = errno;
  if (!written || !closed) {
    std::remove(path.c_str());  // a cut-off document is worse than none
    return fail(why, "cannot write", path, !written ? writeError : closeError);
  }
  return true;
}

}  // namespace prodex
