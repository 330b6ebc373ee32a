#!/usr/bin/env bash
# Imports one generated ship data file into another through File > Import Ship Data in the real
# editor and compares the destination's bytes with the expected file; then declines a second
# import and checks that nothing was written.
source "$(dirname "$0")/lib.sh" "$@"

# Source: ship 3 has no engine, so the destination keeps its own ship 3.
"$fixture" 1.1 1 "$work/src.ovl" --zero-engine 3 >/dev/null || exit 1
"$fixture" 1.1 2 "$work/DEST.OVL" >/dev/null || exit 1
"$fixture" 1.1 2 "$work/expected" --ships 1 --ship 3 2 >/dev/null || exit 1
cp "$work/src.ovl" "$work/src.before"
cmp -s "$work/DEST.OVL" "$work/expected" && { echo "FAIL: the fixture files do not differ"; exit 1; }

start_shell xterm-256color
run_in_shell "'$editor'"
need "File" "the editor should start with its menu bar"

open_import() {
  keys M-f
  expect "Import Ship Data..." "the File menu"
  keys i
  expect "Source File:" "the import dialog"
  # The source name box has the focus; four Tabs reach the destination name box.
  keys -l "$1"
  keys Tab Tab Tab Tab
  keys -l "$2"
  keys Enter
  expect "Are you sure you want to proceed?" "the import confirmation"
}

open_import "src.ovl" "dest.ovl"
keys y
expect "Import of SRC.OVL" "the closing message"
expect "to DEST.OVL complete" "the closing message's second line"
keys Enter
expect_gone "complete" "Enter should close the closing message"

cmp "$work/DEST.OVL" "$work/expected" || fail "the destination's bytes differ from the expected import"
cmp -s "$work/src.ovl" "$work/src.before" || fail "the source file was changed"

# A declined confirmation writes nothing and closes the dialog.
"$fixture" 1.1 2 "$work/DEST.OVL" >/dev/null || exit 1
cp "$work/DEST.OVL" "$work/dest.before"
open_import "SRC.OVL" "DEST.OVL"
keys n
expect_gone "Source File:" "No should close the import dialog"
cmp -s "$work/DEST.OVL" "$work/dest.before" || fail "a declined import wrote the destination"

# File > Exit, Yes.
keys M-f
expect "Exit" "the File menu"
keys x
keys y
expect "exit-status=0" "the editor ends"

finish
