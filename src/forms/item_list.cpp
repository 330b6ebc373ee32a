/*
 * Keeps the item texts of a list together with one selected index, and paints a window of rows
 * from them. Changes to the items adjust the index so that it stays with its item or becomes -1.
 * Scrolling is not stored here: callers pass the first row, which clampFirst() limits, to
 * paintRows() and paintScrollMarks().
 */
#include "forms/item_list.h"

#include <algorithm>
#include <cctype>

#include "forms/bounds.h"
#include "forms/paint_util.h"

namespace forms {

std::string ItemList::at(int index) const {
  return contains(index) ? items_[static_cast<size_t>(index)] : std::string();
}

void ItemList::set(int index, std::string text) {
  if (contains(index)) items_[static_cast<size_t>(index)] = std::move(text);
}

void ItemList::insert(std::string text, int index) {
  if (index < 0 || index > count()) index = count();
  items_.insert(items_.begin() + index, std::move(text));
  // An item inserted at the selected index pushes the selected one down: inserting at 2 moves
  // selection 2 to 3. No selection stays -1, as index is at least 0 here.
  if (selected_ >= index) ++selected_;
}

bool ItemList::erase(int index) {
  if (!contains(index)) return false;
  items_.erase(items_.begin() + index);
  if (selected_ == index)
    selected_ = -1;
  else if (selected_ > index)
    --selected_;
  return true;
}

void ItemList::assign(std::vector<std::string> items) {
  items_ = std::move(items);
  selected_ = -1;
}

int ItemList::find(std::string_view text) const {
  auto it = std::find(items_.begin(), items_.end(), text);
  return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}

int ItemList::nextByLetter(int from, int letter) const {
  const int n = count();
  for (int step = 1; step <= n; ++step) {
    // Any negative start counts as -1, so step 1 gives item 0. The last step comes back to `from`
    // itself, so a sole match is found again. An empty list skips the loop and its % 0.
    const int i = ((from < 0 ? -1 : from) + step) % n;
    const std::string& item = items_[static_cast<size_t>(i)];
    const size_t p = item.find_first_not_of(' ');
    // The cast matters because toupper() is undefined for negative char values, which bytes above
    // 127 can be.
    if (p != std::string::npos && std::toupper(static_cast<unsigned char>(item[p])) == letter)
      return i;
  }
  return -1;
}

int ItemList::clampFirst(int first, int rows) const {
  // With 10 items and 4 rows the limit is 6; with fewer items than rows it is 0.
  return clampInt(first, 0, std::max(0, count() - rows));
}

void ItemList::paintRows(Screen& screen, const ColorScheme& colors, int row, int col, int rows,
                         int cols, int first, int highlight, uint8_t fg, uint8_t bg,
                         bool active) const {
  const uint8_t hiFg = active ? colors.get(scheme::kSelectionText) : kInactiveSelectionText;
  const uint8_t hiBg = active ? colors.get(scheme::kSelection) : kInactiveSelection;
  // Rows past the last item are left untouched, so the caller must have painted the background.
  // `first` must not be negative.
  for (int i = 0; i < rows && first + i < count(); ++i) {
    const int index = first + i;
    const bool hi = index == highlight;
    const uint8_t ifg = hi ? hiFg : fg;
    const uint8_t ibg = hi ? hiBg : bg;
    screen.fill(row + i, col, 1, cols, Cell{' ', ifg, ibg});
    (fileNames_ ? paint::fileName : paint::clipped)(screen, row + i, col, cols,
                                                    items_[static_cast<size_t>(index)], ifg, ibg);
  }
}

void ItemList::paintScrollMarks(Screen& screen, int row, int col, int rows, int first, uint8_t fg,
                                uint8_t bg) const {
  if (first > 0) screen.put(row, col, cp437::kArrowUp, fg, bg);
  // With 10 items and 4 rows, first = 6 shows the last item and gives no down mark. In a single
  // row the down mark replaces the up mark.
  if (first + rows < count()) screen.put(row + rows - 1, col, cp437::kArrowDown, fg, bg);
}

}  // namespace forms
