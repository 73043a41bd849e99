// Untrusted files through the real office: what is not a Word document, or
// would take the office too long, is refused before any office loads it;
// nothing is fetched from the network; any file name opens; a kill before
// the office answers leaves nothing behind after the next run. Each case
// works on a fresh copy, which stays byte-identical with nothing new beside
// it but the report copy.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zip.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <thread>

#include "engine/validate.h"
#include "tests/support/recording_ui.h"
#include "tests/office/office_fixture.h"
#include "word/libreoffice/compound_file.h"
#include "word/libreoffice/office_process.h"

// Runs prodex-check and both office routes on hostile or odd inputs and checks what can be seen
// from outside: the exit status, the JSON reasons, the office processes, loopback connections and
// files left behind. spawnCheck launches the binary with its output captured to files, and the
// fixture's check() wraps it with an OfficeMemoryWatch that samples /proc for offices whose pipe
// name carries that run's pid. A Listener counts connections on a loopback port whose URLs are
// written into the inputs, and expectListenerCounts must run first to prove the counter works and
// to reset it to zero. rewritePackage, insertIntoBody and declareSize build damaged or oversized
// packages from the sample's bytes, and listing and unchanged compare the folder and the input
// before and after each run.
extern char** environ;

namespace prodex::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Reads the whole file as raw bytes. A file that cannot be opened gives an empty string, so reads
// of /proc entries for processes that have just exited yield nothing rather than failing.
std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Whether a file still holds exactly these bytes (without printing them).
bool unchanged(const fs::path& p, const std::string& bytes) {
  return slurp(p) == bytes;
}

// Holds only the names of the folder's direct entries, not their paths, and a subfolder counts as
// a single name. Tests compare these sets before and after a run to show that nothing new appeared
// beside the input.
std::set<std::string> listing(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.insert(e.path().filename().string());
  return names;
}

// The command lines of the offices prodex-check process pid started.
std::vector<int> officesOf(int pid) {
  std::vector<int> found;
  // Offices are told apart by the pipe name in their command line, which carries prodex-check's
  // pid. For pid 4242 this gives 'pipe,name=prodex-4242-', and the trailing dash keeps pid 42 from
  // matching 4242. The function returns the pids of the matching processes.
  const std::string mine = "pipe,name=prodex-" + std::to_string(pid) + "-";
  std::error_code ec;
  // The error_code form keeps an unreadable /proc from throwing. Entries that are not processes
  // have no cmdline, so they give an empty string and never match.
  for (const auto& entry : fs::directory_iterator("/proc", ec)) {
    std::string cmdline = slurp(entry.path() / "cmdline");
    // cmdline separates its arguments with NUL bytes. Turning those into spaces lets a plain find
    // search across the whole command line.
    for (char& c : cmdline)
      if (c == '\0') c = ' ';
    if (cmdline.find("soffice.bin") != std::string::npos && cmdline.find(mine) != std::string::npos)
      found.push_back(std::atoi(entry.path().filename().c_str()));
  }
  return found;
}

// The office's single-instance sockets in /tmp, found by its process: its
// open sockets by inode in the table of Unix sockets.
std::vector<std::string> ipcSocketsOf(int office) {
  std::set<std::string> inodes;
  std::error_code ec;
  // Each fd link to a socket reads like 'socket:[12345]'. Dropping the 8-character prefix and the
  // closing bracket leaves '12345'. A process that is gone gives no entries, because ec is set.
  for (const auto& fd : fs::directory_iterator("/proc/" + std::to_string(office) + "/fd", ec)) {
    const std::string target = fs::read_symlink(fd.path(), ec).string();
    if (!ec && target.rfind("socket:[", 0) == 0) inodes.insert(target.substr(8, target.size() - 9));
  }
  std::vector<std::string> found;
  std::ifstream table("/proc/net/unix");
  for (std::string line; std::getline(table, line);) {
    std::istringstream fields(line);
    std::string field, inode, path;
    // In /proc/net/unix the inode is the seventh field and the bound path follows it, so reading
    // up to seven fields leaves the inode in inode. Unbound sockets have no path, so path stays
    // empty and cannot match.
    for (int i = 0; i < 7 && fields >> field; ++i) inode = field;
    fields >> path;
    if (inodes.count(inode) && path.find("SingleOfficeIPC_") != std::string::npos) found.push_back(path);
  }
  return found;
}

// A field of /proc/<pid>/status in kB; -1 when gone.
long statusKb(int pid, const std::string& field) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(in, line);)
    if (line.rfind(field + ":", 0) == 0) return std::atol(line.c_str() + field.size() + 1);
  return -1;
}

// The offices of one prodex-check run, watched while it runs: the highest
// address space and resident size any of them reached.
class OfficeMemoryWatch {
 public:
  // Sampling starts at construction and runs every 20 ms until stopNow. offices counts sightings
  // across samples rather than distinct offices, so it only shows whether any office was seen. An
  // office that starts and exits between two samples is never recorded.
  explicit OfficeMemoryWatch(int pid)
      : thread_([this, pid] {
          while (!stop_) {
            for (int office : officesOf(pid)) {
              // VmPeak and VmHWM are the kernel's own peak marks, so a single sample taken after a
              // spike still captures it. A -1 from an office that has just vanished never exceeds
              // the running maximum.
              peakVm = std::max(peakVm.load(), statusKb(office, "VmPeak"));
              peakRss = std::max(peakRss.load(), statusKb(office, "VmHWM"));
              ++offices;
            }
            std::this_thread::sleep_for(20ms);
          }
        }) {}
  // Joining in the destructor means the sampling thread never outlives the atomics it writes, even
  // when a failed assertion returns from the test early.
  ~OfficeMemoryWatch() { stopNow(); }
  void stopNow() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }
  std::atomic<long> peakVm{0}, peakRss{0}, offices{0};

 private:
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// status is the exit code, or -1 when the process was ended by a signal. out and err hold
// everything the process wrote.
struct CheckRun {
  int status = -1;
  std::string out, err;
  long peakVmKb = 0, peakRssKb = 0;
  bool officeSeen = false;
};

// Launches prodex-check with the given arguments and truncates its stdout and stderr into the two
// files, so the whole output can be read after it exits. Returns the pid, or -1 if the spawn
// fails. argv points into all, which stays alive until posix_spawn returns.
int spawnCheck(const std::vector<std::string>& args, const fs::path& out, const fs::path& err) {
  std::vector<std::string> all = {PRODEX_CHECK_BIN};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0 ? pid : -1;
}

// A local HTTP listener on 127.0.0.1 that counts the connections made to
// it. It answers nothing and stops by itself after two minutes at most.
class Listener {
 public:
  // Binding with port 0 lets the kernel pick a free port, which getsockname then reads back. If
  // any step fails, the constructor returns with port_ still 0, no thread starts and listening()
  // reports false.
  Listener() {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd_, 16) != 0 ||
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
      return;
    port_ = ntohs(addr.sin_port);
    thread_ = std::thread([this] {
      const auto end = std::chrono::steady_clock::now() + 120s;
      // The 50 ms poll timeout lets the loop notice stop_ quickly. The 120 s end caps the thread's
      // life whether or not stop_ is ever set.
      while (!stop_ && std::chrono::steady_clock::now() < end) {
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0) continue;
        const int client = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) continue;
        // Each accepted connection is counted and closed at once. A client trying to fetch gets no
        // answer but still leaves a count.
        ++connections;
        ::close(client);
      }
    });
  }
  // stop_ is set before the join so the loop ends within one poll timeout. The socket is closed
  // only after the thread has stopped polling it.
  ~Listener() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (fd_ >= 0) ::close(fd_);
  }
  std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
  bool listening() const { return port_ != 0; }
  std::atomic<int> connections{0};

 private:
  int fd_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// Makes sure the listener would see the office: a connection of our own.
void expectListenerCounts(Listener& listener) {
  // Proves the counter works before a test relies on a zero: it connects once itself and waits up
  // to 100 × 10 ms for the count to rise.
  ASSERT_TRUE(listener.listening());
  const int before = listener.connections;
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(static_cast<uint16_t>(std::stoi(listener.url("").substr(17))));
  ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ::close(fd);
  for (int i = 0; i < 100 && listener.connections == before; ++i) std::this_thread::sleep_for(10ms);
  ASSERT_EQ(listener.connections, before + 1);
  // Resetting to zero means a later count of 0 covers only what the code under test did, not this
  // probe.
  listener.connections = 0;
}

struct ZipCloser {
  // Applied to the input archive, which is only read, so discarding it writes nothing back.
  void operator()(zip_t* z) const { zip_discard(z); }
};

// Copies a package, letting edit change each part's bytes, and adds parts.
void rewritePackage(const std::string& from, const std::string& to,
                    const std::function<void(const std::string&, std::string&)>& edit,
                    const std::map<std::string, std::string>& added = {}) {
  // Each entry is read whole, passed to edit with its name, and written back under the same name;
  // the added parts follow. With ZIP_FL_OVERWRITE, an added part named like an existing entry
  // replaces it. Renaming parts needs a separate pass.
  int error = 0;
  std::unique_ptr<zip_t, ZipCloser> in(zip_open(from.c_str(), ZIP_RDONLY, &error));
  ASSERT_TRUE(in) << from;
  zip_t* out = zip_open(to.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  ASSERT_TRUE(out) << to;
  std::vector<std::string> keep;  // libzip reads the buffers at zip_close
  // Reserving room for every buffer up front keeps push_back from reallocating. A reallocation
  // would move short strings' bytes and leave earlier sources pointing at storage that no longer
  // holds them.
  keep.reserve(zip_get_num_entries(in.get(), 0) + added.size());
  auto put = [&](const std::string& name, std::string bytes) {
    keep.push_back(std::move(bytes));
    // freep is 0, so libzip does not own these bytes; keep does.
    zip_source_t* src = zip_source_buffer(out, keep.back().data(), keep.back().size(), 0);
    ASSERT_GE(zip_file_add(out, name.c_str(), src, ZIP_FL_OVERWRITE), 0) << name;
  };
  for (zip_int64_t i = 0; i < zip_get_num_entries(in.get(), 0); ++i) {
    zip_stat_t st;
    zip_stat_index(in.get(), static_cast<zip_uint64_t>(i), 0, &st);
    // st.size is the unpacked size, so the buffer fits the whole entry, and the read must return
    // exactly that many bytes.
    std::string bytes(static_cast<size_t>(st.size), '\0');
    zip_file_t* f = zip_fopen_index(in.get(), static_cast<zip_uint64_t>(i), 0);
    ASSERT_EQ(zip_fread(f, bytes.data(), st.size), static_cast<zip_int64_t>(st.size));
    zip_fclose(f);
    edit(st.name, bytes);
    put(st.name, std::move(bytes));
  }
  for (const auto& [name, bytes] : added) put(name, bytes);
  ASSERT_EQ(zip_close(out), 0) << zip_strerror(out);
}

// Puts xml into the body of a document part, before its last section.
void insertIntoBody(std::string& document, const std::string& xml) {
  // rfind picks the last sectPr, which holds the body's closing section properties. The new XML
  // therefore lands at the end of the body, after every existing paragraph. A part without a
  // sectPr fails the assertion.
  const size_t at = document.rfind("<w:sectPr");
  ASSERT_NE(at, std::string::npos);
  document.insert(at, xml);
}

// Declares size bytes unpacked for a part, in the local header and in the
// central directory, as a zip bomb's part would.
void declareSize(std::string& zipBytes, const std::string& part, uint32_t size) {
  // Checks every match of a zip signature and patches only the record whose stored name equals
  // part. A local header keeps its unpacked size at 22, its name length at 26 and its name at 30;
  // a central entry uses 24, 28 and 46. Exactly one record of each kind must be patched.
  auto patch = [&](const char* signature, size_t sizeAt, size_t nameLengthAt, size_t nameAt) {
    int patched = 0;
    for (size_t at = zipBytes.find(signature); at != std::string::npos; at = zipBytes.find(signature, at + 4)) {
      const auto byte = [&](size_t k) { return static_cast<unsigned char>(zipBytes[at + k]); };
      // The two-byte name length is little-endian. For example, bytes 0x11, 0x00 give 17, the
      // length of 'word/document.xml'.
      const size_t nameLength = byte(nameLengthAt) | byte(nameLengthAt + 1) << 8;
      if (zipBytes.compare(at + nameAt, nameLength, part) != 0) continue;
      // The size is written little-endian, low byte first. For example, 1000u << 20 =
      // 1,048,576,000 becomes four bytes.
      for (int k = 0; k < 4; ++k) zipBytes[at + sizeAt + k] = static_cast<char>((size >> (8 * k)) & 0xFF);
      ++patched;
    }
    EXPECT_EQ(patched, 1) << signature;
  };
  patch("PK\x03\x04", 22, 26, 30);
  patch("PK\x01\x02", 24, 28, 46);
}

// Repeats an ordinary ASCII sentence and cuts it to exactly bytes, so a size such as 5u << 20 =
// 5,242,880 is both the byte count and the character count.
std::string repeatText(size_t bytes) {
  const std::string phrase = "Samples are taken on a regular grid around each site and measured twice. ";
  std::string text;
  while (text.size() < bytes) text += phrase;
  text.resize(bytes);
  return text;
}

class UntrustedInputTest : public OfficeTest {
 protected:
  CheckRun check(const std::vector<std::string>& args) {
    CheckRun r;
    // out and err go beside folder_ rather than inside it, so listing(folder_) never sees them,
    // and both are deleted after being read. The memory watch starts right after the spawn and is
    // stopped once waitpid returns.
    const fs::path out = folder_.parent_path() / (folder_.filename().string() + ".out");
    const fs::path err = folder_.parent_path() / (folder_.filename().string() + ".err");
    const int pid = spawnCheck(args, out, err);
    EXPECT_GT(pid, 0);
    OfficeMemoryWatch watch(pid);
    int status = 0;
    waitpid(pid, &status, 0);
    watch.stopNow();
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = slurp(out);
    r.err = slurp(err);
    r.peakVmKb = watch.peakVm;
    r.peakRssKb = watch.peakRss;
    r.officeSeen = watch.offices > 0;
    fs::remove(out);
    fs::remove(err);
    return r;
  }

  // The sample proposal as a package, with one error, so that its run
  // writes the report copy and leaves the file itself as it was.
  std::string writeFlawedSample(const std::string& name) {
    // Emptying one cell of a sample table is what produces the single error. Tests then expect a
    // '<name>_error' copy beside the file.
    ModelDocument model = sampleProposal(kEnglishForm);
    model.setCellText(sampleTableNumber(kEnglishForm, 2), 1, 2, "");
    return writeModel(model, name);
  }
};

// Each file the office must not get: one clear line, status 2, no office
// call, the file untouched, nothing written beside it.
TEST_F(UntrustedInputTest, RefusedBeforeAnyOfficeLoadsIt) {
  // The listener is proven to count before its URLs are written into the inputs, so the final zero
  // means that no input caused a fetch.
  Listener listener;
  expectListenerCounts(listener);
  const std::string sample = writeSample("sample.docx");
  const std::string sampleBytes = slurp(sample);
  // Only the sample's bytes are kept. The file itself is removed so that folder_ holds nothing but
  // what each case copies in.
  fs::remove(sample);
  // The prepared inputs live in a subfolder, and each case copies one into folder_ itself, so the
  // result can be compared with an original that was never touched.
  const fs::path originals = folder_ / "originals";
  fs::create_directories(originals);
  auto original = [&](const std::string& name) { return (originals / name).string(); };

  // The HTML page names a stylesheet and an image on the listener, so a reader that rendered it
  // would connect.
  std::ofstream(original("page.doc")) << "<!DOCTYPE html>\n<html><head><link rel=\"stylesheet\" href=\""
                                      << listener.url("/style.css")
                                      << "\"></head><body><p>Project proposal</p><img src=\""
                                      << listener.url("/logo.png") << "\"></body></html>\n";
  std::ofstream(original("notes.doc")) << "PROJECT PROPOSAL\nThis is only a text file.\n";
  // The explicit length of 29 keeps the embedded zero bytes, where a constructor from a plain C
  // string would stop at the first one.
  std::ofstream(original("picture.doc"), std::ios::binary)
      << std::string("\x89PNG\r\n\x1A\n\0\0\0\rIHDR\0\0\0\x01\0\0\0\x01\x08\x06\0\0\0", 29);
  {
    std::string bomb = sampleBytes;
    // Only the declared sizes change, not the packed data, so the 1000 MB that the case expects
    // can come only from the headers.
    declareSize(bomb, "word/document.xml", 1000u << 20);
    std::ofstream(original("bomb.docx"), std::ios::binary) << bomb;
  }
  {
    // The sample itself, but with a 5 MB paragraph in its body.
    std::ofstream(original("base.docx"), std::ios::binary) << sampleBytes;
    // The inserted run holds 5,242,880 characters as one paragraph, far over 65,536.
    rewritePackage(original("base.docx"), original("long paragraph.docx"),
                   [](const std::string& name, std::string& bytes) {
                     if (name == "word/document.xml")
                       insertIntoBody(bytes, "<w:p><w:r><w:t>" + repeatText(5u << 20) + "</w:t></w:r></w:p>");
                   });
    rewritePackage(
        original("base.docx"), original("spreadsheet.docx"), [](const std::string& name, std::string& bytes) {
          // Replacing the main part's content type with the spreadsheet type leaves a valid
          // package of another kind.
          if (name == "[Content_Types].xml") {
            const std::string word = "wordprocessingml.document.main+xml", sheet = "spreadsheetml.sheet.main+xml";
            bytes.replace(bytes.find(word), word.size(), sheet);
          }
        });
    // The same paragraph in a main part kept outside word/, found through
    // the package's relationships.
    rewritePackage(
        original("base.docx"), original("moved main part.docx"), [](const std::string& name, std::string& bytes) {
          // Scanning resumes after the replacement, so text that was just inserted is not matched
          // again.
          auto replaceAll = [&](const std::string& from, const std::string& to) {
            for (size_t at = bytes.find(from); at != std::string::npos; at = bytes.find(from, at + to.size()))
              bytes.replace(at, from.size(), to);
          };
          // [Content_Types].xml names parts with a leading slash and _rels/.rels names them
          // without one, hence the two spellings.
          if (name == "[Content_Types].xml") replaceAll("/word/document.xml", "/content/main.xml");
          if (name == "_rels/.rels") replaceAll("word/document.xml", "content/main.xml");
        });
    {
      // rewritePackage keeps names: the parts move by a second pass.
      std::string moved = slurp(original("moved main part.docx"));
      fs::remove(original("moved main part.docx"));
      // The renamed copy is written under a new name because zip_open with flags 0 edits that
      // archive in place, and zip_close rewrites it.
      std::ofstream(original("moved source.docx"), std::ios::binary) << moved;
      int error = 0;
      zip_t* zip = zip_open(original("moved source.docx").c_str(), 0, &error);
      ASSERT_TRUE(zip);
      const zip_int64_t main = zip_name_locate(zip, "word/document.xml", 0);
      const zip_int64_t rels = zip_name_locate(zip, "word/_rels/document.xml.rels", 0);
      ASSERT_GE(main, 0);
      ASSERT_EQ(zip_file_rename(zip, static_cast<zip_uint64_t>(main), "content/main.xml", 0), 0);
      // The part's relationships are moved only if the sample has them. Their new name keeps the
      // _rels folder beside the renamed part.
      if (rels >= 0) {
        ASSERT_EQ(zip_file_rename(zip, static_cast<zip_uint64_t>(rels), "content/_rels/main.xml.rels", 0), 0);
      }
      ASSERT_EQ(zip_close(zip), 0);
      // In this third pass the part is already named content/main.xml, so the long paragraph of
      // 1900u << 10 = 1,945,600 bytes goes into it.
      rewritePackage(original("moved source.docx"), original("moved main part.docx"),
                     [](const std::string& name, std::string& bytes) {
                       if (name == "content/main.xml")
                         insertIntoBody(bytes, "<w:p><w:r><w:t>" + repeatText(1900u << 10) + "</w:t></w:r></w:p>");
                     });
      fs::remove(original("moved source.docx"));
    }
    // Characters that are no text element: a paragraph of 250,000 tabs.
    rewritePackage(original("base.docx"), original("tabs.docx"), [](const std::string& name, std::string& bytes) {
      std::string tabs;
      // Each <w:tab/> is 8 bytes of markup, so 250,000 tabs make 2,000,000 bytes of XML in a
      // single run after one letter of text.
      for (int i = 0; i < 250000; ++i) tabs += "<w:tab/>";
      if (name == "word/document.xml") insertIntoBody(bytes, "<w:p><w:r><w:t>x</w:t>" + tabs + "</w:r></w:p>");
    });
    // Two main documents: the first named, which the office loads, holds a
    // paragraph of 1.9 MB; the sample's own is named last.
    {
      std::string document;
      // This pass only captures the sample's document.xml; its output archive is discarded right
      // away.
      rewritePackage(original("base.docx"), original("unused.docx"), [&](const std::string& name, std::string& bytes) {
        if (name == "word/document.xml") document = bytes;
      });
      fs::remove(original("unused.docx"));
      insertIntoBody(document, "<w:p><w:r><w:t>" + repeatText(1900u << 10) + "</w:t></w:r></w:p>");
      rewritePackage(original("base.docx"), original("two main parts.docx"),
                     [](const std::string& name, std::string& bytes) {
                       // Inserted before the first existing Relationship, the long part becomes
                       // the first main document the package names.
                       if (name == "_rels/.rels")
                         bytes.insert(
                             bytes.find("<Relationship "),
                             "<Relationship Id=\"rIdLong\" Type=\"http://schemas.openxmlformats.org/officeDocument/"
                             "2006/relationships/officeDocument\" Target=\"word/long.xml\"/>");
                       // The long part also needs a content type override declaring it a main
                       // document, or it would count as just another part.
                       if (name == "[Content_Types].xml")
                         bytes.insert(bytes.find("</Types>"),
                                      "<Override PartName=\"/word/long.xml\" ContentType=\"application/"
                                      "vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>");
                     },
                     {{"word/long.xml", document}});
    }
    fs::remove(original("base.docx"));
  }
  {
    // An RTF file with one paragraph of 100 KB, and one of 3 MB of text in
    // short paragraphs: its text counts, its markup does not.
    std::string paragraph = "{\\rtf1\\ansi{\\fonttbl{\\f0 Times New Roman;}}\\f0 " + repeatText(100u << 10) + "\\par}";
    // A single \par closes 102,400 characters of text, which makes one paragraph over 64 KB.
    std::ofstream(original("long paragraph.rtf"), std::ios::binary) << paragraph;
    std::string many = "{\\rtf1\\ansi ";
    while (many.size() < (3u << 20)) many += repeatText(2000) + "\\par\n";
    many += "}";
    std::ofstream(original("long text.rtf"), std::ios::binary) << many;
    // 1.9 MB of text in a text box, inside a shape's destination marked \*.
    std::ofstream(original("text box.rtf"), std::ios::binary)
        << "{\\rtf1\\ansi{\\fonttbl{\\f0 Times New Roman;}}\\f0 Project proposal\\par{\\shp{\\*\\shpinst"
           "\\shpleft0\\shptop0\\shpright9000\\shpbottom9000{\\sp{\\sn shapeType}{\\sv 202}}{\\shptxt\\pard "
        << repeatText(1900u << 10) << "\\par}}}\\par}";
  }
  {
    // A Word binary declaring 5 MB of main text in its file information block.
    std::string binary = slurp(writeSample("base.doc"));
    fs::remove(file("base.doc"));
    // The sample, saved as a Word binary, is parsed as a compound file, and the first 0x6C bytes
    // of its WordDocument stream are taken. That is enough to reach both counts patched below.
    const auto compound = office::CompoundFile::read(binary);
    ASSERT_TRUE(compound) << compound.detail();
    const auto fib = compound->streamHead(office::kWordDocumentStream, 0x6C);
    ASSERT_TRUE(fib);
    // The head points into binary's own bytes, so its distance from binary.data() gives where the
    // stream starts in the file, and patches go straight into binary.
    const size_t base = static_cast<size_t>(fib->data() - binary.data());
    // Writes a 32-bit count, little-endian, at an offset from the start of that head.
    const auto declare = [&](size_t at, std::uint32_t characters) {
      for (int i = 0; i < 4; ++i) binary[base + at + i] = static_cast<char>(characters >> (8 * i) & 0xFF);
    };
    // asMade lets the second file start from the unpatched bytes, so each file inflates just one
    // count.
    const std::string asMade = binary;
    // 0x4C holds the main text count; 5u << 20 declares 5,242,880 characters without adding any.
    declare(0x4C, 5u << 20);
    std::ofstream(original("long text.doc"), std::ios::binary) << binary;
    // The same in its text boxes (ccpTxbx), the main text as it was.
    binary = asMade;
    declare(0x64, 5u << 20);
    std::ofstream(original("long text box.doc"), std::ios::binary) << binary;
  }

  // says is the reason text the JSON output must contain for that file.
  struct Case {
    const char* name;
    const char* says;
  } cases[] = {
      {"page.doc", "not a Word document (it is HTML)"},
      {"notes.doc", "not a Word document (it is plain text)"},
      {"picture.doc", "not a Word document (it is a PNG picture)"},
      {"bomb.docx", "word/document.xml would unpack to 1000 MB"},
      {"long paragraph.docx", "a paragraph of more than 64 KB of text"},
      {"moved main part.docx", "a paragraph of more than 64 KB of text"},
      {"long paragraph.rtf", "a paragraph of more than 64 KB of text"},
      {"long text.rtf", "more than 2 MB of text, far more than a proposal has"},
      {"long text.doc", "more than 2 MB of text, far more than a proposal has"},
      {"long text box.doc", "more than 2 MB of text, far more than a proposal has"},
      {"spreadsheet.docx", "not a Word document (an Office package of another kind)"},
      {"tabs.docx", "a paragraph of more than 64 KB of text"},
      {"two main parts.docx", "a damaged package: it names 2 main documents, not one"},
      {"text box.rtf", "a paragraph of more than 64 KB of text"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = file(c.name);
    // Each case gets a fresh copy, overwriting any leftover, and the listing is taken after the
    // copy so only files the run creates would show.
    fs::copy_file(original(c.name), path, fs::copy_options::overwrite_existing);
    const auto before = listing(folder_);
    const auto started = std::chrono::steady_clock::now();
    // --stats makes stderr carry the office-call counts checked below.
    const CheckRun r = check({"--json", "--stats", path});
    // Shown, not asserted: each was refused well within a second here.
    std::cout
        << c.name << ": refused in "
        << std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count()
        << " ms\n";
    // Status 2 with the verdict 'not validated' marks a refusal, as opposed to status 1 with
    // 'errors' for a file that was checked.
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_NE(r.out.find("\"verdict\":\"not validated\""), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
    // No office was needed: the file never reached one.
    EXPECT_NE(r.err.find(" 0 office calls, 0 calls inside the office"), std::string::npos) << r.err;
    // officeSeen confirms the stats line from outside: the watch found no office carrying this
    // run's pipe name.
    EXPECT_FALSE(r.officeSeen);
    EXPECT_TRUE(unchanged(path, slurp(original(c.name))));
    EXPECT_EQ(listing(folder_), before);
    fs::remove(path);
  }
  EXPECT_EQ(listener.connections, 0);
}

// Both ways into the office refuse them too, before loading: a word
// processor asked directly gives the same reasons.
TEST_F(UntrustedInputTest, BothRoutesLookBeforeLoading) {
  Listener listener;
  expectListenerCounts(listener);
  std::ofstream(file("page.doc")) << "<html><head><link rel=\"stylesheet\" href=\"" << listener.url("/a.css")
                                  << "\"></head><body>Hello</body></html>\n";
  const std::string bytes = slurp(file("page.doc"));
  // Each route gets the same HTML file. Both must stop at NotOpened with the same reason that
  // prodex-check prints.
  for (OfficeWordProcessor* office : {&callsOffice(), &sharedOffice()}) {
    RecordingUi ui;
    const RunResult result = runProposal(office, RunOptions{}, ui, file("page.doc"));
    EXPECT_EQ(result.outcome, RunOutcome::NotOpened);
    EXPECT_EQ(result.openDetail, "not a Word document (it is HTML)");
  }
  EXPECT_TRUE(unchanged(file("page.doc"), bytes));
  // Only the input remains: neither route wrote a report copy or anything else.
  EXPECT_EQ(listing(folder_), std::set<std::string>{"page.doc"});
  EXPECT_EQ(listener.connections, 0);
}

// A proposal whose package links pictures, a template, a field's picture
// and an HTML chunk with a stylesheet on a server: validated, with nothing
// fetched, while loading, reading, nor saving the report copy.
TEST_F(UntrustedInputTest, LinkedContentIsNeverFetched) {
  Listener listener;
  expectListenerCounts(listener);
  // The flawed sample makes the run go all the way to saving its report copy, so loading, reading
  // and saving are all exercised with the links present.
  const std::string base = writeFlawedSample("base.docx");
  const std::string path = file("linked.docx");
  // This is a printf template for an external relationship. TargetMode External makes the target a
  // URL rather than a part of the package.
  const std::string rel =
      "<Relationship Id=\"%s\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/%s\" "
      "Target=\"%s\" TargetMode=\"External\"/>";
  auto relationship = [&](const char* id, const char* type, const std::string& target) {
    char buf[1024];
    // The 1024-byte buffer holds these ids and listener URLs; snprintf would truncate anything
    // longer.
    std::snprintf(buf, sizeof buf, rel.c_str(), id, type, target.c_str());
    return std::string(buf);
  };
  // There are four ways of pointing outward: a DrawingML picture by r:link, a VML shape's image,
  // an INCLUDEPICTURE field naming a listener URL, and an altChunk that refers to an HTML part.
  const std::string body =
      "<w:p><w:r><w:drawing><wp:inline><wp:extent cx=\"952500\" cy=\"952500\"/><wp:docPr id=\"90\" name=\"linked\"/>"
      "<a:graphic xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"><a:graphicData "
      "uri=\"http://schemas.openxmlformats.org/drawingml/2006/picture\"><pic:pic "
      "xmlns:pic=\"http://schemas.openxmlformats.org/drawingml/2006/picture\"><pic:nvPicPr><pic:cNvPr id=\"90\" "
      "name=\"linked\"/><pic:cNvPicPr/></pic:nvPicPr><pic:blipFill><a:blip r:link=\"rIdLinkedPicture\"/><a:stretch>"
      "<a:fillRect/></a:stretch></pic:blipFill><pic:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"952500\" "
      "cy=\"952500\"/></a:xfrm><a:prstGeom prst=\"rect\"/></pic:spPr></pic:pic></a:graphicData></a:graphic>"
      "</wp:inline></w:drawing></w:r></w:p>"
      "<w:p><w:r><w:pict><v:shape style=\"width:50pt;height:50pt\"><v:imagedata r:id=\"rIdLinkedShape\" "
      "o:title=\"\"/></v:shape></w:pict></w:r></w:p>"
      "<w:p><w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText xml:space=\"preserve\"> INCLUDEPICTURE "
      "\"" +
      listener.url("/field.png") +
      "\" \\d </w:instrText></w:r><w:r><w:fldChar w:fldCharType=\"separate\"/></w:r><w:r><w:t>picture</w:t></w:r>"
      "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r></w:p>"
      "<w:altChunk r:id=\"rIdChunk\"/>";
  // The chunk is a part inside the package, but the HTML it holds points at the listener for a
  // stylesheet and an image.
  const std::string chunk = "<html><head><link rel=\"stylesheet\" href=\"" + listener.url("/chunk.css") +
                            "\"></head><body><p>chunk</p><img src=\"" + listener.url("/chunk.png") +
                            "\"></body></html>";
  // settings.xml gets a relationships part of its own, added by this test, to attach a template by
  // URL.
  const std::string settingsRels =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships "
      "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" +
      relationship("rIdTemplate", "attachedTemplate", listener.url("/template.dotx")) + "</Relationships>";
  rewritePackage(
      base, path,
      [&](const std::string& name, std::string& bytes) {
        if (name == "word/document.xml") insertIntoBody(bytes, body);
        if (name == "word/_rels/document.xml.rels")
          bytes.insert(bytes.rfind("</Relationships>"),
                       relationship("rIdLinkedPicture", "image", listener.url("/picture.png")) +
                           relationship("rIdLinkedShape", "image", listener.url("/shape.png")) +
                           "<Relationship Id=\"rIdChunk\" "
                           "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/aFChunk\" "
                           "Target=\"chunk.html\"/>");
        if (name == "word/settings.xml")
          bytes.insert(bytes.rfind("</w:settings>"),
                       "<w:attachedTemplate "
                       "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
                       "r:id=\"rIdTemplate\"/>");
        // text/html is registered for the chunk so that the package declares a type for the added
        // part.
        if (name == "[Content_Types].xml")
          bytes.insert(bytes.rfind("</Types>"), "<Override PartName=\"/word/chunk.html\" ContentType=\"text/html\"/>");
      },
      {{"word/chunk.html", chunk}, {"word/_rels/settings.xml.rels", settingsRels}});
  fs::remove(base);
  const std::string bytes = slurp(path);

  const CheckRun r = check({"--json", path});
  // Status 1 with the verdict 'errors' means the file was read and checked and the one planted
  // error was found.
  EXPECT_EQ(r.status, 1) << r.out << r.err;
  EXPECT_NE(r.out.find("\"verdict\":\"errors\""), std::string::npos) << r.out;
  EXPECT_TRUE(unchanged(path, bytes));
  // The report copy, linked_error.docx, is the only new file; base.docx was removed before the
  // run.
  EXPECT_EQ(listing(folder_), (std::set<std::string>{"linked.docx", "linked_error.docx"}));
  EXPECT_EQ(listener.connections, 0);
}

// A file name that is not UTF-8 is opened as it is, on both routes, and
// prodex-check's JSON stays UTF-8, carrying the name's bytes in hex.
TEST_F(UntrustedInputTest, NameThatIsNotUtf8) {
  const std::string odd = "Za\xFFvka \xC7\xE0\xFF\xE2\xEA\xE0";  // a stray byte and cp1251 "Заявка"
  const std::string path = writeFlawedSample("sample.doc");
  const std::string bytes = slurp(path);
  for (OfficeWordProcessor* office : {&callsOffice(), &sharedOffice()}) {
    // The two routes use different names, so the second copy_file does not fail on an existing
    // file.
    const std::string name = file(odd + (office == &sharedOffice() ? " 1.doc" : " 2.doc"));
    fs::copy_file(path, name);
    RecordingUi ui;
    const RunResult result = runProposal(office, RunOptions{}, ui, name);
    EXPECT_EQ(result.outcome, RunOutcome::Checked) << result.openDetail;
    EXPECT_EQ(result.errorCount, 1);
    EXPECT_TRUE(result.copySaved);
    EXPECT_TRUE(fs::exists(result.copyPath)) << result.copyPath;
    EXPECT_TRUE(unchanged(name, bytes));
  }

  const std::string name = file(odd + ".doc");
  fs::copy_file(path, name);
  // The run gets one existing file and one missing name, both non-UTF-8. The missing one is
  // refused, which makes the exit status 2.
  const CheckRun r = check({"--json", name, file(odd + " missing.doc")});
  EXPECT_EQ(r.status, 2) << r.err;
  // Read by a strict reader of UTF-8 and JSON; the hex gives the names back.
  const fs::path json = folder_.parent_path() / (folder_.filename().string() + ".json");
  std::ofstream(json, std::ios::binary) << r.out;
  // Python decodes each line with errors='strict', so any non-UTF-8 byte or malformed JSON makes
  // the script fail and pclose return nonzero. For each file record it prints the verdict,
  // path_hex, and copy_hex or '-' when there is no copy.
  const std::string reader =
      "python3 -c 'import json,sys\n"
      "for line in open(sys.argv[1], encoding=\"utf-8\", errors=\"strict\"):\n"
      "  j = json.loads(line)\n"
      "  if j[\"kind\"] == \"file\": print(j[\"verdict\"], j[\"path_hex\"], j.get(\"copy_hex\", \"-\"))' " +
      json.string();
  std::string parsed;
  if (FILE* p = ::popen(reader.c_str(), "r")) {
    char buf[512];
    while (std::fgets(buf, sizeof buf, p)) parsed += buf;
    EXPECT_EQ(::pclose(p), 0) << r.out;
  }
  fs::remove(json);
  // Each byte becomes two lower-case hex digits: 'Za' gives '5a61'. The 3-byte buffer holds the
  // two digits and the terminator.
  auto hex = [](const std::string& s) {
    std::string h;
    char buf[3];
    for (unsigned char c : s) {
      std::snprintf(buf, sizeof buf, "%02x", c);
      h += buf;
    }
    return h;
  };
  std::string copy = odd + "_error.doc";
  copy[0] = 'z';  // the copy's name is lower-cased
  // Expected lines are the checked file with its copy, then the missing file with '-'. Full paths
  // are compared as hex, since the JSON carries their bytes that way.
  EXPECT_EQ(parsed, "errors " + hex(name) + " " + hex(file(copy)) + "\nnot validated " +
                        hex(file(odd + " missing.doc")) + " -\n");
  EXPECT_TRUE(unchanged(name, bytes));
  EXPECT_TRUE(fs::exists(file(copy)));
}

// The office never gets more address space than its bound, and a whole run
// with a refused 5 MB paragraph between two proposals stays well under it.
TEST_F(UntrustedInputTest, OfficeMemoryIsBounded) {
  // Starting the shared office gives a pid whose limits file can be read. The row label 'Max
  // address space' is 17 characters, so substr(17) leaves the soft and hard values. A limit shown
  // as unlimited fails to parse and leaves 0.
  ASSERT_TRUE(sharedOffice().attachOrStart());
  std::ifstream limits("/proc/" + std::to_string(sharedOffice().officePid()) + "/limits");
  unsigned long long soft = 0, hard = 0;
  for (std::string line; std::getline(limits, line);)
    if (line.rfind("Max address space", 0) == 0) std::istringstream(line.substr(17)) >> soft >> hard;
  EXPECT_EQ(soft, office::kOfficeAddressSpaceBytes);
  EXPECT_EQ(hard, office::kOfficeAddressSpaceBytes);

  const std::string a = writeFlawedSample("a.docx");
  const std::string b = writeFlawedSample("b.docx");
  rewritePackage(a, file("long paragraph.docx"), [](const std::string& name, std::string& bytes) {
    if (name == "word/document.xml")
      insertIntoBody(bytes, "<w:p><w:r><w:t>" + repeatText(5u << 20) + "</w:t></w:r></w:p>");
  });
  const std::string longBytes = slurp(file("long paragraph.docx"));
  // The refused file sits between two checkable ones, so the run needs the office before and after
  // the refusal.
  const CheckRun r = check({"--json", a, file("long paragraph.docx"), b});
  EXPECT_EQ(r.status, 2) << r.err;
  EXPECT_NE(r.out.find("a paragraph of more than 64 KB"), std::string::npos) << r.out;
  // The two good files need the office, so the watch must have found one to measure.
  EXPECT_TRUE(r.officeSeen);
  EXPECT_GT(r.peakVmKb, 0);
  // peakVmKb is in kB, hence the × 1024 before comparing with the bound, which is in bytes.
  EXPECT_LT(r.peakVmKb * 1024, static_cast<long>(office::kOfficeAddressSpaceBytes));
  std::cout << "office peak: " << r.peakVmKb / 1024 << " MB address space, " << r.peakRssKb / 1024
            << " MB resident; bound " << (office::kOfficeAddressSpaceBytes >> 20) << " MB\n";
  EXPECT_TRUE(unchanged(file("long paragraph.docx"), longBytes));
  // Both flawed samples get their '_error' copies, while the refused file gets none.
  EXPECT_EQ(listing(folder_),
            (std::set<std::string>{"a.docx", "a_error.docx", "b.docx", "b_error.docx", "long paragraph.docx"}));
}

// prodex-check killed before it has talked to its office, at several
// moments: the office goes with it, and the next run leaves neither the
// office's socket nor the private folder behind.
TEST_F(UntrustedInputTest, KillBeforeConnectingLeavesNothingAfterTheNextRun) {
  // The sample is unflawed, so the follow-up run is expected to finish with status 0.
  const std::string sample = writeSample("sample.doc");
  const std::string bytes = slurp(sample);
  const fs::path temp = fs::temp_directory_path();
  // The private folders in the temp directory carry the run's pid; 'prodex-office-4242-' ends in a
  // dash so that pid 42 does not match 4242.
  auto foldersOf = [&](int pid) {
    std::vector<fs::path> found;
    for (const auto& e : fs::directory_iterator(temp))
      if (e.path().filename().string().rfind("prodex-office-" + std::to_string(pid) + "-", 0) == 0)
        found.push_back(e.path());
    return found;
  };
  // AfterDelay kills at a fixed time, possibly before any office starts. OfficeStarted waits until
  // an office with this run's pipe name appears, and SocketMade waits until that office holds its
  // single-instance socket. Both waits give up after 20 s and kill anyway.
  enum Moment { AfterDelay, OfficeStarted, SocketMade };
  struct Case {
    const char* when;
    Moment moment;
    std::chrono::milliseconds delay;
  } cases[] = {
      {"at once", AfterDelay, 0ms},
      {"after 20 ms", AfterDelay, 20ms},
      {"after 100 ms", AfterDelay, 100ms},
      {"once its office runs", OfficeStarted, 0ms},
      {"once the office made its socket", SocketMade, 0ms},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.when);
    const std::string path = file(std::string("copy ") + c.when + ".doc");
    fs::copy_file(sample, path);
    const auto before = listing(folder_);
    const int pid = spawnCheck({path}, folder_ / "out", folder_ / "err");
    ASSERT_GT(pid, 0);
    std::set<std::string> sockets;  // the office's single-instance socket, as its process shows it
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    // Sockets are accumulated in the set, so they stay known after the office has died and can be
    // checked later.
    auto socketOfOffice = [&] {
      for (int office : officesOf(pid))
        for (const std::string& socket : ipcSocketsOf(office)) sockets.insert(socket);
      return !sockets.empty();
    };
    if (c.moment == AfterDelay) std::this_thread::sleep_for(c.delay);
    while (c.moment == OfficeStarted && officesOf(pid).empty() && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(2ms);
    while (c.moment == SocketMade && !socketOfOffice() && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(2ms);
    ::kill(pid, SIGKILL);
    // waitpid reaps the killed run. Its office, matched by the pid in its pipe name rather than by
    // parentage, then gets 10 s to exit.
    waitpid(pid, nullptr, 0);
    const auto gone = std::chrono::steady_clock::now() + 10s;
    while (!officesOf(pid).empty() && std::chrono::steady_clock::now() < gone) std::this_thread::sleep_for(10ms);
    EXPECT_TRUE(officesOf(pid).empty());
    // What the killed run left: its folders, and the socket its office's
    // profile gives.
    const std::vector<fs::path> left = foldersOf(pid);
    for (const fs::path& folder : left)
      sockets.insert(office::OfficeProcess::ipcSocketFor(fileUrlOf((folder / "profile").string())));
    // symlink_status looks at the socket file's own entry without following it, so a socket that
    // is still there counts as present.
    std::cout << c.when << ": " << left.size() << " folder(s), "
              << std::count_if(sockets.begin(), sockets.end(),
                               [](const std::string& s) { return fs::exists(fs::symlink_status(s)); })
              << " socket(s) left by the killed run\n";

    const std::string next = file("next.doc");
    fs::copy_file(sample, next);
    // The next run works on a fresh file. Afterwards, the killed run's folders and every known
    // socket must be gone.
    const CheckRun r = check({next});
    EXPECT_EQ(r.status, 0) << r.err;
    fs::remove(next);
    // Removes the '_ready' file the follow-up run may leave beside its input; removing a missing
    // file does nothing.
    fs::remove(file("next_ready.doc"));
    EXPECT_TRUE(foldersOf(pid).empty());
    for (const std::string& socket : sockets) EXPECT_FALSE(fs::exists(fs::symlink_status(socket))) << socket;
    EXPECT_TRUE(unchanged(path, bytes));
    // Here out and err were written inside folder_, so they are removed before the listings are
    // compared.
    fs::remove(folder_ / "out");
    fs::remove(folder_ / "err");
    EXPECT_EQ(listing(folder_), before);
    fs::remove(path);
  }
}

}  // namespace
}  // namespace prodex::test
