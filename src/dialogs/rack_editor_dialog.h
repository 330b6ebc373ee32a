// The rack coordinate editor `Weapon1`: X, Y, Z and projectile count of the current ship's twelve
// racks, the zoom choice and the graphic rack view behind its Display button.
#pragma once

#include <array>

#include "dialogs/dialog_services.h"
#include "forms/controls.h"
#include "forms/form.h"
#include "forms/host.h"
#include "shipdata/ship_tables.h"

namespace dialogs {

// The rack picture of ship `ship` at zoom factor `zoom`: 640 x 480 palette indices.
forms::IndexedPicture buildRackPicture(const shipdata::ProgramState& state, int ship, int zoom);

class RackEditorDialog : public forms::Form {
 public:
  explicit RackEditorDialog(const DialogServices& services);

  // The menu item's opening: fills the 48 boxes from the current ship's racks, sets the ship
  // name label from the main window and shows the window (modeless).
  void open();

 protected:
  void onLoad() override;

 private:
  struct RackBoxes {
    forms::TextBox* x = nullptr;
    forms::TextBox* y = nullptr;
    forms::TextBox* z = nullptr;
    forms::TextBox* p = nullptr;
  };
  void storeCoordinates();
  void okClicked();
  void cancelClicked();
  void displayClicked();

  DialogServices services_;
  std::array<RackBoxes, shipdata::kRacksPerShip> racks_;
};

}  // namespace dialogs
