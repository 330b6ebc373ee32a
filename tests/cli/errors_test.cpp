/*
 * Runs the commands on bad input, one table row per error, and holds every row to the same rules
 * for status, message and untouched files. For each row the loop builds a fresh folder with a good
 * ship file, one without a signature and one cut short, adds the row's change document if it has
 * one, and runs the command. A row without a function of its own applies CHANGES.json to GAME.OVL;
 * the others choose their command and files themselves. A new error case therefore usually needs
 * only a new row.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli_fixture.h"

namespace {

using clitest::rel;

// Every error: status 2, one line on standard error that names the file at fault and the
// reason, nothing on standard output, and no file changed (compared byte for byte).
TEST(CommandErrorsTest, EveryErrorIsOneLineNamingTheFileAndChangesNothing) {
  // The range rows sit just past a limit: ship 22 where the last is 21, 32768 and -32769 for a
  // signed 16-bit word, 256 and -1 for a byte. The list rows have one entry too many, 3 weapon
  // slots for 2 and 13 racks for 12, and the text row has 6 characters for 5. The huge number is
  // 2^64 - 1, which a signed 64-bit integer cannot hold, so it must be refused and not wrap to -1.
  const struct {
    const char* what;
    // For the unreadable document the position counts from 1: in its third line four spaces, the
    // brace, "index", the colon, a space, the 1 and the first comma fill columns 1 to 16, so the
    // second comma is at column 17.
    const char* document;  // CHANGES.json; nullptr: none is written
    // Joined to the temporary folder when the message is checked, so it may also name a file that
    // does not exist.
    const char* faulty;    // the file the message names: GAME.OVL, CHANGES.json, ...
    const char* reason;    // a part of the reason
    // nullptr makes an empty function, which tests as false and selects the default apply call in
    // the loop.
    std::function<int(const testsupport::TempDir&, std::ostream&, std::ostream&)> run;
  } cases[] = {
      {"apply: unknown field", R"({"ships": [{"index": 1, "hul": 4}]})", "CHANGES.json",
       "ships[0].hul: unknown field", nullptr},
      {"apply: unknown rack field", R"({"ships": [{"index": 1, "racks": [{"w": 1}]}]})",
       "CHANGES.json", "ships[0].racks[0].w: unknown field", nullptr},
      {"apply: unknown weapon field",
       R"({"ships": [{"index": 1, "energyWeapons": [{"kind": 1}]}]})", "CHANGES.json",
       "unknown field", nullptr},
      {"apply: unknown setting", R"({"settings": {"godMode": true}})", "CHANGES.json",
       "settings.godMode: unknown field", nullptr},
      {"apply: unknown top-level key", R"({"shipz": []})", "CHANGES.json", "unknown field",
       nullptr},
      {"apply: ship index out of range", R"({"ships": [{"index": 22}]})", "CHANGES.json",
       "ships[0].index: 22 is outside its range 0 to 21", nullptr},
      {"apply: negative ship index", R"({"ships": [{"index": -1}]})", "CHANGES.json",
       "outside its range", nullptr},
      {"apply: ship without index", R"({"ships": [{"hull": 1}]})", "CHANGES.json", "no index",
       nullptr},
      {"apply: ship named twice", R"({"ships": [{"index": 1}, {"index": 1}]})", "CHANGES.json",
       "named twice", nullptr},
      {"apply: word too large", R"({"ships": [{"index": 1, "hull": 32768}]})", "CHANGES.json",
       "32768 is outside its range -32768 to 32767", nullptr},
      {"apply: word too small", R"({"ships": [{"index": 1, "racks": [{"x": -32769}]}]})",
       "CHANGES.json", "outside its range", nullptr},
      {"apply: byte too large", R"({"ships": [{"index": 1, "roll": 256}]})", "CHANGES.json",
       "256 is outside its range 0 to 255", nullptr},
      {"apply: negative byte", R"({"ships": [{"index": 1, "projectileWeapons": [{"type": -1}]}]})",
       "CHANGES.json", "outside its range 0 to 255", nullptr},
      {"apply: huge number", R"({"ships": [{"index": 1, "hull": 18446744073709551615}]})",
       "CHANGES.json", "outside its range", nullptr},
      {"apply: fraction", R"({"ships": [{"index": 1, "hull": 1.5}]})", "CHANGES.json",
       "not a whole number", nullptr},
      {"apply: number as text", R"({"ships": [{"index": 1, "hull": "500"}]})", "CHANGES.json",
       "not a whole number", nullptr},
      {"apply: setting not a boolean", R"({"settings": {"instaLok": 1}})", "CHANGES.json",
       "not true or false", nullptr},
      {"apply: too many weapon slots",
       R"({"ships": [{"index": 1, "projectileWeapons": [{}, {}, {}]}]})", "CHANGES.json",
       "more than 2 entries", nullptr},
      {"apply: too many racks",
       R"({"ships": [{"index": 1, "racks": [{},{},{},{},{},{},{},{},{},{},{},{},{}]}]})",
       "CHANGES.json", "more than 12 entries", nullptr},
      {"apply: text too long", R"({"ships": [{"index": 1, "cockpitFile": "ABCDEF"}]})",
       "CHANGES.json", "longer than 5 characters", nullptr},
      {"apply: character outside the code page",
       R"({"ships": [{"index": 1, "shortName": "\u20ac"}]})", "CHANGES.json", "code page 437",
       nullptr},
      {"apply: another release", R"({"release": "1.2", "ships": []})", "CHANGES.json",
       "is not the file's release \"1.0\"", nullptr},
      {"apply: another format", R"({"format": "other"})", "CHANGES.json", "format", nullptr},
      {"apply: unknown version", R"({"version": 2})", "CHANGES.json", "version", nullptr},
      {"apply: unreadable JSON", "{\n  \"ships\": [\n    {\"index\": 1,,}\n  ]\n}", "CHANGES.json",
       "line 3, column 17", nullptr},
      {"apply: not an object", "[1, 2]", "CHANGES.json", "not an object", nullptr},
      // A good change before the bad one: nothing of it is written.
      {"apply: all or nothing",
       R"({"settings": {"instaLok": true}, "ships": [{"index": 0, "hull": 5},
           {"index": 1, "hull": 99999}]})",
       "CHANGES.json", "ships[1].hull", nullptr},
      {"apply: document missing", nullptr, "CHANGES.json", "No such file", nullptr},
      {"apply: ship file missing", "{}", "NONE.OVL", "",
       [](const auto& dir, auto& out, auto& err) {
         // The document is a valid empty object, so the ship file is the only thing that can be at
         // fault. The next two rows rely on this too.
         return cli::applyCommand(dir.file("NONE.OVL"), dir.file("CHANGES.json"), false, out, err);
       }},
      {"apply: not a ship data file", "{}", "JUNK.OVL", "not a ship data file",
       [](const auto& dir, auto& out, auto& err) {
         return cli::applyCommand(dir.file("JUNK.OVL"), dir.file("CHANGES.json"), false, out, err);
       }},
      {"apply: too short", "{}", "SHORT.OVL", "too short",
       [](const auto& dir, auto& out, auto& err) {
         // SHORT.OVL keeps its signature, so it gets past the check that stops JUNK.OVL and fails
         // on its length instead.
         return cli::applyCommand(dir.file("SHORT.OVL"), dir.file("CHANGES.json"), false, out, err);
       }},
      {"export: missing", nullptr, "NONE.OVL", "",
       [](const auto& dir, auto& out, auto& err) {
         return cli::exportCommand(dir.file("NONE.OVL"), std::nullopt, out, err);
       }},
      {"export: too short", nullptr, "SHORT.OVL", "too short",
       [](const auto& dir, auto& out, auto& err) {
         // Names an output file, unlike the row above, so the last check of the loop can show that
         // a failed read leaves no out.json behind.
         return cli::exportCommand(dir.file("SHORT.OVL"), dir.file("out.json"), out, err);
       }},
      {"export: output cannot be created", nullptr, "nodir/out.json", "cannot be created",
       [](const auto& dir, auto& out, auto& err) {
         // The input is good and the folder nodir is never made, so the message has to name the
         // output path and not GAME.OVL.
         return cli::exportCommand(dir.file("GAME.OVL"), dir.file("nodir/out.json"), out, err);
       }},
      {"diff: second not a ship data file", nullptr, "JUNK.OVL", "not a ship data file",
       [](const auto& dir, auto& out, auto& err) {
         // The first file is good here and the second is good in the next row, so the two together
         // show that diff blames the right argument, whichever place it has.
         return cli::diffCommand(dir.file("GAME.OVL"), dir.file("JUNK.OVL"), out, err);
       }},
      {"diff: first missing", nullptr, "NONE.OVL", "",
       [](const auto& dir, auto& out, auto& err) {
         return cli::diffCommand(dir.file("NONE.OVL"), dir.file("GAME.OVL"), out, err);
       }},
      {"report: not a ship data file", nullptr, "JUNK.OVL", "not a ship data file",
       [](const auto& dir, auto& out, auto& err) {
         return cli::reportCommand(dir.file("JUNK.OVL"), true, out, err);
       }},
      {"report: too short", nullptr, "SHORT.OVL", "too short",
       [](const auto& dir, auto& out, auto& err) {
         return cli::reportCommand(dir.file("SHORT.OVL"), false, out, err);
       }},
  };
  // The rows depend on this release: its ships are numbered 0 to 21, and the document that names
  // release 1.2 must not match it.
  const auto& release = rel("1.0");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Made anew for each row, so no file is left over from an earlier one. The row with a missing
    // document fails as expected only if no CHANGES.json is there.
    testsupport::TempDir dir;
    const auto game = testsupport::makeShipFile(release, 8, clitest::sampleOptions(release, 8));
    dir.write("GAME.OVL", game);
    testsupport::FixtureOptions junkOpt;
    junkOpt.withSignature = false;
    const auto junk = testsupport::makeShipFile(release, 8, junkOpt);
    dir.write("JUNK.OVL", junk);
    testsupport::FixtureOptions shortOpt;
    shortOpt.length = release.shipTableOffset + 100;  // the signature, half a ship table
    const auto shortFile = testsupport::makeShipFile(release, 8, shortOpt);
    dir.write("SHORT.OVL", shortFile);
    // Declared outside the condition because the bytes are compared again after the command has
    // run.
    std::vector<uint8_t> document;
    // A null document must skip this block, since a std::string cannot be built from a null
    // pointer.
    if (c.document) {
      document.assign(c.document, c.document + std::string(c.document).size());
      dir.write("CHANGES.json", document);
    }

    std::ostringstream out, err;
    const int status =
        c.run ? c.run(dir, out, err)
              : cli::applyCommand(dir.file("GAME.OVL"), dir.file("CHANGES.json"), false, out, err);
    EXPECT_EQ(status, 2);
    EXPECT_TRUE(out.str().empty()) << out.str();
    const std::string message = err.str();
    // Stops the row on an empty message, for which size() - 1 below would wrap round to the
    // largest value.
    ASSERT_FALSE(message.empty());
    // The first line feed must also be the last character, which proves that there is exactly one
    // line and that it is ended.
    EXPECT_EQ(message.find('\n'), message.size() - 1) << "one line: " << message;
    // Matches at the start only, so the message must begin with the program name and the full path
    // of the file at fault.
    EXPECT_EQ(message.rfind(std::string("varkel-editor: ") + dir.file(c.faulty) + ": ", 0), 0u)
        << message;
    EXPECT_NE(message.find(c.reason), std::string::npos) << message;

    // All three ship files are compared in every row, so a command that wrote to a file it was not
    // given would be noticed as well.
    EXPECT_EQ(testsupport::readFile(dir.file("GAME.OVL")), game);
    EXPECT_EQ(testsupport::readFile(dir.file("JUNK.OVL")), junk);
    EXPECT_EQ(testsupport::readFile(dir.file("SHORT.OVL")), shortFile);
    // The change document is input only, so apply must leave it as it was too.
    if (c.document) {
      EXPECT_EQ(testsupport::readFile(dir.file("CHANGES.json")), document);
    }
    EXPECT_FALSE(std::filesystem::exists(dir.file("out.json")));
  }
}

}  // namespace
