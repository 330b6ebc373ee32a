/*
 * Finds out what pictures the terminal can draw and chooses a mode for them. askTerminal sends the
 * queries and reads until the device attributes arrive, the time runs out or a read fails, so the
 * query for those attributes belongs last. After each read scanAnswers removes the answers it
 * knows, keeps a cut one for the next read and sets the other bytes aside, which go back to the
 * channel at the end. choosePictureMode then weighs the answers against environment variables.
 */
#include "terminal/picture_detection.h"

#include <poll.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <vector>

namespace terminal {
namespace {

constexpr std::string_view kCsiStart = "\033[";
constexpr std::string_view kKittyStart = "\033_G";
constexpr std::string_view kStringEnd = "\033\\";

struct Scan {
  bool attributesDone = false;
  std::string other;  // bytes that answer nothing
};

// Also true when the tail ends inside the start: a lone ESC at the end of a read matches kCsiStart
// and waits for more bytes.
bool startsOrCut(std::string_view tail, std::string_view start) {
  return tail.substr(0, start.size()) == start ||
         (tail.size() < start.size() && start.substr(0, tail.size()) == tail);
}

// Takes a CSI answer into answers: the device attributes (ESC [ ? class ; features c, 4 being
// sixel graphics), the text area (ESC [ 4 ; height ; width t), the cell (ESC [ 6 ; height ;
// width t) and the sixel limit (ESC [ ? 2 ; 0 ; width ; height S). False for anything else.
bool takeCsiAnswer(bool privateMark, const std::vector<int>& p, char final,
                   TerminalAnswers& answers, Scan& scan) {
  if (final == 'c' && privateMark) {
    answers.answered = true;
    // Starts at 1 to skip the class: "ESC [ ? 62 ; 4 c" gives {62, 4}, and the 4 sets sixel.
    for (size_t k = 1; k < p.size(); ++k) answers.sixel = answers.sixel || p[k] == 4;
    scan.attributesDone = true;
    return true;
  }
  // Height comes before width: "ESC [ 4 ; 600 ; 800 t" is an area 800 wide and 600 high.
  if (final == 't' && !privateMark && p.size() == 3 && (p[0] == 4 || p[0] == 6)) {
    (p[0] == 4 ? answers.areaHeight : answers.cellHeight) = p[1];
    (p[0] == 4 ? answers.areaWidth : answers.cellWidth) = p[2];
    return true;
  }
  if (final == 'S' && privateMark && p.size() >= 2 && p[0] == 2) {
    // A reply with another status or length is still consumed, but leaves the limits as they were.
    if (p[1] == 0 && p.size() == 4) {
      answers.graphicsWidth = p[2];
      answers.graphicsHeight = p[3];
    }
    return true;
  }
  return false;
}

// Takes the complete answers out of the input; an answer cut off at the end stays in `rest`
// for the next read.
Scan scanAnswers(std::string& input, TerminalAnswers& answers) {
  Scan scan;
  std::string rest;
  size_t i = 0;
  while (i < input.size()) {
    const std::string_view tail = std::string_view(input).substr(i);
    if (startsOrCut(tail, kCsiStart)) {
      size_t j = kCsiStart.size();
      const bool privateMark = j < tail.size() && tail[j] == '?';
      if (privateMark) ++j;
      // Starts with one 0, so the list is never empty and an omitted number reads as 0. Digits are
      // ignored once a value reaches 100000, which keeps the int from overflowing.
      std::vector<int> params{0};
      while (j < tail.size() &&
             (std::isdigit(static_cast<unsigned char>(tail[j])) || tail[j] == ';')) {
        if (tail[j] == ';')
          params.push_back(0);
        else if (params.back() < 100000)
          params.back() = params.back() * 10 + (tail[j] - '0');
        ++j;
      }
      if (j >= tail.size()) {
        rest = tail;
        break;
      }
      if (takeCsiAnswer(privateMark, params, tail[j], answers, scan)) {
        i += j + 1;
        continue;
      }
    } else if (startsOrCut(tail, kKittyStart)) {
      const size_t end = tail.find(kStringEnd);
      // Everything from the unfinished answer on waits, including any keys typed behind it.
      if (end == std::string_view::npos) {
        rest = tail;
        break;
      }
      const std::string_view body = tail.substr(kKittyStart.size(), end - kKittyStart.size());
      const size_t semicolon = body.find(';');
      // "ESC _ G i=1;OK ESC \" has the body "i=1;OK" and sets kitty; any other message is consumed
      // without effect.
      if (semicolon != std::string_view::npos && body.substr(semicolon + 1) == "OK")
        answers.kitty = true;
      i += end + kStringEnd.size();
      continue;
    }
    // Only one byte is passed over, so an unrecognised sequence such as an arrow key reaches
    // `other` byte by byte, unchanged.
    scan.other.push_back(input[i]);
    ++i;
  }
  input = rest;
  return scan;
}

// A steady clock, so setting the system time does not move the deadline.
int64_t nowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

bool startsWith(const char* value, std::string_view prefix) {
  return value != nullptr && std::string_view(value).substr(0, prefix.size()) == prefix;
}

bool equals(const char* value, std::string_view text) {
  return value != nullptr && text == value;
}

}  // namespace

TerminalAnswers askTerminal(QueryChannel& channel, std::string_view queries, int timeoutMs) {
  TerminalAnswers answers;
  if (!channel.write(queries)) return answers;
  const int64_t deadline = nowMs() + timeoutMs;
  std::string pending, other;
  for (;;) {
    // Worked out anew for each read, so bytes that trickle in cannot extend the total wait.
    const int64_t left = deadline - nowMs();
    if (left <= 0 || !channel.read(pending, static_cast<int>(left))) break;
    const Scan scan = scanAnswers(pending, answers);
    other += scan.other;
    if (scan.attributesDone) break;
  }
  // What is left is a cut-off answer, dropped, unless it is too short to be one: a lone Esc
  // or Esc [ typed by the user.
  if (pending.size() <= kCsiStart.size()) other += pending;
  // The leftover was appended last because it came after the other bytes, which keeps typed input
  // in order.
  if (!other.empty()) channel.unread(other);
  return answers;
}

bool insideMultiplexer(const EnvironmentLookup& env) {
  const char* term = env("TERM");
  return env("TMUX") != nullptr || env("STY") != nullptr || startsWith(term, "screen") ||
         startsWith(term, "tmux");
}

PictureMode choosePictureMode(const TerminalAnswers& answers, const EnvironmentLookup& env) {
  const char* term = env("TERM");
  // A multiplexer answers for itself: images reach the screen only if it says it draws sixels.
  if (insideMultiplexer(env)) return answers.sixel ? PictureMode::Sixel : PictureMode::Cells;
  if (answers.kitty) return PictureMode::Kitty;
  const bool iterm =
      equals(env("TERM_PROGRAM"), "iTerm.app") || equals(env("LC_TERMINAL"), "iTerm2");
  if (iterm) return PictureMode::Iterm2;
  if (answers.sixel) return PictureMode::Sixel;
  // Device attributes without sixel settle it; the terminal names below count only when no
  // attributes came.
  if (answers.answered) return PictureMode::Cells;
  if (equals(term, "xterm-kitty") || env("KITTY_WINDOW_ID") != nullptr) return PictureMode::Kitty;
  if (startsWith(term, "foot") || startsWith(term, "mlterm") ||
      equals(env("TERM_PROGRAM"), "WezTerm"))
    return PictureMode::Sixel;
  return PictureMode::Cells;
}

bool FdQueryChannel::write(std::string_view bytes) {
  // A write may take only part of the bytes, so the loop sends the remainder.
  while (!bytes.empty()) {
    const ssize_t n = ::write(out_, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

bool FdQueryChannel::read(std::string& into, int timeoutMs) {
  pollfd fd{in_, POLLIN, 0};
  int ready;
  do {
    ready = poll(&fd, 1, timeoutMs);
  } while (ready < 0 && errno == EINTR);
  // A timeout, a poll error or a hangup with nothing to read all give false, which ends
  // askTerminal's loop.
  if (ready <= 0 || !(fd.revents & POLLIN)) return false;
  char buffer[256];
  const ssize_t n = ::read(in_, buffer, sizeof buffer);
  if (n <= 0) return false;
  into.append(buffer, static_cast<size_t>(n));
  return true;
}

}  // namespace terminal
