// Menu bars with nested submenus. A caption's "&" marks the access letter; a caption of "-" is a
// separator line. Items are found by name anywhere in the tree: bar.item("FileSave").
//
// Keyboard (handled by the desktop while the active form has a bar): Alt+letter opens the
// top-level menu with that letter, F10 highlights the bar. In an open menu Up/Down move
// (separators are skipped, disabled items can be highlighted but not chosen), Left/Right move
// between top-level menus or close/open a submenu, Enter chooses, Esc closes one submenu level
// (or the whole menu from a top-level drop-down). A letter chooses the one enabled item with that
// access key at once; when several enabled items of one menu share it, the letter moves the
// highlight to the next of them and Enter chooses. A disabled top-level menu cannot be opened.
// A top-level item without children runs its onClick when chosen.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "forms/access_text.h"

namespace forms {

class MenuItem {
 public:
  MenuItem(std::string name, std::string caption);

  const std::string& name() const { return name_; }
  const std::string& caption() const { return caption_; }
  void setCaption(std::string caption) { caption_ = std::move(caption); }
  bool enabled() const { return enabled_; }
  void setEnabled(bool enabled) { enabled_ = enabled; }
  bool checked() const { return checked_; }
  void setChecked(bool checked) { checked_ = checked; }
  bool separator() const { return caption_ == "-"; }

  // Appends a child and returns it.
  MenuItem& add(std::string name, std::string caption);
  const std::vector<std::unique_ptr<MenuItem>>& children() const { return children_; }
  bool hasChildren() const { return !children_.empty(); }
  // This item or a descendant by name; nullptr if none.
  MenuItem* find(std::string_view name);

  // The access letter in upper case ('A'-'Z', '0'-'9'), or 0.
  int accessKey() const;
  // The caption without its "&".
  std::string shownCaption() const;

  std::function<void()> onClick;

 private:
  std::string name_;
  std::string caption_;
  bool enabled_ = true;
  bool checked_ = false;
  std::vector<std::unique_ptr<MenuItem>> children_;
};

class MenuBar {
 public:
  MenuBar() : root_("", "") {}
  // Adds a top-level menu (or a bar item that acts by itself when it gets no children).
  MenuItem& add(std::string name, std::string caption) { return root_.add(name, caption); }
  const std::vector<std::unique_ptr<MenuItem>>& menus() const { return root_.children(); }
  // Any item of the tree by name; throws std::out_of_range if there is none.
  MenuItem& item(std::string_view name);
  MenuItem* find(std::string_view name) { return root_.find(name); }
  MenuItem& root() { return root_; }

 private:
  MenuItem root_;
};

}  // namespace forms
