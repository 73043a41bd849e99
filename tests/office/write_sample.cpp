// Writes the sample proposal (English or Russian form) as a real document
// through the office: prodex-write-sample [--ru] [--long] PATH (.doc or
// .docx). --long adds pages of methodology text, for timing a proposal of
// about twenty pages. --findings puts three faults in: a wrong grant and two
// empty cells, for pictures of a marked copy.
#include <iostream>

#include "catalogues/sections.h"

#include "tests/fixtures/sample_proposal.h"
#include "tests/support/office_builder.h"
#include "word/libreoffice/office.h"

int main(int argc, char** argv) {
  int lang = prodex::test::kEnglishForm;
  bool longer = false;
  bool findings = false;
  std::string path;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--ru") lang = prodex::test::kRussianForm;
    else if (a == "--long") longer = true;
    else if (a == "--findings") findings = true;
    else path = a;
  }
  if (path.empty()) {
    std::cerr << "usage: prodex-write-sample [--ru] [--long] [--findings] PATH\n";
    return 64;
  }
  prodex::ModelDocument model = prodex::test::sampleProposal(lang, path);
  if (findings) {
    using prodex::test::sampleTableNumber;
    model.setCellText(sampleTableNumber(lang, prodex::SectionId::CategoryIPersonnel), 3, 6, "10");
    for (int n : {1, 2}) model.setCellText(sampleTableNumber(lang, prodex::SectionId::CategoryIIPersonnel, n), 2, 4, "");
  }
  if (longer) {
    const int before = model.findParagraph(prodex::sectionTitle(lang, prodex::SectionId::TechnicalSchedule));
    const std::string text =
        "Samples are taken on a regular grid around each site, dried, sieved and measured twice with the portable "
        "spectrometer; every tenth sample is sent to the reference laboratory, and the two series are compared "
        "by regression with confidence bands. Calibration drift is checked each morning against the certified "
        "standards, and the field log records weather, depth, soil type and the operator for every sample.";
    for (int i = 0; i < 120; ++i) model.insertParagraph(before, text);
  }
  auto office = prodex::makeOfficeProcessor();
  if (const auto built = prodex::test::writeModelDocument(*office, model, path); !built) {
    std::cerr << "prodex-write-sample: " << path << ": " << built.detail << "\n";
    return 2;
  }
  return 0;
}
