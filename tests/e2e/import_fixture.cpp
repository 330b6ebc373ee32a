// Writes a synthetic ship data file for e2e/import_test.sh.
//
//   import_fixture RELEASE FILE_SEED SHIP_SEED PATH [--zero-engine I]... [--ship I SEED]...
//
// FILE_SEED seeds every byte of the file, SHIP_SEED the sample records and racks of all ships;
// --zero-engine gives ship I an enginePower of 0, --ship takes ship I's record and racks from
// another seed. So an import result can be written out as a file of its own and compared.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "support/ship_fixture.h"

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr,
                 "usage: %s RELEASE FILE_SEED SHIP_SEED PATH [--zero-engine I] [--ship I SEED]\n",
                 argv[0]);
    return 2;
  }
  const shipdata::ReleaseInfo* release = shipdata::releaseByCode(argv[1]);
  if (!release) {
    std::fprintf(stderr, "unknown release %s\n", argv[1]);
    return 2;
  }
  try {
    const auto fileSeed = static_cast<uint32_t>(std::stoul(argv[2]));
    const auto shipSeed = static_cast<uint32_t>(std::stoul(argv[3]));
    testsupport::FixtureOptions options;
    options.ships = testsupport::sampleShips(*release, shipSeed);
    options.racks = testsupport::sampleRackTable(*release, shipSeed);
    for (int i = 5; i < argc; ++i) {
      const std::string option = argv[i];
      if (option == "--zero-engine" && i + 1 < argc) {
        options.ships.at(std::stoul(argv[++i])).enginePower = 0;
      } else if (option == "--ship" && i + 2 < argc) {
        const int index = std::stoi(argv[++i]);
        const auto seed = static_cast<uint32_t>(std::stoul(argv[++i]));
        options.ships.at(static_cast<size_t>(index)) = testsupport::sampleShip(index, seed);
        options.racks.at(static_cast<size_t>(index)) = testsupport::sampleRacks(index, seed);
      } else {
        std::fprintf(stderr, "bad option %s\n", option.c_str());
        return 2;
      }
    }
    testsupport::writeFile(argv[4], testsupport::makeShipFile(*release, fileSeed, options));
  } catch (const std::exception& error) {
    std::fprintf(stderr, "import_fixture: %s\n", error.what());
    return 1;
  }
  return 0;
}
