// The session's side of the input decoder, on a pseudo-terminal: the escape delay comes from
// ESCDELAY, and the locale says whether bytes from 0x80 up are characters or meta keys.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <string_view>

#include "support/pty_child.h"
#include "terminal/terminal_session.h"

namespace terminal {
namespace {

using testsupport::PtyChild;

// A screen that lists the keys it gets on row 1 ("code.shift.ch " each) and ends at 'q'.
class KeyList : public forms::Surface {
 public:
  KeyList() { screen.text(0, 0, "ready", forms::kBlack, forms::kLightGrey); }
  void key(const forms::KeyEvent& event) override {
    if (event.ch == 'q') {
      quit = true;
      return;
    }
    keys += std::to_string(event.keyCode) + "." + std::to_string(event.shift) + "." +
            std::to_string(event.ch) + " ";
    screen.text(1, 0, keys, forms::kBlack, forms::kLightGrey);
  }
  void mouse(const forms::MouseEvent&) override {}
  void paste(std::string_view) override {}
  const forms::Screen& render() override { return screen; }
  bool cursor(int&, int&) const override { return false; }
  forms::MousePointer pointer() const override { return forms::MousePointer::Default; }
  bool quitRequested() const override { return quit; }

  forms::Screen screen;
  std::string keys;
  bool quit = false;
};

// A session in a child on an 80 x 25 xterm, with ESCDELAY and the locale as given (null: unset).
struct Session {
  Session(const char* escdelay, const char* locale)
      : child("xterm-256color", 25, 80, [escdelay, locale] {
          if (escdelay)
            setenv("ESCDELAY", escdelay, 1);
          else
            unsetenv("ESCDELAY");
          unsetenv("LANG");
          unsetenv("LC_CTYPE");
          setenv("LC_ALL", locale, 1);
          KeyList surface;
          TerminalSession session;
          session.run(surface);
        }) {}

  bool ready() { return child.started() && child.waitFor("ready"); }
  // Waits until row 1 lists exactly `keys`.
  bool shows(const std::string& keys) {
    return child.waitForScreen(25, 80, [&](const auto& screen) {
      return screen.text(1, 0, 80).substr(0, keys.size() + 1) == keys + " ";
    });
  }
  void end() {
    child.type("q");
    child.finish();
  }

  PtyChild child;
};

// The cursor key Left cut after its ESC by a pause shorter than ESCDELAY is still Left.
TEST(SessionInputTest, ASequenceCutByLessThanEscdelayStaysOneKey) {
  Session session("1000", "C.UTF-8");
  ASSERT_TRUE(session.ready());
  session.child.type("\033");
  usleep(150 * 1000);
  session.child.type("[D");
  EXPECT_TRUE(session.shows("37.0.0")) << "Left";
  session.end();
}

// A lone ESC waits ESCDELAY before it is Esc: never sooner.
TEST(SessionInputTest, ALoneEscapeWaitsEscdelay) {
  Session session("600", "C.UTF-8");
  ASSERT_TRUE(session.ready());
  const auto typed = std::chrono::steady_clock::now();
  session.child.type("\033");
  ASSERT_TRUE(session.shows("27.0.0"));
  EXPECT_GE(std::chrono::steady_clock::now() - typed, std::chrono::milliseconds(590));
  // After the delay the rest is typed text: '[' and 'D'.
  session.child.type("[D");
  EXPECT_TRUE(session.shows("27.0.0 219.0.91 68.1.68"));
  session.end();
}

// In a UTF-8 locale a real character is typed (U+00E4 is 0x84 in code page 437) and a byte no
// UTF-8 character holds is an eighth-bit meta key (0xE6 alone: Alt+F, after the delay).
TEST(SessionInputTest, AUtf8LocaleTypesCharactersAndReadsStrayBytesAsMeta) {
  Session session(nullptr, "C.UTF-8");
  ASSERT_TRUE(session.ready());
  session.child.type("\xc3\xa4");
  ASSERT_TRUE(session.shows("132.0.132"));
  session.child.type("\xe6");
  EXPECT_TRUE(session.shows("132.0.132 70.4.0"));
  session.end();
}

// Where the locale is not UTF-8, the eighth bit is meta: 0xE4 is Alt+D.
TEST(SessionInputTest, AnotherLocaleReadsTheEighthBitAsMeta) {
  Session session(nullptr, "C");
  ASSERT_TRUE(session.ready());
  session.child.type("\xe4");
  EXPECT_TRUE(session.shows("68.4.0"));
  session.end();
}

}  // namespace
}  // namespace terminal
