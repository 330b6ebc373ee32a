#include "shipdata/ship_file.h"

#include <array>
#include <vector>

#include "shipdata/patch_backup.h"

namespace shipdata {
namespace {

using platform::IoResult;
using Opened = OpenedShipFile::Status;

const char* const kNotKept = "Read back after writing, the file did not keep what was written.";

// What one write stores: the ships (by index) and the sites it patches.
struct WritePlan {
  std::vector<size_t> ships;
  std::vector<const PatchSite*> sites;
};

WritePlan planWrite(const ShipFileData& data, const ShipFileData* unchangedFrom) {
  WritePlan plan;
  plan.ships.reserve(data.ships.size());
  plan.sites.reserve(patchSites(*data.release).size());
  for (size_t i = 0; i < data.ships.size(); ++i)
    if (!unchangedFrom || !(unchangedFrom->ships[i] == data.ships[i]) ||
        !(unchangedFrom->racks[i] == data.racks[i]))
      plan.ships.push_back(i);
  for (const PatchSite& site : patchSites(*data.release))
    if (!unchangedFrom ||
        unchangedFrom->settings.on(site.setting) != data.settings.on(site.setting))
      plan.sites.push_back(&site);
  return plan;
}

// Reads back every owned range and every site the write stored: it succeeds only if the file
// holds what it was given.
IoResult readBack(const platform::BinaryFile& file, const ShipFileData& data, const WritePlan& plan,
                  const std::vector<EncodedEntry>& entries) {
  const ReleaseInfo& release = *data.release;
  for (size_t i : plan.ships) {
    bool kept = false;
    if (IoResult r = readBackEntryRanges(file, release, static_cast<int>(i), entries[i], kept); !r)
      return r;
    if (!kept) return {kNotKept};
  }
  std::vector<uint8_t> stored;
  for (const PatchSite* site : plan.sites) {
    const std::vector<uint8_t>& meant = site->bytesFor(data.settings);
    stored.resize(meant.size());
    if (IoResult r = file.read(site->offset, stored); !r) return r;
    if (stored != meant) return {kNotKept};
  }
  return {};
}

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

  ShipFileData data;
  data.release = release;
  if (IoResult r = readShipTable(file, *release, data.ships, data.racks); !r) {
    out.error = r.error;
    return out;
  }

  // The sites are read in full, though only their first bytes decide the settings.
  std::vector<uint8_t> bytes;
  for (const PatchSite& site : patchSites(*release)) {
    bytes.resize(site.offBytes.size());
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

IoResult writeShipFile(const std::string& path, const ShipFileData& data,
                       const ShipFileData* unchangedFrom) {
  if (!data.release) return {"No ship data file is open."};
  const ReleaseInfo& release = *data.release;
  const auto count = static_cast<size_t>(release.shipCount);
  const auto fits = [&](const ShipFileData& d) {
    return d.release && *d.release == release && d.ships.size() == count && d.racks.size() == count;
  };
  if (!fits(data) || (unchangedFrom && !fits(*unchangedFrom)))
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
  const WritePlan plan = planWrite(data, unchangedFrom);

  // What the writes replace is kept first, so that a failure at any step (a read-back that
  // finds other bytes too) leaves the file whole.
  PatchBackup backup;
  IoResult written;
  if (plan.ships.size() == count) {
    written = backup.keep(file, release.shipTableOffset, count * kShipEntrySize);
  } else {
    for (size_t i : plan.ships)
      if (written)
        written = backup.keep(file, release.shipEntryOffset(static_cast<int>(i)), kShipEntrySize);
  }
  for (const PatchSite* site : plan.sites)
    if (written) written = backup.keep(file, site->offset, site->offBytes.size());
  if (!written) {
    file.close();
    return written;
  }

  std::vector<EncodedEntry> entries(count);
  for (size_t i : plan.ships) {
    if (!written) break;
    encodeShipEntry(data.ships[i], data.racks[i], entries[i]);
    written = writeEntryRanges(file, release, static_cast<int>(i), entries[i]);
  }
  for (const PatchSite* site : plan.sites)
    if (written) written = file.write(site->offset, site->bytesFor(data.settings));
  if (written) written = readBack(file, data, plan, entries);
  return backup.finish(file, path, std::move(written));
}

}  // namespace shipdata
