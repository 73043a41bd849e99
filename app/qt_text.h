// The engine's Windows-1251 text, and the front ends' own words, at the Qt
// edge.
#pragma once

#include <QString>
#include <string>

#include "catalogues/front_end_words.h"

namespace prodex::app {

QString fromCp1251(const std::string& text);
std::string toCp1251(const QString& text);
// One of the front ends' own words (UTF-8 in the catalogue) in the language.
QString wordsText(Language language, Words w);
// Line ends as the window system's controls want them: CR LF and lone CR
// become LF.
QString withLineFeeds(QString text);

}  // namespace prodex::app
