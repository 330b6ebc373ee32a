// Pasted text reaches the focused text or editable combo box as one line of text, and nothing
// else: no key of it presses a button, moves the focus or opens a menu.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "forms/controls.h"
#include "forms/desktop.h"
#include "test_util.h"

using namespace forms;
using namespace formstest;

namespace {

// A window like the ship editor's: a menu bar, a long-name box, a second text box, an editable
// and a fixed combo box, a list, a check box and a default button; every event is counted.
struct PasteFixture : ::testing::Test {
  Desktop desktop;
  Form form{"Ship", 1, 5, 20, 64, "Main"};
  TextBox& longName = form.add<TextBox>("tbLongName", {1, 33, 3, 28});
  TextBox& fileName = form.add<TextBox>("tbCPFileName", {6, 25, 3, 8});
  ComboBox& rank = form.add<ComboBox>("coRank", {10, 1, 1, 20});
  ComboBox& fixed = form.add<ComboBox>("coZoom", {12, 1, 1, 20});
  ListBox& ships = form.add<ListBox>("lbShips", {1, 1, 8, 20});
  CheckBox& check = form.add<CheckBox>("chOption", {14, 1, 1, 20}, "&Option");
  CommandButton& ok = form.add<CommandButton>("cbOK", {14, 40, 3, 10}, "&OK");
  int longNameChanges = 0, fileNameChanges = 0, rankChanges = 0, clicks = 0, menuChoices = 0;

  void SetUp() override {
    MenuItem& file = form.menuBar().add("FileMenu", "&File");
    file.add("FileOpen", "&Open...").onClick = [this] { ++menuChoices; };
    ok.setDefault(true);
    ok.onClick = [this] { ++clicks; };
    longName.onChange = [this] { ++longNameChanges; };
    fileName.onChange = [this] { ++fileNameChanges; };
    rank.onChange = [this] { ++rankChanges; };
    for (const char* item : {"Cadet", "Officer", "Lieutenant"}) rank.addItem(item);
    fixed.setEditable(false);
    fixed.addItem("1");
    fixed.addItem("2");
    ships.addItem("X-Wing");
    ships.addItem("Y-Wing");
    ships.onClick = [this] { ++clicks; };
    ships.onDblClick = [this] { ++clicks; };
    check.onClick = [this] { ++clicks; };
    fileName.setText("TIE");
    fileNameChanges = 0;
    form.attach(desktop);
    form.show();
  }
  // The long-name box holding text, focused, with the given selection.
  void focusLongName(std::string text, int selStart, int selLength) {
    longName.setText(std::move(text));
    longName.setFocus();
    longName.setSelStart(selStart);
    longName.setSelLength(selLength);
    longNameChanges = 0;
  }
  void expectNothingElseHappened() {
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(menuChoices, 0);
    EXPECT_EQ(fileName.text(), "TIE");
    EXPECT_EQ(fileNameChanges, 0);
    EXPECT_EQ(ships.listIndex(), -1);
    EXPECT_EQ(check.value(), 0);
  }
};

TEST_F(PasteFixture, LineBreaksAndTabsBecomeOneBlankEachAndNothingElseHappens) {
  focusLongName("", 0, 0);
  desktop.paste("Paste One\nPaste\tTwo");
  EXPECT_EQ(longName.text(), "Paste One Paste Two");
  EXPECT_EQ(longNameChanges, 1);
  EXPECT_EQ(longName.selStart(), 19);  // the caret after the pasted text
  EXPECT_EQ(longName.selLength(), 0);
  EXPECT_EQ(form.focused(), &longName);
  EXPECT_FALSE(desktop.menuOpen());
  expectNothingElseHappened();
}

TEST_F(PasteFixture, EveryKindOfLineBreakGivesOneBlank) {
  struct Case {
    std::string_view pasted, text;
  } cases[] = {
      {"A\nB", "A B"},
      {"A\rB", "A B"},
      {"A\r\nB", "A B"},
      {"A\tB", "A B"},
      {"A\r\n\r\nB", "A  B"},  // an empty line between: two breaks
      {"A\n\rB", "A  B"},      // LF CR is two breaks
      {"\r\nA\r\n", " A "},
      {"A\x1b[1mB\x7f", "A[1mB\x7f"},  // other control characters are dropped
      {"\x82t\xe9", "\x82t\xe9"},      // code page 437 letters stay
  };
  for (const Case& c : cases) {
    focusLongName("", 0, 0);
    desktop.paste(c.pasted);
    EXPECT_EQ(longName.text(), c.text) << testing::PrintToString(std::string(c.pasted));
    EXPECT_EQ(longNameChanges, 1);
  }
  expectNothingElseHappened();
}

TEST_F(PasteFixture, PasteGoesInAtTheCaretInPlaceOfTheSelection) {
  focusLongName("Assault Gunboat", 8, 7);  // "Gunboat" selected
  desktop.paste("Frigate");
  EXPECT_EQ(longName.text(), "Assault Frigate");
  EXPECT_EQ(longName.selStart(), 15);
  focusLongName("AB", 1, 0);
  desktop.paste("x\ny");
  EXPECT_EQ(longName.text(), "Ax yB");
  EXPECT_EQ(longName.selStart(), 4);
}

TEST_F(PasteFixture, TheLengthLimitCutsThePaste) {
  struct Case {
    std::string text;
    int selStart, selLength;
    std::string_view pasted;
    std::string want;
    int changes;
  } cases[] = {
      {"Assault Gunboat", 15, 0, " Mark\tTwelve", "Assault Gunboat Mark Twe", 1},
      {"Assault Gunboat", 8, 7, "Frigate of the Line, refitted", "Assault Frigate of the L", 1},
      {"Assault Gunboat Mark Two", 24, 0, "X", "Assault Gunboat Mark Two", 0},  // full
      {"", 0, 0, "", "", 0},
  };
  longName.setMaxLength(24);
  for (const Case& c : cases) {
    focusLongName(c.text, c.selStart, c.selLength);
    desktop.paste(c.pasted);
    EXPECT_EQ(longName.text(), c.want) << c.text;
    EXPECT_EQ(longNameChanges, c.changes) << c.text;
  }
  expectNothingElseHappened();
}

TEST_F(PasteFixture, AnEditableComboTakesThePasteAndItsListFollows) {
  rank.setFocus();
  rank.setText("");
  rankChanges = 0;
  desktop.paste("Lieu");
  desktop.paste("tenant");
  EXPECT_EQ(rank.text(), "Lieutenant");
  EXPECT_EQ(rank.listIndex(), 2);
  EXPECT_EQ(rankChanges, 2);
  desktop.paste("\r\n");
  EXPECT_EQ(rank.text(), "Lieutenant ");
  EXPECT_EQ(rank.listIndex(), -1);
  EXPECT_EQ(rankChanges, 3);
  expectNothingElseHappened();
}

TEST_F(PasteFixture, ControlsWithoutEditableTextIgnoreIt) {
  for (Control* target : std::initializer_list<Control*>{&ships, &fixed, &check, &ok}) {
    target->setFocus();
    ASSERT_EQ(form.focused(), target) << target->name();
    desktop.paste("Paste One\nPaste\tTwo\r\n ");
    EXPECT_EQ(form.focused(), target) << target->name();
  }
  EXPECT_EQ(fixed.text(), "");
  EXPECT_EQ(ships.listCount(), 2);
  EXPECT_EQ(ships.list(0), "X-Wing");
  EXPECT_EQ(longName.text(), "");
  EXPECT_EQ(longNameChanges, 0);
  EXPECT_FALSE(desktop.menuOpen());
  expectNothingElseHappened();
}

TEST_F(PasteFixture, NothingChangesWhileAMenuIsOpen) {
  focusLongName("Assault Gunboat", 0, 0);
  desktop.key(alt('F'));
  ASSERT_TRUE(desktop.menuOpen());
  desktop.paste("O\n");  // neither chooses "Open" nor reaches the box
  EXPECT_TRUE(desktop.menuOpen());
  EXPECT_EQ(desktop.highlightedMenuItem(), form.menuBar().find("FileOpen"));
  EXPECT_EQ(longName.text(), "Assault Gunboat");
  EXPECT_EQ(longNameChanges, 0);
  expectNothingElseHappened();
}

}  // namespace
