/*
 * Checks the arrow-key stepping of numeric text boxes at two levels. A table drives the step
 * function alone, with key and shift state in and a signed step out. The fixture then puts one
 * bounded box on a shown form and focuses it, so keys sent to the desktop reach the box and change
 * its text.
 */
#include "dialogs/numeric_box.h"

#include <gtest/gtest.h>

#include "forms/desktop.h"
#include "forms/form.h"

namespace {

using dialogs::arrowKeyStep;
namespace key = forms::key;

TEST(ArrowKeyStep, UpAndDownStepByTheShiftState) {
  constexpr int Shift = forms::kShiftBit, Ctrl = forms::kCtrlBit, Alt = forms::kAltBit;
  struct Case {
    int key, shift;
    double step;
  } cases[] = {
      {key::kUp, 0, 1},
      {key::kDown, 0, -1},
      {key::kUp, Shift, 10},
      {key::kDown, Shift, -10},
      {key::kUp, Ctrl, 100},
      {key::kDown, Shift | Ctrl, -1000},
      {key::kUp, Alt, 1},  // Alt, with anything else held, steps by 1
      {key::kUp, Alt | Shift, 1},
      {key::kUp, Alt | Ctrl, 1},
      {key::kDown, Alt | Shift | Ctrl, -1},
      {key::kLeft, 0, 0},
      {key::kRight, Shift, 0},
      {key::kEnter, 0, 0},
      {key::kEscape, 0, 0},
      {'A', 0, 0},
      {0, 0, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(arrowKeyStep(c.key, c.shift), c.step) << "key " << c.key << " shift " << c.shift;
}

class NumericBoxTest : public ::testing::Test {
 protected:
  NumericBoxTest() : form("Numbers", 0, 0, 10, 40) {
    form.attach(desktop);
    form.show();
    // The upper bound comes first: this box runs from -100 to 255.
    dialogs::makeNumericBox(box, 255, -100);
    box.setFocus();
  }
  void press(int code, int shift = 0) { desktop.key(forms::KeyEvent{code, shift, 0}); }
  forms::Desktop desktop;
  forms::Form form;
  // Initialised by adding to the form, so it has to stay declared after it.
  forms::TextBox& box = form.add<forms::TextBox>("tbNumber", forms::Place{1, 1, 1, 9});
};

TEST_F(NumericBoxTest, ArrowKeysStepTheNumberWithinTheBounds) {
  box.setText("250");
  int changes = 0;
  box.onChange = [&] { ++changes; };
  press(key::kUp);
  EXPECT_EQ(box.text(), "251");
  // 251 + 10 would be 261, so the step stops at 255.
  press(key::kUp, forms::kShiftBit);
  EXPECT_EQ(box.text(), "255");
  press(key::kDown, forms::kCtrlBit);
  EXPECT_EQ(box.text(), "155");
  // 155 - 1000 is far below the range and lands on -100.
  press(key::kDown, forms::kShiftBit | forms::kCtrlBit);
  EXPECT_EQ(box.text(), "-100");
  EXPECT_EQ(changes, 4);
}

TEST_F(NumericBoxTest, OtherKeysEditTheText) {
  box.setText("12");
  // With the caret after "12", Left puts it between the digits, where the 5 goes in.
  box.setSelStart(2);
  press(key::kLeft);
  desktop.key(forms::charKey('5'));
  EXPECT_EQ(box.text(), "152");
}

}  // namespace
