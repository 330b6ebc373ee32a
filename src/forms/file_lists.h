// The drive, directory and file lists of file dialogs, filled from platform/file_system.
// DriveListBox::setDrive and DirListBox::setPath fire onChange (always).
#pragma once

#include <string>
#include <vector>

#include "forms/combo_box.h"
#include "forms/list_box.h"

namespace forms {

// The drives of platform::drives() in a one-row drop-down; choosing one fires onChange.
class DriveListBox : public ComboBox {
 public:
  DriveListBox(Form& form, std::string name, Place place);
  const std::string& drive() const { return text(); }
  void setDrive(std::string drive);
  void refresh();

 protected:
  void picked(int index) override;
};

// The path's ancestors from the root (each one more indented), the path itself, then its
// subdirectories one level deeper. Enter or a double click on an entry makes it the Path.
class DirListBox : public ListBox {
 public:
  DirListBox(Form& form, std::string name, Place place);
  const std::string& path() const { return path_; }
  // A drive name (one of platform::drives()) means that drive's current directory. Always
  // refreshes and fires onChange.
  void setPath(std::string path);
  // The full path of entry i, "" when out of range.
  std::string entryPath(int index) const;
  void refresh();
  bool wantsKey(const KeyEvent& event) const override;

 protected:
  void activate() override;

 private:
  std::string path_;
  std::vector<std::string> paths_;
};

// The files of Path matching Pattern, shown in upper case. FileName is the selected entry.
class FileListBox : public ListBox {
 public:
  FileListBox(Form& form, std::string name, Place place, std::string pattern);
  const std::string& path() const { return path_; }
  void setPath(std::string path);  // re-reads the list
  const std::string& pattern() const { return pattern_; }
  void setPattern(std::string pattern);  // re-reads the list
  // The selected entry's shown name, or "".
  std::string fileName() const;
  // The selected entry's name on disk, or "".
  std::string fileNameOnDisk() const;
  // Re-reads the directory; no entry is selected afterwards.
  void refresh();

 private:
  std::string path_;
  std::string pattern_;
  std::vector<std::string> onDisk_;
};

}  // namespace forms
