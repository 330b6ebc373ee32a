// The production format tables against the tests' own copy of the format.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "shipdata/ship_data_file.h"
#include "shipdata/ship_entry.h"
#include "support/ship_format.h"

namespace {

namespace fmt = testsupport::format;

// Order is compared as well as content, because recognition takes the first matching release. The
// size assertion protects the indexing into both tables.
TEST(FormatTables, ReleasesInRecognitionOrder) {
  const auto production = shipdata::releases();
  ASSERT_EQ(production.size(), fmt::releases().size());
  for (size_t i = 0; i < production.size(); ++i) {
    const fmt::Release& want = fmt::releases()[i];
    const shipdata::ReleaseInfo& got = production[i];
    SCOPED_TRACE(std::string(want.code));
    EXPECT_EQ(got.releaseCode, want.code);
    EXPECT_EQ(got.label, want.label);
    EXPECT_EQ(got.signature, want.signature);
    EXPECT_EQ(got.signatureOffset, want.signatureOffset);
    EXPECT_EQ(got.shipTableOffset, want.shipTableOffset);
    EXPECT_EQ(got.standardShips, want.standardShips);
    EXPECT_EQ(got.shipCount, want.shipCount);
    EXPECT_EQ(got.shipTableEnd(), want.tableEnd());
    EXPECT_EQ(got.hasBWing(), want.code == "1.2");
    // The user slots are the last five entries: 17 to 21 with 22 ships, 18 to 22 with 23.
    EXPECT_EQ(got.userSlotIndex(1), want.shipCount - 5);
    EXPECT_EQ(got.userSlotIndex(5), want.shipCount - 1);
  }
}

TEST(FormatTables, EveryPatchSiteOfEveryRelease) {
  for (const fmt::Release& r : fmt::releases()) {
    // The lookup result is dereferenced directly, so a code present in the tests' copy but absent
    // from production would crash here; the release test above reports that mismatch readably.
    const auto& got = shipdata::patchSites(*shipdata::releaseByCode(r.code));
    const auto& want = fmt::sites(r);
    ASSERT_EQ(got.size(), want.size()) << r.code;
    for (size_t k = 0; k < want.size(); ++k) {
      SCOPED_TRACE(std::string(r.code) + " " + std::string(want[k].name));
      EXPECT_EQ(got[k].setting, want[k].setting);
      EXPECT_EQ(got[k].offset, want[k].offset);
      // Lengths are compared apart from the bytes, so a truncated pattern is reported as a wrong
      // size. On and off patterns must be equally long, as they replace each other in place.
      EXPECT_EQ(got[k].onBytes.size(), want[k].length);
      EXPECT_EQ(got[k].offBytes.size(), want[k].length);
      EXPECT_EQ(got[k].onBytes, want[k].onBytes);
      EXPECT_EQ(got[k].offBytes, want[k].offBytes);
    }
  }
}

TEST(FormatTables, RequiredLengthIsTheEndOfTheLastRegion) {
  for (const fmt::Release& r : fmt::releases()) {
    // Takes the largest end among the signature block, the ship table and the patch sites. A
    // release whose last region is not the table would still be computed correctly.
    uint64_t end = std::max<uint64_t>(
        r.signatureOffset - fmt::kSignatureLead + fmt::kSignatureBlock, r.tableEnd());
    for (const fmt::Site& s : fmt::sites(r)) end = std::max<uint64_t>(end, s.offset + s.length);
    EXPECT_EQ(shipdata::requiredLength(*shipdata::releaseByCode(r.code)), end) << r.code;
  }
}

TEST(FormatTables, ShipEntryFieldsAndRacks) {
  const auto got = shipdata::shipRecordFields();
  const auto want = fmt::entryFields();
  ASSERT_EQ(got.size(), want.size());
  for (size_t k = 0; k < want.size(); ++k) {
    SCOPED_TRACE(std::string(want[k].name));
    EXPECT_EQ(got[k].name, want[k].name);
    EXPECT_EQ(got[k].offset, want[k].offset);
    EXPECT_EQ(got[k].width, want[k].width);
  }
  EXPECT_EQ(shipdata::kRacksOffset, fmt::kRacksOffset);
  EXPECT_EQ(shipdata::kRackSize, fmt::kRackSize);
  const auto racks = shipdata::rackFields();
  ASSERT_EQ(racks.size(), 4u);
  const std::pair<const char*, uint32_t> rackWant[] = {{"x", fmt::kRackX},
                                                       {"y", fmt::kRackY},
                                                       {"z", fmt::kRackZ},
                                                       {"projectiles", fmt::kRackProjectiles}};
  // Four fields of two bytes fill the 8-byte rack stride.
  for (size_t k = 0; k < 4; ++k) {
    EXPECT_EQ(racks[k].name, rackWant[k].first);
    EXPECT_EQ(racks[k].offset, rackWant[k].second);
    EXPECT_EQ(racks[k].width, 2u);
  }
}

// The ranges the writer and the import write cover the fields and racks, and nothing else.
TEST(FormatTables, OwnedRangesAreExactlyTheListedBytes) {
  // Sets of single byte positions make the comparison independent of how ranges are split: two
  // adjacent ranges equal one merged range. A set would also hide overlaps, hence the separate
  // order check in the loop.
  std::set<uint32_t> want, got;
  for (auto [offset, width] : fmt::listedRanges())
    for (uint32_t k = 0; k < width; ++k) want.insert(offset + k);
  uint32_t previousEnd = 0;
  for (const shipdata::ByteRange& r : shipdata::ownedEntryRanges()) {
    EXPECT_GE(r.offset, previousEnd) << "ranges ascend and do not overlap";
    previousEnd = r.offset + r.width;
    for (uint32_t k = 0; k < r.width; ++k) got.insert(r.offset + k);
  }
  EXPECT_EQ(got, want);
  // Because the ranges ascend, checking the last end bounds all of them within one entry.
  EXPECT_LE(previousEnd, fmt::kEntrySize);
}

}  // namespace
