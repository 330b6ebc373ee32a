/*
 * Routes keys, pastes and mouse events to the window that should get them, and paints the screen
 * from the same state. Forms stand in forms_ from bottom to top; a modal box stands both there and
 * in modal_, and while modal_ holds a box, its last one is the active form. The input methods open
 * an EventScope, so a form retired by a handler lives until the outermost event ends. The lists
 * hold plain pointers, which detach() drops, so a form must be detached before it is destroyed.
 */
#include "forms/desktop.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>

#include "forms/access_text.h"
#include "forms/boxes.h"
#include "forms/cp437.h"
#include "forms/paint_util.h"

namespace forms {

namespace {
// Shift is let through: Shift+F1 counts as F1, while Ctrl+F1 and Alt+F1 do not.
bool plainKey(const KeyEvent& e, int code) {
  return e.keyCode == code && e.ch == 0 && !(e.shift & (kCtrlBit | kAltBit));
}
}  // namespace

Desktop::Desktop() : ownPrompter_(std::make_unique<DesktopPrompter>(*this)), menus_(*this) {}

Desktop::~Desktop() {
  retired_.clear();
  // The loop walks a copy because detaching a form comes back to Desktop::detach, which erases
  // from forms_.
  std::vector<Form*> left = forms_;
  for (Form* form : left) form->detach();
}

Prompter& Desktop::prompter() {
  return prompter_ ? *prompter_ : *ownPrompter_;
}

void Desktop::refresh() {
  if (frontEnd_) frontEnd_->refresh();
}

// ---- windows ----

void Desktop::attach(Form& form) {
  // Attaching a form a second time leaves it at its place in the z-order.
  if (std::find(forms_.begin(), forms_.end(), &form) == forms_.end()) forms_.push_back(&form);
}

// Clears the pointers kept to this form: the menu's, the pending press and both lists. popModal
// relies on this too, as it does not touch modal_ itself.
void Desktop::detach(Form& form) {
  if (menus_.form() == &form) closeMenu();
  if (press_.form == &form) press_ = {};
  std::erase(forms_, &form);
  std::erase(modal_, &form);
}

void Desktop::shown(Form& form) {
  bringToFront(form);
}

void Desktop::hidden(Form& form) {
  if (menus_.form() == &form) closeMenu();
}

void Desktop::bringToFront(Form& form) {
  auto it = std::find(forms_.begin(), forms_.end(), &form);
  if (it == forms_.end()) return;
  forms_.erase(it);
  forms_.push_back(&form);
  // A menu belongs to the active form, so it closes when another form comes to the front.
  if (menus_.isOpen() && menus_.form() != &form) closeMenu();
}

std::vector<Form*> Desktop::shownForms() const {
  std::vector<Form*> out;
  // Modal boxes are attached like other forms, so they have to be filtered out here; otherwise
  // nextWindow would cycle through them and render would paint them twice.
  for (Form* form : forms_)
    if (form->visible() && std::find(modal_.begin(), modal_.end(), form) == modal_.end())
      out.push_back(form);
  return out;
}

Form* Desktop::activeForm() const {
  if (!modal_.empty()) return modal_.back();
  std::vector<Form*> shown = shownForms();
  return shown.empty() ? nullptr : shown.back();
}

// Moves the bottom shown form to the top, so repeated calls visit every window: A B C becomes B C
// A, then C A B.
void Desktop::nextWindow() {
  std::vector<Form*> shown = shownForms();
  if (shown.size() < 2) return;
  bringToFront(*shown.front());
}

void Desktop::pushModal(Form& box) {
  closeMenu();
  box.attach(*this);
  // The box enters modal_ before it is shown, so it is already the active form while show() runs.
  modal_.push_back(&box);
  box.show();
}

void Desktop::popModal(Form& box) {
  box.hide();
  box.detach();
}

void Desktop::retire(std::unique_ptr<Form> form) {
  if (!form) return;
  // Inside an event the form's own method may still be on the call stack, so destroying it now
  // would pull the object from under it.
  if (eventDepth_ > 0)
    retired_.push_back(std::move(form));
  else
    form.reset();
}

void Desktop::endEvent() {
  if (--eventDepth_ > 0 || retired_.empty()) return;
  // The list is moved out before the forms are destroyed, so a destructor that brings further
  // events or retirements finds retired_ empty and the depth at 0.
  std::vector<std::unique_ptr<Form>> dead = std::move(retired_);
  retired_.clear();
  dead.clear();
}

// ---- input ----

void Desktop::key(const KeyEvent& given) {
  EventScope scope(this);
  if (keySummaryShown_) {
    keySummaryShown_ = false;  // any key returns, and does nothing else
    return;
  }
  // Tested ahead of the modal boxes, so F1 works over a message box as well.
  if (plainKey(given, key::kF1) && !keySummary_.empty() && !allHidden_) {
    closeMenu();
    keySummaryShown_ = true;
    return;
  }
  KeyEvent event = given;
  // Alt+letter is folded to upper case: 'f' (102) less 32 gives 'F' (70).
  if ((event.shift & kAltBit) && event.keyCode >= 'a' && event.keyCode <= 'z')
    event.keyCode -= 'a' - 'A';
  // A modal box takes every key that gets this far, so F6 and the menu bar are out of reach while
  // it is open.
  if (!modal_.empty()) {
    modal_.back()->key(event);
    return;
  }
  // A key the open menu does not take goes on to the tests below.
  if (menus_.isOpen() && menus_.key(event)) return;
  if (plainKey(event, key::kF6)) {
    nextWindow();
    return;
  }
  Form* form = activeForm();
  if (!form) return;
  if (menus_.barKey(*form, event)) return;
  form->key(event);
}

void Desktop::paste(std::string_view bytes) {
  EventScope scope(this);
  if (allHidden_ || menuOpen() || keySummaryShown_) return;
  Form* form = modal_.empty() ? activeForm() : modal_.back();
  if (!form) return;
  if (Control* control = form->focused()) control->handlePaste(bytes);
}

void Desktop::mouse(const MouseEvent& event) {
  EventScope scope(this);
  const bool press =
      event.kind == MouseEvent::Kind::Press || event.kind == MouseEvent::Kind::DoubleClick;
  // Forgetting the old press first means that a press swallowed further down leaves nothing for
  // its release to act on.
  if (press) press_ = {};
  if (event.kind == MouseEvent::Kind::Release) {
    release(event);
    return;
  }
  if (allHidden_) return;
  if (keySummaryShown_) {
    // Only a plain press closes the summary; other mouse events are swallowed while it is shown.
    if (event.kind == MouseEvent::Kind::Press) keySummaryShown_ = false;
    return;
  }
  if (!modal_.empty()) {
    Form* box = modal_.back();
    if (!box->containsScreen(event.row, event.col)) return;
    // Recorded before the box handles the press: the handler may detach the box, and detach() must
    // then find the press to clear it.
    if (press) press_ = {box, event.row, event.col};
    box->mouse(event);
    return;
  }
  if (menus_.isOpen() && press && menus_.mouse(event)) return;
  // An open drop-down may reach past its form's border; a press anywhere else closes it.
  if (Form* active = activeForm()) {
    Control* focused = active->focused();
    if (focused && focused->overlayOpen()) {
      if (focused->overlayContains(event.row, event.col)) {
        active->mouse(event);
        return;
      }
      // Closing the drop-down does not use up the press, which goes on to whatever window lies
      // under it.
      if (press) focused->closeOverlay();
    }
  }
  // Searched from the top down, so the uppermost window under the pointer gets the event. The list
  // is a copy, which bringToFront does not disturb.
  std::vector<Form*> shown = shownForms();
  for (auto it = shown.rbegin(); it != shown.rend(); ++it) {
    Form* form = *it;
    if (!form->containsScreen(event.row, event.col)) continue;
    if (press && form != activeForm()) bringToFront(*form);
    // A press on the menu bar is not recorded in press_, so its release reaches no control.
    if (press && form->hasMenuBar() && event.row == form->menuRow()) {
      menus_.barPress(*form, event);
      return;
    }
    if (press) press_ = {form, event.row, event.col};
    form->mouse(event);
    return;
  }
}

// A release reaches only the control the press went to, and only when it is still under the
// pointer: a button acts on it, and a press that opened another window leaves it no release.
void Desktop::release(const MouseEvent& event) {
  // Taking the press out at once means it can serve one release at most, even when a test below
  // rejects it.
  const Press press = std::exchange(press_, {});
  Form* form = press.form;
  if (form == nullptr || allHidden_ || keySummaryShown_ || !form->visible()) return;
  if (!modal_.empty() ? form != modal_.back() : form != activeForm()) return;
  Control* control = form->controlAt(event.row, event.col);
  // The same control must lie under both positions; the pointer may have moved within it.
  if (control == nullptr || control != form->controlAt(press.row, press.col)) return;
  form->mouse(event);
}

// ---- menus ----

void Desktop::openMenu(Form& form, int index, bool dropDown) {
  menus_.open(form, index, dropDown);
}

void Desktop::closeMenu() {
  menus_.close();
}

MenuItem* Desktop::highlightedMenuItem() const {
  return menus_.highlighted();
}

// ---- painting ----

const Screen& Desktop::render() {
  screen_.clear(Cell{cp437::toUnicode(cp437::kShade), scheme_.get(scheme::kDesktopPattern),
                     scheme_.get(scheme::kDesktop)});
  // Returns before the help line too, so just the background remains.
  if (allHidden_) return screen_;
  Form* active = activeForm();
  const bool busy = pointer_ == MousePointer::Busy;
  for (Form* form : shownForms()) {
    // shownForms() holds no null; the analyzer takes the comparison with active as a hint.
    // NOLINTNEXTLINE(clang-analyzer-core.CallAndMessage)
    form->paint(screen_, scheme_, form == active, busy && form == active);
    // Each bar is painted straight after its form, so that a window higher up covers it; the
    // drop-downs wait until all the forms are done.
    if (form->hasMenuBar()) menus_.paintBar(screen_, scheme_, *form);
  }
  menus_.paintDropDowns(screen_, scheme_);
  // NOLINTNEXTLINE(clang-analyzer-core.CallAndMessage): modal_ holds no null either
  for (Form* box : modal_) box->paint(screen_, scheme_, box == active, busy && box == active);
  // Painted over the modal boxes, because F1 can be pressed while one is open.
  if (keySummaryShown_) paintKeySummary();
  paintHintLine();
  return screen_;
}

// ---- the help line ----

void Desktop::showStatus(std::string text, std::chrono::milliseconds duration) {
  status_ = std::move(text);
  statusUntil_ = clock_() + duration;
}

namespace {
// Blanks between the hint and the indicator, and between key groups of a hint.
constexpr std::string_view kHintGap = "  ";

// "Tab next  Enter OK  Esc Cancel": the keys of a form that gives no hint of its own.
std::string buttonKeys(const Form& form) {
  std::string keys = "Tab next  Shift+Tab back";
  if (const auto* ok = dynamic_cast<const CaptionedControl*>(form.defaultButton()))
    keys += "  Enter " + parseAccessText(ok->caption()).text;
  if (const auto* cancel = dynamic_cast<const CaptionedControl*>(form.cancelButton()))
    keys += "  Esc " + parseAccessText(cancel->caption()).text;
  return keys;
}

// The hint within `width` cells: whole key groups while one fits, else simply cut.
std::string_view hintWithin(std::string_view hint, int width) {
  // With "Tab next  Shift+Tab back  Enter OK" (34 long), a width of 30 finds the gap at 24 and
  // keeps the first two groups; 24 keeps them too, as the gap may start right at the limit; 5
  // finds no gap and cuts to "Tab n".
  const auto limit = static_cast<size_t>(std::max(width, 0));
  if (hint.size() <= limit) return hint;
  const size_t gap = hint.rfind(kHintGap, limit);
  return hint.substr(0, gap == std::string_view::npos || gap == 0 ? limit : gap);
}
}  // namespace

std::optional<std::chrono::steady_clock::time_point> Desktop::nextChange() const {
  // The status message gives way to the key help when its time is up.
  if (!status_.empty() && clock_() < statusUntil_) return statusUntil_;
  return std::nullopt;
}

std::string Desktop::hintLine() const {
  if (keySummaryShown_) return "Press any key to return";
  if (!status_.empty() && clock_() < statusUntil_) return status_;
  if (menus_.isOpen()) return "Left/Right menus  Up/Down items  Enter chooses  Esc closes";
  const Form* form = activeForm();
  if (!form) return "";
  const Control* focused = form->focused();
  // The hint of a control that cannot be used is passed over in favour of the form's.
  if (focused && focused->usable() && !focused->hint().empty()) return focused->hint();
  if (!form->hint().empty()) return form->hint();
  std::string keys = buttonKeys(*form);
  if (!keySummary_.empty()) keys += "  F1 keys";
  return keys;
}

void Desktop::paintHintLine() {
  const uint8_t fg = scheme_.get(scheme::kDesktopPattern), bg = scheme_.get(scheme::kDesktop);
  screen_.fill(kHintRow, 0, 1, kScreenCols, Cell{' ', fg, bg});
  // One blank at either end of the row.
  const int end = kScreenCols - 1;
  // With 80 columns the hint gets cells 1 to 78. A 10-character indicator starts at column 69 and
  // cuts the hint to 66 cells, which leaves 67 and 68 as the gap.
  int hintWidth = end - 1;
  std::u32string indicator = cp437::decodeUtf8(hintIndicator());
  if (!indicator.empty()) {
    const size_t most = kScreenCols / 2;
    // With 80 columns at most 40 characters stay: of 50, the first 11 go and the cut mark takes
    // one cell.
    if (indicator.size() > most) {
      indicator.erase(0, indicator.size() - most + 1);
      indicator.insert(indicator.begin(), paint::kCutMark);
    }
    const int col = end - static_cast<int>(indicator.size());
    for (size_t i = 0; i < indicator.size(); ++i)
      screen_.putChar(kHintRow, col + static_cast<int>(i), indicator[i], fg, bg);
    hintWidth = col - 1 - static_cast<int>(kHintGap.size());
  }
  paint::clipped(screen_, kHintRow, 1, hintWidth, hintWithin(hintLine(), hintWidth), fg, bg);
}

void Desktop::paintKeySummary() {
  // One row less than the screen, so the help line stays visible below the box.
  const int height = kScreenRows - 1;
  paint::box(screen_, 0, 0, height, kScreenCols, kBlack, kLightGrey);
  const uint8_t titleFg = scheme_.get(scheme::kActiveTitleText);
  const uint8_t titleBg = scheme_.get(scheme::kActiveTitle);
  screen_.fill(0, 0, 1, kScreenCols, Cell{' ', titleFg, titleBg});
  const std::string title = "Keys";
  paint::clipped(screen_, 0, (kScreenCols - static_cast<int>(title.size())) / 2, kScreenCols, title,
                 titleFg, titleBg);
  // Lines that would run into the bottom border are left out: 25 screen rows give a height of 24
  // and room for 22 lines.
  for (int i = 0; i < static_cast<int>(keySummary_.size()) && i < height - 2; ++i)
    paint::clipped(screen_, 1 + i, 2, kScreenCols - 4, keySummary_[static_cast<size_t>(i)], kBlack,
                   kLightGrey);
}

bool Desktop::cursor(int& row, int& col) const {
  if (allHidden_ || menuOpen() || keySummaryShown_) return false;
  Form* form = activeForm();
  return form && form->cursor(row, col);
}

}  // namespace forms
