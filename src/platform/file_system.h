// Drives, current directory, directory search and file copy, as the editor's windows see them.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/binary_file.h"
#include "platform/io_result.h"

namespace platform {

// Drive names shown by the drive lists. Without drive letters there is one: the root "/".
std::vector<std::string> drives();
std::string currentDrive();
IoResult setCurrentDrive(const std::string& drive);

// The current directory, absolute; "" when the system cannot tell it (it was removed, say),
// `result` then saying so for the user ("The current folder cannot be found: " and the reason).
std::string currentDirectory(IoResult* result = nullptr);
IoResult setCurrentDirectory(const std::string& path);

// `name` made absolute against the current directory; "" for a relative name when the current
// directory cannot be told (never another folder's path).
std::string absolutePath(const std::string& name, IoResult* result = nullptr);
std::string parentDirectory(const std::string& path);
// The folder `path` names its file in, kept relative as the path is ("." for a name alone), so
// that it serves wherever the path itself does, also in a folder too deep to be named whole.
std::string folderOf(const std::string& path);
std::string joinPath(const std::string& dir, const std::string& name);
// The file name a path ends in: what follows its last '/' (all of it when there is none).
std::string fileNameOf(const std::string& path);

// An entry of a directory: its name exactly as stored (any bytes; usually UTF-8).
struct DirEntry {
  std::string name;
};
// The subdirectories of a directory, sorted without regard to case (case twins side by side).
// A directory that cannot be read gives no entries and, if `error` is given, the reason.
std::vector<DirEntry> listSubdirectories(const std::string& dir, std::string* error = nullptr);
// Ordinary files of a directory matching a pattern such as "*.*" or "*.PLT", compared
// case-insensitively, sorted as listSubdirectories.
std::vector<DirEntry> listFiles(const std::string& dir, const std::string& pattern,
                                std::string* error = nullptr);
// A directory read once for a file dialog: its subdirectories and its ordinary files matching
// `pattern`, each sorted as listSubdirectories; `error` as theirs.
struct FolderListing {
  std::vector<DirEntry> subdirectories;
  std::vector<DirEntry> files;
  std::string error;
};
FolderListing listFolder(const std::string& dir, const std::string& pattern);
bool matchesPattern(const std::string& name, const std::string& pattern);

// Searches dir for an ordinary file named `name` (case-insensitively). A name with a
// directory part or a wildcard is never found. Returns the path on disk (the name alone when
// dir is the current directory and too deep for one path), or empty; empty with the reason in
// `error` when the directory or the file's entry could not be read.
std::string findFile(const std::string& dir, const std::string& name, std::string* error = nullptr);

// Copies a file byte for byte in bounded memory, its holes kept; the target is created or
// replaced. Killed on the way it leaves the target as it was or the whole copy; beside it, a
// whole copy under a hidden name when killed in the midst of replacing a target, or the
// unfinished hidden file where the system makes no unnamed files. A failure removes what the
// copy made, or says which file it could not remove.
IoResult copyFile(const std::string& from, const std::string& to);

// The longest file name the file systems the editor meets allow.
inline constexpr size_t kLongestName = 255;
// A hidden name beside the file at `path` for a file of the editor's that belongs to it:
// ".NAME" and `tail`; for a name too long for that, the name cut and told apart by a hash of
// the whole name, so that every name the file system allows has one.
std::string hiddenSibling(const std::string& path, std::string_view tail);

// A copy of a file made in the folder of its target and changed there while no name leads to
// it, then put under the target's name whole (`publish`): killed at any step, the target is as
// it was (absent, or its old bytes) or the finished copy. Where the system makes no unnamed
// files the copy has a hidden name beside the target meanwhile. Dropped unpublished, the copy
// is taken away.
class StagedCopy {
 public:
  // The bytes of `from` copied, ready to be changed; `to` is replaced by publish if it exists.
  // Fails when `to` is `from` itself or a folder.
  static std::optional<StagedCopy> make(const std::string& from, const std::string& to,
                                        IoResult* result);
  StagedCopy(StagedCopy&&) noexcept;
  StagedCopy& operator=(StagedCopy&&) noexcept;
  ~StagedCopy();
  // Whether a file was at the target's name when the copy was made.
  bool replaces() const;
  // The copy, open to read and write, by a descriptor of its own.
  std::optional<BinaryFile> open(IoResult* result) const;
  // Syncs the copy, puts it under the target's name and syncs the folder. Once only.
  IoResult publish();

 private:
  StagedCopy();
  struct Held;
  std::unique_ptr<Held> held_;
};

// A whole saved copy that a kill left beside `path` under its hidden name (between its link
// and its rename over `path`) is the editor's own: removed. Anything else there is left alone:
// not a regular file, another user's, writable by others, or held by the Save As making it.
// Fails only when the folder cannot be looked at.
IoResult removeLeftoverCopy(const std::string& path);

// Whether both paths name one file; false, with the reason in `error`, when either cannot be
// looked at (a missing file is no error).
bool isSameFile(const std::string& a, const std::string& b, std::string* error = nullptr);
// Whether something is at path; false, with the reason in `error`, when it cannot be looked
// at (a missing file is no error).
bool fileExists(const std::string& path, std::string* error = nullptr);
// Removes a file; reports why not.
IoResult removeFile(const std::string& path);

// Memory available to the process in bytes (MemAvailable), 0 if unknown.
long long availableMemory();

std::string toUpper(std::string text);

}  // namespace platform
