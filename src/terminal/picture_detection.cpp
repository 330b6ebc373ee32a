#include "terminal/picture_detection.h"

#include <poll.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>

namespace terminal {
namespace {

constexpr std::string_view kAttributesStart = "\033[?";
constexpr std::string_view kKittyStart = "\033_G";
constexpr std::string_view kStringEnd = "\033\\";

struct Scan {
  bool attributesDone = false;
  std::string other;  // bytes that answer nothing
};

bool attributesHaveSixel(std::string_view params) {
  // The first parameter is the device class; the rest are features, 4 being sixel graphics.
  size_t start = params.find(';');
  while (start != std::string_view::npos) {
    const size_t end = params.find(';', start + 1);
    const std::string_view p = params.substr(
        start + 1, end == std::string_view::npos ? std::string_view::npos : end - start - 1);
    if (p == "4") return true;
    start = end;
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
    if (tail.substr(0, kAttributesStart.size()) == kAttributesStart ||
        (tail.size() < kAttributesStart.size() &&
         kAttributesStart.substr(0, tail.size()) == tail)) {
      size_t j = kAttributesStart.size();
      while (j < tail.size() &&
             (std::isdigit(static_cast<unsigned char>(tail[j])) || tail[j] == ';'))
        ++j;
      if (j >= tail.size()) {
        rest = tail;
        break;
      }
      if (tail[j] == 'c') {
        answers.answered = true;
        answers.sixel = answers.sixel || attributesHaveSixel(tail.substr(3, j - 3));
        scan.attributesDone = true;
        i += j + 1;
        continue;
      }
    } else if (tail.substr(0, kKittyStart.size()) == kKittyStart ||
               (tail.size() < kKittyStart.size() && kKittyStart.substr(0, tail.size()) == tail)) {
      const size_t end = tail.find(kStringEnd);
      if (end == std::string_view::npos) {
        rest = tail;
        break;
      }
      const std::string_view body = tail.substr(kKittyStart.size(), end - kKittyStart.size());
      const size_t semicolon = body.find(';');
      if (semicolon != std::string_view::npos && body.substr(semicolon + 1) == "OK")
        answers.kitty = true;
      i += end + kStringEnd.size();
      continue;
    }
    scan.other.push_back(input[i]);
    ++i;
  }
  input = rest;
  return scan;
}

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

TerminalAnswers askTerminal(QueryChannel& channel, int timeoutMs) {
  TerminalAnswers answers;
  if (!channel.write(kPictureQueries)) return answers;
  const int64_t deadline = nowMs() + timeoutMs;
  std::string pending, other;
  for (;;) {
    const int64_t left = deadline - nowMs();
    if (left <= 0 || !channel.read(pending, static_cast<int>(left))) break;
    const Scan scan = scanAnswers(pending, answers);
    other += scan.other;
    if (scan.attributesDone) break;
  }
  // What is left is a cut-off answer, dropped, unless it is too short to be one: a lone Esc
  // or Esc [ typed by the user.
  if (pending.size() < kAttributesStart.size()) other += pending;
  if (!other.empty()) channel.unread(other);
  return answers;
}

PictureMode choosePictureMode(const TerminalAnswers& answers, const EnvironmentLookup& env) {
  const char* term = env("TERM");
  const bool multiplexer = env("TMUX") != nullptr || env("STY") != nullptr ||
                           startsWith(term, "screen") || startsWith(term, "tmux");
  // A multiplexer answers for itself: images reach the screen only if it says it draws sixels.
  if (multiplexer) return answers.sixel ? PictureMode::Sixel : PictureMode::Cells;
  if (answers.kitty) return PictureMode::Kitty;
  const bool iterm =
      equals(env("TERM_PROGRAM"), "iTerm.app") || equals(env("LC_TERMINAL"), "iTerm2");
  if (iterm) return PictureMode::Iterm2;
  if (answers.sixel) return PictureMode::Sixel;
  if (answers.answered) return PictureMode::Cells;
  if (equals(term, "xterm-kitty") || env("KITTY_WINDOW_ID") != nullptr) return PictureMode::Kitty;
  if (startsWith(term, "foot") || startsWith(term, "mlterm") ||
      equals(env("TERM_PROGRAM"), "WezTerm"))
    return PictureMode::Sixel;
  return PictureMode::Cells;
}

bool FdQueryChannel::write(std::string_view bytes) {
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
  if (ready <= 0 || !(fd.revents & POLLIN)) return false;
  char buffer[256];
  const ssize_t n = ::read(in_, buffer, sizeof buffer);
  if (n <= 0) return false;
  into.append(buffer, static_cast<size_t>(n));
  return true;
}

}  // namespace terminal
