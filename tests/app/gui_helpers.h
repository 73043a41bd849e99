// Test doubles and drivers for the window tests: scripted file dialogs and
// a driver that answers modal dialogs as they appear.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QStyle>
#include <QStyleOptionButton>
#include <QDir>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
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

// The captions of w's buttons and labels that do not fit their control, as
// "name: text needs N px, has M": the text measured in the control's own
// font, a button's frame and margins taken from its style. Only controls
// shown with a text count.
inline QStringList captionsCutOff(QWidget* w) {
  QStringList cut;
  for (QWidget* c : w->findChildren<QWidget*>()) {
    if (!c->isVisibleTo(w)) continue;
    QString text;
    int room = 0;
    if (auto* b = qobject_cast<QAbstractButton*>(c)) {
      text = b->text();
      QStyleOptionButton bare;
      bare.initFrom(b);
      const int frame =
          b->style()->sizeFromContents(QStyle::CT_PushButton, &bare, QSize(0, b->fontMetrics().height()), b).width();
      room = b->width() - frame;
    } else if (auto* l = qobject_cast<QLabel*>(c)) {
      if (l->wordWrap() || l->textFormat() == Qt::RichText) continue;
      text = l->text();
      room = l->contentsRect().width() - 2 * l->margin() - l->indent() * (l->indent() > 0);
    }
    if (text.isEmpty()) continue;
    int needed = 0;
    for (const QString& line : text.split(QLatin1Char('\n')))
      needed = std::max(needed, QFontMetrics(c->font()).horizontalAdvance(QString(line).remove(QLatin1Char('&'))));
    if (needed > room)
      cut << QStringLiteral("%1 '%2': needs %3 px, has %4").arg(c->objectName(), text).arg(needed).arg(room);
  }
  return cut;
}

}  // namespace prodex::test
