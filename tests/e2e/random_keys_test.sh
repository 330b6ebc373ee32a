#!/usr/bin/env bash
# Opens a generated ship data file in the editor (detached 80 x 25 tmux window) and sends N
# seeded random keys and mouse clicks: letters, digits, Tab, Enter, Esc, arrows with modifiers,
# function keys, Alt+letter menus, clicks anywhere. Then checks that the editor is alive, that
# quitting gives the terminal back, and that no file but the opened one changed.
#
#   VARKEL_RANDOM_KEYS   number of keys (default 10000, about 35 s; .ci/run uses 2000)
#   VARKEL_RANDOM_SEED   seed of the key sequence (default 1; a failure prints it)
#   VARKEL_RANDOM_MEMORY 1: sample the editor's peak memory (VmHWM) as the keys go; report it
#                        after the first 10000 keys and at the end, and fail on growth > 1 MiB
#
# Random keys reach every menu, including Exit, Save As and Print to a file. When the editor
# ends on its own (Exit answered Yes, an Open of a name that does not exist) it is started
# again and the file opened again. Run as root, the editor runs as `nobody`: the scratch tree
# is then read-only to it except the opened file, and files it made in world-writable
# directories (a Save As or a print file there) are listed and removed.
source "$(dirname "$0")/lib.sh" "$@"

key_count=${VARKEL_RANDOM_KEYS:-10000}
seed=${VARKEL_RANDOM_SEED:-1}
limit=${VARKEL_RANDOM_TIMEOUT:-240}
fail_note="seed $seed"
memory=${VARKEL_RANDOM_MEMORY:-0}

scratch=$work
stamp="$scratch/.stamp"

# The tree: the file to open, another ship file, a pilot file and a text file in a subfolder.
mkdir -p "$scratch/work/SUB"
"$fixture" 1.2 7 "$scratch/work/GAME.OVL" --save-stable >/dev/null || { echo "FAIL: fixture"; exit 1; }
"$fixture" 1.0 8 "$scratch/work/SUB/OTHER.OVL" --save-stable >/dev/null || { echo "FAIL: fixture"; exit 1; }
head -c 64 /dev/zero | tr '\0' '\001' >"$scratch/work/SUB/ACE.PLT"
echo "notes" >"$scratch/work/SUB/NOTES.TXT"
touch "$stamp"

run_as=()
if [[ $(id -u) -eq 0 ]] && command -v setpriv >/dev/null; then
  run_as=(setpriv --reuid=65534 --regid=65534 --clear-groups)
  chmod 755 "$scratch" "$scratch/work" "$scratch/work/SUB"
  chmod 644 "$scratch"/work/SUB/*
  chmod 666 "$scratch/work/GAME.OVL"
fi

checksums() { (cd "$scratch/work" && find . -type f ! -name GAME.OVL -print0 | sort -z |
  xargs -0 sha256sum; find . -type d | sort); }
before=$(checksums)

# The pane runs a loop: start the editor, record how it ended, wait for the go-ahead.
cat >"$scratch/loop.sh" <<EOF
cd "$scratch/work"
export TERM=xterm-256color LANG=C.UTF-8
while :; do
  while [ ! -e "$scratch/go" ]; do sleep 0.05; done
  rm -f "$scratch/go"
  # Keys sent after the last run ended are not meant for the next one.
  while IFS= read -r -s -t 0.05 -n 4096 _; do :; done
  clear
  ${run_as[*]} "$editor"
  echo "\$?" >>"$scratch/exits"
  echo "varkel-exit=\$(tail -n 1 "$scratch/exits")"
done
EOF
: >"$scratch/exits"
start "bash --norc --noprofile $scratch/loop.sh"
pane_pid=$(pane_flag pane_pid)

editor_pid() { pgrep -P "$pane_pid" -x "$(basename "$editor")" | head -n 1; }

# Peak memory in kB, over every editor process of the run: within the first 10000 keys, and all;
# and the most keys one process took (the editor restarts when random keys end it).
peak_early=0 peak=0 rss=0 sampled_pid="" born=0 longest=0
sample_memory() {
  local pid hwm
  pid=$(editor_pid)
  [[ -n $pid ]] || return 0
  [[ $pid == "$sampled_pid" ]] || { sampled_pid=$pid; born=$sent; }
  ((sent - born > longest)) && longest=$((sent - born))
  read -r hwm rss < <(awk '/^VmHWM:/ {h = $2} /^VmRSS:/ {r = $2} END {print h + 0, r + 0}' \
    "/proc/$pid/status" 2>/dev/null) || return 0
  ((hwm > peak)) && peak=$hwm
  ((sent <= 10000 && hwm > peak_early)) && peak_early=$hwm
  return 0
}

starts=0
start_and_open() {
  starts=$((starts + 1))
  touch "$scratch/go"
  wait_for "Varkel Ship Editor 4.0a" && [[ -n $(editor_pid) ]] ||
    { fail "the main window did not appear"; return 1; }
  keys M-f
  sleep 0.2
  keys o
  wait_for "Open File..." 30 || { fail "File > Open did not show the file dialog"; return 1; }
  keys -l GAME.OVL
  keys Enter
  wait_for "Open File: GAME.OVL" || { fail "GAME.OVL did not open"; return 1; }
  return 0
}

# Weighted key table: names as tmux send-keys takes them; "click" is a mouse click.
table=()
add() { local w=$1; shift; for _ in $(seq "$w"); do table+=("$@"); done; }
for c in {a..z}; do add 1 "$c"; done
for c in {0..9}; do add 1 "$c"; done
add 2 "." "-" " " BSpace
add 6 Tab
add 3 BTab
add 6 Enter
add 5 Escape
add 3 Up Down Left Right
add 1 S-Up S-Down S-Left S-Right C-Up C-Down M-Up M-Down Home End PageUp PageDown
add 2 F4 F6 F10
add 3 M-f M-w M-o M-a
add 1 M-t M-c M-d M-i M-p M-s M-x
add 16 click

RANDOM=$seed
hex() { printf '%02x' "$1"; }
click() { # X10 press and release of the left button at a random cell
  local col=$((RANDOM % 80)) row=$((RANDOM % 25))
  keys -H 1b 5b 4d 20 "$(hex $((33 + col)))" "$(hex $((33 + row)))" \
    1b 5b 4d 23 "$(hex $((33 + col)))" "$(hex $((33 + row)))"
}

start_and_open || exit 1
began=$SECONDS
sent=0
batch=()
flush() {
  ((${#batch[@]})) && keys "${batch[@]}"
  batch=()
}
while ((sent < key_count)); do
  if ((SECONDS - began > limit)); then
    fail "not done after $limit s ($sent of $key_count keys)"
    break
  fi
  key=${table[RANDOM % ${#table[@]}]}
  if [[ $key == click ]]; then
    flush
    click
  else
    batch+=("$key")
    ((${#batch[@]} >= 8)) && flush
  fi
  sent=$((sent + 1))
  if ((sent % 40 == 0)); then
    flush
    sleep 0.03
    ((memory)) && sample_memory
    if [[ -z $(editor_pid) ]]; then
      sleep 0.3
      code=$(tail -n 1 "$scratch/exits")
      if [[ $code != 0 ]]; then
        fail "the editor ended with status $code after $sent keys"
        break
      fi
      start_and_open || break
    fi
  fi
done
flush

if ((failures == 0)); then
  sleep 0.5
  [[ -n $(editor_pid) ]] || [[ $(tail -n 1 "$scratch/exits") == 0 ]] ||
    fail "the editor died at the end of the keys"
  [[ -n $(editor_pid) ]] || start_and_open
  if ((memory)); then
    sample_memory
    echo "memory: VmHWM ${peak_early} kB after 10000 keys, ${peak} kB at the end; VmRSS ${rss} kB;" \
      "one process lived through about $longest keys"
    ((peak - peak_early <= 1024)) || fail "peak memory grew by $((peak - peak_early)) kB"
  fi
  # Quit: Esc closes boxes, menus and dialogs (a key ends the rack picture); then File > Exit, Yes.
  pid=$(editor_pid)
  for _ in $(seq 20); do
    [[ -z $(editor_pid) ]] && break
    keys Escape
    sleep 0.1
    keys Escape
    sleep 0.1
    keys M-f
    sleep 0.2
    keys x
    sleep 0.2
    screen_has "Exit" && keys y
    sleep 0.3
  done
  [[ -z $(editor_pid) ]] || fail "the editor (pid $pid) did not quit by File > Exit, Yes"
  wait_for "varkel-exit=0" 30 || fail "the editor should end with status 0"
  [[ $(pane_flag alternate_on) == 0 ]] || fail "the terminal was not restored"
fi

after=$(checksums)
if [[ "$before" != "$after" ]]; then
  fail "files other than GAME.OVL changed"
  diff <(echo "$before") <(echo "$after")
fi
if ((${#run_as[@]})); then
  made=$(find /tmp /var/tmp /dev/shm -xdev -path "$scratch" -prune -o -newer "$stamp" -user nobody \
    -print 2>/dev/null)
  if [[ -n $made ]]; then
    echo "note: the editor created these in world-writable directories (removed):"
    echo "$made"
    echo "$made" | xargs -r -d '\n' rm -rf --
  fi
fi

echo "random keys: $sent sent, seed $seed, $starts start(s), $((SECONDS - began)) s"
finish
