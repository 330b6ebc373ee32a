// A file named at start in a folder deeper than one path may name.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "app/editor_app.h"
#include "app/file_commands.h"
#include "app/main_window.h"
#include "cli/editor_start.h"
#include "cli_fixture.h"
#include "forms/controls.h"
#include "forms/desktop.h"
#include "platform/file_system.h"
#include "support/cwd_guard.h"
#include "support/deep_folders.h"
#include "support/scripted_prompter.h"
#include "support/ship_fixture.h"

namespace {

using clitest::rel;
using Outcome = dialogs::MainWindowLink::OpenOutcome;

// Ship 0 as an unedited save leaves it, so that a save changes only what a test edits.
testsupport::FixtureOptions savable() {
  testsupport::FixtureOptions options;
  options.ships = testsupport::sampleShips(rel("1.2"), 5);
  options.ships[0] = testsupport::savedShip0(3);
  options.racks = testsupport::sampleRackTable(rel("1.2"), 5);
  return options;
}

// The bytes of `name` in the folder open as `folder`, read without the editor's code.
std::vector<uint8_t> readAt(int folder, const char* name) {
  std::vector<uint8_t> bytes;
  const int fd = ::openat(folder, name, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return bytes;
  uint8_t block[65536];
  for (ssize_t n; (n = ::read(fd, block, sizeof block)) > 0;)
    bytes.insert(bytes.end(), block, block + n);
  ::close(fd);
  return bytes;
}

// Fifty folders of 100-byte names: over 5,000 bytes below the temporary folder.
struct DeepChain : ::testing::Test {
  testsupport::TempDir dir;
  testsupport::CwdGuard cwd;  // after `dir`, so the test leaves the chain before it goes
  std::string top = dir.file(std::string(90, 'd'));
  std::string deepest;
  ~DeepChain() override { testsupport::removeTree(top); }  // before TempDir tries
  void SetUp() override {
    ASSERT_EQ(::mkdir(top.c_str(), 0755), 0);
    deepest = testsupport::makeFolderChain(top, 50, std::string(97, 'f') + "-", "game.ovl",
                                           testsupport::makeShipFile(rel("1.2"), 5, savable()));
    ASSERT_GT(deepest.size(), static_cast<size_t>(PATH_MAX));
  }
  Outcome openAtStart(const std::string& path, testsupport::ScriptedPrompter& prompter) {
    forms::Desktop desktop;
    desktop.setPrompter(&prompter);
    app::EditorApp editor(desktop);
    editor.start();
    const Outcome outcome = editor.openShipFile(cli::startChoiceFor(path));
    if (outcome == Outcome::Opened) {
      EXPECT_EQ(editor.state().currentFileName, "GAME.OVL");
      EXPECT_EQ(editor.state().shipCount(), 23);  // release 1.2 has 23 ships
    }
    return outcome;
  }
};

TEST_F(DeepChain, AnAbsolutePathLongerThanPathMaxOpens) {
  testsupport::ScriptedPrompter prompter;
  EXPECT_EQ(openAtStart(deepest + "/game.ovl", prompter), Outcome::Opened)
      << (prompter.shown().empty() ? "" : prompter.shown()[0].text);
  // The editor is left in the file's folder, as File > Open leaves it.
  EXPECT_EQ(platform::currentDirectory(), deepest);
}

TEST_F(DeepChain, ARelativePathFromADeepFolderOpens) {
  const std::string middle = top + "/" + std::string(97, 'f') + "-0";
  testsupport::CwdGuard inMiddle(middle);
  std::string rest;
  for (int i = 1; i < 50; ++i) rest += std::string(97, 'f') + "-" + std::to_string(i) + "/";
  testsupport::ScriptedPrompter prompter;
  EXPECT_EQ(openAtStart(rest + "game.ovl", prompter), Outcome::Opened)
      << (prompter.shown().empty() ? "" : prompter.shown()[0].text);
}

// File > Save writes the deep file by its name in its own folder, held since the open, even
// with another folder current and a file of the same name in it; the journal beside the deep
// file is gone afterwards, and the folder current before the save is current again.
TEST_F(DeepChain, AFileDeeperThanPathMaxSavesInItsOwnFolder) {
  testsupport::ScriptedPrompter prompter;
  forms::Desktop desktop;
  desktop.setPrompter(&prompter);
  app::EditorApp editor(desktop);
  editor.start();
  ASSERT_EQ(editor.openShipFile(cli::startChoiceFor(deepest + "/game.ovl")), Outcome::Opened);
  const int deepFolder = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);  // the open's folder
  ASSERT_GE(deepFolder, 0);
  std::vector<uint8_t> expected = readAt(deepFolder, "game.ovl");
  ASSERT_FALSE(expected.empty());
  const std::vector<uint8_t> decoy = testsupport::makeShipFile(rel("1.2"), 9);
  dir.write("game.ovl", decoy);
  testsupport::CwdGuard elsewhere(dir.path());

  editor.mainWindow().get<forms::TextBox>("tbEnginePower").setText("12");
  prompter.queueAnswer(forms::Answer::Yes);
  app::saveShipFile(editor.state(), editor.mainWindow(), prompter);

  ASSERT_EQ(prompter.shown().size(), 1u) << prompter.shown().back().text;  // the question only
  EXPECT_EQ(prompter.shown()[0].title, "Save Changes...");
  shipdata::ShipRecord ship0 = testsupport::savedShip0(3);
  ship0.enginePower = 12;
  testsupport::putShipEntry(expected, rel("1.2"), 0, ship0);
  EXPECT_EQ(readAt(deepFolder, "game.ovl"), expected);
  EXPECT_NE(::faccessat(deepFolder, ".game.ovl-journal", F_OK, 0), 0);
  EXPECT_EQ(errno, ENOENT);
  EXPECT_EQ(testsupport::readFile(dir.file("game.ovl")), decoy);
  EXPECT_EQ(platform::currentDirectory(), dir.path());
  ::close(deepFolder);
}

// A name that is not in the deep folder is looked for there only.
TEST_F(DeepChain, AMissingFileDeepDownIsNotFound) {
  testsupport::ScriptedPrompter prompter;
  EXPECT_EQ(openAtStart(deepest + "/other.ovl", prompter), Outcome::NotFound);
  ASSERT_EQ(prompter.shown().size(), 1u);
  EXPECT_EQ(prompter.shown()[0].text, "OVL File Not Found");
}

}  // namespace
