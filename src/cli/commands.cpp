/*
 * Runs the export, apply, import, diff and report commands on ship data files and turns each
 * outcome into an exit status. All but the import read their tables through readTables, which
 * prints the reason for a failure itself, so the caller only has to return kStatusError. Text for
 * standard output is flushed and the stream checked before a status is chosen, so lost output does
 * not pass for success. The overloads that take separate streams fill in the options and forward
 * to the full ones; they leave io.in null, so through them a document named "-" is refused.
 */
#include "cli/commands.h"

#include <filesystem>
#include <iterator>
#include <span>

#include "app/print_report.h"
#include "app/ship_report.h"
#include "cli/message_text.h"
#include "cli/ship_diff.h"
#include "cli/ship_json.h"
#include "platform/file_system.h"
#include "platform/replace_file.h"
#include "shipdata/ship_file.h"
#include "shipdata/ship_import.h"

namespace cli {
namespace {

constexpr int kStatusOk = 0;
// Not an error: diff returns it when the files differ, and apply only when options.exitCode asks
// for it.
constexpr int kStatusDiffers = 1;

constexpr const char* kStandardInput = "standard input";
constexpr const char* kStandardOutput = "standard output";

// One line, whatever bytes the name and the reason hold.
int error(std::ostream& err, const std::string& name, const std::string& reason) {
  // A newline in a file name comes out as \x0a, which keeps the message on one line. The status is
  // returned so that a caller can report and leave in one statement.
  err << "varkel-editor: " << escapedControls(name) << ": " << escapedControls(reason) << '\n';
  return kStatusError;
}

// The file's tables, or the reason on `err`. A save of it that never finished is put back
// first, and said so in one line.
void tellRecovery(const shipdata::Recovery& recovery, const std::string& path, std::ostream& err) {
  // An empty notice means there is nothing to tell, and nothing is printed. Otherwise its parts
  // are joined with single spaces into one line.
  if (const auto notice = shipdata::recoveryNotice(recovery, path); !notice.empty()) {
    std::string line;
    for (const std::string& part : notice) line += (line.empty() ? "" : " ") + part;
    err << "varkel-editor: " << escapedControls(line) << '\n';
  }
}

std::optional<shipdata::ShipFileData> readTables(const std::string& path, std::ostream& err) {
  shipdata::ReadResult read = shipdata::readShipFile(path);
  // Told before the status is looked at, so the user hears of a recovery even when the read itself
  // then fails.
  tellRecovery(read.recovery, path, err);
  switch (read.status) {
    case shipdata::ReadResult::Status::Ok:
      return std::move(read.data);
    case shipdata::ReadResult::Status::Invalid:
      error(err, path, "not a ship data file (no known release signature)");
      break;
    case shipdata::ReadResult::Status::TooShort:
    case shipdata::ReadResult::Status::IoError:
      error(err, path, read.error);
      break;
  }
  // Each failing case above has already printed its reason; callers must not print a second one.
  return std::nullopt;
}

// A whole export is about 60 KB: a document this large is none, and is refused unread.
constexpr uint64_t kLargestDocument = uint64_t{16} << 20;

// `known`: the whole size; else what was read before the limit stopped it.
std::string tooLarge(uint64_t size, bool known) {
  // A known size is rounded up, so a file one byte over the limit (16777217 bytes) reads as 17 MB
  // and not as the permitted 16. When the size is unknown the text is "more than 16 MB".
  return "is " + std::string(known ? "" : "more than ") +
         std::to_string(known ? (size + (1 << 20) - 1) >> 20 : kLargestDocument >> 20) +
         " MB; a change document is at most 16 MB";
}

// The parsed document, or the reason (with line and column for a syntax error) on `err`.
std::optional<Json> readDocument(const std::string& path, const CommandIo& io) {
  std::string text;
  const bool standardInput = path == kStandardStream;
  const std::string name = standardInput ? kStandardInput : path;
  if (standardInput) {
    if (!io.in) {
      error(io.err, name, "cannot be read here");
      return std::nullopt;
    }
    char piece[1 << 16];
    // The last piece is usually short, which makes read() fail although it delivered bytes;
    // gcount() keeps that tail. The next read then delivers none and ends the loop.
    while (io.in->read(piece, sizeof piece) || io.in->gcount() > 0) {
      text.append(piece, static_cast<size_t>(io.in->gcount()));
      // Checked after each piece, so an endless input is stopped at most one 64 KB piece past the
      // limit.
      if (text.size() > kLargestDocument) {
        error(io.err, name, tooLarge(text.size(), false));
        return std::nullopt;
      }
    }
    // Reaching the end also leaves the stream in a failed state, so only bad() tells a real read
    // error from a normal end.
    if (io.in->bad()) {
      error(io.err, name, "cannot be read");
      return std::nullopt;
    }
  } else if (const platform::IoResult r = platform::readOrdinaryFile(path, text, kLargestDocument);
             !r) {
    std::error_code ec;
    // Asked only for the message. The error_code form does not throw, and if the size cannot be
    // had, the text falls back to "more than 16 MB".
    const uintmax_t size = std::filesystem::file_size(path, ec);
    error(io.err, name, r.code == EFBIG ? tooLarge(size, !ec) : r.error);
    return std::nullopt;
  }
  Json document;
  // An empty string from parseDocument means success.
  if (const std::string why = parseDocument(text, document); !why.empty()) {
    error(io.err, name, why);
    return std::nullopt;
  }
  return document;
}

int writeOut(const std::string& text, const CommandIo& io) {
  io.out << text;
  // Buffered text may fail only when it is flushed, so the stream is tested after this.
  io.out.flush();
  return io.out ? kStatusOk : error(io.err, kStandardOutput, "cannot be written");
}

// Does not check the stream: the caller flushes and tests it after its last line.
void printLines(const Differences& d, std::ostream& out) {
  for (const std::string& line : d.lines) out << line << '\n';
}

}  // namespace

int exportCommand(const std::string& file, const ExportOptions& options, const CommandIo& io) {
  const auto data = readTables(file, io.err);
  if (!data) return kStatusError;
  // Ships are numbered from 0, so with a shipCount of 10 the numbers 0 to 9 pass. All are checked
  // before any output is made, so a bad one leaves an existing output file as it was.
  for (int i : options.ships) {
    if (i < 0 || i >= data->release->shipCount)
      return error(io.err, file,
                   "--ship " + std::to_string(i) + ": no such ship (0 to " +
                       std::to_string(data->release->shipCount - 1) + ")");
  }
  const Json document = options.ships.empty()
                            ? exportDocument(*data, platform::fileNameOf(file))
                            : exportShips(*data, platform::fileNameOf(file), options.ships);
  const std::string text = document.dump(2) + "\n";
  const auto& output = options.output;
  if (!output || *output == kStandardStream) return writeOut(text, io);
  // Without this check the JSON would replace the very tables it was made from.
  if (platform::isSameFile(*output, file))
    return error(io.err, *output, "is the ship data file itself");
  // Asked before the write, which may itself create the file; it only picks the wording of a
  // failure.
  const bool existed = platform::fileExists(*output);
  const platform::IoResult r = platform::replaceFileWith(
      *output, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
  if (!r)
    return error(io.err, *output,
                 std::string(existed ? "cannot be written: " : "cannot be created: ") + r.error);
  return kStatusOk;
}

int exportCommand(const std::string& file, const std::optional<std::string>& outPath,
                  std::ostream& out, std::ostream& err) {
  return exportCommand(file, ExportOptions{outPath, {}}, CommandIo{out, err});
}

int applyCommand(const std::string& file, const std::string& changes, const ApplyOptions& options,
                 const CommandIo& io) {
  const auto data = readTables(file, io.err);
  if (!data) return kStatusError;
  const auto document = readDocument(changes, io);
  if (!document) return kStatusError;
  ApplyRules rules;
  rules.anyValue = options.anyValue;
  rules.renameOk = options.renameOk;
  rules.to = options.to;
  rules.fileName = platform::fileNameOf(file);
  // The result comes back as separate tables in applied.data, while *data stays as it was read.
  // The comparison, the write scope and the check against the disk below all need that untouched
  // copy.
  ApplyResult applied = applyDocument(*document, *data, rules);
  if (!applied.ok())
    return error(io.err, changes == kStandardStream ? kStandardInput : changes, applied.error);

  // Both sides are the same file before and after the changes, hence the same name twice.
  const Differences d =
      compareShipData(*data, applied.data, platform::fileNameOf(file), platform::fileNameOf(file));
  // A named setting is written even when it reads as wanted: its sites may disagree.
  bool written = false;
  if (!options.dryRun && (!d.empty() || !applied.namedSettings.empty())) {
    // Only what the document names is written, a named setting whole; and nothing if another
    // program changed the file since it was read here.
    shipdata::WriteScope scope;
    // The scope holds pointers to the local tables, so data must outlive the call to
    // writeShipFile.
    scope.unchangedFrom = &*data;
    scope.whole = applied.namedSettings;
    scope.expectOnDisk = &*data;
    const shipdata::WriteResult w = shipdata::writeShipFile(file, applied.data, scope);
    // What the read left alone and the write found harmless (a journal cut short before its
    // save began) is said once it is gone.
    if (w.recovery.outcome == shipdata::Recovery::Outcome::Cleared)
      tellRecovery(w.recovery, file, io.err);
    // Tested ahead of the general failure so that this case gets its own explanation.
    if (w.changedOnDisk)
      return error(io.err, file,
                   "changed on disk while it was being applied to; nothing was written");
    if (!w.ok()) return error(io.err, file, w.io.error);
    written = true;
  }
  printLines(d, io.out);
  io.out << changeSummary(d) << '\n';
  io.out.flush();
  // The file is already changed here, so kStatusError, which promises that no file was written,
  // would mislead a script. In a dry run, or when nothing had to be written, the plain error below
  // applies.
  if (!io.out && written) {
    error(io.err, file, "the changes were written to it; standard output could not be written");
    return kStatusWrittenUntold;
  }
  if (!io.out) return error(io.err, kStandardOutput, "cannot be written");
  // A dry run counts the differences too. A named setting that was rewritten but reads the same is
  // no difference and gives 0.
  return options.exitCode && !d.empty() ? kStatusDiffers : kStatusOk;
}

int applyCommand(const std::string& file, const std::string& changes, bool dryRun,
                 std::ostream& out, std::ostream& err) {
  ApplyOptions options;
  options.dryRun = dryRun;
  return applyCommand(file, changes, options, CommandIo{out, err});
}

int importCommand(const std::string& source, const std::string& dest, const CommandIo& io) {
  const shipdata::ImportResult result = shipdata::importShips(source, dest);
  // Both recoveries are told before the result is judged, so they are shown even if the import
  // fails.
  tellRecovery(result.sourceRecovery, source, io.err);
  tellRecovery(result.destRecovery, dest, io.err);
  if (!result.complete()) {
    // The dialog's words name neither file; the one at fault is named here.
    std::string why = result.error;
    if (why.empty()) why = "nothing was imported";
    return error(io.err, result.sourceFailed ? source : dest, why + "; nothing was written");
  }
  // Gives "1 ship", but "0 ships" and "2 ships".
  const auto ships = [](int n) { return std::to_string(n) + (n == 1 ? " ship" : " ships"); };
  std::string line = ships(result.written) + " copied from " + platform::fileNameOf(source) +
                     " into " + platform::fileNameOf(dest);
  if (result.skipped > 0) line += "; " + ships(result.skipped) + " without an engine skipped";
  if (result.unpaired > 0)
    line += "; " + ships(result.unpaired) + " with no slot in " +
            std::string(result.destRelease->label);
  // The line holds file names, so it is escaped as a whole; the newline is added afterwards, or it
  // would be printed as \x0a.
  return writeOut(escapedControls(line) + "\n", io);
}

int diffCommand(const std::string& a, const std::string& b, bool json, const CommandIo& io) {
  const auto before = readTables(a, io.err);
  if (!before) return kStatusError;
  const auto after = readTables(b, io.err);
  if (!after) return kStatusError;
  // Needed with json as well, because the exit status comes from this comparison.
  const Differences d =
      compareShipData(*before, *after, platform::fileNameOf(a), platform::fileNameOf(b));
  if (json) {
    // writeOut gives 0 on success, so only a failure returns here; a status of 1 still means that
    // the files differ.
    if (const int status = writeOut(changeDocument(*before, *after).dump(2) + "\n", io))
      return status;
  } else {
    printLines(d, io.out);
    io.out.flush();
    if (!io.out) return error(io.err, kStandardOutput, "cannot be written");
  }
  return d.empty() ? kStatusOk : kStatusDiffers;
}

int diffCommand(const std::string& a, const std::string& b, std::ostream& out, std::ostream& err) {
  return diffCommand(a, b, false, CommandIo{out, err});
}

int reportCommand(const std::string& file, const ReportOptions& options, const CommandIo& io,
                  const app::ReportClock& clock) {
  // Not const, unlike in the other commands: the tables are moved into the program state below and
  // must not be used after that.
  auto data = readTables(file, io.err);
  if (!data) return kStatusError;
  shipdata::ProgramState state;
  state.adopt(std::move(*data), platform::toUpper(platform::fileNameOf(file)),
              platform::absolutePath(file));
  const auto captions = app::statusCaptionsFor(state.settings);
  const std::string report = app::buildShipReport(
      app::reportInputFrom(state, state.currentFileName, captions, clock), options.detailed);
  // A terminal would take the game's bytes as its own control sequences.
  return writeOut(io.outIsTerminal && !options.raw ? reportForTerminal(report) : report, io);
}

int reportCommand(const std::string& file, bool detailed, std::ostream& out, std::ostream& err,
                  const app::ReportClock& clock) {
  // outIsTerminal stays false in this CommandIo, so this form writes the report's bytes
  // unconverted.
  return reportCommand(file, ReportOptions{detailed, false}, CommandIo{out, err}, clock);
}

}  // namespace cli
