// Editable text with a drop-down list (or, when not editable, a drop-down list alone).
// setText fires onChange when the text differs (the list index follows the item with that exact
// text, or -1); setListIndex fires onClick and the text follows without a Change.
#pragma once

#include <string>
#include <string_view>

#include "forms/control.h"
#include "forms/item_list.h"
#include "forms/line_editor.h"

namespace forms {

class ComboBox : public Control {
 public:
  ComboBox(Form& form, std::string name, Place place);
  const std::string& text() const { return editor_.text(); }
  // Fires onChange when it differs; ListIndex follows the item with that exact text, or -1.
  void setText(std::string text);
  void addItem(std::string text, int index = -1) { items_.insert(std::move(text), index); }
  void removeItem(int index);
  void clear();  // empties the list and the text
  int listCount() const { return items_.count(); }
  std::string list(int index) const { return items_.at(index); }
  int listIndex() const { return items_.selected(); }
  void setListIndex(int index);
  bool editable() const { return editable_; }
  void setEditable(bool editable) { editable_ = editable; }
  int selStart() const { return editor_.selStart(); }
  int selLength() const { return editor_.selLength(); }
  void setSelStart(int start) { editor_.setSelStart(start); }
  void setSelLength(int length) { editor_.setSelLength(length); }

  bool dropped() const { return dropped_; }
  void open();
  void closeOverlay() override;

  void setEnabled(bool enabled) override;
  void paint(Screen&, const ColorScheme&, bool focused) const override;
  bool handleKey(const KeyEvent& event) override;
  void handleMouse(const MouseEvent& event, int row, int col) override;
  bool wantsKey(const KeyEvent& event) const override;
  bool cursor(int& row, int& col) const override;
  // Editable: the pasted line goes in as typed text would. A drop-down alone ignores it.
  void handlePaste(std::string_view bytes) override;
  bool overlayOpen() const override { return dropped_; }
  void paintOverlay(Screen&, const ColorScheme&) const override;
  bool overlayContains(int row, int col) const override;
  void overlayMouse(const MouseEvent& event, int row, int col) override;
  void focusChanged(bool gained) override;

 protected:
  // The user picked an item from the list (drive lists turn it into a drive change).
  virtual void picked(int index);
  int dropRows() const;
  int dropTop() const;

  // The user changed the text by editing: the list follows it, then onChange.
  void edited();

  ItemList items_;
  LineEditor editor_;
  bool editable_ = true;
  bool dropped_ = false;
  int highlight_ = -1;
  mutable int scroll_ = 0;      // first character of the text shown
  mutable int dropScroll_ = 0;  // first item of the drop-down shown
};

}  // namespace forms
