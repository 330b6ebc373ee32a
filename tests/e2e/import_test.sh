#!/usr/bin/env bash
# Imports one generated ship data file into another through File > Import Ship Data in the real
# editor (detached 80 x 25 tmux window) and compares the destination's bytes with the expected
# file; then declines a second import and checks that nothing was written.
# Arguments: path of varkel-editor, the tests build directory.
set -u

editor=${1:?usage: import_test.sh <varkel-editor> <build-dir>}
build_dir=${2:?usage: import_test.sh <varkel-editor> <build-dir>}
fixture=$(find "$build_dir" -maxdepth 3 -type f -name import_fixture -perm -u+x | head -n 1)
if [[ -z "$fixture" ]]; then
  echo "FAIL: import_fixture not found under $build_dir (build it first)"
  exit 1
fi
editor=$(realpath "$editor")
if [[ ! -x "$editor" ]]; then
  echo "FAIL: $editor is not an executable"
  exit 1
fi
if ! command -v tmux >/dev/null; then
  echo "FAIL: tmux is not installed"
  exit 1
fi

work=$(mktemp -d)
socket="varkel-import-$$-$RANDOM"
tm() { tmux -L "$socket" -f /dev/null "$@"; }
cleanup() {
  tm kill-server >/dev/null 2>&1
  rm -rf "$work"
}
trap cleanup EXIT

failures=0
fail() {
  echo "FAIL: $1"
  echo "--- screen ---"
  tm capture-pane -p -t ed
  echo "--------------"
  failures=$((failures + 1))
}

# Waits until the screen contains the text (up to 10 s).
wait_for() {
  for _ in $(seq 100); do
    tm capture-pane -p -t ed | grep -qF -- "$1" && return 0
    sleep 0.1
  done
  return 1
}
# Waits until the screen no longer contains the text (up to 10 s).
wait_gone() {
  for _ in $(seq 100); do
    tm capture-pane -p -t ed | grep -qF -- "$1" || return 0
    sleep 0.1
  done
  return 1
}
expect() { wait_for "$1" || fail "screen should show \"$1\" ($2)"; }

# Source: ship 3 has no engine, so the destination keeps its own ship 3.
"$fixture" 1.1 1 1 "$work/src.ovl" --zero-engine 3 || exit 1
"$fixture" 1.1 2 2 "$work/DEST.OVL" || exit 1
"$fixture" 1.1 2 1 "$work/expected" --ship 3 2 || exit 1
cp "$work/src.ovl" "$work/src.before"
cmp -s "$work/DEST.OVL" "$work/expected" && { echo "FAIL: the fixture files do not differ"; exit 1; }

tm new-session -d -s ed -x 80 -y 25 -c "$work" -e TERM=xterm-256color "bash --norc --noprofile"
tm set -g status off
tm set -sg escape-time 10
tm send-keys -t ed "export TERM=xterm-256color LANG=C.UTF-8; clear; '$editor'; echo editor-exit=\$?" Enter
wait_for "File" || { fail "the editor should start with its menu bar"; exit 1; }

open_import() {
  tm send-keys -t ed M-f
  expect "Import Ship Data..." "the File menu"
  tm send-keys -t ed i
  expect "Source File:" "the import dialog"
  # The source name box has the focus; four Tabs reach the destination name box.
  tm send-keys -t ed -l "$1"
  tm send-keys -t ed Tab Tab Tab Tab
  tm send-keys -t ed -l "$2"
  tm send-keys -t ed Enter
  expect "Are you sure you want to proceed?" "the import confirmation"
}

open_import "src.ovl" "dest.ovl"
tm send-keys -t ed y
expect "Import of SRC.OVL" "the closing message"
expect "to DEST.OVL complete" "the closing message's second line"
tm send-keys -t ed Enter
wait_gone "complete" || fail "Enter should close the closing message"

cmp "$work/DEST.OVL" "$work/expected" || fail "the destination's bytes differ from the expected import"
cmp -s "$work/src.ovl" "$work/src.before" || fail "the source file was changed"

# A declined confirmation writes nothing and closes the dialog.
"$fixture" 1.1 2 2 "$work/DEST.OVL" || exit 1
cp "$work/DEST.OVL" "$work/dest.before"
open_import "SRC.OVL" "DEST.OVL"
tm send-keys -t ed n
wait_gone "Source File:" || fail "No should close the import dialog"
cmp -s "$work/DEST.OVL" "$work/dest.before" || fail "a declined import wrote the destination"

# File > Exit, Yes.
tm send-keys -t ed M-f
expect "Exit" "the File menu"
tm send-keys -t ed x
tm send-keys -t ed y
expect "editor-exit=0" "the editor ends"

if ((failures > 0)); then
  echo "$failures check(s) failed"
  exit 1
fi
echo "PASS"
