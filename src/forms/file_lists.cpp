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
    onDisk.emplace_back();
  }
}

// `path` made absolute ("" for the current folder); "" with `why` set when the current folder
// cannot be told.
std::string folderFor(const std::string& path, std::string& why) {
  platform::IoResult r;
  std::string folder =
      path.empty() ? platform::currentDirectory(&r) : platform::absolutePath(path, &r);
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
  items_.selectText(text());
}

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
  dropped_ = false;
  if (!items_.contains(index)) return;
  setDrive(items_.at(index));
  fireClick();
}

// ---- DirListBox ----

DirListBox::DirListBox(Form& form, std::string name, Place place)
    : ListBox(form, std::move(name), place) {
  items_.setFileNames(true);
  path_ = folderFor("", unknownPath_);
  refresh();
}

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

std::string DirListBox::entryPath(int index) const {
  if (index < 0 || index >= static_cast<int>(paths_.size())) return "";
  return paths_[static_cast<size_t>(index)];
}

void DirListBox::refresh() {
  std::vector<std::string> chain;  // from the path up to the root
  for (std::string p = path_; !p.empty();) {
    chain.push_back(p);
    std::string parent = platform::parentDirectory(p);
    if (parent.empty() || parent == p || chain.size() > 256) break;
    p = parent;
  }
  std::reverse(chain.begin(), chain.end());
  std::vector<std::string> shownNames;
  paths_.clear();
  int depth = 0;
  for (const std::string& p : chain) {
    std::string shown;
    if (depth == 0) {
      shown = p;
    } else {
      std::string leaf = p;
      while (leaf.size() > 1 && leaf.back() == '/') leaf.pop_back();
      leaf = leaf.substr(leaf.find_last_of('/') + 1);
      shown = leaf;
    }
    shownNames.push_back(std::string(static_cast<size_t>(depth), ' ') + shown);
    paths_.push_back(p);
    ++depth;
  }
  std::string error = unknownPath_;
  std::vector<platform::DirEntry> subs;
  if (!path_.empty()) subs = platform::listSubdirectories(path_, &error);
  for (const platform::DirEntry& sub : subs) {
    shownNames.push_back(std::string(static_cast<size_t>(depth), ' ') + sub.name);
    paths_.push_back(platform::joinPath(path_, sub.name));
  }
  addUnreadableRows(error, shownNames, paths_);
  items_.assign(std::move(shownNames));
  items_.select(static_cast<int>(chain.size()) - 1);
  top_ = 0;
  scrollToSelection();
}

bool DirListBox::wantsKey(const KeyEvent& event) const {
  return event.keyCode == key::kEnter && listIndex() >= 0;
}

void DirListBox::activate() {
  const std::string target = entryPath(listIndex());
  if (target.empty()) return;
  fireDblClick();
  setPath(target);
}

// ---- FileListBox ----

FileListBox::FileListBox(Form& form, std::string name, Place place, std::string pattern)
    : ListBox(form, std::move(name), place), pattern_(std::move(pattern)) {
  items_.setFileNames(true);
  path_ = folderFor("", unknownPath_);
  refresh();
}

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
  if (index < 0 || index >= static_cast<int>(onDisk_.size())) return "";
  return onDisk_[static_cast<size_t>(index)];
}

std::string FileListBox::nameOnDiskFor(std::string_view boxText) const {
  const std::string selected = fileNameOnDisk();
  if (!selected.empty() && boxText == fileName()) return selected;
  return cp437::utf8FromBytes(boxText);
}

void FileListBox::refresh() {
  std::vector<std::string> shownNames;
  onDisk_.clear();
  std::string error = unknownPath_;
  std::vector<platform::DirEntry> files;
  if (!path_.empty()) files = platform::listFiles(path_, pattern_, &error);
  for (const platform::DirEntry& file : files) {
    shownNames.push_back(file.name);
    onDisk_.push_back(file.name);
  }
  addUnreadableRows(error, shownNames, onDisk_);
  items_.assign(std::move(shownNames));
  top_ = 0;
}

}  // namespace forms
