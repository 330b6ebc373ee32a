#include "shipdata/ship_file.h"

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

#include "platform/file_system.h"
#include "shipdata/patch_transaction.h"

namespace shipdata {
namespace {

using platform::IoResult;
using Opened = OpenedShipFile::Status;

// What one write stores: the ships (by index) and the sites it patches.
struct WritePlan {
  std::vector<size_t> ships;
  std::vector<size_t> sites;  // indices into patchSites()
};

bool named(const WriteScope& scope, Setting setting) {
  return std::find(scope.whole.begin(), scope.whole.end(), setting) != scope.whole.end();
}

// Without `unchangedFrom` every ship and site is planned. With it, both tables must hold as many
// ships and racks as `data`, because they are indexed together; writeShipFile checks this before
// calling.
WritePlan planWrite(const ShipFileData& data, const WriteScope& scope) {
  const ShipFileData* before = scope.unchangedFrom;
  const auto& sites = patchSites(*data.release);
  WritePlan plan;
  plan.ships.reserve(data.ships.size());
  plan.sites.reserve(sites.size());
  for (size_t i = 0; i < data.ships.size(); ++i)
    if (!before || !(before->ships[i] == data.ships[i]) || !(before->racks[i] == data.racks[i]))
      plan.ships.push_back(i);
  for (size_t k = 0; k < sites.size(); ++k) {
    const PatchSite& site = sites[k];
    // Compares the settings, not the bytes, so a site with unexpected bytes is left alone unless
    // its setting changes or is named in `whole`.
    const bool differs =
        !before || before->settings.on(site.setting) != data.settings.on(site.setting);
    // Catches a setting that reads the same before and after but is only partly in place. If it is
    // on in both and only its second site holds other bytes, just that second site is planned. The
    // size check skips mending when `unchangedFrom` carries no site bytes.
    const bool mend = before && named(scope, site.setting) && k < before->siteBytes.size() &&
                      before->siteBytes[k] != site.bytesFor(data.settings);
    if (differs || mend) plan.sites.push_back(k);
  }
  return plan;
}

// Whether the open file is still the one `expected` was read from, byte for byte where the
// editor owns bytes.
// `now` is the file as it was found when it was opened and locked.
IoResult stillAsRead(const platform::BinaryFile& file, const platform::FileIdentity& now,
                     const ShipFileData& expected, bool& same) {
  IoResult io;
  same = now == expected.identity;
  if (!same) return {};
  ShipFileData found;
  if (io = readShipTable(file, *expected.release, found.ships, found.racks); !io) return io;
  if (io = readSiteBytes(file, *expected.release, found.siteBytes); !io) return io;
  same = found.ships == expected.ships && found.racks == expected.racks &&
         found.siteBytes == expected.siteBytes;
  return {};
}

}  // namespace

GlobalSettings recogniseSettings(const ReleaseInfo& release, const platform::BinaryFile& file,
                                 IoResult* result) {
  GlobalSettings s;
  const auto& sites = patchSites(release);
  for (const SettingRule& rule : settingRules()) {
    // A rule may point past the sites this release has; its setting then keeps the default value.
    if (rule.site >= sites.size()) continue;
    uint8_t first = 0;
    IoResult r = file.read(sites[rule.site].offset, std::span<uint8_t>(&first, 1));
    if (!r) {
      if (result) *result = r;
      // Settings recognised before the failure are dropped, so a caller never gets a half-filled
      // set.
      return GlobalSettings{};
    }
    // The rule's byte can mark either state. With byte 5 and onWhenEqual false, a site starting
    // with 5 gives true == false, so off, and one starting with 6 gives false == false, so on.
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

  // The sites are kept whole, though only their first bytes decide the settings: a save
  // checks them, and a setting is written whole where they do not hold its bytes.
  if (IoResult r = readSiteBytes(file, *release, data.siteBytes); !r) {
    out.error = r.error;
    return out;
  }
  IoResult io;
  data.settings = recogniseSettings(*release, file, &io);
  if (!io) {
    out.error = io.error;
    return out;
  }
  data.identity = opened.identity;
  out.recovery = opened.recovery;
  if (IoResult r = file.close(); !r) {
    out.error = r.error;
    return out;
  }
  out.status = ReadResult::Status::Ok;
  out.data = std::move(data);
  return out;
}

// A failed read leaves `out` partly filled, so its content counts only on success. Each site is as
// long as its offBytes.
IoResult readSiteBytes(const platform::BinaryFile& file, const ReleaseInfo& release,
                       std::vector<std::vector<uint8_t>>& out) {
  const auto& sites = patchSites(release);
  out.assign(sites.size(), {});
  for (size_t k = 0; k < sites.size(); ++k) {
    out[k].resize(sites[k].offBytes.size());
    if (IoResult r = file.read(sites[k].offset, out[k]); !r) return r;
  }
  return {};
}

std::vector<std::vector<uint8_t>> siteBytesFor(const ReleaseInfo& release,
                                               const GlobalSettings& settings) {
  std::vector<std::vector<uint8_t>> bytes;
  for (const PatchSite& site : patchSites(release)) bytes.push_back(site.bytesFor(settings));
  return bytes;
}

namespace {

// Whether the tables fit their release and the scope's tables; the reason when not.
IoResult checkFit(const ShipFileData& data, const WriteScope& scope) {
  if (!data.release) return {"No ship data file is open."};
  const ReleaseInfo& release = *data.release;
  const auto count = static_cast<size_t>(release.shipCount);
  const auto fits = [&](const ShipFileData* d) {
    return !d || (d->release && *d->release == release && d->ships.size() == count &&
                  d->racks.size() == count);
  };
  if (!fits(&data) || !fits(scope.unchangedFrom) || !fits(scope.expectOnDisk))
    return {"The ship tables do not fit " + std::string(release.label) + "."};
  return {};
}

// An open failure as a write's result.
IoResult openFailure(const OpenedShipFile& opened) {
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
  return {};
}

// Writes what the plan names into the open, checked file as one patch, and closes it.
// What the writes replace goes to the journal first (unless nothing can see the file), so
// that a failure or a kill at any step (a read-back that finds other bytes too) leaves the
// file whole.
IoResult writePlanned(platform::BinaryFile& file, const std::string& path,
                      const std::string& finalPath, uint64_t length, const ShipFileData& data,
                      const WritePlan& plan, PatchTransaction::Journaling journaling,
                      WriteResult& result) {
  const ReleaseInfo& release = *data.release;
  const auto& sites = patchSites(release);
  const PatchRules& rules = shipFilePatchRules(release);
  PatchTransaction patch(file, path, rules, journaling, finalPath);
  patch.knownLength(length);
  std::vector<PatchRules::Range> ranges;
  for (size_t i : plan.ships) {
    const auto entry = shipEntryRanges(release, static_cast<int>(i));
    ranges.insert(ranges.end(), entry.begin(), entry.end());
  }
  for (size_t k : plan.sites) ranges.push_back({sites[k].offset, sites[k].offBytes.size()});
  IoResult written = patch.keep(ranges);

  EncodedEntry entry{};
  for (size_t i : plan.ships) {
    if (!written) break;
    encodeShipEntry(data.ships[i], data.racks[i], entry);
    written = writeShipEntry(patch, release, static_cast<int>(i), entry);
  }
  for (size_t k : plan.sites)
    if (written) written = patch.write(sites[k].offset, sites[k].bytesFor(data.settings));
  written = patch.finish(std::move(written));
  if (written && patch.identityAfter()) result.identity = *patch.identityAfter();
  return written;
}

}  // namespace

WriteResult writeShipFile(const std::string& path, const ShipFileData& data,
                          const WriteScope& scope) {
  WriteResult result;
  const auto fail = [&result](IoResult io) {
    result.io = std::move(io);
    return result;
  };
  if (IoResult fit = checkFit(data, scope); !fit) return fail(fit);

  // The file may have been replaced or cut since it was read: check before touching a byte.
  OpenedShipFile opened = openShipDataFile(path, ShipFileAccess::Patch, data.release);
  if (!opened.ok()) return fail(openFailure(opened));
  platform::BinaryFile& file = *opened.file;
  result.recovery = opened.recovery;
  if (scope.expectOnDisk) {
    bool same = false;
    if (IoResult io = stillAsRead(file, opened.identity, *scope.expectOnDisk, same); !io || !same) {
      file.close();
      result.changedOnDisk = io.ok();
      return fail(io);
    }
  }
  const WritePlan plan = planWrite(data, scope);
  if (plan.ships.empty() && plan.sites.empty()) return fail(file.close());
  return fail(writePlanned(file, path, opened.finalPath, opened.identity.size, data, plan,
                           PatchTransaction::Journaling::Beside, result));
}

WriteResult writeShipFileAs(const std::string& source, const std::string& target,
                            const ShipFileData& data) {
  WriteResult result;
  const auto fail = [&result](IoResult io) {
    result.io = std::move(io);
    return result;
  };
  if (IoResult fit = checkFit(data, {}); !fit) return fail(fit);
  // A journal beside the target belongs to its present contents, which the copy replaces: it
  // is for the user to look at first. Found before anything is made.
  IoResult io;
  const std::string journal = journalInTheWay(target, io);
  if (!io) return fail({"Its journal cannot be looked for: " + io.error});
  if (!journal.empty())
    return fail({"The journal " + journal +
                 " of an unfinished save is in the way. Remove it to "
                 "save over " +
                 platform::fileNameOf(target) + "."});
  std::optional<platform::StagedCopy> staged = platform::StagedCopy::make(source, target, &io);
  if (!staged) return fail(io);
  std::optional<platform::BinaryFile> copy = staged->open(&io);
  if (!copy) return fail(io);
  // The copy must be the open file's release, as its source was when it was opened.
  OpenedShipFile checked = checkShipDataFile(std::move(*copy), data.release);
  if (!checked.ok()) return fail(openFailure(checked));
  WritePlan plan = planWrite(data, {});
  if (IoResult written = writePlanned(*checked.file, target, target, checked.identity.size, data,
                                      plan, PatchTransaction::Journaling::None, result);
      !written)
    return fail(written);
  return fail(staged->publish());
}

}  // namespace shipdata
