/*
 * Holds the releases, patch sites and ship entry fields as constant tables and turns them into
 * offsets and bytes for the fixture. The tables are parallel: position k in kReleases, in each
 * site row's offsets and in kReleaseBytes means the same release, so they must be changed
 * together. sites() expands the hexadecimal texts once for all releases and finds a release's list
 * by its row's place in kReleases. The field table serves both to write a record and to work out
 * which entry bytes are not covered.
 */
#include "support/ship_format.h"

#include <algorithm>
#include <sstream>
#include <stdexcept>

namespace testsupport::format {
namespace {

using shipdata::Setting;

// "V1.1" is also the start of "V1.1a"; the different offsets, 170998 and 171014, keep the two
// releases apart.
constexpr Release kReleases[] = {
    {"1.0", "V1.0 (Original)", "V1.0", 170166, 177633, 17, 22},
    {"1.1", "V1.1 (Imp Pursuit)", "V1.1", 170998, 178465, 17, 22},
    {"1.1a", "V1.1a (Imp Pursuit w/fix)", "V1.1a", 171014, 178481, 17, 22},
    {"1.2", "V1.2 (B-Wing)", "V1.2", 173574, 181077, 18, 23},
};

// Site offsets by release (1.0, 1.1, 1.1a, 1.2) and contents as hexadecimal bytes. "90*N" is N
// no-operation bytes, "a b" the release's address pair, "timer" the release's running timer.
struct SiteRow {
  std::string_view name;
  Setting setting;
  // Must equal the number of bytes that on and off each expand to, since the fixture checks bounds
  // by length but copies the expanded bytes. "90*5" and "80 A8 12 01 04" both give 5.
  size_t length;
  std::array<uint32_t, 4> offsets;
  std::string_view on;
  std::string_view off;
};

constexpr SiteRow kSites[] = {
    {"Unlimited lasers",
     Setting::UnlimitedLasers,
     5,
     {75334, 76006, 76024, 77636},
     "90*5",
     "80 A8 12 01 04"},
    {"Unlimited projectiles",
     Setting::UnlimitedProjectiles,
     4,
     {76208, 76880, 76898, 78510},
     "90*4",
     "FE 8F 13 01"},
    {"Mission timer", Setting::MissionTimer, 4, {10549, 10533, 10533, 10723}, "timer", "90*4"},
    {"Laser rapid fire",
     Setting::LaserRapidFire,
     19,
     {74819, 75491, 75509, 77121},
     "90*19",
     "74 08 2B 16 a b 79 02 2B D2 39 16 a b 7F 03 E9 F8 00"},
    {"Projectile rapid fire",
     Setting::ProjectileRapidFire,
     16,
     {74946, 75618, 75636, 77248},
     "90*16",
     "74 08 2B 16 a b 79 02 2B D2 39 16 a b 7E 7C"},
    {"InstaLok part 1", Setting::InstaLok, 2, {73716, 74388, 74407, 76019}, "00 00", "9C 04"},
    {"InstaLok part 2", Setting::InstaLok, 1, {73775, 74447, 74465, 76077}, "02", "00"},
    {"InstaLok part 3", Setting::InstaLok, 1, {73782, 74454, 74472, 76084}, "02", "00"},
    {"InstaLok part 4",
     Setting::InstaLok,
     5,
     {75928, 76600, 76618, 78230},
     "90*5",
     "F6 C2 80 74 19"},
    {"InstaLok part 5", Setting::InstaLok, 2, {76244, 76916, 76934, 78546}, "90*2", "76 08"},
};

struct ReleaseBytes {
  std::string_view address;  // "a b"
  std::string_view timer;    // the running timer's four bytes
};
// Looked up by position, so 1.1 and 1.1a each need a row although the two are equal.
constexpr ReleaseBytes kReleaseBytes[] = {
    {"5E C4", "FE 0E 87 C3"},
    {"8E C5", "FE 0E B7 C4"},
    {"8E C5", "FE 0E B7 C4"},
    {"9E C6", "FE 0E C7 C5"},
};

// Expands one site text for one release, token by token. Numbers go through std::stoul, which
// throws on a token that does not start with a digit of its base.
std::vector<uint8_t> hexBytes(std::string_view text, const ReleaseBytes& r) {
  std::vector<uint8_t> out;
  std::istringstream in{std::string(text)};
  std::string token;
  std::vector<std::string_view> address;
  // Steps over two digits and a blank: "5E C4" gives "5E" at 0 and "C4" at 3.
  for (size_t at = 0; at < r.address.size(); at += 3) address.push_back(r.address.substr(at, 2));
  while (in >> token) {
    // Lower-case a and b alone are always the address bytes, so a byte of that value has to be
    // written with two digits.
    if (token == "a" || token == "b") {
      token = std::string(address[token == "a" ? 0 : 1]);
    } else if (token == "timer") {
      // The timer text holds plain bytes only, so this recursion ends after one level.
      auto timer = hexBytes(r.timer, r);
      out.insert(out.end(), timer.begin(), timer.end());
      continue;
    }
    // The value is hexadecimal but the count is decimal: "90*19" gives nineteen bytes of 0x90.
    if (auto star = token.find('*'); star != std::string::npos) {
      out.insert(out.end(), std::stoul(token.substr(star + 1)),
                 static_cast<uint8_t>(std::stoul(token.substr(0, star), nullptr, 16)));
    } else {
      out.push_back(static_cast<uint8_t>(std::stoul(token, nullptr, 16)));
    }
  }
  return out;
}

// Low byte first: 1200 is 0x04B0 and gives B0 04, while -250 gives 06 FF.
std::vector<uint8_t> le16(int16_t v) {
  auto u = static_cast<uint16_t>(v);
  return {static_cast<uint8_t>(u & 0xFF), static_cast<uint8_t>(u >> 8)};
}

// Meant for arrays of one-byte elements; wider ones would lose their high bits in the cast.
template <typename A>
std::vector<uint8_t> raw(const A& a) {
  std::vector<uint8_t> out;
  for (auto c : a) out.push_back(static_cast<uint8_t>(c));
  return out;
}

using Rec = shipdata::ShipRecord;
// Offsets count from the start of the entry. Each width must match what its converter returns, or
// putShipEntry throws.
const EntryField kEntryFields[] = {
    {"shortName", 0, 3, [](const Rec& s) { return raw(s.shortName); }},
    {"longName", 10, 24, [](const Rec& s) { return raw(s.longName); }},
    {"enginePower", 38, 2, [](const Rec& s) { return le16(s.enginePower); }},
    {"forwardShield", 40, 2, [](const Rec& s) { return le16(s.forwardShield); }},
    {"rearShield", 42, 2, [](const Rec& s) { return le16(s.rearShield); }},
    {"hull", 46, 2, [](const Rec& s) { return le16(s.hull); }},
    {"speed", 50, 2, [](const Rec& s) { return le16(s.speed); }},
    {"acceleration", 52, 1, [](const Rec& s) { return std::vector<uint8_t>{s.acceleration}; }},
    {"roll", 61, 1, [](const Rec& s) { return std::vector<uint8_t>{s.roll}; }},
    {"pitch", 63, 1, [](const Rec& s) { return std::vector<uint8_t>{s.pitch}; }},
    {"cockpitFile", 68, 5, [](const Rec& s) { return raw(s.cockpitFile); }},
    {"energyWeaponType", 77, 4, [](const Rec& s) { return raw(s.energyWeaponType); }},
    {"energyWeaponStartRack", 81, 4, [](const Rec& s) { return raw(s.energyWeaponStartRack); }},
    {"energyWeaponEndRack", 85, 4, [](const Rec& s) { return raw(s.energyWeaponEndRack); }},
    {"fireModes", 89, 1, [](const Rec& s) { return std::vector<uint8_t>{s.fireModes}; }},
    {"reserved", 90, 1, [](const Rec& s) { return std::vector<uint8_t>{s.reserved}; }},
    {"projectileWeaponType", 97, 2, [](const Rec& s) { return raw(s.projectileWeaponType); }},
    {"projectileWeaponStartRack", 99, 2,
     [](const Rec& s) { return raw(s.projectileWeaponStartRack); }},
    {"projectileWeaponEndRack", 101, 2,
     [](const Rec& s) { return raw(s.projectileWeaponEndRack); }},
};

}  // namespace

std::span<const Release> releases() {
  return kReleases;
}

// The code must match in full, so "1.1" does not find "1.1a". The result refers to the table row
// itself, as sites() requires.
const Release& release(std::string_view code) {
  for (const Release& r : kReleases)
    if (r.code == code) return r;
  throw std::invalid_argument("no release " + std::string(code));
}

// Only the code is taken from the production row; offsets and signature come from the table here.
const Release& release(const shipdata::ReleaseInfo& production) {
  return release(production.releaseCode);
}

const std::vector<Site>& sites(const Release& r) {
  // Built on the first call and kept until the program ends, so returned references stay valid.
  static const std::array<std::vector<Site>, 4> all = [] {
    std::array<std::vector<Site>, 4> out;
    for (size_t k = 0; k < out.size(); ++k)
      for (const SiteRow& row : kSites)
        out[k].push_back({row.name, row.setting, row.length, row.offsets[k],
                          hexBytes(row.on, kReleaseBytes[k]), hexBytes(row.off, kReleaseBytes[k])});
    return out;
  }();
  // The index is the distance from the table's start, 3 for release 1.2, so r must be a row of
  // kReleases and not a copy.
  return all.at(static_cast<size_t>(&r - kReleases));
}

bool settingOn(const shipdata::GlobalSettings& s, Setting setting) {
  switch (setting) {
    case Setting::UnlimitedLasers:
      return s.unlimitedLasers;
    case Setting::UnlimitedProjectiles:
      return s.unlimitedProjectiles;
    case Setting::MissionTimer:
      // Negated because the flag means stopped while the on bytes are the running timer:
      // timerStopped = true selects the off bytes, 90 90 90 90.
      return !s.timerStopped;
    case Setting::LaserRapidFire:
      return s.laserRapidFire;
    case Setting::ProjectileRapidFire:
      return s.projectileRapidFire;
    case Setting::InstaLok:
      return s.instaLok;
  }
  return false;
}

std::span<const EntryField> entryFields() {
  return kEntryFields;
}

const EntryField& entryField(std::string_view name) {
  for (const EntryField& f : kEntryFields)
    if (f.name == name) return f;
  throw std::invalid_argument("no field " + std::string(name));
}

std::vector<std::pair<uint32_t, uint32_t>> listedRanges() {
  std::vector<std::pair<uint32_t, uint32_t>> out;
  for (const EntryField& f : kEntryFields) out.emplace_back(f.offset, f.width);
  // Twelve racks of 8 bytes cover 106 up to but not including 202.
  for (uint32_t j = 0; j < 12; ++j) out.emplace_back(kRacksOffset + kRackSize * j, kRackSize);
  return out;
}

// Marks every listed byte, then gathers the unmarked ones into ranges. at() throws if a field or
// rack reaches past the entry.
std::vector<std::pair<uint32_t, uint32_t>> unlistedRanges() {
  std::vector<bool> listed(kEntrySize, false);
  for (auto [offset, width] : listedRanges())
    for (uint32_t k = 0; k < width; ++k) listed.at(offset + k) = true;
  std::vector<std::pair<uint32_t, uint32_t>> out;
  for (uint32_t k = 0; k < kEntrySize; ++k) {
    if (listed[k]) continue;
    // The end is exclusive, so an end equal to k means the byte adjoins the last range. Bytes 3 to
    // 9 grow into [3, 10), and byte 34, after the long name, opens the next range.
    if (!out.empty() && out.back().second == k)
      out.back().second = k + 1;
    else
      out.emplace_back(k, k + 1);
  }
  return out;
}

}  // namespace testsupport::format
