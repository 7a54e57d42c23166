# Bash completion of mtest, menuedit and menutool: their options, menutool's commands, and
# menu files where a command takes one. Installed under each program's name.

# Folders, and files whose names end in .EXT in any case (EXT a glob such as [kK][dD][sS]).
_norvane_files() {
  local IFS=$'\n'
  COMPREPLY=($(compgen -d -- "$2") $(compgen -f -X "!*.$1" -- "$2"))
  compopt -o filenames 2>/dev/null
}

_norvane_mtest() {
  local cur=${COMP_WORDS[COMP_CWORD]} before=${COMP_WORDS[COMP_CWORD - 1]}
  COMPREPLY=()
  if ((COMP_CWORD == 1)); then
    COMPREPLY=($(compgen -W '-h --help -V --version --list-mice --report' -- "$cur"))
  elif [[ ${COMP_WORDS[1]} == --report ]]; then
    # --report's options, its CSV file, and the mouse: auto, a device or a recording.
    case $before in
      --seconds | --chatter | --cpi) ;;
      --csv) _norvane_files '*' "$cur" ;;
      *)
        if [[ $cur == -* ]]; then
          COMPREPLY=($(compgen -W '--seconds --chatter --cpi --csv' -- "$cur"))
        else
          local IFS=$'\n'
          COMPREPLY=($(compgen -W auto -- "$cur") $(compgen -f -- "$cur"))
          compopt -o filenames 2>/dev/null
        fi
        ;;
    esac
  fi
  return 0
}

_norvane_menuedit() {
  local cur=${COMP_WORDS[COMP_CWORD]}
  COMPREPLY=()
  ((COMP_CWORD == 1)) || return 0
  if [[ $cur == -* ]]; then
    COMPREPLY=($(compgen -W '-h --help -V --version --list-mice' -- "$cur"))
  else
    _norvane_files '[kK][dD][sS]' "$cur"
  fi
}

_norvane_menutool() {
  local cur=${COMP_WORDS[COMP_CWORD]}
  local kds='[kK][dD][sS]' kdb='[kK][dD][bB]'
  COMPREPLY=()
  if ((COMP_CWORD == 1)); then
    COMPREPLY=($(compgen -W 'compile decompile rewrite check dump run -h --help -V --version' \
      -- "$cur"))
    return 0
  fi
  # The file each place of each command takes.
  local wanted=
  case ${COMP_WORDS[1]}:$COMP_CWORD in
    compile:2 | rewrite:2 | rewrite:3 | check:2 | decompile:3) wanted=$kds ;;
    compile:3 | decompile:2) wanted=$kdb ;;
    dump:2 | run:2) wanted='[kK][dD][bBsS]' ;;
    run:3) COMPREPLY=($(compgen -W '--' -- "$cur")) ;;
    run:*)
      if ((COMP_CWORD == 4)); then
        COMPREPLY=($(compgen -c -- "$cur"))
      elif declare -F _command_offset >/dev/null; then
        _command_offset 4  # the command's own completion, where bash-completion is loaded
      else
        _norvane_files '*' "$cur"
      fi
      ;;
  esac
  [[ -n $wanted ]] && _norvane_files "$wanted" "$cur"
  return 0
}

complete -F _norvane_mtest mtest
complete -F _norvane_menuedit menuedit
complete -F _norvane_menutool menutool
