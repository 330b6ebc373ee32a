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
// Whether something is at path (without following a final symbolic link).
bool entryExists(const std::string& path, Storage storage, IoResult* result);
// Reads the whole file at path, refusing one longer than `limit` (code EFBIG).
IoResult readSmallFile(const std::string& path, uint64_t limit, std::vector<uint8_t>& bytes,
                       Storage storage = Storage::Disk);
// Removes a file.
IoResult removeEntry(const std::string& path, Storage storage = Storage::Disk);

}  // namespace platform
