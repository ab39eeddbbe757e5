#!/usr/bin/env bash
# CI: builds the Debian package and the tarball from a configured build
# directory (default build), unpacks the package into a scratch root with
# dpkg-deb -x, and checks what it holds: its name, version and dependencies,
# the two programs (run from there on the packaged examples), the manual pages
# with the version, and the bash completion; then the tarball's list.
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build}")
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
arch=$(dpkg --print-architecture)

(cd "$build" && cpack -G DEB >/dev/null && cpack -G TGZ >/dev/null)
deb=$build/piyomaru_${version}_${arch}.deb
tgz=$build/piyomaru-${version}-Linux.tar.gz

fail() { echo "package: $*"; exit 1; }
[[ $(dpkg-deb -f "$deb" Package) == piyomaru ]] || fail "wrong package name"
[[ $(dpkg-deb -f "$deb" Version) == "$version" ]] || fail "version is not $version"
[[ $(dpkg-deb -f "$deb" Depends) == *libc6* ]] || fail "no dependency on libc6"

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$deb" "$root"
usr=$root/usr
for f in bin/piyomaru bin/piyomaru-export share/man/man1/piyomaru.1 share/man/man1/piyomaru-export.1 \
    share/bash-completion/completions/piyomaru share/doc/piyomaru/examples/README.md \
    share/doc/piyomaru/examples/piyomaru.dat share/doc/piyomaru/examples/standard.txt; do
  [[ -e $usr/$f ]] || fail "missing /usr/$f"
done
[[ $("$usr/bin/piyomaru" --version) == "piyomaru $version" ]] || fail "--version is not $version"
grep -q "^\.TH PIYOMARU 1 .* \"piyomaru $version\"" "$usr/share/man/man1/piyomaru.1" || fail "manual page without $version"
examples=$usr/share/doc/piyomaru/examples
"$usr/bin/piyomaru" -SKW "-E$examples/piyomaru.dat" "$examples"/*.txt >"$root/table" 2>/dev/null ||
  fail "the packaged program fails on the packaged examples"
[[ $(wc -l <"$root/table") -gt 5 ]] || fail "no table from the packaged examples"
"$usr/bin/piyomaru" -SK "-O$usr/bin/piyomaru-export" "-E$examples/piyomaru.dat" "$examples"/*.txt 2>/dev/null |
  head -1 | grep -q '^rank,owner,' || fail "the packaged piyomaru-export writes no CSV"
bash -c 'source "$1" && complete -p piyomaru' _ "$usr/share/bash-completion/completions/piyomaru" >/dev/null ||
  fail "the completion does not load"

listing=$(tar -tzf "$tgz")
for f in bin/piyomaru bin/piyomaru-export share/man/man1/piyomaru.1 share/bash-completion/completions/piyomaru; do
  grep -qx "piyomaru-${version}-Linux/$f" <<<"$listing" || fail "tarball is missing $f"
done
echo "package: ok ($(basename "$deb"), $(basename "$tgz"))"
