/*
 * Feeds byte strings as terminals send them into the input decoder and compares the key, mouse and
 * paste events that come out. Both sides are turned into text by describe(), so lists of mixed
 * events can be compared and printed. expectCases() decodes a string in one call; expectEveryWay()
 * also splits it into single bytes and at every inner point, because the decoder has to carry an
 * unfinished sequence from one feed() to the next. What is still open is settled by expire() when
 * the escape delay passes, or by finish() at the end of input; an open paste outlasts the first
 * but not the second. The last tests cover the delay's setting and the double-click tracker.
 */
#include "terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace terminal {
namespace {

using forms::KeyEvent;
using forms::MouseEvent;
namespace key = forms::key;
constexpr int S = forms::kShiftBit, C = forms::kCtrlBit, A = forms::kAltBit;
using K = MouseEvent::Kind;

// Writes the events one after another as decimal numbers: k('A', 0, 'a') becomes K{65,0,97}, and a
// paste of "On" becomes P{79.110.}. The closing braces keep neighbours apart, so two different
// lists cannot run together into the same text.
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
      // Going through unsigned char prints a code page 437 byte such as 0x82 as 130; a plain char
      // would give -126 where char is signed.
      for (unsigned char c : std::get<PasteEvent>(e).bytes) out += std::to_string(c) + ".";
      out += "}";
    }
  }
  return out;
}

// With ch left at 0 the event is a key that types no character, which is what the tables expect
// for Alt and Ctrl combinations as well as for cursor and function keys.
KeyEvent k(int code, int shift = 0, uint8_t ch = 0) {
  return KeyEvent{code, shift, ch};
}

// The bytes are the text after conversion, so expected values are written in code page 437 with LF
// as the line end, not as the terminal sent them.
PasteEvent paste(std::string bytes) {
  return PasteEvent{std::move(bytes)};
}

// Builds an X10 mouse report from cells counted from 0. The protocol adds 32 to each value and
// counts cells from 1, hence 33 for column and row: x10(0, 10, 5) ends in the bytes 32, 43 and 38.
// The column comes before the row here, while MouseEvent takes the row first.
std::string x10(int button, int col, int row) {
  return std::string("\033[M") + static_cast<char>(32 + button) + static_cast<char>(33 + col) +
         static_cast<char>(33 + row);
}

struct ByteCase {
  const char* name;
  // A std::string can hold a NUL byte, which Ctrl+Space sends; that case has to use the length
  // constructor, as a literal would end at the NUL.
  std::string bytes;
  std::vector<InputEvent> expected;
};

// Treats each string as the complete input, so a sequence left open at its end is settled at once:
// a lone ESC comes out as the Escape key without any delay being played.
void expectCases(const std::vector<ByteCase>& cases) {
  for (const auto& c : cases)
    EXPECT_EQ(describe(decodeBytes(c.bytes)), describe(c.expected)) << c.name;
}

// A letter's key code is its capital, with Shift set when a capital was typed and the character
// itself in ch. Beyond ASCII, code and ch are both the code page 437 byte, so é gives 0x82 twice,
// and the euro sign, which that page lacks, gives nothing. Bytes that are not UTF-8 count as Alt
// plus their low seven bits: 0xFF leaves 0x7F, Backspace, and a lone 0xC3 leaves 0x43, a capital
// C, hence Alt and Shift.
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
      {"invalid utf-8 is eighth-bit meta", "\xff\xc3", {k(key::kBackspace, A), k('C', A | S)}},
      {"text then key", "x\033[B", {k('X', 0, 'x'), k(key::kDown)}},
  });
}

// What follows decides the meaning of ESC. Before a letter it is Alt, before Up or Down it is Alt
// on the whole sequence, and in ESC ESC x the first is a key of its own while the second makes
// Alt+X. ESC [ with nothing after it cannot be a sequence any more, so it becomes Alt and the
// bracket key, code 219.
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
      {"escape before an ss3 key is alt", "\033\033OB", {k(key::kDown, A)}},
      {"escape before a letter", "\033\033x", {k(key::kEscape), k('X', A)}},
      {"alt+bracket at the end", "\033[", {k(219, A)}},
  });
}

// In the xterm form the modifier parameter is one more than the sum of Shift 1, Alt 2 and Ctrl 4:
// in ESC [ 1 ; 6 C, 6 - 1 = 5 is Ctrl and Shift. The rxvt form carries the modifier in the final
// byte instead, and there the introducer matters: ESC [ a is Shift+Up but ESC O a is Ctrl+Up.
// Folding the case of final letters would lose both.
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

// The numbers before the tilde have gaps (15 is F5, 17 is F6, 21 is F10, 23 is F11), so no single
// offset turns them into keys. In ESC [ [ A the second bracket would by the general CSI rules
// already end the sequence; the decoder has to read one byte more, or the A would be typed.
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
      {"F13 is shift F3", "\033[25~", {k(key::kF3, S)}},
      {"F15 is shift F5", "\033[28~", {k(key::kF5, S)}},
      {"F20 is shift F10", "\033[34~", {k(key::kF10, S)}},
  });
}

// SGR reports count cells from 1 and put the column first, so 0;11;6 is row 5, column 10; M is a
// press and m a release, whereas X10 tells a release by button value 3. In the button number 4 is
// Shift and does not change the event, 32 marks motion and 64 and 65 are the wheel. A broken or
// unknown sequence takes its bytes with it: in ESC [ 1 Ctrl+A the 1 is not typed, but the control
// byte still acts as a key.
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
    // The ten characters are bytes 33 to 40, 45 and 46, so using the byte itself as the key code
    // would clash with codes that stand for cursor and editing keys.
    auto events = decodeBytes(std::string(1, ch));
    // An ASSERT, because the next line reads events[0], which must not happen on an empty list.
    ASSERT_EQ(events.size(), 1u) << ch;
    const auto& event = std::get<KeyEvent>(events[0]);
    // The typed character still has to arrive unchanged in ch, even though the key code must
    // differ from it where the two would be confused.
    EXPECT_EQ(event.ch, static_cast<uint8_t>(ch));
    for (int cursor : {key::kUp, key::kDown, key::kLeft, key::kRight, key::kHome, key::kEnd,
                       key::kPageUp, key::kPageDown, key::kInsert, key::kDelete})
      EXPECT_NE(event.keyCode, cursor) << ch;
  }
}

TEST(KeyDecoderTest, ModifierDigits) {
  // The index is the digit. 1 means no modifier and 2 to 8 are one more than the sum of Shift 1,
  // Alt 2 and Ctrl 4, so 7 is 6 + 1, Ctrl and Alt. 0 and 9 lie outside that range and give no
  // modifier bits.
  const int expected[] = {0, 0, S, A, A | S, C, C | S, C | A, C | A | S, 0};
  for (int digit = 0; digit <= 9; ++digit) EXPECT_EQ(modifierBits(digit), expected[digit]) << digit;
}

// Reads split anywhere give the events of the whole input, as long as the escape delay does
// not pass between them.
TEST(InputDecoderTest, AReadSplitAnywhereGivesTheSameEvents) {
  // Together the streams hold CSI and SS3 keys, both mouse forms, a two-byte character, Alt keys,
  // a console function key and a paste with its markers, so the cut falls inside every one of
  // these.
  const std::string streams[] = {
      "a\033[1;5A\033OP" + x10(0, 3, 4) + "\033[<0;11;6M\xc3\xa9\033f\033[15~\033[[B\033\033[C",
      "x\033[200~Paste \xc3\xa9\r\n\033[A\tTwo\033[201~y\033[Z",
  };
  for (const auto& stream : streams) {
    // The reference is the decoder's own result for one read, so this test shows that splitting
    // changes nothing; the tables with typed-out events pin down what the result is.
    const std::string whole = describe(decodeBytes(stream));
    // Both ends are included, so at cut 0 and at the full length one of the reads is empty, and an
    // empty read must neither add an event nor disturb the state.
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
  // Forty "1;" and a final 5 make 41 parameters, far past the seventeen that a later test shows to
  // be refused. The sequence must still be read up to its final byte, or the rest would be typed.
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
    // Reads of 2, 3 and 7 bytes can hold the end of one sequence and the start of the next, which
    // single bytes cannot.
    for (size_t size : {1, 2, 3, 7}) {  // more than one byte: text before a cut sequence
      InputDecoder decoder;
      std::vector<InputEvent> events;
      // substr stops at the end of the view, so the last read may be shorter than size.
      for (size_t at = 0; at < stream.size(); at += size)
        decoder.feed(std::string_view(stream).substr(at, size), events);
      for (auto& e : decoder.finish()) events.push_back(e);
      EXPECT_EQ(describe(events), describe(decodeBytes(stream))) << stream << " by " << size;
      // After finish() nothing may be left open, whatever the stream ended with.
      EXPECT_FALSE(decoder.waiting());
    }
  }
  // The whole stream's events, typed out for two of them.
  EXPECT_EQ(describe(decodeBytes(streams[1])), describe({k(key::kRight, C)}));
  // Fifty digits 5 in an SS3 sequence still mean Ctrl, neither a huge number nor a dropped key.
  // Typed-out events are needed here because the loop above would also pass if every way of
  // reading were wrong alike.
  EXPECT_EQ(describe(decodeBytes(streams[3])), describe({k(key::kUp, C), k(key::kF1, C)}));
}

TEST(InputDecoderTest, CutSequencesWaitUntilTheEscapeDelayPasses) {
  struct Case {
    const char* name;
    std::string first;  // read, then the delay passes, then second is read
    std::string second;
    std::vector<InputEvent> beforeDelay, atDelay, afterDelay;
  };
  // What the delay finds open is settled by its kind. A lone ESC becomes Escape, ESC and one byte
  // become Alt with that key, and a CSI with parameters or a string with content is dropped.
  // Afterwards reading starts afresh: once ESC [ 1 ; 5 is gone, a late A is a typed capital, and
  // once the ESC of a cut string terminator has become Escape, the backslash is typed as well.
  const Case cases[] = {
      {"lone escape", "\033", "f", {}, {k(key::kEscape)}, {k('F', 0, 'f')}},
      {"escape and letter in one read", "\033f", "", {k('F', A)}, {}, {}},
      {"cut csi is dropped", "\033[1;5", "A", {}, {}, {k('A', S, 'A')}},
      {"escape and bracket", "\033[", "", {}, {k(219, A)}, {}},
      {"escape and O", "\033O", "", {}, {k('O', A | S)}, {}},
      {"cut utf-8 is eighth-bit meta", "\xc3", "a", {}, {k('C', A | S)}, {k('A', 0, 'a')}},
      {"cut string is dropped", "\033Pabc", "q", {}, {}, {k('Q', 0, 'q')}},
      {"string introducer alone", "\033P", "q", {}, {k('P', A | S)}, {k('Q', 0, 'q')}},
      {"cut string terminator",
       "\033]1;x\033",
       "\\q",
       {},
       {k(key::kEscape)},
       {forms::charKey('\\'), k('Q', 0, 'q')}},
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
    // The expected events alone cannot tell whether the decoder waits, since a cut CSI waits and
    // then gives nothing. The one case that is complete after its first read is therefore named by
    // its bytes.
    EXPECT_EQ(decoder.waiting(), !c.atDelay.empty() || c.first != "\033f") << c.name;
    // No time passes in the test: calling expire() is what tells the decoder that the delay is
    // over, so it has to come between the two reads.
    EXPECT_EQ(describe(decoder.expire()), describe(c.atDelay)) << c.name;
    EXPECT_FALSE(decoder.waiting()) << c.name;
    EXPECT_EQ(describe(decoder.feed(c.second)), describe(c.afterDelay)) << c.name;
  }
}

// CR LF, CR and LF each become a single LF, so a Windows line end does not paste an empty line.
// ESC is dropped inside a paste while the rest of its sequence stays as text: ESC [ A leaves "[A"
// and cannot move the cursor.
TEST(InputDecoderTest, BracketedPasteIsOneEventOfCodePage437Text) {
  // Dropping a start marker can create a new one. In ESC [ 2 0, ESC [ 2 0 0 ~, 0 ~ the middle
  // piece goes, and the outer pieces join to ESC [ 2 0 0 ~, which has to go too, so a single
  // search and replace over the original text is not enough.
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
  // An open paste does not count as waiting, so a reader that goes by waiting() does not apply the
  // short escape delay to it.
  EXPECT_FALSE(decoder.waiting());
  EXPECT_TRUE(decoder.expire().empty()) << "the escape delay does not end a paste";
  EXPECT_TRUE(decoder.feed("\033[20").empty()) << "a cut end marker waits";
  // ESC [ 2 0 1 is now one byte short of the end marker. The flood starts with x instead of the
  // tilde, so these five bytes turn out to be text.
  EXPECT_TRUE(decoder.feed("1").empty());
  // Far more than the limit arrives; only the limit is kept.
  const std::string flood(3 * kPasteLimit, 'x');
  EXPECT_TRUE(decoder.feed(flood).empty());
  // The end marker must be recognised although the bytes before it were past the limit and thrown
  // away; otherwise the paste would never end and q would be lost in it.
  auto events = decoder.feed("\033[201~q");
  ASSERT_EQ(events.size(), 2u);
  // The first 64 KiB of raw bytes: "abc\r", the broken marker (its ESC dropped), then x.
  const std::string& text = std::get<PasteEvent>(events[0]).bytes;
  // Of 65,536 raw bytes one is dropped, the ESC of the broken marker. "abc", CR and ESC [ 2 0 1
  // are 9 raw bytes and 8 bytes of text, so 65,536 - 9 = 65,527 x follow and the text has 65,535
  // bytes.
  EXPECT_EQ(text.size(), 64u * 1024 - 1);
  // Compared inside EXPECT_TRUE so that a failure prints the first twelve bytes and not two texts
  // of 64 KiB.
  EXPECT_TRUE(text == "abc\n[201" + std::string(64 * 1024 - 9, 'x')) << text.substr(0, 12);
  EXPECT_EQ(describe({events[1]}), describe({k('Q', 0, 'q')}));
  EXPECT_FALSE(decoder.inPaste());

  // A paste whose end never comes is finished by the reader after a pause.
  EXPECT_TRUE(decoder.feed("\033[200~late").empty());
  // finish() delivers the open paste that expire() left alone, and the same decoder then reads
  // keys again.
  EXPECT_EQ(describe(decoder.finish()), describe({paste("late")}));
  EXPECT_EQ(describe(decoder.feed("a")), describe({k('A', 0, 'a')}));
}

// Thousands of start markers inside one paste (within its size bound): dropped in one pass.
TEST(InputDecoderTest, APasteOfManyStartMarkersKeepsItsText) {
  // This first marker opens the paste; the 5000 that follow lie inside it and are the ones to be
  // dropped.
  std::string stream = "\033[200~";
  // A marker is six bytes and the x one, so the loop adds 5000 * 7 = 35,000 bytes, which stays
  // under the 64 KiB limit. With a count that went past it, some x would be cut off and the
  // comparison below would fail.
  for (int i = 0; i < 5000; ++i) stream += "\033[200~x";
  stream += "\033[201~";
  InputDecoder decoder;
  const auto events = decoder.feed(stream);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(std::get<PasteEvent>(events[0]).bytes, std::string(5000, 'x'));
}

TEST(InputDecoderTest, PasteTextConversion) {
  // The order of the line-end bytes matters: CR LF is one line end, while LF CR and CR CR are two.
  // Bytes that are not UTF-8 vanish here, whereas in typed input they would be Alt keys.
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

// ---- Every key as the terminals send it, their answers and control strings ----------------

// The key a typed ASCII character gives, and the same with Alt (which types nothing).
KeyEvent t(char c) {
  return forms::charKey(static_cast<uint8_t>(c));
}
// Adds Alt to the modifiers the key already has, so a character that needs Shift keeps that bit.
// The event is taken by value and the caller's stays as it was.
KeyEvent alt(KeyEvent e) {
  e.shift |= A;
  e.ch = 0;
  return e;
}

// Each case whole, a byte per read, and cut in two at every point (no escape delay passing),
// then the end of input: every way gives the events typed out.
void expectEveryWay(const std::vector<ByteCase>& cases, bool utf8 = true) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string expected = describe(c.expected);
    // The utf8 flag goes to each decoder built here, because it changes what a byte from 0x80 up
    // means; leaving it out in one place would compare two different kinds of input.
    EXPECT_EQ(describe(decodeBytes(c.bytes, utf8)), expected) << "whole";
    {
      // Every way of reading gets a new decoder, so nothing left open by one can help or spoil the
      // next.
      InputDecoder decoder(utf8);
      std::vector<InputEvent> events;
      // The view points at the loop variable, which is gone after this round, so the decoder has
      // to keep the bytes of an unfinished sequence itself.
      for (char b : c.bytes) decoder.feed(std::string_view(&b, 1), events);
      for (auto& e : decoder.finish()) events.push_back(e);
      EXPECT_EQ(describe(events), expected) << "a byte per read";
      EXPECT_FALSE(decoder.waiting());
    }
    // The cuts run from 1 to one before the end, since the uncut string was read above; a string
    // of one byte has no cut at all.
    for (size_t cut = 1; cut < c.bytes.size(); ++cut) {
      InputDecoder decoder(utf8);
      auto events = decoder.feed(std::string_view(c.bytes).substr(0, cut));
      for (auto& e : decoder.feed(std::string_view(c.bytes).substr(cut))) events.push_back(e);
      for (auto& e : decoder.finish()) events.push_back(e);
      EXPECT_EQ(describe(events), expected) << "cut at " << cut;
    }
  }
}

// ESC before a key sequence is Alt+that key only where Alt gives the key a meaning (Up and
// Down, which open a drop-down; the keypad's characters; Shift+Tab). Before a function key,
// Left, Right, Home, End, a page key, Insert or Delete it is Esc, then the key, modifiers and
// all: GNU screen hands Esc on together with the key after it.
TEST(KeyDecoderTest, EscapeBeforeAKeyAltMeansNothingWith) {
  const int F11 = key::kF10 + 1, F12 = key::kF10 + 2;
  const KeyEvent esc = k(key::kEscape);
  // The key decides, not its modifiers: Ctrl+Left still comes after a separate Esc, while
  // Ctrl+Down still takes Alt. Of three ESC before F10 the last belongs to the sequence and the
  // other two are Escape keys. After ESC ESC [ the decoder cannot yet know which it will be, so it
  // may not send Escape early; the split reads check that.
  expectEveryWay({
      {"F10 in screen", "\033\033[21~", {esc, k(key::kF10)}},
      {"F1 as SS3", "\033\033OP", {esc, k(key::kF1)}},
      {"F1 of rxvt", "\033\033[11~", {esc, k(key::kF1)}},
      {"F4 as CSI", "\033\033[S", {esc, k(key::kF4)}},
      {"F5", "\033\033[15~", {esc, k(key::kF5)}},
      {"F11", "\033\033[23~", {esc, k(F11)}},
      {"F12", "\033\033[24~", {esc, k(F12)}},
      {"Linux console F2", "\033\033[[B", {esc, k(key::kF2)}},
      {"left", "\033\033[D", {esc, k(key::kLeft)}},
      {"right in application mode", "\033\033OC", {esc, k(key::kRight)}},
      {"home", "\033\033[H", {esc, k(key::kHome)}},
      {"home of rxvt", "\033\033[7~", {esc, k(key::kHome)}},
      {"end", "\033\033[F", {esc, k(key::kEnd)}},
      {"end as 4~", "\033\033[4~", {esc, k(key::kEnd)}},
      {"page up", "\033\033[5~", {esc, k(key::kPageUp)}},
      {"page down", "\033\033[6~", {esc, k(key::kPageDown)}},
      {"insert", "\033\033[2~", {esc, k(key::kInsert)}},
      {"delete", "\033\033[3~", {esc, k(key::kDelete)}},
      {"ctrl+left", "\033\033[1;5D", {esc, k(key::kLeft, C)}},
      {"shift+F5", "\033\033[15;2~", {esc, k(key::kF5, S)}},
      {"rxvt shift+delete", "\033\033[3$", {esc, k(key::kDelete, S)}},
      {"three escapes and F10", "\033\033\033[21~", {esc, esc, k(key::kF10)}},
      {"then a letter", "\033\033[21~x", {esc, k(key::kF10), t('x')}},
      {"up stays alt", "\033\033[A", {k(key::kUp, A)}},
      {"down stays alt", "\033\033OB", {k(key::kDown, A)}},
      {"ctrl+down stays alt", "\033\033[1;5B", {k(key::kDown, C | A)}},
      {"shift+tab stays alt", "\033\033[Z", {k(key::kTab, S | A)}},
      {"keypad 7 stays alt", "\033\033Ow", {k('7', A)}},
      {"keypad enter stays alt", "\033\033OM", {k(key::kEnter, A)}},
  });
}

// The keys of `infocmp linux` (ncurses 6), typed out: Shift+Tab is ESC Tab, F1-F5 are
// "ESC [ [" and a letter, and Shift adds ten to a function key's number, so kf13-kf20 (25~ to
// 34~) are Shift+F3 to Shift+F10 (Shift+F1 and Shift+F2 send F11 and F12).
TEST(TerminalKeysTest, TheLinuxConsole) {
  // The case names are terminfo capabilities. ESC Tab is Shift+Tab here and not Alt+Tab, although
  // ESC before other single bytes is Alt. ESC [ G, the keypad's centre, has to be swallowed whole,
  // which the q after it shows.
  expectEveryWay({
      {"kcbt", "\033\t", {k(key::kTab, S)}},
      {"kcuu1", "\033[A", {k(key::kUp)}},
      {"kcud1", "\033[B", {k(key::kDown)}},
      {"kcuf1", "\033[C", {k(key::kRight)}},
      {"kcub1", "\033[D", {k(key::kLeft)}},
      {"khome", "\033[1~", {k(key::kHome)}},
      {"kich1", "\033[2~", {k(key::kInsert)}},
      {"kdch1", "\033[3~", {k(key::kDelete)}},
      {"kend", "\033[4~", {k(key::kEnd)}},
      {"kpp", "\033[5~", {k(key::kPageUp)}},
      {"knp", "\033[6~", {k(key::kPageDown)}},
      {"kb2 (keypad centre) is no key", "\033[Gq", {t('q')}},
      {"kf1", "\033[[A", {k(key::kF1)}},
      {"kf2", "\033[[B", {k(key::kF2)}},
      {"kf3", "\033[[C", {k(key::kF3)}},
      {"kf4", "\033[[D", {k(key::kF4)}},
      {"kf5", "\033[[E", {k(key::kF5)}},
      {"kf6", "\033[17~", {k(key::kF6)}},
      {"kf7", "\033[18~", {k(key::kF7)}},
      {"kf8", "\033[19~", {k(key::kF8)}},
      {"kf9", "\033[20~", {k(key::kF9)}},
      {"kf10", "\033[21~", {k(key::kF10)}},
      {"kf11", "\033[23~", {k(key::kF10 + 1)}},
      {"kf12", "\033[24~", {k(key::kF10 + 2)}},
      {"kf13 is shift F3", "\033[25~", {k(key::kF3, S)}},
      {"kf14 is shift F4", "\033[26~", {k(key::kF4, S)}},
      {"kf15 is shift F5", "\033[28~", {k(key::kF5, S)}},
      {"kf16 is shift F6", "\033[29~", {k(key::kF6, S)}},
      {"kf17 is shift F7", "\033[31~", {k(key::kF7, S)}},
      {"kf18 is shift F8", "\033[32~", {k(key::kF8, S)}},
      {"kf19 is shift F9", "\033[33~", {k(key::kF9, S)}},
      {"kf20 is shift F10", "\033[34~", {k(key::kF10, S)}},
  });
}

// The keys of `infocmp rxvt-unicode` and `infocmp rxvt` (ncurses 6), typed out: Shift ends
// the editing keys with '$', Ctrl with '^', both with '@'; Shift adds ten to a function key
// (kf13-kf20 are Shift+F3 to Shift+F10), and kf21 on are Shift+F11/F12, Ctrl+F1 to Ctrl+F12
// and Ctrl+Shift+F3 on. The keypad in application mode (smkx is ESC =) sends SS3 keys.
TEST(TerminalKeysTest, Rxvt) {
  // The final byte takes the place of the tilde: 23~ is F11, 23$ is Shift+F11, 23^ is Ctrl+F11 and
  // 23@ has both. Numbers from 25 on already stand for a shifted key, so 25^ adds Ctrl to Shift+F3
  // and gives Ctrl+Shift+F3. The keypad's letters are counted from p for 0, so w, seven further
  // on, is the character 7 and not Home.
  expectEveryWay({
      {"kcbt", "\033[Z", {k(key::kTab, S)}},
      {"khome", "\033[7~", {k(key::kHome)}},
      {"kend", "\033[8~", {k(key::kEnd)}},
      {"kich1", "\033[2~", {k(key::kInsert)}},
      {"kdch1", "\033[3~", {k(key::kDelete)}},
      {"kpp", "\033[5~", {k(key::kPageUp)}},
      {"knp", "\033[6~", {k(key::kPageDown)}},
      {"kHOM", "\033[7$", {k(key::kHome, S)}},
      {"kEND", "\033[8$", {k(key::kEnd, S)}},
      {"kIC", "\033[2$", {k(key::kInsert, S)}},
      {"kDC", "\033[3$", {k(key::kDelete, S)}},
      {"kPRV", "\033[5$", {k(key::kPageUp, S)}},
      {"kNXT", "\033[6$", {k(key::kPageDown, S)}},
      {"kLFT", "\033[d", {k(key::kLeft, S)}},
      {"kRIT", "\033[c", {k(key::kRight, S)}},
      {"ctrl up", "\033Oa", {k(key::kUp, C)}},
      {"ctrl home", "\033[7^", {k(key::kHome, C)}},
      {"ctrl shift insert", "\033[2@", {k(key::kInsert, C | S)}},
      {"alt up", "\033\033[A", {k(key::kUp, A)}},
      {"kent", "\033OM", {k(key::kEnter)}},
      {"ka1 (keypad 7)", "\033Ow", {t('7')}},
      {"kb2 (keypad 5)", "\033Ou", {t('5')}},
      {"kc1 (keypad 1)", "\033Oq", {t('1')}},
      {"kf1", "\033[11~", {k(key::kF1)}},
      {"kf2", "\033[12~", {k(key::kF2)}},
      {"kf3", "\033[13~", {k(key::kF3)}},
      {"kf4", "\033[14~", {k(key::kF4)}},
      {"kf5", "\033[15~", {k(key::kF5)}},
      {"kf10", "\033[21~", {k(key::kF10)}},
      {"kf11", "\033[23~", {k(key::kF10 + 1)}},
      {"kf12", "\033[24~", {k(key::kF10 + 2)}},
      {"kf13 is shift F3", "\033[25~", {k(key::kF3, S)}},
      {"kf14 is shift F4", "\033[26~", {k(key::kF4, S)}},
      {"kf15 is shift F5", "\033[28~", {k(key::kF5, S)}},
      {"kf16 is shift F6", "\033[29~", {k(key::kF6, S)}},
      {"kf17 is shift F7", "\033[31~", {k(key::kF7, S)}},
      {"kf18 is shift F8", "\033[32~", {k(key::kF8, S)}},
      {"kf19 is shift F9", "\033[33~", {k(key::kF9, S)}},
      {"kf20 is shift F10", "\033[34~", {k(key::kF10, S)}},
      {"kf21 is shift F11", "\033[23$", {k(key::kF10 + 1, S)}},
      {"kf22 is shift F12", "\033[24$", {k(key::kF10 + 2, S)}},
      {"kf23 is ctrl F1", "\033[11^", {k(key::kF1, C)}},
      {"kf27 is ctrl F5", "\033[15^", {k(key::kF5, C)}},
      {"kf32 is ctrl F10", "\033[21^", {k(key::kF10, C)}},
      {"kf33 is ctrl F11", "\033[23^", {k(key::kF10 + 1, C)}},
      {"kf34 is ctrl F12", "\033[24^", {k(key::kF10 + 2, C)}},
      {"kf35 is ctrl shift F3", "\033[25^", {k(key::kF3, C | S)}},
      {"kf39 is ctrl shift F7", "\033[31^", {k(key::kF7, C | S)}},
      {"ctrl shift F11", "\033[23@", {k(key::kF10 + 1, C | S)}},
  });
}

// The keys of `infocmp xterm` (and so tmux, kitty and mlterm, whose entries send the same
// modified keys), typed out.
TEST(TerminalKeysTest, XtermAndItsKin) {
  // These entries number the modified function keys in blocks of twelve: kf13 is Shift+F1, kf25
  // Ctrl+F1 and kf37 Ctrl+Shift+F1. The same name kf13 is Shift+F3 in the two tables above, so it
  // is the bytes that identify a key and not the capability's name. Both cursor key modes have to
  // work, since Home comes as ESC O H here and as ESC [ 1 ; 2 H with Shift.
  expectEveryWay({
      {"kcbt", "\033[Z", {k(key::kTab, S)}},
      {"kcuu1", "\033OA", {k(key::kUp)}},
      {"kcub1", "\033OD", {k(key::kLeft)}},
      {"khome", "\033OH", {k(key::kHome)}},
      {"kend", "\033OF", {k(key::kEnd)}},
      {"kend of tmux and screen", "\033[4~", {k(key::kEnd)}},
      {"kDC", "\033[3;2~", {k(key::kDelete, S)}},
      {"kEND", "\033[1;2F", {k(key::kEnd, S)}},
      {"kHOM", "\033[1;2H", {k(key::kHome, S)}},
      {"kIC", "\033[2;2~", {k(key::kInsert, S)}},
      {"kLFT", "\033[1;2D", {k(key::kLeft, S)}},
      {"kRIT", "\033[1;2C", {k(key::kRight, S)}},
      {"kNXT", "\033[6;2~", {k(key::kPageDown, S)}},
      {"kPRV", "\033[5;2~", {k(key::kPageUp, S)}},
      {"kent", "\033OM", {k(key::kEnter)}},
      {"ka1", "\033Ow", {t('7')}},
      {"kb2", "\033Ou", {t('5')}},
      {"kc1", "\033Oq", {t('1')}},
      {"kf1", "\033OP", {k(key::kF1)}},
      {"kf4", "\033OS", {k(key::kF4)}},
      {"kf5", "\033[15~", {k(key::kF5)}},
      {"kf13 is shift F1", "\033[1;2P", {k(key::kF1, S)}},
      {"kf15 is shift F3", "\033[1;2R", {k(key::kF3, S)}},
      {"kf16 is shift F4", "\033[1;2S", {k(key::kF4, S)}},
      {"kf17 is shift F5", "\033[15;2~", {k(key::kF5, S)}},
      {"kf22 is shift F10", "\033[21;2~", {k(key::kF10, S)}},
      {"kf24 is shift F12", "\033[24;2~", {k(key::kF10 + 2, S)}},
      {"kf25 is ctrl F1", "\033[1;5P", {k(key::kF1, C)}},
      {"kf27 is ctrl F3", "\033[1;5R", {k(key::kF3, C)}},
      {"kf29 is ctrl F5", "\033[15;5~", {k(key::kF5, C)}},
      {"kf37 is ctrl shift F1", "\033[1;6P", {k(key::kF1, C | S)}},
      {"kf39 is ctrl shift F3", "\033[1;6R", {k(key::kF3, C | S)}},
      {"alt F3", "\033[1;3R", {k(key::kF3, A)}},
      {"alt with meta sending escape", "\033d", {k('D', A)}},
  });
}

// xterm's keypad in application mode (DECKPAM), as its control sequences list it: digits,
// operators, Enter, Tab, space and '='; with a modifier as a digit before the final.
TEST(TerminalKeysTest, TheKeypadInApplicationMode) {
  std::vector<ByteCase> cases;
  // The finals p to y stand for 0 to 9: for 7 the letter is p + 7 = w, so the bytes are ESC O w.
  for (char d = '0'; d <= '9'; ++d)
    cases.push_back({"digit", std::string("\033O") + static_cast<char>('p' + (d - '0')), {t(d)}});
  // The modifier digit sits between O and the final, so ESC O 5 u is Ctrl+5. Shift+'+' keeps its
  // character and merges Shift into whatever modifiers '+' already has, whereas Ctrl+5 types
  // nothing. ESC O E is read and dropped without taking the q after it.
  const std::vector<ByteCase> others = {
      {"multiply", "\033Oj", {t('*')}},
      {"add", "\033Ok", {t('+')}},
      {"separator", "\033Ol", {t(',')}},
      {"subtract", "\033Om", {t('-')}},
      {"decimal", "\033On", {t('.')}},
      {"divide", "\033Oo", {t('/')}},
      {"equal", "\033OX", {t('=')}},
      {"enter", "\033OM", {k(key::kEnter)}},
      {"tab", "\033OI", {k(key::kTab)}},
      {"space", "\033O ", {t(' ')}},
      {"PF1", "\033OP", {k(key::kF1)}},
      {"shift add", "\033O2k", {k(t('+').keyCode, t('+').shift | S, '+')}},
      {"ctrl 5", "\033O5u", {k('5', C)}},
      {"alt enter", "\033O3M", {k(key::kEnter, A)}},
      {"begin (keypad 5, no num lock) is no key", "\033OEq", {t('q')}},
      {"keys in a row", "\033Oq\033Ok\033Or\033OM", {t('1'), t('+'), t('2'), k(key::kEnter)}},
  };
  cases.insert(cases.end(), others.begin(), others.end());
  expectEveryWay(cases);
}

// Answers to queries, wherever they arrive, and sequences no key sends: nothing is typed, and
// the key after each comes through.
TEST(TerminalAnswersTest, AnswersAndUnknownSequencesTypeNothing) {
  // The final letter alone does not make a key. A private mark, a colon, an intermediate byte or a
  // seventeenth parameter rules it out: ESC [ 3 ~ is Delete, but ESC [ ? 3 ~ is nothing. In the
  // title with UTF-8, the byte 0x9C belongs to a character and must not be taken for the 8-bit
  // string terminator, or the rest of the title would be typed.
  const std::vector<std::pair<const char*, std::string>> answers = {
      {"primary device attributes", "\033[?62;4;22c"},
      {"secondary device attributes", "\033[>41;379;0c"},
      {"tertiary device attributes", "\033P!|00000000\033\\"},
      {"cursor position report", "\033[12;40R"},
      {"cursor position report at home", "\033[1;1R"},
      {"cursor position report on row 1", "\033[1;40R"},
      {"extended cursor position report", "\033[?1;2;1R"},
      {"window size in cells", "\033[8;25;80t"},
      {"window size in pixels", "\033[4;600;800t"},
      {"cell size", "\033[6;16;8t"},
      {"XTSMGRAPHICS colour registers", "\033[?1;0;256S"},
      {"XTSMGRAPHICS sixel geometry", "\033[?2;0;1000;1000S"},
      {"kitty keyboard flags", "\033[?0u"},
      {"private mode report", "\033[?2026;2$y"},
      {"ANSI mode report", "\033[4;1$y"},
      {"status report", "\033[0n"},
      {"focus in", "\033[I"},
      {"focus out", "\033[O"},
      {"sub-parameters", "\033[1:2A"},
      {"sub-parameter of a modifier", "\033[1;5:1A"},
      {"colon first", "\033[:A"},
      {"intermediate before the final", "\033[1 A"},
      {"intermediate and parameter", "\033[ 1A"},
      {"late private mark", "\033[1?A"},
      {"equals mark", "\033[=1c"},
      {"private mark before a tilde key", "\033[?3~"},
      {"seventeen parameters", "\033[1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1A"},
      {"kitty graphics answer", "\033_Gi=31;OK\033\\"},
      {"kitty graphics error", "\033_Gi=31;ENOENT:file not found\033\\"},
      {"OSC colour answer ended by BEL", "\033]11;rgb:ffff/ffff/ffff\007"},
      {"OSC colour answer ended by ST", "\033]10;rgb:0000/0000/0000\033\\"},
      {"OSC title with UTF-8 (C5 9C) in it", "\033]l\xc5\x9c\xc3\xa9\033\\"},
      {"XTVERSION", "\033P>|XTerm(379)\033\\"},
      {"DECRQSS", "\033P1$r0;1m\033\\"},
      {"XTGETTCAP", "\033P1+r544e=787465726d\033\\"},
      {"BEL does not end a DCS", "\033Pa\007b\033\\"},
      {"PM", "\033^privacy message\033\\"},
      {"SOS", "\033Xstart of string\033\\"},
      {"empty DCS", "\033P\033\\"},
      {"control bytes inside a string", "\033]1;\r\n\t\x7f\x01\033\\"},
      {"a stray string terminator", "\033\\"},
  };
  std::vector<ByteCase> cases;
  // The q marks where the answer ends. If the decoder stopped too early, bytes of the answer would
  // be typed before it; if it read too far, the q would be missing.
  for (const auto& [name, bytes] : answers) cases.push_back({name, bytes + "q", {t('q')}});
  // Answers in a row, with keys between them.
  cases.push_back({"answers and keys in a row",
                   "a\033[?62;4c\033[A\033_Gi=31;OK\033\\b\033]11;rgb:0/0/0\007\033[12;40Rc",
                   {t('a'), k(key::kUp), t('b'), t('c')}});
  expectEveryWay(cases);
}

// A DEC private mode's report is kept as its state and types nothing, fed whole, a byte per
// read or cut anywhere; the last report of a mode counts. What only looks like one is no report.
TEST(TerminalAnswersTest, ModeReportsAreKept) {
  // A report has the form ESC [ ? mode ; state $ y. No value means that no report came, which is
  // different from state 0, a terminal's answer that it does not know the mode. The cases from the
  // ANSI mode on each break one part of the form, and then neither a state nor a typed character
  // may come of it.
  const struct {
    const char* name;
    std::string bytes;
    std::optional<int> meta;   // the state of 1036 after the bytes
    std::optional<int> paste;  // of 2004
  } cases[] = {
      {"1036 set", "\033[?1036;1$y", 1, std::nullopt},
      {"1036 reset", "\033[?1036;2$y", 2, std::nullopt},
      {"1036 not known", "\033[?1036;0$y", 0, std::nullopt},
      {"1036 reset for good", "\033[?1036;4$y", 4, std::nullopt},
      {"another mode", "\033[?2004;2$y", std::nullopt, 2},
      {"the last one counts", "\033[?1036;2$y\033[?2004;1$yx\033[?1036;1$y", 1, 1},
      {"an ANSI mode, no private one", "\033[1036;1$y", std::nullopt, std::nullopt},
      {"no state", "\033[?1036$y", std::nullopt, std::nullopt},
      {"another intermediate", "\033[?1036;1 y", std::nullopt, std::nullopt},
      {"two intermediates", "\033[?1036;1$$y", std::nullopt, std::nullopt},
      {"sub-parameters", "\033[?1036:1;1$y", std::nullopt, std::nullopt},
      {"three parameters", "\033[?1036;1;1$y", std::nullopt, std::nullopt},
      {"another final", "\033[?1036;1$z", std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> ways = {"whole", "a byte per read"};
    for (size_t cut = 1; cut < c.bytes.size(); ++cut)
      ways.push_back("cut at " + std::to_string(cut));
    for (size_t way = 0; way < ways.size(); ++way) {
      InputDecoder decoder;
      std::vector<InputEvent> events;
      if (way == 0) {
        decoder.feed(c.bytes, events);
      } else if (way == 1) {
        for (char b : c.bytes) decoder.feed(std::string_view(&b, 1), events);
      } else {
        // Index 2 is named "cut at 1", so the cut is the index less one.
        decoder.feed(std::string_view(c.bytes).substr(0, way - 1), events);
        decoder.feed(std::string_view(c.bytes).substr(way - 1), events);
      }
      for (auto& e : decoder.finish()) events.push_back(e);
      // In this table x occurs in one case, between two reports, to show that a key typed among
      // them still comes through.
      const bool typed = c.bytes.find('x') != std::string::npos;
      EXPECT_EQ(describe(events), typed ? describe({t('x')}) : "") << ways[way];
      // Both modes are asked for in every case, so a report stored under the wrong mode is
      // noticed. The question comes after finish(), so the state has to outlive the end of input.
      EXPECT_EQ(decoder.modeState(1036), c.meta) << ways[way];
      EXPECT_EQ(decoder.modeState(2004), c.paste) << ways[way];
    }
  }
}

TEST(TerminalAnswersTest, KeysThatLookLikeAnswersStayKeys) {
  // The number of parameters decides what a dollar is. ESC [ 2 $ is a complete Shift+Insert and
  // the y after it is typed, but in ESC [ 3 ; 2 $ y the dollar and the y belong to one sequence.
  // ESC [ 1 ; 2 R is Shift+F3 because 2 is a modifier digit; ESC [ 1 ; 40 R in the answers above
  // is a cursor position, since 40 is none.
  expectEveryWay({
      {"xterm shift F3, a report's form with row 1", "\033[1;2R", {k(key::kF3, S)}},
      {"xterm ctrl shift F3", "\033[1;6R", {k(key::kF3, C | S)}},
      {"F3 without parameters", "\033[R", {k(key::kF3)}},
      {"rxvt shift insert", "\033[2$", {k(key::kInsert, S)}},
      {"rxvt shift insert then a letter", "\033[2$y", {k(key::kInsert, S), t('y')}},
      {"a dollar after two parameters is an intermediate", "\033[3;2$yq", {t('q')}},
      {"SGR mouse keeps its mark", "\033[<0;3;4M", {MouseEvent{K::Press, 3, 2}}},
  });
}

// A string ends at ST, at BEL after OSC, at any other ESC (which starts the next item), or at
// kSequenceLimit bytes; an introducer with no string after it is Alt+its key.
TEST(TerminalAnswersTest, WhereControlStringsEnd) {
  const std::string longContent(kSequenceLimit + 100, 'a');
  // The introducer does not count towards the limit: kSequenceLimit bytes of content are
  // swallowed, and the 100 that are left over are typed, followed by the q.
  std::vector<InputEvent> rest(100, InputEvent{t('a')});
  rest.emplace_back(t('q'));
  // An ESC that ends a string is not used up by it. In ESC ] 1;x ESC ESC [ B the string stops at
  // the first of the two, and both then read as Alt+Down. ESC P counts as Alt+Shift+P when the end
  // of input or another key follows directly, but ESC P followed by a string terminator is an
  // empty string and gives nothing.
  expectEveryWay({
      {"a string ended by a key sequence", "\033Pabc\033[A", {k(key::kUp)}},
      {"a string ended by the paste start", "\033]1;x\033[200~p\033[201~", {paste("p")}},
      {"a string ended by another string", "\033]1;x\033_Gi=1;OK\033\\q", {t('q')}},
      {"an OSC ended by ESC ESC", "\033]1;x\033\033[B", {k(key::kDown, A)}},
      {"a string cut by the end of input", "\033Pabc", {}},
      {"a lone ESC after a string cut by the end of input", "\033Pabc\033", {k(key::kEscape)}},
      {"alt+shift+p", "\033P", {k('P', A | S)}},
      {"alt+shift+x", "\033X", {k('X', A | S)}},
      {"alt+]", "\033]", {alt(t(']'))}},
      {"alt+^", "\033^", {alt(t('^'))}},
      {"alt+_", "\033_", {alt(t('_'))}},
      {"alt+shift+p, then up", "\033P\033[A", {k('P', A | S), k(key::kUp)}},
      {"alt+shift+p, then escape", "\033P\033", {k('P', A | S), k(key::kEscape)}},
      {"a string longer than the limit: the rest is input", "\033P" + longContent + "q", rest},
  });
  // The whole long string, for the record: exactly the bytes past the limit are typed.
  EXPECT_EQ(decodeBytes("\033]" + std::string(kSequenceLimit, 'x') + "\007q").size(), 2u);
  // Here the BEL is the last byte within the limit and still ends the string, which leaves the q.
  // With one more x, as above, the string is given up first and the BEL is an event of its own
  // next to the q.
  EXPECT_EQ(decodeBytes("\033]" + std::string(kSequenceLimit - 1, 'x') + "\007q").size(), 1u);
}

// A key sequence that runs to kSequenceLimit bytes without a final byte is given up there and
// what follows is input again; one just within the limit is read.
TEST(TerminalAnswersTest, ALongSequenceIsGivenUpAtTheLimit) {
  InputDecoder decoder;
  std::vector<InputEvent> events;
  decoder.feed("\033[", events);
  // The loop feeds 3 * kSequenceLimit semicolons, exactly so as long as the limit is a multiple of
  // 64. The first third goes with the abandoned sequence and the other two are typed, so changing
  // the limit to another kind of number upsets the count expected below.
  for (size_t i = 0; i < 3 * kSequenceLimit; i += 64) decoder.feed(std::string(64, ';'), events);
  // No final byte ever came, yet nothing may be waiting: the sequence was given up and is not
  // still open.
  EXPECT_FALSE(decoder.waiting());
  EXPECT_EQ(describe(events), describe(std::vector<InputEvent>(2 * kSequenceLimit, t(';'))));

  // "1;", kSequenceLimit - 4 zeros and "5A" are exactly kSequenceLimit bytes after ESC [, so the
  // final byte is the last one allowed. The leading zeros leave the modifier at 5, which is Ctrl.
  const std::string justWithin = "\033[1;" + std::string(kSequenceLimit - 4, '0') + "5A";
  EXPECT_EQ(describe(decodeBytes(justWithin)), describe({k(key::kUp, C)}));
  InputDecoder bytewise;
  events.clear();
  // finish() is left out on purpose of the check: the key has to come out with its final byte, not
  // at the end of input.
  for (char b : justWithin) bytewise.feed(std::string_view(&b, 1), events);
  EXPECT_EQ(describe(events), describe({k(key::kUp, C)}));
}

// Alt+letter as eighth-bit meta: a byte that no UTF-8 character holds, or any byte from 0x80
// up where the characters are not UTF-8, is Alt and the key of its low seven bits. Real UTF-8
// characters stay characters.
TEST(TerminalKeysTest, EighthBitMetaInAUtf8Locale) {
  // Taking off 0x80 gives the key: 0xE6 leaves 0x66, f, so Alt+F; 0xC1 leaves 0x41, a capital A,
  // so Shift as well; 0x86 leaves 0x06, Ctrl+F. 0x9C leaves 0x1C, a control byte without a key,
  // and is dropped. As 0xE6 can also begin a three-byte character, it is not settled until the
  // next byte shows that none follows; with x after it, both come out as keys.
  expectEveryWay({
      {"alt+f, raw 0xE6", "\xe6", {k('F', A)}},
      {"alt+d, raw 0xE4", "\xe4", {k('D', A)}},
      {"alt+f then a letter", "\xe6x", {k('F', A), t('x')}},
      {"alt+f then alt+o", "\xe6\xef", {k('F', A), k('O', A)}},
      {"alt+shift+a, 0xC1", "\xc1", {k('A', A | S)}},
      {"alt+z, 0xFA", "\xfa", {k('Z', A)}},
      {"alt+backspace, 0xFF", "\xff", {k(key::kBackspace, A)}},
      {"alt+ctrl+f, 0x86", "\x86", {k('F', C | A)}},
      {"alt+space, 0xA0", "\xa0", {alt(t(' '))}},
      {"alt+1, 0xB1", "\xb1", {k('1', A)}},
      {"alt+escape, 0x9B", "\x9b", {k(key::kEscape, A)}},
      {"a C1 control of no key", "\x9c", {}},
      {"escape and a meta byte are one alt key", "\033\xe6", {k('F', A)}},
      {"a real \xc3\xa4 stays \xc3\xa4", "\xc3\xa4", {k(0x84, 0, 0x84)}},
      {"a real \xc3\xa6 stays \xc3\xa6", "\xc3\xa6", {k(0x91, 0, 0x91)}},
      {"C1 string introducers are meta keys in UTF-8", "\x90q", {k('P', C | A), t('q')}},
  });
}

// Without UTF-8 no byte joins with the next into a character: 0xC3 and 0xA4 are Alt+Shift+C and
// Alt with the dollar's key. The bytes 0x90, 0x98, 0x9D, 0x9E and 0x9F now open control strings
// and 0x9C ends them, including one opened by ESC _. An introducer with nothing after it falls
// back to its meta key, as the 7-bit ones do.
TEST(TerminalKeysTest, EighthBitMetaWhereTheLocaleIsNotUtf8) {
  // Some literals are written in two pieces because a hex escape takes in every hex digit after
  // it: "\x90" followed directly by 1 would be read as \x901.
  expectEveryWay(
      {
          {"alt+d, 0xE4", "\xe4", {k('D', A)}},
          {"alt+f, 0xE6", "\xe6", {k('F', A)}},
          {"what would be UTF-8 is two meta keys", "\xc3\xa4", {k('C', A | S), alt(t('$'))}},
          {"alt+ctrl+a, 0x81", "\x81", {k('A', C | A)}},
          {"alt+backspace, 0xFF", "\xff", {k(key::kBackspace, A)}},
          {"ascii is ascii", "aZ\033[A", {t('a'), t('Z'), k(key::kUp)}},
          {"escape and a meta byte", "\033\xe6", {k('F', A)}},
          {"8-bit DCS ended by 8-bit ST", "\x90>|XTerm(379)\x9cq", {t('q')}},
          {"8-bit DCS ended by ESC \\",
           "\x90"
           "1$r0m\033\\q",
           {t('q')}},
          {"8-bit OSC ended by BEL",
           "\x9d"
           "11;rgb:0/0/0\007q",
           {t('q')}},
          {"8-bit APC", "\x9fGi=31;OK\x9cq", {t('q')}},
          {"8-bit PM and SOS", "\x9ex\x9c\x98y\x9cq", {t('q')}},
          {"7-bit string ended by 8-bit ST", "\033_Gi=31;OK\x9cq", {t('q')}},
          {"an 8-bit introducer alone is its meta key", "\x90", {k('P', C | A)}},
          {"an 8-bit introducer ended by a key", "\x90\033[B", {k('P', C | A), k(key::kDown)}},
          {"Alt+Ctrl+] (0x9D) is no key of the toolkit", "\x9d", {}},
      },
      false);
}

TEST(InputDecoderTest, StringsAndMetaBytesWaitTheEscapeDelay) {
  struct Case {
    const char* name;
    bool utf8;
    std::string first;  // read, then the delay passes, then "q" is read
    std::vector<InputEvent> beforeDelay, atDelay;
  };
  // The same byte 0xE6 stands in two cases. In UTF-8 it may be the start of a character and has to
  // wait for the delay; where the characters are not UTF-8 it is a whole key and comes out at
  // once.
  const Case cases[] = {
      {"an open string is dropped", true, "\033_Gi=31;", {}, {}},
      {"an introducer alone is its key", true, "\033P", {}, {k('P', A | S)}},
      {"a meta byte alone", true, "\xe6", {}, {k('F', A)}},
      {"an open 8-bit string", false, "\x90xyz", {}, {}},
      {"an 8-bit introducer alone", false, "\x90", {}, {k('P', C | A)}},
      {"a meta byte where the locale is not UTF-8 waits for nothing",
       false,
       "\xe6",
       {k('F', A)},
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    InputDecoder decoder(c.utf8);
    EXPECT_EQ(describe(decoder.feed(c.first)), describe(c.beforeDelay));
    // In this table a case either gives its events at once or waits, so an empty list before the
    // delay means that the decoder must be waiting.
    EXPECT_EQ(decoder.waiting(), c.beforeDelay.empty());
    EXPECT_EQ(describe(decoder.expire()), describe(c.atDelay));
    EXPECT_FALSE(decoder.waiting());
    // The q has to be a fresh key: after a dropped string or a settled introducer it must not be
    // swallowed as more content.
    EXPECT_EQ(describe(decoder.feed("q")), describe({t('q')}));
  }
}

// ESCDELAY as curses programs read it: whole milliseconds, else the default; at most a second.
TEST(EscapeDelayTest, ComesFromEscdelay) {
  // A value counts when it consists of digits alone, so a sign, a blank, a unit or a decimal point
  // gives the default of 50. 0 is a valid delay and not a missing one. Anything over 1000 becomes
  // 1000, and that includes a number too long for any integer type, which must not overflow into a
  // small or negative delay.
  const struct {
    const char* value;
    int ms;
  } cases[] = {
      {nullptr, 50},  {"", 50},       {"10", 10},
      {"0", 0},       {"25", 25},     {"1000", 1000},
      {"1001", 1000}, {"5000", 1000}, {"99999999999999999999999", 1000},
      {"abc", 50},    {"-5", 50},     {"25ms", 50},
      {" 25", 50},    {"+25", 50},    {"2.5", 50},
  };
  for (const auto& c : cases)
    EXPECT_EQ(escapeDelayMs(c.value), c.ms) << (c.value ? c.value : "unset");
  // The table writes 50 out, so this line ties it to the constant; a change of the default has to
  // be made in both.
  EXPECT_EQ(kDefaultEscapeDelayMs, 50);
}

TEST(ClickTrackerTest, SecondPressAtTheSameCellSoonIsADoubleClick) {
  struct Step {
    int row, col;
    int64_t time;
    K expected;
  };
  // The press at 1300 is 300 after the first and completes a pair; the one at 1350 is close too,
  // but a finished pair is not extended. At 2000 the gap from 1400 is 600, too long, yet that
  // press starts a new pair: 2400 is exactly 400 later and still counts, so the limit is
  // inclusive.
  const Step steps[] = {
      {3, 4, 1000, K::Press},       {3, 4, 1300, K::DoubleClick},
      {3, 4, 1350, K::Press},  // a third press starts over
      {3, 5, 1400, K::Press},  // another cell
      {3, 5, 2000, K::Press},  // too late
      {3, 5, 2400, K::DoubleClick},
  };
  // One tracker serves all the steps, since each answer depends on the presses before it; the
  // steps have to stay in this order.
  ClickTracker tracker(400);
  for (const auto& s : steps) EXPECT_EQ(tracker.press(s.row, s.col, s.time), s.expected) << s.time;
}

}  // namespace
}  // namespace terminal
