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
#include "cli_fixture.h"
#include "platform/fault_injection.h"
#include "platform/file_system.h"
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
  const std::string hugeName(10'000'000, 'A');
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
                     "the commands are export, apply, diff and report");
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
  EXPECT_EQ(applied.out, "ship 3 TIE Fighter: hull 356 -> 500\n1 fields changed in 1 ships\n");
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
