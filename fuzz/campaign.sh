#!/usr/bin/env bash
# A longer fuzzing campaign: every target for MINUTES (default 10), several at
# once, going on past crashes; then the inputs that reach new coverage are
# merged into fuzz/corpus/<target>, each corpus kept to a few hundred files.
#
# Usage: fuzz/campaign.sh [MINUTES]
#   PIYOMARU_FUZZ_JOBS    targets fuzzed at once (default 5, one CPU each)
#   PIYOMARU_FUZZ_TARGETS the targets (default: all seven)
#   PIYOMARU_FUZZ_MERGE=0 fuzz only; leave the corpora as they are
#
# Logs, the inputs found and every crash input (crash-*, timeout-*, oom-*)
# are kept under build-fuzz/campaign/<date>/. A crash input that shows a
# fault belongs in fuzz/corpus/<target>/ as regression-<what>, beside the fix.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
minutes=${1:-10}
jobs=${PIYOMARU_FUZZ_JOBS:-5}
selected=${PIYOMARU_FUZZ_TARGETS:-parse_line result_file text formula run utf8_input export}
limit=800  # files a corpus may keep (the run target keeps about 700 once it merges by counters)

declare -A caps=([parse_line]=256 [result_file]=8192 [text]=1024 [formula]=4096 [run]=8192 [utf8_input]=8192
                 [export]=4096)
# The run target is guided by the edges it reaches, not by how often: its
# loops' counts (bytes, lines, files) made eleven thousand features to keep
# and rank, and libFuzzer spent half its time on them (see fuzz/README.md).
declare -A options=([run]=-use_counters=0)

cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DPIYOMARU_FUZZ=ON -DBUILD_TESTING=OFF >/dev/null
cmake --build build-fuzz -j"$jobs" --target fuzzers

out=$root/build-fuzz/campaign/$(date +%Y%m%d-%H%M%S)
mkdir -p "$out"
echo "campaign: $minutes minutes a target, $jobs at once, in $out"

fuzz_target() {
  local name=$1
  mkdir -p "$out/$name" "$out/artifacts/$name"
  # Fork mode with crashes ignored: a finding is saved and the fuzzing goes on.
  (cd "$out" && "$root/build-fuzz/fuzz/${name}_fuzzer" -fork=1 -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 \
      -max_total_time=$((minutes * 60)) -max_len="${caps[$name]}" -dict="$root/fuzz/$name.dict" ${options[$name]:-} \
      -timeout=5 -rss_limit_mb=2048 -artifact_prefix="$out/artifacts/$name/" \
      "$out/$name" "$root/fuzz/corpus/$name") >"$out/$name.log" 2>&1 || true
}

running=0
for name in $selected; do
  if ((running >= jobs)); then
    wait -n || true
    running=$((running - 1))
  fi
  fuzz_target "$name" &
  running=$((running + 1))
done
wait || true

# Inputs found this time and earlier ones (named by their SHA-1) are merged
# into a corpus that starts from the named inputs (seed-*, regression-*...),
# which are always kept. When the set cover still keeps too many, coverage
# counts are left out and only the edges reached decide.
merge_target() {
  local name=$1 corpus=$root/fuzz/corpus/$1 merged=$out/merged-$1 old=$out/old-$1
  local binary=$root/build-fuzz/fuzz/${name}_fuzzer
  local counters
  for counters in 1 0; do
    rm -rf "$merged" "$old"
    mkdir -p "$merged" "$old"
    find "$corpus" -maxdepth 1 -type f -regextype posix-extended ! -regex '.*/[0-9a-f]{40}' -exec cp {} "$merged/" \;
    find "$corpus" -maxdepth 1 -type f -regextype posix-extended -regex '.*/[0-9a-f]{40}' -exec cp {} "$old/" \;
    if ! (cd "$out" && "$binary" -set_cover_merge=1 -use_counters="$counters" -max_len="${caps[$name]}" -timeout=5 \
        -rss_limit_mb=2048 -artifact_prefix="$out/artifacts/$name/" "$merged" "$old" "$out/$name") \
        >"$out/$name.merge-counters$counters.log" 2>&1; then
      echo "$name: the merge failed (see $out/$name.merge-counters$counters.log); its corpus is left as it was"
      return
    fi
    if (($(ls "$merged" | wc -l) <= limit)); then break; fi
  done
  find "$corpus" -maxdepth 1 -type f -delete
  cp "$merged"/* "$corpus/"
}

echo
for name in $selected; do
  stats=$(grep -E '^#[0-9]+: cov:' "$out/$name.log" | tail -1 || true)
  findings=$(ls "$out/artifacts/$name" | wc -l)
  echo "$name: ${stats:-no statistics (see $out/$name.log)}; findings: $findings"
  ls "$out/artifacts/$name" | sed 's/^/    /'
done

if [[ ${PIYOMARU_FUZZ_MERGE:-1} != 0 ]]; then
  echo
  for name in $selected; do
    merge_target "$name"
    # The corpus as it now stands, measured the way a fuzzing run starts.
    final=$(cd "$out" && "$root/build-fuzz/fuzz/${name}_fuzzer" -runs=0 -max_len="${caps[$name]}" \
            -artifact_prefix="$out/artifacts/$name/" "$root/fuzz/corpus/$name" 2>&1 | grep -E 'INITED' | tail -1 || true)
    echo "$name corpus: $(ls "$root/fuzz/corpus/$name" | wc -l) files; ${final#*INITED }"
  done
fi
