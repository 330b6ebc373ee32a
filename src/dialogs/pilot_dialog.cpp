/*
 * Edits one pilot file at a time: a file picked in the roster is read into the controls, and OK
 * writes the controls back into that file. readSelected remembers the path and a snapshot of the
 * file as read; writeSelected refuses any other path and uses the snapshot to notice that the file
 * has changed on disk since. A file therefore has to be loaded before it can be written, and
 * selecting another entry without loading it blocks OK.
 */
#include "dialogs/pilot_dialog.h"

#include <string>

#include "dialogs/recovery_notice.h"
#include "forms/ok_cancel.h"
#include "platform/file_system.h"
#include "shipdata/pilot_file.h"

namespace dialogs {
namespace {

constexpr const char* kCaption = "Edit Pilot Data";
constexpr const char* kTitle = "Pilot File";
constexpr const char* kLoadFirstText =
    "Load a pilot file first: double-click it or press Enter on it.";

}  // namespace

PilotDialog::PilotDialog(const DialogServices& services)
    : forms::Form("Pilots", 4, 15, 18, 52, kCaption), services_(services) {
  add<forms::Label>("Label1", {1, 1, 1, 15}, " Pilot Roster:");
  file1_ = &add<forms::FileListBox>("File1", {2, 1, 11, 20}, "*.PLT");
  file1_->setHint("Enter loads, OK writes");
  file1_->setTabIndex(0);
  // The score, rank, rating and option controls name a frame as their parent, and their row and
  // column count from inside it.
  auto& frame3 = add<forms::Frame>("Frame3", {1, 22, 3, 27}, "Tour of Duty Score");
  score_ = &add<forms::TextBox>("tbTODScore", {0, 1, 1, 23, &frame3});
  score_->setTabIndex(1);
  auto& frame4 = add<forms::Frame>("Frame4", {4, 22, 3, 27}, "Rank");
  rank_ = &add<forms::ComboBox>("coRank", {0, 1, 1, 23, &frame4});
  rank_->setTabIndex(2);
  auto& frame5 = add<forms::Frame>("Frame5", {7, 22, 3, 27}, "Rating");
  rating_ = &add<forms::ComboBox>("coRating", {0, 1, 1, 23, &frame5});
  rating_->setTabIndex(3);
  auto& frame1 = add<forms::Frame>("Frame1", {10, 22, 3, 27}, "Killed");
  killedYes_ = &add<forms::OptionButton>("obKilledYes", {0, 2, 1, 8, &frame1}, "Yes");
  killedYes_->setTabIndex(4);
  killedNo_ = &add<forms::OptionButton>("obKilledNo", {0, 14, 1, 7, &frame1}, "No");
  killedNo_->setTabIndex(5);
  auto& frame2 = add<forms::Frame>("Frame2", {13, 22, 3, 27}, "Captured");
  capturedYes_ = &add<forms::OptionButton>("obCapturedYes", {0, 2, 1, 8, &frame2}, "Yes");
  capturedYes_->setTabIndex(6);
  capturedNo_ = &add<forms::OptionButton>("obCapturedNo", {0, 14, 1, 7, &frame2}, "No");
  capturedNo_->setTabIndex(7);
  // The same two actions serve the buttons and the key handlers below, so keyboard and buttons
  // cannot drift apart.
  const auto write = [this] { writeSelected(); };
  const auto leave = [this] { close(); };
  const forms::OkCancel buttons = forms::addOkCancel(
      *this, {"cbPilotOK", {13, 1, 3, 10}}, {"cbPilotCancel", {13, 11, 3, 10}}, write, leave);
  buttons.ok.setTabIndex(8);
  buttons.cancel.setTabIndex(9);

  file1_->onDblClick = [this] { readSelected(); };
  // Enter and Esc act as OK and Cancel even where the control would take them itself.
  const auto enterEsc = forms::enterEscapeKeys(write, leave);
  for (forms::Control* control : std::initializer_list<forms::Control*>{
           file1_, score_, rank_, rating_, killedYes_, killedNo_, capturedYes_, capturedNo_}) {
    control->onKeyDown = enterEsc;
  }
}

// Gives the controls their starting values. The lists are emptied before filling, so a repeated
// load does not double their entries.
void PilotDialog::onLoad() {
  rank_->clear();
  for (const std::string& text : shipdata::rankTexts()) rank_->addItem(text);
  rating_->clear();
  for (const std::string& text : shipdata::ratingTexts()) rating_->addItem(text);
  score_->setText("");
  killedNo_->setValue(true);
  capturedNo_->setValue(true);
}

void PilotDialog::open() {
  show();
}

// Returns true when the key has been used up. Without a selected file, with the focus elsewhere,
// or with Ctrl or Alt held, it returns false and the key goes its usual way, where Enter means OK.
bool PilotDialog::previewKey(const forms::KeyEvent& event) {
  if (focused() != file1_ || (event.shift & (forms::kCtrlBit | forms::kAltBit))) return false;
  const bool enter = event.keyCode == forms::key::kEnter && event.ch == 0;
  const bool space = event.keyCode == forms::key::kSpace && (event.ch == 0 || event.ch == ' ');
  if (!(enter || space) || selectedPath().empty()) return false;
  readSelected();
  return true;
}

// Built from the name as stored on disk, not the displayed one, because it is used to open the
// file and is compared with loadedPath_.
std::string PilotDialog::selectedPath() const {
  const std::string name = file1_->fileNameOnDisk();
  return name.empty() ? std::string() : platform::joinPath(file1_->path(), name);
}

void PilotDialog::readSelected() {
  const std::string path = selectedPath();
  if (path.empty()) return;
  const shipdata::PilotReadResult read = shipdata::readPilotFile(path);
  // A failed read returns before any control or loadedPath_ changes, so the values on screen still
  // belong to the file loaded before.
  if (!read.ok()) {
    services_.prompter().messageBox(file1_->fileName() + ": " + read.error, kTitle, forms::kOkBox);
    return;
  }
  const shipdata::PilotData& pilot = read.data;
  score_->setText(shipdata::scoreText(pilot.tourOfDutyScore));
  // An unknown rank code or a rating of 0 leaves what the box showed.
  if (const std::string rank = shipdata::rankText(pilot.rankCode); !rank.empty()) {
    rank_->setText(rank);
  }
  if (const std::string rating = shipdata::ratingTextForValue(pilot.ratingValue); !rating.empty()) {
    rating_->setText(rating);
  }
  (pilot.killed ? killedYes_ : killedNo_)->setValue(true);
  (pilot.captured ? capturedYes_ : capturedNo_)->setValue(true);
  // Set together and only after a successful read: the path says which file OK may write, the
  // snapshot what it looked like then.
  loadedPath_ = path;
  loadedSeen_ = read.seen;
  tellRecovery(services_.prompter(), read.recovery, file1_->fileName(), kTitle);
}

void PilotDialog::writeSelected() {
  forms::Prompter& prompter = services_.prompter();
  const std::string path = selectedPath();
  // The controls hold another file's values, or none at all: writing would destroy the file.
  if (path.empty() || path != loadedPath_) {
    prompter.messageBox(kLoadFirstText, kCaption, forms::kOkBox);
    return;
  }
  shipdata::PilotData pilot;
  pilot.rankCode = shipdata::rankCodeFromText(rank_->text());
  pilot.ratingValue = shipdata::ratingValueFromText(rating_->text());
  pilot.killed = killedYes_->value();
  pilot.captured = capturedYes_->value();
  pilot.tourOfDutyScore = shipdata::scoreFromText(score_->text());
  // With the snapshot passed, a file that differs from it is reported through changedOnDisk.
  shipdata::PilotWriteResult written = shipdata::writePilotFile(path, pilot, &loadedSeen_);
  if (written.changedOnDisk) {
    // Another program wrote the pilot after it was loaded here.
    if (prompter.messageBox(file1_->fileName() + " has changed on disk since it was opened.\r" +
                                "Save over it anyway?",
                            kTitle, forms::kYesNoDefaultNo) != forms::Answer::Yes)
      return;
    // Written without the snapshot this time, since the user has agreed to replace the newer
    // contents. Any answer but Yes has returned above with the dialog still open.
    written = shipdata::writePilotFile(path, pilot);
  }
  // Covers both the first and the repeated write. The dialog stays open on failure, so the entered
  // values are not lost.
  if (!written.ok()) {
    prompter.messageBox(file1_->fileName() + ": " + written.io.error, kTitle, forms::kOkBox);
    return;
  }
  close();
}

// Reached from Cancel and after a successful write; it writes nothing itself, so leaving through
// Cancel drops the edits.
void PilotDialog::close() {
  score_->setText("");
  rank_->setText("");
  rating_->setText("");
  for (forms::OptionButton* option : {killedYes_, killedNo_, capturedYes_, capturedNo_}) {
    option->setValue(false);
  }
  unload();
}

}  // namespace dialogs
