/*
 * Imports between ship files in two temporary folders and compares the destination's bytes with
 * what they should be afterwards. A typical test writes both files, fills the dialog, queues an
 * answer for the confirmation and presses OK, while the prompter records each message box in turn.
 * The dialog's checks run in a fixed order: empty names, files not found, the confirmation, then
 * the contents of the files. An import that is stopped leaves the destination as it was. The
 * editor's state is set up beside the files and compared again after each test.
 */
#include "dialogs/import_dialog.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "forms/boxes.h"
#include "forms/desktop.h"
#include "platform/fault_injection.h"
#include "platform/file_system.h"
#include "shipdata/ship_file.h"
#include "support/cwd_guard.h"
#include "support/dialog_harness.h"
#include "support/golden_screen.h"
#include "support/scripted_prompter.h"
#include "support/ship_fixture.h"

namespace {

namespace fs = std::filesystem;
using dialogs::ImportDialog;
using forms::CommandButton;
using forms::TextBox;
using testsupport::readFile;

const std::string kConfirmText =
    "Importing ship data will overwrite\rexisting data in destination file\r\r"
    "Are you sure you want to proceed?";

// Source files live in src/, destinations in dst/; the dialog opens in src/.
class ImportDialogTest : public ::testing::Test, protected testsupport::DialogHarness {
 protected:
  void SetUp() override {
    fs::create_directory(srcDir_);
    fs::create_directory(dstDir_);
    // If this fails, the test body is not run: the dialog starts from the current directory and
    // would list some other folder.
    ASSERT_TRUE(platform::setCurrentDirectory(srcDir_).ok());

    // The editor has a file of its own open; no import may touch it.
    const auto& release = *shipdata::releaseByCode("1.0");
    shipdata::ShipFileData data;
    data.release = &release;
    // No test uses seed 9 for its files, so ship data leaking from an import into the state would
    // differ from these tables.
    data.ships = testsupport::sampleShips(release, 9);
    data.racks = testsupport::sampleRackTable(release, 9);
    state.adopt(std::move(data), "OPEN.OVL", "/nowhere/OPEN.OVL");
    // Copied from the state and not from data, which has been moved from by now.
    stateShips_ = state.shipTable;
    stateRacks_ = state.rackTable;
  }
  void TearDown() override {
    EXPECT_EQ(state.shipTable, stateShips_);
    EXPECT_EQ(state.rackTable, stateRacks_);
    EXPECT_EQ(state.currentFileName, "OPEN.OVL");
  }

  // Builds the bytes of a ship file. Ships and racks come from the seed unless the options bring
  // their own, so a test can alter single ships and keep the rest. Source and destination get
  // different seeds, since with equal contents a missed import would go unnoticed.
  static std::vector<uint8_t> shipFile(const char* code, uint32_t seed,
                                       testsupport::FixtureOptions options = {}) {
    const auto& release = *shipdata::releaseByCode(code);
    if (options.ships.empty()) options.ships = testsupport::sampleShips(release, seed);
    if (options.racks.empty()) options.racks = testsupport::sampleRackTable(release, seed);
    return testsupport::makeShipFile(release, seed, options);
  }
  static std::string put(const std::string& dir, const std::string& name,
                         const std::vector<uint8_t>& bytes) {
    testsupport::writeFile(dir + "/" + name, bytes);
    return dir + "/" + name;
  }

  ImportDialog& dialog() { return slot.get(); }
  // Opens the dialog with the destination side showing dst/ and the boxes filled.
  ImportDialog& fill(const std::string& source, const std::string& dest) {
    // Needs no path for the source side, as the dialog opens in src/. Loops call this again on a
    // dialog that stayed open, so both boxes are set each time.
    ImportDialog& d = dialog();
    d.open();
    d.get<forms::DirListBox>("DestDir").setPath(dstDir_);
    d.get<TextBox>("tbSrcFileName").setText(source);
    d.get<TextBox>("tbDestFileName").setText(dest);
    return d;
  }
  // The click runs the whole import, message boxes included, before it returns. Answers therefore
  // have to be queued first.
  void pressOk() { dialog().get<CommandButton>("cbImportOK").click(); }
  std::vector<std::string> titles() const {
    std::vector<std::string> out;
    for (const auto& shown : prompter.shown()) out.push_back(shown.title);
    return out;
  }

  // srcDir_ and dstDir_ are built from tmp_ and so come after it. Destruction runs in reverse: the
  // dialog slot goes before cwd_, and cwd_ before tmp_.
  testsupport::TempDir tmp_;
  testsupport::CwdGuard cwd_;
  std::string srcDir_ = tmp_.file("src"), dstDir_ = tmp_.file("dst");
  shipdata::ShipTable stateShips_;
  shipdata::RackTable stateRacks_;
  forms::FormSlot<ImportDialog> slot = slotFor<ImportDialog>();
};

TEST_F(ImportDialogTest, OpensWithTheFocusInTheSourceBox) {
  ImportDialog& d = dialog();
  d.open();
  // Both directory lists show the temporary path, which is not the same on each run, so their rows
  // are left out.
  testsupport::expectGoldenScreen(
      desktop, "golden_import_dialog.txt",
      {testsupport::listRows(d.control("SrcDir")), testsupport::listRows(d.control("DestDir"))});
}

TEST_F(ImportDialogTest, TabOrderAndButtons) {
  ImportDialog& d = dialog();
  EXPECT_EQ(d.name(), "Import");
  std::vector<std::string> order;
  for (const forms::Control* control : d.tabOrder()) order.push_back(control->name());
  EXPECT_EQ(order, (std::vector<std::string>{"tbSrcFileName", "SrcDrive", "SrcDir", "lbSrcFiles",
                                             "tbDestFileName", "DestDrive", "DestDir",
                                             "lbDestFiles", "cbImportOK", "cbImportCancel"}));
  EXPECT_TRUE(d.get<CommandButton>("cbImportOK").isDefault());
  EXPECT_TRUE(d.get<CommandButton>("cbImportCancel").isCancel());
  EXPECT_EQ(d.get<forms::FileListBox>("lbSrcFiles").pattern(), "*.*");
}

TEST_F(ImportDialogTest, ImportsSameFamilyAndLeavesDestinationCurrent) {
  const auto& release = *shipdata::releaseByCode("1.1");
  testsupport::FixtureOptions options;
  options.ships = testsupport::sampleShips(release, 1);
  options.racks = testsupport::sampleRackTable(release, 1);
  // A ship whose engine power is zero or negative is not imported; one of each is planted here.
  options.ships[4].enginePower = 0;
  options.ships[7].enginePower = -5;
  put(srcDir_, "src.ovl", shipFile("1.1", 1, options));
  // Starts as the destination's own bytes, which are written to disk as they are, and is then
  // patched ship by ship into the expected result. Whatever is not patched, such as ships 4 and 7
  // and the bytes outside the ship and rack entries, must come out as it was.
  std::vector<uint8_t> expected = shipFile("1.1", 2);
  const std::string destPath = put(dstDir_, "Dest.ovl", expected);
  for (int i = 0; i < release.shipCount; ++i) {
    if (i == 4 || i == 7) continue;  // skipped: destination keeps its ship
    testsupport::putShipEntry(expected, release, i, options.ships[static_cast<size_t>(i)]);
    testsupport::putRacks(expected, release, i, options.racks[static_cast<size_t>(i)]);
  }

  // The source box stays empty at first, to be filled by a double click in the list, while the
  // destination is typed in another case than the stored Dest.ovl.
  ImportDialog& d = fill("", "dest.ovl");
  auto& srcFiles = d.get<forms::FileListBox>("lbSrcFiles");
  ASSERT_EQ(srcFiles.listCount(), 1);
  srcFiles.setListIndex(0);
  srcFiles.fireDblClick();
  EXPECT_EQ(d.get<TextBox>("tbSrcFileName").text(), "src.ovl");  // as stored
  prompter.queueAnswer(forms::Answer::Yes);
  pressOk();

  EXPECT_EQ(readFile(destPath), expected);
  EXPECT_FALSE(slot.loaded());
  ASSERT_EQ(prompter.shown().size(), 2u);
  EXPECT_EQ(prompter.shown()[0].text, kConfirmText);
  EXPECT_EQ(prompter.shown()[0].title, "Import Confirmation");
  EXPECT_EQ(prompter.shown()[0].style, forms::kYesNoDefaultNo);
  // A name chosen from the list keeps its stored spelling and a typed one is shown in capitals, so
  // the text has DEST.OVL although the file is Dest.ovl.
  EXPECT_EQ(prompter.shown()[1].text, "Import of src.ovl\rto DEST.OVL complete");
  EXPECT_EQ(desktop.hintLine(), "Imported src.ovl into DEST.OVL");
  EXPECT_EQ(prompter.shown()[1].title, "Import Ship Data");
  EXPECT_EQ(prompter.shown()[1].style, forms::kOkBox);
  // The import leaves the process in the destination's folder. Canonical paths are compared
  // because a temporary path may contain symbolic links.
  EXPECT_EQ(fs::canonical(platform::currentDirectory()), fs::canonical(dstDir_));
}

TEST_F(ImportDialogTest, ImportIntoItselfChangesNothing) {
  const std::vector<uint8_t> bytes = shipFile("1.2", 5);
  const std::string path = put(srcDir_, "SELF.OVL", bytes);
  // Two spellings of one file. fill points the destination side at dst/, so the next line moves it
  // to src/.
  ImportDialog& d = fill("self.ovl", "SELF.OVL");
  d.get<forms::DirListBox>("DestDir").setPath(srcDir_);
  prompter.queueAnswer(forms::Answer::Yes);
  pressOk();
  EXPECT_EQ(readFile(path), bytes);
  EXPECT_EQ(titles(), (std::vector<std::string>{"Import Confirmation", "Import Ship Data"}));
}

TEST_F(ImportDialogTest, NamesThatAreNotFound) {
  const std::vector<uint8_t> src = shipFile("1.0", 1), dst = shipFile("1.0", 2);
  put(srcDir_, "SRC.OVL", src);
  const std::string destPath = put(dstDir_, "DEST.OVL", dst);
  // A box takes a bare file name only. ../src/SRC.OVL does lead to an existing file and S*.OVL
  // would match one, yet both count as not found, as does a name that exists only in the other
  // side's folder.
  struct Case {
    const char* source;
    const char* dest;
    const char* message;
    bool sourceEmptied;
  } cases[] = {
      {"NONE.OVL", "NONE2.OVL", "Source OVL File Not Found", true},  // source checked first
      {"none.ovl", "DEST.OVL", "Source OVL File Not Found", true},
      {"SRC.OVL", "none.ovl", "Destination OVL File Not Found", false},
      {"../src/SRC.OVL", "DEST.OVL", "Source OVL File Not Found", true},
      {"S*.OVL", "DEST.OVL", "Source OVL File Not Found", true},
      {"SRC.OVL", "../dst/DEST.OVL", "Destination OVL File Not Found", false},
      {"SRC.OVL", "DEST.OV?", "Destination OVL File Not Found", false},
      {"SRC.OVL", "SRC.OVL", "Destination OVL File Not Found", false},  // not in dst/
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.source) + " / " + c.dest);
    prompter.clearShown();
    ImportDialog& d = fill(c.source, c.dest);
    pressOk();
    ASSERT_EQ(prompter.shown().size(), 1u);
    EXPECT_EQ(prompter.shown()[0].text, c.message);
    EXPECT_EQ(prompter.shown()[0].title, "Import Error");
    ASSERT_TRUE(slot.loaded());
    const auto& srcBox = d.get<TextBox>("tbSrcFileName");
    const auto& destBox = d.get<TextBox>("tbDestFileName");
    // The side at fault is emptied and gets the focus; the other keeps its name in capitals. For
    // SRC.OVL and none.ovl the boxes end as SRC.OVL and empty.
    EXPECT_EQ(srcBox.text(), c.sourceEmptied ? "" : platform::toUpper(c.source));
    EXPECT_EQ(destBox.text(), c.sourceEmptied ? platform::toUpper(c.dest) : "");
    EXPECT_EQ(d.focused(), c.sourceEmptied ? &srcBox : &destBox);
  }
  EXPECT_EQ(readFile(destPath), dst);
}

TEST_F(ImportDialogTest, EmptyNameBoxStopsBeforeAnything) {
  put(srcDir_, "SRC.OVL", shipFile("1.0", 1));
  const struct {
    const char* source;
    const char* dest;
  } cases[] = {{"", "dest.ovl"}, {"src.ovl", ""}, {"", ""}};
  // dst/ holds no file here, so the message shows that this check comes before the search for
  // either name.
  for (const auto& c : cases) {
    prompter.clearShown();
    ImportDialog& d = fill(c.source, c.dest);
    pressOk();
    ASSERT_EQ(prompter.shown().size(), 1u);
    EXPECT_EQ(prompter.shown()[0].text, "BOTH filenames must be specified");
    EXPECT_EQ(prompter.shown()[0].title, "Filename Error");
    EXPECT_EQ(d.get<TextBox>("tbSrcFileName").text(), c.source);  // not yet upper-cased
    EXPECT_EQ(d.get<TextBox>("tbDestFileName").text(), c.dest);
  }
}

TEST_F(ImportDialogTest, DeclinedConfirmationWritesNothingAndCloses) {
  put(srcDir_, "SRC.OVL", shipFile("1.0", 1));
  const std::vector<uint8_t> dst = shipFile("1.0", 2);
  const std::string destPath = put(dstDir_, "DEST.OVL", dst);
  fill("SRC.OVL", "DEST.OVL");
  prompter.queueAnswer(forms::Answer::No);
  pressOk();
  EXPECT_EQ(readFile(destPath), dst);
  EXPECT_FALSE(slot.loaded());
  EXPECT_EQ(titles(), std::vector<std::string>{"Import Confirmation"});
  // Only the confirmation's own default (No) may stand in for an answer.
  prompter.clearShown();
  fill("SRC.OVL", "DEST.OVL");
  pressOk();
  EXPECT_EQ(readFile(destPath), dst);
  EXPECT_FALSE(slot.loaded());
}

// A source or destination the import cannot read: one message with OK only, the dialog stays
// open and the destination keeps every byte. A file of no known release empties its side's box.
TEST_F(ImportDialogTest, UnusableFileOnEitherSideWritesNothing) {
  testsupport::FixtureOptions invalid;
  invalid.withSignature = false;
  testsupport::FixtureOptions shortFile;
  // One byte below the length that release needs: the file is still recognised, so it fails as an
  // import error and not as an invalid file.
  shortFile.length = shipdata::requiredLength(*shipdata::releaseByCode("1.1a")) - 1;
  struct Case {
    const char* name;
    const char* release;
    const testsupport::FixtureOptions* spoilt;
    bool sourceSpoilt;          // else the destination
    bool destReadOnly;          // the destination cannot be opened for writing
    const char *source, *dest;  // as typed
    const char* title;
    const char* message;              // nullptr: not checked
    const char *sourceBox, *destBox;  // afterwards; nullptr: not checked
  } cases[] = {
      {"source of no release", "1.0", &invalid, true, false, "src.ovl", "dest.ovl",
       "Version Info...", "SRC.OVL is invalid .OVL File", "", "DEST.OVL"},
      {"destination of no release", "1.0", &invalid, false, false, "src.ovl", "dest.ovl",
       "Version Info...", "DEST.OVL is invalid .OVL File", "SRC.OVL", ""},
      {"read-only destination of no release", "1.0", &invalid, false, true, "src.ovl", "dest.ovl",
       "Version Info...", "DEST.OVL is invalid .OVL File", "SRC.OVL", ""},
      {"short source", "1.1a", &shortFile, true, false, "SRC.OVL", "DEST.OVL", "Import Error",
       nullptr, nullptr, nullptr},
      {"short destination", "1.1a", &shortFile, false, false, "SRC.OVL", "DEST.OVL", "Import Error",
       nullptr, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    prompter.clearShown();
    const testsupport::FixtureOptions sound;
    put(srcDir_, "SRC.OVL", shipFile(c.release, 1, c.sourceSpoilt ? *c.spoilt : sound));
    const std::vector<uint8_t> dst = shipFile(c.release, 2, c.sourceSpoilt ? sound : *c.spoilt);
    const std::string destPath = put(dstDir_, "DEST.OVL", dst);
    ImportDialog& d = fill(c.source, c.dest);
    // The question comes before the contents are examined, so even these files need a Yes to get
    // as far as the error.
    prompter.queueAnswer(forms::Answer::Yes);
    // The write failure is armed, yet the expected message is about an invalid file: the release
    // check has the say over the failed opening.
    if (c.destReadOnly)
      platform::faults::failNext(platform::faults::Op::OpenWrite, destPath, EACCES);
    pressOk();
    // Disarms a failure that was not used up, which could otherwise strike the next case.
    platform::faults::clear();
    EXPECT_EQ(titles(), (std::vector<std::string>{"Import Confirmation", c.title}));
    ASSERT_EQ(prompter.shown().size(), 2u);
    EXPECT_EQ(prompter.shown()[1].style, forms::kOkBox);
    if (c.message) {
      EXPECT_EQ(prompter.shown()[1].text, c.message);
    }
    ASSERT_TRUE(slot.loaded());
    EXPECT_TRUE(d.visible());
    // The rows give both boxes or neither, so this condition covers destBox too; comparing a
    // string with a null pointer would be undefined.
    if (c.sourceBox) {
      EXPECT_EQ(d.get<TextBox>("tbSrcFileName").text(), c.sourceBox);
      EXPECT_EQ(d.get<TextBox>("tbDestFileName").text(), c.destBox);
    }
    EXPECT_EQ(readFile(destPath), dst);
  }
}

TEST_F(ImportDialogTest, CancelClosesWithoutWriting) {
  put(srcDir_, "SRC.OVL", shipFile("1.0", 1));
  const std::vector<uint8_t> dst = shipFile("1.0", 2);
  const std::string destPath = put(dstDir_, "DEST.OVL", dst);
  fill("SRC.OVL", "DEST.OVL");
  desktop.key(forms::KeyEvent{forms::key::kEscape, 0, 0});
  EXPECT_FALSE(slot.loaded());
  EXPECT_TRUE(prompter.shown().empty());
  EXPECT_EQ(readFile(destPath), dst);

  // The next opening starts with empty boxes.
  ImportDialog& d = dialog();
  EXPECT_EQ(d.get<TextBox>("tbSrcFileName").text(), "");
  EXPECT_EQ(d.get<TextBox>("tbDestFileName").text(), "");
}

TEST_F(ImportDialogTest, ACaseTwinChosenFromTheListIsTheFileImportedInto) {
  put(srcDir_, "SRC.OVL", shipFile("1.0", 1));
  const std::vector<uint8_t> upper = shipFile("1.0", 2), lower = shipFile("1.0", 3);
  // Needs a file system that tells case apart; otherwise the second file would replace the first.
  const std::string upperPath = put(dstDir_, "D.OVL", upper);
  const std::string lowerPath = put(dstDir_, "d.ovl", lower);
  ImportDialog& d = fill("SRC.OVL", "");
  auto& destFiles = d.get<forms::FileListBox>("lbDestFiles");
  ASSERT_EQ(destFiles.listCount(), 2);
  // The order of two names that differ only in case is left open, so the row is looked up.
  destFiles.setListIndex(destFiles.list(0) == "d.ovl" ? 0 : 1);
  destFiles.fireDblClick();
  EXPECT_EQ(d.get<TextBox>("tbDestFileName").text(), "d.ovl");
  prompter.queueAnswer(forms::Answer::Yes);
  pressOk();
  ASSERT_EQ(prompter.shown().size(), 2u);
  // Keeping the stored spelling is what picks the right twin: in capitals the name would be D.OVL,
  // the other file.
  EXPECT_EQ(prompter.shown()[1].text, "Import of SRC.OVL\rto d.ovl complete");
  EXPECT_EQ(readFile(upperPath), upper);
  EXPECT_NE(readFile(lowerPath), lower);
}

TEST_F(ImportDialogTest, DirectoryChangeRelistsThatSidesFiles) {
  put(dstDir_, "ONE.OVL", shipFile("1.0", 1));
  put(dstDir_, "two.ovl", shipFile("1.0", 2));
  ImportDialog& d = dialog();
  d.open();
  auto& destFiles = d.get<forms::FileListBox>("lbDestFiles");
  EXPECT_EQ(destFiles.listCount(), 0);
  d.get<forms::DirListBox>("DestDir").setPath(dstDir_);
  ASSERT_EQ(destFiles.listCount(), 2);
  destFiles.setListIndex(1);
  destFiles.fireDblClick();
  EXPECT_EQ(d.get<TextBox>("tbDestFileName").text(), "two.ovl");
  // The source side is untouched by the other side's change of folder and double click.
  EXPECT_EQ(d.get<TextBox>("tbSrcFileName").text(), "");
  EXPECT_EQ(d.get<forms::FileListBox>("lbSrcFiles").listCount(), 0);
}

}  // namespace
