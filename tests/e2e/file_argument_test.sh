#!/usr/bin/env bash
# Starts the real editor with a ship data file named on the command line: it opens as with
# File > Open (its directory becomes the current one); a file that cannot be opened shows the
# open's message and the editor goes on with no file open.
source "$(dirname "$0")/lib.sh" "$@"

# start_editor ARGUMENT: the editor in $work, given the argument.
start_editor() { start "cd '$work' && exec env TERM=xterm-256color '$editor' '$1'"; }

# File > Exit, Yes; the window must end.
quit_editor() {
  keys M-f
  need "Exit" "the File menu"
  keys x
  need "Exit Varkel Editor" "the exit question"
  keys y
  wait_ended || { fail "the editor did not exit"; finish; }
}

mkdir -p "$work/mods" "$work/other"
"$fixture" 1.2 7 "$work/mods/game.ovl" --save-stable >/dev/null || exit 1
cp "$work/mods/game.ovl" "$work/before.ovl"
head -c 4000 /dev/urandom >"$work/other/junk.ovl"

# A good file, named in lower case with a relative path.
start_editor mods/game.ovl
need "Open File: GAME.OVL" "the status line names the file"
need "V1.2 (B-Wing)" "the release"
need "1200" "ship 0's engine power"
# The file's directory is the current one: File > Open lists its files.
keys M-f
need "Open..." "the File menu"
keys o
need "Open File..." "the file dialog"
need "GAME.OVL" "the file list"
screen_has "   mods " || fail "the file dialog is not in the file's directory"
keys Escape
expect_gone "Open File..." "Escape closes the file dialog" || finish
quit_editor
cmp -s "$work/mods/game.ovl" "$work/before.ovl" || fail "opening changed the file"

# A file that is no ship data file: the open's message, then the editor with no file.
start_editor other/junk.ovl
need "Invalid .OVL File" "the open's message"
keys Enter
expect_gone "Invalid .OVL File" "Enter closes the message" || finish
need "Varkel Ship Editor" "the main window"
screen_has "GAME.OVL" && fail "a file is shown as open"
screen_has "JUNK.OVL" && fail "the refused file is shown as open"
quit_editor

# A name that is not there.
start_editor mods/none.ovl
need "OVL File Not Found" "the open's message"
keys Enter
expect_gone "OVL File Not Found" "Enter closes the message" || finish
need "Varkel Ship Editor" "the main window"
quit_editor

finish
