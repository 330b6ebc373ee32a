/*
 * Edits the weapon types, rack ranges and link mode of the current ship. kRowDesign ties each
 * displayed row to its controls and to a slot in the record's energy or projectile arrays;
 * typeField, startField and endField resolve that slot for open and okClicked alike. open copies
 * the record into the controls. okClicked copies back in stages: types first, then rack numbers
 * and link mode, provided the numbers fit a byte and no row starts after its end. Both go through
 * the shared program state for each access to the ship.
 */
#include "dialogs/weapon_choice_dialog.h"

#include <optional>

#include "forms/ok_cancel.h"
#include "shipdata/number_text.h"
#include "shipdata/weapon_names.h"

namespace dialogs {

namespace {

struct RowDesign {
  const char* number;  // the control number, which is not the row number for rows 3 to 6
  int top;
  bool projectile;
  int slot;
  const char* name;
};

// Listed in display order, energy rows first. Control numbers 3 and 4 belong to the projectile
// rows, so the third energy row uses the controls numbered 5 but slot 2 of the energy arrays.
constexpr RowDesign kRowDesign[WeaponChoiceDialog::kRows] = {
    {"1", 4, false, 0, "Energy Weapon 1"},     {"2", 5, false, 1, "Energy Weapon 2"},
    {"5", 6, false, 2, "Energy Weapon 3"},     {"6", 7, false, 3, "Energy Weapon 4"},
    {"3", 10, true, 0, "Projectile Weapon 1"}, {"4", 11, true, 1, "Projectile Weapon 2"},
};

constexpr char kCr = '\r';

// A rack number as the combo boxes show it: a blank, then the digits.
std::string rackText(int value) {
  return shipdata::signedText(value);
}

double rackNumber(const forms::ComboBox& box) {
  return shipdata::leadingNumber(box.text());
}

// A typed rack text that cannot be stored into a byte field.
bool rackTextOutOfRange(const forms::ComboBox& box) {
  // An empty box passes because okClicked stores nothing for it and leaves the record's byte as it
  // was.
  if (box.text().empty()) return false;
  const double rounded = shipdata::roundHalfEven(rackNumber(box));
  // The rounded value is judged: 255.4 becomes 255 and passes, 255.6 becomes 256 and is refused.
  // The negated form also refuses a NaN, for which both comparisons are false.
  return !(rounded >= 0 && rounded <= 255);
}

}  // namespace

WeaponChoiceDialog::WeaponChoiceDialog(const DialogServices& services)
    : forms::Form("Choose", 3, 18, 21, 44, "Weapons To Install"), services_(services) {
  using forms::Place;
  add<forms::Label>("Label5", Place{1, 6, 1, 13}, " Weapon Type");
  add<forms::Label>("Label1", Place{1, 22, 1, 10}, " Starting");
  add<forms::Label>("Label2", Place{1, 32, 1, 9}, " Ending");
  add<forms::Label>("Label3", Place{2, 24, 1, 7}, " Rack:");
  add<forms::Label>("Label4", Place{2, 33, 1, 7}, " Rack:");
  add<forms::Label>("Label6", Place{3, 1, 1, 26}, " Energy Consuming Weapons");
  add<forms::Label>("Label7", Place{9, 1, 1, 21}, " Projectile Weapons");

  // Created in display order so that the tab order runs row by row.
  for (int i = 0; i < kRows; ++i) {
    const RowDesign& design = kRowDesign[i];
    const std::string n = design.number;
    Row& row = rows_[static_cast<size_t>(i)];
    row.check = &add<forms::CheckBox>("chW" + n, Place{design.top, 2, 1, 3});
    row.type = &add<forms::ComboBox>("coW" + n + "Type", Place{design.top, 6, 1, 16});
    row.start = &add<forms::ComboBox>("coW" + n + "Start", Place{design.top, 24, 1, 7});
    row.end = &add<forms::ComboBox>("coW" + n + "Range", Place{design.top, 33, 1, 7});
    row.projectile = design.projectile;
    row.slot = design.slot;
    row.name = design.name;
    // The boxes start disabled to match the unchecked row; checkClicked or open enables them.
    for (forms::ComboBox* box : {row.type, row.start, row.end}) box->setEnabled(false);
    // The handler keeps a reference into the member array rows_, so it holds only while the dialog
    // object stays where it is.
    row.check->onClick = [this, &row] { checkClicked(row); };
  }

  forms::addOkCancel(
      *this, {"WeaponsChooseOK", Place{13, 31, 3, 10}},
      {"WeaponsChooseCancel", Place{16, 31, 3, 10}}, [this] { okClicked(); },
      [this] { cancelClicked(); });

  auto& frame = add<forms::Frame>("Frame1", Place{14, 1, 5, 25}, "Laser Link Mode");
  obLL1_ = &add<forms::OptionButton>("obLL1", Place{0, 1, 1, 21, &frame}, "Single Fire Only");
  obLL2_ = &add<forms::OptionButton>("obLL2", Place{1, 1, 1, 21, &frame}, "Single/Linked");
  obLL4_ = &add<forms::OptionButton>("obLL4", Place{2, 1, 1, 21, &frame}, "Single/Dual/Link");
  obLL4_->setValue(true);
}

void WeaponChoiceDialog::onLoad() {
  // The lists offer racks 0 to 11, but a typed number is checked in okClicked only against the
  // byte range 0 to 255.
  for (int n = 0; n <= 11; ++n) {
    for (Row& row : rows_) {
      row.end->addItem(rackText(n), n);
      row.start->addItem(rackText(n), n);
    }
  }
  for (Row& row : rows_) {
    const auto codes =
        row.projectile ? shipdata::projectileWeaponChoices() : shipdata::energyWeaponChoices();
    for (size_t i = 0; i < codes.size(); ++i) {
      const int code = codes[i];
      const std::string name =
          row.projectile ? shipdata::projectileRowName(code) : shipdata::weaponTypeName(code);
      row.type->addItem(name, static_cast<int>(i));
    }
  }
}

// The result refers into the record passed in, so it is valid only as long as that record stays in
// place. The row's kind selects the array: slot 0 is the first energy weapon or the first
// projectile weapon.
uint8_t& WeaponChoiceDialog::typeField(shipdata::ShipRecord& ship, const Row& row) const {
  const auto slot = static_cast<size_t>(row.slot);
  return row.projectile ? ship.projectileWeaponType[slot] : ship.energyWeaponType[slot];
}

uint8_t& WeaponChoiceDialog::startField(shipdata::ShipRecord& ship, const Row& row) const {
  const auto slot = static_cast<size_t>(row.slot);
  return row.projectile ? ship.projectileWeaponStartRack[slot] : ship.energyWeaponStartRack[slot];
}

uint8_t& WeaponChoiceDialog::endField(shipdata::ShipRecord& ship, const Row& row) const {
  const auto slot = static_cast<size_t>(row.slot);
  return row.projectile ? ship.projectileWeaponEndRack[slot] : ship.energyWeaponEndRack[slot];
}

void WeaponChoiceDialog::open() {
  show();
  shipdata::ProgramState& state = services_.state;
  // Without an open file there is no ship to fill from: the rows stay as they are.
  if (state.currentShip < 0 || state.currentShip >= static_cast<int>(state.shipTable.size()))
    return;
  for (Row& row : rows_) {
    const uint8_t code = typeField(state.ship(state.currentShip), row);
    // A row with code 0 is skipped whole: its controls keep their state and its stored rack
    // numbers are not shown.
    if (code == 0) continue;
    row.type->setText(row.projectile ? shipdata::projectileRowName(code)
                                     : shipdata::weaponTypeName(code));
    // If this runs checkClicked, the checked state only enables the boxes, so the type text set
    // just above survives.
    row.check->setValue(1);
    for (forms::ComboBox* box : {row.type, row.end, row.start}) box->setEnabled(true);
    // The handlers above may have run code of their own: read the record afresh.
    row.end->setText(rackText(endField(state.ship(state.currentShip), row)));
    row.start->setText(rackText(startField(state.ship(state.currentShip), row)));
  }
  // Any other stored value leaves the option buttons as they were, initially on obLL4.
  switch (state.ship(state.currentShip).fireModes) {
    case 1:
      obLL1_->setValue(true);
      break;
    case 2:
      obLL2_->setValue(true);
      break;
    case 4:
      obLL4_->setValue(true);
      break;
    default:
      break;
  }
}

void WeaponChoiceDialog::checkClicked(Row& row) {
  if (row.check->value() != 0) {
    for (forms::ComboBox* box : {row.type, row.end, row.start}) box->setEnabled(true);
    return;
  }
  // The texts are emptied as well as disabled because okClicked reads the texts and never looks at
  // the check box.
  for (forms::ComboBox* box : {row.type, row.end, row.start}) {
    box->setText("");
    box->setEnabled(false);
  }
}

void WeaponChoiceDialog::okClicked() {
  shipdata::ProgramState& state = services_.state;
  // Looks the ship up by index on each call, so no reference is held across the steps below. It
  // must not be called before the index check that follows.
  auto ship = [&state]() -> shipdata::ShipRecord& { return state.ship(state.currentShip); };
  if (state.currentShip < 0 || state.currentShip >= static_cast<int>(state.shipTable.size())) {
    cancelClicked();
    return;
  }

  // Types are stored whatever the checks below find.
  for (const Row& row : rows_) {
    typeField(ship(), row) = row.projectile ? shipdata::projectileTypeCode(row.type->text())
                                            : shipdata::energyTypeCode(row.type->text());
  }

  // A rack number that does not fit its byte field is refused before anything else is judged,
  // so the order checks below only ever see storable numbers.
  const Row* outOfRange = nullptr;
  for (const Row& row : rows_) {
    if (rackTextOutOfRange(*row.start) || rackTextOutOfRange(*row.end)) {
      outOfRange = &row;
      break;
    }
  }
  if (outOfRange) {
    services_.prompter().messageBox(
        "Rack numbers for " + outOfRange->name + kCr + "must be from 0 to 255",
        "Invalid Rack Assignment", forms::kOkBox);
    return;
  }

  const Row* startAfterEnd = nullptr;
  for (const Row& row : rows_) {
    // Equal numbers pass, giving a range of one rack. Start 5 with end 3 is refused, and only the
    // first such row in display order is named.
    if (rackNumber(*row.start) > rackNumber(*row.end)) {
      startAfterEnd = &row;
      break;
    }
  }

  // This flag only selects the message at the end; unlike startAfterEnd it does not hold back the
  // storing below.
  bool spanError = false;
  if (!startAfterEnd) {
    for (const Row& row : rows_) {
      // Two neighbouring racks are the widest range: start 4 and end 5 test 4 < 4 and pass, while
      // start 4 and end 6 test 4 < 5 and set the flag.
      if (row.projectile && rackNumber(*row.start) < rackNumber(*row.end) - 1) spanError = true;
    }
    for (const Row& row : rows_) {
      if (!row.end->text().empty())
        endField(ship(), row) = shipdata::toUInt8Clamped(rackNumber(*row.end));
      if (!row.start->text().empty())
        startField(ship(), row) = shipdata::toUInt8Clamped(rackNumber(*row.start));
    }
    // Stays empty when no option button is selected; fireModes and reserved then both keep their
    // values.
    std::optional<uint8_t> mode;
    if (obLL1_->value()) mode = 1;
    if (obLL2_->value()) mode = 2;
    if (obLL4_->value()) mode = 4;
    if (mode) {
      ship().fireModes = *mode;
      ship().reserved = 0;
    }
  }

  if (startAfterEnd) {
    services_.prompter().messageBox("Starting position for " + startAfterEnd->name + kCr +
                                        "must be same or before Ending Position",
                                    "Invalid Rack Assignment", forms::kOkBox);
  } else if (spanError) {
    services_.prompter().messageBox(std::string("Each projectile weapon is limited to") + kCr +
                                        "2 consectutive racks in selected range",
                                    "Projectile Rack Limitation", forms::kOkBox);
  } else {
    // Used here just to close the window; what was stored above stays in the record.
    cancelClicked();
  }
}

void WeaponChoiceDialog::cancelClicked() {
  unload();
}

}  // namespace dialogs
