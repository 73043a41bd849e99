// Test doubles and drivers for the window tests: scripted file dialogs and
// a driver that answers modal dialogs as they appear.
#pragma once

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <optional>
#include <vector>

#include "app/file_dialogs.h"
#include "app/message_dialog.h"

namespace prodex::test {

// Answers every file dialog with the same scripted answer and records what
// it was asked. It also moves the current directory, as some platform
// dialogs do, so tests see whether the command puts it back.
class ScriptedDialogs : public app::FileDialogs {
 public:
  std::optional<QString> answer;
  QString wanderTo = QDir::tempPath();
  struct Call {
    bool save;
    app::FileRequest request;
  };
  std::vector<Call> calls;

  std::optional<QString> openFile(QWidget*, const app::FileRequest& r) override { return ask(false, r); }
  std::optional<QString> saveFile(QWidget*, const app::FileRequest& r) override { return ask(true, r); }

 private:
  std::optional<QString> ask(bool save, const app::FileRequest& r) {
    calls.push_back({save, r});
    QDir::setCurrent(wanderTo);
    return answer;
  }
};

// Polls for modal dialogs and hands each new one to the handler once. A
// dialog still open after the deadline is closed, so a test cannot hang.
class ModalDriver : public QObject {
 public:
  using Handler = std::function<void(QWidget*)>;
  explicit ModalDriver(Handler handler, int deadlineMs = 15000) : handler_(std::move(handler)), deadline_(deadlineMs) {
    clock_.start();
    connect(&timer_, &QTimer::timeout, this, [this] { poll(); });
    timer_.start(20);
  }
  bool timedOut = false;

  // The usual answer: record the message dialog's or message box's text and
  // press its OK button.
  static Handler pressOk(QStringList* texts, QStringList* kinds = nullptr) {
    return [texts, kinds](QWidget* w) {
      if (auto* m = qobject_cast<app::MessageDialog*>(w)) {
        if (texts) texts->append(m->text());
        if (kinds) kinds->append(QStringLiteral("message"));
        m->findChild<QPushButton*>(QStringLiteral("1206"))->click();
      } else if (auto* box = qobject_cast<QMessageBox*>(w)) {
        if (texts) texts->append(box->text());
        if (kinds) kinds->append(QStringLiteral("box:") + box->windowTitle());
        box->button(QMessageBox::Ok) ? box->button(QMessageBox::Ok)->click() : box->accept();
      }
    };
  }

 private:
  void poll() {
    QWidget* w = QApplication::activeModalWidget();
    if (!w) return;
    if (clock_.elapsed() > deadline_) {
      timedOut = true;
      w->close();
      return;
    }
    if (w->property("prodexHandled").toBool()) return;
    w->setProperty("prodexHandled", true);
    handler_(w);
  }

  Handler handler_;
  int deadline_;
  QElapsedTimer clock_;
  QTimer timer_;
};

}  // namespace prodex::test
