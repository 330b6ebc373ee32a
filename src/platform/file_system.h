// Drives, current directory, directory search and file copy, as the editor's windows see them.
#pragma once

#include <string>
#include <vector>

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
