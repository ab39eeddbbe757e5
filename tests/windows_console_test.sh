#!/usr/bin/env bash
# piyomaru.exe on a real Windows console: Wine gives a program started on a
# pseudo-terminal a console, which it draws on that terminal. The program
# must find the console and write to it through the wide interface, so the
# table and the messages show in Japanese whatever the console's code page
# (437, 932 and 65001, set with chcp): every line it writes redirected as
# UTF-8 (the same text by the other path) must show on the screen.
# Arguments: wine-run, piyomaru.exe, the examples folder.
set -euo pipefail
wine_run=$(realpath "$1")
program=$(realpath "$2")
cd "$3"
expected=$(mktemp)
screen=$(mktemp)
trap 'rm -f "$expected" "$screen"' EXIT

PIYOMARU_ENCODING=utf-8 "$wine_run" "$program" -SK -T standard.txt >"$expected" 2>&1
grep -q 'やまだ' "$expected" || { echo "the redirected run shows no name"; exit 1; }
windows_program=$("$wine_run" winepath -w "$program")
for codepage in 437 932 65001; do
  # The terminal is UTF-8, so that Wine can draw every character on it.
  LC_ALL=C.UTF-8 timeout 120 script -qc \
    "'$wine_run' cmd /c 'chcp $codepage >nul & $windows_program -SK -T standard.txt'" /dev/null >"$screen"
  # The screen without the terminal's control sequences and carriage returns.
  shown=$(sed -e 's/\x1b\[[0-9;?]*[A-Za-z]//g' "$screen" | tr -d '\r')
  while IFS= read -r line; do
    line=${line%$'\r'}
    [ -z "$line" ] && continue
    if ! grep -qF -- "$line" <<<"$shown"; then
      echo "on code page $codepage the console does not show: $line"
      echo "it shows:"
      echo "$shown"
      exit 1
    fi
  done <"$expected"
done
echo "console: ok"
