#include "shipdata/ship_import.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "platform/binary_file.h"
#include "shipdata/ship_file.h"
#include "shipdata/ship_tables.h"

namespace shipdata {
namespace {

using platform::BinaryFile;
using platform::IoResult;

// Byte ranges of a ship entry that hold record fields or racks (offset, width). Everything
// between them belongs to the game and is never written.
constexpr std::array<std::pair<uint32_t, uint32_t>, 11> kOwnedRanges{{
    {0, 3},     // shortName
    {10, 24},   // longName
    {38, 6},    // enginePower, forwardShield, rearShield
    {46, 2},    // hull
    {50, 3},    // speed, acceleration
    {61, 1},    // roll
    {63, 1},    // pitch
    {68, 5},    // cockpitFile
    {77, 14},   // energy weapons, fireModes, reserved
    {97, 6},    // projectile weapons
    {106, 96},  // racks 0-11
}};

ImportResult failure(ImportResult result, ImportResult::Status status, std::string error) {
  result.status = status;
  result.error = std::move(error);
  return result;
}

}  // namespace

int pairedShipIndex(const ReleaseInfo& src, const ReleaseInfo& dst, int sourceIndex) {
  if (sourceIndex < 0 || sourceIndex >= src.shipCount) return -1;
  const int srcFirstSlot = src.shipCount - kUserDefinedSlots;
  if (sourceIndex >= srcFirstSlot) {
    return dst.shipCount - kUserDefinedSlots + (sourceIndex - srcFirstSlot);
  }
  // A standard ship exists in the destination only if its table has that many standard ships.
  return sourceIndex < dst.standardShips ? sourceIndex : -1;
}

ImportResult importShips(const std::string& sourcePath, const std::string& destPath) {
  ImportResult result;
  using Status = ImportResult::Status;

  // Source: recognise, read the whole table into working tables, close.
  ShipTable ships;
  RackTable racks;
  {
    IoResult io;
    std::optional<BinaryFile> source = BinaryFile::open(sourcePath, BinaryFile::Mode::Read, &io);
    if (!source) return failure(result, Status::IoError, "Cannot open source file: " + io.error);
    result.sourceRelease = recogniseRelease(*source);
    if (!result.sourceRelease) {
      return failure(result, Status::SourceInvalid, "Source file is not a known .OVL file");
    }
    const ReleaseInfo& release = *result.sourceRelease;
    if (source->size() < requiredLength(release)) {
      return failure(result, Status::SourceTooShort, "Source file is too short for its ship table");
    }
    const auto count = static_cast<size_t>(release.shipCount);
    std::vector<uint8_t> table(count * kShipEntrySize);
    io = source->read(release.shipTableOffset, table);
    if (!io) return failure(result, Status::IoError, "Cannot read source file: " + io.error);
    ships.resize(count);
    racks.resize(count);
    for (size_t i = 0; i < count; ++i) {
      decodeShipEntry(std::span<const uint8_t>(table).subspan(i * kShipEntrySize, kShipEntrySize),
                      ships[i], racks[i]);
    }
    io = source->close();
    if (!io) return failure(result, Status::IoError, "Cannot close source file: " + io.error);
  }

  // Destination: recognise and check its length before anything is written.
  IoResult io;
  std::optional<BinaryFile> dest = BinaryFile::open(destPath, BinaryFile::Mode::ReadWrite, &io);
  if (!dest) return failure(result, Status::IoError, "Cannot open destination file: " + io.error);
  result.destRelease = recogniseRelease(*dest);
  if (!result.destRelease) {
    return failure(result, Status::DestInvalid, "Destination file is not a known .OVL file");
  }
  const ReleaseInfo& destRelease = *result.destRelease;
  if (dest->size() < requiredLength(destRelease)) {
    return failure(result, Status::DestTooShort,
                   "Destination file is too short for its ship table");
  }
  std::vector<uint8_t> destTable(static_cast<size_t>(destRelease.shipCount) * kShipEntrySize);
  io = dest->read(destRelease.shipTableOffset, destTable);
  if (!io) return failure(result, Status::IoError, "Cannot read destination file: " + io.error);

  for (int i = 0; i < static_cast<int>(ships.size()); ++i) {
    const int target = pairedShipIndex(*result.sourceRelease, destRelease, i);
    if (target < 0) {
      ++result.unpaired;
      continue;
    }
    const auto& ship = ships[static_cast<size_t>(i)];
    if (ship.enginePower <= 0) {
      ++result.skipped;
      continue;
    }
    const auto entryStart = static_cast<size_t>(target) * kShipEntrySize;
    std::span<uint8_t> entry = std::span<uint8_t>(destTable).subspan(entryStart, kShipEntrySize);
    encodeShipEntry(ship, racks[static_cast<size_t>(i)], entry);
    const uint64_t fileEntry = destRelease.shipTableOffset + entryStart;
    for (const auto& [offset, width] : kOwnedRanges) {
      io = dest->write(fileEntry + offset, entry.subspan(offset, width));
      if (!io) {
        dest->close();  // keep what was written; the first failure is the one reported
        return failure(result, Status::IoError, "Cannot write destination file: " + io.error);
      }
    }
    ++result.written;
  }

  io = dest->close();
  if (!io) return failure(result, Status::IoError, "Cannot write destination file: " + io.error);
  result.status = Status::Complete;
  return result;
}

}  // namespace shipdata
