#include <com/sun/star/bridge/UnoUrlResolver.hpp>
#include <com/sun/star/bridge/XUnoUrlResolver.hpp>
#include <com/sun/star/connection/NoConnectException.hpp>
#include <com/sun/star/document/MacroExecMode.hpp>
#include <com/sun/star/document/UpdateDocMode.hpp>
#include <com/sun/star/frame/Desktop.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/util/XCloseable.hpp>
#include <cppuhelper/bootstrap.hxx>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "word/libreoffice/office.h"
#include "word/libreoffice/office_builder.h"
#include "word/libreoffice/office_document.h"
#include "word/libreoffice/office_process.h"
#include "word/libreoffice/office_uno.h"

namespace prodex {

std::string fileUrlOf(const std::string& path) {
  std::error_code ec;
  std::string abs = std::filesystem::absolute(path, ec).lexically_normal().string();
  if (ec) abs = path;
  static const char* hex = "0123456789ABCDEF";
  std::string url = "file://";
  for (unsigned char c : abs) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
        c == '_' || c == '~' || c == '/') {
      url += static_cast<char>(c);
    } else {
      url += '%';
      url += hex[c >> 4];
      url += hex[c & 15];
    }
  }
  return url;
}

namespace office {
namespace {

using css::beans::PropertyValue;

// The client side of UNO, once per process.
Reference<uno::XComponentContext> localContext(std::string* why) {
  static std::once_flag once;
  static Reference<uno::XComponentContext> context;
  static std::string failure;
  std::call_once(once, [] {
    ::setenv("URE_BOOTSTRAP", "vnd.sun.star.pathname:" PRODEX_OFFICE_PROGRAM "/fundamentalrc", 0);
    try {
      context = cppu::defaultBootstrap_InitialComponentContext();
    } catch (const uno::Exception& e) {
      failure = "cannot start UNO: " + oneLine(e.Message);
    }
  });
  if (!context.is() && why) *why = failure;
  return context;
}

// Gives up a document that keeps the office busy too long: the office is
// killed, so the call that waits for it fails at once.
class Watchdog {
 public:
  explicit Watchdog(OfficeProcess& process) : process_(process), thread_([this] { run(); }) {}
  ~Watchdog() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    changed_.notify_all();
    thread_.join();
  }
  void arm(std::chrono::milliseconds timeout) {
    {
      std::lock_guard lock(mutex_);
      deadline_ = std::chrono::steady_clock::now() + timeout;
      armed_ = true;
      fired_ = false;
    }
    changed_.notify_all();
  }
  // Returns whether it fired since it was armed.
  bool disarm() {
    std::lock_guard lock(mutex_);
    armed_ = false;
    return fired_;
  }
  bool fired() {
    std::lock_guard lock(mutex_);
    return fired_;
  }

 private:
  void run() {
    std::unique_lock lock(mutex_);
    while (!stop_) {
      if (!armed_) {
        changed_.wait(lock);
        continue;
      }
      if (changed_.wait_until(lock, deadline_) == std::cv_status::timeout && armed_ && !stop_ &&
          std::chrono::steady_clock::now() >= deadline_) {
        armed_ = false;
        fired_ = true;
        const int pid = process_.pid();
        if (pid > 0) ::kill(-pid, SIGKILL);
      }
    }
  }
  OfficeProcess& process_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool stop_ = false;
  bool armed_ = false;
  bool fired_ = false;
  std::chrono::steady_clock::time_point deadline_;
  std::thread thread_;
};

bool isWordFilter(const OUString& filter) {
  return filter.startsWith("MS Word") || filter.startsWith("MS WinWord") || filter.startsWith("Office Open XML Text") ||
         filter == "Rich Text Format";
}

class OfficeProcessor : public OfficeWordProcessor {
 public:
  explicit OfficeProcessor(const OfficeOptions& options) : options_(options), watchdog_(process_) {}
  ~OfficeProcessor() override { shutDown(); }

  bool attachOrStart() override {
    if (desktop_.is() && process_.running()) return true;
    std::string why;
    return start(&why);
  }

  std::optional<std::uintmax_t> fileSize(const std::string& path) override {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    return static_cast<std::uintmax_t>(st.st_size);
  }

  std::unique_ptr<Document> openDocument(const std::string& path, std::string* why) override {
    trouble_.clear();
    crash_ = false;
    std::string reason;
    if (!checkFile(path, &reason)) {
      if (why) *why = reason;
      return nullptr;
    }
    for (int attempt = 0; attempt < 2; ++attempt) {
      if (!attachOrStart()) {
        if (why) *why = "the office cannot be started";
        return nullptr;
      }
      watchdog_.arm(options_.documentTimeout);
      bool retry = false;
      auto doc = load(path, &reason, &retry);
      if (doc) return doc;
      const bool fired = watchdog_.disarm();
      if (fired) reason = "the office did not finish with the document within " +
                          std::to_string(options_.documentTimeout.count() / 1000) + " s";
      if (!process_.running() || fired) forgetOffice();
      if (!retry || fired) break;
    }
    if (why) *why = reason;
    return nullptr;
  }

  void closeDocument(std::unique_ptr<Document> doc) override {
    if (!doc) return;
    auto* office = static_cast<OfficeDocument*>(doc.get());
    if (process_.running()) {
      try {
        Reference<css::util::XCloseable> closeable(office->component(), UNO_QUERY);
        calls_.add();
        if (closeable.is()) closeable->close(true);
        else office->component()->dispose();
        calls_.add();
      } catch (...) {
      }
    }
    doc.reset();
    const bool fired = watchdog_.disarm();
    if (fired) {
      trouble_ = "the office did not finish with the document within " +
                 std::to_string(options_.documentTimeout.count() / 1000) + " s and was stopped";
      forgetOffice();
    } else if (!process_.running()) {
      trouble_ = "the office ended unexpectedly while working on the document";
      crash_ = true;
      forgetOffice();
    }
  }

  std::string documentTrouble() const override { return trouble_; }
  bool troubleWasCrash() const override { return crash_; }
  int officePid() const override { return process_.running() ? process_.pid() : 0; }
  long remoteCalls() const override { return calls_.calls.load(); }

  bool writeModelDocument(const ModelDocument& model, const std::string& path, std::string* why) override {
    if (!attachOrStart()) {
      if (why) *why = "the office cannot be started";
      return false;
    }
    return buildDocument(desktop_, model, path, why);
  }

 private:
  bool checkFile(const std::string& path, std::string* why) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
      *why = errno == ENOENT ? "no such file" : std::string("cannot be read: ") + std::strerror(errno);
      return false;
    }
    if (S_ISDIR(st.st_mode)) {
      *why = "a folder, not a document";
      return false;
    }
    if (!S_ISREG(st.st_mode)) {
      *why = "not a regular file";
      return false;
    }
    if (::access(path.c_str(), R_OK) != 0 || !std::ifstream(path, std::ios::binary)) {
      *why = std::string("cannot be read: ") + std::strerror(errno ? errno : EACCES);
      return false;
    }
    if (st.st_size == 0) {
      *why = "the file is empty";
      return false;
    }
    return true;
  }

  std::unique_ptr<Document> load(const std::string& path, std::string* why, bool* retry) {
    *retry = false;
    Reference<css::lang::XComponent> component;
    try {
      PropertyValue args[] = {
          property("Hidden", uno::Any(true)),
          property("MacroExecutionMode", uno::Any(css::document::MacroExecMode::NEVER_EXECUTE)),
          property("UpdateDocMode", uno::Any(css::document::UpdateDocMode::NO_UPDATE)),
          property("Silent", uno::Any(true)),
      };
      Reference<css::frame::XComponentLoader> loader(desktop_, UNO_QUERY_THROW);
      component = loader->loadComponentFromURL(utf8ToOUString(fileUrlOf(path)), "_blank", 0,
                                               uno::Sequence<PropertyValue>(args, 4));
      calls_.add(2);
    } catch (const uno::Exception& e) {
      calls_.add(2);
      if (!process_.running()) {
        *why = "the office ended while opening the document";
        *retry = true;
        return nullptr;
      }
      *why = "the office cannot open it (damaged, protected by a password, or not a document)";
      const std::string detail = oneLine(e.Message);
      if (!detail.empty()) *why += ": " + detail;
      return nullptr;
    }
    if (!component.is()) {
      if (!process_.running()) {
        *why = "the office ended while opening the document";
        *retry = true;
      } else {
        *why = "the office cannot open it (damaged, protected by a password, or not a document)";
      }
      return nullptr;
    }
    try {
      Reference<css::frame::XModel> model(component, UNO_QUERY);
      Reference<css::text::XTextDocument> text(component, UNO_QUERY);
      calls_.add(2);
      OUString filter;
      if (model.is()) {
        const uno::Sequence<PropertyValue> used = model->getArgs();
        calls_.add();
        for (const auto& p : used)
          if (p.Name == "FilterName") p.Value >>= filter;
      }
      if (!text.is() || !isWordFilter(filter)) {
        closeComponent(component);
        *why = "not a Word document" + (filter.isEmpty() ? std::string() : " (read as " + ouStringToUtf8(filter) + ")");
        return nullptr;
      }
      auto doc = std::make_unique<OfficeDocument>(component, calls_, true);
      if (!doc->ready()) {
        closeComponent(component);
        *why = "the office opened it but offers no text view of it";
        return nullptr;
      }
      return doc;
    } catch (...) {
      closeComponent(component);
      *why = "the office cannot open it";
      return nullptr;
    }
  }

  void closeComponent(const Reference<css::lang::XComponent>& component) {
    try {
      Reference<css::util::XCloseable> closeable(component, UNO_QUERY);
      if (closeable.is()) closeable->close(true);
      else component->dispose();
      calls_.add(2);
    } catch (...) {
    }
  }

  bool start(std::string* why) {
    forgetOffice();
    Reference<uno::XComponentContext> local = localContext(why);
    if (!local.is()) return false;
    static std::once_flag cleaned;
    std::call_once(cleaned, [] { OfficeProcess::removeStaleLeftovers(); });
    // A fresh profile makes the first start end with 81: start it again.
    for (int attempt = 0; attempt < 3; ++attempt) {
      if (!process_.start(why)) return false;
      const std::string url = "uno:pipe,name=" + process_.pipeName() + ";urp;StarOffice.ComponentContext";
      const auto deadline = std::chrono::steady_clock::now() + options_.startTimeout;
      try {
        Reference<css::bridge::XUnoUrlResolver> resolver = css::bridge::UnoUrlResolver::create(local);
        while (std::chrono::steady_clock::now() < deadline && process_.running()) {
          try {
            Reference<uno::XComponentContext> remote(resolver->resolve(utf8ToOUString(url)), UNO_QUERY_THROW);
            desktop_ = css::frame::Desktop::create(remote);
            calls_.add(3);
            process_.markHealthy();
            return true;
          } catch (const css::connection::NoConnectException&) {
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
          }
        }
      } catch (const uno::Exception& e) {
        if (why) *why = "cannot connect to the office: " + oneLine(e.Message);
      }
      if (process_.running()) {
        process_.kill();
        if (why && why->empty()) *why = "the office did not answer in time";
        return false;
      }
      process_.kill();  // reaps it
      // A fresh profile ends the first start with 81; a template should not.
      if (process_.profileFromTemplate()) process_.discardTemplate();
    }
    if (why && why->empty()) *why = "the office ended at its start";
    return false;
  }

  void forgetOffice() {
    desktop_.clear();
    if (process_.running() && process_.exitStatus() == -1 && watchdog_.fired()) process_.kill();
    if (!process_.running()) process_.kill();  // reaps and joins
  }

  void shutDown() {
    watchdog_.disarm();
    if (desktop_.is() && process_.running()) {
      watchdog_.arm(std::chrono::seconds(10));
      try {
        desktop_->terminate();
      } catch (...) {
      }
      watchdog_.disarm();
    }
    desktop_.clear();
    process_.stop(std::chrono::milliseconds(3000));
  }

  OfficeOptions options_;
  OfficeProcess process_;
  Watchdog watchdog_;
  Reference<css::frame::XDesktop2> desktop_;
  CallCounter calls_;
  std::string trouble_;
  bool crash_ = false;
};

}  // namespace
}  // namespace office

std::unique_ptr<OfficeWordProcessor> makeOfficeProcessor(const OfficeOptions& options) {
  return std::make_unique<office::OfficeProcessor>(options);
}

std::unique_ptr<WordProcessor> makeOfficeWordProcessor() { return makeOfficeProcessor(); }

}  // namespace prodex
