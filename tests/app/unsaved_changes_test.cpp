// The editor tells unsaved changes by comparing the tables, and what the main window's boxes
// would commit, with the file as last read or saved: the help line names the file as modified,
// Exit says the changes are not saved, and Open asks before discarding them.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/editor_app.h"
#include "app/editor_harness.h"
#include "dialogs/file_dialog.h"
#include "forms/boxes.h"
#include "forms/desktop.h"
#include "forms/keys.h"
#include "support/cwd_guard.h"
#include "support/scripted_prompter.h"
#include "support/ship_fixture.h"

namespace {

using forms::KeyEvent;

// In a Yes/No box the second button is No, so the default answer keeps the editor running.
constexpr forms::BoxStyle kExitType{forms::BoxButtons::YesNo, forms::BoxIcon::Information,
                                    forms::DefaultButton::Second};
const std::string kAreYouSure = "      Are you sure?      ";
const std::string kKeys =
    "Alt+F File  Alt+W Weapons  Alt+O Options  Alt+A About  F6 Next window  F1 Keys";

// Drives a whole editor from the harness inside a temporary directory. Edits go through the
// controls, files are opened by typed keys, and the scripted prompter supplies the answers and
// records the boxes shown.
class UnsavedChangesTest : public ::testing::Test, protected apptest::EditorHarness {
 protected:
  void SetUp() override { startEditor(); }
  // The editor belongs to the harness base, which is destroyed after this class's members.
  // Resetting it here ends it while the directory and the working-directory guard still exist.
  void TearDown() override { editor.reset(); }

  // Sample ships whose numbers all lie within what the boxes store, so that showing and
  // committing a ship untouched gives its record back.
  static shipdata::ShipTable gameShips(uint32_t seed) {
    shipdata::ShipTable ships = testsupport::sampleShips(*shipdata::releaseByCode("1.1"), seed);
    // Well under the 32000 that the rear shield box stores at most, so a commit leaves the value
    // alone.
    for (shipdata::ShipRecord& ship : ships) ship.rearShield = 1500;
    return ships;
  }
  // Ships can be passed in to plant special values; racks and the rest of the file still come from
  // the seed, so the same arguments describe the same game.
  void writeGame(const std::string& name, uint32_t seed, shipdata::ShipTable ships) {
    const shipdata::ReleaseInfo& release = *shipdata::releaseByCode("1.1");
    testsupport::FixtureOptions opt;
    opt.ships = std::move(ships);
    opt.racks = testsupport::sampleRackTable(release, seed);
    dir.write(name, testsupport::makeShipFile(release, seed, opt));
  }
  void writeGame(const std::string& name, uint32_t seed) { writeGame(name, seed, gameShips(seed)); }

  void press(int keyCode) { desktop.key(KeyEvent{keyCode, 0, 0}); }
  void type(const std::string& text) {
    // The cast keeps bytes above 0x7F from turning into negative key codes.
    for (char c : text) desktop.key(forms::charKey(static_cast<uint8_t>(c)));
  }
  // File > Open by keys, the name typed, Enter.
  void openByDialog(const std::string& name) {
    desktop.key(KeyEvent{'F', forms::kAltBit, 0});
    type("o");
    // A failed ASSERT leaves this helper but not the test that called it, so later checks in the
    // test still run.
    ASSERT_EQ(desktop.activeForm(), &editor->fileDialog().get());
    type(name);
    press(forms::key::kEnter);
  }
  void openGame() {
    writeGame("GAME.OVL", 3);
    openByDialog("game.ovl");
    ASSERT_EQ(state().currentFileName, "GAME.OVL");
    // Also demands that nothing was modified before the call: with unsaved changes, Open would
    // have asked a question. A test that calls this repeatedly must therefore undo its edits
    // first.
    ASSERT_TRUE(prompter.shown().empty());
  }

  // Calls the item's handler directly, without opening the menu or sending keys.
  void click(const char* menuItem) { window().menuBar().item(menuItem).onClick(); }
  std::string bottomRow() { return desktop.render().rowText(forms::Desktop::kHintRow); }

  testsupport::TempDir dir;
  testsupport::CwdGuard cwd{dir.path()};
};

// Each case edits and then restores by hand, so the flag must come from comparing contents; a flag
// merely set on the first edit would fail after the undo. The 317 is ship 0's hull in the file
// that openGame writes.
TEST_F(UnsavedChangesTest, AnEditIsAChangeUntilItIsUndoneByHand) {
  struct Case {
    const char* what;
    std::function<void(app::ShipWindow&)> edit, undo;
  };
  const Case cases[] = {
      {"typed into a box, not committed",
       [](app::ShipWindow& w) { w.get<forms::TextBox>("tbHull").setText("999"); },
       [](app::ShipWindow& w) { w.get<forms::TextBox>("tbHull").setText("317"); }},
      {"a name typed with blanks the record fills in anyway",
       [](app::ShipWindow& w) { w.get<forms::TextBox>("tbLongName").setText("Long Ship 1/4X"); },
       [](app::ShipWindow& w) { w.get<forms::TextBox>("tbLongName").setText("Long Ship 1/4   "); }},
      {"committed by selecting another ship",
       [](app::ShipWindow& w) {
         w.get<forms::TextBox>("tbHull").setText("999");
         // Selecting another ship commits the boxes of the one being left, so 999 moves from the
         // box into ship 0's record.
         w.get<forms::ListBox>("lbShips").setListIndex(1);
       },
       [](app::ShipWindow& w) {
         w.get<forms::ListBox>("lbShips").setListIndex(0);
         w.get<forms::TextBox>("tbHull").setText("317");
         // Leaving ship 0 again commits 317. Without this step the table would still hold 999,
         // with the correction only in the box.
         w.get<forms::ListBox>("lbShips").setListIndex(1);
       }},
      {"a setting switched", [](app::ShipWindow& w) { w.menuBar().item("InstaLokOn").onClick(); },
       [](app::ShipWindow& w) { w.menuBar().item("InstaLokOff").onClick(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Reopening brings back ship 0 and a fresh comparison base for the next case.
    openGame();
    EXPECT_EQ(window().get<forms::TextBox>("tbHull").text(), "317");
    ASSERT_FALSE(editor->hasUnsavedChanges());
    c.edit(window());
    EXPECT_TRUE(editor->hasUnsavedChanges());
    c.undo(window());
    EXPECT_FALSE(editor->hasUnsavedChanges());
  }
}

TEST_F(UnsavedChangesTest, TheHelpLineNamesTheModifiedFileBesideTheKeys) {
  openGame();
  window().get<forms::ListBox>("lbShips").setFocus();
  EXPECT_EQ(bottomRow(), " " + kKeys + " ") << "as before any change";

  window().get<forms::TextBox>("tbHull").setText("999");
  // The row is 80 columns wide. The full key list fills it, so the 18 columns of "GAME.OVL
  // Modified " push out the F6 and F1 entries: 54 columns of keys, 8 blanks and 18 make 80.
  EXPECT_EQ(bottomRow(), " Alt+F File  Alt+W Weapons  Alt+O Options  Alt+A About" +
                             std::string(8, ' ') + "GAME.OVL Modified ");
  window().get<forms::TextBox>("tbHull").setFocus();
  // The first character typed after the box gains focus replaces 999 instead of following it.
  type("5");  // the focused box's own hint on the left, the file still on the right
  EXPECT_EQ(window().get<forms::TextBox>("tbHull").text(), "5");
  EXPECT_EQ(bottomRow(), " Up/Down step 1, Shift 10, Ctrl 100, Shift+Ctrl 1000" +
                             std::string(10, ' ') + "GAME.OVL Modified ");
  press(forms::key::kBackspace);
  type("317");  // undone by hand
  // The hint takes 52 columns, so 28 blanks fill the row once the file name is gone.
  EXPECT_EQ(bottomRow(),
            " Up/Down step 1, Shift 10, Ctrl 100, Shift+Ctrl 1000" + std::string(28, ' '));
}

TEST_F(UnsavedChangesTest, UntouchedBoxesAreNoChangeThoughTheirCommitWouldBe) {
  // Ship 0's rear shield beyond what its box stores: a commit brings it down to 32000.
  shipdata::ShipTable ships = gameShips(3);
  // Fits the record but lies above the box's limit of 32000, so a commit changes it.
  ships[0].rearShield = 32600;
  writeGame("GAME.OVL", 3, ships);
  openByDialog("GAME.OVL");
  ASSERT_EQ(window().get<forms::TextBox>("tbRearShield").text(), "32600");
  EXPECT_FALSE(editor->hasUnsavedChanges());

  // Works out the record a commit would write without touching boxes or table. It differs from the
  // file here, yet that alone must not count as a change, or merely opening this file would mark
  // it modified.
  const std::optional<shipdata::ShipRecord> committed = window().recordToCommit();
  ASSERT_TRUE(committed.has_value());
  EXPECT_EQ(committed->rearShield, 32000);
  EXPECT_EQ(committed->hull, 317);
  EXPECT_EQ(window().get<forms::TextBox>("tbRearShield").text(), "32600")
      << "the boxes stay as they are";
  EXPECT_EQ(state().ship(0).rearShield, 32600) << "so does the table";
  EXPECT_FALSE(editor->hasUnsavedChanges());

  // The real commit: it writes the limited value into the table and shows it in the box, and only
  // now is there a change.
  window().StoreShownShip();
  EXPECT_EQ(state().ship(0), *committed);
  EXPECT_EQ(window().get<forms::TextBox>("tbRearShield").text(), "32000");
  EXPECT_TRUE(editor->hasUnsavedChanges()) << "now the table differs from the file";
}

TEST_F(UnsavedChangesTest, ASaveLeavesNothingModified) {
  openGame();
  window().get<forms::TextBox>("tbHull").setText("999");
  // Puts ship 0's 999 into the table, while the speed typed next is still only in ship 2's box.
  // The save has to cover both places.
  window().get<forms::ListBox>("lbShips").setListIndex(2);
  window().get<forms::TextBox>("tbSpeed").setText("77");
  ASSERT_TRUE(editor->hasUnsavedChanges());

  prompter.queueAnswer(forms::Answer::No);
  click("FileSave");
  EXPECT_TRUE(editor->hasUnsavedChanges()) << "not saved";
  prompter.queueAnswer(forms::Answer::Yes);
  click("FileSave");
  // One box per click, so the successful save raised no further message.
  ASSERT_EQ(prompter.shown().size(), 2u) << prompter.shown().back().text;
  EXPECT_FALSE(editor->hasUnsavedChanges());
  EXPECT_EQ(state().ship(0).hull, 999);
  EXPECT_EQ(state().ship(2).speed, 77);

  // Leaving ship 2 commits its boxes once more; they equal the saved record, so nothing becomes
  // modified.
  window().get<forms::ListBox>("lbShips").setListIndex(0);  // the saved boxes commit what was saved
  EXPECT_FALSE(editor->hasUnsavedChanges());
}

TEST_F(UnsavedChangesTest, ExitSaysWhenChangesAreNotSaved) {
  // Message texts are code page 437: the UTF-8 name's A umlaut is byte 0x8E there.
  writeGame(
      "SCH\xC3\x84"
      "F.OVL",
      4);
  // Opened directly because type sends one key per byte, which would split the two-byte umlaut.
  // The literal is broken before the F since F is a hex digit and would join the escape.
  ASSERT_EQ(editor->openShipFile({"SCH\xC3\x84"
                                  "F.OVL",
                                  "", "", ""}),
            dialogs::MainWindowLink::OpenOutcome::Opened);
  struct Case {
    bool edited;
    std::string text;
  };
  const Case cases[] = {
      {false, kAreYouSure},
      {true,
       "Changes to SCH\x8E"
       "F.OVL are not saved.\r" +
           kAreYouSure},
  };
  // The cases share one editor and must run in this order: the unedited one first, since the
  // change made for the second stays.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.edited);
    if (c.edited) window().get<forms::TextBox>("tbPitch").setText("1");
    // Drops the boxes recorded by the previous case, so that exactly one is expected below.
    prompter.clearShown();
    prompter.queueAnswer(forms::Answer::No);
    click("FileExit");
    EXPECT_FALSE(desktop.quitRequested());
    ASSERT_EQ(prompter.shown().size(), 1u);
    EXPECT_EQ(prompter.shown()[0].text, c.text);
    EXPECT_EQ(prompter.shown()[0].title, "  Exit Varkel Editor...  ");
    EXPECT_EQ(prompter.shown()[0].style, kExitType);
  }
  // The change is still unsaved; Yes quits regardless.
  prompter.queueAnswer(forms::Answer::Yes);
  click("FileExit");
  EXPECT_TRUE(desktop.quitRequested());
}

TEST_F(UnsavedChangesTest, OpenAsksBeforeDiscardingAndNoKeepsEverything) {
  writeGame("OTHER.OVL", 9);
  openGame();
  window().get<forms::ListBox>("lbShips").setListIndex(1);
  // Stays in the box only, so the table copied next still holds the old hull. The question must
  // come from the box contents as well.
  window().get<forms::TextBox>("tbHull").setText("999");
  const shipdata::ShipTable tables = state().shipTable;
  const std::vector<uint8_t> onDisk = testsupport::readFile(dir.file("GAME.OVL"));

  prompter.queueAnswer(forms::Answer::No);
  // Answering No must leave tables, selected ship, boxes and disk untouched, and the file dialog
  // up with its name.
  openByDialog("other.ovl");
  ASSERT_EQ(prompter.shown().size(), 1u);
  EXPECT_EQ(prompter.shown()[0].text, "Discard the changes to GAME.OVL?");
  EXPECT_EQ(prompter.shown()[0].title, "Open File...");
  EXPECT_EQ(prompter.shown()[0].style, forms::kYesNoDefaultNo);

  EXPECT_EQ(state().currentFileName, "GAME.OVL");
  EXPECT_EQ(state().shipTable, tables);
  EXPECT_EQ(state().currentShip, 1);
  EXPECT_EQ(window().get<forms::TextBox>("tbHull").text(), "999");
  EXPECT_EQ(window().get<forms::Label>("lbOpenFile").caption(), "GAME.OVL");
  EXPECT_TRUE(editor->hasUnsavedChanges());
  ASSERT_TRUE(editor->fileDialog().loaded());
  dialogs::FileDialog& dialog = editor->fileDialog().get();
  EXPECT_TRUE(dialog.visible());
  EXPECT_EQ(desktop.activeForm(), &dialog);
  // The typed name was upper-cased by the dialog and is kept, so Enter alone can repeat the
  // attempt.
  EXPECT_EQ(dialog.tbFilename.text(), "OTHER.OVL");
  EXPECT_EQ(testsupport::readFile(dir.file("GAME.OVL")), onDisk);

  prompter.queueAnswer(forms::Answer::Yes);
  // The same open again, this time answered with Yes. The question returns because the changes are
  // still there.
  press(forms::key::kEnter);
  ASSERT_EQ(prompter.shown().size(), 2u);
  EXPECT_EQ(prompter.shown()[1].text, "Discard the changes to GAME.OVL?");
  EXPECT_EQ(state().currentFileName, "OTHER.OVL");
  // The whole table comes from the other file, so nothing of the discarded edit is carried over.
  EXPECT_EQ(state().shipTable, gameShips(9));
  EXPECT_FALSE(editor->fileDialog().loaded());
  EXPECT_FALSE(editor->hasUnsavedChanges()) << "just opened";

  // Unmodified, the next open asks nothing.
  openByDialog("game.ovl");
  // Still two: the comparison base moved to OTHER.OVL when it was opened.
  EXPECT_EQ(prompter.shown().size(), 2u);
  EXPECT_EQ(state().currentFileName, "GAME.OVL");
}

}  // namespace
