// Two programs at one file, as two real processes: a writer excludes readers and writers for
// as long as it writes, a second writer waits a bounded time, and one that read the file
// before the other wrote it writes nothing. The file always ends as one of them left it whole.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "platform/binary_file.h"
#include "platform/fault_injection.h"
#include "shipdata/ship_file.h"
#include "support/ship_fixture.h"

namespace {

namespace faults = platform::faults;
using Bytes = std::vector<uint8_t>;

// A child process running `body`; its exit status is what `body` returns.
pid_t spawn(const std::function<int()>& body) {
  const pid_t pid = fork();
  if (pid == 0) _exit(body());
  return pid;
}

int exitStatus(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// One end of a pipe for "go on" between processes.
struct Signal {
  int fds[2];
  Signal() { EXPECT_EQ(pipe(fds), 0); }
  ~Signal() {
    close(fds[0]);
    close(fds[1]);
  }
  void raise() const { EXPECT_EQ(write(fds[1], "x", 1), 1); }
  void await() const {
    char c;
    EXPECT_EQ(read(fds[0], &c, 1), 1);
  }
};

struct Game {
  testsupport::TempDir dir;
  const shipdata::ReleaseInfo& release = *shipdata::releaseByCode("1.1");
  std::string path = dir.write("GAME.OVL", testsupport::makeShipFile(release, 8));
  shipdata::ShipFileData asRead = shipdata::readShipFile(path).data;

  // The tables as read with every ship's hull set to `hull`.
  shipdata::ShipFileData withHulls(const shipdata::ShipFileData& from, int16_t hull) const {
    shipdata::ShipFileData d = from;
    for (auto& ship : d.ships) ship.hull = hull;
    return d;
  }
  // A change document's write: only what differs, and nothing if the file changed meanwhile.
  shipdata::WriteResult apply(const shipdata::ShipFileData& read, int16_t hull) const {
    shipdata::WriteScope scope;
    scope.unchangedFrom = &read;
    scope.expectOnDisk = &read;
    return shipdata::writeShipFile(path, withHulls(read, hull), scope);
  }
  std::vector<int16_t> hulls() const {
    std::vector<int16_t> all;
    for (const auto& ship : shipdata::readShipFile(path).data.ships) all.push_back(ship.hull);
    return all;
  }
};

TEST(TwoWriters, ASecondWriterWaitsABoundedTimeThenIsTurnedAway) {
  Game g;
  const Bytes before = testsupport::readFile(g.path);
  Signal locked, done;
  // Another program holds the file for writing for longer than anyone waits.
  const pid_t holder = spawn([&] {
    auto file = platform::BinaryFile::open(g.path, platform::BinaryFile::Mode::ReadWrite, nullptr);
    if (!file || !file->lock(platform::BinaryFile::Lock::Exclusive)) return 1;
    locked.raise();
    done.await();
    return 0;
  });
  locked.await();
  const shipdata::WriteResult w = g.apply(g.asRead, 500);
  EXPECT_EQ(w.io.error, "GAME.OVL is being written by another program.");
  const shipdata::ReadResult read = shipdata::readShipFile(g.path);
  EXPECT_EQ(read.error, "GAME.OVL is being written by another program.");
  done.raise();
  EXPECT_EQ(exitStatus(holder), 0);
  EXPECT_EQ(testsupport::readFile(g.path), before);
}

TEST(TwoWriters, OneThatReadTheFileBeforeTheOtherWroteItWritesNothing) {
  Game g;
  Signal readIt, wroteIt;
  const pid_t second = spawn([&] {
    const shipdata::ShipFileData read = shipdata::readShipFile(g.path).data;
    readIt.raise();
    wroteIt.await();
    const shipdata::WriteResult w = g.apply(read, 222);
    return w.changedOnDisk ? 0 : 1;
  });
  readIt.await();
  const pid_t first = spawn([&] { return g.apply(g.asRead, 111).ok() ? 0 : 1; });
  EXPECT_EQ(exitStatus(first), 0);
  wroteIt.raise();
  EXPECT_EQ(exitStatus(second), 0) << "the second writer wrote over a file it had not read";
  EXPECT_EQ(g.hulls(), std::vector<int16_t>(g.asRead.ships.size(), 111));
}

TEST(TwoWriters, AReaderWaitsForAWriteInProgressAndSeesItWhole) {
  Game g;
  Signal writing;
  // The first writer stops for a while in the middle of its writes.
  const pid_t first = spawn([&] {
    faults::inject({faults::Op::Write, g.path, 0, 10, [&] {
                      writing.raise();
                      usleep(300 * 1000);
                    }});
    return g.apply(g.asRead, 111).ok() ? 0 : 1;
  });
  writing.await();
  // Read now, the file is the first writer's whole; written on top, the second one's whole.
  const shipdata::ReadResult read = shipdata::readShipFile(g.path);
  ASSERT_TRUE(read.ok()) << read.error;
  for (const auto& ship : read.data.ships) EXPECT_EQ(ship.hull, 111);
  EXPECT_TRUE(g.apply(read.data, 222).ok());
  EXPECT_EQ(exitStatus(first), 0);
  EXPECT_EQ(g.hulls(), std::vector<int16_t>(g.asRead.ships.size(), 222));
}

}  // namespace
