#!/usr/bin/env bash
# Runs the randomized interlocking test for many steps, split over parallel processes with
# distinct seeds, and prints the steps per second and every seed that broke an invariant (rerun
# one with
#   KV_INTERLOCKING_SEED=<seed> KV_INTERLOCKING_STEPS=<steps> <build>/bin/buslink_tests \
#     --gtest_filter='RouteInterlocking.Random*'
# or, for the desk's run, <build>/bin/opsdesk_tests --gtest_filter='DeskInterlocking.Random*',
# to see the step and the layout; KV_INTERLOCKING_TRACE_FROM=<step> prints the steps).
#
# RUN chooses the test: buslink (default: the bus side's rig), desk (the desk's core and its
# callers behind a fake port; the seed picks the port kind: command station, PC interface,
# MC2004 or SLX852; KV_INTERLOCKING_PORT=<kind> fixes it), or both (every run of both, same seed).
#
#   scripts/interlocking-soak.sh [TOTAL_STEPS [PROCESSES [STEPS_PER_RUN]]]
#       defaults: 10000000 steps over 3 processes, at most 1000000 steps per run
#
# The total is split exactly: every process runs its share in runs of at most STEPS_PER_RUN
# steps, each run with its own seed (FIRST_SEED + run number; FIRST_SEED defaults to one taken
# from the clock and is printed). Runs are niced by NICE (default 10).
#
# Uses buslink_tests of BUILD_DIR (default build-rel; an absolute path is taken as it is).
# An optimized build without sanitizers is several times faster than build-test; with
# BUILD=1 the script configures and builds it first:
#   cmake -S . -B build-rel -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKV_SANITIZE=OFF \
#     -DKV_BUILD_TESTS=ON -DKV_BUILD_BENCH=OFF
#   cmake --build build-rel -j3 --target buslink_tests opsdesk_tests
set -euo pipefail
cd "$(dirname "$0")/.."
TOTAL="${1:-10000000}"
PROCESSES="${2:-3}"
PER_RUN="${3:-1000000}"
NICE="${NICE:-10}"
BUILD_DIR="${BUILD_DIR:-build-rel}"
RUN="${RUN:-buslink}"
FIRST_SEED="${FIRST_SEED:-$(( $(date +%s) % 1000000000 ))}"
for n in "$TOTAL" "$PROCESSES" "$PER_RUN" "$NICE" "$FIRST_SEED"; do
  case "$n" in
    ''|*[!0-9]*) echo "Not a number: '$n'" >&2; exit 2 ;;
  esac
done
if [ "$TOTAL" -lt 1 ] || [ "$PROCESSES" -lt 1 ] || [ "$PER_RUN" -lt 1 ]; then
  echo "TOTAL_STEPS, PROCESSES and STEPS_PER_RUN must be at least 1" >&2
  exit 2
fi
case "$BUILD_DIR" in
  /*) ;;
  *) BUILD_DIR="$PWD/$BUILD_DIR" ;;
esac
# The test binaries and their filters, one "binary filter" a line.
case "$RUN" in
  buslink) TESTS="buslink_tests RouteInterlocking.Random*" ;;
  desk) TESTS="opsdesk_tests DeskInterlocking.Random*" ;;
  both) TESTS="buslink_tests RouteInterlocking.Random*
opsdesk_tests DeskInterlocking.Random*" ;;
  *) echo "RUN must be buslink, desk or both, not '$RUN'" >&2; exit 2 ;;
esac
TARGETS=$(echo "$TESTS" | awk '{ print $1 }' | tr '\n' ' ')
if [ "${BUILD:-0}" = 1 ]; then
  cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKV_SANITIZE=OFF \
    -DKV_BUILD_TESTS=ON -DKV_BUILD_BENCH=OFF > /dev/null
  # shellcheck disable=SC2086
  nice -n "$NICE" cmake --build "$BUILD_DIR" -j3 --target $TARGETS
fi
for target in $TARGETS; do
  if [ ! -x "$BUILD_DIR/bin/$target" ]; then
    echo "No $BUILD_DIR/bin/$target: build it (BUILD=1 $0 ...), or name another build with BUILD_DIR" >&2
    exit 2
  fi
done
NTESTS=$(echo "$TESTS" | wc -l)
OUT="$(mktemp -d "${TMPDIR:-/tmp}/kv-interlocking.XXXXXX")"
trap 'rm -rf "$OUT"' EXIT
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$PWD/scripts/lsan.supp:print_suppressions=0}"

# One process: its share of the steps in runs, one seed per run; a line per run in $OUT/runs.
process() {
  local p="$1" share="$2" run="$3" steps seed
  while [ "$share" -gt 0 ]; do
    steps=$(( share < PER_RUN ? share : PER_RUN ))
    seed=$(( FIRST_SEED + run ))
    while read -r target filter; do
      if KV_INTERLOCKING_SEED=$seed KV_INTERLOCKING_STEPS=$steps nice -n "$NICE" "$BUILD_DIR/bin/$target" \
          --gtest_filter="$filter" > "$OUT/$seed.$target.log" 2>&1; then
        echo "$seed $steps ok $target" >> "$OUT/runs.$p"
        rm -f "$OUT/$seed.$target.log"
      else
        echo "$seed $steps failed $target" >> "$OUT/runs.$p"
      fi
    done <<< "$TESTS"
    share=$(( share - steps ))
    run=$(( run + PROCESSES ))
  done
}

echo "$TOTAL steps over $PROCESSES processes (at most $PER_RUN steps a run), seeds from $FIRST_SEED, with $TARGETS in $BUILD_DIR"
start=$(date +%s.%N)
for p in $(seq 0 $(( PROCESSES - 1 ))); do
  # The first TOTAL % PROCESSES processes take one step more.
  share=$(( TOTAL / PROCESSES + (p < TOTAL % PROCESSES ? 1 : 0) ))
  process "$p" "$share" "$p" &
done
wait
end=$(date +%s.%N)

cat "$OUT"/runs.* 2>/dev/null | sort -n > "$OUT/runs" || true
steps=$(awk '{ s += $2 } END { print s + 0 }' "$OUT/runs")
runs=$(wc -l < "$OUT/runs")
failed=0
while read -r seed n result target; do
  [ "$result" = ok ] && continue
  failed=$((failed + 1))
  echo "seed $seed ($n steps, $target) broke an invariant:"
  grep -m1 -B2 -A6 "Which is\|Expected equality" "$OUT/$seed.$target.log" || tail -8 "$OUT/$seed.$target.log"
done < "$OUT/runs"
awk -v s="$steps" -v a="$start" -v b="$end" -v j="$PROCESSES" 'BEGIN {
  t = b - a; printf "%d steps in %.1f s: %.0f steps/s (%d processes, %.0f steps/s each)\n", s, t, s / t, j, s / t / j }'
echo "$failed of $runs runs failed"
[ "$steps" -eq $(( TOTAL * NTESTS )) ] || { echo "only $steps of $(( TOTAL * NTESTS )) steps ran" >&2; exit 1; }
[ "$failed" -eq 0 ]
