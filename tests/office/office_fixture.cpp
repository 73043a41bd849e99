/*
 * Keeps two office processors, each started on first use and held in a function-local static: one
 * that runs whole validations inside the office, and one with inOffice set to false that makes a
 * call per operation. A gtest global environment resets both at teardown. runOn drives runProposal
 * over any WordProcessor with a fresh RunState and WordSession. runBy picks the office by Route
 * and uses inOfficeCalls to check that the route was taken. OfficeTest gives each test a fresh
 * temporary folder named by process id and test name, keeps that folder when the test failed, and
 * writes or changes documents there through the shared office.
 */
#include "tests/office/office_fixture.h"

#include <com/sun/star/frame/XStorable.hpp>
#include <unistd.h>

#include "tests/support/office_builder.h"
#include "word/libreoffice/office_document.h"

namespace prodex::test {

namespace {

// The static is built on the first call and lives until static destruction, but the environment
// below empties it well before that.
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
  // Resetting the slots destroys the processors, which is where the offices are quit; a later
  // sharedOffice or callsOffice call would start a new one.
  void TearDown() override {
    officeSlot().reset();
    callsOfficeSlot().reset();
  }
};

// AddGlobalTestEnvironment takes ownership of the environment, and initialising this
// namespace-scope constant registers it during static initialisation, before any test runs.
[[maybe_unused]] ::testing::Environment* const environment = ::testing::AddGlobalTestEnvironment(new OfficeEnvironment);

}  // namespace

OfficeWordProcessor& sharedOffice() {
  auto& office = officeSlot();
  // Only the first call starts the office; later calls return the same processor with whatever
  // state earlier tests left in it.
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

RunOutput runOn(WordProcessor& wp, const std::string& path, Language language, Progress progress, bool mark) {
  RunOutput run;
  run.state.options.language = language;
  run.state.options.markFile = mark;
  WordSession session;
  session.app = &wp;
  run.result = runProposal(run.state, session, run.ui, path, progress);
  // The failure text is built even when the run succeeds; a failureDetail of "x" with a failure
  // value of 2 gives "x (failure 2)".
  run.failure = session.failureDetail + " (failure " + std::to_string(static_cast<int>(session.failure)) + ")";
  return run;
}

RunOutput runBy(Route route, const std::string& path, Language language, bool mark) {
  OfficeWordProcessor& office = route == Route::Calls ? callsOffice() : sharedOffice();
  // The count taken before the run is what the in-office routes must raise; the calls office must
  // stay at zero in total, not merely stay unchanged.
  const long before = office.inOfficeCalls();
  RunOutput run =
      runOn(office, path, language, route == Route::InOfficeAfterRun ? Progress::AfterRun : Progress::Live, mark);
  if (route != Route::Calls)
    EXPECT_GT(office.inOfficeCalls(), before) << "the run was not made in the office";
  else
    EXPECT_EQ(office.inOfficeCalls(), 0);
  return run;
}

void OfficeTest::SetUp() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(info->test_suite_name()) + "-" + info->name();
  // A '/' in a parameterised test's name would otherwise split the folder name into nested
  // directories.
  for (char& c : name)
    if (c == '/') c = '-';  // parameterised tests
  // The process id keeps test programs that run at the same time apart; remove_all clears anything
  // left by an earlier process with the same id and test name.
  folder_ = std::filesystem::temp_directory_path() / ("prodex-office-test-" + std::to_string(::getpid()) + "-" + name);
  std::filesystem::remove_all(folder_);
  std::filesystem::create_directories(folder_);
}

void OfficeTest::TearDown() {
  // A failed test keeps its folder so that its documents and copies can be looked at afterwards.
  if (!HasFailure()) std::filesystem::remove_all(folder_);
}

std::string OfficeTest::writeModel(const ModelDocument& model, const std::string& name) {
  const std::string path = file(name);
  // EXPECT rather than ASSERT, so the path is still returned and the caller goes on to fail on the
  // missing or wrong file.
  const BuildResult built = writeModelDocument(sharedOffice(), model, path);
  EXPECT_TRUE(built) << built.detail;
  return path;
}

void OfficeTest::saveChanged(const std::string& source, const UnoChange& change,
                             const std::vector<std::string>& names) {
  using namespace office;
  auto docOpened = sharedOffice().openDocument(source);
  ASSERT_TRUE(docOpened) << docOpened.detail();
  auto doc = docOpened.take();
  const auto component = dynamic_cast<OfficeDocument&>(*doc).component();
  // An UNO exception from the change or from any save becomes a test failure, and execution still
  // reaches the close below.
  try {
    change(component);
    for (const std::string& name : names) {
      // The name must be strictly longer than the extension, so a bare ".docx" (5 > 5 is false)
      // falls through to the MS Word 97 filter.
      auto endsWith = [&](const char* ext) {
        const size_t n = std::char_traits<char>::length(ext);
        return name.size() > n && name.compare(name.size() - n, n, ext) == 0;
      };
      // Any extension other than .docx or .rtf is saved with the MS Word 97 filter.
      const char* filter = endsWith(".docx")  ? "MS Word 2007 XML"
                           : endsWith(".rtf") ? "Rich Text Format"
                                              : "MS Word 97";
      const css::beans::PropertyValue args[] = {property("FilterName", uno::Any(OUString::createFromAscii(filter)))};
      Reference<css::frame::XStorable>(component, UNO_QUERY_THROW)
          ->storeToURL(utf8ToOUString(fileUrlOf(file(name))), uno::Sequence<css::beans::PropertyValue>(args, 1));
    }
  } catch (const uno::Exception& e) {
    ADD_FAILURE() << "changing " << source << ": " << oneLine(e.Message);
  }
  sharedOffice().closeDocument(std::move(doc));
  // After the close, the office must report no document trouble, which also catches problems from
  // the saves above.
  EXPECT_EQ(sharedOffice().documentTrouble(), "");
}

std::string OfficeTest::writeSample(const std::string& name, Language formLanguage) {
  return writeModel(sampleProposal(formLanguage, file(name)), name);
}

}  // namespace prodex::test
