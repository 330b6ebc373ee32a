/*
 * Resolves a control's position, visibility, usability and background by walking up through its
 * containing frames to the form. These are worked out on each call rather than stored, so moving,
 * hiding or disabling a frame affects its contents at once. Event handlers all run through fire,
 * and labels and frames build their painting on the same lookups.
 */
#include "forms/control.h"

#include "forms/access_text.h"
#include "forms/desktop.h"
#include "forms/form.h"
#include "forms/paint_util.h"

namespace forms {

Control::Control(Form& form, std::string name, Place place)
    : form_(form),
      name_(std::move(name)),
      container_(place.in),
      top_(place.top),
      left_(place.left),
      height_(place.height),
      width_(place.width) {}

void Control::move(int top, int left, int height, int width) {
  top_ = top;
  left_ = left;
  height_ = height;
  width_ = width;
}

bool Control::shown() const {
  return visible_ && (!container_ || container_->shown());
}

// Testing only this control's own visible flag is enough, because the recursion tests each
// container's flag in turn.
bool Control::usable() const {
  return visible_ && enabled_ && (!container_ || container_->usable());
}

// The first colour set on the way outwards wins; the form's is the last resort.
uint8_t Control::backColor() const {
  if (backColor_) return *backColor_;
  return container_ ? container_->backColor() : form_.backColor();
}

bool Control::hasFocus() const {
  return form_.focused() == this;
}
void Control::setFocus() {
  form_.setFocus(*this);
}

// Positions add up through the frames: if the form's interior starts at row 5, a frame with top 2
// is on row 7, its interior on row 8, and a child with top 0 is drawn there.
int Control::screenRow() const {
  return (container_ ? container_->interiorRow() : form_.interiorRow()) + top_;
}
int Control::screenCol() const {
  return (container_ ? container_->interiorCol() : form_.interiorCol()) + left_;
}
bool Control::containsScreen(int row, int col) const {
  const int r = screenRow(), c = screenCol();
  // The far edges are exclusive: a control at column 5 with width 10 covers columns 5 to 14.
  return row >= r && row < r + height_ && col >= c && col < c + width_;
}

bool Control::handleKey(const KeyEvent&) {
  return false;
}
void Control::handleMouse(const MouseEvent&, int, int) {}
bool Control::cursor(int&, int&) const {
  return false;
}
void Control::accessKeyPressed() {
  setFocus();
}

void Control::fire(const std::function<void()>& handler) {
  if (!handler) return;
  // The scope must open before the handler runs and outlast it, since a form unloaded by the
  // handler may own this control. The copy is declared later and so is destroyed before the scope
  // ends.
  EventScope scope(form_.desktop());
  auto copy = handler;  // the handler may replace itself
  copy();
}

uint8_t Control::textColor(const ColorScheme& colors) const {
  // A control inside a disabled frame also gets the disabled colour, even if its own flag is still
  // set.
  return usable() ? foreColor_ : colors.get(scheme::kDisabledText);
}

CaptionedControl::CaptionedControl(Form& form, std::string name, Place place, std::string caption)
    : Control(form, std::move(name), place), caption_(std::move(caption)) {}

int CaptionedControl::captionAccessKey() const {
  return accessLetter(caption_);
}

void CaptionedControl::paintCaption(Screen& screen, const ColorScheme& colors, int row, int col,
                                    int width, uint8_t fg, uint8_t bg) const {
  paint::accessText(screen, row, col, width, caption_, fg, bg, colors.get(scheme::kAccessKey),
                    usable());
}

Label::Label(Form& form, std::string name, Place place, std::string caption)
    : CaptionedControl(form, std::move(name), place, std::move(caption)) {}

void Label::paint(Screen& screen, const ColorScheme& colors, bool) const {
  const uint8_t bg = backColor(), fg = textColor(colors);
  // The whole label area is filled, but the caption goes on its first row only.
  screen.fill(screenRow(), screenCol(), height(), width(), Cell{' ', fg, bg});
  (showsFileName_ ? paint::fileName : paint::clipped)(screen, screenRow(), screenCol(), width(),
                                                      caption(), fg, bg);
}

// A DoubleClick event fires only DblClick, with no further Click for that press.
void Label::handleMouse(const MouseEvent& event, int, int) {
  if (event.kind == MouseEvent::Kind::Press) fireClick();
  if (event.kind == MouseEvent::Kind::DoubleClick) fireDblClick();
}

Frame::Frame(Form& form, std::string name, Place place, std::string caption)
    : CaptionedControl(form, std::move(name), place, std::move(caption)) {}

void Frame::paint(Screen& screen, const ColorScheme& colors, bool) const {
  const uint8_t bg = backColor(), fg = textColor(colors);
  paint::box(screen, screenRow(), screenCol(), height(), width(), fg, bg);
  // Painted after the box so that it overwrites the top border. Starting one cell in and using
  // width - 2 keeps both corners: a frame 20 wide shows up to 18 cells of caption.
  paint::clipped(screen, screenRow(), screenCol() + 1, width() - 2, caption(), fg, bg);
}

}  // namespace forms
