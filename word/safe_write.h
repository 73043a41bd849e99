// Writing a file whole or not at all. The bytes go into a new file in the
// target's own folder (unnamed while it is written, where the file system
// allows), are flushed to disk and checked, and only then take the target's
// name by a rename. A link or a folder at the name is never followed or
// replaced, and a failure leaves the old file as it was and nothing beside it.
#pragma once

#include <sys/types.h>

#include <cstdint>

#include <functional>
#include <string>
#include <string_view>

#include "word/result.h"

namespace prodex {

// What kept a file from being written; the caller says what became of it.
enum class WriteProblem {
  None,
  DiskFull,           // no space, or the file size limit was reached
  WriteProtected,     // the file at the name has no write permission
  FolderNotWritable,  // no new file can be made in the folder
  NotAFile,           // a link, a folder or something else stands at the name
  Exists,             // the name was to be new and is taken
  Incomplete,         // what was to be put in place was not whole
  Changed,            // the file at the name is no longer the one that was read
  FolderMoved,        // the folder is no longer the one the run started with
  NotOurCopy,         // a file at the copy's name that this program did not make
  NamedFile,          // the copy's name holds a file given to validate
  Other,
};
using WriteResult = Result<void, WriteProblem>;

enum class Replace {
  Never,        // the name must be free
  RegularFile,  // a writable regular file at the name is replaced; it keeps its mode (and owner, where allowed)
};

// The identity of a file that must never be replaced (the proposal itself
// when its copy is written).
struct FileId {
  dev_t device = 0;
  ino_t inode = 0;
  bool known = false;
};
FileId fileIdOf(const std::string& path);  // of the path itself, not of a link's target

// A file as it was read: where it is, its size, its time and its bytes'
// hash. A replacement made against it goes ahead only while the name still
// holds exactly that file, up to the rename.
struct FileState {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  long long mtimeNs = 0;
  std::uint64_t hash = 0;
  bool known = false;
};
FileState fileStateOf(const std::string& path);  // unknown for anything but a regular file
// The hash of a file's bytes as fileStateOf takes it.
std::uint64_t hashOfBytes(std::string_view bytes);

// The regular file at path (a link at the name is never followed), read
// whole into bytes when it holds at most limit bytes: its state then, or
// unknown when nothing such is there or it changed while it was read.
FileState readFileWhole(const std::string& path, std::string* bytes, size_t limit);

// Would writing path under the policy fail before any byte is written?
// Catches a taken or protected name and an unwritable folder at once.
WriteResult checkWritable(const std::string& path, Replace policy, FileId keep = {});

// Writes what fill writes into the descriptor, then puts it at path. fill
// returns false with a reason on failure; errno-style reasons come from the
// writes it makes with writeAll.
// With expect known, only the file it describes is replaced (Changed otherwise).
WriteResult writeFileWhole(const std::string& path, Replace policy, const std::function<WriteResult(int fd)>& fill,
                           FileId keep = {}, const FileState& expect = {});
WriteResult writeBytesWhole(const std::string& path, std::string_view bytes, Replace policy);
// Copies the regular file from to path.
WriteResult copyFileWhole(const std::string& from, const std::string& path, Replace policy, FileId keep = {},
                          const FileState& expect = {});

// Records what the folder of path is now (device and inode). Until it is
// recorded again, a write into a folder of that name goes only into that
// very folder: one moved away and replaced, by a link or another folder,
// is never written through.
void keepFolderOf(const std::string& path);
// A folder as it was when a call began: the folder of a path, by its name
// and by device and inode. known is false when it could not be looked at.
struct FolderId {
  std::string folder;
  dev_t device = 0;
  ino_t inode = 0;
  bool known = false;
};
FolderId folderIdOf(const std::string& path);
// Records a folder as it was found earlier, not as it is now.
void keepFolder(const FolderId& id);
// Whether the folder of path is still the one recorded (FolderMoved if not).
WriteResult checkFolderOf(const std::string& path);

// All of bytes to fd, retrying short writes; the failure in words.
WriteResult writeAll(int fd, std::string_view bytes);

// Removes the hidden temporary files that writes of ours into folder left
// when their process was killed before the rename: only regular files of
// ours, named as ours, whose process has ended. Called as a run opens a
// file, so a leftover beside it goes even when nothing is written there.
void removeStaleTempsIn(const std::string& folder);

// The failure an errno stands for, in words: ENOSPC is "disk full".
WriteResult writeFailure(int error, const std::string& doing);

}  // namespace prodex
