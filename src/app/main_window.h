// The main window `Ship`: ship list, the eleven statistic boxes, the "Global Settings" panel,
// the status line and the whole menu tree. Menu actions are bound by the application.
#pragma once

#include <array>
#include <string>

#include "forms/form.h"
#include "shipdata/ship_tables.h"

namespace app {

class ShipWindow : public forms::Form {
 public:
  explicit ShipWindow(shipdata::ProgramState& state);

  // Fills the eleven boxes from ship `index` of the ship table (names without trailing blanks).
  void ShowShip(int index);
  // As ShowShip, but the names show every stored character, fill included (right after a read).
  void showShipAsRead(int index);
  // Cuts and range-checks the boxes and stores them into the record of currentShip.
  void StoreShownShip();
  // The save's tidying of the boxes (long name without trailing blanks, NUL-filled to 24),
  // followed by the same range check as StoreShownShip; then stores them.
  void tidyAndStoreForSave();

  // The six status labels, in the order unlimited lasers, projectiles, timer, laser rapid
  // fire, projectile rapid fire, InstaLok; each shows " ON" / " OFF" in a colour.
  std::array<forms::Label*, 6> statusLabels() const;
  // Shows all six settings (the timer label reads " ON" while the timer runs) in `color`.
  void showSettings(const shipdata::GlobalSettings& settings, uint8_t color);
  // Enables the menus that need an open file (Weapons, Options, Save, Save As, Transfer, Print).
  void enableFileMenus();
  // Fills the ship list with the texts for a release (or the 17 standard ones when null).
  void fillShipList(const shipdata::ReleaseInfo* release);

  forms::ListBox& lbShips;
  forms::TextBox& tbShortName;
  forms::TextBox& tbLongName;
  forms::TextBox& tbCPFileName;
  forms::TextBox& tbEnginePower;
  forms::TextBox& tbHull;
  forms::TextBox& tbFwdShield;
  forms::TextBox& tbRearShield;
  forms::TextBox& tbSpeed;
  forms::TextBox& tbAccel;
  forms::TextBox& tbRoll;
  forms::TextBox& tbPitch;
  forms::Label& lbOpenFile;
  forms::Label& lbFileVersion;
  forms::Label& laULStatus;
  forms::Label& laUPStatus;
  forms::Label& laUTStatus;
  forms::Label& laLRFStatus;
  forms::Label& laPRFStatus;
  forms::Label& laILStatus;

 protected:
  void onLoad() override;

 private:
  // Builders used while the control references are bound.
  forms::TextBox& captionedBox(std::string name, forms::Place place, std::string caption,
                               forms::Place captionPlace, uint8_t captionColor);
  forms::Label& captionedLabel(std::string name, forms::Place place, uint8_t color,
                               std::string caption, forms::Place captionPlace);
  forms::Label& statusLabel(std::string name, int row, int col, std::string caption);
  void buildMenus();

  void setSetting(forms::Label& status, const char* caption, bool shipdata::GlobalSettings::*flag,
                  bool value);
  std::array<forms::TextBox*, 11> allBoxes();
  void selectShip();
  void rangeCheckWords();
  void rangeCheckBytes();
  void commitBoxes();

  shipdata::ProgramState& state_;
};

}  // namespace app
