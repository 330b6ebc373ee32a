/*
 * Checks where a router sends input events, depending on whether the screen fits the terminal. A
 * test hands route() an event, the screen's origin (no value while the terminal is too small) and
 * a time, then looks at the returned action, at what a recording surface logged, or at whether a
 * real desktop was asked to quit. Mouse cells go in as terminal cells and come out with the origin
 * subtracted. The router remembers presses between calls, so the double-click test feeds one
 * router in time order, while the tables build a new one per case.
 */
#include "terminal/input_router.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace terminal {
namespace {

using forms::KeyEvent;
using forms::MouseEvent;
using K = MouseEvent::Kind;

// Records what reaches the surface.
class FakeSurface : public forms::Surface {
 public:
  void key(const KeyEvent& event) override {
    // Shift bits and character are left out, so Alt+Z and a plain z would both be logged as "key
    // 90".
    log.push_back("key " + std::to_string(event.keyCode));
  }
  void mouse(const MouseEvent& event) override {
    // The kind is logged as its enum number (0 Press, 2 Release, 3 WheelUp in the cases below), so
    // reordering the enumerators changes the expected strings.
    log.push_back("mouse " + std::to_string(static_cast<int>(event.kind)) + " " +
                  std::to_string(event.row) + "," + std::to_string(event.col));
  }
  void paste(std::string_view bytes) override { log.push_back("paste " + std::string(bytes)); }
  const forms::Screen& render() override { return screen; }
  bool cursor(int&, int&) const override { return false; }
  forms::MousePointer pointer() const override { return forms::MousePointer::Default; }
  bool quitRequested() const override { return false; }

  std::vector<std::string> log;
  forms::Screen screen;
};

TEST(InputRouterTest, EventsReachTheSurfaceOnlyWhileTheScreenFits) {
  const Origin at{2, 5};
  // The two misses lie one cell outside: column 4 is left of origin column 5, and row 27 is below
  // the last row, 26. Both are dropped, not clamped. The far corner is 26 - 2 = 24 and 84 - 5 =
  // 79.
  const struct {
    const char* name;
    InputEvent event;
    std::optional<Origin> origin;
    std::string delivered;  // empty: nothing
  } cases[] = {
      {"key", KeyEvent{'A', 0, 'a'}, at, "key 65"},
      {"key while too small", KeyEvent{'A', 0, 'a'}, std::nullopt, ""},
      {"paste as one piece", PasteEvent{"One\nTwo"}, at, "paste One\nTwo"},
      {"paste while too small", PasteEvent{"One"}, std::nullopt, ""},
      {"mouse moved by the origin", MouseEvent{K::Release, 2, 5}, at, "mouse 2 0,0"},
      {"mouse at the far corner", MouseEvent{K::WheelUp, 26, 84}, at, "mouse 3 24,79"},
      {"mouse left of the screen", MouseEvent{K::Press, 10, 4}, at, ""},
      {"mouse below the screen", MouseEvent{K::Press, 27, 10}, at, ""},
      {"mouse while too small", MouseEvent{K::Press, 0, 0}, std::nullopt, ""},
      {"alt+z is a key", KeyEvent{'Z', forms::kAltBit, 0}, at, "key 90"},
  };
  for (const auto& c : cases) {
    FakeSurface surface;
    InputRouter router(surface);
    EXPECT_EQ(router.route(c.event, c.origin, 0), InputRouter::Action::None) << c.name;
    // An empty string has to become an empty vector, not a vector with one empty string, or the
    // cases that deliver nothing would not match.
    const std::vector<std::string> expected =
        c.delivered.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.delivered};
    EXPECT_EQ(surface.log, expected) << c.name;
  }
}

TEST(InputRouterTest, CtrlZSuspendsInsteadOfReachingTheSurface) {
  FakeSurface surface;
  InputRouter router(surface);
  const KeyEvent ctrlZ{'Z', forms::kCtrlBit, 0};
  EXPECT_EQ(router.route(ctrlZ, Origin{}, 0), InputRouter::Action::Suspend);
  EXPECT_EQ(router.route(ctrlZ, std::nullopt, 0), InputRouter::Action::Suspend);
  EXPECT_TRUE(surface.log.empty());
}

// On the too-small screen Ctrl+Q quits where nothing would be lost by it, and the screen says
// so; with unsaved work, or a box waiting for its answer, it does nothing and the screen says
// to make the terminal larger. At full size Ctrl+Q is the desktop's key like any other.
TEST(InputRouterTest, CtrlQQuitsTheTooSmallScreenOnlyWithNothingToLose) {
  // With both a box and unsaved work, the message about the changes wins.
  const struct {
    const char* name;
    bool unsaved;
    bool boxOpen;
    bool fits;
    bool quits;
    const char* message;
  } cases[] = {
      {"nothing unsaved", false, false, false, true,
       "Terminal too small: 80 x 25 needed. Make it larger, or press Ctrl+Q to quit."},
      {"unsaved changes", true, false, false, false,
       "Terminal too small: 80 x 25 needed. Make it larger to save the changes."},
      {"a box open", false, true, false, false,
       "Terminal too small: 80 x 25 needed. Make it larger to go on."},
      {"a box open, unsaved", true, true, false, false,
       "Terminal too small: 80 x 25 needed. Make it larger to save the changes."},
      {"the screen fits", false, false, true, false,
       "Terminal too small: 80 x 25 needed. Make it larger, or press Ctrl+Q to quit."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    forms::Desktop desktop;
    forms::Form box("Box", 5, 5, 5, 30, "Question");
    if (c.boxOpen) desktop.pushModal(box);
    if (c.unsaved) desktop.setHintIndicator([] { return std::string("SHIP.OVL Modified"); });
    InputRouter router(desktop);
    // The message takes no origin, which is why the case that fits expects the same words as the
    // first.
    EXPECT_EQ(router.tooSmallMessage(), std::string(c.message));
    const std::optional<Origin> origin =
        c.fits ? std::optional<Origin>(Origin{}) : std::optional<Origin>();
    // The action is None even when Ctrl+Q quits: the wish to quit travels through the desktop, not
    // through the return value.
    EXPECT_EQ(router.route(KeyEvent{'Q', forms::kCtrlBit, 0}, origin, 0),
              InputRouter::Action::None);
    EXPECT_EQ(desktop.quitRequested(), c.quits);
    // Locals are destroyed in reverse order, box before desktop, so the box is taken off while
    // both still exist.
    if (c.boxOpen) desktop.popModal(box);
  }
}

// Only Ctrl+Q quits there: q, Esc, Ctrl+C, Alt+Q and Ctrl+Shift+Q do nothing.
TEST(InputRouterTest, OtherKeysDoNotQuitTheTooSmallScreen) {
  // The last key contains the Ctrl bit and still must not quit, so the modifiers have to match as
  // a whole.
  const KeyEvent keys[] = {{'Q', 0, 'q'},
                           {forms::key::kEscape, 0, 0},
                           {'C', forms::kCtrlBit, 0},
                           {'Q', forms::kAltBit, 0},
                           {'Q', forms::kCtrlBit | forms::kShiftBit, 0}};
  for (const KeyEvent& key : keys) {
    forms::Desktop desktop;
    InputRouter router(desktop);
    router.route(key, std::nullopt, 0);
    EXPECT_FALSE(desktop.quitRequested()) << key.keyCode << " " << key.shift;
  }
}

// A surface that is no desktop cannot be asked to quit: the screen says only to make it larger.
TEST(InputRouterTest, TheTooSmallScreenOfAnotherSurface) {
  FakeSurface surface;
  InputRouter router(surface);
  EXPECT_EQ(router.tooSmallMessage(),
            std::string("Terminal too small: 80 x 25 needed. Make it larger to go on."));
  EXPECT_EQ(router.route(KeyEvent{'Q', forms::kCtrlBit, 0}, std::nullopt, 0),
            InputRouter::Action::None);
  EXPECT_TRUE(surface.log.empty());
}

TEST(InputRouterTest, ASecondPressSoonIsADoubleClickAtScreenCells) {
  FakeSurface surface;
  InputRouter router(surface);
  const Origin at{1, 1};
  // The press at 1200 comes 200 after the first and becomes kind 1, a double click, despite the
  // release in between; the one at 5000 is too late and counts as a plain press.
  router.route(MouseEvent{K::Press, 4, 4}, at, 1000);
  router.route(MouseEvent{K::Release, 4, 4}, at, 1050);
  router.route(MouseEvent{K::Press, 4, 4}, at, 1200);
  router.route(MouseEvent{K::Press, 4, 4}, at, 5000);
  EXPECT_EQ(surface.log,
            (std::vector<std::string>{"mouse 0 3,3", "mouse 2 3,3", "mouse 1 3,3", "mouse 0 3,3"}));
}

}  // namespace
}  // namespace terminal
