/*
 * Checks the diff and report commands and how a file named at start is opened, using generated
 * ship files in temporary folders. The diff tests compare exact output lines and the status: 0 for
 * equal, 1 for different, 2 for an error. The report test runs the command and the editor's own
 * print on one file and expects the same bytes. The start tests turn a path into a file dialog
 * choice and, in two of them, hand it to an editor whose message boxes are recorded by a scripted
 * prompter. Opening a file can move the current folder, so tests that open one put it back before
 * their temporary folder goes.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "app/editor_app.h"
#include "cli/commands.h"
#include "cli/editor_start.h"
#include "cli_fixture.h"
#include "forms/desktop.h"
#include "platform/file_system.h"
#include "support/cwd_guard.h"
#include "support/scripted_prompter.h"

namespace {

using clitest::Outcome;
using clitest::rel;

// Calls the command function directly, without the command line parser, and gathers status, output
// and errors so that a test can check all three.
Outcome diffOf(const std::string& a, const std::string& b) {
  std::ostringstream out, err;
  Outcome r;
  r.status = cli::diffCommand(a, b, out, err);
  r.out = out.str();
  r.err = err.str();
  return r;
}

TEST(DiffTest, EqualFilesGiveNoLineAndStatusZero) {
  testsupport::TempDir dir;
  const auto opt = clitest::sampleOptions(rel("1.1"), 4);
  // Same tables and settings, different bytes elsewhere (another seed).
  const std::string a = dir.write("A.OVL", testsupport::makeShipFile(rel("1.1"), 4, opt));
  const std::string b = dir.write("B.OVL", testsupport::makeShipFile(rel("1.1"), 77, opt));
  const Outcome r = diffOf(a, b);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "");
}

TEST(DiffTest, EachDifferingFieldIsOneLineAndStatusOne) {
  testsupport::TempDir dir;
  auto opt = clitest::sampleOptions(rel("1.2"), 4);
  const std::string a = dir.write("A.OVL", testsupport::makeShipFile(rel("1.2"), 4, opt));
  opt.ships[3].hull = 500;
  opt.ships[3].longName[0] = '\0';
  opt.racks[21][5].projectiles = -7;
  opt.settings.timerStopped = true;
  const std::string b = dir.write("B.OVL", testsupport::makeShipFile(rel("1.2"), 4, opt));
  // The lines come in a fixed order, whatever the order of the edits above: settings first, then
  // ships by index, and longName before hull within ship 3. The old hull is 300 + 13 * 4 + 5 =
  // 357.
  const Outcome r = diffOf(a, b);
  EXPECT_EQ(r.status, 1);
  // Ship 3 of seed 4: k = 4, v = 5, hull 300 + 13 k + v.
  EXPECT_EQ(r.out,
            "settings: timerStopped false -> true\n"
            "ship 3 TIE Fighter: longName \"Long Ship 4/5           \" -> "
            "\"\\u0000ong Ship 4/5           \"\n"
            "ship 3 TIE Fighter: hull 357 -> 500\n"
            "ship 21 User Def #4: racks[5].projectiles " +
                std::to_string(testsupport::sampleRacks(21, 4)[5].projectiles) + " -> -7\n");
}

// Files of 1.2 and 1.0 holding the same ships as the import pairs them: standard ships by
// index, the B-Wing on one side only, user slot k with user slot k.
TEST(DiffTest, ShipsOfAnotherReleaseArePairedAsTheImportPairsThem) {
  const auto& r12 = rel("1.2");
  const auto& r10 = rel("1.0");
  auto opt12 = clitest::sampleOptions(r12, 6);
  testsupport::FixtureOptions opt10;
  // Indexes 0 to 16 mean the same ship in both releases. Index 17 of release 1.2, the B-Wing, is
  // left out of the 1.0 tables, which moves the user slots down by one.
  for (int i = 0; i < 17; ++i) {
    opt10.ships.push_back(opt12.ships[static_cast<size_t>(i)]);
    opt10.racks.push_back(opt12.racks[static_cast<size_t>(i)]);
  }
  for (int k = 1; k <= 5; ++k) {  // 1.2: slots at 18-22; 1.0: at 17-21
    // For k = 2 this reads index 17 + 2 = 19 of release 1.2 and appends it as index 18 of the 1.0
    // table.
    opt10.ships.push_back(opt12.ships[static_cast<size_t>(17) + static_cast<size_t>(k)]);
    opt10.racks.push_back(opt12.racks[static_cast<size_t>(17) + static_cast<size_t>(k)]);
  }
  testsupport::TempDir dir;
  const std::string a = dir.write("A.OVL", testsupport::makeShipFile(r12, 6, opt12));
  const std::string b = dir.write("B.OVL", testsupport::makeShipFile(r10, 6, opt10));

  Outcome r = diffOf(a, b);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "release: 1.2 -> 1.0\nship 17 B-Wing: only in A.OVL\n");
  // With the arguments swapped the release line turns round, but the B-Wing line still names
  // A.OVL, the file that holds the ship, and not the first argument.
  r = diffOf(b, a);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "release: 1.0 -> 1.2\nship 17 B-Wing: only in A.OVL\n");

  // Index 18 here pairs with index 19 in A.OVL. As the two differ, the expected line gives both,
  // as 19/18, in the order of the arguments.
  opt10.ships[18].hull = 1;  // 1.0's user slot 2
  const std::string c = dir.write("C.OVL", testsupport::makeShipFile(r10, 6, opt10));
  r = diffOf(a, c);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out,
            "release: 1.2 -> 1.0\nship 17 B-Wing: only in A.OVL\n"
            "ship 19/18 User Def #2: hull " +
                std::to_string(opt12.ships[19].hull) + " -> 1\n");
}

TEST(DiffTest, AnErrorGivesStatusTwo) {
  testsupport::TempDir dir;
  const std::string a = dir.write("A.OVL", testsupport::makeShipFile(rel("1.0"), 1));
  // Status 2 keeps a failed comparison apart from status 1, which means that the files were read
  // and differ.
  const Outcome r = diffOf(a, dir.file("MISSING.OVL"));
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "");
}

// The command and the editor both get this clock, so the two reports cannot differ by the moment
// at which each was made.
platform::LocalDateTime fixedTime() {
  return {2024, 2, 29, 23, 59, 58};
}

// The report command gives the bytes File > Print appends to a print file, for the same file
// opened as the editor opens a file named on the command line.
TEST(ReportTest, ReportIsWhatPrintAppendsBriefAndDetailed) {
  testsupport::TempDir dir;
  auto opt = clitest::sampleOptions(rel("1.2"), 3);
  opt.settings.unlimitedProjectiles = true;
  opt.settings.timerStopped = true;
  const std::string path = dir.write("game.ovl", testsupport::makeShipFile(rel("1.2"), 3, opt));
  // Noted before the editor opens a file from the temporary folder, and restored at the end of the
  // test while that folder still exists.
  const std::string before = platform::currentDirectory();
  for (bool detailed : {false, true}) {
    SCOPED_TRACE(detailed ? "detailed" : "brief");
    std::ostringstream out, err;
    ASSERT_EQ(cli::reportCommand(path, detailed, out, err, fixedTime), 0) << err.str();

    forms::Desktop desktop;
    testsupport::ScriptedPrompter prompter;
    desktop.setPrompter(&prompter);
    app::EditorAppOptions options;
    options.clock = fixedTime;
    app::EditorApp editor(desktop, options);
    editor.start();
    ASSERT_EQ(editor.openShipFile(cli::openChoiceFor(path)),
              dialogs::MainWindowLink::OpenOutcome::Opened);
    EXPECT_EQ(editor.state().currentFileName, "GAME.OVL");
    // Printing appends to its file, so each round needs a file of its own; a shared one would hold
    // the brief report in front of the detailed one.
    const std::string printed = dir.file(detailed ? "detailed.txt" : "brief.txt");
    editor.printSetup().destination = printed;
    // Queued before printReport(), which takes the answer as the choice between a detailed report
    // (Yes) and a brief one (No).
    prompter.queueAnswer(detailed ? forms::Answer::Yes : forms::Answer::No);
    editor.printReport();

    const auto bytes = testsupport::readFile(printed);
    EXPECT_EQ(out.str(), std::string(bytes.begin(), bytes.end()));
    EXPECT_NE(out.str().find("File: GAME.OVL\r\n"), std::string::npos);
    // The first line feed must be the second half of the first CR LF pair, so no bare line feed
    // can come before it.
    EXPECT_EQ(out.str().find('\n'), out.str().find("\r\n") + 1);  // CR LF line ends
  }
  platform::setCurrentDirectory(before);
}

TEST(EditorStartTest, TheFileArgumentBecomesTheFileDialogsChoice) {
  const std::string cwd = platform::currentDirectory();
  const struct {
    std::string path;
    std::string directory;
    std::string name;
  } cases[] = {
      {"/tmp/mods/game.ovl", "/tmp/mods", "GAME.OVL"},
      {"/GAME.OVL", "/", "GAME.OVL"},
      {"sub/../Ships.Ovl", cwd, "SHIPS.OVL"},
      {"plain.ovl", cwd, "PLAIN.OVL"},
      {"/tmp/mods/", "/tmp", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const dialogs::FileChoice choice = cli::openChoiceFor(c.path);
    EXPECT_EQ(choice.directory, c.directory);
    EXPECT_EQ(choice.nameBoxText, c.name);
    EXPECT_EQ(choice.listFileName, "");
    EXPECT_EQ(choice.drive, "");
  }
}

// Started in a folder that was removed, the editor looks for a relative name nowhere and says
// why; an absolute one needs no current folder.
TEST(EditorStartTest, AStartInARemovedFolderOpensOnlyAbsolutePaths) {
  testsupport::TempDir dir;
  dir.write("GAME.OVL", testsupport::makeShipFile(rel("1.0"), 2));
  // Declared after dir and therefore destroyed before it, and created while the current folder
  // still exists, ahead of the step into a removed one.
  testsupport::CwdGuard cwd;
  testsupport::enterRemovedFolder(dir.path());
  const dialogs::FileChoice relative = cli::openChoiceFor("sub/game.ovl");
  EXPECT_EQ(relative.directory, "");
  // The name is still taken from the path when the current folder cannot be found.
  EXPECT_EQ(relative.nameBoxText, "GAME.OVL");
  const dialogs::FileChoice absolute = cli::openChoiceFor(dir.file("GAME.OVL"));
  EXPECT_EQ(absolute.directory, dir.path());

  forms::Desktop desktop;
  testsupport::ScriptedPrompter prompter;
  desktop.setPrompter(&prompter);
  app::EditorApp editor(desktop);
  editor.start();
  EXPECT_EQ(editor.openShipFile(relative), dialogs::MainWindowLink::OpenOutcome::NotFound);
  // Counted before the second open, so the one box belongs to the relative path. The same editor
  // then opens the absolute one, so the failure does not block later opens.
  ASSERT_EQ(prompter.shown().size(), 1u);
  EXPECT_NE(prompter.shown()[0].text.find("The current folder cannot be found: No such file"),
            std::string::npos);
  EXPECT_EQ(editor.openShipFile(absolute), dialogs::MainWindowLink::OpenOutcome::Opened);
}

// A failed open at start shows the open's own message and leaves no file open.
TEST(EditorStartTest, AFailedOpenShowsItsMessageAndNoFileIsOpen) {
  testsupport::TempDir dir;
  testsupport::FixtureOptions junk;
  // Without its signature the file can be read but is refused as invalid, which separates this
  // case from the two missing files below.
  junk.withSignature = false;
  dir.write("JUNK.OVL", testsupport::makeShipFile(rel("1.0"), 2, junk));
  const std::string before = platform::currentDirectory();
  const struct {
    std::string path;
    std::string message;
  } cases[] = {
      {dir.file("JUNK.OVL"), "Invalid .OVL File"},
      {dir.file("NONE.OVL"), "OVL File Not Found"},
      {dir.file("nodir/NONE.OVL"), "OVL File Not Found"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    // A new desktop, prompter and editor for each case, so that the count of one box covers this
    // open alone.
    forms::Desktop desktop;
    testsupport::ScriptedPrompter prompter;
    desktop.setPrompter(&prompter);
    app::EditorApp editor(desktop);
    editor.start();
    EXPECT_NE(editor.openShipFile(cli::openChoiceFor(c.path)),
              dialogs::MainWindowLink::OpenOutcome::Opened);
    ASSERT_EQ(prompter.shown().size(), 1u);
    EXPECT_EQ(prompter.shown()[0].text, c.message);
    // The failure leaves the editor running with no file, ready for another open, instead of
    // asking it to quit.
    EXPECT_FALSE(editor.state().fileOpen());
    EXPECT_FALSE(desktop.quitRequested());
  }
  platform::setCurrentDirectory(before);
}

}  // namespace
