// A list of text items with one selected. setListIndex fires onClick (not when set to -1);
// Enter or a double click on an item fires onDblClick; a letter selects the next item starting
// with it. Focused, the list marks its focused row with a pointer on the left border and shows
// its selection in the selection colours; unfocused, the selection is shown in grey.
#pragma once

#include <string>

#include "forms/control.h"
#include "forms/item_list.h"

namespace forms {

class ListBox : public Control {
 public:
  ListBox(Form& form, std::string name, Place place);
  // Inserts at index (clamped; -1 or past the end appends). Keeps the selected item selected.
  void addItem(std::string text, int index = -1) { items_.insert(std::move(text), index); }
  // Out-of-range indices are ignored. Removing the selected item leaves no selection.
  void removeItem(int index);
  void clear();
  int listCount() const { return items_.count(); }
  // The item's text, "" when out of range.
  std::string list(int index) const { return items_.at(index); }
  void setList(int index, std::string text) { items_.set(index, std::move(text)); }
  int listIndex() const { return items_.selected(); }
  // -1 for none; other out-of-range values are ignored. Fires onClick.
  void setListIndex(int index);
  int topIndex() const { return top_; }

  void paint(Screen&, const ColorScheme&, bool focused) const override;
  bool handleKey(const KeyEvent& event) override;
  void handleMouse(const MouseEvent& event, int row, int col) override;
  bool cursor(int& row, int& col) const override;
  // The row the keyboard is on: the selected item, or with none the first one shown.
  int focusIndex() const;

 protected:
  int visibleRows() const;
  bool bordered() const;
  void scrollToSelection();
  // Enter/double click on an item; plain lists fire onDblClick.
  virtual void activate() { fireDblClick(); }
  ItemList items_;
  mutable int top_ = 0;
};

}  // namespace forms
