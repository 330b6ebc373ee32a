/*
 * Draws a push button and turns keys, its access letter and mouse releases into one click() call.
 * The default and cancel roles are not stored in the button: the form holds a pointer for each,
 * and the button compares itself with it.
 */
#include "forms/command_button.h"

#include <algorithm>
#include <utility>

#include "forms/access_text.h"
#include "forms/bounds.h"
#include "forms/form.h"
#include "forms/paint_util.h"

namespace forms {

CommandButton::CommandButton(Form& form, std::string name, Place place, std::string caption)
    : CaptionedControl(form, std::move(name), place, std::move(caption)) {}

// Clearing acts only if this button holds the role, so setDefault(false) on one button cannot take
// it from another. setCancel works the same way.
void CommandButton::setDefault(bool isDefault) {
  if (isDefault)
    form().setDefaultButton(this);
  else if (form().defaultButton() == this)
    form().setDefaultButton(nullptr);
}

void CommandButton::setCancel(bool isCancel) {
  if (isCancel)
    form().setCancelButton(this);
  else if (form().cancelButton() == this)
    form().setCancelButton(nullptr);
}

bool CommandButton::isDefault() const {
  return form().defaultButton() == this;
}
bool CommandButton::isCancel() const {
  return form().cancelButton() == this;
}

// Centres the parsed caption between the two edge cells: at width 12 a two-letter text gets an
// offset of 1 + 4. A caption too long to fit starts right after the left edge.
int CommandButton::captionCol() const {
  const int n = sizeOf(parseAccessText(caption()).text);
  return screenCol() + 1 + std::max(0, (width() - 2 - n) / 2);
}

int CommandButton::captionRow() const {
  return screenRow() + (height() >= 3 ? height() / 2 : 0);
}

void CommandButton::paint(Screen& screen, const ColorScheme& colors, bool focused) const {
  const uint8_t bg = backColor(), fg = textColor(colors);
  const int row = screenRow(), col = screenCol();
  // Below three rows there is no room for a border, so one line between end markers is drawn, and
  // focus changes the markers instead of the border.
  if (height() >= 3) {
    paint::box(screen, row, col, height(), width(),
               focused ? colors.get(scheme::kFocusedButton) : fg, bg, focused);
  } else {
    screen.fill(row, col, 1, width(), Cell{' ', fg, bg});
    screen.put(row, col, focused ? cp437::kPointerRight : '<', fg, bg);
    screen.put(row, col + width() - 1, focused ? cp437::kPointerLeft : '>', fg, bg);
  }
  paintCaption(screen, colors, captionRow(), captionCol(), width() - 2, fg, bg);
}

bool CommandButton::cursor(int& row, int& col) const {
  row = captionRow();
  col = captionCol();
  return true;
}

bool CommandButton::handleKey(const KeyEvent& e) {
  if (e.shift & (kCtrlBit | kAltBit)) return false;
  if (e.keyCode == key::kEnter || e.keyCode == key::kSpace) {
    click();
    return true;
  }
  return false;
}

// Claiming Enter makes a focused button click itself instead of the form's default button. Esc is
// not claimed and so goes to the cancel button.
bool CommandButton::wantsKey(const KeyEvent& e) const {
  return e.keyCode == key::kEnter;
}

// Fired by the release, as classic toolkits do, so that the click leaves no release behind
// for whatever the button opens. The desktop hands a release only to the control pressed.
void CommandButton::handleMouse(const MouseEvent& event, int row, int col) {
  if (event.kind == MouseEvent::Kind::Press || event.kind == MouseEvent::Kind::DoubleClick) {
    armed_ = true;
    return;
  }
  if (event.kind != MouseEvent::Kind::Release) return;
  const bool over = row >= 0 && row < height() && col >= 0 && col < width();
  // The flag is cleared on a release anywhere, so dragging off the button cancels the press. It is
  // cleared before click() because the handler runs inline.
  if (std::exchange(armed_, false) && over) click();
}

}  // namespace forms
