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
#include "platform/fault_injection.h"
#include "platform/file_system.h"
#include "shipdata/ship_file.h"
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

// What a save of an edit to the deep file did.
struct DeepSave {
  std::vector<testsupport::ScriptedPrompter::Shown> boxes;
  int steps = 0;            // system calls the save made
  std::string folderAfter;  // the current folder after it
};

// File > Save writes the deep file by its name in its own folder, held since the open, even
// with another folder current and a file of the same name in it; the journal beside the deep
// file is gone afterwards, and the folder current before the save is current again.
struct DeepSaveTest : DeepChain {
  int deepFolder = -1;  // the deep folder, opened by the test itself
  std::vector<uint8_t> before, after;
  const std::vector<uint8_t> decoy = testsupport::makeShipFile(rel("1.2"), 9);

  void SetUp() override {
    DeepChain::SetUp();
    testsupport::ScriptedPrompter prompter;
    ASSERT_EQ(openAtStart(deepest + "/game.ovl", prompter), Outcome::Opened);
    deepFolder = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);  // where the open left it
    ASSERT_GE(deepFolder, 0);
    before = readAt(deepFolder, "game.ovl");
    ASSERT_FALSE(before.empty());
    after = before;
    shipdata::ShipRecord ship0 = testsupport::savedShip0(3);
    ship0.enginePower = 12;
    testsupport::putShipEntry(after, rel("1.2"), 0, ship0);
    dir.write("game.ovl", decoy);
  }
  void TearDown() override {
    platform::faults::clear();
    if (deepFolder >= 0) ::close(deepFolder);
  }

  // Opens the deep file at start, makes the temporary folder current, edits ship 0 and saves,
  // failing the save's step `failing` (none for 0).
  DeepSave saveEdit(int failing = 0) {
    DeepSave run;
    testsupport::ScriptedPrompter prompter;
    forms::Desktop desktop;
    desktop.setPrompter(&prompter);
    app::EditorApp editor(desktop);
    editor.start();
    if (editor.openShipFile(cli::startChoiceFor(deepest + "/game.ovl")) != Outcome::Opened) {
      ADD_FAILURE() << "not opened";
      return run;
    }
    testsupport::CwdGuard elsewhere(dir.path());
    editor.mainWindow().get<forms::TextBox>("tbEnginePower").setText("12");
    prompter.queueAnswer(forms::Answer::Yes);
    failing == 0 ? platform::faults::countSteps() : platform::faults::failStep(failing, EIO);
    app::saveShipFile(editor.state(), editor.mainWindow(), prompter);
    run.steps = platform::faults::stepCount();
    platform::faults::clear();
    run.boxes = prompter.shown();
    run.folderAfter = platform::currentDirectory();
    return run;
  }
  // The deep file as the next open finds it: a journal left beside it is played back first.
  std::vector<uint8_t> reopened() {
    testsupport::CwdGuard back;
    EXPECT_EQ(::fchdir(deepFolder), 0);
    EXPECT_TRUE(shipdata::readShipFile("game.ovl").status == shipdata::ReadResult::Status::Ok);
    return readAt(deepFolder, "game.ovl");
  }
  void putBack() {
    const int fd = ::openat(deepFolder, "game.ovl", O_WRONLY | O_TRUNC | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, before.data(), before.size()), static_cast<ssize_t>(before.size()));
    ::close(fd);
  }
};

TEST_F(DeepSaveTest, AFileDeeperThanPathMaxSavesInItsOwnFolder) {
  const DeepSave run = saveEdit();
  ASSERT_EQ(run.boxes.size(), 1u) << run.boxes.back().text;  // the question only
  EXPECT_EQ(run.boxes[0].title, "Save Changes...");
  EXPECT_EQ(readAt(deepFolder, "game.ovl"), after);
  EXPECT_NE(::faccessat(deepFolder, ".game.ovl-journal", F_OK, 0), 0);
  EXPECT_EQ(errno, ENOENT);
  EXPECT_EQ(testsupport::readFile(dir.file("game.ovl")), decoy);
  EXPECT_EQ(run.folderAfter, dir.path());
}

// The deep save failed at each of its system calls in turn: either it says it failed, and the
// file opened again is as it was, or it saved, and the file holds the edit. The other folder's
// file is never touched, and the folder current before is current again, or a box says why not.
TEST_F(DeepSaveTest, ADeepSaveFailingAtAnyStepLeavesTheOldFileOrTheNew) {
  const int steps = saveEdit().steps;
  ASSERT_GT(steps, 10);
  for (int n = 1; n <= steps; ++n) {
    SCOPED_TRACE("step " + std::to_string(n) + " of " + std::to_string(steps));
    putBack();
    const DeepSave run = saveEdit(n);
    ASSERT_FALSE(run.boxes.empty());
    const auto& last = run.boxes.back();
    if (last.title == "Save Error") {
      EXPECT_NE(last.text.find("Input/output error"), std::string::npos) << last.text;
      EXPECT_EQ(reopened(), before);
    } else {
      EXPECT_EQ(reopened(), after);
    }
    EXPECT_EQ(testsupport::readFile(dir.file("game.ovl")), decoy);
    if (run.folderAfter != dir.path()) {
      EXPECT_NE(last.text.find("cannot be entered again"), std::string::npos) << last.text;
    }
  }
}

// A name that is not in the deep folder is looked for there only.
TEST_F(DeepChain, AMissingFileDeepDownIsNotFound) {
  testsupport::ScriptedPrompter prompter;
  EXPECT_EQ(openAtStart(deepest + "/other.ovl", prompter), Outcome::NotFound);
  ASSERT_EQ(prompter.shown().size(), 1u);
  EXPECT_EQ(prompter.shown()[0].text, "OVL File Not Found");
}

}  // namespace
