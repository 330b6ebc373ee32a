// Helpers for driving the toolkit in tests: key and mouse shorthands and a scripted front end.
#pragma once

#include <deque>
#include <functional>
#include <string_view>
#include <variant>

#include "forms/desktop.h"
#include "forms/host.h"

namespace formstest {

inline forms::KeyEvent keyOf(int code, int shift = 0) {
  return forms::KeyEvent{code, shift, 0};
}
inline forms::KeyEvent alt(char letter) {
  return forms::KeyEvent{letter, forms::kAltBit, 0};
}

inline void press(forms::Surface& s, int code, int shift = 0) {
  s.key(keyOf(code, shift));
}
inline void type(forms::Surface& s, std::string_view text) {
  for (char c : text) s.key(forms::charKey(static_cast<uint8_t>(c)));
}
inline void click(forms::Surface& s, int row, int col,
                  forms::MouseEvent::Kind kind = forms::MouseEvent::Kind::Press) {
  s.mouse(forms::MouseEvent{kind, row, col});
}

// Plays queued events into the desktop inside runUntil, as a terminal's modal loop would.
class ScriptedFrontEnd : public forms::FrontEnd {
 public:
  using Event = std::variant<forms::KeyEvent, forms::MouseEvent>;
  explicit ScriptedFrontEnd(forms::Desktop& desktop) : desktop_(desktop) {
    desktop.setFrontEnd(this);
  }
  ~ScriptedFrontEnd() override { desktop_.setFrontEnd(nullptr); }
  void queue(Event event) { events_.push_back(event); }
  void queueKey(int code, int shift = 0) { queue(keyOf(code, shift)); }
  void queueText(std::string_view text) {
    for (char c : text) queue(forms::charKey(static_cast<uint8_t>(c)));
  }
  // Called with the screen after every event of a modal loop.
  std::function<void(const forms::Screen&)> onFrame;

  void runUntil(const std::function<bool()>& done) override {
    ++loops;
    while (!done() && !events_.empty()) {
      Event event = events_.front();
      events_.pop_front();
      if (auto* k = std::get_if<forms::KeyEvent>(&event))
        desktop_.key(*k);
      else
        desktop_.mouse(std::get<forms::MouseEvent>(event));
      if (onFrame) onFrame(desktop_.render());
    }
  }
  void showPictureUntilKey(const forms::IndexedPicture&) override { ++pictures; }
  void refresh() override { ++refreshes; }

  int loops = 0, pictures = 0, refreshes = 0;
  size_t pending() const { return events_.size(); }

 private:
  forms::Desktop& desktop_;
  std::deque<Event> events_;
};

}  // namespace formstest
