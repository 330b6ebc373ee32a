#!/usr/bin/env bash
# Startup to the first painted frame and peak memory of varkel-editor beside hexedit, both
# started the same way on the same generated ship data file: a new window of one detached
# 80 x 25 tmux server, timed from the start of the window until capture-pane shows the first
# frame (the editor's caption; hexedit's first offset line). Peak memory is VmHWM from
# /proc/<pid>/status: for the editor after the file was opened through File > Open (the editor
# takes no file argument), for hexedit after its first screen.
#
#   bench/startup_compare.sh [build-dir] [runs]     (defaults: build, 7)
set -u
cd "$(dirname "$0")/.."
build=${1:-build}
runs=${2:-7}
editor=$(realpath "$build/src/varkel-editor")
fixture=$(find "$build/tests" -maxdepth 2 -type f -name make_ship_fixture -perm -u+x | head -n 1)
for tool in tmux hexedit; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed" >&2; exit 1; }
done
[[ -x $editor && -n $fixture ]] || { echo "build varkel-editor and make_ship_fixture in $build" >&2; exit 1; }

work=$(mktemp -d /tmp/varkel-startup.XXXXXX)
socket="varkel-startup-$$"
tm() { tmux -L "$socket" -f /dev/null "$@"; }
trap 'tm kill-server >/dev/null 2>&1; rm -rf "$work"' EXIT
"$fixture" 1.2 7 "$work/GAME.OVL" >/dev/null
size=$(stat -c %s "$work/GAME.OVL")

tm new-session -d -s bench -x 80 -y 25 -c "$work" "sleep 100000"
tm set -g status off
tm set -sg escape-time 10

now_us() { echo $(($(date +%s%N) / 1000)); }
wait_text() { # window text -> 0 when shown within 10 s
  for _ in $(seq 2000); do
    tm capture-pane -p -t "$1" 2>/dev/null | grep -qF -- "$2" && return 0
    sleep 0.005
  done
  return 1
}
hwm_kib() { awk '/^VmHWM:/ {print $2}' "/proc/$1/status" 2>/dev/null; }

median() { sort -n | awk '{a[NR] = $1} END {print (NR % 2) ? a[(NR + 1) / 2] : int((a[NR / 2] + a[NR / 2 + 1]) / 2)}'; }

# run <name> <command> <first-frame text> <after-first-frame action>
declare -A startup memory
run() {
  local name=$1 cmd=$2 text=$3 action=$4 times=() mems=()
  for i in $(seq "$runs"); do
    local w="$name$i"
    local t0
    t0=$(now_us)
    tm new-window -d -n "$w" -c "$work" -e TERM=xterm-256color -e LANG=C.UTF-8 "exec $cmd"
    if ! wait_text "$w" "$text"; then
      echo "$name: first frame not seen" >&2
      tm capture-pane -p -t "$w" >&2
      exit 1
    fi
    times+=($(($(now_us) - t0)))
    local pid
    pid=$(tm display -p -t "$w" '#{pane_pid}')
    $action "$w"
    mems+=("$(hwm_kib "$pid")")
    tm kill-window -t "$w"
  done
  startup[$name]=$(printf '%s\n' "${times[@]}" | median)
  memory[$name]=$(printf '%s\n' "${mems[@]}" | median)
}

open_game() {
  tm send-keys -t "$1" M-f
  sleep 0.1
  tm send-keys -t "$1" o
  wait_text "$1" "Open File..." || { echo "no file dialog" >&2; exit 1; }
  tm send-keys -t "$1" -l GAME.OVL
  tm send-keys -t "$1" Enter
  wait_text "$1" "Open File: GAME.OVL" || { echo "GAME.OVL did not open" >&2; exit 1; }
}
nothing() { :; }

run editor "$editor" "Varkel Ship Editor 4.0a" open_game
run hexedit "hexedit GAME.OVL" "00000000" nothing

ms() { awk -v us="$1" 'BEGIN {printf "%.1f ms", us / 1000}'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", a / b}'; }
echo "Same $size-byte ship data file, tmux 80 x 25, median of $runs runs"
printf '%-32s %14s %14s %8s\n' "" "varkel-editor" "hexedit" "ratio"
printf '%-32s %14s %14s %8s\n' "start to first frame" "$(ms "${startup[editor]}")" \
  "$(ms "${startup[hexedit]}")" "$(ratio "${startup[editor]}" "${startup[hexedit]}")"
printf '%-32s %14s %14s %8s\n' "peak memory (VmHWM)" "${memory[editor]} KiB" \
  "${memory[hexedit]} KiB" "$(ratio "${memory[editor]}" "${memory[hexedit]}")"
