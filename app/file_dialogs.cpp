/*
 * Runs one Qt-drawn file dialog for both open and save. openFile and saveFile only choose the
 * mode, which sets the accept mode, the file mode and the object name. The answer is the first
 * selected path in cleaned form, or nothing when the dialog is not accepted or returns no file.
 */
#include "app/file_dialogs.h"

#include <QDir>
#include <QFileDialog>

namespace prodex::app {

namespace {

std::optional<QString> run(QWidget* owner, const FileRequest& request, bool save) {
  // An empty folder is read as the process's current directory at the moment of the call.
  QFileDialog dialog(owner, request.caption, request.folder.isEmpty() ? QDir::currentPath() : request.folder,
                     request.filter);
  dialog.setObjectName(save ? QStringLiteral("saveFileDialog") : QStringLiteral("openFileDialog"));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  if (!request.defaultSuffix.isEmpty()) dialog.setDefaultSuffix(request.defaultSuffix);
  // Any result other than Accepted counts as a cancel, Esc and the close box included.
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  const QStringList files = dialog.selectedFiles();
  if (files.isEmpty()) return std::nullopt;
  return QDir::cleanPath(files.first());
}

}  // namespace

std::optional<QString> QtFileDialogs::openFile(QWidget* owner, const FileRequest& request) {
  return run(owner, request, false);
}

std::optional<QString> QtFileDialogs::saveFile(QWidget* owner, const FileRequest& request) {
  return run(owner, request, true);
}

}  // namespace prodex::app
