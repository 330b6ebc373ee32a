// The ship data transfer window (form `Create`): copies one ship's whole record and racks
// between a standard ship and a user-defined slot of the open file, in memory.
#pragma once

#include <string>
#include <vector>

#include "dialogs/dialog_services.h"
#include "forms/controls.h"
#include "forms/form.h"

namespace dialogs {

class TransferDialog : public forms::Form {
 public:
  explicit TransferDialog(const DialogServices& services);

  // The menu handler's steps: caption and arrows for the direction, then show. A standard-ship
  // list that is not the open file's is filled anew first, without selections.
  void open(bool standardToUserDefined);

 protected:
  void onLoad() override;

 private:
  void transfer();
  // The standard-ship entries of the open file's release, in list order.
  std::vector<std::string> standardEntries() const;
  void fillStandardShips();

  DialogServices services_;
  forms::ListBox* stdShips_ = nullptr;
  forms::ListBox* userDefShip_ = nullptr;
  forms::Label* dirInd_ = nullptr;
  forms::Label* dirInd1_ = nullptr;
  forms::Label* dirInd2_ = nullptr;
};

}  // namespace dialogs
