// Prints the in-memory sample proposal as JSON (UTF-8), so that the example
// proposals written by tools/forms carry exactly the sample's content.
//   dump_sample en|ru
// [{"p": "text", "break": false} | {"table": [["cell", ...], ...]}, ...]
#include <cstdio>
#include <cstring>
#include <string>

#include "report/json_text.h"
#include "tests/fixtures/sample_proposal.h"
#include "text/cp1251.h"

namespace {

// Every text in the output takes the same path: its cp1251 bytes are converted to UTF-8, then
// quoted and escaped as a JSON string.
std::string json(const std::string& cp1251) {
  return prodex::jsonString(prodex::cp1251ToUtf8(cp1251));
}

}  // namespace

int main(int argc, char** argv) {
  // Help is answered only when it is the sole argument. It goes to stdout with status 0.
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::printf("usage: dump_sample en|ru\n  Prints the in-memory sample proposal as JSON blocks.\n");
    return 0;
  }
  // Anything other than exactly one argument, en or ru, is a usage error on stderr with status 64.
  if (argc != 2 || (std::strcmp(argv[1], "en") != 0 && std::strcmp(argv[1], "ru") != 0)) {
    std::fprintf(stderr, "usage: dump_sample en|ru\n");
    return 64;
  }
  const prodex::Language lang = std::strcmp(argv[1], "ru") == 0 ? prodex::Language::Russian : prodex::Language::English;
  const prodex::ModelDocument doc = prodex::test::sampleProposal(lang);
  std::string out = "[\n";
  bool first = true;
  for (const auto& block : doc.blocks()) {
    // A separator goes before every block except the first, so the array has no trailing comma.
    if (!first) out += ",\n";
    first = false;
    if (!block.isTable) {
      // The break key is written only for a paragraph that starts a new page. Any other paragraph
      // gets an object with p alone.
      out += "{\"p\": " + json(block.paragraph.text) + (block.paragraph.pageBreakBefore ? ", \"break\": true}" : "}");
      continue;
    }
    out += "{\"table\": [";
    for (size_t r = 0; r < block.table.rows.size(); ++r) {
      out += r ? ", [" : "[";
      const auto& row = block.table.rows[r];
      for (size_t c = 0; c < row.size(); ++c) {
        std::string text;
        // A cell's paragraphs are joined by CR into one string. For example, paragraphs A and B
        // become A, CR, B before escaping.
        for (size_t p = 0; p < row[c].paragraphs.size(); ++p) text += (p ? "\r" : "") + row[c].paragraphs[p].text;
        out += (c ? ", " : "") + json(text);
      }
      out += "]";
    }
    out += "]}";
  }
  out += "\n]\n";
  std::fputs(out.c_str(), stdout);
  return 0;
}
