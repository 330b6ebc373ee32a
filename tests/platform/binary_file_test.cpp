/*
 * Checks a file handle that works on byte ranges of an existing file and never changes the file's
 * length. Tests create a small file in a temporary folder, open it, read or write at given
 * offsets, close the handle and then read the file back by a separate helper to see what is really
 * stored. Failures come back as results with an error text, and open leaves its result empty. The
 * last test uses the fault seam, which is shared by the whole process and has to be cleared
 * afterwards.
 */
#include "platform/binary_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/fault_injection.h"
#include "support/ship_fixture.h"

namespace {

using platform::BinaryFile;
using testsupport::TempDir;

bool exists(const std::string& p) {
  struct stat st {};
  return ::stat(p.c_str(), &st) == 0;
}

TEST(BinaryFile, OpenNeverCreates) {
  TempDir dir;
  for (auto mode : {BinaryFile::Mode::Read, BinaryFile::Mode::ReadWrite}) {
    platform::IoResult r;
    auto f = BinaryFile::open(dir.file("MISSING.OVL"), mode, &r);
    EXPECT_FALSE(f.has_value());
    EXPECT_EQ(r.error, "No such file");
    EXPECT_FALSE(exists(dir.file("MISSING.OVL")));
  }
  // Only regular files open: a folder, an empty name and a device are all refused, even for
  // reading.
  platform::IoResult r;
  EXPECT_FALSE(BinaryFile::open(dir.path(), BinaryFile::Mode::Read, &r).has_value());
  EXPECT_FALSE(r.ok());
  EXPECT_FALSE(BinaryFile::open("", BinaryFile::Mode::Read, &r).has_value());
  EXPECT_FALSE(BinaryFile::open("/dev/null", BinaryFile::Mode::Read, &r).has_value());
}

TEST(BinaryFile, ReadsAndWritesByteRangesInPlace) {
  TempDir dir;
  auto path = dir.write("F.BIN", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
  platform::IoResult r;
  auto f = BinaryFile::open(path, BinaryFile::Mode::ReadWrite, &r);
  ASSERT_TRUE(f) << r.error;
  EXPECT_EQ(f->size(), 10u);

  std::array<uint8_t, 3> buf{};
  // The length of the range is the size of the buffer, so this reads bytes 4, 5 and 6.
  ASSERT_TRUE(f->read(4, buf).ok());
  EXPECT_EQ(buf, (std::array<uint8_t, 3>{4, 5, 6}));

  const std::array<uint8_t, 2> patch{0xAA, 0xBB};
  EXPECT_TRUE(f->write(8, patch).ok());  // ends exactly at the end of the file
  EXPECT_TRUE(f->write(0, patch).ok());
  EXPECT_TRUE(f->close().ok());
  EXPECT_EQ(testsupport::readFile(path),
            (std::vector<uint8_t>{0xAA, 0xBB, 2, 3, 4, 5, 6, 7, 0xAA, 0xBB}));
}

TEST(BinaryFile, NeverReadsOrWritesPastTheEnd) {
  TempDir dir;
  const std::vector<uint8_t> original{1, 2, 3, 4};
  auto path = dir.write("F.BIN", original);
  auto f = BinaryFile::open(path, BinaryFile::Mode::ReadWrite, nullptr);
  ASSERT_TRUE(f);

  std::array<uint8_t, 3> buf{};
  // The range must fit as a whole: 2 + 3 = 5 is past the 4 bytes there are, although two of them
  // could be read.
  EXPECT_FALSE(f->read(2, buf).ok());  // short read is an error
  EXPECT_FALSE(f->read(100, buf).ok());

  const std::array<uint8_t, 2> two{9, 9};
  EXPECT_FALSE(f->write(3, two).ok());  // would extend by one byte
  EXPECT_FALSE(f->write(4, two).ok());  // starts at the end
  EXPECT_FALSE(f->write(1000, two).ok());
  // Offset plus length wraps round to 1 here, so a bounds check that simply adds them would let
  // this write through.
  EXPECT_FALSE(f->write(UINT64_MAX, two).ok());
  EXPECT_TRUE(f->close().ok());
  // The refused write at offset 3 must not store even the one byte that would have fitted.
  EXPECT_EQ(testsupport::readFile(path), original);
}

TEST(BinaryFile, ReadOnlyHandleRefusesWritesAndMoveKeepsOneOwner) {
  TempDir dir;
  auto path = dir.write("F.BIN", {1, 2, 3});
  auto f = BinaryFile::open(path, BinaryFile::Mode::Read, nullptr);
  ASSERT_TRUE(f);
  const std::array<uint8_t, 1> one{7};
  EXPECT_FALSE(f->write(0, one).ok());

  // The optional still holds a value after the move, but the handle inside it has given up the
  // file. That is why f can still be called below.
  BinaryFile moved = std::move(*f);
  std::array<uint8_t, 1> buf{};
  EXPECT_TRUE(moved.read(2, buf).ok());
  EXPECT_EQ(buf[0], 3);
  EXPECT_FALSE(f->read(0, buf).ok());  // the moved-from handle owns nothing
  // Closing a handle that owns nothing succeeds and must not disturb the new owner, whose own
  // close is checked next.
  EXPECT_TRUE(f->close().ok());
  EXPECT_TRUE(moved.close().ok());
  EXPECT_EQ(testsupport::readFile(path), (std::vector<uint8_t>{1, 2, 3}));
}

TEST(BinaryFile, ReadRangeOpensAndCloses) {
  TempDir dir;
  auto path = dir.write("F.BIN", {5, 6, 7, 8});
  std::array<uint8_t, 2> buf{};
  EXPECT_TRUE(platform::readRange(path, 1, buf).ok());
  EXPECT_EQ(buf, (std::array<uint8_t, 2>{6, 7}));
  // Two bytes from offset 3 would end at 5 in a file of 4.
  EXPECT_FALSE(platform::readRange(path, 3, buf).ok());
  EXPECT_FALSE(platform::readRange(dir.file("NONE"), 0, buf).ok());
}

// The injected disk that keeps other bytes: the write says it succeeded, once, after `skip`.
TEST(BinaryFile, InjectedWriteStoresOtherBytesOnceAndReportsSuccess) {
  TempDir dir;
  auto path = dir.write("F.BIN", {0, 0, 0, 0});
  // The first write passes unchanged because of the skip, the second keeps 0xFE in place of 0x01,
  // and the third is normal again. Since the write reports success, only reading the file back
  // reveals the difference.
  platform::faults::storeOtherBytesNext(path, /*skip=*/1);
  auto f = BinaryFile::open(path, BinaryFile::Mode::ReadWrite, nullptr);
  ASSERT_TRUE(f);
  const std::array<uint8_t, 1> a{0x0F}, b{0x01}, c{0x02};
  EXPECT_TRUE(f->write(0, a).ok());
  EXPECT_TRUE(f->write(1, b).ok());  // stored as FE
  EXPECT_TRUE(f->write(2, c).ok());
  EXPECT_TRUE(f->close().ok());
  // This has to come before clear, which would drop a fault that never fired and hide it.
  EXPECT_EQ(platform::faults::pending(), 0);
  platform::faults::clear();
  EXPECT_EQ(testsupport::readFile(path), (std::vector<uint8_t>{0x0F, 0xFE, 0x02, 0}));
}

}  // namespace
