// A small window on the real terminal: a menu, a text box and a label. Driven by
// forms_demo_test.sh through tmux.
#include <memory>
#include <string>

#include "forms/controls.h"
#include "forms/desktop.h"
#include "forms/form.h"
#include "terminal/terminal_session.h"

namespace {

// Typing in the text box rewrites the label below it, which gives a script something to look for
// on the screen.
class DemoForm : public forms::Form {
 public:
  explicit DemoForm(forms::Desktop& desktop) : Form("Demo", 0, 0, 25, 80, "Forms demo") {
    forms::MenuItem& file = menuBar().add("File", "&File");
    forms::MenuItem& exit = file.add("FileExit", "E&xit");
    // Holds the desktop by reference, so the desktop must outlive the form. Any answer but Yes
    // leaves the demo running.
    exit.onClick = [&desktop] {
      if (desktop.prompter().messageBox("Leave the demo?", "Exit", forms::kYesNoBox) ==
          forms::Answer::Yes)
        desktop.requestQuit();
    };
    add<forms::Label>("laName", {1, 2, 1, 10}, "Name:");
    forms::TextBox& name = add<forms::TextBox>("tbName", {2, 2, 3, 30});
    forms::Label& echo = add<forms::Label>("laEcho", {6, 2, 1, 60}, "Nothing typed");
    name.onChange = [&name, &echo] { echo.setCaption("Typed: " + name.text()); };
  }
};

}  // namespace

int main() {
  // Declared first so that it is destroyed last: the session and the form slot below both use it.
  forms::Desktop desktop;
  terminal::TerminalSession session;
  desktop.setFrontEnd(&session);
  session.attach(desktop);
  forms::FormSlot<DemoForm> demo(desktop,
                                 [&desktop] { return std::make_unique<DemoForm>(desktop); });
  demo->show();
  // Runs the demo until the Exit item asks the desktop to quit.
  session.run(desktop);
  return 0;
}
