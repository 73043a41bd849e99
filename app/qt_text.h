// The engine's Windows-1251 text at the Qt edge.
#pragma once

#include <QString>
#include <string>

namespace prodex::app {

QString fromCp1251(const std::string& text);
std::string toCp1251(const QString& text);
// Line ends as the window system's controls want them: CR LF and lone CR
// become LF.
QString withLineFeeds(QString text);

}  // namespace prodex::app
