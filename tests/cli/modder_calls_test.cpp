// The command line as modders call it: documents that are no document, standard input and
// output, an output on a full disk, the one-ship documents, the weapons window's limits, the
// change document of diff and the report on a terminal.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "cli/commands.h"
#include "cli_fixture.h"
#include "platform/fault_injection.h"
#include "platform/file_system.h"
#include "shipdata/ship_file.h"
#include "support/file_tree.h"
#include "support/ship_format.h"

namespace {

namespace format = testsupport::format;
using clitest::Outcome;
using clitest::rel;

// The program's arguments after its name, with `input` as standard input.
Outcome run(std::vector<std::string> args, const std::string& input = "",
            bool outIsTerminal = false) {
  args.insert(args.begin(), "varkel-editor");
  std::vector<const char*> argv;
  for (const std::string& a : args) argv.push_back(a.c_str());
  std::istringstream in(input);
  std::ostringstream out, err;
  cli::CommandLineOptions options;
  options.version = "1";
  options.in = &in;
  options.outIsTerminal = outIsTerminal;
  options.clock = [] { return platform::LocalDateTime{2024, 2, 29, 23, 59, 58}; };
  const cli::CommandLineOutcome o =
      cli::runCommandLine(static_cast<int>(argv.size()), argv.data(), out, err, options);
  EXPECT_FALSE(o.startEditor);
  return {o.exitStatus, out.str(), err.str()};
}

std::vector<uint8_t> bytesOf(const std::string& text) {
  return {text.begin(), text.end()};
}

void expectOneErrorLine(const Outcome& r, const std::string& start, const std::string& reason) {
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "");
  ASSERT_FALSE(r.err.empty());
  EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line: " << r.err;
  EXPECT_EQ(r.err.rfind(start, 0), 0u) << r.err;
  EXPECT_NE(r.err.find(reason), std::string::npos) << r.err;
}

// Every document that cannot be applied, with and without --dry-run: status 2, one line
// naming the document and the reason, and the ship file as it was.
TEST(ModderCallsTest, ABadDocumentIsOneLineAndNothingIsWritten) {
  // A 10 MB text on purpose: the error line must still be short.
  const std::string hugeName(10'000'000, 'A');  // NOLINT(bugprone-string-constructor)
  const struct {
    const char* what;
    std::string document;
    const char* reason;
  } cases[] = {
      {"a number beyond a double", R"({"ships": [{"index": 3, "hull": 1e400}]})",
       "line 1, column 33: the number 1e400 is too large"},
      {"a negative one", R"({"ships": [{"index": 3, "racks": [{"x": -1e309}]}]})",
       "the number -1e309 is too large"},
      {"2^64", R"({"ships": [{"index": 3, "hull": 18446744073709551616}]})",
       "ships[0].hull: 1.8446744073709552e+19 is outside its range -32768 to 32767"},
      {"a fraction beyond 2^64", R"({"ships": [{"index": 3, "hull": 1.5e30}]})",
       "is outside its range"},
      {"a key twice in a ship", R"({"ships": [{"index": 3, "hull": 111, "hull": 222}]})",
       "ships[0]: the key \"hull\" is named twice"},
      {"a key twice at the top", R"({"ships": [], "ships": []})",
       "document: the key \"ships\" is named twice"},
      {"a key twice in a rack", R"({"ships": [{"index": 3, "racks": [{}, {"x": 1, "x": 2}]}]})",
       "ships[0].racks[1]: the key \"x\" is named twice"},
      {"a key twice in the settings", R"({"settings": {"instaLok": true, "instaLok": false}})",
       "settings: the key \"instaLok\" is named twice"},
      {"nesting without end", std::string(100'000, '[') + std::string(100'000, ']'),
       "nested more than 32 deep"},
      {"a long text cut in the message",
       R"({"ships": [{"index": 3, "longName": ")" + hugeName + R"("}]})",
       "ships[0].longName: \"AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA..."
       " is longer than 24 characters"},
      {"a control character shown escaped", R"({"version": "\u001b]0;PWN\u0007\u009b2J"})",
       "version: \"\\u001b]0;PWN\\u0007\\xc2\\x9b2J\" is not a known version"},
      {"a raw control character", "{\"ships\": [{\"index\": 3, \"shortName\": \"\x1b[2J\"}]}",
       "last read: '\"<U+001B>'"},
      {"a key of another type", R"({"release": 12})", "release: not a text"},
      {"a ship named as another slot", R"({"ships": [{"index": 17, "name": "B-Wing", "hull": 1}]})",
       "ships[0].name: ship 17 is User Def #1 in GAME.OVL; the document names B-Wing"},
      {"a rack number the window does not offer",
       R"({"ships": [{"index": 3, "energyWeapons": [{}, {"endRack": 12}]}]})",
       "ships[0].energyWeapons[1]: Rack numbers for Energy Weapon 2 must be from 0 to 11"},
      {"a start after its end",
       R"({"ships": [{"index": 3, "projectileWeapons": [{}, {"startRack": 5, "endRack": 4}]}]})",
       "ships[0].projectileWeapons[1]: Starting position for Projectile Weapon 2 must be same "
       "or before Ending Position"},
      {"a fire mode the window does not offer", R"({"ships": [{"index": 3, "fireModes": 3}]})",
       "ships[0].fireModes: 3 is no Laser Link Mode: 1 Single Fire Only, 2 Single/Linked, 4 "
       "Single/Dual/Link"},
      {"a weapon the window does not offer in the slot",
       R"({"ships": [{"index": 3, "energyWeapons": [{"type": 99}]}]})",
       "ships[0].energyWeapons[0].type: 99 is no weapon the window offers for Energy Weapon 1: "
       "R Lasers, I Lasers, Ion Cannons (--any-value allows 0 to 255)"},
      {"a weapon name the window does not offer in the slot",
       R"({"ships": [{"index": 3, "energyWeapons": [{"name": "Missiles"}]}]})",
       "ships[0].energyWeapons[0].name: \"Missiles\" is no weapon the window offers for Energy "
       "Weapon 1: R Lasers, I Lasers, Ion Cannons"},
      {"a name that is not its type",
       R"({"ships": [{"index": 3, "projectileWeapons": [{"type": 24, "name": "Missiles"}]}]})",
       "ships[0].projectileWeapons[0].name: \"Missiles\" is not type 24 (Torpedos)"},
      {"a key with a blank", R"({"ships": [{"index": 3, "hull ": 1}]})",
       R"(ships[0]."hull ": unknown field)"},
      {"an empty key", R"({"ships": [{"index": 3, "": 1}]})", R"(ships[0]."": unknown field)"},
      // U+202E turns the rest of a line around, U+200B shows nothing.
      {"invisible characters shown escaped",
       "{\"version\": \"a\xE2\x80\xAE"
       "b\xE2\x80\x8B\"}",
       R"(version: "a\u202eb\u200b" is not a known version)"},
      // What follows the document is read too, a NUL byte and all.
      {"a second document after a NUL",
       std::string(R"({"settings": {"instaLok": true}})") + '\0' + R"({"ships": []} junk)",
       "line 1, column 33: text after the document"},
      {"text after the document", R"({"ships": []} {"ships": []})",
       "line 1, column 15: text after the document"},
      {"UTF-16 with its mark", std::string("\xFF\xFE{\0}\0", 6), "it is UTF-16; save it as UTF-8"},
      {"UTF-16 without", std::string("\0{\0}", 4), "it is UTF-16; save it as UTF-8"},
      {"UTF-32", std::string("{\0\0\0}\0\0\0", 8), "it is UTF-32; save it as UTF-8"},
      {"larger than any document", std::string(17 << 20, ' ') + "{}",
       "is 18 MB; a change document is at most 16 MB"},
      {"more values than any document",
       [] {
         std::string keys = "{";
         for (int i = 0; i < 400000; ++i) keys += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":0";
         return keys + "}";
       }(),
       "more than 200000 values; a change document holds far fewer"},
  };
  const auto& release = rel("1.1");
  for (const auto& c : cases) {
    for (bool dryRun : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (dryRun ? " --dry-run" : ""));
      testsupport::TempDir dir;
      const auto game = testsupport::makeShipFile(release, 4, clitest::sampleOptions(release, 4));
      const std::string path = dir.write("GAME.OVL", game);
      const std::string doc = dir.write("CHANGES.json", bytesOf(c.document));
      std::vector<std::string> args = {"apply", path, doc};
      if (dryRun) args.emplace_back("--dry-run");
      const Outcome r = run(args);
      expectOneErrorLine(r, "varkel-editor: " + doc + ": ", c.reason);
      EXPECT_LT(r.err.size(), 400u);
      for (char ch : r.err) EXPECT_TRUE(ch == '\n' || static_cast<unsigned char>(ch) >= 0x20);
      EXPECT_EQ(testsupport::readFile(path), game);
      EXPECT_EQ(testsupport::fileTree(dir.path()).size(), 2u);
    }
  }
}

// The file was written, then standard output could not take the lines saying so: that is no
// failure to write, and it says so with a status of its own.
TEST(ModderCallsTest, AWrittenFileWhoseLinesCannotBeShownIsStatusThree) {
  testsupport::TempDir dir;
  const auto& release = rel("1.1");
  const std::string path = dir.write("GAME.OVL", testsupport::makeShipFile(release, 4));
  const std::string doc =
      dir.write("CHANGES.json", bytesOf(R"({"ships": [{"index": 3, "hull": 4321}]})"));
  std::ostringstream out, err;
  out.setstate(std::ios::badbit);  // as standard output closed or full
  const int status = cli::applyCommand(path, doc, cli::ApplyOptions{}, cli::CommandIo{out, err});
  EXPECT_EQ(status, 3);
  EXPECT_EQ(err.str(), "varkel-editor: " + path +
                           ": the changes were written to it; standard output could not be "
                           "written\n");
  shipdata::ReadResult read = shipdata::readShipFile(path);
  ASSERT_TRUE(read.ok());
  EXPECT_EQ(read.data.ships[3].hull, 4321);
}

// import does what File > Import Ship Data does: the paired ships with an engine copied, the
// B-Wing kept out of a V1.0 file, the destination's settings left alone; a failure names the
// file at fault and writes nothing.
TEST(ModderCallsTest, ImportCopiesThePairedShipsIntoTheDestination) {
  testsupport::TempDir dir;
  auto from = clitest::sampleOptions(rel("1.2"), 7);
  from.ships[4].enginePower = 0;
  const std::string source = dir.write("FROM.OVL", testsupport::makeShipFile(rel("1.2"), 7, from));
  const auto destBytes = testsupport::makeShipFile(rel("1.0"), 8);
  const std::string dest = dir.write("TO.OVL", destBytes);
  const shipdata::ReadResult before = shipdata::readShipFile(dest);
  ASSERT_TRUE(before.ok());

  const Outcome o = run({"import", source, dest});
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(o.out,
            "21 ships copied from FROM.OVL into TO.OVL; 1 ship without an engine skipped; 1 ship "
            "with no slot in V1.0 (Original)\n");
  const shipdata::ReadResult after = shipdata::readShipFile(dest);
  ASSERT_TRUE(after.ok());
  const shipdata::ReadResult src = shipdata::readShipFile(source);
  // Standard ships by index (17 is the B-Wing), user slot k of V1.2 (18 + k) into 17 + k.
  for (int i = 0; i < 22; ++i) {
    const int to = i < 17 ? i : i - 1;
    SCOPED_TRACE(i);
    if (i == 17) continue;
    const auto& expected = i == 4 ? before.data.ships[4] : src.data.ships[static_cast<size_t>(i)];
    EXPECT_EQ(after.data.ships[static_cast<size_t>(to)], expected);
  }
  EXPECT_EQ(after.data.settings, before.data.settings);

  const Outcome bad = run({"import", source, dir.file("NONE.OVL")});
  expectOneErrorLine(bad, "varkel-editor: " + dir.file("NONE.OVL") + ": ", "nothing was written");
  const Outcome notShips = run({"import", dir.write("X.OVL", bytesOf("no ships")), dest});
  expectOneErrorLine(notShips, "varkel-editor: " + dir.file("X.OVL") + ": ", "not a known");
  EXPECT_EQ(testsupport::readFile(source), testsupport::makeShipFile(rel("1.2"), 7, from));
}

// What is no ordinary file is refused at once, with its kind; a document that cannot be opened
// says why.
TEST(ModderCallsTest, ADocumentThatIsNoFileIsRefusedAtOnce) {
  testsupport::TempDir dir;
  const auto game = testsupport::makeShipFile(rel("1.0"), 2);
  const std::string path = dir.write("GAME.OVL", game);
  const std::string fifo = dir.file("pipe.json");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::filesystem::create_directory(dir.file("folder.json"));
  const struct {
    std::string document;
    const char* reason;
  } cases[] = {
      {fifo, "is a named pipe, not a file"},
      {dir.file("folder.json"), "is a directory, not a file"},
      {"/dev/null", "is a device, not a file"},
      {dir.file("GAME.OVL/x.json"), "Not a directory"},
      {dir.file("none.json"), "No such file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.document);
    expectOneErrorLine(run({"apply", path, c.document}), "varkel-editor: " + c.document + ": ",
                       c.reason);
    EXPECT_EQ(testsupport::readFile(path), game);
  }
}

// A file name's control characters are shown escaped; usage errors are one line; a mistyped
// command is named as one, while a file of that name is still the editor's to open.
TEST(ModderCallsTest, CallsAndNamesInMessagesAreOneSafeLine) {
  testsupport::TempDir dir;
  const std::string odd = dir.file("A\x1b]0;PWN\x07\x9b.OVL");
  expectOneErrorLine(
      run({"export", odd}),
      "varkel-editor: " + dir.path() + "/A\\x1b]0;PWN\\x07\\x9b.OVL: ", "No such file");
  expectOneErrorLine(run({"exprot", "GAME.OVL"}), "varkel-editor: unknown command 'exprot'",
                     "the commands are export, apply, diff, import and report");
  expectOneErrorLine(run({"export"}), "varkel-editor: ", "FILE is required");
  expectOneErrorLine(run({"apply", "A.OVL", "B.json", "--exit-code"}),
                     "varkel-editor: ", "--exit-code goes with --dry-run");
  expectOneErrorLine(run({"report", "A.OVL", "--deep\x1b"}), "varkel-editor: ", "--deep\\x1b");

  const std::string before = platform::currentDirectory();
  platform::setCurrentDirectory(dir.path());
  testsupport::writeFile("exprot", testsupport::makeShipFile(rel("1.0"), 2));
  std::vector<const char*> argv = {"varkel-editor", "exprot"};
  std::ostringstream out, err;
  const cli::CommandLineOutcome o = cli::runCommandLine(2, argv.data(), out, err, {});
  platform::setCurrentDirectory(before);
  EXPECT_TRUE(o.startEditor);
  EXPECT_EQ(o.file, "exprot");
}

// "-" is standard output for export and standard input for apply.
TEST(ModderCallsTest, ADashIsStandardInputAndOutput) {
  testsupport::TempDir dir;
  const auto game = testsupport::makeShipFile(rel("1.2"), 3, clitest::sampleOptions(rel("1.2"), 3));
  const std::string path = dir.write("GAME.OVL", game);
  const Outcome plain = run({"export", path});
  ASSERT_EQ(plain.status, 0) << plain.err;
  const Outcome dash = run({"export", path, "-o", "-"});
  EXPECT_EQ(dash.status, 0);
  EXPECT_EQ(dash.out, plain.out);
  EXPECT_FALSE(std::filesystem::exists(dir.file("-")));
  EXPECT_FALSE(std::filesystem::exists("-"));

  const Outcome applied =
      run({"apply", path, "-"}, R"({"ships": [{"index": 3, "name": "TIE Fighter", "hull": 500}]})");
  ASSERT_EQ(applied.status, 0) << applied.err;
  EXPECT_EQ(applied.out, "ship 3 TIE Fighter: hull 356 -> 500\n1 field changed in 1 ship\n");
  const format::Release& r = format::release("1.2");
  EXPECT_EQ(testsupport::readFile(path), clitest::patched(game, r.entry(3) + 46, {0xF4, 0x01}));
  expectOneErrorLine(run({"apply", path, "-"}, "{\"ships\": 5"),
                     "varkel-editor: standard input: ", "line 1, column 12");
}

// An output that cannot be written whole keeps its old document, and no temporary is left.
TEST(ModderCallsTest, AnExportThatFailsKeepsTheOldDocument) {
  testsupport::TempDir dir;
  const std::string path = dir.write("GAME.OVL", testsupport::makeShipFile(rel("1.0"), 6));
  const std::string old = "{\"old\": true}\n";
  const std::string target = dir.write("mod.json", bytesOf(old));
  ::chmod(target.c_str(), 0640);
  for (platform::faults::Op op :
       {platform::faults::Op::Write, platform::faults::Op::Sync, platform::faults::Op::Rename}) {
    platform::faults::failNext(op, dir.path(), ENOSPC);
    expectOneErrorLine(run({"export", path, "-o", target}), "varkel-editor: " + target + ": ",
                       "cannot be written: Disk full");
    platform::faults::clear();
    EXPECT_EQ(testsupport::readFile(target), bytesOf(old));
    EXPECT_EQ(testsupport::fileTree(dir.path()).size(), 2u);
  }
  ASSERT_EQ(run({"export", path, "-o", target}).status, 0);
  EXPECT_EQ(testsupport::readFile(target), bytesOf(run({"export", path}).out));
  struct stat st {};
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(testsupport::fileTree(dir.path()).size(), 2u);
  expectOneErrorLine(run({"export", path, "-o", dir.file("no/mod.json")}),
                     "varkel-editor: " + dir.file("no/mod.json") + ": ",
                     "cannot be created: No such file");
}

}  // namespace

namespace {

// The entry's listed bytes (fields and racks) of ship `from` in `source` put into ship `to`.
std::vector<uint8_t> withShip(std::vector<uint8_t> target, const format::Release& targetRelease,
                              int to, const std::vector<uint8_t>& source,
                              const format::Release& sourceRelease, int from) {
  for (auto [offset, width] : format::listedRanges())
    for (uint32_t k = 0; k < width; ++k)
      target.at(targetRelease.entry(to) + offset + k) =
          source.at(sourceRelease.entry(from) + offset + k);
  return target;
}

// diff --json gives the document of only what differs, with the second file's values; applied
// to another file of the release it changes exactly those bytes.
TEST(ModderCallsTest, DiffJsonIsTheChangeDocumentThatCarriesAMod) {
  testsupport::TempDir dir;
  auto opt = clitest::sampleOptions(rel("1.1"), 4);
  const auto original = testsupport::makeShipFile(rel("1.1"), 4, opt);
  const std::string a = dir.write("A.OVL", original);
  // Another install: the same tables, other bytes elsewhere.
  const auto other = testsupport::makeShipFile(rel("1.1"), 91, opt);
  const std::string c = dir.write("C.OVL", other);
  opt.ships[3].hull = 500;
  opt.ships[3].energyWeaponType[1] = 22;  // Ion Cannons, as the weapons window offers
  opt.racks[3][2].z = -2;
  opt.settings.instaLok = true;
  const std::string b = dir.write("B.OVL", testsupport::makeShipFile(rel("1.1"), 4, opt));

  const Outcome diff = run({"diff", "--json", a, b});
  EXPECT_EQ(diff.status, 1) << diff.err;
  EXPECT_EQ(diff.out, R"({
  "format": "varkel-ships",
  "version": 1,
  "release": "1.1",
  "settings": {
    "instaLok": true
  },
  "ships": [
    {
      "index": 3,
      "name": "TIE Fighter",
      "hull": 500,
      "energyWeapons": [
        {},
        {
          "type": 22
        }
      ],
      "racks": [
        {},
        {},
        {
          "z": -2
        }
      ]
    }
  ]
}
)");
  const Outcome same = run({"diff", "--json", a, a});
  EXPECT_EQ(same.status, 0);
  EXPECT_EQ(same.out,
            "{\n  \"format\": \"varkel-ships\",\n  \"version\": 1,\n  \"release\": "
            "\"1.1\",\n  \"ships\": []\n}\n");

  const std::string mod = dir.write("mod.json", bytesOf(diff.out));
  const Outcome applied = run({"apply", c, mod});
  ASSERT_EQ(applied.status, 0) << applied.err;
  const format::Release& r = format::release("1.1");
  std::vector<uint8_t> expected = clitest::patched(other, r.entry(3) + 46, {0xF4, 0x01});
  expected = clitest::patched(expected, r.entry(3) + 78, {22});
  expected = clitest::patched(expected, r.entry(3) + 106 + 16 + 4, {0xFE, 0xFF});
  for (const format::Site& site : format::sites(r))
    if (site.setting == shipdata::Setting::InstaLok)
      expected = clitest::patched(expected, site.offset, site.onBytes);
  EXPECT_EQ(testsupport::readFile(c), expected);
  EXPECT_EQ(run({"diff", b, c}).status, 0);
}

// Between releases the ships pair as the import pairs them and the document names the second
// file's release and indices.
TEST(ModderCallsTest, DiffJsonAcrossReleasesUsesTheTargetsIndices) {
  testsupport::TempDir dir;
  auto opt12 = clitest::sampleOptions(rel("1.2"), 6);
  testsupport::FixtureOptions opt11;
  for (size_t i = 0; i < 23; ++i) {
    if (i == 17) continue;  // the B-Wing
    opt11.ships.push_back(opt12.ships[i]);
    opt11.racks.push_back(opt12.racks[i]);
  }
  opt11.ships[18].pitch = 7;  // 1.1's User Def #2, 1.2's ship 19
  const std::string a = dir.write("A.OVL", testsupport::makeShipFile(rel("1.2"), 6, opt12));
  const std::string b = dir.write("B.OVL", testsupport::makeShipFile(rel("1.1"), 6, opt11));
  const Outcome diff = run({"diff", a, b, "--json"});
  EXPECT_EQ(diff.status, 1);
  EXPECT_EQ(diff.out, R"({
  "format": "varkel-ships",
  "version": 1,
  "release": "1.1",
  "ships": [
    {
      "index": 18,
      "name": "User Def #2",
      "pitch": 7
    }
  ]
}
)");
}

// export --ship gives only those ships (each once, by index) and no settings; the document
// puts them into the slots of their index in another file, or with --to into the slot named.
TEST(ModderCallsTest, OneShipAtATime) {
  testsupport::TempDir dir;
  auto optA = clitest::sampleOptions(rel("1.2"), 3);
  // Racks the weapons window offers, so that the B-Wing may go into another file's slot.
  optA.ships[17].energyWeaponStartRack = {0, 2, 4, 6};
  optA.ships[17].energyWeaponEndRack = {1, 3, 5, 11};
  optA.ships[17].projectileWeaponStartRack = {8, 10};
  optA.ships[17].projectileWeaponEndRack = {9, 10};
  const auto a12 = testsupport::makeShipFile(rel("1.2"), 3, optA);
  const auto b12 = testsupport::makeShipFile(rel("1.2"), 8, clitest::sampleOptions(rel("1.2"), 8));
  const auto c11 = testsupport::makeShipFile(rel("1.1"), 8, clitest::sampleOptions(rel("1.1"), 8));
  const std::string a = dir.write("A.OVL", a12), b = dir.write("B.OVL", b12),
                    c = dir.write("C.OVL", c11);
  const format::Release& r12 = format::release("1.2");
  const format::Release& r11 = format::release("1.1");

  const Outcome two = run({"export", a, "--ship", "17", "--ship", "5", "--ship", "17"});
  ASSERT_EQ(two.status, 0) << two.err;
  const auto doc = nlohmann::ordered_json::parse(two.out);
  std::vector<std::string> keys;
  for (const auto& [key, value] : doc.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"format", "version", "release", "file", "ships"}));
  ASSERT_EQ(doc["ships"].size(), 2u);
  EXPECT_EQ(doc["ships"][0]["index"], 5);
  EXPECT_EQ(doc["ships"][1]["index"], 17);
  EXPECT_EQ(doc["ships"][1]["name"], "B-Wing");
  expectOneErrorLine(run({"export", a, "--ship", "23"}), "varkel-editor: " + a + ": ",
                     "--ship 23: no such ship (0 to 22)");

  // Into the slots of their index; the file's bytes elsewhere stay.
  const std::string ships = dir.write("ships.json", bytesOf(two.out));
  ASSERT_EQ(run({"apply", b, ships}).status, 0);
  std::vector<uint8_t> expected = withShip(b12, r12, 5, a12, r12, 5);
  expected = withShip(expected, r12, 17, a12, r12, 17);
  EXPECT_EQ(testsupport::readFile(b), expected);

  // The B-Wing into 1.1's User Def #2; a document of two ships has no one slot.
  const std::string bwing =
      dir.write("bwing.json", bytesOf(run({"export", a, "--ship", "17"}).out));
  expectOneErrorLine(run({"apply", c, bwing}), "varkel-editor: " + bwing + ": ",
                     "release: \"1.2\" is not the file's release \"1.1\"");
  expectOneErrorLine(run({"apply", c, ships, "--to", "18"}), "varkel-editor: " + ships + ": ",
                     "ships: --to puts one ship into a slot; the document names 2");
  expectOneErrorLine(run({"apply", c, bwing, "--to", "22"}), "varkel-editor: " + bwing + ": ",
                     "ships: --to 22 is no ship of C.OVL (0 to 21)");
  EXPECT_EQ(testsupport::readFile(c), c11);
  const Outcome into = run({"apply", c, bwing, "--to", "18"});
  ASSERT_EQ(into.status, 0) << into.err;
  EXPECT_EQ(testsupport::readFile(c), withShip(c11, r11, 18, a12, r12, 17));
}

// A name that is not the slot's is applied with --rename-ok; what the weapons window refuses,
// with --any-value; --exit-code tells whether a dry run would change anything.
TEST(ModderCallsTest, TheOptionsThatLetADocumentThrough) {
  testsupport::TempDir dir;
  const auto game = testsupport::makeShipFile(rel("1.1"), 2, clitest::sampleOptions(rel("1.1"), 2));
  const std::string path = dir.write("GAME.OVL", game);
  const format::Release& r = format::release("1.1");

  const std::string renamed = dir.write(
      "renamed.json", bytesOf(R"({"ships": [{"index": 17, "name": "B-Wing", "pitch": 1}]})"));
  ASSERT_EQ(run({"apply", path, renamed}).status, 2);
  Outcome o = run({"apply", path, renamed, "--rename-ok"});
  ASSERT_EQ(o.status, 0) << o.err;
  std::vector<uint8_t> expected = clitest::patched(game, r.entry(17) + 63, {0x01});
  EXPECT_EQ(testsupport::readFile(path), expected);

  const std::string odd = dir.write(
      "odd.json",
      bytesOf(
          R"({"ships": [{"index": 2, "fireModes": 3, "energyWeapons": [{"startRack": 200, "endRack": 12}]}]})"));
  ASSERT_EQ(run({"apply", path, odd}).status, 2);
  EXPECT_EQ(testsupport::readFile(path), expected);
  o = run({"apply", path, odd, "--any-value"});
  ASSERT_EQ(o.status, 0) << o.err;
  expected = clitest::patched(expected, r.entry(2) + 89, {3});
  expected = clitest::patched(expected, r.entry(2) + 81, {200});
  expected = clitest::patched(expected, r.entry(2) + 85, {12});
  EXPECT_EQ(testsupport::readFile(path), expected);

  const std::string change =
      dir.write("change.json", bytesOf(R"({"ships": [{"index": 2, "pitch": 9}]})"));
  o = run({"apply", path, change, "--dry-run", "--exit-code"});
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.out, "ship 2 A-Wing: pitch " + std::to_string(game.at(r.entry(2) + 63)) +
                       " -> 9\n1 field changed in 1 ship\n");
  EXPECT_EQ(run({"apply", path, odd, "--dry-run", "--exit-code", "--any-value"}).status, 0);
  EXPECT_EQ(testsupport::readFile(path), expected);
}

// To a terminal the report shows the game's bytes as their code page 437 glyphs in UTF-8, so a
// name cannot steer the terminal; into a file or pipe, or with --raw, it is Print's bytes.
TEST(ModderCallsTest, TheReportIsSafeOnATerminal) {
  testsupport::TempDir dir;
  auto opt = clitest::sampleOptions(rel("1.0"), 5);
  opt.ships[4].longName = testsupport::field<24>(
      "\x1b]0;PWN\x07\x1b[2J\x9b"
      "1m",
      '\0');
  const std::string path = dir.write("GAME.OVL", testsupport::makeShipFile(rel("1.0"), 5, opt));
  const Outcome bytes = run({"report", path, "--detailed"});
  ASSERT_EQ(bytes.status, 0) << bytes.err;
  EXPECT_NE(bytes.out.find("\x1b]0;PWN\x07\x1b[2J\x9b"
                           "1m"),
            std::string::npos);
  EXPECT_EQ(run({"report", path, "--detailed", "--raw"}, "", true).out, bytes.out);

  const Outcome shown = run({"report", path, "--detailed"}, "", true);
  ASSERT_EQ(shown.status, 0);
  // ESC U+2190, BEL U+2022, 0x9B U+00A2; NUL a blank.
  EXPECT_NE(shown.out.find("\xE2\x86\x90]0;PWN\xE2\x80\xA2\xE2\x86\x90[2J\xC2\xA2"
                           "1m" +
                           std::string(9, ' ')),
            std::string::npos);
  for (char ch : shown.out) EXPECT_TRUE(ch == '\n' || static_cast<unsigned char>(ch) >= 0x20);
  size_t lineEnds = 0;
  for (size_t at = bytes.out.find("\r\n"); at != std::string::npos;
       at = bytes.out.find("\r\n", at + 1))
    ++lineEnds;
  EXPECT_EQ(static_cast<size_t>(std::count(shown.out.begin(), shown.out.end(), '\n')), lineEnds);
  EXPECT_NE(shown.out.find("File: GAME.OVL\n"), std::string::npos);
}

}  // namespace
