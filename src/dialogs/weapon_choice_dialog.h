// The weapon selection window `Choose`: the weapon type and rack range of the four energy and
// two projectile slots of the current ship, and its laser link mode.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "dialogs/dialog_services.h"
#include "forms/controls.h"
#include "forms/form.h"

namespace dialogs {

class WeaponChoiceDialog : public forms::Form {
 public:
  explicit WeaponChoiceDialog(const DialogServices& services);

  // The menu item's opening: shows the window (modeless) and fills the rows whose type code is
  // not 0 and the link mode from the current ship.
  void open();

  // One displayed row: its controls and the record fields it edits.
  struct Row {
    forms::CheckBox* check = nullptr;
    forms::ComboBox* type = nullptr;
    forms::ComboBox* start = nullptr;
    forms::ComboBox* end = nullptr;
    bool projectile = false;
    int slot = 0;      // index into the energy or projectile arrays of the record
    std::string name;  // as messages name it
  };
  static constexpr int kRows = 6;

 protected:
  void onLoad() override;

 private:
  void checkClicked(Row& row);
  void okClicked();
  void cancelClicked();
  uint8_t& typeField(shipdata::ShipRecord& ship, const Row& row) const;
  uint8_t& startField(shipdata::ShipRecord& ship, const Row& row) const;
  uint8_t& endField(shipdata::ShipRecord& ship, const Row& row) const;

  DialogServices services_;
  std::array<Row, kRows> rows_;
  forms::OptionButton* obLL1_ = nullptr;
  forms::OptionButton* obLL2_ = nullptr;
  forms::OptionButton* obLL4_ = nullptr;
};

}  // namespace dialogs
