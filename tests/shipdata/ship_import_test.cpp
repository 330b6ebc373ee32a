/*
 * Exercises the copying of ship entries from one ship data file into another, and the index
 * pairing that decides where each ship lands. Most tests build source and destination as byte
 * vectors from seeds, write them to a temporary directory, run the import on the two paths and
 * compare the files read back with the bytes expected. Imports between two different files are
 * checked against a small model of the copy kept here, whose pairing comes from the test and not
 * from pairedShipIndex. A refused import must leave an existing destination file byte for byte as
 * it was.
 */
#include "shipdata/ship_import.h"

#include <gtest/gtest.h>

#include <cerrno>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "platform/fault_injection.h"
#include "shipdata/releases.h"
#include "shipdata/ship_file.h"
#include "support/ship_fixture.h"
#include "support/ship_format.h"

namespace shipdata {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;
using Status = ImportResult::Status;

// The lookup result is dereferenced unchecked, so `code` must be one that releaseByCode knows.
const ReleaseInfo& rel(const char* code) {
  return *releaseByCode(code);
}

size_t entryStart(const ReleaseInfo& release, int ship) {
  return testsupport::format::release(release).entry(ship);
}

// A ship data file whose records are the fixture's samples; `powers` overrides the engine
// power of some ships. `length` 0 leaves a random tail after the table.
Bytes shipFile(const ReleaseInfo& release, uint32_t seed,
               const std::vector<std::pair<int, int16_t>>& powers = {}, uint64_t length = 0) {
  testsupport::FixtureOptions options;
  options.ships = testsupport::sampleShips(release, seed);
  options.racks = testsupport::sampleRackTable(release, seed);
  // Indexes are not range checked: each must be below the release's ship count.
  for (const auto& [ship, power] : powers)
    options.ships[static_cast<size_t>(ship)].enginePower = power;
  options.length = length;
  return testsupport::makeShipFile(release, seed, options);
}

// The destination as it must look after an import with the given pairing (-1: not written).
Bytes expectedAfterImport(const Bytes& src, const ReleaseInfo& srcRel, Bytes dst,
                          const ReleaseInfo& dstRel, const std::vector<int>& pairing) {
  // Walks the source's ships, so `pairing` needs one element for each of them, and applies the two
  // reasons for leaving a ship out: no target slot, or an engine power that is not positive.
  for (int i = 0; i < srcRel.shipCount; ++i) {
    const int target = pairing[static_cast<size_t>(i)];
    const size_t p = entryStart(srcRel, i) + testsupport::format::entryField("enginePower").offset;
    // The power is stored low byte first and is signed: bytes FB FF give 0xFFFB, which the cast
    // turns into -5. Without the cast it would be 65531 and the ship would wrongly be expected in
    // the destination.
    const auto power = static_cast<int16_t>(src[p] | src[p + 1] << 8);
    if (target < 0 || power <= 0) continue;
    // Only the listed ranges move; the other bytes of a written entry stay the destination's.
    // Offsets within an entry are the same on both sides, while the entry's start depends on the
    // release and the slot.
    for (const auto& [offset, width] : testsupport::format::listedRanges()) {
      for (size_t k = 0; k < width; ++k) {
        dst[entryStart(dstRel, target) + offset + k] = src[entryStart(srcRel, i) + offset + k];
      }
    }
  }
  return dst;
}

std::vector<int> identityPairing(int count) {
  std::vector<int> pairing;
  for (int i = 0; i < count; ++i) pairing.push_back(i);
  return pairing;
}

// googletest makes a new fixture object for each test, so every test has its own directory and
// file names such as DST.OVL can be reused.
class ShipImportTest : public ::testing::Test {
 protected:
  std::string put(const std::string& name, const Bytes& bytes) { return dir_.write(name, bytes); }
  static Bytes load(const std::string& path) { return testsupport::readFile(path); }

  testsupport::TempDir dir_;
};

// Slots 0 to 16 keep their index everywhere. Release 1.2 has one more slot, 17, without a
// counterpart in the 22-ship tables, so later slots shift by one: 18 in 1.2 pairs with 17 in 1.0,
// and 17 in 1.0 with 18 in 1.2. An index outside the source's table, such as -1 or 22 for release
// 1.0, gives -1.
TEST(PairedShipIndex, PairsStandardShipsBWingAndUserSlotsByMeaning) {
  struct Case {
    const char* src;
    const char* dst;
    int sourceIndex;
    int expected;
  };
  const Case cases[] = {
      {"1.0", "1.1", 0, 0},    {"1.0", "1.1", 16, 16}, {"1.0", "1.1", 17, 17},
      {"1.0", "1.1", 21, 21},  {"1.0", "1.1", 22, -1}, {"1.0", "1.1", -1, -1},
      {"1.2", "1.2", 17, 17},  {"1.2", "1.2", 22, 22}, {"1.2", "1.2", 23, -1},
      {"1.2", "1.0", 16, 16},  {"1.2", "1.0", 17, -1}, {"1.2", "1.0", 18, 17},
      {"1.2", "1.1a", 22, 21}, {"1.0", "1.2", 16, 16}, {"1.0", "1.2", 17, 18},
      {"1.1a", "1.2", 21, 22},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(pairedShipIndex(rel(c.src), rel(c.dst), c.sourceIndex), c.expected)
        << c.src << " -> " << c.dst << " ship " << c.sourceIndex;
  }
}

TEST_F(ShipImportTest, ImportsEveryPoweredShipBetweenFilesOfOneFamily) {
  const std::pair<const char*, const char*> families[] = {{"1.0", "1.1a"}, {"1.2", "1.2"}};
  for (const auto& [srcCode, dstCode] : families) {
    SCOPED_TRACE(std::string(srcCode) + " -> " + dstCode);
    const ReleaseInfo& s = rel(srcCode);
    const ReleaseInfo& d = rel(dstCode);
    // Zero, a small negative and the lowest 16-bit value: three powers that must each make the
    // import skip the ship. They account for the 3 in the counts below.
    const Bytes src = shipFile(s, 1, {{3, 0}, {5, -5}, {9, int16_t(-32768)}});
    const Bytes dst = shipFile(d, 2);
    const std::string srcPath = put("SRC.OVL", src);
    const std::string dstPath = put("DST.OVL", dst);

    const ImportResult result = importShips(srcPath, dstPath);

    ASSERT_EQ(result.status, Status::Complete) << result.error;
    EXPECT_EQ(result.written, s.shipCount - 3);
    EXPECT_EQ(result.skipped, 3);
    EXPECT_EQ(load(srcPath), src);
    const Bytes after = load(dstPath);
    EXPECT_EQ(after, expectedAfterImport(src, s, dst, d, identityPairing(s.shipCount)));
    // The skipped ships' entries, racks included, are the destination's own.
    for (int skipped : {3, 5, 9}) {
      // One entry's start to the next one's start spans the whole entry, so this also covers bytes
      // outside the listed ranges.
      EXPECT_TRUE(std::equal(after.begin() + entryStart(d, skipped),
                             after.begin() + entryStart(d, skipped + 1),
                             dst.begin() + entryStart(d, skipped)));
    }
  }
}

TEST_F(ShipImportTest, ImportBetweenTableSizesPairsSlotsAndKeepsBWing) {
  struct Case {
    const char* src;
    const char* dst;
    std::vector<int> pairing;
  };
  // Indexed by source ship: 0 to 16 map to themselves, 17 has no target, and 18 to 22 go to 17 to
  // 21.
  std::vector<int> from23 = identityPairing(17);
  from23.insert(from23.end(), {-1, 17, 18, 19, 20, 21});
  // The reverse direction: 17 to 21 go to 18 to 22, so no source ship writes to slot 17 and the
  // destination's own entry there must survive.
  std::vector<int> from22 = identityPairing(17);
  from22.insert(from22.end(), {18, 19, 20, 21, 22});
  const Case cases[] = {{"1.2", "1.0", from23}, {"1.2", "1.1", from23}, {"1.1a", "1.2", from22}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.src) + " -> " + c.dst);
    const ReleaseInfo& s = rel(c.src);
    const ReleaseInfo& d = rel(c.dst);
    const Bytes src = shipFile(s, 3);
    // The destination ends exactly at its table: a write past it could not go unnoticed.
    const Bytes dst = shipFile(d, 4, {}, d.shipTableEnd());
    const std::string dstPath = put("DST.OVL", dst);

    const ImportResult result = importShips(put("SRC.OVL", src), dstPath);

    ASSERT_EQ(result.status, Status::Complete) << result.error;
    // The same count both ways: 23 source ships less the unpaired one, or all 22 of the smaller
    // table.
    EXPECT_EQ(result.written, 22);
    EXPECT_EQ(result.unpaired, s.shipCount == 23 ? 1 : 0);
    EXPECT_EQ(load(dstPath), expectedAfterImport(src, s, dst, d, c.pairing));
  }
}

// With one path as both source and destination, each ship is copied onto itself. Such ships still
// count as written although no byte changes; only ship 0, with power -1, is left out.
TEST_F(ShipImportTest, ImportIntoItselfLeavesTheFileUnchanged) {
  const ReleaseInfo& r = rel("1.1");
  const Bytes file = shipFile(r, 5, {{0, -1}});
  const std::string path = put("SAME.OVL", file);

  const ImportResult result = importShips(path, path);

  ASSERT_EQ(result.status, Status::Complete) << result.error;
  EXPECT_EQ(result.written, r.shipCount - 1);
  EXPECT_EQ(load(path), file);
}

TEST_F(ShipImportTest, RefusesUnknownOrShortFilesBeforeWritingAnything) {
  const ReleaseInfo& r = rel("1.0");
  const Bytes good = shipFile(r, 6);
  Bytes unsigned_ = good;
  unsigned_[r.signatureOffset] = 'X';
  // Signature present, ship table cut off in its last entry.
  Bytes cut = good;
  // One byte short of the table's end is the smallest cut that must be refused, and it leaves the
  // signature in place so that the length alone decides the status.
  cut.resize(r.shipTableEnd() - 1);

  struct Case {
    const char* name;
    const Bytes* src;
    const Bytes* dst;
    Status expected;
  };
  const Case cases[] = {
      {"source without signature", &unsigned_, &good, Status::SourceInvalid},
      {"destination without signature", &good, &unsigned_, Status::DestInvalid},
      {"source too short", &cut, &good, Status::SourceTooShort},
      {"destination too short", &good, &cut, Status::DestTooShort},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes dst = *c.dst;
    // Make the destination differ from the source so that any write would show.
    for (int i = 0; i < 3; ++i) dst[entryStart(r, 0) + i] ^= 0xFF;
    const std::string dstPath = put("DST.OVL", dst);

    const ImportResult result = importShips(put("SRC.OVL", *c.src), dstPath);

    EXPECT_EQ(result.status, c.expected);
    EXPECT_FALSE(result.complete());
    EXPECT_EQ(result.written, 0);
    EXPECT_EQ(load(dstPath), dst);
  }
}

// A destination that is no ship data file is reported as such even when it cannot be opened
// for writing: it is checked before it is opened for writing.
TEST_F(ShipImportTest, ReadOnlyNonShipDestinationIsInvalidNotUnwritable) {
  const Bytes src = shipFile(rel("1.0"), 8);
  const Bytes notShip(20000, 0x41);
  const std::string dstPath = put("DST.OVL", notShip);
  // The planted error makes the next attempt to open this path for writing fail with EACCES,
  // without depending on file permissions.
  platform::faults::failNext(platform::faults::Op::OpenWrite, dstPath, EACCES);

  const ImportResult result = importShips(put("SRC.OVL", src), dstPath);

  // Refused for writing, the file is looked at read only: it is no ship data file, and that
  // is what is said.
  EXPECT_EQ(result.status, Status::DestInvalid) << result.error;
  // Nothing pending means the planted error was used up, so the import did try to open the
  // destination for writing and still reported DestInvalid.
  EXPECT_EQ(platform::faults::pending(), 0) << "never asked for writing";
  // Drops a fault that was not used, so it cannot reach a later test.
  platform::faults::clear();
  EXPECT_EQ(load(dstPath), notShip);
}

TEST_F(ShipImportTest, ReportsFilesThatCannotBeOpened) {
  const ReleaseInfo& r = rel("1.2");
  const Bytes good = shipFile(r, 7);
  const std::string goodPath = put("GOOD.OVL", good);
  const std::string missing = dir_.file("MISSING.OVL");

  ImportResult result = importShips(missing, goodPath);
  EXPECT_EQ(result.status, Status::IoError);
  EXPECT_FALSE(result.error.empty());
  EXPECT_EQ(load(goodPath), good);

  result = importShips(goodPath, missing);
  EXPECT_EQ(result.status, Status::IoError);
  EXPECT_FALSE(result.error.empty());
  // A failed import must not create the destination it could not find.
  EXPECT_FALSE(fs::exists(missing));

  // A directory in the destination's place.
  fs::create_directory(dir_.file("DIR.OVL"));
  result = importShips(goodPath, dir_.file("DIR.OVL"));
  EXPECT_EQ(result.status, Status::IoError);
}

}  // namespace
}  // namespace shipdata
