// The valid sample changed the way people and word processors change real
// proposals, one change per document, made with the office's own API and
// saved as .doc and .docx: each is still ready, through both routes, unless
// Word's own reading of the text makes the change a finding.
#include <com/sun/star/awt/Size.hpp>
#include <com/sun/star/container/XEnumeration.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/container/XNameAccess.hpp>
#include <com/sun/star/document/XRedlinesSupplier.hpp>
#include <com/sun/star/drawing/XDrawPageSupplier.hpp>
#include <com/sun/star/lang/XServiceInfo.hpp>
#include <com/sun/star/lang/XMultiServiceFactory.hpp>
#include <com/sun/star/style/XStyleFamiliesSupplier.hpp>
#include <com/sun/star/text/PageNumberType.hpp>
#include <com/sun/star/text/TextContentAnchorType.hpp>
#include <com/sun/star/text/XFootnotesSupplier.hpp>
#include <com/sun/star/text/XTextContent.hpp>
#include <com/sun/star/text/XTextFieldsSupplier.hpp>
#include <com/sun/star/text/XTextFramesSupplier.hpp>
#include <com/sun/star/text/XTextGraphicObjectsSupplier.hpp>
#include <com/sun/star/text/XTextTable.hpp>
#include <com/sun/star/text/XTextTablesSupplier.hpp>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>

#include "catalogues/sections.h"
#include "tests/office/office_fixture.h"
#include "text/cp1251.h"
#include "word/libreoffice/office_document.h"

namespace prodex::test {
namespace {

using namespace office;
using css::beans::XPropertySet;
using css::text::XText;
using css::text::XTextCursor;
using css::text::XTextRange;
using Component = Reference<css::lang::XComponent>;

// Throws at once when the component is not a text document, so every helper built on it fails with
// an exception rather than returning an empty reference.
Reference<XText> bodyOf(const Component& doc) {
  return Reference<css::text::XTextDocument>(doc, UNO_QUERY_THROW)->getText();
}

// The document itself acts as the factory for annotations, footnotes, page-number fields, frames
// and graphic objects created by the changes below; a component that is not a factory throws here.
Reference<css::lang::XMultiServiceFactory> factoryOf(const Component& doc) {
  return Reference<css::lang::XMultiServiceFactory>(doc, UNO_QUERY_THROW);
}

// A cursor over the part of the body paragraph holding `part` (UTF-8).
Reference<XTextCursor> find(const Component& doc, const std::string& part) {
  // Only the body's top-level paragraphs are searched, and the first one holding the text wins;
  // text that sits only inside a table cell, header or frame is never found.
  const Reference<XText> body = bodyOf(doc);
  Reference<css::container::XEnumeration> e =
      Reference<css::container::XEnumerationAccess>(body, UNO_QUERY_THROW)->createEnumeration();
  const OUString wanted = utf8ToOUString(part);
  while (e->hasMoreElements()) {
    Reference<XTextRange> paragraph(e->nextElement(), UNO_QUERY);
    // Body elements that give no text range are skipped instead of ending the search.
    if (!paragraph.is()) continue;
    // Only the first occurrence in the paragraph is used; indexOf gives -1 when the paragraph
    // lacks the text.
    const sal_Int32 at = paragraph->getString().indexOf(wanted);
    if (at < 0) continue;
    // The cursor starts at the paragraph start, moves `at` characters without selecting, then
    // selects the wanted length: for "We measure at great cost" and "at great cost", it moves 11
    // and selects 13.
    Reference<XTextCursor> c = body->createTextCursorByRange(paragraph->getStart());
    c->goRight(static_cast<sal_Int16>(at), false);
    c->goRight(static_cast<sal_Int16>(wanted.getLength()), true);
    return c;
  }
  // A missing text throws instead of returning a null cursor, so a `kept` check written as
  // find(...).is() reports a lost change through this exception.
  throw std::runtime_error("no paragraph holds " + part);
}

// `number` counts from 1: table 1 is index 0. A number past the last table makes getByIndex throw.
Reference<css::text::XTextTable> tableOf(const Component& doc, int number) {
  Reference<css::container::XIndexAccess> tables(
      Reference<css::text::XTextTablesSupplier>(doc, UNO_QUERY_THROW)->getTextTables(), UNO_QUERY_THROW);
  // The generated sample's tables are in document order.
  return Reference<css::text::XTextTable>(tables->getByIndex(number - 1), UNO_QUERY_THROW);
}

// `cell` is an office cell name such as "A1" or "B7": column letters, then a row number.
Reference<XText> cellOf(const Component& doc, int table, const char* cell) {
  return Reference<XText>(tableOf(doc, table)->getCellByName(OUString::createFromAscii(cell)), UNO_QUERY_THROW);
}

// Every cell of every table whose whole text matches, rewritten when a
// replacement is given; returns their number.
int matchingCells(const Component& doc, const std::regex& match, const char* replacement = nullptr) {
  Reference<css::container::XIndexAccess> tables(
      Reference<css::text::XTextTablesSupplier>(doc, UNO_QUERY_THROW)->getTextTables(), UNO_QUERY_THROW);
  int found = 0;
  for (sal_Int32 t = 0; t < tables->getCount(); ++t) {
    Reference<css::text::XTextTable> table(tables->getByIndex(t), UNO_QUERY_THROW);
    for (const OUString& name : table->getCellNames()) {
      Reference<XText> cell(table->getCellByName(name), UNO_QUERY_THROW);
      // The office's UTF-16 text is matched as UTF-8 bytes, so a non-breaking space in a pattern
      // is a two-byte sequence and must not be put inside brackets.
      const std::string text = ouStringToUtf8(cell->getString());
      if (!std::regex_match(text, match)) continue;
      // regex_replace runs on the whole matched text, so the groups refer to this cell's own
      // digits.
      if (replacement) cell->setString(utf8ToOUString(std::regex_replace(text, match, replacement)));
      ++found;
    }
  }
  return found;
}

// Searches every text field of the document, headers and footers included, and stops at the first
// one offering the service; a page number that exists only in the footer still counts.
bool hasField(const Component& doc, const char* service) {
  Reference<css::container::XEnumeration> e =
      Reference<css::text::XTextFieldsSupplier>(doc, UNO_QUERY_THROW)->getTextFields()->createEnumeration();
  while (e->hasMoreElements())
    if (Reference<css::lang::XServiceInfo>(e->nextElement(), UNO_QUERY_THROW)
            ->supportsService(OUString::createFromAscii(service)))
      return true;
  return false;
}

Reference<XPropertySet> pageStyleOf(const Component& doc) {
  OUString name;
  // The page style is read from a new cursor on the body, so it is the style of the body's text
  // there; an empty name makes the lookup in PageStyles throw.
  Reference<XPropertySet>(bodyOf(doc)->createTextCursor(), UNO_QUERY_THROW)->getPropertyValue("PageStyleName") >>= name;
  Reference<css::container::XNameAccess> pages(
      Reference<css::style::XStyleFamiliesSupplier>(doc, UNO_QUERY_THROW)->getStyleFamilies()->getByName("PageStyles"),
      UNO_QUERY_THROW);
  return Reference<XPropertySet>(pages->getByName(name), UNO_QUERY_THROW);
}

Reference<XPropertySet> wholeCell(const Component& doc, int table, const char* cell) {
  // Created at the start of the cell and extended to its end, the cursor spans the whole cell
  // text, so a character property set through it covers all of it.
  Reference<XTextCursor> all = cellOf(doc, table, cell)->createTextCursor();
  all->gotoEnd(true);
  return Reference<XPropertySet>(all, UNO_QUERY_THROW);
}

OUString u16(const char16_t* s) {
  return toOUString(s);
}

// A picture: a small PNG written beside the documents, for the office to
// embed.
std::string writePicture(const std::filesystem::path& folder) {
  static const unsigned char kPng[] = {
      0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00,
      0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x02, 0x00, 0x00, 0x00, 0x90, 0x77, 0x53, 0xDE, 0x00, 0x00, 0x00,
      0x0C, 0x49, 0x44, 0x41, 0x54, 0x08, 0xD7, 0x63, 0xF8, 0xCF, 0xC0, 0x00, 0x00, 0x03, 0x01, 0x01, 0x00, 0x18,
      0xDD, 0x8D, 0xB0, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};
  const std::string path = (folder / "dot.png").string();
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(kPng), sizeof kPng);
  return path;
}

// A finding reduced to what the test compares; the defaulted == makes a vector of these equal only
// when the findings come in the same order.
struct Expected {
  Severity severity;
  Entry entry;
  SectionId section;
  bool operator==(const Expected&) const = default;
};

// Lets gtest print a mismatched finding: any severity other than Error prints as a warning, and
// entry and section print as their numbers.
void PrintTo(const Expected& e, std::ostream* out) {
  *out << (e.severity == Severity::Error ? "error " : "warning ") << static_cast<int>(e.entry) << " in section "
       << static_cast<int>(e.section);
}

struct RealChange {
  // Also the test case name, after caseName turns its spaces into underscores.
  const char* name;
  // Which language form the sample proposal is written in before the change.
  Language form;
  // Edits the opened source document; `folder` is where a change may write files it needs, such as
  // the picture.
  void (*change)(const Component& doc, const std::filesystem::path& folder);
  // The change is in a saved document.
  bool (*kept)(const Component& doc);
  // What Word's reading makes of the change; none for a ready proposal.
  std::vector<Expected> findings = {};
  // Why a .doc keeps no mark: the office's save would change it otherwise.
  const char* docMarkRefused = nullptr;
};

const RealChange kChanges[] = {
    {"comment", kEnglishForm,
     [](const Component& doc, const std::filesystem::path&) {
       // The comment covers the found words: the cursor is passed still selecting them, with
       // absorb set to true, while the other insertions collapse the cursor and pass false.
       Reference<XTextCursor> range = find(doc, "laboratory calibration");
       Reference<css::text::XTextContent> comment(
           factoryOf(doc)->createInstance("com.sun.star.text.textfield.Annotation"), UNO_QUERY_THROW);
       Reference<XPropertySet> props(comment, UNO_QUERY_THROW);
       props->setPropertyValue("Author", uno::Any(OUString("Reviewer")));
       props->setPropertyValue("Content", uno::Any(OUString("Which reference laboratory?")));
       bodyOf(doc)->insertTextContent(up<XTextRange>(range), comment, true);
     },
     [](const Component& doc) { return hasField(doc, "com.sun.star.text.textfield.Annotation"); }},
    {"tracked insertion",
     kEnglishForm,
     [](const Component& doc, const std::filesystem::path&) {
       // Recording is switched on before the edit, so the inserted words become a tracked
       // insertion rather than plain text.
       Reference<XPropertySet>(doc, UNO_QUERY_THROW)->setPropertyValue("RecordChanges", uno::Any(true));
       Reference<XTextCursor> at = find(doc, "at great cost");
       // Collapsing to the end inserts after the found words instead of replacing them.
       at->collapseToEnd();
       bodyOf(doc)->insertString(up<XTextRange>(at), OUString(" for every site"), false);
     },
     // Opened for a run, the change is accepted: its text is there.
     [](const Component& doc) { return find(doc, "at great cost for every site").is(); },
     {},
     "it holds tracked changes, which the office would accept in saving it"},
    {"footnote", kEnglishForm,
     [](const Component& doc, const std::filesystem::path&) {
       Reference<XTextCursor> at = find(doc, "a public data set");
       at->collapseToEnd();
       Reference<css::text::XTextContent> note(factoryOf(doc)->createInstance("com.sun.star.text.Footnote"),
                                               UNO_QUERY_THROW);
       // The note goes in at the collapsed cursor, just after "a public data set"; its text is set
       // once it is part of the body.
       bodyOf(doc)->insertTextContent(up<XTextRange>(at), note, false);
       Reference<XText>(note, UNO_QUERY_THROW)->setString("Published under an open licence.");
     },
     [](const Component& doc) {
       // Exactly one footnote is required, so a save that lost the note or doubled it fails the
       // check alike.
       return Reference<css::text::XFootnotesSupplier>(doc, UNO_QUERY_THROW)->getFootnotes()->getCount() == 1;
     }},
    {"header and footer", kEnglishForm,
     [](const Component& doc, const std::filesystem::path&) {
       Reference<XPropertySet> page = pageStyleOf(doc);
       // Header and footer are switched on before their texts are read, since their text objects
       // are then queried with UNO_QUERY_THROW.
       page->setPropertyValue("HeaderIsOn", uno::Any(true));
       page->setPropertyValue("FooterIsOn", uno::Any(true));
       Reference<XText> header(page->getPropertyValue("HeaderText"), UNO_QUERY_THROW);
       header->setString("Soil contamination monitoring: project proposal");
       Reference<XText> footer(page->getPropertyValue("FooterText"), UNO_QUERY_THROW);
       footer->setString("Page ");
       Reference<css::text::XTextContent> number(
           factoryOf(doc)->createInstance("com.sun.star.text.textfield.PageNumber"), UNO_QUERY_THROW);
       Reference<XPropertySet>(number, UNO_QUERY_THROW)
           ->setPropertyValue("SubType", uno::Any(css::text::PageNumberType_CURRENT));
       Reference<XPropertySet>(number, UNO_QUERY_THROW)->setPropertyValue("NumberingType", uno::Any(sal_Int16(4)));
       // The field goes at the footer's end, so it follows the "Page " just written.
       Reference<XTextCursor> end = footer->createTextCursor();
       end->gotoEnd(false);
       footer->insertTextContent(up<XTextRange>(end), number, false);
     },
     [](const Component& doc) {
       const Reference<XPropertySet> page = pageStyleOf(doc);
       bool header = false, footer = false;
       page->getPropertyValue("HeaderIsOn") >>= header;
       page->getPropertyValue("FooterIsOn") >>= footer;
       return header && footer && hasField(doc, "com.sun.star.text.textfield.PageNumber");
     }},
    {"optional hyphen in a label", kEnglishForm,
     [](const Component& doc, const std::filesystem::path&) {
       // A soft hyphen in a label cell of the sample's second table; unlike the statement case
       // below, no finding is expected.
       cellOf(doc, sampleTableNumber(kEnglishForm, 2), "A1")->setString(u16(u"Full ti\u00ADtle:"));
     },
     [](const Component& doc) {
       return cellOf(doc, sampleTableNumber(kEnglishForm, 2), "A1")->getString() == u16(u"Full ti\u00ADtle:");
     }},
    // Word keeps the optional hyphen in the text: the fixed statement is
    // no longer the form's.
    {"optional hyphen in a statement",
     kEnglishForm,
     [](const Component& doc, const std::filesystem::path&) {
       Reference<XTextCursor> word = find(doc, "monitoring and audit of all");
       word->collapseToStart();
       word->goRight(5, false);
       bodyOf(doc)->insertString(up<XTextRange>(word), u16(u"\u00AD"), false);
     },
     [](const Component& doc) { return find(doc, "monit\u00ADoring and audit").is(); },
     {{Severity::Error, Entry::FixedTextChanged, SectionId::MonitoringAndAuditing}}},
    {"amounts grouped by a non-breaking space",
     kRussianForm,
     [](const Component& doc, const std::filesystem::path&) {
       matchingCells(doc, std::regex("([0-9]{1,3}) ([0-9]{3})"), "$1\u00A0$2");
     },
     [](const Component& doc) { return matchingCells(doc, std::regex("[0-9]{1,3}\u00A0[0-9]{3}")) > 10; },
     {}},
    {"amounts followed by a unit",
     kEnglishForm,
     [](const Component& doc, const std::filesystem::path&) {
       // "12,500" becomes "12500.00 USD": $1$2 joins the digit groups without the comma;
       // "1,250,000" does not match as a whole and is left.
       matchingCells(doc, std::regex("([0-9]{1,3}),([0-9]{3})"), "$1$2.00 USD");
     },
     [](const Component& doc) { return matchingCells(doc, std::regex("[0-9]+\\.00 USD")) > 10; },
     {}},
    {"hyperlink", kEnglishForm,
     [](const Component& doc, const std::filesystem::path&) {
       // The link is a character property over the whole text of cell B7 in the sample's third
       // table, so the check reads it back from the same span.
       wholeCell(doc, sampleTableNumber(kEnglishForm, 3), "B7")
           ->setPropertyValue("HyperLinkURL", uno::Any(OUString("mailto:ivanov@iap.example.org")));
     },
     [](const Component& doc) {
       OUString url;
       wholeCell(doc, sampleTableNumber(kEnglishForm, 3), "B7")->getPropertyValue("HyperLinkURL") >>= url;
       // The address must come back exactly as it was set.
       return url == "mailto:ivanov@iap.example.org";
     }},
    {"picture", kEnglishForm,
     [](const Component& doc, const std::filesystem::path& folder) {
       Reference<XTextCursor> at = find(doc, "Letters of support from the collaborator are attached.");
       at->collapseToEnd();
       // The picture goes in as a character at the end of the attachments sentence.
       Reference<css::text::XTextContent> picture(factoryOf(doc)->createInstance("com.sun.star.text.TextGraphicObject"),
                                                  UNO_QUERY_THROW);
       Reference<XPropertySet> props(picture, UNO_QUERY_THROW);
       // The PNG is written into the test folder and linked by file URL, for the office to embed
       // on saving.
       props->setPropertyValue("GraphicURL", uno::Any(utf8ToOUString(fileUrlOf(writePicture(folder)))));
       props->setPropertyValue("AnchorType", uno::Any(css::text::TextContentAnchorType_AS_CHARACTER));
       // Size is in hundredths of a millimetre, so the picture is 1 cm square.
       props->setPropertyValue("Size", uno::Any(css::awt::Size(1000, 1000)));
       bodyOf(doc)->insertTextContent(up<XTextRange>(at), picture, false);
     },
     [](const Component& doc) -> bool {
       // Any graphic object counts; the sample is expected to have none before the change.
       return Reference<css::text::XTextGraphicObjectsSupplier>(doc, UNO_QUERY_THROW)
           ->getGraphicObjects()
           ->hasElements();
     }},
    {"text box", kEnglishForm,
     [](const Component& doc, const std::filesystem::path&) {
       Reference<XTextCursor> at = find(doc, "Soil contamination near former test sites");
       // The frame is anchored to the paragraph that begins with this heading text.
       at->collapseToStart();
       Reference<css::text::XTextContent> frame(factoryOf(doc)->createInstance("com.sun.star.text.TextFrame"),
                                                UNO_QUERY_THROW);
       Reference<XPropertySet> props(frame, UNO_QUERY_THROW);
       props->setPropertyValue("AnchorType", uno::Any(css::text::TextContentAnchorType_AT_PARAGRAPH));
       props->setPropertyValue("Size", uno::Any(css::awt::Size(6000, 1500)));
       bodyOf(doc)->insertTextContent(up<XTextRange>(at), frame, false);
       // The frame's text is set only after the frame is in the body.
       Reference<XText>(frame, UNO_QUERY_THROW)->setString("Draft: not for circulation");
     },
     [](const Component& doc) {
       // A frame, or in .docx a drawing's text box.
       const Reference<css::container::XNameAccess> frames =
           Reference<css::text::XTextFramesSupplier>(doc, UNO_QUERY_THROW)->getTextFrames();
       // The frame is recognised by its text rather than its name, since the name need not survive
       // a save and reopen.
       for (const OUString& name : frames->getElementNames())
         if (Reference<XTextRange>(frames->getByName(name), UNO_QUERY_THROW)->getString() ==
             "Draft: not for circulation")
           return true;
      // Deprecated in the SDK, but a text document has no other way to its drawing.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
       const Reference<css::container::XIndexAccess> shapes(
           Reference<css::drawing::XDrawPageSupplier>(doc, UNO_QUERY_THROW)->getDrawPage(), UNO_QUERY_THROW);
#pragma GCC diagnostic pop
       // Shapes that give no text range, such as plain drawings, are skipped.
       for (sal_Int32 i = 0; i < shapes->getCount(); ++i) {
         Reference<XTextRange> text(shapes->getByIndex(i), UNO_QUERY);
         if (text.is() && text->getString() == "Draft: not for circulation") return true;
       }
       return false;
     }},
};

// Names the parameter in gtest output instead of dumping its bytes.
void PrintTo(const RealChange& c, std::ostream* out) {
  *out << c.name;
}

// Bare findings are dropped; the others keep the report's order, which the comparison with
// `findings` depends on.
std::vector<Expected> findingsOf(const RunState& st) {
  std::vector<Expected> out;
  for (const Finding& f : st.report.findings)
    if (f.severity != Severity::Bare) out.push_back({f.severity, f.entry, f.section});
  return out;
}

std::string reportOf(const RunOutput& run) {
  // The report text is held in cp1251 and is converted so a failure message prints readably.
  return cp1251ToUtf8(run.state.report.text);
}

class RealChangesTest : public OfficeTest, public ::testing::WithParamInterface<RealChange> {};

// Each change is saved once per route and format, each saved file is checked to still hold the
// change, and each is then validated by the route it is named for.
TEST_P(RealChangesTest, ReadyOrWordsOwnFinding) {
  const RealChange& c = GetParam();
  const std::string source = writeSample("source.doc", c.form);
  std::vector<std::string> names;
  // Names are built route by route, .doc before .docx; the validation loop below walks the same
  // order, which is what lets `next` pair each route and extension with its file.
  for (const Route route : kRoutes)
    for (const char* ext : {".doc", ".docx"}) names.push_back(std::string(c.name) + ", " + routeName(route) + ext);
  saveChanged(
      source, [&](const Component& doc) { c.change(doc, folder_); }, names);
  // A failed save leaves files missing, so opening them would only add unrelated failures.
  if (HasFailure()) return;
  for (const std::string& name : names) {
    auto docOpened = sharedOffice().openDocument(file(name));
    ASSERT_TRUE(docOpened) << docOpened.detail();
    auto doc = docOpened.take();
    // The reference dynamic_cast throws bad_cast if the opened document is not an OfficeDocument.
    EXPECT_TRUE(c.kept(dynamic_cast<OfficeDocument&>(*doc).component())) << name << " lost the change";
    sharedOffice().closeDocument(std::move(doc));
  }
  size_t next = 0;
  for (const Route route : kRoutes) {
    for (const char* ext : {".doc", ".docx"}) {
      const std::string path = file(names[next++]);
      SCOPED_TRACE(path);
      const RunOutput run = runBy(route, path, Language::English);
      // The office asked about trouble is the one that route used.
      OfficeWordProcessor& office = route == Route::Calls ? callsOffice() : sharedOffice();
      EXPECT_EQ(office.documentTrouble(), "") << "the office failed on the document";
      // ASSERT ends the whole test, so one unchecked file stops the remaining routes and formats.
      ASSERT_EQ(run.result.outcome, RunOutcome::Checked) << run.failure;
      EXPECT_EQ(findingsOf(run.state), c.findings) << reportOf(run);
      if (c.findings.empty()) {
        EXPECT_EQ(run.state.report.errorCount, 0);
        EXPECT_EQ(run.state.report.warningCount, 0);
        // "x.docx" gives the stem "x" and the expected copy "x_ready.docx"; the extension is kept.
        const std::string stem = path.substr(0, path.size() - std::string(ext).size());
        EXPECT_EQ(run.result.copyPath, stem + "_ready" + ext);
        // Only a .doc of a change with a stated reason expects no mark, and then the write detail
        // must equal that reason word for word.
        if (c.docMarkRefused && std::string(ext) == ".doc") {
          EXPECT_FALSE(run.result.markSaved);
          EXPECT_EQ(run.result.markWrite.detail, c.docMarkRefused);
        } else {
          EXPECT_TRUE(run.result.markSaved) << run.result.markWrite.detail;
        }
      }
    }
  }
}

std::string caseName(const ::testing::TestParamInfo<RealChange>& info) {
  std::string name;
  // gtest accepts only letters, digits and underscores in names: "header and footer" becomes
  // "header_and_footer". The cast to unsigned char keeps isalnum defined for bytes above 127.
  for (const char* p = info.param.name; *p; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(Sample, RealChangesTest, ::testing::ValuesIn(kChanges), caseName);

// The shared corpus's documents with comments: a view of them used to take
// the office down. Walked line by line and cell by cell, then validated by
// both routes, they leave the same office running.
TEST(CorpusCommentFiles, KeepTheOfficeAlive) {
  // The corpus path is fixed at build time; without that folder the test is skipped rather than
  // failed.
  const std::filesystem::path corpus = PRODEX_CORPUS;
  if (!std::filesystem::is_directory(corpus)) GTEST_SKIP() << "no corpus at " << corpus;
  for (const char* name : {"comment.docx", "testComment.docx", "documentProtection_comments_no_password.docx"}) {
    const std::string path = (corpus / name).string();
    SCOPED_TRACE(path);
    OfficeWordProcessor& office = callsOffice();
    auto docOpened = office.openDocument(path);
    ASSERT_TRUE(docOpened) << docOpened.detail();
    auto doc = docOpened.take();
    // The office's process id is taken before the walk, so a restart after a crash shows as a
    // different id below.
    const int pid = office.officePid();
    doc->cursorToDocumentStart();
    // The walk stops when the cursor cannot go further down, or after 2000 lines for a document
    // that never ends.
    for (int lines = 0; lines < 2000; ++lines) {
      // Each line is selected from its start to its end and its text read; the cursor returns to
      // the line start before moving down.
      doc->cursorToLineStart();
      doc->selectToLineEnd();
      doc->selectionText();
      doc->cursorToLineStart();
      if (!doc->moveDownLine()) break;
    }
    // Tables, rows and columns count from 1; a cell that cannot be selected is skipped rather than
    // failing the test.
    for (int t = 1; t <= doc->tableCount(); ++t)
      for (int r = 1; r <= doc->tableRowCount(t); ++r)
        for (int c = 1; c <= doc->tableColumnCount(t); ++c)
          if (doc->selectCell(t, r, c)) doc->selectionText();
    office.closeDocument(std::move(doc));
    EXPECT_EQ(office.documentTrouble(), "");
    // The same id means the walk ran in the office that started it, with no crash and restart.
    EXPECT_EQ(office.officePid(), pid);
    // The files are not proposals, so each route must end with NotProposal and leave its office
    // without trouble.
    for (const Route route : kRoutes) {
      const RunOutput run = runBy(route, path);
      EXPECT_EQ(run.result.outcome, RunOutcome::NotProposal) << routeName(route) << run.failure;
      EXPECT_EQ((route == Route::Calls ? callsOffice() : sharedOffice()).documentTrouble(), "") << routeName(route);
    }
  }
}

}  // namespace
}  // namespace prodex::test
