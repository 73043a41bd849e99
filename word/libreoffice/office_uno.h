// What the backend's sources share inside: UNO includes, string conversion
// and the count of calls into the office.
#pragma once

#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/frame/XComponentLoader.hpp>
#include <com/sun/star/frame/XDesktop2.hpp>
#include <com/sun/star/lang/XComponent.hpp>
#include <com/sun/star/text/XText.hpp>
#include <com/sun/star/text/XTextDocument.hpp>
#include <com/sun/star/uno/Reference.hxx>
#include <com/sun/star/uno/Sequence.hxx>
#include <com/sun/star/uno/XComponentContext.hpp>
#include <rtl/ustring.hxx>

#include <atomic>
#include <string>
#include <string_view>

namespace prodex::office {

namespace uno = com::sun::star::uno;
namespace css = com::sun::star;
using ::rtl::OString;
using ::rtl::OUString;
using uno::Reference;
using uno::UNO_QUERY;
using uno::UNO_QUERY_THROW;

// The SDK keeps Reference's upcasting constructor internal.
template <class Base, class T>
Reference<Base> up(const Reference<T>& r) {
  return Reference<Base>(static_cast<Base*>(r.get()));
}

// Every call into the office adds to this; a benchmark reads it.
struct CallCounter {
  std::atomic<long> calls{0};
  void add(long n = 1) { calls.fetch_add(n, std::memory_order_relaxed); }
};

// A reference to an object in the office whose every call through -> counts
// as one call into the office; the count is then kept where the calls are
// made, not beside them.
template <class T>
class Counted {
 public:
  Counted() = default;
  Counted(Reference<T> ref, CallCounter& calls) : ref_(std::move(ref)), calls_(&calls) {}
  T* operator->() const {
    if (calls_) calls_->add();
    return ref_.get();
  }
  const Reference<T>& ref() const { return ref_; }
  T* get() const { return ref_.get(); }
  bool is() const { return ref_.is(); }
  void clear() { ref_.clear(); }

 private:
  Reference<T> ref_;
  CallCounter* calls_ = nullptr;
};

inline OUString toOUString(std::u16string_view s) {
  return OUString(reinterpret_cast<const sal_Unicode*>(s.data()), static_cast<sal_Int32>(s.size()));
}
inline std::u16string_view toView(const OUString& s) {
  return std::u16string_view(reinterpret_cast<const char16_t*>(s.getStr()), static_cast<size_t>(s.getLength()));
}
OUString utf8ToOUString(std::string_view utf8);
std::string ouStringToUtf8(const OUString& s);
OUString cp1251ToOUString(std::string_view cp1251);
std::string ouStringToCp1251(const OUString& s);

// Text inside one paragraph between the engine's Word characters and the
// office's: Word's optional hyphen chr(31), non-breaking hyphen chr(30) and
// manual line break chr(11) are the office's U+00AD, U+2011 and LF. Paragraph
// marks and breaks are not characters in the office; callers place them.
OUString officeText(std::string_view word);
std::string wordText(const OUString& office);

uno::Any anyOf(const OUString& s);
css::beans::PropertyValue property(const char* name, const uno::Any& value);

// The message of a UNO exception, UTF-8, on one line.
std::string oneLine(const OUString& message);

// Colours: the engine gives 0x00BBGGRR, the office takes 0x00RRGGBB.
inline sal_Int32 officeColour(int bgr) {
  const int r = bgr & 0xFF, g = (bgr >> 8) & 0xFF, b = (bgr >> 16) & 0xFF;
  return (r << 16) | (g << 8) | b;
}
// Word's highlight colour index as the office's highlight colour; -1 none.
sal_Int32 highlightColourOf(int index);

}  // namespace prodex::office
