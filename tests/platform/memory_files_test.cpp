/*
 * Checks files held in memory under a path, which BinaryFile and fileExists then treat like files
 * on disk. A test puts bytes under kPath, works on them through a BinaryFile handle, and looks at
 * the vector that put returned to see what really landed. The held files and the write log are
 * shared by the whole process, so the fixture clears them after each test.
 */
#include "platform/memory_files.h"

#include <gtest/gtest.h>

#include <array>

#include "platform/binary_file.h"
#include "platform/file_system.h"
#include "support/ship_fixture.h"

namespace {

using platform::BinaryFile;
namespace memory_files = platform::memory_files;

// No test creates this path on disk, so once the held file is removed, opening it has to fail.
constexpr const char* kPath = "/memory-files-test/F.BIN";

class MemoryFiles : public ::testing::Test {
 protected:
  void TearDown() override { memory_files::clear(); }
};

TEST_F(MemoryFiles, ReadsAndPatchesTheHeldBytesInPlace) {
  // A reference to the held bytes themselves: the write made through the handle below must show up
  // here.
  auto& bytes = memory_files::put(kPath, {0, 1, 2, 3, 4, 5});
  EXPECT_TRUE(platform::fileExists(kPath));
  platform::IoResult r;
  auto f = BinaryFile::open(kPath, BinaryFile::Mode::ReadWrite, &r);
  ASSERT_TRUE(f) << r.error;
  EXPECT_EQ(f->size(), 6u);
  std::array<uint8_t, 2> two{};
  ASSERT_TRUE(f->read(4, two).ok());
  EXPECT_EQ(two, (std::array<uint8_t, 2>{4, 5}));
  const std::array<uint8_t, 2> patch{0xAA, 0xBB};
  EXPECT_TRUE(f->write(4, patch).ok());  // ends exactly at the end
  EXPECT_TRUE(f->close().ok());
  EXPECT_EQ(bytes, (std::vector<uint8_t>{0, 1, 2, 3, 0xAA, 0xBB}));
}

// The same refusals as a file on disk: nothing past the end, no write on a read handle.
TEST_F(MemoryFiles, NeverGrowsAndAReadHandleNeverWrites) {
  const std::vector<uint8_t> original{1, 2, 3, 4};
  auto& bytes = memory_files::put(kPath, original);
  auto rw = BinaryFile::open(kPath, BinaryFile::Mode::ReadWrite, nullptr);
  ASSERT_TRUE(rw);
  std::array<uint8_t, 3> three{};
  // Bytes 2 to 4 are asked for, but the last one held is 3; a partial read counts as a failure.
  EXPECT_FALSE(rw->read(2, three).ok());
  const std::array<uint8_t, 2> two{9, 9};
  // Two bytes at 3 would end at 5, past the 4 held. At UINT64_MAX the sum of offset and length
  // wraps round to 1, so a bounds check that simply adds the two would let it through.
  for (uint64_t at : {uint64_t{3}, uint64_t{4}, uint64_t{1000}, UINT64_MAX})
    EXPECT_FALSE(rw->write(at, two).ok()) << at;
  EXPECT_TRUE(rw->close().ok());

  auto ro = BinaryFile::open(kPath, BinaryFile::Mode::Read, nullptr);
  ASSERT_TRUE(ro);
  EXPECT_FALSE(ro->write(0, two).ok());
  BinaryFile moved = std::move(*ro);
  EXPECT_FALSE(ro->read(0, three).ok());  // the moved-from handle owns nothing
  EXPECT_TRUE(moved.read(1, three).ok());
  // No write in this test was accepted, so not a byte may differ.
  EXPECT_EQ(bytes, original);
}

// Once asked for, every write that lands is logged (a refused one is not), until cleared.
TEST_F(MemoryFiles, WritesAreLoggedOnceAskedFor) {
  auto& bytes = memory_files::put(kPath, std::vector<uint8_t>(16, 0));
  auto f = BinaryFile::open(kPath, BinaryFile::Mode::ReadWrite, nullptr);
  ASSERT_TRUE(f);
  const std::array<uint8_t, 3> three{1, 2, 3};
  memory_files::clearWrites();
  ASSERT_TRUE(f->write(0, three).ok());
  EXPECT_TRUE(memory_files::writes().empty()) << "nothing kept before logging is asked for";
  memory_files::logWrites();
  ASSERT_TRUE(f->write(5, three).ok());
  // 13 + 3 = 16 ends exactly at the end and lands; 14 + 3 = 17 is refused and must not be logged.
  ASSERT_TRUE(f->write(13, three).ok());
  EXPECT_FALSE(f->write(14, three).ok());
  const auto& writes = memory_files::writes();
  ASSERT_EQ(writes.size(), 2u);
  // The log identifies a file by the address of its held bytes, not by its path.
  EXPECT_EQ(writes[0].file, &bytes);
  EXPECT_EQ(writes[0].offset, 5u);
  EXPECT_EQ(writes[0].length, 3u);
  EXPECT_EQ(writes[1].offset, 13u);
  memory_files::clearWrites();
  EXPECT_TRUE(memory_files::writes().empty());
}

TEST_F(MemoryFiles, ARemovedFileIsGoneAndDiskPathsAreUntouched) {
  testsupport::TempDir dir;
  const std::string disk = dir.write("D.BIN", {7, 8});
  memory_files::put(kPath, {1});
  auto f = BinaryFile::open(disk, BinaryFile::Mode::Read, nullptr);
  ASSERT_TRUE(f);
  EXPECT_EQ(f->size(), 2u);  // a path not held still opens the disk file
  memory_files::remove(kPath);
  EXPECT_FALSE(platform::fileExists(kPath));
  platform::IoResult r;
  // With the entry gone the path is looked up on disk, where the usual error for a missing file
  // comes back.
  EXPECT_FALSE(BinaryFile::open(kPath, BinaryFile::Mode::Read, &r));
  EXPECT_EQ(r.error, "No such file");
}

}  // namespace
