// The pilot file editor (form `Pilots`): bytes 1-9 of a *.PLT file of the current directory.
#pragma once

#include <string>

#include "dialogs/dialog_services.h"
#include "forms/controls.h"
#include "forms/form.h"
#include "shipdata/pilot_file.h"

namespace dialogs {

class PilotDialog : public forms::Form {
 public:
  explicit PilotDialog(const DialogServices& services);

  void open();

 protected:
  void onLoad() override;
  // Enter or Space on a file in the roster loads it, ahead of the default button.
  bool previewKey(const forms::KeyEvent& event) override;

 private:
  // The selected file's path, or "" when none is selected.
  std::string selectedPath() const;
  void readSelected();
  void writeSelected();
  void close();

  DialogServices services_;
  forms::FileListBox* file1_ = nullptr;
  forms::TextBox* score_ = nullptr;
  forms::ComboBox* rank_ = nullptr;
  forms::ComboBox* rating_ = nullptr;
  forms::OptionButton* killedYes_ = nullptr;
  forms::OptionButton* killedNo_ = nullptr;
  forms::OptionButton* capturedYes_ = nullptr;
  forms::OptionButton* capturedNo_ = nullptr;
  // The file whose values the controls show; OK writes only into it.
  std::string loadedPath_;
  shipdata::PilotSnapshot loadedSeen_;  // that file as it was loaded
};

}  // namespace dialogs
