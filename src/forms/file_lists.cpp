/*
 * Fills the drive, directory and file lists of a file dialog and turns a selected row back into a
 * drive, path or name on disk. Rows are found by index, so the text shown and the data behind it
 * are built together in the same order. When a file list is tied to a directory list,
 * DirListBox::refresh reads the folder once and hands the files over through FileListBox::show,
 * which FileListBox::refresh also ends in. A failed read becomes rows of text that stand for no
 * entry.
 */
#include "forms/file_lists.h"

#include <algorithm>

#include "forms/cp437.h"
#include "platform/file_system.h"

namespace forms {
namespace {

// The rows that stand in a list for a folder that could not be read: they say why, and name
// nothing (their name on disk is empty).
void addUnreadableRows(const std::string& error, std::vector<std::string>& shown,
                       std::vector<std::string>& onDisk) {
  if (error.empty()) return;
  for (const std::string& row : {std::string("<cannot read>"), error}) {
    shown.push_back(row);
    // An empty name is added for each row, so that onDisk keeps the same indexes as shown.
    onDisk.emplace_back();
  }
}

// `path` made absolute ("" for the current folder); "" with `why` set when the current folder
// cannot be told.
std::string folderFor(const std::string& path, std::string& why) {
  platform::IoResult r;
  std::string folder =
      path.empty() ? platform::currentDirectory(&r) : platform::absolutePath(path, &r);
  // Overwritten on every call, so the reason for an earlier failure does not linger.
  why = r.error;
  return folder;
}

}  // namespace

// ---- DriveListBox ----

DriveListBox::DriveListBox(Form& form, std::string name, Place place)
    : ComboBox(form, std::move(name), place) {
  editable_ = false;
  refresh();
  editor_.setText(platform::currentDrive());
  // refresh() ran before the text was set, so the current drive has to be selected here.
  items_.selectText(text());
}

// Replaces the rows but leaves the text alone, then looks up the row for that text again.
void DriveListBox::refresh() {
  items_.assign(platform::drives());
  items_.selectText(text());
}

void DriveListBox::setDrive(std::string drive) {
  editor_.setText(std::move(drive));
  items_.selectText(text());
  fireChange();
}

void DriveListBox::picked(int index) {
  // The drop-down closes even when the index turns out to be out of range.
  dropped_ = false;
  if (!items_.contains(index)) return;
  setDrive(items_.at(index));
  fireClick();
}

// ---- DirListBox ----

DirListBox::DirListBox(Form& form, std::string name, Place place, FirstRead first)
    : ListBox(form, std::move(name), place) {
  items_.setFileNames(true);
  // The path is known from the start; with FirstRead::Later just the rows are missing until
  // refresh().
  path_ = folderFor("", unknownPath_);
  if (first == FirstRead::Now) refresh();
}

// The current drive's name becomes "", which folderFor turns into the current folder; another
// drive's name is kept as the path unchanged; anything else is made absolute.
void DirListBox::setPath(std::string path) {
  const std::vector<std::string> drives = platform::drives();
  const bool drive = std::find(drives.begin(), drives.end(), path) != drives.end();
  // A drive alone means that drive's current directory, as the old system had it.
  if (drive && path == platform::currentDrive()) path.clear();
  if (drive && !path.empty()) {
    path_ = path;
    unknownPath_.clear();
  } else {
    path_ = folderFor(path, unknownPath_);
  }
  refresh();
  fireChange();
}

// For "/usr/lib" ancestorEnds_ is 1, 4, 8: entry 0 is "/", 1 is "/usr", 2 is "/usr/lib", and 3 is
// the first subdirectory joined to the path. The rows of a failed read lie beyond both lists and
// give "".
std::string DirListBox::entryPath(int index) const {
  if (index < 0) return "";
  const size_t i = static_cast<size_t>(index);
  if (i < ancestorEnds_.size()) return path_.substr(0, ancestorEnds_[i]);
  if (i - ancestorEnds_.size() < subdirs_.size())
    return platform::joinPath(path_, subdirs_[i - ancestorEnds_.size()]);
  return "";
}

void DirListBox::refresh() {
  // Path's ancestors from the root: the root ends after its slash, every other one before
  // the slash that follows it, Path itself at its end.
  ancestorEnds_.clear();
  for (size_t i = 0; i < path_.size(); ++i)
    if (path_[i] == '/') ancestorEnds_.push_back(i == 0 ? 1 : i);
  // The root is left out here because the loop has already added its end, 1.
  if (!path_.empty() && path_ != "/") ancestorEnds_.push_back(path_.size());
  std::vector<std::string> shownNames;
  shownNames.reserve(ancestorEnds_.size());
  size_t depth = 0;
  for (const size_t end : ancestorEnds_) {
    // The search starts before the end, so it finds the slash in front of the name: for "/usr/lib"
    // and end 8 that is 4, and the name starts at 5. The root has no name after its slash and is
    // taken whole.
    const size_t start = depth == 0 ? 0 : path_.rfind('/', end - 1) + 1;
    shownNames.push_back(std::string(depth, ' ') + path_.substr(start, end - start));
    ++depth;
  }
  std::string error = unknownPath_;
  platform::FolderListing listing;
  if (!path_.empty() && files_)
    listing = platform::listFolder(path_, files_->pattern());
  else if (!path_.empty())
    listing.subdirectories = platform::listSubdirectories(path_, &listing.error);
  // A path that could not be told comes first; the error from reading counts only without one.
  if (error.empty()) error = listing.error;
  subdirs_.clear();
  subdirs_.reserve(listing.subdirectories.size());
  for (platform::DirEntry& sub : listing.subdirectories) {
    // The name is copied into the row before the next line moves it away.
    shownNames.push_back(std::string(depth, ' ') + sub.name);
    subdirs_.push_back(std::move(sub.name));
  }
  std::vector<std::string> unreadableRows;  // name no folder: entryPath gives ""
  addUnreadableRows(error, shownNames, unreadableRows);
  items_.assign(std::move(shownNames));
  // Selects the path's own row, the last ancestor; with an empty path this gives -1.
  items_.select(static_cast<int>(ancestorEnds_.size()) - 1);
  top_ = 0;
  scrollToSelection();
  // Done after a failed read too, so the file list does not go on showing the previous folder.
  if (files_) {
    std::vector<std::string> names;
    names.reserve(listing.files.size());
    for (platform::DirEntry& file : listing.files) names.push_back(std::move(file.name));
    files_->show(path_, unknownPath_, std::move(names), error);
  }
}

bool DirListBox::wantsKey(const KeyEvent& event) const {
  return event.keyCode == key::kEnter && listIndex() >= 0;
}

void DirListBox::activate() {
  const std::string target = entryPath(listIndex());
  // The rows of a failed read must stop here, since setPath("") would go to the current folder.
  if (target.empty()) return;
  // The target was worked out before this event, so a handler that changes the list does not
  // change where the double click leads.
  fireDblClick();
  setPath(target);
}

// ---- FileListBox ----

FileListBox::FileListBox(Form& form, std::string name, Place place, std::string pattern,
                         FirstRead first)
    : ListBox(form, std::move(name), place), pattern_(std::move(pattern)) {
  items_.setFileNames(true);
  path_ = folderFor("", unknownPath_);
  if (first == FirstRead::Now) refresh();
}

// Fires no change event, unlike the directory list's setPath.
void FileListBox::setPath(std::string path) {
  path_ = folderFor(path, unknownPath_);
  refresh();
}

void FileListBox::setPattern(std::string pattern) {
  pattern_ = std::move(pattern);
  refresh();
}

std::string FileListBox::fileName() const {
  return cp437::bytesFromUtf8(fileNameOnDisk());
}

std::string FileListBox::fileNameOnDisk() const {
  const int index = listIndex();
  // The rows of a failed read can be selected as well; their stored name is empty, so they name no
  // file.
  if (index < 0 || index >= static_cast<int>(onDisk_.size())) return "";
  return onDisk_[static_cast<size_t>(index)];
}

std::string FileListBox::nameOnDiskFor(std::string_view boxText) const {
  const std::string selected = fileNameOnDisk();
  // A name with a character the code page lacks stands in the box as, say, "a?.txt". Converting
  // that back would name a different file, so the stored name is returned while the text is
  // unchanged.
  if (!selected.empty() && boxText == fileName()) return selected;
  return cp437::utf8FromBytes(boxText);
}

void FileListBox::refresh() {
  std::string error = unknownPath_;
  std::vector<std::string> names;
  // Without a path nothing is read, and the reason in unknownPath_ is shown instead.
  if (!path_.empty()) {
    std::vector<platform::DirEntry> files = platform::listFiles(path_, pattern_, &error);
    names.reserve(files.size());
    for (platform::DirEntry& file : files) names.push_back(std::move(file.name));
  }
  show(path_, unknownPath_, std::move(names), error);
}

void FileListBox::show(const std::string& path, const std::string& whyNoPath,
                       std::vector<std::string> names, const std::string& error) {
  path_ = path;
  unknownPath_ = whyNoPath;
  // Copied before the names are moved into the rows, so row i and onDisk_[i] belong to the same
  // file.
  onDisk_ = names;
  std::vector<std::string> shownNames = std::move(names);
  addUnreadableRows(error, shownNames, onDisk_);
  items_.assign(std::move(shownNames));
  top_ = 0;
}

}  // namespace forms
