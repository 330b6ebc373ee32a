/*
 * Fills three pickers from the file system: the drives, a directory's ancestors with its
 * subdirectories, and the files matching a pattern. In the directory and file lists a new path or
 * pattern is stored first, then refresh rebuilds the rows from it. Both keep a second vector
 * parallel to the shown rows, holding real paths or names, because the shown text may differ.
 * Setting a drive or directory fires the change event; setting the file list's path or pattern
 * does not.
 */
#include <algorithm>

#include "forms/controls.h"
#include "platform/file_system.h"

namespace forms {

// ---- DriveListBox ----

DriveListBox::DriveListBox(Form& form, std::string name, Place place)
    : ComboBox(form, std::move(name), place, Kind::DriveListBox) {
  editable_ = false;
  refresh();
  // Sets the text directly rather than through setDrive, so construction fires no change event.
  editor_.setText(platform::currentDrive());
  auto it = std::find(items_.begin(), items_.end(), text());
  listIndex_ = it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}

// The text stays even if its drive has gone; listIndex_ is then -1. No event fires.
void DriveListBox::refresh() {
  const std::string keep = text();
  items_ = platform::drives();
  auto it = std::find(items_.begin(), items_.end(), keep);
  listIndex_ = it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}

void DriveListBox::setDrive(std::string drive) {
  editor_.setText(std::move(drive));
  auto it = std::find(items_.begin(), items_.end(), text());
  listIndex_ = it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
  fireChange();
}

void DriveListBox::picked(int index) {
  // The list closes even for an index out of range. For a valid one, change fires before click.
  dropped_ = false;
  if (index < 0 || index >= listCount()) return;
  setDrive(items_[static_cast<size_t>(index)]);
  fireClick();
}

// ---- DirListBox ----

DirListBox::DirListBox(Form& form, std::string name, Place place)
    : ListBox(form, std::move(name), place, Kind::DirListBox) {
  path_ = platform::currentDirectory();
  refresh();
}

void DirListBox::setPath(std::string path) {
  const std::vector<std::string> drives = platform::drives();
  if (std::find(drives.begin(), drives.end(), path) != drives.end()) {
    // A drive alone means that drive's current directory, as the old system had it.
    path = path == platform::currentDrive() ? platform::currentDirectory() : path;
  } else {
    // Drive names are matched first and so never reach absolutePath.
    path = platform::absolutePath(path);
  }
  path_ = path;
  refresh();
  fireChange();
}

std::string DirListBox::entryPath(int index) const {
  if (index < 0 || index >= static_cast<int>(paths_.size())) return "";
  return paths_[static_cast<size_t>(index)];
}

void DirListBox::refresh() {
  std::vector<std::string> chain;  // from the path up to the root
  for (std::string p = path_;;) {
    chain.push_back(p);
    std::string parent = platform::parentDirectory(p);
    // The root is reached when the parent is empty or the path itself; the size test ends a chain
    // of parents that never gets there.
    if (parent.empty() || parent == p || chain.size() > 256) break;
    p = parent;
  }
  std::reverse(chain.begin(), chain.end());
  items_.clear();
  paths_.clear();
  int depth = 0;
  for (const std::string& p : chain) {
    std::string shown;
    if (depth == 0) {
      // The root is shown whole, since cutting "/" at its last slash would leave nothing.
      shown = p;
    } else {
      std::string leaf = p;
      while (leaf.size() > 1 && leaf.back() == '/') leaf.pop_back();
      leaf = leaf.substr(leaf.find_last_of('/') + 1);
      shown = platform::toUpper(leaf);
    }
    // Depth is the indent: for /usr/lib the rows are "/", " USR" and "  LIB", and subdirectories
    // follow with three blanks.
    items_.push_back(std::string(static_cast<size_t>(depth), ' ') + shown);
    paths_.push_back(p);
    ++depth;
  }
  for (const platform::DirEntry& sub : platform::listSubdirectories(path_)) {
    items_.push_back(std::string(static_cast<size_t>(depth), ' ') + sub.shown);
    paths_.push_back(platform::joinPath(path_, sub.onDisk));
  }
  // Selects the current directory, the last row of the chain: index 2 for /usr/lib.
  listIndex_ = static_cast<int>(chain.size()) - 1;
  top_ = 0;
  scrollToSelection();
}

bool DirListBox::wantsKey(const KeyEvent& event) const {
  return event.keyCode == key::kEnter && listIndex_ >= 0;
}

void DirListBox::activate() {
  // Taken before the event fires, so a handler that changes the list cannot change which directory
  // is entered.
  const std::string target = entryPath(listIndex_);
  if (target.empty()) return;
  fireDblClick();
  setPath(target);
}

// ---- FileListBox ----

FileListBox::FileListBox(Form& form, std::string name, Place place, std::string pattern)
    : ListBox(form, std::move(name), place, Kind::FileListBox), pattern_(std::move(pattern)) {
  path_ = platform::currentDirectory();
  refresh();
}

void FileListBox::setPath(std::string path) {
  path_ = platform::absolutePath(path);
  refresh();
}

void FileListBox::setPattern(std::string pattern) {
  pattern_ = std::move(pattern);
  refresh();
}

std::string FileListBox::fileName() const {
  return list(listIndex_);
}

std::string FileListBox::fileNameOnDisk() const {
  if (listIndex_ < 0 || listIndex_ >= static_cast<int>(onDisk_.size())) return "";
  return onDisk_[static_cast<size_t>(listIndex_)];
}

void FileListBox::refresh() {
  items_.clear();
  onDisk_.clear();
  for (const platform::DirEntry& file : platform::listFiles(path_, pattern_)) {
    items_.push_back(file.shown);
    onDisk_.push_back(file.onDisk);
  }
  // Old indices mean nothing in the new listing, so the selection is dropped.
  listIndex_ = -1;
  top_ = 0;
}

}  // namespace forms
