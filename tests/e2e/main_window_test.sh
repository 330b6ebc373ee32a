#!/usr/bin/env bash
# Starts varkel-editor in a detached 80 x 25 tmux window: the start screen, the disabled
# Weapons menu, the About box, Exit answered No and then Yes; and the command-line answers.
# Arguments: path of varkel-editor, the tests build directory (unused here).
set -u

editor=$(realpath "${1:?usage: main_window_test.sh <varkel-editor> <build-dir>}")
if ! command -v tmux >/dev/null; then
  echo "FAIL: tmux is not installed"
  exit 1
fi

failures=0
fail_plain() {
  echo "FAIL: $1"
  failures=$((failures + 1))
}

# Command line: --version and --help exit 0, anything else exits 2 with the usage on stderr,
# and without a terminal the editor refuses to start.
[[ $("$editor" --version) == "varkel-editor "* ]] || fail_plain "--version text"
"$editor" --help | grep -q "F10" || fail_plain "--help names the keys"
"$editor" --bogus >/dev/null 2>&1
[[ $? == 2 ]] || fail_plain "an unknown argument exits 2"
[[ -z $("$editor" --bogus 2>/dev/null) ]] || fail_plain "the usage of a bad call goes to stderr"
"$editor" </dev/null >/dev/null 2>&1
[[ $? == 1 ]] || fail_plain "without a terminal the editor exits 1"

socket="varkel-main-$$-$RANDOM"
tm() { tmux -L "$socket" -f /dev/null "$@"; }
cleanup() { tm kill-server >/dev/null 2>&1; }
trap cleanup EXIT

fail() {
  echo "FAIL: $1"
  echo "--- screen ---"
  tm capture-pane -p -t main
  echo "--------------"
  failures=$((failures + 1))
}
wait_for() {
  for _ in $(seq 50); do
    tm capture-pane -p -t main | grep -qF -- "$1" && return 0
    sleep 0.1
  done
  return 1
}
expect() { wait_for "$1" || fail "screen should show \"$1\" ($2)"; }
expect_not() {
  sleep 0.5
  tm capture-pane -p -t main | grep -qF -- "$1" && fail "screen should not show \"$1\" ($2)"
}

workdir=$(mktemp -d)
trap 'cleanup; rm -rf "$workdir"' EXIT

tm new-session -d -s main -x 80 -y 25 -e TERM=tmux-256color "bash --norc --noprofile"
tm set -g status off
tm set -sg escape-time 10
tm send-keys -t main "export TERM=tmux-256color LANG=C.UTF-8; cd '$workdir'; clear; '$editor'; echo editor-exit=\$?" Enter

expect "Varkel Ship Editor 4.0a" "the caption"
expect "Global Settings" "the settings frame"
expect "Lasers: OFF" "the status labels"
expect "Open File:" "the status line"

# Weapons is disabled before a file is open: Alt+W opens nothing.
tm send-keys -t main Escape w
expect_not "Choose Weapons" "the Weapons menu is disabled"

# About, closed with Enter.
tm send-keys -t main Escape a
expect "Free Memory :  " "the About box"
tm send-keys -t main Enter
expect_not "Free Memory" "the About box closed"

# Exit, answered No (Enter takes the default No): still running.
tm send-keys -t main Escape f
sleep 0.3
tm send-keys -t main x
expect "Are you sure?" "the exit question"
tm send-keys -t main Enter
expect_not "Are you sure?" "No closes the box"
expect "Varkel Ship Editor 4.0a" "still running after No"

# Exit, answered Yes: the program ends with 0 and nothing is left in the directory.
tm send-keys -t main Escape f
sleep 0.3
tm send-keys -t main x
expect "Are you sure?" "the exit question again"
tm send-keys -t main y
expect "editor-exit=0" "Yes ends the program"
[[ -z $(ls -A "$workdir") ]] || fail "the editor created files: $(ls -A "$workdir")"

if ((failures > 0)); then
  echo "$failures check(s) failed"
  exit 1
fi
echo "PASS"
