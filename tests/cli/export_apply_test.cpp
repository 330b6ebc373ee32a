/*
 * Runs the export and apply commands in process on generated ship files and compares the files
 * left behind byte for byte. Data goes from a ship file through exportOf() to a JSON document, and
 * from a document through applyOf() back into a ship file. The expected bytes are built from the
 * layout in testsupport::format or from offsets written in the tests, so a stray write anywhere in
 * the file shows up. Each case has its own temporary directory, because apply rewrites the file in
 * place.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/ship_json.h"
#include "cli_fixture.h"
#include "shipdata/rollback_journal.h"
#include "support/file_tree.h"
#include "support/journal_fixture.h"
#include "support/ship_format.h"

namespace {

namespace format = testsupport::format;
using clitest::Outcome;
using clitest::rel;
using Json = nlohmann::ordered_json;

// No output file is given, so the document itself arrives in `out`. Callers check the status
// before they use it.
Outcome exportOf(const std::string& path) {
  std::ostringstream out, err;
  Outcome r;
  r.status = cli::exportCommand(path, std::nullopt, out, err);
  r.out = out.str();
  r.err = err.str();
  return r;
}

// `changes` is the path of a document, not its text, so callers write the JSON to a file first.
Outcome applyOf(const std::string& path, const std::string& changes, bool dryRun = false) {
  std::ostringstream out, err;
  Outcome r;
  r.status = cli::applyCommand(path, changes, dryRun, out, err);
  r.out = out.str();
  r.err = err.str();
  return r;
}

TEST(ExportApplyTest, ExportThenApplyOntoTheSameFileIsByteIdenticalForEveryRelease) {
  for (const char* code : {"1.0", "1.1", "1.1a", "1.2"}) {
    SCOPED_TRACE(code);
    testsupport::TempDir dir;
    auto opt = clitest::sampleOptions(rel(code), 5);
    opt.settings.instaLok = true;
    opt.settings.timerStopped = true;
    // Every byte value somewhere in the texts, NUL and the picture glyphs included.
    for (size_t i = 0; i < opt.ships.size(); ++i)
      for (size_t k = 0; k < 24; ++k)
        opt.ships[i].longName[k] = static_cast<char>((i * 24 + k) % 256);
    // Each name takes 24 consecutive values, so the first eleven ships are enough to cover all
    // 256: ship 10 at byte 15 gets 10 * 24 + 15 = 255.
    const auto bytes = testsupport::makeShipFile(rel(code), 5, opt);
    const std::string path = dir.write("GAME.OVL", bytes);
    const Outcome exported = exportOf(path);
    ASSERT_EQ(exported.status, 0) << exported.err;
    testsupport::writeFile(dir.file("game.json"),
                           std::vector<uint8_t>(exported.out.begin(), exported.out.end()));

    const Outcome applied = applyOf(path, dir.file("game.json"));
    ASSERT_EQ(applied.status, 0) << applied.err;
    // The document names every field, but a field given the value it already has does not count as
    // changed.
    EXPECT_EQ(applied.out, "0 fields changed in 0 ships\n");
    EXPECT_EQ(testsupport::readFile(path), bytes);
  }
}

// Applying one file's export onto another of the release gives it every field, rack and
// setting of the first, and leaves every byte the editor does not own alone.
TEST(ExportApplyTest, AnExportCarriesEveryFieldRackAndSetting) {
  for (const char* code : {"1.0", "1.2"}) {
    SCOPED_TRACE(code);
    testsupport::TempDir dir;
    auto optA = clitest::sampleOptions(rel(code), 3);
    // All six settings are on in A and off in B, so each one has to be carried over.
    optA.settings = {true, true, true, true, true, true};
    auto optB = clitest::sampleOptions(rel(code), 9);
    const auto a = testsupport::makeShipFile(rel(code), 3, optA);
    const auto b = testsupport::makeShipFile(rel(code), 9, optB);
    const std::string pathA = dir.write("A.OVL", a), pathB = dir.write("B.OVL", b);
    const Outcome exported = exportOf(pathA);
    ASSERT_EQ(exported.status, 0);
    testsupport::writeFile(dir.file("a.json"),
                           std::vector<uint8_t>(exported.out.begin(), exported.out.end()));
    ASSERT_EQ(applyOf(pathB, dir.file("a.json")).status, 0);

    const auto after = testsupport::readFile(pathB);
    const format::Release& r = format::release(code);
    // Starting from B and copying in only the listed field ranges and the setting sites keeps B's
    // bytes everywhere else, so a write outside them makes the comparison fail.
    std::vector<uint8_t> expected = b;
    for (int i = 0; i < r.shipCount; ++i)
      for (auto [offset, width] : format::listedRanges())
        for (uint32_t k = 0; k < width; ++k)
          expected.at(r.entry(i) + offset + k) = a.at(r.entry(i) + offset + k);
    // Both files are of the same release, so a site lies at the same offset in each.
    for (const format::Site& site : format::sites(r))
      for (size_t k = 0; k < site.length; ++k) expected.at(site.offset + k) = a.at(site.offset + k);
    EXPECT_EQ(after, expected);
  }
}

TEST(ExportApplyTest, TheDocumentHasTheKeysInOrderAndTheStoredValues) {
  testsupport::TempDir dir;
  auto opt = clitest::sampleOptions(rel("1.2"), 1);
  shipdata::ShipRecord& s = opt.ships[3];
  // A NUL, a byte above ASCII and a plain letter: the stored bytes are code page 437, where 0x82
  // is e acute.
  s.shortName = {'\x00', '\x82', 'A'};
  s.longName = testsupport::field<24>("Ship", '\0');
  // Hull is a signed 16-bit value, while the acceleration below is a single unsigned byte and must
  // come out as 255, not -1.
  s.hull = -409;
  s.acceleration = 255;
  s.cockpitFile = testsupport::field<5>("CP\x01");
  // A known type, none, another known type and an unknown one; the name in the document is derived
  // from the number, giving "" for 0 and "Unknown" for 99.
  s.energyWeaponType = {18, 0, 22, 99};
  s.projectileWeaponType = {24, 18};
  opt.racks[3][11] = {-50, 0, 32767, 3};
  opt.settings.laserRapidFire = true;
  const std::string path = dir.write("GAME.OVL", testsupport::makeShipFile(rel("1.2"), 1, opt));

  const Outcome exported = exportOf(path);
  ASSERT_EQ(exported.status, 0);
  // The ordered JSON type keeps keys as they stand in the text; the default one would sort them
  // and make the order checks below meaningless.
  const Json doc = Json::parse(exported.out);
  std::vector<std::string> keys;
  for (const auto& [key, value] : doc.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"format", "version", "release", "file", "settings",
                                            "ships"}));
  EXPECT_EQ(doc["format"], "varkel-ships");
  EXPECT_EQ(doc["version"], 1);
  EXPECT_EQ(doc["release"], "1.2");
  EXPECT_EQ(doc["file"], "GAME.OVL");
  EXPECT_EQ(doc["settings"].dump(),
            R"({"unlimitedLasers":false,"unlimitedProjectiles":false,"timerStopped":false,)"
            R"("laserRapidFire":true,"projectileRapidFire":false,"instaLok":false})");
  ASSERT_EQ(doc["ships"].size(), 23u);

  const Json& ship = doc["ships"][3];
  keys.clear();
  for (const auto& [key, value] : ship.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{
                      "index", "name", "shortName", "longName", "enginePower", "forwardShield",
                      "rearShield", "hull", "speed", "acceleration", "roll", "pitch", "cockpitFile",
                      "energyWeapons", "fireModes", "reserved", "projectileWeapons", "racks"}));
  EXPECT_EQ(ship["index"], 3);
  EXPECT_EQ(ship["name"], "TIE Fighter");
  // The length is passed because the text starts with a NUL, which would end a plain C string at
  // once: 1 + 2 + 1 = 4 bytes.
  EXPECT_EQ(ship["shortName"], std::string("\0\u00E9A", 4));  // e acute is two UTF-8 bytes
  // The export keeps the padding: all 24 characters are there, the 20 trailing NULs included.
  EXPECT_EQ(ship["longName"], std::string("Ship") + std::string(20, '\0'));
  EXPECT_EQ(ship["hull"], -409);
  EXPECT_EQ(ship["acceleration"], 255);
  // Byte 0x01 comes out as the code page's smiling face, U+263A, and the two spaces that fill the
  // five-byte field are kept.
  EXPECT_EQ(ship["cockpitFile"], "CP\u263A  ");
  EXPECT_EQ(ship["energyWeapons"].size(), 4u);
  EXPECT_EQ(ship["energyWeapons"][0].dump(),
            R"({"type":18,"name":"R Lasers","startRack":4,"endRack":5})");
  EXPECT_EQ(ship["energyWeapons"][1]["name"], "");
  EXPECT_EQ(ship["energyWeapons"][3]["name"], "Unknown");
  EXPECT_EQ(ship["projectileWeapons"].size(), 2u);
  EXPECT_EQ(ship["projectileWeapons"][1]["name"], "R Tracers");
  EXPECT_EQ(ship["racks"].size(), 12u);
  EXPECT_EQ(ship["racks"][11].dump(), R"({"x":-50,"y":0,"z":32767,"projectiles":3})");
  EXPECT_EQ(doc["ships"][17]["name"], "B-Wing");
  EXPECT_EQ(doc["ships"][18]["name"], "User Def #1");

  // Two-space indent, one key per line: the text diffs well.
  EXPECT_NE(exported.out.find("\n  \"settings\": {\n    \"unlimitedLasers\": false,"),
            std::string::npos);
  // Looked for in the raw text, because the parser would already have turned the escape back into
  // a NUL.
  EXPECT_NE(exported.out.find("\\u0000"), std::string::npos);
}

// One field of ship 2 changed by a document: exactly that field's bytes change.
TEST(ExportApplyTest, OneChangedFieldChangesExactlyItsBytes) {
  // Numbers are stored low byte first: 500 is 0x01F4, so F4 01. Short texts are filled up to the
  // field's width, with spaces in shortName and cockpitFile but with NULs in longName. Array items
  // go by position, and an empty object leaves its item alone. Racks start at 106 and take 8 bytes
  // each, in the order x, y, z, projectiles, so the z of rack 2 is at 106 + 16 + 4 = 126.
  const struct {
    const char* change;  // members of ship 2's object
    uint32_t offset;     // in the entry
    std::vector<uint8_t> bytes;
    // The expected report after the ship's name; null where only the bytes are checked.
    const char* line;
  } cases[] = {
      {R"("hull": 500)", 46, {0xF4, 0x01}, "hull 342 -> 500"},
      {R"("speed": -1)", 50, {0xFF, 0xFF}, "speed -32750 -> -1"},
      {R"("enginePower": 0)", 38, {0x00, 0x00}, "enginePower 1114 -> 0"},
      {R"("acceleration": 7)", 52, {0x07}, "acceleration 203 -> 7"},
      {R"("roll": 0)", 61, {0x00}, nullptr},
      {R"("pitch": 1)", 63, {0x01}, nullptr},
      {R"("fireModes": 1)", 89, {0x01}, "fireModes 4 -> 1"},
      {R"("reserved": 0)", 90, {0x00}, nullptr},
      {R"("shortName": "AB")", 0, {'A', 'B', ' '}, R"(shortName "S3 " -> "AB ")"},
      {R"("shortName": "\u00e9\u0000x")", 0, {0x82, 0x00, 'x'}, nullptr},
      {R"("longName": "Zed")",
       10,
       {'Z', 'e', 'd', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
       nullptr},
      {R"("cockpitFile": "Q")", 68, {'Q', ' ', ' ', ' ', ' '}, nullptr},
      {R"("energyWeapons": [{}, {"type": 22, "name": "Ion Cannons"}])",
       78,
       {22},
       "energyWeapons[1].type 20 -> 22"},
      // The name alone sets the type.
      {R"("energyWeapons": [{}, {}, {"name": "I Lasers"}])", 79, {20}, nullptr},
      {R"("projectileWeapons": [{"name": "R Tracers"}])", 97, {18}, nullptr},
      {R"("energyWeapons": [{}, {}, {}, {"endRack": 9}])", 88, {9}, nullptr},
      {R"("projectileWeapons": [{"startRack": 0}])", 99, {0}, nullptr},
      {R"("projectileWeapons": [{}, {"type": 22}])", 98, {22}, nullptr},
      {R"("racks": [{}, {}, {"z": -2}])", 106 + 16 + 4, {0xFE, 0xFF}, nullptr},
      {R"("racks": [{}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {"projectiles": 258}])",
       106 + 88 + 6,
       {0x02, 0x01},
       nullptr},
  };
  const auto& release = rel("1.1a");
  const format::Release& r = format::release("1.1a");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.change);
    testsupport::TempDir dir;
    const auto bytes = testsupport::makeShipFile(release, 2, clitest::sampleOptions(release, 2));
    const std::string path = dir.write("GAME.OVL", bytes);
    // The ship's name goes along with its index, but it is not a field to change: the count in the
    // report stays at 1.
    const std::string doc =
        std::string(R"({"ships": [{"index": 2, "name": "A-Wing", )") + c.change + "}]}";
    testsupport::writeFile(dir.file("c.json"), std::vector<uint8_t>(doc.begin(), doc.end()));

    // The dry run comes first, on the untouched file, so that its report can be compared with that
    // of the real apply.
    const Outcome dry = applyOf(path, dir.file("c.json"), true);
    ASSERT_EQ(dry.status, 0) << dry.err;
    EXPECT_EQ(testsupport::readFile(path), bytes) << "--dry-run wrote";

    const Outcome applied = applyOf(path, dir.file("c.json"));
    ASSERT_EQ(applied.status, 0) << applied.err;
    EXPECT_EQ(applied.out, dry.out);
    // The offset in the case counts from the start of an entry, so the position in the file is
    // that of ship 2's entry plus the offset.
    EXPECT_EQ(testsupport::readFile(path), clitest::patched(bytes, r.entry(2) + c.offset, c.bytes));
    if (c.line) {
      EXPECT_EQ(applied.out,
                std::string("ship 2 A-Wing: ") + c.line + "\n1 field changed in 1 ship\n");
    }
  }
}

// A setting changes exactly its sites (all five for InstaLok); the sites of a setting in
// neither state stay as they are.
TEST(ExportApplyTest, OneChangedSettingChangesExactlyItsSites) {
  // `sitesOn` tells which byte pattern the sites must hold once the key is true. For timerStopped
  // it is the off pattern, since a stopped timer is one that does not run.
  const struct {
    const char* key;
    shipdata::Setting setting;
    bool value;
    bool sitesOn;  // the timer's "on" bytes mean it runs
  } cases[] = {
      {"unlimitedLasers", shipdata::Setting::UnlimitedLasers, true, true},
      {"unlimitedProjectiles", shipdata::Setting::UnlimitedProjectiles, true, true},
      {"timerStopped", shipdata::Setting::MissionTimer, true, false},
      {"laserRapidFire", shipdata::Setting::LaserRapidFire, true, true},
      {"projectileRapidFire", shipdata::Setting::ProjectileRapidFire, true, true},
      {"instaLok", shipdata::Setting::InstaLok, true, true},
  };
  for (const char* code : {"1.0", "1.2"}) {
    const format::Release& r = format::release(code);
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(code) + " " + c.key);
      testsupport::TempDir dir;
      auto opt = clitest::sampleOptions(rel(code), 4);
      // Another setting in neither state: apply must not tidy its sites.
      const shipdata::Setting other = c.setting == shipdata::Setting::InstaLok
                                          ? shipdata::Setting::UnlimitedLasers
                                          : shipdata::Setting::InstaLok;
      opt.neitherSites = {other};
      const auto bytes = testsupport::makeShipFile(rel(code), 4, opt);
      const std::string path = dir.write("GAME.OVL", bytes);
      const std::string doc =
          std::string(R"({"release": ")") + code + R"(", "settings": {")" + c.key + R"(": true}})";
      testsupport::writeFile(dir.file("c.json"), std::vector<uint8_t>(doc.begin(), doc.end()));

      const Outcome applied = applyOf(path, dir.file("c.json"));
      ASSERT_EQ(applied.status, 0) << applied.err;
      // No ship is touched, so the field count is 0; the part about settings is added to the
      // summary when a setting has changed.
      EXPECT_EQ(applied.out, std::string("settings: ") + c.key +
                                 " false -> true\n0 fields changed in 0 ships, 1 setting "
                                 "changed\n");
      // The expected file is the original with only this setting's sites patched, so it also shows
      // that the sites of `other` keep their mixed bytes.
      std::vector<uint8_t> expected = bytes;
      int sites = 0;
      for (const format::Site& site : format::sites(r)) {
        if (site.setting != c.setting) continue;
        expected =
            clitest::patched(expected, site.offset, c.sitesOn ? site.onBytes : site.offBytes);
        ++sites;
      }
      // Checks the count of sites in the layout table, so a site missing there is reported as such
      // and not only as a difference in bytes.
      EXPECT_EQ(sites, c.setting == shipdata::Setting::InstaLok ? 5 : 1);
      EXPECT_EQ(testsupport::readFile(path), expected);
    }
  }
}

TEST(ExportApplyTest, ExportWritesTheDocumentToTheOutputFileButNeverOverTheShipFile) {
  testsupport::TempDir dir;
  const auto bytes =
      testsupport::makeShipFile(rel("1.0"), 6, clitest::sampleOptions(rel("1.0"), 6));
  const std::string path = dir.write("GAME.OVL", bytes);
  std::ostringstream out, err;
  // With an output file named, standard output stays empty and the file holds the same text that
  // exportOf() gets from the stream.
  ASSERT_EQ(cli::exportCommand(path, dir.file("out.json"), out, err), 0) << err.str();
  EXPECT_TRUE(out.str().empty());
  const auto written = testsupport::readFile(dir.file("out.json"));
  EXPECT_EQ(std::string(written.begin(), written.end()), exportOf(path).out);

  std::ostringstream out2, err2;
  // Naming the ship file as its own output is refused with status 2 and a message that gives the
  // path; the file must not even be truncated.
  EXPECT_EQ(cli::exportCommand(path, path, out2, err2), 2);
  EXPECT_NE(err2.str().find(path), std::string::npos);
  EXPECT_EQ(testsupport::readFile(path), bytes);
}

}  // namespace

namespace {

// A setting another program left half patched (InstaLok's parts 1-4 on, part 5 off) is written
// whole when a document names it, even in the state it is read as; one it does not name keeps
// every byte.
TEST(ExportApplyTest, ANamedSettingIsWrittenWholeAndAnUnnamedOneLeftAsItIs) {
  const format::Release& r = format::release("1.2");
  const std::vector<format::Site>& sites = format::sites(r);
  // The sites are picked by index, so the assertions on the name and the setting stop the test if
  // the order of the table changes.
  const format::Site& part5 = sites[9];
  ASSERT_EQ(part5.name, "InstaLok part 5");
  const format::Site& lasers = sites[0];
  ASSERT_EQ(lasers.setting, shipdata::Setting::UnlimitedLasers);
  auto opt = clitest::sampleOptions(rel("1.2"), 7);
  opt.settings.instaLok = true;
  opt.settings.unlimitedLasers = true;
  // The file is made with both settings fully on and then partly switched off, which leaves each
  // of them in a mixed state.
  auto half = testsupport::makeShipFile(rel("1.2"), 7, opt);
  half = clitest::patched(half, part5.offset, part5.offBytes);
  // Unlimited lasers half patched too: its first byte on, the rest off.
  std::vector<uint8_t> mixedLasers = lasers.offBytes;
  // One byte of the on pattern over the off pattern matches neither of the two, so the setting has
  // no clear state.
  mixedLasers[0] = lasers.onBytes[0];
  half = clitest::patched(half, lasers.offset, mixedLasers);

  testsupport::TempDir dir;
  const std::string path = dir.write("GAME.OVL", half);
  const std::string doc = R"({"release": "1.2", "settings": {"instaLok": true}})";
  testsupport::writeFile(dir.file("c.json"), std::vector<uint8_t>(doc.begin(), doc.end()));
  const Outcome applied = applyOf(path, dir.file("c.json"));
  ASSERT_EQ(applied.status, 0) << applied.err;
  // InstaLok already reads as on with part 5 off, so nothing is reported as changed even though
  // its bytes are written.
  EXPECT_EQ(applied.out, "0 fields changed in 0 ships\n");
  // Only part 5 differs from the half patched file: InstaLok is whole again, and the mixed bytes
  // of the lasers are still there.
  EXPECT_EQ(testsupport::readFile(path), clitest::patched(half, part5.offset, part5.onBytes));
}

// A save of the file that never finished is put back before a command reads it, and said so
// in one line; the command then does its work.
TEST(ExportApplyTest, ACommandPutsBackAnUnfinishedSaveFirstAndSaysSo) {
  const format::Release& r = format::release("1.1");
  const auto bytes =
      testsupport::makeShipFile(rel("1.1"), 6, clitest::sampleOptions(rel("1.1"), 6));
  testsupport::TempDir dir;
  // Ship 0's hull (entry offset 46) half written by a save that was killed.
  const uint64_t hull = r.entry(0) + 46;
  // The save was to write FF FF over the hull and got as far as the first byte. The file holds
  // that state, while the journal is made from the bytes before and after the save and the
  // two-byte range at `hull`.
  const std::string path = dir.write("GAME.OVL", clitest::patched(bytes, hull, {0xFF}));
  const auto saved = clitest::patched(bytes, hull, {0xFF, 0xFF});
  // The journal is found by its place and name: in the ship file's folder, with a dot before the
  // file's name and "-journal" after it.
  dir.write(".GAME.OVL-journal", shipdata::encodeJournal(testsupport::shipJournal(
                                     "GAME.OVL", "1.1", bytes, saved, {{hull, 2}})));

  const Outcome exported = exportOf(path);
  EXPECT_EQ(exported.status, 0);
  // The notice goes to standard error, so the document on standard output stays plain JSON, and
  // the status is still 0.
  EXPECT_EQ(exported.err, "varkel-editor: The last save of " + path + " did not finish. " + path +
                              " was put back as it was before that save.\n");
  EXPECT_EQ(testsupport::readFile(path), bytes);
  // One entry left in the folder means that the journal was removed once the file was put back;
  // otherwise the next command would find it again.
  EXPECT_EQ(testsupport::fileTree(dir.path()).size(), 1u);
}

}  // namespace
