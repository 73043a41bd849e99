// The validation run as a component the office loads into its own process:
// the engine's calls into the document then cost no round trip. We register
// it for our private offices only; it is a job that takes a path and the
// run's options and returns the encoded answer (in_office_run.h).
#include <com/sun/star/awt/AsyncCallback.hpp>
#include <com/sun/star/awt/XCallback.hpp>
#include <com/sun/star/beans/NamedValue.hpp>
#include <com/sun/star/beans/XPropertyChangeListener.hpp>
#include <com/sun/star/frame/Desktop.hpp>
#include <com/sun/star/lang/IllegalArgumentException.hpp>
#include <com/sun/star/lang/XServiceInfo.hpp>
#include <com/sun/star/lang/XSingleComponentFactory.hpp>
#include <com/sun/star/task/XJob.hpp>
#include <com/sun/star/uno/RuntimeException.hpp>
#include <cppuhelper/factory.hxx>
#include <signal.h>
#include <cppuhelper/exc_hlp.hxx>
#include <cppuhelper/implbase1.hxx>
#include <cppuhelper/implbase2.hxx>
#include <cppuhelper/supportsservice.hxx>
#include <rtl/ref.hxx>

#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>

#include "inoffice/in_office_run.h"
#include "word/libreoffice/office.h"
#include "word/libreoffice/office_document.h"
#include "word/libreoffice/office_open.h"
#include "word/libreoffice/office_uno.h"

namespace prodex::office {
namespace {

// The word processor as seen from inside the office: no process to start.
class LocalOffice : public WordProcessor {
 public:
  LocalOffice(const Reference<uno::XComponentContext>& context, CallCounter& calls)
      : context_(context), calls_(calls) {}

  StartResult attachOrStart() override {
    if (desktop_.is()) return {};
    try {
      desktop_ = css::frame::Desktop::create(context_);
      return {};
    } catch (const uno::Exception& e) {
      return StartResult::failure(OpenFailure::NoWordProcessor, "no desktop in the office: " + oneLine(e.Message));
    }
  }
  std::optional<std::uintmax_t> fileSize(const std::string& path) override { return regularFileSize(path); }
  OpenResult openDocument(const std::string& path) override {
    const WordFileResult format = checkDocumentFile(path);
    if (!format) return OpenResult::failure(OpenFailure::CannotOpen, format.detail());
    LoadResult out = loadWordDocument(context_, desktop_, path, *format, calls_);
    if (!out) return OpenResult::failure(OpenFailure::CannotOpen, out.detail());
    return std::unique_ptr<Document>(out.take());
  }
  void closeDocument(std::unique_ptr<Document> doc) override {
    if (doc) closeOfficeComponent(static_cast<OfficeDocument*>(doc.get())->component(), calls_);
  }

 private:
  Reference<uno::XComponentContext> context_;
  CallCounter& calls_;
  Reference<css::frame::XDesktop2> desktop_;
};

// A run handed to the office's main thread: its steps queue up for the
// waiting thread, and its answer or failure comes back to it.
class MainThreadRun : public cppu::WeakImplHelper1<css::awt::XCallback> {
 public:
  std::function<std::string()> work;

  void SAL_CALL notify(const uno::Any&) override {
    std::string bytes;
    uno::Any failure;
    std::string stopped;
    // Only UNO exceptions may be told back; nothing may escape into the
    // office's event loop.
    try {
      bytes = work();
    } catch (const uno::Exception&) {
      failure = cppu::getCaughtException();
    } catch (const std::exception& e) {
      stopped = std::string("validation stopped: ") + e.what();
    } catch (...) {
      stopped = "validation stopped on an unknown error";
    }
    std::lock_guard lock(mutex_);
    bytes_ = std::move(bytes);
    failure_ = failure;
    stopped_ = std::move(stopped);
    done_ = true;
    changed_.notify_all();
  }

  void post(const UiEvent& e) {
    std::lock_guard lock(mutex_);
    events_.push_back(e);
    changed_.notify_all();
  }

  // Passes each step to tell() as it comes, then answers or throws as the
  // run ended.
  std::string wait(const std::function<void(const UiEvent&)>& tell) {
    std::unique_lock lock(mutex_);
    for (;;) {
      changed_.wait(lock, [&] { return done_ || !events_.empty(); });
      while (!events_.empty()) {
        const UiEvent e = std::move(events_.front());
        events_.pop_front();
        lock.unlock();
        tell(e);
        lock.lock();
      }
      if (done_ && events_.empty()) break;
    }
    if (failure_.hasValue()) cppu::throwException(failure_);
    if (!stopped_.empty()) throw uno::RuntimeException(utf8ToOUString(stopped_), uno::Reference<uno::XInterface>());
    return std::move(bytes_);
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<UiEvent> events_;
  bool done_ = false;
  std::string bytes_;
  uno::Any failure_;
  std::string stopped_;
};

class InOfficeValidation : public cppu::WeakImplHelper2<css::task::XJob, css::lang::XServiceInfo> {
 public:
  explicit InOfficeValidation(const Reference<uno::XComponentContext>& context) : context_(context) {}

  uno::Any SAL_CALL execute(const uno::Sequence<css::beans::NamedValue>& arguments) override {
    uno::Sequence<sal_Int8> pathBytes, optionsBytes;
    Reference<css::beans::XPropertyChangeListener> listener;
    for (const auto& a : arguments) {
      if (a.Name.equalsAscii(kInOfficePathArgument))
        a.Value >>= pathBytes;
      else if (a.Name.equalsAscii(kInOfficeOptionsArgument))
        a.Value >>= optionsBytes;
      else if (a.Name.equalsAscii(kInOfficeListenerArgument))
        a.Value >>= listener;
      else
        // An option we do not know may be one that keeps us from writing:
        // ignored, the run could write what the caller asked us not to.
        throw css::lang::IllegalArgumentException("unknown argument " + a.Name, *this, 0);
    }
    const std::string path(reinterpret_cast<const char*>(pathBytes.getConstArray()),
                           static_cast<size_t>(pathBytes.getLength()));
    const std::optional<RunOptions> options = decodeOptions(std::string_view(
        reinterpret_cast<const char*>(optionsBytes.getConstArray()), static_cast<size_t>(optionsBytes.getLength())));
    if (path.empty() || !options)
      throw css::lang::IllegalArgumentException("a path and the run's options are needed", *this, 0);
    // The office makes a write over the file size limit fatal; our saves
    // want the failed write instead, to say so and leave the file alone.
    ::signal(SIGXFSZ, SIG_IGN);
    // The run is made on the office's main thread, which holds the office's
    // lock anyway: made on this thread, every call would take that lock
    // from the main thread, which wakes for its idle work in between; the
    // two threads then hand the lock to and fro for each call. This thread
    // waits and passes each step on to the caller, on the thread that
    // waits for this job there.
    rtl::Reference<MainThreadRun> run(new MainThreadRun);
    const bool wantEvents = listener.is();
    run->work = [context = context_, run_ = run.get(), path, options = *options, wantEvents] {
      CallCounter calls;
      LocalOffice office(context, calls);
      std::function<void(const UiEvent&)> forward;
      if (wantEvents) forward = [run_](const UiEvent& e) { run_->post(e); };
      InOfficeAnswer answer = runValidation(office, path, options, forward);
      answer.result.officeCalls = calls.calls.load();
      return answer.encode();
    };
    css::awt::AsyncCallback::create(context_)->addCallback(Reference<css::awt::XCallback>(run.get()), uno::Any());
    const std::string bytes = run->wait([&](const UiEvent& e) {
      css::beans::PropertyChangeEvent event;
      event.Source = *this;
      event.PropertyName = OUString::createFromAscii(kInOfficeListenerArgument);
      event.PropertyHandle = e.kind;
      event.NewValue <<= uno::Sequence<sal_Int8>(reinterpret_cast<const sal_Int8*>(e.text.data()),
                                                 static_cast<sal_Int32>(e.text.size()));
      listener->propertyChange(event);
    });
    return uno::Any(
        uno::Sequence<sal_Int8>(reinterpret_cast<const sal_Int8*>(bytes.data()), static_cast<sal_Int32>(bytes.size())));
  }

  OUString SAL_CALL getImplementationName() override { return OUString::createFromAscii(kInOfficeImplementation); }
  sal_Bool SAL_CALL supportsService(const OUString& name) override { return cppu::supportsService(this, name); }
  uno::Sequence<OUString> SAL_CALL getSupportedServiceNames() override { return serviceNames(); }

  static uno::Sequence<OUString> serviceNames() {
    const OUString name = OUString::createFromAscii(kInOfficeService);
    return uno::Sequence<OUString>(&name, 1);
  }

 private:
  Reference<uno::XComponentContext> context_;
};

Reference<uno::XInterface> SAL_CALL create(const Reference<uno::XComponentContext>& context) {
  return static_cast<cppu::OWeakObject*>(new InOfficeValidation(context));
}

}  // namespace
}  // namespace prodex::office

extern "C" SAL_DLLPUBLIC_EXPORT void* component_getFactory(const char* name, void* /*serviceManager*/,
                                                           void* /*registryKey*/) {
  using namespace prodex::office;
  if (!name || std::strcmp(name, kInOfficeImplementation) != 0) return nullptr;
  Reference<css::lang::XSingleComponentFactory> factory = cppu::createSingleComponentFactory(
      create, OUString::createFromAscii(kInOfficeImplementation), InOfficeValidation::serviceNames());
  if (!factory.is()) return nullptr;
  factory->acquire();
  return factory.get();
}
