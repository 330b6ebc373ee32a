#include "shipdata/ship_file.h"

#include <algorithm>
#include <cstring>

namespace shipdata {
namespace {

using platform::BinaryFile;
using platform::IoResult;

constexpr uint32_t kSignatureLead = 7;  // the block starts this many bytes before the signature
constexpr uint32_t kSignatureBlock = 13;

// The byte ranges of an entry that hold listed fields; everything else is never touched.
struct Range {
  uint32_t offset, length;
};
constexpr Range kEntryFields[] = {{0, 3},  {10, 24}, {38, 6},  {46, 2}, {50, 3},  {61, 1},
                                  {63, 1}, {68, 5},  {77, 14}, {97, 6}, {106, 96}};
constexpr uint32_t kRacksOffset = 106;

int16_t getI16(std::span<const uint8_t> e, size_t at) {
  return static_cast<int16_t>(static_cast<uint16_t>(e[at] | (e[at + 1] << 8)));
}

void putI16(std::span<uint8_t> e, size_t at, int16_t v) {
  auto u = static_cast<uint16_t>(v);
  e[at] = static_cast<uint8_t>(u & 0xFF);
  e[at + 1] = static_cast<uint8_t>(u >> 8);
}

template <size_t N>
void getBytes(std::span<const uint8_t> e, size_t at, std::array<char, N>& out) {
  std::memcpy(out.data(), e.data() + at, N);
}
template <size_t N>
void getBytes(std::span<const uint8_t> e, size_t at, std::array<uint8_t, N>& out) {
  std::memcpy(out.data(), e.data() + at, N);
}
template <size_t N>
void putBytes(std::span<uint8_t> e, size_t at, const std::array<char, N>& in) {
  std::memcpy(e.data() + at, in.data(), N);
}
template <size_t N>
void putBytes(std::span<uint8_t> e, size_t at, const std::array<uint8_t, N>& in) {
  std::memcpy(e.data() + at, in.data(), N);
}

// Recognition with read errors reported; a file too short for a block does not match it.
const ReleaseInfo* recognise(const BinaryFile& file, IoResult* error) {
  uint64_t size = file.size();
  for (const ReleaseInfo& r : releases()) {
    uint64_t start = r.signatureOffset - kSignatureLead;
    if (size < start + kSignatureBlock) continue;
    std::array<uint8_t, kSignatureBlock> block{};
    IoResult res = file.read(start, block);
    if (!res) {
      if (error) *error = res;
      return nullptr;
    }
    if (std::equal(r.signature.begin(), r.signature.end(), block.begin() + kSignatureLead,
                   [](char a, uint8_t b) { return static_cast<uint8_t>(a) == b; }))
      return &r;
  }
  return nullptr;
}

std::string releaseName(const ReleaseInfo& r) {
  return std::string(r.label);
}

}  // namespace

const ReleaseInfo* recogniseRelease(const BinaryFile& file) {
  return recognise(file, nullptr);
}

uint64_t requiredLength(const ReleaseInfo& release) {
  uint64_t need = static_cast<uint64_t>(release.signatureOffset) - kSignatureLead + kSignatureBlock;
  need = std::max<uint64_t>(need, release.shipTableEnd());
  for (const PatchSite& s : patchSites(release))
    need = std::max<uint64_t>(need, static_cast<uint64_t>(s.offset) + s.offBytes.size());
  return need;
}

void decodeShipEntry(std::span<const uint8_t> e, ShipRecord& ship,
                     std::array<RackPosition, kRacksPerShip>& racks) {
  getBytes(e, 0, ship.shortName);
  getBytes(e, 10, ship.longName);
  ship.enginePower = getI16(e, 38);
  ship.forwardShield = getI16(e, 40);
  ship.rearShield = getI16(e, 42);
  ship.hull = getI16(e, 46);
  ship.speed = getI16(e, 50);
  ship.acceleration = e[52];
  ship.roll = e[61];
  ship.pitch = e[63];
  getBytes(e, 68, ship.cockpitFile);
  getBytes(e, 77, ship.energyWeaponType);
  getBytes(e, 81, ship.energyWeaponStartRack);
  getBytes(e, 85, ship.energyWeaponEndRack);
  ship.fireModes = e[89];
  ship.reserved = e[90];
  getBytes(e, 97, ship.projectileWeaponType);
  getBytes(e, 99, ship.projectileWeaponStartRack);
  getBytes(e, 101, ship.projectileWeaponEndRack);
  for (size_t j = 0; j < racks.size(); ++j) {
    size_t at = kRacksOffset + 8 * j;
    racks[j] = {getI16(e, at), getI16(e, at + 2), getI16(e, at + 4), getI16(e, at + 6)};
  }
}

void encodeShipEntry(const ShipRecord& ship, const std::array<RackPosition, kRacksPerShip>& racks,
                     std::span<uint8_t> e) {
  putBytes(e, 0, ship.shortName);
  putBytes(e, 10, ship.longName);
  putI16(e, 38, ship.enginePower);
  putI16(e, 40, ship.forwardShield);
  putI16(e, 42, ship.rearShield);
  putI16(e, 46, ship.hull);
  putI16(e, 50, ship.speed);
  e[52] = ship.acceleration;
  e[61] = ship.roll;
  e[63] = ship.pitch;
  putBytes(e, 68, ship.cockpitFile);
  putBytes(e, 77, ship.energyWeaponType);
  putBytes(e, 81, ship.energyWeaponStartRack);
  putBytes(e, 85, ship.energyWeaponEndRack);
  e[89] = ship.fireModes;
  e[90] = ship.reserved;
  putBytes(e, 97, ship.projectileWeaponType);
  putBytes(e, 99, ship.projectileWeaponStartRack);
  putBytes(e, 101, ship.projectileWeaponEndRack);
  for (size_t j = 0; j < racks.size(); ++j) {
    size_t at = kRacksOffset + 8 * j;
    putI16(e, at, racks[j].x);
    putI16(e, at + 2, racks[j].y);
    putI16(e, at + 4, racks[j].z);
    putI16(e, at + 6, racks[j].projectiles);
  }
}

GlobalSettings recogniseSettings(const ReleaseInfo& release, const BinaryFile& file,
                                 IoResult* result) {
  GlobalSettings s;
  const auto& sites = patchSites(release);
  std::array<uint8_t, 10> first{};
  for (size_t k = 0; k < sites.size() && k < first.size(); ++k) {
    IoResult r = file.read(sites[k].offset, std::span<uint8_t>(&first[k], 1));
    if (!r) {
      if (result) *result = r;
      return s;
    }
  }
  if (result) result->error.clear();
  s.unlimitedLasers = first[0] != 0x80;
  s.unlimitedProjectiles = first[1] != 0xFE;
  s.timerStopped = first[2] == 0x90;
  s.laserRapidFire = first[3] == 0x90;
  s.projectileRapidFire = first[4] == 0x90;
  s.instaLok = first[8] == 0x90;  // InstaLok part 4 decides
  return s;
}

ReadResult readShipFile(const std::string& path) {
  ReadResult out;
  IoResult io;
  auto file = BinaryFile::open(path, BinaryFile::Mode::Read, &io);
  if (!file) {
    out.status = ReadResult::Status::IoError;
    out.error = io.error;
    return out;
  }
  const ReleaseInfo* release = recognise(*file, &io);
  if (!io.ok()) {
    out.status = ReadResult::Status::IoError;
    out.error = io.error;
    return out;
  }
  if (!release) {
    out.status = ReadResult::Status::Invalid;
    return out;
  }
  if (file->size() < requiredLength(*release)) {
    out.status = ReadResult::Status::TooShort;
    out.error = "The file is too short for " + releaseName(*release) + ".";
    return out;
  }

  const auto count = static_cast<size_t>(release->shipCount);
  std::vector<uint8_t> table(count * kShipEntrySize);
  if (IoResult r = file->read(release->shipTableOffset, table); !r) {
    out.error = r.error;
    return out;
  }
  ShipFileData data;
  data.release = release;
  data.ships.assign(count, ShipRecord{});
  data.racks.assign(count, {});
  for (size_t i = 0; i < count; ++i)
    decodeShipEntry(std::span<const uint8_t>(table).subspan(i * kShipEntrySize, kShipEntrySize),
                    data.ships[i], data.racks[i]);

  // The sites are read in full, though only their first bytes decide the settings.
  for (const PatchSite& site : patchSites(*release)) {
    std::vector<uint8_t> bytes(site.offBytes.size());
    if (IoResult r = file->read(site.offset, bytes); !r) {
      out.error = r.error;
      return out;
    }
  }
  data.settings = recogniseSettings(*release, *file, &io);
  if (!io.ok()) {
    out.error = io.error;
    return out;
  }
  if (IoResult r = file->close(); !r) {
    out.error = r.error;
    return out;
  }
  out.status = ReadResult::Status::Ok;
  out.data = std::move(data);
  return out;
}

IoResult writeShipFile(const std::string& path, const ShipFileData& data) {
  if (!data.release) return {"No ship data file is open."};
  const ReleaseInfo& release = *data.release;
  const auto count = static_cast<size_t>(release.shipCount);
  if (data.ships.size() != count || data.racks.size() != count)
    return {"The ship tables do not fit " + releaseName(release) + "."};

  IoResult io;
  auto file = BinaryFile::open(path, BinaryFile::Mode::ReadWrite, &io);
  if (!file) return io;

  // The file may have been replaced or cut since it was read: check before touching a byte.
  const ReleaseInfo* now = recognise(*file, &io);
  if (!io.ok()) return io;
  if (!now || now->releaseCode != release.releaseCode)
    return {"The file is no longer a " + releaseName(release) + " file. Nothing was saved."};
  if (file->size() < requiredLength(release))
    return {"The file is too short for " + releaseName(release) + ". Nothing was saved."};

  std::array<uint8_t, kShipEntrySize> entry{};
  for (size_t i = 0; i < count; ++i) {
    encodeShipEntry(data.ships[i], data.racks[i], entry);
    uint64_t base = release.shipTableOffset + kShipEntrySize * i;
    for (const Range& f : kEntryFields) {
      IoResult r =
          file->write(base + f.offset, std::span<const uint8_t>(entry).subspan(f.offset, f.length));
      if (!r) return r;
    }
  }

  const GlobalSettings& s = data.settings;
  for (const PatchSite& site : patchSites(release)) {
    bool on = false;
    switch (site.setting) {
      case Setting::UnlimitedLasers:
        on = s.unlimitedLasers;
        break;
      case Setting::UnlimitedProjectiles:
        on = s.unlimitedProjectiles;
        break;
      case Setting::MissionTimer:
        on = !s.timerStopped;
        break;  // "on" = the timer runs
      case Setting::LaserRapidFire:
        on = s.laserRapidFire;
        break;
      case Setting::ProjectileRapidFire:
        on = s.projectileRapidFire;
        break;
      case Setting::InstaLok:
        on = s.instaLok;
        break;
    }
    if (IoResult r = file->write(site.offset, on ? site.onBytes : site.offBytes); !r) return r;
  }
  return file->close();
}

}  // namespace shipdata
