#!/usr/bin/env bash
# CI: the whole test suite built with AddressSanitizer (leak detection on) and
# UndefinedBehaviorSanitizer. A report aborts the program that made it (so a
# test sees a crash, whatever status it expects), and AddressSanitizer's
# reports are also written to files, so that one made by a program whose exit
# status a test does not look at still fails this step.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
# Debug (-O0 -g): the tests take seconds, the compiling minutes, and -O0
# compiles in about half the time of -O1; the stack traces are exact too.
cmake -S . -B build-asan -DPIYOMARU_SANITIZE=ON -DPIYOMARU_WERROR=ON -DCMAKE_BUILD_TYPE=Debug
cmake --build build-asan -j"$jobs"

reports=$(mktemp -d)
trap 'rm -rf "$reports"' EXIT
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:log_path=$reports/asan"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:abort_on_error=1"
status=0
ctest --test-dir build-asan --output-on-failure -j"$jobs" || status=$?
if compgen -G "$reports/*" >/dev/null; then
  for f in "$reports"/*; do
    echo "== sanitizer report $f"
    cat "$f"
  done
  status=1
fi
[ "$status" -eq 0 ] && echo "sanitizers: ok"
exit "$status"
