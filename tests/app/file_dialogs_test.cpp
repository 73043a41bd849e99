// Qt's file dialogs as the commands use them: the open dialog takes only
// an existing file, the save dialog asks before replacing one.
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>

#include "app/file_dialogs.h"
#include "tests/app/gui_helpers.h"

using namespace prodex;
using namespace prodex::app;

namespace {

// Types a name into the dialog's file name field and queues accept, so the accept runs from the
// event loop after the driver's handler returns.
void typeAndAccept(QFileDialog* dialog, const QString& name) {
  dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(name);
  QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
}

}  // namespace

class FileDialogsTest : public QObject {
  Q_OBJECT

  QTemporaryDir dir_;

  // Creates an empty file in dir_ so the dialogs have an existing name to find.
  void touch(const QString& name) {
    QFile f(dir_.filePath(name));
    QVERIFY(f.open(QIODevice::WriteOnly));
  }

 private slots:
  void openTakesOnlyAnExistingFile() {
    touch(QStringLiteral("proposal.doc"));
    QStringList warnings;
    QFileDialog* fileDialog = nullptr;
    QString title;
    // The driver hands each modal widget over only once, so the file dialog is not offered again
    // after the warning box closes. The box branch therefore types the existing name into the
    // dialog kept from the first call.
    test::ModalDriver driver([&](QWidget* w) {
      if (auto* d = qobject_cast<QFileDialog*>(w)) {
        fileDialog = d;
        title = d->windowTitle();
        typeAndAccept(d, QStringLiteral("missing.doc"));
      } else if (auto* box = qobject_cast<QMessageBox*>(w)) {
        warnings << box->text();
        box->button(QMessageBox::Ok)->click();
        typeAndAccept(fileDialog, QStringLiteral("proposal.doc"));
      }
    });
    QtFileDialogs dialogs;
    const auto chosen = dialogs.openFile(nullptr, {QStringLiteral("Select Form"), dir_.path(),
                                                   QStringLiteral("Word DOC (*.doc *.docx)"), QStringLiteral("doc")});
    QVERIFY(!driver.timedOut);
    QCOMPARE(warnings.size(), 1);
    // The warning names the missing file, and the dialog stays open for another try.
    QVERIFY(warnings.first().contains(QStringLiteral("missing.doc")));
    QCOMPARE(chosen, std::optional<QString>(dir_.filePath(QStringLiteral("proposal.doc"))));
    QCOMPARE(title, QStringLiteral("Select Form"));
  }

  void saveAsksBeforeReplacingAndAddsTheExtension() {
    touch(QStringLiteral("Form.doc"));
    QtFileDialogs dialogs;
    const FileRequest request{QStringLiteral("Enter Form Filename"), dir_.path(), QStringLiteral("Word DOC (*.doc)"),
                              QStringLiteral("doc")};
    // First answer No to the replace question, then Yes.
    for (const bool replace : {false, true}) {
      QStringList questions;
      bool cancelled = false;
      test::ModalDriver driver([&](QWidget* w) {
        if (auto* d = qobject_cast<QFileDialog*>(w)) {
          typeAndAccept(d, QStringLiteral("Form"));  // the extension comes from the dialog
        } else if (auto* box = qobject_cast<QMessageBox*>(w)) {
          questions << box->text();
          // After No the save dialog stays open and will not be handed to the handler again, so it
          // is rejected here through a queued call and saveFile returns nothing.
          box->button(replace ? QMessageBox::Yes : QMessageBox::No)->click();
          if (!replace) {
            cancelled = true;
            QMetaObject::invokeMethod(qobject_cast<QFileDialog*>(QApplication::activeModalWidget()), "reject",
                                      Qt::QueuedConnection);
          }
        }
      });
      const auto chosen = dialogs.saveFile(nullptr, request);
      QVERIFY(!driver.timedOut);
      QCOMPARE(questions.size(), 1);
      QVERIFY(questions.first().contains(QStringLiteral("Form.doc")));
      if (replace)
        QCOMPARE(chosen, std::optional<QString>(dir_.filePath(QStringLiteral("Form.doc"))));
      else
        QVERIFY(cancelled && !chosen);
    }

    // A new name needs no question.
    test::ModalDriver driver([&](QWidget* w) {
      if (auto* d = qobject_cast<QFileDialog*>(w))
        typeAndAccept(d, QStringLiteral("New.doc"));
      else
        w->close();
    });
    QCOMPARE(dialogs.saveFile(nullptr, request), std::optional<QString>(dir_.filePath(QStringLiteral("New.doc"))));
  }
};

QTEST_MAIN(FileDialogsTest)
#include "file_dialogs_test.moc"
