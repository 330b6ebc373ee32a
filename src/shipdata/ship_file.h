// Reading and writing the ship tables and global settings of a ship data file.
#pragma once

#include <string>
#include <vector>

#include "platform/binary_file.h"
#include "shipdata/ship_data_file.h"
#include "shipdata/ship_entry.h"
#include "shipdata/ship_tables.h"

namespace shipdata {

struct ReadResult {
  enum class Status { Ok, Invalid, TooShort, IoError };
  Status status = Status::IoError;
  std::string error;  // reason for IoError and TooShort
  ShipFileData data;  // filled only when Ok
  // A save that never finished, found beside the file when it was opened.
  Recovery recovery;
  bool ok() const { return status == Status::Ok; }
};

// Recognises the release and reads every ship, rack and patch site of an existing file.
ReadResult readShipFile(const std::string& path);

// The bytes of every patch site of the release, in site order.
platform::IoResult readSiteBytes(const platform::BinaryFile& file, const ReleaseInfo& release,
                                 std::vector<std::vector<uint8_t>>& out);

// Settings recognised from the first bytes of the sites.
GlobalSettings recogniseSettings(const ReleaseInfo& release, const platform::BinaryFile& file,
                                 platform::IoResult* result);

// What a write stores beyond the tables themselves, and what it checks first.
struct WriteScope {
  // The tables as read: only the ships that differ from it are written, and the sites of the
  // settings that differ from it (the sites of a setting in neither state stay as they are).
  const ShipFileData* unchangedFrom = nullptr;
  // Settings written whole: every site of theirs that does not hold the wanted bytes now (as
  // `unchangedFrom` found them) is written, so a setting another program left half patched
  // is mended.
  std::vector<Setting> whole;
  // The file as it was read. When the path now leads to another file, or the file's length,
  // modification time or the bytes of any range the editor owns differ, nothing is written.
  const ShipFileData* expectOnDisk = nullptr;
};

struct WriteResult {
  platform::IoResult io;
  bool changedOnDisk = false;       // refused: the file differs from `expectOnDisk`
  platform::FileIdentity identity;  // the file as the write left it, when it succeeded
  Recovery recovery;                // what the open before the write found beside the file
  bool ok() const { return io.ok() && !changedOnDisk; }
};

// Writes every ship, rack and patch site of `data` (or what `scope` narrows it to) into the
// file at path, which must still be a file of the same release and long enough; otherwise
// nothing is written and the reason is returned. Only the listed fields and sites are
// written; the file is never extended. The write is one patch (a rollback journal beside the
// file, an exclusive lock): killed at any point, the next open finds the old file or the new
// one, never a mix. Before it reports success it reads every written byte back; a file that
// holds other bytes is a failure ("... the file did not keep what was written."), and a
// failure at any step puts back the bytes it replaced.
WriteResult writeShipFile(const std::string& path, const ShipFileData& data,
                          const WriteScope& scope = {});

// Saves the tables under another name: the file at `source` (of the tables' release) copied
// into the target's folder, every ship, rack and site written into the copy while no name
// leads to it, synced and read back, and only then put under `target`'s name, replacing a file
// there. Killed at any step, `target` is as it was (absent, or its old bytes) or the whole
// saved copy; `source` is never touched. A journal of an unfinished save beside an existing
// target is in the way: nothing is made.
WriteResult writeShipFileAs(const std::string& source, const std::string& target,
                            const ShipFileData& data);

// The bytes each patch site of the release holds for these settings, in site order.
std::vector<std::vector<uint8_t>> siteBytesFor(const ReleaseInfo& release,
                                               const GlobalSettings& settings);

}  // namespace shipdata
