// The blank forms and the two guides carried inside the program.
#pragma once

#include <string>

#include "catalogues/language.h"
#include "word/result.h"

namespace prodex {

enum class EmbeddedDocument { Template, Preparation, Formatting };

// The document's bytes (a Word .doc) in a language: 0 English, else Russian.
std::string embeddedDocument(EmbeddedDocument which, Language language);

// The fixed file name a guide is written under ("PP_Help_ENG.doc", ...);
// "" for the template, whose name the user chooses.
std::string embeddedFileName(EmbeddedDocument which, Language language);

enum class EmbeddedWriteProblem {
  None,
  NoName,       // no file name given
  Damaged,      // the document inside the program does not unpack
  Exists,       // a file of that name is there and replacing was not asked for
  CannotWrite,  // the write failed; the detail says why
};

// Writes the document at path, whole or not at all. An existing file there
// is replaced only when replace is set, and a link or a folder never is.
Result<void, EmbeddedWriteProblem> writeEmbeddedDocument(EmbeddedDocument which, Language language,
                                                         const std::string& path, bool replace);

}  // namespace prodex
