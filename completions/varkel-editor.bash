# bash completion for varkel-editor: commands, options, ship data files (*.OVL) and documents
# (*.json).
_varkel_editor() {
  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}
  local command="" word
  for word in "${COMP_WORDS[@]:1:COMP_CWORD-1}"; do
    case $word in export|apply|diff|report) command=$word; break ;; esac
  done
  local files="" options=""
  case $command in
    "") options="--help --version"; files=ovl
        COMPREPLY=($(compgen -W "export apply diff report" -- "$cur")) ;;
    export) options="-o --output --ship --help"; files=ovl
            [[ $prev == -o || $prev == --output ]] && files=json
            [[ $prev == --ship ]] && return ;;
    apply) options="--dry-run --exit-code --to --rename-ok --any-value --help"
           [[ $prev == --to ]] && return
           local positional=0
           for word in "${COMP_WORDS[@]:2:COMP_CWORD-2}"; do
             [[ $word == -* || $word == apply ]] || ((positional++))
           done
           if ((positional == 0)); then files=ovl; else files=json; fi ;;
    diff) options="--json --help"; files=ovl ;;
    report) options="--detailed --raw --help"; files=ovl ;;
  esac
  if [[ $cur == -* ]]; then
    COMPREPLY=($(compgen -W "$options" -- "$cur"))
    return
  fi
  local IFS=$'\n' pattern
  if [[ $files == ovl ]]; then pattern='!*.[Oo][Vv][Ll]'; else pattern='!*.[Jj][Ss][Oo][Nn]'; fi
  compopt -o filenames 2>/dev/null
  COMPREPLY+=($(compgen -f -X "$pattern" -- "$cur") $(compgen -d -- "$cur"))
}
complete -F _varkel_editor varkel-editor
