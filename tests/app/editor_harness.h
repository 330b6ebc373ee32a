// The whole editor on a headless desktop whose message boxes a script answers, for the tests
// that drive the application through its menus.
#pragma once

#include <memory>

#include "app/editor_app.h"
#include "forms/desktop.h"
#include "support/scripted_prompter.h"

namespace apptest {

class EditorHarness {
 protected:
  // Builds and starts the editor; the members below are ready after it.
  void startEditor(app::EditorAppOptions options = {}) {
    desktop.setPrompter(&prompter);
    editor = std::make_unique<app::EditorApp>(desktop, std::move(options));
    editor->start();
  }
  app::ShipWindow& window() { return editor->mainWindow(); }
  shipdata::ProgramState& state() { return editor->state(); }

  forms::Desktop desktop;
  testsupport::ScriptedPrompter prompter;
  std::unique_ptr<app::EditorApp> editor;
};

}  // namespace apptest
