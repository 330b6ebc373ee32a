/*
 * Queries the loaded terminfo entry and builds the strings the painter and session send.
 * loadTerminfo must succeed first, because the lookups read the library's current entry.
 * terminfoCodes then copies each capability into strings of its own, picks a colour source and,
 * unless that is the palette, has the 16 colour entries replaced by VGA ones.
 */
#include "terminal/terminal_codes.h"

// Before term.h, whose capability macros (buttons, lines) would rename what these declare.
#include "terminal/picture_view.h"

#include <term.h>

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

namespace terminal {
namespace {

// ESC [ row ; col H, counted from 1, without padding.
constexpr const char* kAnsiCursorTo = "\033[%i%p1%d;%p2%dH";

// tputs takes a plain function without a context argument, so the target string has to be global;
// expansions must not overlap, for instance in two threads.
std::string* gSink = nullptr;  // where tputs puts its bytes

int toSink(int ch) {
  gSink->push_back(static_cast<char>(ch));
  return ch;
}

// A capability as bytes to send: padding ("$<5>") is expanded or dropped as terminfo says.
std::string expanded(const char* value) {
  std::string out;
  // tigetstr answers null for an absent capability and -1 for a name that is no string capability;
  // both become an empty string.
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

// A flag of the entry, also one of the extended ones (RGB, Tc) that only some entries name.
bool flag(const char* name) {
  // tigetflag gives -1 for a name that is no boolean capability, so a test for non-zero would take
  // an unknown flag as set.
  return tigetflag(name) > 0;
}

std::string directColour(bool background, graphics::Rgb c) {
  char buffer[32];
  const int n = std::snprintf(buffer, sizeof buffer, "\033[%d;2;%d;%d;%dm", background ? 48 : 38,
                              c.r, c.g, c.b);
  return std::string(buffer, static_cast<size_t>(n > 0 ? n : 0));
}

}  // namespace

TerminalCodes::Source colourSource(int count, bool rgbFlag, const char* colorterm) {
  if (count < 8) return TerminalCodes::Source::Palette;
  // A string_view must not be built from null.
  const std::string_view say = colorterm != nullptr ? colorterm : "";
  if (rgbFlag || say == "truecolor" || say == "24bit") return TerminalCodes::Source::Direct;
  return count >= 256 ? TerminalCodes::Source::Cube256 : TerminalCodes::Source::Palette;
}

// Tries all 240 entries and keeps the lowest index on a tie. For (85, 85, 85) the ramp's grey 88
// at index 240 is 27 away and beats the cube's grey 95 at index 59, which is 300 away.
int nearest256(graphics::Rgb colour) {
  const auto square = [](int d) { return d * d; };
  const auto distance = [&](int r, int g, int b) {
    return square(r - colour.r) + square(g - colour.g) + square(b - colour.b);
  };
  // The cube's levels are 0, 95, 135, ..., 255; the ramp's greys 8, 18, ..., 238.
  const auto level = [](int i) { return i == 0 ? 0 : 55 + 40 * i; };
  int best = 16, bestDistance = distance(0, 0, 0);
  for (int i = 16; i < 256; ++i) {
    int r = 0, g = 0, b = 0;
    if (i < 232) {
      r = level((i - 16) / 36);
      g = level((i - 16) / 6 % 6);
      b = level((i - 16) % 6);
    } else {
      r = g = b = 8 + 10 * (i - 232);
    }
    if (const int d = distance(r, g, b); d < bestDistance) {
      best = i;
      bestDistance = d;
    }
  }
  return best;
}

void fillVgaColours(TerminalCodes& codes,
                    const std::function<std::string(bool background, int index)>& indexed) {
  if (codes.source == TerminalCodes::Source::Palette) return;
  // Also raises a terminal that came with 8 colours to 16, since direct colour does not depend on
  // the palette's size.
  codes.colours = 16;
  for (size_t i = 0; i < 16; ++i) {
    const graphics::Rgb& vga = graphics::kVgaPalette[i];
    // The palette is in VGA order and the entries in ANSI order, so the index is translated.
    const auto slot = static_cast<size_t>(kTerminalColour[i]);
    if (codes.source == TerminalCodes::Source::Direct) {
      codes.foreground[slot] = directColour(false, vga);
      codes.background[slot] = directColour(true, vga);
    } else {
      codes.foreground[slot] = indexed(false, nearest256(vga));
      codes.background[slot] = indexed(true, nearest256(vga));
    }
  }
}

bool loadTerminfo(const char* term, int fd) {
  TERMINAL* previous = cur_term;
  int status = 0;
  // With a status pointer setupterm returns an error; with null it would print a message and exit
  // the process.
  if (setupterm(term, fd, &status) != 0) return false;  // OK, which only curses.h names, is 0
  // Freed only after the new entry has loaded, so a failure leaves the old one usable.
  if (previous != nullptr && previous != cur_term) del_curterm(previous);
  return true;
}

TerminalCodes terminfoCodes(const char* colorterm) {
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
      // Each tiparm result is copied at once, as the next call may reuse its buffer.
      codes.foreground[static_cast<size_t>(i)] = expanded(tiparm(setaf, i));
      codes.background[static_cast<size_t>(i)] = expanded(tiparm(setab, i));
    }
    codes.source = colourSource(count, flag("RGB") || flag("Tc"), colorterm);
    fillVgaColours(codes, [&](bool background, int index) {
      return expanded(tiparm(background ? setab : setaf, index));
    });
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
    // The lambda owns a copy of cup, since the library's string goes when another entry replaces
    // this one. Without cup, moveTo stays empty and callers must test it.
    codes.moveTo = [cup = std::string(cup)](int row, int col) {
      return expanded(tiparm(cup.c_str(), row, col));
    };
  }
  return codes;
}

}  // namespace terminal
