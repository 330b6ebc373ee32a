// The editor in a browser tab: the page has made the game folder the current one and started
// the program once its terminal was ready.
#include <exception>
#include <string>

#include "app/editor_app.h"
#include "forms/cp437.h"
#include "forms/desktop.h"
#include "web/browser_host.h"
#include "web/browser_session.h"

int main() {
  try {
    web::BrowserSession session;
    forms::Desktop desktop;
    desktop.setFrontEnd(&session);
    // The page's notices (its text is UTF-8, a message box's code page 437).
    session.onNotice([&](const std::string& text) {
      desktop.prompter().messageBox(forms::cp437::bytesFromUtf8(text), "Varkel Editor",
                                    forms::kOkBox);
    });
    {
      app::EditorApp editor(desktop);
      editor.start();
      session.run(desktop);
    }
    desktop.setFrontEnd(nullptr);
  } catch (const std::exception& error) {
    web::editorEnded(std::string("The editor stopped: ") + error.what());
    return 1;
  }
  web::editorEnded("The editor has ended. Reload the page to start it again.");
  return 0;
}
