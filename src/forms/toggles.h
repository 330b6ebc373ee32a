// Check boxes and option buttons: a caption after a box that shows the value.
// CheckBox::setValue fires onClick when the value changes; OptionButton::setValue(true) fires
// onClick when it was not selected and clears the other option buttons of the same container.
// Focused, the box is drawn in the focused-button colour and the cursor stands inside it.
#pragma once

#include <string>

#include "forms/control.h"

namespace forms {

// "[X] Caption"; a width of 3 shows the box alone.
class CheckBox : public CaptionedControl {
 public:
  CheckBox(Form& form, std::string name, Place place, std::string caption = "");
  int value() const { return value_; }
  void setValue(int value);
  int accessKey() const override { return captionAccessKey(); }
  void accessKeyPressed() override;
  void paint(Screen&, const ColorScheme&, bool focused) const override;
  bool handleKey(const KeyEvent& event) override;
  void handleMouse(const MouseEvent& event, int row, int col) override;
  bool cursor(int& row, int& col) const override;

 private:
  int value_ = 0;
};

// "(*) Caption"; one selected per container. Arrow keys move to the next option of the group.
class OptionButton : public CaptionedControl {
 public:
  OptionButton(Form& form, std::string name, Place place, std::string caption = "");
  bool value() const { return value_; }
  void setValue(bool value);
  int accessKey() const override { return captionAccessKey(); }
  void accessKeyPressed() override;
  void paint(Screen&, const ColorScheme&, bool focused) const override;
  bool handleKey(const KeyEvent& event) override;
  void handleMouse(const MouseEvent& event, int row, int col) override;
  bool cursor(int& row, int& col) const override;

 private:
  bool value_ = false;
};

}  // namespace forms
