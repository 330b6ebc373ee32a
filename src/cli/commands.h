// The commands of the command line, each on a ship data file by path, writing to the given
// streams. Errors are one line on `err`, "varkel-editor: NAME: reason", with status 2, and
// no file is written.
#pragma once

#include <optional>
#include <ostream>
#include <string>

#include "app/print_report.h"

namespace cli {

inline constexpr int kStatusError = 2;

// The tables and settings as JSON, to `out` or to the file outPath (never the ship file).
int exportCommand(const std::string& file, const std::optional<std::string>& outPath,
                  std::ostream& out, std::ostream& err);

// Sets what the document names, prints one line per changed field and the summary, and
// writes the changed ships and settings into the file unless dryRun (or nothing changed).
// All or nothing: the whole document is checked before a byte is written.
int applyCommand(const std::string& file, const std::string& changes, bool dryRun,
                 std::ostream& out, std::ostream& err);

// One line per difference; 0 when there is none, 1 when there is, 2 on an error.
int diffCommand(const std::string& a, const std::string& b, std::ostream& out, std::ostream& err);

// The ship report as Print sends it, with the file's name (upper case) as the open file.
int reportCommand(const std::string& file, bool detailed, std::ostream& out, std::ostream& err,
                  const app::ReportClock& clock = platform::localDateTimeNow);

}  // namespace cli
