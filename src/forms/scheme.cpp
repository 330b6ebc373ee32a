/*
 * Fills the colour table with its defaults and guards access to it, so that painters can pass an
 * entry number without checking it first.
 */
#include "forms/scheme.h"

#include <cstddef>

#include "forms/cell.h"

namespace forms {

// Entries not assigned here keep the 0 that the member initialiser gives them.
ColorScheme::ColorScheme() {
  colors_[scheme::kAccessKey] = kRed;
  colors_[scheme::kDesktop] = kCyan;
  colors_[scheme::kDesktopPattern] = kBlue;
  colors_[scheme::kInactiveTitle] = kDarkGrey;
  colors_[scheme::kInactiveTitleText] = kLightGrey;
  colors_[scheme::kDisabledText] = kDarkGrey;
  colors_[scheme::kMenu] = kLightGrey;
  colors_[scheme::kMenuText] = kBlack;
  colors_[scheme::kMenuHighlight] = kBlack;
  colors_[scheme::kMenuHighlightText] = kWhite;
  colors_[scheme::kSelection] = kBlue;
  colors_[scheme::kSelectionText] = kWhite;
  colors_[scheme::kFocusedButton] = kWhite;
  colors_[scheme::kActiveTitle] = kBlue;
  colors_[scheme::kActiveTitleText] = kWhite;
}

uint8_t ColorScheme::get(int entry) const {
  if (entry < 0 || entry >= scheme::kEntries) return 0;
  return colors_[static_cast<size_t>(entry)];
}

void ColorScheme::set(int entry, uint8_t color) {
  if (entry < 0 || entry >= scheme::kEntries) return;
  // Keeps the low four bits, so a stored colour is in 0-15: 17 becomes 1.
  colors_[static_cast<size_t>(entry)] = color & 15;
}

}  // namespace forms
