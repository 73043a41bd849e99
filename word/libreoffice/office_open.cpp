#include "word/libreoffice/office_open.h"

#include <com/sun/star/document/MacroExecMode.hpp>
#include <com/sun/star/document/UpdateDocMode.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/lang/DisposedException.hpp>
#include <com/sun/star/util/XCloseable.hpp>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>

#include "word/libreoffice/office.h"
#include "word/libreoffice/office_document.h"

namespace prodex::office {

namespace {

bool isWordFilter(const OUString& filter) {
  return filter.startsWith("MS Word") || filter.startsWith("MS WinWord") || filter.startsWith("Office Open XML Text") ||
         filter == "Rich Text Format";
}

const char* kCannotOpen = "the office cannot open it (damaged, protected by a password, or not a document)";

}  // namespace

std::optional<std::uintmax_t> regularFileSize(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return static_cast<std::uintmax_t>(st.st_size);
}

bool checkDocumentFile(const std::string& path, std::string* why) {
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

LoadOutcome loadWordDocument(const Reference<css::frame::XDesktop2>& desktop, const std::string& path,
                             CallCounter& calls) {
  using css::beans::PropertyValue;
  LoadOutcome out;
  Reference<css::lang::XComponent> component;
  try {
    // Documents come from outsiders: never run their macros, never update
    // their links.
    PropertyValue args[] = {
        property("Hidden", uno::Any(true)),
        property("MacroExecutionMode", uno::Any(css::document::MacroExecMode::NEVER_EXECUTE)),
        property("UpdateDocMode", uno::Any(css::document::UpdateDocMode::NO_UPDATE)),
        property("Silent", uno::Any(true)),
    };
    Reference<css::frame::XComponentLoader> loader(desktop, UNO_QUERY_THROW);
    component = loader->loadComponentFromURL(utf8ToOUString(fileUrlOf(path)), "_blank", 0,
                                             uno::Sequence<PropertyValue>(args, 4));
    calls.add(2);
  } catch (const css::lang::DisposedException&) {
    calls.add(2);
    out.officeTrouble = out.bridgeGone = true;
    out.why = kCannotOpen;
    return out;
  } catch (const uno::Exception& e) {
    calls.add(2);
    out.officeTrouble = true;
    out.why = kCannotOpen;
    const std::string detail = oneLine(e.Message);
    if (!detail.empty()) out.why += ": " + detail;
    return out;
  }
  if (!component.is()) {
    out.officeTrouble = true;
    out.why = kCannotOpen;
    return out;
  }
  try {
    Reference<css::frame::XModel> model(component, UNO_QUERY);
    Reference<css::text::XTextDocument> text(component, UNO_QUERY);
    calls.add(2);
    OUString filter;
    if (model.is()) {
      const uno::Sequence<PropertyValue> used = model->getArgs();
      calls.add();
      for (const auto& p : used)
        if (p.Name == "FilterName") p.Value >>= filter;
    }
    if (!text.is() || !isWordFilter(filter)) {
      closeOfficeComponent(component, calls);
      out.why = "not a Word document" + (filter.isEmpty() ? std::string() : " (read as " + ouStringToUtf8(filter) + ")");
      return out;
    }
    auto doc = std::make_unique<OfficeDocument>(component, calls, true);
    doc->setOwnPath(path);
    if (!doc->ready()) {
      closeOfficeComponent(component, calls);
      out.why = "the office opened it but offers no text view of it";
      return out;
    }
    out.doc = std::move(doc);
  } catch (const css::lang::DisposedException&) {
    out.officeTrouble = out.bridgeGone = true;
    out.why = "the office cannot open it";
  } catch (...) {
    closeOfficeComponent(component, calls);
    out.why = "the office cannot open it";
  }
  return out;
}

void closeOfficeComponent(const Reference<css::lang::XComponent>& component, CallCounter& calls) {
  try {
    Reference<css::util::XCloseable> closeable(component, UNO_QUERY);
    if (closeable.is()) closeable->close(true);
    else component->dispose();
    calls.add(2);
  } catch (...) {
  }
}

}  // namespace prodex::office
