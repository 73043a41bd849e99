#include <com/sun/star/beans/NamedValue.hpp>
#include <com/sun/star/beans/XPropertyChangeListener.hpp>
#include <com/sun/star/bridge/UnoUrlResolver.hpp>
#include <com/sun/star/bridge/XUnoUrlResolver.hpp>
#include <com/sun/star/configuration/theDefaultProvider.hpp>
#include <com/sun/star/connection/NoConnectException.hpp>
#include <com/sun/star/container/XNameReplace.hpp>
#include <com/sun/star/frame/Desktop.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/lang/DisposedException.hpp>
#include <com/sun/star/lang/XMultiComponentFactory.hpp>
#include <com/sun/star/lang/XMultiServiceFactory.hpp>
#include <com/sun/star/task/XJob.hpp>
#include <com/sun/star/uno/RuntimeException.hpp>
#include <com/sun/star/util/XChangesBatch.hpp>
#include <com/sun/star/util/XCloseable.hpp>
#include <cppuhelper/bootstrap.hxx>
#include <cppuhelper/implbase1.hxx>
#include <rtl/ref.hxx>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>
#include <thread>

#include "word/libreoffice/office.h"
#include "word/libreoffice/office_desktop.h"
#include "word/libreoffice/office_document.h"
#include "word/libreoffice/office_open.h"
#include "word/libreoffice/office_process.h"
#include "word/libreoffice/office_uno.h"

namespace prodex {

std::string fileUrlOf(const std::string& path) {
  std::error_code ec;
  std::string abs = std::filesystem::absolute(path, ec).lexically_normal().string();
  if (ec) abs = path;
  static const char* hex = "0123456789ABCDEF";
  auto escape = [](std::string& url, unsigned char c) {
    url += '%';
    url += hex[c >> 4];
    url += hex[c & 15];
  };
  std::string url = "file://";
  for (unsigned char c : abs) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
        c == '_' || c == '~' || c == '/') {
      url += static_cast<char>(c);
    } else if (c < 0x80) {
      escape(url, c);
    } else {
      // The office turns the URL's characters into the path's bytes by its
      // single-byte locale (OfficeProcess): byte c travels as U+00XX, which
      // the URL holds as UTF-8.
      escape(url, static_cast<unsigned char>(0xC0 | (c >> 6)));
      escape(url, static_cast<unsigned char>(0x80 | (c & 0x3F)));
    }
  }
  return url;
}

namespace office {
namespace {

// Told each event of a job inside the office as it happens: its handle the
// event's kind, its new value the bytes. The office calls back on the thread
// that waits for the job, so the events reach onEvent there, in order; one
// arriving on another thread is kept for the end of the job.
class LiveEvents : public cppu::WeakImplHelper1<css::beans::XPropertyChangeListener> {
 public:
  using OnEvent = std::function<void(int kind, const std::string& bytes)>;
  explicit LiveEvents(OnEvent onEvent) : onEvent_(std::move(onEvent)), waiting_(std::this_thread::get_id()) {}

  void SAL_CALL propertyChange(const css::beans::PropertyChangeEvent& event) override {
    uno::Sequence<sal_Int8> bytes;
    event.NewValue >>= bytes;
    Event e{event.PropertyHandle,
            std::string(reinterpret_cast<const char*>(bytes.getConstArray()), static_cast<size_t>(bytes.getLength()))};
    if (std::this_thread::get_id() == waiting_) {
      if (onEvent_) onEvent_(e.kind, e.bytes);
    } else {
      std::lock_guard<std::mutex> lock(mutex_);
      later_.push_back(std::move(e));
    }
  }
  void SAL_CALL disposing(const css::lang::EventObject&) override {}

  // What came on another thread, now on ours.
  void showKept() {
    std::vector<Event> kept;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      kept.swap(later_);
    }
    if (onEvent_)
      for (const Event& e : kept) onEvent_(e.kind, e.bytes);
  }

 private:
  struct Event {
    int kind;
    std::string bytes;
  };
  const OnEvent onEvent_;
  const std::thread::id waiting_;
  std::mutex mutex_;
  std::vector<Event> later_;
};

// The office's form of a job's argument.
uno::Any anyOfArgument(const JobArgument& argument) {
  if (const auto* bytes = std::get_if<std::string>(&argument.value))
    return uno::Any(uno::Sequence<sal_Int8>(reinterpret_cast<const sal_Int8*>(bytes->data()),
                                            static_cast<sal_Int32>(bytes->size())));
  if (const auto* number = std::get_if<int>(&argument.value)) return uno::Any(static_cast<sal_Int32>(*number));
  return uno::Any(std::get<bool>(argument.value));
}

enum class LocalContextProblem { None, NoUno };

// The client side of UNO, once per process.
Result<Reference<uno::XComponentContext>, LocalContextProblem> localContext() {
  static std::once_flag once;
  static Reference<uno::XComponentContext> context;
  static std::string failure;
  std::call_once(once, [] {
    // The bridge writes to the office's socket without asking the kernel to
    // spare us SIGPIPE; a dying office would take us along, where it must
    // come back as a failed call. A handler the program set stays.
    struct sigaction current {};
    if (::sigaction(SIGPIPE, nullptr, &current) == 0 && current.sa_handler == SIG_DFL) ::signal(SIGPIPE, SIG_IGN);
    ::setenv("URE_BOOTSTRAP", "vnd.sun.star.pathname:" PRODEX_OFFICE_PROGRAM "/fundamentalrc", 0);
    try {
      context = cppu::defaultBootstrap_InitialComponentContext();
    } catch (const uno::Exception& e) {
      failure = "cannot start UNO: " + oneLine(e.Message);
    }
  });
  using Context = Result<Reference<uno::XComponentContext>, LocalContextProblem>;
  if (!context.is()) return Context::failure(LocalContextProblem::NoUno, failure);
  return context;
}

// The office runs its renderer self-test at every start until its profile
// records the running version as seen; a headless office never records it
// itself. The test costs most of the start and decides nothing for us.
// Returns whether the profile had to be changed.
bool recordCurrentVersion(const Reference<uno::XComponentContext>& context, CallCounter& calls) {
  try {
    Reference<css::lang::XMultiServiceFactory> provider = css::configuration::theDefaultProvider::get(context);
    css::beans::NamedValue node(OUString("nodepath"), uno::Any(OUString("/org.openoffice.Setup/Product")));
    const uno::Any arg(node);
    const uno::Sequence<uno::Any> args(&arg, 1);
    Reference<css::container::XNameAccess> product(
        provider->createInstanceWithArguments("com.sun.star.configuration.ConfigurationUpdateAccess", args),
        UNO_QUERY_THROW);
    OUString version, last;
    product->getByName("ooSetupVersion") >>= version;
    product->getByName("ooSetupLastVersion") >>= last;
    calls.add(4);
    if (version.isEmpty() || version == last) return false;
    Reference<css::container::XNameReplace>(product, UNO_QUERY_THROW)
        ->replaceByName("ooSetupLastVersion", uno::Any(version));
    Reference<css::util::XChangesBatch>(product, UNO_QUERY_THROW)->commitChanges();
    calls.add(2);
    return true;
  } catch (const uno::Exception&) {
    return false;
  }
}

// The office's -nogui packages ship no comment windows, and a document view
// with a comment takes such an office down: a crash says so.
std::string officeEnded(std::string what) {
  if (::access(PRODEX_OFFICE_PROGRAM "/../share/config/soffice.cfg/modules/swriter/ui/annotation.ui", R_OK) != 0)
    what +=
        " (this office has no comment windows, which a document with comments needs: install the full "
        "libreoffice-writer package instead of libreoffice-writer-nogui)";
  return what;
}

enum class StartProblem {
  None,
  NoProcess,      // the office's process could not be started
  NoUno,          // our side of UNO did not come up
  CannotConnect,  // the office refused the connection
  NoAnswer,       // the office did not answer in time
  EndedAtStart,   // the office ended each time it was started
};

enum class OfficeLoadProblem {
  None,
  Refused,      // the office would not load it, or it is not taken
  OfficeEnded,  // the office ended under the load: one more try on a new office
};
using OfficeLoadResult = Result<std::unique_ptr<OfficeDocument>, OfficeLoadProblem>;

// lib/libprodex_inoffice.so beside the running program's bin/ folder.
std::string besideProgram() {
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  return (exe.parent_path().parent_path() / "lib" / "libprodex_inoffice.so").string();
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
  // Whether it fired since it was armed; it stays armed.
  bool fired() {
    std::lock_guard lock(mutex_);
    return fired_;
  }
  // Returns whether it fired since it was armed.
  bool disarm() {
    std::lock_guard lock(mutex_);
    armed_ = false;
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

class OfficeProcessor : public OfficeWordProcessor {
 public:
  explicit OfficeProcessor(const OfficeOptions& options) : options_(options), watchdog_(process_) {
    if (options_.inOffice) {
      std::string library = options_.componentLibrary.empty() ? besideProgram() : options_.componentLibrary;
      if (!library.empty() && ::access(library.c_str(), R_OK) == 0)
        process_.setComponentLibrary(library);
      else
        inOfficeMissing_ = true;
    }
  }
  ~OfficeProcessor() override { shutDown(); }

  StartResult attachOrStart() override {
    if (desktop_.is() && process_.running()) return {};
    ++starts_;
    // Why it did not start stays with the office; the user is told it could not.
    if (start()) return {};
    return StartResult::failure(OpenFailure::NoWordProcessor, "the office cannot be started");
  }

  std::optional<std::uintmax_t> fileSize(const std::string& path) override { return regularFileSize(path); }

  OpenResult openDocument(const std::string& path) override {
    trouble_.clear();
    crash_ = false;
    const WordFileResult format = checkDocumentFile(path);
    if (!format) return OpenResult::failure(OpenFailure::CannotOpen, format.detail());
    std::string reason;
    for (int attempt = 0; attempt < 2; ++attempt) {
      if (StartResult started = attachOrStart(); !started) return started;
      watchdog_.arm(options_.documentTimeout);
      OfficeLoadResult doc = load(path, *format);
      if (doc) return std::unique_ptr<Document>(doc.take());
      reason = doc.detail();
      const bool retry = doc.problem() == OfficeLoadProblem::OfficeEnded;
      const bool fired = watchdog_.disarm();
      if (fired)
        reason = "the office did not finish with the document within " +
                 std::to_string(options_.documentTimeout.count() / 1000) + " s";
      if (retry || fired || !process_.running()) forgetOffice();
      if (!retry || fired) break;
    }
    return OpenResult::failure(OpenFailure::CannotOpen, reason);
  }

  void closeDocument(std::unique_ptr<Document> doc) override {
    if (!doc) return;
    auto* office = static_cast<OfficeDocument*>(doc.get());
    bool bridgeGone = false;
    if (process_.running()) {
      try {
        Reference<css::util::XCloseable> closeable(office->component(), UNO_QUERY);
        calls_.add();
        if (closeable.is())
          closeable->close(true);
        else
          office->component()->dispose();
        calls_.add();
      } catch (const css::lang::DisposedException&) {
        bridgeGone = true;
      } catch (const uno::Exception&) {
        // A close the office refuses; settleWork tells whether it is still there.
      }
    }
    doc.reset();
    if (settleWork(bridgeGone))
      throw DocumentLost(crash_ ? DocumentLost::Why::Crashed : DocumentLost::Why::Stopped, trouble_);
  }

  int officePid() const override { return process_.running() ? process_.pid() : 0; }

  bool respondsWithin(std::chrono::milliseconds within) override {
    if (!desktop_.is() || !process_.running()) return false;
    // One call there and back that changes nothing; an office that does
    // not answer in time is killed by the watchdog, and the call fails.
    watchdog_.arm(within);
    bool failed = false;
    try {
      desktop_->getCurrentComponent();
      calls_.add(1);
    } catch (const uno::Exception&) {
      failed = true;
    }
    if (watchdog_.disarm() || failed || !process_.running()) {
      forgetOffice();
      return false;
    }
    return true;
  }

  long starts() const override { return starts_; }
  long remoteCalls() const override { return calls_.calls.load(); }
  bool officeCallRunning() const override { return callRunning_; }
  long inOfficeCalls() const override { return inOfficeCalls_; }

  void addInOfficeCalls(long calls) override { inOfficeCalls_ += calls; }

  InOfficeResult runInOffice(const std::string& path, const InOfficeJob& job) override {
    using F = InOfficeFailure;
    if (!options_.inOffice || inOfficeMissing_) return InOfficeResult::failure(F::Missing, "");
    // A file the office must not be given is told here, without an office;
    // the component looks again before it loads.
    if (const WordFileResult refused = checkDocumentFile(path); !refused)
      return InOfficeResult::failure(F::Refused, refused.detail());
    // As the opening would say it, without a second wait for an office that
    // does not start.
    if (StartResult started = attachOrStart(); !started) return InOfficeResult::failure(F::NotStarted, started.detail);
    trouble_.clear();
    crash_ = false;
    // An office that no longer answers hangs the first call as surely as a
    // document does: the bound holds from here.
    watchdog_.arm(options_.documentTimeout);
    Reference<css::task::XJob> component;
    bool gone = false;
    try {
      Reference<css::lang::XMultiComponentFactory> factory = remoteContext_->getServiceManager();
      component.set(factory->createInstanceWithContext(OUString::createFromAscii(kInOfficeService), remoteContext_),
                    UNO_QUERY);
      calls_.add(3);
    } catch (const css::lang::DisposedException&) {
      gone = true;
    } catch (const uno::Exception&) {
      // Told below: an office without our component.
    }
    if (!component.is()) {
      // Stopped, or dead: that office's trouble, not a missing component.
      if (settleWork(gone)) return InOfficeResult::failure(crash_ ? F::Crashed : F::Stopped, trouble_);
      inOfficeMissing_ = true;  // not registered in this office: run here from now on
      return InOfficeResult::failure(F::Missing, "");
    }
    std::vector<css::beans::NamedValue> args;
    for (const JobArgument& a : job.arguments) args.emplace_back(utf8ToOUString(a.name), anyOfArgument(a));
    rtl::Reference<LiveEvents> live(new LiveEvents(job.onEvent));
    if (!job.listenerArgument.empty())
      args.emplace_back(utf8ToOUString(job.listenerArgument),
                        uno::Any(Reference<css::beans::XPropertyChangeListener>(live.get())));
    uno::Sequence<sal_Int8> bytes;
    std::string failure;
    bool bridgeGone = false;
    watchdog_.arm(options_.documentTimeout);
    callRunning_ = true;
    try {
      component->execute(uno::Sequence<css::beans::NamedValue>(args.data(), static_cast<sal_Int32>(args.size()))) >>=
          bytes;
    } catch (const css::lang::DisposedException&) {
      bridgeGone = true;
    } catch (const uno::Exception& e) {
      failure = "the office failed on the document: " + oneLine(e.Message);
    }
    callRunning_ = false;
    calls_.add();
    live->showKept();
    if (settleWork(bridgeGone)) return InOfficeResult::failure(crash_ ? F::Crashed : F::Stopped, trouble_);
    if (!failure.empty()) {
      trouble_ = failure;
      return InOfficeResult::failure(F::Failed, trouble_);
    }
    return std::string(reinterpret_cast<const char*>(bytes.getConstArray()), static_cast<size_t>(bytes.getLength()));
  }

  const Reference<css::frame::XDesktop2>& desktop() const { return desktop_; }

 private:
  // The document, or why not; OfficeEnded is worth one more try on a new office.
  OfficeLoadResult load(const std::string& path, WordFormat format) {
    LoadResult out = loadWordDocument(remoteContext_, desktop_, path, format, calls_);
    if (out.problem() == LoadProblem::OfficeGone || (out.problem() == LoadProblem::LoadFailed && !process_.running()))
      return OfficeLoadResult::failure(OfficeLoadProblem::OfficeEnded,
                                       officeEnded("the office ended while opening the document"));
    if (!out) return OfficeLoadResult::failure(OfficeLoadProblem::Refused, out.detail());
    (*out)->setLossCheck([this](bool runtime) { return lostUnderCall(runtime); });
    return out.take();
  }

  Result<void, StartProblem> start() {
    using P = StartProblem;
    using Started = Result<void, StartProblem>;
    forgetOffice();
    // Our side of UNO comes up while the office starts.
    std::jthread bootstrap([] { (void)localContext(); });
    static std::once_flag cleaned;
    std::call_once(cleaned, [] { OfficeProcess::removeStaleLeftovers(); });
    // A refused connection says more than an office that then ended: kept across the tries.
    std::string connectFailure;
    // A fresh profile makes the first start end with 81: start it again.
    for (int attempt = 0; attempt < 3; ++attempt) {
      if (auto started = process_.start(); !started) return Started::failure(P::NoProcess, started.detail);
      if (bootstrap.joinable()) bootstrap.join();
      const auto local = localContext();
      if (!local) {
        process_.kill();
        return Started::failure(P::NoUno, local.detail());
      }
      const std::string url = "uno:pipe,name=" + process_.pipeName() + ";urp;StarOffice.ComponentContext";
      const auto deadline = std::chrono::steady_clock::now() + options_.startTimeout;
      try {
        Reference<css::bridge::XUnoUrlResolver> resolver = css::bridge::UnoUrlResolver::create(*local);
        while (std::chrono::steady_clock::now() < deadline && process_.running()) {
          try {
            Reference<uno::XComponentContext> remote(resolver->resolve(utf8ToOUString(url)), UNO_QUERY_THROW);
            desktop_ = css::frame::Desktop::create(remote);
            remoteContext_ = remote;
            calls_.add(3);
            process_.markHealthy();
            process_.noteIpcSocket();
            // A profile that had to learn the version goes into the
            // template anew when this office ends.
            if (recordCurrentVersion(remote, calls_) && process_.profileFromTemplate()) process_.discardTemplate();
            return {};
          } catch (const css::connection::NoConnectException&) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
          }
        }
      } catch (const uno::Exception& e) {
        connectFailure = "cannot connect to the office: " + oneLine(e.Message);
      }
      if (process_.running()) {
        process_.kill();
        if (!connectFailure.empty()) return Started::failure(P::CannotConnect, connectFailure);
        return Started::failure(P::NoAnswer, "the office did not answer in time");
      }
      process_.kill();  // reaps it
      // A fresh profile ends the first start with 81; a template should not.
      if (process_.profileFromTemplate()) process_.discardTemplate();
    }
    if (!connectFailure.empty()) return Started::failure(P::CannotConnect, connectFailure);
    return Started::failure(P::EndedAtStart, "the office ended at its start");
  }

  // After the work on a document: a watchdog that fired or an office that
  // died becomes the document's trouble. Returns whether there was any. A
  // connection found gone means a dying office even while its process
  // still runs.
  bool settleWork(bool bridgeGone = false) {
    if (watchdog_.disarm()) {
      trouble_ = stoppedText();
    } else if (bridgeGone || !process_.running()) {
      trouble_ = crashedText();
      crash_ = true;
    } else {
      return false;
    }
    forgetOffice();
    return true;
  }

  std::string stoppedText() const {
    return "the office did not finish with the document within " +
           std::to_string(options_.documentTimeout.count() / 1000) + " s and was stopped";
  }
  static std::string crashedText() {
    return officeEnded("the office ended unexpectedly while working on the document");
  }

  // A call on an open document failed: whether the office is gone, told as
  // settleWork will tell it when the document is closed. A runtime failure
  // with the process still there is a lost connection only when the office
  // no longer answers at all; any other failure is the office's answer.
  std::optional<DocumentLost> lostUnderCall(bool runtime) {
    using Why = DocumentLost::Why;
    if (watchdog_.fired()) return DocumentLost(Why::Stopped, stoppedText());
    if (!runtime) return std::nullopt;
    bool gone = !process_.running() || !remoteContext_.is();
    if (!gone) {
      try {
        remoteContext_->getServiceManager();
        calls_.add();
      } catch (const css::lang::DisposedException&) {
        gone = true;
      } catch (const uno::RuntimeException&) {
        // It answered: the failed call was refused.
      }
    }
    if (!gone) return std::nullopt;
    // A hung office does not answer the probe until the watchdog stops it.
    if (watchdog_.fired()) return DocumentLost(Why::Stopped, stoppedText());
    return DocumentLost(Why::Crashed, crashedText());
  }

  // Drops an office we can no longer use: one that still runs (hung, or
  // dying with its connection gone) is killed, one that ended is reaped.
  void forgetOffice() {
    desktop_.clear();
    remoteContext_.clear();
    process_.kill();
  }

  void shutDown() {
    watchdog_.disarm();
    // Our documents are closed and the profile goes with the folder: only a
    // profile about to be kept for later offices needs a clean exit, and the
    // office's own ending (10 ms here) is not waited for otherwise.
    const bool keep = process_.profileWorthKeeping();
    if (keep && desktop_.is() && process_.running()) {
      watchdog_.arm(std::chrono::seconds(10));
      try {
        desktop_->terminate();
      } catch (...) {
        // From the destructor: nothing may leave it. An office that did not
        // end is stopped or killed below.
      }
      watchdog_.disarm();
    }
    desktop_.clear();
    remoteContext_.clear();
    if (keep)
      process_.stop(std::chrono::milliseconds(3000));
    else
      process_.kill();
  }

  OfficeOptions options_;
  OfficeProcess process_;
  Watchdog watchdog_;
  Reference<css::frame::XDesktop2> desktop_;
  std::atomic<long> starts_{0};
  Reference<uno::XComponentContext> remoteContext_;
  CallCounter calls_;
  long inOfficeCalls_ = 0;
  bool inOfficeMissing_ = false;
  std::string trouble_;
  bool crash_ = false;
  bool callRunning_ = false;  // a whole run is being made inside the office
};

}  // namespace

Result<Reference<css::frame::XDesktop2>, OpenFailure> desktopOf(OfficeWordProcessor& office) {
  auto& ours = dynamic_cast<OfficeProcessor&>(office);
  if (StartResult started = ours.attachOrStart(); !started) return started;
  return ours.desktop();
}

}  // namespace office

std::unique_ptr<OfficeWordProcessor> makeOfficeProcessor(const OfficeOptions& options) {
  return std::make_unique<office::OfficeProcessor>(options);
}

std::unique_ptr<WordProcessor> makeOfficeWordProcessor() {
  return makeOfficeProcessor();
}

std::string officeVersion() {
  // The office's own configuration data names it; read without starting it.
  std::ifstream in(PRODEX_OFFICE_PROGRAM "/../share/registry/main.xcd", std::ios::binary);
  if (!in) return {};
  const std::string xcd((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto value = [&](const std::string& prop) -> std::string {
    const size_t at = xcd.find("<prop oor:name=\"" + prop + "\">");
    if (at == std::string::npos) return {};
    const size_t open = xcd.find("<value>", at);
    const size_t close = xcd.find("</value>", open);
    if (open == std::string::npos || close == std::string::npos || close - open > 80) return {};
    return xcd.substr(open + 7, close - open - 7);
  };
  const std::string name = value("ooName"), version = value("ooSetupVersionAboutBox");
  if (version.empty()) return {};
  return (name.empty() ? std::string("office") : name) + " " + version;
}

std::string inOfficeComponentLibrary(const OfficeOptions& options) {
  const std::string library = options.componentLibrary.empty() ? office::besideProgram() : options.componentLibrary;
  return !library.empty() && ::access(library.c_str(), R_OK) == 0 ? library : std::string();
}

}  // namespace prodex
