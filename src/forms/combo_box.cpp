/*
 * Keeps an edited text, a list selection and a drop-down in step. Code that changes the text looks
 * up the matching list item before it fires Change, while code that selects an item copies its
 * text into the editor and fires Click. Keys go to the drop-down while it is open, otherwise to
 * the toggle keys, the arrows and then the letter search or the editor. Painting settles the two
 * scroll offsets, which the cursor and mouse code read afterwards.
 */
#include "forms/combo_box.h"

#include <algorithm>
#include <cctype>

#include "forms/bounds.h"
#include "forms/paint_util.h"

namespace forms {

ComboBox::ComboBox(Form& form, std::string name, Place place)
    : Control(form, std::move(name), place) {
  setBackColor(kWhite);
}

// The list selection is updated before Change fires, so a handler already sees the index that
// belongs to the new text. It is looked up even when the text is unchanged.
void ComboBox::setText(std::string text) {
  const bool changed = editor_.setText(std::move(text));
  items_.selectText(editor_.text());
  if (changed) fireChange();
}

// The highlight is pulled back into the shortened list: with five items and highlight 4, one
// removal leaves 3. An emptied list closes the drop-down and leaves the highlight at 0.
void ComboBox::removeItem(int index) {
  if (!items_.erase(index)) return;
  if (items_.empty()) dropped_ = false;
  highlight_ = clampInt(highlight_, 0, std::max(0, listCount() - 1));
}

// Sets the editor directly rather than through setText, so no Change fires.
void ComboBox::clear() {
  items_.clear();
  dropped_ = false;
  editor_.setText("");
}

// -1 is accepted and fires no Click; other indexes outside the list are ignored. Click comes last,
// when selection and text already agree.
void ComboBox::setListIndex(int index) {
  if (index < -1 || index >= listCount()) return;
  items_.select(index);
  editor_.setText(items_.at(index));
  editor_.setSelLength(sizeOf(editor_.text()));
  if (index >= 0) fireClick();
}

// Refusing an empty list lets the open-list key code rely on at least one item, which is why
// removeItem and clear close the drop-down. The highlight starts at the selected item, or at the
// first when none is selected.
void ComboBox::open() {
  if (items_.empty() || !usable()) return;
  dropped_ = true;
  highlight_ = std::max(0, listIndex());
}

void ComboBox::closeOverlay() {
  dropped_ = false;
}

void ComboBox::setEnabled(bool enabled) {
  Control::setEnabled(enabled);
  if (!enabled) dropped_ = false;
}

void ComboBox::focusChanged(bool gained) {
  if (gained)
    editor_.selectAll();
  else
    dropped_ = false;
}

// Closes first, because setListIndex runs the Click handler inline and the handler should find the
// list closed.
void ComboBox::picked(int index) {
  dropped_ = false;
  setListIndex(index);
}

int ComboBox::dropRows() const {
  return std::min(listCount(), 8);
}

int ComboBox::dropTop() const {
  // Below the text, or above it when there is no room below.
  const int below = screenRow() + 1;
  // The 2 counts the border rows. With the text on row 20 and five items, 21 + 5 + 2 exceeds 25,
  // so the box starts at 13 and ends on row 19, just above the text. From row 17 it still fits
  // below, on rows 18 to 24.
  return below + dropRows() + 2 > kScreenRows ? screenRow() - dropRows() - 2 : below;
}

// Claims Enter and Esc only while the list is open; otherwise they stay with the form's default
// and cancel buttons.
bool ComboBox::wantsKey(const KeyEvent& e) const {
  return dropped_ && (e.keyCode == key::kEnter || e.keyCode == key::kEscape);
}

bool ComboBox::handleKey(const KeyEvent& e) {
  const bool alt = e.shift & kAltBit;
  const bool toggle = (e.keyCode == key::kF4 && e.ch == 0 && !alt) ||
                      (alt && e.ch == 0 && (e.keyCode == key::kDown || e.keyCode == key::kUp));
  // Navigation here moves only the highlight; selection, text and events wait for Enter. Unhandled
  // keys are swallowed so the text is not edited under the open list.
  if (dropped_) {
    if (toggle) {
      dropped_ = false;
      return true;
    }
    if (typesCharacter(e)) {
      const int i = items_.nextByLetter(highlight_, std::toupper(e.ch));
      if (i >= 0) highlight_ = i;
      return true;
    }
    switch (e.keyCode) {
      case key::kUp:
        highlight_ = std::max(0, highlight_ - 1);
        return true;
      case key::kDown:
        highlight_ = std::min(listCount() - 1, highlight_ + 1);
        return true;
      case key::kPageUp:
        highlight_ = std::max(0, highlight_ - dropRows());
        return true;
      case key::kPageDown:
        highlight_ = std::min(listCount() - 1, highlight_ + dropRows());
        return true;
      case key::kHome:
        highlight_ = 0;
        return true;
      case key::kEnd:
        highlight_ = listCount() - 1;
        return true;
      case key::kEnter:
        picked(highlight_);
        return true;
      case key::kEscape:
        dropped_ = false;
        return true;
      // Closes the list but reports the key as unhandled, leaving Tab to the caller.
      case key::kTab:
        dropped_ = false;
        return false;
      default:
        return true;
    }
  }
  if (toggle) {
    open();
    return true;
  }
  if (e.ch == 0 && !(e.shift & (kCtrlBit | kAltBit)) &&
      (e.keyCode == key::kUp || e.keyCode == key::kDown)) {
    if (items_.empty()) return true;
    // With nothing selected, both arrows go to item 0. At either end the clamp gives back the
    // current index, so no event fires: index 2 of three items plus Down is 3, clamped to 2.
    int target = listIndex() < 0 ? 0 : listIndex() + (e.keyCode == key::kUp ? -1 : 1);
    target = clampInt(target, 0, listCount() - 1);
    if (target != listIndex()) {
      // setListIndex fires Click but changes the text silently, so Change is added here, after
      // Click, and only if the text differs. Moving between two items with equal text gives Click
      // alone. The copy is needed because text() returns a reference to the live string.
      const std::string before = text();
      setListIndex(target);
      if (text() != before) fireChange();
    }
    return true;
  }
  // Without editing, a letter picks the next matching item at once through picked, so Click fires
  // but not Change. Letters are consumed even when nothing matches.
  if (!editable_) {
    if (typesCharacter(e)) {
      const int i = items_.nextByLetter(listIndex(), std::toupper(e.ch));
      if (i >= 0 && i != listIndex()) picked(i);
      return true;
    }
    return false;
  }
  bool changed = false;
  const bool consumed = editor_.handleKey(e, changed);
  if (changed) edited();
  return consumed;
}

void ComboBox::edited() {
  items_.selectText(editor_.text());
  fireChange();
}

void ComboBox::handlePaste(std::string_view bytes) {
  if (!editable_) return;
  dropped_ = false;
  if (editor_.paste(bytes)) edited();
}

void ComboBox::handleMouse(const MouseEvent& event, int, int col) {
  if (event.kind != MouseEvent::Kind::Press) return;
  // The last column holds the arrow: at width 12, column 11 toggles the list and columns 0 to 10
  // place the caret. When not editable, the whole field toggles.
  if (!editable_ || col >= width() - 1) {
    if (dropped_)
      dropped_ = false;
    else
      open();
    return;
  }
  editor_.clickAt(scroll_ + col);
}

void ComboBox::paint(Screen& screen, const ColorScheme& colors, bool focused) const {
  const uint8_t bg = backColor(), fg = textColor(colors);
  const int row = screenRow(), col = screenCol();
  const int cols = std::max(1, width() - 1);
  const bool wholeSelected = focused && !editable_;
  const uint8_t tfg = wholeSelected ? colors.get(scheme::kSelectionText) : fg;
  const uint8_t tbg = wholeSelected ? colors.get(scheme::kSelection) : bg;
  screen.fill(row, col, 1, cols, Cell{' ', tfg, tbg});
  // Scrolls just enough to show the caret: with 10 cells, caret 14 and scroll 0, the new scroll is
  // 5 and the caret stands in the last cell. clickAt and cursor use this same offset.
  const int caret = editor_.caret();
  if (caret < scroll_) scroll_ = caret;
  if (caret >= scroll_ + cols) scroll_ = caret - cols + 1;
  if (!editable_) scroll_ = 0;
  const int selFrom = selStart(), selTo = selStart() + selLength();
  for (int i = 0; i < cols && scroll_ + i < sizeOf(text()); ++i) {
    const int pos = scroll_ + i;
    const bool selected = focused && editable_ && pos >= selFrom && pos < selTo;
    screen.put(row, col + i, static_cast<uint8_t>(text()[static_cast<size_t>(pos)]),
               selected ? colors.get(scheme::kSelectionText) : tfg,
               selected ? colors.get(scheme::kSelection) : tbg);
  }
  screen.put(row, col + width() - 1, cp437::kArrowDown, kLightGrey, kBlack);
}

void ComboBox::paintOverlay(Screen& screen, const ColorScheme& colors) const {
  if (!dropped_) return;
  const int rows = dropRows();
  const int row = dropTop();
  const uint8_t bg = kWhite, fg = kBlack;
  paint::box(screen, row, screenCol(), rows + 2, width(), fg, bg);
  // Brings the highlight into view, then lets the list limit the offset. With 8 rows, highlight 10
  // and offset 0, the offset becomes 3 and items 3 to 10 show.
  if (highlight_ < dropScroll_) dropScroll_ = highlight_;
  if (highlight_ >= dropScroll_ + rows) dropScroll_ = highlight_ - rows + 1;
  dropScroll_ = items_.clampFirst(dropScroll_, rows);
  items_.paintRows(screen, colors, row + 1, screenCol() + 1, rows, width() - 2, dropScroll_,
                   highlight_, fg, bg);
  items_.paintScrollMarks(screen, row + 1, screenCol() + width() - 1, rows, dropScroll_, fg, bg);
}

bool ComboBox::overlayContains(int row, int col) const {
  return dropped_ && row >= dropTop() && row < dropTop() + dropRows() + 2 && col >= screenCol() &&
         col < screenCol() + width();
}

void ComboBox::overlayMouse(const MouseEvent& event, int row, int) {
  if (event.kind == MouseEvent::Kind::WheelUp) {
    highlight_ = std::max(0, highlight_ - 1);
    return;
  }
  if (event.kind == MouseEvent::Kind::WheelDown) {
    highlight_ = std::min(listCount() - 1, highlight_ + 1);
    return;
  }
  if (event.kind != MouseEvent::Kind::Press && event.kind != MouseEvent::Kind::DoubleClick) return;
  // Row 0 of the box is its top border, hence the -1: with the box at 13, a press on row 15 and
  // offset 3, rel is 2 and the index 4. Presses on either border row pick nothing.
  const int rel = row - dropTop();
  const int index = dropScroll_ + rel - 1;
  if (rel >= 1 && rel <= dropRows() && index < listCount()) picked(index);
}

bool ComboBox::cursor(int& row, int& col) const {
  if (dropped_) {
    // On the highlighted row of the drop-down (its scroll is settled when it is painted).
    row = dropTop() + 1 + clampInt(highlight_ - dropScroll_, 0, dropRows() - 1);
    col = screenCol() + 1;
    return true;
  }
  row = screenRow();
  const int at = editable_ ? editor_.caret() - scroll_ : 0;
  // The upper limit of width - 2 keeps the cursor off the arrow column.
  col = screenCol() + clampInt(at, 0, std::max(0, width() - 2));
  return true;
}

}  // namespace forms
