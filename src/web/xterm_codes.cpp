#include "web/xterm_codes.h"

#include <string>

namespace web {

// As xterm-256color's entry has them: xterm.js follows xterm, with 16 colours and the deferred
// wrap, so the bottom right cell can be written.
terminal::TerminalCodes xtermJsCodes() {
  terminal::TerminalCodes codes;
  codes.clear = "\033[H\033[2J";
  codes.plain = "\033[0m";
  codes.bold = "\033[1m";
  codes.reverse = "\033[7m";
  codes.hideCursor = "\033[?25l";
  codes.showCursor = "\033[?12l\033[?25h";
  codes.keypadOff = "\033[?1l\033>";
  codes.colours = 16;
  for (int i = 0; i < 8; ++i) {
    codes.foreground[i] = "\033[" + std::to_string(30 + i) + "m";
    codes.foreground[i + 8] = "\033[" + std::to_string(90 + i) + "m";
    codes.background[i] = "\033[" + std::to_string(40 + i) + "m";
    codes.background[i + 8] = "\033[" + std::to_string(100 + i) + "m";
  }
  codes.moveTo = [](int row, int col) {
    return "\033[" + std::to_string(row + 1) + ";" + std::to_string(col + 1) + "H";
  };
  return codes;
}

}  // namespace web
