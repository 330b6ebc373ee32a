#include "shipdata/patch_backup.h"

#include <optional>
#include <utility>

namespace shipdata {
namespace {

using platform::BinaryFile;
using platform::IoResult;

// The failure, and a word of warning when the old bytes could not be put back either.
IoResult failedPatch(IoResult failure, const IoResult& restored) {
  if (!restored) failure.error += " The old contents could not be put back: " + restored.error;
  return failure;
}

}  // namespace

IoResult PatchBackup::keep(const BinaryFile& file, uint64_t offset, uint64_t length) {
  const size_t start = bytes_.size();
  bytes_.resize(start + length);
  if (IoResult r = file.read(offset, std::span<uint8_t>(bytes_).subspan(start)); !r) {
    bytes_.resize(start);
    return r;
  }
  ranges_.push_back({offset, start, static_cast<size_t>(length)});
  return {};
}

IoResult PatchBackup::putBack(BinaryFile& file) const {
  for (const Range& range : ranges_)
    if (IoResult r = file.write(
            range.offset, std::span<const uint8_t>(bytes_).subspan(range.start, range.length));
        !r)
      return r;
  return file.sync();
}

IoResult PatchBackup::finish(BinaryFile& file, const std::string& path, IoResult written) const {
  if (written) written = file.sync();
  if (!written) {
    const IoResult restored = putBack(file);
    file.close();
    return failedPatch(std::move(written), restored);
  }
  IoResult closed = file.close();
  if (closed) return closed;
  // The flushed bytes are on disk, but the close reported a failure: take them back too.
  IoResult restored;
  std::optional<BinaryFile> again = BinaryFile::open(path, BinaryFile::Mode::ReadWrite, &restored);
  if (again) {
    restored = putBack(*again);
    IoResult reclosed = again->close();
    if (restored) restored = reclosed;
  }
  return failedPatch(std::move(closed), restored);
}

}  // namespace shipdata
