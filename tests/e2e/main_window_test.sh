#!/usr/bin/env bash
# Starts varkel-editor: the start screen, the disabled Weapons menu, the About box, Exit
# answered No and then Yes; and the command-line answers.
source "$(dirname "$0")/lib.sh" "$@"

# Command line: --version and --help exit 0, anything else exits 2 with the usage on stderr,
# and without a terminal the editor refuses to start.
[[ $("$editor" --version) == "varkel-editor "* ]] || fail "--version text"
"$editor" --help | grep -q "F10" || fail "--help names the keys"
"$editor" --bogus >/dev/null 2>&1
[[ $? == 2 ]] || fail "an unknown argument exits 2"
[[ -z $("$editor" --bogus 2>/dev/null) ]] || fail "the usage of a bad call goes to stderr"
"$editor" </dev/null >/dev/null 2>&1
[[ $? == 1 ]] || fail "without a terminal the editor exits 1"

mkdir "$work/run"
start_shell tmux-256color "$work/run"
run_in_shell "'$editor'"

expect "Varkel Ship Editor 4.0a" "the caption"
expect "Global Settings" "the settings frame"
expect "Lasers: OFF" "the status labels"
expect "Open File:" "the status line"

# Weapons is disabled before a file is open: Alt+W opens nothing.
keys Escape w
expect_not "Choose Weapons" "the Weapons menu is disabled"

# About, closed with Enter.
keys Escape a
expect "Free Memory :  " "the About box"
keys Enter
expect_gone "Free Memory" "the About box closed"

# Exit, answered No (Enter takes the default No): still running.
keys Escape f
sleep 0.3
keys x
expect "Are you sure?" "the exit question"
keys Enter
expect_gone "Are you sure?" "No closes the box"
expect "Varkel Ship Editor 4.0a" "still running after No"

# Exit, answered Yes: the program ends with 0 and nothing is left in the directory.
keys Escape f
sleep 0.3
keys x
expect "Are you sure?" "the exit question again"
keys y
expect "exit-status=0" "Yes ends the program"
[[ -z $(ls -A "$work/run") ]] || fail "the editor created files: $(ls -A "$work/run")"

finish
