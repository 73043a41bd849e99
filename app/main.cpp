// prodex: the desktop window. It takes no arguments and always starts in
// English.
#include <QApplication>
#include <QSocketNotifier>
#include <QStyleFactory>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

#include <iostream>
#include <string>

#include "app/file_dialogs.h"
#include "app/look.h"
#include "app/main_window.h"

#ifdef PRODEX_HAVE_OFFICE
#include "word/libreoffice/office.h"
#endif

namespace {

int terminationPipe[2] = {-1, -1};

void onTermination(int) {
  const char byte = 1;
  [[maybe_unused]] const auto n = ::write(terminationPipe[1], &byte, 1);
}

// A session that ends asks the window to close the ordinary way, so the
// word processor is shut down and the exit code stays 0.
void closeOnTermination() {
  if (::socketpair(AF_UNIX, SOCK_STREAM, 0, terminationPipe) != 0) return;
  struct sigaction action {};
  action.sa_handler = onTermination;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGHUP, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  closeOnTermination();
  // A write over the file size limit fails and is reported, not fatal.
  ::signal(SIGXFSZ, SIG_IGN);
  // Command-line arguments have no effect, Qt's own options included (a
  // desktop may pass any); only a question about them is answered, before
  // any window is made.
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--help" || a == "-h") {
      std::cout << "usage: prodex\n  The desktop program: validates proposals in a window. Other arguments are "
                   "ignored; prodex-check is the command line.\n";
      return 0;
    }
  }
  int qtArgc = argc > 0 ? 1 : 0;
  QApplication app(qtArgc, argv);
  app.setStyle(QStyleFactory::create(QStringLiteral("Windows")));
  app.setWindowIcon(prodex::app::programIcon());
  app.setQuitOnLastWindowClosed(false);

  if (terminationPipe[0] >= 0) {
    auto* notifier = new QSocketNotifier(terminationPipe[0], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [] {
      char byte;
      [[maybe_unused]] const auto n = ::read(terminationPipe[0], &byte, 1);
      for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<prodex::app::MainWindow*>(w)) {
          // A modal dialog (a message, a file dialog) ends first.
          while (QWidget* modal = QApplication::activeModalWidget()) {
            modal->close();
            if (QApplication::activeModalWidget() == modal) break;
          }
          window->close();
        }
    });
  }

  prodex::app::WordProcessorFactory wordProcessor = []() -> std::unique_ptr<prodex::WordProcessor> {
#ifdef PRODEX_HAVE_OFFICE
    return prodex::makeOfficeWordProcessor();
#else
    return nullptr;
#endif
  };
  prodex::app::QtFileDialogs dialogs;
  prodex::app::runMainWindow(std::move(wordProcessor), dialogs);
  return 0;
}
