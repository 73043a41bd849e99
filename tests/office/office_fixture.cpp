#include "tests/office/office_fixture.h"

#include <unistd.h>

namespace prodex::test {

namespace {

std::unique_ptr<OfficeWordProcessor>& officeSlot() {
  static std::unique_ptr<OfficeWordProcessor> office;
  return office;
}

std::unique_ptr<OfficeWordProcessor>& callsOfficeSlot() {
  static std::unique_ptr<OfficeWordProcessor> office;
  return office;
}

// The office is quit while the UNO runtime still stands: at static
// destruction it is already gone.
class OfficeEnvironment : public ::testing::Environment {
 public:
  void TearDown() override {
    officeSlot().reset();
    callsOfficeSlot().reset();
  }
};

[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new OfficeEnvironment);

}  // namespace

OfficeWordProcessor& sharedOffice() {
  auto& office = officeSlot();
  if (!office) office = makeOfficeProcessor();
  return *office;
}

OfficeWordProcessor& callsOffice() {
  auto& office = callsOfficeSlot();
  if (!office) {
    OfficeOptions options;
    options.inOffice = false;
    office = makeOfficeProcessor(options);
  }
  return *office;
}

void OfficeTest::SetUp() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  folder_ = std::filesystem::temp_directory_path() /
            ("prodex-office-test-" + std::to_string(::getpid()) + "-" + info->test_suite_name() + "-" + info->name());
  std::filesystem::remove_all(folder_);
  std::filesystem::create_directories(folder_);
}

void OfficeTest::TearDown() {
  if (!HasFailure()) std::filesystem::remove_all(folder_);
}

std::string OfficeTest::writeModel(const ModelDocument& model, const std::string& name) {
  const std::string path = file(name);
  std::string why;
  EXPECT_TRUE(sharedOffice().writeModelDocument(model, path, &why)) << why;
  return path;
}

std::string OfficeTest::writeSample(const std::string& name, int formLanguage) {
  return writeModel(sampleProposal(formLanguage, file(name)), name);
}

}  // namespace prodex::test
