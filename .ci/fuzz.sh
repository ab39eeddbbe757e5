#!/usr/bin/env bash
# CI: builds the fuzz targets with clang (libFuzzer, ASan, UBSan) and runs
# each for 30 seconds from its corpus, as many at once as there are CPUs.
# Fails on any crash, leak, timeout or broken invariant; the input that did it
# is kept under build-fuzz/artifacts/. The corpora in the repository are only
# read: new inputs go to a temporary directory.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
seconds=${PIYOMARU_FUZZ_SECONDS:-30}
jobs=$(nproc)

cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DPIYOMARU_FUZZ=ON -DBUILD_TESTING=OFF >/dev/null
cmake --build build-fuzz -j"$jobs" --target fuzzers

# The fuzzed code reaches files and programs through the fakes alone: nothing
# in it may call the system's own ways of opening files or starting programs.
forbidden='^(open|open64|openat|creat|fopen|fopen64|freopen|opendir|stat|stat64|lstat|access|exec[lv]p?e?|fexecve|fork|vfork|clone|posix_spawnp?|system|popen|memfd_create|dlopen)$'
if nm -u --no-demangle build-fuzz/fuzz/libpiyomaru_fuzzed.a | awk '{print $2}' | grep -E "$forbidden"; then
  echo "fuzz: the fuzzed sources call the functions above; a fuzzed run must stay inside the fakes"
  exit 1
fi

# Each target with its input size cap, and the options a target fuzzes with
# (the same as fuzz/campaign.sh's).
targets="parse_line:256 result_file:8192 text:1024 formula:4096 run:8192 utf8_input:8192 export:4096"
declare -A options=([run]=-use_counters=0)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
artifacts=$root/build-fuzz/artifacts
rm -rf "$artifacts"

run_target() {
  local name=$1 cap=$2
  mkdir -p "$work/$name" "$artifacts/$name"
  local rc=0
  (cd "$work" && "$root/build-fuzz/fuzz/${name}_fuzzer" -max_total_time="$seconds" -max_len="$cap" \
      -dict="$root/fuzz/$name.dict" ${options[$name]:-} -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="$artifacts/$name/" "$work/$name" "$root/fuzz/corpus/$name") \
      >"$work/$name.log" 2>&1 || rc=$?
  echo "$rc" >"$work/$name.rc"
}

running=0
for entry in $targets; do
  if ((running >= jobs)); then
    wait -n
    running=$((running - 1))
  fi
  run_target "${entry%%:*}" "${entry##*:}" &
  running=$((running + 1))
done
wait

failed=0
for entry in $targets; do
  name=${entry%%:*}
  rc=$(cat "$work/$name.rc")
  summary=$(grep -E '^#[0-9]+[[:space:]]+DONE' "$work/$name.log" | tail -1 || true)
  if [[ $rc != 0 ]]; then
    failed=1
    echo "fuzz $name: FAILED (exit status $rc)"
    tail -n 40 "$work/$name.log"
    ls "$artifacts/$name"
  else
    echo "fuzz $name: ok  ${summary}"
  fi
done
exit "$failed"
