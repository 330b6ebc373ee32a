/*
 * Implements positioning, painting, keyboard and mouse handling for the toolkit's controls.
 * Places, visibility, usability and background colours resolve through the chain of containers up
 * to the form. Key and mouse handlers change state mostly through the same setters that code
 * calls, so a user's action and a program's assignment fire the same events, inline. Text box and
 * combo box share a line editor, which reports changes by return value or flag and leaves firing
 * to its owner. Painting also settles the scroll offsets that later mouse and cursor calls rely
 * on.
 */
#include "forms/controls.h"

#include <algorithm>
#include <cctype>

#include "forms/desktop.h"
#include "forms/form.h"
#include "forms/menu.h"
#include "forms/paint_util.h"

namespace forms {

namespace {
// The lower bound wins when the range is empty: clampInt(5, 0, -1) gives 0, so callers with
// possibly empty lists still get a non-negative result.
int clampInt(int v, int lo, int hi) {
  return std::max(lo, std::min(v, hi));
}

// Item lists of list and combo boxes: the selection follows its item.
void insertItem(std::vector<std::string>& items, int& selected, std::string text, int index) {
  const int count = static_cast<int>(items.size());
  // An index outside 0..count means append, so -1 adds at the end.
  if (index < 0 || index > count) index = count;
  items.insert(items.begin() + index, std::move(text));
  // With item 2 selected, inserting at 1 makes the selection 3, while inserting at 3 leaves it at
  // 2. No selection (-1) is below every valid index and stays -1.
  if (selected >= index) ++selected;
}

// Returns false and changes nothing for an index out of range. Removing the selected item leaves
// no selection; removing one before it shifts the selection down by one.
bool eraseItem(std::vector<std::string>& items, int& selected, int index) {
  if (index < 0 || index >= static_cast<int>(items.size())) return false;
  items.erase(items.begin() + index);
  if (selected == index)
    selected = -1;
  else if (selected > index)
    --selected;
  return true;
}
int size(const std::string& s) {
  return static_cast<int>(s.size());
}
// Text input is a character from 32 up without Ctrl or Alt; Shift is allowed because it is part of
// ordinary typing.
bool typing(const KeyEvent& e) {
  return e.ch >= 32 && !(e.shift & (kCtrlBit | kAltBit));
}
// The uint8_t parameter keeps the argument of std::toupper non-negative, as it requires; a plain
// char above 127 could arrive negative.
int upperOf(uint8_t ch) {
  return std::toupper(ch);
}
// Returns the upper-cased access character, or 0 when the caption has none. The index counts in
// the parsed text, not in the raw caption.
int captionAccess(const std::string& caption) {
  AccessText parsed = parseAccessText(caption);
  if (parsed.accessIndex < 0) return 0;
  return std::toupper(static_cast<unsigned char>(parsed.text[parsed.accessIndex]));
}
// Next item after `from` (wrapping) whose first non-blank character is `letter`; -1 if none.
int nextByLetter(const std::vector<std::string>& items, int from, int letter) {
  const int n = static_cast<int>(items.size());
  // Counting up to n includes the starting item as the last candidate, so a sole match is found
  // again. With three items and from = 2, the order is 0, 1, 2; from = -1 starts at item 0.
  for (int step = 1; step <= n; ++step) {
    int i = ((from < 0 ? -1 : from) + step) % n;
    const std::string& item = items[static_cast<size_t>(i)];
    size_t p = item.find_first_not_of(' ');
    // `letter` must already be upper case, since only the item's side is converted here. Blank
    // items are skipped.
    if (p != std::string::npos && upperOf(static_cast<uint8_t>(item[p])) == letter) return i;
  }
  return -1;
}
}  // namespace

// ---- Control ----

Control::Control(Form& form, Kind kind, std::string name, Place place)
    : form_(form),
      kind_(kind),
      name_(std::move(name)),
      container_(place.in),
      top_(place.top),
      left_(place.left),
      height_(place.height),
      width_(place.width) {}

// Positions are relative to the container and screen coordinates are worked out on demand, so
// moving a container carries its contents along without touching them.
void Control::move(int top, int left, int height, int width) {
  top_ = top;
  left_ = left;
  height_ = height;
  width_ = width;
}

// A control inside a hidden container counts as hidden although its own flag stays set, so showing
// the container again restores each child's own state.
bool Control::shown() const {
  return visible_ && (!container_ || container_->shown());
}

// Disabling or hiding a container makes everything within it unusable, without changing the
// children's own flags.
bool Control::usable() const {
  return visible_ && enabled_ && (!container_ || container_->usable());
}

// An unset colour is looked up at each call, first in the container and finally in the form, so a
// later change there shows through.
uint8_t Control::backColor() const {
  if (backColor_) return *backColor_;
  return container_ ? container_->backColor() : form_.backColor();
}

bool Control::hasFocus() const {
  return form_.focused() == this;
}
void Control::setFocus() {
  form_.setFocus(*this);
}

// Recurses through nested containers by way of their interior origin; only a control without a
// container starts from the form's interior.
int Control::screenRow() const {
  return (container_ ? container_->interiorRow() : form_.interiorRow()) + top_;
}
int Control::screenCol() const {
  return (container_ ? container_->interiorCol() : form_.interiorCol()) + left_;
}
// The right and bottom edges are exclusive: a control at column 10 with width 5 covers columns 10
// to 14.
bool Control::containsScreen(int row, int col) const {
  const int r = screenRow(), c = screenCol();
  return row >= r && row < r + height_ && col >= c && col < c + width_;
}

// False means the key was not consumed. Controls with keyboard behaviour override this.
bool Control::handleKey(const KeyEvent&) {
  return false;
}
void Control::handleMouse(const MouseEvent&, int, int) {}
bool Control::cursor(int&, int&) const {
  return false;
}
void Control::accessKeyPressed() {
  setFocus();
}

// Runs the handler inline, so it may change this control before the caller goes on. Setters here
// therefore finish their own state first and fire last.
void Control::fire(const std::function<void()>& handler) {
  if (!handler) return;
  EventScope scope(form_.desktop());
  auto copy = handler;  // the handler may replace itself
  copy();
}

// Tests usable() rather than the control's own flag, so controls in a disabled frame are drawn as
// disabled too.
uint8_t Control::textColor(const ColorScheme& colors) const {
  return usable() ? foreColor_ : colors.get(scheme::kDisabledText);
}

// ---- Label, Frame ----

Label::Label(Form& form, std::string name, Place place, std::string caption)
    : Control(form, Kind::Label, std::move(name), place), caption_(std::move(caption)) {}

void Label::paint(Screen& screen, const ColorScheme& colors, bool) const {
  const uint8_t bg = backColor(), fg = textColor(colors);
  screen.fill(screenRow(), screenCol(), height(), width(), Cell{' ', fg, bg});
  paint::clipped(screen, screenRow(), screenCol(), width(), caption_, fg, bg);
}

void Label::handleMouse(const MouseEvent& event, int, int) {
  if (event.kind == MouseEvent::Kind::Press) fireClick();
  if (event.kind == MouseEvent::Kind::DoubleClick) fireDblClick();
}

Frame::Frame(Form& form, std::string name, Place place, std::string caption)
    : Control(form, Kind::Frame, std::move(name), place), caption_(std::move(caption)) {}

void Frame::paint(Screen& screen, const ColorScheme& colors, bool) const {
  const uint8_t bg = backColor(), fg = textColor(colors);
  paint::box(screen, screenRow(), screenCol(), height(), width(), fg, bg);
  // Drawn after the box so that the caption overlays the top border. Starting one column in and
  // using width - 2 keeps both corners intact.
  paint::clipped(screen, screenRow(), screenCol() + 1, width() - 2, caption_, fg, bg);
}

// ---- LineEditor ----

bool LineEditor::setText(std::string text) {
  // Compared as views: GCC 12 warns falsely on std::string's operator!= here.
  const bool changed = std::string_view(text) != std::string_view(text_);
  text_ = std::move(text);
  // The caret goes to the start and the selection is dropped even when the new text equals the old
  // one. maxLength is not applied here; it limits only replaceSelection.
  caret_ = anchor_ = 0;
  return changed;
}

// Caret and anchor are the two ends of the selection and may lie in either order, because
// Shift+Left moves the caret before the anchor.
int LineEditor::selStart() const {
  return std::min(caret_, anchor_);
}
int LineEditor::selLength() const {
  return std::abs(caret_ - anchor_);
}

// Also drops the selection, so code that wants a range must set the start first and the length
// afterwards.
void LineEditor::setSelStart(int start) {
  caret_ = anchor_ = clampInt(start, 0, size(text_));
}

void LineEditor::setSelLength(int length) {
  const int start = selStart();
  anchor_ = start;
  // The caret ends up at the right end. In a text of 5 characters with start 3, a length of 10 is
  // cut to 2 and the caret lands at 5.
  caret_ = start + clampInt(length, 0, size(text_) - start);
}

void LineEditor::clickAt(int position) {
  caret_ = anchor_ = clampInt(position, 0, size(text_));
}

// Puts the given text in place of the selection, or at the caret when nothing is selected. Returns
// false only when there was nothing to remove and nothing left to insert.
bool LineEditor::replaceSelection(std::string_view with) {
  const int start = selStart(), length = selLength();
  std::string insert(with);
  if (maxLength > 0) {
    // The selected characters count as free room: with maxLength 5, a text of 4 and 2 of them
    // selected, room is 5 - (4 - 2) = 3, so "wxyz" goes in as "wxy". A maxLength of 0 sets no
    // limit.
    const int room = maxLength - (size(text_) - length);
    // Room is negative when setText stored more than maxLength. The insertion then becomes empty,
    // but a selection is still deleted.
    if (room < size(insert)) insert.resize(static_cast<size_t>(std::max(0, room)));
  }
  if (length == 0 && insert.empty()) return false;
  text_.replace(static_cast<size_t>(start), static_cast<size_t>(length), insert);
  caret_ = anchor_ = start + size(insert);
  return true;
}

// The return value says whether the key was consumed, `changed` whether the text was edited. The
// two differ: typing into a full field consumes the key without a change.
bool LineEditor::handleKey(const KeyEvent& e, bool& changed) {
  changed = false;
  if (typing(e)) {
    changed = replaceSelection(std::string(1, static_cast<char>(e.ch)));
    return true;
  }
  if (e.ch != 0 || (e.shift & (kCtrlBit | kAltBit))) return false;
  const bool extend = e.shift & kShiftBit;
  const int len = size(text_);
  // Without Shift the anchor follows the caret and the selection collapses; with Shift the anchor
  // stays and the selection grows or shrinks.
  auto moveTo = [&](int pos) {
    caret_ = clampInt(pos, 0, len);
    if (!extend) anchor_ = caret_;
  };
  switch (e.keyCode) {
    case key::kLeft:
      // Plain Left with a selection only collapses it to its left end. Right does the same to the
      // right end, without a further step.
      if (!extend && caret_ != anchor_)
        moveTo(selStart());
      else
        moveTo(caret_ - 1);
      return true;
    case key::kRight:
      if (!extend && caret_ != anchor_)
        moveTo(selStart() + selLength());
      else
        moveTo(caret_ + 1);
      return true;
    case key::kHome:
      moveTo(0);
      return true;
    case key::kEnd:
      moveTo(len);
      return true;
    case key::kBackspace:
      if (caret_ != anchor_) {
        changed = replaceSelection("");
      } else if (caret_ > 0) {
        text_.erase(static_cast<size_t>(caret_ - 1), 1);
        caret_ = anchor_ = caret_ - 1;
        changed = true;
      }
      return true;
    case key::kDelete:
      if (caret_ != anchor_) {
        changed = replaceSelection("");
      } else if (caret_ < len) {
        // The character after the caret goes, so caret and anchor already have the right position.
        text_.erase(static_cast<size_t>(caret_), 1);
        changed = true;
      }
      return true;
    default:
      return false;
  }
}

// ---- TextBox ----

TextBox::TextBox(Form& form, std::string name, Place place)
    : Control(form, Kind::TextBox, std::move(name), place) {
  if (place.height < 3) setBackColor(kWhite);
}

// Fires Change only when the text differs, so a handler that assigns the same text again does not
// trigger itself.
void TextBox::setText(std::string text) {
  if (editor_.setText(std::move(text))) fireChange();
}

std::string TextBox::selText() const {
  return text().substr(static_cast<size_t>(selStart()), static_cast<size_t>(selLength()));
}

// From three rows up the field has a border that takes one column on each side. At least one
// column is reported so that the scroll arithmetic in paint holds for very narrow boxes.
int TextBox::textCols() const {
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
  // Scrolls just far enough to bring the caret into view. This happens in paint, so after an edit
  // the offset is current only once the field has been painted.
  if (caret < scroll_) scroll_ = caret;
  if (caret >= scroll_ + cols) scroll_ = caret - cols + 1;
  // The extra column leaves room for the caret behind the last character: 10 characters in 5
  // columns scroll to at most 6, which shows caret position 10 in the last column. The bound also
  // pulls the view back after the text has shrunk.
  scroll_ = clampInt(scroll_, 0, std::max(0, size(text()) - cols + 1));
  if (caret < scroll_) scroll_ = caret;
  const int selFrom = selStart(), selTo = selStart() + selLength();
  for (int i = 0; i < cols; ++i) {
    const int pos = scroll_ + i;
    if (pos >= size(text())) break;
    const bool selected = focused && pos >= selFrom && pos < selTo;
    screen.put(textRow(), textCol() + i, static_cast<uint8_t>(text()[static_cast<size_t>(pos)]),
               selected ? colors.get(scheme::kSelectionText) : fg,
               selected ? colors.get(scheme::kSelection) : bg);
  }
}

bool TextBox::handleKey(const KeyEvent& event) {
  bool changed = false;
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
  // Only a press on the text row moves the caret. With a border and scroll 4, column 3 gives
  // position 4 + 3 - 1 = 6; clickAt clamps presses on the border or beyond the text.
  if (row == offset) editor_.clickAt(scroll_ + col - offset);
  fireClick();
}

bool TextBox::cursor(int& row, int& col) const {
  row = textRow();
  // Clamped to the field because the caret may have moved since paint last adjusted the scroll
  // offset.
  col = textCol() + clampInt(editor_.caret() - scroll_, 0, textCols() - 1);
  return true;
}

// ---- ListBox ----

ListBox::ListBox(Form& form, std::string name, Place place, Kind kind)
    : Control(form, kind, std::move(name), place) {}

// The same item stays selected when others are inserted before it, and no event is fired although
// its index changes.
void ListBox::addItem(std::string text, int index) {
  insertItem(items_, listIndex_, std::move(text), index);
}

void ListBox::removeItem(int index) {
  if (!eraseItem(items_, listIndex_, index)) return;
  // Keeps the top row on an existing item, or at 0 for an empty list. paint applies the tighter
  // limit that fills the last page.
  top_ = clampInt(top_, 0, std::max(0, listCount() - 1));
}

void ListBox::clear() {
  items_.clear();
  listIndex_ = -1;
  top_ = 0;
}

std::string ListBox::list(int index) const {
  if (index < 0 || index >= listCount()) return "";
  return items_[static_cast<size_t>(index)];
}

void ListBox::setList(int index, std::string text) {
  if (index >= 0 && index < listCount()) items_[static_cast<size_t>(index)] = std::move(text);
}

// An index out of range is ignored and -1 deselects silently. A valid index fires Click even if it
// was already selected, so callers that want an event only on a change must compare first.
void ListBox::setListIndex(int index) {
  if (index < -1 || index >= listCount()) return;
  listIndex_ = index;
  if (index < 0) return;
  scrollToSelection();
  fireClick();
}

int ListBox::visibleRows() const {
  return std::max(1, height() >= 3 ? height() - 2 : height());
}

void ListBox::scrollToSelection() {
  if (listIndex_ < 0) return;
  if (listIndex_ < top_) top_ = listIndex_;
  // With 5 visible rows and top 0, selecting item 7 sets top to 3, so items 3 to 7 show and the
  // selection is on the last row.
  if (listIndex_ >= top_ + visibleRows()) top_ = listIndex_ - visibleRows() + 1;
}

void ListBox::paint(Screen& screen, const ColorScheme& colors, bool focused) const {
  const uint8_t bg = backColor(), fg = textColor(colors);
  const bool border = height() >= 3 && width() >= 3;
  if (border)
    paint::box(screen, screenRow(), screenCol(), height(), width(), fg, bg);
  else
    screen.fill(screenRow(), screenCol(), height(), width(), Cell{' ', fg, bg});
  const int rows = visibleRows();
  // Limits scrolling so that the last page is full: 12 items in 5 rows allow a top of at most 7.
  // Needed here because items or height may have changed since the last paint.
  top_ = clampInt(top_, 0, std::max(0, listCount() - rows));
  const int r0 = screenRow() + (border ? 1 : 0), c0 = screenCol() + (border ? 1 : 0);
  const int cols = width() - (border ? 2 : 0);
  for (int i = 0; i < rows && top_ + i < listCount(); ++i) {
    const int index = top_ + i;
    const bool selected = index == listIndex_;
    const uint8_t ifg = selected ? colors.get(scheme::kSelectionText) : fg;
    const uint8_t ibg = selected ? colors.get(scheme::kSelection) : bg;
    if (selected) screen.fill(r0 + i, c0, 1, cols, Cell{' ', ifg, ibg});
    paint::clipped(screen, r0 + i, c0, cols, items_[static_cast<size_t>(index)], ifg, ibg);
    if (selected && focused) screen.put(r0 + i, c0 + cols - 1, ' ', ifg, ibg);
  }
  if (border) {
    const int right = screenCol() + width() - 1;
    if (top_ > 0) screen.put(r0, right, cp437::kArrowUp, fg, bg);
    if (top_ + rows < listCount()) screen.put(r0 + rows - 1, right, cp437::kArrowDown, fg, bg);
  }
}

bool ListBox::handleKey(const KeyEvent& e) {
  if (e.shift & (kCtrlBit | kAltBit)) return false;
  // Typing jumps to the next item with that initial, starting after the selection, so repeating a
  // letter cycles through the matches. The key is consumed even without a match; space is left to
  // the caller.
  if (typing(e) && e.ch != ' ') {
    int i = nextByLetter(items_, listIndex_, upperOf(e.ch));
    if (i >= 0) setListIndex(i);
    return true;
  }
  if (e.ch != 0) return false;
  const int last = listCount() - 1;
  int target;
  switch (e.keyCode) {
    case key::kUp:
      target = listIndex_ < 0 ? 0 : listIndex_ - 1;
      break;
    case key::kDown:
      target = listIndex_ + 1;
      break;
    case key::kPageUp:
      // No selection counts as item 0 for paging. Overshooting targets are clamped below, so
      // PageUp near the top goes to the first item.
      target = std::max(0, listIndex_) - visibleRows();
      break;
    case key::kPageDown:
      target = std::max(0, listIndex_) + visibleRows();
      break;
    case key::kHome:
      target = 0;
      break;
    case key::kEnd:
      target = last;
      break;
    case key::kEnter:
      // Enter is consumed even without a selection, but only a selected item is activated.
      if (listIndex_ >= 0) activate();
      return true;
    default:
      return false;
  }
  if (last < 0) return true;
  target = clampInt(target, 0, last);
  // At either end of the list the clamped target equals the selection, and this test keeps a held
  // arrow key from firing Click again and again.
  if (target != listIndex_) setListIndex(target);
  return true;
}

void ListBox::handleMouse(const MouseEvent& event, int row, int col) {
  const bool border = height() >= 3 && width() >= 3;
  const int rows = visibleRows();
  // The wheel moves only the view; the selection stays and may scroll out of sight.
  if (event.kind == MouseEvent::Kind::WheelUp || event.kind == MouseEvent::Kind::WheelDown) {
    top_ += event.kind == MouseEvent::Kind::WheelUp ? -1 : 1;
    top_ = clampInt(top_, 0, std::max(0, listCount() - rows));
    return;
  }
  if (border && col == width() - 1 && event.kind == MouseEvent::Kind::Press) {
    // The scroll marks on the right border.
    if (row == 1) top_ = std::max(0, top_ - 1);
    // Inside a border the items occupy rows 1 to `rows`, so these two tests match the rows where
    // paint puts the arrows.
    if (row == rows) top_ = clampInt(top_ + 1, 0, std::max(0, listCount() - rows));
    return;
  }
  const int r = row - (border ? 1 : 0);
  if (r < 0 || r >= rows) return;
  const int index = top_ + r;
  if (index >= listCount()) return;
  if (event.kind == MouseEvent::Kind::Press) {
    setListIndex(index);
  } else if (event.kind == MouseEvent::Kind::DoubleClick) {
    // Selects first if needed, so that activate() works on the item under the pointer, but avoids
    // a second Click when the preceding press already chose it.
    if (index != listIndex_) setListIndex(index);
    activate();
  }
}

// ---- ComboBox ----

ComboBox::ComboBox(Form& form, std::string name, Place place, Kind kind)
    : Control(form, kind, std::move(name), place) {
  setBackColor(kWhite);
}

// The selection follows the text: the first item that equals it exactly becomes selected,
// otherwise none. Only Change is fired, not Click.
void ComboBox::setText(std::string text) {
  const bool changed = editor_.setText(std::move(text));
  auto it = std::find(items_.begin(), items_.end(), editor_.text());
  listIndex_ = it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
  if (changed) fireChange();
}

void ComboBox::addItem(std::string text, int index) {
  insertItem(items_, listIndex_, std::move(text), index);
}

void ComboBox::removeItem(int index) {
  if (!eraseItem(items_, listIndex_, index)) return;
  // An empty list cannot stay open, because the highlight must name an existing item while the
  // list is down.
  if (items_.empty()) dropped_ = false;
  highlight_ = clampInt(highlight_, 0, std::max(0, listCount() - 1));
}

// Empties the text as well as the items, without firing Change or Click.
void ComboBox::clear() {
  items_.clear();
  listIndex_ = -1;
  dropped_ = false;
  editor_.setText("");
}

std::string ComboBox::list(int index) const {
  if (index < 0 || index >= listCount()) return "";
  return items_[static_cast<size_t>(index)];
}

// Copies the item into the text and selects all of it; -1 empties the text. Click fires only for a
// real item, and callers that need a Change must fire it themselves.
void ComboBox::setListIndex(int index) {
  if (index < -1 || index >= listCount()) return;
  listIndex_ = index;
  editor_.setText(index >= 0 ? items_[static_cast<size_t>(index)] : "");
  editor_.setSelLength(size(editor_.text()));
  if (index >= 0) fireClick();
}

void ComboBox::open() {
  // Refusing an empty list guarantees that the highlight set below is a valid index for Enter and
  // painting.
  if (items_.empty() || !usable()) return;
  dropped_ = true;
  highlight_ = listIndex_ >= 0 ? listIndex_ : 0;
}

void ComboBox::closeOverlay() {
  dropped_ = false;
}

void ComboBox::setEnabled(bool enabled) {
  Control::setEnabled(enabled);
  if (!enabled) dropped_ = false;
}

void ComboBox::focusChanged(bool gained) {
  if (!gained) dropped_ = false;
}

// Closes the list before setListIndex fires Click, so the handler already finds it closed.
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
  // The two extra rows are the box's border. With 3 items the box takes 5 rows: for a combo at row
  // 10 it covers rows 11 to 15, or 10 - 3 - 2 = 5 to 9 when placed above.
  return below + dropRows() + 2 > kScreenRows ? screenRow() - dropRows() - 2 : below;
}

// While the list is open, Enter and Esc pick or dismiss here instead of going to the form's
// default and cancel buttons.
bool ComboBox::wantsKey(const KeyEvent& e) const {
  return dropped_ && (e.keyCode == key::kEnter || e.keyCode == key::kEscape);
}

bool ComboBox::handleKey(const KeyEvent& e) {
  const bool alt = e.shift & kAltBit;
  // F4 without Alt, and Alt with Up or Down, open the list and close it again. Closing this way
  // leaves the selection as it was.
  const bool toggle = (e.keyCode == key::kF4 && e.ch == 0 && !alt) ||
                      (alt && e.ch == 0 && (e.keyCode == key::kDown || e.keyCode == key::kUp));
  if (dropped_) {
    if (toggle) {
      dropped_ = false;
      return true;
    }
    if (typing(e)) {
      // In the open list, letters and movement keys change only the highlight. The selection and
      // text follow when Enter or a click picks an item.
      int i = nextByLetter(items_, highlight_, upperOf(e.ch));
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
      case key::kTab:
        dropped_ = false;
        // Tab closes the list but is reported as not consumed, so the caller can still act on it.
        return false;
      default:
        // An open list swallows the remaining keys, which keeps them from reaching the line editor
        // or the form.
        return true;
    }
  }
  if (toggle) {
    open();
    return true;
  }
  // With the list closed, plain Up and Down step through the items directly. No selection leads to
  // item 0 with either key.
  if (e.ch == 0 && !(e.shift & (kCtrlBit | kAltBit)) &&
      (e.keyCode == key::kUp || e.keyCode == key::kDown)) {
    if (items_.empty()) return true;
    int target = listIndex_ < 0 ? 0 : listIndex_ + (e.keyCode == key::kUp ? -1 : 1);
    target = clampInt(target, 0, listCount() - 1);
    if (target != listIndex_) {
      // setListIndex fires Click but no Change, so the old text is kept for comparison and Change
      // follows if the text differs.
      const std::string before = text();
      setListIndex(target);
      if (text() != before) fireChange();
    }
    return true;
  }
  if (!editable_) {
    if (typing(e)) {
      int i = nextByLetter(items_, listIndex_, upperOf(e.ch));
      // Without an editable text, a letter selects the next match at once. The current item is
      // skipped so that a sole match does not fire Click again.
      if (i >= 0 && i != listIndex_) picked(i);
      return true;
    }
    return false;
  }
  bool changed = false;
  const bool consumed = editor_.handleKey(e, changed);
  if (changed) {
    // An edit can make the text equal to an item or stop it from being one, so the selection is
    // worked out again before Change fires and the handler sees both in step.
    auto it = std::find(items_.begin(), items_.end(), editor_.text());
    listIndex_ = it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
    fireChange();
  }
  return consumed;
}

void ComboBox::handleMouse(const MouseEvent& event, int, int col) {
  if (event.kind != MouseEvent::Kind::Press) return;
  // The last column holds the arrow. In an editable combo only that column toggles the list,
  // otherwise the whole control does.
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
  // A combo without editable text shows its focus by highlighting the whole field, since it has no
  // caret or partial selection to show.
  const bool wholeSelected = focused && !editable_;
  const uint8_t tfg = wholeSelected ? colors.get(scheme::kSelectionText) : fg;
  const uint8_t tbg = wholeSelected ? colors.get(scheme::kSelection) : bg;
  screen.fill(row, col, 1, cols, Cell{' ', tfg, tbg});
  const int caret = editor_.caret();
  if (caret < scroll_) scroll_ = caret;
  if (caret >= scroll_ + cols) scroll_ = caret - cols + 1;
  if (!editable_) scroll_ = 0;
  const int selFrom = selStart(), selTo = selStart() + selLength();
  for (int i = 0; i < cols && scroll_ + i < size(text()); ++i) {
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
  if (highlight_ < scroll_) scroll_ = highlight_;
  if (highlight_ >= scroll_ + rows) scroll_ = highlight_ - rows + 1;
  // Keeps scroll_ + rows within the item count, so every row drawn below has an item. With 12
  // items and 8 rows the offset is at most 4.
  scroll_ = clampInt(scroll_, 0, std::max(0, listCount() - rows));
  for (int i = 0; i < rows; ++i) {
    const int index = scroll_ + i;
    const bool hi = index == highlight_;
    const uint8_t ifg = hi ? colors.get(scheme::kSelectionText) : fg;
    const uint8_t ibg = hi ? colors.get(scheme::kSelection) : bg;
    screen.fill(row + 1 + i, screenCol() + 1, 1, width() - 2, Cell{' ', ifg, ibg});
    paint::clipped(screen, row + 1 + i, screenCol() + 1, width() - 2,
                   items_[static_cast<size_t>(index)], ifg, ibg);
  }
  if (scroll_ > 0) screen.put(row + 1, screenCol() + width() - 1, cp437::kArrowUp, fg, bg);
  if (scroll_ + rows < listCount())
    screen.put(row + rows, screenCol() + width() - 1, cp437::kArrowDown, fg, bg);
}

// Takes screen coordinates and includes the border, so a press on the border still belongs to the
// list; overlayMouse then ignores it.
bool ComboBox::overlayContains(int row, int col) const {
  return dropped_ && row >= dropTop() && row < dropTop() + dropRows() + 2 && col >= screenCol() &&
         col < screenCol() + width();
}

void ComboBox::overlayMouse(const MouseEvent& event, int row, int) {
  if (event.kind == MouseEvent::Kind::WheelUp) {
    // The wheel moves the highlight rather than the view, and paintOverlay scrolls after it.
    highlight_ = std::max(0, highlight_ - 1);
    return;
  }
  if (event.kind == MouseEvent::Kind::WheelDown) {
    highlight_ = std::min(listCount() - 1, highlight_ + 1);
    return;
  }
  if (event.kind != MouseEvent::Kind::Press && event.kind != MouseEvent::Kind::DoubleClick) return;
  const int rel = row - dropTop();
  // Row 0 of the box is its top border, hence the - 1. With the box at row 11 and scroll 2, a
  // press on row 13 gives rel 2 and picks item 3.
  const int index = scroll_ + rel - 1;
  if (rel >= 1 && rel <= dropRows() && index < listCount()) picked(index);
}

bool ComboBox::cursor(int& row, int& col) const {
  // No caret is shown while the list is open, as typing then moves the highlight instead of
  // editing.
  if (!editable_ || dropped_) return false;
  row = screenRow();
  col = screenCol() + clampInt(editor_.caret() - scroll_, 0, std::max(0, width() - 2));
  return true;
}

// ---- CheckBox, OptionButton ----

CheckBox::CheckBox(Form& form, std::string name, Place place, std::string caption)
    : Control(form, Kind::CheckBox, std::move(name), place), caption_(std::move(caption)) {}

void CheckBox::setValue(int value) {
  // Assigning the same value fires nothing, so a Click handler may set it again without endless
  // recursion.
  if (value == value_) return;
  value_ = value;
  fireClick();
}

int CheckBox::accessKey() const {
  return captionAccess(caption_);
}

// Focus moves before the value changes, so the Click handler runs with this box already asked to
// take the focus.
void CheckBox::accessKeyPressed() {
  setFocus();
  setValue(value_ ? 0 : 1);
}

void CheckBox::paint(Screen& screen, const ColorScheme& colors, bool) const {
  const uint8_t bg = backColor(), fg = textColor(colors);
  const int row = screenRow(), col = screenCol();
  screen.fill(row, col, 1, width(), Cell{' ', fg, bg});
  screen.text(row, col, value_ ? "[X]" : "[ ]", fg, bg);
  // The mark takes three columns and a blank the fourth, so the caption needs a width of at least
  // 5.
  if (width() > 4)
    paint::accessText(screen, row, col + 4, width() - 4, caption_, fg, bg,
                      colors.get(scheme::kAccessKey), usable());
}

bool CheckBox::handleKey(const KeyEvent& e) {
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
    : Control(form, Kind::OptionButton, std::move(name), place), caption_(std::move(caption)) {}

// Setting false only clears this button: no event fires and no other button is chosen, so a group
// may end up with none selected.
void OptionButton::setValue(bool value) {
  if (!value) {
    value_ = false;
    return;
  }
  if (value_) return;
  for (const auto& control : form().controls()) {
    auto* other = dynamic_cast<OptionButton*>(control.get());
    // A group is made of the option buttons with the same container; a null container groups those
    // placed directly on the form. The others are cleared by field, which fires nothing, and
    // before Click, so the handler sees only this one selected.
    if (other && other != this && other->container() == container()) other->value_ = false;
  }
  value_ = true;
  fireClick();
}

int OptionButton::accessKey() const {
  return captionAccess(caption_);
}

void OptionButton::accessKeyPressed() {
  setFocus();
  setValue(true);
}

void OptionButton::paint(Screen& screen, const ColorScheme& colors, bool) const {
  const uint8_t bg = backColor(), fg = textColor(colors);
  const int row = screenRow(), col = screenCol();
  screen.fill(row, col, 1, width(), Cell{' ', fg, bg});
  screen.text(row, col, "( )", fg, bg);
  if (value_) screen.put(row, col + 1, cp437::kBullet, fg, bg);
  if (width() > 4)
    paint::accessText(screen, row, col + 4, width() - 4, caption_, fg, bg,
                      colors.get(scheme::kAccessKey), usable());
}

bool OptionButton::handleKey(const KeyEvent& e) {
  if (e.shift & (kCtrlBit | kAltBit)) return false;
  if (e.keyCode == key::kSpace) {
    setValue(true);
    return true;
  }
  if (e.ch != 0) return false;
  int step = 0;
  if (e.keyCode == key::kUp || e.keyCode == key::kLeft) step = -1;
  if (e.keyCode == key::kDown || e.keyCode == key::kRight) step = 1;
  if (step == 0) return false;
  std::vector<OptionButton*> group;
  for (const auto& control : form().controls()) {
    auto* option = dynamic_cast<OptionButton*>(control.get());
    // This button is included even if unusable, so the search below finds it and the group is not
    // empty. Other unusable buttons are skipped by the arrow keys.
    if (option && option->container() == container() && (option == this || option->usable()))
      group.push_back(option);
  }
  const int n = static_cast<int>(group.size());
  const int at = static_cast<int>(std::find(group.begin(), group.end(), this) - group.begin());
  // Adding n keeps the left operand non-negative when stepping back: from 0 in a group of 3, (0 -
  // 1 + 3) % 3 = 2, the last button.
  OptionButton* next = group[static_cast<size_t>((at + step + n) % n)];
  next->setFocus();
  next->setValue(true);
  return true;
}

void OptionButton::handleMouse(const MouseEvent& event, int, int) {
  if (event.kind == MouseEvent::Kind::Press) setValue(true);
  if (event.kind == MouseEvent::Kind::DoubleClick) fireDblClick();
}

// ---- CommandButton ----

CommandButton::CommandButton(Form& form, std::string name, Place place, std::string caption)
    : Control(form, Kind::CommandButton, std::move(name), place), caption_(std::move(caption)) {}

// The form holds the pointer to its default button, so setting another one replaces the former.
// Clearing acts only if this button is the current default, otherwise it would remove another
// button's role.
void CommandButton::setDefault(bool isDefault) {
  if (isDefault)
    form().setDefaultButton(this);
  else if (form().defaultButton() == this)
    form().setDefaultButton(nullptr);
}

// Works like setDefault, with the form's separate pointer for the cancel button.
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
int CommandButton::accessKey() const {
  return captionAccess(caption_);
}

void CommandButton::paint(Screen& screen, const ColorScheme& colors, bool focused) const {
  const uint8_t bg = backColor(), fg = textColor(colors);
  const int row = screenRow(), col = screenCol();
  const AccessText parsed = parseAccessText(caption_);
  // Measured on the parsed text, since the access marker takes no column and would shift the
  // centring.
  const int n = size(parsed.text);
  if (height() >= 3) {
    paint::box(screen, row, col, height(), width(),
               focused ? colors.get(scheme::kFocusedButton) : fg, bg, focused);
    const int inner = width() - 2;
    // Centres the caption between the borders: 10 inner columns and 4 characters give an offset of
    // 3. A caption that is too long starts at the left edge and is limited to `inner`.
    const int start = col + 1 + std::max(0, (inner - n) / 2);
    paint::accessText(screen, row + height() / 2, start, inner, caption_, fg, bg,
                      colors.get(scheme::kAccessKey), usable());
  } else {
    screen.fill(row, col, 1, width(), Cell{' ', fg, bg});
    // Without room for a border, the end characters show the focus: pointer glyphs when focused,
    // angle brackets otherwise.
    screen.put(row, col, focused ? 0x10 : '<', fg, bg);
    screen.put(row, col + width() - 1, focused ? 0x11 : '>', fg, bg);
    const int inner = width() - 2;
    const int start = col + 1 + std::max(0, (inner - n) / 2);
    paint::accessText(screen, row, start, inner, caption_, fg, bg, colors.get(scheme::kAccessKey),
                      usable());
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

// Claims Enter so that a focused button is clicked itself instead of the form's default button.
bool CommandButton::wantsKey(const KeyEvent& e) const {
  return e.keyCode == key::kEnter;
}

void CommandButton::handleMouse(const MouseEvent& event, int, int) {
  // The click happens on the press; there is no wait for the release.
  if (event.kind == MouseEvent::Kind::Press) click();
}

}  // namespace forms
