#!/usr/bin/env bash
# Runs the forms demo in a detached 80 x 25 tmux window: opens the menu with Alt+F, types into
# the text box, quits through File > Exit and checks that the terminal was given back.
# Arguments: path of varkel-editor (unused here), the tests build directory.
set -u

build_dir=${2:?usage: forms_demo_test.sh <varkel-editor> <build-dir>}
demo=$(find "$build_dir" -maxdepth 3 -type f -name forms_demo -perm -u+x | head -n 1)
if [[ -z "$demo" ]]; then
  echo "FAIL: forms_demo not found under $build_dir (build it first)"
  exit 1
fi
if ! command -v tmux >/dev/null; then
  echo "FAIL: tmux is not installed"
  exit 1
fi

socket="varkel-demo-$$-$RANDOM"
tm() { tmux -L "$socket" -f /dev/null "$@"; }
cleanup() { tm kill-server >/dev/null 2>&1; }
trap cleanup EXIT

failures=0
fail() {
  echo "FAIL: $1"
  echo "--- screen ---"
  tm capture-pane -p -t demo
  echo "--------------"
  failures=$((failures + 1))
}

# Waits until the screen contains the text (up to 5 s).
wait_for() {
  for _ in $(seq 50); do
    tm capture-pane -p -t demo | grep -qF -- "$1" && return 0
    sleep 0.1
  done
  return 1
}

expect() {
  wait_for "$1" || fail "screen should show \"$1\" ($2)"
}

tm new-session -d -s demo -x 80 -y 25 -e TERM=tmux-256color "bash --norc --noprofile"
tm set -g status off
tm set -sg escape-time 10
tm send-keys -t demo "export TERM=tmux-256color LANG=C.UTF-8; clear; '$demo'; echo demo-exit=\$?" Enter

expect "Forms demo" "the window caption"
expect "Nothing typed" "the label"
[[ $(tm display -p -t demo '#{alternate_on}') == 1 ]] || fail "the demo should use the alternate screen"

# Type into the text box, which has the focus.
tm send-keys -t demo -l "Hello 42"
expect "Typed: Hello 42" "the label follows the text box"

# A mouse click (X10 report: press and release at column 2, row 1) on "File" opens the menu;
# Esc closes it.
tm send-keys -t demo -H 1b 5b 4d 20 23 22 1b 5b 4d 23 23 22
expect "Exit" "the File menu opened by the mouse"
tm send-keys -t demo Escape
sleep 0.3
tm capture-pane -p -t demo | grep -qF "Exit" && fail "Esc should close the menu"

# Alt+F opens the File menu, showing its item.
tm send-keys -t demo M-f
expect "Exit" "the open File menu"

# x chooses Exit: a Yes/No box; N keeps the demo running.
tm send-keys -t demo x
expect "Leave the demo?" "the exit confirmation"
tm send-keys -t demo n
sleep 0.3
tm capture-pane -p -t demo | grep -qF "Leave the demo?" && fail "N should close the box"
tm capture-pane -p -t demo | grep -qF "demo-exit=" && fail "N should keep the demo running"

# Again, and Y quits.
tm send-keys -t demo M-f
expect "Exit" "the File menu again"
tm send-keys -t demo x
expect "Leave the demo?" "the exit confirmation again"
tm send-keys -t demo y
expect "demo-exit=0" "the demo ends with status 0"

# The terminal is restored: normal screen, visible cursor, no mouse reports, cooked mode.
[[ $(tm display -p -t demo '#{alternate_on}') == 0 ]] || fail "alternate screen still on"
[[ $(tm display -p -t demo '#{cursor_flag}') == 1 ]] || fail "cursor still hidden"
[[ $(tm display -p -t demo '#{mouse_any_flag}') == 0 ]] || fail "mouse reporting still on"
tm send-keys -t demo "stty -a | tr ' ' '\n' | grep -x -e icanon -e echo | tr '\n' ' '; echo ':tty'" Enter
expect ":tty" "the stty report"
tm capture-pane -p -t demo | grep -qF "icanon echo :tty" || fail "terminal not back in cooked mode with echo"

if ((failures > 0)); then
  echo "forms_demo_test: $failures failure(s)"
  exit 1
fi
echo "forms_demo_test: passed"
