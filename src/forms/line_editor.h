// The editing state of one line of text, shared by text boxes and editable combo boxes: the
// text, the caret and selection, the editing keys and the length limit.
#pragma once

#include <string>
#include <string_view>

#include "forms/keys.h"

namespace forms {

class LineEditor {
 public:
  const std::string& text() const { return text_; }
  // Returns whether the text changed.
  bool setText(std::string text);
  int selStart() const;
  int selLength() const;
  void setSelStart(int start);
  void setSelLength(int length);
  // The whole text selected from 0, the caret at its end (entering a box by keyboard).
  void selectAll();
  int caret() const { return caret_; }
  // Editing keys and typed characters; sets changed when the text was modified.
  bool handleKey(const KeyEvent& event, bool& changed);
  void clickAt(int position);
  // Pasted bytes in place of the selection, as one line (see pastedLine); returns whether the
  // text changed.
  bool paste(std::string_view bytes);
  int maxLength = 0;  // 0 for no limit

 private:
  bool replaceSelection(std::string_view with);
  std::string text_;
  int caret_ = 0;
  int anchor_ = 0;
};

// Pasted bytes as one line of text: each line break (CR, LF or CR LF) and each tab becomes one
// blank; other control characters, which no key types either, are dropped.
std::string pastedLine(std::string_view bytes);

}  // namespace forms
