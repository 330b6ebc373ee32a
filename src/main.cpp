#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <exception>
#include <iostream>

#include "app/editor_app.h"
#include "cli/command_line.h"
#include "cli/editor_start.h"
#include "forms/desktop.h"
#include "terminal/terminal_session.h"
#include "version.h"

int main(int argc, char** argv) {
  // The editor alone, or with a file whose name has a dot or a slash (no command has either),
  // starts at once, and --version answers at once: the option parser is not even touched.
  cli::CommandLineOutcome outcome;
  outcome.startEditor = true;
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::fputs("varkel-editor " VARKEL_EDITOR_VERSION "\n", stdout);
    return 0;
  }
  if (argc == 2 && argv[1][0] != '-' && std::strpbrk(argv[1], "./") != nullptr) {
    outcome.file = argv[1];
  } else if (argc > 1) {
    cli::CommandLineOptions options;
    options.version = VARKEL_EDITOR_VERSION;
    options.in = &std::cin;
    options.outIsTerminal = isatty(STDOUT_FILENO) != 0;
    outcome = cli::runCommandLine(argc, argv, std::cout, std::cerr, options);
    if (!outcome.startEditor) return outcome.exitStatus;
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
      if (outcome.file) {
        // As File > Open: a failed open shows its messages here and the editor goes on with
        // no file open.
        session.attach(desktop);
        editor.openShipFile(cli::startChoiceFor(*outcome.file));
      }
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
