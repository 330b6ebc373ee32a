/*
 * Drives the file dialog by keys, clicks and list selections, and checks what it hands to the main
 * window and whether it closes. Showing the dialog sets its mode; OK, Enter in the name box or a
 * double click on a file then calls the fake main window, which records the choice and answers
 * with the outcome set beforehand. A success unloads the dialog, while a failure leaves it
 * showing. The lists start in a temporary directory of three files.
 */
#include "dialogs/file_dialog.h"

#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <vector>

#include "forms/boxes.h"
#include "forms/desktop.h"
#include "support/cwd_guard.h"
#include "support/dialog_harness.h"
#include "support/golden_screen.h"
#include "support/scripted_prompter.h"
#include "support/ship_fixture.h"

namespace {

using dialogs::FileChoice;
using dialogs::FileDialog;
using Outcome = dialogs::MainWindowLink::OpenOutcome;

class FileDialogTest : public ::testing::Test, protected testsupport::DialogHarness {
 protected:
  void SetUp() override {
    for (const char* name : {"alpha.ovl", "BETA.OVL", "gamma.plt"})
      dir_.write(name, std::vector<uint8_t>{1, 2, 3});
  }

  // Fetched anew for each use, since a close unloads the dialog and the next call loads a fresh
  // one. A reference kept across a close would no longer be the loaded dialog.
  FileDialog& dialog() { return slot.get(); }
  // Sends the key through the desktop to the control with the focus, so a test sets the focus
  // first.
  void press(int keyCode) {
    forms::KeyEvent e;
    e.keyCode = keyCode;
    desktop.key(e);
  }
  // Compares the name as shown, case included, and gives -1 when no row has it.
  int fileIndex(const std::string& shown) {
    for (int i = 0; i < dialog().File1.listCount(); ++i)
      if (dialog().File1.list(i) == shown) return i;
    return -1;
  }

  testsupport::TempDir dir_;
  testsupport::CwdGuard cwd_{dir_.path()};
  forms::FormSlot<FileDialog> slot = slotFor<FileDialog>();
};

TEST_F(FileDialogTest, OpensWithTheFocusInTheNameBox) {
  dialog().showForOpen();
  // The directory list shows the temporary directory's path: left out.
  testsupport::expectGoldenScreen(desktop, "golden_file_dialog.txt",
                                  {testsupport::listRows(dialog().Dir1)});
}

TEST_F(FileDialogTest, TabOrderAndButtons) {
  FileDialog& d = dialog();
  EXPECT_EQ(d.name(), "Fopen");
  EXPECT_EQ(d.File1.pattern(), "*.*");
  EXPECT_EQ(d.defaultButton(), &d.cbFOOK);
  EXPECT_EQ(d.cancelButton(), &d.cbFOCancel);
  std::vector<std::string> order;
  for (forms::Control* c : d.tabOrder()) order.push_back(c->name());
  EXPECT_EQ(order, (std::vector<std::string>{"tbFilename", "Drive1", "File1", "Dir1", "cbFOOK",
                                             "cbFOCancel"}));
}

// Only the focused one of the two lists shows the selection colours and the focus pointer.
TEST_F(FileDialogTest, OnlyTheFocusedListShowsTheFocus) {
  dialog().showForOpen();
  // Selects a row, so that the file list has a selection to paint with the focus and without it.
  dialog().File1.setListIndex(0);
  forms::Control* lists[] = {&dialog().File1, &dialog().Dir1};
  for (forms::Control* focused : lists) {
    SCOPED_TRACE(focused->name());
    focused->setFocus();
    const forms::Screen& screen = desktop.render();
    for (forms::Control* list : lists) {
      int blue = 0, pointers = 0;
      // The list's first column holds the pointer and the next one shows the row's background.
      // Both are counted over the full height, so a second marked row would fail too.
      for (int r = list->screenRow(); r < list->screenRow() + list->height(); ++r) {
        // Screen cells hold Unicode characters while the pointer constant is a code page 437 code,
        // hence the conversion.
        if (screen.at(r, list->screenCol()).ch ==
            forms::cp437::toUnicode(forms::cp437::kPointerRight))
          ++pointers;
        if (screen.at(r, list->screenCol() + 1).bg == forms::kBlue) ++blue;
      }
      EXPECT_EQ(pointers, list == focused ? 1 : 0) << list->name();
      EXPECT_EQ(blue, list == focused ? 1 : 0) << list->name();
    }
  }
}

TEST_F(FileDialogTest, ShowForOpenAndSaveAsSetCaptionListsAndMode) {
  dialog().showForOpen();
  EXPECT_TRUE(dialog().visible());
  EXPECT_EQ(dialog().caption(), "Open File...");
  EXPECT_EQ(dialog().mode(), dialogs::FileDialog::Mode::Open);
  EXPECT_EQ(dialog().Dir1.path(), dir_.path());
  EXPECT_EQ(dialog().File1.listCount(), 3);
  EXPECT_GE(fileIndex("alpha.ovl"), 0);
  EXPECT_EQ(dialog().tbFilename.text(), "");

  // A file added while the dialog is loaded shows after the next show.
  dir_.write("delta.ovl", std::vector<uint8_t>{1});
  dialog().showForSaveAs();
  EXPECT_EQ(dialog().caption(), "Save As...");
  EXPECT_EQ(dialog().mode(), dialogs::FileDialog::Mode::SaveAs);
  EXPECT_GE(fileIndex("delta.ovl"), 0);
}

TEST_F(FileDialogTest, EnterInNameBoxOpensTheTypedNameUpperCased) {
  dialog().showForOpen();
  dialog().File1.setListIndex(fileIndex("BETA.OVL"));
  dialog().tbFilename.setText("alpha.ovl");  // typed after the click: takes precedence
  // Enter goes to the focused control. The outcome below must also be set before the key, as the
  // dialog asks for it while handling the key.
  dialog().setFocus(dialog().tbFilename);
  link.openOutcome = Outcome::Opened;
  press(forms::key::kEnter);
  ASSERT_EQ(link.opened.size(), 1u);
  EXPECT_EQ(link.opened[0].nameBoxText, "ALPHA.OVL");
  EXPECT_EQ(link.opened[0].listFileName, "BETA.OVL");
  EXPECT_EQ(link.opened[0].directory, dir_.path());
  EXPECT_EQ(link.opened[0].drive, "/");
  EXPECT_FALSE(slot.loaded());  // opened: hidden and unloaded
}

TEST_F(FileDialogTest, EscInNameBoxCancelsAndResetsSaveAsMode) {
  dialog().showForSaveAs();
  dialog().tbFilename.setText("NEW.OVL");
  dialog().setFocus(dialog().tbFilename);
  press(forms::key::kEscape);
  EXPECT_FALSE(slot.loaded());
  EXPECT_TRUE(link.savedAs.empty());
  // The next use starts fresh and OK opens rather than saves.
  dialog().showForOpen();
  EXPECT_EQ(dialog().tbFilename.text(), "");
  dialog().tbFilename.setText("ALPHA.OVL");
  dialog().cbFOOK.click();
  EXPECT_EQ(link.opened.size(), 1u);
  EXPECT_TRUE(link.savedAs.empty());
}

// The last showing decides, however often the mode changed before it: Save As, Open, Open ends
// with OK opening the file. The dialog stays loaded between the showings of one case, so each has
// to replace the mode left by the one before.
TEST_F(FileDialogTest, OkActsOnTheMenuItemTheDialogWasLastShownFor) {
  struct Case {
    std::vector<bool> shownForSaveAs;  // menu items in the order chosen
    bool savesAs;
  } cases[] = {{{true, false}, false},
               {{false, true}, true},
               {{true, false, false}, false},
               {{true, true}, true},
               {{false, true, false}, false}};
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(i);
    // Empties the records of the previous case, so that the counts below are 0 or 1.
    link = testsupport::FakeMainWindowLink{};
    for (bool saveAs : c.shownForSaveAs) {
      if (saveAs)
        dialog().showForSaveAs();
      else
        dialog().showForOpen();
    }
    EXPECT_EQ(dialog().caption(), c.savesAs ? "Save As..." : "Open File...");
    EXPECT_EQ(dialog().mode(),
              c.savesAs ? dialogs::FileDialog::Mode::SaveAs : dialogs::FileDialog::Mode::Open);
    dialog().tbFilename.setText("NEW.OVL");
    dialog().cbFOOK.click();
    EXPECT_EQ(link.savedAs.size(), c.savesAs ? 1u : 0u);
    EXPECT_EQ(link.opened.size(), c.savesAs ? 0u : 1u);
    EXPECT_FALSE(slot.loaded());
  }
}

TEST_F(FileDialogTest, KeyDownHandlerActsOnEnterAndEscOnly) {
  dialog().showForOpen();
  int code = 'A';
  // Calls the handler directly, so neither the focus nor the desktop's own key handling plays a
  // part. A letter must leave the code as it was.
  dialog().tbFilename.onKeyDown(code, 0);
  EXPECT_EQ(code, 'A');
  EXPECT_TRUE(link.opened.empty());
  dialog().tbFilename.setText("X");
  code = forms::key::kEnter;
  dialog().tbFilename.onKeyDown(code, 0);
  EXPECT_EQ(link.opened.size(), 1u);
}

TEST_F(FileDialogTest, FileListClickFillsBoxAndDoubleClickOpensAtOnce) {
  dialog().showForOpen();
  dialog().File1.setListIndex(fileIndex("gamma.plt"));
  EXPECT_EQ(dialog().tbFilename.text(), "gamma.plt");
  EXPECT_TRUE(link.opened.empty());

  // Selecting only fills the box. This second selection replaces gamma.plt there, and the double
  // click then acts on the new row.
  dialog().File1.setListIndex(fileIndex("alpha.ovl"));
  dialog().File1.fireDblClick();
  ASSERT_EQ(link.opened.size(), 1u);
  EXPECT_EQ(link.opened[0].nameBoxText, "alpha.ovl");  // chosen, so spelled as stored
  EXPECT_FALSE(slot.loaded());
}

// The double click goes by the mode, as OK does: after showForSaveAs it saves under the name of an
// existing file and opens nothing.
TEST_F(FileDialogTest, DoubleClickInSaveAsModeSavesUnderThatName) {
  dialog().showForSaveAs();
  dialog().File1.setListIndex(fileIndex("BETA.OVL"));
  dialog().File1.fireDblClick();
  ASSERT_EQ(link.savedAs.size(), 1u);
  EXPECT_EQ(link.savedAs[0].nameBoxText, "BETA.OVL");
  EXPECT_TRUE(link.opened.empty());
  EXPECT_FALSE(slot.loaded());
}

TEST_F(FileDialogTest, EmptyBoxHandsOverTheListSelection) {
  dialog().showForOpen();
  dialog().File1.setListIndex(fileIndex("BETA.OVL"));
  dialog().tbFilename.setText("");
  dialog().cbFOOK.click();
  ASSERT_EQ(link.opened.size(), 1u);
  // The two names travel apart: the box's name stays empty and is not filled in from the list.
  EXPECT_EQ(link.opened[0].nameBoxText, "");
  EXPECT_EQ(link.opened[0].listFileName, "BETA.OVL");
}

TEST_F(FileDialogTest, FailedOpenEmptiesBoxAndStaysOpen) {
  for (Outcome outcome : {Outcome::Invalid, Outcome::NotFound}) {
    dialog().showForOpen();
    dialog().tbFilename.setText("junk.ovl");
    link.openOutcome = outcome;
    dialog().cbFOOK.click();
    // Stops here if the dialog is gone, because dialog() would load a fresh one whose empty box
    // passes the check below.
    ASSERT_TRUE(slot.loaded());
    EXPECT_TRUE(dialog().visible());
    EXPECT_EQ(dialog().tbFilename.text(), "");
    EXPECT_EQ(dialog().caption(), "Open File...");
  }
  EXPECT_EQ(link.opened.size(), 2u);
}

TEST_F(FileDialogTest, SaveAsWithEmptyOrBlankBoxDoesNothing) {
  for (const char* text : {"", " "}) {
    dialog().showForSaveAs();
    // A caption that neither showing sets: were OK to show the dialog anew, this text would be
    // replaced.
    dialog().setCaption("something else");
    dialog().tbFilename.setText(text);
    dialog().cbFOOK.click();
    EXPECT_TRUE(link.savedAs.empty());
    EXPECT_TRUE(dialog().visible());
    EXPECT_EQ(dialog().caption(), "something else");
    EXPECT_EQ(dialog().mode(), dialogs::FileDialog::Mode::SaveAs);
  }
}

TEST_F(FileDialogTest, SaveAsSuccessClosesFailureStaysOpen) {
  dialog().showForSaveAs();
  dialog().tbFilename.setText("copy.ovl");
  link.saveAsResult = false;
  dialog().cbFOOK.click();
  ASSERT_EQ(link.savedAs.size(), 1u);
  EXPECT_EQ(link.savedAs[0].nameBoxText, "COPY.OVL");
  ASSERT_TRUE(slot.loaded());
  // Unlike a failed open, a failed save keeps the name, in the capitals it was handed over in, so
  // that the second click below can use it again.
  EXPECT_EQ(dialog().tbFilename.text(), "COPY.OVL");
  EXPECT_EQ(dialog().mode(), dialogs::FileDialog::Mode::SaveAs);

  link.saveAsResult = true;
  dialog().cbFOOK.click();
  EXPECT_FALSE(slot.loaded());
}

TEST_F(FileDialogTest, DriveChangeShowsThatDrivesCurrentDirectoryAndItsFiles) {
  dialog().showForOpen();
  testsupport::TempDir other;
  other.write("only.ovl", std::vector<uint8_t>{1});
  // Moves the lists only. The process stays in dir_, which is why picking the drive below leads
  // back there: the file count goes from 1 to 3.
  dialog().Dir1.setPath(other.path());
  EXPECT_EQ(dialog().File1.path(), other.path());
  EXPECT_EQ(dialog().File1.listCount(), 1);

  dialog().Drive1.setDrive("/");
  EXPECT_EQ(dialog().Dir1.path(), dir_.path());
  EXPECT_EQ(dialog().File1.path(), dir_.path());
  EXPECT_EQ(dialog().File1.listCount(), 3);
}

}  // namespace
