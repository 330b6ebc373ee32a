// Text the commands show the user: error lines that cannot steer a terminal, values cut to a
// readable length, and the report as a terminal shows it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace cli {

// At most this many characters of a value are quoted in an error line.
inline constexpr size_t kQuotedCharacters = 60;

// The text with every control character (C0, DEL, the C1 range) and every byte that is no
// UTF-8 written as \xHH, and every character that is invisible or turns the text around (the
// bidirectional controls, zero-width characters, the soft hyphen, line separators) as \uXXXX,
// so that a file name or a value in a message is only shown, and shown as it is.
std::string escapedControls(std::string_view text);

// The first `most` characters of UTF-8 text, and "..." when there were more.
std::string cutText(std::string_view text, size_t most = kQuotedCharacters);

// A document's key as a message names it in a path: bare when it is a plain name (letters,
// digits, '_'), else quoted as JSON writes it ("hull ", ""), cut as cutText does.
std::string keyText(std::string_view key);

// The report's bytes as UTF-8 for a terminal: each byte as its code page 437 glyph (the
// control bytes too, NUL as a blank), a line end (CR LF, or CR CR LF) as a newline.
std::string reportForTerminal(std::string_view report);

}  // namespace cli
