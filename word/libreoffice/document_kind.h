// What a file is, told from its own bytes before any office sees it: only a
// Word binary, a Word package or RTF is ever handed to the office, and a
// package only when what it declares it unpacks to is of a sane size.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "word/result.h"

namespace prodex::office {

enum class WordFormat {
  Binary,   // an OLE2 compound file: Word 6 to 2003 (also a password-protected package)
  Package,  // an Office Open XML package whose main part is a Word document
  Rtf,
};

// A proposal must stay under 700 KB to be accepted, and one made from the
// form unpacks to a few MB at most; the bounds sit well above that and well
// below what the office can take within its memory bound (office.h) and
// time. Any file over this size is refused.
inline constexpr std::uint64_t kMaxDocumentBytes = 64ull << 20;
// One part of a package, as its central directory declares it unpacked: the
// office reads a part up to this size.
inline constexpr std::uint64_t kMaxPartBytes = 64ull << 20;
// All parts of a package together, as declared.
inline constexpr std::uint64_t kMaxPackageBytes = 256ull << 20;
// A form has a dozen parts; a package with thousands is not a proposal.
inline constexpr std::uint64_t kMaxPackageParts = 10000;
// Text in a package, in UTF-8 bytes. The office lays out a paragraph in time
// that grows with the square of its length (64 KB: 2.5 s, 256 KB: 11 s,
// 1 MB: past the 45 s limit) and reads a document line by line (2 MB of
// text in ordinary paragraphs: 13 s). A paragraph of the form holds a few
// KB and the twenty pages a proposal may have about 60 KB in all. A small
// package can declare megabytes of text; only the text elements of the
// parts that hold the document's stories count. A Word binary declares its
// text's length, held to the same bound; an RTF file's text is counted
// outside its control words and its tables of fonts, styles and pictures.
inline constexpr std::uint64_t kMaxParagraphTextBytes = 64u << 10;
inline constexpr std::uint64_t kMaxTextBytes = 2u << 20;

// Why a file is not given to the office.
enum class WordFileProblem {
  None,
  Missing,      // no such file
  Folder,       // a folder, not a document
  NotRegular,   // a device, a FIFO or the like
  Unreadable,   // it cannot be opened or read
  Empty,        // no bytes at all
  TooLarge,     // the file, a part of a package or the whole package unpacked is over its bound
  TooMuchText,  // a paragraph or the whole text is over its bound
  NotWord,      // not a Word document by its bytes
  Damaged,      // a zip package whose directory or parts cannot be read
};
using WordFileResult = Result<WordFormat, WordFileProblem>;

// The format, or why the file is not a Word document or is one the office
// must not be given.
WordFileResult lookAtWordFile(const std::string& path);

// Whether a package's styles name a default font for text that names
// none. Where they do not, Word's own default (Times New Roman, 10 pt)
// applies, not the office's.
bool packageNamesDefaultFont(const std::string& path);

// The name of a package's main part as its relationships give it, "" when
// they give none.
std::string packageMainPart(const std::string& path);

}  // namespace prodex::office
