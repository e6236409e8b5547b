#!/usr/bin/env bash
# Runs the randomized interlocking test for many steps with random seeds, in parallel runs,
# and prints the steps per second and every seed that broke an invariant (rerun one with
#   KV_INTERLOCKING_SEED=<seed> KV_INTERLOCKING_STEPS=<steps> build-test/bin/buslink_tests \
#     --gtest_filter='RouteInterlocking.Random*'
# to see the step and the layout).
#
#   scripts/interlocking-soak.sh [TOTAL_STEPS [STEPS_PER_RUN [JOBS]]]
#       defaults: 10000000 steps, 500000 per run, 4 runs at a time
#
# Uses buslink_tests of BUILD_DIR (default build-rel, else build-test; an absolute path is taken
# as it is); build it first with
#   cmake --build build-rel --target buslink_tests
set -euo pipefail
cd "$(dirname "$0")/.."
TOTAL="${1:-10000000}"
PER_RUN="${2:-500000}"
JOBS="${3:-4}"
BUILD_DIR="${BUILD_DIR:-build-rel}"
[ -x "$BUILD_DIR/bin/buslink_tests" ] || BUILD_DIR=build-test
case "$BUILD_DIR" in
  /*) BIN="$BUILD_DIR/bin/buslink_tests" ;;
  *) BIN="$PWD/$BUILD_DIR/bin/buslink_tests" ;;
esac
if [ ! -x "$BIN" ]; then
  echo "No buslink_tests in build-rel or build-test: cmake --build build-rel --target buslink_tests" >&2
  exit 2
fi
OUT="$(mktemp -d "${TMPDIR:-/tmp}/kv-interlocking.XXXXXX")"
trap 'rm -rf "$OUT"' EXIT
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$PWD/scripts/lsan.supp:print_suppressions=0}"

RUNS=$(( (TOTAL + PER_RUN - 1) / PER_RUN ))
echo "$RUNS runs of $PER_RUN steps with $BIN, $JOBS at a time"
start=$(date +%s.%N)
for run in $(seq 1 "$RUNS"); do
  seed=$(( (RANDOM << 15 | RANDOM) + run ))
  (
    if KV_INTERLOCKING_SEED=$seed KV_INTERLOCKING_STEPS=$PER_RUN "$BIN" \
        --gtest_filter='RouteInterlocking.Random*' > "$OUT/$seed.log" 2>&1; then
      echo ok > "$OUT/$seed.result"
    else
      echo failed > "$OUT/$seed.result"
    fi
  ) &
  while [ "$(jobs -rp | wc -l)" -ge "$JOBS" ]; do
    wait -n || true
  done
done
wait
end=$(date +%s.%N)

failed=0
for result in "$OUT"/*.result; do
  seed="$(basename "$result" .result)"
  if [ "$(cat "$result")" != ok ]; then
    failed=$((failed + 1))
    echo "seed $seed broke an invariant:"
    grep -m1 -A3 "Which is" "$OUT/$seed.log" || tail -5 "$OUT/$seed.log"
  fi
done
steps=$((RUNS * PER_RUN))
awk -v s="$steps" -v a="$start" -v b="$end" -v j="$JOBS" 'BEGIN {
  t = b - a; printf "%d steps in %.1f s: %.0f steps/s (%d runs at a time, %.0f steps/s per run)\n", s, t, s / t, j, s / t / j }'
echo "$failed of $RUNS runs failed"
[ "$failed" -eq 0 ]
