/*
 * Lets the user pick a standard ship and a user-defined slot, then copies the ship record and
 * racks from one to the other in the tables held in memory. The constructor builds the controls,
 * onLoad fills both lists, and open sets the direction before showing the window. The direction is
 * kept only in the arrow captions, which transfer reads back on OK. Nothing here writes the file,
 * so the closing message reminds the user to save.
 */
#include "dialogs/transfer_dialog.h"

#include <string>
#include <vector>

#include "forms/ok_cancel.h"

namespace dialogs {
namespace {

// These texts double as the direction flag: transfer compares a caption with kToUserDefined, so
// the two must stay different.
constexpr const char* kToUserDefined = " -->";
constexpr const char* kToStandard = " <--";

}  // namespace

TransferDialog::TransferDialog(const DialogServices& services)
    : forms::Form("Create", 6, 17, 14, 43, "Transfer Ship Data"), services_(services) {
  add<forms::Label>("Label2", {1, 1, 1, 16}, " Standard Ship:");
  add<forms::Label>("Label1", {1, 24, 1, 16}, " User Def Ship:");
  stdShips_ = &add<forms::ListBox>("lbStdShips", {2, 1, 7, 20});
  stdShips_->setTabIndex(0);
  userDefShip_ = &add<forms::ListBox>("lbUserDefShip", {2, 28, 7, 9});
  userDefShip_->setTabIndex(5);
  dirInd1_ = &add<forms::Label>("lbDirInd1", {3, 22, 1, 5}, kToUserDefined);
  dirInd_ = &add<forms::Label>("lbDirInd", {5, 22, 1, 5}, kToUserDefined);
  dirInd2_ = &add<forms::Label>("lbDirInd2", {7, 22, 1, 5}, kToUserDefined);
  const forms::OkCancel buttons = forms::addOkCancel(
      *this, {"cbCreateOK", {9, 11, 3, 10}}, {"cbCreateCancel", {9, 22, 3, 10}},
      [this] { transfer(); }, [this] { unload(); });
  buttons.ok.setTabIndex(3);
  buttons.cancel.setTabIndex(4);
}

std::vector<std::string> TransferDialog::standardEntries() const {
  std::vector<std::string> names = shipdata::standardShipNames();
  // The extra ship goes last, so the list positions of the other names, which transfer uses as
  // table indices, do not shift.
  if (services_.state.release && services_.state.release->hasBWing()) names.emplace_back("B-Wing");
  return names;
}

void TransferDialog::onLoad() {
  userDefShip_->clear();
  for (int k = 1; k <= shipdata::kUserDefinedSlots; ++k) userDefShip_->addItem(std::to_string(k));
  fillStandardShips();
}

void TransferDialog::fillStandardShips() {
  stdShips_->clear();
  for (const std::string& name : standardEntries()) stdShips_->addItem(name);
}

void TransferDialog::open(bool standardToUserDefined) {
  // Shown again after another file was opened: its ships, not the ones loaded with the form.
  const std::vector<std::string> entries = standardEntries();
  // Equal counts are required first, so the loop can index entries by list position; it stops at
  // the first name that differs.
  bool current = stdShips_->listCount() == static_cast<int>(entries.size());
  for (int i = 0; current && i < stdShips_->listCount(); ++i)
    current = stdShips_->list(i) == entries[static_cast<size_t>(i)];
  if (!current) {
    fillStandardShips();
    // The slot list is the same for every file, but its selection belonged to the earlier one and
    // is dropped with the refill.
    userDefShip_->setListIndex(-1);
  }
  setCaption(standardToUserDefined ? "Transfer Data to User-Defined Ship"
                                   : "Transfer Data to Standard Ship");
  const char* arrow = standardToUserDefined ? kToUserDefined : kToStandard;
  dirInd_->setCaption(arrow);
  dirInd1_->setCaption(arrow);
  dirInd2_->setCaption(arrow);
  show();
}

void TransferDialog::transfer() {
  forms::Prompter& prompter = services_.prompter();
  const int standard = stdShips_->listIndex();
  const int slot = userDefShip_->listIndex();
  if (standard < 0 || slot < 0) {
    prompter.messageBox("BOTH Ships must be specified", "Ship Specification", forms::kOkBox);
    return;
  }
  shipdata::ProgramState& state = services_.state;
  // List positions start at 0 and slots at 1, so the first entry asks for slot 1. Without a
  // release the -1 is caught by inTable below.
  const int userDefined = state.release ? state.release->userSlotIndex(slot + 1) : -1;
  const bool toUserDefined = dirInd_->caption() == kToUserDefined;
  const int source = toUserDefined ? standard : userDefined;
  const int dest = toUserDefined ? userDefined : standard;
  // Both tables are indexed below, so an index has to fit the ship count and each of the two
  // tables.
  const auto inTable = [&](int i) {
    return i >= 0 && i < state.shipCount() && static_cast<size_t>(i) < state.shipTable.size() &&
           static_cast<size_t>(i) < state.rackTable.size();
  };
  if (!inTable(source) || !inTable(dest)) {
    // Only possible without an open file (the menu item is disabled then).
    prompter.messageBox("No ship data file is open", "Ship Specification", forms::kOkBox);
    return;
  }

  // Whole records: every field, fill bytes and reserved included, and all twelve racks.
  state.ship(dest) = state.ship(source);
  state.rackTable.at(static_cast<size_t>(dest)) = state.rackTable.at(static_cast<size_t>(source));
  if (dest == state.currentShip) services_.main.showShip(dest);

  unload();  // destruction waits for the end of this event
  prompter.messageBox("Changes will not take effect\r until file has been saved",
                      "Ship Data Transfer", forms::kOkBox);
}

}  // namespace dialogs
