/*
 * Serves the documents stored packed in the program. packedDocument picks packed bytes by document
 * and language, and embeddedDocument unpacks them. writeEmbeddedDocument writes the result through
 * writeBytesWhole and maps each outcome to an EmbeddedWriteProblem with an English detail.
 */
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
    // Any language other than English selects the Russian copy.
    case EmbeddedDocument::Template: return english ? packedTemplateEnglish() : packedTemplateRussian();
    case EmbeddedDocument::Preparation: return english ? packedPreparationEnglish() : packedPreparationRussian();
    case EmbeddedDocument::Formatting: return english ? packedFormattingEnglish() : packedFormattingRussian();
  }
  // Reached only with a value outside the three enumerators, which then unpacks to nothing.
  return {};
}

}  // namespace

std::string embeddedDocument(EmbeddedDocument which, Language language) {
  std::string bytes = packedDocument(which, language);
  // A failed unpack gives an empty string, which writeEmbeddedDocument reports as Damaged.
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

Result<void, EmbeddedWriteProblem> writeEmbeddedDocument(EmbeddedDocument which, Language language,
                                                         const std::string& path, bool replace) {
  using P = EmbeddedWriteProblem;
  using Written = Result<void, EmbeddedWriteProblem>;
  // An empty path is refused before any unpacking or writing.
  if (path.empty()) return Written::failure(P::NoName, "no file name given");
  const std::string bytes = embeddedDocument(which, language);
  if (bytes.empty()) return Written::failure(P::Damaged, "the document inside the program is damaged");
  // replace chooses between Replace::RegularFile and Replace::Never, so without it an existing
  // file comes back as Exists.
  const WriteResult w = writeBytesWhole(path, bytes, replace ? Replace::RegularFile : Replace::Never);
  if (w.ok()) return {};
  if (w.problem == WriteResult::Problem::Exists)
    return Written::failure(P::Exists, "a file of that name exists and was left as it is");
  // Every other write problem is folded into CannotWrite, with the path and the writer's own
  // detail in the message.
  return Written::failure(P::CannotWrite, "cannot write " + path + ": " + w.detail);
}

}  // namespace prodex
