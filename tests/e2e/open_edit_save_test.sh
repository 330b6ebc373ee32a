#!/usr/bin/env bash
# Opens a generated ship data file in the real editor, changes ship 0's engine power, saves,
# quits, and checks that exactly that field changed on disk.
source "$(dirname "$0")/lib.sh" "$@"

# A click with the left button at a 0-based screen cell (SGR mouse report).
click() {
  local row=$1 col=$2
  keys -l $'\e[<0;'"$((col + 1));$((row + 1))M"$'\e[<0;'"$((col + 1));$((row + 1))m"
}

table=$("$fixture" 1.0 7 "$work/ship.ovl" --save-stable) || exit 1
"$fixture" 1.0 7 "$work/expected.ovl" --save-stable >/dev/null || exit 1

start "cd '$work' && exec env TERM=xterm-256color '$editor'"
need "Varkel Ship Editor" "the main window"

# File > Open, type the name in lower case, Enter.
keys M-f
need "Open..." "the File menu"
keys o
need "Open File..." "the file dialog"
need "ship.ovl" "the file list"
keys -l ship.ovl
keys Enter
need "Open File: SHIP.OVL" "the status line names the file"
need "V1.0 (Original)" "the release"
need "1200" "ship 0's engine power"

# Click at the right end of the engine power box (row 15, text from column 36), then replace
# its text.
click 15 42
for _ in 1 2 3 4 5 6; do keys BSpace; done
keys -l 4321
need "│4321   │" "the new engine power"

# File > Save (S is shared with Print Setup: the letter highlights, Enter chooses), then Yes.
keys M-f
need "Save As..." "the File menu"
keys s
keys Enter
need "Are you sure?" "the save question"
keys y
expect_gone "Are you sure?" "Yes closes the save question" || finish

# File > Exit, Yes.
keys M-f
need "Exit" "the File menu"
keys x
need "Exit Varkel Editor" "the exit question"
keys y
for _ in $(seq 1 100); do
  tm has-session -t e2e 2>/dev/null || break
  sleep 0.1
done
tm has-session -t e2e 2>/dev/null && fail "the editor did not exit"

# Engine power of ship 0 (entry offset 38) is now 4321 = 0x10E1; nothing else differs.
printf '\xe1\x10' | dd of="$work/expected.ovl" bs=1 seek=$((table + 38)) conv=notrunc status=none
if ! cmp "$work/expected.ovl" "$work/ship.ovl"; then
  cmp -l "$work/expected.ovl" "$work/ship.ovl" | head -20
  fail "the saved file differs from the expected bytes"
fi
[[ ! -e "$work/SHIP.OVL" ]] || fail "a second, upper-case file was created"

finish
