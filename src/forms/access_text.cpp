/*
 * Strips access markers from captions in one pass; accessLetter builds on that parse, so shown
 * text and access letter agree.
 */
#include "forms/access_text.h"

#include <cctype>

namespace forms {

AccessText parseAccessText(std::string_view caption) {
  AccessText out;
  for (size_t i = 0; i < caption.size(); ++i) {
    // An ampersand at the very end marks nothing and stays as text.
    if (caption[i] == '&' && i + 1 < caption.size()) {
      ++i;
      // Only the first marked letter counts. Its index is the text length before it is appended:
      // "A&&B&C" gives "A&BC" with index 3.
      if (caption[i] != '&' && out.accessIndex < 0)
        out.accessIndex = static_cast<int>(out.text.size());
    }
    out.text += caption[i];
  }
  return out;
}

int accessLetter(std::string_view caption) {
  const AccessText parsed = parseAccessText(caption);
  if (parsed.accessIndex < 0) return 0;
  return std::toupper(
      static_cast<unsigned char>(parsed.text[static_cast<size_t>(parsed.accessIndex)]));
}

}  // namespace forms
