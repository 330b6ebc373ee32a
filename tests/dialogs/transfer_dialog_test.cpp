/*
 * Drives the ship transfer dialog through its own controls and compares the ship and rack tables
 * before and after. A typical test loads sample tables into the shared state with openFile, opens
 * the dialog in one of its two directions, picks an entry in both lists and clicks OK. Expected
 * rows come from copies of the tables taken after openFile and before the click, so that order has
 * to be kept. Message boxes are read back from the scripted prompter, and refreshes of the main
 * window from link.shownShips.
 */
#include "dialogs/transfer_dialog.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "forms/boxes.h"
#include "forms/desktop.h"
#include "support/dialog_harness.h"
#include "support/golden_screen.h"
#include "support/scripted_prompter.h"
#include "support/ship_fixture.h"

namespace {

using dialogs::TransferDialog;
using forms::Label;
using forms::ListBox;

// GoogleTest builds a new fixture object for each test, so tables, prompter and dialog slot do not
// carry over between tests. Loops inside one test do share them and have to reset what they count.
class TransferDialogTest : public ::testing::Test, protected testsupport::DialogHarness {
 protected:
  // May be called again within a test to replace both tables while the dialog is loaded. The
  // lookup result is dereferenced at once, so the code must be one that releaseByCode knows.
  void openFile(const char* code) {
    const auto& release = *shipdata::releaseByCode(code);
    shipdata::ShipFileData data;
    data.release = &release;
    data.ships = testsupport::sampleShips(release, 3);
    data.racks = testsupport::sampleRackTable(release, 3);
    state.adopt(std::move(data), "GAME.OVL", "/tmp/GAME.OVL");
    // Ship 0 counts as the shown ship from here on. Tests that expect no refresh of the main
    // window must therefore copy into some other index.
    state.currentShip = 0;
  }
  // The returned reference is good only while the dialog stays loaded. A successful OK or a cancel
  // unloads it, so a test that goes on afterwards has to call open again.
  TransferDialog& open(bool toUserDefined) {
    slot.get().open(toUserDefined);
    return slot.get();
  }

  forms::FormSlot<TransferDialog> slot = slotFor<TransferDialog>();
};

// User-defined ships follow the standard ones in the table, so userShipIndex is the number of
// standard ships plus slotEntry. Release 1.0 has 17 standard ships, so entry 4 is ship 17 + 4 =
// 21; release 1.2 has 18, so the same entry is ship 22.
struct TransferCase {
  const char* release;
  bool toUserDefined;
  // Serves both as the list entry and as the ship index, because the standard ships start at index
  // 0.
  int standardEntry;
  int slotEntry;      // 0-based entry of the user-defined list
  int userShipIndex;  // the ship index that entry stands for
};

class TransferCases : public TransferDialogTest,
                      public ::testing::WithParamInterface<TransferCase> {};

// One transfer per case, checked over the whole table, so a write to a wrong row fails the test as
// surely as a missing copy.
TEST_P(TransferCases, CopiesWholeRecordAndRacksOneWay) {
  const TransferCase c = GetParam();
  openFile(c.release);
  const shipdata::ShipTable shipsBefore = state.shipTable;
  const shipdata::RackTable racksBefore = state.rackTable;

  TransferDialog& dialog = open(c.toUserDefined);
  EXPECT_EQ(dialog.caption(), c.toUserDefined ? "Transfer Data to User-Defined Ship"
                                              : "Transfer Data to Standard Ship");
  for (const char* arrow : {"lbDirInd", "lbDirInd1", "lbDirInd2"}) {
    EXPECT_EQ(dialog.get<Label>(arrow).caption(), c.toUserDefined ? " -->" : " <--");
  }
  dialog.get<ListBox>("lbStdShips").setListIndex(c.standardEntry);
  dialog.get<ListBox>("lbUserDefShip").setListIndex(c.slotEntry);
  dialog.get<forms::CommandButton>("cbCreateOK").click();

  // For the case {"1.0", false, 16, 4, 21} the source is ship 21 and the destination ship 16. With
  // true the two change places.
  const int source = c.toUserDefined ? c.standardEntry : c.userShipIndex;
  const int dest = c.toUserDefined ? c.userShipIndex : c.standardEntry;
  // The destination row must equal the old source row and every other row its own old value. That
  // includes the source, which has to survive the transfer.
  for (int i = 0; i < state.shipCount(); ++i) {
    const size_t from = static_cast<size_t>(i == dest ? source : i);
    EXPECT_EQ(state.shipTable[static_cast<size_t>(i)], shipsBefore[from]) << "ship " << i;
    EXPECT_EQ(state.rackTable[static_cast<size_t>(i)], racksBefore[from]) << "racks " << i;
  }
  EXPECT_FALSE(slot.loaded());
  // ASSERT rather than EXPECT, because the next lines index element 0 and an empty list would be
  // read out of bounds.
  ASSERT_EQ(prompter.shown().size(), 1u);
  EXPECT_EQ(prompter.shown()[0].text, "Changes will not take effect\r until file has been saved");
  EXPECT_EQ(prompter.shown()[0].title, "Ship Data Transfer");
  EXPECT_EQ(prompter.shown()[0].style, forms::kOkBox);
  EXPECT_TRUE(link.shownShips.empty());  // ship 0 is shown and was not the destination
}

// The cases touch the first and last user-defined entries (0 and 4) and the last standard entry of
// both sizes (16 and 17), where an offset wrong by one would show. No destination is ship 0, which
// the check for no refresh relies on.
INSTANTIATE_TEST_SUITE_P(BothDirectionsBothSizes, TransferCases,
                         ::testing::Values(TransferCase{"1.0", true, 4, 0, 17},
                                           TransferCase{"1.0", false, 16, 4, 21},
                                           TransferCase{"1.2", true, 17, 0, 18},
                                           TransferCase{"1.2", false, 5, 4, 22},
                                           TransferCase{"1.1a", false, 1, 2, 19}));

TEST_F(TransferDialogTest, OpensWithTheFocusOnTheStandardShips) {
  openFile("1.1");
  open(true);
  testsupport::expectGoldenScreen(desktop, "golden_transfer_dialog.txt");
}

// Entry 16 is the same ship in all three releases. Release 1.2 adds one more at entry 17, so its
// count is 18 and its last name differs.
TEST_F(TransferDialogTest, ListsFollowTheRelease) {
  struct {
    const char* release;
    int count;
    const char* last;
  } cases[] = {{"1.0", 17, "Advanced TIE"}, {"1.1", 17, "Advanced TIE"}, {"1.2", 18, "B-Wing"}};
  for (const auto& c : cases) {
    openFile(c.release);
    TransferDialog& dialog = open(true);
    const ListBox& standard = dialog.get<ListBox>("lbStdShips");
    const ListBox& user = dialog.get<ListBox>("lbUserDefShip");
    EXPECT_EQ(standard.listCount(), c.count) << c.release;
    EXPECT_EQ(standard.list(0), "Varkel");
    EXPECT_EQ(standard.list(16), "Advanced TIE");
    EXPECT_EQ(standard.list(c.count - 1), c.last) << c.release;
    ASSERT_EQ(user.listCount(), 5);
    EXPECT_EQ(user.list(0), "1");
    EXPECT_EQ(user.list(4), "5");
    EXPECT_EQ(standard.listIndex(), -1);
    EXPECT_EQ(user.listIndex(), -1);
    // Closing the window gives the next release a newly opened dialog, so the checks for -1 do not
    // depend on what a reopened window keeps.
    dialog.get<forms::CommandButton>("cbCreateCancel").click();
    EXPECT_FALSE(slot.loaded());
  }
}

// The record makes two hops: ship 0 goes to user-defined entry 2, which is ship 17 + 2 = 19, and
// from there to ship 1.
TEST_F(TransferDialogTest, VarkelThroughSlotThreeToYWingCarriesEverything) {
  openFile("1.0");
  // Fill bytes and reserved must travel as they are.
  state.ship(0).longName = testsupport::field<24>("Varkel", '\0');
  state.ship(0).cockpitFile = testsupport::field<5>("V", '\0');
  state.ship(0).reserved = 0x5A;
  const shipdata::ShipRecord varkel = state.ship(0);
  const auto varkelRacks = state.rackTable[0];

  // A pointer, because the first OK unloads the dialog and the variable must then refer to the one
  // opened for the second hop.
  TransferDialog* dialog = &open(true);
  dialog->get<ListBox>("lbStdShips").setListIndex(0);
  dialog->get<ListBox>("lbUserDefShip").setListIndex(2);
  dialog->get<forms::CommandButton>("cbCreateOK").click();
  EXPECT_EQ(state.ship(19), varkel);

  dialog = &open(false);
  dialog->get<ListBox>("lbStdShips").setListIndex(1);
  dialog->get<ListBox>("lbUserDefShip").setListIndex(2);
  dialog->get<forms::CommandButton>("cbCreateOK").click();
  EXPECT_EQ(state.ship(1), varkel);
  EXPECT_EQ(state.ship(1).reserved, 0x5A);
  EXPECT_EQ(state.rackTable[1], varkelRacks);
  // The prompter is not cleared between the hops, so the two successful transfers leave two
  // messages.
  EXPECT_EQ(prompter.shown().size(), 2u);
}

// An index of -1 means nothing is selected. The cases leave out the user-defined ship, the
// standard ship and then both.
TEST_F(TransferDialogTest, MissingSelectionCopiesNothingAndStaysOpen) {
  struct {
    int standard;
    int user;
  } cases[] = {{3, -1}, {-1, 2}, {-1, -1}};
  openFile("1.0");
  const shipdata::ShipTable shipsBefore = state.shipTable;
  const shipdata::RackTable racksBefore = state.rackTable;
  for (const auto& c : cases) {
    // Without this the messages of earlier passes would add up and the count of 1 below would fail
    // from the second pass on.
    prompter.clearShown();
    // From the second pass on the window is still loaded, since the refusal keeps it open. Both
    // selections are therefore set explicitly, -1 included, to overwrite those of the pass before.
    TransferDialog& dialog = open(true);
    dialog.get<ListBox>("lbStdShips").setListIndex(c.standard);
    dialog.get<ListBox>("lbUserDefShip").setListIndex(c.user);
    dialog.get<forms::CommandButton>("cbCreateOK").click();
    ASSERT_EQ(prompter.shown().size(), 1u);
    EXPECT_EQ(prompter.shown()[0].text, "BOTH Ships must be specified");
    EXPECT_EQ(prompter.shown()[0].title, "Ship Specification");
    EXPECT_EQ(prompter.shown()[0].style, forms::kOkBox);
    // Has to stop the test on failure: dialog is used right after this and would refer to a closed
    // window.
    ASSERT_TRUE(slot.loaded());
    EXPECT_TRUE(dialog.visible());
    EXPECT_EQ(dialog.get<ListBox>("lbStdShips").listIndex(), c.standard);
    EXPECT_EQ(dialog.get<ListBox>("lbUserDefShip").listIndex(), c.user);
    EXPECT_EQ(state.shipTable, shipsBefore);
    EXPECT_EQ(state.rackTable, racksBefore);
  }
}

TEST_F(TransferDialogTest, DirectionComesFromTheMiddleArrowOnly) {
  openFile("1.0");
  const shipdata::ShipRecord slotOne = state.ship(17);
  TransferDialog& dialog = open(true);
  // Anything but exactly " -->" in lbDirInd means user-defined to standard.
  dialog.get<Label>("lbDirInd").setCaption("-->");
  dialog.get<ListBox>("lbStdShips").setListIndex(2);
  dialog.get<ListBox>("lbUserDefShip").setListIndex(0);
  dialog.get<forms::CommandButton>("cbCreateOK").click();
  // The dialog was opened towards the user-defined ship, yet ship 17 is copied to ship 2, the
  // opposite way. The changed caption alone decided it, as the other two arrows were left as they
  // were.
  EXPECT_EQ(state.ship(2), slotOne);
  EXPECT_EQ(state.ship(17), slotOne);
}

// With 18 standard ships, user-defined entry 2 is ship 18 + 2 = 20, the ship being shown. The list
// must hold 20 exactly once, so a second refresh would fail too.
TEST_F(TransferDialogTest, TransferIntoTheShownShipRefreshesTheMainWindow) {
  openFile("1.2");
  state.currentShip = 20;
  TransferDialog& dialog = open(true);
  dialog.get<ListBox>("lbStdShips").setListIndex(17);
  dialog.get<ListBox>("lbUserDefShip").setListIndex(2);
  dialog.get<forms::CommandButton>("cbCreateOK").click();
  EXPECT_EQ(link.shownShips, std::vector<int>{20});
  EXPECT_EQ(state.ship(20), state.ship(17));
}

TEST_F(TransferDialogTest, ReopenedDialogStartsWithoutSelections) {
  openFile("1.2");
  TransferDialog* dialog = &open(true);
  dialog->get<ListBox>("lbStdShips").setListIndex(3);
  dialog->get<ListBox>("lbUserDefShip").setListIndex(1);
  dialog->get<forms::CommandButton>("cbCreateOK").click();
  ASSERT_FALSE(slot.loaded());

  dialog = &open(false);
  EXPECT_EQ(dialog->get<ListBox>("lbStdShips").listIndex(), -1);
  EXPECT_EQ(dialog->get<ListBox>("lbUserDefShip").listIndex(), -1);
  EXPECT_EQ(dialog->get<ListBox>("lbStdShips").listCount(), 18);
  EXPECT_EQ(dialog->get<ListBox>("lbStdShips").list(17), "B-Wing");
}

TEST_F(TransferDialogTest, ShownAgainItListsTheOpenFilesShips) {
  // Chosen again while still open, for the same file: the user's selections stay.
  openFile("1.2");
  TransferDialog* dialog = &open(true);
  dialog->get<ListBox>("lbStdShips").setListIndex(17);
  dialog->get<ListBox>("lbUserDefShip").setListIndex(3);
  // Changes the direction of a window that is already loaded. Only the file behind it decides
  // whether the lists are filled anew.
  dialog = &open(false);
  EXPECT_EQ(dialog->get<ListBox>("lbStdShips").listIndex(), 17);
  EXPECT_EQ(dialog->get<ListBox>("lbUserDefShip").listIndex(), 3);

  // Another file replaced the tables under the loaded window: its list, nothing selected.
  openFile("1.0");
  // Taken after the second openFile, so it describes the 1.0 tables and not the 1.2 ones they
  // replaced.
  const shipdata::ShipTable ships = state.shipTable;
  dialog = &open(true);
  const ListBox& standard = dialog->get<ListBox>("lbStdShips");
  ASSERT_EQ(standard.listCount(), 17);
  EXPECT_EQ(standard.list(16), "Advanced TIE");
  EXPECT_EQ(standard.listIndex(), -1);
  EXPECT_EQ(dialog->get<ListBox>("lbUserDefShip").listIndex(), -1);
  EXPECT_EQ(dialog->get<ListBox>("lbUserDefShip").listCount(), 5);

  dialog->get<ListBox>("lbStdShips").setListIndex(16);
  dialog->get<ListBox>("lbUserDefShip").setListIndex(0);
  dialog->get<forms::CommandButton>("cbCreateOK").click();
  // With 17 standard ships, user-defined entry 0 is ship 17. An offset of 18 kept from the 1.2
  // file would have written ship 18, so that row is checked for being unchanged.
  EXPECT_EQ(state.ship(17), ships[16]);
  EXPECT_EQ(state.ship(18), ships[18]);

  // And back to a 1.2 file: B-Wing is offered again.
  openFile("1.2");
  dialog = &open(true);
  EXPECT_EQ(dialog->get<ListBox>("lbStdShips").listCount(), 18);
  EXPECT_EQ(dialog->get<ListBox>("lbStdShips").list(17), "B-Wing");
}

// Both lists have a valid selection, so an OK would have copied ship 3 to ship 18. Unchanged ships
// and no message show that Escape took the cancel path.
TEST_F(TransferDialogTest, EscapeCancels) {
  openFile("1.0");
  const shipdata::ShipTable before = state.shipTable;
  TransferDialog& dialog = open(true);
  dialog.get<ListBox>("lbStdShips").setListIndex(3);
  dialog.get<ListBox>("lbUserDefShip").setListIndex(1);
  desktop.key(forms::KeyEvent{forms::key::kEscape, 0, 0});
  EXPECT_FALSE(slot.loaded());
  EXPECT_EQ(state.shipTable, before);
  EXPECT_TRUE(prompter.shown().empty());
}

}  // namespace
