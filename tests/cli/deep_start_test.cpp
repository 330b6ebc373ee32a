// A file named at start in a folder deeper than one path may name.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "app/editor_app.h"
#include "cli/editor_start.h"
#include "cli_fixture.h"
#include "forms/desktop.h"
#include "platform/file_system.h"
#include "support/cwd_guard.h"
#include "support/deep_folders.h"
#include "support/scripted_prompter.h"

namespace {

using clitest::rel;
using Outcome = dialogs::MainWindowLink::OpenOutcome;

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
                                           testsupport::makeShipFile(rel("1.2"), 5));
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

// A name that is not in the deep folder is looked for there only.
TEST_F(DeepChain, AMissingFileDeepDownIsNotFound) {
  testsupport::ScriptedPrompter prompter;
  EXPECT_EQ(openAtStart(deepest + "/other.ovl", prompter), Outcome::NotFound);
  ASSERT_EQ(prompter.shown().size(), 1u);
  EXPECT_EQ(prompter.shown()[0].text, "OVL File Not Found");
}

}  // namespace
