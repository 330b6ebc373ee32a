#!/usr/bin/env bash
# File names as they are stored: a UTF-8 name shows as its characters in a UTF-8 terminal and
# as '?' marks in a plain ASCII one; chosen from the list it opens in both.
source "$(dirname "$0")/lib.sh" "$@"

name=$'\xd1\x88\xd0\xb8\xd0\xbf.OVL'  # "ship" in Cyrillic
"$fixture" 1.2 7 "$work/$name" >/dev/null || exit 1

# One run per locale: what the list and the open-file label show.
for run in "C.UTF-8:$name" "C:???.OVL"; do
  locale=${run%%:*}
  shown=${run#*:}
  fail_note="LANG=$locale"
  start "cd '$work' && exec env TERM=xterm-256color LANG=$locale LC_ALL=$locale '$editor'"
  need "Varkel Ship Editor" "the main window"
  keys M-f
  need "Open..." "the File menu"
  keys o
  need "Open File..." "the file dialog"
  need "$shown" "the file list shows the name"
  # Name box, drive, file list: the first row is chosen and OK opens it.
  keys Tab Tab Down
  keys Enter
  need "Open File: $shown" "the status line names the file"
  need "V1.2 (B-Wing)" "the release"
  screen_has "File Not Found" && { fail "$locale: not found"; finish; }
  tm kill-server
  sleep 0.2
done
fail_note=""

finish
