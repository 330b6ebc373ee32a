// The rollback journal: its bytes, and what opening a file does with what lies at the journal's
// name beside it — play back a whole journal of its own that this file was being written by,
// leave anything else alone and say why, and stop when one cannot be played.
#include "shipdata/rollback_journal.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/fault_injection.h"
#include "shipdata/pilot_file.h"
#include "shipdata/ship_file.h"
#include "support/file_tree.h"
#include "support/journal_fixture.h"
#include "support/ship_fixture.h"
#include "support/ship_format.h"

namespace {

using Bytes = std::vector<uint8_t>;
using shipdata::Journal;
using shipdata::JournalFault;
using shipdata::Recovery;
namespace faults = platform::faults;
namespace format = testsupport::format;
namespace fs = std::filesystem;

TEST(JournalBytes, LayoutIsFixed) {
  const Journal j{"AB", 0x0102, {0x10, {0xEE}}, {{0x20, {0x01, 0x02}, {0x0A, 0x0B}}}};
  // Typed out: a journal left by one version must be read by the next.
  const Bytes expected{
      'V',  'A',  'R',  'K',  'E', 'L', 'J', 2,  // magic and layout version
      67,   0,    0,    0,    0,   0,   0,   0,  // the whole length
      2,    0,    0,    0,    'A', 'B',          // the file's name
      0x02, 0x01, 0,    0,    0,   0,   0,   0,  // its length
      0x10, 0,    0,    0,    0,   0,   0,   0, 1, 0, 0, 0,
      0xEE,                                                  // identity: offset, length, bytes
      1,    0,    0,    0,                                   // one range
      0x20, 0,    0,    0,    0,   0,   0,   0, 2, 0, 0, 0,  // its offset and length
      0x01, 0x02, 0x0A, 0x0B,                                // its old bytes, then its new
  };
  const Bytes encoded = shipdata::encodeJournal(j);
  ASSERT_EQ(encoded.size(), expected.size() + 4);
  EXPECT_EQ(Bytes(encoded.begin(), encoded.end() - 4), expected);
  EXPECT_EQ(shipdata::decodeJournal(encoded), j);
}

TEST(JournalBytes, EveryCutIsToldAsCutShortAndEveryFlippedByteIsRefused) {
  const Journal j{"GAME.OVL",
                  180000,
                  {170159, Bytes(13, 'V')},
                  {{5000, Bytes(24, 'x'), Bytes(24, 'y')}, {90000, Bytes(19, 0x90), Bytes(19, 1)}}};
  const Bytes whole = shipdata::encodeJournal(j);
  for (size_t n = 0; n < whole.size(); ++n) {
    JournalFault fault = JournalFault::None;
    EXPECT_FALSE(shipdata::decodeJournal(std::span(whole).first(n), &fault)) << "cut to " << n;
    EXPECT_EQ(fault, JournalFault::CutShort) << "cut to " << n;
    Bytes flipped = whole;
    flipped[n] ^= 0x40;
    EXPECT_FALSE(shipdata::decodeJournal(flipped)) << "byte " << n << " flipped";
  }
  Bytes longer = whole;
  longer.push_back(0);
  JournalFault fault = JournalFault::None;
  EXPECT_FALSE(shipdata::decodeJournal(longer, &fault));
  EXPECT_EQ(fault, JournalFault::Damaged);
}

TEST(JournalBytes, OtherFilesAndEarlierVersionsAreToldApart) {
  // The first layout: old bytes alone, no whole length.
  const Bytes version1{'V', 'A', 'R', 'K', 'E',  'L', 'J', 1,    2, 0, 0, 0, 'A', 'B', 2,
                       1,   0,   0,   0,   0,    0,   0,   0x10, 0, 0, 0, 0, 0,   0,   0,
                       1,   0,   0,   0,   0xEE, 0,   0,   0,    0, 0, 0, 0, 0,   0};
  const Bytes text{'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r',
                   'l', 'd', '!', '!', '!', '!', '!', '!'};
  struct Case {
    const char* name;
    Bytes bytes;
    JournalFault fault;
  };
  for (const Case& c : {Case{"version 1", version1, JournalFault::OlderKind},
                        Case{"text", text, JournalFault::Foreign}}) {
    JournalFault fault = JournalFault::None;
    EXPECT_FALSE(shipdata::decodeJournal(c.bytes, &fault)) << c.name;
    EXPECT_EQ(fault, c.fault) << c.name;
  }
}

TEST(JournalBytes, LiesHiddenBesideItsFileUnderANameThatFits) {
  EXPECT_EQ(shipdata::journalPathFor("/games/v/GAME.OVL"), "/games/v/.GAME.OVL-journal");
  EXPECT_EQ(shipdata::journalPathFor("ACE.PLT"), ".ACE.PLT-journal");
  // 246 bytes: ".NAME-journal" is 255 bytes, the longest name a file system allows.
  const std::string fits(246, 'n');
  EXPECT_EQ(shipdata::journalPathFor("d/" + fits), "d/." + fits + "-journal");
  // Longer names are cut, and told apart by what follows the cut.
  const std::string a = std::string(245, 'n') + "A.OVL", b = std::string(245, 'n') + "B.OVL";
  for (const std::string& name : {a, b, std::string(255, 'x')}) {
    const std::string journal = shipdata::journalPathFor("d/" + name);
    EXPECT_EQ(journal.size(), 2u + 255u) << name.size();
    EXPECT_TRUE(journal.starts_with("d/." + name.substr(0, 200))) << journal;
    EXPECT_TRUE(journal.ends_with("-journal")) << journal;
  }
  EXPECT_NE(shipdata::journalPathFor(a), shipdata::journalPathFor(b));
}

// A ship data file whose ship 3 was torn by a save that never finished, with the journal that
// save would have left: it was writing Z over ship 3's long name (entry offset 10, 24 bytes)
// and inverting the first InstaLok part; half of the name and the part's first byte landed.
struct TornFile {
  testsupport::TempDir dir;
  const shipdata::ReleaseInfo& release = *shipdata::releaseByCode("1.2");
  const format::Release& layout = format::release("1.2");
  std::string path = dir.file("GAME.OVL");
  Bytes old = testsupport::makeShipFile(release, 21);
  const uint64_t nameAt = layout.entry(3) + 10;
  const format::Site& part1 = format::sites(layout)[5];
  Bytes saved = [this] {
    Bytes b = testsupport::filled(old, nameAt, 24, 'Z');
    for (uint64_t i = 0; i < part1.length; ++i) b[part1.offset + i] ^= 0xFF;
    return b;
  }();
  Bytes torn = [this] {
    Bytes b = testsupport::filled(old, nameAt, 12, 'Z');
    b[part1.offset] ^= 0xFF;
    return b;
  }();

  TornFile() { dir.write("GAME.OVL", torn); }
  Journal journal(const std::string& name = "GAME.OVL") const {
    return testsupport::shipJournal(name, "1.2", old, saved,
                                    {{nameAt, 24}, {part1.offset, part1.length}});
  }
  std::string journalPath() const { return dir.file(".GAME.OVL-journal"); }
  void putJournal(const Bytes& bytes) const { dir.write(".GAME.OVL-journal", bytes); }
  bool journalThere() const {
    struct stat st {};
    return ::lstat(journalPath().c_str(), &st) == 0;
  }
};

TEST(Recovery, AWholeJournalOfTheFileIsPlayedBackByTheNextOpen) {
  TornFile f;
  // Torn halfway, or wholly written but killed before the journal's removal committed it.
  for (const Bytes& found : {f.torn, f.saved}) {
    f.dir.write("GAME.OVL", found);
    f.putJournal(shipdata::encodeJournal(f.journal()));
    const shipdata::ReadResult read = shipdata::readShipFile(f.path);
    ASSERT_TRUE(read.ok()) << read.error;
    EXPECT_EQ(read.recovery.outcome, Recovery::Outcome::PlayedBack);
    EXPECT_EQ(testsupport::readFile(f.path), f.old);
    EXPECT_FALSE(f.journalThere());
    EXPECT_EQ(shipdata::recoveryNotice(read.recovery, "GAME.OVL"),
              (std::vector<std::string>{"The last save of GAME.OVL did not finish.",
                                        "GAME.OVL was put back as it was before that save."}));
  }
}

// What may lie at the journal's name and must never be played: each is left alone, the file
// opened as it is and the user told why; a save is refused, naming the path to remove.
TEST(Recovery, AnythingButAJournalOfOursForThisFileIsLeftAloneAndTheFileOpenedAsItIs) {
  TornFile f;
  const Journal mine = f.journal();
  const Bytes whole = shipdata::encodeJournal(mine);
  Journal otherLength = mine, otherIdentity = mine, outside = mine;
  otherLength.fileLength += 1;
  otherIdentity.identity.bytes[7] ^= 1;  // another release's signature
  outside.ranges[0].offset -= 1;         // one byte before the long name: the game's
  // Another copy of the release put in the file's place: its ship 3 has another long name.
  const Bytes otherCopy = testsupport::filled(f.old, f.nameAt + 20, 1, 'Q');
  const Bytes version1{'V', 'A', 'R', 'K', 'E', 'L', 'J', 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  Bytes damaged = whole;
  damaged[30] ^= 1;
  struct Case {
    const char* name;
    std::function<void()> plant;
    const char* reason;
    Bytes file;
  };
  const auto journal = [&](Bytes bytes, mode_t mode = 0644) {
    return [&f, bytes, mode] {
      f.putJournal(bytes);
      ::chmod(f.journalPath().c_str(), mode);
    };
  };
  const Case cases[] = {
      {"damaged", journal(damaged), "damaged", f.torn},
      {"not a journal", journal(Bytes(40, 'x')), "no journal of this editor", f.torn},
      {"an earlier version's", journal(version1), "earlier version", f.torn},
      {"another file's", journal(shipdata::encodeJournal(f.journal("OTHER.OVL"))),
       "another file, OTHER.OVL", f.torn},
      {"another length", journal(shipdata::encodeJournal(otherLength)), "another length", f.torn},
      {"another identity", journal(shipdata::encodeJournal(otherIdentity)), "belongs to another",
       f.torn},
      {"outside the fields", journal(shipdata::encodeJournal(outside)), "outside the fields",
       f.torn},
      {"another copy's bytes", journal(whole), "not the file that was being saved", otherCopy},
      {"writable by its group", journal(whole, 0664), "other than its owner may write", f.torn},
      {"writable by anyone", journal(whole, 0646), "other than its owner may write", f.torn},
      {"a symbolic link to a journal",
       [&] {
         f.dir.write("real-journal", whole);
         fs::create_symlink("real-journal", f.journalPath());
       },
       "a symbolic link, not a journal", f.torn},
      {"a FIFO", [&] { ::mkfifo(f.journalPath().c_str(), 0600); }, "no ordinary file", f.torn},
      {"a folder", [&] { fs::create_directory(f.journalPath()); }, "a folder", f.torn},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(f.journalPath());
    f.dir.write("GAME.OVL", c.file);
    c.plant();
    const shipdata::ReadResult read = shipdata::readShipFile(f.path);
    ASSERT_TRUE(read.ok()) << read.error;
    EXPECT_EQ(read.recovery.outcome, Recovery::Outcome::LeftAlone);
    EXPECT_NE(read.recovery.reason.find(c.reason), std::string::npos) << read.recovery.reason;
    EXPECT_EQ(testsupport::readFile(f.path), c.file);
    EXPECT_TRUE(f.journalThere());
    const auto notice = shipdata::recoveryNotice(read.recovery, "GAME.OVL");
    ASSERT_EQ(notice.size(), 3u);
    EXPECT_EQ(notice[0], "The journal .GAME.OVL-journal beside GAME.OVL was left alone:");
    EXPECT_EQ(notice[2], "GAME.OVL is opened as it is.");

    // A save is refused while it is in the way, naming it: nothing is written.
    const shipdata::WriteResult w = shipdata::writeShipFile(f.path, read.data);
    EXPECT_FALSE(w.ok());
    EXPECT_NE(w.io.error.find("Remove " + f.journalPath() + " to save"), std::string::npos)
        << w.io.error;
    EXPECT_EQ(testsupport::readFile(f.path), c.file);
    EXPECT_TRUE(f.journalThere());
  }
  fs::remove_all(f.journalPath());
}

// The editor's own journal, killed before its bytes were all written (where the system makes
// no unnamed files): the file was not touched yet, so a writer removes it and goes on.
TEST(Recovery, AJournalCutShortBeforeItsSaveBeganIsRemovedByTheNextWriter) {
  TornFile f;
  const Bytes whole = shipdata::encodeJournal(f.journal());
  for (size_t length : {size_t{0}, size_t{5}, size_t{30}, whole.size() - 1}) {
    SCOPED_TRACE(length);
    f.dir.write("GAME.OVL", f.old);
    f.putJournal(Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length)));
    const shipdata::ReadResult read = shipdata::readShipFile(f.path);
    ASSERT_TRUE(read.ok()) << read.error;
    EXPECT_EQ(read.recovery.outcome, Recovery::Outcome::LeftAlone);
    EXPECT_TRUE(f.journalThere());

    shipdata::ShipFileData data = read.data;
    data.ships[3].hull = 4321;
    const shipdata::WriteResult w = shipdata::writeShipFile(f.path, data);
    ASSERT_TRUE(w.ok()) << w.io.error;
    EXPECT_EQ(w.recovery.outcome, Recovery::Outcome::Cleared);
    EXPECT_EQ(shipdata::recoveryNotice(w.recovery, "GAME.OVL"),
              (std::vector<std::string>{
                  "The journal .GAME.OVL-journal beside GAME.OVL was cut short before its save "
                  "began",
                  "and was removed; GAME.OVL had not been changed."}));
    EXPECT_FALSE(f.journalThere());
    EXPECT_EQ(shipdata::readShipFile(f.path).data.ships[3].hull, 4321);
  }
}

// Beside a file that cannot be written, only a journal that should be played needs writing.
TEST(Recovery, AReaderLooksAtTheJournalBeforeItAsksToWrite) {
  TornFile f;
  f.putJournal(Bytes(40, 'x'));
  faults::failNext(faults::Op::OpenWrite, f.path, EROFS);
  const shipdata::ReadResult read = shipdata::readShipFile(f.path);
  EXPECT_TRUE(read.ok()) << read.error;
  EXPECT_EQ(read.recovery.outcome, Recovery::Outcome::LeftAlone);
  EXPECT_EQ(faults::pending(), 1) << "the file was opened for writing";
  faults::clear();
}

TEST(Recovery, AJournalThatCannotBePlayedStopsTheOpen) {
  TornFile f;
  f.putJournal(shipdata::encodeJournal(f.journal()));
  faults::failNext(faults::Op::OpenWrite, f.path, EROFS);
  const shipdata::ReadResult read = shipdata::readShipFile(f.path);
  faults::clear();
  EXPECT_EQ(read.status, shipdata::ReadResult::Status::IoError);
  EXPECT_EQ(read.error,
            "The last save did not finish, and the file could not be put back: it cannot be "
            "opened for writing: Read-only file system.");
  EXPECT_TRUE(f.journalThere());
  // Once it can be written, the next open puts it back.
  EXPECT_TRUE(shipdata::readShipFile(f.path).ok());
  EXPECT_EQ(testsupport::readFile(f.path), f.old);
}

// Every path to the file leads to one journal: beside the file its links finally name.
TEST(Recovery, EveryPathThroughLinksFindsTheSameJournal) {
  TornFile f;
  fs::create_directories(f.dir.file("real"));
  fs::create_directories(f.dir.file("view"));
  fs::create_directories(f.dir.file("deeper"));
  const std::string real = f.dir.write("real/GAME.OVL", f.old);
  fs::create_symlink("../real/GAME.OVL", f.dir.file("view/GAME.OVL"));          // relative
  fs::create_symlink(f.dir.file("view/GAME.OVL"), f.dir.file("deeper/G.OVL"));  // a chain
  const std::string journal = f.dir.file("real/.GAME.OVL-journal");

  // A save through the chain keeps its journal beside the real file.
  bool besideReal = false;
  faults::beforeNext(faults::Op::Write, real, [&] {
    struct stat st {};
    besideReal = ::lstat(journal.c_str(), &st) == 0 &&
                 !fs::exists(f.dir.file("view/.GAME.OVL-journal")) &&
                 !fs::exists(f.dir.file("deeper/.G.OVL-journal"));
  });
  shipdata::ShipFileData data = shipdata::readShipFile(real).data;
  data.ships[3].hull = 999;
  ASSERT_TRUE(shipdata::writeShipFile(f.dir.file("deeper/G.OVL"), data).ok());
  faults::clear();
  EXPECT_TRUE(besideReal);

  // A journal that a kill through a link left is found from the real path, and the other way.
  for (const std::string& reader : {real, f.dir.file("view/GAME.OVL")}) {
    SCOPED_TRACE(reader);
    testsupport::writeFile(real, f.torn);
    f.dir.write("real/.GAME.OVL-journal", shipdata::encodeJournal(f.journal()));
    const shipdata::ReadResult read = shipdata::readShipFile(reader);
    ASSERT_TRUE(read.ok()) << read.error;
    EXPECT_EQ(read.recovery.outcome, Recovery::Outcome::PlayedBack);
    EXPECT_EQ(testsupport::readFile(real), f.old);
  }
}

TEST(Recovery, AFileWhoseNameLeavesNoRoomForTheJournalsOpensSavesAndRecovers) {
  TornFile f;
  const std::string name = std::string(251, 'L') + ".OVL";  // 255 bytes
  const std::string path = f.dir.write(name, f.old);
  const std::string journal = shipdata::journalPathFor(path);
  bool journalMade = false;
  faults::beforeNext(faults::Op::Write, path, [&] { journalMade = fs::exists(journal); });
  shipdata::ReadResult read = shipdata::readShipFile(path);
  ASSERT_TRUE(read.ok()) << read.error;
  read.data.ships[3].hull = 77;
  const shipdata::WriteResult w = shipdata::writeShipFile(path, read.data);
  faults::clear();
  ASSERT_TRUE(w.ok()) << w.io.error;
  EXPECT_TRUE(journalMade);

  testsupport::writeFile(path, f.torn);
  testsupport::writeFile(journal, shipdata::encodeJournal(f.journal(name)));
  read = shipdata::readShipFile(path);
  ASSERT_TRUE(read.ok()) << read.error;
  EXPECT_EQ(read.recovery.outcome, Recovery::Outcome::PlayedBack);
  EXPECT_EQ(testsupport::readFile(path), f.old);
  EXPECT_FALSE(fs::exists(journal));
}

// Another user who may make files in a shared game folder, but not write the file, plants a
// journal with everything right but its owner: it is never played.
TEST(Recovery, AJournalPlantedByAnotherUserIsNeverPlayed) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root, to plant the journal as user nobody";
  TornFile f;
  const std::string shared = f.dir.file("shared");
  fs::create_directories(shared);
  ::chmod(f.dir.path().c_str(), 0755);
  ::chmod(shared.c_str(), 01777);
  const std::string path = shared + "/GAME.OVL";
  testsupport::writeFile(path, f.torn);
  ::chmod(path.c_str(), 0644);
  const Bytes planted = shipdata::encodeJournal(f.journal());
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // As nobody: may make files in the folder, may not write GAME.OVL.
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
    FILE* out = std::fopen((shared + "/.GAME.OVL-journal").c_str(), "wx");
    if (!out) ::_exit(3);
    const bool wrote = std::fwrite(planted.data(), 1, planted.size(), out) == planted.size();
    ::_exit(std::fclose(out) == 0 && wrote ? 0 : 4);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

  const shipdata::ReadResult read = shipdata::readShipFile(path);
  ASSERT_TRUE(read.ok()) << read.error;
  EXPECT_EQ(read.recovery.outcome, Recovery::Outcome::LeftAlone);
  EXPECT_NE(read.recovery.reason.find("belongs to user 65534"), std::string::npos)
      << read.recovery.reason;
  EXPECT_EQ(testsupport::readFile(path), f.torn);
}

TEST(Recovery, APilotFilesJournalIsPlayedBackByTheNextLoad) {
  testsupport::TempDir dir;
  Bytes old(40);
  for (size_t i = 0; i < old.size(); ++i) old[i] = static_cast<uint8_t>(i * 7);
  Bytes torn = old;
  torn[4] = torn[5] = 0xFF;  // the score, half written
  Bytes saved = torn;
  saved[6] = saved[7] = 0xFF;
  const std::string path = dir.write("ACE.PLT", torn);
  // Bytes 1-9 are the pilot's; byte 0 tells the file.
  const Journal j{"ACE.PLT",
                  old.size(),
                  {0, {old[0]}},
                  {{1, Bytes(old.begin() + 1, old.begin() + 10),
                    Bytes(saved.begin() + 1, saved.begin() + 10)}}};
  dir.write(".ACE.PLT-journal", shipdata::encodeJournal(j));
  const shipdata::PilotReadResult read = shipdata::readPilotFile(path);
  ASSERT_TRUE(read.ok()) << read.error;
  EXPECT_EQ(read.recovery.outcome, Recovery::Outcome::PlayedBack);
  EXPECT_EQ(testsupport::readFile(path), old);
  EXPECT_EQ(testsupport::fileTree(dir.path()).size(), 1u);
}

}  // namespace
