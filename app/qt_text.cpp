/*
 * Converts the engine's cp1251 strings to and from QString through UTF-16, turns the catalogue's
 * UTF-8 words into QString, and rewrites line ends for Qt controls.
 */
#include "app/qt_text.h"

#include "text/cp1251.h"

namespace prodex::app {

QString fromCp1251(const std::string& text) {
  const std::u16string u = cp1251ToUtf16(text);
  return QString::fromUtf16(u.data(), static_cast<qsizetype>(u.size()));
}

std::string toCp1251(const QString& text) {
  return utf16ToCp1251(
      std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<size_t>(text.size())));
}

QString wordsText(Language language, Words w) {
  const std::string_view text = words(language, w);
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString withLineFeeds(QString text) {
  // CR LF is replaced first; otherwise each pair would become two line feeds.
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return text;
}

}  // namespace prodex::app
