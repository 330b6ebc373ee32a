/*
 * Centres the fixed-size screen in the terminal and passes decoded events on to the surface.
 * route() takes the origin with each event and handles keys first, then pastes, then mouse events.
 * Without an origin, only Ctrl+Z and Ctrl+Q can still have an effect.
 */
#include "terminal/input_router.h"

namespace terminal {

std::optional<Origin> screenOrigin(int terminalRows, int terminalCols) {
  if (terminalRows < forms::kScreenRows || terminalCols < forms::kScreenCols) return std::nullopt;
  // Halves round down, so an odd spare row or column falls below or to the right: 5 spare rows
  // give origin row 2.
  return Origin{(terminalRows - forms::kScreenRows) / 2, (terminalCols - forms::kScreenCols) / 2};
}

InputRouter::InputRouter(forms::Surface& surface)
    : surface_(&surface), desktop_(dynamic_cast<forms::Desktop*>(&surface)) {}

bool InputRouter::quitsWhileSmall() const {
  return desktop_ != nullptr && !desktop_->modalOpen() && !desktop_->unsavedWork();
}

const char* InputRouter::tooSmallMessage() const {
  if (quitsWhileSmall()) return kTooSmallQuitMessage;
  return desktop_ != nullptr && desktop_->unsavedWork() ? kTooSmallUnsavedMessage
                                                        : kTooSmallMessage;
}

InputRouter::Action InputRouter::route(const InputEvent& event, std::optional<Origin> origin,
                                       int64_t nowMs) {
  if (const auto* k = std::get_if<forms::KeyEvent>(&event)) {
    // Tested before origin, so it also works while the terminal is too small; the exact match
    // leaves Ctrl+Shift+Z to the surface.
    if (k->keyCode == 'Z' && k->shift == forms::kCtrlBit) return Action::Suspend;
    if (origin) {
      surface_->key(*k);
    } else if (k->keyCode == 'Q' && k->shift == forms::kCtrlBit && quitsWhileSmall()) {
      desktop_->requestQuit();
    }
    return Action::None;
  }
  if (!origin) return Action::None;
  if (const auto* paste = std::get_if<PasteEvent>(&event)) {
    surface_->paste(paste->bytes);
    return Action::None;
  }
  forms::MouseEvent mouse = std::get<forms::MouseEvent>(event);
  mouse.row -= origin->row;
  mouse.col -= origin->col;
  if (mouse.row < 0 || mouse.row >= forms::kScreenRows || mouse.col < 0 ||
      mouse.col >= forms::kScreenCols)
    return Action::None;
  // Presses outside the screen have already returned, so they neither start nor complete a double
  // click.
  if (mouse.kind == forms::MouseEvent::Kind::Press)
    mouse.kind = clicks_.press(mouse.row, mouse.col, nowMs);
  surface_->mouse(mouse);
  return Action::None;
}

}  // namespace terminal
