// Mouse reports, in the two forms the session turns on: X10 ("ESC [ M" and three bytes, each
// value + 32) and SGR 1006 ("ESC [ < button ; column ; row" and M for a press, m for a
// release). Only the left button and the wheel act; motion is not asked for and is dropped.
#include <optional>

#include "terminal/input_items.h"
#include "terminal/key_decoder.h"

namespace terminal {

using forms::MouseEvent;

namespace detail {
namespace {

// The event of a report's button bits at a 0-based cell.
std::optional<MouseEvent> mouseReport(int button, int col, int row, bool release) {
  if (col < 0 || row < 0) return std::nullopt;
  if (button & 32) return std::nullopt;  // motion
  MouseEvent event;
  event.row = row;
  event.col = col;
  if (button & 64) {
    if ((button & 3) > 1) return std::nullopt;
    event.kind = (button & 3) == 0 ? MouseEvent::Kind::WheelUp : MouseEvent::Kind::WheelDown;
    return event;
  }
  if (release || (button & 3) == 3) {
    event.kind = MouseEvent::Kind::Release;
    return event;
  }
  if ((button & 3) != 0) return std::nullopt;  // only the left button acts
  event.kind = MouseEvent::Kind::Press;
  return event;
}

}  // namespace

Step x10MouseAt(std::string_view s, size_t pos, bool final) {
  const size_t n = s.size();
  if (pos + 6 > n) return final ? done(n) : cutAt(n);
  const int button = static_cast<uint8_t>(s[pos + 3]) - 32;
  const int col = static_cast<uint8_t>(s[pos + 4]) - 33;
  const int row = static_cast<uint8_t>(s[pos + 5]) - 33;
  std::optional<ItemEvent> event;
  if (button >= 0)
    if (auto mouse = mouseReport(button, col, row, false)) event = *mouse;
  return done(pos + 6, event);
}

std::optional<ItemEvent> sgrMouseEvent(const SequenceScan& csi) {
  if ((csi.final != 'M' && csi.final != 'm') || csi.params.size() != 3) return std::nullopt;
  auto event = mouseReport(csi.params[0], csi.params[1] - 1, csi.params[2] - 1, csi.final == 'm');
  if (!event) return std::nullopt;
  return *event;
}

}  // namespace detail

MouseEvent::Kind ClickTracker::press(int row, int col, int64_t nowMs) {
  const bool dbl =
      armed_ && row == row_ && col == col_ && nowMs - time_ >= 0 && nowMs - time_ <= intervalMs_;
  armed_ = !dbl;
  row_ = row;
  col_ = col;
  time_ = nowMs;
  return dbl ? MouseEvent::Kind::DoubleClick : MouseEvent::Kind::Press;
}

}  // namespace terminal
