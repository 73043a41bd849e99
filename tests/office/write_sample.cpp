// Writes the sample proposal (English or Russian form) as a real document
// through the office: prodex-write-sample [--ru] [--long | --pages N]
// [--findings] PATH (.doc or .docx). --long adds pages of methodology text,
// for timing a proposal of about twenty pages; --pages N adds as much as
// makes about N pages (the sample alone has eight). --findings puts three
// faults in: a wrong grant and two empty cells, for pictures of a marked copy.
#include <algorithm>
#include <charconv>
#include <iostream>

#include "catalogues/sections.h"

#include "tests/fixtures/sample_proposal.h"
#include "tests/support/office_builder.h"
#include "word/libreoffice/office.h"

constexpr const char* kUsage =
    "usage: prodex-write-sample [--ru] [--long | --pages N] [--findings] PATH\n"
    "  Writes the sample proposal (English form; --ru the Russian one) as PATH (.doc or .docx).\n"
    "  --findings  one error and two warnings: a wrong grant and two empty cells of Category II\n"
    "  --long      about twenty pages; --pages N about N pages\n";

int main(int argc, char** argv) {
  prodex::Language lang = prodex::test::kEnglishForm;
  // About ten paragraphs of the text below fill a page.
  constexpr int kSamplePages = 8, kParagraphsPerPage = 10;
  int paragraphs = 0;
  bool findings = false;
  std::string path;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--ru") {
      lang = prodex::test::kRussianForm;
    } else if (a == "--findings") {
      findings = true;
    } else if (a == "--long") {
      paragraphs = 120;
    } else if (a == "--pages" && i + 1 < argc) {
      const std::string_view n = argv[++i];
      int pages = 0;
      if (std::from_chars(n.data(), n.data() + n.size(), pages).ec != std::errc() || pages < 1) {
        std::cerr << "prodex-write-sample: --pages needs a number of pages\n";
        return 64;
      }
      paragraphs = std::max(0, pages - kSamplePages) * kParagraphsPerPage;
    } else if (a == "--help" || a == "-h") {
      std::cout << kUsage;
      return 0;
    } else if (!a.empty() && a[0] == '-') {
      // Never a file named as an option.
      std::cerr << "prodex-write-sample: unknown option " << a << "\n" << kUsage;
      return 64;
    } else {
      path = a;
    }
  }
  if (path.empty()) {
    std::cerr << kUsage;
    return 64;
  }
  prodex::ModelDocument model = prodex::test::sampleProposal(lang, path);
  if (findings) {
    using prodex::test::sampleTableNumber;
    model.setCellText(sampleTableNumber(lang, prodex::SectionId::CategoryIPersonnel), 3, 6, "10");
    for (int n : {1, 2})
      model.setCellText(sampleTableNumber(lang, prodex::SectionId::CategoryIIPersonnel, n), 2, 4, "");
  }
  if (paragraphs > 0) {
    const int before = model.findParagraph(prodex::sectionTitle(lang, prodex::SectionId::TechnicalSchedule));
    const std::string text =
        "Samples are taken on a regular grid around each site, dried, sieved and measured twice with the portable "
        "spectrometer; every tenth sample is sent to the reference laboratory, and the two series are compared "
        "by regression with confidence bands. Calibration drift is checked each morning against the certified "
        "standards, and the field log records weather, depth, soil type and the operator for every sample.";
    for (int i = 0; i < paragraphs; ++i) model.insertParagraph(before, text);
  }
  auto office = prodex::makeOfficeProcessor();
  if (const auto built = prodex::test::writeModelDocument(*office, model, path); !built) {
    std::cerr << "prodex-write-sample: " << path << ": " << built.detail << "\n";
    return 2;
  }
  return 0;
}
