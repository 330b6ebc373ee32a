#include "forms/command_button.h"

#include <algorithm>

#include "forms/access_text.h"
#include "forms/bounds.h"
#include "forms/form.h"
#include "forms/paint_util.h"

namespace forms {

CommandButton::CommandButton(Form& form, std::string name, Place place, std::string caption)
    : CaptionedControl(form, Kind::CommandButton, std::move(name), place, std::move(caption)) {}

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

void CommandButton::paint(Screen& screen, const ColorScheme& colors, bool focused) const {
  const uint8_t bg = backColor(), fg = textColor(colors);
  const int row = screenRow(), col = screenCol();
  const int n = sizeOf(parseAccessText(caption()).text);
  if (height() >= 3) {
    paint::box(screen, row, col, height(), width(),
               focused ? colors.get(scheme::kFocusedButton) : fg, bg, focused);
    const int inner = width() - 2;
    const int start = col + 1 + std::max(0, (inner - n) / 2);
    paintCaption(screen, colors, row + height() / 2, start, inner, fg, bg);
  } else {
    screen.fill(row, col, 1, width(), Cell{' ', fg, bg});
    screen.put(row, col, focused ? cp437::kPointerRight : '<', fg, bg);
    screen.put(row, col + width() - 1, focused ? cp437::kPointerLeft : '>', fg, bg);
    const int inner = width() - 2;
    const int start = col + 1 + std::max(0, (inner - n) / 2);
    paintCaption(screen, colors, row, start, inner, fg, bg);
  }
}

bool CommandButton::handleKey(const KeyEvent& e) {
  if (e.shift & (kCtrlBit | kAltBit)) return false;
  if (e.keyCode == key::kEnter || e.keyCode == key::kSpace) {
    click();
    return true;
  }
  return false;
}

bool CommandButton::wantsKey(const KeyEvent& e) const {
  return e.keyCode == key::kEnter;
}

void CommandButton::handleMouse(const MouseEvent& event, int, int) {
  if (event.kind == MouseEvent::Kind::Press) click();
}

}  // namespace forms
