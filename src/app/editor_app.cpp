/*
 * Ties the editor's parts together: one program state, a main window and six dialogs, each kept in
 * a slot that builds its form on demand. Menu clicks reach the dialogs and file commands through
 * handlers bound in the constructor, and the dialogs come back through the MainWindowLink
 * overrides to show a ship, open a file or save under another name. Code that needs a window calls
 * get() on its slot, while code that only asks about one calls peek() and accepts null. Opening
 * another file also unloads the dialogs that still hold the previous file's ships.
 */
#include "app/editor_app.h"

#include <memory>

#include "app/file_commands.h"
#include "forms/cp437.h"
#include "platform/file_system.h"
#include "platform/printer.h"
#include "shipdata/number_text.h"

namespace app {

namespace {

template <class T>
std::function<std::unique_ptr<T>()> maker(const dialogs::DialogServices& services) {
  // The lambda keeps a reference to the services object, not a copy, so that object must live as
  // long as the slot that stores the lambda. EditorApp ensures this by declaring services_ ahead
  // of its dialog slots.
  return [&services] { return std::make_unique<T>(services); };
}

}  // namespace

// Members are initialised in the order the class declares them, so state_ and services_ must stay
// declared before the slots whose factories refer to them.
EditorApp::EditorApp(forms::Desktop& desktop, EditorAppOptions options)
    : desktop_(desktop),
      options_(std::move(options)),
      services_{state_, desktop_, *this},
      mainWindow_(desktop_, [this] { return std::make_unique<ShipWindow>(state_); }),
      fileDialog_(desktop_, maker<dialogs::FileDialog>(services_)),
      weaponChoice_(desktop_, maker<dialogs::WeaponChoiceDialog>(services_)),
      rackEditor_(desktop_, maker<dialogs::RackEditorDialog>(services_)),
      transfer_(desktop_, maker<dialogs::TransferDialog>(services_)),
      import_(desktop_, maker<dialogs::ImportDialog>(services_)),
      pilot_(desktop_, maker<dialogs::PilotDialog>(services_)) {
  // Binding needs the menu bar, so the main window is already obtained here; start() later shows
  // that same window.
  bindMenus();
}

// The dialogs go before the main window so none outlives what it refers to.
EditorApp::~EditorApp() {
  // The desktop is only referenced and outlives this object, so the callback that start() gave it,
  // which captures this, has to be cleared.
  desktop_.setHintIndicator({});
}

void EditorApp::start() {
  desktop_.setKeySummary(keySummary());
  desktop_.setHintIndicator([this] { return unsavedIndicator(); });
  mainWindow_.get().show();
}

// Uses peek() so that asking the question never builds the main window; without a window the
// answer is false. The app:: prefix is needed because this member's name hides the free function.
bool EditorApp::hasUnsavedChanges() const {
  const ShipWindow* window = mainWindow_.peek();
  return window && app::hasUnsavedChanges(state_, *window);
}

std::string EditorApp::unsavedIndicator() const {
  return hasUnsavedChanges() ? state_.currentFileName + " Modified" : std::string();
}

std::vector<std::string> EditorApp::keySummary() {
  return {
      "Menus         Alt+F File, Alt+W Weapons, Alt+O Options, Alt+A About",
      "              F10 the menu bar; arrows move, Enter chooses, Esc closes",
      "Windows       F6 the next window; a click brings a window to the front",
      "Fields        Tab the next field, Shift+Tab the one before,",
      "              Alt+letter the field or button with that letter",
      "Buttons       Enter the default button (OK), Esc Cancel,",
      "              Space the focused one",
      "Lists         Up/Down, PgUp/PgDn, Home/End; a letter goes to the next item",
      "              starting with it; Enter or a double click acts on the item",
      "Drop-downs    F4 or Alt+Down opens; Enter picks, Esc closes",
      "Check boxes   Space switches; arrows move between the options of a group",
      "Text boxes    Typing replaces the selected text; Left/Right, Home/End move,",
      "              Shift with them selects, Backspace and Delete erase",
      "Numbers       Up/Down step 1, Shift 10, Ctrl 100, Shift+Ctrl 1000",
      "Questions     Y Yes, N No",
      "Pilot files   Enter loads the selected pilot, OK writes it",
      "Rack view     any key returns",
      "Suspend       Ctrl+Z; the shell's fg brings the editor back",
      "Quit          File > Exit (Alt+F, then X)",
  };
}

// Each handler looks up its dialog when clicked, not when bound, so binding the menus builds none
// of the dialogs. The helper's reference to the bar is used only during this call; the stored
// actions capture just this.
void EditorApp::bindMenus() {
  forms::MenuBar& bar = mainWindow_.get().menuBar();
  auto on = [&bar](const char* name, std::function<void()> action) {
    bar.item(name).onClick = std::move(action);
  };
  on("FileOpen", [this] { fileDialog_.get().showForOpen(); });
  on("FileSave", [this] { saveShipFile(state_, mainWindow_.get(), desktop_.prompter()); });
  on("FileSaveAs", [this] { fileDialog_.get().showForSaveAs(); });
  // Create and restore share one transfer dialog, and the flag selects the direction.
  on("FileShipCreate", [this] { transfer_.get().open(true); });
  on("FileShipRestore", [this] { transfer_.get().open(false); });
  on("FileShipImport", [this] { import_.get().open(); });
  on("FilePrint", [this] { printReport(); });
  on("PrintSetupLPT1", [this] { choosePrintPort(printSetup_, 1); });
  on("PrintSetupLPT2", [this] { choosePrintPort(printSetup_, 2); });
  on("PrintSetupLPT3", [this] { choosePrintPort(printSetup_, 3); });
  on("PrintSetupFile", [this] { choosePrintFile(printSetup_, desktop_.prompter()); });
  on("PilotMenu", [this] { pilot_.get().open(); });
  on("FileExit", [this] { confirmExit(); });
  on("WeaponsMenuChoose", [this] { weaponChoice_.get().open(); });
  on("WeaponsRacks1", [this] { rackEditor_.get().open(); });
  on("AboutMenu", [this] { showAbout(); });
}

std::string EditorApp::aboutText(long long freeMemory) {
  static const char* const kLines[] = {
      "        Varkel Ship Editor  ",
      "              v 4.0a",
      "",
      "The Varkel editor project",
      "A terminal editor for Varkel ship data",
      "",
      "For the players and modders of Varkel",
      "",
      "Free to use and to pass on",
      "No warranty of any kind:",
      "keep a copy of your game files",
      "before you save changes",
      "",
  };
  std::string text;
  for (const char* line : kLines) {
    text += line;
    text += '\r';
  }
  // Each line above ends in a carriage return, so the empty last entry leaves a blank line before
  // this one, which itself has no terminator.
  text += "       Free Memory : " + shipdata::signedText(freeMemory);
  return text;
}

void EditorApp::showAbout() {
  desktop_.prompter().messageBox(aboutText(platform::availableMemory()), "About...", forms::kOkBox);
}

// The second button, No, is the default, so a stray Enter does not quit. With unsaved changes to
// GAME.OVL the question gains a first line, "Changes to GAME.OVL are not saved."
void EditorApp::confirmExit() {
  std::string text = "      Are you sure?      ";
  if (hasUnsavedChanges())
    text = "Changes to " + forms::cp437::bytesFromUtf8(state_.currentFileName) + " are not saved." +
           '\r' + text;
  const forms::Answer answer = desktop_.prompter().messageBox(
      text, "  Exit Varkel Editor...  ",
      {forms::BoxButtons::YesNo, forms::BoxIcon::Information, forms::DefaultButton::Second});
  if (answer == forms::Answer::Yes) desktop_.requestQuit();
}

void EditorApp::printReport() {
  ShipWindow& window = mainWindow_.get();
  // Any answer but Yes gives the brief report; no answer cancels the printing.
  const bool detailed =
      desktop_.prompter().messageBox("Do you want a detailed printout?", "Print Ship Data",
                                     forms::kYesNoDefaultNo) == forms::Answer::Yes;
  desktop_.setPointer(forms::MousePointer::Busy);
  const std::string caption = window.caption();
  window.setCaption("Printing Data. Please wait...");
  // Printing runs within this call, so the busy pointer and caption are drawn now, before it
  // starts.
  desktop_.refresh();

  const ShipReportInput input = reportInputFrom(state_, state_.currentFileName,
                                                statusCaptionsFor(state_.settings), options_.clock);
  const platform::IoResult result =
      printShipReport(printSetup_.destination, input, detailed, options_.printerDeviceDir);

  // Caption and pointer are restored before the result is examined, so the error path gets them
  // back too.
  window.setCaption(caption);
  desktop_.setPointer(forms::MousePointer::Default);
  if (!result.ok()) {
    desktop_.prompter().messageBox(result.error, "Print Error", forms::kOkBox);
    return;
  }
  const platform::PrintTarget target = platform::resolvePrintTarget(printSetup_.destination);
  // Only a target that is not a port and is set to append reads "Report appended to"; a port, or a
  // file written afresh, reads "Report sent to".
  desktop_.showStatus((target.port || !target.append ? "Report sent to " : "Report appended to ") +
                      target.shown);
}

void EditorApp::showShip(int index) {
  mainWindow_.get().ShowShip(index);
}

std::string EditorApp::longNameText() const {
  const ShipWindow* window = mainWindow_.peek();
  return window ? window->longNameText() : std::string();
}

// Declining to discard returns Kept before anything is touched. The question is skipped when
// nothing is unsaved.
dialogs::MainWindowLink::OpenOutcome EditorApp::openShipFile(const dialogs::FileChoice& choice) {
  // The title is the file dialog's own caption in Open mode.
  if (hasUnsavedChanges() &&
      desktop_.prompter().messageBox(
          "Discard the changes to " + forms::cp437::bytesFromUtf8(state_.currentFileName) + "?",
          "Open File...", forms::kYesNoDefaultNo) != forms::Answer::Yes)
    return OpenOutcome::Kept;
  const OpenOutcome outcome =
      app::openShipFile(state_, mainWindow_.get(), desktop_.prompter(), choice);
  // On any other outcome the state still holds the earlier file, so the dialogs filled from it
  // remain valid.
  if (outcome == OpenOutcome::Opened) closeFileWindows();
  return outcome;
}

void EditorApp::closeFileWindows() {
  // Their controls hold the ships of the file that was open before; an OK would store
  // those values into the new file's ships.
  if (auto* window = weaponChoice_.peek()) window->unload();
  // peek() gives null for a dialog that was never built, and such a dialog has nothing to unload.
  if (auto* window = rackEditor_.peek()) window->unload();
  if (auto* window = transfer_.peek()) window->unload();
}

// A false result means the earlier file is still the open one: the free function puts its name,
// path and held folder back when the write fails.
bool EditorApp::saveShipFileAs(const dialogs::FileChoice& choice) {
  return app::saveShipFileAs(state_, mainWindow_.get(), desktop_.prompter(), choice);
}

}  // namespace app
