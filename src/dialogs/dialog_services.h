// What every dialog is given: the program-wide state, the desktop it lives on, and the link
// back to the main window (implemented by the application, so dialogs never depend on app/).
#pragma once

#include <string>

#include "forms/desktop.h"
#include "shipdata/ship_tables.h"

namespace dialogs {

// The drive, directory and names a file dialog hands over on OK.
struct FileChoice {
  // The file the name box names, as a file name (UTF-8): the list's selected entry spelled as
  // stored when the box holds the name the list put there, otherwise the typed text, already
  // upper-cased. "" when the box is empty.
  std::string nameBoxText;
  std::string listFileName;  // the file list's selected name as stored ("" when none)
  std::string drive;
  std::string directory;
};

class MainWindowLink {
 public:
  virtual ~MainWindowLink() = default;
  // Fills the main window's boxes from ship `index` (ShowShip).
  virtual void showShip(int index) = 0;
  // The current text of the main window's long-name box.
  virtual std::string longNameText() const = 0;

  // Kept: the user chose to keep unsaved changes; nothing was read.
  enum class OpenOutcome { Opened, Invalid, NotFound, Kept };
  // The file dialog's OK in Open mode: reads the file and updates the main window.
  virtual OpenOutcome openShipFile(const FileChoice& choice) = 0;
  // The file dialog's OK in Save As mode: copies the open file and saves into the copy.
  // Returns true when the dialog is to close.
  virtual bool saveShipFileAs(const FileChoice& choice) = 0;
};

struct DialogServices {
  shipdata::ProgramState& state;
  forms::Desktop& desktop;
  MainWindowLink& main;
  forms::Prompter& prompter() const { return desktop.prompter(); }
};

}  // namespace dialogs
