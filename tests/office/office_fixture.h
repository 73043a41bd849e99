// One office for the whole test program, and a private folder per test.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/validate.h"
#include "inoffice/run_proposal.h"
#include "tests/support/recording_ui.h"
#include "tests/fixtures/sample_proposal.h"
#include "word/libreoffice/office.h"
#include "word/libreoffice/office_uno.h"

namespace prodex::test {

// The office shared by the tests of this program (started on first use).
OfficeWordProcessor& sharedOffice();
// One that makes a call into the office for every document operation.
OfficeWordProcessor& callsOffice();

struct RunOutput {
  RunState state;
  RunResult result;
  std::string failure;
  RecordingUi ui;
};

// mark false: a run with --no-mark, which never writes the file itself.
RunOutput runOn(WordProcessor& wp, const std::string& path, Language language = Language::English,
                Progress progress = Progress::Live, bool mark = true);

// Every run either makes one call per document operation or goes whole into
// the office's own process.
// InOfficeAfterRun: in the office, its steps shown only after the run.
enum class Route { Calls, InOffice, InOfficeAfterRun };
inline constexpr Route kRoutes[] = {Route::Calls, Route::InOffice};
inline const char* routeName(Route r) {
  return r == Route::Calls ? "calls" : r == Route::InOffice ? "in office" : "in office, steps after the run";
}
// A run by that route; it fails the test when the route was not taken.
RunOutput runBy(Route route, const std::string& path, Language language = Language::English, bool mark = true);

class OfficeTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  std::string file(const std::string& name) const { return (folder_ / name).string(); }
  // The sample proposal written through the office at folder/name.
  std::string writeSample(const std::string& name, Language formLanguage = kEnglishForm);
  std::string writeModel(const ModelDocument& model, const std::string& name);
  // Opens source in the office, changes it there through UNO and saves the
  // result in the folder under each name (.doc, .docx or .rtf by the extension).
  using UnoChange = std::function<void(const office::Reference<office::css::lang::XComponent>&)>;
  void saveChanged(const std::string& source, const UnoChange& change, const std::vector<std::string>& names);
  std::filesystem::path folder_;
};

}  // namespace prodex::test
