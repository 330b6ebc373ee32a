// Save As's copy: killed at any of its system calls it leaves no file or a whole copy beside the
// target, never a half-written one or a stray temporary file; a large sparse file is copied in
// bounded memory and stays sparse.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "platform/fault_injection.h"
#include "platform/file_system.h"
#include "support/file_tree.h"
#include "support/kill_walk.h"
#include "support/ship_fixture.h"

namespace {

namespace fs = std::filesystem;
namespace faults = platform::faults;
using Bytes = std::vector<uint8_t>;
using Tree = testsupport::FileTree;

// Bytes of a file the size of a ship data file, different for each seed.
Bytes someFile(uint32_t seed) {
  Bytes bytes(190000);
  for (uint8_t& b : bytes) {
    seed = seed * 1103515245u + 12345u;
    b = static_cast<uint8_t>(seed >> 16);
  }
  return bytes;
}

// A file in src/ to be copied to out/COPY.OVL, with what out/ held before.
struct CopyScene {
  testsupport::TempDir dir;
  std::string from = dir.file("src/GAME.OVL");
  std::string to = dir.file("out/COPY.OVL");
  Bytes source = someFile(21);
  Bytes old = someFile(22);

  // Lays out the files afresh; an existing target holds `old`.
  void prepare(bool targetExists) const {
    for (const char* sub : {"src", "out"}) {
      fs::remove_all(dir.file(sub));
      fs::create_directory(dir.file(sub));
    }
    testsupport::writeFile(from, source);
    fs::permissions(from, fs::perms(0640));
    if (targetExists) testsupport::writeFile(to, old);
  }
  Tree out() const { return testsupport::fileTree(dir.file("out")); }
};

bool isHidden(const std::string& name) {
  return name.starts_with(".COPY.OVL.");
}

// The copy's permissions are the source's.
void expectSourceMode(const std::string& path) {
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

class KilledCopy : public ::testing::TestWithParam<bool> {
 protected:
  void TearDown() override { faults::clear(); }
};

// The steps of one whole copy, counted.
std::vector<faults::StepRecord> stepsOfACopy(const CopyScene& scene, bool targetExists) {
  scene.prepare(targetExists);
  faults::countSteps();
  EXPECT_TRUE(platform::copyFile(scene.from, scene.to).ok());
  std::vector<faults::StepRecord> steps = faults::steps();
  faults::clear();
  return steps;
}

TEST_P(KilledCopy, EveryKillLeavesTheOldStateOrTheWholeCopyAndNoTemporaryFile) {
  const bool targetExists = GetParam();
  const CopyScene scene;
  const Tree before = targetExists ? Tree{{"COPY.OVL", scene.old}} : Tree{};
  const Tree copied{{"COPY.OVL", scene.source}};

  // Where an existing target is replaced, the copy has a hidden name from its link to the
  // rename over the target: a kill before any step after the one, up to the other, leaves it.
  int firstHiddenKill = 0, lastHiddenKill = 0;
  if (targetExists) {
    const std::vector<faults::StepRecord> steps = stepsOfACopy(scene, true);
    for (size_t i = 0; i < steps.size(); ++i) {
      const std::string name = fs::path(steps[i].path).filename().string();
      if (steps[i].op == faults::Op::Link && isHidden(name))
        firstHiddenKill = static_cast<int>(i) + 2;
      if (steps[i].op == faults::Op::Rename) lastHiddenKill = static_cast<int>(i) + 1;
    }
    ASSERT_GT(firstHiddenKill, 0) << "no link to a hidden name";
    ASSERT_GE(lastHiddenKill, firstHiddenKill) << "no rename after the link";
    EXPECT_LE(lastHiddenKill - firstHiddenKill + 1, 2) << "a wider window than two calls";
  }

  int oldCount = 0, copyCount = 0, hiddenCount = 0;
  const testsupport::KillWalk walk = testsupport::walkKills(
      [&] { scene.prepare(targetExists); },
      [&] {
        if (!platform::copyFile(scene.from, scene.to).ok()) _exit(1);
      },
      [&](int step) {
        SCOPED_TRACE("killed before step " + std::to_string(step));
        Tree now = scene.out();
        if (step >= firstHiddenKill && step <= lastHiddenKill && now.size() == 2) {
          // The one place a hidden copy may stay: whole, beside the target as it was.
          const auto hidden =
              now.begin()->first == "COPY.OVL" ? std::next(now.begin()) : now.begin();
          EXPECT_TRUE(isHidden(hidden->first)) << hidden->first;
          EXPECT_EQ(hidden->second, scene.source);
          now.erase(hidden);
          ++hiddenCount;
        }
        if (now == before) {
          ++oldCount;
          EXPECT_EQ(copyCount, 0) << "the old state came back after the copy was there";
        } else {
          ++copyCount;
          EXPECT_EQ(now, copied) << "neither the old state nor the whole copy alone";
          expectSourceMode(scene.to);
        }
      });
  EXPECT_TRUE(walk.finished);
  EXPECT_EQ(scene.out(), copied);
  expectSourceMode(scene.to);
  EXPECT_GT(oldCount, 0);
  EXPECT_GT(copyCount, 0);
  if (targetExists) {
    EXPECT_EQ(hiddenCount, lastHiddenKill - firstHiddenKill + 1);
  }
  RecordProperty("kill points", walk.killed);
  std::cout << (targetExists ? "existing" : "new") << " target: " << walk.killed << " kill points, "
            << oldCount << " left the old state, " << copyCount << " the whole copy, "
            << hiddenCount << " a hidden copy besides\n";
}

INSTANTIATE_TEST_SUITE_P(, KilledCopy, ::testing::Bool(), [](const auto& info) {
  return std::string(info.param ? "ExistingTarget" : "NewTarget");
});

// The first step of a kind in a whole copy: for Open the O_TMPFILE open of the target's
// folder, for Link the naming of the unnamed copy.
int firstStep(const CopyScene& scene, bool targetExists, faults::Op op) {
  const std::vector<faults::StepRecord> steps = stepsOfACopy(scene, targetExists);
  for (size_t i = 0; i < steps.size(); ++i)
    if (steps[i].op == op && (op != faults::Op::Open || steps[i].path == scene.dir.file("out")))
      return static_cast<int>(i) + 1;
  return 0;
}

// Where the folder takes no unnamed file (O_TMPFILE refused), or one cannot be named (no
// /proc), the copy is made in a hidden file renamed over the target.
TEST(CopyFile, WhereNoUnnamedFileCanBeUsedTheCopyIsMadeUnderAHiddenNameAndRenamed) {
  const CopyScene scene;
  struct Case {
    faults::Op op;
    int error;
    const char* reason;  // nullptr: the copy is made the other way
  };
  using Op = faults::Op;
  for (const Case& c : {Case{Op::Open, EOPNOTSUPP, nullptr}, Case{Op::Open, EISDIR, nullptr},
                        Case{Op::Open, EINVAL, nullptr}, Case{Op::Link, ENOENT, nullptr},
                        Case{Op::Open, EACCES, "Permission denied"}}) {
    for (bool targetExists : {false, true}) {
      SCOPED_TRACE(std::to_string(c.error) + (targetExists ? " replacing" : " new"));
      const int step = firstStep(scene, targetExists, c.op);
      ASSERT_GT(step, 0);
      scene.prepare(targetExists);
      const Tree before = scene.out();
      faults::failStep(step, c.error);
      const platform::IoResult r = platform::copyFile(scene.from, scene.to);
      std::vector<faults::StepRecord> steps = faults::steps();
      faults::clear();
      if (c.reason) {
        EXPECT_EQ(r.error, c.reason);
        EXPECT_EQ(scene.out(), before);
        continue;
      }
      ASSERT_TRUE(r.ok()) << r.error;
      EXPECT_EQ(scene.out(), (Tree{{"COPY.OVL", scene.source}}));
      expectSourceMode(scene.to);
      bool created = false;
      for (const faults::StepRecord& s : steps) created |= s.op == Op::Create;
      EXPECT_TRUE(created) << "no hidden file was made";
    }
  }
}

TEST(CopyFile, AFileThatAppearsAtTheNewNameMeanwhileIsKeptAndTheCopyReported) {
  const CopyScene scene;
  scene.prepare(false);
  const Bytes theirs{'t', 'h', 'e', 'i', 'r', 's'};
  // Just before the copy is given the target's name, another program makes that file.
  faults::beforeNext(faults::Op::Rename, scene.to,
                     [&] { testsupport::writeFile(scene.to, theirs); });
  const platform::IoResult r = platform::copyFile(scene.from, scene.to);
  faults::clear();
  EXPECT_EQ(r.code, EEXIST);
  EXPECT_FALSE(r.ok());
  EXPECT_EQ(scene.out(), (Tree{{"COPY.OVL", theirs}}));
}

// --- Sparse files ---

struct Block {
  off_t offset;
  off_t length;
};

struct SparseLayout {
  const char* name;
  off_t size;
  std::vector<Block> blocks;
  bool measureMemory = false;
};

constexpr off_t kKiB = 1024, kMiB = 1024 * kKiB, kGiB = 1024 * kMiB;

// The byte the test writes at `at` of a data block.
uint8_t patternAt(off_t at) {
  return static_cast<uint8_t>((at * 2654435761u) >> 13) | 1;
}

Bytes readRange(int fd, off_t offset, off_t length) {
  Bytes bytes(static_cast<size_t>(length));
  EXPECT_EQ(::pread(fd, bytes.data(), bytes.size(), offset), static_cast<ssize_t>(length));
  return bytes;
}

// The file's data segments as the file system reports them.
std::vector<Block> dataSegments(int fd, off_t size) {
  std::vector<Block> segments;
  for (off_t at = 0; at < size;) {
    const off_t start = ::lseek(fd, at, SEEK_DATA);
    if (start < 0) break;
    const off_t stop = ::lseek(fd, start, SEEK_HOLE);
    segments.push_back({start, stop - start});
    at = stop;
  }
  return segments;
}

// A figure of this process's /proc/self/status ("VmRSS", "VmHWM"), in KiB.
long statusKiB(const char* field) {
  FILE* in = std::fopen("/proc/self/status", "re");
  if (!in) return -1;
  const std::string format = std::string(field) + ": %ld";
  long kib = -1;
  char line[256];
  while (std::fgets(line, sizeof line, in))
    if (std::sscanf(line, format.c_str(), &kib) == 1) break;
  std::fclose(in);
  return kib;
}

// Copies in a child process; how far its peak resident memory rose above what it held before
// the copy, in KiB (nothing when the copy failed).
std::optional<long> copyInAChild(const std::string& from, const std::string& to) {
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) return std::nullopt;
  const pid_t child = fork();
  if (child == 0) {
    const long before = statusKiB("VmRSS");
    if (!platform::copyFile(from, to).ok()) _exit(1);
    const long growth = statusKiB("VmHWM") - before;
    _exit(::write(pipeFds[1], &growth, sizeof growth) == sizeof growth ? 0 : 2);
  }
  ::close(pipeFds[1]);
  long growth = 0;
  const bool told = child > 0 && ::read(pipeFds[0], &growth, sizeof growth) == sizeof growth;
  ::close(pipeFds[0]);
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child || !told) return std::nullopt;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return growth;
}

const SparseLayout kLayouts[] = {
    {"2 GiB with data at the start, the middle and the end",
     2 * kGiB,
     {{0, 64 * kKiB}, {kGiB - 4 * kKiB, 3 * kMiB + 8 * kKiB}, {2 * kGiB - 128 * kKiB, 128 * kKiB}},
     true},
    {"data, then a hole to the end", 64 * kMiB, {{4 * kMiB, 8 * kKiB}}},
    {"nothing but a hole", 16 * kMiB, {}},
    {"empty", 0, {}},
};

TEST(CopyFile, ASparseFileIsCopiedInBoundedMemoryWithItsHolesKept) {
  for (const SparseLayout& layout : kLayouts) {
    SCOPED_TRACE(layout.name);
    testsupport::TempDir dir;
    const std::string from = dir.file("BIG.OVL"), to = dir.file("COPY.OVL");
    {
      const int fd = ::open(from.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
      ASSERT_GE(fd, 0);
      ASSERT_EQ(::ftruncate(fd, layout.size), 0);
      for (const Block& b : layout.blocks) {
        Bytes bytes(static_cast<size_t>(b.length));
        for (off_t i = 0; i < b.length; ++i)
          bytes[static_cast<size_t>(i)] = patternAt(b.offset + i);
        ASSERT_EQ(::pwrite(fd, bytes.data(), bytes.size(), b.offset),
                  static_cast<ssize_t>(b.length));
      }
      ASSERT_EQ(::close(fd), 0);
    }
    struct stat source {};
    ASSERT_EQ(::stat(from.c_str(), &source), 0);
    off_t dataBytes = 0;
    for (const Block& b : layout.blocks) dataBytes += b.length;
    const off_t slack = 1 * kMiB;  // a file system's allocation rounding
    if (source.st_blocks * 512 > dataBytes + slack)
      GTEST_SKIP() << "the temporary file system does not keep holes";

    const std::optional<long> growthKiB = copyInAChild(from, to);
    ASSERT_TRUE(growthKiB.has_value()) << "the copy failed";
    if (layout.measureMemory) {
      // Far below the file's size: the copy holds one piece at a time.
      EXPECT_LT(*growthKiB, 64 * 1024) << "peak memory grew by " << *growthKiB << " KiB";
      RecordProperty("peak memory growth KiB", static_cast<int>(*growthKiB));
      std::cout << layout.name << ": the copying process grew by " << *growthKiB << " KiB\n";
    }

    struct stat copy {};
    ASSERT_EQ(::stat(to.c_str(), &copy), 0);
    EXPECT_EQ(copy.st_size, layout.size);
    ASSERT_LE(copy.st_blocks * 512, dataBytes + slack) << "the copy is not sparse";
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    const int out = ::open(to.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(in, 0);
    ASSERT_GE(out, 0);
    // The blocks written hold their bytes in the copy...
    for (const Block& b : layout.blocks) {
      const Bytes got = readRange(out, b.offset, b.length);
      for (off_t i = 0; i < b.length; ++i)
        if (got[static_cast<size_t>(i)] != patternAt(b.offset + i)) {
          ADD_FAILURE() << "byte " << b.offset + i << " differs";
          break;
        }
    }
    // ...and wherever the copy has data at all, it is the source's.
    for (const Block& s : dataSegments(out, copy.st_size))
      EXPECT_EQ(readRange(out, s.offset, s.length), readRange(in, s.offset, s.length))
          << "at " << s.offset;
    ::close(in);
    ::close(out);
    // Nothing else was left beside the two.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 2);
  }
}

}  // namespace
