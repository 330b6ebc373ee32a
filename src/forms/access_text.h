// Captions with an access letter: "&Save..." shows "Save..." with S as its Alt+letter.
#pragma once

#include <string>
#include <string_view>

namespace forms {

// Splits "&Save..." into shown text and the index of its access letter (-1 if none); "&&" is a
// literal "&".
struct AccessText {
  std::string text;
  int accessIndex = -1;
};
AccessText parseAccessText(std::string_view caption);

// The caption's access letter in upper case, or 0 when it has none.
int accessLetter(std::string_view caption);

}  // namespace forms
