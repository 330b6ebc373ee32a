// Turns the bytes a terminal sends into the toolkit's key, mouse and paste events.
// Pure: no terminal is needed, so tests and the fuzzer drive it directly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "forms/keys.h"

namespace terminal {

// Text pasted while the terminal's bracketed paste mode is on, in code page 437 bytes.
struct PasteEvent {
  std::string bytes;
  bool operator==(const PasteEvent&) const = default;
};

using InputEvent = std::variant<forms::KeyEvent, forms::MouseEvent, PasteEvent>;

// A terminal's answer to DECRQM ("CSI ? mode $ p"): "CSI ? mode ; state $ y", the state 0 for a
// mode it does not know, 1 set, 2 reset, 3 set for good, 4 reset for good.
struct ModeReport {
  int mode = 0;
  int state = 0;
};

// The most bytes one paste keeps; the rest of a longer paste is dropped.
inline constexpr size_t kPasteLimit = 64 * 1024;

// The most bytes a key sequence, terminal answer or control string runs to. One that has not
// ended by then is dropped there, and the bytes after it are read as input again.
inline constexpr size_t kSequenceLimit = 4096;

// How long the rest of a key sequence may take after its ESC, in milliseconds: ESCDELAY when it
// is set to a whole number (as curses programs read it), at most kLongestEscapeDelayMs; else
// kDefaultEscapeDelayMs. `escdelay` is the variable's value, or null when it is not set.
inline constexpr int kDefaultEscapeDelayMs = 50;
inline constexpr int kLongestEscapeDelayMs = 1000;
int escapeDelayMs(const char* escdelay);

// Shift bits of a terminal modifier digit (2 Shift, 3 Alt, 4 Alt+Shift, 5 Ctrl, 6 Ctrl+Shift,
// 7 Ctrl+Alt, 8 all three); 0 for anything else.
int modifierBits(int digit);

// The event of one typed character (Unicode), or nothing when it gives no key: control
// characters become Enter, Tab, Backspace, Esc or Ctrl+letter; printable characters are
// converted to code page 437 and dropped when it lacks them.
std::optional<forms::KeyEvent> characterKey(char32_t ch);

// Pasted UTF-8 text as code page 437 bytes, with the table typed keys use. Line ends (CR LF,
// CR, LF) become one LF and tabs stay, for the receiving control to handle; other control
// characters, invalid UTF-8 and characters code page 437 lacks are dropped.
std::string pasteToCp437(std::string_view utf8);

namespace detail {
// A CSI or SS3 sequence scanned as far as the bytes went: parameters and final byte, or the
// SS3 modifier digits (value holds their bits).
// A control string (OSC, DCS, APC, PM, SOS) keeps only how far it was scanned.
struct SequenceScan {
  enum class Kind { None, Csi, Ss3, String };
  Kind kind = Kind::None;  // None: nothing to go on from
  size_t start = 0;        // index after "ESC [", "ESC O" or a string's introducer
  size_t end = 0;          // index after the sequence, or where the scan stopped
  bool complete = false;
  bool cut = false;      // the bytes end inside the sequence
  char privateMark = 0;  // '<' of SGR mouse reports, '?', '>' and '=' of terminal replies
  std::vector<int> params;
  char final = 0;
  int value = 0;  // the number being read
  bool any = false;
  // Sub-parameters (':'), intermediate bytes (but rxvt's '$'), a private mark after the start
  // or more than 16 parameters: a sequence no key sends, dropped whole.
  bool unknown = false;
  bool intermediate = false;  // an intermediate byte (0x20-0x2F) came: only a final may follow
  char intermediateByte = 0;  // the one intermediate after well-formed parameters, else 0
};
}  // namespace detail

// Decodes a terminal's input stream read by read: UTF-8 text, CSI and SS3 key sequences
// (xterm, tmux, screen, kitty, mlterm, rxvt and Linux console forms, the keypad in application
// mode), X10 and SGR mouse reports, and bracketed paste (ESC [200~ ... ESC [201~). Mouse cells
// are 0-based terminal cells; a mouse report gives Press, Release or a wheel event (double
// clicks are told by ClickTracker). Malformed and unknown sequences are dropped whole (a CSI
// sequence with ':' sub-parameters or intermediate bytes is unknown, but rxvt's "CSI 2 $"), and
// so are the terminal's answers, whenever they come: device attributes, cursor position, size
// and mode reports (a position report on row 1 at column 2-8 reads as xterm's modified F3,
// "CSI 1;2R", which it cannot be told from), and control strings (OSC "ESC ]", DCS "ESC P",
// APC "ESC _", PM "ESC ^", SOS "ESC X", ended by ST "ESC \" or BEL after OSC). A string also
// ends at any other ESC, which starts the next item (as in DEC's parser), and after
// kSequenceLimit bytes; one cut by a read that gets no more bytes within the escape delay is
// dropped. The state of a private mode reported ("CSI ? mode ; state $ y") is kept for
// modeState().
//
// An escape followed by a key in the same read is Alt+that key (ESC Tab, the Linux console's
// Shift+Tab, aside); so is a string's introducer with nothing after it: "ESC P" alone is
// Alt+Shift+P, but with more bytes in the same read, or within the escape delay, it starts a
// string. Before the sequence of a key Alt gives no meaning (F1-F12, Left, Right, Home, End,
// the page keys, Insert, Delete) an escape is Esc, then that key: GNU screen sends Esc together
// with the key after it. A byte from 0x80 up that is no part of a UTF-8 character is the key of its
// low seven bits with Alt (the eighth-bit meta of xterm and mlterm). Where the characters are not
// UTF-8 (utf8 false: the locale's character set is another), every such byte is an eighth-bit meta
// key but the C1 string introducers (0x90 DCS, 0x98 SOS, 0x9D OSC, 0x9E PM, 0x9F APC), whose
// strings 0x9C (ST) ends as well.
//
// A sequence or character cut by the end of a read waits for the next one; if none comes within
// the escape delay the reader calls expire(), and a lone ESC is then Esc.
class InputDecoder {
 public:
  // utf8: the terminal's characters are UTF-8 (a UTF-8 locale).
  explicit InputDecoder(bool utf8 = true) : utf8_(utf8) {}

  // The events of one read, including what earlier reads left unfinished.
  std::vector<InputEvent> feed(std::string_view bytes);
  // The same, appending the events to `out` (a reader can keep one vector for every read).
  void feed(std::string_view bytes, std::vector<InputEvent>& out);

  // No byte came within the escape delay: a lone ESC is Esc, ESC and one more byte is Alt+that
  // byte, the bytes of a cut UTF-8 character are meta keys, the rest of a cut sequence or
  // string is dropped. An open paste stays open.
  std::vector<InputEvent> expire();

  // The input ended, or an open paste has had no byte for a long while: everything pending is
  // decoded as it stands and an open paste is delivered with what it holds.
  std::vector<InputEvent> finish();

  // True while bytes of a key sequence or string wait for the rest (the reader waits the escape
  // delay).
  bool waiting() const { return !inPaste_ && !pending_.empty(); }
  // True between the start of a paste and its end marker.
  bool inPaste() const { return inPaste_; }

  // The state the terminal last reported for a DEC private mode, if it did.
  std::optional<int> modeState(int mode) const;

 private:
  void decode(bool final, std::vector<InputEvent>& out);
  void takePaste(std::vector<InputEvent>& out);
  void endPaste(std::vector<InputEvent>& out);
  void keep(const ModeReport& report);

  bool utf8_ = true;
  std::string pending_;  // bytes not decoded yet
  // How far a sequence cut at the end of pending_ was scanned: one that arrives a byte per
  // read is then scanned once rather than from its start at every read.
  detail::SequenceScan scan_;
  bool inPaste_ = false;
  std::string paste_;              // the open paste's raw bytes, at most kPasteLimit
  std::vector<ModeReport> modes_;  // one per mode, the last report of each, at most kModesKept
  static constexpr size_t kModesKept = 8;
};

// Decodes a complete input: InputDecoder::feed then finish.
std::vector<InputEvent> decodeBytes(std::string_view bytes, bool utf8 = true);

// Tells a double click from two presses: the second press at the same cell within the
// interval. A third press starts over.
class ClickTracker {
 public:
  explicit ClickTracker(int64_t intervalMs = 400) : intervalMs_(intervalMs) {}
  forms::MouseEvent::Kind press(int row, int col, int64_t nowMs);

 private:
  int64_t intervalMs_;
  bool armed_ = false;
  int row_ = 0, col_ = 0;
  int64_t time_ = 0;
};

}  // namespace terminal
