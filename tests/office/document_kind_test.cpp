// What is measured before the office gets a file, and where the mark goes
// in a package: small packages and RTF files made here, one change each.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zip.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>

#include "report/run_report.h"
#include "word/libreoffice/document_kind.h"
#include "word/libreoffice/import_repair.h"
#include "word/libreoffice/office_open.h"
#include "word/libreoffice/package_mark.h"

namespace prodex::office {
namespace {

namespace fs = std::filesystem;

// The WordprocessingML namespace that every generated part binds to the w: prefix. The main part,
// the styles, footnotes and header parts, and the stray parts all declare it this way.
constexpr const char* kW = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
// The content type that the Override in [Content_Types].xml gives the main part. It is the only
// entry written there: there are no Default entries.
constexpr const char* kMainType = "application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml";
// The base of every relationship type written here. write() and rel() append "/officeDocument",
// "/footnotes" or "/header" to it.
constexpr const char* kRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// Repeats one plain ASCII sentence, then cuts it to exactly `bytes`, so bytes and characters
// agree. For example, text(70u << 10) gives 71,680 characters, just over the 65,536 of 64 KB.
std::string text(size_t bytes) {
  std::string t;
  while (t.size() < bytes) t += "Samples are taken on a grid. ";
  t.resize(bytes);
  return t;
}

// Wraps a body into a whole main part. Cases use it for the package's own main part and also for a
// second main document planted as an extra part.
std::string document(const std::string& body) {
  return std::string("<?xml version=\"1.0\"?><w:document xmlns:w=\"") + kW + "\"><w:body>" + body +
         "</w:body></w:document>";
}

// One paragraph holding one run. `inner` is the run's content, so callers pass <w:t> elements,
// tabs, marks or even a whole text box.
std::string paragraph(const std::string& inner) {
  return "<w:p><w:r>" + inner + "</w:r></w:p>";
}

// A package: the main part at `main`, with the parts and main-part
// relationships given; `rootRels` false leaves out _rels/.rels.
struct Package {
  // The main part's path inside the zip. It is also written into the content-type Override, the
  // root relationship's Target and the name of the main part's .rels file.
  std::string main = "word/document.xml";
  std::string body;
  // Extra parts by path, added after all the others. Because this is a map, they go in sorted
  // order. ZIP_FL_OVERWRITE lets a path equal to an earlier one replace that entry.
  std::map<std::string, std::string> parts;
  std::string mainRels;  // <Relationship/> elements
  // When false, no _rels/.rels is written, so the package names no main document at all.
  bool rootRels = true;
  std::string firstRootRels;  // <Relationship/> elements before the main part's
};

// Builds the package at folder/name and returns that path. ZIP_TRUNCATE drops any earlier file of
// the same name, so every case can reuse one file name.
std::string write(const fs::path& folder, const std::string& name, const Package& p) {
  const std::string path = (folder / name).string();
  int error = 0;
  zip_t* zip = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  // zip_source_buffer is given 0 as its free flag, so libzip neither copies nor frees these bytes
  // and reads them only at zip_close. The strings must therefore live until then. The reserve
  // covers the four fixed parts plus the extra parts, so push_back never reallocates and never
  // moves a buffer already handed to libzip.
  std::vector<std::string> keep;
  keep.reserve(p.parts.size() + 4);
  auto add = [&](const std::string& part, const std::string& bytes) {
    keep.push_back(bytes);
    zip_file_add(zip, part.c_str(), zip_source_buffer(zip, keep.back().data(), keep.back().size(), 0),
                 ZIP_FL_OVERWRITE);
  };
  // The content-types part names only the main part, at whatever path `main` holds.
  add("[Content_Types].xml",
      std::string("<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                  "<Override PartName=\"/") +
          p.main + "\" ContentType=\"" + kMainType + "\"/></Types>");
  // Any relationships in firstRootRels come before rId1. A second officeDocument relationship
  // placed there is therefore listed before the real one.
  if (p.rootRels)
    add("_rels/.rels", std::string("<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/"
                                   "relationships\">") +
                           p.firstRootRels + "<Relationship Id=\"rId1\" Type=\"" + kRel +
                           "/officeDocument\" Target=\"" + p.main + "\"/></Relationships>");
  add(p.main, document(p.body));
  // The main part's relationships sit in a _rels folder beside it. For example, word/document.xml
  // gives word/_rels/document.xml.rels. For a main part with no slash, npos + 1 wraps to 0, so the
  // folder is "" and the whole name is kept.
  if (!p.mainRels.empty()) {
    const size_t slash = p.main.find_last_of('/');
    const std::string folderPart = slash == std::string::npos ? "" : p.main.substr(0, slash + 1);
    add(folderPart + "_rels/" + p.main.substr(slash + 1) + ".rels",
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" + p.mainRels +
            "</Relationships>");
  }
  // Written last, so an extra part at a path already used replaces it. Paths that differ only in
  // case, such as word/Document.xml, stay separate entries.
  for (const auto& [part, bytes] : p.parts) add(part, bytes);
  // The archive is written here, and this is when libzip reads the buffers held in `keep`.
  zip_close(zip);
  return path;
}

// A package with nothing but a main part holding `body`, at word/document.xml unless another path
// is given.
Package withBody(std::string body, std::string main = "word/document.xml") {
  Package p;
  p.body = std::move(body);
  p.main = std::move(main);
  return p;
}

// A relationship whose Id is "r" plus the type and whose Type is kRel plus "/" plus the type. For
// example, rel("header", "header1.xml") gives Id "rheader". The target is resolved against the
// main part's folder, so it reaches word/header1.xml.
std::string rel(const char* type, const char* target) {
  return std::string("<Relationship Id=\"r") + type + "\" Type=\"" + kRel + "/" + type + "\" Target=\"" + target +
         "\"/>";
}

class DocumentKindTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id in the name keeps concurrent test processes from sharing a folder. TearDown
    // removes the folder with everything written into it.
    folder_ = fs::temp_directory_path() / ("prodex-kind-test-" + std::to_string(::getpid()));
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }
  fs::path folder_;
};

// One package to check. `make` builds it afresh for each case, `refused` is a phrase expected
// somewhere in the refusal's detail, and `problem` is the refusal's kind. Kinds other than
// TooMuchText are named case by case.
struct PackageCase {
  const char* name;
  std::function<Package()> make;
  const char* refused;  // nullptr when accepted
  WordFileProblem problem = WordFileProblem::TooMuchText;
};

TEST_F(DocumentKindTest, OnlyTheStoriesTextCounts) {
  // 71,680 characters, which is 6,144 over the 64 KB a single paragraph may hold.
  const std::string big = text(70u << 10);
  const PackageCase cases[] = {
      {"a pretty-printed styles part with no text",
       [] {
         Package p;
         p.body = paragraph("<w:t>Short.</w:t>");
         // More than 90 KB of elements, newlines and indentation, but not one character of text.
         // This case is expected to be accepted, so the styles part's markup and blanks are not
         // counted as text.
         std::string styles = "<w:styles xmlns:w=\"" + std::string(kW) + "\">\n";
         while (styles.size() < (90u << 10))
           styles += "    <w:style w:type=\"paragraph\">\n      <w:name/>\n    </w:style>\n";
         p.parts["word/stylesWithEffects.xml"] = styles + "</w:styles>";
         return p;
       },
       nullptr},
      {"a long paragraph in the main part", [&] { return withBody(paragraph("<w:t>" + big + "</w:t>")); },
       "a paragraph of more than 64 KB"},
      {"the same split over runs",
       [&] {
         // The same 71,680 characters split 40,000 and 31,680 over two runs. Each run is under the
         // limit, yet the case is refused, so the count runs over a whole paragraph and not per
         // run.
         return withBody("<w:p><w:r><w:t>" + big.substr(0, 40000) + "</w:t></w:r><w:r><w:t xml:space=\"preserve\">" +
                         big.substr(40000) + "</w:t></w:r></w:p>");
       },
       "a paragraph of more than 64 KB"},
      {"the same over two paragraphs",
       [&] {
         // Split the same way but over two paragraphs. Each paragraph is under 64 KB and the case
         // is accepted, so the count starts again at each paragraph.
         return withBody(paragraph("<w:t>" + big.substr(0, 40000) + "</w:t>") +
                         paragraph("<w:t>" + big.substr(40000) + "</w:t>"));
       },
       nullptr},
      {"deleted text counts", [&] { return withBody(paragraph("<w:delText>" + big + "</w:delText>")); },
       "a paragraph of more than 64 KB"},
      {"field codes count", [&] { return withBody(paragraph("<w:instrText>" + big + "</w:instrText>")); },
       "a paragraph of more than 64 KB"},
      {"an attribute is no text",
       [&] { return withBody("<w:p><w:bookmarkStart w:name=\"" + big + "\"/><w:r><w:t>x</w:t></w:r></w:p>"); },
       nullptr},
      {"a '>' in an attribute value ends no tag",
       [&] { return withBody("<w:p><w:bookmarkStart w:name=\"a>" + big + "\"/></w:p>"); }, nullptr},
      {"a comment is no text", [&] { return withBody("<w:p><!-- " + big + " --><w:r><w:t>x</w:t></w:r></w:p>"); },
       nullptr},
      {"an empty text element opens no text",
       [&] { return withBody("<w:p><w:r><w:t/></w:r>" + std::string(70000, ' ') + "</w:p>"); }, nullptr},
      {"an entity counts as one",
       [&] {
         std::string amps;
         // 14,000 entities take 70,000 bytes of markup but are 14,000 characters, well under
         // 65,536. The case is accepted only if each entity counts as one character.
         for (int i = 0; i < 14000; ++i) amps += "&amp;";  // 70 KB written, 14,000 characters
         return withBody(paragraph("<w:t>" + amps + "</w:t>"));
       },
       nullptr},
      {"a paragraph of entities past 64 KB of characters",
       [&] {
         std::string amps;
         // 70,000 entities are 70,000 characters, which is over 65,536, so this one is refused.
         for (int i = 0; i < 70000; ++i) amps += "&amp;";
         return withBody(paragraph("<w:t>" + amps + "</w:t>"));
       },
       "a paragraph of more than 64 KB"},
      {"a tab is a character",
       [&] {
         std::string tabs;
         // 250,000 tabs plus the x make 250,001 characters if each tab counts as one. That is far
         // over the limit, although the paragraph has no <w:t> text beyond the x.
         for (int i = 0; i < 250000; ++i) tabs += "<w:tab/>";
         return withBody(paragraph("<w:t>x</w:t>" + tabs));
       },
       "a paragraph of more than 64 KB"},
      {"breaks, symbols and hyphens are characters",
       [&] {
         std::string marks;
         // 25,000 groups of break, symbol and hyphen make 75,000 characters, which is over 65,536.
         for (int i = 0; i < 25000; ++i) marks += "<w:br/><w:sym w:font=\"Symbol\" w:char=\"F0B7\"/><w:noBreakHyphen/>";
         return withBody(paragraph(marks));
       },
       "a paragraph of more than 64 KB"},
      {"a text box's paragraph",
       [&] {
         // The long paragraph sits inside a text box, which is itself inside a paragraph of the
         // main part. The refusal comes from that inner paragraph.
         return withBody(
             paragraph("<w:pict><v:shape xmlns:v=\"urn:schemas-microsoft-com:vml\"><v:textbox><w:txbxContent>" +
                       paragraph("<w:t>" + big + "</w:t>") + "</w:txbxContent></v:textbox></v:shape></w:pict>"));
       },
       "a paragraph of more than 64 KB"},
      {"a footnote through the main part's relationships",
       [&] {
         Package p;
         p.body = paragraph("<w:t>x</w:t><w:footnoteReference w:id=\"1\"/>");
         // The footnotes part is reached only through this relationship of the main part. Its
         // target is relative to word/.
         p.mainRels = rel("footnotes", "footnotes.xml");
         p.parts["word/footnotes.xml"] = "<w:footnotes xmlns:w=\"" + std::string(kW) + "\"><w:footnote w:id=\"1\">" +
                                         paragraph("<w:t>" + big + "</w:t>") + "</w:footnote></w:footnotes>";
         return p;
       },
       "a paragraph of more than 64 KB"},
      {"two main documents: the office loads one, which one is not ours to guess",
       [&] {
         Package p;
         p.body = paragraph("<w:t>x</w:t>");
         // A second officeDocument relationship, listed before rId1, points to a part whose
         // paragraph is too long. The package is refused as Damaged rather than for its text.
         p.firstRootRels =
             "<Relationship Id=\"rLong\" Type=\"" + std::string(kRel) + "/officeDocument\" Target=\"word/long.xml\"/>";
         p.parts["word/long.xml"] = document(paragraph("<w:t>" + big + "</w:t>"));
         return p;
       },
       "a damaged package: it names 2 main documents, not one", WordFileProblem::Damaged},
      {"two parts of one name but for case",
       [&] {
         Package p;
         p.body = paragraph("<w:t>x</w:t>");
         // A zip entry whose name differs from the main part's only in the case of one letter. The
         // test expects this to be refused as Damaged.
         p.parts["word/Document.xml"] = document(paragraph("<w:t>" + big + "</w:t>"));
         return p;
       },
       "a damaged package: it holds two parts named", WordFileProblem::Damaged},
      {"a header through the main part's relationships",
       [&] {
         Package p;
         p.body = paragraph("<w:t>x</w:t>");
         p.mainRels = rel("header", "header1.xml");
         // Like the footnote case, a header part reached through the main part's relationships.
         p.parts["word/header1.xml"] =
             "<w:hdr xmlns:w=\"" + std::string(kW) + "\">" + paragraph("<w:t>" + big + "</w:t>") + "</w:hdr>";
         return p;
       },
       "a paragraph of more than 64 KB"},
      {"a part no story relates to",
       [&] {
         Package p;
         p.body = paragraph("<w:t>x</w:t>");
         // A <w:t> of 71,680 characters in a part that no relationship points to. The case is
         // accepted, so such a part is not read for text.
         p.parts["customXml/item1.xml"] = "<data><w:t xmlns:w=\"" + std::string(kW) + "\">" + big + "</w:t></data>";
         return p;
       },
       nullptr},
      {"the main part outside word/", [&] { return withBody(paragraph("<w:t>" + big + "</w:t>"), "content/main.xml"); },
       "a paragraph of more than 64 KB"},
      {"no relationships: every XML part is read",
       [&] {
         Package p;
         // With no root relationships, the expected refusal shows that every XML part is read.
         // That includes elsewhere/part.xml, which nothing names.
         p.rootRels = false;
         p.body = paragraph("<w:t>x</w:t>");
         p.parts["elsewhere/part.xml"] =
             "<x xmlns:w=\"" + std::string(kW) + "\">" + paragraph("<w:t>" + big + "</w:t>") + "</x>";
         return p;
       },
       "a paragraph of more than 64 KB"},
      {"more than 2 MB in short paragraphs",
       [&] {
         std::string body;
         while (body.size() < (2200u << 10)) body += paragraph("<w:t>" + text(2000) + "</w:t>");
         return withBody(body);
       },
       "more than 2 MB of text"},
  };
  for (const PackageCase& c : cases) {
    SCOPED_TRACE(c.name);
    // write() truncates p.docx, so no case sees a part left over from the case before it.
    const std::string path = write(folder_, "p.docx", c.make());
    const WordFileResult format = lookAtWordFile(path);
    if (c.refused) {
      EXPECT_EQ(format.problem(), c.problem);
      EXPECT_NE(format.detail().find(c.refused), std::string::npos) << format.detail();
    } else {
      // ASSERT rather than EXPECT, because *format below may be read only from an accepted result.
      ASSERT_TRUE(format) << format.detail();
      EXPECT_EQ(*format, WordFormat::Package);
    }
  }
}

TEST_F(DocumentKindTest, RtfTextIsCountedOutsideItsMarkup) {
  const std::string big = text(70u << 10);
  // 200 KB of hex digits, placed as picture, ignorable or binary data in the cases below. None of
  // it is expected to count as text.
  std::string hex;
  while (hex.size() < (200u << 10)) hex += "89504e470d0a1a0a";
  // Every RTF refusal here is TooMuchText, so, unlike PackageCase, this struct has no field for
  // the problem's kind.
  const struct {
    const char* name;
    std::string rtf;
    const char* refused;
  } cases[] = {
      {"a long paragraph", "{\\rtf1\\ansi " + big + "\\par}", "a paragraph of more than 64 KB"},
      {"the same over two paragraphs",
       "{\\rtf1\\ansi " + big.substr(0, 40000) + "\\par " + big.substr(40000) + "\\par}", nullptr},
      {"a picture's hex data", "{\\rtf1\\ansi x{\\pict\\pngblip " + hex + "}\\par}", nullptr},
      {"an ignorable destination", "{\\rtf1\\ansi x{\\*\\datastore " + hex + "}\\par}", nullptr},
      {"binary data", "{\\rtf1\\ansi x{\\*\\objdata\\bin" + std::to_string(hex.size()) + " " + hex + "}\\par}",
       nullptr},
      {"a text box's text in a shape marked \\*",
       "{\\rtf1\\ansi x{\\shp{\\*\\shpinst\\shpleft0\\shpright9000{\\sp{\\sn shapeType}{\\sv 202}}{\\shptxt\\pard " +
           big + "\\par}}}\\par}",
       "a paragraph of more than 64 KB"},
      {"a shape's picture is no text",
       "{\\rtf1\\ansi x{\\shp{\\*\\shpinst{\\sp{\\sn pib}{\\sv{\\pict\\pngblip " + hex + "}}}}}\\par}", nullptr},
      {"a note marked \\*", "{\\rtf1\\ansi x{\\*\\footnote\\pard " + big + "\\par}\\par}",
       "a paragraph of more than 64 KB"},
      {"a field's code", "{\\rtf1\\ansi x{\\field{\\*\\fldinst " + big + "}{\\fldrslt y}}\\par}",
       "a paragraph of more than 64 KB"},
      {"tabs and special blanks count",
       "{\\rtf1\\ansi " +
           [] {
             std::string s;
             // 25,000 groups of three control words make 75,000 characters if each control word
             // counts as one, which is over 65,536.
             for (int i = 0; i < 25000; ++i) s += "\\tab\\emspace\\zwj ";
             return s;
           }() +
           "\\par}",
       "a paragraph of more than 64 KB"},
      {"escaped characters count",
       "{\\rtf1\\ansi " +
           [] {
             std::string s;
             for (int i = 0; i < 34000; ++i) s += "\\'e0\\u1072?";
             return s;
           }() +
           "\\par}",
       "a paragraph of more than 64 KB"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = (folder_ / "r.rtf").string();
    // The temporary ofstream is flushed and closed at the end of this statement, before
    // lookAtWordFile opens the file.
    std::ofstream(path, std::ios::binary) << c.rtf;
    const WordFileResult format = lookAtWordFile(path);
    if (c.refused) {
      EXPECT_EQ(format.problem(), WordFileProblem::TooMuchText);
      EXPECT_NE(format.detail().find(c.refused), std::string::npos) << format.detail();
    } else {
      ASSERT_TRUE(format) << format.detail();
      EXPECT_EQ(*format, WordFormat::Rtf);
    }
  }
}

// Each refusal names its kind, and its words stay those the user reads.
TEST_F(DocumentKindTest, RefusalsNameTheirKind) {
  using P = WordFileProblem;
  // Writes `bytes` to a file of the given name in the test's folder and returns its path.
  const auto plain = [&](const char* name, const std::string& bytes) {
    const std::string path = (folder_ / name).string();
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  };
  const std::string fifo = (folder_ / "fifo.doc").string();
  // A named pipe at a .doc name, as the one entry that exists but is not a regular file.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string large = plain("large.doc", std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8));
  // Eight leading bytes, then the file is grown with zeros to one byte over 64 MB. The expected
  // detail still reports it as "64 MB".
  fs::resize_file(large, (64u << 20) + 1);
  const struct {
    const char* name;
    std::string path;
    P problem;
    const char* says;
  } cases[] = {
      {"missing", (folder_ / "none.doc").string(), P::Missing, "no such file"},
      {"a folder", folder_.string(), P::Folder, "a folder, not a document"},
      {"a FIFO", fifo, P::NotRegular, "not a regular file"},
      {"empty", plain("empty.doc", ""), P::Empty, "the file is empty"},
      {"HTML", plain("page.doc", "<html><body>x</body></html>"), P::NotWord, "not a Word document (it is HTML)"},
      {"a zip without content types", plain("a.zip", std::string("PK\x05\x06", 4) + std::string(18, '\0')), P::NotWord,
       "not a Word document (a zip archive, not an Office document)"},
      {"a damaged zip", plain("b.docx", std::string("PK\x03\x04", 4) + "garbage"), P::Damaged,
       "a damaged zip package: "},
      {"over 64 MB", large, P::TooLarge, "the file is 64 MB, more than the 64 MB a Word document may have here"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const WordFileResult checked = checkDocumentFile(c.path);
    EXPECT_EQ(checked.problem(), c.problem);
    // rfind with position 0 tests for a prefix. Each detail must start with `says`, and the words
    // after it may vary, as with the damaged zip.
    EXPECT_EQ(checked.detail().rfind(c.says, 0), 0u) << checked.detail();
  }
}

// Under --lang ru the refusal says what the file seems to be in Russian
// too, whatever it seems to be.
TEST_F(DocumentKindTest, TheKindIsSaidInTheUsersLanguage) {
  // Starts of files of several kinds, none of them a Word document. Each must be refused with a
  // detail that names what the file seems to be.
  const std::string kinds[] = {
      "%PDF-1.4\n",
      "\x89PNG\r\n\x1A\n....",
      "\xFF\xD8\xFF\xE0",
      "GIF89a",
      "<!DOCTYPE html><p>x",
      "<?xml version=\"1.0\"?><a/>",
      "just some words\n",
      std::string("\x01\x02\x03\x04", 4),
      std::string("PK\x05\x06", 4) + std::string(18, '\0'),
  };
  int n = 0;
  for (const std::string& bytes : kinds) {
    const std::string path = (folder_ / ("kind" + std::to_string(++n) + ".doc")).string();
    std::ofstream(path, std::ios::binary) << bytes;
    const WordFileResult checked = checkDocumentFile(path);
    // ASSERT, because a file that was not refused has no detail to translate.
    ASSERT_FALSE(checked) << path;
    const std::string russian = failureInLanguage(Language::Russian, checked.detail());
    SCOPED_TRACE(checked.detail() + " -> " + russian);
    // The Russian text must open with the Russian for "not a Word document (".
    EXPECT_EQ(russian.rfind("не документ Word (", 0), 0u);
    // No English opening may be left inside the parentheses, whatever the kind named.
    for (const char* english : {"(it", "(its", "(a ", "(an "}) EXPECT_EQ(russian.find(english), std::string::npos);
    // Under English the detail comes back unchanged.
    EXPECT_EQ(failureInLanguage(Language::English, checked.detail()), checked.detail());
  }
}

// The mark goes into the first paragraph of the third cell in the first
// row of the body's first table, after its first character (at the start
// of an empty cell), and nowhere else.
TEST(PackageMark, GoesIntoTheTitleTablesThirdCell) {
  const std::string ns = std::string("xmlns:w=\"") + kW + "\"";
  // The expected mark: a run in white (FFFFFF) holding one preserved no-break space.
  const std::string run =
      "<w:r><w:rPr><w:color w:val=\"FFFFFF\"/></w:rPr><w:t xml:space=\"preserve\">\u00A0</w:t></w:r>";
  auto doc = [&](const std::string& body) {
    return "<w:document " + ns + "><w:body>" + body + "</w:body></w:document>";
  };
  // Each cell carries an empty tcPr before its content, as a Word cell does.
  auto cell = [](const std::string& inner) { return "<w:tc><w:tcPr/>" + inner + "</w:tc>"; };
  // Text for the first two cells, so only the third cell's content varies between cases.
  const std::string p1 = "<w:p><w:r><w:t>A</w:t></w:r></w:p>", p2 = "<w:p><w:r><w:t>B</w:t></w:r></w:p>";
  const struct {
    const char* name;
    std::string in;
    // std::nullopt when no mark is expected to be placed.
    std::optional<std::string> out;
  } cases[] = {
      {"an empty third cell",
       doc("<w:tbl><w:tr>" + cell(p1) + cell(p2) + cell("<w:p><w:pPr/></w:p>") + "</w:tr></w:tbl>"),
       doc("<w:tbl><w:tr>" + cell(p1) + cell(p2) + cell("<w:p><w:pPr/>" + run + "</w:p>") + "</w:tr></w:tbl>")},
      {"its first paragraph only, even an empty element",
       doc("<w:tbl><w:tr>" + cell(p1) + cell(p2) + cell("<w:p/><w:p></w:p>") + "</w:tr></w:tbl>"),
       doc("<w:tbl><w:tr>" + cell(p1) + cell(p2) + cell("<w:p>" + run + "</w:p><w:p></w:p>") + "</w:tr></w:tbl>")},
      {"a table nested in the first cell is passed over",
       doc("<w:tbl><w:tr>" + cell("<w:tbl><w:tr>" + cell(p1) + cell(p1) + cell(p1) + "</w:tr></w:tbl>" + p1) +
           cell(p2) + cell("<w:p></w:p>") + "</w:tr></w:tbl>"),
       doc("<w:tbl><w:tr>" + cell("<w:tbl><w:tr>" + cell(p1) + cell(p1) + cell(p1) + "</w:tr></w:tbl>" + p1) +
           cell(p2) + cell("<w:p>" + run + "</w:p>") + "</w:tr></w:tbl>")},
      {"a table in a content control",
       doc("<w:sdt><w:sdtContent><w:tbl><w:tr>" + cell(p1) + cell(p2) + cell("<w:p></w:p>") +
           "</w:tr></w:tbl></w:sdtContent></w:sdt>"),
       doc("<w:sdt><w:sdtContent><w:tbl><w:tr>" + cell(p1) + cell(p2) + cell("<w:p>" + run + "</w:p>") +
           "</w:tr></w:tbl></w:sdtContent></w:sdt>")},
      {"a first row of two cells",
       doc("<w:tbl><w:tr>" + cell(p1) + cell(p2) + "</w:tr><w:tr>" + cell(p1) + cell(p1) + cell("<w:p></w:p>") +
           "</w:tr></w:tbl>"),
       std::nullopt},
      {"no table", doc(p1), std::nullopt},
      {"the cell's font and size, in white",
       doc("<w:tbl><w:tr>" + cell(p1) + cell(p2) +
           cell("<w:p><w:r><w:rPr><w:rFonts w:ascii=\"Arial\"/><w:b/><w:sz "
                "w:val=\"16\"/></w:rPr><w:t>x</w:t></w:r></w:p>") +
           "</w:tr></w:tbl>"),
       doc("<w:tbl><w:tr>" + cell(p1) + cell(p2) +
           cell("<w:p><w:r><w:rPr><w:rFonts w:ascii=\"Arial\"/><w:b/><w:sz w:val=\"16\"/></w:rPr><w:t>x</w:t></w:r>"
                "<w:r><w:rPr><w:rFonts w:ascii=\"Arial\"/><w:color w:val=\"FFFFFF\"/><w:sz w:val=\"16\"/></w:rPr>"
                "<w:t xml:space=\"preserve\">\u00A0</w:t></w:r></w:p>") +
           "</w:tr></w:tbl>")},
      {"after the cell's first character, as the .doc route types it",
       doc("<w:tbl><w:tr>" + cell(p1) + cell(p2) +
           cell("<w:p><w:r w:rsidR=\"00A1\"><w:rPr><w:b/></w:rPr><w:t>A1</w:t></w:r></w:p>") + "</w:tr></w:tbl>"),
       doc("<w:tbl><w:tr>" + cell(p1) + cell(p2) +
           cell("<w:p><w:r w:rsidR=\"00A1\"><w:rPr><w:b/></w:rPr><w:t>A</w:t></w:r>" + run +
                "<w:r w:rsidR=\"00A1\"><w:rPr><w:b/></w:rPr><w:t xml:space=\"preserve\">1</w:t></w:r></w:p>") +
           "</w:tr></w:tbl>")},
      {"a first character written as an entity or in two bytes",
       doc("<w:tbl><w:tr>" + cell(p1) + cell(p2) + cell("<w:p><w:r><w:t>&amp;\u0416</w:t></w:r></w:p>") +
           "</w:tr></w:tbl>"),
       doc("<w:tbl><w:tr>" + cell(p1) + cell(p2) +
           cell("<w:p><w:r><w:t>&amp;</w:t></w:r>" + run +
                "<w:r><w:t xml:space=\"preserve\">\u0416</w:t></w:r></w:p>") +
           "</w:tr></w:tbl>")},
      // A white character that is not a blank is the author's text, not the mark.
      {"a white x",
       doc("<w:tbl><w:tr>" + cell(p1) + cell(p2) +
           cell("<w:p><w:r><w:rPr><w:color w:val=\"FFFFFF\"/></w:rPr><w:t>x</w:t></w:r></w:p>") + "</w:tr></w:tbl>"),
       doc("<w:tbl><w:tr>" + cell(p1) + cell(p2) +
           cell("<w:p><w:r><w:rPr><w:color w:val=\"FFFFFF\"/></w:rPr><w:t>x</w:t></w:r>" + run + "</w:p>") +
           "</w:tr></w:tbl>")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The returned main part is compared whole, so any change outside the mark's place fails the
    // case.
    const auto got = mainPartWithMark(c.in);
    EXPECT_EQ(got, c.out);
    // When a mark was placed, the input is expected to lack one and the output to hold one.
    if (got) {
      EXPECT_FALSE(mainPartHoldsMark(c.in));
      EXPECT_TRUE(mainPartHoldsMark(*got));
    }
  }
}

// What the office misreads is set right in the copy it loads: a grid
// trimmed to the columns the rows use (spans and columns before and after
// a row's cells count), a style the styles part does not define dropped,
// and nothing else changed.
TEST(ImportRepair, PackagesAreSetRightAndOtherwiseKept) {
  auto grid = [](int n) {
    std::string g = "<w:tblGrid>";
    // Column widths 100, 200, 300 and so on, so the expected output shows which columns are kept.
    // For example, grid(3) gives widths 100, 200 and 300.
    for (int i = 1; i <= n; ++i) g += "<w:gridCol w:w=\"" + std::to_string(i) + "00\"/>";
    return g + "</w:tblGrid>";
  };
  // `span` spans two grid columns. So span plus c uses three columns, and a six-column grid is
  // expected to be cut to three.
  const std::string c = "<w:tc><w:p/></w:tc>", span = "<w:tc><w:tcPr><w:gridSpan w:val=\"2\"/></w:tcPr><w:p/></w:tc>";
  const struct {
    const char* name;
    std::string in;
    // std::nullopt means the table is expected to be left unchanged.
    std::optional<std::string> out;
  } grids[] = {
      {"a grid listed once per row",
       "<w:tbl>" + grid(4) + "<w:tr>" + c + c + "</w:tr><w:tr>" + c + c + "</w:tr></w:tbl>",
       "<w:tbl>" + grid(2) + "<w:tr>" + c + c + "</w:tr><w:tr>" + c + c + "</w:tr></w:tbl>"},
      {"a row with a span uses its columns",
       "<w:tbl>" + grid(6) + "<w:tr>" + span + c + "</w:tr><w:tr>" + c + c + "</w:tr></w:tbl>",
       "<w:tbl>" + grid(3) + "<w:tr>" + span + c + "</w:tr><w:tr>" + c + c + "</w:tr></w:tbl>"},
      {"columns left out before a row's cells",
       "<w:tbl>" + grid(3) + "<w:tr><w:trPr><w:gridBefore w:val=\"1\"/></w:trPr>" + c + c + "</w:tr></w:tbl>",
       std::nullopt},
      {"a nested table keeps its own grid",
       "<w:tbl>" + grid(2) + "<w:tr><w:tc><w:tbl>" + grid(3) + "<w:tr>" + c + c + c + "</w:tr></w:tbl><w:p/></w:tc>" +
           c + "</w:tr></w:tbl>",
       std::nullopt},
      {"a grid that fits", "<w:tbl>" + grid(2) + "<w:tr>" + c + c + "</w:tr></w:tbl>", std::nullopt},
  };
  for (const auto& g : grids) {
    SCOPED_TRACE(g.name);
    // A row's gridBefore and a nested table's own grid both keep the outer grid as it is.
    EXPECT_EQ(gridsTrimmed(g.in), g.out);
  }

  // Styles are collected by their styleId, not by their name. Grid is defined; Compact is only its
  // name.
  const auto defined = definedStyles(
      "<w:styles><w:style w:type=\"paragraph\" w:styleId=\"Normal\"/><w:style w:type=\"table\" "
      "w:styleId=\"Grid\"><w:name w:val=\"Compact\"/></w:style></w:styles>");
  // The set uses std::less<> so that it compares the same way as the expected value.
  EXPECT_EQ(defined, (std::set<std::string, std::less<>>{"Normal", "Grid"}));
  const std::string kept = "<w:p><w:pPr><w:pStyle w:val=\"Normal\"/></w:pPr></w:p><w:tblPr><w:tblStyle w:val=\"X\"/>";
  // Normal is defined, and the tblStyle naming X is expected to stay as it is, so nothing changes
  // and the result is nullopt.
  EXPECT_EQ(undefinedStylesDropped(kept, defined), std::nullopt);
  // A pStyle naming Compact, a name rather than an id, is expected to be dropped. The jc beside it
  // is kept.
  EXPECT_EQ(undefinedStylesDropped(kept + "<w:p><w:pPr><w:pStyle w:val=\"Compact\"/><w:jc w:val=\"center\"/></w:pPr>",
                                   defined),
            kept + "<w:p><w:pPr><w:jc w:val=\"center\"/></w:pPr>");
}

TEST(ImportRepair, RtfIsSetRightAndOtherwiseKept) {
  const struct {
    const char* name;
    std::string in;
    // pageOut is the expected result of rtfPageBreaksOutOfGroups and lastOut that of
    // rtfFinalEmptyParagraphMerged. std::nullopt means that repair leaves the text unchanged.
    std::optional<std::string> pageOut, lastOut;
  } cases[] = {
      {"a page break ending the text group",
       "{\\rtf1\\pard\\plain\\s48{\\s48\\f4 Summary.\\page }{\\s48\\f4\\par}\\pard x\\par}",
       "{\\rtf1\\pard\\plain\\s48{\\s48\\f4 Summary.}\\page {\\s48\\f4\\par}\\pard x\\par}", std::nullopt},
      {"a page break with text after it in the group", "{\\rtf1\\pard{\\f4 A\\page B}\\par}", std::nullopt,
       std::nullopt},
      {"escaped braces and binary data are text", "{\\rtf1{\\f4 \\{\\}\\bin3 \\}}\\page }\\par}",
       "{\\rtf1{\\f4 \\{\\}\\bin3 \\}}}\\page \\par}", std::nullopt},
      {"an empty last paragraph", "{\\rtf1\\pard{\\f0 x}\\par\\pard\\plain{\\f0{\\*\\listtag0}\\par}}", std::nullopt,
       "{\\rtf1\\pard{\\f0 x}\\par\\pard\\plain{\\f0{\\*\\listtag0}}}"},
      {"a last paragraph with text", "{\\rtf1\\pard{\\f0 x}\\par\\pard{\\f0 \\'e0}\\par}", std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Every input goes through both repairs, so each case states both outcomes, including which
    // repair must not touch it.
    EXPECT_EQ(rtfPageBreaksOutOfGroups(c.in), c.pageOut);
    EXPECT_EQ(rtfFinalEmptyParagraphMerged(c.in), c.lastOut);
  }
}

}  // namespace
}  // namespace prodex::office
