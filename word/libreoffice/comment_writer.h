// Review comments added to the office's copy of the document, at a cell, a
// kept place or a body paragraph, as the word processor shows them in the
// margin.
#pragma once

#include <com/sun/star/text/XTextRange.hpp>

#include <string>
#include <vector>

#include "word/document.h"
#include "word/libreoffice/document_link.h"
#include "word/libreoffice/table_cache.h"

namespace prodex::office {

class CommentWriter {
 public:
  CommentWriter(DocumentLink& link, TableCache& tables) : link_(link), tables_(tables) {}

  // Keeps a place for a comment: the office moves it with edits elsewhere.
  // Its number for CommentAnchor::place.
  int keep(const Reference<css::text::XTextRange>& start);
  // false when the anchor is not in the document or the office refused the
  // comment: nothing was added.
  bool add(const CommentAnchor& at, const std::string& author, const std::string& text);

 private:
  Reference<css::text::XTextRange> place(const CommentAnchor& at);  // empty when not in the document

  DocumentLink& link_;
  TableCache& tables_;
  std::vector<Reference<css::text::XTextRange>> kept_;
};

}  // namespace prodex::office
