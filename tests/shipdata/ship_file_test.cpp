/*
 * Tests how ship records, rack positions and global settings are read from a game file and saved
 * back into it. Most tests build an image with the fixture, store it in a temporary directory, let
 * readShipFile recognise the release and decode it, then edit the result, save it with
 * writeShipFile and compare raw bytes. Expected bytes come from the test support layout code or
 * from offsets written out by hand, so a wrong offset in shipdata cannot confirm itself. Injected
 * faults and in-memory files live in the platform layer, outside the test objects, so the tests
 * using them clean up after each pass.
 */
#include "shipdata/ship_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "platform/fault_injection.h"
#include "platform/memory_files.h"
#include "shipdata/ship_entry.h"
#include "support/ship_fixture.h"
#include "support/ship_format.h"

namespace {

using shipdata::GlobalSettings;
using shipdata::ReadResult;
using shipdata::ReleaseInfo;
using shipdata::Setting;
using testsupport::FixtureOptions;
using testsupport::makeShipFile;
using testsupport::TempDir;

// Dereferences the lookup without a check, so pass only codes that are in the table: releaseByCode
// returns null for others, as the "1.3" case below shows.
const ReleaseInfo& rel(std::string_view code) {
  return *shipdata::releaseByCode(code);
}

// Gives the fixture known ships and racks in place of its random ones, so a test can compare
// decoded values with o.ships and o.racks. The same release and seed must be used wherever the
// samples are rebuilt for comparison.
FixtureOptions withSamples(const ReleaseInfo& r, uint32_t seed = 1) {
  FixtureOptions o;
  o.ships = testsupport::sampleShips(r, seed);
  o.racks = testsupport::sampleRackTable(r, seed);
  return o;
}

// Joins two bytes with the low one first: 0x0B followed by 0x0A gives 0x0A0B. There is no bounds
// check, so at + 1 must lie inside f.
uint16_t le16(const std::vector<uint8_t>& f, size_t at) {
  return static_cast<uint16_t>(f[at] | (f[at + 1] << 8));
}

// ---- release table -------------------------------------------------------------------------

TEST(Releases, TableInRecognitionOrderWithListTexts) {
  auto all = shipdata::releases();
  ASSERT_EQ(all.size(), 4u);
  // The order matters as much as the content, because recognition takes the first release whose
  // signature matches.
  const char* codes[] = {"1.0", "1.1", "1.1a", "1.2"};
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(all[i].releaseCode, codes[i]);
  EXPECT_EQ(shipdata::releaseByCode("1.3"), nullptr);

  auto texts12 = shipdata::shipListTexts(rel("1.2"));
  // 18 built-in ships plus 5 user slots make 23. Release 1.0 has no B-Wing, so its user slots
  // start one index earlier, at 17, and its list has 22 texts.
  ASSERT_EQ(texts12.size(), 23u);
  EXPECT_EQ(texts12[0], "Varkel");
  EXPECT_EQ(texts12[16], "Advanced TIE");
  EXPECT_EQ(texts12[17], "B-Wing");
  EXPECT_EQ(texts12[18], "User Def #1");
  EXPECT_EQ(texts12[22], "User Def #5");
  auto texts10 = shipdata::shipListTexts(rel("1.0"));
  ASSERT_EQ(texts10.size(), 22u);
  EXPECT_EQ(texts10[17], "User Def #1");
  EXPECT_EQ(texts10[21], "User Def #5");
}

TEST(Releases, SiteBytesCarryTheReleaseAddressAndTimer) {
  struct Case {
    const char* code;
    uint8_t a, b, timer2, timer3;
  } cases[] = {{"1.0", 0x5E, 0xC4, 0x87, 0xC3},
               {"1.1", 0x8E, 0xC5, 0xB7, 0xC4},
               {"1.1a", 0x8E, 0xC5, 0xB7, 0xC4},
               {"1.2", 0x9E, 0xC6, 0xC7, 0xC5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    const auto& sites = shipdata::patchSites(rel(c.code));
    ASSERT_EQ(sites.size(), 10u);
    // The site order is fixed and other tests index into it: 2 is the mission timer, 3 laser rapid
    // fire, 5 to 9 the five InstaLok parts. On and off patterns of a site have equal length, so
    // switching a setting overwrites bytes in place and nothing after it moves.
    const size_t lengths[] = {5, 4, 4, 19, 16, 2, 1, 1, 5, 2};
    for (size_t k = 0; k < 10; ++k) {
      EXPECT_EQ(sites[k].onBytes.size(), lengths[k]);
      EXPECT_EQ(sites[k].offBytes.size(), lengths[k]);
    }
    // For this site "on" means that the timer runs. The setting is stored the other way round, as
    // timerStopped, so timerStopped = true selects offBytes.
    EXPECT_EQ(sites[2].onBytes, (std::vector<uint8_t>{0xFE, 0x0E, c.timer2, c.timer3}));
    // Both rapid fire off patterns hold the release's address twice, at bytes 4 and 12, so a
    // pattern with only one of the two adjusted fails here.
    for (size_t k : {3u, 4u}) {
      EXPECT_EQ(sites[k].offBytes[4], c.a);
      EXPECT_EQ(sites[k].offBytes[5], c.b);
      EXPECT_EQ(sites[k].offBytes[12], c.a);
      EXPECT_EQ(sites[k].offBytes[13], c.b);
    }
  }
  EXPECT_EQ(shipdata::patchSites(rel("1.1a"))[5].offset, 74407u);
  EXPECT_EQ(shipdata::patchSites(rel("1.2"))[9].offset, 78546u);
}

// ---- recognition ---------------------------------------------------------------------------

TEST(ReadShipFile, RecognisesEveryReleaseByItsOwnSignature) {
  TempDir dir;
  for (const ReleaseInfo& r : shipdata::releases()) {
    SCOPED_TRACE(std::string(r.releaseCode));
    auto path = dir.write("GAME.OVL", makeShipFile(r, 11));
    ReadResult res = shipdata::readShipFile(path);
    ASSERT_EQ(res.status, ReadResult::Status::Ok) << res.error;
    // Compares pointers, not contents: the result must point at the entry in the release table
    // itself, not at a copy of it.
    EXPECT_EQ(res.data.release, &r);
    EXPECT_EQ(res.data.ships.size(), static_cast<size_t>(r.shipCount));
    EXPECT_EQ(res.data.racks.size(), static_cast<size_t>(r.shipCount));
  }
}

TEST(ReadShipFile, EarlierReleaseWinsWhenSeveralSignaturesMatch) {
  TempDir dir;
  // A 1.2 file that also carries the 1.0 signature is read as 1.0.
  auto bytes = makeShipFile(rel("1.2"), 3);
  // Only the four signature bytes are replaced. The 1.2 signature stays in place at its own
  // offset, so both releases match and the table order alone decides.
  std::copy_n("V1.0", 4, bytes.begin() + rel("1.0").signatureOffset);
  auto res = shipdata::readShipFile(dir.write("A.OVL", bytes));
  ASSERT_TRUE(res.ok());
  EXPECT_EQ(res.data.release->releaseCode, "1.0");

  // A 1.1a file with "V1.1" at the 1.1 offset is read as 1.1.
  bytes = makeShipFile(rel("1.1a"), 4);
  std::copy_n("V1.1", 4, bytes.begin() + rel("1.1").signatureOffset);
  res = shipdata::readShipFile(dir.write("B.OVL", bytes));
  ASSERT_TRUE(res.ok());
  EXPECT_EQ(res.data.release->releaseCode, "1.1");
}

TEST(ReadShipFile, V11aNeedsAllFiveSignatureBytes) {
  TempDir dir;
  auto bytes = makeShipFile(rel("1.1a"), 5);
  // The first four bytes still read "V1.1". A comparison that stopped after four would accept this
  // file as 1.1a.
  bytes[rel("1.1a").signatureOffset + 4] = 'b';  // "V1.1b"
  EXPECT_EQ(shipdata::readShipFile(dir.write("A.OVL", bytes)).status, ReadResult::Status::Invalid);
}

// The status tells the cases apart: Invalid means that no signature was found, TooShort that a
// release was recognised but its ship table is incomplete, and IoError that the file could not be
// read.
TEST(ReadShipFile, FailuresLeaveNoData) {
  TempDir dir;
  FixtureOptions noSig;
  noSig.withSignature = false;
  FixtureOptions cut = withSamples(rel("1.2"));
  cut.length = rel("1.2").shipTableEnd() - 1;  // signature present, last entry incomplete
  FixtureOptions tiny;
  tiny.length = 100;  // too short even for a signature block

  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    ReadResult::Status status;
  } cases[] = {
      {"no signature", makeShipFile(rel("1.0"), 1, noSig), ReadResult::Status::Invalid},
      {"signature but short", makeShipFile(rel("1.2"), 1, cut), ReadResult::Status::TooShort},
      {"tiny", makeShipFile(rel("1.0"), 1, tiny), ReadResult::Status::Invalid},
      {"empty", {}, ReadResult::Status::Invalid},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto res = shipdata::readShipFile(dir.write("X.OVL", c.bytes));
    EXPECT_EQ(res.status, c.status);
    EXPECT_FALSE(res.ok());
    EXPECT_TRUE(res.data.ships.empty());
    // This holds for the TooShort case too: although the signature identified a release, the
    // result does not expose it, so callers cannot mistake a failed read for a partly usable one.
    EXPECT_EQ(res.data.release, nullptr);
  }

  auto missing = shipdata::readShipFile(dir.file("NONE.OVL"));
  EXPECT_EQ(missing.status, ReadResult::Status::IoError);
  EXPECT_FALSE(missing.error.empty());
  // A path that exists but is a directory counts as a read failure, not as a file with an unknown
  // signature.
  auto directory = shipdata::readShipFile(dir.path());
  EXPECT_EQ(directory.status, ReadResult::Status::IoError);
}

// A file cut inside the 13-byte block that ends 2 bytes (1 for "V1.1a") after the signature:
// with the whole signature it is its release, too short; without it, no release at all.
TEST(ReadShipFile, SignatureBlockRunningPastTheEnd) {
  TempDir dir;
  for (const auto& r : testsupport::format::releases()) {
    const uint64_t signatureEnd = r.signatureOffset + r.signature.size();
    // Guards the premise of the test: the signature must end before its block does. With 4
    // signature bytes and 2 after them in a block of 13, the lead is 7, so the signature ends at
    // 11 of 13. Otherwise a file cut at signatureEnd would hold the whole block.
    ASSERT_LT(signatureEnd, r.signatureOffset - testsupport::format::kSignatureLead +
                                testsupport::format::kSignatureBlock);
    struct Case {
      // For a four-byte signature at offset s, length s + 4 keeps it whole and gives TooShort,
      // while s + 3 loses its last byte and gives Invalid.
      uint64_t length;
      ReadResult::Status status;
    } cases[] = {{signatureEnd, ReadResult::Status::TooShort},
                 {signatureEnd - 1, ReadResult::Status::Invalid}};
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(r.code) + " length " + std::to_string(c.length));
      FixtureOptions o;
      o.length = c.length;
      auto res = shipdata::readShipFile(dir.write("X.OVL", makeShipFile(rel(r.code), 3, o)));
      EXPECT_EQ(res.status, c.status);
      if (c.status == ReadResult::Status::TooShort) {
        // The message has to name the release, since the data of a failed read does not carry it.
        EXPECT_NE(res.error.find(std::string(r.label)), std::string::npos) << res.error;
      }
    }
  }
}

TEST(ReadShipFile, ExactRequiredLengthIsEnough) {
  TempDir dir;
  for (const ReleaseInfo& r : shipdata::releases()) {
    FixtureOptions o;
    // Together with the case one byte shorter in FailuresLeaveNoData, this pins the limit from
    // both sides: shipTableEnd() is accepted and shipTableEnd() - 1 is refused.
    o.length = shipdata::requiredLength(r);
    EXPECT_EQ(o.length, r.shipTableEnd());  // the table is the last region of every release
    auto res = shipdata::readShipFile(dir.write("X.OVL", makeShipFile(r, 2, o)));
    EXPECT_TRUE(res.ok()) << r.releaseCode;
  }
}

// ---- fields and racks ----------------------------------------------------------------------

TEST(ReadShipFile, EveryFieldAndRackOfEveryShip) {
  TempDir dir;
  for (const char* code : {"1.1", "1.2"}) {  // 22 and 23 ships
    SCOPED_TRACE(code);
    const ReleaseInfo& r = rel(code);
    // The records given to the fixture are kept in opt, so they serve as the expected values after
    // decoding.
    auto opt = withSamples(r, 9);
    auto res = shipdata::readShipFile(dir.write("X.OVL", makeShipFile(r, 9, opt)));
    ASSERT_TRUE(res.ok());
    for (int i = 0; i < r.shipCount; ++i) {
      EXPECT_EQ(res.data.ships[static_cast<size_t>(i)], opt.ships[static_cast<size_t>(i)])
          << "ship " << i;
      EXPECT_EQ(res.data.racks[static_cast<size_t>(i)], opt.racks[static_cast<size_t>(i)])
          << "racks " << i;
    }
  }
}

TEST(ShipEntry, DecodeReadsTheDocumentedOffsets) {
  // Hand-placed bytes, independent of any encoder.
  std::vector<uint8_t> e(shipdata::kShipEntrySize, 0xEE);
  std::copy_n("ABC", 3, e.begin());
  // The name fills its 24 bytes completely, with no terminator, which shows that decoding must go
  // by field width and not search for an end mark.
  std::copy_n("Long name with 24 chars!", 24, e.begin() + 10);
  e[38] = 0x34, e[39] = 0x12;  // enginePower 0x1234
  e[40] = 0xFF, e[41] = 0xFF;  // forwardShield -1
  e[42] = 0x00, e[43] = 0x80;  // rearShield -32768
  e[46] = 0x01, e[47] = 0x00;  // hull 1
  e[50] = 0x00, e[51] = 0x7D;  // speed 32000
  e[52] = 7, e[61] = 8, e[63] = 9;
  std::copy_n("CPIT1", 5, e.begin() + 68);
  // Counting values expose swapped or shifted groups: bytes 77 to 90 hold 1 to 14, split into
  // three groups of four, then fire modes 13 and reserved 14.
  for (int k = 0; k < 14; ++k) e[77 + k] = static_cast<uint8_t>(k + 1);
  for (int k = 0; k < 6; ++k) e[97 + k] = static_cast<uint8_t>(k + 50);
  // Racks start at byte 106 and take 8 bytes each, so the projectiles of rack 11 are at 106 + 88 +
  // 6 = 200. Low byte first, 0x05 and 0x01 give 256 + 5 = 261.
  e[106 + 8 * 11 + 6] = 0x05, e[106 + 8 * 11 + 7] = 0x01;  // rack 11 projectiles 261
  e[106] = 0xFE, e[107] = 0xFF;                            // rack 0 x -2

  shipdata::ShipRecord s;
  std::array<shipdata::RackPosition, shipdata::kRacksPerShip> racks;
  shipdata::decodeShipEntry(e, s, racks);
  EXPECT_EQ(std::string(s.shortName.begin(), s.shortName.end()), "ABC");
  EXPECT_EQ(std::string(s.longName.begin(), s.longName.end()), "Long name with 24 chars!");
  EXPECT_EQ(s.enginePower, 0x1234);
  EXPECT_EQ(s.forwardShield, -1);
  EXPECT_EQ(s.rearShield, -32768);
  EXPECT_EQ(s.hull, 1);
  EXPECT_EQ(s.speed, 32000);
  EXPECT_EQ(s.acceleration, 7);
  EXPECT_EQ(s.roll, 8);
  EXPECT_EQ(s.pitch, 9);
  EXPECT_EQ(std::string(s.cockpitFile.begin(), s.cockpitFile.end()), "CPIT1");
  EXPECT_EQ(s.energyWeaponType, (std::array<uint8_t, 4>{1, 2, 3, 4}));
  EXPECT_EQ(s.energyWeaponStartRack, (std::array<uint8_t, 4>{5, 6, 7, 8}));
  EXPECT_EQ(s.energyWeaponEndRack, (std::array<uint8_t, 4>{9, 10, 11, 12}));
  EXPECT_EQ(s.fireModes, 13);
  EXPECT_EQ(s.reserved, 14);
  EXPECT_EQ(s.projectileWeaponType, (std::array<uint8_t, 2>{50, 51}));
  EXPECT_EQ(s.projectileWeaponStartRack, (std::array<uint8_t, 2>{52, 53}));
  EXPECT_EQ(s.projectileWeaponEndRack, (std::array<uint8_t, 2>{54, 55}));
  EXPECT_EQ(racks[0].x, -2);
  EXPECT_EQ(racks[11].projectiles, 261);
  // Rack 5 was left at the fill value. Its y is a signed 16-bit field, so the expected constant
  // needs the same cast to compare equal.
  EXPECT_EQ(racks[5].y, static_cast<int16_t>(0xEEEE));
}

// Encoding must write only the bytes that belong to known fields. The gaps between them keep what
// the file had, which is what lets a save preserve data that the editor does not understand.
TEST(ShipEntry, EncodeLeavesUnlistedBytesAlone) {
  std::vector<uint8_t> e(shipdata::kShipEntrySize, 0xC3);
  auto original = e;
  shipdata::ShipRecord s = testsupport::sampleShip(4);
  auto racks = testsupport::sampleRacks(4);
  shipdata::encodeShipEntry(s, racks, e);
  // The ranges are half open: from is included, to is not. The buffer started with one repeated
  // value, so original[0] stands for each untouched byte.
  for (auto [from, to] : testsupport::format::unlistedRanges())
    for (uint32_t k = from; k < to; ++k) EXPECT_EQ(e[k], original[0]) << k;
  shipdata::ShipRecord back;
  std::array<shipdata::RackPosition, shipdata::kRacksPerShip> backRacks;
  shipdata::decodeShipEntry(e, back, backRacks);
  EXPECT_EQ(back, s);
  EXPECT_EQ(backRacks, racks);
}

// ---- settings ------------------------------------------------------------------------------

TEST(ReadShipFile, SettingsFromSitePatterns) {
  TempDir dir;
  const GlobalSettings allOff{false, false, false, false, false, false};
  const GlobalSettings allOn{true, true, true, true, true, true};
  // Alternating values catch two neighbouring settings being swapped, which allOff and allOn
  // cannot show.
  const GlobalSettings mixed{true, false, true, false, true, false};
  for (const ReleaseInfo& r : shipdata::releases()) {
    for (const GlobalSettings& want : {allOff, allOn, mixed}) {
      FixtureOptions o;
      o.settings = want;
      auto res = shipdata::readShipFile(dir.write("X.OVL", makeShipFile(r, 21, o)));
      ASSERT_TRUE(res.ok());
      EXPECT_EQ(res.data.settings, want) << r.releaseCode;
    }
  }
}

// A site may hold bytes that match neither pattern. Each setting then falls back to a fixed state,
// and the fixture asks for the opposite so that a correct result cannot come from o.settings.
TEST(ReadShipFile, SiteNeitherOnNorOff) {
  // Lasers/projectiles read as on, rapid fire and InstaLok as off, the timer as running.
  TempDir dir;
  FixtureOptions o;
  o.settings = {false, false, true, true, true, true};  // opposite of the expected results
  o.neitherSites = {Setting::UnlimitedLasers, Setting::UnlimitedProjectiles, Setting::MissionTimer,
                    Setting::LaserRapidFire,  Setting::ProjectileRapidFire,  Setting::InstaLok};
  auto res = shipdata::readShipFile(dir.write("X.OVL", makeShipFile(rel("1.1a"), 8, o)));
  ASSERT_TRUE(res.ok());
  EXPECT_EQ(res.data.settings, (GlobalSettings{true, true, false, false, false, false}));
}

TEST(ReadShipFile, OnlyInstaLokPartFourDecides) {
  TempDir dir;
  const ReleaseInfo& r = rel("1.0");
  auto bytes = makeShipFile(r, 6);  // InstaLok off everywhere
  const auto& sites = shipdata::patchSites(r);
  // InstaLok parts 1 to 5 are sites 5 to 9, so index 8 is part 4. Its other four bytes and the
  // other parts keep their off patterns, yet the setting reads as on.
  bytes[sites[8].offset] = 0x90;  // only part 4's first byte
  auto res = shipdata::readShipFile(dir.write("X.OVL", bytes));
  ASSERT_TRUE(res.ok());
  EXPECT_TRUE(res.data.settings.instaLok);
}

// ---- writing -------------------------------------------------------------------------------

TEST(WriteShipFile, WriteAfterReadIsByteIdentical) {
  TempDir dir;
  for (const ReleaseInfo& r : shipdata::releases()) {
    FixtureOptions o;  // random records, random fill bytes
    o.settings = {true, false, true, true, false, true};
    auto original = makeShipFile(r, 31, o);
    auto path = dir.write("X.OVL", original);
    auto res = shipdata::readShipFile(path);
    ASSERT_TRUE(res.ok());
    auto w = shipdata::writeShipFile(path, res.data);
    ASSERT_TRUE(w.ok()) << w.io.error;
    EXPECT_EQ(testsupport::readFile(path), original) << r.releaseCode;
  }
}

TEST(WriteShipFile, EveryFieldRackAndSiteLandsAtItsOffset) {
  // New tables written over a random file must give exactly what the fixture's own layout
  // code produces from the same original bytes.
  TempDir dir;
  for (const char* code : {"1.0", "1.2"}) {  // 22 and 23 ships
    SCOPED_TRACE(code);
    const ReleaseInfo& r = rel(code);
    auto original = makeShipFile(r, 45);
    auto path = dir.write("X.OVL", original);
    // The data is built by hand instead of being read from the file. A save without a WriteScope
    // accepts that, as long as the file on disk is of the same release and long enough.
    shipdata::ShipFileData data;
    data.release = &r;
    data.ships = testsupport::sampleShips(r, 46);
    data.racks = testsupport::sampleRackTable(r, 46);
    data.settings = {true, true, true, false, true, true};
    ASSERT_TRUE(shipdata::writeShipFile(path, data).ok());

    auto expected = original;
    for (int i = 0; i < r.shipCount; ++i) {
      testsupport::putShipEntry(expected, r, i, data.ships[static_cast<size_t>(i)]);
      testsupport::putRacks(expected, r, i, data.racks[static_cast<size_t>(i)]);
    }
    testsupport::putSettings(expected, r, data.settings);
    auto now = testsupport::readFile(path);
    ASSERT_EQ(now.size(), expected.size());
    // Stops at the first differing byte, so a shifted table gives one message with its offset
    // rather than one for each byte after it.
    for (size_t k = 0; k < now.size(); ++k) ASSERT_EQ(now[k], expected[k]) << "byte " << k;
  }
}

TEST(WriteShipFile, ChangedFieldChangesOnlyItsBytes) {
  TempDir dir;
  const ReleaseInfo& r = rel("1.2");
  auto original = makeShipFile(r, 41);
  auto path = dir.write("X.OVL", original);
  auto res = shipdata::readShipFile(path);
  ASSERT_TRUE(res.ok());

  // The three edits sit at the far ends of their structures, the last ship and the last rack,
  // where an error in entry size or count would show up most clearly.
  res.data.ships[22].hull = 0x0A0B;         // last ship
  res.data.racks[17][11].projectiles = -1;  // last rack of B-Wing
  res.data.settings.laserRapidFire = true;
  ASSERT_TRUE(shipdata::writeShipFile(path, res.data).ok());

  auto now = testsupport::readFile(path);
  ASSERT_EQ(now.size(), original.size());
  // Entries are 224 bytes, so ship 22 starts 4928 bytes into the table and its hull is at 4974.
  // The rack value below works out as 3808 + 106 + 88 + 6 = 4008.
  const size_t hull = r.shipTableOffset + 224 * 22 + 46;
  const size_t rack = r.shipTableOffset + 224 * 17 + 106 + 8 * 11 + 6;
  const size_t site = shipdata::patchSites(r)[3].offset;
  EXPECT_EQ(le16(now, hull), 0x0A0B);
  // The projectile count is signed, so -1 is stored as two 0xFF bytes.
  EXPECT_EQ(le16(now, rack), 0xFFFF);
  for (size_t k = 0; k < now.size(); ++k) {
    bool expected =
        (k >= hull && k < hull + 2) || (k >= rack && k < rack + 2) || (k >= site && k < site + 19);
    if (!expected) {
      ASSERT_EQ(now[k], original[k]) << "byte " << k;
    }
  }
  for (size_t k = site; k < site + 19; ++k) EXPECT_EQ(now[k], 0x90);
}

// Reading turns an unknown pattern into a definite state, and saving writes that state's full
// pattern. A save without edits can therefore change such a site.
TEST(WriteShipFile, NeitherSiteGetsThePatternOfItsRecognisedState) {
  TempDir dir;
  const ReleaseInfo& r = rel("1.1");
  FixtureOptions o;
  o.neitherSites = {Setting::UnlimitedLasers, Setting::MissionTimer, Setting::LaserRapidFire,
                    Setting::InstaLok};
  auto path = dir.write("X.OVL", makeShipFile(r, 51, o));
  auto res = shipdata::readShipFile(path);
  ASSERT_TRUE(res.ok());
  ASSERT_TRUE(shipdata::writeShipFile(path, res.data).ok());
  auto now = testsupport::readFile(path);
  for (const auto& s : shipdata::patchSites(r)) {
    // lasers -> on; timer -> running ("on"); rapid fire and InstaLok -> off
    bool on = s.setting == Setting::UnlimitedLasers || s.setting == Setting::MissionTimer;
    // Sites not listed in neitherSites, such as the projectile ones, are expected to be off. That
    // relies on the fixture's default settings.
    const auto& want = on ? s.onBytes : s.offBytes;
    EXPECT_TRUE(std::equal(want.begin(), want.end(), now.begin() + s.offset))
        << "site at " << s.offset;
  }
}

TEST(WriteShipFile, StoppedTimerWritesNoOperations) {
  TempDir dir;
  const ReleaseInfo& r = rel("1.2");
  auto path = dir.write("X.OVL", makeShipFile(r, 52));
  auto res = shipdata::readShipFile(path);
  ASSERT_TRUE(res.ok());
  // Makes sure that the timer runs at first; otherwise the 0x90 bytes found afterwards would prove
  // nothing about the save.
  ASSERT_FALSE(res.data.settings.timerStopped);
  res.data.settings.timerStopped = true;
  ASSERT_TRUE(shipdata::writeShipFile(path, res.data).ok());
  auto now = testsupport::readFile(path);
  const uint32_t at = shipdata::patchSites(r)[2].offset;
  EXPECT_EQ(std::vector<uint8_t>(now.begin() + at, now.begin() + at + 4),
            (std::vector<uint8_t>{0x90, 0x90, 0x90, 0x90}));
  EXPECT_TRUE(shipdata::readShipFile(path).data.settings.timerStopped);
}

// writeShipFile looks at the file again instead of relying on the earlier read. A different
// release, a table cut short or a missing file must stop the save with an error text and leave the
// disk as it was.
TEST(WriteShipFile, RefusesAFileThatChangedSinceReading) {
  TempDir dir;
  const ReleaseInfo& r = rel("1.1");
  auto path = dir.file("X.OVL");
  testsupport::writeFile(path, makeShipFile(r, 61));
  auto res = shipdata::readShipFile(path);
  ASSERT_TRUE(res.ok());
  res.data.ships[0].hull = 1;

  FixtureOptions cut;
  cut.length = r.shipTableEnd() - 10;
  struct Case {
    const char* name;
    std::vector<uint8_t> replacement;  // empty: the file is deleted
  } cases[] = {
      {"other release", makeShipFile(rel("1.2"), 62)},
      {"truncated", makeShipFile(r, 63, cut)},
      {"deleted", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // An empty replacement marks the deletion case, so a case with a genuinely empty file cannot
    // be added to this table without another marker.
    if (c.replacement.empty())
      ::unlink(path.c_str());
    else
      testsupport::writeFile(path, c.replacement);
    auto w = shipdata::writeShipFile(path, res.data);
    EXPECT_FALSE(w.ok());
    EXPECT_FALSE(w.io.error.empty());
    if (c.replacement.empty()) {
      struct stat st {};
      EXPECT_NE(::stat(path.c_str(), &st), 0) << "a deleted file must not be recreated";
    } else {
      // The refusal must come before the first byte is written, so the replacement file stays
      // complete and unaltered.
      EXPECT_EQ(testsupport::readFile(path), c.replacement);
    }
  }
}

// The disk reports success but stores other bytes: reading back finds it, wherever it was.
TEST(WriteShipFile, AWriteTheFileDidNotKeepIsAFailure) {
  TempDir dir;
  const ReleaseInfo& r = rel("1.0");
  const auto path = dir.write("X.OVL", makeShipFile(r, 64, withSamples(r, 3)));
  auto read = shipdata::readShipFile(path);
  ASSERT_TRUE(read.ok());
  read.data.settings.laserRapidFire = true;
  // A save writes each owned range of each ship in turn, then the ten sites in order, one write
  // apiece. With n ranges and 22 ships, writes 0 to 22n - 1 are the table, 22n is the first site
  // and 22n + 9 the last. The skip values depend on this order.
  const int tableWrites = static_cast<int>(shipdata::ownedEntryRanges().size()) * r.shipCount;
  const struct {
    const char* name;
    int skip;  // writes before the one the file does not keep
  } cases[] = {
      {"short name of the first ship", 0},
      {"racks of the last ship", tableWrites - 1},
      {"unlimited lasers site", tableWrites},
      {"InstaLok part 5 site", tableWrites + 9},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Lets c.skip writes through and alters the next one. Ranges that were not edited are written
    // as well, which is why skip 0 reaches the first ship's short name.
    platform::faults::storeOtherBytesNext(path, c.skip);
    const platform::IoResult w = shipdata::writeShipFile(path, read.data).io;
    // Shows that the fault was really used up. If the save made fewer writes than assumed, the
    // fault would still be pending and the case would test nothing.
    EXPECT_EQ(platform::faults::pending(), 0) << "no write was altered";
    // Removes a fault that did not fire, so that it cannot hit a later case or the final save.
    platform::faults::clear();
    EXPECT_EQ(w.error, "Read back after writing, the file did not keep what was written.");
  }
  // The failed saves left altered bytes in the file. The same data saved again without a fault
  // must succeed and put them right.
  ASSERT_TRUE(shipdata::writeShipFile(path, read.data).ok());
  const auto again = shipdata::readShipFile(path);
  ASSERT_TRUE(again.ok());
  EXPECT_EQ(again.data.ships, read.data.ships);
  EXPECT_EQ(again.data.settings, read.data.settings);
}

TEST(WriteShipFile, RefusesTablesThatDoNotFitTheRelease) {
  TempDir dir;
  const ReleaseInfo& r = rel("1.0");
  auto original = makeShipFile(r, 71);
  auto path = dir.write("X.OVL", original);
  auto res = shipdata::readShipFile(path);
  ASSERT_TRUE(res.ok());
  // Leaves 21 ships for a release that has 22.
  res.data.ships.pop_back();
  EXPECT_FALSE(shipdata::writeShipFile(path, res.data).ok());
  // A default ShipFileData has no release, so there is no layout to write by, and the save must
  // refuse it too.
  shipdata::ShipFileData none;
  EXPECT_FALSE(shipdata::writeShipFile(path, none).ok());
  EXPECT_EQ(testsupport::readFile(path), original);
}

// ---- program state -------------------------------------------------------------------------

TEST(ProgramState, AdoptReplacesEverythingOfTheOpenFile) {
  TempDir dir;
  auto res = shipdata::readShipFile(dir.write("X.OVL", makeShipFile(rel("1.2"), 81)));
  ASSERT_TRUE(res.ok());
  // Copied beforehand, because adopt receives res.data by move and its tables should not be relied
  // on afterwards.
  auto expectedShips = res.data.ships;
  auto settings = res.data.settings;

  shipdata::ProgramState st;
  // Any value other than 0 would do. It shows that adopt resets the selection, which might
  // otherwise point past the end of a shorter table.
  st.currentShip = 7;
  st.adopt(std::move(res.data), "X.OVL", dir.file("X.OVL"));
  EXPECT_TRUE(st.fileOpen());
  EXPECT_EQ(st.shipCount(), 23);
  EXPECT_EQ(std::string(st.release->releaseCode), "1.2");
  EXPECT_EQ(st.release->shipTableOffset, 181077u);
  EXPECT_EQ(st.currentShip, 0);
  EXPECT_EQ(st.currentFileName, "X.OVL");
  EXPECT_EQ(st.currentFilePath, dir.file("X.OVL"));
  EXPECT_EQ(st.shipTable, expectedShips);
  EXPECT_EQ(st.rackTable.size(), 23u);
  EXPECT_EQ(st.settings, settings);
  // User slots count from 1 while table indexes count from 0. In 1.2 they follow 18 built-in
  // ships, so slot n is at 17 + n.
  EXPECT_EQ(st.release->userSlotIndex(1), 18);
  EXPECT_EQ(st.release->userSlotIndex(5), 22);
}

// A save into an image in memory leaves the same bytes as the same save into a file on disk.
TEST(WriteShipFile, ASaveInMemoryWritesWhatASaveOnDiskWrites) {
  constexpr const char* kPath = "/memory-files-test/GAME.OVL";
  namespace memory_files = platform::memory_files;
  testsupport::TempDir dir;
  for (const auto& release : shipdata::releases()) {
    const std::vector<uint8_t> image = testsupport::makeShipFile(release, 5);
    const std::string disk = dir.write("GAME.OVL", image);
    // Must be a reference: the save changes the stored image itself, and a copy would still hold
    // the bytes from before the save.
    auto& held = memory_files::put(kPath, image);
    shipdata::ShipFileData data;
    data.release = &release;
    data.ships = testsupport::sampleShips(release, 9);
    data.racks = testsupport::sampleRackTable(release, 9);
    data.settings.instaLok = true;
    data.settings.timerStopped = true;
    ASSERT_TRUE(shipdata::writeShipFile(disk, data).ok());
    ASSERT_TRUE(shipdata::writeShipFile(kPath, data).ok());
    EXPECT_EQ(held, testsupport::readFile(disk)) << release.label;
    const shipdata::ReadResult back = shipdata::readShipFile(kPath);
    ASSERT_TRUE(back.ok());
    EXPECT_EQ(back.data.ships, data.ships);
    EXPECT_EQ(back.data.settings, data.settings);
    // The same path is used for each release, so the image is removed once the comparisons with
    // held are done.
    memory_files::remove(kPath);
  }
}

}  // namespace

namespace {

// Another program changed a byte the editor owns and put the modification time back, so that
// the file's inode, length and time are all as read: the bytes themselves tell it changed.
TEST(WriteShipFile, AFileChangedUnderTheSameIdentityIsNotWrittenOver) {
  TempDir dir;
  const ReleaseInfo& r = *shipdata::releaseByCode("1.1");
  const auto path = dir.write("GAME.OVL", makeShipFile(r, 12));
  const ReadResult read = shipdata::readShipFile(path);
  ASSERT_TRUE(read.ok()) << read.error;
  struct stat before {};
  ASSERT_EQ(::stat(path.c_str(), &before), 0);

  // Ship 2's hull (entry offset 46), in place.
  auto bytes = testsupport::readFile(path);
  const uint64_t hull = testsupport::format::release("1.1").entry(2) + 46;
  // XOR with a nonzero value always gives a different byte, whatever the random fixture put there.
  bytes[hull] ^= 0x5A;
  // Mode "r+b" changes the existing file without truncating or replacing it, so the inode and
  // length stay the same.
  FILE* out = std::fopen(path.c_str(), "r+b");
  ASSERT_NE(out, nullptr);
  ASSERT_EQ(std::fseek(out, static_cast<long>(hull), SEEK_SET), 0);
  ASSERT_EQ(std::fputc(bytes[hull], out), bytes[hull]);
  // Closing flushes the buffered byte. It has to happen before the times are restored, or the late
  // write would set a new modification time.
  ASSERT_EQ(std::fclose(out), 0);
  const struct timespec times[2] = {before.st_atim, before.st_mtim};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  struct stat after {};
  ASSERT_EQ(::stat(path.c_str(), &after), 0);
  // Confirms that the setup worked. With a different inode or time, the save could notice the
  // change without comparing any bytes.
  ASSERT_EQ(after.st_ino, before.st_ino);
  ASSERT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);

  // A copy, so that read.data keeps the state as read. The scope below holds pointers to it, and
  // read must therefore outlive the save.
  shipdata::ShipFileData edited = read.data;
  // The edit is in ship 5 while the outside change is in ship 2. The save must refuse even though
  // the two do not touch the same entry.
  edited.ships[5].hull = 1;
  shipdata::WriteScope scope;
  scope.unchangedFrom = &read.data;
  scope.expectOnDisk = &read.data;
  const shipdata::WriteResult w = shipdata::writeShipFile(path, edited, scope);
  EXPECT_TRUE(w.changedOnDisk);
  EXPECT_FALSE(w.ok());
  // The file keeps the other program's byte and receives nothing of the edit, not even the hull of
  // ship 5.
  EXPECT_EQ(testsupport::readFile(path), bytes);
}

}  // namespace
