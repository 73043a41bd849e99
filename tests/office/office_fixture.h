// One office for the whole test program, and a private folder per test.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "tests/fixtures/sample_proposal.h"
#include "word/libreoffice/office.h"

namespace prodex::test {

// The office shared by the tests of this program (started on first use).
OfficeWordProcessor& sharedOffice();
// One that makes a call into the office for every document operation.
OfficeWordProcessor& callsOffice();

class OfficeTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  std::string file(const std::string& name) const { return (folder_ / name).string(); }
  // The sample proposal written through the office at folder/name.
  std::string writeSample(const std::string& name, int formLanguage = kEnglishForm);
  std::string writeModel(const ModelDocument& model, const std::string& name);
  std::filesystem::path folder_;
};

}  // namespace prodex::test
