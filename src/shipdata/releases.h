// The known game releases and the patch sites of the six global settings (constant data).
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace shipdata {

constexpr uint32_t kShipEntrySize = 224;

struct ReleaseInfo {
  std::string_view label;        // "V1.0 (Original)"
  std::string_view releaseCode;  // "1.0"
  std::string_view signature;    // "V1.0"
  uint32_t signatureOffset;
  uint32_t shipTableOffset;
  int standardShips;  // 17, or 18 for release 1.2
  int shipCount;      // 22, or 23 for release 1.2
  uint32_t shipTableEnd() const {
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

// One place in the game code that a setting overwrites, with the bytes for each state.
// For the mission timer, "on" means the timer runs (timerStopped = 0).
struct PatchSite {
  Setting setting;
  uint32_t offset;
  std::vector<uint8_t> onBytes;
  std::vector<uint8_t> offBytes;
};

// The ten sites of a release in file order of the writer: unlimited lasers, unlimited
// projectiles, mission timer, laser rapid fire, projectile rapid fire, InstaLok parts 1-5.
const std::vector<PatchSite>& patchSites(const ReleaseInfo& release);

}  // namespace shipdata
