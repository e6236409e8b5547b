#!/usr/bin/env bash
# Measures the operating desk's CPU use: its process CPU time over 10 s, as a share of one
# core, on a fresh copy of the demo. With "paced" the desk is linked to the simulated command
# station answering at its baud rate; with "idle" (the default) nothing is connected.
#   scripts/desk-cpu.sh [idle|paced] [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT="$PWD"
MODE="${1:-idle}"
BUILD_DIR="${2:-build-rel}"
SECONDS_MEASURED=10

DATA="$(mktemp -d /tmp/kv_cpu_XXXXXX)"
cp -r "$ROOT/examples/demo/." "$DATA/"
SIM_PID=""
DESK_PID=""
cleanup() {
  [ -n "$DESK_PID" ] && kill "$DESK_PID" 2>/dev/null || true
  [ -n "$SIM_PID" ] && kill "$SIM_PID" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$DATA"
}
trap cleanup EXIT

if [ "$MODE" = paced ]; then
  "$ROOT/$BUILD_DIR/bin/sxsim" --kind 5 --link "$DATA/sxsim-com1" > "$DATA/sxsim.log" 2>&1 &
  SIM_PID=$!
  for _ in $(seq 1 50); do [ -e "$DATA/sxsim-com1" ] && break; sleep 0.1; done
else
  # COM 1 of the demo points at the simulator's link; without it nothing answers.
  rm -f "$DATA/sxsim-com1"
fi

QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}" "$ROOT/$BUILD_DIR/bin/opsdesk" --data "$DATA" > "$DATA/desk.log" 2>&1 &
DESK_PID=$!
sleep 5   # the start-up (ports probed, the diagram drawn)

ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
HZ=$(getconf CLK_TCK)
START=$(ticks "$DESK_PID")
sleep "$SECONDS_MEASURED"
END=$(ticks "$DESK_PID")
awk -v t=$((END - START)) -v hz="$HZ" -v s="$SECONDS_MEASURED" -v m="$MODE" \
  'BEGIN { printf "desk CPU (%s): %.2f s in %d s = %.2f %% of a core\n", m, t / hz, s, 100 * t / hz / s }'
