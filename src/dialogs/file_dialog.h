// The file dialog (form `Fopen`) of File > Open and File > Save As. Which of the two its OK
// does is decided by its mode when OK is pressed. Each of the two menu items sets the mode, so
// OK does what the dialog was last shown for.
#pragma once

#include "dialogs/dialog_services.h"
#include "forms/controls.h"
#include "forms/form.h"

namespace dialogs {

class FileDialog : public forms::Form {
 public:
  explicit FileDialog(const DialogServices& services);

  enum class Mode { Open, SaveAs };

  // File > Open: re-read the folder, show, caption "Open File...", mode Open.
  void showForOpen();
  // File > Save As: the same with "Save As...", then mode SaveAs.
  void showForSaveAs();
  Mode mode() const { return mode_; }

  forms::Label& Label1;
  forms::TextBox& tbFilename;
  forms::Label& Label4;
  forms::DriveListBox& Drive1;
  forms::Label& Label2;
  forms::FileListBox& File1;
  forms::Label& Label3;
  forms::DirListBox& Dir1;
  forms::CommandButton& cbFOOK;
  forms::CommandButton& cbFOCancel;

 protected:
  void onLoad() override;

 private:
  void ok();
  void cancel();
  void close();
  // Upper-cases the name box unless it holds the list's selected name.
  void takeNameBox();
  FileChoice choice() const;

  DialogServices services_;
  Mode mode_ = Mode::Open;
};

}  // namespace dialogs
