# Shared steps of the end-to-end tests. Each test drives one program in a detached window (80 x 25
# unless the test sets $e2e_cols or $e2e_rows, for example `e2e_rows=24 start ...`) of a tmux
# server of its own:
#
#   source "$(dirname "$0")/lib.sh" "$@"
#
# The arguments, given by tests/CMakeLists.txt, are the paths of varkel-editor,
# make_ship_fixture and forms_demo; they are set as $editor, $fixture and $demo. $work is a
# scratch folder, removed at the end with the tmux server. A test counts its failures with
# `fail` (or the `expect...` checks) and ends with `finish`.
set -u

e2e_name=$(basename "$0" .sh)
e2e_usage="usage: $e2e_name.sh <varkel-editor> <make_ship_fixture> <forms_demo>"
editor=$(realpath "${1:?$e2e_usage}")
fixture=$(realpath "${2:?$e2e_usage}")
demo=$(realpath "${3:?$e2e_usage}")
for program in "$editor" "$fixture" "$demo"; do
  [[ -x $program ]] || { echo "FAIL: $program is not built"; exit 1; }
done
command -v tmux >/dev/null || { echo "FAIL: tmux is not installed"; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/varkel-$e2e_name.XXXXXX")
e2e_socket="varkel-$e2e_name-$$-$RANDOM"
failures=0
# Printed with every failure (for example the seed of a random run).
fail_note=""

tm() { tmux -L "$e2e_socket" -f /dev/null "$@"; }
e2e_cleanup() {
  tm kill-server >/dev/null 2>&1
  rm -rf "$work"
}
trap e2e_cleanup EXIT

# Under the sanitizers, the reports of every program started here go to files (a report on the
# tmux screen would be lost); `finish` shows them and fails.
e2e_reports=""
if [[ -n ${ASAN_OPTIONS:-}${UBSAN_OPTIONS:-} ]]; then
  e2e_reports="$work/sanitizer"
  mkdir -m 1777 "$e2e_reports"
  export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}log_path=$e2e_reports/asan"
  export UBSAN_OPTIONS="${UBSAN_OPTIONS:+$UBSAN_OPTIONS:}log_path=$e2e_reports/ubsan"
fi

# start [new-session options...] COMMAND: the window every later step talks to.
start() {
  tm new-session -d -s e2e -x "${e2e_cols:-80}" -y "${e2e_rows:-25}" "$@"
  tm set -g status off
  tm set -sg escape-time 10
}
# start_shell TERM [DIR]: a plain bash in the window, for run_in_shell.
start_shell() {
  start -c "${2:-$work}" -e "TERM=$1" "bash --norc --noprofile"
  keys "export TERM=$1 LANG=C.UTF-8" Enter
}
# run_in_shell COMMAND: clears the screen and runs the command line; when it ends, the screen
# shows "exit-status=N".
run_in_shell() { keys "clear; $1; echo exit-status=\$?" Enter; }

keys() { tm send-keys -t e2e "$@"; }
screen() { tm capture-pane -p -t e2e; }
screen_has() { screen | grep -qF -- "$1"; }
# The format variable of the window, for example alternate_on or cursor_flag.
pane_flag() { tm display -p -t e2e "#{$1}"; }
# resize COLS ROWS: the window takes the new size, as a terminal the user resizes.
resize() { tm resize-window -t e2e -x "$1" -y "$2"; }

# wait_for TEXT [TENTHS]: until the screen shows the text (default 10 s).
wait_for() {
  for _ in $(seq "${2:-100}"); do screen_has "$1" && return 0; sleep 0.1; done
  return 1
}
# wait_gone TEXT [TENTHS]: until the screen no longer shows the text (default 10 s).
wait_gone() {
  for _ in $(seq "${2:-100}"); do screen_has "$1" || return 0; sleep 0.1; done
  return 1
}

# wait_ended [TENTHS]: until the program of the window has ended and the window with it (default
# 10 s).
wait_ended() {
  for _ in $(seq "${1:-100}"); do tm has-session -t e2e 2>/dev/null || return 0; sleep 0.1; done
  return 1
}

fail() {
  echo "FAIL: $1${fail_note:+ ($fail_note)}"
  if tm has-session -t e2e 2>/dev/null; then
    echo "--- screen ---"
    screen
    echo "--------------"
  fi
  failures=$((failures + 1))
}
expect() { wait_for "$1" || { fail "screen should show \"$1\" ($2)"; return 1; }; }
expect_gone() { wait_gone "$1" || { fail "screen should no longer show \"$1\" ($2)"; return 1; }; }
# expect_not TEXT WHY: after a moment, the screen does not show the text (nothing appeared).
expect_not() {
  sleep 0.5
  screen_has "$1" || return 0
  fail "screen should not show \"$1\" ($2)"
  return 1
}
# need TEXT WHY: as expect, but the test cannot go on without it.
need() { expect "$1" "$2" || finish; }

# Reports the result and exits: 1 after any failure or sanitizer report, else 0.
finish() {
  if [[ -n $e2e_reports ]] && compgen -G "$e2e_reports/*" >/dev/null; then
    for report in "$e2e_reports"/*; do
      echo "--- sanitizer report $report ---"
      cat "$report"
    done
    failures=$((failures + 1))
  fi
  if ((failures > 0)); then
    echo "$e2e_name: $failures failure(s)"
    exit 1
  fi
  echo "$e2e_name: PASS"
  exit 0
}
