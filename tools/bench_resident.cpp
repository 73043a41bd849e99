// A warm office's validation against what the same resident office does on
// its own with the file, on equal footing: one office kept running, asked
// over UNO; the rounds alternate so a busy machine slows each alike. Not a
// test: it measures.
//   bench_resident ROUNDS FILE...
// For each file, the median over the rounds of:
//   validate  a whole run as prodex-server makes it (review comments, no mark)
//   bare      the same run without review comments
//   copy      load, save as .doc through our private file, close: what the
//             marked copy's save adds to a load
//   pdf       load the document, export it as PDF, close it
//   load      load and close it: the floor no validation goes below
#include <com/sun/star/frame/XStorable.hpp>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iomanip>
#include <iostream>
#include <string>
#include <vector>

#include "engine/user_interface.h"
#include "inoffice/run_proposal.h"
#include "word/libreoffice/office.h"
#include "word/libreoffice/office_document.h"
#include "word/libreoffice/office_uno.h"

namespace fs = std::filesystem;
using namespace prodex;
using Clock = std::chrono::steady_clock;

namespace {

double msSince(Clock::time_point t) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// Loads, optionally exports as PDF or saves a copy, closes; false when it failed.
bool loadAndExport(OfficeWordProcessor& wp, const std::string& path, const std::string& pdf,
                   const std::string& copy = {}) {
  auto opened = wp.openDocument(path);
  if (!opened) return false;
  auto doc = opened.take();
  bool ok = true;
  if (!copy.empty()) ok = doc->saveDocumentAs(copy).ok();
  if (!pdf.empty()) {
    try {
      const office::css::beans::PropertyValue args[] = {
          office::property("FilterName", office::uno::Any(office::OUString("writer_pdf_Export")))};
      office::Reference<office::css::frame::XStorable>(dynamic_cast<office::OfficeDocument&>(*doc).component(),
                                                       office::UNO_QUERY_THROW)
          ->storeToURL(office::utf8ToOUString(fileUrlOf(pdf)),
                       office::uno::Sequence<office::css::beans::PropertyValue>(args, 1));
    } catch (const office::uno::Exception& e) {
      std::cerr << "bench_resident: the PDF export failed: " << office::oneLine(e.Message) << "\n";
      ok = false;
    }
  }
  wp.closeDocument(std::move(doc));
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: bench_resident ROUNDS FILE...\n";
    return 64;
  }
  const int rounds = std::max(1, std::atoi(argv[1]));
  const fs::path work = fs::temp_directory_path() / ("prodex-bench-resident-" + std::to_string(::getpid()));
  fs::create_directories(work);
  auto wp = makeOfficeProcessor();
  SilentUserInterface ui;
  std::cout << std::left << std::setw(28) << "file" << std::right << std::setw(12) << "validate ms" << std::setw(10)
            << "bare ms" << std::setw(10) << "copy ms" << std::setw(10) << "pdf ms" << std::setw(10) << "load ms"
            << std::setw(16) << "validate/pdf" << std::setw(16) << "validate/load"
            << "\n";
  int status = 0;
  for (int f = 2; f < argc; ++f) {
    const std::string source = argv[f];
    const std::string name = fs::path(source).filename().string();
    // Warm-up: the first document starts the office.
    loadAndExport(*wp, source, "");
    std::vector<double> validate, bare, copyMs, pdf, load;
    for (int r = 0; r < rounds; ++r) {
      const std::string copy = (work / name).string();
      fs::copy_file(source, copy, fs::copy_options::overwrite_existing);
      RunState st;
      st.options.markFile = false;
      WordSession session;
      session.app = wp.get();
      auto t = Clock::now();
      const RunResult result = runProposal(st, session, ui, copy, Progress::AfterRun);
      validate.push_back(msSince(t));
      if (result.outcome != RunOutcome::Checked) {
        std::cerr << "bench_resident: " << source << " was not validated\n";
        status = 1;
      }
      for (const auto& e : fs::directory_iterator(work)) fs::remove_all(e.path());
      fs::copy_file(source, copy, fs::copy_options::overwrite_existing);
      RunState plain;
      plain.options.markFile = false;
      plain.options.reviewComments = false;
      t = Clock::now();
      runProposal(plain, session, ui, copy, Progress::AfterRun);
      bare.push_back(msSince(t));
      for (const auto& e : fs::directory_iterator(work)) fs::remove_all(e.path());
      t = Clock::now();
      if (!loadAndExport(*wp, source, "", (work / "copy.doc").string())) status = 1;
      copyMs.push_back(msSince(t));
      fs::remove_all(work / "copy.doc");
      t = Clock::now();
      if (!loadAndExport(*wp, source, (work / "out.pdf").string())) status = 1;
      pdf.push_back(msSince(t));
      t = Clock::now();
      if (!loadAndExport(*wp, source, "")) status = 1;
      load.push_back(msSince(t));
    }
    const double v = median(validate), b = median(bare), c = median(copyMs), p = median(pdf), l = median(load);
    std::cout << std::left << std::setw(28) << name << std::right << std::fixed << std::setprecision(0) << std::setw(12)
              << v << std::setw(10) << b << std::setw(10) << c << std::setw(10) << p << std::setw(10) << l
              << std::setprecision(2) << std::setw(16) << v / p << std::setw(16) << v / l << "\n";
  }
  fs::remove_all(work);
  return status;
}
