#include "shipdata/ship_data_file.h"

#include <algorithm>
#include <array>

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

OpenedShipFile openAndCheck(const std::string& path, BinaryFile::Mode mode,
                            const ReleaseInfo* expected) {
  IoResult io;
  std::optional<BinaryFile> file = BinaryFile::open(path, mode, &io);
  if (!file) {
    OpenedShipFile out;
    out.status = Status::OpenError;
    out.error = io.error;
    return out;
  }
  return check(std::move(*file), expected);
}

}  // namespace

uint64_t requiredLength(const ReleaseInfo& release) {
  uint64_t need = static_cast<uint64_t>(release.signatureOffset) - kSignatureLead + kSignatureBlock;
  need = std::max<uint64_t>(need, release.shipTableEnd());
  for (const PatchSite& s : patchSites(release))
    need = std::max<uint64_t>(need, static_cast<uint64_t>(s.offset) + s.offBytes.size());
  return need;
}

OpenedShipFile openShipDataFile(const std::string& path, ShipFileAccess access,
                                const ReleaseInfo* expected) {
  OpenedShipFile first = openAndCheck(path, BinaryFile::Mode::Read, expected);
  if (access == ShipFileAccess::Read || !first.ok()) return first;
  // A file that is no ship data file is reported as such even when it cannot be written.
  if (platform::IoResult closed = first.file->close(); !closed) {
    first.status = Status::ReadError;
    first.error = closed.error;
    first.file.reset();
    return first;
  }
  // It may change between the two opens: the writable handle is checked on its own.
  return openAndCheck(path, BinaryFile::Mode::ReadWrite, expected);
}

}  // namespace shipdata
