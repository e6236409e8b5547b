#!/usr/bin/env bash
# Measures one program's CPU use: its process CPU time (user + system, from /proc/PID/stat)
# over 10 s, as a share of one core, on a fresh copy of the demo. With "paced" the program is
# linked to the simulated command station answering at its baud rate; with "train" a train
# also runs round the demo loop; with "idle" (the default) nothing is connected.
# The machine's load (/proc/loadavg) is printed with the figure.
#   scripts/program-cpu.sh PROGRAM LABEL [idle|paced|train] [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT="$PWD"
PROGRAM="$1"
LABEL="$2"
MODE="${3:-idle}"
BUILD_DIR="${4:-build-rel}"
SECONDS_MEASURED="${KV_CPU_SECONDS:-10}"

case "$MODE" in
  idle|paced|train) ;;
  *) echo "Unknown mode \"$MODE\" (idle, paced or train)." >&2; exit 2 ;;
esac
for exe in "$PROGRAM" sxsim; do
  if [ ! -x "$ROOT/$BUILD_DIR/bin/$exe" ]; then
    echo "No $exe in $BUILD_DIR/bin: build it first (cmake --build $BUILD_DIR --target $exe)." >&2
    exit 2
  fi
done

DATA="$(mktemp -d "${TMPDIR:-/tmp}/kv_cpu_XXXXXX")"
cp -r "$ROOT/examples/demo/." "$DATA/"
SIM_PID=""
PROGRAM_PID=""
cleanup() {
  [ -n "$PROGRAM_PID" ] && kill "$PROGRAM_PID" 2>/dev/null || true
  [ -n "$SIM_PID" ] && kill "$SIM_PID" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$DATA"
}
trap cleanup EXIT

if [ "$MODE" = idle ]; then
  # COM 1 of the demo points at the simulator's link; without it nothing answers.
  rm -f "$DATA/sxsim-com1"
else
  SIM_ARGS=(--kind 5 --link "$DATA/sxsim-com1")
  [ "$MODE" = train ] && SIM_ARGS+=(--script "$DATA/Demo_Zug.sxs")
  "$ROOT/$BUILD_DIR/bin/sxsim" "${SIM_ARGS[@]}" > "$DATA/sxsim.log" 2>&1 &
  SIM_PID=$!
  for _ in $(seq 1 50); do [ -e "$DATA/sxsim-com1" ] && break; sleep 0.1; done
fi

QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}" "$ROOT/$BUILD_DIR/bin/$PROGRAM" --data "$DATA" > "$DATA/program.log" 2>&1 &
PROGRAM_PID=$!
sleep 5   # the start-up (ports probed, the diagram drawn)
if ! kill -0 "$PROGRAM_PID" 2>/dev/null; then
  echo "$PROGRAM ended during its start-up:" >&2
  cat "$DATA/program.log" >&2
  exit 1
fi

ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
HZ=$(getconf CLK_TCK)
START=$(ticks "$PROGRAM_PID")
sleep "$SECONDS_MEASURED"
END=$(ticks "$PROGRAM_PID")
LOAD=$(cut -d' ' -f1-3 /proc/loadavg)
awk -v t=$((END - START)) -v hz="$HZ" -v s="$SECONDS_MEASURED" -v m="$MODE" -v l="$LABEL" -v load="$LOAD" \
  'BEGIN { printf "%s CPU (%s): %.2f s in %d s = %.2f %% of a core (load %s)\n", l, m, t / hz, s, 100 * t / hz / s, load }'
