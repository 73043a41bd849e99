#include "word/libreoffice/document_link.h"

#include <com/sun/star/uno/RuntimeException.hpp>
#include <cppuhelper/exc_hlp.hxx>

namespace prodex::office {

void DocumentLink::throwIfLost() const {
  if (!lossCheck_) return;
  // The handler caught uno::Exception, which carries no type of its own: the
  // caught exception's UNO type tells a runtime failure.
  const bool runtime =
      cppu::UnoType<uno::RuntimeException>::get().isAssignableFrom(cppu::getCaughtException().getValueType());
  if (std::optional<DocumentLost> lost = lossCheck_(runtime)) throw *lost;
}

}  // namespace prodex::office
