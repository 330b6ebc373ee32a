// The drive, directory and file lists of file dialogs, filled from platform/file_system.
// DriveListBox::setDrive and DirListBox::setPath fire onChange (always).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "forms/combo_box.h"
#include "forms/list_box.h"

namespace forms {

class FileListBox;

// Whether a directory or file list reads its folder when it is made, or only at its first
// refresh (a dialog that reads the folder once for both of its lists).
enum class FirstRead { Now, Later };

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
// subdirectories one level deeper, names as stored. Enter or a double click on an entry makes
// it the Path. A folder that cannot be read shows two rows saying so and why; so does a Path
// that cannot be told (the current folder was removed, say): Path is then "". The ancestors
// are kept as where each one's name ends in Path, their paths made only when asked for.
class DirListBox : public ListBox {
 public:
  DirListBox(Form& form, std::string name, Place place, FirstRead first = FirstRead::Now);
  const std::string& path() const { return path_; }
  // A drive name (one of platform::drives()) means that drive's current directory. Always
  // refreshes and fires onChange.
  void setPath(std::string path);
  // The full path of entry i, "" when out of range.
  std::string entryPath(int index) const;
  // From now on each reading of Path also fills `files` (Path and the files matching its
  // pattern): the folder is read once for both lists.
  void fillFilesToo(FileListBox& files) { files_ = &files; }
  void refresh();
  bool wantsKey(const KeyEvent& event) const override;

 protected:
  void activate() override;

 private:
  std::string path_;
  std::string unknownPath_;           // why path_ is "", if it is
  std::vector<size_t> ancestorEnds_;  // each ancestor is path_'s first ancestorEnds_[i] bytes
  std::vector<std::string> subdirs_;  // the subdirectories' names
  FileListBox* files_ = nullptr;
};

// The files of Path matching Pattern, names exactly as stored (two names differing only in
// case are two rows); an unreadable folder, or one that cannot be told (Path ""), shows two
// rows saying so and why. FileName is the
// selected entry. Names are painted as UTF-8; a name box holds code page 437 bytes, so the
// list gives each name in both forms.
class FileListBox : public ListBox {
 public:
  FileListBox(Form& form, std::string name, Place place, std::string pattern = "*.*",
              FirstRead first = FirstRead::Now);
  const std::string& path() const { return path_; }
  void setPath(std::string path);  // re-reads the list
  const std::string& pattern() const { return pattern_; }
  void setPattern(std::string pattern);  // re-reads the list
  // The selected entry's name as a name box holds it ('?' for each character code page 437
  // lacks), or "".
  std::string fileName() const;
  // The selected entry's name on disk (its bytes as stored), or "".
  std::string fileNameOnDisk() const;
  // The file a name box beside this list names: the selected entry itself while the box holds
  // exactly what fileName() put there, otherwise the box's text as a file name (UTF-8).
  std::string nameOnDiskFor(std::string_view boxText) const;
  // Re-reads the directory; no entry is selected afterwards.
  void refresh();

 private:
  friend class DirListBox;
  // Shows `names`, read from `path` by the directory list, with `error` as refresh would.
  void show(const std::string& path, const std::string& whyNoPath, std::vector<std::string> names,
            const std::string& error);

  std::string path_;
  std::string unknownPath_;  // why path_ is "", if it is
  std::string pattern_;
  std::vector<std::string> onDisk_;
};

}  // namespace forms
