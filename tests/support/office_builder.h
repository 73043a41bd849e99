// Builds a real document in the office from an in-memory one: the sample
// proposal of the tests and the demonstration becomes a .doc or .docx.
#pragma once

#include <string>

#include "word/libreoffice/office.h"
#include "word/model/model_document.h"
#include "word/result.h"

namespace prodex::test {

enum class BuildFailure {
  None,
  NoOffice,  // the office cannot be started
  Failed,    // the office could not build or save it
};
using BuildResult = Result<void, BuildFailure>;

// Saves the document at path, .doc or .docx (or .odt) by the extension.
BuildResult writeModelDocument(OfficeWordProcessor& office, const ModelDocument& model, const std::string& path);

}  // namespace prodex::test
