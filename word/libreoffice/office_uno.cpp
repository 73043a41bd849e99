/*
 * Converts text between std::string (UTF-8 or CP1251) and the office's OUString, and builds small
 * values for the office's API. officeText and wordText are inverse conversions of CP1251 text that
 * also swap three control characters for office characters, and wordText merges CR LF into one
 * break.
 */
#include "word/libreoffice/office_uno.h"

#include "text/cp1251.h"

namespace prodex::office {

OUString utf8ToOUString(std::string_view utf8) {
  return OUString(utf8.data(), static_cast<sal_Int32>(utf8.size()), RTL_TEXTENCODING_UTF8);
}

std::string ouStringToUtf8(const OUString& s) {
  const OString o = OUStringToOString(s, RTL_TEXTENCODING_UTF8);
  return std::string(o.getStr(), static_cast<size_t>(o.getLength()));
}

OUString cp1251ToOUString(std::string_view cp1251) {
  return toOUString(prodex::cp1251ToUtf16(cp1251));
}
std::string ouStringToCp1251(const OUString& s) {
  return prodex::utf16ToCp1251(toView(s));
}

// 0x1F becomes a soft hyphen, 0x1E a non-breaking hyphen and 0x0B a line feed; wordText maps each
// back.
OUString officeText(std::string_view word) {
  std::u16string text = prodex::cp1251ToUtf16(word);
  for (char16_t& c : text) {
    if (c == 0x1F)
      c = 0x00AD;
    else if (c == 0x1E)
      c = 0x2011;
    else if (c == 0x0B)
      c = u'\n';
  }
  return toOUString(text);
}

std::string wordText(const OUString& office) {
  std::u16string text;
  text.reserve(static_cast<size_t>(office.getLength()));
  // The CR of a CR LF pair is skipped, so "a\r\nb" becomes "a", 0x0B, "b".
  for (sal_Int32 i = 0; i < office.getLength(); ++i) {
    char16_t c = office[i];
    if (c == 0x00AD)
      c = 0x1F;
    else if (c == 0x2011)
      c = 0x1E;
    else if (c == u'\n')
      c = 0x0B;
    // Some imported breaks come as CR LF: one break.
    else if (c == u'\r' && i + 1 < office.getLength() && office[i + 1] == u'\n')
      continue;
    text.push_back(c);
  }
  return prodex::utf16ToCp1251(text);
}

uno::Any anyOf(const OUString& s) {
  return uno::Any(s);
}

css::beans::PropertyValue property(const char* name, const uno::Any& value) {
  css::beans::PropertyValue p;
  p.Name = OUString::createFromAscii(name);
  p.Value = value;
  return p;
}

// "x\ty\n" becomes "x y": line feeds, returns and tabs turn into spaces, then trailing spaces are
// trimmed.
std::string oneLine(const OUString& message) {
  std::string s = ouStringToUtf8(message);
  for (char& c : s)
    if (c == '\n' || c == '\r' || c == '\t') c = ' ';
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

sal_Int32 highlightColourOf(int index) {
  static const sal_Int32 kColours[] = {
      -1,       0x000000, 0x0000FF, 0x00FFFF, 0x00FF00, 0xFF00FF, 0xFF0000, 0xFFFF00, 0xFFFFFF,
      0x000080, 0x008080, 0x008000, 0x800080, 0x800000, 0x808000, 0x808080, 0xC0C0C0,
  };
  // Index 0 and any index outside the 17 entries give -1; index 2 gives 0x0000FF.
  if (index < 0 || index >= static_cast<int>(sizeof kColours / sizeof kColours[0])) return -1;
  return kColours[index];
}

}  // namespace prodex::office
