#!/usr/bin/env bash
# What the commands do with whatever lies at a file's journal name, as real processes: a FIFO
# never hangs them, junk beside a file another user cannot write does not stop that user
# reading it, a save in a folder the user cannot write names the folder, and a name that
# leaves no room for ".NAME-journal" saves all the same.
source "$(dirname "$0")/lib.sh" "$@"

# run OUT ERR COMMAND...: the command's status, its output and errors in files, never hanging.
run() {
  local out=$1 err=$2
  shift 2
  timeout 20 "$@" >"$out" 2>"$err"
}

mkdir "$work/game"
"$fixture" 1.2 4 "$work/game/GAME.OVL" >/dev/null || exit 1
cp "$work/game/GAME.OVL" "$work/pristine"
"$editor" export "$work/game/GAME.OVL" -o "$work/all.json" || fail "export"
printf '{"ships":[{"index":3,"hull":777}]}' >"$work/hull.json"

# A FIFO at the journal's name: never opened, the file read as it is, a save refused.
mkfifo "$work/game/.GAME.OVL-journal"
run "$work/out" "$work/err" "$editor" export "$work/game/GAME.OVL"
status=$?
[[ $status == 0 ]] || fail "export beside a FIFO ended with $status: $(cat "$work/err")"
grep -q "was left alone" "$work/err" || fail "no word of the FIFO: $(cat "$work/err")"
run "$work/out" "$work/err" "$editor" apply "$work/game/GAME.OVL" "$work/hull.json"
status=$?
[[ $status == 2 ]] || fail "apply beside a FIFO ended with $status"
grep -q "Remove $work/game/.GAME.OVL-journal to save" "$work/err" ||
  fail "the refusal does not name the path: $(cat "$work/err")"
cmp -s "$work/game/GAME.OVL" "$work/pristine" || fail "written beside a FIFO"
rm "$work/game/.GAME.OVL-journal"

# As another user: a file and a folder that user may read but not write.
if [[ $(id -u) == 0 ]]; then
  chmod 755 "$work" "$work/game"
  chmod 644 "$work/game/GAME.OVL"
  chmod 644 "$work/hull.json"
  as_nobody=(setpriv --reuid=65534 --regid=65534 --clear-groups)
  printf 'not a journal' >"$work/game/.GAME.OVL-journal"
  run "$work/out" "$work/err" "${as_nobody[@]}" "$editor" export "$work/game/GAME.OVL"
  status=$?
  [[ $status == 0 ]] || fail "reading beside junk needed write access ($status): $(cat "$work/err")"
  grep -q "GAME.OVL is opened as it is" "$work/err" || fail "no word of the junk: $(cat "$work/err")"
  rm "$work/game/.GAME.OVL-journal"

  # The folder takes no new file from nobody, though the file itself is writable.
  chmod 666 "$work/game/GAME.OVL"
  run "$work/out" "$work/err" "${as_nobody[@]}" "$editor" apply "$work/game/GAME.OVL" "$work/hull.json"
  status=$?
  [[ $status == 2 ]] || fail "apply in a folder that cannot be written ended with $status"
  grep -q "The rollback journal of GAME.OVL cannot be made in $work/game: Permission denied." \
    "$work/err" || fail "the folder is not named: $(cat "$work/err")"
  cmp -s "$work/game/GAME.OVL" "$work/pristine" || fail "written without a journal"
  chmod 644 "$work/game/GAME.OVL"
else
  echo "note: not root; the other user's cases are left out"
fi

# 255 bytes: ".NAME-journal" would not fit, and the file saves and reads all the same.
long=$(printf 'L%.0s' {1..251}).OVL
cp "$work/pristine" "$work/game/$long"
run "$work/out" "$work/err" "$editor" apply "$work/game/$long" "$work/hull.json"
status=$?
[[ $status == 0 ]] || fail "apply to a 255-byte name ended with $status: $(cat "$work/err")"
run "$work/out" "$work/err" "$editor" export "$work/game/$long" --ship 3
grep -q '"hull": 777' "$work/out" || fail "the hull was not saved under the long name"
[[ $(ls -A "$work/game" | wc -l) == 2 ]] || fail "something was left beside the files: $(ls -A "$work/game")"

finish
