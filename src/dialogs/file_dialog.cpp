#include "dialogs/file_dialog.h"

#include "forms/ok_cancel.h"
#include "platform/file_system.h"

namespace dialogs {

using forms::Place;

FileDialog::FileDialog(const DialogServices& services)
    : forms::Form("Fopen", 4, 10, 16, 63),
      Label1(add<forms::Label>("Label1", Place{1, 2, 1, 11}, " Filename:")),
      tbFilename(add<forms::TextBox>("tbFilename", Place{2, 2, 3, 20})),
      Label4(add<forms::Label>("Label4", Place{3, 24, 1, 8}, " Drive:")),
      Drive1(add<forms::DriveListBox>("Drive1", Place{3, 33, 1, 6})),
      Label2(add<forms::Label>("Label2", Place{5, 2, 1, 8}, " Files:")),
      File1(add<forms::FileListBox>("File1", Place{6, 2, 8, 20}, "*.*", forms::FirstRead::Later)),
      Label3(add<forms::Label>("Label3", Place{5, 24, 1, 14}, " Directories:")),
      Dir1(add<forms::DirListBox>("Dir1", Place{6, 25, 8, 22}, forms::FirstRead::Later)),
      cbFOOK(add<forms::CommandButton>("cbFOOK", Place{1, 48, 3, 10}, "&OK")),
      cbFOCancel(add<forms::CommandButton>("cbFOCancel", Place{4, 48, 3, 10}, "&Cancel")),
      services_(services) {
  // Tab order: name box, drive, files, directories, OK, Cancel.
  int index = 0;
  for (forms::Control* c : std::initializer_list<forms::Control*>{&tbFilename, &Drive1, &File1,
                                                                  &Dir1, &cbFOOK, &cbFOCancel})
    c->setTabIndex(index++);
  cbFOOK.setDefault(true);
  cbFOCancel.setCancel(true);

  // The folder is read once for both lists, at each Open or Save As and each change of folder.
  Dir1.fillFilesToo(File1);
  Drive1.onChange = [this] { Dir1.setPath(Drive1.drive()); };
  File1.onClick = [this] { tbFilename.setText(File1.fileName()); };
  File1.onDblClick = [this] {
    tbFilename.setText(File1.fileName());
    ok();
  };
  tbFilename.onKeyDown = forms::enterEscapeKeys([this] { ok(); }, [this] { cancel(); });
  cbFOOK.onClick = [this] { ok(); };
  cbFOCancel.onClick = [this] { cancel(); };
}

void FileDialog::onLoad() {
  tbFilename.setText("");
}

void FileDialog::showForOpen() {
  Dir1.refresh();
  show();
  setCaption("Open File...");
  // A Save As left pending in this dialog must not turn this Open into a copy.
  mode_ = Mode::Open;
}

void FileDialog::showForSaveAs() {
  Dir1.refresh();
  show();
  setCaption("Save As...");
  mode_ = Mode::SaveAs;
}

FileChoice FileDialog::choice() const {
  const std::string& box = tbFilename.text();
  return FileChoice{box.empty() ? std::string() : File1.nameOnDiskFor(box), File1.fileNameOnDisk(),
                    Drive1.drive(), Dir1.path()};
}

void FileDialog::takeNameBox() {
  // A name the list put into the box stands for that very file, spelled as stored; only what
  // is typed is upper-cased.
  const std::string& box = tbFilename.text();
  if (File1.fileNameOnDisk().empty() || box != File1.fileName())
    tbFilename.setText(platform::toUpper(box));
}

void FileDialog::ok() {
  if (mode_ == Mode::SaveAs) {
    const std::string& typed = tbFilename.text();
    if (typed.empty() || typed == " ") return;
    setCaption("Save As...");
    takeNameBox();
    if (!services_.main.saveShipFileAs(choice())) return;
    tbFilename.setText("");
    mode_ = Mode::Open;
    close();
    return;
  }
  setCaption("Open File...");
  takeNameBox();
  MainWindowLink::OpenOutcome outcome = services_.main.openShipFile(choice());
  // Kept: the dialog stays as it was, its choice included.
  if (outcome == MainWindowLink::OpenOutcome::Kept) return;
  tbFilename.setText("");
  if (outcome == MainWindowLink::OpenOutcome::Opened) close();
}

void FileDialog::cancel() {
  tbFilename.setText("");
  hide();
  mode_ = Mode::Open;
  unload();
}

void FileDialog::close() {
  hide();
  unload();
}

}  // namespace dialogs
