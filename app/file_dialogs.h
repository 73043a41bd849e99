// The open and save dialogs the commands use, behind an interface so that a
// test can answer them.
#pragma once

#include <QString>
#include <optional>

class QWidget;

namespace prodex::app {

struct FileRequest {
  QString caption;
  QString folder;         // initial folder; the current directory when empty
  QString filter;         // Qt filter text, e.g. "Word DOC (*.doc *.docx)"
  QString defaultSuffix;  // appended when the name has none
};

class FileDialogs {
 public:
  virtual ~FileDialogs() = default;
  // The chosen full path, or nothing when the user cancelled. The open
  // dialog accepts only existing files; the save dialog asks before an
  // existing file is replaced.
  virtual std::optional<QString> openFile(QWidget* owner, const FileRequest& request) = 0;
  virtual std::optional<QString> saveFile(QWidget* owner, const FileRequest& request) = 0;
};

// Qt's own dialogs (not the desktop's), so they behave alike everywhere.
class QtFileDialogs : public FileDialogs {
 public:
  std::optional<QString> openFile(QWidget* owner, const FileRequest& request) override;
  std::optional<QString> saveFile(QWidget* owner, const FileRequest& request) override;
};

}  // namespace prodex::app
