/*
 * Puts a LineEditor on a form as a control. The editor holds the text, caret and selection; this
 * class passes keys, clicks and pastes to it and fires the change event when the editor reports a
 * change. paint brings the scroll position up to date, and the mouse and cursor code then use that
 * position to convert between columns and text positions.
 */
#include "forms/text_box.h"

#include <algorithm>

#include "forms/bounds.h"
#include "forms/paint_util.h"

namespace forms {

TextBox::TextBox(Form& form, std::string name, Place place)
    : Control(form, std::move(name), place) {
  if (place.height < 3) setBackColor(kWhite);
}

void TextBox::setText(std::string text) {
  if (editor_.setText(std::move(text))) fireChange();
}

std::string TextBox::selText() const {
  return text().substr(static_cast<size_t>(selStart()), static_cast<size_t>(selLength()));
}

int TextBox::textCols() const {
  // The border takes a column on either side. The minimum of 1 keeps the scroll arithmetic in
  // paint and the upper limit in cursor valid for very narrow boxes.
  return std::max(1, width() - (height() >= 3 ? 2 : 0));
}
int TextBox::textRow() const {
  return screenRow() + (height() >= 3 ? 1 : 0);
}
int TextBox::textCol() const {
  return screenCol() + (height() >= 3 ? 1 : 0);
}

void TextBox::paint(Screen& screen, const ColorScheme& colors, bool focused) const {
  const uint8_t bg = backColor(), fg = textColor(colors);
  if (height() >= 3)
    paint::box(screen, screenRow(), screenCol(), 3, width(), fg, bg);
  else
    screen.fill(screenRow(), screenCol(), 1, width(), Cell{' ', fg, bg});
  const int cols = textCols();
  const int caret = editor_.caret();
  if (caret < scroll_) scroll_ = caret;
  // Scrolls just far enough to show the caret in the last column: with 10 columns and the caret at
  // 25, scroll_ becomes 16.
  if (caret >= scroll_ + cols) scroll_ = caret - cols + 1;
  // Pulls the view back after the text has shrunk. The extra 1 leaves a free cell for a caret
  // behind the last character: 25 characters in 10 columns allow a scroll of up to 16.
  scroll_ = clampInt(scroll_, 0, std::max(0, sizeOf(text()) - cols + 1));
  if (caret < scroll_) scroll_ = caret;
  const int selFrom = selStart(), selTo = selStart() + selLength();
  for (int i = 0; i < cols; ++i) {
    const int pos = scroll_ + i;
    if (pos >= sizeOf(text())) break;
    // The selection stays in the editor without the focus but is not highlighted.
    const bool selected = focused && pos >= selFrom && pos < selTo;
    screen.put(textRow(), textCol() + i, static_cast<uint8_t>(text()[static_cast<size_t>(pos)]),
               selected ? colors.get(scheme::kSelectionText) : fg,
               selected ? colors.get(scheme::kSelection) : bg);
  }
}

bool TextBox::handleKey(const KeyEvent& event) {
  bool changed = false;
  // Consumed and changed are separate answers: a key can be used by the editor without altering
  // the text, and then no change event fires.
  const bool consumed = editor_.handleKey(event, changed);
  if (changed) fireChange();
  return consumed;
}

void TextBox::handleMouse(const MouseEvent& event, int row, int col) {
  if (event.kind != MouseEvent::Kind::Press) {
    if (event.kind == MouseEvent::Kind::DoubleClick) fireDblClick();
    return;
  }
  const int offset = height() >= 3 ? 1 : 0;
  // Takes off the border column: with scroll_ 5, a press at column 3 of a bordered box goes to
  // position 7. A press on the border row leaves the caret alone but still counts as a click.
  if (row == offset) editor_.clickAt(scroll_ + col - offset);
  fireClick();
}

bool TextBox::cursor(int& row, int& col) const {
  row = textRow();
  // The caret may have moved since paint last set scroll_, so the column is held inside the text
  // area.
  col = textCol() + clampInt(editor_.caret() - scroll_, 0, textCols() - 1);
  return true;
}

void TextBox::focusChanged(bool gained) {
  if (gained) editor_.selectAll();
}

void TextBox::handlePaste(std::string_view bytes) {
  if (editor_.paste(bytes)) fireChange();
}

}  // namespace forms
