/*
 * Runs the program's command line in process and checks what comes back: whether the editor is to
 * start, the exit status, and the text on each of the two streams. parse() gathers all of this for
 * one argument list, so a test is a call and its expectations. Only the last test generates files;
 * its steps build on each other, because the apply in the middle changes the file that the later
 * steps read.
 */
#include "cli/command_line.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "cli_fixture.h"

namespace {

struct Parsed {
  cli::CommandLineOutcome outcome;
  std::string out, err;
};

// The program name goes in first as argv[0]. The pointers are taken once `args` has its final
// size, since a later insert could move the strings and leave argv dangling.
Parsed parse(std::vector<std::string> args) {
  args.insert(args.begin(), "varkel-editor");
  std::vector<const char*> argv;
  for (const std::string& a : args) argv.push_back(a.c_str());
  std::ostringstream out, err;
  cli::CommandLineOptions options;
  // A fixed version lets the --version check compare the whole line.
  options.version = "9.8.7";
  // Braced initializers are evaluated left to right, so the command has finished before the two
  // streams are read.
  Parsed p{cli::runCommandLine(static_cast<int>(argv.size()), argv.data(), out, err, options),
           out.str(), err.str()};
  return p;
}

TEST(CommandLineTest, TheEditorStartsWithOrWithoutAFile) {
  Parsed p = parse({});
  EXPECT_TRUE(p.outcome.startEditor);
  EXPECT_FALSE(p.outcome.file.has_value());
  p = parse({"mods/GAME.OVL"});
  EXPECT_TRUE(p.outcome.startEditor);
  // The path must come through as typed, folder included. An empty optional compares unequal to a
  // string, so a missing file fails here too.
  EXPECT_EQ(p.outcome.file, "mods/GAME.OVL");
  EXPECT_EQ(p.out + p.err, "");
}

TEST(CommandLineTest, HelpListsEveryCommandAndHowToQuit) {
  const Parsed p = parse({"--help"});
  EXPECT_FALSE(p.outcome.startEditor);
  EXPECT_EQ(p.outcome.exitStatus, 0);
  for (const char* text : {"varkel-editor [FILE.OVL]", "export FILE.OVL [-o OUT.json]",
                           "apply FILE.OVL CHANGES.json [--dry-run]", "diff A.OVL B.OVL",
                           "report FILE.OVL [--detailed]", "File > Exit (Alt+F, then X)", "F10"})
    EXPECT_NE(p.out.find(text), std::string::npos) << text;
  EXPECT_EQ(parse({"--version"}).out, "varkel-editor 9.8.7\n");
}

TEST(CommandLineTest, ABadCallGivesStatusTwoAndTheReasonOnStandardError) {
  // An unknown option, two files without a command, missing operands, an option without its value,
  // and one operand too many.
  const std::vector<std::vector<std::string>> calls = {
      {"--bogus"},          {"A.OVL", "B.OVL"},    {"export"},
      {"apply", "A.OVL"},   {"diff", "A.OVL"},     {"report"},
      {"report", "--deep"}, {"export", "A", "-o"}, {"diff", "A", "B", "C"},
  };
  for (const auto& call : calls) {
    SCOPED_TRACE(call.front() + (call.size() > 1 ? " " + call[1] : ""));
    const Parsed p = parse(call);
    EXPECT_FALSE(p.outcome.startEditor);
    EXPECT_EQ(p.outcome.exitStatus, 2);
    EXPECT_EQ(p.out, "");
    // rfind with position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(p.err.rfind("varkel-editor: ", 0), 0u) << p.err;
  }
}

// A command's help is its own: its options, an example and its statuses, not the editor's keys.
TEST(CommandLineTest, EachCommandsHelpIsItsOptionsAnExampleAndItsStatuses) {
  const struct {
    const char* command;
    const char* option;
    const char* example;
  } cases[] = {
      {"export", "--ship", "Example: varkel-editor export GAME.OVL -o mod.json"},
      {"apply", "--dry-run", "Example: varkel-editor apply GAME.OVL mod.json --dry-run"},
      {"diff", "--json", "Example: varkel-editor diff --json ORIGINAL.OVL MODDED.OVL > mod.json"},
      {"import", "DEST", "Example: varkel-editor import MOD.OVL GAME.OVL"},
      {"report", "--detailed", "Example: varkel-editor report GAME.OVL --detailed > ships.txt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    const Parsed p = parse({c.command, "--help"});
    EXPECT_EQ(p.outcome.exitStatus, 0);
    EXPECT_NE(p.out.find(c.option), std::string::npos) << p.out;
    EXPECT_NE(p.out.find(c.example), std::string::npos) << p.out;
    EXPECT_NE(p.out.find("Exit status: 0"), std::string::npos) << p.out;
    EXPECT_EQ(p.out.find("F10"), std::string::npos) << p.out;
    EXPECT_EQ(p.out.find("File > Exit"), std::string::npos) << p.out;
  }
}

// A bad call is said in the program's words, in one short line.
TEST(CommandLineTest, ABadCallIsSaidInOneShortLine) {
  // The -1 after --to is read as that option's value, not as an option of its own, while a leading
  // dash where a file belongs is refused with a hint.
  const struct {
    std::vector<std::string> call;
    const char* line;
  } cases[] = {
      {{"apply", "GAME.OVL", "D.json", "--to", "-1"}, "--to: -1 is not a slot number"},
      {{"apply", "GAME.OVL", "D.json", "--to", "x"}, "--to: x is not a slot number"},
      {{"export", "GAME.OVL", "-o"}, "-o needs a file name"},
      {{"export", "GAME.OVL", "--output"}, "--output needs a file name"},
      {{"export", "GAME.OVL", "--ship"}, "--ship needs a ship number"},
      {{"export", "GAME.OVL", "--ship", "x"}, "--ship: x is not a ship number"},
      {{"report", "GAME.OVL", "-o", "x"}, "report: unexpected argument '-o'"},
      {{"apply", "-dash.OVL", "D.json"},
       "-dash.OVL is taken for an option; to name a file that starts with '-', write "
       "./-dash.OVL or put -- before it"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const Parsed p = parse(c.call);
    EXPECT_EQ(p.outcome.exitStatus, 2);
    // The whole of standard error is compared, so a usage text or a second line after the reason
    // would fail.
    EXPECT_EQ(p.err, std::string("varkel-editor: ") + c.line + " (see varkel-editor --help)\n");
  }
}

TEST(CommandLineTest, CommandsRunWithTheirOptions) {
  testsupport::TempDir dir;
  const auto& release = clitest::rel("1.1");
  auto opt = clitest::sampleOptions(release, 2);
  const auto bytes = testsupport::makeShipFile(release, 2, opt);
  const std::string a = dir.write("A.OVL", bytes);
  // B is made from the same seed and options as A after this one edit, so the two files differ in
  // ship 0's pitch alone.
  opt.ships[0].pitch = 9;
  const std::string b = dir.write("B.OVL", testsupport::makeShipFile(release, 2, opt));

  Parsed p = parse({"export", a, "-o", dir.file("a.json")});
  EXPECT_EQ(p.outcome.exitStatus, 0) << p.err;
  EXPECT_EQ(p.out, "");
  EXPECT_FALSE(testsupport::readFile(dir.file("a.json")).empty());

  p = parse({"diff", a, b});
  // Status 1 means that the files differ; the same call gives 0 further down, once the apply has
  // made A equal to B.
  EXPECT_EQ(p.outcome.exitStatus, 1);
  EXPECT_EQ(p.out, "ship 0 Varkel: pitch 249 -> 9\n");

  const std::string doc = R"({"ships": [{"index": 0, "pitch": 9}]})";
  testsupport::writeFile(dir.file("c.json"), std::vector<uint8_t>(doc.begin(), doc.end()));
  p = parse({"apply", a, dir.file("c.json"), "--dry-run"});
  EXPECT_EQ(p.outcome.exitStatus, 0) << p.err;
  // The dry run succeeds but must leave A as it was, or the real apply below would find nothing to
  // change.
  EXPECT_EQ(testsupport::readFile(a), bytes);
  p = parse({"apply", a, dir.file("c.json")});
  EXPECT_EQ(p.outcome.exitStatus, 0) << p.err;
  EXPECT_EQ(p.out, "ship 0 Varkel: pitch 249 -> 9\n1 field changed in 1 ship\n");
  EXPECT_EQ(parse({"diff", a, b}).outcome.exitStatus, 0);

  p = parse({"report", a, "--detailed"});
  EXPECT_EQ(p.outcome.exitStatus, 0);
  // The report names the file without its folder and ends its lines with CR LF.
  EXPECT_NE(p.out.find("File: A.OVL\r\n"), std::string::npos);
  EXPECT_GT(p.out.size(), parse({"report", a}).out.size());
}

}  // namespace
