// The base of every control: its place in the form, state, events and painting hooks; and the
// two controls that only show a caption, labels and frames.
//
// Properties follow the old toolkit and setting one from code fires the event the user's action
// would fire, inline, before the setter returns (each control's header lists its own).
// onKeyDown(keyCode, shift) runs before the control's own key handling; setting keyCode to 0
// swallows the key. Enter and Esc go to the form's default and cancel buttons without reaching
// the focused control unless it wants them itself (a focused command button, an open combo
// drop-down, a directory list).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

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
  Control(Form& form, std::string name, Place place);
  virtual ~Control() = default;
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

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

  // Focus order within the form; unused by controls that take no focus.
  int tabIndex() const { return tabIndex_; }
  void setTabIndex(int index) { tabIndex_ = index; }
  // Whether this kind of control takes the focus at all (labels and frames do not).
  virtual bool canFocus() const { return true; }
  // Whether other controls sit inside it (frames): the form paints it first, under them, and
  // gives it only the clicks none of them takes.
  virtual bool holdsControls() const { return false; }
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
  // Where the hardware cursor stands while the control has the focus (screen cells): in the
  // text of a box, on the focused row of a list, inside the brackets of a check box, on the
  // marker of an option button, on the caption of a button. Labels and frames have none.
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
  // Called by the form when the control gains or loses the focus, before onGotFocus. Boxes
  // select their whole text on entry; a click that gave the focus then places the caret.
  virtual void focusChanged(bool /*gained*/) {}

  // A line of key help the desktop shows at the bottom of the screen while the control has the
  // focus; empty for the form's.
  const std::string& hint() const { return hint_; }
  void setHint(std::string hint) { hint_ = std::move(hint); }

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
  std::string name_;
  Frame* container_ = nullptr;
  int top_, left_, height_, width_;
  bool enabled_ = true;
  bool visible_ = true;
  uint8_t foreColor_ = kBlack;
  std::optional<uint8_t> backColor_;
  int tabIndex_ = 0;
  std::string hint_;
};

// A control showing a caption; an "&" in it marks the access letter where the control shows one.
class CaptionedControl : public Control {
 public:
  CaptionedControl(Form& form, std::string name, Place place, std::string caption);
  const std::string& caption() const { return caption_; }
  void setCaption(std::string caption) { caption_ = std::move(caption); }

 protected:
  // For controls whose Alt+letter acts: the caption's access letter, or 0.
  int captionAccessKey() const;
  // The caption from col, at most width cells, its access letter highlighted while usable.
  void paintCaption(Screen& screen, const ColorScheme& colors, int row, int col, int width,
                    uint8_t fg, uint8_t bg) const;

 private:
  std::string caption_;
};

// A caption alone; it takes no focus (and so has no place in the tab order).
class Label : public CaptionedControl {
 public:
  Label(Form& form, std::string name, Place place, std::string caption = "");
  // The caption is a file name: UTF-8 as stored on disk, ending in a cut mark when it is
  // longer than the label (other captions are code page 437 text, cut silently).
  void setShowsFileName(bool showsFileName) { showsFileName_ = showsFileName; }
  bool canFocus() const override { return false; }
  void setTabIndex(int) = delete;
  void paint(Screen&, const ColorScheme&, bool) const override;
  void handleMouse(const MouseEvent& event, int row, int col) override;

 private:
  bool showsFileName_ = false;
};

// A bordered box with a caption in its top border; its children sit inside the border.
class Frame : public CaptionedControl {
 public:
  Frame(Form& form, std::string name, Place place, std::string caption = "");
  bool canFocus() const override { return false; }
  bool holdsControls() const override { return true; }
  void setTabIndex(int) = delete;
  void paint(Screen&, const ColorScheme&, bool) const override;
  int interiorRow() const { return screenRow() + 1; }
  int interiorCol() const { return screenCol() + 1; }
};

}  // namespace forms
