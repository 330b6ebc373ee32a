// Push buttons.
#pragma once

#include <string>

#include "forms/control.h"

namespace forms {

// A push button; three rows high it is drawn as a box. Space, Enter (when focused) or a click
// (the mouse button released over it after a press on it) fire onClick; Default and Cancel make it
// the form's Enter and Esc button.
class CommandButton : public CaptionedControl {
 public:
  CommandButton(Form& form, std::string name, Place place, std::string caption = "");
  void setDefault(bool isDefault);
  void setCancel(bool isCancel);
  bool isDefault() const;
  bool isCancel() const;
  // Presses the button from code: fires onClick.
  void click() { fireClick(); }
  int accessKey() const override { return captionAccessKey(); }
  void accessKeyPressed() override { click(); }
  void paint(Screen&, const ColorScheme&, bool focused) const override;
  // On the first cell of the caption.
  bool cursor(int& row, int& col) const override;
  bool handleKey(const KeyEvent& event) override;
  void handleMouse(const MouseEvent& event, int row, int col) override;
  bool wantsKey(const KeyEvent& event) const override;

 private:
  int captionRow() const;
  int captionCol() const;

  bool armed_ = false;  // pressed by the mouse, not released yet
};

}  // namespace forms
