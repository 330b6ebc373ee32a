# bash completion for varkel-editor: commands, options, ship data files (*.OVL, any case),
# documents (*.json) and folders to descend into.

# _varkel_editor_add COMMAND...: each line the command prints becomes a completion. Read line by
# line, as split words would be globbed again.
_varkel_editor_add() {
  local name
  while IFS= read -r name; do COMPREPLY+=("$name"); done < <("$@")
}

# _varkel_editor_files PATTERN WORD: the names WORD starts that match PATTERN, and folders.
_varkel_editor_files() {
  local word=$2 plain="" i name
  # COMP_WORDS holds the word as typed; compgen wants it without its quotes and backslashes.
  case $word in
    \'*) plain=${word#\'} ;;
    \"*) plain=${word#\"} ;;
    *) for ((i = 0; i < ${#word}; i++)); do
         [[ ${word:i:1} == \\ ]] && ((i++))
         plain+=${word:i:1}
       done ;;
  esac
  compopt -o filenames 2>/dev/null
  _varkel_editor_add compgen -d -- "$plain"
  while IFS= read -r name; do
    # shellcheck disable=SC2053 # PATTERN is a pattern
    [[ $name == $1 && ! -d $name ]] && COMPREPLY+=("$name")
  done < <(compgen -f -- "$plain")
}

_varkel_editor() {
  local cur=${COMP_WORDS[COMP_CWORD]} i word
  local command="" positional=0 value="" ended=""
  COMPREPLY=()
  # --to=5 reaches here as the three words "--to" "=" "5".
  if [[ $cur == = ]]; then cur=""; fi
  for ((i = 1; i < COMP_CWORD; i++)); do
    word=${COMP_WORDS[i]}
    if [[ -n $value ]]; then
      [[ $word == = ]] && continue
      value=""
      continue
    fi
    if [[ -z $ended && $word == -?* ]]; then
      case $word in
        --) ended=1 ;;
        -o | --output | --ship | --to) value=$word ;;
      esac
      continue
    fi
    if [[ -z $command && $positional == 0 ]]; then
      case $word in export | apply | diff | import | report) command=$word; continue ;; esac
    fi
    positional=$((positional + 1))
  done

  # The value of an option: a document after -o, a number (nothing to offer) after the others.
  case $value in
    -o | --output) _varkel_editor_files '*.[Jj][Ss][Oo][Nn]' "$cur"; return ;;
    ?*) return ;;
  esac

  local options kind=""
  case $command in
    "") options="--help -h --version"
        ((positional == 0)) && kind=first ;;
    export) options="-o --output --ship --help -h"
            ((positional == 0)) && kind=ovl ;;
    apply) options="--dry-run --exit-code --to --rename-ok --any-value --help -h"
           ((positional == 0)) && kind=ovl
           ((positional == 1)) && kind=json ;;
    diff) options="--json --help -h"
          ((positional < 2)) && kind=ovl ;;
    import) options="--help -h"
            ((positional < 2)) && kind=ovl ;;
    report) options="--detailed --raw --help -h"
            ((positional == 0)) && kind=ovl ;;
  esac

  if [[ -z $ended && $cur == -* ]] || [[ -z $kind && -z $ended ]]; then
    _varkel_editor_add compgen -W "$options" -- "$cur"
    return
  fi
  case $kind in
    first) _varkel_editor_add compgen -W "export apply diff import report" -- "$cur"
           _varkel_editor_files '*.[Oo][Vv][Ll]' "$cur" ;;
    ovl) _varkel_editor_files '*.[Oo][Vv][Ll]' "$cur" ;;
    json) _varkel_editor_files '*.[Jj][Ss][Oo][Nn]' "$cur" ;;
  esac
}
complete -F _varkel_editor varkel-editor
