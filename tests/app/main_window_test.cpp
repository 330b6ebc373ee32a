/*
 * Drives the editor's main window through its public controls and compares what appears in its
 * boxes, labels, dialogs and reports with the ship data held in the shared editor state. A test
 * sets text, sends keys to the desktop or fires a menu item's click, then reads back the window,
 * state() or the prompter's list of shown boxes. Most tests first call openFixture, which writes a
 * ship file, reads it into the state and fills the window from it. Typed text reaches a ship
 * record when a list selection or the save tidying stores it, so the order of typing and selecting
 * matters. Answers to questions have to be queued before the click that asks them, because an
 * unanswered question takes its default button.
 */
#include "app/main_window.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/editor_app.h"
#include "app/editor_harness.h"
#include "app/status_labels.h"
#include "forms/boxes.h"
#include "forms/desktop.h"
#include "shipdata/ship_file.h"
#include "support/golden_screen.h"
#include "support/scripted_prompter.h"
#include "support/ship_fixture.h"

namespace {

using forms::kAltBit;
using forms::kCtrlBit;
using forms::KeyEvent;
using forms::kShiftBit;

// Records what the screen looked like whenever the application asked for a repaint.
class RecordingFrontEnd : public forms::FrontEnd {
 public:
  explicit RecordingFrontEnd(forms::Desktop& desktop) : desktop_(desktop) {}
  void runUntil(const std::function<bool()>&) override {}
  void showPictureUntilKey(const forms::IndexedPicture&) override {}
  // One call adds one entry to each vector, so the same index in both describes the same repaint.
  // With no active form an empty caption is recorded, which keeps the two vectors equally long.
  void refresh() override {
    auto* form = desktop_.activeForm();
    captions.push_back(form ? form->caption() : "");
    pointers.push_back(desktop_.pointer());
  }
  std::vector<std::string> captions;
  std::vector<forms::MousePointer> pointers;

 private:
  forms::Desktop& desktop_;
};

// The harness base holds the editor and the desktop, while the two temporary folders are members
// of this class. C++ destroys members before bases, so the folders would vanish while the editor
// still existed if TearDown did not reset it first.
class MainWindowTest : public ::testing::Test, protected apptest::EditorHarness {
 protected:
  void SetUp() override {
    app::EditorAppOptions options;
    options.printerDeviceDir = devices.path();
    // A fixed time gives the editor the same clock reading on each run, so text built from it can
    // be compared exactly.
    options.clock = [] { return platform::LocalDateTime{2024, 3, 9, 14, 5, 7}; };
    startEditor(options);
  }
  // The editor goes before the folders it was given.
  void TearDown() override { editor.reset(); }

  forms::MenuItem& item(const char* name) { return window().menuBar().item(name); }
  void formstestType(const char* text) {
    // Each byte is sent as one key to the desktop, which hands it to the focused control, so the
    // caller must set the focus first. The cast keeps bytes above 127 from turning negative where
    // char is signed.
    for (const char* p = text; *p; ++p) desktop.key(forms::charKey(static_cast<uint8_t>(*p)));
  }

  // What the open flow leaves behind, done here by hand: tables read, list, boxes, labels.
  void openFixture(const char* code = "1.1") {
    // The result is dereferenced at once, so the code passed in must be one that releaseByCode
    // knows.
    const shipdata::ReleaseInfo& release = *shipdata::releaseByCode(code);
    testsupport::FixtureOptions opt;
    opt.ships = testsupport::sampleShips(release);
    opt.racks = testsupport::sampleRackTable(release);
    // These two flags are set on purpose: the options test needs a known starting point, and the
    // print test expects lasers reported as ON and the timer as OFF because of them.
    opt.settings.unlimitedLasers = true;
    opt.settings.timerStopped = true;
    const std::string path = files.write("GAME.OVL", testsupport::makeShipFile(release, 5, opt));
    shipdata::ReadResult read = shipdata::readShipFile(path);
    // A failed ASSERT returns from this helper alone; the calling test carries on, then without an
    // adopted file.
    ASSERT_TRUE(read.ok()) << read.error;
    state().adopt(std::move(read.data), "GAME.OVL", path);
    // Selecting a list row stores the boxes into the current ship, so this index has to name the
    // ship that the boxes show. It is set together with ShowShip(0) for that reason.
    state().currentShip = 0;
    window().fillShipList(state().release);
    window().ShowShip(0);
    // Green marks labels as loaded from the file. The options test relies on it to tell untouched
    // labels from the one a menu item turns yellow.
    window().showSettings(state().settings, forms::kGreen);
    window().get<forms::Label>("lbFileVersion").setCaption(std::string(release.label));
    window().get<forms::Label>("lbOpenFile").setCaption("GAME.OVL");
    window().enableFileMenus();
  }

  // Changing the list index runs the window's selection handling: the boxes are stored into the
  // ship that was current, then the chosen ship becomes current and is shown. After openFixture,
  // select(1) therefore writes to ship 0.
  void select(int index) { window().get<forms::ListBox>("lbShips").setListIndex(index); }

  testsupport::TempDir files;
  testsupport::TempDir devices;
};

TEST_F(MainWindowTest, StartScreenMatchesSnapshotAndColours) {
  const forms::Screen& screen = desktop.render();
  testsupport::expectGoldenScreen(desktop, "main_window_start.txt");

  // Window at row 2, column 9; title bar in the active colours set at Load.
  EXPECT_EQ(window().top(), 2);
  EXPECT_EQ(window().left(), 9);
  EXPECT_EQ(window().height(), 21);
  EXPECT_EQ(window().width(), 64);
  EXPECT_EQ(screen.at(2, 40).bg, forms::kBlue);
  EXPECT_EQ(screen.at(2, 40).fg, forms::kWhite) << "title text";
  // Interior row 0 is the row below the menu bar, column 0 one right of the border.
  auto cellOf = [&](const forms::Control& c, int dc = 0) {
    return screen.at(c.screenRow(), c.screenCol() + dc);
  };
  // The title is on row 2 and the menu bar on row 3, so interior row 0 is screen row 4. The frame
  // starts 4 rows further down and its border takes one more, which puts its first inner row at 9.
  EXPECT_EQ(window().get<forms::Label>("laULStatus").screenRow(), 4 + 4 + 1 + 0);  // frame interior
  // The caption begins with a blank, so offset 1 looks at the letter O of " OFF" and not at an
  // empty cell.
  EXPECT_EQ(cellOf(window().get<forms::Label>("laULStatus"), 1).fg, forms::kBlack);
  EXPECT_EQ(cellOf(window().get<forms::Label>("laULStatus"), 1).bg, forms::kLightGrey);
  EXPECT_EQ(window().get<forms::Label>("laULStatus").caption(), " OFF");
  // Column 36 is the window's left edge 9, plus 1 for the border, plus interior column 25, plus 1
  // to step over the label's leading blank. The three checks below are built the same way.
  EXPECT_EQ(screen.at(4, 9 + 1 + 25 + 1).fg, forms::kRed) << "\" S Name\" label";
  EXPECT_EQ(screen.at(4 + 9, 9 + 1 + 25 + 1).fg, forms::kBlue) << "\" Power\" label";
  EXPECT_EQ(screen.at(4 + 9, 9 + 1 + 43 + 1).fg, forms::kGreen) << "\" FShld\" label";
  EXPECT_EQ(screen.at(4 + 17, 9 + 1 + 1 + 1).fg, forms::kWhite) << "\" Open File:\" label";
  EXPECT_EQ(window().get<forms::Label>("lbOpenFile").foreColor(), forms::kRed);
  EXPECT_EQ(editor->printSetup().destination, "LPT1");
}

TEST_F(MainWindowTest, ScreenAfterOpeningMatchesSnapshot) {
  openFixture();
  testsupport::expectGoldenScreen(desktop, "main_window_open.txt");
}

TEST_F(MainWindowTest, FileLabelsShowTheWholeReleaseAndMarkACutName) {
  struct Case {
    const char* label;
    std::string fileName;
    std::u32string openFileShows;  // the 14 cells of lbOpenFile
  };
  // The label has 14 cells. A 14-character name fits whole, while the 15-character one keeps its
  // first 13 and ends in a tilde. The last case has 10 bytes but 7 characters, so padding it with
  // 7 blanks shows that cells are counted by character and not by byte.
  const Case cases[] = {
      {"fits", "GAME.OVL", U"GAME.OVL      "},
      {"exactly", "ABCDEFGHIJ.OVL", U"ABCDEFGHIJ.OVL"},
      {"too long", "ABCDEFGHIJK.OVL", U"ABCDEFGHIJK.O~"},
      {"utf-8", "\xD1\x88\xD0\xB8\xD0\xBF.OVL", U"\u0448\u0438\u043F.OVL       "},
  };
  openFixture("1.1a");
  // The longest release label, whole: 25 cells from interior column 37.
  const std::string version = "V1.1a (Imp Pursuit w/fix)";
  ASSERT_EQ(window().get<forms::Label>("lbFileVersion").caption(), version);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    window().get<forms::Label>("lbOpenFile").setCaption(c.fileName);
    const forms::Screen& screen = desktop.render();
    // This row is used for reading both labels, so the check also depends on the file name and the
    // version standing on the same line.
    const int row = window().get<forms::Label>("lbOpenFile").screenRow();
    std::u32string shown;
    for (int i = 0; i < 14; ++i)
      shown += screen.at(row, window().get<forms::Label>("lbOpenFile").screenCol() + i).ch;
    EXPECT_EQ(shown, c.openFileShows);
    std::string versionShown;
    // The version label starts at screen column 9 + 1 + 37 = 47, and its 25 cells end at column
    // 71. The window's last column is 9 + 64 - 1 = 72, the border, so a longer release label would
    // have no room.
    for (int i = 0; i < 25; ++i)
      versionShown += forms::asciiOf(
          screen.at(row, window().get<forms::Label>("lbFileVersion").screenCol() + i).ch);
    EXPECT_EQ(versionShown, version);
    // The window's right border follows at once.
    EXPECT_EQ(window().get<forms::Label>("lbFileVersion").screenCol() + 25,
              window().left() + window().width() - 1);
  }
}

TEST_F(MainWindowTest, LoadSetsDesktopScheme) {
  const std::pair<int, uint8_t> entries[] = {{16, 1}, {17, 15}, {9, 9},  {10, 15},
                                             {0, 4},  {11, 7},  {12, 0}, {8, 0}};
  for (const auto& [entry, color] : entries) EXPECT_EQ(desktop.schemeColor(entry), color) << entry;
}

TEST_F(MainWindowTest, TabOrderRunsThroughListAndBoxes) {
  std::vector<std::string> names;
  for (forms::Control* c : window().tabOrder()) names.push_back(c->name());
  // The comparison covers the order as well as the names. The keyboard test further down tabs from
  // tbCPFileName straight into tbEnginePower and depends on the two being neighbours here.
  const std::vector<std::string> expected{
      "lbShips",     "tbShortName",  "tbLongName", "tbCPFileName", "tbEnginePower", "tbHull",
      "tbFwdShield", "tbRearShield", "tbSpeed",    "tbAccel",      "tbRoll",        "tbPitch"};
  EXPECT_EQ(names, expected);
}

// The whole tree as "level name caption enabled" lines.
void flatten(const forms::MenuItem& menu, int level, std::vector<std::string>& out) {
  // The walk is depth first, with a parent listed before its children, and the root itself is left
  // out. The last figure is the item's own flag: WeaponsMenu is listed with 0 while its children
  // keep 1, so disabling a menu does not touch the flags below it.
  for (const auto& child : menu.children()) {
    out.push_back(std::to_string(level) + " " + child->name() + " " + child->caption() + " " +
                  (child->enabled() ? "1" : "0"));
    flatten(*child, level + 1, out);
  }
}

TEST_F(MainWindowTest, MenuTreeAndEnabledStatesBeforeAndAfterOpen) {
  std::vector<std::string> tree;
  flatten(window().menuBar().root(), 0, tree);
  const std::vector<std::string> expected{
      "0 FileMenu &File 1",
      "1 FileOpen &Open... 1",
      "1 Sep1a - 1",
      "1 FileSave &Save... 0",
      "1 FileSaveAs Save &As... 0",
      "1 OptionSep1 - 1",
      "1 FileShipTransfer &Transfer Ship Data... 0",
      "2 FileShipCreate &Standard to User-Defined 1",
      "2 FileShipRestore &User-Defined to Standard 1",
      "1 FileShipImport &Import Ship Data... 1",
      "1 Sep1b - 1",
      "1 FilePrint &Print 0",
      "1 FilePrintSetup Print &Setup 1",
      "2 PrintSetupLPT1 LPT&1 1",
      "2 PrintSetupLPT2 LPT&2 1",
      "2 PrintSetupLPT3 LPT&3 1",
      "2 PrintSetupFile &File 1",
      "1 Sep1c - 1",
      "1 PilotMenu Edit &Pilot File... 1",
      "1 Sep1 - 1",
      "1 FileExit E&xit 1",
      "0 WeaponsMenu &Weapons 0",
      "1 WeaponsMenuChoose Choose &Weapons to Install... 1",
      "1 WeaponsRacks1 Configure Weapon &Racks... 1",
      "0 OptionsMenu &Options 0",
      "1 WeaponsUnlimLaser Unlimited &Laser Power 1",
      "2 WeaponsUnlimLOn O&n 1",
      "2 WeaponsUnlimLOff O&ff 1",
      "1 WeaponsUnlimProj Unlimited &Projectiles 1",
      "2 WeaponsUnlimPOn O&n 1",
      "2 WeaponsUnlimPOff O&ff 1",
      "1 OptionsTimer Mission &Timer 1",
      "2 OptionsTimerOn O&n 1",
      "2 OptionsTimerOff O&ff 1",
      "1 WeaponsRapidFire &Rapid Fire 1",
      "2 WeaponsRF_EC &Energy-Consuming 1",
      "3 LaserRFOn O&n 1",
      "3 LaserRFOff O&ff 1",
      "2 WeaponsRF_Proj &Projectile 1",
      "3 TorpRFOn O&n 1",
      "3 TorpRFOff O&ff 1",
      "1 WeaponsInstaLok &InstaLok 1",
      "2 InstaLokOn O&n 1",
      "2 InstaLokOff O&ff 1",
      "0 AboutMenu &About 1",
  };
  EXPECT_EQ(tree, expected);

  window().enableFileMenus();
  // These are the six items listed with 0 above, so once a file is open nothing in the tree should
  // remain disabled.
  for (const char* name :
       {"FileSave", "FileSaveAs", "FileShipTransfer", "FilePrint", "WeaponsMenu", "OptionsMenu"}) {
    EXPECT_TRUE(item(name).enabled()) << name;
  }
}

TEST_F(MainWindowTest, DisabledMenusCannotBeOpenedByAltLetter) {
  desktop.key(KeyEvent{'W', kAltBit, 0});
  EXPECT_FALSE(desktop.menuOpen()) << "Weapons before a file is open";
  desktop.key(KeyEvent{'O', kAltBit, 0});
  EXPECT_FALSE(desktop.menuOpen()) << "Options before a file is open";
  desktop.key(KeyEvent{'F', kAltBit, 0});
  EXPECT_TRUE(desktop.menuOpen()) << "File always";
  // Without closing the File menu, menuOpen() would already be true and the later check for
  // Weapons could pass without Alt+W doing anything.
  desktop.closeMenu();

  window().enableFileMenus();
  desktop.key(KeyEvent{'W', kAltBit, 0});
  EXPECT_TRUE(desktop.menuOpen());
}

TEST_F(MainWindowTest, PrintSetupWorksBeforeAnyFileWhilePrintIsDisabled) {
  // File menu, Print Setup (S), LPT2 (2): the menu's own letters.
  desktop.key(KeyEvent{'F', kAltBit, 0});
  // Both Save and Print Setup have S as their letter. Save is disabled until a file is open, so
  // here the key goes on to Print Setup and opens its submenu, where 2 picks LPT2.
  desktop.key(forms::charKey('s'));
  desktop.key(forms::charKey('2'));
  EXPECT_EQ(editor->printSetup().destination, "LPT2");
  desktop.key(KeyEvent{'F', kAltBit, 0});
  desktop.key(forms::charKey('p'));  // Print: disabled, nothing asked
  EXPECT_TRUE(prompter.shown().empty());
}

TEST_F(MainWindowTest, AboutBoxText) {
  // The amount of memory is a parameter, so the text can be checked against a known number. The
  // clicked menu item below shows a figure the test cannot predict, and there the prefix and the
  // first digit are checked instead.
  const std::string text = app::EditorApp::aboutText(654321);
  const std::vector<std::string> lines = forms::splitLines(text);
  // Title, version, a blank, seven credit lines with a blank after the second and after the
  // third, a blank, the free memory.
  ASSERT_EQ(lines.size(), 14u);
  EXPECT_EQ(lines[0], "        Varkel Ship Editor  ");
  EXPECT_EQ(lines[1], "              v 4.0a");
  for (size_t empty : {2u, 5u, 7u, 12u}) EXPECT_EQ(lines[empty], "") << empty;
  for (size_t credit : {3u, 4u, 6u, 8u, 9u, 10u, 11u})
    EXPECT_FALSE(lines[credit].empty()) << credit;
  EXPECT_EQ(lines[13], "       Free Memory :  654321");
  EXPECT_EQ(text.find('\n'), std::string::npos) << "lines are separated by CR only";

  item("AboutMenu").onClick();
  ASSERT_EQ(prompter.shown().size(), 1u);
  const auto& box = prompter.shown()[0];
  EXPECT_EQ(box.title, "About...");
  EXPECT_EQ(box.style, forms::kOkBox);
  const std::string last = forms::splitLines(box.text).back();
  // The fixed part, from the leading blanks to the two after the colon, is 22 characters long.
  // This assertion makes sure that last[22], the first digit, exists before it is read.
  ASSERT_GT(last.size(), 22u);
  EXPECT_EQ(last.substr(0, 22), "       Free Memory :  ");
  EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(last[22])));
}

TEST_F(MainWindowTest, ExitAsksAndOnlyYesQuits) {
  openFixture();
  const shipdata::ShipTable before = state().shipTable;
  // The question is asked inside onClick, so the answer must already be waiting. One question uses
  // up one answer, which leaves the second click below without any.
  prompter.queueAnswer(forms::Answer::No);
  item("FileExit").onClick();
  EXPECT_FALSE(desktop.quitRequested());
  EXPECT_EQ(state().shipTable, before);
  ASSERT_EQ(prompter.shown().size(), 1u);
  EXPECT_EQ(prompter.shown()[0].text, "      Are you sure?      ");
  EXPECT_EQ(prompter.shown()[0].title, "  Exit Varkel Editor...  ");
  EXPECT_EQ(prompter.shown()[0].style,
            (forms::BoxStyle{forms::BoxButtons::YesNo, forms::BoxIcon::Information,
                             forms::DefaultButton::Second}));

  item("FileExit").onClick();  // unanswered: the default button, No
  EXPECT_FALSE(desktop.quitRequested());

  prompter.queueAnswer(forms::Answer::Yes);
  item("FileExit").onClick();
  EXPECT_TRUE(desktop.quitRequested());
}

// What typing a text into one box and selecting another ship stores into the shown ship.
struct StoreCase {
  const char* box;
  const char* typed;
  int expected;
};

// Maps a box name to the record field it is stored in. An unknown name reports a failure as well
// as returning 0, because some cases expect 0 and a misspelt name would otherwise pass.
int storedField(const shipdata::ShipRecord& r, const std::string& box) {
  if (box == "tbEnginePower") return r.enginePower;
  if (box == "tbHull") return r.hull;
  if (box == "tbFwdShield") return r.forwardShield;
  if (box == "tbRearShield") return r.rearShield;
  if (box == "tbSpeed") return r.speed;
  if (box == "tbAccel") return r.acceleration;
  if (box == "tbRoll") return r.roll;
  if (box == "tbPitch") return r.pitch;
  ADD_FAILURE() << box;
  return 0;
}

TEST_F(MainWindowTest, SelectingAShipStoresTheNumericBoxes) {
  // The case table keeps a pointer into this string, so it must be declared first and outlive the
  // loop.
  const std::string digits300(300, '9');
  // A number is read from the start of the text after leading blanks, and the rest is ignored;
  // text without a number gives 0. Halves go to the even neighbour: 12.5 becomes 12 and 13.5
  // becomes 14. Acceleration, roll and pitch are limited to 0 through 255, the other boxes to
  // -32768 through 32000. The huge values must end at a limit and not wrap round during the
  // conversion to an integer.
  const StoreCase cases[] = {
      {"tbAccel", "300", 255},
      {"tbHull", "abc", 0},
      {"tbHull", "12abc", 12},
      {"tbSpeed", "12.5", 12},
      {"tbSpeed", "13.5", 14},
      {"tbHull", "-5", -5},
      {"tbHull", "-40000", -32768},
      {"tbRoll", "-3", 0},
      {"tbPitch", "-1e40", 0},
      {"tbSpeed", "1e40", 32000},
      {"tbEnginePower", "-1e40", -32768},
      {"tbFwdShield", "32001", 32000},
      {"tbRearShield", "  77", 77},
      {"tbPitch", "255.4", 255},
      {"tbEnginePower", digits300.c_str(), 32000},
      {"tbAccel", digits300.c_str(), 255},
  };
  openFixture();
  for (const StoreCase& c : cases) {
    SCOPED_TRACE(std::string(c.box) + " = " + c.typed);
    // Selecting ship 0 makes it current and reloads the boxes, so the text set next belongs to it.
    // Selecting ship 1 afterwards is the step that stores that text.
    select(0);
    window().get<forms::TextBox>(c.box).setText(c.typed);
    select(1);
    EXPECT_EQ(storedField(state().ship(0), c.box), c.expected);
    EXPECT_EQ(state().currentShip, 1);
  }
}

TEST_F(MainWindowTest, NamesAreCutFilledAndShownWithoutTrailingBlanks) {
  openFixture();
  select(0);
  window().get<forms::TextBox>("tbShortName").setText("AB");
  window().get<forms::TextBox>("tbLongName").setText(std::string(30, 'L'));
  window().get<forms::TextBox>("tbCPFileName").setText("COCKPIT");
  select(1);
  const shipdata::ShipRecord& r = state().ship(0);
  // The explicit length brings the filling into the comparison: "AB" must be stored as three
  // characters with a trailing blank. The long name is cut at 24 characters and the cockpit file
  // at 5.
  EXPECT_EQ(std::string(r.shortName.data(), 3), "AB ");
  EXPECT_EQ(std::string(r.longName.data(), 24), std::string(24, 'L'));
  EXPECT_EQ(std::string(r.cockpitFile.data(), 5), "COCKP");

  // Ship 1 is current by now, so this text is stored in ship 1 when ship 0 is selected: 5 letters
  // and 19 blanks make up the 24 characters.
  window().get<forms::TextBox>("tbLongName").setText("Short");
  select(0);
  EXPECT_EQ(window().get<forms::TextBox>("tbShortName").text(), "AB");
  EXPECT_EQ(window().get<forms::TextBox>("tbLongName").text(), std::string(24, 'L'));
  EXPECT_EQ(window().get<forms::TextBox>("tbCPFileName").text(), "COCKP");
  EXPECT_EQ(std::string(state().ship(1).longName.data(), 24), "Short" + std::string(19, ' '));
}

TEST_F(MainWindowTest, ShowShipWritesDecimalsAndKeepsOtherFillBytes) {
  openFixture();
  shipdata::ShipRecord& r = state().ship(2);
  r.shortName = testsupport::field<3>("X", '\0');  // NUL fill is not a blank: it stays
  r.longName = testsupport::field<24>("Name  ");
  r.cockpitFile = testsupport::field<5>("CP");
  r.forwardShield = -5;
  r.acceleration = 255;
  // The record was changed behind the window's back, so the boxes hold old text until ShowShip
  // copies the fields into them.
  window().ShowShip(2);
  // The length is given because a plain literal would end at its first NUL and compare just the X.
  EXPECT_EQ(window().get<forms::TextBox>("tbShortName").text(), std::string("X\0\0", 3));
  EXPECT_EQ(window().get<forms::TextBox>("tbLongName").text(), "Name");
  // Trailing blanks are trimmed from the long name but kept here, so the two letters come back as
  // five characters.
  EXPECT_EQ(window().get<forms::TextBox>("tbCPFileName").text(), "CP   ");
  EXPECT_EQ(window().get<forms::TextBox>("tbFwdShield").text(), "-5");
  EXPECT_EQ(window().get<forms::TextBox>("tbAccel").text(), "255");
}

TEST_F(MainWindowTest, DoubleClickSelectsTwiceStoringWhatWasShown) {
  openFixture();
  select(1);
  window().get<forms::TextBox>("tbHull").setText("  42.5xyz");
  window().get<forms::TextBox>("tbShortName").setText("ABCD");
  // The first selection stores the boxes into ship 1 and shows the record again; the second stores
  // what is now shown. "  42.5xyz" becomes 42 on the first pass and 42 again on the second, and
  // "ABCD" is cut to "ABC".
  window().get<forms::ListBox>("lbShips").fireDblClick();
  EXPECT_EQ(state().ship(1).hull, 42);
  EXPECT_EQ(window().get<forms::TextBox>("tbHull").text(), "42");
  EXPECT_EQ(window().get<forms::TextBox>("tbShortName").text(), "ABC");
  // This is a copy, not a reference, so it keeps the record as it was before the next
  // double-click. Storing values that have already been converted must change nothing.
  const shipdata::ShipRecord after = state().ship(1);
  window().get<forms::ListBox>("lbShips").fireDblClick();
  EXPECT_EQ(state().ship(1), after);
  EXPECT_EQ(window().get<forms::TextBox>("tbHull").text(), "42");
}

TEST_F(MainWindowTest, SelectingWithoutAFileDoesNothing) {
  // The list has 17 rows even without a release, so a row can be selected while the ship table is
  // empty. The selection must then neither store nor show a ship, and the typed 5 stays in its
  // box.
  window().fillShipList(nullptr);
  EXPECT_EQ(window().get<forms::ListBox>("lbShips").listCount(), 17);
  window().get<forms::TextBox>("tbHull").setText("5");
  select(3);
  EXPECT_TRUE(state().shipTable.empty());
  EXPECT_EQ(window().get<forms::TextBox>("tbHull").text(), "5");
}

struct StepCase {
  const char* box;
  const char* before;
  int keyCode;
  int shift;
  const char* after;
};

TEST_F(MainWindowTest, ArrowKeysStepNumericBoxes) {
  // Code 38 steps up and 40 steps down, by 1 alone, by 10 with Shift and by 100 with Ctrl; with
  // Alt held the step is 1 even if Shift is down too. Limits apply in the direction of the step:
  // 250 + 10 stops at 255 and 3 - 10 at 0, but 40000 - 1 gives 39999 and -20 + 10 gives -10. An
  // empty box counts as 0, and a fraction is kept.
  const StepCase cases[] = {
      {"tbSpeed", "31995", 38, kShiftBit, "32000"},
      {"tbAccel", "500", 40, kShiftBit | kCtrlBit, "0"},
      {"tbHull", "", 38, 0, "1"},
      {"tbHull", "7", 38, kAltBit, "8"},
      {"tbHull", "7", 38, kAltBit | kShiftBit, "8"},
      {"tbEnginePower", "7", 38, kCtrlBit, "107"},
      {"tbEnginePower", "40000", 40, 0, "39999"},
      {"tbRoll", "250", 38, kShiftBit, "255"},
      {"tbPitch", "-20", 38, kShiftBit, "-10"},
      {"tbRearShield", "12.5", 38, 0, "13.5"},
      {"tbFwdShield", "3", 40, kShiftBit, "0"},
  };
  openFixture();
  for (const StepCase& c : cases) {
    SCOPED_TRACE(std::string(c.box) + " " + c.before + " key " + std::to_string(c.keyCode) +
                 " shift " + std::to_string(c.shift));
    auto& box = window().get<forms::TextBox>(c.box);
    box.setText(c.before);
    // Keys go to the focused control, so the box must have the focus before the arrow key is sent.
    box.setFocus();
    desktop.key(KeyEvent{c.keyCode, c.shift, 0});
    EXPECT_EQ(box.text(), c.after);
  }
}

TEST_F(MainWindowTest, OtherKeysAndTextBoxesAreNotStepped) {
  openFixture();
  window().get<forms::TextBox>("tbHull").setText("12");
  window().get<forms::TextBox>("tbHull").setFocus();
  // Placing the caret at the end drops the selection made on entering the box. Left then moves it
  // between the two digits, so typing 3 gives 132; a key that had stepped the value would have
  // changed the 12 before that.
  window().get<forms::TextBox>("tbHull").setSelStart(2);
  desktop.key(KeyEvent{forms::key::kLeft, 0, 0});
  desktop.key(KeyEvent{forms::key::kPageUp, 0, 0});
  EXPECT_EQ(window().get<forms::TextBox>("tbHull").text(), "12");
  desktop.key(forms::charKey('3'));
  EXPECT_EQ(window().get<forms::TextBox>("tbHull").text(), "132") << "ordinary editing still works";

  window().get<forms::TextBox>("tbShortName").setText("5");
  window().get<forms::TextBox>("tbShortName").setFocus();
  desktop.key(KeyEvent{forms::key::kUp, 0, 0});
  EXPECT_EQ(window().get<forms::TextBox>("tbShortName").text(), "5")
      << "names are not numeric boxes";
}

TEST_F(MainWindowTest, FocusSelectsTheWholeText) {
  openFixture();
  for (forms::Control* c : window().tabOrder()) {
    auto* box = dynamic_cast<forms::TextBox*>(c);
    if (!box) continue;
    SCOPED_TRACE(box->name());
    // The text is selected on entering a box, so the focus goes to the list first and each box is
    // really entered anew.
    window().get<forms::ListBox>("lbShips").setFocus();
    box->setText("1234");
    box->setFocus();
    EXPECT_EQ(box->selLength(), 4);
  }
}

// Entering a box by keyboard selects all of its text, so typing replaces it; a click puts the
// caret where it is clicked.
TEST_F(MainWindowTest, EnteringABoxByKeyboardSelectsItAllAClickPlacesTheCaret) {
  openFixture();
  forms::TextBox& power = window().get<forms::TextBox>("tbEnginePower");
  // The box has a border, so its text starts one row below and one column to the right of its
  // corner.
  const int textRow = power.screenRow() + 1, textCol = power.screenCol() + 1;
  const struct {
    const char* name;
    std::function<void()> enter;
    const char* typed;
    const char* expected;
  } cases[] = {
      {"Tab back into it",
       [&] {
         // Typing 123 replaces the selected 109. Tab and Shift+Tab leave the box and return, which
         // selects the text again, so the final 9 replaces it all instead of giving 1239.
         power.setFocus();
         formstestType("123");
         desktop.key(KeyEvent{forms::key::kTab, 0, 0});
         desktop.key(KeyEvent{forms::key::kTab, kShiftBit, 0});
       },
       "9", "9"},
      {"Tab forward into it",
       [&] {
         window().get<forms::TextBox>("tbCPFileName").setFocus();
         desktop.key(KeyEvent{forms::key::kTab, 0, 0});
       },
       "77", "77"},
      {"click after its second digit",
       [&] {
         window().get<forms::ListBox>("lbShips").setFocus();
         // Two columns into "109" puts the caret between 0 and 9, so the typed 5 gives 1059. A
         // selection left over from entering the box would have given just 5.
         desktop.mouse(forms::MouseEvent{forms::MouseEvent::Kind::Press, textRow, textCol + 2});
       },
       "5", "1059"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    window().get<forms::ListBox>("lbShips").setFocus();
    power.setText("109");
    c.enter();
    ASSERT_EQ(window().focused(), &power);
    formstestType(c.typed);
    EXPECT_EQ(power.text(), c.expected);
  }
}

TEST_F(MainWindowTest, SaveTidyingFillsLongNameWithNulAndChecksRanges) {
  openFixture();
  select(3);
  window().get<forms::TextBox>("tbShortName").setText("WXYZ");
  window().get<forms::TextBox>("tbLongName").setText(std::string(20, 'N') + "  ");
  window().get<forms::TextBox>("tbCPFileName").setText("ABCDEFG");
  window().get<forms::TextBox>("tbSpeed").setText("99999");
  window().get<forms::TextBox>("tbRoll").setText("-7");
  window().get<forms::TextBox>("tbPitch").setText("256");
  window().tidyAndStoreForSave();

  // The two trailing blanks are dropped before filling, so 20 letters are followed by four NULs.
  // Selecting a ship fills with blanks instead, and the two ways of storing must not be mixed up.
  const std::string nulFilled = std::string(20, 'N') + std::string(4, '\0');
  EXPECT_EQ(window().get<forms::TextBox>("tbLongName").text(), nulFilled)
      << "the box receives the result";
  EXPECT_EQ(window().get<forms::TextBox>("tbSpeed").text(), "32000");
  EXPECT_EQ(window().get<forms::TextBox>("tbPitch").text(), "255");
  const shipdata::ShipRecord& r = state().ship(3);
  EXPECT_EQ(std::string(r.shortName.data(), 3), "WXY");
  EXPECT_EQ(std::string(r.longName.data(), 24), nulFilled);
  EXPECT_EQ(std::string(r.cockpitFile.data(), 5), "ABCDE");
  EXPECT_EQ(r.speed, 32000);
  EXPECT_EQ(r.roll, 0);
  EXPECT_EQ(r.pitch, 255);
  // The expected record is generated again from the same release, so this comparison needs
  // sampleShips to give the same ships on each call.
  EXPECT_EQ(state().ship(2), testsupport::sampleShips(*state().release)[2]) << "others untouched";

  window().get<forms::TextBox>("tbLongName").setText(std::string(30, 'Q'));
  window().tidyAndStoreForSave();
  EXPECT_EQ(window().get<forms::TextBox>("tbLongName").text(), std::string(24, 'Q'));
}

struct OptionCase {
  const char* item;
  int label;  // index into statusLabels()
  const char* caption;
  // A pointer to member lets one loop reach a different flag in each case, through
  // settings.*c.flag.
  bool shipdata::GlobalSettings::*flag;
  bool value;
};

TEST_F(MainWindowTest, OptionsItemsSetLabelAndFlag) {
  using GS = shipdata::GlobalSettings;
  // The timer rows are reversed because the flag says that the timer is stopped: ON stores false
  // and OFF stores true. The label index follows the order in which statusLabels returns the
  // labels.
  const OptionCase cases[] = {
      {"WeaponsUnlimLOn", 0, " ON", &GS::unlimitedLasers, true},
      {"WeaponsUnlimLOff", 0, " OFF", &GS::unlimitedLasers, false},
      {"WeaponsUnlimPOn", 1, " ON", &GS::unlimitedProjectiles, true},
      {"WeaponsUnlimPOff", 1, " OFF", &GS::unlimitedProjectiles, false},
      {"OptionsTimerOn", 2, " ON", &GS::timerStopped, false},
      {"OptionsTimerOff", 2, " OFF", &GS::timerStopped, true},
      {"LaserRFOn", 3, " ON", &GS::laserRapidFire, true},
      {"LaserRFOff", 3, " OFF", &GS::laserRapidFire, false},
      {"TorpRFOn", 4, " ON", &GS::projectileRapidFire, true},
      {"TorpRFOff", 4, " OFF", &GS::projectileRapidFire, false},
      {"InstaLokOn", 5, " ON", &GS::instaLok, true},
      {"InstaLokOff", 5, " OFF", &GS::instaLok, false},
  };
  for (const OptionCase& c : cases) {
    SCOPED_TRACE(c.item);
    // Opening again resets colours and flags for each case. This matters for items such as
    // WeaponsUnlimLOn, whose flag is already true: there the yellow label is what shows that the
    // click was handled.
    openFixture();  // every label green, lasers on, timer stopped
    const shipdata::GlobalSettings before = state().settings;
    const shipdata::ShipTable ships = state().shipTable;
    item(c.item).onClick();
    const auto labels = apptest::statusLabels(window());
    EXPECT_EQ(labels[c.label]->caption(), c.caption);
    EXPECT_EQ(labels[c.label]->foreColor(), forms::kYellow);
    EXPECT_EQ(state().settings.*c.flag, c.value);
    for (int i = 0; i < 6; ++i) {
      if (i != c.label) {
        EXPECT_EQ(labels[i]->foreColor(), forms::kGreen) << i;
      }
    }
    // Starting from the earlier settings and changing one flag makes the comparison of the whole
    // structure catch a click that also alters another setting.
    shipdata::GlobalSettings expected = before;
    expected.*c.flag = c.value;
    EXPECT_EQ(state().settings, expected) << "only its own flag";
    EXPECT_EQ(state().shipTable, ships);
    EXPECT_TRUE(prompter.shown().empty());
  }
}

TEST_F(MainWindowTest, ShowSettingsShowsTimerAsRunning) {
  shipdata::GlobalSettings s;
  s.timerStopped = true;
  s.instaLok = true;
  window().showSettings(s, forms::kGreen);
  std::vector<std::string> captions;
  for (auto* label : apptest::statusLabels(window())) captions.push_back(label->caption());
  EXPECT_EQ(captions, (std::vector<std::string>{" OFF", " OFF", " OFF", " OFF", " OFF", " ON"}));
  s.timerStopped = false;
  window().showSettings(s, forms::kGreen);
  EXPECT_EQ(window().get<forms::Label>("laUTStatus").caption(), " ON");
}

TEST_F(MainWindowTest, PrintSetupChoosesTheDestination) {
  item("PrintSetupLPT3").onClick();
  EXPECT_EQ(editor->printSetup().destination, "LPT3");
  item("PrintSetupLPT1").onClick();
  EXPECT_EQ(editor->printSetup().destination, "LPT1");
  prompter.queueInput("report.txt");
  item("PrintSetupFile").onClick();
  EXPECT_EQ(editor->printSetup().destination, "report.txt");
  // The two port choices above asked nothing, so the single recorded box belongs to the file item.
  ASSERT_EQ(prompter.shown().size(), 1u);
  EXPECT_EQ(prompter.shown()[0].text, "Enter name of output file");
  EXPECT_EQ(prompter.shown()[0].title, "Print to File");
  EXPECT_EQ(prompter.shown()[0].proposed, "SHIPINFO.OUT");
  // An input without a value stands for a cancelled dialog. The destination then becomes empty and
  // does not fall back to the earlier report.txt.
  prompter.queueInput(std::nullopt);
  item("PrintSetupFile").onClick();
  EXPECT_EQ(editor->printSetup().destination, "");
}

TEST_F(MainWindowTest, PrintAsksShowsBusyStateAndRestoresIt) {
  RecordingFrontEnd front(desktop);
  desktop.setFrontEnd(&front);
  openFixture();
  editor->printSetup().destination = files.file("SHIPS.TXT");

  prompter.queueAnswer(forms::Answer::Yes);
  item("FilePrint").onClick();
  ASSERT_EQ(prompter.shown().size(), 1u);
  EXPECT_EQ(prompter.shown()[0].text, "Do you want a detailed printout?");
  EXPECT_EQ(prompter.shown()[0].title, "Print Ship Data");
  EXPECT_EQ(prompter.shown()[0].style, forms::kYesNoDefaultNo);
  // Caption and pointer are back to normal when onClick returns, so the busy state can be seen
  // only in what the front end recorded. The single entry also shows that the repaint came after
  // both had been set, and that opening the fixture asked for none.
  ASSERT_EQ(front.captions.size(), 1u);
  EXPECT_EQ(front.captions[0], "Printing Data. Please wait...");
  EXPECT_EQ(front.pointers[0], forms::MousePointer::Busy);
  EXPECT_EQ(window().caption(), "Varkel Ship Editor 4.0a");
  EXPECT_EQ(desktop.pointer(), forms::MousePointer::Default);

  const auto bytes = testsupport::readFile(files.file("SHIPS.TXT"));
  const std::string detailed(bytes.begin(), bytes.end());
  EXPECT_NE(detailed.find("File: GAME.OVL\r"), std::string::npos);
  EXPECT_NE(detailed.find("     Unlimited Lasers   ON\r"), std::string::npos);
  EXPECT_NE(detailed.find("     Mission Timer      OFF\r"), std::string::npos);
  EXPECT_NE(detailed.find("Rack   0:  X: "), std::string::npos);
  EXPECT_EQ(desktop.hintLine(), "Report appended to " + files.file("SHIPS.TXT"));

  // No (the default) prints the brief report after the first one.
  item("FilePrint").onClick();
  const auto both = testsupport::readFile(files.file("SHIPS.TXT"));
  // The second report is appended to the same file, so it starts where the first one ended. The
  // rack lines must be missing from this part, although the file as a whole contains them.
  const std::string second(both.begin() + static_cast<long>(bytes.size()), both.end());
  EXPECT_EQ(second.find("Rack "), std::string::npos);
  EXPECT_NE(second.find("Power: "), std::string::npos);
  // The desktop holds the address of a local object that ends with this test body, while TearDown
  // and the desktop's own end come later, so the pointer is cleared here.
  desktop.setFrontEnd(nullptr);
}

TEST_F(MainWindowTest, SaveShowsWhatWasSavedForAFewSeconds) {
  auto now = std::chrono::steady_clock::time_point{};
  // The desktop reads the time through a reference to the local variable, so the test can let five
  // seconds pass by adding to it, without waiting.
  desktop.setClock([&now] { return now; });
  openFixture();
  const std::string keys = desktop.hintLine();
  EXPECT_NE(keys.find("Alt+F File"), std::string::npos) << keys;
  EXPECT_NE(keys.find("F6"), std::string::npos) << keys;

  prompter.queueAnswer(forms::Answer::No);
  item("FileSave").onClick();
  EXPECT_EQ(desktop.hintLine(), keys) << "nothing saved, nothing said";
  prompter.queueAnswer(forms::Answer::Yes);
  item("FileSave").onClick();
  EXPECT_EQ(desktop.hintLine(), "Saved GAME.OVL");
  now += std::chrono::seconds(5);
  EXPECT_EQ(desktop.hintLine(), keys);
}

TEST_F(MainWindowTest, PrintFailureIsReportedAndStateRestored) {
  openFixture();
  const std::string destination = files.file("no-such-dir/OUT.TXT");
  editor->printSetup().destination = destination;
  item("FilePrint").onClick();
  // The first box is the question about a detailed printout, which is left unanswered and takes
  // No. The error therefore comes second, at index 1.
  ASSERT_EQ(prompter.shown().size(), 2u);
  const auto& error = prompter.shown()[1];
  EXPECT_EQ(error.title, "Print Error");
  EXPECT_EQ(error.style, forms::kOkBox);
  EXPECT_NE(error.text.find(destination), std::string::npos) << error.text;
  EXPECT_EQ(window().caption(), "Varkel Ship Editor 4.0a");
  EXPECT_EQ(desktop.pointer(), forms::MousePointer::Default);
  EXPECT_EQ(desktop.hintLine().find("Report"), std::string::npos) << "no success status";

  // A port without its device (LPT2 -> lp1 in the test's device directory) fails the same way.
  prompter.clearShown();
  item("PrintSetupLPT2").onClick();
  item("FilePrint").onClick();
  ASSERT_EQ(prompter.shown().size(), 2u);
  EXPECT_EQ(prompter.shown()[1].title, "Print Error");
  EXPECT_NE(prompter.shown()[1].text.find("LPT2"), std::string::npos) << prompter.shown()[1].text;
}

// A destination that cannot take the report (a pipe nobody reads, an off-line port) does not
// hang the editor: the error names it, caption and pointer come back, the next print works.
TEST_F(MainWindowTest, PrintToAPipeNobodyReadsIsReportedAndTheEditorGoesOn) {
  openFixture();
  const std::string pipe = files.file("PIPE.OUT");
  // Opening a pipe for writing normally blocks until somebody opens it for reading. A print that
  // opened it in the ordinary way would hang here and not fail, so this checks that the editor
  // gets an error back instead.
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  // LPT1 is looked up as lp0 in the device folder given in SetUp, so a pipe of that name plays the
  // part of an off-line port.
  ASSERT_EQ(::mkfifo((devices.path() + "/lp0").c_str(), 0600), 0);
  for (const std::string& destination : {pipe, std::string("LPT1")}) {
    SCOPED_TRACE(destination);
    prompter.clearShown();
    editor->printSetup().destination = destination;
    item("FilePrint").onClick();
    ASSERT_EQ(prompter.shown().size(), 2u);
    const auto& error = prompter.shown()[1];
    EXPECT_EQ(error.title, "Print Error");
    EXPECT_NE(error.text.find(destination), std::string::npos) << error.text;
    EXPECT_NE(error.text.find("Nothing is reading from it"), std::string::npos) << error.text;
    EXPECT_EQ(window().caption(), "Varkel Ship Editor 4.0a");
    EXPECT_EQ(desktop.pointer(), forms::MousePointer::Default);
  }

  prompter.clearShown();
  editor->printSetup().destination = files.file("SHIPS.TXT");
  item("FilePrint").onClick();
  // One box means that just the question was asked and no error followed, so the earlier failures
  // did not stop later printing.
  EXPECT_EQ(prompter.shown().size(), 1u);
  EXPECT_FALSE(testsupport::readFile(files.file("SHIPS.TXT")).empty());
}

struct OpenCase {
  const char* item;
  const char* form;
  const char* caption;  // "" when the dialog keeps its own
};

TEST_F(MainWindowTest, MenuItemsShowTheirDialogsModeless) {
  const OpenCase cases[] = {
      {"FileOpen", "Fopen", "Open File..."},
      {"FileSaveAs", "Fopen", "Save As..."},
      {"FileShipCreate", "Create", "Transfer Data to User-Defined Ship"},
      {"FileShipRestore", "Create", "Transfer Data to Standard Ship"},
      {"FileShipImport", "Import", ""},
      {"PilotMenu", "Pilots", ""},
      {"WeaponsMenuChoose", "Choose", ""},
      {"WeaponsRacks1", "Weapon1", ""},
  };
  openFixture();
  for (const OpenCase& c : cases) {
    SCOPED_TRACE(c.item);
    item(c.item).onClick();
    forms::Form* top = desktop.activeForm();
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->name(), c.form);
    // An empty caption in the table skips this check, because such a dialog keeps a title of its
    // own that the main window does not set.
    if (*c.caption) {
      EXPECT_EQ(top->caption(), c.caption);
    }
    EXPECT_TRUE(window().visible()) << "the main window stays open";
    // Open and Save As show the same form, so its name cannot tell them apart; the mode does.
    if (std::string(c.form) == "Fopen") {
      EXPECT_EQ(editor->fileDialog().get().mode(), std::string(c.item) == "FileSaveAs"
                                                       ? dialogs::FileDialog::Mode::SaveAs
                                                       : dialogs::FileDialog::Mode::Open);
    }
    // Hiding the dialog lets the main window become the active form again. If it stayed up, the
    // next case could find this dialog on top and not its own.
    top->hide();
  }
}

TEST_F(MainWindowTest, LinkReachesTheMainWindow) {
  openFixture();
  // The calls go through the interface that the editor offers to its dialogs, so the test covers
  // the path from a dialog to the window.
  dialogs::MainWindowLink& link = *editor;
  window().get<forms::TextBox>("tbLongName").setText("Typed but not stored");
  // The text comes from the box and not from the record, so typing counts before it has been
  // stored.
  EXPECT_EQ(link.longNameText(), "Typed but not stored");
  state().ship(4).hull = 1234;
  // The record is changed directly, and the current ship is set along with it so that a later
  // store would go to the ship on display.
  state().currentShip = 4;
  link.showShip(4);
  EXPECT_EQ(window().get<forms::TextBox>("tbHull").text(), "1234");
}

}  // namespace
