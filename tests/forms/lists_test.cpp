/*
 * Runs the file, directory and drive lists against real temporary folders. Setting a path fills a
 * list's rows, which the tests read back as text, as painted cells or as the path behind a row;
 * keys and clicks reach the lists through the desktop, and onChange callbacks hand a new path from
 * one list to another. Later tests cover names that are not plain ASCII, folders that cannot be
 * read, where the rows give the reason instead, and very deep paths.
 */
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <string>
#include <vector>

#include "forms/controls.h"
#include "forms/desktop.h"
#include "platform/fault_injection.h"
#include "platform/file_system.h"
#include "support/cwd_guard.h"
#include "support/ship_fixture.h"
#include "test_util.h"

using namespace forms;
using namespace formstest;

namespace {

// A folder with four files and two subfolders. The mixed case is deliberate: "sub" must come
// before "Zeta", while plain byte order would put the capital Z first.
struct ListsFixture : ::testing::Test {
  testsupport::TempDir dir;
  Desktop desktop;
  Form form{"Fopen", 4, 10, 16, 63, "Open File..."};
  void SetUp() override {
    for (const char* name : {"pilot1.plt", "ACE.PLT", "ships.ovl", "notes"})
      dir.write(name, {1, 2, 3});
    std::filesystem::create_directory(dir.file("sub"));
    std::filesystem::create_directory(dir.file("Zeta"));
    // Lies one level down, so it must stay out of the top folder's list and appear only after
    // descending into sub.
    dir.write("sub/deep.plt", {1});
    form.attach(desktop);
  }
  // Copies the rows in list order, so a comparison checks order and count as well as names.
  std::vector<std::string> items(const ListBox& list) {
    std::vector<std::string> out;
    for (int i = 0; i < list.listCount(); ++i) out.push_back(list.list(i));
    return out;
  }
};

TEST_F(ListsFixture, FileListMatchesPatternCaseInsensitivelyAndShowsNamesAsStored) {
  FileListBox& files = form.add<FileListBox>("File1", {6, 2, 8, 20}, "*.PLT");
  files.setPath(dir.path());
  std::vector<std::string> want = {"ACE.PLT", "pilot1.plt"};
  EXPECT_EQ(items(files), want);
  EXPECT_EQ(files.fileName(), "");  // nothing selected after a refresh
  files.setListIndex(1);
  EXPECT_EQ(files.fileName(), "pilot1.plt");
  EXPECT_EQ(files.fileNameOnDisk(), "pilot1.plt");
  files.setPattern("*.*");
  // The pattern *.* also takes "notes", which has no dot, but neither of the subfolders.
  want = {"ACE.PLT", "notes", "pilot1.plt", "ships.ovl"};
  EXPECT_EQ(items(files), want);
  EXPECT_EQ(files.listIndex(), -1);
  dir.write("new.plt", {0});
  files.refresh();
  // The four files from SetUp and the new one.
  EXPECT_EQ(files.listCount(), 5);
}

TEST_F(ListsFixture, DirListShowsAncestorsThenSubdirectoriesAndEnterDescends) {
  DirListBox& dirs = form.add<DirListBox>("Dir1", {6, 25, 8, 22});
  FileListBox& files = form.add<FileListBox>("File1", {6, 2, 8, 20}, "*.PLT");
  std::vector<std::string> changes;
  // Set before the first setPath, so that call is already reported and makes the first of the
  // three entries in changes.
  dirs.onChange = [&] {
    changes.push_back(dirs.path());
    files.setPath(dirs.path());
  };
  dirs.setPath(dir.path());
  const std::string path = platform::absolutePath(dir.path());
  // Counting slashes gives the row of the current directory. For "/tmp/x" the depth is 2: rows 0
  // to 2 are "/", " tmp" and "  x", then sub and Zeta follow, which makes five rows.
  int depth = 0;
  for (char c : path) depth += c == '/';
  // "/" then one entry per component, each indented one more, then the subdirectories.
  ASSERT_EQ(dirs.listCount(), depth + 1 + 2);
  EXPECT_EQ(dirs.list(0), "/");
  const std::string leaf = path.substr(path.find_last_of('/') + 1);
  EXPECT_EQ(dirs.list(depth), std::string(depth, ' ') + leaf);
  EXPECT_EQ(dirs.listIndex(), depth);  // the current directory is selected
  EXPECT_EQ(dirs.list(depth + 1), std::string(depth + 1, ' ') + "sub");
  // Both subfolders have the same indent, one deeper than the current directory, although their
  // row numbers differ.
  EXPECT_EQ(dirs.list(depth + 2), std::string(depth + 1, ' ') + "Zeta");
  // The callback has passed the path on, so the file list shows the two .plt files without being
  // told directly.
  EXPECT_EQ(files.listCount(), 2);

  form.show();
  dirs.setFocus();
  press(desktop, key::kDown);  // onto sub
  press(desktop, key::kEnter);
  EXPECT_EQ(dirs.path(), platform::joinPath(path, "sub"));
  std::vector<std::string> want = {"deep.plt"};
  EXPECT_EQ(items(files), want);
  // Double-click the parent entry to go back up.
  const int parentRow = dirs.screenRow() + 1 + (depth - dirs.topIndex());
  // After the descent the parent keeps its row number, depth, since the ancestors above it are
  // unchanged. The screen row adds one for the border and takes off topIndex, because the list may
  // have scrolled.
  click(desktop, parentRow, dirs.screenCol() + 3, MouseEvent::Kind::DoubleClick);
  EXPECT_EQ(dirs.path(), path);
  want = {path, platform::joinPath(path, "sub"), path};
  EXPECT_EQ(changes, want);
}

TEST_F(ListsFixture, DriveChangeLeadsTheDirectoryListToTheCurrentDirectory) {
  DriveListBox& drive = form.add<DriveListBox>("Drive1", {3, 33, 1, 6});
  DirListBox& dirs = form.add<DirListBox>("Dir1", {6, 25, 8, 22});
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
  // A drive stands for its current folder, so the list leaves the temporary folder for the working
  // directory.
  EXPECT_EQ(dirs.path(), platform::currentDirectory());
  // Picking from its drop-down changes the drive too.
  form.show();
  drive.setFocus();
  press(desktop, key::kF4);
  press(desktop, key::kEnter);
  // No arrow key was pressed in the drop-down, so confirming the row it opened on counts as a
  // change too.
  EXPECT_EQ(changes, 2);
}

// The characters painted in a list's row, inside its border.
std::u32string rowChars(Desktop& desktop, const ListBox& list, int row) {
  const Screen& screen = desktop.render();
  std::u32string out;
  // Leaves out the border column on each side: a list 20 wide gives 18 characters. Trailing blanks
  // are then dropped, so the expected text needs no padding.
  for (int c = 1; c < list.width() - 1; ++c)
    out += screen.at(list.screenRow() + 1 + row, list.screenCol() + c).ch;
  while (!out.empty() && out.back() == U' ') out.pop_back();
  return out;
}

TEST(NamesOnDisk, EveryNameIsItsOwnRowShownAsItsCharactersAndChosenAsStored) {
  struct Case {
    const char* label;
    // The name's raw bytes, which is also what list() returns for its row.
    std::string onDisk;
    std::u32string painted;
    std::string boxText;  // code page 437 bytes
  };
  // The twins need a file system that tells upper from lower case, and the lone E9 byte one that
  // takes names as raw bytes. The long name has 23 characters for 18 columns, so 17 are painted
  // and then the cut mark, while its box text stays whole.
  const Case cases[] = {
      {"upper twin", "A.OVL", U"A.OVL", "A.OVL"},
      {"lower twin", "a.ovl", U"a.ovl", "a.ovl"},
      {"latin", "jos\xC3\xA9.ovl", U"jos\u00E9.ovl", "jos\x82.ovl"},
      {"not utf-8", "M\xE9.OVL", U"M\uFFFD.OVL", "M?.OVL"},
      {"long", "ABCDEFGHIJKLMNOPQRS.OVL", U"ABCDEFGHIJKLMNOPQ~", "ABCDEFGHIJKLMNOPQRS.OVL"},
      {"cyrillic", "\xD1\x88\xD0\xB8\xD0\xBF.OVL", U"\u0448\u0438\u043F.OVL", "???.OVL"},
  };
  testsupport::TempDir dir;
  for (const Case& c : cases) dir.write(c.onDisk, {1});
  Desktop desktop;
  Form form{"Fopen", 4, 10, 16, 63, "Open File..."};
  form.attach(desktop);
  FileListBox& files = form.add<FileListBox>("File1", {1, 2, 8, 20}, "*.*");
  files.setPath(dir.path());
  form.show();
  ASSERT_EQ(files.listCount(), static_cast<int>(std::size(cases)));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    int row = -1;
    // Looks the row up by its stored name, so the test does not depend on how these names sort.
    for (int i = 0; i < files.listCount(); ++i)
      if (files.list(i) == c.onDisk) row = i;
    ASSERT_GE(row, 0);
    EXPECT_EQ(rowChars(desktop, files, row), c.painted);  // nothing selected: all rows plain
  }
  // A second pass, because selecting a row during the first would change how the rows are painted.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    for (int i = 0; i < files.listCount(); ++i)
      if (files.list(i) == c.onDisk) files.setListIndex(i);
    EXPECT_EQ(files.fileNameOnDisk(), c.onDisk);
    EXPECT_EQ(files.fileName(), c.boxText);
    // The box's text, as the list put it there, stands for this very file.
    EXPECT_EQ(files.nameOnDiskFor(files.fileName()), c.onDisk);
  }
  // Typed text is a name in UTF-8, whatever the list's selection.
  EXPECT_EQ(files.nameOnDiskFor("JOS\x82.OVL"), "JOS\xC3\xA9.OVL");
}

// Lists made in a working directory that was removed say why they show nothing, and name no
// other folder; a folder chosen then is shown as usual.
TEST(NamesOnDisk, ACurrentFolderThatCannotBeToldShowsWhy) {
  testsupport::TempDir dir;
  // Declared after dir, so its destructor runs before that of the temporary folder.
  testsupport::CwdGuard cwd;
  // Has to come before the lists are made: they look up the current folder when constructed, and
  // their rows are checked below without any setPath.
  testsupport::enterRemovedFolder(dir.path());
  Desktop desktop;
  Form form{"Fopen", 4, 10, 16, 63, "Open File..."};
  form.attach(desktop);
  FileListBox& files = form.add<FileListBox>("File1", {1, 2, 8, 20}, "*.*");
  DirListBox& dirs = form.add<DirListBox>("Dir1", {1, 25, 8, 22});
  const std::vector<std::string> why = {"<cannot read>",
                                        "The current folder cannot be found: No such file"};
  const auto rows = [](const ListBox& list) {
    std::vector<std::string> out;
    for (int i = 0; i < list.listCount(); ++i) out.push_back(list.list(i));
    return out;
  };
  EXPECT_EQ(rows(files), why);
  EXPECT_EQ(rows(dirs), why);
  EXPECT_EQ(files.path(), "");
  EXPECT_EQ(dirs.path(), "");
  // Row 1 holds the reason, which is not a folder, so it has no path to go to.
  EXPECT_EQ(dirs.entryPath(1), "");
  dirs.setPath("/");  // the drive: its current folder, which cannot be told either
  EXPECT_EQ(rows(dirs), why);

  dir.write("A.OVL", {1});
  // The working directory is still gone at this point; an absolute path is enough for the lists to
  // recover.
  files.setPath(dir.path());
  dirs.setPath(dir.path());
  EXPECT_EQ(rows(files), std::vector<std::string>{"A.OVL"});
  EXPECT_EQ(dirs.path(), dir.path());
  EXPECT_EQ(dirs.list(dirs.listCount() - 1).find("<cannot read>"), std::string::npos);
}

TEST(NamesOnDisk, AFolderThatCannotBeReadShowsWhyAndNamesNothing) {
  testsupport::TempDir dir;
  dir.write("A.OVL", {1});
  std::filesystem::create_directory(dir.file("sub"));
  Desktop desktop;
  Form form{"Fopen", 4, 10, 16, 63, "Open File..."};
  form.attach(desktop);
  FileListBox& files = form.add<FileListBox>("File1", {1, 2, 8, 20}, "*.*");
  DirListBox& dirs = form.add<DirListBox>("Dir1", {1, 25, 8, 22});
  // Root reads every folder whatever its mode, so the refusal is injected.
  platform::faults::failNext(platform::faults::Op::ListDir, dir.path(), EACCES);
  // Reads the folder and meets the injected error, whose text becomes the second row.
  files.setPath(dir.path());
  const std::vector<std::string> want = {"<cannot read>", "Permission denied"};
  std::vector<std::string> shown;
  for (int i = 0; i < files.listCount(); ++i) shown.push_back(files.list(i));
  EXPECT_EQ(shown, want);
  // The reason can be selected like any row, but it must not pass for a file called "Permission
  // denied".
  files.setListIndex(1);
  EXPECT_EQ(files.fileName(), "");
  EXPECT_EQ(files.fileNameOnDisk(), "");

  // A folder removed after it was chosen: the directory list says so too.
  const std::string gone = dir.file("sub");
  // Chosen while it still exists, then removed, so it is the refresh that finds it missing.
  dirs.setPath(gone);
  std::filesystem::remove(gone);
  dirs.refresh();
  // The two message rows are counted from the end because other rows may stand above them. The
  // check that follows keeps rows - 2 from going negative.
  const int rows = dirs.listCount();
  ASSERT_GE(rows, 2);
  EXPECT_EQ(dirs.list(rows - 2), "<cannot read>");
  EXPECT_EQ(dirs.list(rows - 1), "No such file");
  EXPECT_EQ(dirs.entryPath(rows - 1), "");
  form.show();
  dirs.setFocus();
  dirs.setListIndex(rows - 1);
  press(desktop, key::kEnter);
  EXPECT_EQ(dirs.path(), platform::absolutePath(gone));  // nowhere to go
  // Faults are set through free functions and belong to no object of this test, so any left over
  // could reach the next one.
  platform::faults::clear();
}

// Three hundred folders deep: every ancestor still has its row, one deeper each, and its path.
TEST(DeepFolders, EveryAncestorKeepsItsRowAndItsPath) {
  testsupport::TempDir dir;
  const std::string top = platform::absolutePath(dir.path());
  std::vector<std::string> chain;  // the folders below `top`, outermost first
  std::string deepest = top;
  for (int i = 0; i < 300; ++i) {
    std::string name = "level" + std::to_string(1000 + i) + "ab";  // 11 bytes, all distinct
    // Must come before the move below, which leaves name without a dependable value.
    deepest += "/" + name;
    chain.push_back(std::move(name));
  }
  // With its slash each folder adds 12 bytes, 3600 in all. The spare 10 leave room for "/leaf",
  // and the test stops here if the whole would not fit the platform's path limit.
  ASSERT_LT(deepest.size() + 10, static_cast<size_t>(PATH_MAX));
  std::filesystem::create_directories(deepest + "/leaf");
  Desktop desktop;
  Form form{"Fopen", 4, 10, 16, 63, "Open File..."};
  form.attach(desktop);
  DirListBox& dirs = form.add<DirListBox>("Dir1", {1, 25, 8, 22});
  dirs.setPath(deepest);

  int topDepth = 0;
  for (char c : top) topDepth += c == '/';
  const int depth = topDepth + 300;  // of the deepest folder's row
  // Rows 0 to depth are the ancestors and the current folder, and one more is leaf. With top at
  // "/tmp/x", topDepth is 2, depth is 302 and there are 304 rows.
  ASSERT_EQ(dirs.listCount(), depth + 2);
  EXPECT_EQ(dirs.list(0), "/");
  EXPECT_EQ(dirs.entryPath(0), "/");
  EXPECT_EQ(dirs.entryPath(topDepth), top);
  std::string path = top;
  // The indent soon outgrows the box, which is only 22 wide, yet list() must return the whole
  // text. ASSERT stops at the first wrong row instead of reporting hundreds.
  for (int i = 0; i < 300; ++i) {
    path += "/" + chain[static_cast<size_t>(i)];
    const int row = topDepth + 1 + i;
    ASSERT_EQ(dirs.list(row),
              std::string(static_cast<size_t>(row), ' ') + chain[static_cast<size_t>(i)]);
    ASSERT_EQ(dirs.entryPath(row), path);
  }
  EXPECT_EQ(dirs.listIndex(), depth);
  EXPECT_EQ(dirs.list(depth + 1), std::string(static_cast<size_t>(depth) + 1, ' ') + "leaf");
  EXPECT_EQ(dirs.entryPath(depth + 1), deepest + "/leaf");
  // One past the last row: the answer is an empty path.
  EXPECT_EQ(dirs.entryPath(depth + 2), "");

  // Choosing an ancestor goes up to it.
  dirs.setPath(dirs.entryPath(topDepth + 1));
  EXPECT_EQ(dirs.path(), top + "/" + chain[0]);
  // After going up to chain[0], rows 0 to topDepth + 1 lead to it and its only subfolder,
  // chain[1], comes last.
  ASSERT_EQ(dirs.listCount(), topDepth + 3);
  EXPECT_EQ(dirs.list(topDepth + 2),
            std::string(static_cast<size_t>(topDepth) + 2, ' ') + chain[1]);
}

}  // namespace
