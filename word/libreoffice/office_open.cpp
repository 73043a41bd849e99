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

#include "word/libreoffice/import_repair.h"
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

const char* const kCannotOpen = "the office cannot open it (damaged, protected by a password, or not a document)";

}  // namespace

std::optional<std::uintmax_t> regularFileSize(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return static_cast<std::uintmax_t>(st.st_size);
}

WordFileResult checkDocumentFile(const std::string& path) {
  using P = WordFileProblem;
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0)
    return errno == ENOENT
               ? WordFileResult::failure(P::Missing, "no such file")
               : WordFileResult::failure(P::Unreadable, std::string("cannot be read: ") + std::strerror(errno));
  if (S_ISDIR(st.st_mode)) return WordFileResult::failure(P::Folder, "a folder, not a document");
  if (!S_ISREG(st.st_mode)) return WordFileResult::failure(P::NotRegular, "not a regular file");
  if (::access(path.c_str(), R_OK) != 0 || !std::ifstream(path, std::ios::binary))
    return WordFileResult::failure(P::Unreadable,
                                   std::string("cannot be read: ") + std::strerror(errno ? errno : EACCES));
  if (st.st_size == 0) return WordFileResult::failure(P::Empty, "the file is empty");
  return lookAtWordFile(path);
}

LoadResult loadWordDocument(const Reference<uno::XComponentContext>& context,
                            const Reference<css::frame::XDesktop2>& desktop, const std::string& path, WordFormat format,
                            CallCounter& calls) {
  using css::beans::PropertyValue;
  using P = LoadProblem;
  Reference<css::lang::XComponent> component;
  Reference<css::frame::XFrame2> frame;
  // What the office would misread is set right in a private copy, which it
  // reads instead. The URL carries the path's bytes as they are, whatever
  // their encoding.
  ImportCopy copy = importCopyOf(path, format);
  const OUString url = utf8ToOUString(fileUrlOf(copy.path().empty() ? path : copy.path()));
  // What the office is about to read: the mark replaces exactly this file.
  const FileState loaded = fileStateOf(path);
  OUString filter;
  try {
    filter = detectedFilter(context, url, calls);
    if (filter.isEmpty()) return LoadResult::failure(P::UnknownType, kCannotOpen);
    if (!filterFits(format, filter))
      return LoadResult::failure(P::NotWord,
                                 "not a Word document (the office reads it as " + ouStringToUtf8(filter) + ")");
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
    return LoadResult::failure(P::OfficeGone, kCannotOpen);
  } catch (const uno::Exception& e) {
    calls.add(2);
    if (frame.is()) closeOfficeComponent(Reference<css::lang::XComponent>(frame, UNO_QUERY), calls);
    const std::string detail = oneLine(e.Message);
    return LoadResult::failure(P::LoadFailed,
                               std::string(kCannotOpen) + (detail.empty() ? std::string() : ": " + detail));
  }
  if (!component.is()) {
    if (frame.is()) closeOfficeComponent(Reference<css::lang::XComponent>(frame, UNO_QUERY), calls);
    return LoadResult::failure(P::LoadFailed, kCannotOpen);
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
      return LoadResult::failure(
          P::NotWord,
          "not a Word document" + (used.isEmpty() ? std::string() : " (read as " + ouStringToUtf8(used) + ")"));
    }
    auto doc = std::make_unique<OfficeDocument>(component, calls, true);
    doc->setOwnPath(path, format, loaded);
    doc->keepImportCopy(std::move(copy));
    if (!doc->ready()) {
      closeOfficeComponent(component, calls);
      return LoadResult::failure(P::NoTextView, "the office opened it but offers no text view of it");
    }
    if (format == WordFormat::Package && !packageNamesDefaultFont(path)) doc->useWordDefaultFont();
    doc->acceptTrackedChanges();
    return LoadResult(std::move(doc));
  } catch (const css::lang::DisposedException&) {
    return LoadResult::failure(P::OfficeGone, "the office cannot open it");
  } catch (const uno::Exception&) {
    closeOfficeComponent(component, calls);
    return LoadResult::failure(P::NotTaken, "the office cannot open it");
  }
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
