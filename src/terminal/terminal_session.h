// The desktop front end on a real terminal (ncursesw): painting, input, resize, shutdown.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "forms/host.h"
#include "terminal/key_decoder.h"
#include "terminal/picture_view.h"

namespace terminal {

// Where the 80 x 25 screen stands in a terminal of the given size; nullopt when it is too small.
struct Origin {
  int row = 0;
  int col = 0;
};
std::optional<Origin> screenOrigin(int terminalRows, int terminalCols);

inline constexpr const char* kTooSmallMessage = "Terminal too small: 80 x 25 needed";

// One curses session per process. The constructor starts curses (and installs signal
// handlers that restore the terminal); the destructor ends it.
class TerminalSession : public forms::FrontEnd {
 public:
  TerminalSession();
  ~TerminalSession() override;
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;

  // The surface painted and fed with events; needed before refresh() or runUntil().
  void attach(forms::Surface& surface) { surface_ = &surface; }

  // Attaches the surface and runs until it asks to quit.
  void run(forms::Surface& surface);

  void runUntil(const std::function<bool()>& done) override;
  void showPictureUntilKey(const forms::IndexedPicture& picture) override;
  void refresh() override;

 private:
  void loop(const std::function<bool()>& done);
  void paint();
  void readAndDeliver();
  void handleMouse();
  void setupColors();
  void registerModifiedKeys();
  int attributesFor(uint8_t fg, uint8_t bg) const;
  PictureMode pictureMode();

  forms::Surface* surface_ = nullptr;
  KeyDecoder decoder_;
  ClickTracker clicks_;
  forms::Screen painted_;
  bool paintedValid_ = false;
  bool utf8_ = true;
  int colorMode_ = 0;  // 0 none, 8 or 16 colours
  int cursorState_ = -1;
  Origin origin_;
  std::optional<PictureMode> pictureMode_;
};

}  // namespace terminal
