#!/usr/bin/env bash
# Opens a generated ship data file in the real editor, changes ship 0's engine power, saves,
# quits, and checks that exactly that field changed on disk.
#   open_edit_save_test.sh <varkel-editor> <tests build dir>
set -euo pipefail

editor=$(realpath "$1")
fixture=$(realpath "$2")/make_ship_fixture
socket="varkel-e2e-$$"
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

# A click with the left button at a 0-based screen cell (SGR mouse report).
click() {
  local row=$1 col=$2
  tm send-keys -t main -l $'\e[<0;'"$((col + 1));$((row + 1))M"$'\e[<0;'"$((col + 1));$((row + 1))m"
}

table=$("$fixture" 1.0 7 "$work/ship.ovl")
"$fixture" 1.0 7 "$work/expected.ovl" >/dev/null

tm -f /dev/null new-session -d -x 80 -y 25 -s main \
  "cd '$work' && exec env TERM=xterm-256color '$editor'"
tm set -sg escape-time 10
wait_for "Varkel Ship Editor"

# File > Open, type the name in lower case, Enter.
tm send-keys -t main M-f
wait_for "Open..."
tm send-keys -t main o
wait_for "Open File..."
wait_for "ship.ovl"
tm send-keys -t main -l ship.ovl
tm send-keys -t main Enter
wait_for "Open File: SHIP.OVL"
wait_for "V1.0 (Original)"
wait_for "1200"

# Click at the right end of the engine power box (row 15, text from column 36), then replace
# its text.
click 15 42
for _ in 1 2 3 4 5 6; do tm send-keys -t main BSpace; done
tm send-keys -t main -l 4321
wait_for "│4321   │"

# File > Save (S is shared with Print Setup: the letter highlights, Enter chooses), then Yes.
tm send-keys -t main M-f
wait_for "Save As..."
tm send-keys -t main s
tm send-keys -t main Enter
wait_for "Are you sure?"
tm send-keys -t main y
wait_gone "Are you sure?"

# File > Exit, Yes.
tm send-keys -t main M-f
wait_for "Exit"
tm send-keys -t main x
wait_for "Exit Varkel Editor"
tm send-keys -t main y
for _ in $(seq 1 100); do
  tm has-session -t main 2>/dev/null || break
  sleep 0.1
done
tm has-session -t main 2>/dev/null && fail "the editor did not exit"

# Engine power of ship 0 (entry offset 38) is now 4321 = 0x10E1; nothing else differs.
printf '\xe1\x10' | dd of="$work/expected.ovl" bs=1 seek=$((table + 38)) conv=notrunc status=none
if ! cmp "$work/expected.ovl" "$work/ship.ovl"; then
  cmp -l "$work/expected.ovl" "$work/ship.ovl" | head -20 >&2
  fail "the saved file differs from the expected bytes"
fi
[ ! -e "$work/SHIP.OVL" ] || fail "a second, upper-case file was created"
echo "PASS"
