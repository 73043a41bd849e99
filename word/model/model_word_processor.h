// Opens in-memory documents registered under a path: each open gets a fresh
// copy, so one registered document can be validated again and again.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "word/model/model_document.h"
#include "word/word_session.h"

namespace prodex {

class ModelWordProcessor : public WordProcessor {
 public:
  void add(const std::string& path, const ModelDocument& doc, std::uintmax_t fileSize = 1000);
  void setAvailable(bool available) { available_ = available; }

  // The last document opened, as the run left it (after it was closed).
  ModelDocument* lastDocument() { return last_.get(); }

  StartResult attachOrStart() override {
    if (available_) return {};
    return StartResult::failure(OpenFailure::NoWordProcessor, "the word processor is made unavailable");
  }
  std::optional<std::uintmax_t> fileSize(const std::string& path) override;
  OpenResult openDocument(const std::string& path) override;
  void closeDocument(std::unique_ptr<Document> doc) override;

 private:
  struct Entry {
    ModelDocument doc;
    std::uintmax_t size;
  };
  std::map<std::string, Entry> docs_;
  std::unique_ptr<ModelDocument> last_;
  bool available_ = true;
};

}  // namespace prodex
