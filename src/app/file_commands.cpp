#include "app/file_commands.h"

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "dialogs/recovery_notice.h"
#include "forms/cp437.h"
#include "platform/file_system.h"
#include "platform/held_folder.h"
#include "shipdata/ship_data_file.h"
#include "shipdata/ship_file.h"

namespace app {
namespace {

using dialogs::FileChoice;
using Outcome = dialogs::MainWindowLink::OpenOutcome;

constexpr char kCr = '\r';
constexpr forms::BoxStyle kOk = forms::kOkBox;
constexpr forms::BoxStyle kYesNoSecondDefault = forms::kYesNoDefaultNo;

// A file name (UTF-8) as a message box shows it: message texts are code page 437.
std::string shown(const std::string& fileName) {
  return forms::cp437::bytesFromUtf8(fileName);
}

// Makes the chosen drive, then directory, current; the reason on failure.
platform::IoResult enterChoice(const FileChoice& choice) {
  if (!choice.drive.empty())
    if (platform::IoResult r = platform::setCurrentDrive(choice.drive); !r) return r;
  if (!choice.directory.empty())
    if (platform::IoResult r = platform::setCurrentDirectory(choice.directory); !r) return r;
  return {};
}

// The current folder, or "" with `why` set when the system cannot tell it: a name is then
// looked up nowhere, never in another folder.
std::string currentFolder(std::string& why) {
  platform::IoResult here;
  std::string folder = platform::currentDirectory(&here);
  if (folder.empty()) why = here.error;
  return folder;
}

// A target name must be a plain name: no directory part, no wildcard.
bool plainName(const std::string& name) {
  return name.find_first_of("/\\:*?") == std::string::npos;
}

// The file must still be the open file's release and long enough before anything copies it.
platform::IoResult checkShipFile(const std::string& path, const shipdata::ReleaseInfo& release) {
  shipdata::OpenedShipFile opened =
      shipdata::openShipDataFile(path, shipdata::ShipFileAccess::Read, &release);
  if (!opened.ok()) return {opened.error};
  return opened.file->close();
}

// The open file's path, made absolute; where that is too long to be opened, the file was found
// in the current folder by its name alone, and that folder is held for the saves.
void setFilePath(shipdata::ProgramState& state, const std::string& path) {
  state.currentFilePath = platform::absolutePath(path);
  state.fileFolder.reset();
  if (state.currentFilePath.size() >= PATH_MAX)
    state.fileFolder =
        std::make_shared<const platform::HeldFolder>(platform::HeldFolder::current());
}

// Writes into the open file: by its path, or by its name inside its held folder, entered for
// the write and left again; `back` then says why the folder current before could not be made
// current again, should that fail.
shipdata::WriteResult writeOpenFile(const shipdata::ProgramState& state,
                                    const shipdata::ShipFileData& data,
                                    const shipdata::WriteScope& scope, platform::IoResult& back) {
  if (!state.fileFolder) return shipdata::writeShipFile(state.currentFilePath, data, scope);
  platform::FolderVisit visit(*state.fileFolder);
  shipdata::WriteResult w;
  if (!visit.entered()) {
    w.io = visit.entered();
    return w;
  }
  const std::string name = platform::fileNameOf(state.currentFilePath);
  w = shipdata::writeShipFile(name, data, scope);
  if (platform::IoResult left = visit.leave(); !left) back = left;
  return w;
}

enum class DiskCheck { AsOpened, None };

// A journal that a writer found cut short before its save began, and removed: said once.
void tellCleared(forms::Prompter& prompter, const shipdata::WriteResult& w,
                 const std::string& name) {
  if (w.recovery.outcome == shipdata::Recovery::Outcome::Cleared)
    dialogs::tellRecovery(prompter, w.recovery, shown(name), "Save Changes...");
}

// The tables as a save wrote them become the file as it is on disk; the status labels show
// the settings as written, in green.
void takeSaved(shipdata::ProgramState& state, ShipWindow& window, shipdata::ShipFileData data,
               const shipdata::WriteResult& w) {
  data.siteBytes = shipdata::siteBytesFor(*data.release, data.settings);
  data.identity = w.identity;
  state.onDisk = std::move(data);
  window.showSavedSettings();
  if (forms::Desktop* desktop = window.desktop())
    desktop->showStatus("Saved " + state.currentFileName);
}

// Writes the tables and settings into the open file; on success the status labels show the
// settings as written, in green. Reports a failure and leaves the labels alone. With AsOpened,
// a file that another program changed or replaced since it was read or saved is written over
// only when the user says so.
bool writeTables(shipdata::ProgramState& state, ShipWindow& window, forms::Prompter& prompter,
                 DiskCheck check) {
  shipdata::ShipFileData data = state.tables();
  shipdata::WriteScope scope;
  if (check == DiskCheck::AsOpened) scope.expectOnDisk = &state.onDisk;
  platform::IoResult back;
  shipdata::WriteResult w = writeOpenFile(state, data, scope, back);
  if (w.changedOnDisk && back) {
    const forms::Answer answer = prompter.messageBox(
        shown(state.currentFileName) + " has changed on disk since it was opened." + kCr +
            "Save over it anyway?",
        "Save Changes...", kYesNoSecondDefault);
    if (answer != forms::Answer::Yes) return false;
    w = writeOpenFile(state, data, {}, back);
  }
  // Left in the file's folder, the editor would look for every later name there: said so.
  const std::string notBack =
      back ? ""
           : std::string(1, kCr) +
                 "The folder that was current cannot be entered again: " + back.error;
  if (!w.ok()) {
    const std::string why = w.changedOnDisk ? "It has changed on disk since it was opened; "
                                              "nothing was saved."
                                            : w.io.error;
    prompter.messageBox(shown(state.currentFileName) + kCr + why + notBack, "Save Error", kOk);
    return false;
  }
  if (!back)
    prompter.messageBox(shown(state.currentFileName) + " was saved." + notBack, "Save Changes...",
                        kOk);
  tellCleared(prompter, w, state.currentFileName);
  takeSaved(state, window, std::move(data), w);
  return true;
}

}  // namespace

Outcome openShipFile(shipdata::ProgramState& state, ShipWindow& window, forms::Prompter& prompter,
                     const FileChoice& choice) {
  // The dialog has upper-cased a typed name and kept a chosen one as stored.
  const std::string name = choice.nameBoxText.empty() ? choice.listFileName : choice.nameBoxText;
  std::string path;
  std::string unreadable;
  // A folder that is not there holds no file either.
  if (platform::IoResult entered = enterChoice(choice); !entered && !entered.notThere()) {
    unreadable = shown(choice.directory) + ": " + entered.error;
  } else if (entered) {
    const std::string folder = currentFolder(unreadable);
    if (!folder.empty()) path = platform::findFile(folder, name, &unreadable);
  }
  if (!unreadable.empty()) {
    prompter.messageBox(shown(name) + kCr + unreadable, "Version Info...", kOk);
    return Outcome::NotFound;
  }
  if (path.empty()) {
    prompter.messageBox("OVL File Not Found", "Version Info...", kOk);
    return Outcome::NotFound;
  }

  shipdata::ReadResult read = shipdata::readShipFile(path);
  switch (read.status) {
    case shipdata::ReadResult::Status::Ok:
      break;
    case shipdata::ReadResult::Status::Invalid:
      prompter.messageBox("Invalid .OVL File", "Version Info...", kOk);
      return Outcome::Invalid;
    case shipdata::ReadResult::Status::TooShort:
      prompter.messageBox(std::string("Invalid .OVL File") + kCr + "(file too short)",
                          "Version Info...", kOk);
      return Outcome::Invalid;
    case shipdata::ReadResult::Status::IoError:
      prompter.messageBox(shown(name) + kCr + read.error, "Version Info...", kOk);
      return Outcome::Invalid;
  }

  const shipdata::Recovery recovery = read.recovery;
  state.adopt(std::move(read.data), name, path);
  setFilePath(state, path);
  window.showOpenedFile();
  dialogs::tellRecovery(prompter, recovery, shown(name), "Version Info...");
  return Outcome::Opened;
}

void saveShipFile(shipdata::ProgramState& state, ShipWindow& window, forms::Prompter& prompter) {
  if (!state.fileOpen()) return;
  window.tidyAndStoreForSave();
  // File > Save always asks: a Save As still pending in the file dialog does not make this
  // save unconfirmed, and stays pending.
  const forms::Answer answer =
      prompter.messageBox(std::string("About to save changes!") + kCr + "     Are you sure?    ",
                          "Save Changes...", kYesNoSecondDefault);
  if (answer == forms::Answer::Yes) writeTables(state, window, prompter, DiskCheck::AsOpened);
  window.showOpenFileName();
}

bool saveShipFileAs(shipdata::ProgramState& state, ShipWindow& window, forms::Prompter& prompter,
                    const FileChoice& choice) {
  if (!state.fileOpen()) return false;
  const std::string name = choice.nameBoxText;
  if (name.empty() || name == " ") return false;
  if (!plainName(name)) {
    prompter.messageBox(shown(name) + kCr + "is not a valid file name.", "Save As...", kOk);
    return false;
  }

  const std::string source = state.currentFilePath;
  if (platform::IoResult r = enterChoice(choice); !r) {
    prompter.messageBox(
        shown(name) + kCr + shown(choice.directory) + ": " + r.error + kCr + "Nothing was saved.",
        "Save As...", kOk);
    return false;
  }
  // An existing file is matched case-insensitively, so its bytes are replaced in place of
  // a second file differing only in case.
  // When the folder cannot be read, a file of that name may be there unseen: nothing is copied.
  std::string unreadable;
  const std::string targetDir = currentFolder(unreadable);
  std::string target = targetDir.empty() ? "" : platform::findFile(targetDir, name, &unreadable);
  const bool exists = !target.empty();
  if (!exists) target = platform::joinPath(targetDir, name);
  const bool same = exists && platform::isSameFile(source, target, &unreadable);
  if (!unreadable.empty()) {
    prompter.messageBox(shown(name) + kCr + unreadable + kCr + "Nothing was saved.", "Save As...",
                        kOk);
    return false;
  }

  window.tidyAndStoreForSave();
  if (same) {
    // The open file under another spelling of its name: saved in place.
    const std::string oldName = state.currentFileName;
    const std::string oldPath = state.currentFilePath;
    const std::shared_ptr<const platform::HeldFolder> oldFolder = state.fileFolder;
    state.currentFileName = name;
    setFilePath(state, target);
    if (!writeTables(state, window, prompter, DiskCheck::None)) {
      state.currentFileName = oldName;
      state.currentFilePath = oldPath;
      state.fileFolder = oldFolder;
      return false;
    }
    window.showOpenFileName();
    return true;
  }
  if (platform::IoResult r = checkShipFile(source, *state.release); !r) {
    prompter.messageBox(shown(state.currentFileName) + kCr + r.error + kCr + "Nothing was saved.",
                        "Save Error", kOk);
    return false;
  }
  if (exists && prompter.messageBox(shown(name) + " already exists. Replace it?", "Save As...",
                                    kYesNoSecondDefault) != forms::Answer::Yes)
    return false;
  // The copy gets its name only once it holds the tables: the target is its old self or the
  // whole saved copy, whatever happens on the way.
  shipdata::ShipFileData data = state.tables();
  const shipdata::WriteResult w = shipdata::writeShipFileAs(source, target, data);
  if (!w.ok()) {
    prompter.messageBox("Cannot save " + shown(state.currentFileName) + " as " + shown(name) + kCr +
                            w.io.error + kCr + "Nothing was saved.",
                        "Save As...", kOk);
    return false;
  }
  state.currentFileName = name;
  setFilePath(state, target);
  takeSaved(state, window, std::move(data), w);
  window.showOpenFileName();
  return true;
}

}  // namespace app
