#include "word/libreoffice/document_saving.h"

#include <com/sun/star/beans/PropertyAttribute.hpp>
#include <com/sun/star/beans/XPropertyContainer.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/XNameAccess.hpp>
#include <com/sun/star/document/XDocumentProperties.hpp>
#include <com/sun/star/document/XDocumentPropertiesSupplier.hpp>
#include <com/sun/star/frame/XStorable.hpp>
#include <com/sun/star/lang/DisposedException.hpp>
#include <com/sun/star/text/XTextEmbeddedObjectsSupplier.hpp>

#include <sys/types.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "word/libreoffice/office.h"
#include "word/libreoffice/office_process.h"
#include "word/libreoffice/package_mark.h"
#include "word/libreoffice/stored_file.h"

namespace prodex::office {

// The office stores into a private folder of ours, never beside the user's
// file: its own save leaves lu*.tmp files there when it is killed, and on a
// full disk it has put a cut-off file in place. What it stored is checked
// and then written into place whole by us.
namespace {

// A private folder of ours for one save, marked as ours so that the next
// run removes it if we are killed, and removed after the save.
struct PrivateFolder {
  Result<std::string, PrivateFolderProblem> made = makePrivateFolder("save");
  ~PrivateFolder() {
    std::error_code ec;
    if (made) std::filesystem::remove_all(*made, ec);
  }
};

}  // namespace

WriteResult DocumentSaving::storeThroughPrivateFile(const std::string& target, const OUString& filter, FileId keep,
                                                    const FileState& expect, Replace policy) {
  using P = WriteResult::Problem;
  if (WriteResult r = checkWritable(target, policy, keep); !r.ok()) return r;
  PrivateFolder folder;
  if (!folder.made) return WriteResult::failure(P::Other, folder.made.detail());
  const std::string stored = *folder.made + "/stored";
  WriteResult result;
  try {
    css::beans::PropertyValue args[] = {property("FilterName", uno::Any(filter)),
                                        property("Overwrite", uno::Any(true))};
    // A copy: the document keeps its own location, so no lock or second
    // name is left with the office.
    link_.queryThrow<css::frame::XStorable>(link_.model)
        ->storeToURL(utf8ToOUString(fileUrlOf(stored)), uno::Sequence<css::beans::PropertyValue>(args, 2));
    if (const auto whole = storedFileIsWhole(stored); !whole)
      result = WriteResult::failure(
          P::Incomplete, "the office could not save it completely, perhaps the disk is full (" + whole.detail + ")");
    else
      result = copyFileWhole(stored, target, policy, keep, expect);
  } catch (const css::lang::DisposedException&) {
    // A save tells its own failure, the office's end included.
    result = WriteResult::failure(P::Other, "the office ended while saving it");
  } catch (const uno::Exception& e) {
    const std::string detail = oneLine(e.Message);
    result = WriteResult::failure(P::Other,
                                  "the office could not save it" + (detail.empty() ? std::string() : ": " + detail));
  }
  return result;
}

// The package itself gets the mark; the office's copy of it is not saved.
WriteResult DocumentSaving::savePackageMark() {
  using P = WriteResult::Problem;
  PrivateFolder folder;
  if (!folder.made) return WriteResult::failure(P::Other, folder.made.detail());
  if (WriteResult r = checkFolderOf(ownPath_); !r.ok()) return r;
  std::ifstream in(ownPath_, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!in.good() && !in.eof()) return WriteResult::failure(P::Other, "it cannot be read again");
  if (hashOfBytes(bytes) != loaded_.hash || static_cast<off_t>(bytes.size()) != loaded_.size)
    return WriteResult::failure(P::Changed, "it was changed while it was being checked; your newer file is kept");
  const std::string marked = *folder.made + "/marked";
  if (WriteResult r = writeMarkedPackage(bytes, marked); !r.ok()) return r;
  return copyFileWhole(marked, ownPath_, Replace::RegularFile, {}, loaded_);
}

// Why saving the document through the office would lose what the file
// holds; nullopt when it would keep it.
std::optional<std::string> DocumentSaving::whyNotResaved() {
  if (trackedChangesAccepted_) return "it holds tracked changes, which the office would accept in saving it";
  // Unsure is a reason too: the file is left as it came rather than risked.
  try {
    const auto objects = link_.query<css::text::XTextEmbeddedObjectsSupplier>(link_.model);
    if (objects.is()) {
      const auto all = link_.counted(objects->getEmbeddedObjects());
      if (all.is() && all->hasElements())
        return "it holds embedded objects, which the office may not save as they were";
    }
  } catch (const uno::Exception& e) {
    return "the office cannot say what the document holds: " + oneLine(e.Message);
  }
  if (format_ == WordFormat::Rtf) {
    // An object the office could not read is gone from its copy.
    std::ifstream in(ownPath_, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.find("\\object") != std::string::npos || bytes.find("\\objdata") != std::string::npos)
      return "it holds embedded objects, which the office may not save as they were";
  }
  return std::nullopt;
}

bool DocumentSaving::fileHoldsMark() const {
  return format_ == WordFormat::Package && !ownPath_.empty() && packageHoldsMark(ownPath_);
}

WriteResult DocumentSaving::save() {
  if (!canStore_ || ownPath_.empty())
    return WriteResult::failure(WriteResult::Problem::Other, "this document is not saved where it came from");
  if (WriteResult r = checkFolderOf(ownPath_); !r.ok()) return r;
  if (!loaded_.known)
    return WriteResult::failure(WriteResult::Problem::Changed, "it was being changed while it was being checked");
  if (format_ == WordFormat::Package) return savePackageMark();
  if (auto why = whyNotResaved()) return WriteResult::failure(WriteResult::Problem::Other, *why);
  OUString filter;
  try {
    for (const auto& p : link_.model->getArgs())
      if (p.Name == "FilterName") p.Value >>= filter;
  } catch (const uno::Exception& e) {
    return WriteResult::failure(WriteResult::Problem::Other,
                                "the office does not say the document's format: " + oneLine(e.Message));
  }
  if (filter.isEmpty())
    return WriteResult::failure(WriteResult::Problem::Other, "the office does not say the document's format");
  return storeThroughPrivateFile(ownPath_, filter, {}, loaded_, Replace::RegularFile);
}

// The copy's mark of its making: a custom document property, which the
// office keeps in .doc, .docx and RTF and a reader of the copy never sees.
void DocumentSaving::markAsCopy() {
  const size_t slash = ownPath_.find_last_of('/');
  const std::string source = slash == std::string::npos ? ownPath_ : ownPath_.substr(slash + 1);
  const OUString name = OUString::createFromAscii(kCopyMarkProperty);
  const OUString value = utf8ToOUString("prodex-check: " + source);
  const auto properties = link_.queryThrow<css::document::XDocumentPropertiesSupplier>(link_.model)
                              ->getDocumentProperties()
                              ->getUserDefinedProperties();
  const auto set = link_.queryThrow<css::beans::XPropertySet>(properties);
  if (set->getPropertySetInfo()->hasPropertyByName(name))
    set->setPropertyValue(name, uno::Any(value));
  else
    link_.queryThrow<css::beans::XPropertyContainer>(properties)
        ->addProperty(name, css::beans::PropertyAttribute::REMOVABLE, uno::Any(value));
}

WriteResult DocumentSaving::saveAs(const std::string& path, const FileState& replaces) {
  std::string ext;
  const size_t dot = path.find_last_of('.');
  const size_t slash = path.find_last_of('/');
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) ext = path.substr(dot);
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const char* filter = "MS Word 97";
  if (ext == ".docx" || ext == ".docm")
    filter = "MS Word 2007 XML";
  else if (ext == ".rtf")
    filter = "Rich Text Format";
  else if (ext == ".odt")
    filter = "writer8";
  // A copy without its mark could never be told from a person's file
  // again: none is written.
  try {
    markAsCopy();
  } catch (const css::lang::DisposedException&) {
    return WriteResult::failure(WriteResult::Problem::Other, "the office ended while saving it");
  } catch (const uno::Exception& e) {
    return WriteResult::failure(WriteResult::Problem::Other,
                                "the office could not mark it as a copy: " + oneLine(e.Message));
  }
  return storeThroughPrivateFile(path, OUString::createFromAscii(filter),
                                 ownPath_.empty() ? FileId{} : fileIdOf(ownPath_), replaces,
                                 replaces.known ? Replace::RegularFile : Replace::Never);
}

}  // namespace prodex::office
