// The controls of a form. Each is created by its form (Form::addTextBox and friends) at a cell
// position relative to the interior of its container: the form, or a Frame given in Place::in.
//
// Properties follow the old toolkit and setting one from code fires the event the user's action
// would fire, inline, before the setter returns:
//   TextBox::setText / ComboBox::setText  -> onChange (only when the text differs)
//   ListBox::setListIndex                 -> onClick (not when set to -1)
//   ComboBox::setListIndex                -> onClick (the text follows without a Change)
//   CheckBox::setValue                    -> onClick (when the value changes)
//   OptionButton::setValue(true)          -> onClick (when it was not selected); clears the
//                                            other option buttons of the same container
//   DriveListBox::setDrive, DirListBox::setPath -> onChange (always)
// onKeyDown(keyCode, shift) runs before the control's own key handling; setting keyCode to 0
// swallows the key. Enter and Esc go to the form's default and cancel buttons without reaching
// the focused control unless it wants them itself (a focused command button, an open combo
// drop-down, a directory list); in a form without a default button Enter in a list box fires
// onDblClick.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "forms/cell.h"
#include "forms/keys.h"
#include "forms/scheme.h"

namespace forms {

class Form;
class Frame;
class Desktop;

// A control's position: cells relative to the interior of `in` (or of the form when null).
struct Place {
  int top = 0;
  int left = 0;
  int height = 1;
  int width = 1;
  Frame* in = nullptr;
};

class Control {
 public:
  enum class Kind {
    Label,
    Frame,
    TextBox,
    ListBox,
    ComboBox,
    CheckBox,
    OptionButton,
    CommandButton,
    DriveListBox,
    DirListBox,
    FileListBox
  };
  Control(Form& form, Kind kind, std::string name, Place place);
  virtual ~Control() = default;
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  Kind kind() const { return kind_; }
  const std::string& name() const { return name_; }
  Form& form() const { return form_; }
  Frame* container() const { return container_; }

  int top() const { return top_; }
  int left() const { return left_; }
  int height() const { return height_; }
  int width() const { return width_; }
  void move(int top, int left, int height, int width);

  bool enabled() const { return enabled_; }
  virtual void setEnabled(bool enabled) { enabled_ = enabled; }
  bool visible() const { return visible_; }
  virtual void setVisible(bool visible) { visible_ = visible; }
  // Visible, and every container visible.
  bool shown() const;
  // Shown and enabled, and every container enabled.
  bool usable() const;

  uint8_t foreColor() const { return foreColor_; }
  void setForeColor(uint8_t color) { foreColor_ = color & 15; }
  // Unless set, the container's background.
  uint8_t backColor() const;
  void setBackColor(uint8_t color) { backColor_ = color & 15; }

  int tabIndex() const { return tabIndex_; }
  void setTabIndex(int index) { tabIndex_ = index; }
  // Whether this kind of control takes the focus at all (labels and frames do not).
  virtual bool canFocus() const { return true; }
  bool hasFocus() const;
  void setFocus();

  // Screen cell of the control's top-left corner.
  int screenRow() const;
  int screenCol() const;
  bool containsScreen(int row, int col) const;

  // Painting and input, called by the form.
  virtual void paint(Screen& screen, const ColorScheme& colors, bool focused) const = 0;
  virtual bool handleKey(const KeyEvent& event);
  // row/col are relative to the control's top-left cell.
  virtual void handleMouse(const MouseEvent& event, int row, int col);
  // Pasted text (code page 437 bytes); controls without text ignore it.
  virtual void handlePaste(std::string_view /*bytes*/) {}
  // Whether the control handles this Enter/Esc itself rather than the default/cancel button.
  virtual bool wantsKey(const KeyEvent&) const { return false; }
  virtual bool cursor(int& row, int& col) const;
  // The access letter ('A'-'Z') of a captioned control, or 0.
  virtual int accessKey() const { return 0; }
  // Alt+access letter: buttons click, others take the focus.
  virtual void accessKeyPressed();
  // A drop-down open above the other controls (combo boxes).
  virtual bool overlayOpen() const { return false; }
  virtual void paintOverlay(Screen&, const ColorScheme&) const {}
  virtual bool overlayContains(int, int) const { return false; }
  // row/col are screen cells.
  virtual void overlayMouse(const MouseEvent&, int /*row*/, int /*col*/) {}
  virtual void closeOverlay() {}
  // Called by the form when the control gains or loses the focus.
  virtual void focusChanged(bool /*gained*/) {}

  std::function<void()> onClick;
  std::function<void()> onDblClick;
  std::function<void()> onChange;
  std::function<void()> onGotFocus;
  std::function<void(int& keyCode, int shift)> onKeyDown;

  // Runs a handler (if set) as one event: a form unloaded inside it is destroyed afterwards.
  void fire(const std::function<void()>& handler);
  void fireClick() { fire(onClick); }
  void fireDblClick() { fire(onDblClick); }
  void fireChange() { fire(onChange); }

 protected:
  uint8_t textColor(const ColorScheme& colors) const;

 private:
  Form& form_;
  Kind kind_;
  std::string name_;
  Frame* container_ = nullptr;
  int top_, left_, height_, width_;
  bool enabled_ = true;
  bool visible_ = true;
  uint8_t foreColor_ = kBlack;
  std::optional<uint8_t> backColor_;
  int tabIndex_ = 0;
};

class Label : public Control {
 public:
  Label(Form& form, std::string name, Place place, std::string caption);
  const std::string& caption() const { return caption_; }
  void setCaption(std::string caption) { caption_ = std::move(caption); }
  bool canFocus() const override { return false; }
  void paint(Screen&, const ColorScheme&, bool) const override;
  void handleMouse(const MouseEvent& event, int row, int col) override;

 private:
  std::string caption_;
};

// A bordered box with a caption in its top border; its children sit inside the border.
class Frame : public Control {
 public:
  Frame(Form& form, std::string name, Place place, std::string caption);
  const std::string& caption() const { return caption_; }
  void setCaption(std::string caption) { caption_ = std::move(caption); }
  bool canFocus() const override { return false; }
  void paint(Screen&, const ColorScheme&, bool) const override;
  int interiorRow() const { return screenRow() + 1; }
  int interiorCol() const { return screenCol() + 1; }

 private:
  std::string caption_;
};

// One line of editable text: height 3 draws a border around it, height 1 is the text alone.
class LineEditor {
 public:
  const std::string& text() const { return text_; }
  // Returns whether the text changed.
  bool setText(std::string text);
  int selStart() const;
  int selLength() const;
  void setSelStart(int start);
  void setSelLength(int length);
  int caret() const { return caret_; }
  // Editing keys and typed characters; sets changed when the text was modified.
  bool handleKey(const KeyEvent& event, bool& changed);
  void clickAt(int position);
  int maxLength = 0;  // 0 for no limit

 private:
  bool replaceSelection(std::string_view with);
  std::string text_;
  int caret_ = 0;
  int anchor_ = 0;
};

class TextBox : public Control {
 public:
  TextBox(Form& form, std::string name, Place place);
  const std::string& text() const { return editor_.text(); }
  void setText(std::string text);
  int selStart() const { return editor_.selStart(); }
  int selLength() const { return editor_.selLength(); }
  // The old toolkit's rules: SelStart collapses the selection; SelLength extends from SelStart
  // and is clamped to the text. Setting Text puts SelStart at 0.
  void setSelStart(int start) { editor_.setSelStart(start); }
  void setSelLength(int length) { editor_.setSelLength(length); }
  std::string selText() const;
  int maxLength() const { return editor_.maxLength; }
  void setMaxLength(int length) { editor_.maxLength = length; }

  void paint(Screen&, const ColorScheme&, bool focused) const override;
  bool handleKey(const KeyEvent& event) override;
  void handleMouse(const MouseEvent& event, int row, int col) override;
  bool cursor(int& row, int& col) const override;

 private:
  int textCols() const;
  int textRow() const;
  int textCol() const;
  LineEditor editor_;
  mutable int scroll_ = 0;
};

class ListBox : public Control {
 public:
  ListBox(Form& form, std::string name, Place place, Kind kind = Kind::ListBox);
  // Inserts at index (clamped; -1 or past the end appends). Keeps the selected item selected.
  void addItem(std::string text, int index = -1);
  // Out-of-range indices are ignored. Removing the selected item leaves no selection.
  void removeItem(int index);
  void clear();
  int listCount() const { return static_cast<int>(items_.size()); }
  // The item's text, "" when out of range.
  std::string list(int index) const;
  void setList(int index, std::string text);
  int listIndex() const { return listIndex_; }
  // -1 for none; other out-of-range values are ignored. Fires onClick.
  void setListIndex(int index);
  int topIndex() const { return top_; }

  void paint(Screen&, const ColorScheme&, bool focused) const override;
  bool handleKey(const KeyEvent& event) override;
  void handleMouse(const MouseEvent& event, int row, int col) override;

 protected:
  int visibleRows() const;
  void scrollToSelection();
  // Enter/double click on an item; plain lists fire onDblClick.
  virtual void activate() { fireDblClick(); }
  std::vector<std::string> items_;
  int listIndex_ = -1;
  mutable int top_ = 0;
};

// Editable text with a drop-down list (or, when not editable, a drop-down list alone).
class ComboBox : public Control {
 public:
  ComboBox(Form& form, std::string name, Place place, Kind kind = Kind::ComboBox);
  const std::string& text() const { return editor_.text(); }
  // Fires onChange when it differs; ListIndex follows the item with that exact text, or -1.
  void setText(std::string text);
  void addItem(std::string text, int index = -1);
  void removeItem(int index);
  void clear();  // empties the list and the text
  int listCount() const { return static_cast<int>(items_.size()); }
  std::string list(int index) const;
  int listIndex() const { return listIndex_; }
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

  std::vector<std::string> items_;
  int listIndex_ = -1;
  LineEditor editor_;
  bool editable_ = true;
  bool dropped_ = false;
  int highlight_ = -1;
  mutable int scroll_ = 0;
};

// "[X] Caption"; a width of 3 shows the box alone.
class CheckBox : public Control {
 public:
  CheckBox(Form& form, std::string name, Place place, std::string caption);
  int value() const { return value_; }
  void setValue(int value);
  const std::string& caption() const { return caption_; }
  void setCaption(std::string caption) { caption_ = std::move(caption); }
  int accessKey() const override;
  void accessKeyPressed() override;
  void paint(Screen&, const ColorScheme&, bool focused) const override;
  bool handleKey(const KeyEvent& event) override;
  void handleMouse(const MouseEvent& event, int row, int col) override;

 private:
  std::string caption_;
  int value_ = 0;
};

// "(*) Caption"; one selected per container. Arrow keys move to the next option of the group.
class OptionButton : public Control {
 public:
  OptionButton(Form& form, std::string name, Place place, std::string caption);
  bool value() const { return value_; }
  void setValue(bool value);
  const std::string& caption() const { return caption_; }
  void setCaption(std::string caption) { caption_ = std::move(caption); }
  int accessKey() const override;
  void accessKeyPressed() override;
  void paint(Screen&, const ColorScheme&, bool focused) const override;
  bool handleKey(const KeyEvent& event) override;
  void handleMouse(const MouseEvent& event, int row, int col) override;

 private:
  std::string caption_;
  bool value_ = false;
};

// A push button; three rows high it is drawn as a box. Space, Enter (when focused) or a click
// fire onClick; Default and Cancel make it the form's Enter and Esc button.
class CommandButton : public Control {
 public:
  CommandButton(Form& form, std::string name, Place place, std::string caption);
  const std::string& caption() const { return caption_; }
  void setCaption(std::string caption) { caption_ = std::move(caption); }
  void setDefault(bool isDefault);
  void setCancel(bool isCancel);
  bool isDefault() const;
  bool isCancel() const;
  // Presses the button from code: fires onClick.
  void click() { fireClick(); }
  int accessKey() const override;
  void accessKeyPressed() override { click(); }
  void paint(Screen&, const ColorScheme&, bool focused) const override;
  bool handleKey(const KeyEvent& event) override;
  void handleMouse(const MouseEvent& event, int row, int col) override;
  bool wantsKey(const KeyEvent& event) const override;

 private:
  std::string caption_;
};

// The drives of platform::drives() in a one-row drop-down; choosing one fires onChange.
class DriveListBox : public ComboBox {
 public:
  DriveListBox(Form& form, std::string name, Place place);
  const std::string& drive() const { return text(); }
  void setDrive(std::string drive);
  void refresh();

 protected:
  void picked(int index) override;
};

// The path's ancestors from the root (each one more indented), the path itself, then its
// subdirectories one level deeper. Enter or a double click on an entry makes it the Path.
class DirListBox : public ListBox {
 public:
  DirListBox(Form& form, std::string name, Place place);
  const std::string& path() const { return path_; }
  // A drive name (one of platform::drives()) means that drive's current directory. Always
  // refreshes and fires onChange.
  void setPath(std::string path);
  // The full path of entry i, "" when out of range.
  std::string entryPath(int index) const;
  void refresh();
  bool wantsKey(const KeyEvent& event) const override;

 protected:
  void activate() override;

 private:
  std::string path_;
  std::vector<std::string> paths_;
};

// The files of Path matching Pattern, shown in upper case. FileName is the selected entry.
class FileListBox : public ListBox {
 public:
  FileListBox(Form& form, std::string name, Place place, std::string pattern);
  const std::string& path() const { return path_; }
  void setPath(std::string path);  // re-reads the list
  const std::string& pattern() const { return pattern_; }
  void setPattern(std::string pattern);  // re-reads the list
  // The selected entry's shown name, or "".
  std::string fileName() const;
  // The selected entry's name on disk, or "".
  std::string fileNameOnDisk() const;
  // Re-reads the directory; no entry is selected afterwards.
  void refresh();

 private:
  std::string path_;
  std::string pattern_;
  std::vector<std::string> onDisk_;
};

}  // namespace forms
