/*
 * Runs the file system functions on real files in fresh temporary folders: finding a file whatever
 * the case of its name, listing by pattern, copying, working out paths and reporting errors.
 * Expected results are compared as full paths or as ordered lists of names, so spelling and sort
 * order are checked as well as presence. Refusals that are hard to provoke for real are injected
 * through platform::faults just before the call meant to meet them. The tests that depend on the
 * current folder hold a CwdGuard, because that folder belongs to the whole process.
 */
#include "platform/file_system.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "platform/fault_injection.h"
#include "support/cwd_guard.h"
#include "support/ship_fixture.h"

namespace {

using testsupport::TempDir;

// Keeps the order of the listing, so comparing with a literal list checks the sorting too.
std::vector<std::string> shown(const std::vector<platform::DirEntry>& entries) {
  std::vector<std::string> out;
  for (const auto& e : entries) out.push_back(e.name);
  return out;
}

// The result is the folder joined with the spelling on disk: asking for "GAME.OVL" yields the path
// ending in "game.ovl". An empty string means not found.
TEST(FindFile, MatchesCaseInsensitivelyAndReturnsTheRealName) {
  TempDir dir;
  dir.write("game.ovl", {1});
  dir.write("PILOT.PLT", {1});
  // A folder with a file-like name and a file inside it, so that "SUB.OVL" and "SUB.OVL/INNER.OVL"
  // are refused for what they are, not because nothing is there.
  std::filesystem::create_directory(dir.file("SUB.OVL"));
  dir.write("SUB.OVL/INNER.OVL", {1});

  EXPECT_EQ(platform::findFile(dir.path(), "GAME.OVL"), dir.file("game.ovl"));
  EXPECT_EQ(platform::findFile(dir.path(), "Game.Ovl"), dir.file("game.ovl"));
  EXPECT_EQ(platform::findFile(dir.path(), "pilot.plt"), dir.file("PILOT.PLT"));

  // Never found: directories, paths, wildcards, drive parts, empty or missing names.
  for (const char* name : {"SUB.OVL", "SUB.OVL/INNER.OVL", "SUB.OVL\\INNER.OVL", "*.OVL",
                           "GAME.OV?", "C:GAME.OVL", "", "NONE.OVL", "GAME.OVL ", "./game.ovl"})
    EXPECT_EQ(platform::findFile(dir.path(), name), "") << name;
}

// Needs a file system that tells case apart; otherwise the two writes would hit one file.
TEST(FindFile, ExactSpellingWinsAmongCaseVariants) {
  TempDir dir;
  dir.write("Game.ovl", {1});
  dir.write("game.ovl", {2});
  EXPECT_EQ(platform::findFile(dir.path(), "game.ovl"), dir.file("game.ovl"));
  EXPECT_EQ(platform::findFile(dir.path(), "Game.ovl"), dir.file("Game.ovl"));
  // Neither file is spelled this way, so the test asks only that one of them is found, not which.
  EXPECT_NE(platform::findFile(dir.path(), "GAME.OVL"), "");
}

TEST(ListFiles, OrdinaryFilesMatchingThePatternAsStoredSortedWithoutCase) {
  TempDir dir;
  for (const char* n : {"b.ovl", "A.OVL", "pilot1.plt", "README", "x.ovl.bak", "a.ovl"})
    dir.write(n, {0});
  // "dir.ovl" fits "*.ovl" as a name, and so does the link to a device made below, but only
  // ordinary files may appear in the listFiles results.
  std::filesystem::create_directory(dir.file("dir.ovl"));
  std::filesystem::create_directory(dir.file("alpha"));
  std::filesystem::create_directory(dir.file("Games"));
  ::symlink("/dev/null", dir.file("dev.ovl").c_str());

  // Case twins are two entries, side by side.
  EXPECT_EQ(
      shown(platform::listFiles(dir.path(), "*.*")),
      (std::vector<std::string>{"A.OVL", "a.ovl", "b.ovl", "pilot1.plt", "README", "x.ovl.bak"}));
  // "x.ovl.bak" stays out: the pattern has to cover the whole name, not just a part of it.
  EXPECT_EQ(shown(platform::listFiles(dir.path(), "*.ovl")),
            (std::vector<std::string>{"A.OVL", "a.ovl", "b.ovl"}));
  // The pattern is compared without case, while the name comes back as stored.
  EXPECT_EQ(shown(platform::listFiles(dir.path(), "PILOT?.PLT")),
            (std::vector<std::string>{"pilot1.plt"}));
  // Folders are sorted without case as well: by byte value "Games" would come first, ahead of
  // "alpha".
  EXPECT_EQ(shown(platform::listSubdirectories(dir.path())),
            (std::vector<std::string>{"alpha", "dir.ovl", "Games"}));
  // Starts non-empty so that the check below proves a successful listing clears an old message.
  std::string error = "stale";
  EXPECT_EQ(platform::listFiles(dir.path(), "B.*", &error).size(), 1u);
  EXPECT_EQ(error, "");
}

TEST(ListFiles, AFolderThatCannotBeReadSaysWhy) {
  TempDir dir;
  dir.write("A.OVL", {0});
  std::filesystem::create_directory(dir.file("sub"));
  std::string error;
  EXPECT_TRUE(platform::listFiles(dir.file("nowhere"), "*.*", &error).empty());
  EXPECT_EQ(error, "No such file");
  // Root reads any folder whatever its mode, so the refusal is injected.
  platform::faults::failNext(platform::faults::Op::ListDir, dir.path(), EACCES);
  // The injected refusal is used up by this call, so the next listing of the same folder works
  // again and empties the message.
  EXPECT_TRUE(platform::listSubdirectories(dir.path(), &error).empty());
  EXPECT_EQ(error, "Permission denied");
  EXPECT_EQ(platform::listFiles(dir.path(), "*.*", &error).size(), 1u);
  EXPECT_EQ(error, "");
}

// "*.*" takes a name without a dot, and "GAME.*" takes "GAME" but not "GAMES". A "?" stands for
// exactly one character, so "A?.PLT" refuses "A.PLT". A semicolon separates alternatives, one of
// which has to match.
TEST(MatchesPattern, WildcardsLikeTheOldSystem) {
  struct Case {
    const char* name;
    const char* pattern;
    bool match;
  } cases[] = {
      {"GAME.OVL", "*.OVL", true},     {"game.ovl", "*.OVL", true}, {"GAME.OVLX", "*.OVL", false},
      {"GAME", "*.*", true},           {"GAME", "GAME.*", true},    {"GAMES", "GAME.*", false},
      {"A1.PLT", "A?.PLT", true},      {"A.PLT", "A?.PLT", false},  {"X.PLT", "*.OVL;*.PLT", true},
      {"X.TXT", "*.OVL;*.PLT", false}, {"ab", "*b*", true},         {"", "*", true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(platform::matchesPattern(c.name, c.pattern), c.match) << c.name << " " << c.pattern;
}

// Covers a target that exists and is longer or shorter than the source, a new name, and the source
// itself as target.
TEST(CopyFile, CopiesAndReplacesWithoutLeavingTemporaries) {
  TempDir dir;
  std::vector<uint8_t> data(100000);
  // The value wraps at 256, so index 37 holds 259 - 256 = 3; neighbouring bytes differ, which
  // makes shifted data show up.
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 7);
  auto from = dir.write("SRC.OVL", data);
  auto to = dir.write("DST.OVL", {1, 2, 3});

  ASSERT_TRUE(platform::copyFile(from, to).ok());
  EXPECT_EQ(testsupport::readFile(to), data);
  // The target has to be a file of its own, not another link to the source.
  EXPECT_FALSE(platform::isSameFile(from, to));
  ASSERT_TRUE(platform::copyFile(from, dir.file("NEW.OVL")).ok());
  EXPECT_EQ(testsupport::readFile(dir.file("NEW.OVL")), data);
  // Copying a file onto itself changes nothing.
  ASSERT_TRUE(platform::copyFile(from, from).ok());
  EXPECT_EQ(testsupport::readFile(from), data);

  EXPECT_EQ(shown(platform::listFiles(dir.path(), "*")),
            (std::vector<std::string>{"DST.OVL", "NEW.OVL", "SRC.OVL"}));
}

// The failures are a missing source, a folder as source, a target in a folder that does not exist,
// and a folder as target.
TEST(CopyFile, FailuresAreReportedAndLeaveTheTargetAlone) {
  TempDir dir;
  auto target = dir.write("DST.OVL", {4, 5});
  EXPECT_FALSE(platform::copyFile(dir.file("NONE.OVL"), target).ok());
  EXPECT_EQ(testsupport::readFile(target), (std::vector<uint8_t>{4, 5}));
  EXPECT_FALSE(platform::copyFile(dir.path(), target).ok());  // a directory is no source
  auto src = dir.write("SRC.OVL", {1});
  EXPECT_FALSE(platform::copyFile(src, dir.file("no/such/dir/X.OVL")).ok());
  std::filesystem::create_directory(dir.file("D"));
  EXPECT_FALSE(platform::copyFile(src, dir.file("D")).ok());
  // DST.OVL and SRC.OVL; the folder D is not counted as a file.
  EXPECT_EQ(platform::listFiles(dir.path(), "*").size(), 2u);
}

TEST(Directories, CurrentDirectoryAndPaths) {
  testsupport::CwdGuard guard;
  TempDir dir;
  std::filesystem::create_directory(dir.file("Sub"));
  // The temporary path may run through symbolic links, while the system reports the current
  // directory with links resolved, so the comparison needs the resolved form.
  std::string real = std::filesystem::canonical(dir.path()).string();

  ASSERT_TRUE(platform::setCurrentDirectory(real).ok());
  EXPECT_EQ(platform::currentDirectory(), real);
  EXPECT_EQ(platform::absolutePath("X.OVL"), real + "/X.OVL");
  // The ".." is folded away in the result, and the named file need not exist.
  EXPECT_EQ(platform::absolutePath("Sub/../Y.OVL"), real + "/Y.OVL");
  EXPECT_EQ(platform::absolutePath("/a/b/"), "/a/b");
  EXPECT_EQ(platform::parentDirectory(real + "/Sub"), real);
  // The root is its own parent, so a walk upwards ends there instead of at an empty path.
  EXPECT_EQ(platform::parentDirectory("/"), "/");
  EXPECT_EQ(platform::parentDirectory("/tmp"), "/");
  EXPECT_EQ(platform::joinPath("/", "A"), "/A");
  EXPECT_EQ(platform::joinPath("/x", "A"), "/x/A");
  // Both refused changes must leave the process where it was, which the check after them confirms.
  EXPECT_FALSE(platform::setCurrentDirectory(real + "/none").ok());
  EXPECT_FALSE(platform::setCurrentDirectory("").ok());
  EXPECT_EQ(platform::currentDirectory(), real);

  EXPECT_EQ(platform::drives(), (std::vector<std::string>{"/"}));
  EXPECT_EQ(platform::currentDrive(), "/");
  EXPECT_TRUE(platform::setCurrentDrive("/").ok());
  EXPECT_FALSE(platform::setCurrentDrive("Q:").ok());
}

// A removed working directory has no path: asking for it fails, and no other folder (the
// root, say) stands in for it, so nothing is looked for or written there.
TEST(Directories, ACurrentDirectoryThatWasRemovedHasNoPath) {
  testsupport::CwdGuard guard;
  TempDir dir;
  // The folder removed is not `dir` itself: FROM.OVL is written there further down.
  testsupport::enterRemovedFolder(dir.path());
  platform::IoResult why;
  EXPECT_EQ(platform::currentDirectory(&why), "");
  EXPECT_EQ(why.error, "The current folder cannot be found: No such file");
  EXPECT_TRUE(why.notThere());
  EXPECT_EQ(platform::absolutePath("X.OVL", &why), "");
  EXPECT_EQ(why.error, "The current folder cannot be found: No such file");
  // The parent of a relative name depends on the current directory, so it is unknown too.
  EXPECT_EQ(platform::parentDirectory("X.OVL"), "");
  // An absolute name needs no current directory.
  EXPECT_EQ(platform::absolutePath("/a/b/X.OVL", &why), "/a/b/X.OVL");
  // `why` still held the earlier failure, so this shows that success resets it.
  EXPECT_TRUE(why.ok());
  EXPECT_EQ(platform::parentDirectory("/a/b/X.OVL"), "/a/b");
  // A copy to a name in no known folder is refused before anything is written.
  const std::string from = dir.write("FROM.OVL", {1, 2, 3});
  EXPECT_EQ(platform::copyFile(from, "COPY.OVL").error,
            "The current folder cannot be found: No such file");
  // Only FROM.OVL is there; the refused copy added nothing.
  EXPECT_EQ(platform::listFiles(dir.path(), "*").size(), 1u);

  // The same when the system refuses to tell it.
  ASSERT_TRUE(platform::setCurrentDirectory(dir.path()).ok());
  // Makes the first system step from here on fail, so currentDirectory must be the very next call.
  // The clear after it keeps the fault from reaching later calls.
  platform::faults::failStep(1, EACCES);
  EXPECT_EQ(platform::currentDirectory(&why), "");
  platform::faults::clear();
  EXPECT_EQ(why.error, "The current folder cannot be found: Permission denied");
  // notThere() separates a folder that is gone from one the system will not tell about; the error
  // texts share their beginning.
  EXPECT_FALSE(why.notThere());
}

TEST(FileSystem, SmallHelpers) {
  TempDir dir;
  auto a = dir.write("A", {1});
  ::link(a.c_str(), dir.file("B").c_str());
  EXPECT_TRUE(platform::isSameFile(a, dir.file("B")));
  EXPECT_FALSE(platform::isSameFile(a, dir.file("NONE")));
  EXPECT_TRUE(platform::fileExists(a));
  EXPECT_FALSE(platform::fileExists(dir.file("NONE")));
  EXPECT_GT(platform::availableMemory(), 0);
  // Only the ASCII letters change. The byte 0x82 passes through untouched, and the letter after it
  // is still converted.
  EXPECT_EQ(platform::toUpper("abc.Ovl\x82z"), "ABC.OVL\x82Z");
}

}  // namespace
