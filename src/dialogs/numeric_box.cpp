/*
 * Turns a text box into a number box by catching Up and Down in its key handler and replacing its
 * text with the stepped number.
 */
#include "dialogs/numeric_box.h"

#include "forms/keys.h"
#include "shipdata/number_text.h"

namespace dialogs {

double arrowKeyStep(int keyCode, int shift) {
  double step;
  // The whole shift state is compared, not single bits, so Shift+Alt matches no case and steps by
  // 1.
  switch (shift) {
    case forms::kShiftBit:
      step = 10;
      break;
    case forms::kCtrlBit:
      step = 100;
      break;
    case forms::kShiftBit | forms::kCtrlBit:
      step = 1000;
      break;
    default:
      step = 1;
  }
  if (keyCode == forms::key::kUp) return step;
  if (keyCode == forms::key::kDown) return -step;
  return 0;
}

void makeNumericBox(forms::TextBox& box, double maximum, double minimum) {
  box.setHint(kNumericBoxHint);
  box.onKeyDown = [&box, maximum, minimum](int& keyCode, int shift) {
    const double step = arrowKeyStep(keyCode, shift);
    if (step == 0) return;
    box.setText(shipdata::steppedNumberText(box.text(), step, maximum, minimum));
    // Zeroing the key code marks the key as used, so the box does not act on the arrow too.
    keyCode = 0;
  };
}

}  // namespace dialogs
