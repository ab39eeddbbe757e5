# bash completion for piyomaru.
#
# Switches come first, each a '-' and a letter (either case) with its value
# right after the letter: the letters themselves, the layouts after -D, the
# rank forms after -R, a file after -E and a program after -O, and the long
# options. From the first argument that is not a switch on, or after "--",
# every argument is a result file, and only file names are offered.

_piyomaru() {
  # The words up to the cursor, split at blanks only: bash's own words are
  # also split at '=', which would cut "--format=csv" in three.
  local line=${COMP_LINE:0:COMP_POINT}
  local -a words
  read -ra words <<<"$line"
  local cur=
  if [[ $line != *[[:blank:]] && ${#words[@]} -gt 0 ]]; then
    cur=${words[-1]}
    unset 'words[-1]'
  fi

  local word position=${#words[@]}
  for word in "${words[@]:1}"; do
    if [[ $word != -* || $word == -- ]]; then
      _piyomaru_files "$cur"
      return
    fi
  done

  local -a replies=()
  local -a long=(--format=csv --format=json --format=markdown --format=html --input-encoding= --jobs= --title=
                 --check --trim-names --)
  case $cur in
    --format=*)
      replies=(--format=csv --format=json --format=markdown --format=html)
      ;;
    --input-encoding=*)
      replies=(--input-encoding=sjis --input-encoding=utf-8 --input-encoding=auto)
      ;;
    --jobs=*)
      replies=(--jobs={1..16})
      ;;
    --title=*)
      # Free text: nothing to offer.
      return
      ;;
    --*)
      replies=("${long[@]}")
      ((position == 1)) && replies+=(--help --version)
      ;;
    -[Dd]*)
      replies=("${cur:0:2}"{A,B,F,N,O,W})
      ;;
    -[Rr]*)
      replies=("${cur:0:2}"{H,N})
      ;;
    -[Ee]*)
      local file
      while IFS= read -r file; do
        [[ -d $file ]] && file+=/
        replies+=("${cur:0:2}$file")
      done < <(compgen -f -- "${cur:2}")
      compopt -o nospace
      ;;
    -[Oo]*)
      local program
      while IFS= read -r program; do
        replies+=("${cur:0:2}$program")
      done < <(compgen -c -- "${cur:2}")
      ;;
    -*)
      replies=(-A -B -C -D -E -G -K -L -N -O -R -S -T "${long[@]}")
      ((position == 1)) && replies+=(--help --version)
      ;;
    *)
      _piyomaru_files "$cur"
      return
      ;;
  esac

  local reply
  COMPREPLY=()
  for reply in "${replies[@]}"; do
    [[ $reply == "$cur"* ]] && COMPREPLY+=("$reply")
  done
  # A switch whose value follows its letter (or its '=') gets no space after it.
  if ((${#COMPREPLY[@]} == 1)) && [[ ${COMPREPLY[0]} == -[BbCcDdEeGgLlOoRrSs] || ${COMPREPLY[0]} == --*= ]]; then
    compopt -o nospace
  fi
  _piyomaru_trim "$cur"
}

# Result files: every file name, directories with their '/'.
_piyomaru_files() {
  compopt -o filenames
  local file
  COMPREPLY=()
  while IFS= read -r file; do
    COMPREPLY+=("$file")
  done < <(compgen -f -- "$1")
  _piyomaru_trim "$1"
}

# bash puts in place only the part of the word after its last '=' or ':' (as
# COMP_WORDBREAKS has them), so the replies lose what comes before it.
_piyomaru_trim() {
  local cur=$1 cut= c upTo
  for c in = :; do
    [[ $COMP_WORDBREAKS == *"$c"* ]] || continue
    upTo=${cur%"${cur##*"$c"}"}  # through the last $c, or empty
    ((${#upTo} > ${#cut})) && cut=$upTo
  done
  [[ -n $cut ]] && COMPREPLY=("${COMPREPLY[@]#"$cut"}")
  return 0
}

complete -F _piyomaru piyomaru
