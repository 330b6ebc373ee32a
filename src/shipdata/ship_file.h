// Reading and writing the ship tables and global settings of a ship data file.
#pragma once

#include <string>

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
  bool ok() const { return status == Status::Ok; }
};

// Recognises the release and reads every ship, rack and patch site of an existing file.
ReadResult readShipFile(const std::string& path);

// Settings recognised from the first bytes of the sites.
GlobalSettings recogniseSettings(const ReleaseInfo& release, const platform::BinaryFile& file,
                                 platform::IoResult* result);

// Writes every ship, rack and patch site of `data` into the file at path, which must still be
// a file of the same release and long enough; otherwise nothing is written and the reason is
// returned. Only the listed fields and sites are written; the file is never extended. Before
// it reports success it reads every written byte back; a file that holds other bytes is a
// failure ("... the file did not keep what was written."). A failure at any step puts back the
// bytes it replaced. With `unchangedFrom` (the tables as read), only the ships and the sites of
// the settings that differ from it are written, so nothing else is touched (the sites of a
// setting in neither state stay as they are).
platform::IoResult writeShipFile(const std::string& path, const ShipFileData& data,
                                 const ShipFileData* unchangedFrom = nullptr);

}  // namespace shipdata
