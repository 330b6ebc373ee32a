#define NCURSES_NOMACROS
#include "terminal/key_decoder.h"

#include <curses.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace terminal {
namespace {

using forms::KeyEvent;
using forms::MouseEvent;
namespace key = forms::key;
constexpr int S = forms::kShiftBit, C = forms::kCtrlBit, A = forms::kAltBit;

CursesKey fn(int code) {
  return {true, code};
}
CursesKey chr(int ch) {
  return {false, ch};
}

std::string describe(const std::vector<KeyEvent>& events) {
  std::string out;
  for (const auto& e : events)
    out += "{" + std::to_string(e.keyCode) + "," + std::to_string(e.shift) + "," +
           std::to_string(e.ch) + "}";
  return out;
}

struct CursesCase {
  const char* name;
  std::vector<CursesKey> burst;
  std::vector<KeyEvent> expected;
};

TEST(KeyDecoderTest, CursesBurstsGiveTheOldKeyCodes) {
  const CursesCase cases[] = {
      {"up", {fn(KEY_UP)}, {{key::kUp, 0, 0}}},
      {"shift up", {fn(KEY_SR)}, {{key::kUp, S, 0}}},
      {"shift down", {fn(KEY_SF)}, {{key::kDown, S, 0}}},
      {"shift left", {fn(KEY_SLEFT)}, {{key::kLeft, S, 0}}},
      {"shift right", {fn(KEY_SRIGHT)}, {{key::kRight, S, 0}}},
      {"shift tab", {fn(KEY_BTAB)}, {{key::kTab, S, 0}}},
      {"F1", {fn(KEY_F(1))}, {{key::kF1, 0, 0}}},
      {"F10", {fn(KEY_F(10))}, {{key::kF10, 0, 0}}},
      {"shift F1 as F13", {fn(KEY_F(13))}, {{key::kF1, S, 0}}},
      {"page down", {fn(KEY_NPAGE)}, {{key::kPageDown, 0, 0}}},
      {"delete", {fn(KEY_DC)}, {{key::kDelete, 0, 0}}},
      {"backspace key", {fn(KEY_BACKSPACE)}, {{key::kBackspace, 0, 0}}},
      {"DEL byte is backspace", {chr(127)}, {{key::kBackspace, 0, 0}}},
      {"enter", {chr(13)}, {{key::kEnter, 0, 0}}},
      {"tab", {chr(9)}, {{key::kTab, 0, 0}}},
      {"ctrl+c is a key", {chr(3)}, {{'C', C, 0}}},
      {"lower letter", {chr('a')}, {{'A', 0, 'a'}}},
      {"upper letter", {chr('A')}, {{'A', S, 'A'}}},
      {"digit", {chr('7')}, {{'7', 0, '7'}}},
      {"unicode letter to cp437", {chr(0xE9)}, {{0x82, 0, 0x82}}},
      {"unmappable dropped", {chr(0x20AC)}, {}},
      {"lone escape", {chr(27)}, {{key::kEscape, 0, 0}}},
      {"alt+letter", {chr(27), chr('f')}, {{'F', A, 0}}},
      {"alt+shift+letter", {chr(27), chr('F')}, {{'F', A | S, 0}}},
      {"escape before arrow is alt", {chr(27), fn(KEY_UP)}, {{key::kUp, A, 0}}},
      {"two escapes", {chr(27), chr(27)}, {{key::kEscape, 0, 0}, {key::kEscape, 0, 0}}},
      {"unknown code dropped", {fn(KEY_MAX + 900)}, {}},
  };
  KeyDecoder decoder;
  for (const auto& c : cases)
    EXPECT_EQ(describe(decoder.decode(c.burst)), describe(c.expected)) << c.name;
}

TEST(KeyDecoderTest, PunctuationNeverPosesAsACursorKey) {
  // '&' is byte 38 (Up), '(' 40 (Down), '.' 46 (Delete), '-' 45 (Insert).
  KeyDecoder decoder;
  for (char ch : std::string("&('%$#!\".-")) {
    auto events = decoder.decode({chr(ch)});
    ASSERT_EQ(events.size(), 1u) << ch;
    EXPECT_EQ(events[0].ch, static_cast<uint8_t>(ch));
    for (int cursor : {key::kUp, key::kDown, key::kLeft, key::kRight, key::kHome, key::kEnd,
                       key::kPageUp, key::kPageDown, key::kInsert, key::kDelete})
      EXPECT_NE(events[0].keyCode, cursor) << ch;
  }
}

TEST(KeyDecoderTest, ExtendedKeysAreLearntFromTheirNames) {
  struct Named {
    const char* name;
    bool known;
    KeyEvent expected;
  };
  const Named names[] = {
      {"kUP5", true, {key::kUp, C, 0}},
      {"kDN6", true, {key::kDown, C | S, 0}},
      {"kLFT3", true, {key::kLeft, A, 0}},
      {"kRIT4", true, {key::kRight, A | S, 0}},
      {"kHOM7", true, {key::kHome, C | A, 0}},
      {"kEND8", true, {key::kEnd, C | A | S, 0}},
      {"kNXT5", true, {key::kPageDown, C, 0}},
      {"kDC2", true, {key::kDelete, S, 0}},
      {"kUP", true, {key::kUp, S, 0}},
      {"kUP9", false, {}},
      {"kUP1", false, {}},
      {"kXYZ5", false, {}},
      {"KEY_UP", false, {}},
  };
  KeyDecoder decoder;
  int code = 600;  // codes differ between terminfo entries; any free number will do
  for (const auto& n : names) {
    ++code;
    EXPECT_EQ(decoder.addNamedKey(code, n.name), n.known) << n.name;
    auto event = decoder.functionKey(code);
    EXPECT_EQ(event.has_value(), n.known) << n.name;
    if (event && n.known) {
      EXPECT_EQ(*event, n.expected) << n.name;
    }
  }
  // An explicitly defined sequence code.
  decoder.addKey(0x2000, {key::kUp, C, 0});
  EXPECT_EQ(describe(decoder.decode({chr(27), fn(0x2000)})), describe({{key::kUp, C | A, 0}}));
}

TEST(KeyDecoderTest, ModifierDigits) {
  const int expected[] = {0, 0, S, A, A | S, C, C | S, C | A, C | A | S, 0};
  for (int digit = 0; digit <= 9; ++digit) EXPECT_EQ(modifierBits(digit), expected[digit]) << digit;
}

std::string describe(const std::vector<InputEvent>& events) {
  std::string out;
  for (const auto& e : events) {
    if (const auto* k = std::get_if<KeyEvent>(&e)) {
      out += "K" + describe(std::vector<KeyEvent>{*k});
    } else {
      const auto& m = std::get<MouseEvent>(e);
      out += "M{" + std::to_string(static_cast<int>(m.kind)) + "," + std::to_string(m.row) + "," +
             std::to_string(m.col) + "}";
    }
  }
  return out;
}

std::string x10(int button, int col, int row) {
  return std::string("\033[M") + static_cast<char>(32 + button) + static_cast<char>(33 + col) +
         static_cast<char>(33 + row);
}

struct ByteCase {
  const char* name;
  std::string bytes;
  std::vector<InputEvent> expected;
};

TEST(KeyDecoderTest, RawBytesGiveKeysAndMouseEvents) {
  using K = MouseEvent::Kind;
  const ByteCase cases[] = {
      {"csi up", "\033[A", {KeyEvent{key::kUp, 0, 0}}},
      {"ctrl up", "\033[1;5A", {KeyEvent{key::kUp, C, 0}}},
      {"shift down", "\033[1;2B", {KeyEvent{key::kDown, S, 0}}},
      {"alt left", "\033[1;3D", {KeyEvent{key::kLeft, A, 0}}},
      {"ctrl shift right", "\033[1;6C", {KeyEvent{key::kRight, C | S, 0}}},
      {"all three home", "\033[1;8H", {KeyEvent{key::kHome, C | A | S, 0}}},
      {"ss3 up", "\033OA", {KeyEvent{key::kUp, 0, 0}}},
      {"ss3 F1", "\033OP", {KeyEvent{key::kF1, 0, 0}}},
      {"ss3 F4", "\033OS", {KeyEvent{key::kF4, 0, 0}}},
      {"F5", "\033[15~", {KeyEvent{key::kF5, 0, 0}}},
      {"F10", "\033[21~", {KeyEvent{key::kF10, 0, 0}}},
      {"ctrl F1", "\033[1;5P", {KeyEvent{key::kF1, C, 0}}},
      {"delete", "\033[3~", {KeyEvent{key::kDelete, 0, 0}}},
      {"ctrl page up", "\033[5;5~", {KeyEvent{key::kPageUp, C, 0}}},
      {"shift tab", "\033[Z", {KeyEvent{key::kTab, S, 0}}},
      {"lone escape", "\033", {KeyEvent{key::kEscape, 0, 0}}},
      {"alt+f", "\033f", {KeyEvent{'F', A, 0}}},
      {"two escapes", "\033\033", {KeyEvent{key::kEscape, 0, 0}, KeyEvent{key::kEscape, 0, 0}}},
      {"text then key", "x\033[B", {KeyEvent{'X', 0, 'x'}, KeyEvent{key::kDown, 0, 0}}},
      {"utf-8 to cp437", "\xc3\xa9", {KeyEvent{0x82, 0, 0x82}}},
      {"box drawing typed", "\xe2\x95\x94", {KeyEvent{0xC9, 0, 0xC9}}},
      {"unmappable dropped", "\xe2\x82\xac", {}},
      {"invalid utf-8 dropped", "\xff\xc3", {}},
      {"ctrl+c", "\x03", {KeyEvent{'C', C, 0}}},
      {"incomplete csi dropped", "\033[1;5", {}},
      {"unknown csi dropped", "\033[99~a", {KeyEvent{'A', 0, 'a'}}},
      {"x10 press", x10(0, 10, 5), {MouseEvent{K::Press, 5, 10}}},
      {"x10 release", x10(3, 79, 24), {MouseEvent{K::Release, 24, 79}}},
      {"x10 wheel up", x10(64, 0, 0), {MouseEvent{K::WheelUp, 0, 0}}},
      {"x10 right button ignored", x10(2, 1, 1), {}},
      {"x10 truncated", "\033[M !", {}},
      {"sgr press", "\033[<0;11;6M", {MouseEvent{K::Press, 5, 10}}},
      {"sgr release", "\033[<0;11;6m", {MouseEvent{K::Release, 5, 10}}},
      {"sgr wheel down", "\033[<65;1;1M", {MouseEvent{K::WheelDown, 0, 0}}},
      {"sgr motion ignored", "\033[<32;5;5M", {}},
      {"sgr wide terminal", "\033[<0;200;60M", {MouseEvent{K::Press, 59, 199}}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(describe(decodeBytes(c.bytes)), describe(c.expected)) << c.name;
}

TEST(KeyDecoderTest, EveryPrefixOfAStreamDecodesSafely) {
  const std::string stream =
      "a\033[1;5A\033OP" + x10(0, 3, 4) + "\033[<0;11;6M\xc3\xa9\033f\033[15~";
  const size_t full = decodeBytes(stream).size();
  EXPECT_EQ(full, 8u);
  for (size_t n = 0; n <= stream.size(); ++n)
    EXPECT_LE(decodeBytes(stream.substr(0, n)).size(), full);
}

TEST(ClickTrackerTest, SecondPressAtTheSameCellSoonIsADoubleClick) {
  using K = MouseEvent::Kind;
  struct Step {
    int row, col;
    int64_t time;
    K expected;
  };
  const Step steps[] = {
      {3, 4, 1000, K::Press},       {3, 4, 1300, K::DoubleClick},
      {3, 4, 1350, K::Press},  // a third press starts over
      {3, 5, 1400, K::Press},  // another cell
      {3, 5, 2000, K::Press},  // too late
      {3, 5, 2400, K::DoubleClick},
  };
  ClickTracker tracker(400);
  for (const auto& s : steps) EXPECT_EQ(tracker.press(s.row, s.col, s.time), s.expected) << s.time;
}

}  // namespace
}  // namespace terminal
