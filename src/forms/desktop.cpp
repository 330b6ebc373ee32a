#include "forms/desktop.h"

#include <algorithm>

#include "forms/boxes.h"

namespace forms {

namespace {
bool plainKey(const KeyEvent& e, int code) {
  return e.keyCode == code && e.ch == 0 && !(e.shift & (kCtrlBit | kAltBit));
}
}  // namespace

Desktop::Desktop() : ownPrompter_(std::make_unique<DesktopPrompter>(*this)), menus_(*this) {}

Desktop::~Desktop() {
  retired_.clear();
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
  if (std::find(forms_.begin(), forms_.end(), &form) == forms_.end()) forms_.push_back(&form);
}

void Desktop::detach(Form& form) {
  if (menus_.form() == &form) closeMenu();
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
  if (menus_.isOpen() && menus_.form() != &form) closeMenu();
}

std::vector<Form*> Desktop::shownForms() const {
  std::vector<Form*> out;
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

void Desktop::nextWindow() {
  std::vector<Form*> shown = shownForms();
  if (shown.size() < 2) return;
  bringToFront(*shown.front());
}

void Desktop::pushModal(Form& box) {
  closeMenu();
  box.attach(*this);
  modal_.push_back(&box);
  box.show();
}

void Desktop::popModal(Form& box) {
  box.hide();
  box.detach();
}

void Desktop::retire(std::unique_ptr<Form> form) {
  if (!form) return;
  if (eventDepth_ > 0)
    retired_.push_back(std::move(form));
  else
    form.reset();
}

void Desktop::endEvent() {
  if (--eventDepth_ > 0 || retired_.empty()) return;
  std::vector<std::unique_ptr<Form>> dead = std::move(retired_);
  retired_.clear();
  dead.clear();
}

// ---- input ----

void Desktop::key(const KeyEvent& given) {
  EventScope scope(this);
  KeyEvent event = given;
  if ((event.shift & kAltBit) && event.keyCode >= 'a' && event.keyCode <= 'z')
    event.keyCode -= 'a' - 'A';
  if (!modal_.empty()) {
    modal_.back()->key(event);
    return;
  }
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
  if (allHidden_ || menuOpen()) return;
  Form* form = modal_.empty() ? activeForm() : modal_.back();
  if (!form) return;
  if (Control* control = form->focused()) control->handlePaste(bytes);
}

void Desktop::mouse(const MouseEvent& event) {
  EventScope scope(this);
  if (allHidden_) return;
  if (!modal_.empty()) {
    if (modal_.back()->containsScreen(event.row, event.col)) modal_.back()->mouse(event);
    return;
  }
  const bool press =
      event.kind == MouseEvent::Kind::Press || event.kind == MouseEvent::Kind::DoubleClick;
  if (menus_.isOpen() && press && menus_.mouse(event)) return;
  // An open drop-down may reach past its form's border; a press anywhere else closes it.
  if (Form* active = activeForm()) {
    Control* focused = active->focused();
    if (focused && focused->overlayOpen()) {
      if (focused->overlayContains(event.row, event.col)) {
        active->mouse(event);
        return;
      }
      if (press) focused->closeOverlay();
    }
  }
  std::vector<Form*> shown = shownForms();
  for (auto it = shown.rbegin(); it != shown.rend(); ++it) {
    Form* form = *it;
    if (!form->containsScreen(event.row, event.col)) continue;
    if (press && form != activeForm()) bringToFront(*form);
    if (press && form->hasMenuBar() && event.row == form->menuRow()) {
      menus_.barPress(*form, event);
      return;
    }
    form->mouse(event);
    return;
  }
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
  if (allHidden_) return screen_;
  Form* active = activeForm();
  const bool busy = pointer_ == MousePointer::Busy;
  for (Form* form : shownForms()) {
    // shownForms() holds no null; the analyzer takes the comparison with active as a hint.
    // NOLINTNEXTLINE(clang-analyzer-core.CallAndMessage)
    form->paint(screen_, scheme_, form == active, busy && form == active);
    if (form->hasMenuBar()) menus_.paintBar(screen_, scheme_, *form);
  }
  menus_.paintDropDowns(screen_, scheme_);
  // NOLINTNEXTLINE(clang-analyzer-core.CallAndMessage): modal_ holds no null either
  for (Form* box : modal_) box->paint(screen_, scheme_, box == active, busy && box == active);
  return screen_;
}

bool Desktop::cursor(int& row, int& col) const {
  if (allHidden_ || menuOpen()) return false;
  Form* form = activeForm();
  return form && form->cursor(row, col);
}

}  // namespace forms
