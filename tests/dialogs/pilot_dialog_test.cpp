/*
 * Exercises the pilot editor from the outside: tests write small pilot files into a temporary
 * directory, open the dialog on them, work its controls by direct calls, keys or mouse, and then
 * compare the file bytes and the recorded message boxes. Loading copies a file's fields into the
 * controls, and OK writes the controls back only while the loaded file is also the selected one. A
 * successful OK or a Cancel unloads the dialog, so the next access through the fixture starts a
 * fresh one. Files are written before the dialog is opened, so that its roster lists them.
 */
#include "dialogs/pilot_dialog.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "forms/boxes.h"
#include "forms/desktop.h"
#include "platform/file_system.h"
#include "support/cwd_guard.h"
#include "support/dialog_harness.h"
#include "support/golden_screen.h"
#include "support/scripted_prompter.h"
#include "support/ship_fixture.h"

namespace {

using dialogs::PilotDialog;
using forms::ComboBox;
using forms::CommandButton;
using forms::FileListBox;
using forms::OptionButton;
using forms::TextBox;
using testsupport::readFile;

// The editable fields of a pilot file. The defaults are all zero, so Pilot{} stands for a file
// whose five fields are zero, which is also what OK writes for blank boxes with both No buttons
// chosen.
struct Pilot {
  uint8_t killed = 0, captured = 0, rank = 0;
  int32_t score = 0;
  uint16_t rating = 0;
};

// A 24-byte pilot file: the five fields at bytes 1-9, game bytes around them.
std::vector<uint8_t> pilotBytes(const Pilot& p, size_t length = 24) {
  std::vector<uint8_t> bytes(length);
  // The filler depends on the index: byte 0 is 0xC3 and byte 1 is 0xC3 ^ 29 = 0xDE. Neighbouring
  // bytes differ, so a write at a wrong offset or past the fields shows up in a comparison.
  for (size_t i = 0; i < length; ++i) bytes[i] = static_cast<uint8_t>(0xC3 ^ (i * 29));
  // Too short to hold bytes 1-9. The filler alone is returned, which is how the tests make files
  // that cannot be loaded.
  if (length < 10) return bytes;
  // Unsigned, so that the shifts below work on the plain bit pattern. A score of -5 becomes
  // 0xFFFFFFFB and is stored low byte first as FB FF FF FF.
  const auto score = static_cast<uint32_t>(p.score);
  bytes[1] = p.killed;
  bytes[2] = p.captured;
  bytes[3] = p.rank;
  for (int i = 0; i < 4; ++i) bytes[4 + i] = static_cast<uint8_t>(score >> (8 * i));
  // Low byte first as well: 40000 is 0x9C40, giving 0x40 here and 0x9C in byte 9.
  bytes[8] = static_cast<uint8_t>(p.rating);
  bytes[9] = static_cast<uint8_t>(p.rating >> 8);
  return bytes;
}

// Keeps a temporary directory, a working-directory guard and a slot for the dialog. The helpers
// look the dialog and its controls up again on each call, because OK and Cancel unload the form
// and a reference kept across them would refer to the old one.
class PilotDialogTest : public ::testing::Test, protected testsupport::DialogHarness {
 protected:
  std::string write(const std::string& name, const std::vector<uint8_t>& bytes) {
    return tmp_.write(name, bytes);
  }
  // Loads and opens the dialog on demand. Write the pilot files first: the roster is expected to
  // list them once the form is open. After an unload, the next call brings up a new dialog with
  // nothing loaded.
  PilotDialog& dialog() {
    PilotDialog& d = slot.get();
    if (!d.visible()) d.open();
    return d;
  }
  // Moves the selection only and loads nothing, which is what the tests of a selected but unloaded
  // file rely on. The name has to match the listed text exactly.
  void select(const std::string& shown) {
    auto& files = dialog().get<FileListBox>("File1");
    for (int i = 0; i < files.listCount(); ++i) {
      if (files.list(i) == shown) {
        files.setListIndex(i);
        return;
      }
    }
    // Ends this helper only. The calling test goes on with the old selection, so look at this
    // failure before any that follow it.
    FAIL() << shown << " not listed";
  }
  void doubleClick(const std::string& shown) {
    select(shown);
    dialog().get<FileListBox>("File1").fireDblClick();
  }
  // Goes to the desktop and so to whichever control has the focus. The dialog must already be
  // open.
  void key(int keyCode) { desktop.key(forms::KeyEvent{keyCode, 0, 0}); }
  void type(const std::string& text) {
    for (char c : text) desktop.key(forms::charKey(static_cast<uint8_t>(c)));
  }
  // The one message box that says OK had nothing of the selected file to write.
  void expectLoadFirstMessage() {
    ASSERT_EQ(prompter.shown().size(), 1u);
    EXPECT_EQ(prompter.shown()[0].text,
              "Load a pilot file first: double-click it or press Enter on it.");
    EXPECT_EQ(prompter.shown()[0].title, "Edit Pilot Data");
    EXPECT_EQ(prompter.shown()[0].style, forms::kOkBox);
    // Checked before dialog() is called: with the form unloaded, that call would open a fresh one
    // and the visibility check would pass for the wrong reason.
    ASSERT_TRUE(slot.loaded());
    EXPECT_TRUE(dialog().visible());
  }
  TextBox& score() { return dialog().get<TextBox>("tbTODScore"); }
  ComboBox& rank() { return dialog().get<ComboBox>("coRank"); }
  ComboBox& rating() { return dialog().get<ComboBox>("coRating"); }
  bool selected(const char* option) { return dialog().get<OptionButton>(option).value(); }
  void press(const char* button) { dialog().get<CommandButton>(button).click(); }

  testsupport::TempDir tmp_;
  // Declared after tmp_ because it is built from its path. Members are destroyed in reverse order,
  // so the guard goes before the directory does.
  testsupport::CwdGuard cwd_{tmp_.path()};
  forms::FormSlot<PilotDialog> slot = slotFor<PilotDialog>();
};

TEST_F(PilotDialogTest, TabOrderAndStartState) {
  write("ACE.PLT", pilotBytes({}));
  // Not a .PLT file, so the roster must leave it out and count just one entry.
  write("other.ovl", pilotBytes({}));
  PilotDialog& d = dialog();
  EXPECT_EQ(d.name(), "Pilots");
  EXPECT_EQ(d.caption(), "Edit Pilot Data");
  // The keyboard tests further down count Tab presses against this order: eight of them lead from
  // File1 to cbPilotOK. A change here means changing those key lists too.
  std::vector<std::string> order;
  for (const forms::Control* control : d.tabOrder()) order.push_back(control->name());
  EXPECT_EQ(order, (std::vector<std::string>{"File1", "tbTODScore", "coRank", "coRating",
                                             "obKilledYes", "obKilledNo", "obCapturedYes",
                                             "obCapturedNo", "cbPilotOK", "cbPilotCancel"}));
  EXPECT_TRUE(d.get<CommandButton>("cbPilotOK").isDefault());
  EXPECT_TRUE(d.get<CommandButton>("cbPilotCancel").isCancel());

  const auto& files = d.get<FileListBox>("File1");
  ASSERT_EQ(files.listCount(), 1);
  EXPECT_EQ(files.list(0), "ACE.PLT");
  std::vector<std::string> ranks, ratings;
  for (int i = 0; i < rank().listCount(); ++i) ranks.push_back(rank().list(i));
  for (int i = 0; i < rating().listCount(); ++i) ratings.push_back(rating().list(i));
  EXPECT_EQ(ranks, (std::vector<std::string>{"General", "Commander", "Captain", "Lieutenant",
                                             "Flight Officer", "Flight Cadet"}));
  EXPECT_EQ(ratings, (std::vector<std::string>{"Top Ace", "Ace", "Veteran", "Officer", "Rookie"}));
  // With no file loaded the text boxes are blank, while the option pairs already stand on No.
  EXPECT_EQ(score().text(), "");
  EXPECT_EQ(rank().text(), "");
  EXPECT_EQ(rating().text(), "");
  EXPECT_FALSE(selected("obKilledYes"));
  EXPECT_TRUE(selected("obKilledNo"));
  EXPECT_FALSE(selected("obCapturedYes"));
  EXPECT_TRUE(selected("obCapturedNo"));
}

TEST_F(PilotDialogTest, OpensWithTheFocusOnTheRoster) {
  write("ACE.PLT", pilotBytes({}));
  write("BOB.PLT", pilotBytes({}));
  // dialog() has opened the form by itself, so this opens it a second time. The focus must still
  // be on the roster in the compared screen.
  dialog().open();
  testsupport::expectGoldenScreen(desktop, "golden_pilot_dialog.txt");
  EXPECT_EQ(desktop.hintLine(), "Enter loads, OK writes");
}

TEST_F(PilotDialogTest, DoubleClickShowsTheFields) {
  // Only the byte value 1 counts as Yes for killed and captured, so 2 and 7 show as No. Rank codes
  // run against the list order, from 0 for Flight Cadet to 5 for General. The rating pairs sit on
  // band edges: 65535 is Top Ace but 65534 is Ace, 48536 is Ace but 48535 is Veteran, and 15536 is
  // Officer but 15535 is Rookie. Scores that are not negative carry a leading space.
  struct Case {
    Pilot pilot;
    const char* score;
    const char* rank;
    const char* rating;
    bool killed, captured;
  } cases[] = {
      {{1, 0, 5, 120, 40000}, " 120", "General", "Veteran", true, false},
      {{2, 1, 0, -5, 65535}, "-5", "Flight Cadet", "Top Ace", false, true},
      {{0, 7, 3, 0, 65534}, " 0", "Captain", "Ace", false, false},
      {{1, 1, 1, 2147483647, 48536}, " 2147483647", "Flight Officer", "Ace", true, true},
      {{0, 0, 2, -2147483647 - 1, 48535}, "-2147483648", "Lieutenant", "Veteran", false, false},
      {{0, 0, 4, 1, 15535}, " 1", "Commander", "Rookie", false, false},
      {{0, 0, 4, 1, 15536}, " 1", "Commander", "Officer", false, false},
      {{0, 0, 4, 1, 1}, " 1", "Commander", "Rookie", false, false},
  };
  // All files exist before the first double-click opens the dialog, so one roster lists the whole
  // set.
  for (size_t i = 0; i < std::size(cases); ++i) {
    write("P" + std::to_string(i) + ".PLT", pilotBytes(cases[i].pilot));
  }
  // One dialog shows the files in turn, so each load must also replace the option buttons and
  // texts left by the one before.
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(i);
    doubleClick("P" + std::to_string(i) + ".PLT");
    EXPECT_EQ(score().text(), c.score);
    EXPECT_EQ(rank().text(), c.rank);
    EXPECT_EQ(rating().text(), c.rating);
    EXPECT_EQ(selected("obKilledYes"), c.killed);
    EXPECT_EQ(selected("obKilledNo"), !c.killed);
    EXPECT_EQ(selected("obCapturedYes"), c.captured);
    EXPECT_EQ(selected("obCapturedNo"), !c.captured);
  }
  EXPECT_TRUE(prompter.shown().empty());
}

TEST_F(PilotDialogTest, UnknownRankAndZeroRatingLeaveTheBoxes) {
  write("A.PLT", pilotBytes({0, 0, 3, 10, 40000}));
  // Rank 6 is one past the highest known code, and a rating of 0 belongs to no name.
  write("B.PLT", pilotBytes({0, 0, 6, 20, 0}));
  // A fresh dialog shows nothing for them.
  doubleClick("B.PLT");
  EXPECT_EQ(rank().text(), "");
  EXPECT_EQ(rating().text(), "");
  // Now the boxes hold A's texts. Loading B replaces the score, but "Captain" and "Veteran" stay
  // because B has nothing to show in their place.
  doubleClick("A.PLT");
  doubleClick("B.PLT");
  EXPECT_EQ(score().text(), " 20");
  EXPECT_EQ(rank().text(), "Captain");
  EXPECT_EQ(rating().text(), "Veteran");
}

TEST_F(PilotDialogTest, OkWritesTheControlsAsTheyStand) {
  // Scores are read from the leading number and rounded with halves going to even: -12.5 gives -12
  // and 13.5x gives 14. Text without a number gives 0, and values outside 32 bits stop at the
  // limits. Rank and rating names must match in case, so "general" and "veteran" are written as 0.
  // Each rating name writes one fixed number, such as 33535 for Veteran, whatever the file held
  // before.
  struct Case {
    const char* score;
    const char* rank;
    const char* rating;
    bool killed, captured;
    Pilot expected;
  } cases[] = {
      {"1234.7", "General", "Veteran", true, false, {1, 0, 5, 1235, 33535}},
      {"abc", "Flight Cadet", "Top Ace", false, true, {0, 1, 0, 0, 65535}},
      {" -12.5", "general", "Rookie", false, false, {0, 0, 0, -12, 0}},
      {"13.5x", "Captain", "Ace", true, true, {1, 1, 3, 14, 49535}},
      {"99999999999", "Commander", "Officer", false, false, {0, 0, 4, 2147483647, 16535}},
      {"-1e12", "Lieutenant", "veteran", false, false, {0, 0, 2, -2147483647 - 1, 0}},
      {"", "", "", false, false, {}},
  };
  // Both flags are 1 and the other fields are not zero, so a case that expects zeros proves they
  // were really written.
  const Pilot start{1, 1, 5, 777, 1};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.score);
    const std::vector<uint8_t> before = pilotBytes(start);
    const std::string path = write("EDIT.PLT", before);
    doubleClick("EDIT.PLT");
    score().setText(c.score);
    rank().setText(c.rank);
    rating().setText(c.rating);
    // Loading has set both Yes buttons. Choosing a No button must therefore also clear its
    // partner, or the flag would still be written as 1.
    dialog().get<OptionButton>(c.killed ? "obKilledYes" : "obKilledNo").setValue(true);
    dialog().get<OptionButton>(c.captured ? "obCapturedYes" : "obCapturedNo").setValue(true);
    press("cbPilotOK");
    // A successful OK unloads the dialog, so the next case begins with a new one.
    EXPECT_FALSE(slot.loaded());
    std::vector<uint8_t> expected = pilotBytes(c.expected);
    expected[0] = before[0];  // byte 0 and 10 on are the game's
    EXPECT_EQ(readFile(path), expected);
  }
  EXPECT_TRUE(prompter.shown().empty());
}

// An untouched load and OK keeps captured, rank and score but brings two fields to their standard
// values. A killed byte of 2 shows as No and is written as 0, and a rating of 40000 shows as
// Veteran and is written as 33535.
TEST_F(PilotDialogTest, ReadAndWriteBackUnchanged) {
  const std::string path = write("VET.PLT", pilotBytes({2, 1, 4, -300, 40000}));
  doubleClick("VET.PLT");
  EXPECT_TRUE(selected("obKilledNo"));
  press("cbPilotOK");
  EXPECT_EQ(readFile(path), pilotBytes({0, 1, 4, -300, 33535}));
}

// OK needs a loaded file that is still the selected one. Each case breaks that in a different way
// and then expects the message, an open dialog that keeps the typed score, and three files with
// the same bytes as before.
TEST_F(PilotDialogTest, OkWritesNothingUnlessTheSelectedFileIsTheOneShown) {
  const std::vector<uint8_t> aBytes = pilotBytes({1, 1, 5, 5000, 65535});
  const std::vector<uint8_t> bBytes = pilotBytes({0, 1, 2, -40, 20000});
  // Seven bytes end inside the score field, so a load of this file must fail.
  const std::vector<uint8_t> shortBytes = pilotBytes({}, 7);
  struct Case {
    const char* name;
    const char* load;    // double-clicked first, or nullptr
    const char* select;  // then selected (SHORT.PLT: double-clicked), or nullptr for none
  } cases[] = {
      {"nothing selected or loaded", nullptr, nullptr},
      {"selected but not loaded", nullptr, "A.PLT"},
      {"another file selected since", "A.PLT", "B.PLT"},
      {"loaded file no longer selected", "A.PLT", nullptr},
      {"the selected file could not be read", "A.PLT", "SHORT.PLT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string a = write("A.PLT", aBytes);
    const std::string b = write("B.PLT", bBytes);
    const std::string shortFile = write("SHORT.PLT", shortBytes);
    if (c.load) doubleClick(c.load);
    if (c.select && std::string(c.select) == "SHORT.PLT") {
      doubleClick(c.select);  // reported; the controls keep A's values
      // Drops the report of the failed load. expectLoadFirstMessage() wants exactly one message,
      // the one from OK.
      prompter.clearShown();
    } else if (c.select) {
      select(c.select);
    } else {
      // An index of -1 selects no row. For the case with nothing loaded, this call is also what
      // opens the dialog.
      dialog().get<FileListBox>("File1").setListIndex(-1);
    }
    score().setText("10");
    press("cbPilotOK");
    expectLoadFirstMessage();
    EXPECT_EQ(score().text(), "10");
    EXPECT_EQ(readFile(a), aBytes);
    EXPECT_EQ(readFile(b), bBytes);
    EXPECT_EQ(readFile(shortFile), shortBytes);
    // Unloads the dialog. Otherwise the file loaded in this case would still count as loaded in
    // the next one.
    press("cbPilotCancel");
    prompter.clearShown();
  }
}

// What counts is the selection at the moment of OK, not whether it moved in between. The rating of
// 0 leaves its box blank, and a blank box writes 0 again, so the score is the only field that
// changes.
TEST_F(PilotDialogTest, OkWritesTheLoadedFileWhenItIsSelectedAgain) {
  const std::string a = write("A.PLT", pilotBytes({0, 0, 1, 7, 0}));
  const std::vector<uint8_t> bBytes = pilotBytes({1, 1, 5, 5000, 65535});
  const std::string b = write("B.PLT", bBytes);
  doubleClick("A.PLT");
  select("B.PLT");
  select("A.PLT");
  score().setText("8");
  press("cbPilotOK");
  EXPECT_TRUE(prompter.shown().empty());
  EXPECT_FALSE(slot.loaded());
  EXPECT_EQ(readFile(a), pilotBytes({0, 0, 1, 8, 0}));
  EXPECT_EQ(readFile(b), bBytes);
}

TEST_F(PilotDialogTest, OkWithAnEmptyRosterWritesNothing) {
  score().setText("10");
  press("cbPilotOK");
  expectLoadFirstMessage();
  EXPECT_TRUE(platform::listFiles(tmp_.path(), "*").empty());  // nothing created
}

TEST_F(PilotDialogTest, UnreadableFileIsReportedAndChangesNothing) {
  // Nine bytes is one short: the high byte of the rating, byte 9, is missing. This is the longest
  // file that must still be refused.
  const std::vector<uint8_t> shortBytes = pilotBytes({}, 9);
  const std::string shortPath = write("SHORT.PLT", shortBytes);
  const std::string gonePath = write("GONE.PLT", pilotBytes({}));
  write("GOOD.PLT", pilotBytes({1, 1, 3, 42, 40000}));
  // Fills the controls first, so the checks below can tell that a failed load left every one of
  // them alone.
  doubleClick("GOOD.PLT");
  std::remove(gonePath.c_str());  // vanishes while listed

  for (const char* name : {"SHORT.PLT", "GONE.PLT"}) {
    SCOPED_TRACE(name);
    prompter.clearShown();
    doubleClick(name);
    ASSERT_EQ(prompter.shown().size(), 1u);
    EXPECT_EQ(prompter.shown()[0].title, "Pilot File");
    EXPECT_EQ(score().text(), " 42");
    EXPECT_EQ(rank().text(), "Captain");
    EXPECT_EQ(rating().text(), "Veteran");
    EXPECT_TRUE(selected("obKilledYes"));
    EXPECT_TRUE(selected("obCapturedYes"));

    prompter.clearShown();
    // The controls still show GOOD.PLT, but the selection has moved to the file that failed. OK
    // must refuse instead of writing GOOD's values into it.
    press("cbPilotOK");
    expectLoadFirstMessage();
  }
  EXPECT_EQ(readFile(shortPath), shortBytes);
  EXPECT_FALSE(platform::fileExists(gonePath));  // never created
}

TEST_F(PilotDialogTest, EnterIsOkAndEscIsCancelInTheListedControls) {
  const char* controls[] = {"File1",       "tbTODScore", "coRank",        "coRating",
                            "obKilledYes", "obKilledNo", "obCapturedYes", "obCapturedNo"};
  // General and Top Ace are written back as the same 5 and 65535, so after Enter the score is the
  // only difference from these bytes.
  const std::vector<uint8_t> before = pilotBytes({0, 0, 5, 9, 65535});
  for (const char* name : controls) {
    const bool inRoster = std::string(name) == "File1";
    for (int keyCode : {forms::key::kEnter, forms::key::kEscape}) {
      // Enter on a file in the roster loads it instead (the keyboard tests below).
      if (inRoster && keyCode == forms::key::kEnter) continue;
      SCOPED_TRACE(std::string(name) + (keyCode == forms::key::kEnter ? " Enter" : " Esc"));
      const std::string path = write("KEY.PLT", before);
      doubleClick("KEY.PLT");
      score().setText("77");
      // Set last, after the double-click and the edit, so that the key goes to the control under
      // test.
      dialog().control(name).setFocus();
      if (std::string(name) == "coRank") rank().open();  // even with its list dropped down
      key(keyCode);
      EXPECT_FALSE(slot.loaded());
      // Enter must have stored the 77, while Esc must have dropped it and left the file as it was.
      EXPECT_EQ(readFile(path),
                keyCode == forms::key::kEnter ? pilotBytes({0, 0, 5, 77, 65535}) : before);
    }
  }
  EXPECT_TRUE(prompter.shown().empty());
}

// The keyboard alone: Down onto a file, Enter (or Space) loads it and keeps the dialog open;
// Enter in another control then writes the edited values into that file only.
TEST_F(PilotDialogTest, KeyboardLoadsWithEnterOrSpaceThenWrites) {
  for (const bool space : {false, true}) {
    SCOPED_TRACE(space ? "Space" : "Enter");
    const std::vector<uint8_t> aBytes = pilotBytes({1, 0, 3, 4321, 40000});
    const std::vector<uint8_t> bBytes = pilotBytes({0, 1, 4, 99, 65535});
    const std::string a = write("A.PLT", aBytes);
    const std::string b = write("B.PLT", bBytes);
    ASSERT_EQ(dialog().focused(), &dialog().control("File1"));
    // Nothing is selected when the dialog opens, so the first Down lands on the first row, A.PLT.
    key(forms::key::kDown);
    if (space) {
      // Space is sent as a typed character here, while the Enter branch sends a key code.
      type(" ");
    } else {
      key(forms::key::kEnter);
    }
    ASSERT_TRUE(slot.loaded());
    EXPECT_TRUE(dialog().visible());
    EXPECT_TRUE(prompter.shown().empty());
    // Loading only reads: the file still has its old bytes, with the rating at 40000.
    EXPECT_EQ(readFile(a), aBytes);
    EXPECT_EQ(score().text(), " 4321");
    EXPECT_EQ(rank().text(), "Captain");
    EXPECT_EQ(rating().text(), "Veteran");
    EXPECT_TRUE(selected("obKilledYes"));
    EXPECT_TRUE(selected("obCapturedNo"));

    key(forms::key::kTab);
    ASSERT_EQ(dialog().focused(), &score());
    // Puts the caret behind " 4321", so the typed 5 makes it 43215.
    key(forms::key::kEnd);
    type("5");
    key(forms::key::kEnter);
    EXPECT_FALSE(slot.loaded());
    EXPECT_TRUE(prompter.shown().empty());
    // Killed 1, captured 0, Captain 3, score 43215, Veteran written as 33535.
    EXPECT_EQ(readFile(a), pilotBytes({1, 0, 3, 43215, 33535}));
    EXPECT_EQ(readFile(b), bBytes);
  }
}

// The keyboard sequences that used to blank a file: Enter with nothing loaded, and Enter after
// moving on to another file.
TEST_F(PilotDialogTest, KeyboardOkWithoutTheSelectedFileLoadedWritesNothing) {
  using namespace forms::key;
  // Down only selects, so the following Enter or Space reaches OK with nothing loaded. In the
  // fourth case A.PLT is loaded and the second Down moves on to B.PLT. In the last case there is
  // no row for Enter to load, so it acts as OK.
  struct Case {
    const char* name;
    std::vector<int> keys;
  } cases[] = {
      {"Down, Enter in the score box", {kDown, kTab, kEnter}},
      {"Down, Enter on OK", {kDown, kTab, kTab, kTab, kTab, kTab, kTab, kTab, kTab, kEnter}},
      {"Down, Space on OK", {kDown, kTab, kTab, kTab, kTab, kTab, kTab, kTab, kTab, kSpace}},
      {"load, Down, Enter in the score box", {kDown, kEnter, kDown, kTab, kEnter}},
      {"Enter in the roster with nothing selected", {kEnter}},
  };
  const std::vector<uint8_t> aBytes = pilotBytes({1, 1, 5, 5000, 65535});
  const std::vector<uint8_t> bBytes = pilotBytes({1, 0, 2, -3, 20000});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string a = write("A.PLT", aBytes);
    const std::string b = write("B.PLT", bBytes);
    // Opens the dialog. The keys go straight to the desktop, so without this call no form would be
    // there to take them.
    dialog();
    for (int k : c.keys) key(k);
    expectLoadFirstMessage();
    EXPECT_EQ(readFile(a), aBytes);
    EXPECT_EQ(readFile(b), bBytes);
    // Cancels and unloads the dialog, so that the next key sequence starts again with the focus on
    // the roster and nothing loaded.
    key(kEscape);
    EXPECT_FALSE(slot.loaded());
    prompter.clearShown();
  }
}

// A real mouse double-click on a roster row loads it as before.
TEST_F(PilotDialogTest, MouseDoubleClickLoadsAndOkWrites) {
  write("A.PLT", pilotBytes({}));
  const std::string b = write("B.PLT", pilotBytes({0, 1, 0, -7, 65534}));
  const FileListBox& files = dialog().get<FileListBox>("File1");
  ASSERT_EQ(files.list(1), "B.PLT");
  const int row = files.screenRow() + 2;  // the border, then A.PLT
  const int col = files.screenCol() + 2;
  // The press and release come first, as with a real mouse, and the double-click follows on the
  // same cell.
  desktop.mouse({forms::MouseEvent::Kind::Press, row, col});
  desktop.mouse({forms::MouseEvent::Kind::Release, row, col});
  desktop.mouse({forms::MouseEvent::Kind::DoubleClick, row, col});
  EXPECT_EQ(files.fileName(), "B.PLT");
  EXPECT_EQ(score().text(), "-7");
  EXPECT_EQ(rating().text(), "Ace");
  EXPECT_TRUE(selected("obCapturedYes"));
  rank().setText("Commander");
  press("cbPilotOK");
  EXPECT_TRUE(prompter.shown().empty());
  // The rank is the edited value. The rating changes too, from 65534 to 49535, because both belong
  // to Ace and that is the number written for the name.
  EXPECT_EQ(readFile(b), pilotBytes({0, 1, 4, -7, 49535}));
}

}  // namespace

namespace {

// Another program writes the pilot between its load and OK: OK asks first, and No writes
// nothing and keeps the dialog open.
TEST_F(PilotDialogTest, OkAsksBeforeWritingOverAPilotChangedSinceItWasLoaded) {
  // No comes first and leaves the dialog open, Yes writes and unloads it. Each round writes the
  // file afresh and loads it again.
  for (const forms::Answer answer : {forms::Answer::No, forms::Answer::Yes}) {
    SCOPED_TRACE(answer == forms::Answer::Yes ? "Yes" : "No");
    prompter.clearShown();
    const std::string path = write("ACE.PLT", pilotBytes({0, 0, 1, 100, 0}));
    doubleClick("ACE.PLT");
    score().setText("5000");
    // Differs from the loaded pilot in all five fields, so the final comparison shows clearly
    // whose values are on disk.
    const std::vector<uint8_t> theirs = pilotBytes({1, 1, 5, 900, 65535});
    testsupport::writeFile(path, theirs);
    // Queued before the press, because OK asks its question during the click and needs the answer
    // at once.
    prompter.queueAnswer(answer);
    press("cbPilotOK");
    ASSERT_EQ(prompter.shown().size(), 1u);
    EXPECT_EQ(prompter.shown()[0].text,
              "ACE.PLT has changed on disk since it was opened.\rSave over it anyway?");
    EXPECT_EQ(prompter.shown()[0].style, forms::kYesNoDefaultNo);
    if (answer == forms::Answer::No) {
      EXPECT_EQ(readFile(path), theirs);
      EXPECT_TRUE(slot.loaded());
      // Nothing was written and the form is still up, so it is unloaded by hand. The Yes round
      // then loads the file into a new dialog.
      slot.get().unload();
    } else {
      // Yes writes all fields from the controls. Nothing of the other program's version is merged
      // in, not even its flags.
      EXPECT_EQ(readFile(path), pilotBytes({0, 0, 1, 5000, 0}));
      EXPECT_FALSE(slot.loaded());
    }
  }
}

}  // namespace
