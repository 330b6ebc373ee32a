// Every operation that touches a file, walked through a failure at each of its system calls in
// turn: run once counting the calls, then once per call with that call failing. A failure must
// reach the user naming the file and the reason, and leave every file and the editor's tables
// as they were; an interrupted call or a short transfer is retried and changes nothing of the
// outcome. A failure that leaves clean-up to do is walked once more with each clean-up step
// failing too: then every file left changed must be named to the user.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "app/file_commands.h"
#include "app/main_window.h"
#include "app/print_report.h"
#include "dialogs/file_dialog.h"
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
    case Op::ListDir:
      return {denied, io};
    case Op::Stat:
      return {io, denied};
    case Op::ReadDir:
      return {io};
    case Op::Unlink:
      return {denied, io, {EPERM, "Permission denied"}};
    case Op::ChangeDir:
      return {denied, io};
    case Op::CurrentDir:  // the folder was removed, or a folder above it cannot be searched
      return {{ENOENT, "No such file"}, denied};
    case Op::Lock:
      return {{ENOLCK, "No locks available"}, interrupted};
    case Op::Link:
      return {denied, full, io};
  }
  return {};
}

// Steps after a failure that put things back (old bytes written again and flushed, a copy
// removed, a report cut off): walked as a second fault.
bool cleansUp(Op op) {
  return op == Op::Unlink || op == Op::Truncate || op == Op::Write || op == Op::Sync;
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
      return "open directory";
    case Op::Truncate:
      return "truncate";
    case Op::Stat:
      return "stat";
    case Op::ReadDir:
      return "read directory";
    case Op::Unlink:
      return "unlink";
    case Op::ChangeDir:
      return "chdir";
    case Op::CurrentDir:
      return "getcwd";
    case Op::Lock:
      return "lock";
    case Op::Link:
      return "link";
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
  forms::FormSlot<dialogs::FileDialog> fileSlot{
      desktop, [this] { return std::make_unique<dialogs::FileDialog>(services); }};

  app::ShipWindow& window() { return mainSlot.get(); }
  // Every message box shown since the run began, one per line.
  std::string boxTexts() const {
    std::string all;
    for (const auto& box : prompter.shown()) all += box.text + "\n";
    return all;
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
  // What must never be shown after the run (what an earlier state showed).
  std::vector<std::string> stale = {};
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
  w.window().get<forms::TextBox>("tbHull").setText("1234");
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

// The rows of a list box, one per line.
std::string rowsOf(const forms::ListBox& list) {
  std::string rows;
  for (int i = 0; i < list.listCount(); ++i) rows += list.list(i) + "\n";
  return rows;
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
       return Outcome{opened == dialogs::MainWindowLink::OpenOutcome::Opened, w.boxTexts()};
     },
     {"GAME.OVL"}},
    {"save",
     openEditedGame,
     [](World& w) {
       w.prompter.queueAnswer(forms::Answer::Yes);
       app::saveShipFile(w.state, w.window(), w.prompter);
       // Only the confirmation was asked.
       return Outcome{w.prompter.shown().size() == 1, w.boxTexts()};
     },
     {"GAME.OVL"}},
    {"save as",
     openEditedGame,
     [](World& w) {
       const bool saved = app::saveShipFileAs(w.state, w.window(), w.prompter,
                                              {"COPY.OVL", "", "/", w.dir.file("out")});
       return Outcome{saved, w.boxTexts()};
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
       w.prompter.queueAnswer(forms::Answer::Yes);
       w.importSlot.get().get<forms::CommandButton>("cbImportOK").click();
       return Outcome{w.lastBoxTitle() == "Import Ship Data", w.boxTexts()};
     },
     {"FROM.OVL", "TO.OVL"}},
    {"pilot read",
     preparePilot,
     [](World& w) {
       w.pilotSlot.get().get<forms::FileListBox>("File1").onDblClick();
       return Outcome{w.prompter.shown().empty(), w.boxTexts()};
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
       return Outcome{w.prompter.shown().empty() && !w.pilotSlot.peek(), w.boxTexts()};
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
    {"file dialog lists a folder",
     [](World& w) {
       fs::create_directory(w.dir.file("old"));
       w.dir.write("old/OLD.OVL", Bytes(8, 0));
       fs::create_directories(w.dir.file("listed/SHIPS"));
       w.dir.write("listed/GAME.OVL", Bytes(8, 1));
       w.dir.write("listed/notes.txt", Bytes(8, 2));
       dialogs::FileDialog& d = w.fileSlot.get();
       d.showForOpen();
       d.Dir1.setPath(w.dir.file("old"));
       ASSERT_EQ(rowsOf(d.File1), "OLD.OVL\n");
     },
     [](World& w) {
       dialogs::FileDialog& d = w.fileSlot.get();
       d.Dir1.setPath(w.dir.file("listed"));
       const std::string dirs = rowsOf(d.Dir1), files = rowsOf(d.File1);
       // The folder itself is the last row of its chain; its one subfolder follows, indented.
       const std::string lastDirRow = dirs.substr(dirs.rfind('\n', dirs.size() - 2) + 1);
       const bool complete = files == "GAME.OVL\nnotes.txt\n" && lastDirRow.ends_with(" SHIPS\n") &&
                             dirs.find("<cannot read>") == std::string::npos;
       return Outcome{complete, dirs + files};
     },
     {"listed"},
     {"OLD.OVL"}},
};

bool namesOneOf(const std::string& message, const std::vector<std::string>& files) {
  for (const std::string& f : files)
    if (message.find(f) != std::string::npos) return true;
  return false;
}

void PrintTo(const Flow& flow, std::ostream* os) {
  *os << flow.name;
}

// The paths whose bytes differ between two trees, or that only one of them holds.
std::vector<std::string> changedPaths(const Tree& before, const Tree& after) {
  std::vector<std::string> changed;
  for (const auto& [path, bytes] : before)
    if (auto it = after.find(path); it == after.end() || it->second != bytes)
      changed.push_back(path);
  for (const auto& [path, bytes] : after)
    if (!before.contains(path)) changed.push_back(path);
  return changed;
}

std::string describe(const faults::StepRecord& step, int n, const Injection& injected) {
  return "step " + std::to_string(n) + ": " + opName(step.op) + " " + step.path + ", injected " +
         (injected.error == faults::kShort ? std::string("a short transfer")
                                           : std::to_string(injected.error));
}

// One run of a flow in a fresh world with the given steps failing.
struct FlowRun {
  Outcome out;
  Tree before, after;
  Tables tablesBefore, tablesAfter;
  std::vector<faults::StepRecord> steps;
};

FlowRun runFailing(const Flow& flow, const std::vector<std::pair<int, int>>& failing) {
  FlowRun run;
  World w;
  flow.prepare(w);
  run.before = snapshot(w.dir.path());
  run.tablesBefore = tablesOf(w);
  if (failing.empty()) {
    faults::countSteps();
  } else {
    faults::failStep(failing.front().first, failing.front().second);
    for (size_t i = 1; i < failing.size(); ++i)
      faults::alsoFailStep(failing[i].first, failing[i].second);
  }
  run.out = flow.run(w);
  run.steps = faults::steps();
  faults::clear();
  run.after = snapshot(w.dir.path());
  run.tablesAfter = tablesOf(w);
  return run;
}

class IoStepWalk : public ::testing::TestWithParam<Flow> {
 protected:
  void TearDown() override { faults::clear(); }
};

TEST_P(IoStepWalk, EveryStepFailedInTurn) {
  const Flow& flow = GetParam();
  const auto showsNothingStale = [&](const Outcome& out) {
    for (const std::string& old : flow.stale)
      EXPECT_EQ(out.message.find(old), std::string::npos) << out.message;
  };

  // The run that counts the steps, and what a successful run leaves.
  const FlowRun counted = runFailing(flow, {});
  ASSERT_FALSE(::testing::Test::HasFatalFailure());
  ASSERT_TRUE(counted.out.succeeded) << counted.out.message;
  const std::vector<faults::StepRecord>& steps = counted.steps;
  ASSERT_FALSE(steps.empty());
  RecordProperty("steps", static_cast<int>(steps.size()));
  int cleanUpRuns = 0;
  std::set<std::vector<int>> walkedTails;
  // An in-place write commits when its journal is removed; what fails after that (syncing the
  // folder, closing the synced file) can no longer take the write back.
  size_t committedAt = steps.size() + 1;
  for (size_t n = 1; n <= steps.size(); ++n)
    if (steps[n - 1].op == Op::Unlink && steps[n - 1].path.ends_with("-journal")) committedAt = n;

  for (size_t n = 1; n <= steps.size(); ++n) {
    const faults::StepRecord& step = steps[n - 1];
    for (const Injection& injected : fittingFailures(step.op)) {
      SCOPED_TRACE(describe(step, static_cast<int>(n), injected) + " (of " +
                   std::to_string(steps.size()) + " steps)");
      const FlowRun run = runFailing(flow, {{static_cast<int>(n), injected.error}});
      ASSERT_GE(run.steps.size(), n) << "the walk no longer reaches this step";
      showsNothingStale(run.out);

      if (!injected.reason || n > committedAt) {
        EXPECT_TRUE(run.out.succeeded) << run.out.message;
        EXPECT_EQ(run.after, counted.after);
        EXPECT_EQ(run.tablesAfter, counted.tablesAfter);
        continue;
      }
      EXPECT_FALSE(run.out.succeeded);
      EXPECT_TRUE(namesOneOf(run.out.message, flow.files)) << run.out.message;
      EXPECT_NE(run.out.message.find(injected.reason), std::string::npos) << run.out.message;
      EXPECT_EQ(run.after, run.before);
      EXPECT_EQ(run.tablesAfter, run.tablesBefore);

      // The clean-up after this failure fails too: what it could not put back is named. The
      // same clean-up after the same kind of step is walked once.
      std::vector<int> tail{static_cast<int>(step.op)};
      for (size_t m = n + 1; m <= run.steps.size(); ++m)
        tail.push_back(static_cast<int>(run.steps[m - 1].op));
      if (!walkedTails.insert(tail).second) continue;
      for (size_t m = n + 1; m <= run.steps.size(); ++m) {
        const faults::StepRecord& later = run.steps[m - 1];
        if (!cleansUp(later.op)) continue;
        for (const Injection& again : fittingFailures(later.op)) {
          if (!again.reason) continue;  // retried, as any interrupted call
          SCOPED_TRACE("then " + describe(later, static_cast<int>(m), again));
          const FlowRun twice = runFailing(
              flow, {{static_cast<int>(n), injected.error}, {static_cast<int>(m), again.error}});
          ++cleanUpRuns;
          const std::string& message = twice.out.message;
          EXPECT_FALSE(twice.out.succeeded);
          EXPECT_TRUE(namesOneOf(message, flow.files)) << message;
          EXPECT_NE(message.find(injected.reason), std::string::npos) << message;
          EXPECT_NE(message.find(again.reason), std::string::npos) << message;
          const std::vector<std::string> changed = changedPaths(twice.before, twice.after);
          for (const std::string& path : changed)
            EXPECT_NE(message.find(fs::path(path).filename().string()), std::string::npos)
                << path << " was left changed unnamed: " << message;
          EXPECT_EQ(twice.tablesAfter, twice.tablesBefore);
        }
      }
    }
  }
  RecordProperty("clean-up runs", cleanUpRuns);
}

INSTANTIATE_TEST_SUITE_P(, IoStepWalk, ::testing::ValuesIn(kFlows), [](const auto& info) {
  std::string n = info.param.name;
  for (char& c : n)
    if (c == ' ') c = '_';
  return n;
});

}  // namespace
