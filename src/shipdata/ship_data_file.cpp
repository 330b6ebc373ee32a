/*
 * Opens ship data files, tells their release from the signature they carry and refuses those too
 * short for it. `openShipDataFile` goes through `openRecovered`, which calls back `shipRulesFor`
 * to learn what a leftover journal may restore, and then through `check`; `checkShipDataFile`
 * applies the same checks to a file already open. The file is handed on only with status `Ok`. The
 * patch rules of a release are derived from its ship table and its patch sites and are kept for
 * later calls.
 */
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
// Leaves 13 - 7 = 6 bytes for the signature, which `recognise` compares from index 7 on; a longer
// one would be compared past the end of the block.
constexpr uint32_t kSignatureBlock = 13;

// The release whose signature the file carries, or nullptr. A signature block that runs past
// the end of the file still matches when the signature itself is inside: the file is then
// merely too short for its release.
const ReleaseInfo* recognise(const BinaryFile& file, uint64_t size, IoResult& error) {
  for (const ReleaseInfo& r : releases()) {
    const uint64_t start = r.signatureOffset - kSignatureLead;
    // The signature must lie wholly inside the file. This also makes `size` larger than `start`,
    // so the subtraction below cannot wrap.
    if (size < uint64_t{r.signatureOffset} + r.signature.size()) continue;
    std::array<uint8_t, kSignatureBlock> block{};
    // For a file that ends right after a signature of 4 bytes this is 7 + 4 = 11, not 13; the rest
    // of the block stays zero.
    const auto present = static_cast<size_t>(std::min<uint64_t>(kSignatureBlock, size - start));
    error = file.read(start, std::span<uint8_t>(block).first(present));
    // A failed read ends the search with the same nullptr as no match, so callers have to look at
    // `error` to tell the two apart.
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
  const std::optional<platform::FileIdentity> identity = file.identity(&io);
  if (identity) out.release = recognise(file, identity->size, io);
  // Tested before the release is judged: a file that could not be read must not be reported as
  // unknown.
  if (!identity || !io) {
    out.status = Status::ReadError;
    out.error = io.error;
    out.release = nullptr;
    return out;
  }
  // Comes before the test for an unknown file, so a caller that expected a release gets this
  // message whether the file is now of another release or of none.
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
  // Unlike the failures above, this one keeps `release` set, so the caller can still tell which
  // release the file belongs to.
  if (identity->size < requiredLength(*out.release)) {
    out.status = Status::TooShort;
    out.error = "The file is too short for " + std::string(out.release->label) + ".";
    return out;
  }
  out.status = Status::Ok;
  out.identity = *identity;
  out.file = std::move(file);
  return out;
}

OpenedShipFile failure(Status status, std::string error) {
  OpenedShipFile out;
  out.status = status;
  out.error = std::move(error);
  return out;
}

std::optional<PatchRules> shipRulesFor(const BinaryFile& file);

// Opened (locked, an unfinished patch put back) and checked.
OpenedShipFile openAndCheck(const std::string& path, BinaryFile::Mode mode,
                            const ReleaseInfo* expected) {
  RecoveredOpen opened = openRecovered(path, mode, shipRulesFor);
  // `afterOpen` means that the file itself opened but its journal was the trouble. It becomes
  // `ReadError`, which also keeps `openShipDataFile` from taking its second look.
  if (!opened.file)
    return failure(opened.afterOpen ? Status::ReadError : Status::OpenError, opened.io.error);
  OpenedShipFile out = check(std::move(*opened.file), expected);
  // Added after `check`, which builds a fresh result, and for a failed check too, so that the
  // caller can still report what was put back.
  out.recovery = opened.recovery;
  out.finalPath = opened.finalPath;
  return out;
}

// Asked while a patch may still be half written. That works because the signature lies in the
// identity block, which patches leave alone.
std::optional<PatchRules> shipRulesFor(const BinaryFile& file) {
  IoResult io;
  const std::optional<uint64_t> size = file.size(&io);
  const ReleaseInfo* release = size ? recognise(file, *size, io) : nullptr;
  if (!release || !io) return std::nullopt;
  return shipFilePatchRules(*release);
}

}  // namespace

namespace {

PatchRules buildPatchRules(const ReleaseInfo& release) {
  PatchRules rules;
  rules.identityOffset = release.signatureOffset - kSignatureLead;
  rules.identityLength = kSignatureBlock;
  // Shifts the owned ranges of an entry to each ship's place in the file: the entry at index 2
  // starts 2 * 224 = 448 bytes into the table.
  for (int i = 0; i < release.shipCount; ++i)
    for (const ByteRange& r : ownedEntryRanges())
      rules.writable.push_back({release.shipEntryOffset(i) + r.offset, r.width});
  for (const PatchSite& site : patchSites(release))
    rules.writable.push_back({site.offset, site.offBytes.size()});
  // `PatchRules` wants its ranges ascending, but they were gathered as ship entries first and
  // patch sites after.
  std::sort(rules.writable.begin(), rules.writable.end(),
            [](const auto& a, const auto& b) { return a.offset < b.offset; });
  return rules;
}

}  // namespace

const PatchRules& shipFilePatchRules(const ReleaseInfo& release) {
  // Built once: every write and every journal looked at asks for them.
  static const std::vector<PatchRules> known = [] {
    std::vector<PatchRules> all;
    for (const ReleaseInfo& r : releases()) all.push_back(buildPatchRules(r));
    return all;
  }();
  // `known` was filled in the order of `releases()`, so the same index fits both.
  const auto table = releases();
  for (size_t i = 0; i < table.size(); ++i)
    if (table[i] == release) return known[i];
  static PatchRules other;
  other = buildPatchRules(release);
  return other;
}

// The largest end among the signature block, the ship table and the patch sites, each counted as
// offset plus length: a site of 2 bytes at offset 1000 needs 1002. No fixed order of these parts
// is assumed.
uint64_t requiredLength(const ReleaseInfo& release) {
  uint64_t need = static_cast<uint64_t>(release.signatureOffset) - kSignatureLead + kSignatureBlock;
  need = std::max<uint64_t>(need, release.shipTableEnd());
  for (const PatchSite& s : patchSites(release))
    need = std::max<uint64_t>(need, static_cast<uint64_t>(s.offset) + s.offBytes.size());
  return need;
}

OpenedShipFile checkShipDataFile(BinaryFile file, const ReleaseInfo* expected) {
  return check(std::move(file), expected);
}

OpenedShipFile openShipDataFile(const std::string& path, ShipFileAccess access,
                                const ReleaseInfo* expected) {
  // A read needs no second look, as the one below would open the file in the same mode.
  if (access == ShipFileAccess::Read) return openAndCheck(path, BinaryFile::Mode::Read, expected);
  OpenedShipFile out = openAndCheck(path, BinaryFile::Mode::ReadWrite, expected);
  if (out.status != Status::OpenError) return out;
  // A file that is no ship data file is reported as such even when it cannot be written: a
  // look, unlocked, without touching a journal.
  IoResult io;
  std::optional<BinaryFile> look = BinaryFile::open(path, BinaryFile::Mode::Read, &io);
  if (!look) return out;
  OpenedShipFile looked = check(std::move(*look), expected);
  // The look found a proper ship data file, so the first refusal to open it for writing is the
  // true answer; the handle just opened can only read and is not handed out. Otherwise the finding
  // of the look, such as `Invalid`, replaces that refusal.
  if (looked.ok()) return out;
  return looked;
}

}  // namespace shipdata
