#include "forms/menu.h"

#include <cctype>
#include <stdexcept>

namespace forms {

AccessText parseAccessText(std::string_view caption) {
  AccessText out;
  for (size_t i = 0; i < caption.size(); ++i) {
    if (caption[i] == '&' && i + 1 < caption.size()) {
      ++i;
      if (caption[i] != '&' && out.accessIndex < 0)
        out.accessIndex = static_cast<int>(out.text.size());
    }
    out.text += caption[i];
  }
  return out;
}

MenuItem::MenuItem(std::string name, std::string caption)
    : name_(std::move(name)), caption_(std::move(caption)) {}

MenuItem& MenuItem::add(std::string name, std::string caption) {
  children_.push_back(std::make_unique<MenuItem>(std::move(name), std::move(caption)));
  return *children_.back();
}

MenuItem* MenuItem::find(std::string_view name) {
  if (!name_.empty() && name_ == name) return this;
  for (auto& child : children_)
    if (MenuItem* found = child->find(name)) return found;
  return nullptr;
}

int MenuItem::accessKey() const {
  AccessText parsed = parseAccessText(caption_);
  if (parsed.accessIndex < 0) return 0;
  return std::toupper(static_cast<unsigned char>(parsed.text[parsed.accessIndex]));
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
