#!/usr/bin/env bash
# The bash completion of piyomaru, driven as bash drives it: the function that
# `complete -p piyomaru` names is called with COMP_LINE and COMP_POINT set for
# each case, and its replies are compared with the expected words (file and
# program names as compgen gives them in a scratch folder).
#
# Usage: completion_test.sh COMPLETION_SCRIPT
set -u
script=$1

source "$script" || exit 1
spec=$(complete -p piyomaru) || { echo "no completion for piyomaru"; exit 1; }
[[ $spec == "complete -F _piyomaru piyomaru" ]] || { echo "unexpected completion: $spec"; exit 1; }
function=${spec#complete -F }
function=${function%% *}

# compopt works only while bash completes; here it records what was asked.
options=()
compopt() { options+=("$*"); }

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch" || exit 1
mkdir sub
touch standard.txt wide.txt piyomaru.dat -- -Osh

# Completes LINE (the cursor at its end): COMPREPLY sorted, one per line.
complete_line() {
  COMP_LINE=$1
  COMP_POINT=${#1}
  read -ra COMP_WORDS <<<"$1"
  [[ $1 == *' ' ]] && COMP_WORDS+=("")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  options=()
  "$function" piyomaru "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
  printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort
}

words() { printf '%s\n' "$@" | LC_ALL=C sort; }
prefixed() { local prefix=$1 word; shift; while IFS= read -r word; do echo "$prefix$word"; done < <("$@"); }

failures=0
check() {  # LINE EXPECTED [OPTION]
  local got
  got=$(complete_line "$1")
  if [[ $got != "$2" ]]; then
    echo "FAIL '$1': expected"$'\n'"$2"$'\n'"got"$'\n'"$got"
    failures=$((failures + 1))
  fi
  if (($# > 2)); then
    complete_line "$1" >/dev/null
    if [[ " ${options[*]} " != *" $3 "* ]]; then
      echo "FAIL '$1': expected compopt $3, got '${options[*]}'"
      failures=$((failures + 1))
    fi
  fi
}

long=(--format=csv --format=json --format=markdown --format=html --input-encoding= --jobs= --title= --check --trim-names --)
switches=(-A -B -C -D -E -G -K -L -N -O -R -S -T "${long[@]}")
check "piyomaru -" "$(words "${switches[@]}" --help --version)"
check "piyomaru -K -" "$(words "${switches[@]}")"
check "piyomaru --" "$(words "${long[@]}" --help --version)"
check "piyomaru -K --" "$(words "${long[@]}")"
check "piyomaru --check --t" "$(words --title= --trim-names)"
# bash replaces only what follows the '=' of the word.
check "piyomaru --format=" "$(words csv json markdown html)"
check "piyomaru --format=j" "json"
check "piyomaru --format=m" "markdown"
check "piyomaru --in" "--input-encoding=" "-o nospace"
check "piyomaru --input-encoding=" "$(words sjis utf-8 auto)"
check "piyomaru --input-encoding=u" "utf-8"
check "piyomaru --jo" "--jobs=" "-o nospace"
check "piyomaru --jobs=1" "$(words 1 10 11 12 13 14 15 16)"
check "piyomaru --ti" "--title=" "-o nospace"
check "piyomaru --title=QZ" ""
check "piyomaru -D" "$(words -DA -DB -DF -DN -DO -DW)"
check "piyomaru -d" "$(words -dA -dB -dF -dN -dO -dW)"
check "piyomaru -DW -R" "$(words -RH -RN)"
check "piyomaru -G" "-G" "-o nospace"
check "piyomaru -K" "-K"
check "piyomaru -Ep" "-Epiyomaru.dat"
check "piyomaru -Es" "$(words -Estandard.txt -Esub/)" "-o nospace"
check "piyomaru -Osh" "$(prefixed -O compgen -c -- sh | LC_ALL=C sort)"
# Result files, and every argument after the first one.
check "piyomaru -SK " "$(compgen -f -- "" | LC_ALL=C sort)" "-o filenames"
check "piyomaru -SK w" "wide.txt" "-o filenames"
check "piyomaru -SK wide.txt -" "-Osh" "-o filenames"
check "piyomaru standard.txt -D" ""
# After "--" every argument is a result file, even one that looks like a switch.
check "piyomaru -SK -- -" "-Osh" "-o filenames"
check "piyomaru -- -D" ""

if ((failures > 0)); then
  echo "$failures completion cases failed"
  exit 1
fi
echo "completion: ok"
