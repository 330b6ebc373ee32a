// Reading and writing the ship tables and global settings of a ship data file.
#pragma once

#include <span>
#include <string>

#include "platform/binary_file.h"
#include "shipdata/ship_tables.h"

namespace shipdata {

// The release whose signature the file carries, tried in table order; nullptr if none.
const ReleaseInfo* recogniseRelease(const platform::BinaryFile& file);

// The smallest file length that holds the release's signature, ship table and patch sites.
uint64_t requiredLength(const ReleaseInfo& release);

struct ReadResult {
  enum class Status { Ok, Invalid, TooShort, IoError };
  Status status = Status::IoError;
  std::string error;  // reason for IoError
  ShipFileData data;  // filled only when Ok
  bool ok() const { return status == Status::Ok; }
};

// Recognises the release and reads every ship, rack and patch site of an existing file.
ReadResult readShipFile(const std::string& path);

// Decodes / encodes one 224-byte ship entry (record and twelve racks). encode writes only the
// listed fields into `entry`, leaving its other bytes as they are.
void decodeShipEntry(std::span<const uint8_t> entry, ShipRecord& ship,
                     std::array<RackPosition, kRacksPerShip>& racks);
void encodeShipEntry(const ShipRecord& ship, const std::array<RackPosition, kRacksPerShip>& racks,
                     std::span<uint8_t> entry);

// Settings recognised from the first bytes of the sites.
GlobalSettings recogniseSettings(const ReleaseInfo& release, const platform::BinaryFile& file,
                                 platform::IoResult* result);

// Writes every ship, rack and patch site of `data` into the file at path, which must still be
// a file of the same release and long enough; otherwise nothing is written and the reason is
// returned. Only the listed fields and sites are written; the file is never extended.
platform::IoResult writeShipFile(const std::string& path, const ShipFileData& data);

}  // namespace shipdata
