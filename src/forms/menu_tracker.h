// The open menu of a form's menu bar: which top-level menu is highlighted, the drop-downs open
// below it, and the keys, clicks and painting of both. The desktop owns one and routes events to
// it; MenuItem and MenuBar (menu.h) describe the menus themselves.
#pragma once

#include <vector>

#include "forms/cell.h"
#include "forms/keys.h"
#include "forms/menu.h"
#include "forms/scheme.h"

namespace forms {

class Desktop;
class Form;

class MenuTracker {
 public:
  explicit MenuTracker(Desktop& desktop) : desktop_(desktop) {}

  bool isOpen() const { return form_ != nullptr; }
  // The form whose bar is open, or nullptr.
  const Form* form() const { return form_; }
  // Opens the top-level menu at index (-1: highlight the bar only). A bar item without children
  // runs at once.
  void open(Form& form, int index, bool dropDown = true);
  void close();
  // The highlighted item of the innermost open menu (or of the bar), or nullptr.
  MenuItem* highlighted() const;

  // A key while the menu is open; returns whether it was taken (always, today).
  bool key(const KeyEvent& event);
  // F10 or Alt+letter for a form with a bar while no menu is open; returns whether it was taken.
  bool barKey(Form& form, const KeyEvent& event);
  // A press while the menu is open: on a drop-down, on the bar, or elsewhere (closes it).
  bool mouse(const MouseEvent& event);
  // A press on a form's menu bar row while no menu is open: opens the menu under it.
  void barPress(Form& form, const MouseEvent& event);

  void paintBar(Screen& screen, const ColorScheme& colors, const Form& form) const;
  void paintDropDowns(Screen& screen, const ColorScheme& colors) const;

 private:
  struct Level {
    MenuItem* menu;  // the item whose children are listed
    int highlight;   // index into its children, -1 none
    int row, col;    // screen cell of the drop-down's top-left corner
  };
  // The steps of key(): a letter opens a menu of the bar or presses an item of the open
  // drop-down; other keys move through the menus.
  static int accessLetterOf(const KeyEvent& event);
  // Opens the enabled bar menu with the letter: the first, or the last when lastMatch.
  void openMenuWithLetter(int letter, bool lastMatch);
  // An item's letter: a sole match acts, several take the highlight in turn.
  void pressItemLetter(int letter);
  void navigate(int keyCode);
  // Opens the highlighted bar menu or submenu, or chooses the highlighted item.
  void activateHighlighted();
  void closeInnermost();
  // Up or Down on the bar: drops the highlighted menu down.
  void dropDownBarMenu();
  void choose(MenuItem& item);
  void openSubmenu();
  void moveTopLevel(int step);
  void moveHighlight(int step);
  // The top-level menu whose bar cells hold col, or -1.
  static int menuAt(const Form& form, int col);

  Desktop& desktop_;
  Form* form_ = nullptr;
  int barIndex_ = -1;
  std::vector<Level> levels_;  // open drop-downs, outermost first
};

}  // namespace forms
