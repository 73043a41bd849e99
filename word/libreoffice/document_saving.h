// Saving the document: the validation mark into the user's own file, the
// marked copy under another name. The office stores only into a private
// folder of ours; what it stored is checked and written into place whole.
#pragma once

#include <optional>
#include <string>

#include "word/libreoffice/document_kind.h"
#include "word/libreoffice/document_link.h"
#include "word/safe_write.h"

namespace prodex::office {

class DocumentSaving {
 public:
  DocumentSaving(DocumentLink& link, bool canStore) : link_(link), canStore_(canStore) {}

  // The native path the document was opened from, where the mark is saved,
  // its format and the file as it was before the office read it.
  void setOwnPath(const std::string& path, WordFormat format, const FileState& loaded) {
    ownPath_ = path;
    format_ = format;
    loaded_ = loaded;
  }
  // Tracked changes were accepted when the document was opened: the
  // office must not save it over the user's file.
  void setTrackedChangesAccepted() { trackedChangesAccepted_ = true; }

  WriteResult save();
  WriteResult saveAs(const std::string& path, const FileState& replaces);
  bool fileHoldsMark() const;

 private:
  WriteResult storeThroughPrivateFile(const std::string& target, const OUString& filter, FileId keep,
                                      const FileState& expect, Replace policy);
  void markAsCopy();
  WriteResult savePackageMark();
  std::optional<std::string> whyNotResaved();

  DocumentLink& link_;
  bool canStore_ = true;
  std::string ownPath_;
  WordFormat format_ = WordFormat::Binary;
  FileState loaded_;
  bool trackedChangesAccepted_ = false;
};

}  // namespace prodex::office
