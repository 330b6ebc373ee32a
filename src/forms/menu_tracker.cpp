/*
 * Tracks one open menu as a form, a bar index and a stack of drop-downs, outermost first. With
 * form_ null the menu is closed; with form_ set and levels_ empty only the bar is highlighted.
 * Keys enter through barKey while closed and through key while open, presses through barPress and
 * mouse, and they lead to open, openSubmenu or choose. Sizes and positions come from the same
 * layout helpers for painting and for hit testing, so the two agree. The private steps rely on a
 * menu being open and do not check form_ themselves.
 */
#include "forms/menu_tracker.h"

#include <algorithm>
#include <cctype>

#include "forms/desktop.h"
#include "forms/form.h"
#include "forms/paint_util.h"

namespace forms {

namespace {

bool selectable(const MenuItem& item) {
  return !item.separator();
}

// Prefers the first enabled item, then settles for a disabled one; -1 means there are only
// separators or no items.
int firstSelectable(const MenuItem& menu) {
  const auto& items = menu.children();
  for (size_t i = 0; i < items.size(); ++i)
    if (selectable(*items[i]) && items[i]->enabled()) return static_cast<int>(i);
  for (size_t i = 0; i < items.size(); ++i)
    if (selectable(*items[i])) return static_cast<int>(i);
  return -1;
}

const std::vector<std::unique_ptr<MenuItem>>& menusOf(const Form& form) {
  // The cast is needed to reach menuBar() from a const form; callers get a const list and only
  // read it.
  return const_cast<Form&>(form).menuBar().menus();
}

// Screen columns of the bar's menus: each caption with a blank either side.
struct BarLayout {
  std::vector<int> starts, widths;
};
BarLayout layoutBar(const Form& form) {
  BarLayout out;
  // With form.left() at 0, menus "File" and "Edit" start at columns 2 and 8, each 6 wide. The
  // layout ignores the form's right edge; paintBar does the clipping.
  int col = form.left() + 2;
  for (const auto& menu : menusOf(form)) {
    const int width = static_cast<int>(menu->shownCaption().size()) + 2;
    out.starts.push_back(col);
    out.widths.push_back(width);
    col += width;
  }
  return out;
}

struct Size {
  int height, width;
};
Size dropDownSize(const MenuItem& menu) {
  int longest = 0;
  bool arrows = false;
  for (const auto& item : menu.children()) {
    longest = std::max(longest, static_cast<int>(item->shownCaption().size()));
    arrows = arrows || item->hasChildren();
  }
  // The 4 extra columns are two borders, the check mark column and a blank after the text. Submenu
  // arrows add two more. A longest caption of 4 gives width 8, or 10 with arrows, where the arrow
  // sits at offset 7.
  return {static_cast<int>(menu.children().size()) + 2, longest + 4 + (arrows ? 2 : 0)};
}

}  // namespace

int MenuTracker::menuAt(const Form& form, int col) {
  const BarLayout bar = layoutBar(form);
  for (size_t i = 0; i < bar.starts.size(); ++i)
    if (col >= bar.starts[i] && col < bar.starts[i] + bar.widths[i]) return static_cast<int>(i);
  return -1;
}

void MenuTracker::open(Form& form, int index, bool dropDown) {
  // Closing first means that each early return below leaves no menu open.
  close();
  if (!form.hasMenuBar()) return;
  const auto& menus = form.menuBar().menus();
  if (menus.empty()) return;
  // Highlights the first enabled menu, or menu 0 if all are disabled, and never drops it down.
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
    choose(menu);
    return;
  }
  form_ = &form;
  barIndex_ = index;
  if (dropDown) {
    const BarLayout bar = layoutBar(form);
    const Size size = dropDownSize(menu);
    // Shifts a menu left until it fits: on 80 columns, one 20 wide that would start at 70 starts
    // at 60.
    const int col =
        std::max(0, std::min(bar.starts[static_cast<size_t>(index)], kScreenCols - size.width));
    levels_.push_back(Level{&menu, firstSelectable(menu), form.menuRow() + 1, col});
  }
}

void MenuTracker::close() {
  form_ = nullptr;
  barIndex_ = -1;
  levels_.clear();
}

MenuItem* MenuTracker::highlighted() const {
  if (!form_) return nullptr;
  if (levels_.empty()) {
    const auto& menus = menusOf(*form_);
    return barIndex_ >= 0 && barIndex_ < static_cast<int>(menus.size())
               ? menus[static_cast<size_t>(barIndex_)].get()
               : nullptr;
  }
  const Level& level = levels_.back();
  if (level.highlight < 0) return nullptr;
  return level.menu->children()[static_cast<size_t>(level.highlight)].get();
}

void MenuTracker::choose(MenuItem& item) {
  // The menu closes before the handler runs, so the handler may open another one. A disabled item
  // still closes the menu but runs nothing.
  close();
  if (!item.enabled() || !item.onClick) return;
  EventScope scope(&desktop_);
  auto handler = item.onClick;  // the handler may replace itself
  handler();
}

void MenuTracker::openSubmenu() {
  if (levels_.empty()) return;
  const Level& level = levels_.back();
  if (level.highlight < 0) return;
  MenuItem& item = *level.menu->children()[static_cast<size_t>(level.highlight)];
  if (!item.enabled() || !item.hasChildren()) return;
  const Size outer = dropDownSize(*level.menu), sub = dropDownSize(item);
  // The submenu shares a border column with its parent: the right one, or the left one when there
  // is no room on the right.
  int col = level.col + outer.width - 1;
  if (col + sub.width > kScreenCols) col = std::max(0, level.col - sub.width + 1);
  // The top border lies one row above the highlighted item, which puts the submenu's first item
  // level with it.
  int row = level.row + level.highlight;
  if (row + sub.height > kScreenRows) row = std::max(0, kScreenRows - sub.height);
  // Adding a level may move the vector's storage, so level must not be used after this.
  levels_.push_back(Level{&item, firstSelectable(item), row, col});
}

void MenuTracker::moveTopLevel(int step) {
  const auto& menus = form_->menuBar().menus();
  const int n = static_cast<int>(menus.size());
  const bool dropped = !levels_.empty();
  for (int k = 1; k <= n; ++k) {
    // The second modulo is needed because % keeps the sign: from index 0 with step -1 and 3 menus,
    // -1 becomes 2.
    const int i = ((barIndex_ + step * k) % n + n) % n;
    if (!menus[static_cast<size_t>(i)]->enabled()) continue;
    // A childless menu is only highlighted, as open would run it at once. Passing *form_ works
    // although open clears form_, since the reference is to the form itself.
    if (dropped && menus[static_cast<size_t>(i)]->hasChildren()) {
      open(*form_, i, true);
    } else {
      levels_.clear();
      barIndex_ = i;
    }
    return;
  }
}

void MenuTracker::moveHighlight(int step) {
  Level& level = levels_.back();
  const auto& items = level.menu->children();
  const int n = static_cast<int>(items.size());
  // The last step comes back to the starting item, so a menu of separators alone leaves the
  // highlight as it was.
  for (int k = 1; k <= n; ++k) {
    const int i = ((level.highlight + step * k) % n + n) % n;
    if (selectable(*items[static_cast<size_t>(i)])) {
      level.highlight = i;
      return;
    }
  }
}

bool MenuTracker::barKey(Form& form, const KeyEvent& event) {
  if (!form.hasMenuBar()) return false;
  if (event.keyCode == key::kF10 && event.ch == 0 && !(event.shift & (kCtrlBit | kAltBit))) {
    open(form, -1, false);
    return true;
  }
  // Key code 0 must be refused, or it would match a menu without an access letter, whose accessKey
  // is 0.
  if (!(event.shift & kAltBit) || event.keyCode == 0) return false;
  const auto& menus = form.menuBar().menus();
  for (size_t i = 0; i < menus.size(); ++i) {
    if (menus[i]->accessKey() == event.keyCode) {
      // A disabled menu still takes its letter, but nothing opens.
      if (menus[i]->enabled()) open(form, static_cast<int>(i), true);
      return true;
    }
  }
  return false;
}

bool MenuTracker::key(const KeyEvent& event) {
  const int letter = accessLetterOf(event);
  // Alt+letter goes to the bar even from an open drop-down. A plain letter goes to the bar only
  // while nothing is dropped down.
  if (letter && (event.shift & kAltBit))
    openMenuWithLetter(letter, true);
  else if (letter && levels_.empty())
    openMenuWithLetter(letter, false);
  else if (letter)
    pressItemLetter(letter);
  else if (event.ch == 0 && !(event.shift & (kCtrlBit | kAltBit)))
    navigate(event.keyCode);
  return true;
}

int MenuTracker::accessLetterOf(const KeyEvent& event) {
  // Starting at 33 leaves out the blank and the control characters.
  if (event.ch >= 33 && !(event.shift & kCtrlBit)) return std::toupper(event.ch);
  if ((event.shift & kAltBit) && event.keyCode >= '0' && event.keyCode <= 'Z') return event.keyCode;
  return 0;
}

void MenuTracker::openMenuWithLetter(int letter, bool lastMatch) {
  Form& form = *form_;
  const auto& menus = form.menuBar().menus();
  int found = -1;
  for (size_t i = 0; i < menus.size() && (found < 0 || lastMatch); ++i)
    if (menus[i]->accessKey() == letter && menus[i]->enabled()) found = static_cast<int>(i);
  if (found >= 0) open(form, found, true);
}

void MenuTracker::pressItemLetter(int letter) {
  Level& level = levels_.back();
  const auto& items = level.menu->children();
  std::vector<int> matches;
  for (size_t i = 0; i < items.size(); ++i)
    if (!items[i]->separator() && items[i]->enabled() && items[i]->accessKey() == letter)
      matches.push_back(static_cast<int>(i));
  if (matches.size() == 1) {
    level.highlight = matches[0];
    activateHighlighted();
  } else if (matches.size() > 1) {
    // A shared letter only moves the highlight, to the next item that has it.
    auto next = std::upper_bound(matches.begin(), matches.end(), level.highlight);
    level.highlight = next == matches.end() ? matches.front() : *next;
  }
}

void MenuTracker::activateHighlighted() {
  MenuItem* item = highlighted();
  if (!item || !item->enabled() || item->separator()) return;
  if (levels_.empty())
    open(*form_, barIndex_, true);
  else if (item->hasChildren())
    openSubmenu();
  else
    choose(*item);
}

void MenuTracker::closeInnermost() {
  if (levels_.size() > 1)
    levels_.pop_back();
  else
    close();
}

void MenuTracker::navigate(int keyCode) {
  switch (keyCode) {
    case key::kF10:
      close();
      return;
    case key::kEscape:
      closeInnermost();
      return;
    case key::kLeft:
      // Left closes a nested submenu, but from a top-level drop-down it moves along the bar.
      if (levels_.size() > 1)
        levels_.pop_back();
      else
        moveTopLevel(-1);
      return;
    case key::kRight: {
      MenuItem* item = highlighted();
      // On an item with no submenu to open, Right moves to the next top-level menu.
      if (!levels_.empty() && item && item->hasChildren() && item->enabled())
        openSubmenu();
      else
        moveTopLevel(1);
      return;
    }
    case key::kUp:
    case key::kDown:
      if (levels_.empty())
        dropDownBarMenu();
      else
        moveHighlight(keyCode == key::kUp ? -1 : 1);
      return;
    case key::kEnter:
      activateHighlighted();
      return;
    default:
      return;
  }
}

void MenuTracker::dropDownBarMenu() {
  const MenuItem& menu = *form_->menuBar().menus()[static_cast<size_t>(barIndex_)];
  // Unlike Enter, Up and Down do nothing on a childless bar item.
  if (menu.enabled() && menu.hasChildren()) open(*form_, barIndex_, true);
}

bool MenuTracker::mouse(const MouseEvent& event) {
  // Searches from the innermost level out, because later drop-downs are painted over earlier ones
  // and overlap them.
  for (int k = static_cast<int>(levels_.size()) - 1; k >= 0; --k) {
    // A copy, so it stays usable while levels_ is cut, extended or cleared below.
    const Level level = levels_[static_cast<size_t>(k)];
    const Size size = dropDownSize(*level.menu);
    if (event.row < level.row || event.row >= level.row + size.height || event.col < level.col ||
        event.col >= level.col + size.width)
      continue;
    // Closes the drop-downs nested below the pressed one, even if the press hits a border or
    // separator.
    levels_.resize(static_cast<size_t>(k) + 1);
    // The top border gives -1 and the bottom border gives the item count; both are taken without
    // effect.
    const int index = event.row - level.row - 1;
    const auto& items = level.menu->children();
    if (index < 0 || index >= static_cast<int>(items.size())) return true;
    MenuItem& item = *items[static_cast<size_t>(index)];
    if (item.separator()) return true;
    levels_.back().highlight = index;
    if (!item.enabled()) return true;
    if (item.hasChildren())
      openSubmenu();
    else
      choose(item);
    return true;
  }
  Form& form = *form_;
  if (event.row == form.menuRow() && form.containsScreen(event.row, event.col)) {
    const int i = menuAt(form, event.col);
    if (i >= 0) {
      // Pressing the title of the dropped menu closes it; if the bar was only highlighted, the
      // menu drops down.
      if (i == barIndex_ && !levels_.empty())
        close();
      else if (form.menuBar().menus()[static_cast<size_t>(i)]->enabled())
        open(form, i, true);
      return true;
    }
  }
  // The press that closes the menu is also reported as taken.
  close();
  return true;
}

void MenuTracker::barPress(Form& form, const MouseEvent& event) {
  const int i = menuAt(form, event.col);
  if (i >= 0 && form.menuBar().menus()[static_cast<size_t>(i)]->enabled()) open(form, i, true);
}

void MenuTracker::paintBar(Screen& screen, const ColorScheme& colors, const Form& form) const {
  const int row = form.menuRow();
  const uint8_t bg = colors.get(scheme::kMenu), fg = colors.get(scheme::kMenuText);
  screen.fill(row, form.left() + 1, 1, form.width() - 2, Cell{' ', fg, bg});
  const BarLayout bar = layoutBar(form);
  const auto& menus = menusOf(form);
  const int limit = form.left() + form.width() - 1;
  for (size_t i = 0; i < menus.size(); ++i) {
    const MenuItem& menu = *menus[i];
    // Several forms can have bars, so the index counts only for the form being tracked.
    const bool hi = form_ == &form && barIndex_ == static_cast<int>(i);
    const uint8_t ibg = hi ? colors.get(scheme::kMenuHighlight) : bg;
    uint8_t ifg = hi ? colors.get(scheme::kMenuHighlightText) : fg;
    if (!menu.enabled()) ifg = colors.get(scheme::kDisabledText);
    // limit is the form's right border column. With limit 19, a menu at 16 of width 6 gets 3
    // cells; later menus start further right, so the loop can stop once there is no room.
    const int room = std::min(bar.widths[i], limit - bar.starts[i]);
    if (room <= 0) break;
    screen.fill(row, bar.starts[i], 1, room, Cell{' ', ifg, ibg});
    paint::accessText(screen, row, bar.starts[i] + 1, room - 1, menu.caption(), ifg, ibg,
                      colors.get(scheme::kAccessKey), menu.enabled());
  }
}

void MenuTracker::paintDropDowns(Screen& screen, const ColorScheme& colors) const {
  const uint8_t bg = colors.get(scheme::kMenu), fg = colors.get(scheme::kMenuText);
  // Outermost first, so each submenu covers the border it shares with its parent.
  for (const Level& level : levels_) {
    const int w = dropDownSize(*level.menu).width;
    paint::box(screen, level.row, level.col, dropDownSize(*level.menu).height, w, fg, bg);
    const auto& items = level.menu->children();
    for (size_t i = 0; i < items.size(); ++i) {
      const MenuItem& item = *items[i];
      const int row = level.row + 1 + static_cast<int>(i);
      if (item.separator()) {
        // The tees replace the box's side borders, joining the separator to the frame.
        screen.put(row, level.col, cp437::kTeeLeft, fg, bg);
        for (int c = level.col + 1; c < level.col + w - 1; ++c)
          screen.put(row, c, cp437::kHorizontal, fg, bg);
        screen.put(row, level.col + w - 1, cp437::kTeeRight, fg, bg);
        continue;
      }
      const bool hi = static_cast<int>(i) == level.highlight;
      const uint8_t ibg = hi ? colors.get(scheme::kMenuHighlight) : bg;
      uint8_t ifg = hi ? colors.get(scheme::kMenuHighlightText) : fg;
      // Disabled text keeps its own colour even when highlighted; only the background shows the
      // highlight.
      if (!item.enabled()) ifg = colors.get(scheme::kDisabledText);
      screen.fill(row, level.col + 1, 1, w - 2, Cell{' ', ifg, ibg});
      if (item.checked()) screen.put(row, level.col + 1, cp437::kCheckMark, ifg, ibg);
      paint::accessText(screen, row, level.col + 2, w - 4, item.caption(), ifg, ibg,
                        colors.get(scheme::kAccessKey), item.enabled());
      if (item.hasChildren()) screen.put(row, level.col + w - 3, cp437::kPointerRight, ifg, ibg);
    }
  }
}

}  // namespace forms
