// Writes a synthetic ship data file for the end-to-end tests and prints the offset of its ship
// table:
//
//   make_ship_fixture RELEASE SEED PATH [--ships SEED] [--save-stable] [--zero-engine I]...
//                     [--ship I SEED]...
//
// SEED seeds every byte of the file and, unless --ships gives another seed, the sample records
// and racks of all ships. --save-stable gives ship 0 values that a save leaves as they are (in
// range, NUL-filled long name), so an unedited save rewrites the file byte for byte.
// --zero-engine gives ship I an engine power of 0; --ship takes ship I's record and racks from
// another seed, so an import result can be written out as a file of its own and compared.
#include <cstdint>
#include <cstdio>
#include <exception>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "shipdata/releases.h"
#include "support/ship_fixture.h"

namespace {

uint32_t seedArg(const char* text) {
  return static_cast<uint32_t>(std::stoul(text));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr,
                 "usage: %s RELEASE SEED PATH [--ships SEED] [--save-stable] [--zero-engine I]... "
                 "[--ship I SEED]...\n",
                 argv[0]);
    return 2;
  }
  const shipdata::ReleaseInfo* release = shipdata::releaseByCode(argv[1]);
  if (!release) {
    std::fprintf(stderr, "unknown release '%s'\n", argv[1]);
    return 2;
  }
  try {
    const uint32_t fileSeed = seedArg(argv[2]);
    uint32_t shipSeed = fileSeed;
    bool saveStable = false;
    std::vector<int> zeroEngine;
    std::vector<std::pair<int, uint32_t>> reseeded;
    for (int i = 4; i < argc; ++i) {
      const std::string_view option = argv[i];
      if (option == "--ships" && i + 1 < argc) {
        shipSeed = seedArg(argv[++i]);
      } else if (option == "--save-stable") {
        saveStable = true;
      } else if (option == "--zero-engine" && i + 1 < argc) {
        zeroEngine.push_back(std::stoi(argv[++i]));
      } else if (option == "--ship" && i + 2 < argc) {
        const int index = std::stoi(argv[++i]);
        reseeded.emplace_back(index, seedArg(argv[++i]));
      } else {
        std::fprintf(stderr, "bad option '%s'\n", argv[i]);
        return 2;
      }
    }
    testsupport::FixtureOptions options;
    options.ships = testsupport::sampleShips(*release, shipSeed);
    options.racks = testsupport::sampleRackTable(*release, shipSeed);
    for (const auto& [index, seed] : reseeded) {
      options.ships.at(static_cast<size_t>(index)) = testsupport::sampleShip(index, seed);
      options.racks.at(static_cast<size_t>(index)) = testsupport::sampleRacks(index, seed);
    }
    for (const int index : zeroEngine) options.ships.at(static_cast<size_t>(index)).enginePower = 0;
    if (saveStable) options.ships.at(0) = testsupport::savedShip0(shipSeed, '\0');
    testsupport::writeFile(argv[3], testsupport::makeShipFile(*release, fileSeed, options));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "make_ship_fixture: %s\n", e.what());
    return 1;
  }
  std::printf("%u\n", release->shipTableOffset);
  return 0;
}
