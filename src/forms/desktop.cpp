#include "forms/desktop.h"

#include <algorithm>
#include <cctype>

#include "forms/boxes.h"
#include "forms/paint_util.h"

namespace forms {

namespace {
bool plainKey(const KeyEvent& e, int code) {
  return e.keyCode == code && e.ch == 0 && !(e.shift & (kCtrlBit | kAltBit));
}
bool selectable(const MenuItem& item) {
  return !item.separator();
}
int firstSelectable(const MenuItem& menu) {
  const auto& items = menu.children();
  for (size_t i = 0; i < items.size(); ++i)
    if (selectable(*items[i]) && items[i]->enabled()) return static_cast<int>(i);
  for (size_t i = 0; i < items.size(); ++i)
    if (selectable(*items[i])) return static_cast<int>(i);
  return -1;
}
}  // namespace

Desktop::Desktop() : ownPrompter_(std::make_unique<DesktopPrompter>(*this)) {}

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
  if (menuForm_ == &form) closeMenu();
  std::erase(forms_, &form);
  std::erase(modal_, &form);
}

void Desktop::shown(Form& form) {
  bringToFront(form);
}

void Desktop::hidden(Form& form) {
  if (menuForm_ == &form) closeMenu();
}

void Desktop::bringToFront(Form& form) {
  auto it = std::find(forms_.begin(), forms_.end(), &form);
  if (it == forms_.end()) return;
  forms_.erase(it);
  forms_.push_back(&form);
  if (menuForm_ && menuForm_ != &form) closeMenu();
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
  if (menuOpen() && menuKey(event)) return;
  if (plainKey(event, key::kF6)) {
    nextWindow();
    return;
  }
  Form* form = activeForm();
  if (!form) return;
  if (form->hasMenuBar()) {
    if (plainKey(event, key::kF10)) {
      openMenu(*form, -1, false);
      return;
    }
    if ((event.shift & kAltBit) && event.keyCode != 0) {
      const auto& menus = form->menuBar().menus();
      for (size_t i = 0; i < menus.size(); ++i) {
        if (menus[i]->accessKey() == event.keyCode) {
          if (menus[i]->enabled()) openMenu(*form, static_cast<int>(i), true);
          return;
        }
      }
    }
  }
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
  if (menuOpen() && press && menuMouse(event)) return;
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
      std::vector<int> starts, widths;
      layoutMenuBar(*form, starts, widths);
      const auto& menus = form->menuBar().menus();
      for (size_t i = 0; i < menus.size(); ++i) {
        if (event.col >= starts[i] && event.col < starts[i] + widths[i]) {
          if (menus[i]->enabled()) openMenu(*form, static_cast<int>(i), true);
          return;
        }
      }
      return;
    }
    form->mouse(event);
    return;
  }
}

// ---- menus ----

void Desktop::layoutMenuBar(const Form& form, std::vector<int>& starts,
                            std::vector<int>& widths) const {
  starts.clear();
  widths.clear();
  int col = form.left() + 2;
  for (const auto& menu : const_cast<Form&>(form).menuBar().menus()) {
    const int width = static_cast<int>(menu->shownCaption().size()) + 2;
    starts.push_back(col);
    widths.push_back(width);
    col += width;
  }
}

void Desktop::dropDownSize(const MenuItem& menu, int& height, int& width) const {
  int longest = 0;
  bool arrows = false;
  for (const auto& item : menu.children()) {
    longest = std::max(longest, static_cast<int>(item->shownCaption().size()));
    arrows = arrows || item->hasChildren();
  }
  height = static_cast<int>(menu.children().size()) + 2;
  width = longest + 4 + (arrows ? 2 : 0);
}

void Desktop::openMenu(Form& form, int index, bool dropDown) {
  closeMenu();
  if (!form.hasMenuBar()) return;
  const auto& menus = form.menuBar().menus();
  if (menus.empty()) return;
  if (index < 0) {
    index = 0;
    for (size_t i = 0; i < menus.size(); ++i) {
      if (menus[i]->enabled()) {
        index = static_cast<int>(i);
        break;
      }
    }
    dropDown = false;
  }
  if (index >= static_cast<int>(menus.size())) return;
  MenuItem& menu = *menus[static_cast<size_t>(index)];
  if (dropDown && !menu.enabled()) return;
  if (dropDown && !menu.hasChildren()) {
    chooseMenuItem(menu);
    return;
  }
  menuForm_ = &form;
  barIndex_ = index;
  if (dropDown) {
    std::vector<int> starts, widths;
    layoutMenuBar(form, starts, widths);
    int height, width;
    dropDownSize(menu, height, width);
    const int col = std::max(0, std::min(starts[static_cast<size_t>(index)], kScreenCols - width));
    menuLevels_.push_back(MenuLevel{&menu, firstSelectable(menu), form.menuRow() + 1, col});
  }
}

void Desktop::closeMenu() {
  menuForm_ = nullptr;
  barIndex_ = -1;
  menuLevels_.clear();
}

MenuItem* Desktop::highlightedMenuItem() const {
  if (!menuForm_) return nullptr;
  if (menuLevels_.empty()) {
    const auto& menus = menuForm_->menuBar().menus();
    return barIndex_ >= 0 && barIndex_ < static_cast<int>(menus.size())
               ? menus[static_cast<size_t>(barIndex_)].get()
               : nullptr;
  }
  const MenuLevel& level = menuLevels_.back();
  if (level.highlight < 0) return nullptr;
  return level.menu->children()[static_cast<size_t>(level.highlight)].get();
}

void Desktop::chooseMenuItem(MenuItem& item) {
  closeMenu();
  if (!item.enabled() || !item.onClick) return;
  EventScope scope(this);
  auto handler = item.onClick;
  handler();
}

void Desktop::openSubmenu() {
  if (menuLevels_.empty()) return;
  const MenuLevel& level = menuLevels_.back();
  if (level.highlight < 0) return;
  MenuItem& item = *level.menu->children()[static_cast<size_t>(level.highlight)];
  if (!item.enabled() || !item.hasChildren()) return;
  int h, w, subH, subW;
  dropDownSize(*level.menu, h, w);
  dropDownSize(item, subH, subW);
  int col = level.col + w - 1;
  if (col + subW > kScreenCols) col = std::max(0, level.col - subW + 1);
  int row = level.row + level.highlight;
  if (row + subH > kScreenRows) row = std::max(0, kScreenRows - subH);
  menuLevels_.push_back(MenuLevel{&item, firstSelectable(item), row, col});
}

void Desktop::moveTopLevel(int step) {
  const auto& menus = menuForm_->menuBar().menus();
  const int n = static_cast<int>(menus.size());
  const bool dropped = !menuLevels_.empty();
  for (int k = 1; k <= n; ++k) {
    const int i = ((barIndex_ + step * k) % n + n) % n;
    if (!menus[static_cast<size_t>(i)]->enabled()) continue;
    Form& form = *menuForm_;
    if (dropped && menus[static_cast<size_t>(i)]->hasChildren()) {
      openMenu(form, i, true);
    } else {
      menuLevels_.clear();
      barIndex_ = i;
    }
    return;
  }
}

void Desktop::moveHighlight(int step) {
  MenuLevel& level = menuLevels_.back();
  const auto& items = level.menu->children();
  const int n = static_cast<int>(items.size());
  for (int k = 1; k <= n; ++k) {
    const int i = ((level.highlight + step * k) % n + n) % n;
    if (selectable(*items[static_cast<size_t>(i)])) {
      level.highlight = i;
      return;
    }
  }
}

bool Desktop::menuKey(const KeyEvent& event) {
  Form& form = *menuForm_;
  const auto& menus = form.menuBar().menus();
  const bool alt = event.shift & kAltBit;
  int letter = 0;
  if (event.ch >= 33 && !(event.shift & kCtrlBit))
    letter = std::toupper(event.ch);
  else if (alt && event.keyCode >= '0' && event.keyCode <= 'Z')
    letter = event.keyCode;
  if (alt && letter) {
    for (size_t i = 0; i < menus.size(); ++i)
      if (menus[i]->accessKey() == letter && menus[i]->enabled())
        openMenu(form, static_cast<int>(i), true);
    return true;
  }
  if (letter) {
    if (menuLevels_.empty()) {
      for (size_t i = 0; i < menus.size(); ++i) {
        if (menus[i]->accessKey() == letter && menus[i]->enabled()) {
          openMenu(form, static_cast<int>(i), true);
          break;
        }
      }
      return true;
    }
    MenuLevel& level = menuLevels_.back();
    const auto& items = level.menu->children();
    std::vector<int> matches;
    for (size_t i = 0; i < items.size(); ++i)
      if (!items[i]->separator() && items[i]->enabled() && items[i]->accessKey() == letter)
        matches.push_back(static_cast<int>(i));
    if (matches.size() == 1) {
      level.highlight = matches[0];
      MenuItem& item = *items[static_cast<size_t>(matches[0])];
      if (item.hasChildren())
        openSubmenu();
      else
        chooseMenuItem(item);
    } else if (matches.size() > 1) {
      auto next = std::upper_bound(matches.begin(), matches.end(), level.highlight);
      level.highlight = next == matches.end() ? matches.front() : *next;
    }
    return true;
  }
  if (event.ch != 0 || (event.shift & (kCtrlBit | kAltBit))) return true;
  switch (event.keyCode) {
    case key::kF10:
      closeMenu();
      return true;
    case key::kEscape:
      if (menuLevels_.size() > 1)
        menuLevels_.pop_back();
      else
        closeMenu();
      return true;
    case key::kLeft:
      if (menuLevels_.size() > 1)
        menuLevels_.pop_back();
      else
        moveTopLevel(-1);
      return true;
    case key::kRight: {
      MenuItem* item = highlightedMenuItem();
      if (!menuLevels_.empty() && item && item->hasChildren() && item->enabled())
        openSubmenu();
      else
        moveTopLevel(1);
      return true;
    }
    case key::kUp:
    case key::kDown:
      if (menuLevels_.empty()) {
        MenuItem& menu = *menus[static_cast<size_t>(barIndex_)];
        if (menu.enabled() && menu.hasChildren()) openMenu(form, barIndex_, true);
      } else {
        moveHighlight(event.keyCode == key::kUp ? -1 : 1);
      }
      return true;
    case key::kEnter: {
      MenuItem* item = highlightedMenuItem();
      if (!item || !item->enabled() || item->separator()) return true;
      if (menuLevels_.empty())
        openMenu(form, barIndex_, true);
      else if (item->hasChildren())
        openSubmenu();
      else
        chooseMenuItem(*item);
      return true;
    }
    default:
      return true;
  }
}

bool Desktop::menuMouse(const MouseEvent& event) {
  for (int k = static_cast<int>(menuLevels_.size()) - 1; k >= 0; --k) {
    MenuLevel level = menuLevels_[static_cast<size_t>(k)];
    int h, w;
    dropDownSize(*level.menu, h, w);
    if (event.row < level.row || event.row >= level.row + h || event.col < level.col ||
        event.col >= level.col + w)
      continue;
    menuLevels_.resize(static_cast<size_t>(k) + 1);
    const int index = event.row - level.row - 1;
    const auto& items = level.menu->children();
    if (index < 0 || index >= static_cast<int>(items.size())) return true;
    MenuItem& item = *items[static_cast<size_t>(index)];
    if (item.separator()) return true;
    menuLevels_.back().highlight = index;
    if (!item.enabled()) return true;
    if (item.hasChildren())
      openSubmenu();
    else
      chooseMenuItem(item);
    return true;
  }
  Form& form = *menuForm_;
  if (event.row == form.menuRow() && form.containsScreen(event.row, event.col)) {
    std::vector<int> starts, widths;
    layoutMenuBar(form, starts, widths);
    const auto& menus = form.menuBar().menus();
    for (size_t i = 0; i < menus.size(); ++i) {
      if (event.col >= starts[i] && event.col < starts[i] + widths[i]) {
        if (static_cast<int>(i) == barIndex_ && !menuLevels_.empty())
          closeMenu();
        else if (menus[i]->enabled())
          openMenu(form, static_cast<int>(i), true);
        return true;
      }
    }
  }
  closeMenu();
  return true;
}

// ---- painting ----

void Desktop::paintMenuBar(Screen& screen, const Form& form) const {
  const int row = form.menuRow();
  const uint8_t bg = scheme_.get(scheme::kMenu), fg = scheme_.get(scheme::kMenuText);
  screen.fill(row, form.left() + 1, 1, form.width() - 2, Cell{' ', fg, bg});
  std::vector<int> starts, widths;
  layoutMenuBar(form, starts, widths);
  const auto& menus = const_cast<Form&>(form).menuBar().menus();
  const int limit = form.left() + form.width() - 1;
  for (size_t i = 0; i < menus.size(); ++i) {
    const MenuItem& menu = *menus[i];
    const bool hi = menuForm_ == &form && barIndex_ == static_cast<int>(i);
    const uint8_t ibg = hi ? scheme_.get(scheme::kMenuHighlight) : bg;
    uint8_t ifg = hi ? scheme_.get(scheme::kMenuHighlightText) : fg;
    if (!menu.enabled()) ifg = scheme_.get(scheme::kDisabledText);
    const int room = std::min(widths[i], limit - starts[i]);
    if (room <= 0) break;
    screen.fill(row, starts[i], 1, room, Cell{' ', ifg, ibg});
    paint::accessText(screen, row, starts[i] + 1, room - 1, menu.caption(), ifg, ibg,
                      scheme_.get(scheme::kAccessKey), menu.enabled());
  }
}

void Desktop::paintMenus(Screen& screen) const {
  const uint8_t bg = scheme_.get(scheme::kMenu), fg = scheme_.get(scheme::kMenuText);
  for (const MenuLevel& level : menuLevels_) {
    int h, w;
    dropDownSize(*level.menu, h, w);
    paint::box(screen, level.row, level.col, h, w, fg, bg);
    const auto& items = level.menu->children();
    for (size_t i = 0; i < items.size(); ++i) {
      const MenuItem& item = *items[i];
      const int row = level.row + 1 + static_cast<int>(i);
      if (item.separator()) {
        screen.put(row, level.col, cp437::kTeeLeft, fg, bg);
        for (int c = level.col + 1; c < level.col + w - 1; ++c)
          screen.put(row, c, cp437::kHorizontal, fg, bg);
        screen.put(row, level.col + w - 1, cp437::kTeeRight, fg, bg);
        continue;
      }
      const bool hi = static_cast<int>(i) == level.highlight;
      const uint8_t ibg = hi ? scheme_.get(scheme::kMenuHighlight) : bg;
      uint8_t ifg = hi ? scheme_.get(scheme::kMenuHighlightText) : fg;
      if (!item.enabled()) ifg = scheme_.get(scheme::kDisabledText);
      screen.fill(row, level.col + 1, 1, w - 2, Cell{' ', ifg, ibg});
      if (item.checked()) screen.put(row, level.col + 1, 0xFB, ifg, ibg);
      paint::accessText(screen, row, level.col + 2, w - 4, item.caption(), ifg, ibg,
                        scheme_.get(scheme::kAccessKey), item.enabled());
      if (item.hasChildren()) screen.put(row, level.col + w - 3, 0x10, ifg, ibg);
    }
  }
}

const Screen& Desktop::render() {
  screen_.clear(
      Cell{cp437::kShade, scheme_.get(scheme::kDesktopPattern), scheme_.get(scheme::kDesktop)});
  if (allHidden_) return screen_;
  Form* active = activeForm();
  const bool busy = pointer_ == MousePointer::Busy;
  for (Form* form : shownForms()) {
    // shownForms() holds no null; the analyzer takes the comparison with active as a hint.
    // NOLINTNEXTLINE(clang-analyzer-core.CallAndMessage)
    form->paint(screen_, scheme_, form == active, busy && form == active);
    if (form->hasMenuBar()) paintMenuBar(screen_, *form);
  }
  paintMenus(screen_);
  for (Form* box : modal_) box->paint(screen_, scheme_, box == active, busy && box == active);
  return screen_;
}

bool Desktop::cursor(int& row, int& col) const {
  if (allHidden_ || menuOpen()) return false;
  Form* form = activeForm();
  return form && form->cursor(row, col);
}

}  // namespace forms
