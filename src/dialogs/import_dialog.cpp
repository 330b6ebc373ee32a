#include "dialogs/import_dialog.h"

#include <optional>
#include <string>

#include "dialogs/recovery_notice.h"
#include "platform/file_system.h"
#include "shipdata/ship_import.h"

namespace dialogs {

ImportDialog::ImportDialog(const DialogServices& services)
    : forms::Form("Import", 2, 12, 22, 58, "Import Ship Data"), services_(services) {
  addLabel("Label1", {1, 2, 1, 14}, " Source File:");
  addLabel("Label2", {1, 24, 1, 12}, " Dest File:");
  srcFileName_ = &addTextBox("tbSrcFileName", {2, 2, 3, 19});
  srcFileName_->setTabIndex(0);
  destFileName_ = &addTextBox("tbDestFileName", {2, 24, 3, 19});
  destFileName_->setTabIndex(4);
  auto& ok = addCommandButton("cbImportOK", {2, 45, 3, 10}, "&OK");
  ok.setTabIndex(8);
  ok.setDefault(true);
  auto& cancelButton = addCommandButton("cbImportCancel", {5, 45, 3, 10}, "&Cancel");
  cancelButton.setTabIndex(9);
  cancelButton.setCancel(true);
  addLabel("Label3", {5, 2, 1, 12}, " Src Drive:");
  srcDrive_ = &addDriveListBox("SrcDrive", {5, 15, 1, 6});
  srcDrive_->setTabIndex(1);
  addLabel("Label4", {5, 24, 1, 13}, " Dest Drive:");
  destDrive_ = &addDriveListBox("DestDrive", {5, 37, 1, 6});
  destDrive_->setTabIndex(5);
  srcDir_ = &addDirListBox("SrcDir", {6, 2, 6, 19});
  srcDir_->setTabIndex(2);
  destDir_ = &addDirListBox("DestDir", {6, 24, 6, 19});
  destDir_->setTabIndex(6);
  srcFiles_ = &addFileListBox("lbSrcFiles", {12, 2, 8, 19}, "*.*");
  srcFiles_->setTabIndex(3);
  destFiles_ = &addFileListBox("lbDestFiles", {12, 24, 8, 19}, "*.*");
  destFiles_->setTabIndex(7);

  srcDrive_->onChange = [this] { srcDir_->setPath(srcDrive_->drive()); };
  srcDir_->onChange = [this] { srcFiles_->setPath(srcDir_->path()); };
  destDrive_->onChange = [this] { destDir_->setPath(destDrive_->drive()); };
  destDir_->onChange = [this] { destFiles_->setPath(destDir_->path()); };
  srcFiles_->onDblClick = [this] { srcFileName_->setText(srcFiles_->fileName()); };
  destFiles_->onDblClick = [this] { destFileName_->setText(destFiles_->fileName()); };
  ok.onClick = [this] { runImport(); };
  cancelButton.onClick = [this] { cancel(); };
}

void ImportDialog::open() {
  show();
}

platform::IoResult ImportDialog::enterSide(const forms::DriveListBox& drive,
                                           const forms::DirListBox& dir) {
  if (platform::IoResult r = platform::setCurrentDrive(drive.drive()); !r) return r;
  if (platform::IoResult r = platform::setCurrentDirectory(dir.path()); !r)
    return {dir.path() + ": " + r.error, r.code};
  return {};
}

void ImportDialog::cancel() {
  srcFileName_->setText("");
  destFileName_->setText("");
  if (srcFiles_->listCount() > 0) srcFiles_->setListIndex(0);
  if (destFiles_->listCount() > 0) destFiles_->setListIndex(0);
  unload();
}

void ImportDialog::runImport() {
  forms::Prompter& prompter = services_.prompter();
  if (srcFileName_->text().empty() || destFileName_->text().empty()) {
    prompter.messageBox("BOTH filenames must be specified", "Filename Error", forms::kMbOk);
    return;
  }
  // A name the list put into a box stands for that very file; typed names are upper-cased.
  for (auto [box, files] :
       {std::pair{srcFileName_, srcFiles_}, std::pair{destFileName_, destFiles_}})
    if (files->fileNameOnDisk().empty() || box->text() != files->fileName())
      box->setText(platform::toUpper(box->text()));
  // The names as the boxes show them (for messages) and as files on disk.
  const std::string sourceName = srcFileName_->text();
  const std::string destName = destFileName_->text();
  const std::string sourceFile = srcFiles_->nameOnDiskFor(sourceName);
  const std::string destFile = destFiles_->nameOnDiskFor(destName);

  // A side's file: its path, or nothing once a message has said why. A folder that cannot be
  // entered or read is reported with its reason and the name kept; a folder that is not there
  // holds no file either.
  const auto locate = [&](const forms::DriveListBox& drive, const forms::DirListBox& dir,
                          const std::string& file, const std::string& shownName,
                          forms::TextBox& nameBox, const char* notFound) {
    std::optional<std::string> found;
    std::string unreadable, path;
    if (platform::IoResult entered = enterSide(drive, dir); !entered && !entered.notThere())
      unreadable = entered.error;
    else if (entered)
      path = platform::findFile(dir.path(), file, &unreadable);
    if (!unreadable.empty()) {
      prompter.messageBox(shownName + "\r" + unreadable, "Import Error", forms::kMbOk);
    } else if (path.empty()) {
      prompter.messageBox(notFound, "Import Error", forms::kMbOk);
      nameBox.setText("");
      nameBox.setFocus();
    } else {
      found = path;
    }
    return found;
  };
  const std::optional<std::string> sourcePath = locate(*srcDrive_, *srcDir_, sourceFile, sourceName,
                                                       *srcFileName_, "Source OVL File Not Found");
  if (!sourcePath) return;
  const std::optional<std::string> destPath = locate(
      *destDrive_, *destDir_, destFile, destName, *destFileName_, "Destination OVL File Not Found");
  if (!destPath) return;
  if (platform::IoResult entered = enterSide(*srcDrive_, *srcDir_); !entered) {
    prompter.messageBox(sourceName + "\r" + entered.error, "Import Error", forms::kMbOk);
    return;
  }

  const int answer = prompter.messageBox(
      "Importing ship data will overwrite\rexisting data in destination file\r\r"
      "Are you sure you want to proceed?",
      "Import Confirmation", forms::kMbYesNo + forms::kMbDefaultButton2);
  if (answer != forms::kIdYes) {
    cancel();
    return;
  }

  using Status = shipdata::ImportResult::Status;
  // The import ends in the destination's folder, or in the source's when the source is what
  // failed; the folder is entered before anything is written.
  if (platform::IoResult entered = enterSide(*destDrive_, *destDir_); !entered) {
    prompter.messageBox(destName + "\r" + entered.error, "Import Error", forms::kMbOk);
    return;
  }
  const shipdata::ImportResult result = shipdata::importShips(*sourcePath, *destPath);
  tellRecovery(prompter, result.sourceRecovery, sourceName, "Import Ship Data");
  tellRecovery(prompter, result.destRecovery, destName, "Import Ship Data");
  if (result.status == Status::SourceInvalid || result.status == Status::SourceTooShort)
    (void)enterSide(*srcDrive_, *srcDir_);  // best effort: the import has failed already
  switch (result.status) {
    case Status::Complete:
      unload();  // destruction waits for the end of this event
      prompter.messageBox("Import of " + sourceName + "\rto " + destName + " complete",
                          "Import Ship Data", forms::kMbOk);
      services_.desktop.showStatus("Imported " + sourceName + " into " + destName);
      return;
    case Status::SourceInvalid:
      prompter.messageBox(sourceName + " is invalid .OVL File", "Version Info...", forms::kMbOk);
      srcFileName_->setText("");
      return;
    case Status::DestInvalid:
      prompter.messageBox(destName + " is invalid .OVL File", "Version Info...", forms::kMbOk);
      destFileName_->setText("");
      return;
    case Status::SourceTooShort:
    case Status::DestTooShort:
    case Status::IoError:
      prompter.messageBox((result.sourceFailed ? sourceName : destName) + "\r" + result.error,
                          "Import Error", forms::kMbOk);
      return;
  }
}

}  // namespace dialogs
