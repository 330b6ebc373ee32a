// A prompter for tests: records every message and input box and answers from queues, so a test
// drives a window's questions without a screen.
#pragma once

#include <deque>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "forms/boxes.h"
#include "forms/host.h"

namespace testsupport {

// Records every box and answers from queues. With the message queue empty it answers the
// default button; with the input queue empty it accepts the proposed text.
class ScriptedPrompter : public forms::Prompter {
 public:
  struct Shown {
    enum class Kind { Message, Input };
    Kind kind = Kind::Message;
    std::string text;  // message text or input prompt
    std::string title;
    forms::BoxStyle style;                     // message boxes
    std::string proposed;                      // input boxes
    forms::Answer answer = forms::Answer::Ok;  // what the message box returned
    std::string entered;                       // what the input box returned
  };

  void queueAnswer(forms::Answer answer) { answers_.push_back(answer); }
  // nullopt answers Cancel.
  void queueInput(std::optional<std::string> text) { inputs_.push_back(std::move(text)); }
  const std::vector<Shown>& shown() const { return shown_; }
  void clearShown() { shown_.clear(); }
  bool allAnswersUsed() const { return answers_.empty() && inputs_.empty(); }

  forms::Answer messageBox(std::string_view text, std::string_view title,
                           forms::BoxStyle style) override;
  std::string inputBox(std::string_view prompt, std::string_view title,
                       std::string_view proposed) override;

 private:
  std::deque<forms::Answer> answers_;
  std::deque<std::optional<std::string>> inputs_;
  std::vector<Shown> shown_;
};

}  // namespace testsupport

namespace forms {
// Readable failures for the typed boxes (found by GoogleTest through their namespace).
void PrintTo(Answer answer, std::ostream* out);
void PrintTo(const BoxStyle& style, std::ostream* out);
}  // namespace forms
