/*
 * Builds the ship window's controls and menus and carries ship records between the table in the
 * program state and the eleven text boxes. Selecting a ship stores the boxes into the record of
 * currentShip, moves currentShip, and then shows the new record. Texts on their way to a record
 * are first tidied, then converted and clamped field by field. The const queries run the same
 * steps on a copy of the record, which lets the check for unsaved changes leave boxes and table
 * alone. Settings go straight from the menu handlers into the state, with the label colour telling
 * changed from saved.
 */
#include "app/main_window.h"

#include <string_view>

#include "app/print_report.h"
#include "dialogs/numeric_box.h"
#include "forms/desktop.h"
#include "shipdata/number_text.h"

namespace app {

namespace {

using forms::kBlue, forms::kGreen, forms::kRed, forms::kWhite, forms::kYellow;
// Below the int16_t limit of 32767, so a number brought down to it still fits its field. The byte
// limit is the whole uint8_t range.
constexpr double kMaxWord = 32000;
constexpr double kMaxByte = 255;

// Strips blanks only. A name filled up with NULs, as tidyAndStoreForSave leaves the long name,
// keeps its full length here.
std::string withoutTrailingBlanks(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

template <size_t N>
std::string fieldText(const std::array<char, N>& field) {
  // The explicit length keeps all N characters; building the string from the pointer alone would
  // stop at the first NUL or run past a field that has none.
  return std::string(field.data(), N);
}

// The first N bytes of the text, filled up with blanks.
template <size_t N>
void storeField(std::array<char, N>& field, const std::string& text) {
  // Filling first wipes the tail of a longer earlier name, and the loop's second bound lets a
  // short text leave that fill in place.
  field.fill(' ');
  for (size_t i = 0; i < N && i < text.size(); ++i) field[i] = text[i];
}

using BoxTexts = ShipWindow::BoxTexts;
// These values index BoxTexts, BoxSet and the result of allBoxes, so the order here, in allBoxes
// and in textsShowing must stay the same. The enum is unscoped so that it can be used as an index
// without a cast.
enum BoxIndex : size_t {
  kShortName,
  kLongName,
  kCockpitFile,
  kEnginePower,
  kHull,
  kFwdShield,
  kRearShield,
  kSpeed,
  kAccel,
  kRoll,
  kPitch
};

// The number boxes and the largest number each stores.
constexpr std::pair<BoxIndex, double> kNumberBoxes[] = {
    {kEnginePower, kMaxWord}, {kHull, kMaxWord},  {kFwdShield, kMaxWord}, {kRearShield, kMaxWord},
    {kSpeed, kMaxWord},       {kAccel, kMaxByte}, {kRoll, kMaxByte},      {kPitch, kMaxByte}};

// What the boxes show for a record: the names as stored, or without trailing blanks.
BoxTexts textsShowing(const shipdata::ShipRecord& r, bool namesAsStored) {
  auto name = [namesAsStored](std::string stored) {
    return namesAsStored ? stored : withoutTrailingBlanks(std::move(stored));
  };
  using shipdata::decimalText;
  // The cockpit file bypasses the name lambda and shows its fill in both forms, so namesAsStored
  // affects the short and long name only.
  return {name(fieldText(r.shortName)), name(fieldText(r.longName)), fieldText(r.cockpitFile),
          decimalText(r.enginePower),   decimalText(r.hull),         decimalText(r.forwardShield),
          decimalText(r.rearShield),    decimalText(r.speed),        decimalText(r.acceleration),
          decimalText(r.roll),          decimalText(r.pitch)};
}

// The texts as committing leaves them: names cut to their fields, numbers above their
// largest brought down to it.
BoxTexts tidied(BoxTexts texts) {
  // Only shortens. Short names stay short in the box and get their blanks later, in storeField.
  auto cut = [&texts](BoxIndex i, size_t length) {
    if (texts[i].size() > length) texts[i].resize(length);
  };
  using shipdata::ShipRecord;
  cut(kShortName, sizeof(ShipRecord::shortName));
  cut(kLongName, sizeof(ShipRecord::longName));
  cut(kCockpitFile, sizeof(ShipRecord::cockpitFile));
  // Only the upper limit is applied: 40000 in the power box becomes 32000 and 300 in the roll box
  // becomes 255, while a number within the limit keeps its text as typed. Negative numbers pass
  // through and are dealt with when they are stored.
  for (const auto& [i, maximum] : kNumberBoxes)
    if (shipdata::leadingNumber(texts[i]) > maximum)
      texts[i] = shipdata::decimalText(static_cast<long long>(maximum));
  return texts;
}

// Stores the texts of the boxes in `which` into the record's fields.
void storeTexts(const BoxTexts& texts, const ShipWindow::BoxSet& which, shipdata::ShipRecord& r) {
  auto name = [&](BoxIndex i, auto& field) {
    if (which[i]) storeField(field, texts[i]);
  };
  // The clamp bounds the value to the field's type, which also covers negative entries that tidied
  // lets through. A word field can hold a negative number.
  auto word = [&](BoxIndex i, int16_t& field) {
    if (which[i]) field = shipdata::toInt16Clamped(shipdata::leadingNumber(texts[i]));
  };
  // Negative entries cannot reach the byte fields unchanged: they store as 0.
  auto byte = [&](BoxIndex i, uint8_t& field) {
    if (which[i]) field = shipdata::toUInt8Clamped(shipdata::leadingNumber(texts[i]));
  };
  name(kShortName, r.shortName);
  name(kLongName, r.longName);
  name(kCockpitFile, r.cockpitFile);
  word(kEnginePower, r.enginePower);
  word(kHull, r.hull);
  word(kFwdShield, r.forwardShield);
  word(kRearShield, r.rearShield);
  word(kSpeed, r.speed);
  byte(kAccel, r.acceleration);
  byte(kRoll, r.roll);
  byte(kPitch, r.pitch);
}

// One bit per box: with eleven boxes, 1 shifted left by 11 is 2048, and less 1 that is 2047,
// eleven ones.
constexpr ShipWindow::BoxSet kEveryBox{(1ULL << ShipWindow::BoxSet().size()) - 1};

// Caption labels only need distinct names.
std::string labelName(const forms::Form& form) {
  return "Label" + std::to_string(form.controls().size() + 1);
}

}  // namespace

// Members are initialized in the order the class declares them, and these initializers add the
// controls, so changing the declarations changes the order of creation. state_ is declared last
// and is not yet bound while the builders run, so they must not use it. The menus wait for the
// body because their handlers capture the status labels.
ShipWindow::ShipWindow(shipdata::ProgramState& state)
    : forms::Form("Ship", 2, 9, 21, 64, "Varkel Ship Editor 4.0a"),
      lbShips(add<forms::ListBox>("lbShips", {0, 1, 17, 23})),
      tbShortName(captionedBox("tbShortName", {1, 25, 3, 8}, " S Name", {0, 25, 1, 8}, kRed)),
      tbLongName(captionedBox("tbLongName", {1, 33, 3, 28}, " Long Name", {0, 33, 1, 11}, kRed)),
      tbCPFileName(captionedBox("tbCPFileName", {6, 25, 3, 8}, " CP F/N", {5, 25, 1, 8}, kRed)),
      tbEnginePower(captionedBox("tbEnginePower", {10, 25, 3, 9}, " Power", {9, 25, 1, 7}, kBlue)),
      tbHull(captionedBox("tbHull", {10, 34, 3, 9}, " Hull", {9, 34, 1, 6}, kBlue)),
      tbFwdShield(captionedBox("tbFwdShield", {10, 43, 3, 9}, " FShld", {9, 43, 1, 7}, kGreen)),
      tbRearShield(captionedBox("tbRearShield", {10, 52, 3, 9}, " RShld", {9, 52, 1, 7}, kGreen)),
      tbSpeed(captionedBox("tbSpeed", {14, 25, 3, 9}, " Speed", {13, 25, 1, 7}, kBlue)),
      tbAccel(captionedBox("tbAccel", {14, 34, 3, 9}, " Accel", {13, 34, 1, 7}, kBlue)),
      tbRoll(captionedBox("tbRoll", {14, 43, 3, 9}, " Roll", {13, 43, 1, 6}, kBlue)),
      tbPitch(captionedBox("tbPitch", {14, 52, 3, 9}, " Pitch", {13, 52, 1, 7}, kBlue)),
      lbOpenFile(
          captionedLabel("lbOpenFile", {17, 13, 1, 14}, kRed, " Open File:", {17, 1, 1, 12})),
      lbFileVersion(
          captionedLabel("lbFileVersion", {17, 37, 1, 25}, kRed, " Version:", {17, 27, 1, 9})),
      laULStatus(statusLabel("laULStatus", 0, 1, "Lasers:")),
      laUPStatus(statusLabel("laUPStatus", 1, 1, "Projs :")),
      laUTStatus(statusLabel("laUTStatus", 2, 1, "Timer :")),
      laLRFStatus(statusLabel("laLRFStatus", 0, 14, "RF(ec):")),
      laPRFStatus(statusLabel("laPRFStatus", 1, 14, "RF(p) :")),
      laILStatus(statusLabel("laILStatus", 2, 14, "ILok  :")),
      state_(state) {
  buildMenus();
  setHint("Alt+F File  Alt+W Weapons  Alt+O Options  Alt+A About  F6 Next window  F1 Keys");
  lbOpenFile.setShowsFileName(true);

  lbShips.onClick = [this] { selectShip(); };
  lbShips.onDblClick = [this] { selectShip(); };

  // Sets the selection length to the whole text on focus. The pointer is captured by value because
  // the loop variable no longer exists when the event fires.
  for (forms::TextBox* box : allBoxes()) {
    box->onGotFocus = [box] { box->setSelLength(static_cast<int>(box->text().size())); };
  }
  // The table that limits the entry here also drives tidied, so a limit changed in kNumberBoxes
  // takes effect in both places.
  for (const auto& [i, maximum] : kNumberBoxes) dialogs::makeNumericBox(*allBoxes()[i], maximum, 0);
}

forms::TextBox& ShipWindow::captionedBox(std::string name, forms::Place place, std::string caption,
                                         forms::Place captionPlace, uint8_t captionColor) {
  add<forms::Label>(labelName(*this), captionPlace, std::move(caption)).setForeColor(captionColor);
  return add<forms::TextBox>(std::move(name), place);
}

// The colour applies to the value label and the caption is always white, whereas captionedBox
// gives its colour to the caption.
forms::Label& ShipWindow::captionedLabel(std::string name, forms::Place place, uint8_t color,
                                         std::string caption, forms::Place captionPlace) {
  add<forms::Label>(labelName(*this), captionPlace, std::move(caption)).setForeColor(kWhite);
  forms::Label& label = add<forms::Label>(std::move(name), place);
  label.setForeColor(color);
  return label;
}

forms::Label& ShipWindow::statusLabel(std::string name, int row, int col, std::string caption) {
  // The first status label creates the frame and the later ones find it by name, so all six share
  // one panel. The cast also yields null when nothing is found.
  auto* frame = dynamic_cast<forms::Frame*>(find("fraGlobalSettings"));
  if (!frame) frame = &add<forms::Frame>("fraGlobalSettings", {4, 33, 5, 28}, "Global Settings");
  add<forms::Label>(labelName(*this), {row, col, 1, 7, frame}, std::move(caption))
      .setForeColor(kBlue);
  // The caption takes seven columns, so the value starts right after it: with col 14 the caption
  // covers 14 to 20 and the value 21 to 25. The label reads OFF until settings are shown.
  return add<forms::Label>(std::move(name), {row, col + 7, 1, 5, frame}, " OFF");
}

// The items disabled here need an open file. enableFileMenus looks them up by these names, so a
// renamed item must be renamed there too.
void ShipWindow::buildMenus() {
  forms::MenuBar& bar = menuBar();

  forms::MenuItem& file = bar.add("FileMenu", "&File");
  file.add("FileOpen", "&Open...");
  file.add("Sep1a", "-");
  file.add("FileSave", "&Save...").setEnabled(false);
  file.add("FileSaveAs", "Save &As...").setEnabled(false);
  file.add("OptionSep1", "-");
  forms::MenuItem& transfer = file.add("FileShipTransfer", "&Transfer Ship Data...");
  transfer.setEnabled(false);
  transfer.add("FileShipCreate", "&Standard to User-Defined");
  transfer.add("FileShipRestore", "&User-Defined to Standard");
  file.add("FileShipImport", "&Import Ship Data...");
  file.add("Sep1b", "-");
  file.add("FilePrint", "&Print").setEnabled(false);
  forms::MenuItem& setup = file.add("FilePrintSetup", "Print &Setup");
  setup.add("PrintSetupLPT1", "LPT&1");
  setup.add("PrintSetupLPT2", "LPT&2");
  setup.add("PrintSetupLPT3", "LPT&3");
  setup.add("PrintSetupFile", "&File");
  file.add("Sep1c", "-");
  file.add("PilotMenu", "Edit &Pilot File...");
  file.add("Sep1", "-");
  file.add("FileExit", "E&xit");

  forms::MenuItem& weapons = bar.add("WeaponsMenu", "&Weapons");
  weapons.setEnabled(false);
  weapons.add("WeaponsMenuChoose", "Choose &Weapons to Install...");
  weapons.add("WeaponsRacks1", "Configure Weapon &Racks...");

  forms::MenuItem& options = bar.add("OptionsMenu", "&Options");
  options.setEnabled(false);
  // Gives a parent item its On and Off entries. The handlers copy the member pointer and
  // flagWhenOn, so they outlive this lambda; the label they refer to belongs to the form.
  auto onOff = [this](forms::MenuItem& parent, const char* onName, const char* offName,
                      forms::Label& status, bool shipdata::GlobalSettings::*flag, bool flagWhenOn) {
    parent.add(onName, "O&n").onClick = [this, &status, flag, flagWhenOn] {
      setSetting(status, " ON", flag, flagWhenOn);
    };
    // Off stores the opposite of flagWhenOn. For the timer that value is false, so Off stores true
    // in timerStopped.
    parent.add(offName, "O&ff").onClick = [this, &status, flag, flagWhenOn] {
      setSetting(status, " OFF", flag, !flagWhenOn);
    };
  };
  using GS = shipdata::GlobalSettings;
  onOff(options.add("WeaponsUnlimLaser", "Unlimited &Laser Power"), "WeaponsUnlimLOn",
        "WeaponsUnlimLOff", laULStatus, &GS::unlimitedLasers, true);
  onOff(options.add("WeaponsUnlimProj", "Unlimited &Projectiles"), "WeaponsUnlimPOn",
        "WeaponsUnlimPOff", laUPStatus, &GS::unlimitedProjectiles, true);
  // The timer label shows whether the timer runs; the flag says whether it is stopped.
  onOff(options.add("OptionsTimer", "Mission &Timer"), "OptionsTimerOn", "OptionsTimerOff",
        laUTStatus, &GS::timerStopped, false);
  forms::MenuItem& rapid = options.add("WeaponsRapidFire", "&Rapid Fire");
  onOff(rapid.add("WeaponsRF_EC", "&Energy-Consuming"), "LaserRFOn", "LaserRFOff", laLRFStatus,
        &GS::laserRapidFire, true);
  onOff(rapid.add("WeaponsRF_Proj", "&Projectile"), "TorpRFOn", "TorpRFOff", laPRFStatus,
        &GS::projectileRapidFire, true);
  onOff(options.add("WeaponsInstaLok", "&InstaLok"), "InstaLokOn", "InstaLokOff", laILStatus,
        &GS::instaLok, true);

  bar.add("AboutMenu", "&About");
}

// Yellow marks a setting chosen from the menu and not yet saved; showSettings puts the green back.
// There is no comparison with the old value, so choosing On for a setting already on turns its
// label yellow as well.
void ShipWindow::setSetting(forms::Label& status, const char* caption,
                            bool shipdata::GlobalSettings::*flag, bool value) {
  status.setForeColor(kYellow);
  status.setCaption(caption);
  state_.settings.*flag = value;
}

void ShipWindow::onLoad() {
  // The scheme colours belong to the desktop, so a form loaded without one skips them.
  if (forms::Desktop* desk = desktop()) {
    namespace sc = forms::scheme;
    desk->setSchemeColor(sc::kActiveTitle, forms::kBlue);
    desk->setSchemeColor(sc::kActiveTitleText, forms::kWhite);
    desk->setSchemeColor(sc::kMenu, forms::kLightBlue);
    desk->setSchemeColor(sc::kMenuText, forms::kWhite);
    desk->setSchemeColor(sc::kAccessKey, forms::kRed);
    desk->setSchemeColor(sc::kMenuHighlight, forms::kLightGrey);
    desk->setSchemeColor(sc::kMenuHighlightText, forms::kBlack);
    desk->setSchemeColor(sc::kDisabledText, forms::kBlack);
  }
}

// Everything shown comes from the state, so the caller must have put the new tables, currentShip,
// settings, release and file name there first.
void ShipWindow::showOpenedFile() {
  fillShipList(state_.release);
  // Index -1 means no selection. selectShip finds no ship at -1 and returns, so clearing the
  // selection cannot store the old boxes into the new table.
  lbShips.setListIndex(-1);
  showShipAsRead(state_.currentShip);
  showSettings(state_.settings, forms::kGreen);
  // Without a release the version caption is emptied, so the one of a file opened earlier does not
  // linger.
  lbFileVersion.setCaption(state_.release ? std::string(state_.release->label) : std::string());
  showOpenFileName();
  enableFileMenus();
}

void ShipWindow::showSavedSettings() {
  showSettings(state_.settings, forms::kGreen);
}

void ShipWindow::showOpenFileName() {
  lbOpenFile.setCaption(state_.currentFileName);
}

const std::string& ShipWindow::longNameText() const {
  return tbLongName.text();
}

// The members are references, so this const method can still hand out pointers through which the
// boxes can be changed.
std::array<forms::TextBox*, 11> ShipWindow::allBoxes() const {
  return {&tbShortName,  &tbLongName, &tbCPFileName, &tbEnginePower, &tbHull, &tbFwdShield,
          &tbRearShield, &tbSpeed,    &tbAccel,      &tbRoll,        &tbPitch};
}

BoxTexts ShipWindow::boxTexts() const {
  BoxTexts texts;
  const auto boxes = allBoxes();
  for (size_t i = 0; i < boxes.size(); ++i) texts[i] = boxes[i]->text();
  return texts;
}

// With an empty table every index gives null, which is how the callers learn that no ship is
// shown. The size is cast to int to keep the comparison signed.
const shipdata::ShipRecord* ShipWindow::shipAt(int index) const {
  if (index < 0 || index >= static_cast<int>(state_.shipTable.size())) return nullptr;
  return &state_.ship(index);
}

void ShipWindow::showTexts(const BoxTexts& texts) {
  const auto boxes = allBoxes();
  for (size_t i = 0; i < boxes.size(); ++i) boxes[i]->setText(texts[i]);
}

void ShipWindow::selectShip() {
  const int index = lbShips.listIndex();
  // An invalid row leaves boxes, table and currentShip untouched.
  if (!shipAt(index)) return;
  // Must run before currentShip changes, because the boxes are stored into the record it names.
  // Going from ship 2 to ship 5 in the other order would write the texts of ship 2 over ship 5.
  StoreShownShip();
  state_.currentShip = index;
  ShowShip(index);
}

// An index without a ship leaves the old texts in the boxes; they are not cleared.
void ShipWindow::ShowShip(int index) {
  if (const shipdata::ShipRecord* r = shipAt(index)) showTexts(textsShowing(*r, false));
}

void ShipWindow::showShipAsRead(int index) {
  if (const shipdata::ShipRecord* r = shipAt(index)) showTexts(textsShowing(*r, true));
}

void ShipWindow::StoreShownShip() {
  commit(tidied(boxTexts()));
}

void ShipWindow::tidyAndStoreForSave() {
  BoxTexts texts = tidied(boxTexts());
  std::string& longName = texts[kLongName];
  longName = withoutTrailingBlanks(std::move(longName));
  // Widens the name to the full field with NULs, so storeField has no room left to fill with
  // blanks. "Scout" becomes five letters and 19 NULs, and an all-blank name becomes 24 NULs.
  longName.resize(sizeof(shipdata::ShipRecord::longName), '\0');
  commit(texts);
}

void ShipWindow::commit(const BoxTexts& texts) {
  const auto boxes = allBoxes();
  // The boxes are brought in line with what is stored, so the user sees a number that was cut
  // down. This happens even when there is no current ship and nothing is stored.
  for (size_t i = 0; i < boxes.size(); ++i)
    if (boxes[i]->text() != texts[i]) boxes[i]->setText(texts[i]);
  if (shipAt(state_.currentShip)) storeTexts(texts, kEveryBox, state_.ship(state_.currentShip));
}

std::optional<shipdata::ShipRecord> ShipWindow::recordWith(const BoxSet& which) const {
  const shipdata::ShipRecord* shown = shipAt(state_.currentShip);
  if (!shown) return std::nullopt;
  // Starting from a copy keeps the fields that have no box, such as the weapons and fire modes,
  // and those whose box is not in the set.
  shipdata::ShipRecord record = *shown;
  storeTexts(tidied(boxTexts()), which, record);
  return record;
}

std::optional<shipdata::ShipRecord> ShipWindow::recordToCommit() const {
  return recordWith(kEveryBox);
}

std::optional<shipdata::ShipRecord> ShipWindow::recordWithEdits() const {
  const shipdata::ShipRecord* shown = shipAt(state_.currentShip);
  if (!shown) return std::nullopt;
  const BoxTexts now = boxTexts();
  const BoxTexts trimmed = textsShowing(*shown, false);
  const BoxTexts asStored = textsShowing(*shown, true);
  BoxSet edited;
  // A name box may show either form, depending on whether ShowShip or showShipAsRead filled it, so
  // a text equal to either one is no edit. A stored power of 32500 shows as 32500 and stays so
  // here, while recordToCommit would give 32000.
  for (size_t i = 0; i < now.size(); ++i) edited[i] = now[i] != trimmed[i] && now[i] != asStored[i];
  return recordWith(edited);
}

std::array<forms::Label*, 6> ShipWindow::statusLabels() const {
  return {&laULStatus, &laUPStatus, &laUTStatus, &laLRFStatus, &laPRFStatus, &laILStatus};
}

void ShipWindow::showSettings(const shipdata::GlobalSettings& settings, uint8_t color) {
  const auto captions = statusCaptionsFor(settings);
  const auto labels = statusLabels();
  // Captions and labels are paired by position, so statusLabels must keep the order used in
  // statusCaptionsFor.
  for (size_t i = 0; i < labels.size(); ++i) {
    labels[i]->setCaption(captions[i]);
    labels[i]->setForeColor(color);
  }
}

void ShipWindow::enableFileMenus() {
  for (std::string_view name :
       {"WeaponsMenu", "OptionsMenu", "FileSave", "FileSaveAs", "FileShipTransfer", "FilePrint"}) {
    menuBar().item(name).setEnabled(true);
  }
}

// selectShip uses the row number as the index into the ship table, so the texts must come in table
// order. Clearing first keeps the rows of an earlier file from shifting the new ones.
void ShipWindow::fillShipList(const shipdata::ReleaseInfo* release) {
  lbShips.clear();
  const std::vector<std::string> texts =
      release ? shipdata::shipListTexts(*release) : shipdata::standardShipNames();
  for (const std::string& text : texts) lbShips.addItem(text);
}

bool hasUnsavedChanges(const shipdata::ProgramState& state, const ShipWindow& window) {
  if (!state.fileOpen()) return false;
  // The edits go into a copy of the tables, so asking the question commits nothing.
  shipdata::ShipFileData now = state.tables();
  if (std::optional<shipdata::ShipRecord> record = window.recordWithEdits())
    now.ships.at(static_cast<size_t>(state.currentShip)) = *record;
  // Values are compared, not texts: a box changed from 100 to 0100 counts as edited above but
  // stores the same number and makes no difference here.
  return !now.sameTables(state.onDisk);
}

}  // namespace app
