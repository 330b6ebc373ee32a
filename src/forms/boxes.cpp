/*
 * Builds the modal message and input boxes as forms and turns what the user does in them into a
 * return value. A constructor lays out the whole box from its text. Button callbacks and keys then
 * only store an answer in the form, closing nothing themselves. The prompter pushes the box on the
 * desktop, lets the front end run until that answer is there, pops the box and returns the answer.
 * Without a front end nothing is shown and a default comes back at once.
 */
#include "forms/boxes.h"

#include <algorithm>

#include "forms/desktop.h"
#include "forms/ok_cancel.h"

namespace forms {

// A carriage return ends a line and takes a directly following line feed with it; a line feed on
// its own stays in the text as a character. The result is never empty: "" gives one empty line,
// and a final break adds an empty last line.
std::vector<std::string> splitLines(std::string_view text) {
  std::vector<std::string> lines(1);
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      lines.emplace_back();
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      lines.back() += text[i];
    }
  }
  return lines;
}

// Must agree with the button the constructor focuses, since this answer stands in when nobody can
// press one.
Answer defaultMessageAnswer(BoxStyle style) {
  if (style.buttons != BoxButtons::YesNo) return Answer::Ok;
  return style.defaultButton == DefaultButton::Second ? Answer::No : Answer::Yes;
}

// ---- MessageBoxForm ----

namespace {
constexpr int kButtonWidth = 10, kButtonGap = 2;
// The rows a box may take: the help line below it is painted over every box.
constexpr int kMaxBoxHeight = Desktop::kHintRow;
constexpr int kBoxChromeRows = 7;  // border, blank rows and the buttons around the text

int textWidth(const std::vector<std::string>& lines) {
  int width = 0;
  for (const std::string& line : lines) width = std::max(width, static_cast<int>(line.size()));
  return width;
}

// Breaks a line wider than `width` at blanks (the blanks at a break dropped), a word wider than
// `width` hard; a line that fits is kept as it is, with the blanks that centre it.
void wrapLine(const std::string& line, size_t width, std::vector<std::string>& out) {
  size_t pos = 0;
  while (line.size() - pos > width) {
    // The search includes the position just past the width, so a word that fills the line exactly
    // still fits: "hello world" at width 5 breaks at index 5 into "hello" and "world".
    size_t end = line.rfind(' ', pos + width);
    size_t next = end;
    while (end != std::string::npos && end > pos && line[end - 1] == ' ') --end;
    // No usable blank, or only blanks before it, forces a cut at the full width. This also
    // guarantees progress, as pos would otherwise not move.
    if (end == std::string::npos || end <= pos) end = next = pos + width;
    out.push_back(line.substr(pos, end - pos));
    pos = line.find_first_not_of(' ', next);
    if (pos == std::string::npos) return;
  }
  out.push_back(line.substr(pos));
}
}  // namespace

MessageBoxForm::MessageBoxForm(std::string_view text, std::string_view title, BoxStyle style)
    : Form("MessageBox", 0, 0, 0, 0, std::string(title)), style_(style) {
  const bool icon = style.icon == BoxIcon::Information;
  const int iconCols = icon ? 4 : 0;
  // Takes off the border, two columns of margin on each side and the icon's columns, so wrapped
  // text never exceeds the cap on inner below.
  const int maxText = kScreenCols - 2 - 4 - iconCols;
  std::vector<std::string> lines;
  for (const std::string& line : splitLines(text))
    wrapLine(line, static_cast<size_t>(maxText), lines);
  constexpr size_t kMaxLines = kMaxBoxHeight - kBoxChromeRows;
  if (lines.size() > kMaxLines) {
    // The buttons must stay on the screen, so the text gives way and says it goes on.
    lines.resize(kMaxLines);
    std::string& last = lines.back();
    // Leaves room for the three dots within maxText. On an all-blank line find_last_not_of gives
    // npos, which plus 1 wraps to 0, so the line becomes just the dots.
    last.erase(std::min(last.find_last_not_of(' ') + 1, static_cast<size_t>(maxText - 3)));
    last += "...";
  }
  const int buttons = yesNo() ? 2 : 1;
  const int buttonsWidth = buttons * kButtonWidth + (buttons - 1) * kButtonGap;
  int inner = std::max(
      {textWidth(lines) + iconCols + 4, buttonsWidth + 4, static_cast<int>(title.size()) + 4, 24});
  // Only a long title can reach this cap.
  inner = std::min(inner, kScreenCols - 2);
  const int n = static_cast<int>(lines.size());
  const int width = inner + 2, height = n + kBoxChromeRows;
  move((kScreenRows - height) / 2, (kScreenCols - width) / 2, height, width);

  if (icon) {
    Label& mark = add<Label>("Icon", {1, 2, 1, 3}, " i ");
    mark.setForeColor(kWhite);
    mark.setBackColor(kBlue);
  }
  for (int i = 0; i < n; ++i)
    add<Label>("Line" + std::to_string(i), {1 + i, 2 + iconCols, 1, inner - 4 - iconCols},
               lines[static_cast<size_t>(i)]);
  const int left = (inner - buttonsWidth) / 2;
  auto addButton = [&](const char* name, const char* caption, Answer given, int index) {
    CommandButton& button = add<CommandButton>(
        name, {n + 2, left + index * (kButtonWidth + kButtonGap), 3, kButtonWidth}, caption);
    // Captures the answer by value because the callback outlives this constructor's locals.
    button.onClick = [this, given] { answer_ = given; };
    buttons_.push_back(&button);
  };
  if (yesNo()) {
    addButton("cbYes", "&Yes", Answer::Yes, 0);
    addButton("cbNo", "&No", Answer::No, 1);
  } else {
    addButton("cbOK", "&OK", Answer::Ok, 0);
  }
  setHint(yesNo() ? "Y Yes  N No" : "Enter OK");
  CommandButton& first = *buttons_[yesNo() && style.defaultButton == DefaultButton::Second ? 1 : 0];
  first.setDefault(true);
  // In a Yes/No box No is the cancel button; a lone OK is both default and cancel.
  buttons_.back()->setCancel(true);
  setFocus(first);
}

Answer MessageBoxForm::defaultAnswer() const {
  return defaultMessageAnswer(style_);
}

// Letters that belong to the other kind of box are swallowed without an answer. An arrow code that
// comes with a character is passed on.
bool MessageBoxForm::previewKey(const KeyEvent& event) {
  if (event.shift & kCtrlBit) return false;
  switch (event.keyCode) {
    case 'Y':
      if (yesNo()) answer_ = Answer::Yes;
      return true;
    case 'N':
      if (yesNo()) answer_ = Answer::No;
      return true;
    case 'O':
      if (!yesNo()) answer_ = Answer::Ok;
      return true;
    case key::kLeft:
    case key::kRight:
      if (event.ch == 0) focusNext(event.keyCode == key::kLeft);
      return event.ch == 0;
    default:
      return false;
  }
}

// ---- InputBoxForm ----

InputBoxForm::InputBoxForm(std::string_view prompt, std::string_view title,
                           std::string_view proposed)
    : Form("InputBox", 0, 0, 0, 0, std::string(title)) {
  std::vector<std::string> lines = splitLines(prompt);
  if (lines.size() > 10) lines.resize(10);
  const int n = static_cast<int>(lines.size());
  const int inner = 58;
  // The two stacked buttons fill rows 1 to 6, so the text box starts at row 7 or, with more than
  // five prompt lines, one blank row below them.
  const int textTop = std::max(n + 2, 7);
  const int height = textTop + 4 + 2, width = inner + 2;
  move((kScreenRows - height) / 2, (kScreenCols - width) / 2, height, width);
  for (int i = 0; i < n; ++i)
    add<Label>("Prompt" + std::to_string(i), {1 + i, 2, 1, 42}, lines[static_cast<size_t>(i)]);
  // The callbacks read text_ when they run, so it may be assigned after the buttons are made.
  addOkCancel(
      *this, {"cbOK", {1, 46, 3, 10}}, {"cbCancel", {4, 46, 3, 10}},
      [this] { finish(text_->text()); }, [this] { finish(std::nullopt); });
  text_ = &add<TextBox>("tbText", {textTop, 2, 3, inner - 4});
  text_->setTabIndex(-1);
  text_->setText(std::string(proposed));
  text_->setSelStart(0);
  text_->setSelLength(static_cast<int>(proposed.size()));
  setFocus(*text_);
}

// The separate flag is needed because an empty result already means Cancel.
void InputBoxForm::finish(std::optional<std::string> result) {
  result_ = std::move(result);
  answered_ = true;
}

// ---- DesktopPrompter ----

Answer DesktopPrompter::messageBox(std::string_view text, std::string_view title, BoxStyle style) {
  MessageBoxForm box(text, title, style);
  FrontEnd* frontEnd = desktop_.frontEnd();
  if (!frontEnd) return box.defaultAnswer();
  desktop_.pushModal(box);
  frontEnd->runUntil([&box] { return box.answer().has_value(); });
  desktop_.popModal(box);
  // The loop can end without an answer, hence the fallback.
  return box.answer().value_or(box.defaultAnswer());
}

std::string DesktopPrompter::inputBox(std::string_view prompt, std::string_view title,
                                      std::string_view proposed) {
  InputBoxForm box(prompt, title, proposed);
  FrontEnd* frontEnd = desktop_.frontEnd();
  if (!frontEnd) return std::string(proposed);
  desktop_.pushModal(box);
  frontEnd->runUntil([&box] { return box.answered(); });
  desktop_.popModal(box);
  // Cancel, an unanswered box and an OK on empty text all return "", so a caller can't tell them
  // apart.
  if (!box.answered()) return "";
  return box.result().value_or("");
}

}  // namespace forms
