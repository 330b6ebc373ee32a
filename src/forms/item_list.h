// The items of a list or combo box with the selected one, and the painting of their rows.
// The selection follows its item when items are inserted or removed before it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "forms/cell.h"
#include "forms/scheme.h"

namespace forms {

// The selection of a list without the focus: grey, outside the numbered scheme, so that only
// the focused list shows the selection colours.
constexpr uint8_t kInactiveSelection = kDarkGrey, kInactiveSelectionText = kWhite;

class ItemList {
 public:
  int count() const { return static_cast<int>(items_.size()); }
  bool empty() const { return items_.empty(); }
  bool contains(int index) const { return index >= 0 && index < count(); }
  // The item's text, "" when out of range.
  std::string at(int index) const;
  // Out-of-range indices are ignored.
  void set(int index, std::string text);
  // Inserts at index (-1 or past the end appends).
  void insert(std::string text, int index = -1);
  // Returns false for an out-of-range index. Removing the selected item leaves no selection.
  bool erase(int index);
  // Replaces every item; no item is selected afterwards.
  void assign(std::vector<std::string> items);
  void clear() { assign({}); }

  int selected() const { return selected_; }
  // -1 for none; not checked against the items.
  void select(int index) { selected_ = index; }
  // The index of the item with exactly this text, or -1.
  int find(std::string_view text) const;
  // Selects the item with exactly this text, or none.
  void selectText(std::string_view text) { selected_ = find(text); }
  // The next item after `from` (wrapping; -1 starts at the first) whose first non-blank
  // character is `letter` in upper case; -1 if none.
  int nextByLetter(int from, int letter) const;

  // Items that are file names (UTF-8, as stored on disk) are painted as their characters,
  // ending in a cut mark when too long; other items are code page 437 text.
  void setFileNames(bool fileNames) { fileNames_ = fileNames; }

  // The first row to show of `rows`: `first` limited so that no rows stay empty below the last
  // item.
  int clampFirst(int first, int rows) const;
  // Rows items from `first` at row/col, each cols wide; the `highlight` item in the selection
  // colours (in the inactive selection colours unless `active`), the others in fg/bg.
  void paintRows(Screen& screen, const ColorScheme& colors, int row, int col, int rows, int cols,
                 int first, int highlight, uint8_t fg, uint8_t bg, bool active = true) const;
  // The up and down marks in column col of the first and last row when items lie beyond them.
  void paintScrollMarks(Screen& screen, int row, int col, int rows, int first, uint8_t fg,
                        uint8_t bg) const;

 private:
  std::vector<std::string> items_;
  int selected_ = -1;
  bool fileNames_ = false;
};

}  // namespace forms
