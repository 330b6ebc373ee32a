#include "web/browser_session.h"

#include <optional>
#include <string>
#include <string_view>

#include "forms/cell.h"
#include "terminal/picture_view.h"
#include "web/browser_host.h"
#include "web/xterm_codes.h"

namespace web {
namespace {

// Mouse press and release reports in SGR coordinates, and bracketed paste. Alt+key comes as
// ESC and the key from xterm.js already.
constexpr std::string_view kModesOn = "\033[?1000h\033[?1006h\033[?2004h";

}  // namespace

BrowserSession::BrowserSession() : painter_(xtermJsCodes(), true) {
  // The page's terminal is exactly the editor's screen.
  painter_.setSize(forms::kScreenRows, forms::kScreenCols);
}

void BrowserSession::attach(forms::Surface& surface) {
  surface_ = &surface;
  desktop_ = dynamic_cast<const forms::Desktop*>(&surface);
  router_ = std::make_unique<terminal::InputRouter>(surface);
}

void BrowserSession::run(forms::Surface& surface) {
  attach(surface);
  loop([&] { return surface.quitRequested(); }, false);
}

void BrowserSession::runUntil(const std::function<bool()>& done) {
  loop(done, true);
}

void BrowserSession::refresh() {
  paint();
}

void BrowserSession::showPictureUntilKey(const forms::IndexedPicture& picture) {
  input_.dropMouse();
  showPicture(picture.pixels.data(), picture.width, picture.height);
  for (;;) {
    if (input_.empty()) {
      waitForInput();
      continue;
    }
    // Ctrl+Z has no shell to go back to here: like any other key it ends the picture.
    if (terminal::pictureInput(input_.pop()) != terminal::PictureInput::Ignore) break;
  }
  hidePicture();
  paint();
}

void BrowserSession::loop(const std::function<bool()>& done, bool paintWhenDone) {
  if (surface_ == nullptr) return;
  // One event at a time from the queue, so a modal box opened by one key gets the keys after it.
  while (!done()) {
    if (std::string notice; showNotice_ && takeNotice(notice)) {
      showNotice_(notice);
      continue;
    }
    if (input_.empty()) {
      paint();
      waitForInput();
      continue;
    }
    router_->route(input_.pop(), terminal::Origin{}, terminal::nowMs());
  }
  if (paintWhenDone) paint();
}

void BrowserSession::waitForInput() {
  const int wait =
      input_.msUntilDue(terminal::nowMs(), surface_ ? surface_->nextChange() : std::nullopt);
  char buffer[4096];
  const int n = readTerminal(buffer, sizeof buffer, wait);
  if (n > 0) input_.feed(std::string_view(buffer, static_cast<size_t>(n)), terminal::nowMs());
  input_.expireDue(terminal::nowMs());
}

void BrowserSession::paint() {
  if (surface_ == nullptr) return;
  const forms::Screen& screen = surface_->render();
  std::optional<terminal::CursorPlace> cursor;
  int row = 0, col = 0;
  if (surface_->cursor(row, col)) cursor = terminal::CursorPlace{row, col};
  std::string bytes = painter_.frame(screen, 0, 0, cursor);
  // The modes go out with the first frame, so that the page's first write is a whole screen
  // (the page marks its first frame there).
  if (!modesSent_) {
    bytes.insert(0, kModesOn);
    modesSent_ = true;
  }
  writeTerminal(bytes);
  // Told after each frame, so the page's question matches what the help line shows.
  if (desktop_ != nullptr && desktop_->unsavedWork() != unsavedTold_) {
    unsavedTold_ = !unsavedTold_;
    tellUnsavedWork(unsavedTold_);
  }
}

}  // namespace web
