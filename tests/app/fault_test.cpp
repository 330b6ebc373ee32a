// The editor under failing disks and files that change behind its back: every failure shows a
// message box, and no file is created, extended, truncated or otherwise touched.
#include <gtest/gtest.h>

#include <cctype>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/file_commands.h"
#include "app/main_window.h"
#include "app/print_report.h"
#include "app/status_labels.h"
#include "dialogs/import_dialog.h"
#include "dialogs/pilot_dialog.h"
#include "forms/boxes.h"
#include "forms/desktop.h"
#include "platform/fault_injection.h"
#include "platform/file_system.h"
#include "shipdata/ship_file.h"
#include "shipdata/ship_import.h"
#include "support/cwd_guard.h"
#include "support/dialog_harness.h"
#include "support/file_tree.h"
#include "support/scripted_prompter.h"
#include "support/ship_fixture.h"

namespace {

namespace fs = std::filesystem;
namespace faults = platform::faults;
using Op = faults::Op;
using Bytes = std::vector<uint8_t>;
using Tree = testsupport::FileTree;
const auto snapshot = testsupport::fileTree;

const shipdata::ReleaseInfo& release(const char* code) {
  return *shipdata::releaseByCode(code);
}

class FaultTest : public ::testing::Test, protected testsupport::DialogHarness {
 protected:
  void SetUp() override { fs::create_directory(dir_.file("out")); }
  void TearDown() override { faults::clear(); }

  // Generates GAME.OVL, opens it in the main window and edits a box so that a save writes.
  void openGame() {
    image_ = testsupport::makeShipFile(release("1.2"), 11);
    path_ = dir_.write("GAME.OVL", image_);
    dialogs::FileChoice choice{"GAME.OVL", "", "/", dir_.path()};
    ASSERT_EQ(app::openShipFile(state, window(), prompter, choice),
              dialogs::MainWindowLink::OpenOutcome::Opened);
    window().get<forms::TextBox>("tbHull").setText("1234");
    prompter.clearShown();
  }
  void saveAs(const std::string& name, const std::string& directory) {
    saved_ = app::saveShipFileAs(state, window(), prompter, {name, "", "/", directory});
  }
  void save() {
    prompter.queueAnswer(forms::Answer::Yes);
    app::saveShipFile(state, window(), prompter);
  }
  app::ShipWindow& window() { return mainSlot_.get(); }
  const testsupport::ScriptedPrompter::Shown& lastBox() const {
    static const testsupport::ScriptedPrompter::Shown none;
    return prompter.shown().empty() ? none : prompter.shown().back();
  }

  testsupport::TempDir dir_;
  testsupport::CwdGuard cwd_;
  forms::FormSlot<app::ShipWindow> mainSlot_{
      desktop, [this] { return std::make_unique<app::ShipWindow>(state); }};
  Bytes image_;
  std::string path_;
  bool saved_ = true;
};

// What happens to the open file between open and save.
struct Change {
  const char* name;
  std::function<void(const std::string& path, const Bytes& image)> apply;
  bool saveAsStillWorks;  // the open file can still be read and copied
};

const Change kChanges[] = {
    {"read-only",
     [](const std::string& path, const Bytes&) { faults::failNext(Op::OpenWrite, path, EACCES); },
     true},
    {"deleted", [](const std::string& path, const Bytes&) { fs::remove(path); }, false},
    {"truncated",
     [](const std::string& path, const Bytes& image) {
       testsupport::writeFile(path, Bytes(image.begin(), image.begin() + image.size() / 2));
     },
     false},
    {"cut by one byte",
     [](const std::string& path, const Bytes& image) {
       (void)image;
       fs::resize_file(path, shipdata::requiredLength(release("1.2")) - 1);
     },
     false},
    {"replaced by another release",
     [](const std::string& path, const Bytes&) {
       testsupport::writeFile(path, testsupport::makeShipFile(release("1.0"), 5));
     },
     false},
};

class ChangedFileTest : public FaultTest, public ::testing::WithParamInterface<Change> {};

TEST_P(ChangedFileTest, SaveReportsAndTouchesNothing) {
  openGame();
  GetParam().apply(path_, image_);
  const Tree before = snapshot(dir_.path());
  save();
  EXPECT_EQ(lastBox().title, "Save Error");
  EXPECT_EQ(lastBox().style, forms::kOkBox);
  faults::clear();
  EXPECT_EQ(snapshot(dir_.path()), before);
  EXPECT_EQ(state.currentFileName, "GAME.OVL");
}

TEST_P(ChangedFileTest, SaveAsCopiesOnlyAFileStillReadable) {
  openGame();
  GetParam().apply(path_, image_);
  const Tree before = snapshot(dir_.path());
  saveAs("COPY.OVL", dir_.file("out"));
  faults::clear();
  Tree after = snapshot(dir_.path());
  if (GetParam().saveAsStillWorks) {
    EXPECT_TRUE(saved_);
    ASSERT_EQ(after.count("out/COPY.OVL"), 1u);
    after.erase("out/COPY.OVL");
    EXPECT_EQ(after, before);  // the source itself is never written
  } else {
    EXPECT_FALSE(saved_);
    EXPECT_EQ(lastBox().title, "Save Error");
    EXPECT_EQ(after, before);
    EXPECT_EQ(state.currentFileName, "GAME.OVL");
  }
}

INSTANTIATE_TEST_SUITE_P(, ChangedFileTest, ::testing::ValuesIn(kChanges), [](const auto& info) {
  std::string n = info.param.name;
  for (char& c : n)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return n;
});

// Failures of the target directory during Save As.
struct TargetFault {
  const char* name;
  Op op;
  int error;
  int skip;
  const char* title;
  const char* reason;
};

const TargetFault kTargetFaults[] = {
    {"ReadOnlyDirectory", Op::OpenWrite, EACCES, 0, "Save As...", "Permission denied"},
    {"ReadOnlyFileSystem", Op::OpenWrite, EROFS, 0, "Save As...", "Read-only file system"},
    {"DiskFullWhileCopying", Op::Write, ENOSPC, 0, "Save As...", "Disk full"},
    {"DiskFullAtFlushOfCopy", Op::Sync, ENOSPC, 0, "Save As...", "Disk full"},
    {"RenameRefused", Op::Rename, EACCES, 0, "Save As...", "Permission denied"},
    // The copy is made, then writing the tables into it fails.
    {"DiskFullWhileSavingIntoCopy", Op::Write, ENOSPC, 1, "Save As...", "Disk full"},
    {"DiskFullAtFlushOfSave", Op::Sync, ENOSPC, 1, "Save As...", "Disk full"},
};

class SaveAsTargetTest : public FaultTest, public ::testing::WithParamInterface<TargetFault> {};

TEST_P(SaveAsTargetTest, ReportsAndLeavesNoFileBehind) {
  const TargetFault& f = GetParam();
  openGame();
  const std::string out = dir_.file("out");
  const Tree before = snapshot(dir_.path());
  faults::failNext(f.op, out, f.error, f.skip);
  saveAs("COPY.OVL", out);
  EXPECT_EQ(faults::pending(), 0) << "the fault never fired";
  faults::clear();

  EXPECT_FALSE(saved_);
  EXPECT_EQ(lastBox().title, f.title);
  EXPECT_NE(lastBox().text.find(f.reason), std::string::npos) << lastBox().text;
  EXPECT_EQ(snapshot(dir_.path()), before);
  // The open file stays the one that was read, and a later save still goes there.
  EXPECT_EQ(state.currentFileName, "GAME.OVL");
  EXPECT_EQ(state.currentFilePath, path_);
}

TEST_P(SaveAsTargetTest, ReplacingAnExistingTargetKeepsItsBytes) {
  const TargetFault& f = GetParam();
  openGame();
  const std::string out = dir_.file("out");
  const Bytes other = testsupport::makeShipFile(release("1.2"), 99);
  testsupport::writeFile(dir_.file("out/COPY.OVL"), other);
  const Tree before = snapshot(dir_.path());
  prompter.queueAnswer(forms::Answer::Yes);  // replace it
  faults::failNext(f.op, out, f.error, f.skip);
  saveAs("COPY.OVL", out);
  faults::clear();

  EXPECT_FALSE(saved_);
  EXPECT_EQ(lastBox().title, f.title);
  // The copy gets the target's name only once it is whole: the old target stays, byte for byte.
  EXPECT_EQ(snapshot(dir_.path()), before);
  EXPECT_EQ(testsupport::readFile(dir_.file("out/COPY.OVL")), other);
}

INSTANTIATE_TEST_SUITE_P(, SaveAsTargetTest, ::testing::ValuesIn(kTargetFaults),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FaultTest, DiskFullDuringSaveIsReportedAndTheFileKeepsItsLength) {
  openGame();
  faults::failNext(Op::Write, path_, ENOSPC, 3);
  save();
  EXPECT_EQ(lastBox().title, "Save Error");
  EXPECT_NE(lastBox().text.find("Disk full"), std::string::npos);
  faults::clear();
  EXPECT_EQ(testsupport::readFile(path_).size(), image_.size());
  EXPECT_EQ(platform::listFiles(dir_.path(), "*").size(), 1u);
}

// A disk that stores other bytes than it was given and reports no failure: the save reads
// what it wrote back, reports the difference, and leaves the status labels in their colours
// (an unsaved setting stays marked); a Save As leaves no copy behind.
TEST_F(FaultTest, SaveThatTheFileDidNotKeepIsReported) {
  const int writesPerShip = static_cast<int>(shipdata::ownedEntryRanges().size());
  const int ships = release("1.2").shipCount;
  const int sites = static_cast<int>(shipdata::patchSites(release("1.2")).size());
  struct Case {
    const char* name;
    bool saveAs;
    int skip;  // writes before the one that stores other bytes
  };
  const Case cases[] = {
      {"first field of the first ship", false, 0},
      {"racks of the last ship", false, writesPerShip * ships - 1},
      {"last site", false, writesPerShip * ships + sites - 1},
      {"Save As, a field in the middle", true, writesPerShip * 7 + 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    openGame();  // GAME.OVL afresh
    state.settings.unlimitedLasers = !state.settings.unlimitedLasers;
    window().get<forms::Label>("laULStatus").setForeColor(forms::kYellow);
    std::vector<uint8_t> colours;
    for (const auto* label : apptest::statusLabels(window())) colours.push_back(label->foreColor());
    const Tree before = snapshot(dir_.path());

    if (c.saveAs) {
      faults::storeOtherBytesNext(dir_.file("out"), c.skip);
      saveAs("COPY.OVL", dir_.file("out"));
      EXPECT_FALSE(saved_);
      EXPECT_EQ(snapshot(dir_.path()), before);  // the copy is removed again
      EXPECT_EQ(state.currentFilePath, path_);
    } else {
      faults::storeOtherBytesNext(path_, c.skip);
      save();
    }
    EXPECT_EQ(faults::pending(), 0) << "the write was never altered";
    faults::clear();
    EXPECT_EQ(lastBox().title, c.saveAs ? "Save As..." : "Save Error");
    EXPECT_NE(lastBox().text.find("the file did not keep what was written"), std::string::npos)
        << lastBox().text;
    EXPECT_NE(lastBox().text.find(c.saveAs ? "COPY.OVL" : "GAME.OVL"), std::string::npos);
    std::vector<uint8_t> after;
    for (const auto* label : apptest::statusLabels(window())) after.push_back(label->foreColor());
    EXPECT_EQ(after, colours);
  }
}

// A pilot file too short to hold the fields: loading it is refused, and OK then has nothing
// loaded to write; a loaded file cut short before OK is refused too.
TEST_F(FaultTest, ShortPilotFileIsReportedAndLeftAsItIs) {
  for (size_t length : {0, 1, 9, 24}) {
    SCOPED_TRACE(length);
    const bool cutAfterLoad = length == 24;
    testsupport::TempDir pilots;
    Bytes bytes(length, 0x5A);
    const std::string path = pilots.write("ACE.PLT", bytes);
    testsupport::CwdGuard inPilots(pilots.path());
    prompter.clearShown();

    auto slot = slotFor<dialogs::PilotDialog>();
    dialogs::PilotDialog& d = slot.get();
    d.open();
    auto& files = d.get<forms::FileListBox>("File1");
    ASSERT_EQ(files.listCount(), 1);
    files.setListIndex(0);
    files.onDblClick();
    if (cutAfterLoad) {
      ASSERT_TRUE(prompter.shown().empty());
      fs::resize_file(path, 9);
      bytes.resize(9);
    } else {
      ASSERT_EQ(prompter.shown().size(), 1u);
      EXPECT_NE(prompter.shown()[0].text.find("ACE.PLT"), std::string::npos);
      prompter.clearShown();
    }

    d.get<forms::TextBox>("tbTODScore").setText("500");
    d.get<forms::CommandButton>("cbPilotOK").click();
    ASSERT_EQ(prompter.shown().size(), 1u);
    const std::string& text = prompter.shown()[0].text;
    if (cutAfterLoad) {
      EXPECT_NE(text.find("short"), std::string::npos) << text;
    } else {
      EXPECT_EQ(text, "Load a pilot file first: double-click it or press Enter on it.");
    }
    EXPECT_EQ(snapshot(pilots.path()), (Tree{{"ACE.PLT", bytes}}));
  }
}

// The destination passes the import window's checks, then is gone (or changed) when the import
// opens it for writing.
TEST_F(FaultTest, ImportDestinationChangingAfterTheChecksIsReported) {
  struct Case {
    const char* name;
    std::function<void(const std::string& dest)> change;
  };
  const Case cases[] = {
      {"vanishes", [](const std::string& dest) { fs::remove(dest); }},
      {"moved away",
       [](const std::string& dest) { fs::rename(dest, fs::path(dest).parent_path() / "OLD.BAK"); }},
      {"cut short",
       [](const std::string& dest) { fs::resize_file(dest, fs::file_size(dest) / 3); }},
      {"replaced by a non-ship file",
       [](const std::string& dest) { testsupport::writeFile(dest, Bytes(20000, 0x41)); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::TempDir src, dst;
    testsupport::CwdGuard cwd;  // the import enters both directories
    const Bytes srcImage = testsupport::makeShipFile(release("1.2"), 3);
    src.write("FROM.OVL", srcImage);
    const std::string dest = dst.write("TO.OVL", testsupport::makeShipFile(release("1.2"), 4));
    prompter.clearShown();

    auto slot = slotFor<dialogs::ImportDialog>();
    dialogs::ImportDialog& d = slot.get();
    d.open();
    d.get<forms::DirListBox>("SrcDir").setPath(src.path());
    d.get<forms::DirListBox>("DestDir").setPath(dst.path());
    d.get<forms::TextBox>("tbSrcFileName").setText("FROM.OVL");
    d.get<forms::TextBox>("tbDestFileName").setText("TO.OVL");
    prompter.queueAnswer(forms::Answer::Yes);

    Tree afterChange;
    faults::beforeNext(Op::OpenWrite, dest, [&] {
      c.change(dest);
      afterChange = snapshot(dst.path());
    });
    d.get<forms::CommandButton>("cbImportOK").click();
    EXPECT_EQ(faults::pending(), 0);
    faults::clear();

    ASSERT_FALSE(prompter.shown().empty());
    const auto& box = prompter.shown().back();
    EXPECT_NE(box.title, "Import Ship Data") << box.text;
    // What the change left is what stays: the import wrote nothing after it.
    EXPECT_EQ(snapshot(dst.path()), afterChange);
    EXPECT_EQ(snapshot(src.path()), (Tree{{"FROM.OVL", srcImage}}));
  }
}

// The same race, checking bytes: the changed destination is exactly what the change made.
TEST_F(FaultTest, ImportWritesNothingIntoADestinationCutAfterTheChecks) {
  const Bytes srcImage = testsupport::makeShipFile(release("1.2"), 3);
  const std::string source = dir_.write("FROM.OVL", srcImage);
  const std::string dest = dir_.write("TO.OVL", testsupport::makeShipFile(release("1.2"), 4));
  Bytes cut;
  faults::beforeNext(Op::OpenWrite, dest, [&] {
    fs::resize_file(dest, shipdata::requiredLength(release("1.2")) - 1);
    cut = testsupport::readFile(dest);
  });
  const shipdata::ImportResult r = shipdata::importShips(source, dest);
  EXPECT_FALSE(r.complete());
  EXPECT_FALSE(r.error.empty());
  EXPECT_EQ(testsupport::readFile(dest), cut);
  EXPECT_EQ(testsupport::readFile(source), srcImage);
}

// A printer port that cannot be opened: the report names the port, nothing is created.
TEST_F(FaultTest, PrinterPortThatCannotBeOpenedIsReported) {
  openGame();
  testsupport::TempDir devices;
  const std::string lp1 = devices.write("lp1", {});
  const auto input = app::reportInputFrom(state, "GAME.OVL", {});
  struct Case {
    const char* destination;
    int error;  // injected on the port's device; 0 leaves the device missing
  };
  const Case cases[] = {{"LPT1", 0}, {"LPT2", EBUSY}, {"lpt2:", EACCES}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.destination);
    if (c.error) faults::failNext(Op::OpenWrite, lp1, c.error);
    platform::IoResult r = app::printShipReport(c.destination, input, true, devices.path());
    faults::clear();
    EXPECT_FALSE(r.ok());
    EXPECT_NE(r.error.find(c.destination), std::string::npos) << r.error;
    EXPECT_EQ(snapshot(devices.path()), (Tree{{"lp1", {}}}));
  }
}

}  // namespace
