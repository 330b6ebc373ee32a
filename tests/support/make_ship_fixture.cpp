// Writes a synthetic ship data file for the end-to-end tests:
//   make_ship_fixture RELEASE SEED PATH
// Ship 0 holds values that a save leaves as they are (in range, NUL-filled long name), so an
// unedited save rewrites the file byte for byte. Prints the offset of ship 0's entry.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "shipdata/releases.h"
#include "support/ship_fixture.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s RELEASE SEED PATH\n", argv[0]);
    return 2;
  }
  const shipdata::ReleaseInfo* release = shipdata::releaseByCode(argv[1]);
  if (!release) {
    std::fprintf(stderr, "unknown release '%s'\n", argv[1]);
    return 2;
  }
  const auto seed = static_cast<uint32_t>(std::strtoul(argv[2], nullptr, 10));
  try {
    testsupport::FixtureOptions opt;
    opt.ships = testsupport::sampleShips(*release, seed);
    opt.racks = testsupport::sampleRackTable(*release, seed);
    opt.ships[0] = testsupport::savedShip0(seed, '\0');
    testsupport::writeFile(argv[3], testsupport::makeShipFile(*release, seed, opt));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  std::printf("%u\n", release->shipTableOffset);
  return 0;
}
