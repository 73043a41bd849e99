// The desktop of our office, for code that makes documents through UNO
// itself (the tests' document builder). Kept out of office.h: the program
// needs no UNO type to use the office.
#pragma once

#include <com/sun/star/frame/XDesktop2.hpp>

#include "word/libreoffice/office.h"
#include "word/libreoffice/office_uno.h"
#include "word/result.h"

namespace prodex::office {

// Starts the office when it is not running.
Result<Reference<css::frame::XDesktop2>, OpenFailure> desktopOf(OfficeWordProcessor& office);

}  // namespace prodex::office
