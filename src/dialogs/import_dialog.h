// The ship data import window (form `Import`): copies the ship table of one ship data file
// into another on disk. The editor's open file and tables are left alone.
#pragma once

#include "dialogs/dialog_services.h"
#include "forms/form.h"
#include "platform/io_result.h"

namespace dialogs {

class ImportDialog : public forms::Form {
 public:
  explicit ImportDialog(const DialogServices& services);

  void open();

 private:
  void runImport();
  void cancel();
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
