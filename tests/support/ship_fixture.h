// Synthetic ship data files for tests, and a temporary directory to put them in.
//
//   testsupport::TempDir dir;
//   const auto& rel = *shipdata::releaseByCode("1.2");
//   testsupport::FixtureOptions opt;
//   opt.settings.instaLok = true;
//   std::string path = dir.write("GAME.OVL", testsupport::makeShipFile(rel, 7, opt));
//
// The generator lays out releases, sites and fields from its own copy of the format
// (support/ship_format.h), independent of the reader and writer, so tests compare the
// production code against an independent picture of the format.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "shipdata/releases.h"
#include "shipdata/ship_tables.h"

namespace testsupport {

struct FixtureOptions {
  // Which pattern every patch site gets (timerStopped = true writes 90 90 90 90 at the timer).
  shipdata::GlobalSettings settings{};
  // Settings whose sites get a first byte that is neither the on nor the off pattern (for
  // InstaLok all five parts). Overrides `settings` for those sites.
  std::vector<shipdata::Setting> neitherSites;
  // Ship entries to put into the table (index 0 upwards); entries beyond these keep the random
  // pattern. Racks likewise; racks.size() may differ from ships.size().
  shipdata::ShipTable ships;
  shipdata::RackTable racks;
  // false: no release signature anywhere (an invalid file).
  bool withSignature = true;
  // File length; 0 means the release's required length plus a 512-byte random tail.
  uint64_t length = 0;
};

// A whole ship data file: every byte seeded pseudo-random (same seed, same bytes), the release
// signature at its offset, no other release's signature, the sites and records as asked.
std::vector<uint8_t> makeShipFile(const shipdata::ReleaseInfo& release, uint32_t seed,
                                  const FixtureOptions& options = {});

// Pieces of the generator, for tests that patch an existing image.
void putShipEntry(std::vector<uint8_t>& file, const shipdata::ReleaseInfo& release, int index,
                  const shipdata::ShipRecord& ship);
void putRacks(std::vector<uint8_t>& file, const shipdata::ReleaseInfo& release, int index,
              const std::array<shipdata::RackPosition, shipdata::kRacksPerShip>& racks);
void putSettings(std::vector<uint8_t>& file, const shipdata::ReleaseInfo& release,
                 const shipdata::GlobalSettings& settings);
void putNeitherSite(std::vector<uint8_t>& file, const shipdata::ReleaseInfo& release,
                    shipdata::Setting setting);

// Distinct, recognisable records for ship `index` (all fields non-zero, names padded with
// blanks), varying with the seed.
shipdata::ShipRecord sampleShip(int index, uint32_t seed = 1);
std::array<shipdata::RackPosition, shipdata::kRacksPerShip> sampleRacks(int index,
                                                                        uint32_t seed = 1);
// Ship 0 as the open-and-save tests use it: sampleShip(0, seed) with the names "VK",
// "Varkel Mk II" (filled with `longNameFill`) and "CPVK" and numbers that the save's range
// check leaves alone (1200, -250, 1500, 700, 90; 12, 34, 56), so an unedited save changes
// nothing but, for a blank fill, the long name's fill.
shipdata::ShipRecord savedShip0(uint32_t seed, char longNameFill = '\0');
// Full tables of sampleShip / sampleRacks for every ship of the release.
shipdata::ShipTable sampleShips(const shipdata::ReleaseInfo& release, uint32_t seed = 1);
shipdata::RackTable sampleRackTable(const shipdata::ReleaseInfo& release, uint32_t seed = 1);

// Fixed-width text field from a string: cut or filled with `fill`.
template <size_t N>
std::array<char, N> field(const std::string& text, char fill = ' ') {
  std::array<char, N> out;
  out.fill(fill);
  for (size_t i = 0; i < N && i < text.size(); ++i) out[i] = text[i];
  return out;
}

// A unique directory under /tmp, removed with everything in it when the object goes away.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const;  // path of `name` inside the directory
  // Writes (creates or replaces) a file in the directory and returns its path.
  std::string write(const std::string& name, const std::vector<uint8_t>& bytes) const;

 private:
  std::string path_;
};

// Whole-file helpers; failures throw std::runtime_error (tests only).
std::vector<uint8_t> readFile(const std::string& path);
void writeFile(const std::string& path, const std::vector<uint8_t>& bytes);

}  // namespace testsupport
