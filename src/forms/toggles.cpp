/*
 * Implements the two kinds of toggle, which share their drawing colour and cursor position. Keys,
 * mouse presses and access letters all go through setValue, which stores the new state before
 * firing the click, so a handler reads the value already changed. Option buttons have no group
 * object: the group is found by walking the form's controls for option buttons with the same
 * container.
 */
#include "forms/toggles.h"

#include <algorithm>
#include <vector>

#include "forms/form.h"

namespace forms {

namespace {

// The box of a check box or option button: the focused one stands out in the focused-button
// colour, as the border of a focused button does.
uint8_t markColor(const ColorScheme& colors, bool focused, uint8_t fg) {
  return focused ? colors.get(scheme::kFocusedButton) : fg;
}

// Inside the brackets of a check box, on the marker of an option button.
bool markCursor(const Control& control, int& row, int& col) {
  row = control.screenRow();
  col = control.screenCol() + 1;
  return true;
}

}  // namespace

CheckBox::CheckBox(Form& form, std::string name, Place place, std::string caption)
    : CaptionedControl(form, std::move(name), place, std::move(caption)) {}

void CheckBox::setValue(int value) {
  if (value == value_) return;
  value_ = value;
  fireClick();
}

void CheckBox::accessKeyPressed() {
  setFocus();
  // Any non-zero value counts as checked, so toggling a value of 2 gives 0, and the next toggle
  // gives 1.
  setValue(value_ ? 0 : 1);
}

bool CheckBox::cursor(int& row, int& col) const {
  return markCursor(*this, row, col);
}

void CheckBox::paint(Screen& screen, const ColorScheme& colors, bool focused) const {
  const uint8_t bg = backColor(), fg = textColor(colors);
  const int row = screenRow(), col = screenCol();
  screen.fill(row, col, 1, width(), Cell{' ', fg, bg});
  screen.text(row, col, value_ ? "[X]" : "[ ]", markColor(colors, focused, fg), bg);
  // The box takes three columns and a blank the fourth. A width of 5 leaves one cell for the
  // caption.
  if (width() > 4) paintCaption(screen, colors, row, col + 4, width() - 4, fg, bg);
}

bool CheckBox::handleKey(const KeyEvent& e) {
  // Shift+Space still toggles; with Ctrl or Alt held the key is left unconsumed.
  if (e.keyCode == key::kSpace && !(e.shift & (kCtrlBit | kAltBit))) {
    setValue(value_ ? 0 : 1);
    return true;
  }
  return false;
}

void CheckBox::handleMouse(const MouseEvent& event, int, int) {
  if (event.kind == MouseEvent::Kind::Press) setValue(value_ ? 0 : 1);
}

OptionButton::OptionButton(Form& form, std::string name, Place place, std::string caption)
    : CaptionedControl(form, std::move(name), place, std::move(caption)) {}

// Clearing an option fires no event and selects no other, so code can leave a group with nothing
// selected.
void OptionButton::setValue(bool value) {
  if (!value) {
    value_ = false;
    return;
  }
  if (value_) return;
  for (const auto& control : form().controls()) {
    auto* other = dynamic_cast<OptionButton*>(control.get());
    // Writes the field directly, so the buttons that lose the selection fire nothing. This is done
    // before fireClick, so the handler finds this button as the one selected in its container.
    if (other && other != this && other->container() == container()) other->value_ = false;
  }
  value_ = true;
  fireClick();
}

void OptionButton::accessKeyPressed() {
  setFocus();
  setValue(true);
}

bool OptionButton::cursor(int& row, int& col) const {
  return markCursor(*this, row, col);
}

void OptionButton::paint(Screen& screen, const ColorScheme& colors, bool focused) const {
  const uint8_t bg = backColor(), fg = textColor(colors);
  const int row = screenRow(), col = screenCol();
  const uint8_t mark = markColor(colors, focused, fg);
  screen.fill(row, col, 1, width(), Cell{' ', fg, bg});
  screen.text(row, col, "( )", mark, bg);
  // The bullet goes over the blank that the brackets were just drawn with, so it must come second.
  if (value_) screen.put(row, col + 1, cp437::kBullet, mark, bg);
  if (width() > 4) paintCaption(screen, colors, row, col + 4, width() - 4, fg, bg);
}

bool OptionButton::handleKey(const KeyEvent& e) {
  if (e.shift & (kCtrlBit | kAltBit)) return false;
  if (e.keyCode == key::kSpace) {
    setValue(true);
    return true;
  }
  // An event that carries a character is not treated as an arrow, whatever its key code.
  if (e.ch != 0) return false;
  int step = 0;
  if (e.keyCode == key::kUp || e.keyCode == key::kLeft) step = -1;
  if (e.keyCode == key::kDown || e.keyCode == key::kRight) step = 1;
  if (step == 0) return false;
  std::vector<OptionButton*> group;
  for (const auto& control : form().controls()) {
    auto* option = dynamic_cast<OptionButton*>(control.get());
    // This button is included even when it is not usable, so the search below finds it and the
    // group is not empty. Other options that are not usable are stepped over.
    if (option && option->container() == container() && (option == this || option->usable()))
      group.push_back(option);
  }
  const int n = static_cast<int>(group.size());
  const int at = static_cast<int>(std::find(group.begin(), group.end(), this) - group.begin());
  // Adding n before the remainder keeps the index from going negative: in a group of 3, stepping
  // back from 0 gives (0 - 1 + 3) % 3 = 2. The order is that of the form's control list, not of
  // screen positions. A lone option steps to itself and becomes selected.
  OptionButton* next = group[static_cast<size_t>((at + step + n) % n)];
  next->setFocus();
  next->setValue(true);
  return true;
}

void OptionButton::handleMouse(const MouseEvent& event, int, int) {
  // Selects on the press; a double click fires its own event and leaves the value as it is.
  if (event.kind == MouseEvent::Kind::Press) setValue(true);
  if (event.kind == MouseEvent::Kind::DoubleClick) fireDblClick();
}

}  // namespace forms
