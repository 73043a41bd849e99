#include "word/libreoffice/document_kind.h"

#include "word/libreoffice/compound_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <memory>
#include <string_view>
#include <vector>
#include <iterator>

namespace prodex::office {
namespace {

constexpr std::string_view kOle2Magic("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
constexpr std::string_view kZipMagic("PK\x03\x04", 4);
constexpr std::string_view kEmptyZipMagic("PK\x05\x06", 4);
constexpr std::string_view kRtfMagic("{\\rtf");

// [Content_Types].xml of a form is about 1.5 KB.
constexpr zip_uint64_t kMaxContentTypesBytes = 1u << 20;

// The main part's content type of a Word document, template, or either
// with macros (lower case: the types compare without case).
constexpr std::string_view kWordMainTypes[] = {
    "application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml",
    "application/vnd.openxmlformats-officedocument.wordprocessingml.template.main+xml",
    "application/vnd.ms-word.document.macroenabled.main+xml",
    "application/vnd.ms-word.template.macroenabledtemplate.main+xml",
};

std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
  return s;
}

std::string megabytes(std::uint64_t bytes) {
  return std::to_string(bytes >> 20) + " MB";
}

// A word on what a refused file seems to be, for the user.
std::string seemsToBe(std::string_view head) {
  std::string_view text = head;
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  while (!text.empty() && (text[0] == ' ' || text[0] == '\t' || text[0] == '\r' || text[0] == '\n'))
    text.remove_prefix(1);
  const std::string start = lower(std::string(text.substr(0, 16)));
  if (start.rfind("<!doctype html", 0) == 0 || start.rfind("<html", 0) == 0 || start.rfind("<head", 0) == 0)
    return "it is HTML";
  if (start.rfind("<?xml", 0) == 0 || start.rfind('<', 0) == 0) return "it is XML or HTML";
  if (head.substr(0, 5) == "%PDF-") return "it is a PDF file";
  if (head.substr(0, 8) == "\x89PNG\r\n\x1A\n") return "it is a PNG picture";
  if (head.substr(0, 3) == "\xFF\xD8\xFF") return "it is a JPEG picture";
  if (head.substr(0, 4) == "GIF8") return "it is a GIF picture";
  const bool text_like = std::all_of(head.begin(), head.end(), [](char ch) {
    const auto c = static_cast<unsigned char>(ch);
    return c >= 0x20 || c == '\t' || c == '\r' || c == '\n' || c == '\f';
  });
  return text_like ? "it is plain text" : "its format is unknown";
}

struct ZipCloser {
  void operator()(zip_t* z) const { zip_discard(z); }
};
struct ZipFileCloser {
  void operator()(zip_file_t* f) const { zip_fclose(f); }
};

// The text of a part of a package, read a piece at a time: the longest
// paragraph and the whole, in bytes of text outside the markup. A paragraph
// is what lies between two w:p tags; with another prefix the part counts as
// one paragraph, which errs on the safe side.
class TextMeasure {
 public:
  void feed(const char* data, size_t size) {
    for (size_t i = 0; i < size; ++i) {
      const char c = data[i];
      if (inTag_) {
        if (c == '>') {
          inTag_ = false;
          if (name_ == "w:p" || name_ == "/w:p") paragraph_ = 0;
        } else if (nameOpen_) {
          if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || (c == '/' && !name_.empty()) || name_.size() > 8) {
            nameOpen_ = false;
            if (name_ == "w:p" || name_ == "/w:p") paragraph_ = 0;
          } else {
            name_ += c;
          }
        }
      } else if (c == '<') {
        inTag_ = nameOpen_ = true;
        name_.clear();
      } else {
        ++total_;
        longest_ = std::max(longest_, ++paragraph_);
      }
    }
  }
  std::uint64_t longest() const { return longest_; }
  std::uint64_t total() const { return total_; }

 private:
  bool inTag_ = false, nameOpen_ = false;
  std::string name_;
  std::uint64_t paragraph_ = 0, longest_ = 0, total_ = 0;
};

// A package's central directory: the declared sizes, then the content
// types, which must name a Word document as the main part. Nothing is
// unpacked but [Content_Types].xml, itself bounded.
bool packageIsWord(const std::string& path, std::string* why) {
  int error = 0;
  std::unique_ptr<zip_t, ZipCloser> zip(zip_open(path.c_str(), ZIP_RDONLY, &error));
  if (!zip) {
    zip_error_t e;
    zip_error_init_with_code(&e, error);
    *why = std::string("a damaged zip package: ") + zip_error_strerror(&e);
    zip_error_fini(&e);
    return false;
  }
  const zip_int64_t count = zip_get_num_entries(zip.get(), 0);
  if (count < 0 || static_cast<std::uint64_t>(count) > kMaxPackageParts) {
    *why = "a package of " + std::to_string(count) + " parts, more than any Word document has";
    return false;
  }
  std::uint64_t total = 0;
  for (zip_int64_t i = 0; i < count; ++i) {
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(zip.get(), static_cast<zip_uint64_t>(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)) {
      *why = "a damaged zip package: a part without its size";
      return false;
    }
    const std::string name = (st.valid & ZIP_STAT_NAME) && st.name ? st.name : "?";
    if (st.size > kMaxPartBytes) {
      *why = "its part " + name + " would unpack to " + megabytes(st.size) + ", more than the " +
             megabytes(kMaxPartBytes) + " allowed for one part";
      return false;
    }
    total += st.size;
    if (total > kMaxPackageBytes) {
      *why = "it would unpack to more than the " + megabytes(kMaxPackageBytes) + " allowed for a whole document";
      return false;
    }
  }
  const zip_int64_t types = zip_name_locate(zip.get(), "[Content_Types].xml", ZIP_FL_NOCASE);
  zip_stat_t st;
  zip_stat_init(&st);
  if (types < 0 || zip_stat_index(zip.get(), static_cast<zip_uint64_t>(types), 0, &st) != 0) {
    *why = "not a Word document (a zip archive, not an Office document)";
    return false;
  }
  if (st.size > kMaxContentTypesBytes) {
    *why = "a damaged package: its list of content types is " + megabytes(st.size);
    return false;
  }
  std::unique_ptr<zip_file_t, ZipFileCloser> part(zip_fopen_index(zip.get(), static_cast<zip_uint64_t>(types), 0));
  std::string text(static_cast<size_t>(st.size), '\0');
  // Reading to the end also checks the part's checksum.
  char probe = 0;
  if (!part || zip_fread(part.get(), text.data(), st.size) != static_cast<zip_int64_t>(st.size) ||
      zip_fread(part.get(), &probe, 1) != 0) {
    *why = "a damaged package: its list of content types cannot be read";
    return false;
  }
  text = lower(text);
  if (std::none_of(std::begin(kWordMainTypes), std::end(kWordMainTypes),
                   [&](std::string_view type) { return text.find(type) != std::string::npos; })) {
    *why = "not a Word document (an Office package of another kind)";
    return false;
  }
  // The text of the document's parts. A part smaller than a paragraph may
  // be cannot hold too long a one: only the larger are read.
  TextMeasure measure;
  std::vector<char> buffer(1u << 16);
  for (zip_int64_t i = 0; i < count; ++i) {
    zip_stat_t part;
    zip_stat_init(&part);
    if (zip_stat_index(zip.get(), static_cast<zip_uint64_t>(i), 0, &part) != 0 || !part.name) continue;
    const std::string name = lower(part.name);
    if (part.size <= kMaxParagraphTextBytes || name.rfind("word/", 0) != 0 || name.size() < 4 ||
        name.compare(name.size() - 4, 4, ".xml") != 0)
      continue;
    std::unique_ptr<zip_file_t, ZipFileCloser> file(zip_fopen_index(zip.get(), static_cast<zip_uint64_t>(i), 0));
    if (!file) {
      *why = "a damaged package: its part " + std::string(part.name) + " cannot be read";
      return false;
    }
    zip_int64_t got = 0;
    while ((got = zip_fread(file.get(), buffer.data(), buffer.size())) > 0) {
      measure.feed(buffer.data(), static_cast<size_t>(got));
      if (measure.longest() > kMaxParagraphTextBytes) {
        *why = "a paragraph of more than " + std::to_string(kMaxParagraphTextBytes >> 10) +
               " KB of text, far more than a proposal has; the office would take minutes over it";
        return false;
      }
      if (measure.total() > kMaxTextBytes) {
        *why = "more than " + megabytes(kMaxTextBytes) + " of text, far more than a proposal has";
        return false;
      }
    }
    if (got < 0) {
      *why = "a damaged package: its part " + std::string(part.name) + " cannot be read";
      return false;
    }
  }
  return true;
}

// A Word 97 or later binary declares its main text's length in the head
// of its WordDocument stream (ccpText of the file information block). A
// file whose tables cannot be read is left to the office to refuse.
bool binaryTextSane(const std::string& path, std::string* why) {
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string ignored;
  const std::optional<CompoundFile> file = CompoundFile::read(bytes, &ignored);
  if (!file) return true;
  const std::optional<std::string_view> fib = file->streamHead(kWordDocumentStream, 0x50);
  if (!fib || static_cast<unsigned char>((*fib)[0]) != 0xEC || static_cast<unsigned char>((*fib)[1]) != 0xA5)
    return true;
  // An encrypted or obfuscated file hides everything past the block's base.
  const unsigned flags = static_cast<unsigned char>((*fib)[0x0A]) | static_cast<unsigned char>((*fib)[0x0B]) << 8;
  if (flags & 0x8100) return true;
  std::uint64_t characters = 0;
  for (int i = 3; i >= 0; --i) characters = characters << 8 | static_cast<unsigned char>((*fib)[0x4C + i]);
  if (characters > kMaxTextBytes) {
    *why = "more than " + megabytes(kMaxTextBytes) + " of text, far more than a proposal has";
    return false;
  }
  return true;
}

}  // namespace

std::optional<WordFormat> lookAtWordFile(const std::string& path, std::string* why) {
  // Non-blocking: a FIFO put where the file was must not hang us.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    *why = std::string("cannot be read: ") + std::strerror(errno);
    return std::nullopt;
  }
  struct stat st {};
  char buf[512];
  ssize_t got = -1;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    do got = ::read(fd, buf, sizeof buf);
    while (got < 0 && errno == EINTR);
  }
  const int readError = errno;
  ::close(fd);
  if (!S_ISREG(st.st_mode)) {
    *why = "not a regular file";
    return std::nullopt;
  }
  if (got < 0) {
    *why = std::string("cannot be read: ") + std::strerror(readError);
    return std::nullopt;
  }
  if (got == 0) {
    *why = "the file is empty";
    return std::nullopt;
  }
  if (static_cast<std::uint64_t>(st.st_size) > kMaxDocumentBytes) {
    *why = "the file is " + megabytes(static_cast<std::uint64_t>(st.st_size)) + ", more than the " +
           megabytes(kMaxDocumentBytes) + " a Word document may have here";
    return std::nullopt;
  }
  const std::string_view head(buf, static_cast<size_t>(got));
  if (head.substr(0, kOle2Magic.size()) == kOle2Magic) {
    if (!binaryTextSane(path, why)) return std::nullopt;
    return WordFormat::Binary;
  }
  if (head.substr(0, kRtfMagic.size()) == kRtfMagic) return WordFormat::Rtf;
  if (head.substr(0, kZipMagic.size()) == kZipMagic || head.substr(0, kEmptyZipMagic.size()) == kEmptyZipMagic) {
    std::string reason;
    if (packageIsWord(path, &reason)) return WordFormat::Package;
    *why = reason;
    return std::nullopt;
  }
  *why = "not a Word document (" + seemsToBe(head) + ")";
  return std::nullopt;
}

}  // namespace prodex::office
