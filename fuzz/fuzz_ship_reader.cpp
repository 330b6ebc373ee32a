// Release recognition and reading of a ship data file, then writing back what was read.
// Input: one image header byte (see fuzz_support.h), then patches onto that image.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "fuzz_support.h"
#include "shipdata/ship_file.h"

using namespace fuzzsupport;
using shipdata::ReadResult;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Cursor in(data, size);
  const uint8_t header = in.byte();
  static std::vector<uint8_t> image;
  baseImage(header, in, image);
  const auto& rel = imageRelease(header);
  for (int n = 0; n < 64 && !in.done(); ++n) applyPatch(image, rel, in.byte(), in);

  const std::string path = writeFile("GAME.OVL", image);
  ReadResult read = shipdata::readShipFile(path);
  FUZZ_CHECK(readFile(path) == image);  // reading never changes the file

  if (!read.ok()) {
    FUZZ_CHECK(read.status == ReadResult::Status::Invalid ||
               read.status == ReadResult::Status::TooShort);
    if (read.status == ReadResult::Status::TooShort) {
      FUZZ_CHECK(!read.error.empty());
    }
    return 0;
  }

  const shipdata::ShipFileData& got = read.data;
  FUZZ_CHECK(got.release != nullptr);
  FUZZ_CHECK(image.size() >= shipdata::requiredLength(*got.release));
  FUZZ_CHECK(got.ships.size() == static_cast<size_t>(got.release->shipCount));
  FUZZ_CHECK(got.racks.size() == got.ships.size());

  // The settings follow the first byte of their sites.
  const auto& sites = shipdata::patchSites(*got.release);
  FUZZ_CHECK(got.settings.unlimitedLasers == (image[sites[0].offset] != 0x80));
  FUZZ_CHECK(got.settings.unlimitedProjectiles == (image[sites[1].offset] != 0xFE));
  FUZZ_CHECK(got.settings.timerStopped == (image[sites[2].offset] == 0x90));
  FUZZ_CHECK(got.settings.laserRapidFire == (image[sites[3].offset] == 0x90));
  FUZZ_CHECK(got.settings.projectileRapidFire == (image[sites[4].offset] == 0x90));
  FUZZ_CHECK(got.settings.instaLok == (image[sites[8].offset] == 0x90));

  // Writing back what was read: the ship table comes out byte for byte, every site holds its
  // setting's pattern, nothing else changes and the length stays.
  FUZZ_CHECK(shipdata::writeShipFile(path, got).ok());
  const std::vector<uint8_t>& after = readFile(path);
  FUZZ_CHECK(after.size() == image.size());
  for (const auto& s : sites) {  // the image becomes what the file should now hold
    const auto& pattern = s.bytesFor(got.settings);
    std::copy(pattern.begin(), pattern.end(), image.begin() + s.offset);
  }
  if (after != image) fail("written file differs from the image with its sites set");

  checkReadsAs(path, got);
  return 0;
}
