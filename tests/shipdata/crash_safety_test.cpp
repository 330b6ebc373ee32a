// Every in-place write killed at each of its system calls in turn, then the file opened again
// as the next program would: it must hold the old bytes or the new ones, never a mix, and no
// journal may be left behind.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/fault_injection.h"
#include "shipdata/pilot_file.h"
#include "shipdata/ship_file.h"
#include "shipdata/ship_import.h"
#include "support/file_tree.h"
#include "support/kill_walk.h"
#include "support/ship_fixture.h"

namespace {

using Bytes = std::vector<uint8_t>;
using shipdata::releaseByCode;
namespace faults = platform::faults;

// The code must be one releaseByCode knows, since its result is dereferenced at once. Only "1.1"
// and "1.2" are passed here.
const shipdata::ReleaseInfo& release(const char* code) {
  return *releaseByCode(code);
}

// The tables of GAME.OVL as read, changed in ships 2, 5, 8, 13 and 21 and in every setting.
shipdata::ShipFileData edited(const shipdata::ShipFileData& read) {
  shipdata::ShipFileData data = read;
  // Several separate ships are changed, not one run of them, and the rest stay as read.
  for (size_t i : {2, 5, 8, 13, 21}) {
    data.ships[i] = testsupport::sampleShip(static_cast<int>(i), 77);
    data.racks[i] = testsupport::sampleRacks(static_cast<int>(i), 77);
  }
  shipdata::GlobalSettings& s = data.settings;
  // Flipping each flag, instead of setting it, makes all six differ from what was read, whatever
  // the file held.
  for (bool* flag : {&s.unlimitedLasers, &s.unlimitedProjectiles, &s.timerStopped,
                     &s.laserRapidFire, &s.projectileRapidFire, &s.instaLok})
    *flag = !*flag;
  return data;
}

// Uses EXPECT because gtest's ASSERT macros need a function returning void. After a failed read
// the test is marked failed but goes on with whatever read.data holds.
shipdata::ShipFileData readOrFail(const std::string& path) {
  shipdata::ReadResult read = shipdata::readShipFile(path);
  EXPECT_TRUE(read.ok()) << read.error;
  return read.data;
}

// One way of writing a file, described so that the kill walk and the order test can both drive it.
struct Operation {
  const char* name;
  const char* file;  // the file the operation patches
  // Must give the same starting files on every call, even in a folder that an earlier run has
  // changed, because the walk compares against one snapshot taken after the first call.
  std::function<void(testsupport::TempDir&)> prepare;
  std::function<void(testsupport::TempDir&)> run;
  // Opens the file again as the next program would, which puts back a torn write.
  std::function<void(const std::string& path)> reopen;
};

// The read is made for its side effect of recovery as well as for its check; the data is dropped.
void reopenShipFile(const std::string& path) {
  readOrFail(path);
}

void reopenPilotFile(const std::string& path) {
  const shipdata::PilotReadResult read = shipdata::readPilotFile(path);
  EXPECT_TRUE(read.ok()) << read.error;
}

// Writes the whole file again, so it also undoes what an earlier run did to GAME.OVL.
void writeGame(testsupport::TempDir& dir) {
  dir.write("GAME.OVL", testsupport::makeShipFile(release("1.2"), 5));
}

const Operation kOperations[] = {
    {"save", "GAME.OVL", writeGame,
     [](testsupport::TempDir& dir) {
       shipdata::ShipFileData data = readOrFail(dir.file("GAME.OVL"));
       data.ships = testsupport::sampleShips(release("1.2"), 9);
       data.racks = testsupport::sampleRackTable(release("1.2"), 9);
       data.settings.instaLok = !data.settings.instaLok;
       // The result is not looked at here. A run that wrote nothing is caught by the callers:
       // KilledWrite compares the folder before and after, and DurableOrder requires a journal
       // link.
       shipdata::writeShipFile(dir.file("GAME.OVL"), data);
     },
     reopenShipFile},
    {"apply", "GAME.OVL", writeGame,
     [](testsupport::TempDir& dir) {
       const shipdata::ShipFileData read = readOrFail(dir.file("GAME.OVL"));
       shipdata::WriteScope scope;
       // Both pointers refer to the local read, which outlives the call. edited() works on a copy,
       // so read still holds what was on disk.
       scope.unchangedFrom = &read;
       scope.expectOnDisk = &read;
       shipdata::writeShipFile(dir.file("GAME.OVL"), edited(read), scope);
     },
     reopenShipFile},
    {"import", "TO.OVL",
     [](testsupport::TempDir& dir) {
       testsupport::FixtureOptions from;
       from.ships = testsupport::sampleShips(release("1.2"), 3);
       from.racks = testsupport::sampleRackTable(release("1.2"), 3);
       dir.write("FROM.OVL", testsupport::makeShipFile(release("1.2"), 3, from));
       // The target is of another release than the source, so the import crosses from 1.2 to 1.1.
       dir.write("TO.OVL", testsupport::makeShipFile(release("1.1"), 4));
     },
     [](testsupport::TempDir& dir) {
       shipdata::importShips(dir.file("FROM.OVL"), dir.file("TO.OVL"));
     },
     reopenShipFile},
    {"save as over a file", "NEW.OVL",
     [](testsupport::TempDir& dir) {
       writeGame(dir);
       dir.write("NEW.OVL", testsupport::makeShipFile(release("1.2"), 8));
     },
     [](testsupport::TempDir& dir) {
       shipdata::writeShipFileAs(dir.file("GAME.OVL"), dir.file("NEW.OVL"),
                                 edited(readOrFail(dir.file("GAME.OVL"))));
     },
     reopenShipFile},
    {"save as a new file", "NEW.OVL",
     [](testsupport::TempDir& dir) {
       writeGame(dir);
       // A completed earlier run leaves NEW.OVL behind, which would turn this into the case above.
       // Removing a file that does not exist is no error, so the first call passes too.
       std::filesystem::remove(dir.file("NEW.OVL"));
     },
     [](testsupport::TempDir& dir) {
       shipdata::writeShipFileAs(dir.file("GAME.OVL"), dir.file("NEW.OVL"),
                                 edited(readOrFail(dir.file("GAME.OVL"))));
     },
     [](const std::string& path) {
       // Killed early enough, the operation leaves no NEW.OVL. That is the old state here, and
       // reading the missing file would fail the test wrongly.
       if (std::filesystem::exists(path)) reopenShipFile(path);
     }},
    {"pilot write", "ACE.PLT",
     [](testsupport::TempDir& dir) {
       Bytes pilot(64);
       // The bytes run from 0xA0 to 0xDF without a repeat, so a byte out of place shows.
       for (size_t i = 0; i < pilot.size(); ++i) pilot[i] = static_cast<uint8_t>(0xA0 + i);
       dir.write("ACE.PLT", pilot);
     },
     [](testsupport::TempDir& dir) {
       shipdata::writePilotFile(dir.file("ACE.PLT"), {true, false, 4, -123456, 49535});
     },
     reopenPilotFile},
};

// gtest finds this by argument-dependent lookup, so it must stay in Operation's namespace. Without
// it, a failure would print the parameter as raw bytes.
void PrintTo(const Operation& op, std::ostream* os) {
  *os << op.name;
}

class KilledWrite : public ::testing::TestWithParam<Operation> {
 protected:
  // Runs even when an assertion ends the test early, so no fault setting reaches the next test.
  void TearDown() override { faults::clear(); }
};

TEST_P(KilledWrite, EveryKillPointGivesBackTheOldFileOrTheNewOne) {
  const Operation& op = GetParam();
  testsupport::TempDir dir;
  const std::string path = dir.file(op.file);
  op.prepare(dir);
  // One undisturbed run gives the only two folder states allowed after a kill: before and after.
  const testsupport::FileTree before = testsupport::fileTree(dir.path());
  op.run(dir);
  const testsupport::FileTree after = testsupport::fileTree(dir.path());
  ASSERT_NE(before, after) << "the operation changes nothing to be torn";

  int oldCount = 0, newCount = 0;
  // Set once a kill point has given the new file. Later kill points may not give the old one
  // again: old, old, new, new passes, while old, new, old fails.
  bool committed = false;
  const testsupport::KillWalk walk = testsupport::walkKills(
      [&] { op.prepare(dir); }, [&] { op.run(dir); },
      [&](int step) {
        SCOPED_TRACE("killed before step " + std::to_string(step));
        // Must come before the snapshot, since it is the reopening that puts a torn file back.
        op.reopen(path);
        const testsupport::FileTree now = testsupport::fileTree(dir.path());
        // The whole folder is compared, so a leftover journal matches neither state. Such a
        // result, like a mixed file, falls to the other branch and fails there.
        if (now == before) {
          ++oldCount;
          EXPECT_FALSE(committed) << "the old file came back after the new one had been kept";
        } else {
          ++newCount;
          committed = true;
          EXPECT_EQ(now, after) << "neither the old file nor the new one (or a journal left)";
        }
      });
  EXPECT_TRUE(walk.finished);
  EXPECT_EQ(walk.killed, oldCount + newCount);
  // Also fails a walk that killed nothing, where both counts would be 0 and the check above would
  // hold.
  EXPECT_GT(oldCount, 0);
  RecordProperty("kill points", walk.killed);
  RecordProperty("gave back the old file", oldCount);
  RecordProperty("gave back the new file", newCount);
  std::cout << op.name << ": " << walk.killed << " kill points, " << oldCount << " old, "
            << newCount << " new\n";
}

INSTANTIATE_TEST_SUITE_P(, KilledWrite, ::testing::ValuesIn(kOperations), [](const auto& info) {
  std::string n = info.param.name;
  // gtest allows only letters, digits and underscores in these names: "pilot write" becomes
  // "pilot_write".
  for (char& c : n)
    if (c == ' ') c = '_';
  return n;
});

// The steps that make a patch durable come in their order: the journal synced and linked in,
// its folder synced, and only then the first byte of the file written; the file synced before
// the journal's removal commits it.
TEST(DurableOrder, TheJournalIsOnDiskBeforeTheFileIsWrittenAndTheFileBeforeTheCommit) {
  for (const Operation& op : kOperations) {
    if (std::string_view(op.name).starts_with("save as")) continue;  // no journal
    SCOPED_TRACE(op.name);
    testsupport::TempDir dir;
    op.prepare(dir);
    const std::string file = dir.file(op.file);
    // Started after prepare, so that its own writes are not among the recorded steps.
    faults::countSteps();
    op.run(dir);
    const std::vector<faults::StepRecord> steps = faults::steps();
    faults::clear();
    // Gives steps.size() when nothing matches. Being greater than every real index, it makes a
    // missing later step fail the EXPECT_LT checks below.
    const auto find = [&](size_t from, auto is) {
      for (size_t i = from; i < steps.size(); ++i)
        if (is(steps[i])) return i;
      return steps.size();
    };
    const auto journalStep = [](faults::Op op) {
      // op is captured by value because the returned lambda outlives journalStep's parameter.
      return
          [op](const faults::StepRecord& s) { return s.op == op && s.path.ends_with("-journal"); };
    };
    const size_t linked = find(0, journalStep(faults::Op::Link));
    const size_t removed = find(0, journalStep(faults::Op::Unlink));
    // These two must exist before going on, as they bound the loops below.
    ASSERT_LT(linked, steps.size());
    ASSERT_LT(removed, steps.size());
    size_t journalSynced = steps.size();
    // Keeps the last sync before the link. The path is not compared, because the journal gets its
    // own name only with the link.
    for (size_t i = 0; i < linked; ++i)
      if (steps[i].op == faults::Op::Sync) journalSynced = i;
    const size_t folderSynced = find(linked, [&](const faults::StepRecord& s) {
      return s.op == faults::Op::Sync && s.path == dir.path();
    });
    // Searched from the start, not from the folder's sync, so that a write made too early is
    // found. With the link at step 5, the folder's sync at 6 and a write at 4, the check 6 < 4
    // fails.
    const size_t firstWrite = find(0, [&](const faults::StepRecord& s) {
      return s.op == faults::Op::Write && s.path == file;
    });
    size_t fileSynced = steps.size();
    for (size_t i = firstWrite; i < removed; ++i)
      if (steps[i].op == faults::Op::Sync && steps[i].path == file) fileSynced = i;
    EXPECT_LT(journalSynced, linked);
    EXPECT_LT(folderSynced, firstWrite)
        << "the file was written before the journal's folder synced";
    EXPECT_LT(firstWrite, fileSynced);
    EXPECT_LT(fileSynced, removed) << "the journal was removed before the file was synced";
  }
}

// SIGHUP (the terminal closed) arriving in the middle of a save waits for the save to commit,
// then ends the program as before.
TEST(HeldSignals, AHangupDuringASaveEndsTheProgramOnlyOnceTheSaveHasCommitted) {
  for (int sig : {SIGHUP, SIGTERM, SIGINT, SIGQUIT}) {
    SCOPED_TRACE(strsignal(sig));
    testsupport::TempDir dir;
    writeGame(dir);
    const std::string path = dir.file("GAME.OVL");
    // Built before the fork, so the child saves the same data that the parent later compares with.
    shipdata::ShipFileData data = readOrFail(path);
    data.ships = testsupport::sampleShips(release("1.2"), 9);
    // The signal is meant to end the process, so the save runs in a child and the parent reads how
    // it died.
    const pid_t child = fork();
    if (child == 0) {
      // The signal comes just before the tenth write into the file.
      faults::inject({faults::Op::Write, path, 0, 9, [sig] { ::raise(sig); }});
      shipdata::writeShipFile(path, data);
      // Reached only if the signal did not end the child; the parent then sees a normal exit and
      // fails. _exit also runs no destructors, so the child's copy of dir cleans nothing up.
      _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << "status " << status;
    // Taken before the file is read, because reading could play back a journal and so hide that
    // one was left.
    const testsupport::FileTree left = testsupport::fileTree(dir.path());
    EXPECT_EQ(left.size(), 1u) << "a journal was left behind";
    const shipdata::ReadResult read = shipdata::readShipFile(path);
    ASSERT_TRUE(read.ok());
    // The new ships are all there, so the writes after the signal were made too.
    EXPECT_EQ(read.data.ships, data.ships);
  }
}

}  // namespace
