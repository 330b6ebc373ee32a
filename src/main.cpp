#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <exception>

#include "app/editor_app.h"
#include "forms/desktop.h"
#include "terminal/terminal_session.h"
#include "version.h"

namespace {

constexpr const char* kUsage =
    "Usage: varkel-editor [--help | --version]\n"
    "\n"
    "A full-screen terminal editor for the ship data files (*.OVL) and pilot files (*.PLT)\n"
    "of the space-combat game Varkel. It needs a terminal of at least 80 x 25 cells.\n"
    "\n"
    "Keys: F10 opens the menu bar, Alt+letter opens the menu with that letter, Tab and\n"
    "Shift+Tab move between fields, Enter confirms, Esc cancels or closes a menu.\n"
    "\n"
    "It takes no other arguments; open files from the File menu.\n";

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) {
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
      std::printf("varkel-editor %s\n", VARKEL_EDITOR_VERSION);
      return 0;
    }
    std::fprintf(stderr, "varkel-editor: unknown argument '%s'\n\n", argv[1]);
    std::fputs(kUsage, stderr);
    return 2;
  }
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    std::fputs("varkel-editor: needs a terminal on standard input and output\n", stderr);
    return 1;
  }
  try {
    terminal::TerminalSession session;
    forms::Desktop desktop;
    desktop.setFrontEnd(&session);
    {
      app::EditorApp editor(desktop);
      editor.start();
      session.run(desktop);
    }
    desktop.setFrontEnd(nullptr);
  } catch (const terminal::UnusableTerminal& error) {
    std::fprintf(stderr, "varkel-editor: %s\n", error.what());
    return 2;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "varkel-editor: %s\n", error.what());
    return 1;
  }
  return 0;
}
