/*
 * Compares two sets of ship tables by exporting both sides to JSON, flattening each export to path
 * and value pairs, and comparing the pairs position by position. The report lists a release change
 * first, then settings, then the ships of the first side in index order, and last the ships found
 * only on the second side. The counters grow alongside the lines, and the summary sentence is
 * built from the counters alone.
 */
#include "cli/ship_diff.h"

#include <utility>

#include "cli/ship_json.h"
#include "shipdata/ship_import.h"

namespace cli {
namespace {

// Every value of an exported object with its path ("hull", "racks[4].x"), leaving out what
// is there for people: the index and the names.
void flatten(const Json& value, const std::string& path,
             std::vector<std::pair<std::string, Json>>& out) {
  if (value.is_object()) {
    for (const auto& [key, member] : value.items()) {
      // Skipped at every depth, so a weapon slot's name, which is derived from its type, does not
      // report a changed type a second time.
      if (key == "index" || key == "name") continue;
      flatten(member, path.empty() ? key : path + "." + key, out);
    }
  } else if (value.is_array()) {
    for (size_t i = 0; i < value.size(); ++i)
      flatten(value[i], path + "[" + std::to_string(i) + "]", out);
  } else {
    out.emplace_back(path, value);
  }
}

std::vector<std::pair<std::string, Json>> flattened(const Json& value) {
  std::vector<std::pair<std::string, Json>> out;
  flatten(value, "", out);
  return out;
}

// "ship 3 TIE Fighter", or "ship 17/18 User Def #1" when the partners' indices differ.
std::string shipLabel(const shipdata::ShipFileData& data, int index, int partner) {
  // A partner of -1 means none. The name comes from the release of the data passed in, so index
  // must belong to that side.
  std::string label = "ship " + std::to_string(index);
  if (partner >= 0 && partner != index) label += "/" + std::to_string(partner);
  return label + " " + shipdata::shipListTexts(*data.release).at(static_cast<size_t>(index));
}

}  // namespace

Differences compareShipData(const shipdata::ShipFileData& before,
                            const shipdata::ShipFileData& after, const std::string& beforeName,
                            const std::string& afterName) {
  Differences d;
  const shipdata::ReleaseInfo& a = *before.release;
  const shipdata::ReleaseInfo& b = *after.release;
  if (!(a == b)) {
    d.releaseDiffers = true;
    d.lines.push_back("release: " + std::string(a.releaseCode) + " -> " +
                      std::string(b.releaseCode));
  }

  const auto settingsBefore = flattened(exportSettings(before.settings));
  const auto settingsAfter = flattened(exportSettings(after.settings));
  // Both lists come from the same key table, so entry k has the same path in each and one index
  // serves both.
  for (size_t k = 0; k < settingsBefore.size(); ++k) {
    if (settingsBefore[k].second == settingsAfter[k].second) continue;
    ++d.settings;
    d.lines.push_back("settings: " + settingsBefore[k].first + " " +
                      settingsBefore[k].second.dump() + " -> " + settingsAfter[k].second.dump());
  }

  // Marks the ships of the second side that found a partner; those left false are reported after
  // the main loop.
  std::vector<bool> paired(static_cast<size_t>(b.shipCount), false);
  for (int i = 0; i < a.shipCount; ++i) {
    const int j = shipdata::pairedShipIndex(a, b, i);
    if (j < 0) {
      ++d.unpaired;
      d.lines.push_back(shipLabel(before, i, -1) + ": only in " + beforeName);
      continue;
    }
    paired[static_cast<size_t>(j)] = true;
    const auto was = flattened(exportShip(before, i));
    const auto now = flattened(exportShip(after, j));
    bool changed = false;
    // The export walks one field table for either release, so the two lists line up even when i
    // and j differ.
    for (size_t k = 0; k < was.size(); ++k) {
      if (was[k].second == now[k].second) continue;
      ++d.fields;
      changed = true;
      d.lines.push_back(shipLabel(before, i, j) + ": " + was[k].first + " " + was[k].second.dump() +
                        " -> " + now[k].second.dump());
    }
    // Counted once per pair: three changed fields in one ship add 3 to fields and 1 here.
    if (changed) ++d.ships;
  }
  for (int j = 0; j < b.shipCount; ++j) {
    if (paired[static_cast<size_t>(j)]) continue;
    ++d.unpaired;
    d.lines.push_back(shipLabel(after, j, -1) + ": only in " + afterName);
  }
  return d;
}

namespace {

// Only 1 takes the singular, so zero reads "0 fields".
std::string counted(int n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

std::string changeSummary(const Differences& d) {
  std::string line =
      counted(d.fields, "field", "fields") + " changed in " + counted(d.ships, "ship", "ships");
  if (d.settings > 0) line += ", " + counted(d.settings, "setting", "settings") + " changed";
  return line;
}

}  // namespace cli
