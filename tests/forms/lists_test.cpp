#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "forms/desktop.h"
#include "platform/file_system.h"
#include "support/ship_fixture.h"
#include "test_util.h"

using namespace forms;
using namespace formstest;

namespace {

struct ListsFixture : ::testing::Test {
  testsupport::TempDir dir;
  Desktop desktop;
  Form form{"Fopen", 4, 10, 16, 63, "Open File..."};
  void SetUp() override {
    for (const char* name : {"pilot1.plt", "ACE.PLT", "ships.ovl", "notes"})
      dir.write(name, {1, 2, 3});
    std::filesystem::create_directory(dir.file("sub"));
    std::filesystem::create_directory(dir.file("Zeta"));
    dir.write("sub/deep.plt", {1});
    form.attach(desktop);
  }
  std::vector<std::string> items(const ListBox& list) {
    std::vector<std::string> out;
    for (int i = 0; i < list.listCount(); ++i) out.push_back(list.list(i));
    return out;
  }
};

TEST_F(ListsFixture, FileListMatchesPatternCaseInsensitivelyAndShowsUpperCase) {
  FileListBox& files = form.addFileListBox("File1", {6, 2, 8, 20}, "*.PLT");
  files.setPath(dir.path());
  std::vector<std::string> want = {"ACE.PLT", "PILOT1.PLT"};
  EXPECT_EQ(items(files), want);
  EXPECT_EQ(files.fileName(), "");  // nothing selected after a refresh
  files.setListIndex(1);
  EXPECT_EQ(files.fileName(), "PILOT1.PLT");
  EXPECT_EQ(files.fileNameOnDisk(), "pilot1.plt");
  files.setPattern("*.*");
  want = {"ACE.PLT", "NOTES", "PILOT1.PLT", "SHIPS.OVL"};
  EXPECT_EQ(items(files), want);
  EXPECT_EQ(files.listIndex(), -1);
  dir.write("new.plt", {0});
  files.refresh();
  EXPECT_EQ(files.listCount(), 5);
}

TEST_F(ListsFixture, DirListShowsAncestorsThenSubdirectoriesAndEnterDescends) {
  DirListBox& dirs = form.addDirListBox("Dir1", {6, 25, 8, 22});
  FileListBox& files = form.addFileListBox("File1", {6, 2, 8, 20}, "*.PLT");
  std::vector<std::string> changes;
  dirs.onChange = [&] {
    changes.push_back(dirs.path());
    files.setPath(dirs.path());
  };
  dirs.setPath(dir.path());
  const std::string path = platform::absolutePath(dir.path());
  int depth = 0;
  for (char c : path) depth += c == '/';
  // "/" then one entry per component, each indented one more, then the subdirectories.
  ASSERT_EQ(dirs.listCount(), depth + 1 + 2);
  EXPECT_EQ(dirs.list(0), "/");
  const std::string leaf = path.substr(path.find_last_of('/') + 1);
  EXPECT_EQ(dirs.list(depth), std::string(depth, ' ') + platform::toUpper(leaf));
  EXPECT_EQ(dirs.listIndex(), depth);  // the current directory is selected
  EXPECT_EQ(dirs.list(depth + 1), std::string(depth + 1, ' ') + "SUB");
  EXPECT_EQ(dirs.list(depth + 2), std::string(depth + 1, ' ') + "ZETA");
  EXPECT_EQ(files.listCount(), 2);

  form.show();
  dirs.setFocus();
  press(desktop, key::kDown);  // onto SUB
  press(desktop, key::kEnter);
  EXPECT_EQ(dirs.path(), platform::joinPath(path, "sub"));
  std::vector<std::string> want = {"DEEP.PLT"};
  EXPECT_EQ(items(files), want);
  // Double-click the parent entry to go back up.
  const int parentRow = dirs.screenRow() + 1 + (depth - dirs.topIndex());
  click(desktop, parentRow, dirs.screenCol() + 3, MouseEvent::Kind::DoubleClick);
  EXPECT_EQ(dirs.path(), path);
  want = {path, platform::joinPath(path, "sub"), path};
  EXPECT_EQ(changes, want);
}

TEST_F(ListsFixture, DriveChangeLeadsTheDirectoryListToTheCurrentDirectory) {
  DriveListBox& drive = form.addDriveListBox("Drive1", {3, 33, 1, 6});
  DirListBox& dirs = form.addDirListBox("Dir1", {6, 25, 8, 22});
  dirs.setPath(dir.path());
  int changes = 0;
  drive.onChange = [&] {
    ++changes;
    dirs.setPath(drive.drive());
  };
  ASSERT_GE(drive.listCount(), 1);
  EXPECT_EQ(drive.drive(), platform::currentDrive());
  drive.setDrive(drive.list(0));
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(dirs.path(), platform::currentDirectory());
  // Picking from its drop-down changes the drive too.
  form.show();
  drive.setFocus();
  press(desktop, key::kF4);
  press(desktop, key::kEnter);
  EXPECT_EQ(changes, 2);
}

}  // namespace
