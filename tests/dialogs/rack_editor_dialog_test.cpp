/*
 * Tests the rack editor against ship and rack tables held in memory. Opening fills twelve rows of
 * boxes from the selected ship, OK stores all of them and unloads the form, and the display button
 * stores only the coordinates before showing a picture. A fake front end takes the place of the
 * screen and keeps each picture, so tests can look at its pixels and check that the forms were
 * hidden meanwhile. Most checks read either the box texts or the rack table afterwards.
 */
#include "dialogs/rack_editor_dialog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "forms/boxes.h"
#include "forms/desktop.h"
#include "graphics/canvas.h"
#include "support/dialog_harness.h"
#include "support/golden_screen.h"
#include "support/scripted_prompter.h"

namespace {

using dialogs::RackEditorDialog;
using forms::ComboBox;
using forms::TextBox;

// Records what the desktop looked like while the picture was up.
class FakeFrontEnd : public forms::FrontEnd {
 public:
  explicit FakeFrontEnd(forms::Desktop& desktop) : desktop(desktop) {}
  void runUntil(const std::function<bool()>&) override {}
  void showPictureUntilKey(const forms::IndexedPicture& picture) override {
    // Keeps a copy, so the picture can be examined after the dialog's call has returned.
    pictures.push_back(picture);
    // Sampled during the call, because the forms are shown again by the time the test can look.
    allHiddenWhileShown = desktop.allHidden();
  }
  void refresh() override {}
  std::vector<forms::IndexedPicture> pictures;
  bool allHiddenWhileShown = false;

 private:
  forms::Desktop& desktop;
};

// Pixels are stored row by row: row 2, column 3 of a 640-wide picture is index 1283. The at() call
// throws on an index beyond the picture instead of reading past it.
uint8_t pixelAt(const forms::IndexedPicture& picture, graphics::PixelPoint p) {
  return picture.pixels.at(static_cast<size_t>(p.row) * static_cast<size_t>(picture.width) +
                           static_cast<size_t>(p.col));
}

class RackEditorTest : public ::testing::Test, protected testsupport::DialogHarness {
 protected:
  // The rack table gets as many entries as the ship table, so ships 0 to 2 can be addressed. Tests
  // fill their racks after this and before open(), which reads them into the boxes.
  RackEditorTest() {
    link.longName = "Assault Gunboat";
    state.shipTable.resize(3);
    state.rackTable.resize(3);
  }

  // Returns a reference into the shared state, so it serves both to set racks up and to read back
  // what was stored. The rack number comes first here, but state.rack() takes the ship first.
  shipdata::RackPosition& rack(int r, int ship = 0) { return state.rack(ship, r); }
  RackEditorDialog& open() {
    slot.get().open();
    return slot.get();
  }
  // Uses peek(), which is meant for a dialog that is already loaded. Call open() first, and again
  // after OK or Cancel.
  RackEditorDialog& form() { return *slot.peek(); }
  TextBox& box(const std::string& name) { return form().get<TextBox>(name); }
  void click(const char* button) { form().get<forms::CommandButton>(button).click(); }
  // Types the coordinates of one rack into its boxes.
  void typeRack(int r, const char* x, const char* y, const char* z) {
    const std::string n = std::to_string(r);
    box("tbXA" + n).setText(x);
    box("tbYA" + n).setText(y);
    box("tbZA" + n).setText(z);
  }

  forms::FormSlot<RackEditorDialog> slot = slotFor<RackEditorDialog>();
};

TEST_F(RackEditorTest, OpensWithTheFocusInTheFirstBoxItsTextSelected) {
  rack(0) = {-120, 35, 0, 7};
  rack(11) = {32000, -32000, 5, 255};
  open();
  testsupport::expectGoldenScreen(desktop, "golden_rack_editor.txt");
  EXPECT_EQ(desktop.hintLine(), "Up/Down step 1, Shift 10, Ctrl 100, Shift+Ctrl 1000");
}

TEST_F(RackEditorTest, TabOrderAndButtons) {
  RackEditorDialog& f = slot.get();
  // Row by row, 12 racks of 4 boxes make 48 entries, followed by the zoom list and the three
  // buttons.
  std::vector<std::string> expectedOrder;
  for (int r = 0; r < 12; ++r)
    for (const char* prefix : {"tbXA", "tbYA", "tbZA", "tbPJ"})
      expectedOrder.push_back(prefix + std::to_string(r));
  for (const char* name : {"coZoom", "cbDisplayRacks", "cbWeapon1OK", "cbWeapon1Cancel"})
    expectedOrder.push_back(name);
  std::vector<std::string> order;
  for (forms::Control* control : f.tabOrder()) order.push_back(control->name());
  EXPECT_EQ(order, expectedOrder);
  EXPECT_TRUE(f.get<forms::CommandButton>("cbWeapon1OK").isDefault());
  EXPECT_TRUE(f.get<forms::CommandButton>("cbWeapon1Cancel").isCancel());
}

TEST_F(RackEditorTest, OpeningFillsBoxesNameAndZoomList) {
  rack(0) = {-120, 35, 0, 7};
  rack(11) = {32000, -32000, 5, 255};
  open();
  EXPECT_TRUE(form().visible());
  EXPECT_EQ(box("tbXA0").text(), "-120");
  EXPECT_EQ(box("tbYA0").text(), "35");
  EXPECT_EQ(box("tbZA0").text(), "0");
  EXPECT_EQ(box("tbPJ0").text(), "7");
  EXPECT_EQ(box("tbXA11").text(), "32000");
  EXPECT_EQ(box("tbYA11").text(), "-32000");
  EXPECT_EQ(box("tbPJ11").text(), "255");
  EXPECT_EQ(form().get<forms::Label>("lbShipName").caption(), "Assault Gunboat");

  ComboBox& zoom = form().get<ComboBox>("coZoom");
  const std::vector<std::string> expected = {"1x", "2x", "5x", "10x", "25x", "50x", "100x", "200x"};
  ASSERT_EQ(zoom.listCount(), 8);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(zoom.list(i), expected[static_cast<size_t>(i)]);
  EXPECT_EQ(zoom.listIndex(), 0);
  EXPECT_EQ(zoom.text(), "1x");

  // Unloaded by Cancel, the next opening rebuilds the list with "1x" selected.
  zoom.setListIndex(5);
  click("cbWeapon1Cancel");
  EXPECT_FALSE(slot.loaded());
  open();
  EXPECT_EQ(form().get<ComboBox>("coZoom").text(), "1x");
  EXPECT_EQ(form().get<ComboBox>("coZoom").listCount(), 8);
}

// One stepping check: the text to start from, the key and shift state, how often it is pressed,
// and the text expected at the end.
struct StepCase {
  const char* box;
  const char* text;
  int keyCode;
  int shift;
  int presses;
  const char* expected;
};

// Coordinates stop at -32000 and 32000, and the projectile boxes at 0 and 32000. From 31990,
// Shift+Up reaches 32000 and a second press stays there.
TEST_F(RackEditorTest, ArrowKeysStepWithinTheBoxBounds) {
  const StepCase cases[] = {
      {"tbXA0", "31999", forms::key::kUp, 0, 1, "32000"},
      {"tbXA0", "31999", forms::key::kUp, 0, 2, "32000"},
      {"tbPJ3", "0", forms::key::kDown, 0, 1, "0"},
      {"tbXA7", "-31995", forms::key::kDown, forms::kShiftBit, 1, "-32000"},
      {"tbZA11", "-31999", forms::key::kDown, 0, 3, "-32000"},
      {"tbPJ6", "31990", forms::key::kUp, forms::kShiftBit, 2, "32000"},
      {"tbYA2", "5", forms::key::kDown, 0, 10, "-5"},
  };
  open();
  for (const StepCase& c : cases) {
    SCOPED_TRACE(std::string(c.box) + " " + c.text);
    TextBox& b = box(c.box);
    b.setText(c.text);
    form().setFocus(b);
    for (int i = 0; i < c.presses; ++i) desktop.key(forms::KeyEvent{c.keyCode, c.shift, 0});
    EXPECT_EQ(b.text(), c.expected);
  }
}

TEST_F(RackEditorTest, FocusSelectsTheWholeTextSoTypingReplacesIt) {
  open();
  TextBox& b = box("tbYA4");
  b.setText("1234");
  // The focus goes elsewhere and then back, because the text is selected when a box gains the
  // focus, not when its text is set.
  form().setFocus(box("tbXA0"));
  form().setFocus(b);
  EXPECT_EQ(b.selStart(), 0);
  EXPECT_EQ(b.selLength(), 4);
  desktop.key(forms::charKey('7'));
  EXPECT_EQ(b.text(), "7");
}

// The same text has two expected results, as coordinates and projectile counts have different
// upper limits.
struct StoreCase {
  const char* text;
  int16_t asCoordinate;
  int16_t asProjectiles;
};

TEST_F(RackEditorTest, OkStoresRoundedClampedNumbers) {
  const StoreCase cases[] = {
      {"1000", 1000, 255},
      {"-5", -5, -5},
      {"12.5", 12, 12},
      {"13.5", 14, 14},
      {"", 0, 0},
      {"abc", 0, 0},
      {"1e40", 32767, 255},
      {"-1e40", -32768, -32768},
      {"255.4", 255, 255},
      {"  -77xyz", -77, -77},
      {"40000", 32767, 255},
      {"-40000", -32768, -32768},
  };
  for (const StoreCase& c : cases) {
    SCOPED_TRACE(c.text);
    // Reset in each round to values no case expects, so a store that did not happen cannot pass on
    // an earlier result.
    rack(5) = {1, 2, 3, 4};
    open();
    for (const char* name : {"tbXA5", "tbYA5", "tbZA5", "tbPJ5"}) box(name).setText(c.text);
    click("cbWeapon1OK");
    EXPECT_FALSE(slot.loaded());
    EXPECT_EQ(rack(5).x, c.asCoordinate);
    EXPECT_EQ(rack(5).y, c.asCoordinate);
    EXPECT_EQ(rack(5).z, c.asCoordinate);
    EXPECT_EQ(rack(5).projectiles, c.asProjectiles);
  }
  EXPECT_TRUE(prompter.shown().empty());
}

TEST_F(RackEditorTest, OkStoresIntoTheShipSelectedWhenItRuns) {
  rack(3, 0) = {10, 20, 30, 40};
  open();
  box("tbXA3").setText("99");
  // The boxes were filled from ship 0. OK looks up the current ship when it runs, so ship 1
  // receives the edited 99 together with ship 0's 20, 30 and 40, and ship 0 keeps its own values.
  state.currentShip = 1;
  desktop.key(forms::KeyEvent{forms::key::kEnter, 0, 0});
  EXPECT_FALSE(slot.loaded());
  EXPECT_EQ(rack(3, 0), (shipdata::RackPosition{10, 20, 30, 40}));
  EXPECT_EQ(rack(3, 1), (shipdata::RackPosition{99, 20, 30, 40}));
}

TEST_F(RackEditorTest, DisplayStoresCoordinatesButNotCountsAndCancelKeepsThem) {
  rack(2) = {1, 2, 3, 4};
  open();
  typeRack(2, "100", "-40", "200");
  // Typed but not stored by the display button: the expected count below is still 4.
  box("tbPJ2").setText("9");
  click("cbDisplayRacks");
  EXPECT_EQ(rack(2), (shipdata::RackPosition{100, -40, 200, 4}));
  ASSERT_TRUE(slot.loaded());
  EXPECT_TRUE(form().visible());
  desktop.key(forms::KeyEvent{forms::key::kEscape, 0, 0});
  EXPECT_FALSE(slot.loaded());
  // Cancel only closes the form. Coordinates stored for the picture are not rolled back.
  EXPECT_EQ(rack(2), (shipdata::RackPosition{100, -40, 200, 4}));
}

TEST_F(RackEditorTest, DisplayHidesTheFormsShowsThePictureAndComesBack) {
  FakeFrontEnd frontEnd(desktop);
  // The desktop holds a pointer to this local object and outlives it, so the test sets the pointer
  // back to null before it ends.
  desktop.setFrontEnd(&frontEnd);
  open();
  typeRack(0, "100", "-40", "200");
  box("tbPJ0").setText("17");
  form().get<ComboBox>("coZoom").setListIndex(1);  // "2x"
  form().setFocus(form().get<forms::CommandButton>("cbDisplayRacks"));
  desktop.key(forms::KeyEvent{forms::key::kSpace, 0, ' '});

  ASSERT_EQ(frontEnd.pictures.size(), 1u);
  EXPECT_TRUE(frontEnd.allHiddenWhileShown);
  EXPECT_FALSE(desktop.allHidden());
  const forms::IndexedPicture& picture = frontEnd.pictures[0];
  EXPECT_EQ(picture.width, 640);
  EXPECT_EQ(picture.height, 480);
  // The button has already stored the typed coordinates in the state, so building the picture
  // directly for ship 0 at zoom 2 must give the same pixels.
  EXPECT_EQ(picture.pixels, dialogs::buildRackPicture(state, 0, 2).pixels);

  ASSERT_TRUE(slot.loaded());
  EXPECT_TRUE(form().visible());
  EXPECT_EQ(desktop.activeForm(), &form());
  EXPECT_EQ(box("tbXA0").text(), "100");
  EXPECT_EQ(box("tbPJ0").text(), "17");
  EXPECT_EQ(form().get<ComboBox>("coZoom").text(), "2x");
  desktop.setFrontEnd(nullptr);
}

TEST_F(RackEditorTest, PictureShowsTheTypedRacksAtTheZoomChosen) {
  FakeFrontEnd frontEnd(desktop);
  desktop.setFrontEnd(&frontEnd);
  open();
  typeRack(4, "100", "-40", "200");
  ComboBox& zoom = form().get<ComboBox>("coZoom");
  graphics::Canvas mapping;  // the default window is the picture's logical window
  // The scale is 0.75 divided by the zoom, measured from the centre at 320, 240. At 1x the rack
  // lies at 395, 210, and at 2x it moves inward to 357.5, 225. The z value of 200 has no part in
  // this.
  const graphics::PixelPoint atOne = mapping.toPixel(320 + 100 * 0.75, 240 - 40 * 0.75);
  const graphics::PixelPoint atTwo = mapping.toPixel(320 + 100 * 0.375, 240 - 40 * 0.375);
  const struct {
    const char* zoomText;
    graphics::PixelPoint filled, empty;
  } cases[] = {{"1x", atOne, atTwo}, {"2x", atTwo, atOne}, {"7x", atOne, atTwo}};
  // Each zoom must fill its own point and leave the other one free. "7x" is not in the list and
  // draws like "1x".
  for (const auto& c : cases) {
    SCOPED_TRACE(c.zoomText);
    zoom.setText(c.zoomText);
    click("cbDisplayRacks");
    // Each click adds a picture, so the last one belongs to this case.
    const forms::IndexedPicture& picture = frontEnd.pictures.back();
    EXPECT_EQ(pixelAt(picture, c.filled), 14);
    EXPECT_NE(pixelAt(picture, c.empty), 14);
  }
  // An empty rack draws nothing: the picture of a ship without racks has no yellow at all.
  const forms::IndexedPicture bare = dialogs::buildRackPicture(state, 1, 1);
  EXPECT_EQ(std::count(bare.pixels.begin(), bare.pixels.end(), 14), 0);
  desktop.setFrontEnd(nullptr);
}

TEST_F(RackEditorTest, DisplayWithoutAFrontEndStillStoresAndReturns) {
  open();
  // Both are far outside 16 bits and must be stored as 32767 and -32768, just as OK would store
  // them.
  typeRack(8, "1e40", "-1e40", "5");
  click("cbDisplayRacks");
  EXPECT_EQ(rack(8).x, 32767);
  EXPECT_EQ(rack(8).y, -32768);
  EXPECT_EQ(rack(8).z, 5);
  EXPECT_FALSE(desktop.allHidden());
  EXPECT_TRUE(form().visible());
}

}  // namespace
