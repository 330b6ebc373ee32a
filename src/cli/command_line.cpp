/*
 * Turns the program's arguments into one command's run or a request to start the editor.
 * runCommandLine describes the options to the CLI11 parser, which fills local variables that the
 * subcommands share, and then calls the function of the command that was parsed. The editor is not
 * started here: the returned outcome asks the caller to do it. A bad call goes through usageError,
 * which writes one line to the error stream and gives the status to return; a parse error is first
 * reworded by inOwnWords.
 */
#include "cli/command_line.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/commands.h"
#include "cli/message_text.h"
#include "platform/file_system.h"

namespace cli {
namespace {

constexpr const char* kDescription =
    "A full-screen terminal editor for the ship data files (*.OVL) and pilot files (*.PLT)\n"
    "of the space-combat game Varkel, and commands that export, apply, compare and report\n"
    "a ship data file's tables without the editor.";

// Written by hand and tied to nothing: an option or exit status changed in runCommandLine has to
// be changed here and in that command's own footer as well.
constexpr const char* kFooter =
    "Commands:\n"
    "  varkel-editor [FILE.OVL]                           the editor, FILE opened at start\n"
    "  varkel-editor export FILE.OVL [-o OUT.json] [--ship N]...   tables and settings as JSON\n"
    "  varkel-editor apply FILE.OVL CHANGES.json [--dry-run] [--exit-code] [--to M]\n"
    "                [--rename-ok] [--any-value]\n"
    "  varkel-editor diff A.OVL B.OVL [--json]\n"
    "  varkel-editor import SOURCE.OVL DEST.OVL                    SOURCE's ships into DEST\n"
    "  varkel-editor report FILE.OVL [--detailed] [--raw]\n"
    "A document or an output named - is standard input or standard output.\n"
    "\n"
    "The editor needs a terminal of at least 80 x 25 cells. With FILE it starts as if\n"
    "File > Open had opened that file.\n"
    "\n"
    "Keys: F10 opens the menu bar, Alt+letter opens the menu with that letter, Tab and\n"
    "Shift+Tab move between fields, Enter confirms, Esc cancels or closes a menu.\n"
    "To quit the editor choose File > Exit (Alt+F, then X) and answer Yes.\n"
    "\n"
    "Exit status: 0 done; 1 diff found differences, apply --dry-run --exit-code would\n"
    "change something (or the editor had no terminal); 2 a bad call or an error, reported\n"
    "in one line on standard error, nothing written; 3 apply wrote the file but could not\n"
    "write to standard output.";

// These names must match the add_subcommand calls in runCommandLine. A command declared there but
// absent here would be refused as mistyped before the parser saw it, unless a file of that name
// exists.
constexpr std::array<std::string_view, 5> kCommands = {"export", "apply", "diff", "import",
                                                       "report"};

// A first word that is no command, no option and no file, and does not look like a path
// either: a command mistyped ("exprot"), not a file the editor should look for.
bool looksLikeMistypedCommand(const std::string& word) {
  if (word.empty() || word[0] == '-') return false;
  if (std::find(kCommands.begin(), kCommands.end(), word) != kCommands.end()) return false;
  // A dot or slash marks a path, so "GAME.OVL" goes on to the editor even when no such file
  // exists, while "exprot" goes on to the last test.
  if (word.find_first_of("./") != std::string::npos) return false;
  // A file without an extension can still be opened by its bare name, as long as it exists.
  return !platform::fileExists(word);
}

// What each option's value is, in the words of a message.
constexpr std::array<std::pair<std::string_view, std::string_view>, 4> kValueWords = {
    {{"--output", "a file name"},
     {"-o", "a file name"},
     {"--ship", "a ship number"},
     {"--to", "a slot number"}}};

std::string_view valueWord(std::string_view option) {
  for (const auto& [name, word] : kValueWords)
    if (name == option) return word;
  return "a value";
}

// The library's reasons in the program's own words, one short line; the library's text where
// none fits.
std::string inOwnWords(const CLI::ParseError& e, int argc, const char* const* argv) {
  // The cases below recognise the library's messages by their wording, so a changed wording falls
  // through to the plain text at the end.
  const std::string what = e.what();
  // The program name is left out; std::min keeps the range valid and empty when argc is 0.
  const std::vector<std::string> args(argv + std::min(argc, 1), argv + argc);
  // A file whose name starts with '-' is taken for an option.
  const auto dashed = [&]() -> std::string {
    // Matches "-mod.OVL" but not "-", "-o" or "--ship": one dash, something after it, and a dot
    // somewhere.
    for (const std::string& a : args)
      if (a.size() > 1 && a[0] == '-' && a[1] != '-' && a.find('.') != std::string::npos) return a;
    return {};
  };
  const std::string dash = dashed();
  // Tested before the message is looked at, because a dashed file name can surface as several
  // different parse errors, none of which would point to the name.
  if (!dash.empty())
    return dash + " is taken for an option; to name a file that starts with '-', write ./" + dash +
           " or put -- before it";
  // "--ship: 1 required INT missing"
  if (const size_t at = what.find(": "); at != std::string::npos &&
                                         what.find("required", at) != std::string::npos &&
                                         what.ends_with("missing")) {
    const std::string option = what.substr(0, at);
    // The library names the option by its long form; a user who typed -o as a word of its own gets
    // -o back. The value's wording is still looked up by the long name.
    const bool shortOutput =
        option == "--output" && std::find(args.begin(), args.end(), "-o") != args.end();
    return (shortOutput ? std::string("-o") : option) + " needs " + std::string(valueWord(option));
  }
  // "Could not convert: --ship = x"
  if (what.starts_with("Could not convert: ")) {
    // 19 is the length of "Could not convert: ", so rest is "--ship = x" and the result reads
    // "--ship: x is not a ship number".
    const std::string rest = what.substr(19);
    const size_t eq = rest.find(" = ");
    if (eq != std::string::npos)
      return rest.substr(0, eq) + ": " + cutText(rest.substr(eq + 3)) + " is not " +
             std::string(valueWord(rest.substr(0, eq)));
  }
  // "The following arguments were not expected: x -o": the first of them as it was given.
  if (const size_t at = what.find("were not expected: "); at != std::string::npos) {
    // The added spaces make the search match whole words at both ends of the list too: "x" is
    // found in " x -o " but not in " xy ".
    const std::string list = " " + what.substr(at + 19) + " ";
    // Walks the arguments rather than the library's list, so the one named is the earliest on the
    // command line. The first word is skipped, as it is used as the command's name below.
    for (size_t i = 1; i < args.size(); ++i)
      if (list.find(" " + args[i] + " ") != std::string::npos) {
        const std::string command =
            std::find(kCommands.begin(), kCommands.end(), args[0]) != kCommands.end()
                ? args[0] + ": "
                : std::string();
        return command + "unexpected argument '" + cutText(args[i]) + "'";
      }
  }
  return what;
}

int usageError(std::ostream& err, std::string reason) {
  // Keeps the report to one line; line breaks at the end become spaces, which the loop then trims.
  std::replace(reason.begin(), reason.end(), '\n', ' ');
  while (!reason.empty() && reason.back() == ' ') reason.pop_back();
  err << "varkel-editor: " << escapedControls(reason) << " (see varkel-editor --help)\n";
  return kStatusError;
}

}  // namespace

// Declares, parses, then dispatches. The variables bound to options hold their final values only
// after cli.parse returns, so nothing may read them earlier. The try block covers the parse alone:
// an exception from a command is not caught here.
CommandLineOutcome runCommandLine(int argc, const char* const* argv, std::ostream& out,
                                  std::ostream& err, const CommandLineOptions& options) {
  CLI::App cli(kDescription, "varkel-editor");
  cli.footer(kFooter);
  cli.set_version_flag("--version", "varkel-editor " + options.version);

  std::optional<std::string> editorFile;
  cli.add_option("FILE", editorFile, "ship data file the editor opens at start");

  // Shared by the subcommands, which is sound because at most one can be parsed. Their roles
  // differ: apply changes file and reads other, while import reads file and changes other.
  std::string file, other, outPath;
  bool dryRun = false, detailed = false, raw = false, json = false;
  ApplyOptions apply;
  std::vector<int> ships;
  // -1 stands for "no --to given"; the check on that option keeps a user from entering a negative
  // number.
  int to = -1;

  CLI::App* exportCmd =
      cli.add_subcommand("export", "write the ship tables and the six settings as JSON");
  exportCmd->add_option("FILE", file, "ship data file")->required();
  exportCmd->add_option("-o,--output", outPath,
                        "write to this file (replaced whole) instead of standard output (-)");
  // Each --ship takes exactly one value and TakeAll gathers the repeats: "--ship 3 --ship 5" gives
  // 3 and 5.
  exportCmd->add_option("--ship", ships, "only this ship, by index, without the settings")
      ->expected(1)
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);

  CLI::App* applyCmd = cli.add_subcommand(
      "apply", "set what a JSON document names in the file, in place; print each change");
  applyCmd->add_option("FILE", file, "ship data file")->required();
  applyCmd->add_option("CHANGES", other, "JSON document of the export's shape")->required();
  applyCmd->add_flag("--dry-run", dryRun, "print the changes, write nothing");
  applyCmd->add_flag("--exit-code", apply.exitCode,
                     "exit with status 1 when the document changes (or would change) something");
  applyCmd->add_flag("--rename-ok", apply.renameOk,
                     "apply a ship whose name is not its slot's name in FILE");
  applyCmd->add_flag("--any-value", apply.anyValue,
                     "allow rack numbers and fire modes the weapons window does not offer");
  applyCmd->add_option("--to", to, "put the document's one ship into this slot")
      ->check(CLI::Validator(
          [](const std::string& value) {
            // An empty string means accepted. "-1" is refused here; "x" passes and fails
            // afterwards in the conversion to int, which inOwnWords rewords.
            return !value.empty() && value[0] != '-' ? std::string()
                                                     : cutText(value) + " is not a slot number";
          },
          "SLOT"));

  CLI::App* diffCmd = cli.add_subcommand(
      "diff", "print every field that differs between two files (status 1 when any does)");
  diffCmd->add_option("A", file, "first ship data file")->required();
  diffCmd->add_option("B", other, "second ship data file")->required();
  diffCmd->add_flag("--json", json, "print the change document that apply takes");

  CLI::App* importCmd = cli.add_subcommand(
      "import", "copy SOURCE's ship table into DEST in place, as File > Import Ship Data does");
  importCmd->add_option("SOURCE", file, "ship data file the ships come from")->required();
  importCmd->add_option("DEST", other, "ship data file they are written into")->required();

  CLI::App* reportCmd = cli.add_subcommand(
      "report", "write the ship report to standard output, as File > Print sends it");
  reportCmd->add_option("FILE", file, "ship data file")->required();
  reportCmd->add_flag("--detailed", detailed, "weapons, fire modes and racks as well");
  reportCmd->add_flag("--raw", raw, "the bytes as Print sends them, also to a terminal");

  // A command's help is its options, an example and its statuses; the editor's keys are in
  // the program's own help.
  exportCmd->footer(
      "Example: varkel-editor export GAME.OVL -o mod.json\n"
      "Exit status: 0 done; 2 an error, reported in one line on standard error.");
  applyCmd->footer(
      "Example: varkel-editor apply GAME.OVL mod.json --dry-run\n"
      "Exit status: 0 done; 1 with --dry-run --exit-code when the document would change\n"
      "something; 2 an error, nothing written; 3 the file written, but standard output could\n"
      "not be written.");
  diffCmd->footer(
      "Example: varkel-editor diff --json ORIGINAL.OVL MODDED.OVL > mod.json\n"
      "Exit status: 0 nothing differs; 1 something does; 2 an error.");
  importCmd->footer(
      "Example: varkel-editor import MOD.OVL GAME.OVL\n"
      "Exit status: 0 done; 2 an error, nothing written.");
  reportCmd->footer(
      "Example: varkel-editor report GAME.OVL --detailed > ships.txt\n"
      "Exit status: 0 done; 2 an error.");

  // Zero subcommands leads to the editor.
  cli.require_subcommand(0, 1);

  CommandLineOutcome outcome;
  // Has to come before the parse, which would take an unknown word as the editor's FILE.
  if (argc > 1 && looksLikeMistypedCommand(argv[1])) {
    outcome.exitStatus =
        usageError(err, "unknown command '" + std::string(argv[1]) +
                            "'; the commands are export, apply, diff, import and report");
    return outcome;
  }
  // Help and version requests are thrown as subclasses of ParseError, so their handlers must stand
  // before the general one, or asking for help would be reported as a bad call.
  try {
    cli.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    outcome.exitStatus = cli.exit(e, out, err);
    return outcome;
  } catch (const CLI::CallForVersion& e) {
    outcome.exitStatus = cli.exit(e, out, err);
    return outcome;
  } catch (const CLI::ParseError& e) {
    outcome.exitStatus = usageError(err, inOwnWords(e, argc, argv));
    return outcome;
  }
  // The parser is not told of this dependency, so it is tested here, before a command can touch a
  // file.
  if (applyCmd->parsed() && apply.exitCode && !dryRun) {
    outcome.exitStatus = usageError(err, "--exit-code goes with --dry-run");
    return outcome;
  }
  const CommandIo io{out, err, options.in, options.outIsTerminal};

  if (exportCmd->parsed()) {
    ExportOptions exporting;
    // Asks whether the option was given, since an empty outPath looks the same for -o "" and for
    // no -o. The count covers both spellings.
    if (exportCmd->count("--output") > 0) exporting.output = outPath;
    // std::unique drops only neighbouring repeats, hence the sort: 5, 2, 5 becomes 2, 5. Ships are
    // therefore passed on in index order, not in the order typed.
    std::sort(ships.begin(), ships.end());
    ships.erase(std::unique(ships.begin(), ships.end()), ships.end());
    exporting.ships = ships;
    outcome.exitStatus = exportCommand(file, exporting, io);
  } else if (applyCmd->parsed()) {
    apply.dryRun = dryRun;
    // Slot 0 is a real choice, so the test is against negative numbers and not against zero.
    if (to >= 0) apply.to = to;
    outcome.exitStatus = applyCommand(file, other, apply, io);
  } else if (importCmd->parsed()) {
    outcome.exitStatus = importCommand(file, other, io);
  } else if (diffCmd->parsed()) {
    outcome.exitStatus = diffCommand(file, other, json, io);
  } else if (reportCmd->parsed()) {
    outcome.exitStatus = reportCommand(file, ReportOptions{detailed, raw}, io, options.clock);
  } else {
    // No subcommand was parsed. The file stays unset when no FILE was given.
    outcome.startEditor = true;
    outcome.file = editorFile;
  }
  return outcome;
}

}  // namespace cli
