// What a dialog needs around it in a test: a desktop answering through a scripted prompter, the
// program state, a fake main window and the services made of them.
//
//   class PilotDialogTest : public ::testing::Test, protected testsupport::DialogHarness {
//     forms::FormSlot<dialogs::PilotDialog> slot = slotFor<dialogs::PilotDialog>();
//   };
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "dialogs/dialog_services.h"
#include "forms/desktop.h"
#include "forms/form.h"
#include "shipdata/ship_tables.h"
#include "support/scripted_prompter.h"

namespace testsupport {

// Records what the dialogs ask of the main window and answers as told.
class FakeMainWindowLink : public dialogs::MainWindowLink {
 public:
  void showShip(int index) override { shownShips.push_back(index); }
  std::string longNameText() const override { return longName; }
  OpenOutcome openShipFile(const dialogs::FileChoice& choice) override {
    opened.push_back(choice);
    return openOutcome;
  }
  bool saveShipFileAs(const dialogs::FileChoice& choice) override {
    savedAs.push_back(choice);
    return saveAsResult;
  }

  std::string longName;
  OpenOutcome openOutcome = OpenOutcome::Opened;
  bool saveAsResult = true;
  std::vector<int> shownShips;
  std::vector<dialogs::FileChoice> opened, savedAs;
};

class DialogHarness {
 public:
  DialogHarness() { desktop.setPrompter(&prompter); }
  DialogHarness(const DialogHarness&) = delete;
  DialogHarness& operator=(const DialogHarness&) = delete;

  // A slot that builds the dialog on these services when first used.
  template <class Dialog>
  forms::FormSlot<Dialog> slotFor() {
    return forms::FormSlot<Dialog>(desktop, [this] { return std::make_unique<Dialog>(services); });
  }

  forms::Desktop desktop;
  ScriptedPrompter prompter;
  shipdata::ProgramState state;
  FakeMainWindowLink link;
  dialogs::DialogServices services{state, desktop, link};
};

}  // namespace testsupport
