/*
 * Sets up a view of one loaded office text document. The constructor fetches the model, the body
 * text and its range comparer, attaches the line cursor to the current controller and locks the
 * controllers. A throw at any of these steps leaves ready_ false. Later edits that change the text
 * or the default font tell the cursor.
 */
#include "word/libreoffice/office_document.h"

#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/lang/XMultiServiceFactory.hpp>
#include <com/sun/star/text/XTextDocument.hpp>

#include "word/libreoffice/copy_look.h"

namespace prodex::office {

OfficeDocument::OfficeDocument(const Reference<css::lang::XComponent>& component, CallCounter& calls, bool canStore)
    : component_(component), link_(calls), saving_(link_, canStore) {
  try {
    link_.model = link_.queryThrow<css::frame::XModel>(component);
    link_.body = link_.counted(link_.queryThrow<css::text::XTextDocument>(component)->getText());
    link_.bodyCompare = link_.queryThrow<css::text::XTextRangeCompare>(link_.body);
    cursor_.attach(link_.counted(link_.model->getCurrentController()));
    // No repainting while we walk and mark.
    link_.model->lockControllers();
    // Reached only after every query above succeeded, so ready_ means all links are set.
    ready_ = true;
  } catch (const uno::Exception&) {
    ready_ = false;  // the caller closes it: no text view
  }
}

bool OfficeDocument::addComment(const CommentAnchor& at, const std::string& author, const std::string& text) {
  // A refused comment changed nothing, so the cursor is not told.
  if (!comments_.add(at, author, text)) return false;
  cursor_.textChanged();
  return true;
}

void OfficeDocument::useWordDefaultFont() {
  const auto defaults = link_.queryThrow<css::beans::XPropertySet>(
      link_.queryThrow<css::lang::XMultiServiceFactory>(link_.model)->createInstance("com.sun.star.text.Defaults"));
  // These are document-wide defaults, used only where the text names no font.
  defaults->setPropertyValue("CharFontName", uno::Any(OUString("Times New Roman")));
  defaults->setPropertyValue("CharHeight", uno::Any(10.0f));
  cursor_.defaultFontChanged();
}

void OfficeDocument::acceptTrackedChanges() {
  text_.acceptTrackedChanges();
  // Saving is told only when the text part reports the changes as accepted.
  if (text_.trackedChangesAccepted()) saving_.setTrackedChangesAccepted();
  cursor_.textChanged();
}

Document::FileLook OfficeDocument::lookAtFile(std::string_view bytes) const {
  return lookAtCopyBytes(bytes);
}

}  // namespace prodex::office
