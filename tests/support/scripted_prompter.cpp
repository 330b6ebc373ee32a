#include "support/scripted_prompter.h"

namespace testsupport {

int ScriptedPrompter::messageBox(std::string_view text, std::string_view title, int type) {
  int answer = forms::defaultMessageAnswer(type);
  if (!answers_.empty()) {
    answer = answers_.front();
    answers_.pop_front();
  }
  Shown shown;
  shown.kind = Shown::Kind::Message;
  shown.text = std::string(text);
  shown.title = std::string(title);
  shown.type = type;
  shown.answer = answer;
  shown_.push_back(std::move(shown));
  return answer;
}

std::string ScriptedPrompter::inputBox(std::string_view prompt, std::string_view title,
                                       std::string_view proposed) {
  std::string entered(proposed);
  if (!inputs_.empty()) {
    entered = inputs_.front().value_or("");
    inputs_.pop_front();
  }
  Shown shown;
  shown.kind = Shown::Kind::Input;
  shown.text = std::string(prompt);
  shown.title = std::string(title);
  shown.proposed = std::string(proposed);
  shown.entered = entered;
  shown_.push_back(std::move(shown));
  return entered;
}

}  // namespace testsupport
