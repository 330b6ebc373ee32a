// How often the file dialog reads its folder: once per Open or Save As and once per change of
// folder, for both of its lists.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "dialogs/file_dialog.h"
#include "platform/fault_injection.h"
#include "platform/file_system.h"
#include "support/cwd_guard.h"
#include "support/dialog_harness.h"
#include "support/ship_fixture.h"

namespace {

using dialogs::FileDialog;
namespace faults = platform::faults;

class FileDialogListingTest : public ::testing::Test, protected testsupport::DialogHarness {
 protected:
  void SetUp() override {
    for (const char* name : {"b.ovl", "A.OVL", "c.plt"}) dir_.write(name, {1, 2, 3});
    std::filesystem::create_directory(dir_.file("Sub"));
    std::filesystem::create_directory(dir_.file("other"));
    dir_.write("Sub/inner.ovl", {1});
  }
  // An armed failure and the recorded steps live outside the fixture, so they are cleared here
  // lest they reach the next test.
  void TearDown() override { faults::clear(); }

  // The folders read (opened for their entries) since the steps were last counted.
  static std::vector<std::string> foldersRead() {
    std::vector<std::string> out;
    // Other file operations are recorded as well, so only listings pass. A folder read twice
    // appears twice, which makes the comparisons below fail.
    for (const faults::StepRecord& step : faults::steps())
      if (step.op == faults::Op::ListDir) out.push_back(step.path);
    return out;
  }
  static std::vector<std::string> rows(const forms::ListBox& list) {
    std::vector<std::string> out;
    for (int i = 0; i < list.listCount(); ++i) out.push_back(list.list(i));
    return out;
  }

  // The order matters: cwd_ takes its path from dir_, and destruction runs in reverse, with slot
  // first and dir_ last.
  testsupport::TempDir dir_;
  testsupport::CwdGuard cwd_{dir_.path()};
  forms::FormSlot<FileDialog> slot = slotFor<FileDialog>();
};

TEST_F(FileDialogListingTest, AnOpenReadsTheFolderOnceForBothLists) {
  const std::string here = platform::currentDirectory();
  // Counting starts before the dialog is fetched, so a read made while loading it would count as
  // well.
  faults::countSteps();
  FileDialog& dialog = slot.get();
  dialog.showForOpen();
  EXPECT_EQ(foldersRead(), std::vector<std::string>{here});
  EXPECT_EQ(rows(dialog.File1), (std::vector<std::string>{"A.OVL", "b.ovl", "c.plt"}));
  const std::vector<std::string> dirRows = rows(dialog.Dir1);
  ASSERT_GE(dirRows.size(), 2u);
  // A subfolder is indented by one space per slash in the path, plus one: under /tmp/x that is
  // three spaces.
  const std::string indent(static_cast<size_t>(std::count(here.begin(), here.end(), '/')) + 1, ' ');
  // Case is ignored in the order: by character code, the capital S of Sub would come before other.
  EXPECT_EQ(dirRows[dirRows.size() - 2], indent + "other");
  EXPECT_EQ(dirRows.back(), indent + "Sub");

  faults::countSteps();
  dialog.showForSaveAs();
  EXPECT_EQ(foldersRead(), std::vector<std::string>{here});
}

TEST_F(FileDialogListingTest, AChangeOfFolderReadsTheNewFolderOnce) {
  FileDialog& dialog = slot.get();
  dialog.showForOpen();
  const std::string sub = platform::joinPath(platform::currentDirectory(), "Sub");
  faults::countSteps();
  dialog.Dir1.setPath(sub);
  EXPECT_EQ(foldersRead(), std::vector<std::string>{sub});
  EXPECT_EQ(dialog.File1.path(), sub);
  EXPECT_EQ(rows(dialog.File1), std::vector<std::string>{"inner.ovl"});
}

// An unreadable folder says why in both lists, from its one reading.
TEST_F(FileDialogListingTest, AFolderThatCannotBeReadSaysWhyInBothLists) {
  FileDialog& dialog = slot.get();
  // The failure is used up by one listing. Were the second list to read the folder by itself, it
  // would succeed and show entries instead of the reason.
  faults::failNext(faults::Op::ListDir, platform::currentDirectory(), EACCES);
  dialog.showForOpen();
  const std::vector<std::string> unreadable = {"<cannot read>", "Permission denied"};
  EXPECT_EQ(rows(dialog.File1), unreadable);
  const std::vector<std::string> dirRows = rows(dialog.Dir1);
  ASSERT_GE(dirRows.size(), 2u);
  EXPECT_EQ(std::vector<std::string>(dirRows.end() - 2, dirRows.end()), unreadable);
  // The row with the reason stands for no folder, so it has no path.
  EXPECT_EQ(dialog.Dir1.entryPath(static_cast<int>(dirRows.size()) - 1), "");
}

}  // namespace
