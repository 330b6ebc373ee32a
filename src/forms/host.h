// The seam between the headless toolkit and a front end (the terminal, or a test).
#pragma once

#include <chrono>
#include <optional>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "forms/cell.h"
#include "forms/keys.h"

namespace forms {

enum class MousePointer { Default = 0, Busy = 11 };

// One character cell of a picture drawn in text: a Unicode character in two text colours.
struct PictureCell {
  char32_t ch = U' ';
  uint8_t fg = kLightGrey;
  uint8_t bg = kBlack;
  bool operator==(const PictureCell&) const = default;
};

// A picture in character cells, row-major from the top row.
struct CellPicture {
  int cols = 0;
  int rows = 0;
  std::vector<PictureCell> cells;
  const PictureCell& at(int row, int col) const {
    return cells[static_cast<size_t>(row) * cols + col];
  }
};

// A picture of palette indices 0-15, row-major from the top row, and optionally the same
// drawing made in character cells at any size (ASCII only when unicode is false).
struct IndexedPicture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;
  std::function<CellPicture(int cols, int rows, bool unicode)> cells;
};

// What a front end drives: the desktop of forms implements it.
class Surface {
 public:
  virtual ~Surface() = default;
  virtual void key(const KeyEvent& event) = 0;
  virtual void mouse(const MouseEvent& event) = 0;
  // Pasted text in code page 437 bytes, as one piece: it goes into the focused text box and
  // never presses a button, moves the focus or opens a menu.
  virtual void paste(std::string_view bytes) = 0;
  virtual const Screen& render() = 0;
  // The cell where the text cursor stands, if a text control has the focus.
  virtual bool cursor(int& row, int& col) const = 0;
  virtual MousePointer pointer() const = 0;
  virtual bool quitRequested() const = 0;
  // When the screen will change by itself next (a status message running out), if it will:
  // a front end with nothing to read sleeps until then, and no longer.
  virtual std::optional<std::chrono::steady_clock::time_point> nextChange() const {
    return std::nullopt;
  }
};

// What the desktop asks of a front end. Tests install a fake.
class FrontEnd {
 public:
  virtual ~FrontEnd() = default;
  // Delivers events to the surface and repaints until done() is true (modal boxes).
  virtual void runUntil(const std::function<bool()>& done) = 0;
  // Leaves the text screen, shows the picture until a key is pressed (the key is consumed),
  // and restores the text screen.
  virtual void showPictureUntilKey(const IndexedPicture& picture) = 0;
  // Paints the surface now (after a caption or pointer change before a long operation).
  virtual void refresh() = 0;
};

// How a message box looks: its buttons, its icon, and which button Enter presses at first.
enum class BoxButtons { Ok, YesNo };
enum class BoxIcon { None, Information };
enum class DefaultButton { First, Second };
struct BoxStyle {
  BoxButtons buttons = BoxButtons::Ok;
  BoxIcon icon = BoxIcon::None;
  DefaultButton defaultButton = DefaultButton::First;
  bool operator==(const BoxStyle&) const = default;
};
inline constexpr BoxStyle kOkBox{};
inline constexpr BoxStyle kYesNoBox{BoxButtons::YesNo};
// A question whose default answer is No, for anything that writes over or throws away.
inline constexpr BoxStyle kYesNoDefaultNo{BoxButtons::YesNo, BoxIcon::None, DefaultButton::Second};

enum class Answer { Ok, Yes, No };

// Modal message and input boxes, answered by the user or by a test script.
class Prompter {
 public:
  virtual ~Prompter() = default;
  virtual Answer messageBox(std::string_view text, std::string_view title, BoxStyle style) = 0;
  // The text entered, or empty when cancelled.
  virtual std::string inputBox(std::string_view prompt, std::string_view title,
                               std::string_view proposed) = 0;
};

}  // namespace forms
