/*
 * Builds the menu tree and finds items in it by name, depth first.
 */
#include "forms/menu.h"

#include <stdexcept>

namespace forms {

MenuItem::MenuItem(std::string name, std::string caption)
    : name_(std::move(name)), caption_(std::move(caption)) {}

MenuItem& MenuItem::add(std::string name, std::string caption) {
  // Each child is allocated on its own, so the returned reference stays valid when more are added.
  children_.push_back(std::make_unique<MenuItem>(std::move(name), std::move(caption)));
  return *children_.back();
}

MenuItem* MenuItem::find(std::string_view name) {
  // The nameless root never matches; of items sharing a name, the first found wins.
  if (!name_.empty() && name_ == name) return this;
  for (auto& child : children_)
    if (MenuItem* found = child->find(name)) return found;
  return nullptr;
}

int MenuItem::accessKey() const {
  return accessLetter(caption_);
}

std::string MenuItem::shownCaption() const {
  return parseAccessText(caption_).text;
}

MenuItem& MenuBar::item(std::string_view name) {
  MenuItem* found = root_.find(name);
  if (!found) throw std::out_of_range("no menu item " + std::string(name));
  return *found;
}

}  // namespace forms
