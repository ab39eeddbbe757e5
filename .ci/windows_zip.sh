#!/usr/bin/env bash
# The Windows zip as a user gets it: made with cpack -G ZIP in the Windows
# tree (argument 1), unpacked into a scratch folder, holding real files only,
# programs that need no DLL beyond Windows' own, and a piyomaru.exe that ranks
# the unpacked examples under Wine exactly as the Linux build (argument 2)
# does, line ends aside.
set -euo pipefail
win=$(realpath "$1")
linux=$(realpath "$2")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

(cd "$win" && cpack -G ZIP >/dev/null)
zip=$(ls "$win"/piyomaru-*-win64.zip)
unzip -q "$zip" -d "$scratch"
top=$(ls -d "$scratch"/piyomaru-*-win64)
for f in piyomaru.exe piyomaru-export.exe README.md piyomaru.txt piyomaru-export.txt \
    examples/piyomaru.dat examples/standard.txt examples/wide.txt examples/unranked.txt examples/quoted.txt \
    examples/read_handoff.py examples/README.md; do
  test -f "$top/$f" || { echo "the zip is missing $f"; exit 1; }
done
if find "$top" -type l | grep -q .; then
  echo "the zip holds links:"; find "$top" -type l; exit 1
fi
# Statically linked: only Windows' own DLLs.
for exe in piyomaru.exe piyomaru-export.exe; do
  dlls=$(x86_64-w64-mingw32-objdump -p "$top/$exe" | sed -n 's/^\s*DLL Name: //p' | tr 'A-Z' 'a-z' | sort -u | tr '\n' ' ')
  for dll in $dlls; do
    case $dll in
      kernel32.dll | msvcrt.dll | shell32.dll | user32.dll | advapi32.dll | api-ms-win-*) ;;
      *) echo "$exe needs $dll"; exit 1 ;;
    esac
  done
done

expected=$(cd "$top/examples" && "$linux/piyomaru" -SKW -DW ./*.txt 2>/dev/null | sed 's/$/\r/' | od -An -tx1)
actual=$(cd "$top/examples" && "$win/wine-run" ../piyomaru.exe -SKW -DW '*.txt' 2>/dev/null | od -An -tx1)
if [ "$expected" != "$actual" ]; then
  echo "the unpacked piyomaru.exe ranks the examples differently"
  exit 1
fi
echo "windows zip: ok ($(basename "$zip"))"
