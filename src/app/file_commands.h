// File > Open, File > Save and the Save As of the file dialog: the flows between the file
// dialog's choice, the ship data file on disk, the program-wide state and the main window.
#pragma once

#include "dialogs/dialog_services.h"
#include "forms/host.h"
#include "shipdata/ship_tables.h"

namespace app {

class ShipWindow;

// The file dialog's OK in Open mode. Makes the chosen drive and directory current, finds the
// file (case-insensitively), reads it and, on success, replaces the tables and brings the main
// window up to date. A missing, unknown or too short file is reported in a message box and
// leaves the tables, the ship list and currentFileName as they were.
dialogs::MainWindowLink::OpenOutcome openShipFile(shipdata::ProgramState& state, ShipWindow& window,
                                                  forms::Prompter& prompter,
                                                  const dialogs::FileChoice& choice);

// File > Save: tidies and commits the boxes, asks for confirmation (in Open mode) and writes
// the tables into the file that was read. Failures are reported; nothing is then written.
void saveShipFile(shipdata::ProgramState& state, ShipWindow& window, forms::Prompter& prompter);

// The file dialog's OK in Save As mode: copies the open file to the chosen name (asking before
// replacing another file) and saves into the copy without confirmation. Returns true when the
// dialog is to close; false when the box was empty or the copy or the save failed.
bool saveShipFileAs(shipdata::ProgramState& state, ShipWindow& window, forms::Prompter& prompter,
                    const dialogs::FileChoice& choice);

}  // namespace app
