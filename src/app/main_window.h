// The main window `Ship`: ship list, the eleven statistic boxes, the "Global Settings" panel,
// the status line and the whole menu tree. Menu actions are bound by the application.
#pragma once

#include <array>
#include <bitset>
#include <optional>
#include <string>

#include "forms/controls.h"
#include "forms/form.h"
#include "shipdata/ship_tables.h"

namespace app {

class ShipWindow : public forms::Form {
 public:
  // Texts for the eleven boxes, in the order short name, long name, cockpit file, power, hull,
  // forward and rear shield, speed, acceleration, roll, pitch.
  using BoxTexts = std::array<std::string, 11>;
  using BoxSet = std::bitset<11>;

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
  // The record of currentShip as StoreShownShip would store it, leaving boxes and table as they
  // are; nothing while no ship is shown.
  std::optional<shipdata::ShipRecord> recordToCommit() const;
  // As recordToCommit, from the boxes that hold an edit only: a box still showing what the
  // record put there (as ShowShip or as showShipAsRead) leaves its field alone, even a number
  // beyond the box's range that a commit would bring within it.
  std::optional<shipdata::ShipRecord> recordWithEdits() const;

  // The file the state now holds, just read: its ship list (nothing selected), ship 0 with
  // every stored character, its settings as read, its release and name, and the menus that
  // need an open file.
  void showOpenedFile();
  // The settings as just written (every status label in green).
  void showSavedSettings();
  // The open file's name, as the state holds it.
  void showOpenFileName();
  // What the long-name box holds now.
  const std::string& longNameText() const;
  // Shows all six settings (the timer label reads " ON" while the timer runs) in `color`.
  void showSettings(const shipdata::GlobalSettings& settings, uint8_t color);
  // Enables the menus that need an open file (Weapons, Options, Save, Save As, Transfer, Print).
  void enableFileMenus();
  // Fills the ship list with the texts for a release (or the 17 standard ones when null).
  void fillShipList(const shipdata::ReleaseInfo* release);

 protected:
  void onLoad() override;

 private:
  // The six status labels, in the order unlimited lasers, projectiles, timer, laser rapid
  // fire, projectile rapid fire, InstaLok; each shows " ON" / " OFF" in a colour.
  std::array<forms::Label*, 6> statusLabels() const;

  // The controls, in the order they are built; other code reaches them by name only.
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

  // Builders used while the control references are bound.
  forms::TextBox& captionedBox(std::string name, forms::Place place, std::string caption,
                               forms::Place captionPlace, uint8_t captionColor);
  forms::Label& captionedLabel(std::string name, forms::Place place, uint8_t color,
                               std::string caption, forms::Place captionPlace);
  forms::Label& statusLabel(std::string name, int row, int col, std::string caption);
  void buildMenus();

  void setSetting(forms::Label& status, const char* caption, bool shipdata::GlobalSettings::*flag,
                  bool value);
  std::array<forms::TextBox*, 11> allBoxes() const;
  BoxTexts boxTexts() const;
  // Ship `index` of the table, or null when there is none.
  const shipdata::ShipRecord* shipAt(int index) const;
  void showTexts(const BoxTexts& texts);
  // The record of currentShip with the tidied texts of the boxes in `which` stored into it.
  std::optional<shipdata::ShipRecord> recordWith(const BoxSet& which) const;
  void selectShip();
  // Puts the tidied texts into the boxes that hold others and stores them into currentShip.
  void commit(const BoxTexts& texts);

  shipdata::ProgramState& state_;
};

// Whether the tables, with what the boxes hold for currentShip, differ from the open file as
// last read or saved.
bool hasUnsavedChanges(const shipdata::ProgramState& state, const ShipWindow& window);

}  // namespace app
