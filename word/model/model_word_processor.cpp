/*
 * Serves registered model documents and their reported sizes by path; each open hands out a copy,
 * and closing keeps that copy for inspection.
 */
#include "word/model/model_word_processor.h"

namespace prodex {

void ModelWordProcessor::add(const std::string& path, const ModelDocument& doc, std::uintmax_t fileSize) {
  // Registering a path again replaces its document and size.
  docs_.insert_or_assign(path, Entry{doc, fileSize});
}

std::optional<std::uintmax_t> ModelWordProcessor::fileSize(const std::string& path) {
  const auto it = docs_.find(path);
  if (it == docs_.end()) return std::nullopt;
  return it->second.size;
}

OpenResult ModelWordProcessor::openDocument(const std::string& path) {
  const auto it = docs_.find(path);
  if (it == docs_.end()) return OpenResult::failure(OpenFailure::CannotOpen, "no such document: " + path);
  // A copy, so a run never changes the registered document.
  return std::unique_ptr<Document>(std::make_unique<ModelDocument>(it->second.doc));
}

void ModelWordProcessor::closeDocument(std::unique_ptr<Document> doc) {
  // Replaces the document kept from the previous close.
  last_.reset(static_cast<ModelDocument*>(doc.release()));
}

}  // namespace prodex
