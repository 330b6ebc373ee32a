#include "app/main_window.h"

#include <string_view>

#include "app/print_report.h"
#include "dialogs/numeric_box.h"
#include "forms/desktop.h"
#include "shipdata/number_text.h"

namespace app {

namespace {

using forms::kBlue, forms::kGreen, forms::kRed, forms::kWhite, forms::kYellow;
constexpr double kMaxWord = 32000;
constexpr double kMaxByte = 255;

std::string withoutTrailingBlanks(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

template <size_t N>
std::string fieldText(const std::array<char, N>& field) {
  return std::string(field.data(), N);
}

// The first N bytes of the text, filled up with blanks.
template <size_t N>
void storeField(std::array<char, N>& field, const std::string& text) {
  field.fill(' ');
  for (size_t i = 0; i < N && i < text.size(); ++i) field[i] = text[i];
}

void cutTo(forms::TextBox& box, size_t length) {
  if (box.text().size() > length) box.setText(box.text().substr(0, length));
}

void rangeCheck(forms::TextBox& box, double maximum) {
  if (shipdata::leadingNumber(box.text()) > maximum) {
    box.setText(shipdata::decimalText(static_cast<long long>(maximum)));
  }
}

// Caption labels only need distinct names.
std::string labelName(const forms::Form& form) {
  return "Label" + std::to_string(form.controls().size() + 1);
}

}  // namespace

ShipWindow::ShipWindow(shipdata::ProgramState& state)
    : forms::Form("Ship", 2, 9, 21, 64, "Varkel Ship Editor 4.0a"),
      lbShips(addListBox("lbShips", {0, 1, 17, 23})),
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

  for (forms::TextBox* box : allBoxes()) {
    box->onGotFocus = [box] { box->setSelLength(static_cast<int>(box->text().size())); };
  }
  const std::pair<forms::TextBox*, double> numeric[] = {
      {&tbEnginePower, kMaxWord}, {&tbHull, kMaxWord},  {&tbFwdShield, kMaxWord},
      {&tbRearShield, kMaxWord},  {&tbSpeed, kMaxWord}, {&tbAccel, kMaxByte},
      {&tbRoll, kMaxByte},        {&tbPitch, kMaxByte}};
  for (const auto& [box, maximum] : numeric) dialogs::makeNumericBox(*box, maximum, 0);
}

forms::TextBox& ShipWindow::captionedBox(std::string name, forms::Place place, std::string caption,
                                         forms::Place captionPlace, uint8_t captionColor) {
  addLabel(labelName(*this), captionPlace, std::move(caption)).setForeColor(captionColor);
  return addTextBox(std::move(name), place);
}

forms::Label& ShipWindow::captionedLabel(std::string name, forms::Place place, uint8_t color,
                                         std::string caption, forms::Place captionPlace) {
  addLabel(labelName(*this), captionPlace, std::move(caption)).setForeColor(kWhite);
  forms::Label& label = addLabel(std::move(name), place);
  label.setForeColor(color);
  return label;
}

forms::Label& ShipWindow::statusLabel(std::string name, int row, int col, std::string caption) {
  auto* frame = dynamic_cast<forms::Frame*>(find("fraGlobalSettings"));
  if (!frame) frame = &addFrame("fraGlobalSettings", {4, 33, 5, 28}, "Global Settings");
  addLabel(labelName(*this), {row, col, 1, 7, frame}, std::move(caption)).setForeColor(kBlue);
  return addLabel(std::move(name), {row, col + 7, 1, 5, frame}, " OFF");
}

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
  auto onOff = [this](forms::MenuItem& parent, const char* onName, const char* offName,
                      forms::Label& status, bool shipdata::GlobalSettings::*flag, bool flagWhenOn) {
    parent.add(onName, "O&n").onClick = [this, &status, flag, flagWhenOn] {
      setSetting(status, " ON", flag, flagWhenOn);
    };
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

void ShipWindow::setSetting(forms::Label& status, const char* caption,
                            bool shipdata::GlobalSettings::*flag, bool value) {
  status.setForeColor(kYellow);
  status.setCaption(caption);
  state_.settings.*flag = value;
}

void ShipWindow::onLoad() {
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
  state_.printDestination = "LPT1";
}

std::array<forms::TextBox*, 11> ShipWindow::allBoxes() {
  return {&tbShortName,  &tbLongName, &tbCPFileName, &tbEnginePower, &tbHull, &tbFwdShield,
          &tbRearShield, &tbSpeed,    &tbAccel,      &tbRoll,        &tbPitch};
}

void ShipWindow::selectShip() {
  const int index = lbShips.listIndex();
  if (index < 0 || index >= static_cast<int>(state_.shipTable.size())) return;
  StoreShownShip();
  state_.currentShip = index;
  ShowShip(index);
}

void ShipWindow::ShowShip(int index) {
  if (index < 0 || index >= static_cast<int>(state_.shipTable.size())) return;
  const shipdata::ShipRecord& r = state_.ship(index);
  tbShortName.setText(withoutTrailingBlanks(fieldText(r.shortName)));
  tbLongName.setText(withoutTrailingBlanks(fieldText(r.longName)));
  tbEnginePower.setText(shipdata::decimalText(r.enginePower));
  tbFwdShield.setText(shipdata::decimalText(r.forwardShield));
  tbRearShield.setText(shipdata::decimalText(r.rearShield));
  tbHull.setText(shipdata::decimalText(r.hull));
  tbSpeed.setText(shipdata::decimalText(r.speed));
  tbCPFileName.setText(fieldText(r.cockpitFile));
  tbAccel.setText(shipdata::decimalText(r.acceleration));
  tbRoll.setText(shipdata::decimalText(r.roll));
  tbPitch.setText(shipdata::decimalText(r.pitch));
}

void ShipWindow::showShipAsRead(int index) {
  if (index < 0 || index >= static_cast<int>(state_.shipTable.size())) return;
  ShowShip(index);
  const shipdata::ShipRecord& r = state_.ship(index);
  tbShortName.setText(fieldText(r.shortName));
  tbLongName.setText(fieldText(r.longName));
}

void ShipWindow::rangeCheckWords() {
  for (forms::TextBox* box : {&tbEnginePower, &tbFwdShield, &tbRearShield, &tbHull, &tbSpeed}) {
    rangeCheck(*box, kMaxWord);
  }
}

void ShipWindow::rangeCheckBytes() {
  for (forms::TextBox* box : {&tbAccel, &tbRoll, &tbPitch}) rangeCheck(*box, kMaxByte);
}

void ShipWindow::StoreShownShip() {
  cutTo(tbShortName, 3);
  cutTo(tbLongName, 24);
  rangeCheckWords();
  cutTo(tbCPFileName, 5);
  rangeCheckBytes();
  commitBoxes();
}

void ShipWindow::tidyAndStoreForSave() {
  cutTo(tbShortName, 3);
  std::string longName = tbLongName.text().substr(0, 24);
  longName = withoutTrailingBlanks(std::move(longName));
  longName.resize(24, '\0');
  tbLongName.setText(longName);
  cutTo(tbCPFileName, 5);
  rangeCheckWords();
  rangeCheckBytes();
  commitBoxes();
}

void ShipWindow::commitBoxes() {
  const int index = state_.currentShip;
  if (index < 0 || index >= static_cast<int>(state_.shipTable.size())) return;
  shipdata::ShipRecord& r = state_.ship(index);
  auto word = [](const forms::TextBox& box) {
    return shipdata::toInt16Clamped(shipdata::leadingNumber(box.text()));
  };
  // Negative entries cannot reach the byte fields unchanged: they store as 0.
  auto byte = [](const forms::TextBox& box) {
    return shipdata::toUInt8Clamped(shipdata::leadingNumber(box.text()));
  };
  storeField(r.shortName, tbShortName.text());
  storeField(r.longName, tbLongName.text());
  r.enginePower = word(tbEnginePower);
  r.forwardShield = word(tbFwdShield);
  r.rearShield = word(tbRearShield);
  r.hull = word(tbHull);
  r.speed = word(tbSpeed);
  storeField(r.cockpitFile, tbCPFileName.text());
  r.acceleration = byte(tbAccel);
  r.roll = byte(tbRoll);
  r.pitch = byte(tbPitch);
}

std::array<forms::Label*, 6> ShipWindow::statusLabels() const {
  return {&laULStatus, &laUPStatus, &laUTStatus, &laLRFStatus, &laPRFStatus, &laILStatus};
}

void ShipWindow::showSettings(const shipdata::GlobalSettings& settings, uint8_t color) {
  const auto captions = statusCaptionsFor(settings);
  const auto labels = statusLabels();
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

void ShipWindow::fillShipList(const shipdata::ReleaseInfo* release) {
  lbShips.clear();
  const std::vector<std::string> texts =
      release ? shipdata::shipListTexts(*release) : shipdata::standardShipNames();
  for (const std::string& text : texts) lbShips.addItem(text);
}

}  // namespace app
