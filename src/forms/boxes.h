// Message and input boxes: the modal widgets and the prompter that shows them on a desktop.
//
// Message box keys: Y/N answer Yes/No, O answers OK, Enter presses the focused button (at first
// the style's default one), Esc answers No (or OK), Tab and the arrows move between the buttons;
// clicking a button answers it. A message line wider than the widest box wraps at blanks (a
// word wider than that is broken); the box grows up to the screen above the help line, and text
// beyond that is cut with "..." so the buttons stay. Input box: Enter is OK, Esc (or Cancel)
// gives "".
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "forms/command_button.h"
#include "forms/form.h"
#include "forms/host.h"
#include "forms/text_box.h"

namespace forms {

class Desktop;

// Splits message text into lines at carriage returns (13); a CR LF pair counts as one break.
std::vector<std::string> splitLines(std::string_view text);

class MessageBoxForm : public Form {
 public:
  MessageBoxForm(std::string_view text, std::string_view title, BoxStyle style);
  // The button chosen, or nullopt while the box is open.
  const std::optional<Answer>& answer() const { return answer_; }
  // What Enter answers before the user moves the focus.
  Answer defaultAnswer() const;

 protected:
  bool previewKey(const KeyEvent& event) override;

 private:
  bool yesNo() const { return style_.buttons == BoxButtons::YesNo; }
  BoxStyle style_;
  std::optional<Answer> answer_;
  std::vector<CommandButton*> buttons_;
};

class InputBoxForm : public Form {
 public:
  InputBoxForm(std::string_view prompt, std::string_view title, std::string_view proposed);
  bool answered() const { return answered_; }
  // The text on OK, nullopt on Cancel.
  const std::optional<std::string>& result() const { return result_; }
  TextBox& textBox() { return *text_; }

 private:
  void finish(std::optional<std::string> result);
  TextBox* text_ = nullptr;
  bool answered_ = false;
  std::optional<std::string> result_;
};

// Shows the boxes on a desktop and runs the front end's loop until answered. Without a front
// end nobody can answer: the box's default (OK, No/Yes by type; the proposed text) is returned.
class DesktopPrompter : public Prompter {
 public:
  explicit DesktopPrompter(Desktop& desktop) : desktop_(desktop) {}
  Answer messageBox(std::string_view text, std::string_view title, BoxStyle style) override;
  std::string inputBox(std::string_view prompt, std::string_view title,
                       std::string_view proposed) override;

 private:
  Desktop& desktop_;
};

// The answer the default button gives: OK for OK boxes, else Yes or No as the style says.
Answer defaultMessageAnswer(BoxStyle style);

}  // namespace forms
