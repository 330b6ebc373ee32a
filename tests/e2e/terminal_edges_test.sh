#!/usr/bin/env bash
# The editor at the terminal's edges, in a detached tmux window running bash: a terminal it
# cannot drive, a window too small, Ctrl+Z and fg, a stop and a quit signal from outside, and
# a bracketed paste into the long-name box.
#   terminal_edges_test.sh <varkel-editor> <tests build dir>
set -u

editor=$(realpath "${1:?usage: terminal_edges_test.sh <varkel-editor> <build-dir>}")
fixture=$(realpath "${2:?usage: <varkel-editor> <make_ship_fixture> <forms_demo>}")
command -v tmux >/dev/null || { echo "FAIL: tmux is not installed"; exit 1; }

socket="varkel-edges-$$-$RANDOM"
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
  echo "--- screen ---"
  tm capture-pane -p -t main
  echo "--------------"
  failures=$((failures + 1))
}
screen() { tm capture-pane -p -t main; }
shows() { screen | grep -qF -- "$1"; }
wait_for() {
  for _ in $(seq 100); do
    shows "$1" && return 0
    sleep 0.05
  done
  return 1
}
expect() { wait_for "$1" || fail "screen should show \"$1\" ($2)"; }
expect_not() {
  sleep 0.4
  shows "$1" && fail "screen should not show \"$1\" ($2)"
}
flag() { tm display -p -t main "#{$1}"; }
editor_pid() { ps -o pid= --ppid "$(flag pane_pid)" | tr -d ' ' | head -n 1; }
# Starts the editor from the shell of the window; its exit status is printed afterwards.
start_editor() {
  tm send-keys -t main "clear; '$editor'; echo editor-exit=\$?" Enter
  expect "Varkel Ship Editor 4.0a" "the editor started"
}
expect_terminal_restored() {
  [[ $(flag alternate_on) == 0 ]] || fail "the alternate screen is left ($1)"
  [[ $(flag mouse_any_flag) == 0 ]] || fail "mouse reports are off ($1)"
}

# A terminal that cannot place the cursor, or one nobody knows: refused before drawing.
for term in dumb no-such-terminal-type; do
  out=$(TERM=$term script -qec "'$editor'" /dev/null 2>&1)
  status=$(TERM=$term script -qec "'$editor' 2>/dev/null; echo status=\$?" /dev/null | tr -d '\r')
  [[ $status == *"status=2"* ]] || fail "TERM=$term should exit with status 2, got '$status'"
  [[ $(printf '%s' "$out" | tr -d '\r' | grep -c .) == 1 ]] ||
    fail "TERM=$term should print one line, got '$out'"
  [[ $out == *"varkel-editor: "* ]] || fail "TERM=$term message names the program: '$out'"
  [[ $out != *$'\e'* ]] || fail "TERM=$term should draw nothing"
done

"$fixture" 1.0 7 "$work/ship.ovl" --save-stable >/dev/null
tm new-session -d -s main -x 80 -y 24 -e TERM=tmux-256color "bash --norc --noprofile"
tm set -g status off
tm set -sg escape-time 10
tm send-keys -t main "export TERM=tmux-256color LANG=C.UTF-8 PS1='$ '; cd '$work'" Enter

# Too small: the message, and keys do nothing (Alt+F, O would open the Open dialog).
tm send-keys -t main "clear; '$editor'; echo editor-exit=\$?" Enter
expect "Terminal too small" "the too-small message at 80 x 24"
tm send-keys -t main M-f
sleep 0.2
tm send-keys -t main o
sleep 0.3
tm resize-window -t main -x 80 -y 25
expect "Varkel Ship Editor 4.0a" "the window after growing to 80 x 25"
expect_not "Open File..." "keys typed while too small are ignored"
expect_not "Save As..." "no menu opened while too small"

# Ctrl+Z gives the shell back with the terminal restored; fg redraws the editor fully.
tm send-keys -t main C-z
expect "Stopped" "Ctrl+Z suspends"
expect_terminal_restored "after Ctrl+Z"
tm send-keys -t main "fg" Enter
expect "Global Settings" "fg redraws the window"
expect "Lasers: OFF" "fg redraws the window contents"
[[ $(flag mouse_any_flag) == 1 ]] || fail "mouse reports are on again after fg"
tm send-keys -t main Escape a
expect "Free Memory" "keys work after fg"
tm send-keys -t main Enter
expect_not "Free Memory" "the About box closed"

# A stop from outside, then continue in the foreground.
pid=$(editor_pid)
kill -TSTP "$pid"
expect "Stopped" "SIGTSTP stops the editor"
expect_terminal_restored "after SIGTSTP"
tm send-keys -t main "fg" Enter
expect "Global Settings" "fg after SIGTSTP redraws"

# Paste into the long-name box of an opened file: one text, newline and tab as blanks, the
# next box untouched, no button pressed and no dialog opened.
tm send-keys -t main M-f
expect "Open..." "the File menu"
tm send-keys -t main o
expect "ship.ovl" "the Open dialog lists the file as stored"
tm send-keys -t main -l ship.ovl
tm send-keys -t main Enter
expect "Open File: SHIP.OVL" "the file opened"
# The long name's text is on screen row 6 (line 7 of a capture) from column 44: click it and empty it.
tm send-keys -t main -l $'\e[<0;50;7M\e[<0;50;7m'
tm send-keys -t main End
for _ in $(seq 26); do tm send-keys -t main BSpace; done
sleep 0.3
before=$(screen | sed 7d)
tm set-buffer -b varkel $'Paste One\nPaste\tTwo'
tm paste-buffer -p -b varkel -t main
expect "│Paste One Paste Two" "the long-name box holds the pasted text"
[[ $(screen | sed 7d) == "$before" ]] || fail "the paste changed more than the long-name box"

# SIGQUIT ends the editor with the terminal restored.
pid=$(editor_pid)
kill -QUIT "$pid"
expect "Quit" "SIGQUIT ends the editor (the shell reports it)"
expect_terminal_restored "after SIGQUIT"

if ((failures > 0)); then
  echo "$failures check(s) failed"
  exit 1
fi
echo "PASS"
