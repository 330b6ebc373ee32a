#!/usr/bin/env bash
# Starts the real editor with a ship data file named on the command line: it opens as with
# File > Open (its directory becomes the current one); a file that cannot be opened shows the
# open's message and the editor goes on with no file open.
#   file_argument_test.sh <varkel-editor> <tests build dir>
set -euo pipefail

editor=$(realpath "$1")
fixture=$(realpath "${2:?usage: <varkel-editor> <make_ship_fixture> <forms_demo>}")
socket="varkel-e2e-arg-$$"
work=$(mktemp -d)

tm() { tmux -L "$socket" "$@"; }
cleanup() {
  tm kill-server 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  echo "--- screen ---" >&2
  tm capture-pane -p -t main 2>/dev/null >&2 || true
  exit 1
}

# Waits until the screen shows the text (fixed string), at most about 10 seconds.
wait_for() {
  local text=$1
  for _ in $(seq 1 100); do
    if tm capture-pane -p -t main 2>/dev/null | grep -qF -- "$text"; then return 0; fi
    sleep 0.1
  done
  fail "timed out waiting for '$text'"
}

wait_gone() {
  local text=$1
  for _ in $(seq 1 100); do
    if ! tm capture-pane -p -t main 2>/dev/null | grep -qF -- "$text"; then return 0; fi
    sleep 0.1
  done
  fail "timed out waiting for '$text' to go"
}

# File > Exit, Yes; the session must end.
quit_editor() {
  tm send-keys -t main M-f
  wait_for "Exit"
  tm send-keys -t main x
  wait_for "Exit Varkel Editor"
  tm send-keys -t main y
  for _ in $(seq 1 100); do
    tm has-session -t main 2>/dev/null || return 0
    sleep 0.1
  done
  fail "the editor did not exit"
}

start_editor() { # start_editor <argument>
  tm -f /dev/null new-session -d -x 80 -y 25 -s main \
    "cd '$work' && exec env TERM=xterm-256color '$editor' '$1'"
  tm set -sg escape-time 10
}

mkdir -p "$work/mods" "$work/other"
"$fixture" 1.2 7 "$work/mods/game.ovl" --save-stable >/dev/null
cp "$work/mods/game.ovl" "$work/before.ovl"
head -c 4000 /dev/urandom >"$work/other/junk.ovl"

# A good file, named in lower case with a relative path.
start_editor mods/game.ovl
wait_for "Open File: GAME.OVL"
wait_for "V1.2 (B-Wing)"
wait_for "1200"
# The file's directory is the current one: File > Open lists its files.
tm send-keys -t main M-f
wait_for "Open..."
tm send-keys -t main o
wait_for "Open File..."
wait_for "GAME.OVL"
tm capture-pane -p -t main | grep -qF "   mods " || fail "the file dialog is not in the file's directory"
tm send-keys -t main Escape
wait_gone "Open File..."
quit_editor
cmp -s "$work/mods/game.ovl" "$work/before.ovl" || fail "opening changed the file"

# A file that is no ship data file: the open's message, then the editor with no file.
start_editor other/junk.ovl
wait_for "Invalid .OVL File"
tm send-keys -t main Enter
wait_gone "Invalid .OVL File"
wait_for "Varkel Ship Editor"
tm capture-pane -p -t main | grep -qF "GAME.OVL" && fail "a file is shown as open"
tm capture-pane -p -t main | grep -qF "JUNK.OVL" && fail "the refused file is shown as open"
quit_editor

# A name that is not there.
start_editor mods/none.ovl
wait_for "OVL File Not Found"
tm send-keys -t main Enter
wait_gone "OVL File Not Found"
wait_for "Varkel Ship Editor"
quit_editor
echo "PASS"
