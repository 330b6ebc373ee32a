#include "terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace terminal {
namespace {

using forms::KeyEvent;
using forms::MouseEvent;
namespace key = forms::key;
constexpr int S = forms::kShiftBit, C = forms::kCtrlBit, A = forms::kAltBit;
using K = MouseEvent::Kind;

std::string describe(const std::vector<InputEvent>& events) {
  std::string out;
  for (const auto& e : events) {
    if (const auto* k = std::get_if<KeyEvent>(&e)) {
      out += "K{" + std::to_string(k->keyCode) + "," + std::to_string(k->shift) + "," +
             std::to_string(k->ch) + "}";
    } else if (const auto* m = std::get_if<MouseEvent>(&e)) {
      out += "M{" + std::to_string(static_cast<int>(m->kind)) + "," + std::to_string(m->row) + "," +
             std::to_string(m->col) + "}";
    } else {
      out += "P{";
      for (unsigned char c : std::get<PasteEvent>(e).bytes) out += std::to_string(c) + ".";
      out += "}";
    }
  }
  return out;
}

KeyEvent k(int code, int shift = 0, uint8_t ch = 0) {
  return KeyEvent{code, shift, ch};
}

PasteEvent paste(std::string bytes) {
  return PasteEvent{std::move(bytes)};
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

void expectCases(const std::vector<ByteCase>& cases) {
  for (const auto& c : cases)
    EXPECT_EQ(describe(decodeBytes(c.bytes)), describe(c.expected)) << c.name;
}

TEST(KeyDecoderTest, TypedCharactersAndControlBytes) {
  expectCases({
      {"lower letter", "a", {k('A', 0, 'a')}},
      {"upper letter", "A", {k('A', S, 'A')}},
      {"digit", "7", {k('7', 0, '7')}},
      {"enter as CR", "\r", {k(key::kEnter)}},
      {"enter as LF", "\n", {k(key::kEnter)}},
      {"tab", "\t", {k(key::kTab)}},
      {"backspace as DEL", "\x7f", {k(key::kBackspace)}},
      {"backspace as BS", "\x08", {k(key::kBackspace)}},
      {"ctrl+c is a key", "\x03", {k('C', C)}},
      {"ctrl+a", "\x01", {k('A', C)}},
      {"ctrl+z", "\x1a", {k('Z', C)}},
      {"ctrl+space", std::string(1, '\0'), {k(key::kSpace, C)}},
      {"other control byte dropped", "\x1c", {}},
      {"utf-8 to cp437", "\xc3\xa9", {k(0x82, 0, 0x82)}},
      {"box drawing typed", "\xe2\x95\x94", {k(0xC9, 0, 0xC9)}},
      {"unmappable dropped", "\xe2\x82\xac", {}},
      {"invalid utf-8 dropped", "\xff\xc3", {}},
      {"text then key", "x\033[B", {k('X', 0, 'x'), k(key::kDown)}},
  });
}

TEST(KeyDecoderTest, EscapeAndAltKeys) {
  expectCases({
      {"lone escape", "\033", {k(key::kEscape)}},
      {"two escapes", "\033\033", {k(key::kEscape), k(key::kEscape)}},
      {"alt+f", "\033f", {k('F', A)}},
      {"alt+shift+f", "\033F", {k('F', A | S)}},
      {"alt+digit", "\0335", {k('5', A)}},
      {"alt+backspace", "\033\x7f", {k(key::kBackspace, A)}},
      {"alt+enter", "\033\r", {k(key::kEnter, A)}},
      {"escape before a cursor key is alt", "\033\033[A", {k(key::kUp, A)}},
      {"escape before an ss3 key is alt", "\033\033OD", {k(key::kLeft, A)}},
      {"escape before a letter", "\033\033x", {k(key::kEscape), k('X', A)}},
      {"alt+bracket at the end", "\033[", {k(219, A)}},
  });
}

TEST(KeyDecoderTest, CursorAndEditingKeysOfEveryTerminalFamily) {
  expectCases({
      // xterm and tmux, normal and application cursor mode
      {"csi up", "\033[A", {k(key::kUp)}},
      {"csi down", "\033[B", {k(key::kDown)}},
      {"csi right", "\033[C", {k(key::kRight)}},
      {"csi left", "\033[D", {k(key::kLeft)}},
      {"ss3 up", "\033OA", {k(key::kUp)}},
      {"ss3 left", "\033OD", {k(key::kLeft)}},
      {"csi home", "\033[H", {k(key::kHome)}},
      {"csi end", "\033[F", {k(key::kEnd)}},
      {"ss3 home", "\033OH", {k(key::kHome)}},
      {"ss3 end", "\033OF", {k(key::kEnd)}},
      {"ss3 keypad enter", "\033OM", {k(key::kEnter)}},
      {"shift up", "\033[1;2A", {k(key::kUp, S)}},
      {"alt left", "\033[1;3D", {k(key::kLeft, A)}},
      {"alt shift left", "\033[1;4D", {k(key::kLeft, A | S)}},
      {"ctrl up", "\033[1;5A", {k(key::kUp, C)}},
      {"ctrl shift right", "\033[1;6C", {k(key::kRight, C | S)}},
      {"ctrl alt down", "\033[1;7B", {k(key::kDown, C | A)}},
      {"all three home", "\033[1;8H", {k(key::kHome, C | A | S)}},
      {"shift end", "\033[1;2F", {k(key::kEnd, S)}},
      {"ss3 with modifier", "\033O5A", {k(key::kUp, C)}},
      // tmux, rxvt and the Linux console Home and End
      {"home 1~", "\033[1~", {k(key::kHome)}},
      {"end 4~", "\033[4~", {k(key::kEnd)}},
      {"home 7~", "\033[7~", {k(key::kHome)}},
      {"end 8~", "\033[8~", {k(key::kEnd)}},
      {"insert", "\033[2~", {k(key::kInsert)}},
      {"delete", "\033[3~", {k(key::kDelete)}},
      {"page up", "\033[5~", {k(key::kPageUp)}},
      {"page down", "\033[6~", {k(key::kPageDown)}},
      {"shift delete", "\033[3;2~", {k(key::kDelete, S)}},
      {"ctrl page up", "\033[5;5~", {k(key::kPageUp, C)}},
      {"shift tab", "\033[Z", {k(key::kTab, S)}},
      // rxvt's own modified keys
      {"rxvt shift up", "\033[a", {k(key::kUp, S)}},
      {"rxvt shift down", "\033[b", {k(key::kDown, S)}},
      {"rxvt shift right", "\033[c", {k(key::kRight, S)}},
      {"rxvt shift left", "\033[d", {k(key::kLeft, S)}},
      {"rxvt ctrl up", "\033Oa", {k(key::kUp, C)}},
      {"rxvt ctrl left", "\033Od", {k(key::kLeft, C)}},
      {"rxvt shift home", "\033[7$", {k(key::kHome, S)}},
      {"rxvt ctrl end", "\033[8^", {k(key::kEnd, C)}},
      {"rxvt ctrl shift delete", "\033[3@", {k(key::kDelete, C | S)}},
  });
}

TEST(KeyDecoderTest, FunctionKeysOfEveryTerminalFamily) {
  expectCases({
      {"ss3 F1", "\033OP", {k(key::kF1)}},
      {"ss3 F2", "\033OQ", {k(key::kF2)}},
      {"ss3 F3", "\033OR", {k(key::kF3)}},
      {"ss3 F4", "\033OS", {k(key::kF4)}},
      {"rxvt F1", "\033[11~", {k(key::kF1)}},
      {"rxvt F4", "\033[14~", {k(key::kF4)}},
      {"linux F1", "\033[[A", {k(key::kF1)}},
      {"linux F5", "\033[[E", {k(key::kF5)}},
      {"F5", "\033[15~", {k(key::kF5)}},
      {"F6", "\033[17~", {k(key::kF6)}},
      {"F9", "\033[20~", {k(key::kF9)}},
      {"F10", "\033[21~", {k(key::kF10)}},
      {"F11", "\033[23~", {k(key::kF10 + 1)}},
      {"F12", "\033[24~", {k(key::kF10 + 2)}},
      {"ctrl F1", "\033[1;5P", {k(key::kF1, C)}},
      {"shift F5", "\033[15;2~", {k(key::kF5, S)}},
      {"F13 is shift F1", "\033[25~", {k(key::kF1, S)}},
      {"F15 is shift F3", "\033[28~", {k(key::kF3, S)}},
      {"F20 is shift F8", "\033[34~", {k(key::kF1 + 7, S)}},
  });
}

TEST(KeyDecoderTest, MouseReportsAndOtherSequences) {
  expectCases({
      {"x10 press", x10(0, 10, 5), {MouseEvent{K::Press, 5, 10}}},
      {"x10 release", x10(3, 79, 24), {MouseEvent{K::Release, 24, 79}}},
      {"x10 wheel up", x10(64, 0, 0), {MouseEvent{K::WheelUp, 0, 0}}},
      {"x10 right button ignored", x10(2, 1, 1), {}},
      {"x10 truncated", "\033[M !", {}},
      {"sgr press", "\033[<0;11;6M", {MouseEvent{K::Press, 5, 10}}},
      {"sgr release", "\033[<0;11;6m", {MouseEvent{K::Release, 5, 10}}},
      {"sgr shift press", "\033[<4;1;1M", {MouseEvent{K::Press, 0, 0}}},
      {"sgr wheel up", "\033[<64;3;2M", {MouseEvent{K::WheelUp, 1, 2}}},
      {"sgr wheel down", "\033[<65;1;1M", {MouseEvent{K::WheelDown, 0, 0}}},
      {"sgr motion ignored", "\033[<32;5;5M", {}},
      {"sgr right button ignored", "\033[<2;5;5M", {}},
      {"sgr wide terminal", "\033[<0;200;60M", {MouseEvent{K::Press, 59, 199}}},
      {"incomplete csi dropped", "\033[1;5", {}},
      {"unknown csi dropped", "\033[99~a", {k('A', 0, 'a')}},
      {"terminal reply dropped", "\033[?62;4cz", {k('Z', 0, 'z')}},
      {"csi broken by a control byte", "\033[1\x01", {k('A', C)}},
  });
}

TEST(KeyDecoderTest, PunctuationNeverPosesAsACursorKey) {
  // '&' is byte 38 (Up), '(' 40 (Down), '.' 46 (Delete), '-' 45 (Insert).
  for (char ch : std::string("&('%$#!\".-")) {
    auto events = decodeBytes(std::string(1, ch));
    ASSERT_EQ(events.size(), 1u) << ch;
    const auto& event = std::get<KeyEvent>(events[0]);
    EXPECT_EQ(event.ch, static_cast<uint8_t>(ch));
    for (int cursor : {key::kUp, key::kDown, key::kLeft, key::kRight, key::kHome, key::kEnd,
                       key::kPageUp, key::kPageDown, key::kInsert, key::kDelete})
      EXPECT_NE(event.keyCode, cursor) << ch;
  }
}

TEST(KeyDecoderTest, ModifierDigits) {
  const int expected[] = {0, 0, S, A, A | S, C, C | S, C | A, C | A | S, 0};
  for (int digit = 0; digit <= 9; ++digit) EXPECT_EQ(modifierBits(digit), expected[digit]) << digit;
}

// Reads split anywhere give the events of the whole input, as long as the escape delay does
// not pass between them.
TEST(InputDecoderTest, AReadSplitAnywhereGivesTheSameEvents) {
  const std::string streams[] = {
      "a\033[1;5A\033OP" + x10(0, 3, 4) + "\033[<0;11;6M\xc3\xa9\033f\033[15~\033[[B\033\033[C",
      "x\033[200~Paste \xc3\xa9\r\n\033[A\tTwo\033[201~y\033[Z",
  };
  for (const auto& stream : streams) {
    const std::string whole = describe(decodeBytes(stream));
    for (size_t cut = 0; cut <= stream.size(); ++cut) {
      InputDecoder decoder;
      auto events = decoder.feed(stream.substr(0, cut));
      for (auto& e : decoder.feed(stream.substr(cut))) events.push_back(e);
      for (auto& e : decoder.finish()) events.push_back(e);
      EXPECT_EQ(describe(events), whole) << "cut at " << cut;
    }
  }
}

// A sequence that arrives a few bytes per read goes on from where the last read stopped: the
// events are those of the whole input, however long the sequence, and what ends or breaks it.
TEST(InputDecoderTest, ShortReadsOfLongSequencesGiveTheEventsOfTheWholeInput) {
  std::string manyParams = "\033[";
  for (int i = 0; i < 40; ++i) manyParams += "1;";
  const std::string streams[] = {
      manyParams + "5A" + "q",                      // more parameters than a key has: dropped
      "\033[1;" + std::string(300, '0') + "5C",     // a long number
      "\033[<0;11;6M\033[<0;11;6m",                 // SGR mouse, private mark
      "\033O" + std::string(50, '5') + "A\033O5P",  // SS3 modifier digits
      "\033\033[1;3C\033\033O5D",                   // Alt before a sequence
      "\033[1;5\x01A\033[ !\x7f",                   // broken by a control byte
      "\033[" + std::string(30, ';') + "x\033[1~",  // a break at the 17th parameter
      "\033[200~a\033[1;5Ab\033[201~\033[2;5~",     // a paste, then a key
      "\033[1;5\033[A\033O5\033OB",                 // a sequence cut by the next one
  };
  for (const auto& stream : streams) {
    for (size_t size : {1, 2, 3, 7}) {  // more than one byte: text before a cut sequence
      InputDecoder decoder;
      std::vector<InputEvent> events;
      for (size_t at = 0; at < stream.size(); at += size)
        decoder.feed(std::string_view(stream).substr(at, size), events);
      for (auto& e : decoder.finish()) events.push_back(e);
      EXPECT_EQ(describe(events), describe(decodeBytes(stream))) << stream << " by " << size;
      EXPECT_FALSE(decoder.waiting());
    }
  }
  // The whole stream's events, typed out for two of them.
  EXPECT_EQ(describe(decodeBytes(streams[1])), describe({k(key::kRight, C)}));
  EXPECT_EQ(describe(decodeBytes(streams[3])), describe({k(key::kUp, C), k(key::kF1, C)}));
}

TEST(InputDecoderTest, CutSequencesWaitUntilTheEscapeDelayPasses) {
  struct Case {
    const char* name;
    std::string first;  // read, then the delay passes, then second is read
    std::string second;
    std::vector<InputEvent> beforeDelay, atDelay, afterDelay;
  };
  const Case cases[] = {
      {"lone escape", "\033", "f", {}, {k(key::kEscape)}, {k('F', 0, 'f')}},
      {"escape and letter in one read", "\033f", "", {k('F', A)}, {}, {}},
      {"cut csi is dropped", "\033[1;5", "A", {}, {}, {k('A', S, 'A')}},
      {"escape and bracket", "\033[", "", {}, {k(219, A)}, {}},
      {"escape and O", "\033O", "", {}, {k('O', A | S)}, {}},
      {"cut utf-8 is dropped", "\xc3", "a", {}, {}, {k('A', 0, 'a')}},
      {"text before a cut sequence",
       "ab\033[",
       "",
       {k('A', 0, 'a'), k('B', 0, 'b')},
       {k(219, A)},
       {}},
  };
  for (const auto& c : cases) {
    InputDecoder decoder;
    EXPECT_EQ(describe(decoder.feed(c.first)), describe(c.beforeDelay)) << c.name;
    EXPECT_EQ(decoder.waiting(), !c.atDelay.empty() || c.first != "\033f") << c.name;
    EXPECT_EQ(describe(decoder.expire()), describe(c.atDelay)) << c.name;
    EXPECT_FALSE(decoder.waiting()) << c.name;
    EXPECT_EQ(describe(decoder.feed(c.second)), describe(c.afterDelay)) << c.name;
  }
}

TEST(InputDecoderTest, BracketedPasteIsOneEventOfCodePage437Text) {
  expectCases({
      {"plain", "\033[200~Paste One\033[201~", {paste("Paste One")}},
      {"line ends and tab kept for the control",
       "\033[200~One\r\nTwo\rThree\nFour\tFive\033[201~",
       {paste("One\nTwo\nThree\nFour\tFive")}},
      {"utf-8 converted",
       "\033[200~\xc3\xa9\xe2\x95\x94\xe2\x82\xac\033[201~",
       {paste("\x82\xc9")}},
      {"keys around it stay keys",
       "a\033[200~b\033[201~\r",
       {k('A', 0, 'a'), paste("b"), k(key::kEnter)}},
      {"sequences inside are text, not keys",
       "\033[200~x\033[Ay\033\033fz\033[201~",
       {paste("x[Ayfz")}},
      {"a start marker inside is dropped", "\033[200~a\033[200~b\033[201~", {paste("ab")}},
      {"and one that dropping another leaves behind",
       "\033[200~a\033[20\033[200~0~b\033[201~",
       {paste("ab")}},
      {"control bytes inside dropped", "\033[200~a\x03\x7f\x1a b\033[201~", {paste("a b")}},
      {"empty paste gives nothing", "\033[200~\033[201~", {}},
      {"stray end marker ignored", "\033[201~q", {k('Q', 0, 'q')}},
      {"unterminated paste delivered at the end of input",
       "\033[200~open\rend",
       {paste("open\nend")}},
  });
}

TEST(InputDecoderTest, AnUnterminatedPasteNeitherTypesKeysNorGrowsWithoutBound) {
  InputDecoder decoder;
  EXPECT_TRUE(decoder.feed("\033[200~abc\r").empty());
  EXPECT_TRUE(decoder.inPaste());
  EXPECT_FALSE(decoder.waiting());
  EXPECT_TRUE(decoder.expire().empty()) << "the escape delay does not end a paste";
  EXPECT_TRUE(decoder.feed("\033[20").empty()) << "a cut end marker waits";
  EXPECT_TRUE(decoder.feed("1").empty());
  // Far more than the limit arrives; only the limit is kept.
  const std::string flood(3 * kPasteLimit, 'x');
  EXPECT_TRUE(decoder.feed(flood).empty());
  auto events = decoder.feed("\033[201~q");
  ASSERT_EQ(events.size(), 2u);
  // The first 64 KiB of raw bytes: "abc\r", the broken marker (its ESC dropped), then x.
  const std::string& text = std::get<PasteEvent>(events[0]).bytes;
  EXPECT_EQ(text.size(), 64u * 1024 - 1);
  EXPECT_TRUE(text == "abc\n[201" + std::string(64 * 1024 - 9, 'x')) << text.substr(0, 12);
  EXPECT_EQ(describe({events[1]}), describe({k('Q', 0, 'q')}));
  EXPECT_FALSE(decoder.inPaste());

  // A paste whose end never comes is finished by the reader after a pause.
  EXPECT_TRUE(decoder.feed("\033[200~late").empty());
  EXPECT_EQ(describe(decoder.finish()), describe({paste("late")}));
  EXPECT_EQ(describe(decoder.feed("a")), describe({k('A', 0, 'a')}));
}

// Thousands of start markers inside one paste (within its size bound): dropped in one pass.
TEST(InputDecoderTest, APasteOfManyStartMarkersKeepsItsText) {
  std::string stream = "\033[200~";
  for (int i = 0; i < 5000; ++i) stream += "\033[200~x";
  stream += "\033[201~";
  InputDecoder decoder;
  const auto events = decoder.feed(stream);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(std::get<PasteEvent>(events[0]).bytes, std::string(5000, 'x'));
}

TEST(InputDecoderTest, PasteTextConversion) {
  const struct {
    std::string utf8, cp437;
  } cases[] = {
      {"plain", "plain"},       {"a\r\nb", "a\nb"},   {"a\r\rb", "a\n\nb"},
      {"a\n\rb", "a\n\nb"},     {"\t", "\t"},         {"\xc3\xa9t\xc3\xa9", "\x82t\x82"},
      {"\xe2\x96\x91", "\xb0"},  // light shade
      {"\xff\xfe", ""},         {"\x1b\x07\x7f", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(pasteToCp437(c.utf8), c.cp437) << c.utf8;
}

TEST(ClickTrackerTest, SecondPressAtTheSameCellSoonIsADoubleClick) {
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
