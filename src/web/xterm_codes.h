// The control sequences xterm.js understands, for the painter: the browser has no terminfo.
#pragma once

#include "terminal/terminal_codes.h"

namespace web {

terminal::TerminalCodes xtermJsCodes();

}  // namespace web
