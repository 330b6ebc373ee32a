// The test seam itself: which operations a fault hits, and that it fires once.
#include "platform/fault_injection.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>

#include "platform/binary_file.h"
#include "platform/file_system.h"
#include "support/ship_fixture.h"

namespace {

using platform::BinaryFile;
namespace faults = platform::faults;

class FaultInjection : public ::testing::Test {
 protected:
  void TearDown() override { faults::clear(); }
  testsupport::TempDir dir;
};

TEST_F(FaultInjection, DirectoryFaultHitsFilesBelowItOnceAndOnlyForItsOperation) {
  std::string path = dir.write("A.OVL", std::vector<uint8_t>(16, 7));
  faults::failNext(faults::Op::OpenWrite, dir.path(), EACCES);

  // A read-only open is not an open for writing.
  platform::IoResult io;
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
  faults::failNext(faults::Op::Write, path, ENOSPC, /*skip=*/1);

  platform::IoResult io;
  auto file = BinaryFile::open(path, BinaryFile::Mode::ReadWrite, &io);
  ASSERT_TRUE(file);
  const uint8_t one[1] = {1};
  EXPECT_TRUE(file->write(0, one).ok());
  EXPECT_EQ(file->write(1, one).error, "Disk full");
  EXPECT_TRUE(file->write(2, one).ok());
  EXPECT_TRUE(file->close().ok());
  EXPECT_EQ(faults::pending(), 1);
  std::vector<uint8_t> expected(16, 7);
  expected[0] = expected[2] = 1;
  EXPECT_EQ(testsupport::readFile(path), expected);
}

TEST_F(FaultInjection, BeforeHookRunsAtTheOperationAndCopyLeavesNoTemporaryBehind) {
  std::string from = dir.write("A.OVL", std::vector<uint8_t>(100, 3));
  std::string to = dir.file("B.OVL");
  bool ran = false;
  faults::beforeNext(
      faults::Op::Sync, dir.path(), [&] { ran = true; }, ENOSPC);
  EXPECT_EQ(platform::copyFile(from, to).error, "Disk full");
  EXPECT_TRUE(ran);
  EXPECT_EQ(platform::listFiles(dir.path(), "*").size(), 1u);
  auto hidden = platform::listFiles(dir.path(), ".*");
  EXPECT_TRUE(hidden.empty());
}

}  // namespace
