// Marks a run left on the document as short texts for assertions:
// "highlight 3,2", "gold 1,2" (cell shading, texture reset), "orange keep 1,1"
// (texture kept), "table rose", "font colour 1,3".
#pragma once

#include <string>

#include "checks/findings.h"
#include "word/model/model_document.h"

namespace prodex::test {

inline std::string colourName(int colour) {
  switch (colour) {
    case kOrange: return "orange";
    case kGold: return "gold";
    case kLime: return "lime";
    case kRose: return "rose";
    default: return std::to_string(colour);
  }
}

inline std::string markText(const ModelMark& m) {
  const std::string at = std::to_string(m.row) + "," + std::to_string(m.column);
  switch (m.kind) {
    case ModelMark::Highlight: return "highlight " + at;
    case ModelMark::CellShading: return colourName(m.value) + (m.resetTexture ? " " : " keep ") + at;
    case ModelMark::TableShading: return "table " + colourName(m.value);
    case ModelMark::FontColour: return "font colour " + at;
  }
  return {};
}

}  // namespace prodex::test
