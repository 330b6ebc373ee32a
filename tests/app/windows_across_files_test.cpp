// The editor's windows are modeless: the file dialog, the transfer window and the weapon windows
// stay up while the user goes back to the main window and opens another file. These tests drive
// the whole editor with keys, as a user would, and check that no window acts on what it was
// shown for before.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/editor_app.h"
#include "app/editor_harness.h"
#include "dialogs/file_dialog.h"
#include "forms/boxes.h"
#include "forms/desktop.h"
#include "forms/keys.h"
#include "platform/file_system.h"
#include "support/cwd_guard.h"
#include "support/scripted_prompter.h"
#include "support/ship_fixture.h"

namespace {

using forms::KeyEvent;
using testsupport::readFile;

const shipdata::ReleaseInfo& rel(const char* code) {
  return *shipdata::releaseByCode(code);
}

class WindowsAcrossFilesTest : public ::testing::Test, protected apptest::EditorHarness {
 protected:
  void SetUp() override { startEditor(); }
  void TearDown() override { editor.reset(); }

  // A ship data file of the release with recognisable ships; returns its bytes.
  std::vector<uint8_t> writeShipFile(const std::string& name, const char* code, uint32_t seed) {
    testsupport::FixtureOptions opt;
    opt.ships = testsupport::sampleShips(rel(code), seed);
    opt.racks = testsupport::sampleRackTable(rel(code), seed);
    const std::vector<uint8_t> bytes = testsupport::makeShipFile(rel(code), seed, opt);
    dir.write(name, bytes);
    return bytes;
  }

  void press(int keyCode) { desktop.key(KeyEvent{keyCode, 0, 0}); }
  void type(const std::string& text) {
    for (char c : text) desktop.key(forms::charKey(static_cast<uint8_t>(c)));
  }
  // Alt+menu letter, then the access letters of the items down the submenus.
  void menu(char bar, const std::string& letters) {
    desktop.key(KeyEvent{bar, forms::kAltBit, 0});
    type(letters);
  }
  // F6 until the main window is in front.
  void backToMain() {
    for (int i = 0; i < 8 && desktop.activeForm() != &editor->mainWindow(); ++i)
      press(forms::key::kF6);
    ASSERT_EQ(desktop.activeForm(), &editor->mainWindow());
  }
  // File > Open, the name typed into the name box, Enter.
  void openByDialog(const std::string& name) {
    menu('F', "o");
    ASSERT_NE(desktop.activeForm(), nullptr);
    ASSERT_EQ(desktop.activeForm()->name(), "Fopen");
    ASSERT_EQ(desktop.activeForm()->caption(), "Open File...");
    type(name);
    press(forms::key::kEnter);
  }
  std::set<std::string> filesInDir() const {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
      names.insert(entry.path().filename().string());
    return names;
  }

  testsupport::TempDir dir;
  testsupport::CwdGuard cwd{dir.path()};
};

struct PendingSaveAsCase {
  const char* typed;
  bool exists;  // the typed name is another ship data file in the directory
};

class OpenWhileSaveAsPending : public WindowsAcrossFilesTest,
                               public ::testing::WithParamInterface<PendingSaveAsCase> {};

TEST_P(OpenWhileSaveAsPending, OpensAndNeverCopies) {
  const PendingSaveAsCase c = GetParam();
  const std::vector<uint8_t> game = writeShipFile("GAME.OVL", "1.1", 3);
  const std::vector<uint8_t> other =
      c.exists ? writeShipFile("OTHER.OVL", "1.0", 9) : std::vector<uint8_t>{};
  const std::set<std::string> before = filesInDir();

  openByDialog("game.ovl");
  ASSERT_EQ(state().currentFileName, "GAME.OVL");
  ASSERT_FALSE(editor->fileDialog().loaded());

  menu('F', "a");  // Save As: the dialog comes up and waits
  ASSERT_EQ(desktop.activeForm()->caption(), "Save As...");
  ASSERT_EQ(editor->fileDialog().get().mode(), dialogs::FileDialog::Mode::SaveAs);
  backToMain();
  openByDialog(c.typed);

  EXPECT_EQ(filesInDir(), before) << "no file may be created";
  EXPECT_EQ(readFile(dir.file("GAME.OVL")), game);
  if (c.exists) {
    EXPECT_EQ(readFile(dir.file("OTHER.OVL")), other);
    EXPECT_TRUE(prompter.shown().empty())
        << "no replace question: " << (prompter.shown().empty() ? "" : prompter.shown()[0].text);
    EXPECT_EQ(state().currentFileName, "OTHER.OVL");
    EXPECT_EQ(std::string(state().release->releaseCode), "1.0");
    EXPECT_EQ(editor->mainWindow().get<forms::Label>("lbOpenFile").caption(), "OTHER.OVL");
    EXPECT_FALSE(editor->fileDialog().loaded());
  } else {
    ASSERT_EQ(prompter.shown().size(), 1u);
    EXPECT_EQ(prompter.shown()[0].text, "OVL File Not Found");
    EXPECT_EQ(state().currentFileName, "GAME.OVL");
    EXPECT_EQ(std::string(state().release->releaseCode), "1.1");
  }
  const dialogs::FileDialog* dialog = editor->fileDialog().peek();
  EXPECT_TRUE(!dialog || dialog->mode() == dialogs::FileDialog::Mode::Open);
}

INSTANTIATE_TEST_SUITE_P(NewAndExistingName, OpenWhileSaveAsPending,
                         ::testing::Values(PendingSaveAsCase{"new.ovl", false},
                                           PendingSaveAsCase{"other.ovl", true}),
                         [](const auto& info) { return info.param.exists ? "Existing" : "New"; });

TEST_F(WindowsAcrossFilesTest, SaveAsAfterAPendingOpenStillCopies) {
  const std::vector<uint8_t> game = writeShipFile("GAME.OVL", "1.1", 3);
  openByDialog("GAME.OVL");
  menu('F', "o");
  backToMain();
  menu('F', "a");
  ASSERT_EQ(desktop.activeForm()->caption(), "Save As...");
  type("COPY.OVL");
  press(forms::key::kEnter);
  EXPECT_EQ(filesInDir(), (std::set<std::string>{"COPY.OVL", "GAME.OVL"}));
  EXPECT_EQ(state().currentFileName, "COPY.OVL");
  EXPECT_EQ(readFile(dir.file("GAME.OVL")), game);
  EXPECT_FALSE(editor->fileDialog().loaded());
}

TEST_F(WindowsAcrossFilesTest, ANameChosenFromTheListOpensThatVeryFile) {
  // Names differing only in case, and names that are not ASCII or not even UTF-8.
  const std::string cyrillic = "\xD1\x88\xD0\xB8\xD0\xBF.OVL", latin1 = "M\xE9.OVL";
  writeShipFile("A.OVL", "1.0", 3);
  writeShipFile("a.ovl", "1.1", 4);
  writeShipFile(cyrillic, "1.2", 5);
  writeShipFile(latin1, "1.1a", 6);
  struct Case {
    std::string listed;  // the list row chosen ("" for none)
    std::string typed;   // typed into the name box after that
    std::string opened;  // currentFileName afterwards
    const char* release;
  };
  const Case cases[] = {
      {"a.ovl", "", "a.ovl", "1.1"},      {"A.OVL", "", "A.OVL", "1.0"},
      {cyrillic, "", cyrillic, "1.2"},    {latin1, "", latin1, "1.1a"},
      {"a.ovl", "A.ovl", "A.OVL", "1.0"},  // typed: upper-cased, the exact spelling wins
      {"", "a.OVL", "A.OVL", "1.0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.listed + " / " + c.typed);
    menu('F', "o");
    dialogs::FileDialog& dialog = editor->fileDialog().get();
    if (!c.listed.empty()) {
      int row = -1;
      for (int i = 0; i < dialog.File1.listCount(); ++i)
        if (dialog.File1.list(i) == c.listed) row = i;
      ASSERT_GE(row, 0);
      dialog.File1.setListIndex(row);  // its Click puts the name into the box
    }
    if (!c.typed.empty()) dialog.tbFilename.setText(c.typed);
    dialog.cbFOOK.click();
    EXPECT_TRUE(prompter.shown().empty());
    EXPECT_FALSE(editor->fileDialog().loaded());
    EXPECT_EQ(state().currentFileName, c.opened);
    EXPECT_EQ(std::string(state().release->releaseCode), c.release);
    EXPECT_EQ(editor->mainWindow().get<forms::Label>("lbOpenFile").caption(), c.opened);
    backToMain();
  }
}

struct TransferCase {
  const char* item;  // access letter under File > Transfer Ship Data
  bool toUserDefined;
};

class TransferAfterAnotherFile : public WindowsAcrossFilesTest,
                                 public ::testing::WithParamInterface<TransferCase> {};

TEST_P(TransferAfterAnotherFile, OffersAndCopiesTheNewFilesShips) {
  const TransferCase c = GetParam();
  writeShipFile("NEW12.OVL", "1.2", 4);
  writeShipFile("OLD10.OVL", "1.0", 8);

  openByDialog("NEW12.OVL");
  ASSERT_EQ(std::string(state().release->releaseCode), "1.2");
  menu('F', std::string("t") + c.item);
  ASSERT_EQ(desktop.activeForm()->name(), "Create");
  {
    const auto& standard = desktop.activeForm()->get<forms::ListBox>("lbStdShips");
    ASSERT_EQ(standard.listCount(), 18);
    ASSERT_EQ(standard.list(17), "B-Wing");
  }
  backToMain();
  openByDialog("OLD10.OVL");
  ASSERT_EQ(std::string(state().release->releaseCode), "1.0");
  ASSERT_EQ(state().shipCount(), 22);

  menu('F', std::string("t") + c.item);
  forms::Form* dialog = desktop.activeForm();
  ASSERT_EQ(dialog->name(), "Create");
  auto& standard = dialog->get<forms::ListBox>("lbStdShips");
  auto& user = dialog->get<forms::ListBox>("lbUserDefShip");
  ASSERT_EQ(standard.listCount(), 17);
  EXPECT_EQ(standard.list(16), "Advanced TIE");
  EXPECT_EQ(standard.listIndex(), -1);
  EXPECT_EQ(user.listIndex(), -1);

  // "TIE Interceptor" and user-defined slot 3, which is ship 19 of a 22-ship file.
  const shipdata::ShipTable ships = state().shipTable;
  const shipdata::RackTable racks = state().rackTable;
  standard.setListIndex(4);
  user.setListIndex(2);
  dialog->get<forms::CommandButton>("cbCreateOK").click();

  const int source = c.toUserDefined ? 4 : 19;
  const int dest = c.toUserDefined ? 19 : 4;
  ASSERT_EQ(state().shipTable.size(), 22u);
  for (size_t i = 0; i < 22; ++i) {
    const size_t from = static_cast<size_t>(static_cast<int>(i) == dest ? source : i);
    EXPECT_EQ(state().shipTable[i], ships[from]) << "ship " << i;
    EXPECT_EQ(state().rackTable[i], racks[from]) << "racks " << i;
  }
  EXPECT_EQ(state().shipTable[static_cast<size_t>(dest)],
            testsupport::sampleShips(rel("1.0"), 8)[static_cast<size_t>(source)]);
  ASSERT_EQ(prompter.shown().size(), 1u);
  EXPECT_EQ(prompter.shown()[0].title, "Ship Data Transfer");
}

INSTANTIATE_TEST_SUITE_P(BothDirections, TransferAfterAnotherFile,
                         ::testing::Values(TransferCase{"s", true}, TransferCase{"u", false}),
                         [](const auto& info) {
                           return info.param.toUserDefined ? "ToUserDefined" : "ToStandard";
                         });

TEST_F(WindowsAcrossFilesTest, WindowsOfTheOldFileCloseOnlyWhenAnotherFileOpens) {
  writeShipFile("FIRST.OVL", "1.2", 4);
  writeShipFile("SECOND.OVL", "1.1", 6);
  testsupport::FixtureOptions invalid;
  invalid.withSignature = false;
  dir.write("JUNK.OVL", testsupport::makeShipFile(rel("1.1"), 2, invalid));

  openByDialog("FIRST.OVL");
  menu('W', "w");
  ASSERT_EQ(desktop.activeForm()->name(), "Choose");
  backToMain();
  menu('W', "r");
  ASSERT_EQ(desktop.activeForm()->name(), "Weapon1");
  editor->rackEditorDialog()->get<forms::TextBox>("tbXA0").setText("777");
  backToMain();
  menu('F', "ts");
  ASSERT_EQ(desktop.activeForm()->name(), "Create");
  backToMain();

  // Opens that fail keep everything as it was, the windows with what the user left in them.
  const shipdata::ShipTable ships = state().shipTable;
  const shipdata::RackTable racks = state().rackTable;
  openByDialog("MISSING.OVL");
  type("JUNK.OVL");
  press(forms::key::kEnter);
  ASSERT_EQ(prompter.shown().size(), 2u);
  EXPECT_EQ(prompter.shown()[0].text, "OVL File Not Found");
  EXPECT_EQ(prompter.shown()[1].text, "Invalid .OVL File");
  EXPECT_EQ(state().currentFileName, "FIRST.OVL");
  EXPECT_EQ(state().shipTable, ships);
  EXPECT_EQ(state().rackTable, racks);
  ASSERT_TRUE(editor->weaponChoiceDialog().loaded());
  ASSERT_TRUE(editor->rackEditorDialog().loaded());
  ASSERT_TRUE(editor->transferDialog().loaded());
  EXPECT_TRUE(editor->weaponChoiceDialog()->visible());
  EXPECT_TRUE(editor->rackEditorDialog()->visible());
  EXPECT_TRUE(editor->transferDialog()->visible());
  EXPECT_EQ(editor->rackEditorDialog()->get<forms::TextBox>("tbXA0").text(), "777");

  // The file dialog is still up with an empty name box: now a file that opens.
  ASSERT_EQ(desktop.activeForm()->name(), "Fopen");
  type("SECOND.OVL");
  press(forms::key::kEnter);
  ASSERT_EQ(state().currentFileName, "SECOND.OVL");
  EXPECT_FALSE(editor->weaponChoiceDialog().loaded());
  EXPECT_FALSE(editor->rackEditorDialog().loaded());
  EXPECT_FALSE(editor->transferDialog().loaded());
  EXPECT_EQ(desktop.activeForm(), &editor->mainWindow());
  EXPECT_EQ(desktop.shownForms().size(), 1u);

  // Opened again, the rack editor shows the new file's current ship.
  menu('W', "r");
  ASSERT_EQ(desktop.activeForm()->name(), "Weapon1");
  EXPECT_EQ(editor->rackEditorDialog()->get<forms::TextBox>("tbXA0").text(),
            std::to_string(testsupport::sampleRacks(0, 6)[0].x));
}

}  // namespace
