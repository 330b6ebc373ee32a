/*
 * Drives a form's menu bar through the desktop's key and mouse calls and checks what is
 * highlighted, open, chosen and drawn. SetUp builds the menu tree and shows the form; a chosen
 * leaf appends its name and a blank to the shared log, so order and repeats both show. Each event
 * acts on the state the ones before it left, so the steps within a test depend on their order. The
 * last test needs no desktop and checks only item lookup and caption parsing.
 */
#include <gtest/gtest.h>

#include <string>

#include "forms/controls.h"
#include "forms/desktop.h"
#include "test_util.h"

using namespace forms;
using namespace formstest;

namespace {

// A main window with a menu tree shaped like the editor's: shared access letters, separators,
// submenus, a disabled top-level menu and a bar item that acts by itself.
struct MenuFixture : ::testing::Test {
  // Declared before form, so it is destroyed after it and the attached form never outlives its
  // desktop.
  Desktop desktop;
  Form form{"Ship", 2, 9, 21, 64, "Main"};
  std::string log;

  void SetUp() override {
    MenuBar& bar = form.menuBar();
    MenuItem& file = bar.add("FileMenu", "&File");
    leaf(file, "FileOpen", "&Open...");
    file.add("Sep1a", "-");
    leaf(file, "FileSave", "&Save...");
    MenuItem& transfer = file.add("FileShipTransfer", "&Transfer Ship Data...");
    leaf(transfer, "FileShipCreate", "&Standard to User-Defined");
    leaf(transfer, "FileShipRestore", "&User-Defined to Standard");
    file.add("Sep1b", "-");
    leaf(file, "FilePrint", "&Print");
    MenuItem& setup = file.add("FilePrintSetup", "Print &Setup");
    leaf(setup, "PrintSetupLPT1", "LPT&1");
    leaf(setup, "PrintSetupFile", "&File");
    leaf(file, "PilotMenu", "Edit &Pilot File...");
    leaf(file, "FileExit", "E&xit");
    MenuItem& weapons = bar.add("WeaponsMenu", "&Weapons");
    leaf(weapons, "WeaponsMenuChoose", "Choose &Weapons to Install...");
    // Only the top-level item is disabled. Its child stays enabled, so enabling WeaponsMenu alone
    // is enough to reach WeaponsMenuChoose.
    weapons.setEnabled(false);
    MenuItem& options = bar.add("OptionsMenu", "&Options");
    leaf(options, "OptionsTimer", "Mission &Timer");
    leaf(bar.root(), "AboutMenu", "&About");
    form.attach(desktop);
    form.show();
  }
  // Adds an item whose choice is logged. The handler keeps the name pointer, not a copy, so the
  // name must outlive the item, as the string literals in SetUp do.
  void leaf(MenuItem& parent, const char* name, const char* caption) {
    MenuItem& item = parent.add(name, caption);
    item.onClick = [this, name] { log += std::string(name) + " "; };
  }
  MenuBar& bar() { return form.menuBar(); }
  std::string highlighted() {
    MenuItem* item = desktop.highlightedMenuItem();
    return item ? item->name() : "";
  }
};

TEST_F(MenuFixture, AltLetterOpensMenuAndUniqueLetterChooses) {
  desktop.key(alt('F'));
  ASSERT_TRUE(desktop.menuOpen());
  EXPECT_EQ(highlighted(), "FileOpen");
  type(desktop, "x");
  EXPECT_EQ(log, "FileExit ");
  EXPECT_FALSE(desktop.menuOpen());
  desktop.key(alt('a'));  // a bar item without children acts at once
  EXPECT_EQ(log, "FileExit AboutMenu ");
}

TEST_F(MenuFixture, AltLetterOfABarItemWhileAMenuIsOpenActsOnce) {
  desktop.key(alt('F'));
  desktop.key(alt('A'));
  EXPECT_EQ(log, "AboutMenu ");
  EXPECT_FALSE(desktop.menuOpen());
  // O is also the access letter of "&Open..." in the open File menu. With Alt held it must go to
  // the bar instead of choosing FileOpen.
  desktop.key(alt('F'));
  desktop.key(alt('O'));  // another menu's letter moves over to it
  EXPECT_EQ(highlighted(), "OptionsTimer");
}

TEST_F(MenuFixture, SharedAccessLetterMovesHighlightAndEnterChooses) {
  desktop.key(alt('F'));
  // The search starts after the highlighted item and wraps: FileOpen to FileSave, on to
  // FilePrintSetup, back to FileSave. While two items share the letter, FilePrintSetup is only
  // highlighted and its submenu stays shut.
  type(desktop, "s");  // "&Save..." and "Print &Setup"
  EXPECT_EQ(highlighted(), "FileSave");
  type(desktop, "s");
  EXPECT_EQ(highlighted(), "FilePrintSetup");
  type(desktop, "s");
  EXPECT_EQ(highlighted(), "FileSave");
  EXPECT_EQ(log, "");
  press(desktop, key::kEnter);
  EXPECT_EQ(log, "FileSave ");
}

// Letters pass over a disabled item, but the arrows still stop on it, and Enter there neither logs
// anything nor closes the menu.
TEST_F(MenuFixture, DisabledItemsAreSkippedByLettersAndCannotBeChosen) {
  bar().item("FileSave").setEnabled(false);
  desktop.key(alt('F'));
  type(desktop, "s");  // only Print Setup is left with S: it opens its submenu
  EXPECT_EQ(highlighted(), "PrintSetupLPT1");
  press(desktop, key::kEscape);  // closes the submenu only
  EXPECT_EQ(highlighted(), "FilePrintSetup");
  press(desktop, key::kUp);
  press(desktop, key::kUp);  // Print, then over the separator
  EXPECT_EQ(highlighted(), "FileShipTransfer");
  press(desktop, key::kUp);
  EXPECT_EQ(highlighted(), "FileSave");
  press(desktop, key::kEnter);
  EXPECT_EQ(log, "");
  EXPECT_TRUE(desktop.menuOpen());
  press(desktop, key::kEscape);
  EXPECT_FALSE(desktop.menuOpen());
}

TEST_F(MenuFixture, DisabledTopLevelMenuCannotBeOpened) {
  desktop.key(alt('W'));
  EXPECT_FALSE(desktop.menuOpen());
  desktop.key(alt('F'));
  press(desktop, key::kRight);  // skips Weapons
  EXPECT_EQ(highlighted(), "OptionsTimer");
  // Enabled while the Options menu is open: Left must go by the current state and stop on Weapons,
  // which Right has just passed over.
  bar().item("WeaponsMenu").setEnabled(true);
  press(desktop, key::kLeft);
  EXPECT_EQ(highlighted(), "WeaponsMenuChoose");
}

TEST_F(MenuFixture, ArrowsWalkIntoSubmenusAndF10HighlightsTheBar) {
  // F10 only highlights the first bar item, yet menuOpen() is already true; Down then drops the
  // menu.
  press(desktop, key::kF10);
  ASSERT_TRUE(desktop.menuOpen());
  EXPECT_EQ(highlighted(), "FileMenu");
  press(desktop, key::kDown);
  EXPECT_EQ(highlighted(), "FileOpen");
  press(desktop, key::kDown);  // the separator is skipped
  press(desktop, key::kDown);
  EXPECT_EQ(highlighted(), "FileShipTransfer");
  press(desktop, key::kRight);
  EXPECT_EQ(highlighted(), "FileShipCreate");
  press(desktop, key::kDown);
  press(desktop, key::kEnter);
  EXPECT_EQ(log, "FileShipRestore ");
  EXPECT_FALSE(desktop.menuOpen());
  // Right on an item without a submenu goes to the next top-level menu.
  desktop.key(alt('F'));
  press(desktop, key::kRight);
  EXPECT_EQ(highlighted(), "OptionsTimer");
  press(desktop, key::kRight);  // About has no drop-down: highlighted on the bar
  EXPECT_EQ(highlighted(), "AboutMenu");
  press(desktop, key::kEnter);
  EXPECT_EQ(log, "FileShipRestore AboutMenu ");
}

TEST_F(MenuFixture, KeysDoNotReachTheFormWhileAMenuIsOpen) {
  TextBox& box = form.add<TextBox>("tb", {1, 25, 3, 8});
  box.setFocus();
  desktop.key(alt('O'));
  // No Options item has the letter Q, and the open menu still swallows the key, so the box ends
  // with "q" and not "qq".
  type(desktop, "q");
  press(desktop, key::kEscape);
  type(desktop, "q");
  EXPECT_EQ(box.text(), "q");
}

TEST_F(MenuFixture, MouseOpensChoosesAndClosesMenus) {
  const Screen& screen = desktop.render();
  const int barRow = form.menuRow();
  // " File " starts two cells into the window.
  EXPECT_EQ(screen.rowText(barRow).substr(form.left() + 3, 4), "File");
  click(desktop, barRow, form.left() + 3);
  ASSERT_TRUE(desktop.menuOpen());
  click(desktop, barRow + 2, form.left() + 4);  // first item, "Open..."
  EXPECT_EQ(log, "FileOpen ");
  click(desktop, barRow, form.left() + 3);
  click(desktop, 24, 0);  // elsewhere
  EXPECT_FALSE(desktop.menuOpen());
  // Two cells into the window, six for " File " and one blank before the W: 9 + 2 + 6 + 1 = 18.
  const int weaponsCol = form.left() + 2 + 6 + 1;
  click(desktop, barRow, weaponsCol);  // disabled
  EXPECT_FALSE(desktop.menuOpen());
  EXPECT_EQ(log, "FileOpen ");
}

TEST_F(MenuFixture, MenusRenderWithSchemeColoursAndDisabledText) {
  // Highlighted and disabled text are both black here, so the background tells them apart: light
  // grey for the highlight, light blue for a disabled item.
  desktop.setSchemeColor(scheme::kMenu, kLightBlue);
  desktop.setSchemeColor(scheme::kMenuText, kWhite);
  desktop.setSchemeColor(scheme::kAccessKey, kRed);
  desktop.setSchemeColor(scheme::kMenuHighlight, kLightGrey);
  desktop.setSchemeColor(scheme::kMenuHighlightText, kBlack);
  desktop.setSchemeColor(scheme::kDisabledText, kBlack);
  bar().item("FileSave").setEnabled(false);
  desktop.key(alt('F'));
  const Screen& s = desktop.render();
  const int bar = form.menuRow(), fileCol = form.left() + 3;
  EXPECT_EQ(s.at(bar, fileCol).fg, kRed);  // the access letter F on the highlighted bar item
  EXPECT_EQ(s.at(bar, fileCol).bg, kLightGrey);
  EXPECT_EQ(s.at(bar, fileCol + 1).fg, kBlack);
  const int weaponsCol = fileCol + 6;
  EXPECT_EQ(s.at(bar, weaponsCol).fg, kBlack);  // disabled top-level menu
  EXPECT_EQ(s.at(bar, weaponsCol).bg, kLightBlue);
  // W plus 16 is the last cell of " Options ", whose nine cells start at W plus 8, right after "
  // Weapons ".
  EXPECT_EQ(s.at(bar, weaponsCol + 2 * 6 + 4).bg, kLightBlue);  // within "Options"
  // Drop-down: its rows below the bar; Open highlighted, Save disabled.
  const int openRow = bar + 2, saveRow = bar + 4, textCol = fileCol - 1 + 2;
  // The first entry is two rows below the bar, its text two cells right of where " File " starts.
  // The separator takes bar + 3, which puts Save on bar + 4.
  EXPECT_EQ(s.rowText(openRow).substr(textCol, 7), "Open...");
  EXPECT_EQ(s.at(openRow, textCol).fg, kRed);
  EXPECT_EQ(s.at(openRow, textCol + 1).bg, kLightGrey);
  EXPECT_EQ(s.at(saveRow, textCol).fg, kBlack);  // disabled: no access colour
  EXPECT_EQ(s.at(saveRow, textCol).bg, kLightBlue);
  EXPECT_EQ(s.at(bar + 3, textCol).ch, cp437::toUnicode(cp437::kHorizontal));  // separator
}

TEST(MenuItem, FindsByNameAndParsesAccessKeys) {
  MenuBar bar;
  MenuItem& file = bar.add("FileMenu", "&File");
  file.add("FilePrintSetup", "Print &Setup").add("PrintSetupLPT2", "LPT&2");
  EXPECT_EQ(bar.item("PrintSetupLPT2").accessKey(), '2');
  EXPECT_EQ(bar.item("FilePrintSetup").shownCaption(), "Print Setup");
  EXPECT_THROW(bar.item("Nope"), std::out_of_range);
  // A doubled ampersand gives one literal one, and the index counts in the resulting text: the L
  // of "R&D Lab" is at 4.
  EXPECT_EQ(parseAccessText("R&&D &Lab").text, "R&D Lab");
  EXPECT_EQ(parseAccessText("R&&D &Lab").accessIndex, 4);
  EXPECT_TRUE(MenuItem("Sep", "-").separator());
}

}  // namespace
