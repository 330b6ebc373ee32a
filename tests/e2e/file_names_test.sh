#!/usr/bin/env bash
# File names as they are stored: a UTF-8 name shows as its characters in a UTF-8 terminal and
# as '?' marks in a plain ASCII one; chosen from the list it opens in both.
#   file_names_test.sh <varkel-editor> <tests build dir>
set -euo pipefail

editor=$(realpath "$1")
fixture=$(realpath "$2")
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

wait_for() {
  local text=$1
  for _ in $(seq 1 100); do
    if tm capture-pane -p -t main 2>/dev/null | grep -qF -- "$text"; then return 0; fi
    sleep 0.1
  done
  fail "timed out waiting for '$text'"
}

name=$'\xd1\x88\xd0\xb8\xd0\xbf.OVL'  # "ship" in Cyrillic
"$fixture" 1.2 7 "$work/$name" >/dev/null

# One run per locale: what the list and the open-file label show.
for run in "C.UTF-8:$name" "C:???.OVL"; do
  locale=${run%%:*}
  shown=${run#*:}
  tm -f /dev/null new-session -d -x 80 -y 25 -s main \
    "cd '$work' && exec env TERM=xterm-256color LANG=$locale LC_ALL=$locale '$editor'"
  tm set -sg escape-time 10
  wait_for "Varkel Ship Editor"
  tm send-keys -t main M-f
  wait_for "Open..."
  tm send-keys -t main o
  wait_for "Open File..."
  wait_for "$shown"
  # Name box, drive, file list: the first row is chosen and OK opens it.
  tm send-keys -t main Tab Tab Down
  tm send-keys -t main Enter
  wait_for "Open File: $shown"
  wait_for "V1.2 (B-Wing)"
  if tm capture-pane -p -t main | grep -q "File Not Found"; then fail "$locale: not found"; fi
  tm kill-server
  sleep 0.2
done
echo "PASS"
