/*
 * Fills ship records, opens the weapon choice dialog, edits its rows and then reads the records
 * and message boxes back. Records are reached through typeOf, startOf and endOf, controls through
 * type, start, end and check; both groups take the same displayed row number and translate it with
 * kRows. The order in which OK stores things is tested as well: weapon types go in before the rack
 * numbers are checked, while the link mode and the zeroed reserved byte follow only once the
 * ranges pass the order and byte checks. The projectile span is checked after that, so its message
 * appears with everything already stored.
 */
#include "dialogs/weapon_choice_dialog.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "forms/boxes.h"
#include "forms/desktop.h"
#include "shipdata/number_text.h"
#include "support/dialog_harness.h"
#include "support/golden_screen.h"
#include "support/scripted_prompter.h"

namespace {

using dialogs::WeaponChoiceDialog;
using forms::CheckBox;
using forms::ComboBox;
using forms::OptionButton;

// The record fields of one displayed row, so cases can name rows 1-6 as the window shows them.
struct RowFields {
  // Put into the control names, as in "chW5" or "coW5Type". It differs from the row number for
  // rows 3 to 6.
  const char* number;  // control number
  bool projectile;
  // Index into the energy or the projectile arrays of the record, as chosen by the flag above.
  int slot;
};
// Element 0 is a filler so that rows can be indexed from 1. Row 3, for example, uses the controls
// numbered 5 and the energy slot 2, while row 5 uses the controls numbered 3 and the projectile
// slot 0.
constexpr RowFields kRows[7] = {{"", false, 0},  {"1", false, 0}, {"2", false, 1}, {"5", false, 2},
                                {"6", false, 3}, {"3", true, 0},  {"4", true, 1}};

// Returns a reference, so tests use it both to set up a record and to read it back. Reassigning
// the ship table invalidates such a reference, so it is fetched anew for each use.
uint8_t& typeOf(shipdata::ShipRecord& ship, int row) {
  const RowFields& f = kRows[row];
  return f.projectile ? ship.projectileWeaponType[f.slot] : ship.energyWeaponType[f.slot];
}
uint8_t& startOf(shipdata::ShipRecord& ship, int row) {
  const RowFields& f = kRows[row];
  return f.projectile ? ship.projectileWeaponStartRack[f.slot] : ship.energyWeaponStartRack[f.slot];
}
uint8_t& endOf(shipdata::ShipRecord& ship, int row) {
  const RowFields& f = kRows[row];
  return f.projectile ? ship.projectileWeaponEndRack[f.slot] : ship.energyWeaponEndRack[f.slot];
}

class WeaponChoiceTest : public ::testing::Test, protected testsupport::DialogHarness {
 protected:
  // Three blank ships are enough: ship 0 is edited, and ship 2 serves as another selection. Link
  // mode 4 matches the button chosen by default. Tests that reassign the table lose this value and
  // set their own where it matters.
  WeaponChoiceTest() {
    state.shipTable.resize(3);
    state.rackTable.resize(3);
    for (auto& ship : state.shipTable) ship.fireModes = 4;
  }

  shipdata::ShipRecord& ship(int i = 0) { return state.ship(i); }
  // Works like choosing the menu item: on a loaded window it applies the record again and does not
  // start afresh.
  WeaponChoiceDialog& open() {
    slot.get().open();
    return slot.get();
  }
  // The pointer is dereferenced unchecked, so this and the control helpers below need a loaded
  // dialog. After a successful OK they may not be called until the next open().
  WeaponChoiceDialog& form() { return *slot.peek(); }
  ComboBox& type(int row) {
    return form().get<ComboBox>(std::string("coW") + kRows[row].number + "Type");
  }
  ComboBox& start(int row) {
    return form().get<ComboBox>(std::string("coW") + kRows[row].number + "Start");
  }
  // The box for the ending rack has "Range" in its name, not "End".
  ComboBox& end(int row) {
    return form().get<ComboBox>(std::string("coW") + kRows[row].number + "Range");
  }
  CheckBox& check(int row) { return form().get<CheckBox>(std::string("chW") + kRows[row].number); }
  void ok() { form().get<forms::CommandButton>("WeaponsChooseOK").click(); }
  // Checks a row and types its range.
  void setRow(int row, const std::string& typeText, const std::string& from,
              const std::string& to) {
    // Comes first because the boxes of an unchecked row are disabled and empty. Checking the row
    // enables them before the text is set.
    check(row).setValue(1);
    type(row).setText(typeText);
    start(row).setText(from);
    end(row).setText(to);
  }
  const std::vector<testsupport::ScriptedPrompter::Shown>& shown() const {
    return prompter.shown();
  }

  forms::FormSlot<WeaponChoiceDialog> slot = slotFor<WeaponChoiceDialog>();
};

TEST_F(WeaponChoiceTest, OpensWithTheFocusOnTheFirstCheckBox) {
  typeOf(ship(), 1) = 18;
  startOf(ship(), 1) = 0;
  endOf(ship(), 1) = 3;
  open();
  testsupport::expectGoldenScreen(desktop, "golden_weapon_dialog.txt");
}

// Row 1 is filled so that its boxes are enabled and can take the focus. Its ending rack box comes
// just before the second check box in the tab order.
TEST_F(WeaponChoiceTest, ShiftTabIntoARackBoxSelectsItsTextSoTypingReplacesIt) {
  typeOf(ship(), 1) = 18;
  startOf(ship(), 1) = 0;
  endOf(ship(), 1) = 3;
  open();
  check(2).setFocus();
  desktop.key(forms::KeyEvent{forms::key::kTab, forms::kShiftBit, 0});
  ASSERT_EQ(form().focused(), &end(1));
  for (char c : std::string("999")) desktop.key(forms::charKey(static_cast<uint8_t>(c)));
  // The box held " 3" before. If tabbing in had not selected that text, the typed digits would
  // have been mixed with it.
  EXPECT_EQ(end(1).text(), "999");
}

TEST_F(WeaponChoiceTest, DesignStateListsAndTabOrder) {
  // Only get(), not open(), so no record is applied and the controls are seen as the form builds
  // them.
  WeaponChoiceDialog& f = slot.get();
  for (int row = 1; row <= 6; ++row) {
    SCOPED_TRACE(row);
    EXPECT_EQ(check(row).value(), 0);
    for (ComboBox* box : {&type(row), &start(row), &end(row)}) {
      EXPECT_FALSE(box->enabled());
      EXPECT_EQ(box->text(), "");
    }
    // Racks 0 to 11, each written with a leading blank, so a list index equals its rack number.
    ASSERT_EQ(start(row).listCount(), 12);
    ASSERT_EQ(end(row).listCount(), 12);
    EXPECT_EQ(start(row).list(0), " 0");
    EXPECT_EQ(end(row).list(11), " 11");
    const std::vector<std::string> types =
        kRows[row].projectile ? std::vector<std::string>{"Torpedos", "Missiles", "R Tracers",
                                                         "I Tracers", "Ion Tracers"}
                              : std::vector<std::string>{"R Lasers", "I Lasers", "Ion Cannons"};
    ASSERT_EQ(type(row).listCount(), static_cast<int>(types.size()));
    for (size_t i = 0; i < types.size(); ++i)
      EXPECT_EQ(type(row).list(static_cast<int>(i)), types[i]);
  }
  EXPECT_TRUE(f.get<OptionButton>("obLL4").value());
  EXPECT_FALSE(f.get<OptionButton>("obLL1").value());

  std::vector<std::string> order;
  for (forms::Control* control : f.tabOrder()) order.push_back(control->name());
  // The tab order follows the rows as displayed, so control numbers 5 and 6 come before 3 and 4.
  // The link buttons come after OK and Cancel.
  const std::vector<std::string> expected = {"chW1",
                                             "coW1Type",
                                             "coW1Start",
                                             "coW1Range",
                                             "chW2",
                                             "coW2Type",
                                             "coW2Start",
                                             "coW2Range",
                                             "chW5",
                                             "coW5Type",
                                             "coW5Start",
                                             "coW5Range",
                                             "chW6",
                                             "coW6Type",
                                             "coW6Start",
                                             "coW6Range",
                                             "chW3",
                                             "coW3Type",
                                             "coW3Start",
                                             "coW3Range",
                                             "chW4",
                                             "coW4Type",
                                             "coW4Start",
                                             "coW4Range",
                                             "WeaponsChooseOK",
                                             "WeaponsChooseCancel",
                                             "obLL1",
                                             "obLL2",
                                             "obLL4"};
  EXPECT_EQ(order, expected);
}

struct TypeCase {
  int row;
  uint8_t code;
  const char* shownText;
  // Differs from code when the shown name is not in that row's own list, since OK looks the type
  // up by its text.
  uint8_t storedOnOk;
};

// Code 24 on energy row 2 shows as "Torpedos", which the energy list lacks, so OK stores 0. Code 7
// shows as "Unknown" and ends as 0 too. Code 18 is "R Lasers" on row 1 but "R Tracers" on row 5,
// and both names lead back to 18.
TEST_F(WeaponChoiceTest, OpeningShowsTypeNamesAndOkStoresThemBack) {
  const TypeCase cases[] = {
      {1, 18, "R Lasers", 18},    {2, 24, "Torpedos", 0},   {3, 7, "Unknown", 0},
      {4, 22, "Ion Cannons", 22}, {5, 18, "R Tracers", 18}, {6, 25, "Missiles", 25},
  };
  for (const TypeCase& c : cases) {
    typeOf(ship(), c.row) = c.code;
    // Equal start and end racks satisfy the order and span rules, so OK finds nothing to refuse
    // and only the types are under test.
    startOf(ship(), c.row) = 1;
    endOf(ship(), c.row) = 1;
  }
  open();
  for (const TypeCase& c : cases) {
    SCOPED_TRACE(c.row);
    EXPECT_EQ(check(c.row).value(), 1);
    EXPECT_EQ(type(c.row).text(), c.shownText);
    EXPECT_TRUE(type(c.row).enabled());
    EXPECT_TRUE(start(c.row).enabled());
    EXPECT_TRUE(end(c.row).enabled());
  }
  ok();
  EXPECT_TRUE(shown().empty());
  EXPECT_FALSE(slot.loaded());
  for (const TypeCase& c : cases) EXPECT_EQ(typeOf(ship(), c.row), c.storedOnOk) << c.row;
}

TEST_F(WeaponChoiceTest, RackNumbersShowWithABlankAndRoundTrip) {
  typeOf(ship(), 1) = 18;
  startOf(ship(), 1) = 3;
  endOf(ship(), 1) = 12;  // not a list entry
  typeOf(ship(), 5) = 24;
  startOf(ship(), 5) = 0;
  endOf(ship(), 5) = 1;
  open();
  EXPECT_EQ(start(1).text(), " 3");
  // Rack 3 matches a list entry, while 12 lies past the last one, " 11". The box still shows 12 as
  // plain text with index -1, and OK stores it from that text.
  EXPECT_EQ(start(1).listIndex(), 3);
  EXPECT_EQ(end(1).text(), " 12");
  EXPECT_EQ(end(1).listIndex(), -1);
  EXPECT_EQ(start(5).text(), " 0");
  ok();
  EXPECT_TRUE(shown().empty());
  EXPECT_EQ(startOf(ship(), 1), 3);
  EXPECT_EQ(endOf(ship(), 1), 12);
  EXPECT_EQ(startOf(ship(), 5), 0);
  EXPECT_EQ(endOf(ship(), 5), 1);
}

// A row without a type must not touch the record's rack numbers. Its boxes are blank, and storing
// them as zeros would overwrite 4 and 5, or 7 and 8, here.
TEST_F(WeaponChoiceTest, UncheckedOrUntypedRowsStoreZeroAndKeepRacks) {
  typeOf(ship(), 2) = 20;
  startOf(ship(), 2) = 4;
  endOf(ship(), 2) = 5;
  startOf(ship(), 3) = 7;  // empty slot with old rack numbers
  endOf(ship(), 3) = 8;
  open();
  check(2).setValue(0);  // unchecking clears and disables the row
  EXPECT_EQ(type(2).text(), "");
  EXPECT_EQ(start(2).text(), "");
  EXPECT_FALSE(end(2).enabled());
  check(3).setValue(1);  // checked, but no type chosen and no racks typed
  EXPECT_TRUE(type(3).enabled());
  ok();
  EXPECT_TRUE(shown().empty());
  EXPECT_EQ(typeOf(ship(), 2), 0);
  EXPECT_EQ(startOf(ship(), 2), 4);
  EXPECT_EQ(endOf(ship(), 2), 5);
  EXPECT_EQ(typeOf(ship(), 3), 0);
  EXPECT_EQ(startOf(ship(), 3), 7);
  EXPECT_EQ(endOf(ship(), 3), 8);
}

struct StartAfterEndCase {
  // In the order the test fills them in. {5, 1} edits row 5 first, yet the message must name row
  // 1, so the checks follow the displayed rows.
  std::vector<int> failingRows;
  const char* named;
};

TEST_F(WeaponChoiceTest, StartAfterEndStoresTypesOnlyAndNamesTheFirstFailingRow) {
  const StartAfterEndCase cases[] = {
      {{3}, "Energy Weapon 3"},
      {{5, 1}, "Energy Weapon 1"},
      {{6}, "Projectile Weapon 2"},
  };
  for (const StartAfterEndCase& c : cases) {
    SCOPED_TRACE(c.named);
    state.shipTable.assign(3, shipdata::ShipRecord{});
    // This value and the reserved byte below are markers. OK would store 2 and 0 over them if it
    // went on past the failed check.
    ship().fireModes = 1;
    ship().reserved = 9;
    prompter.clearShown();
    open();
    for (int row : c.failingRows) {
      setRow(row, kRows[row].projectile ? "Missiles" : "I Lasers", " 5", " 3");
    }
    form().get<OptionButton>("obLL2").setValue(true);
    ok();
    ASSERT_EQ(shown().size(), 1u);
    EXPECT_EQ(shown()[0].text, std::string("Starting position for ") + c.named +
                                   "\rmust be same or before Ending Position");
    EXPECT_EQ(shown()[0].title, "Invalid Rack Assignment");
    EXPECT_EQ(shown()[0].style, forms::kOkBox);
    ASSERT_TRUE(slot.loaded());
    EXPECT_TRUE(form().visible());
    // With {5, 1} the type of row 5 is stored although row 1 already fails. So all types are
    // stored before the first range is checked, while the racks stay 0 instead of 5 and 3.
    for (int row : c.failingRows) {
      EXPECT_EQ(typeOf(ship(), row), kRows[row].projectile ? 25 : 20);
      EXPECT_EQ(startOf(ship(), row), 0);
      EXPECT_EQ(endOf(ship(), row), 0);
    }
    EXPECT_EQ(ship().fireModes, 1);
    EXPECT_EQ(ship().reserved, 9);
    // A refusal leaves the window loaded with its rows filled in, and the next pass needs an empty
    // one.
    form().get<forms::CommandButton>("WeaponsChooseCancel").click();
    EXPECT_FALSE(slot.loaded());
  }
}

struct SpanCase {
  const char* from;
  const char* to;
  bool refused;
};

// Both ends count: 2 to 4 is three racks and is reported, 3 to 4 is two and 3 to 3 is one.
TEST_F(WeaponChoiceTest, ProjectileSpanOfMoreThanTwoRacksIsReportedAfterStoring) {
  const SpanCase cases[] = {{" 2", " 4", true}, {" 3", " 4", false}, {" 3", " 3", false}};
  for (const SpanCase& c : cases) {
    SCOPED_TRACE(std::string(c.from) + c.to);
    state.shipTable.assign(3, shipdata::ShipRecord{});
    ship().reserved = 9;
    prompter.clearShown();
    open();
    setRow(6, "Torpedos", c.from, c.to);
    form().get<OptionButton>("obLL1").setValue(true);
    ok();
    EXPECT_EQ(typeOf(ship(), 6), 24);
    // Element 0 of the text is the blank, so element 1 is the digit. This holds for single-digit
    // racks only.
    EXPECT_EQ(startOf(ship(), 6), c.from[1] - '0');
    EXPECT_EQ(endOf(ship(), 6), c.to[1] - '0');
    // The link mode and the zeroed reserved byte are expected in the refused case as well, as this
    // check comes after all storing.
    EXPECT_EQ(ship().fireModes, 1);
    EXPECT_EQ(ship().reserved, 0);
    if (c.refused) {
      ASSERT_EQ(shown().size(), 1u);
      EXPECT_EQ(shown()[0].text,
                "Each projectile weapon is limited to\r2 consectutive racks in selected range");
      EXPECT_EQ(shown()[0].title, "Projectile Rack Limitation");
      EXPECT_EQ(shown()[0].style, forms::kOkBox);
      ASSERT_TRUE(slot.loaded());
      form().get<forms::CommandButton>("WeaponsChooseCancel").click();
    } else {
      EXPECT_TRUE(shown().empty());
    }
    EXPECT_FALSE(slot.loaded());
  }
}

// The modes 0 and 3 have no button of their own and select obLL4, so opening and confirming turns
// them into 4. No weapon rows are filled, so no range check can stop OK.
TEST_F(WeaponChoiceTest, LinkModeFromTheRecordAndBackWithReservedCleared) {
  const struct {
    uint8_t onOpening;
    const char* selected;
    uint8_t stored;
  } cases[] = {{0, "obLL4", 4}, {3, "obLL4", 4}, {1, "obLL1", 1}, {2, "obLL2", 2}, {4, "obLL4", 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.onOpening));
    ship().fireModes = c.onOpening;
    ship().reserved = 7;
    open();
    EXPECT_TRUE(form().get<OptionButton>(c.selected).value());
    ok();
    EXPECT_FALSE(slot.loaded());
    EXPECT_EQ(ship().fireModes, c.stored);
    EXPECT_EQ(ship().reserved, 0);
  }
}

struct TypedRackCase {
  const char* from;
  const char* to;
  bool refused;
};

// In each case the start is below the end, so the order rule is not what refuses it. "255.5" is
// too large, whereas "-0.4" is accepted and stored as 0. Text without a leading number, such as
// "abc", is accepted too.
TEST_F(WeaponChoiceTest, TypedRackNumbersOutsideAByteAreRefused) {
  const TypedRackCase cases[] = {
      {" 1", "300", true},  {"-1", " 2", true},    {" 0", "255.5", true}, {"1e40", "1e41", true},
      {" 0", "255", false}, {"-0.4", " 1", false}, {"abc", " 2", false},
  };
  for (const TypedRackCase& c : cases) {
    SCOPED_TRACE(std::string(c.from) + "|" + c.to);
    state.shipTable.assign(3, shipdata::ShipRecord{});
    typeOf(ship(), 4) = 18;
    // The old racks 6 and 7 differ from every typed value, so finding them again proves that the
    // refused row was not written.
    startOf(ship(), 4) = 6;
    endOf(ship(), 4) = 7;
    ship().fireModes = 2;
    prompter.clearShown();
    open();
    setRow(1, "Ion Cannons", " 1", " 1");  // a valid row before the refused one
    start(4).setText(c.from);
    end(4).setText(c.to);
    ok();
    // Stored in either case, because types are written before any range is looked at.
    EXPECT_EQ(typeOf(ship(), 1), 22);
    if (c.refused) {
      ASSERT_EQ(shown().size(), 1u);
      EXPECT_EQ(shown()[0].text, "Rack numbers for Energy Weapon 4\rmust be from 0 to 255");
      EXPECT_EQ(shown()[0].title, "Invalid Rack Assignment");
      EXPECT_EQ(shown()[0].style, forms::kOkBox);
      EXPECT_EQ(startOf(ship(), 4), 6);
      EXPECT_EQ(endOf(ship(), 4), 7);
      EXPECT_EQ(ship().fireModes, 2);
      ASSERT_TRUE(slot.loaded());
      // Correcting the number lets OK through.
      start(4).setText(" 2");
      end(4).setText(" 3");
      ok();
      EXPECT_EQ(startOf(ship(), 4), 2);
      EXPECT_EQ(endOf(ship(), 4), 3);
    } else {
      EXPECT_TRUE(shown().empty());
      // The expected value comes from the same number helpers, so "255" has to be stored as 255.
      EXPECT_EQ(startOf(ship(), 4), shipdata::toUInt8Clamped(shipdata::leadingNumber(c.from)));
      EXPECT_EQ(endOf(ship(), 4), shipdata::toUInt8Clamped(shipdata::leadingNumber(c.to)));
    }
    EXPECT_EQ(startOf(ship(), 1), 1);
    EXPECT_FALSE(slot.loaded());
  }
}

// The boxes keep what was read from ship 0, and OK looks up the current ship only when clicked.
// Ship 2 therefore receives ship 0's weapon and its link mode 1 in place of 4.
TEST_F(WeaponChoiceTest, OkStoresIntoTheShipSelectedWhenItRuns) {
  typeOf(ship(0), 1) = 18;
  startOf(ship(0), 1) = 2;
  endOf(ship(0), 1) = 3;
  ship(0).fireModes = 1;
  const shipdata::ShipRecord before = ship(0);
  open();
  state.currentShip = 2;  // the user picks another ship in the main window
  ok();
  EXPECT_EQ(ship(0), before);
  EXPECT_EQ(typeOf(ship(2), 1), 18);
  EXPECT_EQ(startOf(ship(2), 1), 2);
  EXPECT_EQ(endOf(ship(2), 1), 3);
  EXPECT_EQ(ship(2).fireModes, 1);
}

TEST_F(WeaponChoiceTest, ReopeningReappliesOnlyFilledSlots) {
  typeOf(ship(), 1) = 18;
  startOf(ship(), 1) = 2;
  endOf(ship(), 1) = 3;
  open();
  setRow(1, "I Lasers", " 5", " 6");
  setRow(5, "Missiles", " 8", " 9");
  // Row 1 has a type in the record, so its typed values give way to the stored ones. Row 5 is
  // empty there, so it is skipped and keeps its unsaved text.
  open();  // the menu item again while the window is open
  EXPECT_EQ(type(1).text(), "R Lasers");
  EXPECT_EQ(start(1).text(), " 2");
  EXPECT_EQ(end(1).text(), " 3");
  EXPECT_EQ(check(5).value(), 1);
  EXPECT_EQ(type(5).text(), "Missiles");
  EXPECT_EQ(start(5).text(), " 8");
}

TEST_F(WeaponChoiceTest, CancelLeavesTheRecordAndTheNextOpeningStartsAfresh) {
  typeOf(ship(), 1) = 18;
  const shipdata::ShipRecord before = ship();
  open();
  setRow(2, "I Lasers", " 1", " 2");
  form().get<OptionButton>("obLL1").setValue(true);
  desktop.key(forms::KeyEvent{forms::key::kEscape, 0, 0});
  EXPECT_FALSE(slot.loaded());
  EXPECT_EQ(ship(), before);
  // Escape unloaded the window, so this opening builds a new one. Row 2, empty in the record,
  // would otherwise have kept its text.
  open();
  EXPECT_EQ(check(2).value(), 0);
  EXPECT_EQ(type(2).text(), "");
  EXPECT_TRUE(form().get<OptionButton>("obLL4").value());
  desktop.key(forms::KeyEvent{forms::key::kEnter, 0, 0});
  EXPECT_FALSE(slot.loaded());
  // Link mode 1, chosen before Escape, was dropped with the old window, so the record still has 4.
  EXPECT_EQ(ship().fireModes, 4);
}

}  // namespace
