// Numeric text boxes: Up and Down step the number in the box, by more with Shift and Ctrl.
#pragma once

#include "forms/text_box.h"

namespace dialogs {

// The step an arrow key gives: Up +1, Down -1, times 10 with Shift, 100 with Ctrl and 1000 with
// both; with Alt held 1 whatever else is. Every other key gives 0.
double arrowKeyStep(int keyCode, int shift);

// The key help a numeric box shows at the bottom of the screen.
inline constexpr const char* kNumericBoxHint =
    "Up/Down step 1, Shift 10, Ctrl 100, Shift+Ctrl 1000";

// Up and Down step the box's number (see shipdata::steppedNumberText) instead of reaching the
// box; the other keys edit it as usual. The box carries kNumericBoxHint.
void makeNumericBox(forms::TextBox& box, double maximum, double minimum);

}  // namespace dialogs
