/*
 * Each box takes the front of its own queue, or the fallback when that queue is empty, and then
 * appends a record of what was asked and what was returned. Messages and inputs have separate
 * queues but share one record list, so shown() keeps the order in which the boxes came up.
 */
#include "support/scripted_prompter.h"

namespace testsupport {

forms::Answer ScriptedPrompter::messageBox(std::string_view text, std::string_view title,
                                           forms::BoxStyle style) {
  forms::Answer answer = forms::defaultMessageAnswer(style);
  if (!answers_.empty()) {
    answer = answers_.front();
    answers_.pop_front();
  }
  Shown shown;
  shown.kind = Shown::Kind::Message;
  shown.text = std::string(text);
  shown.title = std::string(title);
  shown.style = style;
  shown.answer = answer;
  shown_.push_back(std::move(shown));
  return answer;
}

std::string ScriptedPrompter::inputBox(std::string_view prompt, std::string_view title,
                                       std::string_view proposed) {
  std::string entered(proposed);
  if (!inputs_.empty()) {
    // A queued nullopt comes back as the empty string, so the record's entered text is the same
    // for a cancelled box and for a queued empty text.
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

namespace forms {

void PrintTo(Answer answer, std::ostream* out) {
  *out << (answer == Answer::Ok ? "Ok" : answer == Answer::Yes ? "Yes" : "No");
}

void PrintTo(const BoxStyle& style, std::ostream* out) {
  *out << (style.buttons == BoxButtons::YesNo ? "YesNo" : "Ok")
       << (style.icon == BoxIcon::Information ? " information" : "")
       << (style.defaultButton == DefaultButton::Second ? " second default" : "");
}

}  // namespace forms
