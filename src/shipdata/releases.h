// The known game releases, the patch sites of the six global settings and how a setting's
// state is told from a site (constant data).
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace shipdata {

constexpr uint32_t kShipEntrySize = 224;
constexpr int kUserDefinedSlots = 5;
constexpr int kBWingIndex = 17;  // the one standard ship that only release 1.2 has

struct ReleaseInfo {
  std::string_view label;        // "V1.0 (Original)"
  std::string_view releaseCode;  // "1.0"
  std::string_view signature;    // "V1.0"
  uint32_t signatureOffset;
  uint32_t shipTableOffset;
  int standardShips;  // 17, or 18 for release 1.2
  int shipCount;      // 22, or 23 for release 1.2

  // Releases are told apart by their code, so a copy of a row equals the row.
  constexpr bool operator==(const ReleaseInfo& other) const {
    return releaseCode == other.releaseCode;
  }
  constexpr bool hasBWing() const { return standardShips > kBWingIndex; }
  // Ship index of user-defined slot k (1-5): the five slots are the last ships.
  constexpr int userSlotIndex(int k) const { return shipCount - kUserDefinedSlots - 1 + k; }
  constexpr uint64_t shipEntryOffset(int index) const {
    return shipTableOffset + uint64_t{kShipEntrySize} * static_cast<uint32_t>(index);
  }
  constexpr uint32_t shipTableEnd() const {
    return shipTableOffset + kShipEntrySize * static_cast<uint32_t>(shipCount);
  }
};

// In recognition order: 1.0, 1.1, 1.1a, 1.2.
std::span<const ReleaseInfo> releases();
const ReleaseInfo* releaseByCode(std::string_view code);

enum class Setting {
  UnlimitedLasers,
  UnlimitedProjectiles,
  MissionTimer,
  LaserRapidFire,
  ProjectileRapidFire,
  InstaLok
};

// The on/off state of the six global settings. timerStopped = true means the timer is stopped.
struct GlobalSettings {
  bool unlimitedLasers = false;
  bool unlimitedProjectiles = false;
  bool timerStopped = false;
  bool laserRapidFire = false;
  bool projectileRapidFire = false;
  bool instaLok = false;

  // Whether the setting's sites take their "on" bytes; for the mission timer "on" means that
  // the timer runs, the opposite of timerStopped.
  bool on(Setting setting) const;
  void setOn(Setting setting, bool value);

  bool operator==(const GlobalSettings&) const = default;
};

// One place in the game code that a setting overwrites, with the bytes for each state.
// For the mission timer, "on" means the timer runs (timerStopped = 0).
struct PatchSite {
  Setting setting;
  uint32_t offset;
  std::vector<uint8_t> onBytes;
  std::vector<uint8_t> offBytes;

  // The bytes the site gets for these settings.
  const std::vector<uint8_t>& bytesFor(const GlobalSettings& settings) const {
    return settings.on(setting) ? onBytes : offBytes;
  }
};

// The ten sites of a release in file order of the writer: unlimited lasers, unlimited
// projectiles, mission timer, laser rapid fire, projectile rapid fire, InstaLok parts 1-5.
const std::vector<PatchSite>& patchSites(const ReleaseInfo& release);

// How a setting is recognised in a file: only the first byte of one of its sites is looked at;
// the setting is on when that byte equals (or, for `onWhenEqual` false, differs from) `byte`.
struct SettingRule {
  Setting setting;
  size_t site;  // index into patchSites()
  uint8_t byte;
  bool onWhenEqual;
};
std::span<const SettingRule> settingRules();

}  // namespace shipdata
