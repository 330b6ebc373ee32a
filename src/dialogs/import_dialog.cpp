/*
 * Lets the user pick a source and a destination file, asks before overwriting, and then copies the
 * ship data of the first into the second. On either side a change of drive sets the folder list, a
 * change of folder sets the file list, and a double-click puts a file name into the box. OK runs
 * its checks in a fixed order and stops at the first that fails or is declined; importShips is
 * called only after they have passed. Both sides share one current drive and folder, so a step
 * that depends on a side's folder enters it again first.
 */
#include "dialogs/import_dialog.h"

#include <optional>
#include <string>

#include "dialogs/recovery_notice.h"
#include "forms/ok_cancel.h"
#include "platform/file_system.h"
#include "shipdata/ship_import.h"

namespace dialogs {

ImportDialog::ImportDialog(const DialogServices& services)
    : forms::Form("Import", 2, 12, 22, 58, "Import Ship Data"), services_(services) {
  add<forms::Label>("Label1", {1, 2, 1, 14}, " Source File:");
  add<forms::Label>("Label2", {1, 24, 1, 12}, " Dest File:");
  srcFileName_ = &add<forms::TextBox>("tbSrcFileName", {2, 2, 3, 19});
  // Tab indexes run down the source column (0 to 3), then the destination column (4 to 7), then OK
  // and Cancel. They differ from the order of creation, so a control added here needs the others
  // renumbered to fit.
  srcFileName_->setTabIndex(0);
  destFileName_ = &add<forms::TextBox>("tbDestFileName", {2, 24, 3, 19});
  destFileName_->setTabIndex(4);
  const forms::OkCancel buttons = forms::addOkCancel(
      *this, {"cbImportOK", {2, 45, 3, 10}}, {"cbImportCancel", {5, 45, 3, 10}},
      [this] { runImport(); }, [this] { cancel(); });
  buttons.ok.setTabIndex(8);
  buttons.cancel.setTabIndex(9);
  add<forms::Label>("Label3", {5, 2, 1, 12}, " Src Drive:");
  srcDrive_ = &add<forms::DriveListBox>("SrcDrive", {5, 15, 1, 6});
  srcDrive_->setTabIndex(1);
  add<forms::Label>("Label4", {5, 24, 1, 13}, " Dest Drive:");
  destDrive_ = &add<forms::DriveListBox>("DestDrive", {5, 37, 1, 6});
  destDrive_->setTabIndex(5);
  srcDir_ = &add<forms::DirListBox>("SrcDir", {6, 2, 6, 19});
  srcDir_->setTabIndex(2);
  destDir_ = &add<forms::DirListBox>("DestDir", {6, 24, 6, 19});
  destDir_->setTabIndex(6);
  srcFiles_ = &add<forms::FileListBox>("lbSrcFiles", {12, 2, 8, 19}, "*.*");
  srcFiles_->setTabIndex(3);
  destFiles_ = &add<forms::FileListBox>("lbDestFiles", {12, 24, 8, 19}, "*.*");
  destFiles_->setTabIndex(7);

  // Drive, folder and file lists are chained: setting the folder list's path is what brings its
  // own change handler, and so the file list, up to date.
  srcDrive_->onChange = [this] { srcDir_->setPath(srcDrive_->drive()); };
  srcDir_->onChange = [this] { srcFiles_->setPath(srcDir_->path()); };
  destDrive_->onChange = [this] { destDir_->setPath(destDrive_->drive()); };
  destDir_->onChange = [this] { destFiles_->setPath(destDir_->path()); };
  // The box receives the list's displayed name unchanged; upperCaseTypedName later compares the
  // two to tell a picked name from a typed one.
  srcFiles_->onDblClick = [this] { srcFileName_->setText(srcFiles_->fileName()); };
  destFiles_->onDblClick = [this] { destFileName_->setText(destFiles_->fileName()); };
}

void ImportDialog::open() {
  show();
}

// The drive is entered before the folder, and a failure there is returned as it came. A folder
// failure gets the path put in front of its reason but keeps its code, because locate still has to
// tell a missing folder from one that cannot be entered.
platform::IoResult ImportDialog::enterSide(const forms::DriveListBox& drive,
                                           const forms::DirListBox& dir) {
  if (platform::IoResult r = platform::setCurrentDrive(drive.drive()); !r) return r;
  if (platform::IoResult r = platform::setCurrentDirectory(dir.path()); !r)
    return {dir.path() + ": " + r.error, r.code};
  return {};
}

// Also runs when the user declines to overwrite. An empty list has no entry 0 to go back to, hence
// the count checks.
void ImportDialog::cancel() {
  srcFileName_->setText("");
  destFileName_->setText("");
  if (srcFiles_->listCount() > 0) srcFiles_->setListIndex(0);
  if (destFiles_->listCount() > 0) destFiles_->setListIndex(0);
  unload();
}

// A Side holds references to the window's controls, so setting text through a const Side still
// changes the box on screen.
ImportDialog::Side ImportDialog::source() const {
  return {*srcFileName_, *srcDrive_, *srcDir_, *srcFiles_, "Source OVL File Not Found"};
}

ImportDialog::Side ImportDialog::destination() const {
  return {*destFileName_, *destDrive_, *destDir_, *destFiles_, "Destination OVL File Not Found"};
}

void ImportDialog::runImport() {
  if (!bothNamesGiven()) return;
  const Side src = source(), dest = destination();
  // Done before the names are copied below, so that the search and the messages use the final
  // spelling.
  upperCaseTypedName(src);
  upperCaseTypedName(dest);
  // The names as the boxes show them, for messages.
  const std::string sourceName = src.nameBox.text();
  const std::string destName = dest.nameBox.text();
  const std::optional<std::string> sourcePath = locate(src, sourceName);
  if (!sourcePath) return;
  // The destination must exist already: a name that is not found ends the import here and no new
  // file is made.
  const std::optional<std::string> destPath = locate(dest, destName);
  if (!destPath) return;
  // Locating the destination has made its folder current, so the source's is entered again; this
  // also catches a source folder that has become unavailable since it was searched.
  if (!enterSideOrTell(src, sourceName)) return;
  // Any answer but Yes closes the window with nothing written.
  if (!overwriteConfirmed()) {
    cancel();
    return;
  }
  // The import ends in the destination's folder, or in the source's when the source is what
  // failed; the folder is entered before anything is written.
  if (!enterSideOrTell(dest, destName)) return;
  const shipdata::ImportResult result = shipdata::importShips(*sourcePath, *destPath);
  tellRecovery(services_.prompter(), result.sourceRecovery, sourceName, "Import Ship Data");
  tellRecovery(services_.prompter(), result.destRecovery, destName, "Import Ship Data");
  tellOutcome(result, sourceName, destName);
}

bool ImportDialog::bothNamesGiven() {
  if (!srcFileName_->text().empty() && !destFileName_->text().empty()) return true;
  services_.prompter().messageBox("BOTH filenames must be specified", "Filename Error",
                                  forms::kOkBox);
  return false;
}

// With nothing selected in the list, "ship.ovl" becomes "SHIP.OVL"; if the list's selected entry
// is shown as "ship.ovl" and the box holds the same text, it is left alone.
void ImportDialog::upperCaseTypedName(const Side& side) {
  // A name the list put into a box stands for that very file; typed names are upper-cased.
  if (side.files.fileNameOnDisk().empty() || side.nameBox.text() != side.files.fileName())
    side.nameBox.setText(platform::toUpper(side.nameBox.text()));
}

// Returns the path only when the folder was entered and the file found in it. On nullopt the user
// has been told already, so the caller just returns.
std::optional<std::string> ImportDialog::locate(const Side& side, const std::string& shownName) {
  // A folder that cannot be entered or read is reported with its reason and the name kept; a
  // folder that is not there holds no file either.
  const std::string file = side.files.nameOnDiskFor(shownName);
  std::string unreadable, path;
  // A folder that is not there takes neither branch: both strings stay empty and the file is
  // reported as not found below.
  if (platform::IoResult entered = enterSide(side.drive, side.dir); !entered && !entered.notThere())
    unreadable = entered.error;
  else if (entered)
    path = platform::findFile(side.dir.path(), file, &unreadable);
  forms::Prompter& prompter = services_.prompter();
  if (!unreadable.empty()) {
    prompter.messageBox(shownName + "\r" + unreadable, "Import Error", forms::kOkBox);
    return std::nullopt;
  }
  if (path.empty()) {
    prompter.messageBox(side.notFound, "Import Error", forms::kOkBox);
    // Only a name that was not found is cleared and given the focus; after an unreadable folder
    // the name stays, so OK can be tried again.
    side.nameBox.setText("");
    side.nameBox.setFocus();
    return std::nullopt;
  }
  return path;
}

bool ImportDialog::enterSideOrTell(const Side& side, const std::string& shownName) {
  const platform::IoResult entered = enterSide(side.drive, side.dir);
  if (!entered)
    services_.prompter().messageBox(shownName + "\r" + entered.error, "Import Error",
                                    forms::kOkBox);
  return static_cast<bool>(entered);
}

bool ImportDialog::overwriteConfirmed() {
  // No is the default button, so a hasty Enter does not overwrite the destination.
  return services_.prompter().messageBox(
             "Importing ship data will overwrite\rexisting data in destination file\r\r"
             "Are you sure you want to proceed?",
             "Import Confirmation", forms::kYesNoDefaultNo) == forms::Answer::Yes;
}

void ImportDialog::tellOutcome(const shipdata::ImportResult& result, const std::string& sourceName,
                               const std::string& destName) {
  using Status = shipdata::ImportResult::Status;
  forms::Prompter& prompter = services_.prompter();
  // runImport entered the destination's folder last, so a failure of the source has to switch
  // back.
  if (result.status == Status::SourceInvalid || result.status == Status::SourceTooShort)
    (void)enterSide(*srcDrive_, *srcDir_);  // best effort: the import has failed already
  switch (result.status) {
    case Status::Complete:
      // The names shown below are strings held by runImport, so they do not depend on the boxes of
      // the window being unloaded.
      unload();  // destruction waits for the end of this event
      prompter.messageBox("Import of " + sourceName + "\rto " + destName + " complete",
                          "Import Ship Data", forms::kOkBox);
      services_.desktop.showStatus("Imported " + sourceName + " into " + destName);
      return;
    case Status::SourceInvalid:
      prompter.messageBox(sourceName + " is invalid .OVL File", "Version Info...", forms::kOkBox);
      srcFileName_->setText("");
      return;
    case Status::DestInvalid:
      prompter.messageBox(destName + " is invalid .OVL File", "Version Info...", forms::kOkBox);
      destFileName_->setText("");
      return;
    // These failures keep the window open with both names in place; sourceFailed decides which
    // file the message names.
    case Status::SourceTooShort:
    case Status::DestTooShort:
    case Status::IoError:
      prompter.messageBox((result.sourceFailed ? sourceName : destName) + "\r" + result.error,
                          "Import Error", forms::kOkBox);
      return;
  }
}

}  // namespace dialogs
