#include "terminal/terminal_codes.h"

#include <term.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace terminal {
namespace {

// ESC [ row ; col H, counted from 1, without padding.
constexpr const char* kAnsiCursorTo = "\033[%i%p1%d;%p2%dH";

std::string* gSink = nullptr;  // where tputs puts its bytes

int toSink(int ch) {
  gSink->push_back(static_cast<char>(ch));
  return ch;
}

// A capability as bytes to send: padding ("$<5>") is expanded or dropped as terminfo says.
std::string expanded(const char* value) {
  std::string out;
  if (value == nullptr || value == reinterpret_cast<const char*>(-1)) return out;
  gSink = &out;
  tputs(value, 1, toSink);
  gSink = nullptr;
  return out;
}

const char* raw(const char* name) {
  const char* value = tigetstr(name);
  if (value == reinterpret_cast<const char*>(-1)) return nullptr;
  return value;
}

std::string string(const char* name) {
  return expanded(raw(name));
}

}  // namespace

bool loadTerminfo(const char* term, int fd) {
  TERMINAL* previous = cur_term;
  int status = 0;
  if (setupterm(term, fd, &status) != 0) return false;  // OK, which only curses.h names, is 0
  if (previous != nullptr && previous != cur_term) del_curterm(previous);
  return true;
}

TerminalCodes terminfoCodes() {
  TerminalCodes codes;
  codes.enterScreen = string("smcup");
  codes.leaveScreen = string("rmcup");
  codes.clear = string("clear");
  codes.plain = string("sgr0");
  codes.bold = string("bold");
  codes.reverse = string("rev");
  codes.hideCursor = string("civis");
  codes.showCursor = string("cnorm");
  codes.keypadOff = string("rmkx");
  const char* setaf = raw("setaf");
  const char* setab = raw("setab");
  const int count = tigetnum("colors");
  if (setaf != nullptr && setab != nullptr && count >= 8) {
    codes.colours = count >= 16 ? 16 : 8;
    for (int i = 0; i < codes.colours; ++i) {
      codes.foreground[static_cast<size_t>(i)] = expanded(tiparm(setaf, i));
      codes.background[static_cast<size_t>(i)] = expanded(tiparm(setab, i));
    }
  }
  codes.lastCellScrolls = tigetflag("am") > 0 && tigetflag("xenl") <= 0;
  codes.movesInAttributes = tigetflag("msgr") > 0;
  const char* cup = raw("cup");
  if (cup != nullptr && std::strcmp(cup, kAnsiCursorTo) == 0) {
    // The common ANSI form, written directly: a frame places the cursor dozens of times.
    codes.moveTo = [](int row, int col) {
      char buffer[32];
      const int n = std::snprintf(buffer, sizeof buffer, "\033[%d;%dH", row + 1, col + 1);
      return std::string(buffer, static_cast<size_t>(n > 0 ? n : 0));
    };
  } else if (cup != nullptr) {
    codes.moveTo = [cup = std::string(cup)](int row, int col) {
      return expanded(tiparm(cup.c_str(), row, col));
    };
  }
  return codes;
}

}  // namespace terminal
