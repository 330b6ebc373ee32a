#include "app/file_commands.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "app/status_labels.h"
#include "forms/boxes.h"
#include "platform/file_system.h"
#include "shipdata/number_text.h"
#include "shipdata/rollback_journal.h"
#include "shipdata/ship_file.h"
#include "support/cwd_guard.h"
#include "support/journal_fixture.h"
#include "support/scripted_prompter.h"
#include "support/ship_fixture.h"
#include "support/ship_format.h"

namespace {

using dialogs::FileChoice;
using Outcome = dialogs::MainWindowLink::OpenOutcome;
using shipdata::ReleaseInfo;
using testsupport::readFile;

// The code has to name a known release, because the lookup's result is dereferenced at once.
const ReleaseInfo& rel(const char* code) {
  return *shipdata::releaseByCode(code);
}

// Joins the items with a bar after each one, so two lists can be compared in a single check. An
// empty list gives "" while a list holding one empty item gives "|", so the two stay distinct.
std::string listText(const forms::ListBox& list) {
  std::string out;
  for (int i = 0; i < list.listCount(); ++i) out += list.list(i) + "|";
  return out;
}

// Ship 0 with values the save's range check leaves alone, so a save changes only what a test
// edits (and the long name's fill, which the save turns into NULs).
shipdata::ShipRecord firstShip() {
  return testsupport::savedShip0(3, ' ');
}

// Uses one seed for both the ships and the racks. Tests give different seeds to files that must be
// told apart by their contents.
testsupport::FixtureOptions options(const ReleaseInfo& release, uint32_t seed,
                                    shipdata::GlobalSettings settings = {}) {
  testsupport::FixtureOptions opt;
  opt.ships = testsupport::sampleShips(release, seed);
  // Must follow the line that fills the whole table, which would otherwise overwrite this entry
  // with a sample ship.
  opt.ships[0] = firstShip();
  opt.racks = testsupport::sampleRackTable(release, seed);
  opt.settings = settings;
  return opt;
}

// Shared setup for the tests below. Members are built in declaration order, so state_ has to stay
// ahead of window_, which is constructed from it. They are destroyed in reverse, so cwd_ goes
// before dir_; that matters because an open moves the process into the file's folder.
class FileCommandsTest : public ::testing::Test {
 protected:
  // Returns the path of the new file. The same release, seed and settings are passed to both the
  // options and the file builder, so a test can work out a sample ship again from the seed alone,
  // as the first test does for ship 1.
  std::string makeFile(const testsupport::TempDir& dir, const std::string& name,
                       const ReleaseInfo& release, uint32_t seed = 7,
                       shipdata::GlobalSettings settings = {}) {
    return dir.write(name,
                     testsupport::makeShipFile(release, seed, options(release, seed, settings)));
  }
  // Upper-cases the typed name before the command sees it, so "game.ovl" arrives as "GAME.OVL". A
  // match with a lower-case file on disk therefore has to come from the command's own lookup.
  Outcome open(const std::string& typed, const std::string& dir, const std::string& listed = "") {
    return app::openShipFile(state_, window_, prompter_,
                             FileChoice{platform::toUpper(typed), listed, "/", dir});
  }
  // Upper-cases the name like open() and leaves the list's name empty. It queues no answer, so a
  // test that expects the replace question must queue one first.
  bool saveAs(const std::string& typed, const std::string& dir) {
    return app::saveShipFileAs(state_, window_, prompter_,
                               FileChoice{platform::toUpper(typed), "", "/", dir});
  }
  // Queues the answer behind any already waiting, then runs the save. A test that expects two
  // questions queues the first answer itself and passes the second one here.
  void save(forms::Answer answer) {
    prompter_.queueAnswer(answer);
    app::saveShipFile(state_, window_, prompter_);
  }
  // The file as a save of the current tables should leave it: ship 0 and the sites rewritten.
  std::vector<uint8_t> expectedAfterSave(std::vector<uint8_t> bytes, const ReleaseInfo& release,
                                         const shipdata::ShipRecord& ship0) {
    // The bytes come in by value, so the caller's copy of the original stays usable. The settings
    // are read from the live state, so call this after the test has made its settings edits; ship
    // 0 is passed in because its edits may still need rounding or clamping worked out by hand.
    testsupport::putShipEntry(bytes, release, 0, ship0);
    testsupport::putSettings(bytes, release, state_.settings);
    return bytes;
  }
  // Walks the labels that the window provides and indexes the captions alongside them, so the
  // caller must pass at least one caption per label, in the labels' order.
  void expectLabels(const std::vector<std::string>& captions, uint8_t color) {
    auto labels = apptest::statusLabels(window_);
    for (size_t i = 0; i < labels.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(labels[i]->caption(), captions[i]);
      EXPECT_EQ(labels[i]->foreColor(), color);
    }
  }
  // Gives the long name the form a save leaves it in: trailing spaces are cut and the rest of the
  // 24 characters becomes NUL. "Varkel Mk II" plus 12 spaces turns into the same 12 characters
  // plus 12 NULs. For a name of spaces alone, npos + 1 wraps to 0 and the whole string is erased.
  shipdata::ShipRecord nulFilled(shipdata::ShipRecord s) {
    std::string name(s.longName.data(), 24);
    name.erase(name.find_last_not_of(' ') + 1);
    s.longName = testsupport::field<24>(name, '\0');
    return s;
  }

  testsupport::TempDir dir_;
  testsupport::CwdGuard cwd_;
  shipdata::ProgramState state_;
  app::ShipWindow window_{state_};
  testsupport::ScriptedPrompter prompter_;
};

// Opens one file per release in the same window and state, so each pass also shows that nothing
// from the previous release's list, settings or tables is left behind. The third caption runs
// opposite to its setting: it reads ON when the setting is false, since the setting says that the
// timer is stopped.
TEST_F(FileCommandsTest, OpensEveryReleaseAndFillsTheMainWindow) {
  struct Case {
    const char* code;
    int items;
    const char* item17;
    shipdata::GlobalSettings settings;
    std::vector<std::string> captions;
  };
  const Case cases[] = {
      {"1.0", 22, "User Def #1", {}, {" OFF", " OFF", " ON", " OFF", " OFF", " OFF"}},
      {"1.1",
       22,
       "User Def #1",
       {true, false, true, false, true, false},
       {" ON", " OFF", " OFF", " OFF", " ON", " OFF"}},
      {"1.1a",
       22,
       "User Def #1",
       {false, true, false, true, false, true},
       {" OFF", " ON", " ON", " ON", " OFF", " ON"}},
      {"1.2",
       23,
       "B-Wing",
       {true, true, true, true, true, true},
       {" ON", " ON", " OFF", " ON", " ON", " ON"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    testsupport::TempDir dir;
    makeFile(dir, "game.ovl", rel(c.code), 11, c.settings);
    // Starts from a non-zero ship and a selected row, so the later checks for ship 0 and index -1
    // pass only if the open really resets both.
    state_.currentShip = 4;
    window_.get<forms::ListBox>("lbShips").setListIndex(4);  // a selection from before
    prompter_.clearShown();

    ASSERT_EQ(open("game.ovl", dir.path()), Outcome::Opened);
    EXPECT_TRUE(prompter_.shown().empty());
    EXPECT_EQ(window_.get<forms::ListBox>("lbShips").listCount(), c.items);
    EXPECT_EQ(window_.get<forms::ListBox>("lbShips").list(0), "Varkel");
    EXPECT_EQ(window_.get<forms::ListBox>("lbShips").list(17), c.item17);
    // The last row is the same in every release although the counts differ. The 1.2 list has an
    // extra ship at row 17, so "User Def #5" sits at row 22 there and at row 21 in the others.
    EXPECT_EQ(window_.get<forms::ListBox>("lbShips").list(c.items - 1), "User Def #5");
    EXPECT_EQ(window_.get<forms::ListBox>("lbShips").listIndex(), -1);
    EXPECT_EQ(state_.shipCount(), c.items);
    EXPECT_EQ(std::string(state_.release->releaseCode), c.code);
    EXPECT_EQ(state_.currentShip, 0);
    EXPECT_EQ(state_.currentFileName, "GAME.OVL");
    // The name is kept in upper case while the path keeps the spelling found on disk, here
    // "game.ovl". Later saves depend on that path.
    EXPECT_EQ(state_.currentFilePath, dir.file("game.ovl"));
    EXPECT_EQ(state_.settings, c.settings);
    EXPECT_EQ(platform::currentDirectory(), dir.path());
    EXPECT_EQ(window_.get<forms::Label>("lbOpenFile").caption(), "GAME.OVL");
    EXPECT_EQ(window_.get<forms::Label>("lbFileVersion").caption(), rel(c.code).label);
    expectLabels(c.captions, 2);
    for (const char* menu :
         {"WeaponsMenu", "OptionsMenu", "FileSave", "FileSaveAs", "FileShipTransfer", "FilePrint"})
      EXPECT_TRUE(window_.menuBar().item(menu).enabled()) << menu;
    // Ship 0's boxes: the names with every stored character, fill included.
    EXPECT_EQ(window_.get<forms::TextBox>("tbShortName").text(), "VK ");
    // The name has 12 characters and the stored field 24, so the box holds 12 spaces of fill.
    // Opening does not trim them; the trimming happens on a save.
    EXPECT_EQ(window_.get<forms::TextBox>("tbLongName").text(),
              "Varkel Mk II" + std::string(12, ' '));
    EXPECT_EQ(window_.get<forms::TextBox>("tbEnginePower").text(), "1200");
    EXPECT_EQ(window_.get<forms::TextBox>("tbFwdShield").text(), "-250");
    EXPECT_EQ(window_.get<forms::TextBox>("tbRearShield").text(), "1500");
    EXPECT_EQ(window_.get<forms::TextBox>("tbHull").text(), "700");
    EXPECT_EQ(window_.get<forms::TextBox>("tbSpeed").text(), "90");
    EXPECT_EQ(window_.get<forms::TextBox>("tbAccel").text(), "12");
    EXPECT_EQ(window_.get<forms::TextBox>("tbRoll").text(), "34");
    EXPECT_EQ(window_.get<forms::TextBox>("tbPitch").text(), "56");
    EXPECT_EQ(window_.get<forms::TextBox>("tbCPFileName").text(), std::string("CPVK "));
    // Ship 0 was replaced by a fixed record, so a seeded ship is checked as well to show that the
    // rest of the table was loaded. The 11 must match the seed given to makeFile above.
    EXPECT_EQ(state_.ship(1), testsupport::sampleShip(1, 11));
  }
}

TEST_F(FileCommandsTest, NulFilledLongNameShowsItsFillBytes) {
  auto opt = options(rel("1.1"), 5);
  opt.ships[0].longName = testsupport::field<24>("Short", '\0');
  dir_.write("NUL.OVL", testsupport::makeShipFile(rel("1.1"), 5, opt));
  ASSERT_EQ(open("NUL.OVL", dir_.path()), Outcome::Opened);
  // Both parts are built as std::string with a length, because a plain C string would end at the
  // first NUL. 5 characters plus 19 NULs make up the 24 of the field.
  EXPECT_EQ(window_.get<forms::TextBox>("tbLongName").text(),
            std::string("Short") + std::string(19, '\0'));
}

TEST_F(FileCommandsTest, NameChoiceAndCaseOnDisk) {
  makeFile(dir_, "lower.ovl", rel("1.0"), 1);
  makeFile(dir_, "LISTED.OVL", rel("1.2"), 2);
  struct Case {
    const char* typed;
    const char* listed;
    const char* opened;  // currentFileName
    const char* onDisk;
  };
  const Case cases[] = {
      {"lower.ovl", "", "LOWER.OVL", "lower.ovl"},            // typed lower case, stored lower case
      {"LOWER.OVL", "LISTED.OVL", "LOWER.OVL", "lower.ovl"},  // the box wins over the list
      {"", "LISTED.OVL", "LISTED.OVL", "LISTED.OVL"},         // empty box: the list's name
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    ASSERT_EQ(open(c.typed, dir_.path(), c.listed), Outcome::Opened);
    EXPECT_EQ(state_.currentFileName, c.opened);
    EXPECT_EQ(window_.get<forms::Label>("lbOpenFile").caption(), c.opened);
    EXPECT_EQ(state_.currentFilePath, dir_.file(c.onDisk));
  }
}

// Opens a good file, makes edits, then tries a series of bad names and bad files against it. After
// each failure the window and the state must still describe the good file, so an open may change
// them only once the new file has been read and accepted.
TEST_F(FileCommandsTest, FailedOpenKeepsEverythingAsItWas) {
  makeFile(dir_, "GOOD.OVL", rel("1.1a"), 4);
  std::vector<uint8_t> invalid = testsupport::makeShipFile(rel("1.0"), 8, [] {
    testsupport::FixtureOptions o;
    // Everything but the signature is left at the defaults, so the missing signature is what makes
    // this file invalid and the plain message without a length note is expected.
    o.withSignature = false;
    return o;
  }());
  dir_.write("NOSIG.OVL", invalid);
  testsupport::FixtureOptions shortOpt;
  // One byte under the required length, the closest a file can come to being long enough while
  // still being refused.
  shortOpt.length = shipdata::requiredLength(rel("1.2")) - 1;
  dir_.write("SHORT.OVL", testsupport::makeShipFile(rel("1.2"), 9, shortOpt));
  // The signature is whole, but its 13-byte block runs past the end of the file.
  shortOpt.length = testsupport::format::release("1.0").signatureOffset + 4;
  dir_.write("CUTSIG.OVL", testsupport::makeShipFile(rel("1.0"), 9, shortOpt));
  // The folder has to exist before the file inside it can be written. INNER.OVL is a real file, so
  // the NotFound results below come from the directory part in the typed name and not from a
  // missing file. SUB also serves as the case of a name that belongs to a directory.
  std::filesystem::create_directory(dir_.file("SUB"));
  makeFile(dir_, "SUB/INNER.OVL", rel("1.0"));

  const std::string notFound = "OVL File Not Found";
  const std::string invalidText = "Invalid .OVL File";
  struct Case {
    const char* typed;
    Outcome outcome;
    std::string text;
  };
  const Case cases[] = {
      {"MISSING.OVL", Outcome::NotFound, notFound},
      {"", Outcome::NotFound, notFound},  // empty box, nothing selected
      {"SUB/INNER.OVL", Outcome::NotFound, notFound},
      {"SUB\\INNER.OVL", Outcome::NotFound, notFound},
      {"G*.OVL", Outcome::NotFound, notFound},
      {"SUB", Outcome::NotFound, notFound},  // a directory is no file
      {"NOSIG.OVL", Outcome::Invalid, invalidText},
      {"SHORT.OVL", Outcome::Invalid, invalidText + "\r(file too short)"},
      {"CUTSIG.OVL", Outcome::Invalid, invalidText + "\r(file too short)"},
  };
  ASSERT_EQ(open("GOOD.OVL", dir_.path()), Outcome::Opened);
  // Pending edits in the boxes and a selection survive the failed open as well.
  state_.ship(2).hull = 4321;
  window_.get<forms::TextBox>("tbHull").setText("999");
  // The snapshots are taken after the edits, so they include ship 2's hull of 4321. A failed open
  // that reloaded the good file would bring back the stored hull and no longer match.
  const std::string list = listText(window_.get<forms::ListBox>("lbShips"));
  const shipdata::ShipTable ships = state_.shipTable;
  const shipdata::RackTable racks = state_.rackTable;
  const std::string path = state_.currentFilePath;

  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    // Shown prompts pile up across calls, so they are cleared for each case; otherwise the count
    // of one and index 0 would refer to an earlier case.
    prompter_.clearShown();
    EXPECT_EQ(open(c.typed, dir_.path()), c.outcome);
    ASSERT_EQ(prompter_.shown().size(), 1u);
    EXPECT_EQ(prompter_.shown()[0].text, c.text);
    EXPECT_EQ(prompter_.shown()[0].title, "Version Info...");
    EXPECT_EQ(prompter_.shown()[0].style, forms::kOkBox);
    EXPECT_EQ(listText(window_.get<forms::ListBox>("lbShips")), list);
    EXPECT_EQ(state_.shipTable, ships);
    EXPECT_EQ(state_.rackTable, racks);
    EXPECT_EQ(std::string(state_.release->releaseCode), "1.1a");
    EXPECT_EQ(state_.currentFileName, "GOOD.OVL");
    EXPECT_EQ(state_.currentFilePath, path);
    EXPECT_EQ(window_.get<forms::Label>("lbOpenFile").caption(), "GOOD.OVL");
    EXPECT_EQ(window_.get<forms::TextBox>("tbHull").text(), "999");
  }
}

// Follows edited boxes through one confirmed save: each value is rounded, clamped, cut or
// refilled, goes into the file, and is shown again in the box in its stored form. The file is
// compared whole, so bytes outside ship 0 and the settings must be unchanged.
TEST_F(FileCommandsTest, SaveYesWritesOnlyTheEditedFieldsAndTurnsLabelsGreen) {
  const std::string path = makeFile(dir_, "ship.ovl", rel("1.2"), 21);
  const std::vector<uint8_t> original = readFile(path);
  ASSERT_EQ(open("SHIP.OVL", dir_.path()), Outcome::Opened);
  window_.get<forms::TextBox>("tbEnginePower").setText("12.5");  // halves to even: 12
  window_.get<forms::TextBox>("tbAccel").setText("300");         // range check: 255
  window_.get<forms::TextBox>("tbShortName").setText("ABCDE");   // cut to three
  window_.get<forms::TextBox>("tbLongName").setText("Twenty Characters Ok  ");
  state_.settings.instaLok = true;
  // Moves one label off the colour that an open gives it. The check for colour 2 after the save
  // then proves that the save repainted it, as it would otherwise pass on what the open had left.
  window_.get<forms::Label>("laILStatus").setForeColor(14);

  save(forms::Answer::Yes);
  ASSERT_EQ(prompter_.shown().size(), 1u);
  EXPECT_EQ(prompter_.shown()[0].text, "About to save changes!\r     Are you sure?    ");
  EXPECT_EQ(prompter_.shown()[0].title, "Save Changes...");
  EXPECT_EQ(prompter_.shown()[0].style, forms::kYesNoDefaultNo);

  shipdata::ShipRecord ship0 = firstShip();
  ship0.enginePower = 12;
  ship0.acceleration = 255;
  ship0.shortName = testsupport::field<3>("ABC");
  // The typed name has 20 characters and two trailing spaces. The spaces are dropped and the
  // remaining 4 places of the 24 are filled with NUL.
  ship0.longName = testsupport::field<24>("Twenty Characters Ok", '\0');
  const std::vector<uint8_t> afterFirst = readFile(path);
  EXPECT_EQ(afterFirst, expectedAfterSave(original, rel("1.2"), ship0));
  EXPECT_EQ(window_.get<forms::TextBox>("tbLongName").text(),
            std::string("Twenty Characters Ok") + std::string(4, '\0'));
  EXPECT_EQ(window_.get<forms::TextBox>("tbShortName").text(), "ABC");
  // The last caption turns ON because instaLok was set in the state without touching its label, so
  // the save must refresh the captions as well as the colours.
  expectLabels({" OFF", " OFF", " ON", " OFF", " OFF", " ON"}, 2);
  EXPECT_EQ(window_.get<forms::Label>("lbOpenFile").caption(), "SHIP.OVL");
  EXPECT_FALSE(std::filesystem::exists(dir_.file("SHIP.OVL")));  // the lower-case file only

  // Saving again with nothing edited must give identical bytes: the boxes now hold the stored
  // forms, and rounding, trimming and filling those again changes nothing.
  save(forms::Answer::Yes);
  EXPECT_EQ(readFile(path), afterFirst);
}

// Answering No skips the write but not the step before it: the boxes are still taken into the ship
// table and the long name is still trimmed and refilled. The state can therefore differ from the
// file after a refused save.
TEST_F(FileCommandsTest, SaveNoWritesNothingButTidiesAndCommits) {
  const std::string path = makeFile(dir_, "SHIP.OVL", rel("1.0"));
  const std::vector<uint8_t> original = readFile(path);
  ASSERT_EQ(open("SHIP.OVL", dir_.path()), Outcome::Opened);
  window_.get<forms::TextBox>("tbHull").setText("13.5");
  window_.get<forms::TextBox>("tbLongName").setText("Renamed  ");
  // Blanked so that the later caption check shows that the save sets it again, even when the
  // answer is No.
  window_.get<forms::Label>("lbOpenFile").setCaption("");
  window_.get<forms::Label>("laULStatus").setForeColor(14);

  save(forms::Answer::No);
  EXPECT_EQ(readFile(path), original);
  // 13.5 goes to 14 and, in the test above, 12.5 goes to 12. Only rounding halves to the even
  // number gives both: rounding halves up would make 13 out of 12.5, and cutting off the fraction
  // would make 13 out of 13.5.
  EXPECT_EQ(state_.ship(0).hull, 14);
  EXPECT_EQ(state_.ship(0).longName, testsupport::field<24>("Renamed", '\0'));
  EXPECT_EQ(window_.get<forms::TextBox>("tbLongName").text(),
            std::string("Renamed") + std::string(17, '\0'));
  EXPECT_EQ(window_.get<forms::Label>("lbOpenFile").caption(), "SHIP.OVL");
  // The colour stays as it was because it changes only when the settings have really been written.
  EXPECT_EQ(window_.get<forms::Label>("laULStatus").foreColor(), 14);
}

TEST_F(FileCommandsTest, SettingsOnOffAndOddSitesAreWrittenBack) {
  for (const ReleaseInfo& release : shipdata::releases()) {
    SCOPED_TRACE(release.releaseCode);
    testsupport::TempDir dir;
    auto opt = options(release, 30);
    opt.settings = {true, false, false, true, false, false};
    // These three sites hold neither their on nor their off bytes, whatever the settings line
    // above says. Projectiles are given as off there but read back as on, which is the one
    // difference between the settings put in and those expected after the open.
    opt.neitherSites = {shipdata::Setting::UnlimitedProjectiles, shipdata::Setting::InstaLok,
                        shipdata::Setting::MissionTimer};
    const std::string path = dir.write("S.OVL", testsupport::makeShipFile(release, 30, opt));
    const std::vector<uint8_t> original = readFile(path);
    ASSERT_EQ(open("S.OVL", dir.path()), Outcome::Opened);
    // Odd sites read as: projectiles on, InstaLok off, timer running.
    EXPECT_EQ(state_.settings, (shipdata::GlobalSettings{true, true, false, true, false, false}));
    state_.settings.unlimitedLasers = false;  // as the Options menu would
    state_.settings.projectileRapidFire = true;
    save(forms::Answer::Yes);
    // The save writes every site from the state, so the odd ones become regular on or off bytes
    // even though the test did not edit all of them. Ship 0 was not edited either, yet its long
    // name still changes from space fill to NUL fill.
    EXPECT_EQ(readFile(path), expectedAfterSave(original, release, nulFilled(firstShip())));
    expectLabels({" OFF", " ON", " ON", " ON", " ON", " OFF"}, 2);
  }
}

TEST_F(FileCommandsTest, SaveGoesToTheFileThatWasReadWhateverTheCurrentDirectory) {
  const std::string path = makeFile(dir_, "SHIP.OVL", rel("1.1"));
  testsupport::TempDir other;
  // Same name and release but another seed, so a save that looked up the bare name in the current
  // folder would find a file it could write to and would change these bytes.
  const std::string decoy = makeFile(other, "SHIP.OVL", rel("1.1"), 99);
  const std::vector<uint8_t> decoyBytes = readFile(decoy);
  ASSERT_EQ(open("SHIP.OVL", dir_.path()), Outcome::Opened);
  ASSERT_TRUE(platform::setCurrentDirectory(other.path()).ok());  // as the import dialog may
  window_.get<forms::TextBox>("tbSpeed").setText("77");
  save(forms::Answer::Yes);
  EXPECT_EQ(readFile(decoy), decoyBytes);
  EXPECT_EQ(shipdata::readShipFile(path).data.ships[0].speed, 77);
}

// The file is spoiled between the open and the save in ways that leave no place for the tables:
// gone, too short, or laid out for another release. The save must report this and leave the disk
// as it found it.
TEST_F(FileCommandsTest, SaveIntoAChangedFileWritesNothingAndSaysSo) {
  struct Case {
    const char* what;
    std::function<void(const std::string&)> spoil;
  };
  const Case cases[] = {
      {"deleted", [](const std::string& p) { std::filesystem::remove(p); }},
      {"truncated",
       [](const std::string& p) {
         std::filesystem::resize_file(p, shipdata::requiredLength(rel("1.1a")) - 10);
       }},
      {"other release",
       [](const std::string& p) {
         testsupport::writeFile(p, testsupport::makeShipFile(rel("1.2"), 3));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testsupport::TempDir dir;
    const std::string path = makeFile(dir, "GONE.OVL", rel("1.1a"));
    ASSERT_EQ(open("GONE.OVL", dir.path()), Outcome::Opened);
    c.spoil(path);
    // Taken after the spoiling, so it is false for the deleted file. The check further down then
    // also shows that the save does not create the file anew.
    const bool existed = std::filesystem::exists(path);
    const std::vector<uint8_t> spoilt = existed ? readFile(path) : std::vector<uint8_t>{};
    window_.get<forms::Label>("laUPStatus").setForeColor(14);
    prompter_.clearShown();

    save(forms::Answer::Yes);
    // The first prompt is the usual confirmation, answered Yes, and the second is the error. The
    // error box has just an OK button, so no second answer is queued.
    ASSERT_EQ(prompter_.shown().size(), 2u);
    EXPECT_EQ(prompter_.shown()[1].title, "Save Error");
    // rfind with position 0 can match only at the start, so this checks that the message begins
    // with the file name and a line break. The rest of the text is left open.
    EXPECT_EQ(prompter_.shown()[1].text.rfind("GONE.OVL\r", 0), 0u) << prompter_.shown()[1].text;
    EXPECT_EQ(prompter_.shown()[1].style, forms::kOkBox);
    EXPECT_EQ(std::filesystem::exists(path), existed);
    if (existed) {
      EXPECT_EQ(readFile(path), spoilt);
    }
    // Still the colour set before the save, since a save that fails must not mark the settings as
    // written.
    EXPECT_EQ(window_.get<forms::Label>("laUPStatus").foreColor(), 14);
  }
}

// The copy must hold the whole source file plus the pending edits, while the source stays byte for
// byte as it was. From then on the copy is the open file, so the name, path and caption all move
// to it.
TEST_F(FileCommandsTest, SaveAsCopiesIntoAnotherDirectoryAndWritesTheCopy) {
  const std::string source = makeFile(dir_, "SRC.OVL", rel("1.0"), 40);
  const std::vector<uint8_t> original = readFile(source);
  testsupport::TempDir target;
  ASSERT_EQ(open("SRC.OVL", dir_.path()), Outcome::Opened);
  window_.get<forms::TextBox>("tbRoll").setText("99");
  state_.settings.timerStopped = true;

  ASSERT_TRUE(saveAs("copy.ovl", target.path()));
  EXPECT_TRUE(prompter_.shown().empty());  // no confirmation in this mode
  EXPECT_EQ(readFile(source), original);
  shipdata::ShipRecord ship0 = nulFilled(firstShip());
  ship0.roll = 99;
  EXPECT_EQ(readFile(target.file("COPY.OVL")), expectedAfterSave(original, rel("1.0"), ship0));
  EXPECT_EQ(state_.currentFileName, "COPY.OVL");
  EXPECT_EQ(state_.currentFilePath, target.file("COPY.OVL"));
  EXPECT_EQ(window_.get<forms::Label>("lbOpenFile").caption(), "COPY.OVL");
  // All six read OFF because stopping the timer turns the third caption, the one that is normally
  // ON, to OFF as well.
  expectLabels({" OFF", " OFF", " OFF", " OFF", " OFF", " OFF"}, 2);

  // Later saves go into the copy.
  window_.get<forms::TextBox>("tbRoll").setText("98");
  save(forms::Answer::Yes);
  EXPECT_EQ(readFile(source), original);
  EXPECT_EQ(shipdata::readShipFile(target.file("COPY.OVL")).data.ships[0].roll, 98);
}

// The typed name differs from the open file's only in case, so it has to be recognised as the same
// file. Save As then acts as a plain save without a question, and the path keeps the spelling on
// disk.
TEST_F(FileCommandsTest, SaveAsOntoTheOpenFileWritesWithoutQuestionOrCopy) {
  const std::string path = makeFile(dir_, "self.ovl", rel("1.1"));
  const std::vector<uint8_t> original = readFile(path);
  ASSERT_EQ(open("SELF.OVL", dir_.path()), Outcome::Opened);
  window_.get<forms::TextBox>("tbPitch").setText("7");
  ASSERT_TRUE(saveAs("Self.Ovl", dir_.path()));
  EXPECT_TRUE(prompter_.shown().empty());
  shipdata::ShipRecord ship0 = nulFilled(firstShip());
  ship0.pitch = 7;
  EXPECT_EQ(readFile(path), expectedAfterSave(original, rel("1.1"), ship0));
  EXPECT_EQ(std::filesystem::directory_iterator(dir_.path())->path().filename(), "self.ovl");
  EXPECT_EQ(state_.currentFilePath, path);
}

TEST_F(FileCommandsTest, SaveAsOntoAnotherExistingFileAsksFirst) {
  const std::string source = makeFile(dir_, "SRC.OVL", rel("1.2"), 50);
  const std::string other = makeFile(dir_, "other.ovl", rel("1.0"), 51);
  const std::vector<uint8_t> sourceBytes = readFile(source);
  const std::vector<uint8_t> otherBytes = readFile(other);
  ASSERT_EQ(open("SRC.OVL", dir_.path()), Outcome::Opened);

  // No is tried first, and the other file, the open file's name and the source must all be
  // unchanged after it. The second attempt then starts from the same position and differs only in
  // its answer.
  prompter_.queueAnswer(forms::Answer::No);
  EXPECT_FALSE(saveAs("OTHER.OVL", dir_.path()));
  ASSERT_EQ(prompter_.shown().size(), 1u);
  EXPECT_EQ(prompter_.shown()[0].text, "OTHER.OVL already exists. Replace it?");
  EXPECT_EQ(prompter_.shown()[0].title, "Save As...");
  EXPECT_EQ(prompter_.shown()[0].style, forms::kYesNoDefaultNo);
  EXPECT_EQ(readFile(other), otherBytes);
  EXPECT_EQ(state_.currentFileName, "SRC.OVL");

  prompter_.queueAnswer(forms::Answer::Yes);
  EXPECT_TRUE(saveAs("OTHER.OVL", dir_.path()));
  // The expected bytes start from the source and use its 1.2 layout. Nothing of the replaced 1.0
  // file may remain, so a save that wrote the tables into the old file would fail here.
  EXPECT_EQ(readFile(other), expectedAfterSave(sourceBytes, rel("1.2"), nulFilled(firstShip())));
  EXPECT_FALSE(std::filesystem::exists(dir_.file("OTHER.OVL")));  // replaced in place of a twin
  EXPECT_EQ(state_.currentFileName, "OTHER.OVL");
  EXPECT_EQ(readFile(source), sourceBytes);
}

// In a working directory that was removed, a name is looked for nowhere: open and Save As say
// why, read and write nothing, and never take another folder (the root, say) for it.
TEST_F(FileCommandsTest, ACurrentFolderThatCannotBeToldOpensAndSavesNothing) {
  const std::string source = makeFile(dir_, "SRC.OVL", rel("1.2"));
  ASSERT_EQ(open("SRC.OVL", dir_.path()), Outcome::Opened);
  window_.get<forms::TextBox>("tbHull").setText("1234");
  const std::vector<uint8_t> bytes = readFile(source);
  const shipdata::ShipTable ships = state_.shipTable;
  // Must come after the open, which needs the folder and itself changes the working directory. The
  // empty directory passed to the calls below stands for this current folder.
  testsupport::enterRemovedFolder(dir_.path());
  const char* const kWhy = "The current folder cannot be found: No such file";

  prompter_.clearShown();
  EXPECT_EQ(open("SRC.OVL", ""), Outcome::NotFound);
  ASSERT_EQ(prompter_.shown().size(), 1u);
  EXPECT_NE(prompter_.shown()[0].text.find("SRC.OVL"), std::string::npos);
  EXPECT_NE(prompter_.shown()[0].text.find(kWhy), std::string::npos);

  prompter_.clearShown();
  const std::string elsewhere = "/VARKGONE.OVL";
  // The cleanup below deletes this path, so the test stops here if such a file already exists and
  // was not made by it.
  ASSERT_FALSE(std::filesystem::exists(elsewhere));
  EXPECT_FALSE(saveAs("VARKGONE.OVL", ""));
  // The result is kept and the file removed before the check, so a failing run does not leave a
  // file in the root folder. An empty folder joined with "/" and the name would give exactly this
  // path.
  const bool written = std::filesystem::exists(elsewhere);
  if (written) std::filesystem::remove(elsewhere);
  EXPECT_FALSE(written);
  ASSERT_EQ(prompter_.shown().size(), 1u);
  EXPECT_EQ(prompter_.shown()[0].title, "Save As...");
  EXPECT_NE(prompter_.shown()[0].text.find(kWhy), std::string::npos);
  EXPECT_NE(prompter_.shown()[0].text.find("Nothing was saved."), std::string::npos);

  EXPECT_EQ(readFile(source), bytes);
  EXPECT_EQ(state_.currentFileName, "SRC.OVL");
  EXPECT_EQ(state_.currentFilePath, source);
  EXPECT_EQ(state_.shipTable, ships);
}

// Each case breaks Save As at a different point, and all of them must leave the original file as
// the open one with no new file in the target folder. The title tells the stages apart: "Save
// As..." for a bad name or a failed copy, "Save Error" when the source no longer fits what was
// opened.
TEST_F(FileCommandsTest, SaveAsFailuresReportAndKeepTheOpenFile) {
  struct Case {
    const char* what;
    const char* typed;
    std::function<void(const std::string& source, const testsupport::TempDir& target)> prepare;
    const char* title;
  };
  const Case cases[] = {
      {"copy fails", "BLOCK.OVL",
       [](const std::string&, const testsupport::TempDir& t) {
         // A folder with the target's name stands in the way, so no file can be created there.
         std::filesystem::create_directory(t.file("BLOCK.OVL"));
       },
       "Save As..."},
      {"source replaced", "NEW.OVL",
       [](const std::string& s, const testsupport::TempDir&) {
         testsupport::writeFile(s, testsupport::makeShipFile(rel("1.0"), 2));
       },
       "Save Error"},
      {"source deleted", "NEW.OVL",
       [](const std::string& s, const testsupport::TempDir&) { std::filesystem::remove(s); },
       "Save Error"},
      {"directory part", "SUB/NEW.OVL", [](const std::string&, const testsupport::TempDir&) {},
       "Save As..."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testsupport::TempDir src, target;
    const std::string source = makeFile(src, "SRC.OVL", rel("1.1a"));
    ASSERT_EQ(open("SRC.OVL", src.path()), Outcome::Opened);
    c.prepare(source, target);
    prompter_.clearShown();
    EXPECT_FALSE(saveAs(c.typed, target.path()));
    ASSERT_EQ(prompter_.shown().size(), 1u);
    EXPECT_EQ(prompter_.shown()[0].title, c.title);
    // Tests for a regular file and not for mere existence, because in the first case the folder
    // made by prepare is rightly still there.
    EXPECT_FALSE(std::filesystem::is_regular_file(target.file(c.typed)));
    // Catches two leftovers: a copy that stays behind after the source was refused, and a file
    // written under the bare name after the "SUB/" part was dropped.
    EXPECT_FALSE(std::filesystem::exists(target.file("NEW.OVL")));
    EXPECT_EQ(state_.currentFileName, "SRC.OVL");
    EXPECT_EQ(state_.currentFilePath, source);
  }
}

}  // namespace

namespace {

namespace format = testsupport::format;

// The file the editor opened is replaced under it before File > Save: by another file moved
// over it, by other bytes written into it, or by its link pointed at another file. The save
// asks before writing over it; No writes nothing, Yes writes the tables into it.
class ChangedOnDiskTest : public FileCommandsTest {};

// Runs three ways of changing the file, each with No and with Yes, which makes six rounds with
// fresh folders. The replacement has the same release and therefore fits the tables, so the save
// asks a question here, where a file of another release gets an error at once.
TEST_F(ChangedOnDiskTest, ASaveAsksBeforeWritingOverAFileChangedSinceItWasOpened) {
  namespace fs = std::filesystem;
  struct Case {
    const char* name;
    std::function<void(const testsupport::TempDir&, const std::string& other)> change;
  };
  const Case cases[] = {
      {"another file moved over it",
       [](const testsupport::TempDir& dir, const std::string& other) {
         fs::rename(other, dir.file("GAME.OVL"));
       }},
      {"its bytes written over",
       [](const testsupport::TempDir& dir, const std::string& other) {
         testsupport::writeFile(dir.file("GAME.OVL"), readFile(other));
       }},
      {"its link pointed elsewhere",
       [](const testsupport::TempDir& dir, const std::string& other) {
         // Removing a symbolic link deletes the link and not its target, so REAL.OVL stays intact
         // and just the name GAME.OVL comes to mean the other file.
         fs::remove(dir.file("GAME.OVL"));
         fs::create_symlink(other, dir.file("GAME.OVL"));
       }},
  };
  for (const Case& c : cases) {
    for (const forms::Answer answer : {forms::Answer::No, forms::Answer::Yes}) {
      SCOPED_TRACE(std::string(c.name) + (answer == forms::Answer::Yes ? ", Yes" : ", No"));
      testsupport::TempDir dir;
      const std::string real = makeFile(dir, "REAL.OVL", rel("1.1"), 7);
      // The link case has to open the file through a link from the start, so that pointing it
      // elsewhere is the change the save sees.
      if (std::string(c.name) == "its link pointed elsewhere") {
        fs::create_symlink(real, dir.file("GAME.OVL"));
      } else {
        fs::rename(real, dir.file("GAME.OVL"));
      }
      const std::string other = makeFile(dir, "OTHER.OVL", rel("1.1"), 9);
      const std::vector<uint8_t> otherBytes = readFile(other);
      ASSERT_EQ(open("GAME.OVL", dir.path()), Outcome::Opened);
      window_.get<forms::TextBox>("tbHull").setText("1234");
      c.change(dir, other);
      prompter_.clearShown();

      // Answers are used in the order they were queued: this Yes passes the usual confirmation,
      // and the answer queued inside save() goes to the question about the changed file.
      prompter_.queueAnswer(forms::Answer::Yes);  // the save's own question
      save(answer);
      ASSERT_EQ(prompter_.shown().size(), 2u);
      const auto& asked = prompter_.shown()[1];
      EXPECT_EQ(asked.text,
                "GAME.OVL has changed on disk since it was opened.\rSave over it anyway?");
      EXPECT_EQ(asked.style, forms::kYesNoDefaultNo);
      const std::vector<uint8_t> now = readFile(dir.file("GAME.OVL"));
      if (answer == forms::Answer::No) {
        EXPECT_EQ(now, otherBytes);
      } else {
        const format::Release& r = format::release("1.1");
        // The hull is stored with its low byte first, at offsets 46 and 47 of the entry. 1234 is
        // 0x04D2, so the bytes are 0xD2 and then 0x04.
        EXPECT_EQ(now[r.entry(0) + 46], 1234 & 0xFF);
        EXPECT_EQ(now[r.entry(0) + 47], 1234 >> 8);
      }
    }
  }
}

// The first save changes the file itself. It must then remember the new state of the file, or the
// second save would take the program's own write for an outside change and ask about it.
TEST_F(ChangedOnDiskTest, AnUnchangedFileIsSavedWithoutTheQuestionAgainAndAgain) {
  makeFile(dir_, "GAME.OVL", rel("1.2"), 4);
  ASSERT_EQ(open("GAME.OVL", dir_.path()), Outcome::Opened);
  for (const char* hull : {"111", "222"}) {
    window_.get<forms::TextBox>("tbHull").setText(hull);
    prompter_.clearShown();
    save(forms::Answer::Yes);
    EXPECT_EQ(prompter_.shown().size(), 1u) << "only the save's own question";
  }
}

TEST_F(ChangedOnDiskTest, OpeningAFileWhoseLastSaveNeverFinishedPutsItBackAndSaysSo) {
  const std::string path = makeFile(dir_, "GAME.OVL", rel("1.2"), 4);
  const std::vector<uint8_t> old = readFile(path);
  // A save that was killed had written half of ship 0's short name (entry offset 0).
  const format::Release& r = format::release("1.2");
  testsupport::writeFile(path, [&] {
    auto torn = old;
    // Only the first of the three name bytes is changed, so the file matches neither the old
    // contents nor the finished save.
    torn[r.entry(0)] = 'Q';
    return torn;
  }());
  // The contents the interrupted save was heading for: all three name bytes set to Q. The journal
  // is built from the old and the new contents and the one range that differs, 3 bytes from the
  // start of ship 0's entry.
  const auto saved = testsupport::filled(old, r.entry(0), 3, 'Q');
  dir_.write(".GAME.OVL-journal", shipdata::encodeJournal(testsupport::shipJournal(
                                      "GAME.OVL", "1.2", old, saved, {{r.entry(0), 3}})));

  // Recovery has to run before the tables are read. The open still succeeds, and its single
  // message reports what was put back.
  ASSERT_EQ(open("GAME.OVL", dir_.path()), Outcome::Opened);
  ASSERT_EQ(prompter_.shown().size(), 1u);
  EXPECT_EQ(prompter_.shown()[0].text,
            "The last save of GAME.OVL did not finish.\rGAME.OVL was put back as it was before "
            "that save.");
  EXPECT_EQ(readFile(path), old);
  // The name in the state must be the old one. Reading the file before the repair would have given
  // a name that starts with Q.
  EXPECT_EQ(state_.ship(0).shortName, firstShip().shortName);
}

}  // namespace
