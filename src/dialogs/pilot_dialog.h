// The pilot file editor (form `Pilots`): bytes 1-9 of a *.PLT file of the current directory.
#pragma once

#include "dialogs/dialog_services.h"
#include "forms/form.h"

namespace dialogs {

class PilotDialog : public forms::Form {
 public:
  explicit PilotDialog(const DialogServices& services);

  void open();

 protected:
  void onLoad() override;

 private:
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
};

}  // namespace dialogs
