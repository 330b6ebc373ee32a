/*
 * Moves the data read from a file into the shared program state, copies it back out for a save,
 * and builds the ship list's texts in table index order.
 */
#include "shipdata/ship_tables.h"

namespace shipdata {

void ProgramState::adopt(ShipFileData data, std::string fileName, std::string filePath) {
  // Copied before the moves below empty the tables in data. This copy also keeps siteBytes and
  // identity.
  onDisk = data;
  release = data.release;
  shipTable = std::move(data.ships);
  rackTable = std::move(data.racks);
  settings = data.settings;
  currentShip = 0;
  currentFileName = std::move(fileName);
  currentFilePath = std::move(filePath);
  fileFolder.reset();
}

ShipFileData ProgramState::tables() const {
  // siteBytes and identity stay empty here, so compare the result with onDisk through sameTables.
  ShipFileData data;
  data.release = release;
  data.ships = shipTable;
  data.racks = rackTable;
  data.settings = settings;
  return data;
}

const std::vector<std::string>& standardShipNames() {
  static const std::vector<std::string> names{
      "Varkel",         "Y-Wing",      "A-Wing",    "TIE Fighter", "TIE Interceptor",
      "TIE Bomber",     "Gunboat",     "Transport", "Shuttle",     "Tug",
      "Container",      "Freighter",   "Cruiser",   "Frigate",     "Corvette",
      "Star Destroyer", "Advanced TIE"};
  return names;
}

std::vector<std::string> shipListTexts(const ReleaseInfo& release) {
  std::vector<std::string> texts = standardShipNames();
  if (release.hasBWing()) texts.push_back("B-Wing");
  // The order must match table indices: "User Def #1" lands at 18 after "B-Wing", at 17 without
  // it.
  for (int k = 1; k <= kUserDefinedSlots; ++k) texts.push_back("User Def #" + std::to_string(k));
  return texts;
}

}  // namespace shipdata
