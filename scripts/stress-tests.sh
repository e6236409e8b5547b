#!/usr/bin/env bash
# Runs the whole test suite N times (default 10), PARALLEL runs at a time (default all N at
# once), on a machine kept busy by a CPU load of its own, and lists every test that failed at
# least once with how often it failed, with the peak and the mean load average of the runs.
#
#   scripts/stress-tests.sh [N]
#
# Environment: BUILD_DIR (default build-test, built as CI builds it when missing),
# JOBS (ctest jobs per run, default 2), PARALLEL (runs at a time, default N; fewer keep the
# load near LOAD + PARALLEL x JOBS), LOAD (busy processes, default one per core),
# TIMEOUT (per test, seconds, default 600), FILTER (a ctest -R regex, default all tests),
# NO_BUILD=1 (run the build folder as it is).
# The runs share one temporary folder on purpose: tests that collide there fail here.
set -uo pipefail
cd "$(dirname "$0")/.."

N="${1:-10}"
BUILD_DIR="${BUILD_DIR:-build-test}"
JOBS="${JOBS:-2}"
PARALLEL="${PARALLEL:-$N}"
LOAD="${LOAD:-$(nproc)}"
TIMEOUT="${TIMEOUT:-600}"
FILTER="${FILTER:-}"
for value in "$N" "$PARALLEL" "$JOBS" "$LOAD" "$TIMEOUT"; do
  case "$value" in
    '' | *[!0-9]*)
      echo "N, PARALLEL, JOBS, LOAD and TIMEOUT must be whole numbers, not \"$value\"" >&2
      exit 2
      ;;
  esac
done
[ "$N" -ge 1 ] && [ "$PARALLEL" -ge 1 ] && [ "$JOBS" -ge 1 ] || {
  echo "N, PARALLEL and JOBS must be at least 1" >&2
  exit 2
}
[ "$PARALLEL" -gt "$N" ] && PARALLEL="$N"

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$PWD/scripts/lsan.supp:print_suppressions=0}"

if [ ! -f "$BUILD_DIR/CTestTestfile.cmake" ]; then
  cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKV_SANITIZE=ON -DKV_BUILD_TESTS=ON \
    -DKV_BUILD_BENCH=ON || exit 1
fi
[ "${NO_BUILD:-0}" = 1 ] || cmake --build "$BUILD_DIR" -j "$(nproc)" || exit 1

OUT="$(mktemp -d "${TMPDIR:-/tmp}/kv-stress-XXXXXX")"
LOAD_PIDS=()
stop_load() {
  for pid in "${LOAD_PIDS[@]}"; do
    kill "$pid" 2> /dev/null
  done
  wait "${LOAD_PIDS[@]}" 2> /dev/null
}
trap stop_load EXIT

# The load: stress-ng where it is installed, else a busy loop per process.
if [ "$LOAD" -gt 0 ]; then
  if command -v stress-ng > /dev/null; then
    stress-ng --cpu "$LOAD" --quiet > /dev/null 2>&1 &
    LOAD_PIDS+=($!)
  else
    for _ in $(seq "$LOAD"); do
      (while :; do :; done) &
      LOAD_PIDS+=($!)
    done
  fi
fi

echo "$N runs of the suite, $PARALLEL at a time, $JOBS jobs each, with $LOAD busy processes on $(nproc) cores"
START=$(date +%s)
RUN_PIDS=()
STARTED=0
PEAK=0
LOAD_SUM=0
SAMPLES=0
start_run() {
  STARTED=$((STARTED + 1))
  ctest --test-dir "$BUILD_DIR" -j "$JOBS" --timeout "$TIMEOUT" --output-on-failure ${FILTER:+-R "$FILTER"} \
    > "$OUT/run-$STARTED.log" 2>&1 &
  RUN_PIDS+=($!)
}
# Every 5 s: a new run for each one that ended, and a sample of the one-minute load average.
while :; do
  running=0
  for pid in "${RUN_PIDS[@]}"; do
    kill -0 "$pid" 2> /dev/null && running=$((running + 1))
  done
  while [ "$running" -lt "$PARALLEL" ] && [ "$STARTED" -lt "$N" ]; do
    start_run
    running=$((running + 1))
  done
  [ "$running" -eq 0 ] && break
  load=$(cut -d' ' -f1 /proc/loadavg)
  PEAK=$(awk -v a="$load" -v b="$PEAK" 'BEGIN { print (a > b) ? a : b }')
  LOAD_SUM=$(awk -v a="$load" -v b="$LOAD_SUM" 'BEGIN { print a + b }')
  SAMPLES=$((SAMPLES + 1))
  sleep 5
done
MEAN=$(awk -v s="$LOAD_SUM" -v n="$SAMPLES" 'BEGIN { printf "%.1f", (n > 0) ? s / n : 0 }')
wait "${RUN_PIDS[@]}" 2> /dev/null
stop_load
trap - EXIT

# Every finished test has a line "12/950 Test #12: Suite.Test ....   Passed   0.10 sec" (or
# "***Failed", "***Timeout", "***Exception: ...", "Not Run").
cat "$OUT"/run-*.log | sed -nE 's/^ *[0-9]+\/[0-9]+ +Test +#[0-9]+: ([^ ]+) \.*[ *]*(.*)$/\1 \2/p' > "$OUT/results.txt"
TOTAL=$(wc -l < "$OUT/results.txt")
grep -v ' Passed ' "$OUT/results.txt" | sed -E 's/ +[0-9.]+ sec$//' | sort | uniq -c | sort -rn > "$OUT/failures.txt"
UNFINISHED=$(grep -L 'tests passed' "$OUT"/run-*.log | wc -l)
echo "Elapsed $(($(date +%s) - START)) s, load average peak $PEAK and mean $MEAN on $(nproc) cores," \
  "$TOTAL test runs finished in $N runs ($UNFINISHED runs cut short)"
if [ -s "$OUT/failures.txt" ]; then
  echo "Tests that failed at least once (count, test, how):"
  cat "$OUT/failures.txt"
  echo "Logs in $OUT"
  exit 1
fi
echo "No test failed in $N runs."
rm -rf "$OUT"
