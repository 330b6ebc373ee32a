// F1's screen: the key summary in a frame over the whole desktop.
#include <gtest/gtest.h>

#include <string>

#include "app/editor_app.h"
#include "forms/desktop.h"
#include "forms/keys.h"

namespace {

// Each line of the summary on a row of its own inside the frame, none cut by it: the frame's
// columns are 0 and 79, the text starts at column 2 and leaves a blank before the frame.
TEST(KeySummaryTest, EveryLineFitsInsideTheFrame) {
  forms::Desktop desktop;
  app::EditorApp editor(desktop);
  editor.start();
  desktop.key(forms::KeyEvent{forms::key::kF1, 0, 0});
  ASSERT_TRUE(desktop.keySummaryShown());
  const forms::Screen& screen = desktop.render();
  const auto lines = app::EditorApp::keySummary();
  ASSERT_LE(lines.size(), 22u) << "more lines than rows inside the frame";
  for (size_t i = 0; i < lines.size(); ++i) {
    SCOPED_TRACE(lines[i]);
    const int row = 1 + static_cast<int>(i);
    const std::string shown = screen.rowText(row);
    ASSERT_LE(lines[i].size() + 4, 80u) << "wider than the inside of the frame";
    EXPECT_EQ(shown.substr(2, lines[i].size()), lines[i]);
    EXPECT_EQ(shown.substr(2 + lines[i].size(), 76 - lines[i].size()),
              std::string(76 - lines[i].size(), ' '));
    EXPECT_EQ(shown[79], shown[0]) << "the frame on both sides";
  }
  // The line that ran into the frame, whole on two rows.
  const std::string buttons = screen.rowText(6) + screen.rowText(7);
  EXPECT_NE(buttons.find("Buttons       Enter the default button (OK), Esc Cancel,"),
            std::string::npos);
  EXPECT_NE(buttons.find("Space the focused one"), std::string::npos);
}

}  // namespace
