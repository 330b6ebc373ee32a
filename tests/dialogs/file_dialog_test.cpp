#include "dialogs/file_dialog.h"

#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <vector>

#include "forms/boxes.h"
#include "forms/desktop.h"
#include "platform/file_system.h"
#include "support/golden_screen.h"
#include "support/scripted_prompter.h"
#include "support/ship_fixture.h"

namespace {

using dialogs::FileChoice;
using dialogs::FileDialog;
using Outcome = dialogs::MainWindowLink::OpenOutcome;

class FakeLink : public dialogs::MainWindowLink {
 public:
  void showShip(int) override {}
  std::string longNameText() const override { return {}; }
  Outcome openShipFile(const FileChoice& choice) override {
    opened.push_back(choice);
    return openOutcome;
  }
  bool saveShipFileAs(const FileChoice& choice) override {
    savedAs.push_back(choice);
    return saveAsResult;
  }
  std::vector<FileChoice> opened, savedAs;
  Outcome openOutcome = Outcome::Opened;
  bool saveAsResult = true;
};

class FileDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    oldCwd_ = platform::currentDirectory();
    for (const char* name : {"alpha.ovl", "BETA.OVL", "gamma.plt"})
      dir_.write(name, std::vector<uint8_t>{1, 2, 3});
    ASSERT_TRUE(platform::setCurrentDirectory(dir_.path()).ok());
    desktop_.setPrompter(&prompter_);
  }
  void TearDown() override { platform::setCurrentDirectory(oldCwd_); }

  FileDialog& dialog() { return slot_.get(); }
  void press(int keyCode) {
    forms::KeyEvent e;
    e.keyCode = keyCode;
    desktop_.key(e);
  }
  int fileIndex(const std::string& shown) {
    for (int i = 0; i < dialog().File1.listCount(); ++i)
      if (dialog().File1.list(i) == shown) return i;
    return -1;
  }

  testsupport::TempDir dir_;
  std::string oldCwd_;
  forms::Desktop desktop_;
  testsupport::ScriptedPrompter prompter_;
  shipdata::ProgramState state_;
  FakeLink link_;
  dialogs::DialogServices services_{state_, desktop_, link_};
  forms::FormSlot<FileDialog> slot_{desktop_,
                                    [this] { return std::make_unique<FileDialog>(services_); }};
};

TEST_F(FileDialogTest, OpensWithTheFocusInTheNameBox) {
  dialog().showForOpen();
  // The directory list shows the temporary directory's path: left out.
  testsupport::expectGoldenScreen(desktop_, "golden_file_dialog.txt",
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
  dialog().File1.setListIndex(0);
  forms::Control* lists[] = {&dialog().File1, &dialog().Dir1};
  for (forms::Control* focused : lists) {
    SCOPED_TRACE(focused->name());
    focused->setFocus();
    const forms::Screen& screen = desktop_.render();
    for (forms::Control* list : lists) {
      int blue = 0, pointers = 0;
      for (int r = list->screenRow(); r < list->screenRow() + list->height(); ++r) {
        if (screen.at(r, list->screenCol()).ch == forms::cp437::kPointerRight) ++pointers;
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
  EXPECT_EQ(state_.fileDialogMode, 0);
  EXPECT_EQ(dialog().Dir1.path(), dir_.path());
  EXPECT_EQ(dialog().File1.listCount(), 3);
  EXPECT_GE(fileIndex("ALPHA.OVL"), 0);
  EXPECT_EQ(dialog().tbFilename.text(), "");

  // A file added while the dialog is loaded shows after the next show.
  dir_.write("delta.ovl", std::vector<uint8_t>{1});
  dialog().showForSaveAs();
  EXPECT_EQ(dialog().caption(), "Save As...");
  EXPECT_EQ(state_.fileDialogMode, 1);
  EXPECT_GE(fileIndex("DELTA.OVL"), 0);
}

TEST_F(FileDialogTest, EnterInNameBoxOpensTheTypedNameUpperCased) {
  dialog().showForOpen();
  dialog().File1.setListIndex(fileIndex("BETA.OVL"));
  dialog().tbFilename.setText("alpha.ovl");  // typed after the click: takes precedence
  dialog().setFocus(dialog().tbFilename);
  link_.openOutcome = Outcome::Opened;
  press(forms::key::kEnter);
  ASSERT_EQ(link_.opened.size(), 1u);
  EXPECT_EQ(link_.opened[0].nameBoxText, "ALPHA.OVL");
  EXPECT_EQ(link_.opened[0].listFileName, "BETA.OVL");
  EXPECT_EQ(link_.opened[0].directory, dir_.path());
  EXPECT_EQ(link_.opened[0].drive, "/");
  EXPECT_FALSE(slot_.loaded());  // opened: hidden and unloaded
}

TEST_F(FileDialogTest, EscInNameBoxCancelsAndResetsSaveAsMode) {
  dialog().showForSaveAs();
  dialog().tbFilename.setText("NEW.OVL");
  dialog().setFocus(dialog().tbFilename);
  press(forms::key::kEscape);
  EXPECT_FALSE(slot_.loaded());
  EXPECT_EQ(state_.fileDialogMode, 0);
  EXPECT_TRUE(link_.savedAs.empty());
  // The next use starts fresh and OK opens rather than saves.
  dialog().showForOpen();
  EXPECT_EQ(dialog().tbFilename.text(), "");
  dialog().tbFilename.setText("ALPHA.OVL");
  dialog().cbFOOK.click();
  EXPECT_EQ(link_.opened.size(), 1u);
  EXPECT_TRUE(link_.savedAs.empty());
}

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
    link_ = FakeLink{};
    for (bool saveAs : c.shownForSaveAs) {
      if (saveAs)
        dialog().showForSaveAs();
      else
        dialog().showForOpen();
    }
    EXPECT_EQ(dialog().caption(), c.savesAs ? "Save As..." : "Open File...");
    EXPECT_EQ(state_.fileDialogMode, c.savesAs ? 1 : 0);
    dialog().tbFilename.setText("NEW.OVL");
    dialog().cbFOOK.click();
    EXPECT_EQ(link_.savedAs.size(), c.savesAs ? 1u : 0u);
    EXPECT_EQ(link_.opened.size(), c.savesAs ? 0u : 1u);
    EXPECT_FALSE(slot_.loaded());
    state_.fileDialogMode = 0;
  }
}

TEST_F(FileDialogTest, KeyDownHandlerActsOnEnterAndEscOnly) {
  dialog().showForOpen();
  int code = 'A';
  dialog().tbFilename.onKeyDown(code, 0);
  EXPECT_EQ(code, 'A');
  EXPECT_TRUE(link_.opened.empty());
  dialog().tbFilename.setText("X");
  code = forms::key::kEnter;
  dialog().tbFilename.onKeyDown(code, 0);
  EXPECT_EQ(link_.opened.size(), 1u);
}

TEST_F(FileDialogTest, FileListClickFillsBoxAndDoubleClickOpensAtOnce) {
  dialog().showForOpen();
  dialog().File1.setListIndex(fileIndex("GAMMA.PLT"));
  EXPECT_EQ(dialog().tbFilename.text(), "GAMMA.PLT");
  EXPECT_TRUE(link_.opened.empty());

  dialog().File1.setListIndex(fileIndex("ALPHA.OVL"));
  dialog().File1.fireDblClick();
  ASSERT_EQ(link_.opened.size(), 1u);
  EXPECT_EQ(link_.opened[0].nameBoxText, "ALPHA.OVL");
  EXPECT_FALSE(slot_.loaded());
}

TEST_F(FileDialogTest, DoubleClickInSaveAsModeSavesUnderThatName) {
  dialog().showForSaveAs();
  dialog().File1.setListIndex(fileIndex("BETA.OVL"));
  dialog().File1.fireDblClick();
  ASSERT_EQ(link_.savedAs.size(), 1u);
  EXPECT_EQ(link_.savedAs[0].nameBoxText, "BETA.OVL");
  EXPECT_TRUE(link_.opened.empty());
  EXPECT_EQ(state_.fileDialogMode, 0);
  EXPECT_FALSE(slot_.loaded());
}

TEST_F(FileDialogTest, EmptyBoxHandsOverTheListSelection) {
  dialog().showForOpen();
  dialog().File1.setListIndex(fileIndex("BETA.OVL"));
  dialog().tbFilename.setText("");
  dialog().cbFOOK.click();
  ASSERT_EQ(link_.opened.size(), 1u);
  EXPECT_EQ(link_.opened[0].nameBoxText, "");
  EXPECT_EQ(link_.opened[0].listFileName, "BETA.OVL");
}

TEST_F(FileDialogTest, FailedOpenEmptiesBoxAndStaysOpen) {
  for (Outcome outcome : {Outcome::Invalid, Outcome::NotFound}) {
    dialog().showForOpen();
    dialog().tbFilename.setText("junk.ovl");
    link_.openOutcome = outcome;
    dialog().cbFOOK.click();
    ASSERT_TRUE(slot_.loaded());
    EXPECT_TRUE(dialog().visible());
    EXPECT_EQ(dialog().tbFilename.text(), "");
    EXPECT_EQ(dialog().caption(), "Open File...");
  }
  EXPECT_EQ(link_.opened.size(), 2u);
}

TEST_F(FileDialogTest, SaveAsWithEmptyOrBlankBoxDoesNothing) {
  for (const char* text : {"", " "}) {
    dialog().showForSaveAs();
    dialog().setCaption("something else");
    dialog().tbFilename.setText(text);
    dialog().cbFOOK.click();
    EXPECT_TRUE(link_.savedAs.empty());
    EXPECT_TRUE(dialog().visible());
    EXPECT_EQ(dialog().caption(), "something else");
    EXPECT_EQ(state_.fileDialogMode, 1);
  }
}

TEST_F(FileDialogTest, SaveAsSuccessClosesFailureStaysOpen) {
  dialog().showForSaveAs();
  dialog().tbFilename.setText("copy.ovl");
  link_.saveAsResult = false;
  dialog().cbFOOK.click();
  ASSERT_EQ(link_.savedAs.size(), 1u);
  EXPECT_EQ(link_.savedAs[0].nameBoxText, "COPY.OVL");
  ASSERT_TRUE(slot_.loaded());
  EXPECT_EQ(dialog().tbFilename.text(), "COPY.OVL");
  EXPECT_EQ(state_.fileDialogMode, 1);

  link_.saveAsResult = true;
  dialog().cbFOOK.click();
  EXPECT_FALSE(slot_.loaded());
  EXPECT_EQ(state_.fileDialogMode, 0);
}

TEST_F(FileDialogTest, DriveChangeShowsThatDrivesCurrentDirectoryAndItsFiles) {
  dialog().showForOpen();
  testsupport::TempDir other;
  other.write("only.ovl", std::vector<uint8_t>{1});
  dialog().Dir1.setPath(other.path());
  EXPECT_EQ(dialog().File1.path(), other.path());
  EXPECT_EQ(dialog().File1.listCount(), 1);

  dialog().Drive1.setDrive("/");
  EXPECT_EQ(dialog().Dir1.path(), dir_.path());
  EXPECT_EQ(dialog().File1.path(), dir_.path());
  EXPECT_EQ(dialog().File1.listCount(), 3);
}

}  // namespace
