/*
 * Edits the rack coordinates and projectile counts of the current ship and can show them as a
 * picture. Opening copies the table's numbers into the boxes, and OK copies them back into the
 * program state in memory; no file is written here. Display stores the coordinates first, because
 * the picture is drawn from the table and not from the boxes. The table is read or written only
 * after validShip has accepted the current ship.
 */
#include "dialogs/rack_editor_dialog.h"

#include "dialogs/numeric_box.h"
#include "forms/ok_cancel.h"
#include "graphics/canvas.h"
#include "graphics/cell_grid.h"
#include "graphics/rack_picture.h"
#include "shipdata/number_text.h"

namespace dialogs {

namespace {

// The step limits bind only the arrow keys. Typed text is not checked until it is turned into a
// number for storing.
constexpr double kStepMaximum = 32000;
constexpr double kCoordinateMinimum = -32000;
constexpr double kProjectileMinimum = 0;
constexpr double kProjectileCap = 255;

int16_t coordinateValue(const forms::TextBox& box) {
  return shipdata::toInt16Clamped(shipdata::leadingNumber(box.text()));
}

// Arrow keys can step a count up to 32000, but what is stored stops at 255: a box showing 300
// gives 255.
int16_t projectileValue(const forms::TextBox& box) {
  const double number = shipdata::leadingNumber(box.text());
  if (number > kProjectileCap) return static_cast<int16_t>(kProjectileCap);
  return shipdata::toInt16Clamped(number);
}

// Guards the indexing of the rack table: negative numbers and numbers from the table's size
// upwards are refused, so with an empty table no ship is valid.
bool validShip(const shipdata::ProgramState& state, int ship) {
  return ship >= 0 && ship < static_cast<int>(state.rackTable.size());
}

// Shows the forms again even when showing the picture throws.
class HiddenForms {
 public:
  explicit HiddenForms(forms::Desktop& desktop) : desktop_(desktop) { desktop_.hideAll(); }
  ~HiddenForms() { desktop_.showAll(); }
  // Not copyable, since a copy's destructor would show the forms while the picture is still up.
  HiddenForms(const HiddenForms&) = delete;
  HiddenForms& operator=(const HiddenForms&) = delete;

 private:
  forms::Desktop& desktop_;
};

}  // namespace

// Draws the racks once into a pixel canvas and also supplies a function that draws them into
// character cells of a requested size. The ship must be valid, as the index is not checked here.
forms::IndexedPicture buildRackPicture(const shipdata::ProgramState& state, int ship, int zoom) {
  std::array<graphics::RackXYZ, graphics::kRackCount> racks{};
  for (int r = 0; r < graphics::kRackCount; ++r) {
    const shipdata::RackPosition& rack = state.rack(ship, r);
    racks[static_cast<size_t>(r)] = graphics::RackXYZ{rack.x, rack.y, rack.z};
  }
  graphics::Canvas canvas;
  graphics::drawRackPicture(canvas, racks, zoom);
  // Captures the racks and the zoom by value: the function travels inside the returned picture and
  // may run after this call's locals are gone.
  auto cells = [racks, zoom](int cols, int rows, bool unicode) {
    graphics::CellGrid grid(cols, rows,
                            unicode ? graphics::CellStyle::Braille : graphics::CellStyle::Ascii);
    graphics::drawRackPicture(grid, racks, zoom);
    return grid.picture();
  };
  return forms::IndexedPicture{graphics::kWidth, graphics::kHeight, canvas.pixels(), cells};
}

RackEditorDialog::RackEditorDialog(const DialogServices& services)
    : forms::Form("Weapon1", 2, 8, 22, 65, "Weapon Rack Coordinates"), services_(services) {
  using forms::Place;
  add<forms::Label>("Label13", Place{1, 0, 1, 21}, " Rack Positions for:");
  add<forms::Label>("lbShipName", Place{1, 21, 1, 25});

  struct LabelDesign {
    const char* name;
    Place place;
    const char* caption;
  };
  const LabelDesign labels[] = {
      {"Label12", {3, 6, 1, 3}, " 0"},
      {"Label1", {3, 16, 1, 3}, " 1"},
      {"Label6", {3, 26, 1, 3}, " 2"},
      {"Label7", {3, 36, 1, 3}, " 3"},
      {"Label8", {3, 46, 1, 3}, " 4"},
      {"Label9", {3, 56, 1, 3}, " 5"},
      {"Label2", {4, 0, 1, 3}, " X Axis"},
      {"Label3", {5, 0, 1, 3}, " Y Axis"},
      {"Label4", {6, 0, 1, 3}, " Z Axis"},
      {"Label5", {7, 0, 1, 3}, " P Ct"},
      {"Label10", {9, 6, 1, 3}, " 6"},
      {"Label11", {9, 16, 1, 3}, " 7"},
      {"Label14", {9, 26, 1, 3}, " 8"},
      {"Label15", {9, 36, 1, 3}, " 9"},
      {"Label16", {9, 46, 1, 4}, " 10"},
      {"Label17", {9, 56, 1, 4}, " 11"},
      {"Label24", {10, 0, 1, 3}, " X"},
      {"Label25", {11, 0, 1, 3}, " Y"},
      {"Label26", {12, 0, 1, 3}, " Z"},
      {"Label27", {13, 0, 1, 3}, " P"},
      {"Label18", {15, 5, 1, 12}, " X = X axis"},
      {"Label19", {15, 19, 1, 12}, " Y = Y axis"},
      {"Label20", {15, 33, 1, 12}, " Z = Z axis"},
      {"Label21", {15, 46, 1, 13}, " P = Proj Ct"},
  };
  for (const LabelDesign& label : labels) add<forms::Label>(label.name, label.place, label.caption);

  // Created rack by rack, X, Y, Z, P, which is the tab order.
  for (int r = 0; r < shipdata::kRacksPerShip; ++r) {
    // Racks 0 to 5 fill the upper block and 6 to 11 the lower one, ten columns apart. Rack 8 gets
    // column 2, first row 10 and left edge 23, which puts its boxes in rows 10 to 13 under the
    // label " 8".
    const int column = r % 6;
    const int firstRow = r < 6 ? 4 : 10;
    const int left = 3 + 10 * column;
    const std::string n = std::to_string(r);
    RackBoxes& rack = racks_[static_cast<size_t>(r)];
    rack.x = &add<forms::TextBox>("tbXA" + n, Place{firstRow, left, 1, 9});
    rack.y = &add<forms::TextBox>("tbYA" + n, Place{firstRow + 1, left, 1, 9});
    rack.z = &add<forms::TextBox>("tbZA" + n, Place{firstRow + 2, left, 1, 9});
    rack.p = &add<forms::TextBox>("tbPJ" + n, Place{firstRow + 3, left, 1, 9});
    for (forms::TextBox* box : {rack.x, rack.y, rack.z, rack.p}) {
      const double minimum = box == rack.p ? kProjectileMinimum : kCoordinateMinimum;
      // Selects the whole text on entry, so typing replaces the old number. The pointer is
      // captured by value because the loop variable is gone when the handler runs.
      box->onGotFocus = [box] {
        box->setSelStart(0);
        box->setSelLength(static_cast<int>(box->text().size()));
      };
      makeNumericBox(*box, kStepMaximum, minimum);
    }
  }

  auto& frame = add<forms::Frame>("Frame1", Place{17, 2, 3, 12}, "Zoom Out");
  add<forms::ComboBox>("coZoom", Place{0, 1, 1, 8, &frame});
  auto& display = add<forms::CommandButton>("cbDisplayRacks", Place{17, 15, 3, 13}, "&Display");
  display.onClick = [this] { displayClicked(); };
  forms::addOkCancel(
      *this, {"cbWeapon1OK", Place{17, 41, 3, 10}}, {"cbWeapon1Cancel", Place{17, 51, 3, 10}},
      [this] { okClicked(); }, [this] { cancelClicked(); });
}

void RackEditorDialog::onLoad() {
  // Each text is inserted at position 0, ahead of those before it, so the list reads from 1x up to
  // 200x and the entry selected below is 1x.
  auto& zoom = get<forms::ComboBox>("coZoom");
  for (const char* text : {"200x", "100x", "50x", "25x", "10x", "5x", "2x", "1x"})
    zoom.addItem(text, 0);
  zoom.setListIndex(0);
}

void RackEditorDialog::open() {
  const shipdata::ProgramState& state = services_.state;
  // Without a valid ship the boxes are left as they are, and the window still opens.
  if (validShip(state, state.currentShip)) {
    for (int r = 0; r < shipdata::kRacksPerShip; ++r) {
      const RackBoxes& boxes = racks_[static_cast<size_t>(r)];
      // Read afresh for each box: a Change handler may have run in between.
      boxes.x->setText(shipdata::decimalText(state.rack(state.currentShip, r).x));
      boxes.y->setText(shipdata::decimalText(state.rack(state.currentShip, r).y));
      boxes.z->setText(shipdata::decimalText(state.rack(state.currentShip, r).z));
      boxes.p->setText(shipdata::decimalText(state.rack(state.currentShip, r).projectiles));
    }
  }
  // The name comes from the main window's box, so an edit there that has not been stored yet shows
  // here too.
  get<forms::Label>("lbShipName").setCaption(services_.main.longNameText());
  show();
}

// Writes X, Y and Z but not the projectile counts, which only OK stores. Callers must have checked
// the current ship with validShip.
void RackEditorDialog::storeCoordinates() {
  shipdata::ProgramState& state = services_.state;
  for (int r = 0; r < shipdata::kRacksPerShip; ++r) {
    const RackBoxes& boxes = racks_[static_cast<size_t>(r)];
    shipdata::RackPosition& rack = state.rack(state.currentShip, r);
    rack.x = coordinateValue(*boxes.x);
    rack.y = coordinateValue(*boxes.y);
    rack.z = coordinateValue(*boxes.z);
  }
}

void RackEditorDialog::okClicked() {
  shipdata::ProgramState& state = services_.state;
  // With no valid ship there is nowhere to store the values, and OK only closes the window.
  if (validShip(state, state.currentShip)) {
    storeCoordinates();
    for (int r = 0; r < shipdata::kRacksPerShip; ++r)
      state.rack(state.currentShip, r).projectiles =
          projectileValue(*racks_[static_cast<size_t>(r)].p);
  }
  unload();
}

// Leaves the table alone; coordinates already stored by Display stay in it.
void RackEditorDialog::cancelClicked() {
  unload();
}

void RackEditorDialog::displayClicked() {
  shipdata::ProgramState& state = services_.state;
  if (!validShip(state, state.currentShip)) return;
  storeCoordinates();
  const int zoom = graphics::zoomFromText(get<forms::ComboBox>("coZoom").text());
  // The picture is complete before the forms are hidden, so the screen is not left empty while it
  // is drawn.
  const forms::IndexedPicture picture = buildRackPicture(state, state.currentShip, zoom);
  {
    // The braces end the hiding before show() below runs. Without a front end the picture is
    // skipped and the forms simply come back.
    HiddenForms hidden(services_.desktop);
    if (forms::FrontEnd* frontEnd = services_.desktop.frontEnd())
      frontEnd->showPictureUntilKey(picture);
  }
  show();
}

}  // namespace dialogs
