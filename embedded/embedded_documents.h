// The blank forms and the two guides carried inside the program.
#pragma once

#include <string>

namespace prodex {

enum class EmbeddedDocument { Template, Preparation, Formatting };

// The document's bytes (a Word .doc) in a language: 0 English, else Russian.
std::string embeddedDocument(EmbeddedDocument which, int language);

// The fixed file name a guide is written under ("PP_Help_ENG.doc", ...);
// "" for the template, whose name the user chooses.
std::string embeddedFileName(EmbeddedDocument which, int language);

// Deletes path, creates it and writes the document. false with a one-line
// reason (UTF-8) in *why when that fails.
bool writeEmbeddedDocument(EmbeddedDocument which, int language, const std::string& path, std::string* why);

}  // namespace prodex
