// The application: the program-wide state, the main window, every dialog's slot, and the
// binding of each menu item to what it starts.
#pragma once

#include <string>
#include <vector>

#include "app/main_window.h"
#include "app/print_report.h"
#include "dialogs/dialog_services.h"
#include "dialogs/file_dialog.h"
#include "dialogs/import_dialog.h"
#include "dialogs/pilot_dialog.h"
#include "dialogs/rack_editor_dialog.h"
#include "dialogs/transfer_dialog.h"
#include "dialogs/weapon_choice_dialog.h"
#include "forms/desktop.h"
#include "forms/form.h"
#include "shipdata/ship_tables.h"

namespace app {

struct EditorAppOptions {
  // Where the parallel port devices lp0-lp2 live; tests point it at a temporary directory.
  std::string printerDeviceDir = "/dev";
  ReportClock clock = platform::localDateTimeNow;
};

class EditorApp : public dialogs::MainWindowLink {
 public:
  explicit EditorApp(forms::Desktop& desktop, EditorAppOptions options = {});
  ~EditorApp() override;
  EditorApp(const EditorApp&) = delete;
  EditorApp& operator=(const EditorApp&) = delete;

  // Creates and loads the main window (first use) and shows it.
  void start();

  shipdata::ProgramState& state() { return state_; }
  PrintSetup& printSetup() { return printSetup_; }
  forms::Desktop& desktop() { return desktop_; }
  ShipWindow& mainWindow() { return mainWindow_.get(); }
  const dialogs::DialogServices& services() const { return services_; }

  forms::FormSlot<dialogs::FileDialog>& fileDialog() { return fileDialog_; }
  forms::FormSlot<dialogs::WeaponChoiceDialog>& weaponChoiceDialog() { return weaponChoice_; }
  forms::FormSlot<dialogs::RackEditorDialog>& rackEditorDialog() { return rackEditor_; }
  forms::FormSlot<dialogs::TransferDialog>& transferDialog() { return transfer_; }
  forms::FormSlot<dialogs::ImportDialog>& importDialog() { return import_; }
  forms::FormSlot<dialogs::PilotDialog>& pilotDialog() { return pilot_; }

  // The About box's text, lines separated by carriage returns.
  static std::string aboutText(long long freeMemory);
  // The lines F1 shows.
  static std::vector<std::string> keySummary();
  void showAbout();
  // Whether the tables or the main window's boxes hold changes the open file does not.
  bool hasUnsavedChanges() const;
  // Asks before ending, saying so when changes are not saved; Yes requests the desktop to quit.
  void confirmExit();
  // File > Print: asks brief or detailed, prints to the destination, reports a failure.
  void printReport();

  // MainWindowLink
  void showShip(int index) override;
  std::string longNameText() const override;
  OpenOutcome openShipFile(const dialogs::FileChoice& choice) override;
  bool saveShipFileAs(const dialogs::FileChoice& choice) override;

 private:
  void bindMenus();
  // The help line's right end: the open file's name and "Modified" while changes are unsaved.
  std::string unsavedIndicator() const;
  // After another file is opened: unloads the windows filled from the previous one.
  void closeFileWindows();

  forms::Desktop& desktop_;
  EditorAppOptions options_;
  shipdata::ProgramState state_;
  PrintSetup printSetup_;
  dialogs::DialogServices services_;
  forms::FormSlot<ShipWindow> mainWindow_;
  forms::FormSlot<dialogs::FileDialog> fileDialog_;
  forms::FormSlot<dialogs::WeaponChoiceDialog> weaponChoice_;
  forms::FormSlot<dialogs::RackEditorDialog> rackEditor_;
  forms::FormSlot<dialogs::TransferDialog> transfer_;
  forms::FormSlot<dialogs::ImportDialog> import_;
  forms::FormSlot<dialogs::PilotDialog> pilot_;
};

}  // namespace app
