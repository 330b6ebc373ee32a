#include "shipdata/ship_import.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "platform/binary_file.h"
#include "shipdata/patch_transaction.h"
#include "shipdata/ship_data_file.h"
#include "shipdata/ship_entry.h"
#include "shipdata/ship_tables.h"

namespace shipdata {
namespace {

using platform::IoResult;
using Opened = OpenedShipFile::Status;

ImportResult failure(ImportResult result, ImportResult::Status status, bool source,
                     std::string error) {
  result.status = status;
  result.sourceFailed = source;
  result.error = std::move(error);
  return result;
}

// The import's own words for a file that did not open as a ship data file.
ImportResult openFailure(ImportResult result, const OpenedShipFile& opened, bool source) {
  using Status = ImportResult::Status;
  const std::string side = source ? "source" : "destination";
  const std::string Side = source ? "Source" : "Destination";
  switch (opened.status) {
    case Opened::Invalid:
      return failure(result, source ? Status::SourceInvalid : Status::DestInvalid, source,
                     Side + " file is not a known .OVL file");
    case Opened::TooShort:
      return failure(result, source ? Status::SourceTooShort : Status::DestTooShort, source,
                     Side + " file is too short for its ship table");
    case Opened::ReadError:
      return failure(result, Status::IoError, source,
                     "Cannot read " + side + " file: " + opened.error);
    case Opened::OpenError:
    case Opened::Ok:
      break;
  }
  return failure(result, Status::IoError, source, "Cannot open " + side + " file: " + opened.error);
}

}  // namespace

int pairedShipIndex(const ReleaseInfo& src, const ReleaseInfo& dst, int sourceIndex) {
  if (sourceIndex < 0 || sourceIndex >= src.shipCount) return -1;
  const int srcFirstSlot = src.userSlotIndex(1);
  if (sourceIndex >= srcFirstSlot) return dst.userSlotIndex(1 + sourceIndex - srcFirstSlot);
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
    OpenedShipFile source = openShipDataFile(sourcePath, ShipFileAccess::Read);
    result.sourceRelease = source.release;
    result.sourceRecovery = source.recovery;
    if (!source.ok()) return openFailure(result, source, true);
    IoResult io = readShipTable(*source.file, *source.release, ships, racks);
    if (!io) return failure(result, Status::IoError, true, "Cannot read source file: " + io.error);
    io = source.file->close();
    if (!io) return failure(result, Status::IoError, true, "Cannot close source file: " + io.error);
  }

  // Destination: recognised and long enough before it is opened for writing.
  OpenedShipFile dest = openShipDataFile(destPath, ShipFileAccess::Patch);
  result.destRelease = dest.release;
  result.destRecovery = dest.recovery;
  if (!dest.ok()) return openFailure(result, dest, false);
  const ReleaseInfo& destRelease = *dest.release;

  // Which source ship goes where, before anything is written.
  std::vector<std::pair<int, size_t>> writes;  // destination index, source ship
  for (int i = 0; i < static_cast<int>(ships.size()); ++i) {
    const int target = pairedShipIndex(*result.sourceRelease, destRelease, i);
    if (target < 0) {
      ++result.unpaired;
    } else if (ships[static_cast<size_t>(i)].enginePower <= 0) {
      ++result.skipped;
    } else {
      writes.emplace_back(target, static_cast<size_t>(i));
    }
  }
  // The old entries go to the journal first, so that a failure or a kill at any step leaves
  // the destination whole.
  const PatchRules& rules = shipFilePatchRules(destRelease);
  PatchTransaction patch(*dest.file, destPath, rules, PatchTransaction::Journaling::Beside,
                         dest.finalPath);
  patch.knownLength(dest.identity.size);
  std::vector<PatchRules::Range> ranges;
  for (const auto& [target, source] : writes) {
    const auto entry = shipEntryRanges(destRelease, target);
    ranges.insert(ranges.end(), entry.begin(), entry.end());
  }
  IoResult io = patch.keep(ranges);
  for (const auto& [target, source] : writes) {
    if (!io) break;
    io = writeShipEntry(patch, destRelease, target, ships[source], racks[source]);
    if (io) ++result.written;
  }
  io = patch.finish(std::move(io));
  if (!io) {
    result.written = 0;
    return failure(result, Status::IoError, false, "Cannot write destination file: " + io.error);
  }
  result.status = Status::Complete;
  return result;
}

}  // namespace shipdata
