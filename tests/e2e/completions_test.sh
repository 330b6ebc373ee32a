#!/usr/bin/env bash
# The completions of completions/ in bash, zsh and fish themselves, in a folder of ship data
# files, documents and other names: what each shell offers for a line, as a table per shell.
# A shell that is not installed is skipped with a notice (under CI it must be there).
source "$(dirname "$0")/lib.sh" "$@"

completions=$(realpath "$(dirname "$0")/../../completions")
game="$work/game"
mkdir -p "$game/maps"
touch "$game/GAME.OVL" "$game/lower.ovl" "$game/Mixed.Ovl" "$game/MY GAME.OVL" \
      "$game/mods.json" "$game/notes.txt" "$game/maps/deep.ovl" "$game/maps/deep.txt"
# No shell reads or writes the user's own configuration.
export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache"

# have SHELL: whether to test it; without it, a notice (or a failure under CI).
have() {
  command -v "$1" >/dev/null && return 0
  if [[ ${CI:-} == true ]]; then fail "$1 is not installed"; else echo "SKIP $1: not installed"; fi
  return 1
}

# check SHELL LINE EXPECTED ACTUAL: both lists comma-separated, compared in any order.
check() {
  local expected actual
  expected=$(tr , '\n' <<<"$3" | sed '/^$/d' | LC_ALL=C sort -u)
  actual=$(tr , '\n' <<<"$4" | sed '/^$/d' | LC_ALL=C sort -u)
  [[ $expected == "$actual" ]] && return 0
  fail "$1: \"$2\" should offer [${expected//$'\n'/,}], offers [${actual//$'\n'/,}]"
}
# no_errors SHELL FILE: the shell wrote nothing on standard error.
no_errors() {
  [[ -s $2 ]] || return 0
  fail "$1 printed errors: $(head -c 600 "$2")"
}

ovl_names="GAME.OVL,lower.ovl,Mixed.Ovl,MY GAME.OVL"
# Each table row: the words before the one completed | the word completed (as typed) | what is
# offered, in any order (zsh: as it inserts them) [| zsh: the line after Tab].
trim() { sed 's/^ *//; s/ *$//' <<<"$1"; }
# row ROW: sets $before, $word, $expected and $after from a table row.
row() {
  local b w e a
  IFS='|' read -r b w e a <<<"$1"
  before=$(trim "$b") word=$(trim "$w") expected=$(trim "$e") after=$(trim "$a")
}

# --- bash: the registered function called with COMP_WORDS and COMP_CWORD, COMPREPLY read ---
bash_cases=(
  'varkel-editor                           |        | export,apply,diff,import,report,'"$ovl_names"',maps'
  'varkel-editor                           | ex     | export'
  'varkel-editor apply                     | --     | --dry-run,--exit-code,--to,--rename-ok,--any-value,--help'
  'varkel-editor report GAME.OVL           |        | --detailed,--raw,--help,-h'
  'varkel-editor apply --to                |        |'
  'varkel-editor apply --to =              |        |'
  'varkel-editor export GAME.OVL --ship    |        |'
  'varkel-editor apply --to 5              |        | '"$ovl_names"',maps'
  'varkel-editor apply --dry-run --to 3 GAME.OVL | | mods.json,maps'
  'varkel-editor export GAME.OVL -o        |        | mods.json,maps'
  'varkel-editor diff GAME.OVL             |        | '"$ovl_names"',maps'
  'varkel-editor import GAME.OVL           |        | '"$ovl_names"',maps'
  'varkel-editor report                    | MY\ G  | MY GAME.OVL'
  'varkel-editor report                    | "MY    | MY GAME.OVL'
  'varkel-editor report                    | Mi     | Mixed.Ovl'
  'varkel-editor diff                      | maps/  | maps/deep.ovl'
)
# bash_offers WORDS... : COMPREPLY, comma-separated, for the words (the last one completed).
bash_offers() {
  (cd "$game" && timeout 10 bash --norc --noprofile -c '
    source "$1" || exit
    function=$(complete -p varkel-editor | sed -n "s/.*-F \([^ ]*\).*/\1/p")
    shift
    COMP_WORDS=("$@") COMP_CWORD=$(($# - 1))
    COMP_LINE="$*" COMP_POINT=${#COMP_LINE}
    "$function" varkel-editor "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD-1]}"
    IFS=, && echo "${COMPREPLY[*]}"' _ "$completions/varkel-editor.bash" "$@")
}
for case_row in "${bash_cases[@]}"; do
  row "$case_row"
  read -r -a words <<<"$before"
  check bash "$before $word" "$expected" "$(bash_offers "${words[@]}" "$word" 2>"$work/bash.err")"
  no_errors bash "$work/bash.err"
done

# A name with a blank and a folder through readline itself, as the user's Tab inserts them.
start_shell dumb "$game"
keys "source '$completions/varkel-editor.bash'; PS1='$ '; clear" Enter
keys "varkel-editor report MY" Tab
expect 'varkel-editor report MY\ GAME.OVL' "bash inserts the name with its blank escaped"
keys C-u "varkel-editor diff GAME.OVL ma" Tab
expect 'varkel-editor diff GAME.OVL maps/' "bash inserts a folder to descend into"
tm kill-server

# --- fish: complete -C on the line, after sourcing the file ---
fish_cases=(
  'varkel-editor                           |        | export,apply,diff,import,report,'"$ovl_names"',maps/'
  'varkel-editor apply                     | --     | --dry-run,--exit-code,--to,--rename-ok,--any-value,--help'
  'varkel-editor apply --to                |        |'
  'varkel-editor export GAME.OVL --ship    |        |'
  'varkel-editor apply --to 5              |        | '"$ovl_names"',maps/'
  'varkel-editor apply GAME.OVL            |        | mods.json,maps/'
  'varkel-editor import GAME.OVL           |        | '"$ovl_names"',maps/'
  'varkel-editor export GAME.OVL -o        |        | mods.json,maps/'
  'varkel-editor report                    | MY\ G  | MY GAME.OVL'
  'varkel-editor report                    | my     | MY GAME.OVL'
  'varkel-editor diff                      | maps/  | maps/deep.ovl'
)
if have fish; then
  fish_options=()
  fish --no-config -c true 2>/dev/null && fish_options=(--no-config)
  mkdir -p "$work/fish-none"
  for case_row in "${fish_cases[@]}"; do
    row "$case_row"
    offered=$(cd "$game" && timeout 10 fish "${fish_options[@]}" -c '
      set -g fish_complete_path $argv[3]
      source $argv[1]; or exit
      complete -C $argv[2] | string split -f 1 \t | string join ,' \
      "$completions/varkel-editor.fish" "$before $word" "$work/fish-none" 2>"$work/fish.err")
    check fish "$before $word" "$expected" "$offered"
    no_errors fish "$work/fish.err"
  done
fi

# --- zsh: a zsh on a pty (zsh/zpty) with compinit, Tab by a widget that also tells what the
# completion added (compadd wrapped) and the line after it. The matcher lets lower case find
# upper case, as users commonly set it. ---
zsh_cases=(
  'varkel-editor                           |        | export,apply,diff,import,report,GAME.OVL,lower.ovl,Mixed.Ovl,MY\ GAME.OVL,maps'
  'varkel-editor apply                     | --     | --dry-run,--exit-code,--to,--rename-ok,--any-value,--help'
  'varkel-editor apply --to                |        |'
  'varkel-editor export GAME.OVL --ship    |        |'
  'varkel-editor apply --to 5              |        | GAME.OVL,lower.ovl,Mixed.Ovl,MY\ GAME.OVL,maps'
  'varkel-editor apply GAME.OVL            |        | mods.json,maps'
  'varkel-editor import GAME.OVL           |        | GAME.OVL,lower.ovl,Mixed.Ovl,MY\ GAME.OVL,maps'
  'varkel-editor export GAME.OVL -o        |        | mods.json,maps'
  'varkel-editor report                    | my     | MY\ GAME.OVL | varkel-editor report MY\ GAME.OVL'
  'varkel-editor diff GAME.OVL             | maps/  | deep.ovl     | varkel-editor diff GAME.OVL maps/deep.ovl'
)
zsh_ready=""
if have zsh; then
  if zsh -fc 'zmodload zsh/zpty' 2>/dev/null; then
    zsh_ready=1
  elif [[ ${CI:-} == true ]]; then
    fail "zsh has no zsh/zpty module"
  else
    echo "SKIP zsh: no zsh/zpty module"
  fi
fi
if [[ -n $zsh_ready ]]; then
  mkdir -p "$work/zdotdir" "$work/zsh-out"
  cat >"$work/zdotdir/setup.zsh" <<'ZSH'
# Sourced in the zsh on the pty: $1 the completions folder, $2 where the answers go.
exec 2>>$2/stderr
PS1='> '
bindkey -e
unsetopt auto_list
LISTMAX=10000
zstyle ':completion:*' matcher-list 'm:{a-z}={A-Z}'
fpath=($1 $fpath)
autoload -Uz compinit && compinit -u -D
typeset -g answers=$2
integer -g asked=0
# Every word a completion function adds (the calls that only ask which words match pass).
compadd() {
  if (( ${argv[(I)-[ADO]*]} )); then builtin compadd "$@"; return; fi
  local -a found
  builtin compadd -O found "$@"
  (( $#found )) && print -rl -- $found >>$answers/$((asked + 1)).offered
  builtin compadd "$@"
}
complete-and-tell() {
  zle complete-word
  (( ++asked ))
  print -r -- "$BUFFER" >$answers/$asked.line
  BUFFER="echo \${:-EN}D$asked"
  zle accept-line
}
zle -N complete-and-tell
bindkey '^T' complete-and-tell
ZSH
  cat >"$work/drive.zsh" <<'ZSH'
# $1 the setup, $2 the completions folder, $3 the answers folder, then the lines to complete.
zmodload zsh/zpty
zpty shell "TERM=xterm ZDOTDIR=${1:h} zsh -f -i"
zpty -w shell "source ${(q)1} ${(q)2} ${(q)3}"
integer n=0
for line in "${@[4,-1]}"; do
  (( ++n ))
  zpty -n -w shell "$line"$'\C-t'
  out=''
  # Until the echo after the widget: the completion has ended and written its answers.
  while zpty -r shell chunk; do
    out+=$chunk
    [[ $out == *END$n[$'\r\n']* ]] && break
  done
done
zpty -d shell
ZSH
  zsh_lines=()
  for case_row in "${zsh_cases[@]}"; do
    row "$case_row"
    zsh_lines+=("$before $word")
  done
  (cd "$game" && timeout 30 zsh -f "$work/drive.zsh" "$work/zdotdir/setup.zsh" "$completions" \
     "$work/zsh-out" "${zsh_lines[@]}") >/dev/null 2>"$work/zsh-driver.err" ||
    fail "zsh on the pty did not finish ($(head -c 300 "$work/zsh-driver.err"))"
  n=0
  for case_row in "${zsh_cases[@]}"; do
    n=$((n + 1))
    row "$case_row"
    offered=$(LC_ALL=C sort -u "$work/zsh-out/$n.offered" 2>/dev/null | paste -sd, -)
    check zsh "$before $word" "$expected" "$offered"
    if [[ -n $after ]]; then
      line_after=$(trim "$(cat "$work/zsh-out/$n.line" 2>/dev/null)")
      [[ $line_after == "$after" ]] ||
        fail "zsh: \"$before $word\" then Tab should read \"$after\", reads \"$line_after\""
    fi
  done
  no_errors zsh "$work/zsh-out/stderr"
fi

finish
