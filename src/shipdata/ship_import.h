// Copying the ship table of one ship data file into another, on disk.
#pragma once

#include <string>

#include "shipdata/patch_transaction.h"
#include "shipdata/releases.h"

namespace shipdata {

struct ImportResult {
  enum class Status { Complete, SourceInvalid, DestInvalid, SourceTooShort, DestTooShort, IoError };
  Status status = Status::IoError;
  std::string error;          // reason for the user when the import failed
  bool sourceFailed = false;  // the failure is the source file's (else the destination's)
  int written = 0;            // destination entries written
  int skipped = 0;            // source ships with enginePower <= 0
  int unpaired = 0;           // source ships with no matching destination entry
  const ReleaseInfo* sourceRelease = nullptr;
  const ReleaseInfo* destRelease = nullptr;
  // A save of either file that never finished, put back before the import read it.
  Recovery sourceRecovery;
  Recovery destRecovery;
  bool complete() const { return status == Status::Complete; }
};

// The destination index that source ship `sourceIndex` is imported into, or -1 if none.
// Standard ships pair by index (the 1.2-only "B-Wing" only between two 1.2 files);
// user-defined slot k of the source goes into slot k of the destination.
int pairedShipIndex(const ReleaseInfo& src, const ReleaseInfo& dst, int sourceIndex);

// Reads every ship and rack of the source and writes them into the destination's paired
// entries. Ships whose enginePower is 0 or negative are skipped. Only the record fields and
// racks are written; nothing is written when either file is unknown or too short.
ImportResult importShips(const std::string& sourcePath, const std::string& destPath);

}  // namespace shipdata
