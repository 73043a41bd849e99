#include "word/libreoffice/office_open.h"

#include <com/sun/star/awt/Toolkit.hpp>
#include <com/sun/star/awt/WindowAttribute.hpp>
#include <com/sun/star/awt/WindowClass.hpp>
#include <com/sun/star/awt/WindowDescriptor.hpp>
#include <com/sun/star/container/XNameAccess.hpp>
#include <com/sun/star/document/MacroExecMode.hpp>
#include <com/sun/star/document/XTypeDetection.hpp>
#include <com/sun/star/document/UpdateDocMode.hpp>
#include <com/sun/star/frame/Frame.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/lang/DisposedException.hpp>
#include <com/sun/star/util/XCloseable.hpp>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

#include "word/libreoffice/office.h"
#include "word/libreoffice/office_document.h"

namespace prodex::office {

namespace {

// The Word import filters, by the format the file's bytes showed. A
// compound file may also hold a password-protected package.
const char* const kBinaryFilters[] = {"MS Word 97", "MS Word 97 Vorlage", "MS Word 95", "MS Word 95 Vorlage",
                                      "MS WinWord 6.0"};
const char* const kPackageFilters[] = {"MS Word 2007 XML", "MS Word 2007 XML Template", "MS Word 2007 XML VBA",
                                       "Office Open XML Text", "Office Open XML Text Template"};

bool oneOf(const OUString& filter, const char* const* begin, const char* const* end) {
  return std::any_of(begin, end, [&](const char* name) { return filter.equalsAscii(name); });
}

bool filterFits(WordFormat format, const OUString& filter) {
  const bool package = oneOf(filter, std::begin(kPackageFilters), std::end(kPackageFilters));
  switch (format) {
    case WordFormat::Binary: return package || oneOf(filter, std::begin(kBinaryFilters), std::end(kBinaryFilters));
    case WordFormat::Package: return package;
    case WordFormat::Rtf: return filter == "Rich Text Format";
  }
  return false;
}

// The import filter the office's type detection picks for the file; ""
// when it knows no type for it. Detection reads the file but loads nothing.
OUString detectedFilter(const Reference<uno::XComponentContext>& context, const OUString& url, CallCounter& calls) {
  using css::beans::PropertyValue;
  Reference<css::document::XTypeDetection> detection(
      context->getServiceManager()->createInstanceWithContext("com.sun.star.document.TypeDetection", context),
      UNO_QUERY_THROW);
  // Read only here too: the detection opens the file as the loading would.
  uno::Sequence<PropertyValue> descriptor(2);
  descriptor.getArray()[0] = property("URL", uno::Any(url));
  descriptor.getArray()[1] = property("ReadOnly", uno::Any(true));
  const OUString type = detection->queryTypeByDescriptor(descriptor, true);
  calls.add(2);
  if (type.isEmpty()) return {};
  uno::Sequence<PropertyValue> props;
  Reference<css::container::XNameAccess>(detection, UNO_QUERY_THROW)->getByName(type) >>= props;
  calls.add();
  OUString filter;
  for (const auto& p : props)
    if (p.Name == "PreferredFilter") p.Value >>= filter;
  return filter;
}

// A frame with no layout manager for a document nobody sees: a frame of the
// desktop's would build menus, toolbars, a status bar and a sidebar for it,
// on the office's main thread and under the lock our calls need. It closes
// with the document. Kept out of the desktop's list of frames: once closed
// there, it left the desktop unable to make new documents. Null when the
// office cannot make one; the document then gets a frame from the desktop.
Reference<css::frame::XFrame2> bareFrame(const Reference<uno::XComponentContext>& context, CallCounter& calls) {
  try {
    Reference<css::awt::XToolkit2> toolkit = css::awt::Toolkit::create(context);
    css::awt::WindowDescriptor window;
    window.Type = css::awt::WindowClass_TOP;
    window.WindowServiceName = "window";
    window.ParentIndex = -1;
    window.Bounds = css::awt::Rectangle(0, 0, 800, 600);
    window.WindowAttributes = css::awt::WindowAttribute::BORDER;
    Reference<css::awt::XWindow> container(toolkit->createWindow(window), UNO_QUERY_THROW);
    Reference<css::frame::XFrame2> frame = css::frame::Frame::create(context);
    frame->initialize(container);
    frame->setLayoutManager(Reference<uno::XInterface>());
    calls.add(6);
    return frame;
  } catch (const uno::Exception&) {
    calls.add();
    return {};
  }
}

const char* kCannotOpen = "the office cannot open it (damaged, protected by a password, or not a document)";

}  // namespace

std::optional<std::uintmax_t> regularFileSize(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return static_cast<std::uintmax_t>(st.st_size);
}

std::optional<WordFormat> checkDocumentFile(const std::string& path, std::string* why) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    *why = errno == ENOENT ? "no such file" : std::string("cannot be read: ") + std::strerror(errno);
    return std::nullopt;
  }
  if (S_ISDIR(st.st_mode)) {
    *why = "a folder, not a document";
    return std::nullopt;
  }
  if (!S_ISREG(st.st_mode)) {
    *why = "not a regular file";
    return std::nullopt;
  }
  if (::access(path.c_str(), R_OK) != 0 || !std::ifstream(path, std::ios::binary)) {
    *why = std::string("cannot be read: ") + std::strerror(errno ? errno : EACCES);
    return std::nullopt;
  }
  if (st.st_size == 0) {
    *why = "the file is empty";
    return std::nullopt;
  }
  return lookAtWordFile(path, why);
}

LoadOutcome loadWordDocument(const Reference<uno::XComponentContext>& context,
                             const Reference<css::frame::XDesktop2>& desktop, const std::string& path,
                             WordFormat format, CallCounter& calls) {
  using css::beans::PropertyValue;
  LoadOutcome out;
  Reference<css::lang::XComponent> component;
  Reference<css::frame::XFrame2> frame;
  // The URL carries the path's bytes as they are, whatever their encoding.
  const OUString url = utf8ToOUString(fileUrlOf(path));
  // What the office is about to read: the mark replaces exactly this file.
  const FileState loaded = fileStateOf(path);
  OUString filter;
  try {
    filter = detectedFilter(context, url, calls);
    if (filter.isEmpty()) {
      out.why = kCannotOpen;
      return out;
    }
    if (!filterFits(format, filter)) {
      out.why = "not a Word document (the office reads it as " + ouStringToUtf8(filter) + ")";
      return out;
    }
    // Documents come from outsiders: read only by the filter chosen above,
    // never run their macros, never update their links; a template is
    // opened as itself. The office opens the file for reading only: every
    // save is ours, into a new file put in place, so the user's file is
    // never open for writing in the office.
    PropertyValue args[] = {
        property("Hidden", uno::Any(true)),
        property("ReadOnly", uno::Any(true)),
        property("MacroExecutionMode", uno::Any(css::document::MacroExecMode::NEVER_EXECUTE)),
        property("UpdateDocMode", uno::Any(css::document::UpdateDocMode::NO_UPDATE)),
        property("Silent", uno::Any(true)),
        property("FilterName", uno::Any(filter)),
        property("AsTemplate", uno::Any(false)),
    };
    frame = bareFrame(context, calls);
    Reference<css::frame::XComponentLoader> loader;
    if (frame.is())
      loader.set(frame, UNO_QUERY_THROW);
    else
      loader.set(desktop, UNO_QUERY_THROW);
    component = loader->loadComponentFromURL(url, OUString::createFromAscii(frame.is() ? "_self" : "_blank"), 0,
                                             uno::Sequence<PropertyValue>(args, std::size(args)));
    calls.add(2);
  } catch (const css::lang::DisposedException&) {
    calls.add(2);
    out.officeTrouble = out.bridgeGone = true;
    out.why = kCannotOpen;
    return out;
  } catch (const uno::Exception& e) {
    calls.add(2);
    if (frame.is()) closeOfficeComponent(Reference<css::lang::XComponent>(frame, UNO_QUERY), calls);
    out.officeTrouble = true;
    out.why = kCannotOpen;
    const std::string detail = oneLine(e.Message);
    if (!detail.empty()) out.why += ": " + detail;
    return out;
  }
  if (!component.is()) {
    if (frame.is()) closeOfficeComponent(Reference<css::lang::XComponent>(frame, UNO_QUERY), calls);
    out.officeTrouble = true;
    out.why = kCannotOpen;
    return out;
  }
  try {
    Reference<css::frame::XModel> model(component, UNO_QUERY);
    Reference<css::text::XTextDocument> text(component, UNO_QUERY);
    calls.add(2);
    OUString used;
    if (model.is()) {
      const uno::Sequence<PropertyValue> args = model->getArgs();
      calls.add();
      for (const auto& p : args)
        if (p.Name == "FilterName") p.Value >>= used;
    }
    // The office keeps to the filter it was given; should it ever not, the
    // document is not taken.
    if (!text.is() || used != filter) {
      closeOfficeComponent(component, calls);
      out.why = "not a Word document" + (used.isEmpty() ? std::string() : " (read as " + ouStringToUtf8(used) + ")");
      return out;
    }
    auto doc = std::make_unique<OfficeDocument>(component, calls, true);
    doc->setOwnPath(path, format, loaded);
    if (!doc->ready()) {
      closeOfficeComponent(component, calls);
      out.why = "the office opened it but offers no text view of it";
      return out;
    }
    if (format == WordFormat::Package && !packageNamesDefaultFont(path)) doc->useWordDefaultFont();
    doc->acceptTrackedChanges();
    out.doc = std::move(doc);
  } catch (const css::lang::DisposedException&) {
    out.officeTrouble = out.bridgeGone = true;
    out.why = "the office cannot open it";
  } catch (const uno::Exception&) {
    closeOfficeComponent(component, calls);
    out.why = "the office cannot open it";
  }
  return out;
}

void closeOfficeComponent(const Reference<css::lang::XComponent>& component, CallCounter& calls) {
  try {
    Reference<css::util::XCloseable> closeable(component, UNO_QUERY);
    if (closeable.is())
      closeable->close(true);
    else
      component->dispose();
    calls.add(2);
  } catch (const uno::Exception&) {
    // A document the office will not close, or an office gone, leaves
    // nothing more to do with it.
  }
}

}  // namespace prodex::office
