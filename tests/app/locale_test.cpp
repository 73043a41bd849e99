// The window's process runs the engine under the user's locale: QApplication
// takes it from the environment (setlocale(LC_ALL, "")). Its numbers must
// read and write as in the C locale all the same. CTest runs this program
// under a Russian and a German locale, both with a decimal comma.
#include <gtest/gtest.h>

#include <QApplication>
#include <clocale>
#include <cstdlib>
#include <string>

#include "text/numbers.h"
#include "tests/checks/detailed_test_support.h"

namespace prodex::test {
namespace {

class UnderTheUserLocale : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* wanted = std::getenv("LC_ALL");
    const std::string now = std::setlocale(LC_NUMERIC, nullptr);
    if (!wanted || now != wanted)
      GTEST_SKIP() << "the locale " << (wanted ? wanted : "(none asked)")
                   << " could not be set (the process runs under " << now << "); scripts/setup generates it";
    // Otherwise the test would show nothing.
    ASSERT_STREQ(std::localeconv()->decimal_point, ",");
  }
};

TEST_F(UnderTheUserLocale, NumbersReadAndWriteAsInTheCLocale) {
  EXPECT_EQ(readNumber("1234.56"), 1234.56);
  EXPECT_EQ(readDecimal("1234.56"), 1234.56);
  EXPECT_EQ(readNumber("-2.5D1"), -25.0);
  EXPECT_EQ(numberText15(1500.5), " 1500.5");
  EXPECT_EQ(numberText7(1500.5f), " 1500.5");
  EXPECT_EQ(numberText15(-1.5e20), "-1.5E+20");
  EXPECT_EQ(comparisonSuffix7(1234.56f, -0.5f), " ( ?= 1234.56 - !=-0.5 )");
}

// A whole run of the sample with fractional days: the amounts read from the
// cells and the figures written into the findings.
TEST_F(UnderTheUserLocale, AWholeRunReportsAsInTheCLocale) {
  for (Language form : {kEnglishForm, kRussianForm}) {
    SCOPED_TRACE(form);
    DetailedRun r(form);
    r.set(kCategoryI, 3, 7, "300.5");
    r.validate();
    EXPECT_EQ(r.lines(), (Lines{r.error(Entry::DaysNotWhole, kCategoryI, "---> 300.5"),
                                r.error(Entry::GrantsCalculation, kCategoryI, " ( ?= 9000 - != 9015 )"),
                                r.error(Entry::WrongTotal, kCategoryI, " ( ?= 850 - != 850.5 )")}));
  }
}

}  // namespace
}  // namespace prodex::test

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  QApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
