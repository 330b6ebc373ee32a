/*
 * Shows a scrolled window of rows over the item list and turns keys and mouse events into
 * selection changes. Arrow and page keys, letter jumps and clicks all end in setListIndex, which
 * selects, scrolls the row into view and then fires the click. The wheel and the marks on the
 * right border move top_ alone, so the selection can lie outside the window. paint settles top_
 * again before it draws.
 */
#include "forms/list_box.h"

#include <algorithm>
#include <cctype>

#include "forms/bounds.h"
#include "forms/paint_util.h"

namespace forms {

ListBox::ListBox(Form& form, std::string name, Place place)
    : Control(form, std::move(name), place) {}

void ListBox::removeItem(int index) {
  if (!items_.erase(index)) return;
  // Keeps top_ on an existing row: with 5 items and top_ 4, removing one leaves 4 items and top_
  // 3. An emptied list gives 0.
  top_ = clampInt(top_, 0, std::max(0, listCount() - 1));
}

void ListBox::clear() {
  items_.clear();
  top_ = 0;
}

void ListBox::setListIndex(int index) {
  if (index < -1 || index >= listCount()) return;
  items_.select(index);
  // Clearing the selection neither scrolls nor fires. Any valid index fires, even the one already
  // selected.
  if (index < 0) return;
  scrollToSelection();
  fireClick();
}

int ListBox::visibleRows() const {
  return std::max(1, height() >= 3 ? height() - 2 : height());
}

// Scrolls no further than needed: with 5 visible rows and top_ 0, selecting 7 sets top_ to 3, so
// rows 3 to 7 show.
void ListBox::scrollToSelection() {
  const int selected = items_.selected();
  if (selected < 0) return;
  if (selected < top_) top_ = selected;
  if (selected >= top_ + visibleRows()) top_ = selected - visibleRows() + 1;
}

int ListBox::focusIndex() const {
  return listIndex() >= 0 ? listIndex() : top_;
}

bool ListBox::bordered() const {
  return height() >= 3 && width() >= 3;
}

void ListBox::paint(Screen& screen, const ColorScheme& colors, bool focused) const {
  const uint8_t bg = backColor(), fg = textColor(colors);
  const bool border = bordered();
  if (border)
    paint::box(screen, screenRow(), screenCol(), height(), width(), fg, bg);
  else
    screen.fill(screenRow(), screenCol(), height(), width(), Cell{' ', fg, bg});
  const int rows = visibleRows();
  top_ = items_.clampFirst(top_, rows);
  const int r0 = screenRow() + (border ? 1 : 0), c0 = screenCol() + (border ? 1 : 0);
  const int cols = width() - (border ? 2 : 0);
  items_.paintRows(screen, colors, r0, c0, rows, cols, top_, listIndex(), fg, bg, focused);
  if (border) items_.paintScrollMarks(screen, r0, screenCol() + width() - 1, rows, top_, fg, bg);
  // The focused row, selected or not, carries a pointer on the left border.
  const int at = focusIndex() - top_;
  if (focused && border && at >= 0 && at < rows)
    screen.put(r0 + at, screenCol(), cp437::kPointerRight, colors.get(scheme::kFocusedButton), bg);
}

bool ListBox::cursor(int& row, int& col) const {
  const int border = bordered() ? 1 : 0;
  // The wheel may have moved the focused row out of the window; the clamp then holds the cursor on
  // the nearest visible row.
  row = screenRow() + border + clampInt(focusIndex() - top_, 0, visibleRows() - 1);
  col = screenCol() + border;
  return true;
}

bool ListBox::handleKey(const KeyEvent& e) {
  if (e.shift & (kCtrlBit | kAltBit)) return false;
  if (typesCharacter(e) && e.ch != ' ') {
    // A letter is taken even when no item starts with it. A blank is no search letter and is left
    // to the caller.
    const int i = items_.nextByLetter(listIndex(), std::toupper(e.ch));
    if (i >= 0) setListIndex(i);
    return true;
  }
  if (e.ch != 0) return false;
  const int last = listCount() - 1;
  int target;
  switch (e.keyCode) {
    case key::kUp:
      // With nothing selected, the first Up or Down selects the first row shown instead of
      // stepping from -1.
      target = listIndex() < 0 ? focusIndex() : listIndex() - 1;
      break;
    case key::kDown:
      target = listIndex() < 0 ? focusIndex() : listIndex() + 1;
      break;
    case key::kPageUp:
      target = std::max(0, listIndex()) - visibleRows();
      break;
    case key::kPageDown:
      target = std::max(0, listIndex()) + visibleRows();
      break;
    case key::kHome:
      target = 0;
      break;
    case key::kEnd:
      target = last;
      break;
    case key::kEnter:
      if (listIndex() >= 0) activate();
      return true;
    default:
      return false;
  }
  // An empty list takes the key but has no row to go to, and the clamp below needs a last index of
  // at least 0.
  if (last < 0) return true;
  target = clampInt(target, 0, last);
  // At either end the clamped target equals the selection, so holding an arrow key there fires no
  // further clicks.
  if (target != listIndex()) setListIndex(target);
  return true;
}

void ListBox::handleMouse(const MouseEvent& event, int row, int col) {
  const bool border = bordered();
  const int rows = visibleRows();
  if (event.kind == MouseEvent::Kind::WheelUp || event.kind == MouseEvent::Kind::WheelDown) {
    top_ += event.kind == MouseEvent::Kind::WheelUp ? -1 : 1;
    top_ = items_.clampFirst(top_, rows);
    return;
  }
  if (border && col == width() - 1 && event.kind == MouseEvent::Kind::Press) {
    // The scroll marks on the right border.
    if (row == 1) top_ = std::max(0, top_ - 1);
    if (row == rows) top_ = items_.clampFirst(top_ + 1, rows);
    return;
  }
  const int r = row - (border ? 1 : 0);
  if (r < 0 || r >= rows) return;
  const int index = top_ + r;
  if (index >= listCount()) return;
  if (event.kind == MouseEvent::Kind::Press) {
    setListIndex(index);
  } else if (event.kind == MouseEvent::Kind::DoubleClick) {
    // When the item is already selected, a double click goes straight to activate without a second
    // click event.
    if (index != listIndex()) setListIndex(index);
    activate();
  }
}

}  // namespace forms
