#include "shipdata/ship_import.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "shipdata/releases.h"
#include "shipdata/ship_file.h"

namespace shipdata {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;
using Status = ImportResult::Status;

// Entry bytes that hold record fields and racks; the rest of an entry belongs to the game.
const std::vector<std::pair<size_t, size_t>> kFieldRanges = {
    {0, 3},  {10, 24}, {38, 6},  {46, 2}, {50, 3},   {61, 1},
    {63, 1}, {68, 5},  {77, 14}, {97, 6}, {106, 96},
};

const ReleaseInfo& rel(const char* code) {
  return *releaseByCode(code);
}

// A synthetic ship data file: a seeded byte pattern everywhere, the release's signature,
// and an optional tail after the ship table.
Bytes makeShipFile(const ReleaseInfo& release, uint32_t seed, size_t tail = 64) {
  Bytes bytes(release.shipTableEnd() + tail);
  uint32_t state = seed * 2654435761u + 1;
  for (auto& b : bytes) {
    state = state * 1664525u + 1013904223u;
    b = static_cast<uint8_t>(state >> 24);
  }
  for (size_t i = 0; i < release.signature.size(); ++i) {
    bytes[release.signatureOffset + i] = static_cast<uint8_t>(release.signature[i]);
  }
  return bytes;
}

size_t entryStart(const ReleaseInfo& release, int ship) {
  return release.shipTableOffset + kShipEntrySize * static_cast<size_t>(ship);
}

void setEnginePower(Bytes& file, const ReleaseInfo& release, int ship, int16_t power) {
  const size_t at = entryStart(release, ship) + 38;
  file[at] = static_cast<uint8_t>(power & 0xFF);
  file[at + 1] = static_cast<uint8_t>((static_cast<uint16_t>(power) >> 8) & 0xFF);
}

// Every source ship gets a positive engine power, except the ones listed.
void setAllPowers(Bytes& file, const ReleaseInfo& release,
                  const std::vector<std::pair<int, int16_t>>& exceptions = {}) {
  for (int i = 0; i < release.shipCount; ++i) setEnginePower(file, release, i, int16_t(100 + i));
  for (const auto& [ship, power] : exceptions) setEnginePower(file, release, ship, power);
}

// The destination as it must look after an import with the given pairing (-1: not written).
Bytes expectedAfterImport(const Bytes& src, const ReleaseInfo& srcRel, Bytes dst,
                          const ReleaseInfo& dstRel, const std::vector<int>& pairing) {
  for (int i = 0; i < srcRel.shipCount; ++i) {
    const int target = pairing[static_cast<size_t>(i)];
    const size_t p = entryStart(srcRel, i) + 38;
    const auto power = static_cast<int16_t>(src[p] | src[p + 1] << 8);
    if (target < 0 || power <= 0) continue;
    for (const auto& [offset, width] : kFieldRanges) {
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

class ShipImportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("ship_import_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
            "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string put(const std::string& name, const Bytes& bytes) {
    const std::string path = (dir_ / name).string();
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    return path;
  }
  static Bytes load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
  }

  fs::path dir_;
};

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
    Bytes src = makeShipFile(s, 1);
    setAllPowers(src, s, {{3, 0}, {5, -5}, {9, int16_t(-32768)}});
    const Bytes dst = makeShipFile(d, 2);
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
  std::vector<int> from23 = identityPairing(17);
  from23.insert(from23.end(), {-1, 17, 18, 19, 20, 21});
  std::vector<int> from22 = identityPairing(17);
  from22.insert(from22.end(), {18, 19, 20, 21, 22});
  const Case cases[] = {{"1.2", "1.0", from23}, {"1.2", "1.1", from23}, {"1.1a", "1.2", from22}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.src) + " -> " + c.dst);
    const ReleaseInfo& s = rel(c.src);
    const ReleaseInfo& d = rel(c.dst);
    Bytes src = makeShipFile(s, 3);
    setAllPowers(src, s);
    // The destination ends exactly at its table: a write past it could not go unnoticed.
    const Bytes dst = makeShipFile(d, 4, 0);
    const std::string dstPath = put("DST.OVL", dst);

    const ImportResult result = importShips(put("SRC.OVL", src), dstPath);

    ASSERT_EQ(result.status, Status::Complete) << result.error;
    EXPECT_EQ(result.written, 22);
    EXPECT_EQ(result.unpaired, s.shipCount == 23 ? 1 : 0);
    EXPECT_EQ(load(dstPath), expectedAfterImport(src, s, dst, d, c.pairing));
  }
}

TEST_F(ShipImportTest, ImportIntoItselfLeavesTheFileUnchanged) {
  const ReleaseInfo& r = rel("1.1");
  Bytes file = makeShipFile(r, 5);
  setAllPowers(file, r, {{0, -1}});
  const std::string path = put("SAME.OVL", file);

  const ImportResult result = importShips(path, path);

  ASSERT_EQ(result.status, Status::Complete) << result.error;
  EXPECT_EQ(result.written, r.shipCount - 1);
  EXPECT_EQ(load(path), file);
}

TEST_F(ShipImportTest, RefusesUnknownOrShortFilesBeforeWritingAnything) {
  const ReleaseInfo& r = rel("1.0");
  Bytes good = makeShipFile(r, 6);
  setAllPowers(good, r);
  Bytes unsigned_ = good;
  unsigned_[r.signatureOffset] = 'X';
  // Signature present, ship table cut off in its last entry.
  Bytes cut = good;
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

TEST_F(ShipImportTest, ReportsFilesThatCannotBeOpened) {
  const ReleaseInfo& r = rel("1.2");
  const Bytes good = makeShipFile(r, 7);
  const std::string goodPath = put("GOOD.OVL", good);
  const std::string missing = (dir_ / "MISSING.OVL").string();

  ImportResult result = importShips(missing, goodPath);
  EXPECT_EQ(result.status, Status::IoError);
  EXPECT_FALSE(result.error.empty());
  EXPECT_EQ(load(goodPath), good);

  result = importShips(goodPath, missing);
  EXPECT_EQ(result.status, Status::IoError);
  EXPECT_FALSE(result.error.empty());
  EXPECT_FALSE(fs::exists(missing));

  // A directory in the destination's place.
  fs::create_directory(dir_ / "DIR.OVL");
  result = importShips(goodPath, (dir_ / "DIR.OVL").string());
  EXPECT_EQ(result.status, Status::IoError);
}

}  // namespace
}  // namespace shipdata
