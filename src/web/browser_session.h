// The desktop's front end in a browser tab: the painter's bytes go to the page's xterm.js
// terminal, what it sends comes back through the terminal's own decoder, and pictures are
// drawn on the page's canvas. Modal boxes wait for input with the browser running meanwhile.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "forms/desktop.h"
#include "forms/host.h"
#include "terminal/input_queue.h"
#include "terminal/input_router.h"
#include "terminal/screen_painter.h"

namespace web {

class BrowserSession : public forms::FrontEnd {
 public:
  // The first frame turns on the terminal's mouse reports and bracketed paste.
  BrowserSession();

  void attach(forms::Surface& surface);
  // Attaches the surface and runs until it asks to quit.
  void run(forms::Surface& surface);

  // Shows what the page has to tell the player (UTF-8 text), between two events.
  void onNotice(std::function<void(const std::string&)> show) { showNotice_ = std::move(show); }

  void runUntil(const std::function<bool()>& done) override;
  void showPictureUntilKey(const forms::IndexedPicture& picture) override;
  void refresh() override;

 private:
  void loop(const std::function<bool()>& done, bool paintWhenDone);
  void waitForInput();
  void paint();

  forms::Surface* surface_ = nullptr;
  // The surface as the desktop, when it is one: it knows whether work is unsaved.
  const forms::Desktop* desktop_ = nullptr;
  bool unsavedTold_ = false;
  std::unique_ptr<terminal::InputRouter> router_;
  terminal::InputQueue input_;
  terminal::ScreenPainter painter_;
  bool modesSent_ = false;
  std::function<void(const std::string&)> showNotice_;
};

}  // namespace web
