// The commands of the command line, each on a ship data file by path, writing to the given
// streams. Errors are one line on `err`, "varkel-editor: NAME: reason", with status 2, and
// no file is written. A document or an output named "-" is standard input or output.
#pragma once

#include <istream>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "app/print_report.h"

namespace cli {

inline constexpr int kStatusError = 2;
// The file was written, but standard output could not take the lines that say what changed.
inline constexpr int kStatusWrittenUntold = 3;
inline constexpr const char* kStandardStream = "-";

// Where a command reads "-" from and writes to.
struct CommandIo {
  std::ostream& out;
  std::ostream& err;
  std::istream* in = nullptr;  // the document named "-"; none: "-" cannot be read
  bool outIsTerminal = false;  // standard output is a terminal (the report is then shown safely)
};

struct ExportOptions {
  std::optional<std::string> output;  // a file, or "-" (as none) for standard output
  std::vector<int> ships;             // only these ships (no settings); none: the whole file
};

// The tables and settings as JSON, to `out` or to the file named (never the ship file),
// which holds the old document or the new one, never a part.
int exportCommand(const std::string& file, const ExportOptions& options, const CommandIo& io);
int exportCommand(const std::string& file, const std::optional<std::string>& outPath,
                  std::ostream& out, std::ostream& err);

struct ApplyOptions {
  bool dryRun = false;
  bool exitCode = false;  // status 1 when the document changes (or would change) something
  bool renameOk = false;  // a ship's name need not be its slot's
  bool anyValue = false;  // any value the bytes hold, not only what the weapons window allows
  std::optional<int> to;  // the slot the document's one ship goes into
};

// Sets what the document names, prints one line per changed field and the summary, and
// writes the changed ships and settings into the file unless dryRun (or nothing changed).
// All or nothing: the whole document is checked before a byte is written.
int applyCommand(const std::string& file, const std::string& changes, const ApplyOptions& options,
                 const CommandIo& io);
int applyCommand(const std::string& file, const std::string& changes, bool dryRun,
                 std::ostream& out, std::ostream& err);

// One line per difference, or with `json` the change document that turns A into B; 0 when
// there is none, 1 when there is, 2 on an error.
int diffCommand(const std::string& a, const std::string& b, bool json, const CommandIo& io);
int diffCommand(const std::string& a, const std::string& b, std::ostream& out, std::ostream& err);

// What File > Import Ship Data does, without its confirmation: SOURCE's ships into their
// paired slots of DEST (the engineless ones skipped), as one journaled write. Prints what it
// copied; 0, or 2 with nothing written.
int importCommand(const std::string& source, const std::string& dest, const CommandIo& io);

struct ReportOptions {
  bool detailed = false;
  bool raw = false;  // the bytes as Print sends them even to a terminal
};

// The ship report as Print sends it, with the file's name (upper case) as the open file; to a
// terminal as its glyphs in UTF-8 unless raw.
int reportCommand(const std::string& file, const ReportOptions& options, const CommandIo& io,
                  const app::ReportClock& clock = platform::localDateTimeNow);
int reportCommand(const std::string& file, bool detailed, std::ostream& out, std::ostream& err,
                  const app::ReportClock& clock = platform::localDateTimeNow);

}  // namespace cli
