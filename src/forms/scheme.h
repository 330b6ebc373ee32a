// The desktop colour scheme: numbered entries holding palette colours, read by every painter.
//
// Entries and their defaults (the main window overrides several of them at start):
//    0 access-key letters                         4 red
//    1 desktop background                          3 cyan
//    2 desktop pattern (the shade character)       1 blue
//    4 title bar background of inactive windows    8 dark grey
//    5 title bar text of inactive windows          7 light grey
//    8 text of disabled menu items and controls    8 dark grey
//    9 menu background                             7 light grey
//   10 menu text                                   0 black
//   11 highlighted menu item background            0 black
//   12 highlighted menu item text                 15 white
//   13 selected list item / text selection bg      1 blue
//   14 selected list item / text selection text   15 white
//   15 focused button border                      15 white
//   16 title bar background of the active window   1 blue
//   17 title bar text of the active window        15 white
// Entries 3, 6, 7 and 18-31 are unused and hold 0.
#pragma once

#include <array>
#include <cstdint>

namespace forms {

namespace scheme {
constexpr int kAccessKey = 0, kDesktop = 1, kDesktopPattern = 2, kInactiveTitle = 4,
              kInactiveTitleText = 5, kDisabledText = 8, kMenu = 9, kMenuText = 10,
              kMenuHighlight = 11, kMenuHighlightText = 12, kSelection = 13, kSelectionText = 14,
              kFocusedButton = 15, kActiveTitle = 16, kActiveTitleText = 17;
constexpr int kEntries = 32;
}  // namespace scheme

class ColorScheme {
 public:
  ColorScheme();
  // Out-of-range entries read as 0 and are ignored when set; colours are taken modulo 16.
  uint8_t get(int entry) const;
  void set(int entry, uint8_t color);

 private:
  std::array<uint8_t, scheme::kEntries> colors_{};
};

}  // namespace forms
