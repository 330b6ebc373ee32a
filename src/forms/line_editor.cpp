/*
 * Edits one line of text with a caret and an anchor; the selection is what lies between them, in
 * either order. Typing, pasting and deleting a selection go through replaceSelection(), which
 * enforces maxLength and leaves both at the end of the new text.
 */
#include "forms/line_editor.h"

#include <cstdlib>

#include "forms/bounds.h"

namespace forms {

// The caret returns to the start even when the text is the same and the result is false.
bool LineEditor::setText(std::string text) {
  // Compared as views: GCC 12 warns falsely on std::string's operator!= here.
  const bool changed = std::string_view(text) != std::string_view(text_);
  text_ = std::move(text);
  caret_ = anchor_ = 0;
  return changed;
}

int LineEditor::selStart() const {
  return std::min(caret_, anchor_);
}
int LineEditor::selLength() const {
  return std::abs(caret_ - anchor_);
}

void LineEditor::setSelStart(int start) {
  caret_ = anchor_ = clampInt(start, 0, sizeOf(text_));
}

void LineEditor::setSelLength(int length) {
  const int start = selStart();
  anchor_ = start;
  // Limited to the text after start: in 5 characters, start 3 and length 9 select 2.
  caret_ = start + clampInt(length, 0, sizeOf(text_) - start);
}

void LineEditor::selectAll() {
  anchor_ = 0;
  caret_ = sizeOf(text_);
}

void LineEditor::clickAt(int position) {
  caret_ = anchor_ = clampInt(position, 0, sizeOf(text_));
}

bool LineEditor::replaceSelection(std::string_view with) {
  const int start = selStart(), length = selLength();
  std::string insert(with);
  if (maxLength > 0) {
    // The selected text makes room for the new: limit 10, 8 characters and 3 selected leave room
    // for 5. Text already over the limit can make this negative, hence the max with 0.
    const int room = maxLength - (sizeOf(text_) - length);
    if (room < sizeOf(insert)) insert.resize(static_cast<size_t>(std::max(0, room)));
  }
  if (length == 0 && insert.empty()) return false;
  text_.replace(static_cast<size_t>(start), static_cast<size_t>(length), insert);
  caret_ = anchor_ = start + sizeOf(insert);
  return true;
}

// The result says whether the key was used, `changed` whether the text differs: Backspace at the
// start returns true with changed false.
bool LineEditor::handleKey(const KeyEvent& e, bool& changed) {
  changed = false;
  if (typesCharacter(e)) {
    changed = replaceSelection(std::string(1, static_cast<char>(e.ch)));
    return true;
  }
  if (e.ch != 0 || (e.shift & (kCtrlBit | kAltBit))) return false;
  const bool extend = e.shift & kShiftBit;
  const int len = sizeOf(text_);
  auto moveTo = [&](int pos) {
    caret_ = clampInt(pos, 0, len);
    // With Shift the anchor stays put, which stretches the selection.
    if (!extend) anchor_ = caret_;
  };
  switch (e.keyCode) {
    case key::kLeft:
      // Without Shift, an arrow only collapses a selection to its edge: from 2 to 5, Left goes to
      // 2 and Right to 5.
      if (!extend && caret_ != anchor_)
        moveTo(selStart());
      else
        moveTo(caret_ - 1);
      return true;
    case key::kRight:
      if (!extend && caret_ != anchor_)
        moveTo(selStart() + selLength());
      else
        moveTo(caret_ + 1);
      return true;
    case key::kHome:
      moveTo(0);
      return true;
    case key::kEnd:
      moveTo(len);
      return true;
    case key::kBackspace:
      if (caret_ != anchor_) {
        changed = replaceSelection("");
      } else if (caret_ > 0) {
        text_.erase(static_cast<size_t>(caret_ - 1), 1);
        caret_ = anchor_ = caret_ - 1;
        changed = true;
      }
      return true;
    case key::kDelete:
      if (caret_ != anchor_) {
        changed = replaceSelection("");
      } else if (caret_ < len) {
        text_.erase(static_cast<size_t>(caret_), 1);
        changed = true;
      }
      return true;
    default:
      return false;
  }
}

bool LineEditor::paste(std::string_view bytes) {
  return replaceSelection(pastedLine(bytes));
}

// Flattens pasted text to one line: "a\r\nb\tc" becomes "a b c". Other bytes below 32 are dropped;
// reading bytes as unsigned keeps those from 128 up.
std::string pastedLine(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (size_t i = 0; i < bytes.size(); ++i) {
    const auto ch = static_cast<unsigned char>(bytes[i]);
    if (ch == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
      continue;  // its LF gives the blank
    if (ch == '\r' || ch == '\n' || ch == '\t')
      out += ' ';
    else if (ch >= 32)
      out += static_cast<char>(ch);
  }
  return out;
}

}  // namespace forms
