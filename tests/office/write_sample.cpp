// Writes the sample proposal (English or Russian form) as a real document
// through the office: prodex-write-sample [--ru] PATH (.doc or .docx).
#include <iostream>

#include "tests/fixtures/sample_proposal.h"
#include "word/libreoffice/office.h"

int main(int argc, char** argv) {
  int lang = prodex::test::kEnglishForm;
  std::string path;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--ru") lang = prodex::test::kRussianForm;
    else path = a;
  }
  if (path.empty()) {
    std::cerr << "usage: prodex-write-sample [--ru] PATH\n";
    return 64;
  }
  auto office = prodex::makeOfficeProcessor();
  std::string why;
  if (!office->writeModelDocument(prodex::test::sampleProposal(lang, path), path, &why)) {
    std::cerr << "prodex-write-sample: " << path << ": " << why << "\n";
    return 2;
  }
  return 0;
}
