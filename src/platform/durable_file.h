// Small files that must be on disk before anything depends on them: created whole and synced,
// read whole with a bound, removed with the removal synced. A rollback journal is one.
// Beside a file held in memory (tests, fuzz targets) such a file is held in memory too.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/io_result.h"

namespace platform {

enum class Storage { Disk, Memory };

// Creates `path` (never replacing anything: an existing file fails with code EEXIST), writes
// `bytes`, syncs and closes it. A failure removes what was made, or says that it could not.
IoResult createSyncedFile(const std::string& path, std::span<const uint8_t> bytes,
                          Storage storage = Storage::Disk);
// Makes the folder holding `path` record its entries on disk (fsync of the folder).
IoResult syncFolderOf(const std::string& path, Storage storage = Storage::Disk);
// What is at a path, looked at without following a final symbolic link.
struct EntryFacts {
  enum class Kind { None, File, Link, Folder, Other };
  Kind kind = Kind::None;
  uint32_t owner = 0;  // user id
  uint32_t mode = 0;   // permission bits
  uint64_t device = 0, inode = 0;
};
// Nothing (Kind::None) when there is nothing; the reason in `result` when it cannot be told.
EntryFacts lookAtEntry(const std::string& path, Storage storage, IoResult* result);
// Whether something is at path (without following a final symbolic link).
bool entryExists(const std::string& path, Storage storage, IoResult* result);
// The user the program runs as (whose files it makes).
uint32_t currentUser();
// The path with every symbolic link at its end followed (relative links against the folder
// holding them), so that all paths to one file name the same folder entry. Folders on the way
// are left to the system. A dangling link gives the path it points to; a loop fails (ELOOP).
std::string followFinalLinks(const std::string& path, Storage storage, IoResult* result);
// Reads the whole regular file at path, never through a symbolic link, refusing one longer
// than `limit` (code EFBIG) and anything but a regular file (code EINVAL). `facts`, when
// given, says whose the file read is and who may write it.
IoResult readSmallFile(const std::string& path, uint64_t limit, std::vector<uint8_t>& bytes,
                       Storage storage = Storage::Disk, EntryFacts* facts = nullptr);
// Removes a file.
IoResult removeEntry(const std::string& path, Storage storage = Storage::Disk);

}  // namespace platform
