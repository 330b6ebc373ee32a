#include "shipdata/ship_data_file.h"

#include <algorithm>
#include <array>

#include "shipdata/ship_entry.h"

namespace shipdata {
namespace {

using platform::BinaryFile;
using platform::IoResult;
using Status = OpenedShipFile::Status;

constexpr uint32_t kSignatureLead = 7;  // the block starts this many bytes before the signature
constexpr uint32_t kSignatureBlock = 13;

// The release whose signature the file carries, or nullptr. A signature block that runs past
// the end of the file still matches when the signature itself is inside: the file is then
// merely too short for its release.
const ReleaseInfo* recognise(const BinaryFile& file, uint64_t size, IoResult& error) {
  for (const ReleaseInfo& r : releases()) {
    const uint64_t start = r.signatureOffset - kSignatureLead;
    if (size < uint64_t{r.signatureOffset} + r.signature.size()) continue;
    std::array<uint8_t, kSignatureBlock> block{};
    const auto present = static_cast<size_t>(std::min<uint64_t>(kSignatureBlock, size - start));
    error = file.read(start, std::span<uint8_t>(block).first(present));
    if (!error) return nullptr;
    if (std::equal(r.signature.begin(), r.signature.end(), block.begin() + kSignatureLead,
                   [](char a, uint8_t b) { return static_cast<uint8_t>(a) == b; }))
      return &r;
  }
  return nullptr;
}

OpenedShipFile check(BinaryFile file, const ReleaseInfo* expected) {
  OpenedShipFile out;
  IoResult io;
  const std::optional<uint64_t> size = file.size(&io);
  if (size) out.release = recognise(file, *size, io);
  if (!io) {
    out.status = Status::ReadError;
    out.error = io.error;
    out.release = nullptr;
    return out;
  }
  if (expected && !(out.release && *out.release == *expected)) {
    out.status = Status::Invalid;
    out.error = "The file is no longer a " + std::string(expected->label) + " file.";
    out.release = nullptr;
    return out;
  }
  if (!out.release) {
    out.status = Status::Invalid;
    out.error = "The file is not a known ship data file.";
    return out;
  }
  if (*size < requiredLength(*out.release)) {
    out.status = Status::TooShort;
    out.error = "The file is too short for " + std::string(out.release->label) + ".";
    return out;
  }
  out.status = Status::Ok;
  out.file = std::move(file);
  return out;
}

OpenedShipFile failure(Status status, std::string error) {
  OpenedShipFile out;
  out.status = status;
  out.error = std::move(error);
  return out;
}

std::string baseName(const std::string& path) {
  return path.substr(path.find_last_of('/') + 1);
}

// Opens the file, locked as `mode` needs (without a lock for a first look).
std::optional<BinaryFile> openLocked(const std::string& path, BinaryFile::Mode mode, bool lock,
                                     IoResult& io) {
  std::optional<BinaryFile> file = BinaryFile::open(path, mode, &io);
  if (!file || !lock) return file;
  io = file->lock(mode == BinaryFile::Mode::ReadWrite ? BinaryFile::Lock::Exclusive
                                                      : BinaryFile::Lock::Shared);
  if (io) return file;
  if (io.code == EWOULDBLOCK) io.error = baseName(path) + " is being written by another program.";
  return std::nullopt;
}

OpenedShipFile openAndCheck(const std::string& path, BinaryFile::Mode mode, bool lock,
                            const ReleaseInfo* expected) {
  IoResult io;
  std::optional<BinaryFile> file = openLocked(path, mode, lock, io);
  if (!file) return failure(Status::OpenError, io.error);
  return check(std::move(*file), expected);
}

std::optional<PatchRules> shipRulesFor(const BinaryFile& file) {
  IoResult io;
  const std::optional<uint64_t> size = file.size(&io);
  const ReleaseInfo* release = size ? recognise(file, *size, io) : nullptr;
  if (!release || !io) return std::nullopt;
  return shipFilePatchRules(*release);
}

platform::Storage storageOf(const BinaryFile& file) {
  return file.inMemory() ? platform::Storage::Memory : platform::Storage::Disk;
}

// A reader: shared lock; a journal found then was left by a writer that died (a live one holds
// its exclusive lock until the journal is gone), so it is recovered and the file opened again.
OpenedShipFile openForReading(const std::string& path, const ReleaseInfo* expected) {
  Recovery recovery;
  for (bool first = true;; first = false) {
    IoResult io;
    std::optional<BinaryFile> file = openLocked(path, BinaryFile::Mode::Read, true, io);
    if (!file) return failure(Status::OpenError, io.error);
    const bool present = first && journalPresent(path, storageOf(*file), &io);
    if (!io) return failure(Status::ReadError, io.error);
    if (!present) {
      OpenedShipFile out = check(std::move(*file), expected);
      out.recovery = recovery;
      return out;
    }
    file->close();
    recovery = recoverPatchAt(path, shipRulesFor);
    if (recovery.outcome == Recovery::Outcome::Failed)
      return failure(Status::ReadError, recoveryError(recovery));
  }
}

}  // namespace

PatchRules shipFilePatchRules(const ReleaseInfo& release) {
  PatchRules rules;
  rules.identityOffset = release.signatureOffset - kSignatureLead;
  rules.identityLength = kSignatureBlock;
  for (int i = 0; i < release.shipCount; ++i)
    for (const ByteRange& r : ownedEntryRanges())
      rules.writable.push_back({release.shipEntryOffset(i) + r.offset, r.width});
  for (const PatchSite& site : patchSites(release))
    rules.writable.push_back({site.offset, site.offBytes.size()});
  std::sort(rules.writable.begin(), rules.writable.end(),
            [](const auto& a, const auto& b) { return a.offset < b.offset; });
  return rules;
}

uint64_t requiredLength(const ReleaseInfo& release) {
  uint64_t need = static_cast<uint64_t>(release.signatureOffset) - kSignatureLead + kSignatureBlock;
  need = std::max<uint64_t>(need, release.shipTableEnd());
  for (const PatchSite& s : patchSites(release))
    need = std::max<uint64_t>(need, static_cast<uint64_t>(s.offset) + s.offBytes.size());
  return need;
}

OpenedShipFile openShipDataFile(const std::string& path, ShipFileAccess access,
                                const ReleaseInfo* expected) {
  if (access == ShipFileAccess::Read) return openForReading(path, expected);
  OpenedShipFile first = openAndCheck(path, BinaryFile::Mode::Read, false, expected);
  if (!first.ok()) return first;
  // A file that is no ship data file is reported as such even when it cannot be written.
  if (platform::IoResult closed = first.file->close(); !closed)
    return failure(Status::ReadError, closed.error);
  // It may change between the two opens: the writable handle is checked on its own, once any
  // patch a writer that died left unfinished is put back.
  IoResult io;
  std::optional<BinaryFile> file = openLocked(path, BinaryFile::Mode::ReadWrite, true, io);
  if (!file) return failure(Status::OpenError, io.error);
  const Recovery recovery = recoverPatch(*file, path, shipRulesFor);
  if (const std::string error = recoveryError(recovery); !error.empty())
    return failure(Status::ReadError, error);
  OpenedShipFile out = check(std::move(*file), expected);
  out.recovery = recovery;
  return out;
}

}  // namespace shipdata
