/*
 * Drives form controls as a user would and compares the text, selection, focus and handler calls
 * that result. Most tests add controls to a form attached to a desktop, hook handlers that count
 * or log, show the form, then send keys and clicks through the desktop, which passes them to the
 * focused control, a default or cancel button, or whatever lies under the mouse. Showing the form
 * focuses the first control in tab order, so the order of creation decides where the first key
 * goes. Tests of plain properties use a form without a desktop. Change and Click have separate
 * rules for values set from code, and many expected counts rest on them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "forms/controls.h"
#include "forms/desktop.h"
#include "test_util.h"

using namespace forms;
using namespace formstest;

namespace {

// A shown form on a desktop; keys and clicks go through the desktop as a user's would.
struct FormFixture : ::testing::Test {
  // Declared before the form, so it is destroyed after the form attached to it.
  Desktop desktop;
  // The top left corner is at row 2, column 5. The border takes one cell, so a control placed at
  // 0, 0 appears at screen row 3, column 6.
  Form form{"Test", 2, 5, 20, 60, "Test"};
  // Attaches without showing: a test adds its controls first, so that showForm() has something to
  // focus.
  void SetUp() override { form.attach(desktop); }
  void showForm() { form.show(); }
};

// ---- text box editing ----

KeyEvent shiftKey(int code) {
  // The character is 0, so the event carries a key code only and cannot type anything.
  return KeyEvent{code, kShiftBit, 0};
}

// One editing case: the starting text and selection, the keys, then the text, selection and number
// of Change events expected. A maxLength of 0 sets no limit.
struct EditCase {
  const char* name;
  std::string initial;
  int selStart, selLength;
  std::vector<KeyEvent> keys;
  int maxLength;
  std::string text;
  int wantSelStart, wantSelLength;
  int changes;
};

// One key event per character, with the key code and shift state that charKey derives.
std::vector<KeyEvent> chars(std::string_view s) {
  std::vector<KeyEvent> out;
  for (char c : s) out.push_back(charKey(static_cast<uint8_t>(c)));
  return out;
}

class TextBoxEditing : public ::testing::TestWithParam<EditCase> {};

TEST_P(TextBoxEditing, KeysEditTextAndSelection) {
  const EditCase& c = GetParam();
  Desktop desktop;
  Form form("F", 0, 0, 10, 40);
  form.attach(desktop);
  TextBox& box = form.add<TextBox>("tb", {0, 0, 3, 12});
  form.show();  // focuses the box, which selects its text: the case sets its own selection
  // The order matters: setting the text moves the selection start to 0, and the length is cut to
  // what follows the start, so text, start and length are set in turn.
  box.setText(c.initial);
  box.setSelStart(c.selStart);
  box.setSelLength(c.selLength);
  box.setMaxLength(c.maxLength);
  int changes = 0;
  // Hooked after the setup, so that the initial text is not counted as a change.
  box.onChange = [&] { ++changes; };
  for (const KeyEvent& k : c.keys) desktop.key(k);
  EXPECT_EQ(box.text(), c.text);
  EXPECT_EQ(box.selStart(), c.wantSelStart);
  EXPECT_EQ(box.selLength(), c.wantSelLength);
  EXPECT_EQ(changes, c.changes);
}

// A replaced selection is one change: typing X over "bcd" in "abcdef" gives "aXef" and a count of
// 1. The selection start is the lower end even when selecting backwards: from 4, two Shift+Left
// give start 2, length 2. Left with a selection goes to its start, not one further. With a limit
// of 3, the fourth letter is dropped and fires nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextBoxEditing,
    ::testing::Values(
        EditCase{"TypeIntoEmpty", "", 0, 0, chars("ab1"), 0, "ab1", 3, 0, 3},
        EditCase{"TypingReplacesSelection", "12345", 0, 5, chars("9"), 0, "9", 1, 0, 1},
        EditCase{"TypingReplacesMiddleSelection", "abcdef", 1, 3, chars("X"), 0, "aXef", 2, 0, 1},
        EditCase{"BackspaceBeforeCaret", "abcd", 2, 0, {keyOf(key::kBackspace)}, 0, "acd", 1, 0, 1},
        EditCase{"BackspaceAtStartDoesNothing",
                 "abcd",
                 0,
                 0,
                 {keyOf(key::kBackspace)},
                 0,
                 "abcd",
                 0,
                 0,
                 0},
        EditCase{
            "DeleteRemovesSelection", "abcdef", 1, 2, {keyOf(key::kDelete)}, 0, "adef", 1, 0, 1},
        EditCase{"DeleteAtEndDoesNothing", "ab", 2, 0, {keyOf(key::kDelete)}, 0, "ab", 2, 0, 0},
        EditCase{"ShiftRightSelectsThenTypeReplaces",
                 "abcdef",
                 0,
                 0,
                 {keyOf(key::kHome), shiftKey(key::kRight), shiftKey(key::kRight), charKey('X')},
                 0,
                 "Xcdef",
                 1,
                 0,
                 1},
        EditCase{
            "ShiftEndSelectsToEnd", "abcdef", 2, 0, {shiftKey(key::kEnd)}, 0, "abcdef", 2, 4, 0},
        EditCase{"ShiftLeftSelectsBackwards",
                 "abcdef",
                 4,
                 0,
                 {shiftKey(key::kLeft), shiftKey(key::kLeft)},
                 0,
                 "abcdef",
                 2,
                 2,
                 0},
        EditCase{"LeftCollapsesSelectionToItsStart",
                 "abcdef",
                 1,
                 3,
                 {keyOf(key::kLeft)},
                 0,
                 "abcdef",
                 1,
                 0,
                 0},
        EditCase{"EndThenType", "12", 0, 0, {keyOf(key::kEnd), charKey('-')}, 0, "12-", 3, 0, 1},
        EditCase{"MaxLengthStopsTyping", "", 0, 0, chars("abcd"), 3, "abc", 3, 0, 3}),
    [](const auto& info) { return std::string(info.param.name); });

// Setting "120" twice counts once and "35" makes it two. The start was at 3 before "35" and must
// be back at 0 after it.
TEST(TextBox, SettingTextFiresChangeOnlyWhenItDiffersAndResetsSelStart) {
  Form form("F", 0, 0, 10, 40);
  TextBox& box = form.add<TextBox>("tb", {0, 0, 3, 12});
  int changes = 0;
  box.onChange = [&] { ++changes; };
  box.setText("120");
  box.setSelStart(3);
  box.setText("120");
  EXPECT_EQ(changes, 1);
  box.setText("35");
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(box.selStart(), 0);
}

// A length of 5 from start 0 takes all of "12345"; from start 3 it is cut to 2, and the start does
// not move back to make room.
TEST(TextBox, SelLengthExtendsFromSelStartAndIsClamped) {
  Form form("F", 0, 0, 10, 40);
  TextBox& box = form.add<TextBox>("tb", {0, 0, 3, 12});
  box.setText("12345");
  box.setSelLength(5);
  EXPECT_EQ(box.selText(), "12345");
  box.setSelStart(3);
  box.setSelLength(5);  // only two characters follow the start
  EXPECT_EQ(box.selStart(), 3);
  EXPECT_EQ(box.selLength(), 2);
  EXPECT_EQ(box.selText(), "45");
}

// The handler runs before the key takes effect and gets the code by reference, so setting it to 0
// stops the key there.
TEST_F(FormFixture, KeyDownSeesOldKeyCodesAndCanSwallowTheKey) {
  TextBox& box = form.add<TextBox>("tb", {0, 0, 3, 12});
  std::vector<std::pair<int, int>> seen;
  box.onKeyDown = [&](int& code, int shift) {
    seen.push_back({code, shift});
    if (code == key::kUp) {
      box.setText("stepped");
      code = 0;
    }
    if (code == 'Q') code = 0;  // swallow the letter q
  };
  showForm();
  // Letters arrive as upper-case codes, and only the shift state tells them apart: 'a' comes as
  // 'A' with 0, 'Q' with the shift bit. The a is typed and the Q swallowed, then Up replaces the
  // text.
  type(desktop, "aQ");
  press(desktop, key::kUp, kShiftBit);
  EXPECT_EQ(box.text(), "stepped");
  std::vector<std::pair<int, int>> want = {{'A', 0}, {'Q', kShiftBit}, {key::kUp, kShiftBit}};
  EXPECT_EQ(seen, want);
  box.setText("");
  // The small q has the same code as Q, so it is swallowed too and only the 1 is typed.
  type(desktop, "q1");
  EXPECT_EQ(box.text(), "1");
}

TEST_F(FormFixture, ClickInTextPlacesTheCaret) {
  TextBox& box = form.add<TextBox>("tb", {0, 0, 3, 12});
  box.setText("abcdef");
  showForm();
  // One row and one column step over the border; three more columns put the caret between c and d.
  click(desktop, box.screenRow() + 1, box.screenCol() + 1 + 3);
  type(desktop, "X");
  EXPECT_EQ(box.text(), "abcXdef");
}

// ---- list box ----

TEST(ListBox, AddAtIndexRemoveAndSelectionFollowTheItem) {
  Form form("F", 0, 0, 20, 40);
  ListBox& list = form.add<ListBox>("lb", {0, 0, 7, 20});
  int clicks = 0;
  list.onClick = [&] { ++clicks; };
  // Built out of order: b, d, then a at 0 gives a b d, c at 2 gives a b c d, and e goes to the
  // end.
  list.addItem("b");
  list.addItem("d");
  list.addItem("a", 0);
  list.addItem("c", 2);
  list.addItem("e", 99);  // past the end appends
  EXPECT_EQ(list.listCount(), 5);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(list.list(i), std::string(1, static_cast<char>('a' + i)));
  EXPECT_EQ(list.list(5), "");
  EXPECT_EQ(list.listIndex(), -1);

  // The index moves with its item: inserting x at 0 shifts d from 3 to 4, and removing x brings it
  // back to 3. Removing d itself leaves no selection.
  list.setListIndex(3);  // "d"
  EXPECT_EQ(clicks, 1);
  list.addItem("x", 0);
  EXPECT_EQ(list.list(list.listIndex()), "d");
  list.removeItem(0);
  EXPECT_EQ(list.list(list.listIndex()), "d");
  list.removeItem(3);  // the selected one
  EXPECT_EQ(list.listIndex(), -1);
  list.removeItem(42);  // ignored
  EXPECT_EQ(list.listCount(), 4);
  EXPECT_EQ(clicks, 1);  // none of that fired Click

  list.setListIndex(7);  // out of range: ignored
  EXPECT_EQ(list.listIndex(), -1);
  // Selecting 0 is the second Click; going back to -1 clears the selection silently.
  list.setListIndex(0);
  list.setListIndex(-1);
  EXPECT_EQ(list.listIndex(), -1);
  EXPECT_EQ(clicks, 2);  // -1 fires nothing
  list.clear();
  EXPECT_EQ(list.listCount(), 0);
}

// End selects item 9 and scrolls until 7, 8 and 9 show. Page Up moves by the three visible rows,
// to 6. Seven keys give six Clicks, as the second Up changes nothing.
TEST_F(FormFixture, ListKeysMoveSelectionScrollAndFireClick) {
  ListBox& list = form.add<ListBox>("lb", {0, 0, 5, 20});  // three visible rows
  for (int i = 0; i < 10; ++i) list.addItem("item " + std::to_string(i));
  std::vector<int> clicked;
  list.onClick = [&] { clicked.push_back(list.listIndex()); };
  showForm();
  press(desktop, key::kDown);  // from no selection to the first
  press(desktop, key::kDown);
  press(desktop, key::kUp);
  press(desktop, key::kUp);  // already at the top: no Click
  press(desktop, key::kEnd);
  EXPECT_EQ(list.topIndex(), 7);
  press(desktop, key::kPageUp);
  press(desktop, key::kHome);
  std::vector<int> want = {0, 1, 0, 9, 6, 0};
  EXPECT_EQ(clicked, want);
  EXPECT_EQ(list.topIndex(), 0);
}

TEST_F(FormFixture, EnterInListFiresDblClickUnlessTheFormHasADefaultButton) {
  ListBox& list = form.add<ListBox>("lb", {0, 0, 5, 20});
  list.addItem("one");
  int dbl = 0, ok = 0;
  list.onDblClick = [&] { ++dbl; };
  showForm();
  list.setListIndex(0);
  press(desktop, key::kEnter);
  EXPECT_EQ(dbl, 1);

  // Added after the form is shown, so the focus stays on the list: Enter now goes to the default
  // button before the focused list can take it.
  CommandButton& button = form.add<CommandButton>("cbOK", {6, 0, 3, 10}, "&OK");
  button.setDefault(true);
  button.onClick = [&] { ++ok; };
  press(desktop, key::kEnter);
  EXPECT_EQ(dbl, 1);
  EXPECT_EQ(ok, 1);
}

TEST_F(FormFixture, ListMouseClickSelectsAndDoubleClickFiresDblClick) {
  ListBox& list = form.add<ListBox>("lb", {0, 0, 5, 20});
  for (const char* s : {"a", "b", "c", "d"}) list.addItem(s);
  int clicks = 0, dbl = 0;
  list.onClick = [&] { ++clicks; };
  list.onDblClick = [&] { ++dbl; };
  showForm();
  // The first item row lies under the top border. A height of 5 leaves three item rows, so the
  // fourth item is not visible and firstRow + 3 hits the bottom border.
  const int firstRow = list.screenRow() + 1, col = list.screenCol() + 2;
  click(desktop, firstRow + 1, col);
  EXPECT_EQ(list.listIndex(), 1);
  EXPECT_TRUE(list.hasFocus());
  // A double click selects the item as well, so it adds a Click of its own beside the DblClick.
  click(desktop, firstRow + 2, col, MouseEvent::Kind::DoubleClick);
  EXPECT_EQ(list.listIndex(), 2);
  EXPECT_EQ(dbl, 1);
  EXPECT_EQ(clicks, 2);
  click(desktop, firstRow + 3, col);  // below the fourth visible row: the border
  EXPECT_EQ(list.listIndex(), 2);
}

// ---- combo box ----

TEST_F(FormFixture, ComboOpensPicksAndClosesFromTheKeyboard) {
  ComboBox& combo = form.add<ComboBox>("co", {0, 0, 1, 16});
  CommandButton& cancel = form.add<CommandButton>("cbCancel", {2, 0, 3, 10}, "&Cancel");
  cancel.setCancel(true);
  int cancels = 0, clicks = 0, changes = 0;
  cancel.onClick = [&] { ++cancels; };
  combo.onClick = [&] { ++clicks; };
  combo.onChange = [&] { ++changes; };
  for (const char* s : {"Laser", "Ion Cannon", "Torpedo"}) combo.addItem(s);
  showForm();
  ASSERT_TRUE(combo.hasFocus());

  // Nothing is chosen yet, but a single Down in the open list leads to index 1, not 0. Picking
  // from the list fires Click and no Change, as the last check confirms.
  press(desktop, key::kF4);
  EXPECT_TRUE(combo.dropped());
  press(desktop, key::kDown);
  press(desktop, key::kEnter);
  EXPECT_FALSE(combo.dropped());
  EXPECT_EQ(combo.text(), "Ion Cannon");
  EXPECT_EQ(combo.listIndex(), 1);
  EXPECT_EQ(clicks, 1);

  // Alt+Down opens the list like F4. The open list takes the first Escape and keeps the old text;
  // only the second, with the list closed, reaches the Cancel button.
  press(desktop, key::kDown, kAltBit);
  EXPECT_TRUE(combo.dropped());
  press(desktop, key::kEscape);  // closes the list, does not press Cancel
  EXPECT_FALSE(combo.dropped());
  EXPECT_EQ(cancels, 0);
  EXPECT_EQ(combo.text(), "Ion Cannon");
  press(desktop, key::kEscape);
  EXPECT_EQ(cancels, 1);
  EXPECT_EQ(changes, 0);
}

// The list index follows the text by exact match, leading blank included: " 1" is item 1, " 11" is
// item 2, and " 117" matches nothing and gives -1. Each edit fires one Change, whether set from
// code or typed.
TEST_F(FormFixture, ComboTextTypedOrSetFiresChangeAndListIndexFollows) {
  ComboBox& combo = form.add<ComboBox>("co", {0, 0, 1, 16});
  for (const char* s : {" 0", " 1", " 11"}) combo.addItem(s);
  std::vector<std::string> changes;
  combo.onChange = [&] { changes.push_back(combo.text()); };
  showForm();
  combo.setText(" 1");
  EXPECT_EQ(combo.listIndex(), 1);
  // Puts the caret after the text, so that the digits typed next are appended.
  press(desktop, key::kEnd);
  type(desktop, "1");
  EXPECT_EQ(combo.listIndex(), 2);
  type(desktop, "7");
  EXPECT_EQ(combo.listIndex(), -1);
  std::vector<std::string> want = {" 1", " 11", " 117"};
  EXPECT_EQ(changes, want);
  combo.clear();
  EXPECT_EQ(combo.text(), "");
  EXPECT_EQ(combo.listCount(), 0);
}

TEST_F(FormFixture, ComboMouseOpensOnTheArrowAndPicksAnItem) {
  ComboBox& combo = form.add<ComboBox>("co", {0, 0, 1, 16});
  TextBox& other = form.add<TextBox>("tb", {5, 0, 3, 10});
  for (const char* s : {"General", "Commander", "Captain"}) combo.addItem(s);
  showForm();
  other.setFocus();
  // The combo is 16 columns wide, so offset 15 is its last column, where the arrow is. The click
  // also has to take the focus from the text box.
  click(desktop, combo.screenRow(), combo.screenCol() + 15);
  EXPECT_TRUE(combo.hasFocus());
  ASSERT_TRUE(combo.dropped());
  // The list opens below the text: border, then the items.
  click(desktop, combo.screenRow() + 1 + 1 + 2, combo.screenCol() + 3);
  EXPECT_EQ(combo.text(), "Captain");
  EXPECT_FALSE(combo.dropped());
  press(desktop, key::kF4);
  click(desktop, 0, 0);  // elsewhere closes it
  EXPECT_FALSE(combo.dropped());
}

// ---- check boxes and option buttons ----

TEST_F(FormFixture, CheckBoxTogglesBySpaceClickAndCode) {
  CheckBox& box = form.add<CheckBox>("chW1", {0, 0, 1, 3});
  std::vector<int> values;
  box.onClick = [&] { values.push_back(box.value()); };
  showForm();
  press(desktop, key::kSpace);
  click(desktop, box.screenRow(), box.screenCol() + 1);
  box.setValue(1);
  box.setValue(1);  // unchanged: no Click
  std::vector<int> want = {1, 0, 1};
  EXPECT_EQ(values, want);
}

TEST_F(FormFixture, OptionButtonsClearOnlyTheirOwnContainer) {
  // The buttons name their frame as container and are placed relative to it. The container is also
  // the group: two Yes/No pairs on one form stay independent because each has its own frame.
  Frame& killed = form.add<Frame>("Frame1", {0, 0, 3, 27}, "Killed");
  OptionButton& kYes = form.add<OptionButton>("obKilledYes", {0, 2, 1, 8, &killed}, "Yes");
  OptionButton& kNo = form.add<OptionButton>("obKilledNo", {0, 14, 1, 7, &killed}, "No");
  Frame& captured = form.add<Frame>("Frame2", {3, 0, 3, 27}, "Captured");
  OptionButton& cYes = form.add<OptionButton>("obCapturedYes", {0, 2, 1, 8, &captured}, "Yes");
  OptionButton& cNo = form.add<OptionButton>("obCapturedNo", {0, 14, 1, 7, &captured}, "No");
  int clicks = 0;
  // Only this button is counted. It is selected once, by the code below; the repeat and the later
  // clearing add nothing.
  kYes.onClick = [&] { ++clicks; };
  kNo.setValue(true);
  cNo.setValue(true);
  kYes.setValue(true);
  EXPECT_TRUE(kYes.value());
  EXPECT_FALSE(kNo.value());
  EXPECT_TRUE(cNo.value());
  kYes.setValue(true);  // already selected: no second Click
  EXPECT_EQ(clicks, 1);

  showForm();
  // Clicking Yes in the second frame clears that frame's No and leaves the first frame's Yes
  // selected.
  click(desktop, cYes.screenRow(), cYes.screenCol() + 1);
  EXPECT_TRUE(cYes.value());
  EXPECT_FALSE(cNo.value());
  EXPECT_TRUE(kYes.value());
  // The arrow moves the focus and selects the button it reaches, which clears the one it left.
  press(desktop, key::kRight);  // arrows move within the group
  EXPECT_TRUE(cNo.hasFocus());
  EXPECT_TRUE(cNo.value());
  EXPECT_FALSE(cYes.value());
  // Clearing from code fires nothing and leaves none selected.
  kYes.setValue(false);
  EXPECT_FALSE(kYes.value());
  EXPECT_FALSE(kNo.value());
  EXPECT_EQ(clicks, 1);
}

// ---- buttons, default, cancel, access keys ----

TEST_F(FormFixture, EnterAndEscPressDefaultAndCancelButtons) {
  TextBox& box = form.add<TextBox>("tb", {0, 0, 3, 12});
  CommandButton& ok = form.add<CommandButton>("cbOK", {0, 20, 3, 10}, "&OK");
  CommandButton& cancel = form.add<CommandButton>("cbCancel", {3, 20, 3, 10}, "&Cancel");
  CommandButton& other = form.add<CommandButton>("cbDisplay", {6, 20, 3, 13}, "&Display");
  ok.setDefault(true);
  cancel.setCancel(true);
  std::string log;
  ok.onClick = [&] { log += "ok "; };
  cancel.onClick = [&] { log += "cancel "; };
  other.onClick = [&] { log += "display "; };
  // Shows that Enter and Escape go to the default and cancel buttons before the focused text box
  // gets a KeyDown.
  int boxKeyDowns = 0;
  box.onKeyDown = [&](int&, int) { ++boxKeyDowns; };
  showForm();
  ASSERT_TRUE(box.hasFocus());
  press(desktop, key::kEnter);
  press(desktop, key::kEscape);
  EXPECT_EQ(boxKeyDowns, 0);  // the buttons took them, the box never saw them
  // With Display focused, Enter presses Display and not the default OK. The log then gains two
  // entries for Enter and Space, none for the plain c, and one each for Alt+C and Alt+D.
  other.setFocus();
  press(desktop, key::kEnter);  // a focused button presses itself
  press(desktop, key::kSpace);
  type(desktop, "c");  // a letter alone is not an access key
  press(desktop, 'C', kAltBit);
  press(desktop, 'D', kAltBit);
  EXPECT_EQ(log, "ok cancel display display cancel display ");
  // With the focus back in the text box, Enter would press OK if it were enabled; the log must
  // stay as it was.
  ok.setEnabled(false);
  box.setFocus();
  press(desktop, key::kEnter);  // a disabled default button is not pressed
  EXPECT_EQ(log, "ok cancel display display cancel display ");
}

// A button pressed with the mouse acts when the button is released over it. Buttons of 3 x 10
// at screen rows 3-5 (OK, columns 26-35) and 6-8 (Next).
TEST_F(FormFixture, AButtonActsOnTheReleaseOverIt) {
  CommandButton& ok = form.add<CommandButton>("cbOK", {0, 20, 3, 10}, "&OK");
  CommandButton& next = form.add<CommandButton>("cbNext", {3, 20, 3, 10}, "&Next");
  std::string log;
  ok.onClick = [&] { log += "ok "; };
  next.onClick = [&] { log += "next "; };
  showForm();
  using K = MouseEvent::Kind;
  // Row 4, column 30 lies on OK and row 7, column 30 on Next; column 50 is on neither. A release
  // counts only for the button that took the press: in the fifth case Next takes the second press,
  // so releasing over OK fires neither. A double click event acts as a press, so it needs its own
  // release.
  const struct {
    const char* name;
    std::vector<MouseEvent> events;
    std::string log;
  } cases[] = {
      {"press alone does nothing", {{K::Press, 4, 30}}, ""},
      {"released over it", {{K::Press, 4, 30}, {K::Release, 4, 30}}, "ok "},
      {"released elsewhere on it", {{K::Press, 3, 26}, {K::Release, 5, 35}}, "ok "},
      {"moved off before release", {{K::Press, 4, 30}, {K::Release, 7, 30}}, ""},
      {"moved off, then a press elsewhere released on it",
       {{K::Press, 4, 30}, {K::Release, 4, 50}, {K::Press, 7, 30}, {K::Release, 4, 30}},
       ""},
      {"a release alone", {{K::Release, 4, 30}}, ""},
      {"a double click is two clicks",
       {{K::Press, 7, 30}, {K::Release, 7, 30}, {K::DoubleClick, 7, 30}, {K::Release, 7, 30}},
       "next next "},
  };
  for (const auto& c : cases) {
    log.clear();
    for (const MouseEvent& e : c.events) desktop.mouse(e);
    // Without this, a case that ends on a press would leave its button held down for the next one.
    desktop.mouse({K::Release, 0, 0});  // nothing left pressed for the next case
    EXPECT_EQ(log, c.log) << c.name;
  }
}

// The window a click opens gets no release from it: the button acts on the release itself.
TEST_F(FormFixture, AWindowOpenedByAClickSeesNoReleaseOfIt) {
  CommandButton& open = form.add<CommandButton>("cbOpen", {0, 20, 3, 10}, "&Open");
  // Same corner as the form behind it, so the inner button lies exactly under the button that
  // opens the box, and a release at row 4, column 30 would land on it.
  Form box("Box", 2, 5, 10, 30, "Box");
  CommandButton& inner = box.add<CommandButton>("cbInner", {0, 20, 3, 10}, "&Inner");
  int inside = 0;
  inner.onClick = [&] { ++inside; };
  open.onClick = [&] { desktop.pushModal(box); };
  showForm();
  desktop.mouse({MouseEvent::Kind::Press, 4, 30});
  desktop.mouse({MouseEvent::Kind::Release, 4, 30});
  // The box is opened by the release, and pushModal returns at once, so the test can go on sending
  // events.
  ASSERT_EQ(desktop.topModal(), &box);
  desktop.mouse({MouseEvent::Kind::Release, 4, 30});  // a stray second release
  EXPECT_EQ(inside, 0);
  desktop.mouse({MouseEvent::Kind::Press, 4, 30});
  desktop.mouse({MouseEvent::Kind::Release, 4, 30});
  EXPECT_EQ(inside, 1);
  // The box is a local and the desktop outlives it, so it has to leave the modal stack before the
  // test ends.
  desktop.popModal(box);
}

TEST_F(FormFixture, AccessKeyOfACheckBoxFocusesAndToggles) {
  // Added first to take the initial focus, so that the access key has to move it.
  form.add<TextBox>("tb", {0, 0, 3, 12});
  CheckBox& box = form.add<CheckBox>("chLinked", {4, 0, 1, 20}, "&Linked");
  showForm();
  press(desktop, 'L', kAltBit);
  EXPECT_TRUE(box.hasFocus());
  EXPECT_EQ(box.value(), 1);
}

// ---- tab order and focus ----

TEST_F(FormFixture, TabOrderFollowsTabIndexAndSkipsWhatCannotTakeFocus) {
  form.add<Label>("Label1", {0, 0, 1, 10}, " Name:");
  TextBox& a = form.add<TextBox>("tbA", {1, 0, 3, 10});
  Frame& frame = form.add<Frame>("Frame1", {4, 0, 3, 20}, "Group");
  TextBox& inFrame = form.add<TextBox>("tbInFrame", {0, 1, 1, 8, &frame});
  TextBox& b = form.add<TextBox>("tbB", {1, 12, 3, 10});
  TextBox& disabled = form.add<TextBox>("tbDisabled", {1, 24, 3, 10});
  TextBox& hidden = form.add<TextBox>("tbHidden", {1, 36, 3, 10});
  ListBox& list = form.add<ListBox>("lbList", {8, 0, 5, 10});
  disabled.setEnabled(false);
  hidden.setVisible(false);
  // Gives the order list, tbA, tbInFrame, tbB: the controls without an index of their own follow
  // in order of creation, the one in the frame included.
  list.setTabIndex(0);  // first despite being created last
  a.setTabIndex(1);
  std::vector<std::string> got;
  // The disabled and hidden boxes have no handler, but a stop at either would use up a Tab and so
  // change the recorded order. The lambda copies c, since the loop variable is gone when the
  // handler runs.
  for (Control* c : {static_cast<Control*>(&a), static_cast<Control*>(&inFrame),
                     static_cast<Control*>(&b), static_cast<Control*>(&list)})
    c->onGotFocus = [&got, c] { got.push_back(c->name()); };
  showForm();  // focuses the first in tab order
  // Four Tabs visit tbA, tbInFrame and tbB and wrap to the list; Shift+Tab wraps back to tbB.
  for (int i = 0; i < 4; ++i) press(desktop, key::kTab);
  press(desktop, key::kTab, kShiftBit);
  std::vector<std::string> want = {"lbList", "tbA", "tbInFrame", "tbB", "lbList", "tbB"};
  EXPECT_EQ(got, want);

  frame.setEnabled(false);  // a disabled frame takes its children out of the order
  got.clear();
  // Setting the focus from code fires GotFocus too, hence tbA in the list; the Tab then passes
  // over tbInFrame to tbB.
  a.setFocus();
  press(desktop, key::kTab);
  want = {"tbA", "tbB"};
  EXPECT_EQ(got, want);
  // Labels and frames cannot be focused even by code.
  form.setFocus(form.control("Label1"));
  EXPECT_TRUE(b.hasFocus());
}

// find() answers an unknown name with null, while control() and get() throw. get() also throws
// when the name exists but the control is of another kind.
TEST(Form, FindsControlsByNameAndKind) {
  Form form("F", 0, 0, 10, 40);
  form.add<TextBox>("tbShortName", {0, 0, 3, 8});
  EXPECT_EQ(&form.get<TextBox>("tbShortName"), form.find("tbShortName"));
  EXPECT_EQ(form.find("nothing"), nullptr);
  EXPECT_THROW(form.control("nothing"), std::out_of_range);
  EXPECT_THROW(form.get<ListBox>("tbShortName"), std::out_of_range);
}

// The key code names the key and not the character: both cases of a letter share the upper-case
// code, and '!' is the 1 key with shift. Characters below 32 leave ch at 0, so 13 arrives as Enter
// and types nothing.
TEST(Keys, CharKeyGivesOldKeyCodesAndShift) {
  struct Case {
    uint8_t ch;
    int keyCode, shift;
  } cases[] = {{'a', 'A', 0}, {'Z', 'Z', kShiftBit}, {'7', '7', 0},         {' ', key::kSpace, 0},
               {'-', 189, 0}, {'.', 190, 0},         {'!', '1', kShiftBit}, {13, key::kEnter, 0}};
  for (const Case& c : cases) {
    KeyEvent e = charKey(c.ch);
    EXPECT_EQ(e.keyCode, c.keyCode) << int(c.ch);
    EXPECT_EQ(e.shift, c.shift) << int(c.ch);
    EXPECT_EQ(e.ch, c.ch >= 32 ? c.ch : 0) << int(c.ch);
  }
}

}  // namespace
