// What the parts of one open document share: its objects in the office,
// the count of calls into the office, and how a failed call is told from an
// office that is gone.
#pragma once

#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/text/XText.hpp>
#include <com/sun/star/text/XTextRangeCompare.hpp>

#include <functional>
#include <optional>

#include "word/document.h"
#include "word/libreoffice/office_uno.h"

namespace prodex::office {

// Asked after a call into the office failed (runtime: the failure was a
// UNO RuntimeException, as a lost connection is): the office gone, or
// nullopt when it is there and only refused the call.
using LossCheck = std::function<std::optional<DocumentLost>(bool runtime)>;

class DocumentLink {
 public:
  explicit DocumentLink(CallCounter& calls) : calls_(calls) {}

  template <class T>
  Counted<T> counted(Reference<T> ref) const {
    return Counted<T>(std::move(ref), calls_);
  }
  // An interface of an object, asked of the office; empty when it has none.
  template <class T, class S>
  Counted<T> query(const Counted<S>& from) const {
    return query<T>(from.ref());
  }
  template <class T, class S>
  Counted<T> query(const S& from) const {
    calls_.add();
    return Counted<T>(Reference<T>(from, UNO_QUERY), calls_);
  }
  // As query, but an object without it is a failed call.
  template <class T, class S>
  Counted<T> queryThrow(const Counted<S>& from) const {
    return queryThrow<T>(from.ref());
  }
  template <class T, class S>
  Counted<T> queryThrow(const S& from) const {
    calls_.add();
    return Counted<T>(Reference<T>(from, UNO_QUERY_THROW), calls_);
  }

  // Only the office's side knows whether it is still there; without a check
  // (inside the office) every failed call is a refusal.
  void setLossCheck(LossCheck check) { lossCheck_ = std::move(check); }
  // Called inside the handler of a failed call: an office gone ends the
  // document with DocumentLost; otherwise the caller goes on.
  void throwIfLost() const;

  Counted<css::frame::XModel> model;
  Counted<css::text::XText> body;
  Counted<css::text::XTextRangeCompare> bodyCompare;

 private:
  CallCounter& calls_;
  LossCheck lossCheck_;
};

}  // namespace prodex::office
