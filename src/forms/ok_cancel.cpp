/*
 * Builds the OK and Cancel buttons of a dialog and a key handler that sends Enter and Esc to the
 * same kind of callbacks.
 */
#include "forms/ok_cancel.h"

#include <utility>

namespace forms {

OkCancel addOkCancel(Form& form, ButtonSpot ok, ButtonSpot cancel, std::function<void()> onOk,
                     std::function<void()> onCancel) {
  // Braced initialisers run left to right, so OK is added to the form before Cancel.
  OkCancel pair{form.add<CommandButton>(std::move(ok.name), ok.place, "&OK"),
                form.add<CommandButton>(std::move(cancel.name), cancel.place, "&Cancel")};
  pair.ok.setDefault(true);
  pair.cancel.setCancel(true);
  pair.ok.onClick = std::move(onOk);
  pair.cancel.onClick = std::move(onCancel);
  return pair;
}

std::function<void(int& keyCode, int shift)> enterEscapeKeys(std::function<void()> onEnter,
                                                             std::function<void()> onEscape) {
  return [onEnter = std::move(onEnter), onEscape = std::move(onEscape)](int& keyCode, int) {
    if (keyCode == key::kEnter) {
      // Zeroed before the callback runs, so the caller's key is already cleared whatever the
      // callback does.
      keyCode = 0;
      onEnter();
    } else if (keyCode == key::kEscape) {
      keyCode = 0;
      onEscape();
    }
  };
}

}  // namespace forms
