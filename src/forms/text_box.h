// One line of editable text: height 3 draws a border around it, height 1 is the text alone.
// setText fires onChange when the text differs; so does a paste that changes it. Taking the
// focus selects the whole text, so that typing replaces it.
#pragma once

#include <string>
#include <string_view>

#include "forms/control.h"
#include "forms/line_editor.h"

namespace forms {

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
  void handlePaste(std::string_view bytes) override;
  void focusChanged(bool gained) override;

 private:
  int textCols() const;
  int textRow() const;
  int textCol() const;
  LineEditor editor_;
  mutable int scroll_ = 0;
};

}  // namespace forms
