/*
 * Writes the difference between two sets of ship tables into an existing file. Both sets must fit
 * the release of `before`, and the file must open for patching, before the first write. Ships then
 * go in slot order, followed by the patch sites of changed settings; a failed write ends the run
 * with its result. What counts as changed is judged against `before`, not against the file's
 * present bytes.
 */
#include "cli/ship_patch.h"

#include "shipdata/ship_data_file.h"
#include "shipdata/ship_entry.h"

namespace cli {

platform::IoResult writeChangedParts(const std::string& path, const shipdata::ShipFileData& before,
                                     const shipdata::ShipFileData& after) {
  using Opened = shipdata::OpenedShipFile::Status;
  const shipdata::ReleaseInfo& release = *before.release;
  const auto count = static_cast<size_t>(release.shipCount);
  if (!after.release || !(*after.release == release) || before.ships.size() != count ||
      after.ships.size() != count || before.racks.size() != count || after.racks.size() != count)
    return {"The ship tables do not fit " + std::string(release.label) + "."};

  shipdata::OpenedShipFile opened =
      shipdata::openShipDataFile(path, shipdata::ShipFileAccess::Patch, &release);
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
  for (size_t i = 0; i < count; ++i) {
    // Racks are compared too, since writeShipEntry takes both: a ship with nothing but a moved
    // rack is still written.
    if (before.ships[i] == after.ships[i] && before.racks[i] == after.racks[i]) continue;
    if (platform::IoResult r = shipdata::writeShipEntry(file, release, static_cast<int>(i),
                                                        after.ships[i], after.racks[i]);
        !r)
      return r;
  }
  for (const shipdata::PatchSite& site : shipdata::patchSites(release)) {
    if (before.settings.on(site.setting) == after.settings.on(site.setting)) continue;
    if (platform::IoResult r = file.write(site.offset, site.bytesFor(after.settings)); !r) return r;
  }
  return file.close();
}

}  // namespace cli
