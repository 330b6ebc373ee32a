/*
 * Holds where the tables and patchable code of each known release lie, and builds from that the
 * bytes that switch the global settings on or off. The release list and the byte table are
 * parallel: patchSites finds a release's row in the first and returns the sites built from the
 * same row of the second. settingRules refers to those sites by index, so the order in buildSites
 * has to stay in step with both the offset lists and the rules.
 */
#include "shipdata/releases.h"

#include <algorithm>
#include <array>

namespace shipdata {
namespace {

// A row's position is also its index into kReleaseBytes, so rows are added or moved in both tables
// together. The ship table of 1.2 ends at 181077 + 224 * 23 = 186229.
constexpr std::array<ReleaseInfo, 4> kReleases{{
    {"V1.0 (Original)", "1.0", "V1.0", 170166, 177633, 17, 22},
    {"V1.1 (Imp Pursuit)", "1.1", "V1.1", 170998, 178465, 17, 22},
    {"V1.1a (Imp Pursuit w/fix)", "1.1a", "V1.1a", 171014, 178481, 17, 22},
    {"V1.2 (B-Wing)", "1.2", "V1.2", 173574, 181077, 18, 23},
}};

struct ReleaseBytes {
  std::array<uint32_t, 10> offsets;  // in the order of PatchSite listing
  std::array<uint8_t, 4> timerRun;   // the game's own timer instruction
  std::array<uint8_t, 2> address;    // operand of both rapid-fire sites
};

constexpr std::array<ReleaseBytes, 4> kReleaseBytes{{
    {{75334, 76208, 10549, 74819, 74946, 73716, 73775, 73782, 75928, 76244},
     {0xFE, 0x0E, 0x87, 0xC3},
     {0x5E, 0xC4}},
    {{76006, 76880, 10533, 75491, 75618, 74388, 74447, 74454, 76600, 76916},
     {0xFE, 0x0E, 0xB7, 0xC4},
     {0x8E, 0xC5}},
    {{76024, 76898, 10533, 75509, 75636, 74407, 74465, 74472, 76618, 76934},
     {0xFE, 0x0E, 0xB7, 0xC4},
     {0x8E, 0xC5}},
    {{77636, 78510, 10723, 77121, 77248, 76019, 76077, 76084, 78230, 78546},
     {0xFE, 0x0E, 0xC7, 0xC5},
     {0x9E, 0xC6}},
}};

// The on and off bytes of a site have the same length, so either state fully overwrites the other
// and nothing in the file moves. For the mission timer the game's own bytes are the on state.
std::vector<PatchSite> buildSites(const ReleaseBytes& r) {
  const uint8_t a = r.address[0], b = r.address[1];
  using V = std::vector<uint8_t>;
  // The parentheses in V(5, 0x90) matter: they give five bytes of 0x90, where braces would give
  // the two bytes 5 and 0x90.
  const auto& o = r.offsets;
  return {
      {Setting::UnlimitedLasers, o[0], V(5, 0x90), {0x80, 0xA8, 0x12, 0x01, 0x04}},
      {Setting::UnlimitedProjectiles, o[1], V(4, 0x90), {0xFE, 0x8F, 0x13, 0x01}},
      {Setting::MissionTimer, o[2], V(r.timerRun.begin(), r.timerRun.end()), V(4, 0x90)},
      {Setting::LaserRapidFire,
       o[3],
       V(19, 0x90),
       {0x74, 0x08, 0x2B, 0x16, a, b, 0x79, 0x02, 0x2B, 0xD2, 0x39, 0x16, a, b, 0x7F, 0x03, 0xE9,
        0xF8, 0x00}},
      {Setting::ProjectileRapidFire,
       o[4],
       V(16, 0x90),
       {0x74, 0x08, 0x2B, 0x16, a, b, 0x79, 0x02, 0x2B, 0xD2, 0x39, 0x16, a, b, 0x7E, 0x7C}},
      {Setting::InstaLok, o[5], {0x00, 0x00}, {0x9C, 0x04}},
      {Setting::InstaLok, o[6], {0x02}, {0x00}},
      {Setting::InstaLok, o[7], {0x02}, {0x00}},
      {Setting::InstaLok, o[8], V(5, 0x90), {0xF6, 0xC2, 0x80, 0x74, 0x19}},
      {Setting::InstaLok, o[9], V(2, 0x90), {0x76, 0x08}},
  };
}

}  // namespace

std::span<const ReleaseInfo> releases() {
  return kReleases;
}

const ReleaseInfo* releaseByCode(std::string_view code) {
  for (const ReleaseInfo& r : kReleases)
    if (r.releaseCode == code) return &r;
  return nullptr;
}

// userSlotIndex counts back from shipCount and relies on this: with 17 standard ships of 22, slot
// 1 is index 22 - 5 - 1 + 1 = 17, the first after them.
static_assert(std::all_of(kReleases.begin(), kReleases.end(),
                          [](const ReleaseInfo& r) {
                            return r.shipCount == r.standardShips + kUserDefinedSlots;
                          }),
              "every release has its standard ships and the five user-defined slots");

// The sites are built on the first call and live until the program ends, so the reference may be
// kept. An unknown release code gets an empty list, into which the site indexes of settingRules
// must not be used.
const std::vector<PatchSite>& patchSites(const ReleaseInfo& release) {
  static const std::array<std::vector<PatchSite>, 4> sites{
      buildSites(kReleaseBytes[0]), buildSites(kReleaseBytes[1]), buildSites(kReleaseBytes[2]),
      buildSites(kReleaseBytes[3])};
  const auto* row = std::find(kReleases.begin(), kReleases.end(), release);
  if (row != kReleases.end()) return sites[static_cast<size_t>(row - kReleases.begin())];
  static const std::vector<PatchSite> none;
  return none;
}

// A byte that is neither state counts as on under the first three rules and as off under the last
// three: 0x00 at site 0 means unlimited lasers on, at site 3 laser rapid fire off.
std::span<const SettingRule> settingRules() {
  static constexpr SettingRule kRules[] = {
      {Setting::UnlimitedLasers, 0, 0x80, false}, {Setting::UnlimitedProjectiles, 1, 0xFE, false},
      {Setting::MissionTimer, 2, 0x90, false},  // 90: stopped, so not running
      {Setting::LaserRapidFire, 3, 0x90, true},   {Setting::ProjectileRapidFire, 4, 0x90, true},
      {Setting::InstaLok, 8, 0x90, true},  // InstaLok part 4 decides
  };
  return kRules;
}

// The mission timer is the one inverted flag; setOn inverts it as well, so on() gives back what
// setOn() was given.
bool GlobalSettings::on(Setting setting) const {
  switch (setting) {
    case Setting::UnlimitedLasers:
      return unlimitedLasers;
    case Setting::UnlimitedProjectiles:
      return unlimitedProjectiles;
    case Setting::MissionTimer:
      return !timerStopped;
    case Setting::LaserRapidFire:
      return laserRapidFire;
    case Setting::ProjectileRapidFire:
      return projectileRapidFire;
    case Setting::InstaLok:
      return instaLok;
  }
  return false;
}

void GlobalSettings::setOn(Setting setting, bool value) {
  switch (setting) {
    case Setting::UnlimitedLasers:
      unlimitedLasers = value;
      break;
    case Setting::UnlimitedProjectiles:
      unlimitedProjectiles = value;
      break;
    case Setting::MissionTimer:
      timerStopped = !value;
      break;
    case Setting::LaserRapidFire:
      laserRapidFire = value;
      break;
    case Setting::ProjectileRapidFire:
      projectileRapidFire = value;
      break;
    case Setting::InstaLok:
      instaLok = value;
      break;
  }
}

}  // namespace shipdata
