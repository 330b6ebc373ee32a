/*
 * Checks what the desktop's bottom row says, for how long, and how the text is fitted into 80
 * columns. Each test moves the focus, shows a dialog, posts a status or opens the key summary,
 * then reads the result as plain text through hintLine() or as the painted row through
 * bottomRow(). Time comes from the fixture's own variable, so a status runs out without the test
 * having to sleep.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "forms/boxes.h"
#include "forms/controls.h"
#include "forms/desktop.h"
#include "support/golden_screen.h"
#include "test_util.h"

using namespace forms;
using namespace formstest;

namespace {

using std::chrono::seconds;
using std::chrono::steady_clock;

// A window with a hint of its own, a box with its own hint, a list without one, and buttons.
struct HelpLineFixture : ::testing::Test {
  // Declared before the form, so it is destroyed after the form that is attached to it.
  Desktop desktop;
  Form form{"Main", 1, 2, 14, 50, "Main"};
  TextBox* number = nullptr;
  ListBox* list = nullptr;
  // Moves only when a test adds to it.
  steady_clock::time_point now{};
  void SetUp() override {
    // The lambda reads the member at each call, so adding to now takes effect at once.
    desktop.setClock([this] { return now; });
    form.menuBar().add("FileMenu", "&File").add("FileExit", "E&xit");
    list = &form.add<ListBox>("lbShips", {0, 1, 6, 14});
    number = &form.add<TextBox>("tbPower", {0, 20, 3, 9});
    number->setHint("Up/Down step");
    form.setHint("Alt+F File");
    form.attach(desktop);
    form.show();
  }
  // Renders afresh on each call. The row comes back as code page 437 bytes, one per column, not as
  // UTF-8.
  std::string bottomRow() { return desktop.render().rowText(Desktop::kHintRow); }
};

TEST_F(HelpLineFixture, ShowsTheFocusedControlsHintElseTheFormsInTheDesktopColours) {
  list->setFocus();
  EXPECT_EQ(desktop.hintLine(), "Alt+F File");
  number->setFocus();
  EXPECT_EQ(desktop.hintLine(), "Up/Down step");
  const Screen& s = desktop.render();
  // One blank, 12 characters and 67 blanks make the full 80 columns, so leftovers of a longer hint
  // would show up here.
  EXPECT_EQ(s.rowText(Desktop::kHintRow), " Up/Down step" + std::string(67, ' '));
  // The left margin, the first letter and the far right end: the colours must cover the whole row,
  // not just the text.
  for (int col : {0, 1, 79}) {
    EXPECT_EQ(s.at(Desktop::kHintRow, col).fg, desktop.schemeColor(scheme::kDesktopPattern));
    EXPECT_EQ(s.at(Desktop::kHintRow, col).bg, desktop.schemeColor(scheme::kDesktop));
  }
  // An open menu takes precedence over the hint of the text box, which still has the focus set
  // above.
  desktop.openMenu(form, 0);
  EXPECT_NE(desktop.hintLine().find("Esc closes"), std::string::npos);
}

// With no hint set on the dialog or its buttons, the line is built from the buttons' roles: the
// default button gives the Enter part, the cancel button the Esc part, each with its caption less
// the ampersand.
TEST_F(HelpLineFixture, FormsWithoutAHintNameTheirButtonsKeys) {
  Form dialog{"Dialog", 3, 10, 10, 40, "Dialog"};
  CommandButton& ok = dialog.add<CommandButton>("cbOK", {1, 1, 3, 10}, "&OK");
  CommandButton& cancel = dialog.add<CommandButton>("cbCancel", {4, 1, 3, 10}, "&Cancel");
  ok.setDefault(true);
  cancel.setCancel(true);
  dialog.attach(desktop);
  dialog.show();
  EXPECT_EQ(desktop.hintLine(), "Tab next  Shift+Tab back  Enter OK  Esc Cancel");
  desktop.setKeySummary({"keys"});
  EXPECT_EQ(desktop.hintLine(), "Tab next  Shift+Tab back  Enter OK  Esc Cancel  F1 keys");
}

TEST_F(HelpLineFixture, AStatusShowsForItsTimeThenTheHintReturns) {
  list->setFocus();
  EXPECT_FALSE(desktop.nextChange()) << "nothing changes by itself before a status";
  // A copy, because now moves on below while the deadline must stay at the starting time plus four
  // seconds.
  const auto shownAt = now;
  desktop.showStatus("Saved V10.OVL", seconds(4));
  EXPECT_EQ(bottomRow().substr(0, 15), " Saved V10.OVL ");
  // A front end with nothing to read sleeps until the status gives way, and no longer.
  EXPECT_EQ(desktop.nextChange(), shownAt + seconds(4));
  now += seconds(3);
  desktop.key(keyOf(key::kDown));  // keys do not end it early
  EXPECT_EQ(desktop.hintLine(), "Saved V10.OVL");
  // Exactly four seconds have passed: the status is already over at its deadline, not just after
  // it.
  now += seconds(1);
  EXPECT_FALSE(desktop.nextChange());
  EXPECT_EQ(desktop.hintLine(), "Alt+F File");
  EXPECT_EQ(bottomRow().substr(0, 12), " Alt+F File ");
}

TEST_F(HelpLineFixture, F1ShowsTheKeySummaryUntilAnyKey) {
  press(desktop, key::kF1);
  EXPECT_FALSE(desktop.keySummaryShown()) << "nothing to show without a summary";

  desktop.setKeySummary({"Menus   Alt+F File", "Quit    File > Exit"});
  // The list must have the focus, or the Down key sent later would prove nothing about being
  // swallowed.
  list->setFocus();
  press(desktop, key::kF1);
  ASSERT_TRUE(desktop.keySummaryShown());
  const Screen& s = desktop.render();
  EXPECT_EQ(s.rowText(1).substr(2, 18), "Menus   Alt+F File");
  EXPECT_EQ(s.rowText(2).substr(2, 19), "Quit    File > Exit");
  EXPECT_EQ(desktop.hintLine(), "Press any key to return");
  int row, col;
  EXPECT_FALSE(desktop.cursor(row, col));
  // The key that returns does nothing else: Down would select the first ship.
  press(desktop, key::kDown);
  EXPECT_FALSE(desktop.keySummaryShown());
  EXPECT_EQ(list->listIndex(), -1);
  EXPECT_TRUE(desktop.cursor(row, col));
}

TEST_F(HelpLineFixture, TheIndicatorStandsAtTheRightEndAndTheHintKeepsWholeKeyGroups) {
  // These groups take 78 columns, so with a blank at each end they just fill the row.
  const std::string keys =
      "Alt+F File  Alt+W Weapons  Alt+O Options  Alt+A About  F6 Next window  F1 Keys";
  // 90 bytes of UTF-8 but 45 columns, so a width counted in bytes would give the wrong row.
  const std::string umlauts45 = [] {
    std::string s;
    for (int i = 0; i < 45; ++i) s += "\xC3\x84";  // U+00C4, byte 0x8E in code page 437
    return s;
  }();
  struct Case {
    std::string hint, indicator, row;
  };
  // For the long hint with an indicator, the 17 characters of the indicator start at column 62.
  // Two blanks before it leave the hint 59 columns: four groups need 53, a fifth would need 69, so
  // the last two are dropped whole. In the last case the 54 characters are held to 40: the cut
  // mark, 30 umlauts and " Modified".
  const Case cases[] = {
      {"Alt+F File", "", " Alt+F File" + std::string(69, ' ')},
      {"Alt+F File", "GAME.OVL Modified",
       " Alt+F File" + std::string(51, ' ') + "GAME.OVL Modified "},
      {keys, "", " " + keys + " "},
      {keys, "GAME.OVL Modified",
       " Alt+F File  Alt+W Weapons  Alt+O Options  Alt+A About" + std::string(8, ' ') +
           "GAME.OVL Modified "},
      // No key group to keep: the hint is simply cut, two blanks before the indicator.
      {std::string(78, 'x'), "A Modified", " " + std::string(66, 'x') + "  A Modified "},
      // Longer than half the line: its start gives way to the cut mark.
      {"Alt+F File", umlauts45 + " Modified",
       " Alt+F File" + std::string(28, ' ') + "~" + std::string(30, '\x8E') + " Modified "},
  };
  // Captured by reference, so assigning to it in the loop changes the row without setting the
  // callback again.
  std::string indicator;
  desktop.setHintIndicator([&indicator] { return indicator; });
  list->setFocus();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hint + " | " + c.indicator);
    form.setHint(c.hint);
    indicator = c.indicator;
    EXPECT_EQ(bottomRow(), c.row);
    EXPECT_EQ(desktop.hintLine(), c.hint) << "the hint's own text is unchanged";
  }
}

// Although the second button is the default, the line names the answer letters and not Enter.
TEST_F(HelpLineFixture, AQuestionNamesItsAnswerKeys) {
  MessageBoxForm question("      Are you sure?      ", "  Exit Varkel Editor...  ",
                          {BoxButtons::YesNo, BoxIcon::Information, DefaultButton::Second});
  desktop.pushModal(question);
  EXPECT_EQ(desktop.hintLine(), "Y Yes  N No");
  testsupport::expectGoldenScreen(desktop, "golden_question_box.txt");
  desktop.popModal(question);
  MessageBoxForm note("Done", "Note", kOkBox);
  desktop.pushModal(note);
  EXPECT_EQ(desktop.hintLine(), "Enter OK");
  desktop.popModal(note);
}

}  // namespace
