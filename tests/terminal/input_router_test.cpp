/*
 * Checks where the router sends input: on to the surface, to a suspend action, or nowhere. Each
 * test routes events through an InputRouter into a FakeSurface and then compares the surface's
 * log, so both the order and the translated mouse position are checked. The origin is where the
 * screen sits in the terminal, and no origin means the terminal is too small to show it.
 */
#include "terminal/input_router.h"

#include <gtest/gtest.h>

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
    log.push_back("key " + std::to_string(event.keyCode));
  }
  void mouse(const MouseEvent& event) override {
    // Logs the kind as its enum number, so the expected texts below depend on the order of
    // MouseEvent::Kind: 0 is a press, 1 a double click, 2 a release and 3 the wheel turned up.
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
  // With the screen at row 2, column 5, terminal cell 26,84 becomes 24,79, the last cell of 25
  // rows by 80 columns. Row 27 would become 25 and column 4 would become -1, so both presses are
  // dropped.
  const Origin at{2, 5};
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
    // A fresh surface and router per case keep an earlier press from turning a later one into a
    // double click.
    FakeSurface surface;
    InputRouter router(surface);
    EXPECT_EQ(router.route(c.event, c.origin, 0), InputRouter::Action::None) << c.name;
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
  // Suspending must work without an origin too, when other keys are dropped.
  EXPECT_EQ(router.route(ctrlZ, std::nullopt, 0), InputRouter::Action::Suspend);
  EXPECT_TRUE(surface.log.empty());
}

TEST(InputRouterTest, ASecondPressSoonIsADoubleClickAtScreenCells) {
  FakeSurface surface;
  InputRouter router(surface);
  const Origin at{1, 1};
  router.route(MouseEvent{K::Press, 4, 4}, at, 1000);
  router.route(MouseEvent{K::Release, 4, 4}, at, 1050);
  // Comes 200 ms after the first press; the release between them does not break the pair. The
  // press at 5000 is too late and counts as single again.
  router.route(MouseEvent{K::Press, 4, 4}, at, 1200);
  router.route(MouseEvent{K::Press, 4, 4}, at, 5000);
  EXPECT_EQ(surface.log,
            (std::vector<std::string>{"mouse 0 3,3", "mouse 2 3,3", "mouse 1 3,3", "mouse 0 3,3"}));
}

}  // namespace
}  // namespace terminal
