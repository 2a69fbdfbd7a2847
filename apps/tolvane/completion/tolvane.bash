# bash completion for tolvane: command names, each command's options and the values they
# list, and file names for operands that name files. The program itself says what fits
# where ('tolvane --complete WORD... CURRENT'), so this follows its commands as they change.

_tolvane() {
  local tool=$1 current=$2
  # The program as typed when it is a path to it (~ is not expanded here), else on PATH.
  [[ $tool == */* && -x $tool ]] || tool=tolvane
  local -a reply
  mapfile -t reply < <("$tool" --complete "${COMP_WORDS[@]:1:COMP_CWORD-1}" "$current" 2>/dev/null)
  COMPREPLY=("${reply[@]:1}")
  if [[ ${reply[0]-} == files ]]; then
    compopt -o filenames 2>/dev/null
    local -a files
    mapfile -t files < <(compgen -f -- "$current")
    COMPREPLY+=("${files[@]}")
  fi
}

complete -F _tolvane tolvane
