#!/usr/bin/env bash
# The stop and a turnout click under a flood of writes, against a command station on a
# pseudo-terminal that sends its frames at the pace of its 230400-baud line:
#   - a permitted network client queues 3000 bus writes and keeps sending;
#   - a timetable sequence writes the bus in a loop without a wait (3000 writes, then more).
# Prints the frames from the click until the power-off write, and then the turnout's write,
# reached the station. Goals: the stop within 2 frames, the click within 3.
#   scripts/writepath-bench.sh [BUILD_DIR]      (default build-rel; built when missing)
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR="${1:-build-rel}"
if [ ! -x "$BUILD_DIR/bin/opsdesk_writepath_bench" ]; then
  [ -f "$BUILD_DIR/build.ninja" ] || cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKV_BUILD_BENCH=ON
  cmake --build "$BUILD_DIR" --target opsdesk_writepath_bench
fi
OUT="$(mktemp)"
trap 'rm -f "$OUT"' EXIT
"$BUILD_DIR/bin/opsdesk_writepath_bench" --benchmark_format=json > "$OUT"
python3 - "$OUT" <<'PY'
import json, sys
runs = json.load(open(sys.argv[1]))["benchmarks"]
ok = True
print(f"{'flood':32} {'writes':>7} {'queued':>7} {'stop':>6} {'click':>6}   (frames; goals: stop <= 2, click <= 3)")
for r in runs:
    stop, click = int(r["stop_frames"]), int(r["click_frames"])
    good = 0 <= stop <= 2 and 0 <= click <= 3
    ok = ok and good
    print(f"{r['name']:32} {int(r['writes_flooded']):7} {int(r['queued_at_stop']):7} {stop:6} {click:6}   {'ok' if good else 'MISSED'}")
sys.exit(0 if ok else 1)
PY
