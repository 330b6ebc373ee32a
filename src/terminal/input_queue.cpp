/*
 * Queues decoded events and keeps the time of the last byte, from which both the wait and the
 * expiry of unfinished input are worked out. A loop sleeps for at most msUntilDue, then calls
 * expireDue, and pops events while the queue isn't empty.
 */
#include "terminal/input_queue.h"

#include <algorithm>
#include <limits>
#include <utility>
#include <variant>

namespace terminal {

int64_t nowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void InputQueue::feed(std::string_view bytes, int64_t nowMs) {
  // An empty read must not restart the idle time of a pending sequence or paste.
  if (bytes.empty()) return;
  lastByteMs_ = nowMs;
  take(decoder_.feed(bytes));
}

int InputQueue::msUntilDue(int64_t nowMs,
                           std::optional<std::chrono::steady_clock::time_point> change) const {
  // With the last paste byte at 5000 and nowMs 5400, 600 ms remain; at 0 the >= tests in expireDue
  // hold.
  std::optional<int64_t> until;
  // A paste ends, or a lone ESC becomes Esc, when its bytes stop coming.
  if (decoder_.inPaste())
    until = lastByteMs_ + kPasteIdleMs - nowMs;
  else if (decoder_.waiting())
    until = lastByteMs_ + escapeDelayMs_ - nowMs;
  if (change) {
    const auto left = *change - std::chrono::steady_clock::now();
    // Rounded up, so the wake-up finds the change due rather than a millisecond early.
    const int64_t ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
    until = until ? std::min(*until, ms) : ms;
  }
  if (!until) return -1;
  // Something overdue gives 0, since a negative result would read as nothing due.
  return static_cast<int>(std::clamp<int64_t>(*until, 0, std::numeric_limits<int>::max()));
}

void InputQueue::expireDue(int64_t nowMs) {
  // An open paste needs finish, because expire does nothing while one is open.
  if (decoder_.inPaste() && nowMs - lastByteMs_ >= kPasteIdleMs)
    take(decoder_.finish());
  else if (decoder_.waiting() && nowMs - lastByteMs_ >= escapeDelayMs_)
    take(decoder_.expire());
}

InputEvent InputQueue::pop() {
  // The caller checks empty() first: front() on an empty deque is undefined.
  InputEvent event = std::move(events_.front());
  events_.pop_front();
  return event;
}

void InputQueue::dropMouse() {
  std::erase_if(events_,
                [](const InputEvent& e) { return std::holds_alternative<forms::MouseEvent>(e); });
}

void InputQueue::take(std::vector<InputEvent> events) {
  for (auto& event : events) events_.push_back(std::move(event));
}

}  // namespace terminal
