// What the office's importers misread in a valid proposal, set right in a
// private copy that the office loads instead of the file. The user's file
// is never changed: the mark and every save still go to it.
#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "word/libreoffice/document_kind.h"

namespace prodex::office {

// Every table's grid trimmed to the columns its rows use (a grid listed
// once per row holds the cursor in the table's first cell); nullopt when no
// grid is wider than its rows.
std::optional<std::string> gridsTrimmed(std::string_view mainPart);

// The style ids a styles part defines.
std::set<std::string, std::less<>> definedStyles(std::string_view stylesPart);

// Paragraphs that name a style the styles part does not define name none,
// as Word takes them (the office drops a table whose cells do); nullopt
// when every named style is defined.
std::optional<std::string> undefinedStylesDropped(std::string_view mainPart,
                                                  const std::set<std::string, std::less<>>& defined);

// An RTF file's page break that ends a text group moved just after the
// group, where it breaks the page at the same place (inside the group the
// office loses the group's font); nullopt when there is none.
std::optional<std::string> rtfPageBreaksOutOfGroups(std::string_view rtf);

// An RTF file whose last paragraph is empty, its \par dropped: that
// paragraph is then the document's last, in the font its own group sets
// (the office reads the paragraph after the last \par in its style's
// font); nullopt when the last paragraph holds text.
std::optional<std::string> rtfFinalEmptyParagraphMerged(std::string_view rtf);

// A private copy of the file at path for the office to load; its folder is
// removed with it. path() is "" when the file is loaded as it is: nothing
// to set right, or no private copy could be made.
class ImportCopy {
 public:
  ImportCopy() = default;
  ImportCopy(std::string folder, std::string path) : folder_(std::move(folder)), path_(std::move(path)) {}
  ImportCopy(ImportCopy&& other) noexcept { *this = std::move(other); }
  ImportCopy& operator=(ImportCopy&& other) noexcept;
  ImportCopy(const ImportCopy&) = delete;
  ImportCopy& operator=(const ImportCopy&) = delete;
  ~ImportCopy();
  const std::string& path() const { return path_; }

 private:
  std::string folder_, path_;
};

ImportCopy importCopyOf(const std::string& path, WordFormat format);

}  // namespace prodex::office
