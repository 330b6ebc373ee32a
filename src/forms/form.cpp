/*
 * Runs one window: it owns the controls, tracks which of them has the focus, and passes keys and
 * mouse events on to them. The desktop drives it through key(), mouse() and paint(). Handlers
 * called on the way may move the focus, hide the form or unload it, so the state can change in the
 * middle of an event; key() and mouse() therefore open an EventScope first and look at unloading_
 * and the focus again after running handlers. unload() empties the form's slot and hands the form
 * to the desktop, which decides when it goes.
 */
#include "forms/form.h"

#include <algorithm>

#include "forms/desktop.h"
#include "forms/paint_util.h"

namespace forms {

Form::Form(std::string name, int top, int left, int height, int width, std::string caption)
    : name_(std::move(name)),
      caption_(std::move(caption)),
      top_(top),
      left_(left),
      height_(height),
      width_(width) {}

Form::~Form() {
  detach();
}

void Form::move(int top, int left, int height, int width) {
  top_ = top;
  left_ = left;
  height_ = height;
  width_ = width;
}

MenuBar& Form::menuBar() {
  if (!menuBar_) menuBar_ = std::make_unique<MenuBar>();
  return *menuBar_;
}

void Form::adopt(std::unique_ptr<Control> control) {
  control->setTabIndex(nextTabIndex_++);  // labels and frames too: creation order
  controls_.push_back(std::move(control));
}

Control* Form::find(std::string_view name) const {
  for (const auto& control : controls_)
    if (control->name() == name) return control.get();
  return nullptr;
}

Control& Form::control(std::string_view name) const {
  Control* found = find(name);
  if (!found) throw std::out_of_range("no control " + std::string(name) + " on " + name_);
  return *found;
}

std::vector<Control*> Form::tabOrder() const {
  std::vector<Control*> order;
  for (const auto& control : controls_)
    if (control->canFocus()) order.push_back(control.get());
  // The stable sort leaves controls with equal tab indices in creation order; a plain sort could
  // swap them.
  std::stable_sort(order.begin(), order.end(),
                   [](Control* a, Control* b) { return a->tabIndex() < b->tabIndex(); });
  return order;
}

void Form::setFocus(Control& control) {
  if (&control.form() != this || !control.canFocus() || !control.usable()) return;
  if (focused_ == &control) return;
  Control* old = focused_;
  // Changed before either control is told, so code run by the calls below sees the new focus and a
  // nested setFocus() starts from it. onGotFocus fires last, as its handler may move the focus
  // again.
  focused_ = &control;
  if (old) old->focusChanged(false);
  control.focusChanged(true);
  control.fire(control.onGotFocus);
}

void Form::focusNext(bool backward) {
  // The focused control stays in the list even when it has become unusable, because its place is
  // where the search starts.
  std::vector<Control*> order;
  for (Control* control : tabOrder())
    if (control->usable() || control == focused_) order.push_back(control);
  if (order.empty()) return;
  const int n = static_cast<int>(order.size());
  auto it = std::find(order.begin(), order.end(), focused_);
  // With no starting place, the first step must land on the first control, or on the last when
  // going backward: -1 + 1 = 0, and 0 - 1 wraps to n - 1.
  int at = it == order.end() ? (backward ? 0 : -1) : static_cast<int>(it - order.begin());
  for (int step = 1; step <= n; ++step) {
    // % keeps the sign of a negative number, so n is added before the second %: with n = 3, at = 0
    // and backward, -1 becomes 2.
    Control* next = order[static_cast<size_t>(((at + (backward ? -step : step)) % n + n) % n)];
    if (next->usable()) {
      setFocus(*next);
      return;
    }
  }
}

void Form::load() {
  if (loaded_) return;
  // Set before onLoad(), so that a show() or load() called inside it does not run it again.
  loaded_ = true;
  EventScope scope(desktop_);
  onLoad();
}

void Form::show() {
  load();
  if (unloading_) return;
  visible_ = true;
  if (desktop_) desktop_->shown(*this);
  if (!focused_ || !focused_->usable()) {
    for (Control* control : tabOrder()) {
      if (control->usable()) {
        setFocus(*control);
        break;
      }
    }
  }
}

void Form::hide() {
  visible_ = false;
  if (desktop_) desktop_->hidden(*this);
}

void Form::unload() {
  if (unloading_) return;
  hide();
  if (!slot_ || !desktop_) return;  // a form nobody can recreate just stays hidden
  // From here on key() and mouse() ignore input, which matters while the form lives on until the
  // current event ends.
  unloading_ = true;
  Desktop* desktop = desktop_;
  // release() also clears slot_ and empties the slot, so the slot's next get() builds a new form.
  desktop->retire(slot_->release());  // may destroy this form: nothing may follow
}

void Form::attach(Desktop& desktop) {
  if (desktop_ == &desktop) return;
  detach();
  desktop_ = &desktop;
  desktop.attach(*this);
}

void Form::detach() {
  if (!desktop_) return;
  Desktop* desktop = desktop_;
  // Cleared before the call, so that a detach() reached from inside it returns at once.
  desktop_ = nullptr;
  desktop->detach(*this);
}

bool Form::containsScreen(int row, int col) const {
  // The far edges are exclusive: top 2 with height 5 covers rows 2 to 6.
  return row >= top_ && row < top_ + height_ && col >= left_ && col < left_ + width_;
}

// Offers the key in turn to previewKey(), the access keys, the default or cancel button, the
// focused control and finally Tab movement, stopping at the first that takes it.
void Form::key(const KeyEvent& event) {
  EventScope scope(desktop_);
  if (unloading_) return;
  if (previewKey(event)) return;
  const bool alt = event.shift & kAltBit;
  if (alt && ((event.keyCode >= 'A' && event.keyCode <= 'Z') ||
              (event.keyCode >= '0' && event.keyCode <= '9'))) {
    for (Control* control : tabOrder()) {
      if (control->accessKey() == event.keyCode && control->usable()) {
        control->accessKeyPressed();
        return;
      }
    }
    // An Alt letter or digit without a match ends here and does not reach the focused control.
    return;
  }
  Control* control = focused_ && focused_->usable() ? focused_ : nullptr;
  const bool plain = !(event.shift & (kCtrlBit | kAltBit)) && event.ch == 0;
  const bool enter = plain && event.keyCode == key::kEnter;
  const bool escape = plain && event.keyCode == key::kEscape;
  if ((enter || escape) && !(control && control->wantsKey(event))) {
    if (Control* button = enter ? defaultButton_ : cancelButton_; button && button->usable()) {
      button->fireClick();
      return;
    }
  }
  if (control) {
    KeyEvent e = event;
    if (control->onKeyDown) {
      const bool wasVisible = visible_;
      int code = e.keyCode;
      // Runs a copy, since the handler may replace onKeyDown while it is running.
      auto handler = control->onKeyDown;
      handler(code, e.shift);
      // The handler swallows the key by setting code to 0, or by hiding or unloading the form.
      // Comparing with wasVisible keeps a form that was already hidden from counting as just
      // hidden.
      if (code == 0 || unloading_ || (wasVisible && !visible_)) return;
      // The typed character no longer fits a changed code, so it is dropped: 65 with 'a' turned
      // into 66 arrives as key 66 with ch 0.
      if (code != e.keyCode) {
        e.keyCode = code;
        e.ch = 0;
      }
    }
    if (control->handleKey(e)) return;
  }
  if (event.keyCode == key::kTab && !(event.shift & (kCtrlBit | kAltBit))) {
    focusNext(event.shift & kShiftBit);
  }
}

Control* Form::controlAt(int row, int col) const {
  Control* frame = nullptr;
  // Goes against the drawing order of paint(), so the topmost of overlapping controls is found.
  // Frames are drawn beneath the rest, so one is only remembered until no other control matches.
  for (auto it = controls_.rbegin(); it != controls_.rend(); ++it) {
    Control* control = it->get();
    if (!control->shown() || !control->containsScreen(row, col)) continue;
    if (!control->holdsControls()) return control;
    if (!frame) frame = control;
  }
  return frame;
}

void Form::mouse(const MouseEvent& event) {
  EventScope scope(desktop_);
  if (unloading_) return;
  const bool click =
      event.kind == MouseEvent::Kind::Press || event.kind == MouseEvent::Kind::DoubleClick;
  // An open drop-down can cover other controls, so it is asked first. A click outside closes it
  // and still goes on to the control below; the wheel leaves it open.
  if (focused_ && focused_->overlayOpen()) {
    if (focused_->overlayContains(event.row, event.col)) {
      focused_->overlayMouse(event, event.row, event.col);
      return;
    }
    if (click) focused_->closeOverlay();
  }
  Control* control = controlAt(event.row, event.col);
  if (!control || !control->usable()) return;
  if (click && control->canFocus()) {
    setFocus(*control);
    // The onGotFocus handler may have unloaded the form or sent the focus elsewhere; the click is
    // then dropped.
    if (unloading_ || focused_ != control) return;
  }
  control->handleMouse(event, event.row - control->screenRow(), event.col - control->screenCol());
}

void Form::paint(Screen& screen, const ColorScheme& colors, bool active, bool busy) const {
  paint::box(screen, top_, left_, height_, width_, foreColor_, backColor_);
  const uint8_t titleBg = colors.get(active ? scheme::kActiveTitle : scheme::kInactiveTitle);
  const uint8_t titleFg =
      colors.get(active ? scheme::kActiveTitleText : scheme::kInactiveTitleText);
  screen.fill(top_, left_, 1, width_, Cell{' ', titleFg, titleBg});
  // The caption is centred between one free cell on each side: width 20 and 6 characters give room
  // 18 and start at column 1 + 6 = 7. A longer caption starts at column 1 and is cut to room.
  const int room = std::max(0, width_ - 2);
  const int n = std::min(static_cast<int>(caption_.size()), room);
  paint::clipped(screen, top_, left_ + 1 + (room - n) / 2, room, caption_, titleFg, titleBg);
  if (busy && width_ >= 8) screen.text(top_, left_ + width_ - 7, "[Busy]", titleFg, titleBg);
  // Frames first so that controls placed in them are drawn over their interior.
  for (const auto& control : controls_)
    if (control->holdsControls() && control->shown()) control->paint(screen, colors, false);
  for (const auto& control : controls_)
    if (!control->holdsControls() && control->shown())
      control->paint(screen, colors, active && control.get() == focused_ && control->usable());
  // Drawn last, so that the drop-down lies over the neighbouring controls.
  if (focused_ && focused_->shown() && focused_->overlayOpen())
    focused_->paintOverlay(screen, colors);
}

bool Form::cursor(int& row, int& col) const {
  if (!focused_ || !focused_->usable()) return false;
  return focused_->cursor(row, col);
}

}  // namespace forms
