#include <gtest/gtest.h>

#include <string>

#include "forms/controls.h"
#include "forms/desktop.h"
#include "forms/snapshot.h"
#include "test_util.h"

using namespace forms;
using namespace formstest;

namespace {

// A small window with a menu bar, a frame with options, a text box, a list and buttons.
struct RenderFixture : ::testing::Test {
  Desktop desktop;
  Form form{"Small", 1, 2, 14, 50, "Small Window"};
  TextBox* name = nullptr;
  ListBox* list = nullptr;
  void SetUp() override {
    MenuItem& file = form.menuBar().add("FileMenu", "&File");
    file.add("FileOpen", "&Open...");
    file.add("Sep", "-");
    file.add("FileExit", "E&xit");
    form.menuBar().add("WeaponsMenu", "&Weapons").setEnabled(false);
    form.menuBar().add("AboutMenu", "&About");
    form.add<Label>("Label1", {0, 1, 1, 8}, " S Name").setForeColor(kRed);
    name = &form.add<TextBox>("tbShortName", {1, 1, 3, 8});
    list = &form.add<ListBox>("lbShips", {0, 11, 6, 14});
    Frame& frame = form.add<Frame>("Frame1", {0, 26, 4, 20}, "Mode");
    form.add<OptionButton>("obA", {0, 1, 1, 12, &frame}, "Single").setValue(true);
    form.add<OptionButton>("obB", {1, 1, 1, 12, &frame}, "Linked");
    form.add<CheckBox>("chW1", {5, 1, 1, 3});
    CommandButton& ok = form.add<CommandButton>("cbOK", {8, 11, 3, 10}, "&OK");
    form.add<CommandButton>("cbCancel", {8, 22, 3, 10}, "&Cancel").setCancel(true);
    ok.setDefault(true);
    for (const char* s : {"Ferret", "Hornet", "Rapier", "Scimitar", "Sabre"}) list->addItem(s);
    list->setListIndex(1);
    name->setText("HOR");
    form.attach(desktop);
    form.show();
  }
};

TEST_F(RenderFixture, SmallWindowSnapshot) {
  const char* want =
      "                   Small Window                   \n"
      "│  File  Weapons  About                          │\n"
      "│  S Name   ┌────────────┐ ┌Mode──────────────┐  │\n"
      "│ ┌──────┐  │Ferret      │ │ (•) Single       │  │\n"
      "│ │HOR   │  │Hornet      │ │ ( ) Linked       │  │\n"
      "│ └──────┘  │Rapier      │ └──────────────────┘  │\n"
      "│           │Scimitar    ↓                       │\n"
      "│ [ ]       └────────────┘                       │\n"
      "│                                                │\n"
      "│                                                │\n"
      "│           ┌────────┐ ┌────────┐                │\n"
      "│           │   OK   │ │ Cancel │                │\n"
      "│           └────────┘ └────────┘                │\n"
      "└────────────────────────────────────────────────┘\n";
  EXPECT_EQ(snapshot(desktop.render(), 1, 14, 2, 51), want);
}

TEST_F(RenderFixture, ColoursFollowTheSchemeAndTheControlsProperties) {
  desktop.setSchemeColor(scheme::kActiveTitle, kBlue);
  desktop.setSchemeColor(scheme::kActiveTitleText, kWhite);
  desktop.setSchemeColor(scheme::kAccessKey, kRed);
  const Screen& s = desktop.render();
  EXPECT_EQ(s.at(1, 3).bg, kBlue);  // title bar of the active window
  EXPECT_EQ(s.at(1, 21).fg, kWhite);
  EXPECT_EQ(s.at(3, 4).fg, kRed);  // label's ForeColor
  EXPECT_EQ(s.at(3, 4).bg, kLightGrey);
  EXPECT_EQ(s.at(12, 18).fg, kRed);  // the O of &OK
  EXPECT_EQ(s.at(12, 19).fg, kBlack);
  // Selected "Hornet": grey while the list lacks the focus, the selection colours with it.
  EXPECT_EQ(s.at(5, 15).bg, kInactiveSelection);
  EXPECT_EQ(s.at(5, 15).fg, kInactiveSelectionText);
  list->setFocus();
  EXPECT_EQ(desktop.render().at(5, 15).bg, desktop.schemeColor(scheme::kSelection));
  EXPECT_EQ(desktop.render().at(5, 15).fg, desktop.schemeColor(scheme::kSelectionText));
  // A second window on top makes this one inactive.
  Form other("Other", 18, 40, 5, 30, "Other");
  other.attach(desktop);
  other.show();
  const Screen& s2 = desktop.render();
  EXPECT_EQ(s2.at(1, 3).bg, desktop.schemeColor(scheme::kInactiveTitle));
  EXPECT_EQ(s2.at(18, 41).bg, kBlue);
}

TEST_F(RenderFixture, DisabledControlsUseTheDisabledColour) {
  desktop.setSchemeColor(scheme::kDisabledText, kDarkGrey);
  name->setEnabled(false);
  const Screen& s = desktop.render();
  EXPECT_EQ(s.at(5, 5).fg, kDarkGrey);  // "HOR"
}

TEST_F(RenderFixture, CursorStandsInTheFocusedControl) {
  // Window interior row 0 is screen row 3 (title, menu bar), column 0 is screen column 3.
  struct Case {
    const char* control;
    int row, col;
  } const cases[] = {
      {"tbShortName", 5, 5 + 3},  // inside the border, after "HOR", which entry selected
      {"lbShips", 5, 15},         // the selected row, first text cell
      {"obA", 4, 32},             // the marker of "( ) Single" inside frame Mode
      {"obB", 5, 32},
      {"chW1", 8, 5},    // inside the brackets
      {"cbOK", 12, 18},  // the first letter of the caption, middle row
      {"cbCancel", 12, 27},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.control);
    form.setFocus(form.control(c.control));
    desktop.render();
    int row = -1, col = -1;
    ASSERT_TRUE(desktop.cursor(row, col));
    EXPECT_EQ(row, c.row);
    EXPECT_EQ(col, c.col);
  }
  // A list with no selection: the cursor and the focus pointer on its first row shown.
  list->setListIndex(-1);
  list->setFocus();
  const Screen& s = desktop.render();
  int row = -1, col = -1;
  ASSERT_TRUE(desktop.cursor(row, col));
  EXPECT_EQ(row, 4);
  EXPECT_EQ(col, 15);
  EXPECT_EQ(s.at(4, 14).ch, cp437::toUnicode(cp437::kPointerRight));
  EXPECT_EQ(s.at(5, 14).ch, cp437::toUnicode(cp437::kVertical));
  // An open menu hides the cursor.
  desktop.openMenu(form, 0);
  EXPECT_FALSE(desktop.cursor(row, col));
}

TEST_F(RenderFixture, BusyPointerIsShownOnTheActiveTitleBar) {
  desktop.setPointer(MousePointer::Busy);
  EXPECT_EQ(desktop.pointer(), MousePointer::Busy);
  EXPECT_NE(desktop.render().rowText(1).find("Busy"), std::string::npos);
  desktop.setPointer(MousePointer::Default);
  EXPECT_EQ(desktop.render().rowText(1).find("Busy"), std::string::npos);
}

TEST_F(RenderFixture, TextBoxScrollsToKeepTheCaretVisible) {
  name->setFocus();
  name->setText("");
  type(desktop, "ABCDEFGHIJ");  // six cells wide inside its border
  const Screen& s = desktop.render();
  EXPECT_EQ(s.rowText(5).substr(5, 6), "FGHIJ ");
  press(desktop, key::kHome);
  EXPECT_EQ(desktop.render().rowText(5).substr(5, 6), "ABCDEF");
}

}  // namespace
