#include "forms/boxes.h"

#include <algorithm>

#include "forms/desktop.h"

namespace forms {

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

int defaultMessageAnswer(int type) {
  if ((type & 7) != kMbYesNo) return kIdOk;
  return (type & kMbDefaultButton2) ? kIdNo : kIdYes;
}

// ---- MessageBoxForm ----

namespace {
constexpr int kButtonWidth = 10, kButtonGap = 2;
int textWidth(const std::vector<std::string>& lines) {
  int width = 0;
  for (const std::string& line : lines) width = std::max(width, static_cast<int>(line.size()));
  return width;
}
}  // namespace

MessageBoxForm::MessageBoxForm(std::string_view text, std::string_view title, int type)
    : Form("MessageBox", 0, 0, 0, 0, std::string(title)), type_(type) {
  std::vector<std::string> lines = splitLines(text);
  if (lines.size() > static_cast<size_t>(kScreenRows - 7)) lines.resize(kScreenRows - 7);
  const bool yesNo = (type & 7) == kMbYesNo;
  const bool icon = type & kMbInformation;
  const int iconCols = icon ? 4 : 0;
  const int buttons = yesNo ? 2 : 1;
  const int buttonsWidth = buttons * kButtonWidth + (buttons - 1) * kButtonGap;
  int inner = std::max(
      {textWidth(lines) + iconCols + 4, buttonsWidth + 4, static_cast<int>(title.size()) + 4, 24});
  inner = std::min(inner, kScreenCols - 2);
  const int n = static_cast<int>(lines.size());
  const int width = inner + 2, height = n + 7;
  move((kScreenRows - height) / 2, (kScreenCols - width) / 2, height, width);

  if (icon) {
    Label& mark = addLabel("Icon", {1, 2, 1, 3}, " i ");
    mark.setForeColor(kWhite);
    mark.setBackColor(kBlue);
  }
  for (int i = 0; i < n; ++i)
    addLabel("Line" + std::to_string(i), {1 + i, 2 + iconCols, 1, inner - 4 - iconCols},
             lines[static_cast<size_t>(i)]);
  const int left = (inner - buttonsWidth) / 2;
  auto addButton = [&](const char* name, const char* caption, int id, int index) {
    CommandButton& button = addCommandButton(
        name, {n + 2, left + index * (kButtonWidth + kButtonGap), 3, kButtonWidth}, caption);
    button.onClick = [this, id] { answer(id); };
    buttons_.push_back(&button);
  };
  if (yesNo) {
    addButton("cbYes", "&Yes", kIdYes, 0);
    addButton("cbNo", "&No", kIdNo, 1);
  } else {
    addButton("cbOK", "&OK", kIdOk, 0);
  }
  setHint(yesNo ? "Y Yes  N No" : "Enter OK");
  CommandButton& first = *buttons_[(yesNo && (type & kMbDefaultButton2)) ? 1 : 0];
  first.setDefault(true);
  buttons_.back()->setCancel(true);
  setFocus(first);
}

int MessageBoxForm::defaultAnswer() const {
  return defaultMessageAnswer(type_);
}

void MessageBoxForm::answer(int id) {
  answer_ = id;
}

bool MessageBoxForm::previewKey(const KeyEvent& event) {
  if (event.shift & kCtrlBit) return false;
  const bool yesNo = (type_ & 7) == kMbYesNo;
  switch (event.keyCode) {
    case 'Y':
      if (yesNo) answer(kIdYes);
      return true;
    case 'N':
      if (yesNo) answer(kIdNo);
      return true;
    case 'O':
      if (!yesNo) answer(kIdOk);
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
  const int textTop = std::max(n + 2, 7);
  const int height = textTop + 4 + 2, width = inner + 2;
  move((kScreenRows - height) / 2, (kScreenCols - width) / 2, height, width);
  for (int i = 0; i < n; ++i)
    addLabel("Prompt" + std::to_string(i), {1 + i, 2, 1, 42}, lines[static_cast<size_t>(i)]);
  CommandButton& ok = addCommandButton("cbOK", {1, 46, 3, 10}, "&OK");
  CommandButton& cancel = addCommandButton("cbCancel", {4, 46, 3, 10}, "&Cancel");
  text_ = &addTextBox("tbText", {textTop, 2, 3, inner - 4});
  text_->setTabIndex(-1);
  ok.setDefault(true);
  cancel.setCancel(true);
  ok.onClick = [this] { finish(text_->text()); };
  cancel.onClick = [this] { finish(std::nullopt); };
  text_->setText(std::string(proposed));
  text_->setSelStart(0);
  text_->setSelLength(static_cast<int>(proposed.size()));
  setFocus(*text_);
}

void InputBoxForm::finish(std::optional<std::string> result) {
  result_ = std::move(result);
  answered_ = true;
}

// ---- DesktopPrompter ----

int DesktopPrompter::messageBox(std::string_view text, std::string_view title, int type) {
  MessageBoxForm box(text, title, type);
  FrontEnd* frontEnd = desktop_.frontEnd();
  if (!frontEnd) return box.defaultAnswer();
  desktop_.pushModal(box);
  frontEnd->runUntil([&box] { return box.answered(); });
  desktop_.popModal(box);
  return box.answered() ? box.answer() : box.defaultAnswer();
}

std::string DesktopPrompter::inputBox(std::string_view prompt, std::string_view title,
                                      std::string_view proposed) {
  InputBoxForm box(prompt, title, proposed);
  FrontEnd* frontEnd = desktop_.frontEnd();
  if (!frontEnd) return std::string(proposed);
  desktop_.pushModal(box);
  frontEnd->runUntil([&box] { return box.answered(); });
  desktop_.popModal(box);
  if (!box.answered()) return "";
  return box.result().value_or("");
}

}  // namespace forms
