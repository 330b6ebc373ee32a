#include "cli/commands.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/print_report.h"
#include "app/ship_report.h"
#include "cli/ship_diff.h"
#include "cli/ship_json.h"
#include "platform/file_system.h"
#include "shipdata/ship_file.h"

namespace cli {
namespace {

constexpr int kStatusOk = 0;
constexpr int kStatusDiffers = 1;

int error(std::ostream& err, const std::string& name, const std::string& reason) {
  err << "varkel-editor: " << name << ": " << reason << '\n';
  return kStatusError;
}

std::string baseName(const std::string& path) {
  return std::filesystem::path(path).filename().string();
}

// The file's tables, or the reason on `err`. A save of it that never finished is put back
// first, and said so in one line.
std::optional<shipdata::ShipFileData> readTables(const std::string& path, std::ostream& err) {
  shipdata::ReadResult read = shipdata::readShipFile(path);
  if (const auto notice = shipdata::recoveryNotice(read.recovery, path); !notice.empty()) {
    std::string line;
    for (const std::string& part : notice) line += (line.empty() ? "" : " ") + part;
    err << "varkel-editor: " << line << '\n';
  }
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
  return std::nullopt;
}

// The parsed document, or the reason (with line and column for a syntax error) on `err`.
std::optional<Json> readDocument(const std::string& path, std::ostream& err) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::error_code ec;
    const bool exists = std::filesystem::exists(path, ec);
    error(err, path, exists ? "cannot be read" : "No such file");
    return std::nullopt;
  }
  std::stringstream text;
  text << in.rdbuf();
  try {
    return Json::parse(text.str());
  } catch (const Json::parse_error& e) {
    // The library's text is "[json.exception.parse_error.101] parse error at line L, column C:
    // ..."; the bracketed code means nothing to the user.
    std::string what = e.what();
    if (const size_t close = what.find("] "); close != std::string::npos)
      what = what.substr(close + 2);
    error(err, path, what);
  }
  return std::nullopt;
}

void printLines(const Differences& d, std::ostream& out) {
  for (const std::string& line : d.lines) out << line << '\n';
}

}  // namespace

int exportCommand(const std::string& file, const std::optional<std::string>& outPath,
                  std::ostream& out, std::ostream& err) {
  const auto data = readTables(file, err);
  if (!data) return kStatusError;
  const std::string text = exportDocument(*data, baseName(file)).dump(2) + "\n";
  if (!outPath) {
    out << text;
    out.flush();
    return out ? kStatusOk : error(err, "standard output", "cannot be written");
  }
  if (platform::isSameFile(*outPath, file))
    return error(err, *outPath, "is the ship data file itself");
  std::ofstream json(*outPath, std::ios::binary | std::ios::trunc);
  if (!json) return error(err, *outPath, "cannot be created");
  json << text;
  json.close();
  if (!json) return error(err, *outPath, "cannot be written");
  return kStatusOk;
}

int applyCommand(const std::string& file, const std::string& changes, bool dryRun,
                 std::ostream& out, std::ostream& err) {
  const auto data = readTables(file, err);
  if (!data) return kStatusError;
  const auto document = readDocument(changes, err);
  if (!document) return kStatusError;
  ApplyResult applied = applyDocument(*document, *data);
  if (!applied.ok()) return error(err, changes, applied.error);

  const Differences d = compareShipData(*data, applied.data, baseName(file), baseName(file));
  // A named setting is written even when it reads as wanted: its sites may disagree.
  if (!dryRun && (!d.empty() || !applied.namedSettings.empty())) {
    // Only what the document names is written, a named setting whole; and nothing if another
    // program changed the file since it was read here.
    shipdata::WriteScope scope;
    scope.unchangedFrom = &*data;
    scope.whole = applied.namedSettings;
    scope.expectOnDisk = &*data;
    const shipdata::WriteResult w = shipdata::writeShipFile(file, applied.data, scope);
    if (w.changedOnDisk)
      return error(err, file, "changed on disk while it was being applied to; nothing was written");
    if (!w.ok()) return error(err, file, w.io.error);
  }
  printLines(d, out);
  out << changeSummary(d) << '\n';
  return kStatusOk;
}

int diffCommand(const std::string& a, const std::string& b, std::ostream& out, std::ostream& err) {
  const auto before = readTables(a, err);
  if (!before) return kStatusError;
  const auto after = readTables(b, err);
  if (!after) return kStatusError;
  const Differences d = compareShipData(*before, *after, baseName(a), baseName(b));
  printLines(d, out);
  return d.empty() ? kStatusOk : kStatusDiffers;
}

int reportCommand(const std::string& file, bool detailed, std::ostream& out, std::ostream& err,
                  const app::ReportClock& clock) {
  auto data = readTables(file, err);
  if (!data) return kStatusError;
  shipdata::ProgramState state;
  state.adopt(std::move(*data), platform::toUpper(baseName(file)), platform::absolutePath(file));
  const auto captions = app::statusCaptionsFor(state.settings);
  out << app::buildShipReport(app::reportInputFrom(state, state.currentFileName, captions, clock),
                              detailed);
  out.flush();
  return out ? kStatusOk : error(err, "standard output", "cannot be written");
}

}  // namespace cli
