#include "embedded/embedded_documents.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <system_error>

#include "embedded/packed_documents.h"
#include "embedded/packing.h"
#include "word/safe_write.h"

namespace prodex {
namespace {

std::string packedDocument(EmbeddedDocument which, Language language) {
  const bool english = language == Language::English;
  switch (which) {
    case EmbeddedDocument::Template: return english ? packedTemplateEnglish() : packedTemplateRussian();
    case EmbeddedDocument::Preparation: return english ? packedPreparationEnglish() : packedPreparationRussian();
    case EmbeddedDocument::Formatting: return english ? packedFormattingEnglish() : packedFormattingRussian();
  }
  return {};
}

}  // namespace

std::string embeddedDocument(EmbeddedDocument which, Language language) {
  std::string bytes = packedDocument(which, language);
  if (!unpackDocument(bytes)) return {};
  return bytes;
}

std::string embeddedFileName(EmbeddedDocument which, Language language) {
  const bool english = language == Language::English;
  switch (which) {
    case EmbeddedDocument::Template: return {};
    case EmbeddedDocument::Preparation: return english ? "PP_Help_ENG.doc" : "PP_Help_RUS.doc";
    case EmbeddedDocument::Formatting: return english ? "PP_Format_ENG.doc" : "PP_Format_RUS.doc";
  }
  return {};
}

bool writeEmbeddedDocument(EmbeddedDocument which, Language language, const std::string& path, bool replace,
                           std::string* why) {
  if (path.empty()) {
    if (why) *why = "no file name given";
    return false;
  }
  const std::string bytes = embeddedDocument(which, language);
  if (bytes.empty()) {
    if (why) *why = "the document inside the program is damaged";
    return false;
  }
  const WriteResult w = writeBytesWhole(path, bytes, replace ? Replace::RegularFile : Replace::Never);
  if (w.ok()) return true;
  if (why) {
    *why = w.problem == WriteResult::Problem::Exists ? "a file of that name exists and was left as it is"
                                                     : "cannot write " + path + ": " + w.detail;
  }
  return false;
}

}  // namespace prodex
