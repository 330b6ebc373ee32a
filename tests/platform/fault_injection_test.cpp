// The test seam itself: which operations a fault hits, and that it fires once.
#include "platform/fault_injection.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "platform/binary_file.h"
#include "platform/file_system.h"
#include "support/ship_fixture.h"

namespace {

using platform::BinaryFile;
namespace faults = platform::faults;

// Faults are global to the process, so each test clears them on the way out, also when an
// assertion ends it early. Otherwise a fault that has not fired would hit the next test.
class FaultInjection : public ::testing::Test {
 protected:
  void TearDown() override { faults::clear(); }
  testsupport::TempDir dir;
};

TEST_F(FaultInjection, DirectoryFaultHitsFilesBelowItOnceAndOnlyForItsOperation) {
  std::string path = dir.write("A.OVL", std::vector<uint8_t>(16, 7));
  // A fault set on a folder applies to files below it, so a test need not know which file will be
  // opened.
  faults::failNext(faults::Op::OpenWrite, dir.path(), EACCES);

  // A read-only open is not an open for writing.
  platform::IoResult io;
  // This open matches the path but not the operation, so it succeeds and leaves the fault waiting
  // for the next line.
  EXPECT_TRUE(BinaryFile::open(path, BinaryFile::Mode::Read, &io).has_value());
  EXPECT_FALSE(BinaryFile::open(path, BinaryFile::Mode::ReadWrite, &io).has_value());
  EXPECT_EQ(io.error, "Permission denied");
  EXPECT_EQ(faults::pending(), 0);
  EXPECT_TRUE(BinaryFile::open(path, BinaryFile::Mode::ReadWrite, &io).has_value());
}

TEST_F(FaultInjection, SkipLetsEarlierOperationsThroughAndWriteFaultsFollowTheDescriptor) {
  std::string path = dir.write("A.OVL", std::vector<uint8_t>(16, 7));
  // Not a sibling whose name merely starts the same.
  faults::failNext(faults::Op::Write, dir.path() + "/A", ENOSPC);
  // The fault skips one matching write and fails the second. Writes are given a descriptor and no
  // path, yet still match the path the file was opened by.
  faults::failNext(faults::Op::Write, path, ENOSPC, /*skip=*/1);

  platform::IoResult io;
  auto file = BinaryFile::open(path, BinaryFile::Mode::ReadWrite, &io);
  ASSERT_TRUE(file);
  const uint8_t one[1] = {1};
  EXPECT_TRUE(file->write(0, one).ok());
  EXPECT_EQ(file->write(1, one).error, "Disk full");
  EXPECT_TRUE(file->write(2, one).ok());
  EXPECT_TRUE(file->close().ok());
  // The one still waiting is the fault on "/A": paths match by whole components, so "A.OVL" never
  // triggered it.
  EXPECT_EQ(faults::pending(), 1);
  std::vector<uint8_t> expected(16, 7);
  // Byte 1 keeps its 7 because the failed write stored nothing.
  expected[0] = expected[2] = 1;
  EXPECT_EQ(testsupport::readFile(path), expected);
}

TEST_F(FaultInjection, BeforeHookRunsAtTheOperationAndCopyLeavesNoTemporaryBehind) {
  std::string from = dir.write("A.OVL", std::vector<uint8_t>(100, 3));
  std::string to = dir.file("B.OVL");
  bool ran = false;
  // The hook is set on the folder, so it fires at whichever file in it the copy syncs first. It
  // runs and then the sync itself fails with ENOSPC.
  faults::beforeNext(
      faults::Op::Sync, dir.path(), [&] { ran = true; }, ENOSPC);
  EXPECT_EQ(platform::copyFile(from, to).error, "Disk full");
  EXPECT_TRUE(ran);
  // The source alone is left: the target must not appear after a failed copy. The second listing
  // asks for names with a leading dot, where a leftover temporary file could hide.
  EXPECT_EQ(platform::listFiles(dir.path(), "*").size(), 1u);
  auto hidden = platform::listFiles(dir.path(), ".*");
  EXPECT_TRUE(hidden.empty());
}

// Each wrapper is one step of its kind on its file, and a failed step fails the call itself.
TEST_F(FaultInjection, EveryWrapperIsAStepOfItsKindAndFailsAsTheRealCall) {
  using Op = faults::Op;
  const std::string file = dir.write("F.BIN", std::vector<uint8_t>(4, 9));
  struct Case {
    const char* what;
    Op op;
    std::string path;
    std::function<bool()> call;  // whether the call succeeded
  };
  struct stat st {};
  const std::vector<Case> cases = {
      {"stat", Op::Stat, file, [&] { return platform::sys::stat(file.c_str(), &st) == 0; }},
      {"fstat", Op::Stat, file,
       [&] {
         // Setup and cleanup call the system directly, so that the wrapper under test is the one
         // step counted.
         const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
         const bool ok = platform::sys::fstat(fd, &st) == 0;
         ::close(fd);
         return ok;
       }},
      {"opendir", Op::ListDir, dir.path(),
       [&] {
         DIR* d = platform::sys::opendir(dir.path().c_str());
         if (d) ::closedir(d);
         return d != nullptr;
       }},
      {"readdir", Op::ReadDir, dir.path(),
       [&] {
         DIR* d = ::opendir(dir.path().c_str());
         errno = 0;
         // The wrapper receives just the open stream, but the step must still be recorded under
         // the folder's path.
         const bool ok = platform::sys::readdir(d) != nullptr;
         ::closedir(d);
         return ok;
       }},
      {"truncate", Op::Truncate, file,
       [&] { return platform::sys::truncate(file.c_str(), 4) == 0; }},
      {"unlink", Op::Unlink, dir.file("GONE"),
       [&] {
         // The file is made anew inside the call because each case runs twice and the first run
         // deletes it.
         dir.write("GONE", std::vector<uint8_t>(1, 0));
         return platform::sys::unlink(dir.file("GONE").c_str()) == 0;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    faults::countSteps();
    EXPECT_TRUE(c.call());
    // Must hold before going on, as the next lines read the first recorded step.
    ASSERT_EQ(faults::stepCount(), 1);
    EXPECT_EQ(faults::steps()[0].op, c.op);
    EXPECT_EQ(faults::steps()[0].path, c.path);

    // Steps are numbered from 1 and counting starts again here, so this hits the next call and not
    // the one already made.
    faults::failStep(1, EIO);
    // Without the reset an EIO left by the previous case could pass for this one's.
    errno = 0;
    EXPECT_FALSE(c.call());
    EXPECT_EQ(errno, EIO);
    faults::clear();
  }
  EXPECT_EQ(testsupport::readFile(file), std::vector<uint8_t>(4, 9));
}

// A second fault within one walk fails its own step, and only that one.
TEST_F(FaultInjection, AlsoFailStepFailsALaterStepOfTheSameWalk) {
  const std::string file = dir.write("F.BIN", std::vector<uint8_t>(4, 9));
  struct stat st {};
  faults::failStep(1, EACCES);
  // Both numbers count from the same start, and a step that fails is counted too. Of the four
  // calls, 1 gives EACCES, 2 succeeds, 3 gives EIO and 4 succeeds.
  faults::alsoFailStep(3, EIO);
  std::vector<int> errors;
  for (int i = 0; i < 4; ++i) {
    errno = 0;
    errors.push_back(platform::sys::stat(file.c_str(), &st) == 0 ? 0 : errno);
  }
  EXPECT_EQ(errors, (std::vector<int>{EACCES, 0, EIO, 0}));
}

}  // namespace
