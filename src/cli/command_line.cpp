#include "cli/command_line.h"

#include <CLI/CLI.hpp>

#include "cli/commands.h"

namespace cli {
namespace {

constexpr const char* kDescription =
    "A full-screen terminal editor for the ship data files (*.OVL) and pilot files (*.PLT)\n"
    "of the space-combat game Varkel, and commands that export, apply, compare and report\n"
    "a ship data file's tables without the editor.";

constexpr const char* kFooter =
    "Commands:\n"
    "  varkel-editor [FILE.OVL]                           the editor, FILE opened at start\n"
    "  varkel-editor export FILE.OVL [-o OUT.json]        tables and settings as JSON\n"
    "  varkel-editor apply FILE.OVL CHANGES.json [--dry-run]\n"
    "  varkel-editor diff A.OVL B.OVL\n"
    "  varkel-editor report FILE.OVL [--detailed]\n"
    "\n"
    "The editor needs a terminal of at least 80 x 25 cells. With FILE it starts as if\n"
    "File > Open had opened that file.\n"
    "\n"
    "Keys: F10 opens the menu bar, Alt+letter opens the menu with that letter, Tab and\n"
    "Shift+Tab move between fields, Enter confirms, Esc cancels or closes a menu.\n"
    "To quit the editor choose File > Exit (Alt+F, then X) and answer Yes.\n"
    "\n"
    "Exit status: 0 done; 1 diff found differences (or the editor had no terminal);\n"
    "2 a bad call or an error, reported in one line on standard error.";

}  // namespace

CommandLineOutcome runCommandLine(int argc, const char* const* argv, std::ostream& out,
                                  std::ostream& err, const CommandLineOptions& options) {
  CLI::App cli(kDescription, "varkel-editor");
  cli.footer(kFooter);
  cli.set_version_flag("--version", "varkel-editor " + options.version);

  std::optional<std::string> editorFile;
  cli.add_option("FILE", editorFile, "ship data file the editor opens at start");

  std::string file, other, outPath;
  bool dryRun = false, detailed = false;

  CLI::App* exportCmd =
      cli.add_subcommand("export", "write the ship tables and the six settings as JSON");
  exportCmd->add_option("FILE", file, "ship data file")->required();
  exportCmd->add_option("-o,--output", outPath, "write to this file instead of standard output");

  CLI::App* applyCmd = cli.add_subcommand(
      "apply", "set what a JSON document names in the file, in place; print each change");
  applyCmd->add_option("FILE", file, "ship data file")->required();
  applyCmd->add_option("CHANGES", other, "JSON document of the export's shape")->required();
  applyCmd->add_flag("--dry-run", dryRun, "print the changes, write nothing");

  CLI::App* diffCmd = cli.add_subcommand(
      "diff", "print every field that differs between two files (status 1 when any does)");
  diffCmd->add_option("A", file, "first ship data file")->required();
  diffCmd->add_option("B", other, "second ship data file")->required();

  CLI::App* reportCmd = cli.add_subcommand(
      "report", "write the ship report to standard output, as File > Print sends it");
  reportCmd->add_option("FILE", file, "ship data file")->required();
  reportCmd->add_flag("--detailed", detailed, "weapons, fire modes and racks as well");

  cli.require_subcommand(0, 1);

  CommandLineOutcome outcome;
  try {
    cli.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    outcome.exitStatus = cli.exit(e, out, err);
    return outcome;
  } catch (const CLI::CallForVersion& e) {
    outcome.exitStatus = cli.exit(e, out, err);
    return outcome;
  } catch (const CLI::ParseError& e) {
    err << "varkel-editor: " << e.what() << '\n'
        << "Run with --help for the commands and options.\n";
    outcome.exitStatus = kStatusError;
    return outcome;
  }

  if (exportCmd->parsed()) {
    outcome.exitStatus = exportCommand(
        file, outPath.empty() ? std::nullopt : std::optional<std::string>(outPath), out, err);
  } else if (applyCmd->parsed()) {
    outcome.exitStatus = applyCommand(file, other, dryRun, out, err);
  } else if (diffCmd->parsed()) {
    outcome.exitStatus = diffCommand(file, other, out, err);
  } else if (reportCmd->parsed()) {
    outcome.exitStatus = reportCommand(file, detailed, out, err, options.clock);
  } else {
    outcome.startEditor = true;
    outcome.file = editorFile;
  }
  return outcome;
}

}  // namespace cli
