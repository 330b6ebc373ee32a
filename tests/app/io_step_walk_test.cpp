// Every operation that touches a file, walked through a failure at each of its system calls in
// turn: run once counting the calls, then once per call with that call failing. A failure must
// reach the user naming the file and the reason, and leave every file and the editor's tables
// as they were; an interrupted call or a short transfer is retried and changes nothing of the
// outcome.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "app/file_commands.h"
#include "app/main_window.h"
#include "app/print_report.h"
#include "dialogs/import_dialog.h"
#include "dialogs/pilot_dialog.h"
#include "forms/boxes.h"
#include "forms/desktop.h"
#include "platform/fault_injection.h"
#include "platform/file_system.h"
#include "shipdata/ship_tables.h"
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

// An injected result, and the reason the user must then read (none: the call is retried).
struct Injection {
  int error;
  const char* reason;
};

std::vector<Injection> fittingFailures(Op op) {
  const Injection interrupted{EINTR, nullptr}, shortTransfer{faults::kShort, nullptr};
  const Injection io{EIO, "Input/output error"}, full{ENOSPC, "Disk full"},
      denied{EACCES, "Permission denied"};
  switch (op) {
    case Op::Open:
    case Op::OpenWrite:
      return {denied, io, interrupted};
    case Op::Read:
      return {io, interrupted, shortTransfer};
    case Op::Write:
      return {full, io, interrupted, shortTransfer};
    case Op::Sync:
      return {io, full, interrupted};
    case Op::Close:
      return {io, interrupted};
    case Op::Rename:
      return {denied, io};
    case Op::Create:
      return {denied, full};
    case Op::Chmod:
      return {{EPERM, "Permission denied"}};
    case Op::Truncate:
      return {io};
    case Op::ListDir:  // directory listings are not numbered steps
      return {};
  }
  return {};
}

const char* opName(Op op) {
  switch (op) {
    case Op::Open:
      return "open";
    case Op::OpenWrite:
      return "open for writing";
    case Op::Read:
      return "read";
    case Op::Write:
      return "write";
    case Op::Sync:
      return "fsync";
    case Op::Close:
      return "close";
    case Op::Rename:
      return "rename";
    case Op::Create:
      return "create";
    case Op::Chmod:
      return "chmod";
    case Op::ListDir:
      return "list directory";
    case Op::Truncate:
      return "truncate";
  }
  return "?";
}

class NoLink : public dialogs::MainWindowLink {
 public:
  void showShip(int) override {}
  std::string longNameText() const override { return {}; }
  OpenOutcome openShipFile(const dialogs::FileChoice&) override { return OpenOutcome::Invalid; }
  bool saveShipFileAs(const dialogs::FileChoice&) override { return false; }
};

// A fresh editor and a fresh directory of files for every run.
struct World {
  World() {
    desktop.setPrompter(&prompter);
    platform::setCurrentDirectory(dir.path());
  }
  ~World() { platform::setCurrentDirectory(oldCwd); }

  std::string oldCwd = platform::currentDirectory();
  testsupport::TempDir dir;
  forms::Desktop desktop;
  testsupport::ScriptedPrompter prompter;
  shipdata::ProgramState state;
  NoLink link;
  dialogs::DialogServices services{state, desktop, link};
  forms::FormSlot<app::ShipWindow> mainSlot{
      desktop, [this] { return std::make_unique<app::ShipWindow>(state); }};
  forms::FormSlot<dialogs::ImportDialog> importSlot{
      desktop, [this] { return std::make_unique<dialogs::ImportDialog>(services); }};
  forms::FormSlot<dialogs::PilotDialog> pilotSlot{
      desktop, [this] { return std::make_unique<dialogs::PilotDialog>(services); }};

  app::ShipWindow& window() { return mainSlot.get(); }
  std::string lastBoxText() const {
    return prompter.shown().empty() ? std::string() : prompter.shown().back().text;
  }
  std::string lastBoxTitle() const {
    return prompter.shown().empty() ? std::string() : prompter.shown().back().title;
  }
};

// What the editor holds, with the open file's path relative to the run's directory.
struct Tables {
  shipdata::ShipTable ships;
  shipdata::RackTable racks;
  const shipdata::ReleaseInfo* release;
  shipdata::GlobalSettings settings;
  std::string fileName;
  std::string filePath;
  bool operator==(const Tables&) const = default;
};

Tables tablesOf(const World& w) {
  const shipdata::ProgramState& s = w.state;
  std::string path = s.currentFilePath;
  if (path.starts_with(w.dir.path())) path.erase(0, w.dir.path().size());
  return {s.shipTable, s.rackTable, s.release, s.settings, s.currentFileName, path};
}

struct Outcome {
  bool succeeded;
  std::string message;  // what the user was told last
};

struct Flow {
  const char* name;
  // Builds the files and brings the editor to the point of the operation; not walked.
  std::function<void(World&)> prepare;
  std::function<Outcome(World&)> run;
  // A failure message names one of these.
  std::vector<std::string> files;
};

void writeGame(World& w) {
  w.dir.write("GAME.OVL", testsupport::makeShipFile(*shipdata::releaseByCode("1.2"), 11));
}

// GAME.OVL open, a box edited and committed and two settings switched, so a save changes
// bytes in the ship table and at the sites.
void openEditedGame(World& w) {
  writeGame(w);
  dialogs::FileChoice choice{"GAME.OVL", "", "/", w.dir.path()};
  ASSERT_EQ(app::openShipFile(w.state, w.window(), w.prompter, choice),
            dialogs::MainWindowLink::OpenOutcome::Opened);
  w.window().tbHull.setText("1234");
  w.window().tidyAndStoreForSave();
  w.state.settings.instaLok = true;
  w.state.settings.unlimitedLasers = true;
  fs::create_directory(w.dir.file("out"));
  w.prompter.clearShown();
}

void preparePilot(World& w) {
  w.dir.write("ACE.PLT", Bytes(64, 0x01));
  dialogs::PilotDialog& d = w.pilotSlot.get();
  d.open();
  auto& files = d.get<forms::FileListBox>("File1");
  ASSERT_EQ(files.listCount(), 1);
  files.setListIndex(0);
}

app::ReportTimestamp fixedTime() {
  return {};
}

Outcome print(World& w, const std::string& destination) {
  const auto input = app::reportInputFrom(w.state, "GAME.OVL", {}, fixedTime);
  platform::IoResult r = app::printShipReport(w.dir.file(destination), input, true, w.dir.path());
  return {r.ok(), r.error};
}

const Flow kFlows[] = {
    {"open",
     writeGame,
     [](World& w) {
       dialogs::FileChoice choice{"GAME.OVL", "", "/", w.dir.path()};
       const auto opened = app::openShipFile(w.state, w.window(), w.prompter, choice);
       return Outcome{opened == dialogs::MainWindowLink::OpenOutcome::Opened, w.lastBoxText()};
     },
     {"GAME.OVL"}},
    {"save",
     openEditedGame,
     [](World& w) {
       w.prompter.queueAnswer(forms::kIdYes);
       app::saveShipFile(w.state, w.window(), w.prompter);
       // Only the confirmation was asked.
       return Outcome{w.prompter.shown().size() == 1, w.lastBoxText()};
     },
     {"GAME.OVL"}},
    {"save as",
     openEditedGame,
     [](World& w) {
       const bool saved = app::saveShipFileAs(w.state, w.window(), w.prompter,
                                              {"COPY.OVL", "", "/", w.dir.file("out")});
       return Outcome{saved, w.lastBoxText()};
     },
     {"GAME.OVL", "COPY.OVL"}},
    {"import",
     [](World& w) {
       const auto& release = *shipdata::releaseByCode("1.2");
       fs::create_directory(w.dir.file("src"));
       fs::create_directory(w.dir.file("dst"));
       w.dir.write("src/FROM.OVL", testsupport::makeShipFile(release, 3));
       w.dir.write("dst/TO.OVL", testsupport::makeShipFile(release, 4));
       dialogs::ImportDialog& d = w.importSlot.get();
       d.open();
       d.get<forms::DirListBox>("SrcDir").setPath(w.dir.file("src"));
       d.get<forms::DirListBox>("DestDir").setPath(w.dir.file("dst"));
       d.get<forms::TextBox>("tbSrcFileName").setText("FROM.OVL");
       d.get<forms::TextBox>("tbDestFileName").setText("TO.OVL");
     },
     [](World& w) {
       w.prompter.queueAnswer(forms::kIdYes);
       w.importSlot.get().get<forms::CommandButton>("cbImportOK").click();
       return Outcome{w.lastBoxTitle() == "Import Ship Data", w.lastBoxText()};
     },
     {"FROM.OVL", "TO.OVL"}},
    {"pilot read",
     preparePilot,
     [](World& w) {
       w.pilotSlot.get().get<forms::FileListBox>("File1").onDblClick();
       return Outcome{w.prompter.shown().empty(), w.lastBoxText()};
     },
     {"ACE.PLT"}},
    {"pilot write",
     [](World& w) {
       preparePilot(w);
       w.pilotSlot.get().get<forms::FileListBox>("File1").onDblClick();
       ASSERT_TRUE(w.prompter.shown().empty());
       w.pilotSlot.get().get<forms::TextBox>("tbTODScore").setText("500");
     },
     [](World& w) {
       w.pilotSlot.get().get<forms::CommandButton>("cbPilotOK").click();
       return Outcome{w.prompter.shown().empty() && !w.pilotSlot.peek(), w.lastBoxText()};
     },
     {"ACE.PLT"}},
    {"print appended to a file",
     [](World& w) {
       openEditedGame(w);
       w.dir.write("REPORT.TXT", Bytes{'o', 'l', 'd', '\r', '\n'});
     },
     [](World& w) { return print(w, "REPORT.TXT"); },
     {"REPORT.TXT"}},
    {"print to a new file",
     openEditedGame,
     [](World& w) { return print(w, "NEW.TXT"); },
     {"NEW.TXT"}},
};

bool namesOneOf(const std::string& message, const std::vector<std::string>& files) {
  for (const std::string& f : files)
    if (message.find(f) != std::string::npos) return true;
  return false;
}

void PrintTo(const Flow& flow, std::ostream* os) {
  *os << flow.name;
}

class IoStepWalk : public ::testing::TestWithParam<Flow> {
 protected:
  void TearDown() override { faults::clear(); }
};

TEST_P(IoStepWalk, EveryStepFailedInTurn) {
  const Flow& flow = GetParam();

  // The run that counts the steps, and what a successful run leaves.
  std::vector<faults::StepRecord> steps;
  Tree expected;
  Tables expectedTables;
  {
    World w;
    flow.prepare(w);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    faults::countSteps();
    const Outcome out = flow.run(w);
    steps = faults::steps();
    faults::clear();
    ASSERT_TRUE(out.succeeded) << out.message;
    expected = snapshot(w.dir.path());
    expectedTables = tablesOf(w);
  }
  ASSERT_FALSE(steps.empty());
  RecordProperty("steps", static_cast<int>(steps.size()));

  for (size_t n = 1; n <= steps.size(); ++n) {
    const faults::StepRecord& step = steps[n - 1];
    for (const Injection& injected : fittingFailures(step.op)) {
      SCOPED_TRACE("step " + std::to_string(n) + " of " + std::to_string(steps.size()) + ": " +
                   opName(step.op) + " " + step.path + ", injected " +
                   (injected.error == faults::kShort ? std::string("a short transfer")
                                                     : std::to_string(injected.error)));
      World w;
      flow.prepare(w);
      const Tree before = snapshot(w.dir.path());
      const Tables tablesBefore = tablesOf(w);
      faults::failStep(static_cast<int>(n), injected.error);
      const Outcome out = flow.run(w);
      const int reached = faults::stepCount();
      faults::clear();
      ASSERT_GE(reached, static_cast<int>(n)) << "the walk no longer reaches this step";

      if (!injected.reason) {
        EXPECT_TRUE(out.succeeded) << out.message;
        EXPECT_EQ(snapshot(w.dir.path()), expected);
        EXPECT_EQ(tablesOf(w), expectedTables);
        continue;
      }
      EXPECT_FALSE(out.succeeded);
      EXPECT_TRUE(namesOneOf(out.message, flow.files)) << out.message;
      EXPECT_NE(out.message.find(injected.reason), std::string::npos) << out.message;
      EXPECT_EQ(snapshot(w.dir.path()), before);
      EXPECT_EQ(tablesOf(w), tablesBefore);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(, IoStepWalk, ::testing::ValuesIn(kFlows), [](const auto& info) {
  std::string n = info.param.name;
  for (char& c : n)
    if (c == ' ') c = '_';
  return n;
});

}  // namespace
