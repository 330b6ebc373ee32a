// A dialog's OK and Cancel pair: the two buttons, and the key handler that makes Enter and Esc
// act as them wherever the focus is.
#pragma once

#include <functional>
#include <string>

#include "forms/command_button.h"
#include "forms/form.h"

namespace forms {

// Where one button of the pair stands on its form.
struct ButtonSpot {
  std::string name;
  Place place;
};

struct OkCancel {
  CommandButton& ok;
  CommandButton& cancel;
};

// Adds "&OK", the form's default button (Enter), then "&Cancel", its cancel button (Esc).
OkCancel addOkCancel(Form& form, ButtonSpot ok, ButtonSpot cancel, std::function<void()> onOk,
                     std::function<void()> onCancel);

// An onKeyDown handler for controls that would take Enter or Esc themselves (a list, a combo
// box's drop-down): Enter runs onEnter, Esc runs onEscape, and the control never sees either.
std::function<void(int& keyCode, int shift)> enterEscapeKeys(std::function<void()> onEnter,
                                                             std::function<void()> onEscape);

}  // namespace forms
