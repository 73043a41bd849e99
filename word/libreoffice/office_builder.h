// Builds a real document in the office from an in-memory one: the sample
// proposal of the tests and the demonstration becomes a .doc or .docx.
#pragma once

#include <string>

#include <com/sun/star/frame/XDesktop2.hpp>

#include "word/libreoffice/office_uno.h"

namespace prodex {
class ModelDocument;
}

namespace prodex::office {

bool buildDocument(const Reference<css::frame::XDesktop2>& desktop, const ModelDocument& model,
                   const std::string& path, std::string* why);

}  // namespace prodex::office
