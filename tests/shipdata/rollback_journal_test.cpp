// The rollback journal: its bytes, and what opening a file does with the journal beside it —
// play back a whole one of its own, leave a torn or foreign one alone and say why, and stop
// when one cannot be played.
#include "shipdata/rollback_journal.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/fault_injection.h"
#include "shipdata/pilot_file.h"
#include "shipdata/ship_file.h"
#include "support/file_tree.h"
#include "support/ship_fixture.h"
#include "support/ship_format.h"

namespace {

using Bytes = std::vector<uint8_t>;
using shipdata::Journal;
using shipdata::Recovery;
namespace faults = platform::faults;
namespace format = testsupport::format;

TEST(JournalBytes, LayoutIsFixed) {
  const Journal j{"AB", 0x0102, {0x10, {0xEE}}, {{0x20, {0x01, 0x02}}}};
  // Typed out: a journal left by one version must be read by the next.
  const Bytes expected{
      'V',  'A',  'R', 'K', 'E', 'L', 'J', 1,                    // magic and layout version
      2,    0,    0,   0,   'A', 'B',                            // the file's name
      0x02, 0x01, 0,   0,   0,   0,   0,   0,                    // its length
      0x10, 0,    0,   0,   0,   0,   0,   0, 1, 0, 0, 0, 0xEE,  // identity: offset, length, bytes
      1,    0,    0,   0,                                        // one range
      0x20, 0,    0,   0,   0,   0,   0,   0, 2, 0, 0, 0, 0x01,
      0x02,  // its offset, length, old bytes
  };
  const Bytes encoded = shipdata::encodeJournal(j);
  ASSERT_EQ(encoded.size(), expected.size() + 4);
  EXPECT_EQ(Bytes(encoded.begin(), encoded.end() - 4), expected);
  EXPECT_EQ(shipdata::decodeJournal(encoded), j);
}

TEST(JournalBytes, EveryCutAndEveryFlippedByteIsRefused) {
  const Journal j{"GAME.OVL",
                  180000,
                  {170159, Bytes(13, 'V')},
                  {{5000, Bytes(24, 'x')}, {90000, Bytes(19, 0x90)}}};
  const Bytes whole = shipdata::encodeJournal(j);
  for (size_t n = 0; n < whole.size(); ++n) {
    EXPECT_FALSE(shipdata::decodeJournal(std::span(whole).first(n))) << "cut to " << n;
    Bytes flipped = whole;
    flipped[n] ^= 0x40;
    EXPECT_FALSE(shipdata::decodeJournal(flipped)) << "byte " << n << " flipped";
  }
  Bytes longer = whole;
  longer.push_back(0);
  EXPECT_FALSE(shipdata::decodeJournal(longer));
}

TEST(JournalBytes, LiesHiddenBesideItsFile) {
  EXPECT_EQ(shipdata::journalPathFor("/games/v/GAME.OVL"), "/games/v/.GAME.OVL-journal");
  EXPECT_EQ(shipdata::journalPathFor("ACE.PLT"), ".ACE.PLT-journal");
}

// A ship data file whose ship 3 was torn by a save that never finished, with the journal that
// save would have left.
struct TornFile {
  testsupport::TempDir dir;
  const shipdata::ReleaseInfo& release = *shipdata::releaseByCode("1.2");
  const format::Release& layout = format::release("1.2");
  std::string path = dir.file("GAME.OVL");
  Bytes old = testsupport::makeShipFile(release, 21);
  Bytes torn = old;
  // Ship 3's long name (entry offset 10, 24 bytes) and the first InstaLok part, half written.
  const uint64_t nameAt = layout.entry(3) + 10;
  const format::Site& part1 = format::sites(layout)[5];

  TornFile() {
    for (uint64_t i = 0; i < 12; ++i) torn[nameAt + i] = 'Z';
    torn[part1.offset] ^= 0xFF;
    dir.write("GAME.OVL", torn);
  }
  Journal journal() const {
    const uint64_t id = layout.signatureOffset - format::kSignatureLead;
    return {"GAME.OVL",
            old.size(),
            {id, slice(id, format::kSignatureBlock)},
            {{nameAt, slice(nameAt, 24)}, {part1.offset, slice(part1.offset, part1.length)}}};
  }
  Bytes slice(uint64_t at, uint64_t n) const {
    return Bytes(old.begin() + static_cast<std::ptrdiff_t>(at),
                 old.begin() + static_cast<std::ptrdiff_t>(at + n));
  }
  void putJournal(const Bytes& bytes) const { dir.write(".GAME.OVL-journal", bytes); }
  bool journalThere() const {
    return testsupport::fileTree(dir.path()).contains(".GAME.OVL-journal");
  }
};

TEST(Recovery, AWholeJournalOfTheFileIsPlayedBackByTheNextOpen) {
  TornFile f;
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

TEST(Recovery, ATornOrForeignJournalIsLeftAloneAndTheFileOpenedAsItIs) {
  TornFile f;
  const Journal mine = f.journal();
  const Bytes whole = shipdata::encodeJournal(mine);
  Journal otherName = mine, otherLength = mine, otherIdentity = mine, outside = mine;
  otherName.fileName = "OTHER.OVL";
  otherLength.fileLength += 1;
  otherIdentity.identity.bytes[7] ^= 1;  // another release's signature
  outside.ranges[0].offset -= 1;         // one byte before the long name: the game's
  struct Case {
    const char* name;
    Bytes journal;
    const char* reason;
  };
  const Case cases[] = {
      {"cut short", Bytes(whole.begin(), whole.end() - 5), "cut short or damaged"},
      {"empty", {}, "not a journal"},
      {"another file's", shipdata::encodeJournal(otherName), "another file, OTHER.OVL"},
      {"another length", shipdata::encodeJournal(otherLength), "another length"},
      {"another identity", shipdata::encodeJournal(otherIdentity), "belongs to another"},
      {"outside the fields", shipdata::encodeJournal(outside), "outside the fields"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    f.dir.write("GAME.OVL", f.torn);
    f.putJournal(c.journal);
    const shipdata::ReadResult read = shipdata::readShipFile(f.path);
    ASSERT_TRUE(read.ok()) << read.error;
    EXPECT_EQ(read.recovery.outcome, Recovery::Outcome::LeftAlone);
    EXPECT_NE(read.recovery.reason.find(c.reason), std::string::npos) << read.recovery.reason;
    EXPECT_EQ(testsupport::readFile(f.path), f.torn);
    EXPECT_TRUE(f.journalThere());
    const auto notice = shipdata::recoveryNotice(read.recovery, "GAME.OVL");
    ASSERT_EQ(notice.size(), 3u);
    EXPECT_EQ(notice[0], "The journal .GAME.OVL-journal beside GAME.OVL was left alone:");
    EXPECT_EQ(notice[2], "GAME.OVL is opened as it is.");

    // A save is refused while that journal is in the way: nothing is written.
    const shipdata::WriteResult w = shipdata::writeShipFile(f.path, read.data);
    EXPECT_FALSE(w.ok());
    EXPECT_NE(w.io.error.find(".GAME.OVL-journal"), std::string::npos) << w.io.error;
    EXPECT_EQ(testsupport::readFile(f.path), f.torn);
  }
}

TEST(Recovery, AJournalThatCannotBePlayedStopsTheOpen) {
  TornFile f;
  f.putJournal(shipdata::encodeJournal(f.journal()));
  faults::failNext(faults::Op::OpenWrite, f.path, EROFS);
  const shipdata::ReadResult read = shipdata::readShipFile(f.path);
  faults::clear();
  EXPECT_EQ(read.status, shipdata::ReadResult::Status::IoError);
  EXPECT_EQ(read.error,
            "The last save did not finish, and the file could not be put back: Read-only file "
            "system.");
  EXPECT_TRUE(f.journalThere());
  // Once it can be written, the next open puts it back.
  EXPECT_TRUE(shipdata::readShipFile(f.path).ok());
  EXPECT_EQ(testsupport::readFile(f.path), f.old);
}

TEST(Recovery, APilotFilesJournalIsPlayedBackByTheNextLoad) {
  testsupport::TempDir dir;
  Bytes old(40);
  for (size_t i = 0; i < old.size(); ++i) old[i] = static_cast<uint8_t>(i * 7);
  Bytes torn = old;
  torn[4] = torn[5] = 0xFF;  // the score, half written
  const std::string path = dir.write("ACE.PLT", torn);
  // Bytes 1-9 are the pilot's; byte 0 tells the file.
  const Journal j{
      "ACE.PLT", old.size(), {0, {old[0]}}, {{1, Bytes(old.begin() + 1, old.begin() + 10)}}};
  dir.write(".ACE.PLT-journal", shipdata::encodeJournal(j));
  const shipdata::PilotReadResult read = shipdata::readPilotFile(path);
  ASSERT_TRUE(read.ok()) << read.error;
  EXPECT_EQ(read.recovery.outcome, Recovery::Outcome::PlayedBack);
  EXPECT_EQ(testsupport::readFile(path), old);
  EXPECT_EQ(testsupport::fileTree(dir.path()).size(), 1u);
}

}  // namespace
