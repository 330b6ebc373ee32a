#include "shipdata/ship_file.h"

#include <array>
#include <vector>

#include "shipdata/patch_backup.h"

namespace shipdata {
namespace {

using platform::IoResult;
using Opened = OpenedShipFile::Status;

}  // namespace

GlobalSettings recogniseSettings(const ReleaseInfo& release, const platform::BinaryFile& file,
                                 IoResult* result) {
  GlobalSettings s;
  const auto& sites = patchSites(release);
  for (const SettingRule& rule : settingRules()) {
    if (rule.site >= sites.size()) continue;
    uint8_t first = 0;
    IoResult r = file.read(sites[rule.site].offset, std::span<uint8_t>(&first, 1));
    if (!r) {
      if (result) *result = r;
      return GlobalSettings{};
    }
    s.setOn(rule.setting, (first == rule.byte) == rule.onWhenEqual);
  }
  if (result) result->error.clear();
  return s;
}

ReadResult readShipFile(const std::string& path) {
  ReadResult out;
  OpenedShipFile opened = openShipDataFile(path, ShipFileAccess::Read);
  switch (opened.status) {
    case Opened::Ok:
      break;
    case Opened::Invalid:
      out.status = ReadResult::Status::Invalid;
      return out;
    case Opened::TooShort:
      out.status = ReadResult::Status::TooShort;
      out.error = opened.error;
      return out;
    case Opened::OpenError:
    case Opened::ReadError:
      out.status = ReadResult::Status::IoError;
      out.error = opened.error;
      return out;
  }
  platform::BinaryFile& file = *opened.file;
  const ReleaseInfo* release = opened.release;

  const auto count = static_cast<size_t>(release->shipCount);
  std::vector<uint8_t> table(count * kShipEntrySize);
  if (IoResult r = file.read(release->shipTableOffset, table); !r) {
    out.error = r.error;
    return out;
  }
  ShipFileData data;
  data.release = release;
  data.ships.assign(count, ShipRecord{});
  data.racks.assign(count, {});
  for (size_t i = 0; i < count; ++i)
    decodeShipEntry(std::span<const uint8_t>(table).subspan(i * kShipEntrySize, kShipEntrySize),
                    data.ships[i], data.racks[i]);

  // The sites are read in full, though only their first bytes decide the settings.
  for (const PatchSite& site : patchSites(*release)) {
    std::vector<uint8_t> bytes(site.offBytes.size());
    if (IoResult r = file.read(site.offset, bytes); !r) {
      out.error = r.error;
      return out;
    }
  }
  IoResult io;
  data.settings = recogniseSettings(*release, file, &io);
  if (!io) {
    out.error = io.error;
    return out;
  }
  if (IoResult r = file.close(); !r) {
    out.error = r.error;
    return out;
  }
  out.status = ReadResult::Status::Ok;
  out.data = std::move(data);
  return out;
}

IoResult writeShipFile(const std::string& path, const ShipFileData& data) {
  if (!data.release) return {"No ship data file is open."};
  const ReleaseInfo& release = *data.release;
  const auto count = static_cast<size_t>(release.shipCount);
  if (data.ships.size() != count || data.racks.size() != count)
    return {"The ship tables do not fit " + std::string(release.label) + "."};

  // The file may have been replaced or cut since it was read: check before touching a byte.
  OpenedShipFile opened = openShipDataFile(path, ShipFileAccess::Patch, &release);
  switch (opened.status) {
    case Opened::Ok:
      break;
    case Opened::Invalid:
    case Opened::TooShort:
      return {opened.error + " Nothing was saved."};
    case Opened::OpenError:
    case Opened::ReadError:
      return {opened.error};
  }
  platform::BinaryFile& file = *opened.file;

  // What the writes replace is kept first, so that a failure at any step leaves the file whole.
  PatchBackup backup;
  IoResult written = backup.keep(file, release.shipTableOffset, count * kShipEntrySize);
  for (const PatchSite& site : patchSites(release))
    if (written) written = backup.keep(file, site.offset, site.offBytes.size());
  if (!written) {
    file.close();
    return written;
  }

  for (size_t i = 0; i < count && written; ++i)
    written = writeShipEntry(file, release, static_cast<int>(i), data.ships[i], data.racks[i]);
  for (const PatchSite& site : patchSites(release))
    if (written) written = file.write(site.offset, site.bytesFor(data.settings));
  return backup.finish(file, path, std::move(written));
}

}  // namespace shipdata
