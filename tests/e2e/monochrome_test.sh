#!/usr/bin/env bash
# The editor on a terminal without colours (TERM=vt100) in a detached tmux window: window text
# is plain, the highlights (title bar, menu, focused list row) are in reverse video.
#   monochrome_test.sh <varkel-editor> <tests build dir>
set -u

editor=$(realpath "${1:?usage: monochrome_test.sh <varkel-editor> <build-dir>}")
command -v tmux >/dev/null || { echo "FAIL: tmux is not installed"; exit 1; }

socket="varkel-mono-$$-$RANDOM"
work=$(mktemp -d)
tm() { tmux -L "$socket" -f /dev/null "$@"; }
cleanup() {
  tm kill-server >/dev/null 2>&1
  rm -rf "$work"
}
trap cleanup EXIT

failures=0
fail() {
  echo "FAIL: $1"
  tm capture-pane -p -e -t main | cat -v
  failures=$((failures + 1))
}
# tmux writes reverse video as SGR 7.
wait_for() {
  for _ in $(seq 100); do
    tm capture-pane -p -t main | grep -qF -- "$1" && return 0
    sleep 0.05
  done
  return 1
}
# The first row showing the text, with its attributes (a one-row capture states those in
# force at its start).
line_with() {
  local n
  n=$(tm capture-pane -p -t main | grep -nF -- "$1" | head -n 1 | cut -d: -f1)
  [[ -n $n ]] && tm capture-pane -p -e -t main -S $((n - 1)) -E $((n - 1))
}
reverse='\[([0-9;]*;)?7(;[0-9;]*)?m'

tm new-session -d -s main -x 80 -y 25 -c "$work" \
  "env TERM=vt100 LANG=C.UTF-8 '$editor'; sleep 5"
tm set -g status off
wait_for "Varkel Ship Editor 4.0a" || fail "the editor started"

# The labels of the window: plain text from the border to past "Open File:".
row=$(line_with "Open File:")
before=${row%%Open File:*}
[[ $before =~ $reverse ]] && fail "window text should be plain: $(printf '%s' "$row" | cat -v)"
# The title bar of the active window is a highlight.
row=$(line_with "Varkel Ship Editor 4.0a")
[[ $row =~ $reverse ]] || fail "the title bar should be reverse: $(printf '%s' "$row" | cat -v)"
# The key-help line, on the desktop, is plain.
row=$(line_with "Alt+F File")
[[ $row =~ $reverse ]] && fail "the help line should be plain: $(printf '%s' "$row" | cat -v)"

# An open menu shows its bar and items in reverse, the highlighted item plain.
tm send-keys -t main M-f
wait_for "Open..." || fail "the File menu opened"
row=$(line_with "Save As")
[[ $row =~ $reverse ]] || fail "menu items should be reverse: $(printf '%s' "$row" | cat -v)"

[[ $failures == 0 ]] && echo "PASS: monochrome" || exit 1
