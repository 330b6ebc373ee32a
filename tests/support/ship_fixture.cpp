/*
 * Builds whole ship data files in memory from the test's format tables, and supplies the sample
 * records, temporary directories and file helpers that go with them. makeShipFile fills a buffer
 * from a seeded generator, then lays entries, racks, patch sites and last the signature over it,
 * skipping whatever does not fit. The put functions declared in the header work on an existing
 * image instead and write through at(), so an image that is too short makes them throw
 * std::out_of_range, possibly after some bytes have changed.
 */
#include "support/ship_fixture.h"

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>

#include "support/ship_format.h"

namespace testsupport {
namespace {

using shipdata::ReleaseInfo;
using shipdata::Setting;
namespace fmt = testsupport::format;

// Takes the furthest end among signature block, ship table and patch sites, then adds the tail.
// For release 1.0 the table ends last, at 177633 + 22 * 224 = 182561, so the file gets 183073
// bytes.
uint64_t defaultLength(const fmt::Release& r) {
  uint64_t need = std::max<uint64_t>(r.signatureOffset - fmt::kSignatureLead + fmt::kSignatureBlock,
                                     r.tableEnd());
  for (const fmt::Site& s : fmt::sites(r)) need = std::max<uint64_t>(need, s.offset + s.length);
  return need + 512;
}

// Low byte first, negative values in two's complement: -51 is 0xFFCD and is stored as CD FF.
void put16(std::vector<uint8_t>& f, size_t at, int16_t v) {
  auto u = static_cast<uint16_t>(v);
  f.at(at) = static_cast<uint8_t>(u & 0xFF);
  f.at(at + 1) = static_cast<uint8_t>(u >> 8);
}

template <typename A>
void putArray(std::vector<uint8_t>& f, size_t at, const A& a) {
  for (size_t i = 0; i < a.size(); ++i) f.at(at + i) = static_cast<uint8_t>(a[i]);
}

// Text that would run past the end counts as no match, so short files can be probed at every
// release's offset.
bool matchesAt(const std::vector<uint8_t>& f, size_t at, std::string_view text) {
  if (at + text.size() > f.size()) return false;
  return std::equal(text.begin(), text.end(), f.begin() + static_cast<ptrdiff_t>(at),
                    [](char a, uint8_t b) { return static_cast<uint8_t>(a) == b; });
}

// Needs both limits: the table end keeps surplus ships out of the bytes after the table, and the
// file size covers a short options.length. An index equal to shipCount already fails the first.
bool fitsEntry(const std::vector<uint8_t>& f, const fmt::Release& r, size_t index) {
  const uint64_t end = r.entry(static_cast<int>(index)) + fmt::kEntrySize;
  return end <= r.tableEnd() && end <= f.size();
}

}  // namespace

// Writes only the listed fields, so the entry's other bytes, racks included, keep what they held.
void putShipEntry(std::vector<uint8_t>& f, const ReleaseInfo& release, int index,
                  const shipdata::ShipRecord& s) {
  const uint64_t e = fmt::release(release).entry(index);
  for (const fmt::EntryField& field : fmt::entryFields()) {
    std::vector<uint8_t> bytes = field.bytes(s);
    // Checked before the copy, because a converter yielding too many bytes would run into the
    // neighbouring field.
    if (bytes.size() != field.width) throw std::logic_error("field width");
    putArray(f, e + field.offset, bytes);
  }
}

void putRacks(std::vector<uint8_t>& f, const ReleaseInfo& release, int index,
              const std::array<shipdata::RackPosition, shipdata::kRacksPerShip>& racks) {
  const uint64_t e = fmt::release(release).entry(index);
  for (size_t j = 0; j < racks.size(); ++j) {
    // Rack 2, for example, starts 106 + 8 * 2 = 122 bytes into the entry, with x at 122, y at 124,
    // z at 126 and projectiles at 128.
    const uint64_t at = e + fmt::kRacksOffset + fmt::kRackSize * j;
    put16(f, at + fmt::kRackX, racks[j].x);
    put16(f, at + fmt::kRackY, racks[j].y);
    put16(f, at + fmt::kRackZ, racks[j].z);
    put16(f, at + fmt::kRackProjectiles, racks[j].projectiles);
  }
}

// Rewrites every site of the release, with off bytes as well as on bytes, so the result does not
// depend on the image's earlier settings.
void putSettings(std::vector<uint8_t>& f, const ReleaseInfo& release,
                 const shipdata::GlobalSettings& settings) {
  for (const fmt::Site& s : fmt::sites(fmt::release(release)))
    putArray(f, s.offset, fmt::settingOn(settings, s.setting) ? s.onBytes : s.offBytes);
}

void putNeitherSite(std::vector<uint8_t>& f, const ReleaseInfo& release, Setting setting) {
  for (const fmt::Site& s : fmt::sites(fmt::release(release))) {
    if (s.setting != setting) continue;
    // 0x5A is none of the first bytes that any rule looks at (80, FE, 90) nor any on/off byte.
    for (size_t i = 0; i < s.length; ++i) f.at(s.offset + i) = 0x5A;
  }
}

std::vector<uint8_t> makeShipFile(const ReleaseInfo& production, uint32_t seed,
                                  const FixtureOptions& options) {
  const fmt::Release& release = fmt::release(production);
  uint64_t length = options.length ? options.length : defaultLength(release);
  std::vector<uint8_t> f(length);
  std::mt19937 rng(seed);
  // The standard fixes the output sequence of mt19937 but not that of the distributions, so taking
  // the top byte directly gives the same file with every library.
  for (auto& b : f) b = static_cast<uint8_t>(rng() >> 24);

  // No release may match by accident, so that only the chosen signature decides.
  for (const fmt::Release& r : fmt::releases())
    if (matchesAt(f, r.signatureOffset, r.signature)) f[r.signatureOffset] = 'X';

  // Ships past the table or the file end are dropped without an error.
  for (size_t i = 0; i < options.ships.size(); ++i)
    if (fitsEntry(f, release, i))
      putShipEntry(f, production, static_cast<int>(i), options.ships[i]);
  for (size_t i = 0; i < options.racks.size(); ++i)
    if (fitsEntry(f, release, i)) putRacks(f, production, static_cast<int>(i), options.racks[i]);

  for (const fmt::Site& s : fmt::sites(release)) {
    // A site that only partly fits is left wholly random rather than cut.
    if (s.offset + s.length > f.size()) continue;
    bool neither = std::find(options.neitherSites.begin(), options.neitherSites.end(), s.setting) !=
                   options.neitherSites.end();
    if (neither)
      for (size_t i = 0; i < s.length; ++i) f[s.offset + i] = 0x5A;
    else
      putArray(f, s.offset, fmt::settingOn(options.settings, s.setting) ? s.onBytes : s.offBytes);
  }

  // The loop over all releases may have put an X at this release's own offset too, so the
  // signature has to be written after it. The other offsets stay broken, because sites, tables and
  // this signature do not reach them.
  if (options.withSignature && release.signatureOffset + release.signature.size() <= f.size())
    putArray(f, release.signatureOffset, release.signature);
  return f;
}

shipdata::ShipRecord savedShip0(uint32_t seed, char longNameFill) {
  shipdata::ShipRecord s = sampleShip(0, seed);
  s.shortName = field<3>("VK");
  // The text takes 12 of the 24 characters, so longNameFill fills the other 12; the short name and
  // cockpit file are padded with blanks.
  s.longName = field<24>("Varkel Mk II", longNameFill);
  s.enginePower = 1200;
  s.forwardShield = -250;
  s.rearShield = 1500;
  s.hull = 700;
  s.speed = 90;
  s.acceleration = 12;
  s.roll = 34;
  s.pitch = 56;
  s.cockpitFile = field<5>("CPVK");
  return s;
}

// Derives fields from the ship number k, counted from one, and partly from v, which lies between 1
// and 97. Ship 0 with seed 1 has k = 1 and v = 2, so its engine power is 1000 + 37 + 2 = 1039.
shipdata::ShipRecord sampleShip(int index, uint32_t seed) {
  shipdata::ShipRecord s;
  const int k = index + 1;
  const int v = static_cast<int>(seed % 97) + 1;
  // At most two digits, so that "S" plus the tag fits three characters and "CP" plus the tag fits
  // five without being cut.
  std::string tag = std::to_string(k % 100);
  s.shortName = field<3>("S" + tag);
  s.longName = field<24>("Long Ship " + tag + "/" + std::to_string(v));
  s.enginePower = static_cast<int16_t>(1000 + 37 * k + v);
  s.forwardShield = static_cast<int16_t>(-(200 + 11 * k + v));  // negative: sign handling
  s.rearShield = static_cast<int16_t>(0x7F00 + k);              // high byte set
  s.hull = static_cast<int16_t>(300 + 13 * k + v);
  s.speed = static_cast<int16_t>(-32768 + k * 5 + v);
  // Values above 127 show up a byte read as signed. With 23 ships this reaches 223, still short of
  // wrapping.
  s.acceleration = static_cast<uint8_t>(200 + k);
  s.roll = static_cast<uint8_t>(10 + k + v);
  s.pitch = static_cast<uint8_t>(250 - k);
  s.cockpitFile = field<5>("CP" + tag);
  for (int w = 0; w < 4; ++w) {
    s.energyWeaponType[w] = static_cast<uint8_t>(18 + 2 * w);
    s.energyWeaponStartRack[w] = static_cast<uint8_t>(k + w);
    s.energyWeaponEndRack[w] = static_cast<uint8_t>(k + w + 1);
  }
  s.fireModes = 4;
  s.reserved = static_cast<uint8_t>(0xA0 + k);
  for (int w = 0; w < 2; ++w) {
    s.projectileWeaponType[w] = static_cast<uint8_t>(24 + w);
    s.projectileWeaponStartRack[w] = static_cast<uint8_t>(8 + w + k);
    s.projectileWeaponEndRack[w] = static_cast<uint8_t>(9 + w + k);
  }
  return s;
}

// Only x varies with the seed. Going up by 256 per rack, z keeps its low byte within a ship and
// changes its high byte: 1000 is 0x03E8 and 1256 is 0x04E8.
std::array<shipdata::RackPosition, shipdata::kRacksPerShip> sampleRacks(int index, uint32_t seed) {
  std::array<shipdata::RackPosition, shipdata::kRacksPerShip> racks{};
  const int v = static_cast<int>(seed % 89);
  for (int j = 0; j < shipdata::kRacksPerShip; ++j)
    racks[static_cast<size_t>(j)] = {
        static_cast<int16_t>(100 * index + j + v), static_cast<int16_t>(-(50 * index + j + 1)),
        static_cast<int16_t>(1000 + 256 * j + index), static_cast<int16_t>(j * 3 + index)};
  return racks;
}

shipdata::ShipTable sampleShips(const ReleaseInfo& release, uint32_t seed) {
  shipdata::ShipTable t;
  for (int i = 0; i < release.shipCount; ++i) t.push_back(sampleShip(i, seed));
  return t;
}

shipdata::RackTable sampleRackTable(const ReleaseInfo& release, uint32_t seed) {
  shipdata::RackTable t;
  for (int i = 0; i < release.shipCount; ++i) t.push_back(sampleRacks(i, seed));
  return t;
}

TempDir::TempDir() {
  // Must be a writable array, because mkdtemp replaces the X characters in place.
  char tmpl[] = "/tmp/varkel-test-XXXXXX";
  if (!::mkdtemp(tmpl)) throw std::runtime_error("cannot create a temporary directory");
  path_ = tmpl;
}

TempDir::~TempDir() {
  std::error_code ec;
  // The error_code overload reports failure without throwing a filesystem error out of the
  // destructor; the result is ignored.
  std::filesystem::remove_all(path_, ec);
}

std::string TempDir::file(const std::string& name) const {
  return path_ + "/" + name;
}

std::string TempDir::write(const std::string& name, const std::vector<uint8_t>& bytes) const {
  std::string p = file(name);
  writeFile(p, bytes);
  return p;
}

std::vector<uint8_t> readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  // Stream buffer iterators deliver every byte, whitespace included, which formatted extraction
  // would skip.
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

}  // namespace testsupport
