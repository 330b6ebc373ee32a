// The ship tables of an open ship data file and the program-wide state shared by every window.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/file_identity.h"
#include "platform/held_folder.h"
#include "shipdata/releases.h"

namespace shipdata {

// One ship's statistics and weapon fit, as raw file fields. Text fields are fixed-width byte
// arrays (not terminated; blanks or NUL fill belong to the record).
struct ShipRecord {
  std::array<char, 3> shortName{};
  std::array<char, 24> longName{};
  int16_t enginePower = 0;
  int16_t forwardShield = 0;
  int16_t rearShield = 0;
  int16_t hull = 0;
  int16_t speed = 0;
  uint8_t acceleration = 0;
  uint8_t roll = 0;
  uint8_t pitch = 0;
  std::array<char, 5> cockpitFile{};
  std::array<uint8_t, 4> energyWeaponType{};
  std::array<uint8_t, 4> energyWeaponStartRack{};
  std::array<uint8_t, 4> energyWeaponEndRack{};
  uint8_t fireModes = 0;
  uint8_t reserved = 0;
  std::array<uint8_t, 2> projectileWeaponType{};
  std::array<uint8_t, 2> projectileWeaponStartRack{};
  std::array<uint8_t, 2> projectileWeaponEndRack{};

  bool operator==(const ShipRecord&) const = default;
};

// One weapon rack: position and projectile count.
struct RackPosition {
  int16_t x = 0;
  int16_t y = 0;
  int16_t z = 0;
  int16_t projectiles = 0;

  bool operator==(const RackPosition&) const = default;
};

constexpr int kRacksPerShip = 12;

using ShipTable = std::vector<ShipRecord>;
using ShipRacks = std::array<RackPosition, kRacksPerShip>;
using RackTable = std::vector<ShipRacks>;

// The tables and settings read from one file; what the reader produces and the writer stores.
struct ShipFileData {
  const ReleaseInfo* release = nullptr;
  ShipTable ships;
  RackTable racks;
  GlobalSettings settings;
  // What the reader found at each patch site of the release, in site order (empty when the
  // data was not read from a file). Settings are recognised from part of these bytes only.
  std::vector<std::vector<uint8_t>> siteBytes;
  // The file the reader read, as it was then.
  platform::FileIdentity identity;

  // Whether the tables and settings are the same (what was found on disk aside).
  bool sameTables(const ShipFileData& other) const {
    return release == other.release && ships == other.ships && racks == other.racks &&
           settings == other.settings;
  }
};

// The program-wide state: owned by the application for the whole run, passed by reference
// to every window. Only the reader replaces the tables; only the writer stores them.
struct ProgramState {
  ShipTable shipTable;
  RackTable rackTable;
  const ReleaseInfo* release = nullptr;  // its ship count, code and table offset among the rest
  int currentShip = 0;
  std::string currentFileName;  // as the user gave it (upper case), for display
  std::string currentFilePath;  // absolute path of the file that was read; saves go here
  // The file's folder, held where currentFilePath is too long to be opened (deeper than
  // PATH_MAX): saves then enter it and name the file alone. Empty otherwise.
  std::shared_ptr<const platform::HeldFolder> fileFolder;
  GlobalSettings settings;
  // The open file as last read or saved: its tables, what its sites held and which file it
  // was. A save checks the file against it; the tables are unsaved while they differ from it.
  ShipFileData onDisk;

  bool fileOpen() const { return release != nullptr; }
  // The open file's number of ships; 0 while none is open.
  int shipCount() const { return release ? release->shipCount : 0; }
  ShipRecord& ship(int i) { return shipTable.at(static_cast<size_t>(i)); }
  const ShipRecord& ship(int i) const { return shipTable.at(static_cast<size_t>(i)); }
  RackPosition& rack(int i, int j) {
    return rackTable.at(static_cast<size_t>(i)).at(static_cast<size_t>(j));
  }
  const RackPosition& rack(int i, int j) const {
    return rackTable.at(static_cast<size_t>(i)).at(static_cast<size_t>(j));
  }
  // Replaces tables, release and settings with what the reader produced; no folder is held.
  void adopt(ShipFileData data, std::string fileName, std::string filePath);
  // The tables and settings as they are now, to be written.
  ShipFileData tables() const;
};

// Fixed texts of the ship list: the seventeen standard ships, "B-Wing" and the user slots.
const std::vector<std::string>& standardShipNames();                 // 17 entries, indices 0-16
std::vector<std::string> shipListTexts(const ReleaseInfo& release);  // shipCount entries

}  // namespace shipdata
