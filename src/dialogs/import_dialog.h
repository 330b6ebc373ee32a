// The ship data import window (form `Import`): copies the ship table of one ship data file
// into another on disk. The editor's open file and tables are left alone.
#pragma once

#include <optional>
#include <string>

#include "dialogs/dialog_services.h"
#include "forms/controls.h"
#include "forms/form.h"
#include "platform/io_result.h"
#include "shipdata/ship_import.h"

namespace dialogs {

class ImportDialog : public forms::Form {
 public:
  explicit ImportDialog(const DialogServices& services);

  void open();

 private:
  // One side of the import: the source or the destination.
  struct Side {
    forms::TextBox& nameBox;
    forms::DriveListBox& drive;
    forms::DirListBox& dir;
    forms::FileListBox& files;
    const char* notFound;  // the message when its file is not there
  };
  Side source() const;
  Side destination() const;

  void runImport();
  void cancel();
  // Each step of OK tells the user what stops it (false, nullopt) in a message box.
  bool bothNamesGiven();
  void upperCaseTypedName(const Side& side);
  // The side's file as a path.
  std::optional<std::string> locate(const Side& side, const std::string& shownName);
  bool enterSideOrTell(const Side& side, const std::string& shownName);
  bool overwriteConfirmed();
  void tellOutcome(const shipdata::ImportResult& result, const std::string& sourceName,
                   const std::string& destName);
  // Makes a side's drive and folder current; the folder and the reason when it cannot.
  platform::IoResult enterSide(const forms::DriveListBox& drive, const forms::DirListBox& dir);

  DialogServices services_;
  forms::TextBox* srcFileName_ = nullptr;
  forms::TextBox* destFileName_ = nullptr;
  forms::DriveListBox* srcDrive_ = nullptr;
  forms::DriveListBox* destDrive_ = nullptr;
  forms::DirListBox* srcDir_ = nullptr;
  forms::DirListBox* destDir_ = nullptr;
  forms::FileListBox* srcFiles_ = nullptr;
  forms::FileListBox* destFiles_ = nullptr;
};

}  // namespace dialogs
