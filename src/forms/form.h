// Forms: a window with a caption, a screen position and size including its one-cell border, an
// optional menu bar on its first interior row, and the controls it owns.
//
// Writing a window: derive from Form, build the design state in the constructor (add<Kind> takes
// the cells of the layout table; a control's row 0 is the row below the menu bar when there is
// one), bind handlers as lambdas on the controls' on* members, and put the Load event in
// onLoad(). Keep such a window in a FormSlot so that it is created and loaded on first use and
// starts again from its design state after Unload.
//
// Focus moves in tab order: by TabIndex, then creation order (each control gets the next index
// when created); labels, frames and hidden or disabled controls take no focus.
#pragma once

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "forms/control.h"
#include "forms/menu.h"

namespace forms {

class Desktop;
class FormSlotBase;

class Form {
 public:
  Form(std::string name, int top, int left, int height, int width, std::string caption = "");
  virtual ~Form();
  Form(const Form&) = delete;
  Form& operator=(const Form&) = delete;

  const std::string& name() const { return name_; }
  const std::string& caption() const { return caption_; }
  void setCaption(std::string caption) { caption_ = std::move(caption); }
  int top() const { return top_; }
  int left() const { return left_; }
  int height() const { return height_; }
  int width() const { return width_; }
  void move(int top, int left, int height, int width);
  uint8_t backColor() const { return backColor_; }
  void setBackColor(uint8_t color) { backColor_ = color & 15; }
  uint8_t foreColor() const { return foreColor_; }
  void setForeColor(uint8_t color) { foreColor_ = color & 15; }
  // Key help for the bottom line of the screen while the form is active and its focused control
  // has none of its own.
  const std::string& hint() const { return hint_; }
  void setHint(std::string hint) { hint_ = std::move(hint); }

  // The menu bar, created on first use.
  MenuBar& menuBar();
  bool hasMenuBar() const { return menuBar_ != nullptr; }
  // Screen cell of the controls' row 0, column 0.
  int interiorRow() const { return top_ + 1 + (hasMenuBar() ? 1 : 0); }
  int interiorCol() const { return left_ + 1; }
  int menuRow() const { return top_ + 1; }

  // Creates a control of kind T on the form, last in creation order: T's constructor gets the
  // form, the name, the place and then args (a caption, a file pattern).
  template <class T, class... Args>
  T& add(std::string name, Place place, Args&&... args) {
    static_assert(std::is_base_of_v<Control, T>, "a form holds controls");
    auto control = std::make_unique<T>(*this, std::move(name), place, std::forward<Args>(args)...);
    T& added = *control;
    adopt(std::move(control));
    return added;
  }

  // Controls by name: find returns nullptr, control throws std::out_of_range.
  Control* find(std::string_view name) const;
  Control& control(std::string_view name) const;
  template <class T>
  T& get(std::string_view name) const {
    T* typed = dynamic_cast<T*>(&control(name));
    if (!typed) throw std::out_of_range("control of another kind: " + std::string(name));
    return *typed;
  }
  const std::vector<std::unique_ptr<Control>>& controls() const { return controls_; }
  // Focusable controls (whatever their current state) in tab order.
  std::vector<Control*> tabOrder() const;

  Control* focused() const { return focused_; }
  // Moves the focus to a control that can take it now, firing its onGotFocus.
  void setFocus(Control& control);
  void focusNext(bool backward = false);
  // The buttons Enter and Esc click (CommandButton::setDefault and setCancel set them).
  Control* defaultButton() const { return defaultButton_; }
  Control* cancelButton() const { return cancelButton_; }
  void setDefaultButton(Control* button) { defaultButton_ = button; }
  void setCancelButton(Control* button) { cancelButton_ = button; }

  // Lifecycle. load() runs onLoad() once; show() loads first if needed, makes the form visible,
  // brings it to the front and focuses the first control in tab order when nothing has focus.
  void load();
  bool loaded() const { return loaded_; }
  void show();
  void hide();
  // Hides the form; a form held by a FormSlot is discarded (after the current event when called
  // from one of its handlers) so its next use starts from the design state.
  void unload();
  bool visible() const { return visible_; }
  bool unloading() const { return unloading_; }

  Desktop* desktop() const { return desktop_; }
  // Registers the form with a desktop (FormSlot does this).
  void attach(Desktop& desktop);
  void detach();
  // The slot that holds the form and gives it up on Unload (FormSlot sets itself).
  void setSlot(FormSlotBase* slot) { slot_ = slot; }

  // Input, called by the desktop for the active form. Rows/cols are screen cells.
  void key(const KeyEvent& event);
  void mouse(const MouseEvent& event);
  bool containsScreen(int row, int col) const;
  // The shown control at a screen cell (a frame only where none of its controls is), or null.
  Control* controlAt(int row, int col) const;
  // Border, title bar (active or not), controls, then an open drop-down. Menus are the desktop's.
  void paint(Screen& screen, const ColorScheme& colors, bool active, bool busy) const;
  bool cursor(int& row, int& col) const;

 protected:
  virtual void onLoad() {}
  // Sees every key before the focused control; return true to consume it.
  virtual bool previewKey(const KeyEvent&) { return false; }

 private:
  void adopt(std::unique_ptr<Control> control);

  std::string name_;
  std::string caption_;
  std::string hint_;
  int top_, left_, height_, width_;
  uint8_t backColor_ = kLightGrey;
  uint8_t foreColor_ = kBlack;
  std::unique_ptr<MenuBar> menuBar_;
  std::vector<std::unique_ptr<Control>> controls_;
  Control* focused_ = nullptr;
  Control* defaultButton_ = nullptr;
  Control* cancelButton_ = nullptr;
  bool loaded_ = false;
  bool visible_ = false;
  bool unloading_ = false;
  Desktop* desktop_ = nullptr;
  FormSlotBase* slot_ = nullptr;
  int nextTabIndex_ = 0;
};

class FormSlotBase {
 public:
  virtual ~FormSlotBase() = default;
  // Gives up the form (on Unload).
  virtual std::unique_ptr<Form> release() = 0;
};

// Holds a window that is created, attached and loaded on first use; Unload empties the slot.
template <class T>
class FormSlot : public FormSlotBase {
 public:
  FormSlot(Desktop& desktop, std::function<std::unique_ptr<T>()> make)
      : desktop_(desktop), make_(std::move(make)) {}
  ~FormSlot() override {
    if (form_) form_->setSlot(nullptr);
  }
  // The form, loading it first if it is not loaded.
  T& get() {
    if (!form_) {
      form_ = make_();
      form_->setSlot(this);
      form_->attach(desktop_);
      form_->load();
    }
    return *form_;
  }
  T* operator->() { return &get(); }
  bool loaded() const { return form_ != nullptr; }
  // The form if loaded, else nullptr (does not load).
  T* peek() const { return form_.get(); }

  std::unique_ptr<Form> release() override {
    if (form_) form_->setSlot(nullptr);
    return std::unique_ptr<Form>(form_.release());
  }

 private:
  Desktop& desktop_;
  std::function<std::unique_ptr<T>()> make_;
  std::unique_ptr<T> form_;
};

}  // namespace forms
