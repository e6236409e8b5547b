#!/usr/bin/env bash
# Builds the readers' libFuzzer targets with clang (AddressSanitizer, UndefinedBehaviorSanitizer)
# and runs each for SECONDS (default 60) on its seed corpus in fuzz/corpus.
#
#   scripts/fuzz.sh [SECONDS]
#
# Environment: BUILD_DIR (default build-fuzz), JOBS (targets at once, default half the cores),
# FUZZERS (a regex of target names, default all), RUNS (a fixed number of inputs with a fixed
# seed instead of the time: the same inputs every time, as CI wants).
# Inputs found on the way are kept in $BUILD_DIR/fuzz-work/<target> (never in the tree);
# crashes, leaks and hangs in $BUILD_DIR/fuzz-findings/<target>. Exits non-zero on a finding.
set -uo pipefail
cd "$(dirname "$0")/.."

SECONDS_EACH="${1:-60}"
BUILD_DIR="${BUILD_DIR:-build-fuzz}"
JOBS="${JOBS:-$(( $(nproc) / 2 > 0 ? $(nproc) / 2 : 1 ))}"
FUZZERS="${FUZZERS:-.}"
RUNS="${RUNS:-}"
LIMIT=(-max_total_time="$SECONDS_EACH")
[ -n "$RUNS" ] && LIMIT=(-runs="$RUNS" -seed=1 -max_total_time="$SECONDS_EACH")

if ! command -v clang++ > /dev/null; then
  echo "clang++ is not installed: no fuzzing." >&2
  exit 2
fi
if [ ! -f "$BUILD_DIR/build.ninja" ]; then
  CC=clang CXX=clang++ cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DKV_BUILD_FUZZ=ON -DKV_BUILD_TESTS=OFF -DKV_BUILD_BENCH=OFF > /dev/null || exit 1
fi

# The sanitizers stop at the first report; the fuzzer writes the input that caused it.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:symbolize=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

TARGETS=()
for dir in fuzz/corpus/*/; do
  name="$(basename "$dir")"
  [[ "$name" =~ $FUZZERS ]] && TARGETS+=("$name")
done
cmake --build "$BUILD_DIR" -j "$(nproc)" --target "${TARGETS[@]}" || exit 1

run_one() {
  local name="$1"
  local work="$BUILD_DIR/fuzz-work/$name" findings="$BUILD_DIR/fuzz-findings/$name"
  local scratch="$BUILD_DIR/fuzz-scratch/$name"
  mkdir -p "$work" "$findings" "$scratch"
  # The working corpus first: libFuzzer adds new inputs to the first folder only. Readers
  # that take a path get their files in a scratch folder, removed afterwards.
  TMPDIR="$scratch" "$BUILD_DIR/bin/$name" "${LIMIT[@]}" -timeout=60 -rss_limit_mb=4096 \
    -print_final_stats=1 -artifact_prefix="$findings/" "$work" "fuzz/corpus/$name" \
    > "$BUILD_DIR/fuzz-findings/$name.log" 2>&1
  local rc=$?
  rm -rf "$scratch"
  local runs
  runs=$(grep -m1 'stat::number_of_executed_units' "$BUILD_DIR/fuzz-findings/$name.log" | awk '{ print $2 }')
  # A slow unit is no fault by itself (a loaded machine makes any input slow): it is listed,
  # and a real hang ends the run as a timeout finding.
  local found slow
  found=$(find "$findings" -type f ! -name 'slow-unit-*' | wc -l)
  slow=$(find "$findings" -type f -name 'slow-unit-*' | wc -l)
  printf '%-24s %10s executions  %s finding(s)%s%s\n' "$name" "${runs:-?}" "$found" \
    "$([ "$slow" -gt 0 ] && echo "  $slow slow input(s) kept")" \
    "$([ "$rc" -ne 0 ] && echo "  (exit $rc, log $BUILD_DIR/fuzz-findings/$name.log)")"
  if [ "$rc" -eq 0 ] && [ "$found" -eq 0 ]; then
    rm -f "$BUILD_DIR/fuzz-findings/$name.failed"
  else
    touch "$BUILD_DIR/fuzz-findings/$name.failed"
  fi
}

echo "${#TARGETS[@]} targets, ${RUNS:+$RUNS inputs or }$SECONDS_EACH s each, $JOBS at once"
for name in "${TARGETS[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$JOBS" ]; do
    wait -n
  done
  run_one "$name" &
done
wait
if ls "$BUILD_DIR"/fuzz-findings/*.failed > /dev/null 2>&1; then
  echo "Findings in $BUILD_DIR/fuzz-findings."
  exit 1
fi
echo "No findings."
