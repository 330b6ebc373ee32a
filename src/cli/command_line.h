// The program's arguments: the editor (optionally with a file to open at start) or one of the
// commands export, apply, diff and report, which run here.
#pragma once

#include <istream>
#include <optional>
#include <ostream>
#include <string>

#include "app/print_report.h"

namespace cli {

struct CommandLineOutcome {
  bool startEditor = false;
  std::optional<std::string> file;  // the file the editor opens at start
  int exitStatus = 0;               // when the editor is not started
};

struct CommandLineOptions {
  std::string version;  // printed by --version after "varkel-editor "
  app::ReportClock clock = platform::localDateTimeNow;
  std::istream* in = nullptr;  // standard input, for a document named "-"
  bool outIsTerminal = false;  // standard output is a terminal
};

// Parses the arguments and runs a command (help, version, export, apply, diff, report), or
// tells the caller to start the editor. A bad call prints the reason and the usage hint in one
// line on `err` and gives status 2.
CommandLineOutcome runCommandLine(int argc, const char* const* argv, std::ostream& out,
                                  std::ostream& err, const CommandLineOptions& options);

}  // namespace cli
