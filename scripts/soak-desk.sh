#!/usr/bin/env bash
# Runs the operating desk against the simulated command station for a while, with a steady
# stream of bus changes, and prints the desk's memory at intervals: a leak shows as a line
# that keeps rising after the first minute.
#
#   scripts/soak-desk.sh [SECONDS [INTERVAL]]      defaults: 600 s, a sample every 30 s
#
# Uses the programs of BUILD_DIR (default build-rel); build them first with
#   cmake --build build-rel --target opsdesk sxsim
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT="$PWD"
BUILD_DIR="${BUILD_DIR:-build-rel}"
DURATION="${1:-600}"
INTERVAL="${2:-30}"
BIN="$ROOT/$BUILD_DIR/bin"
for program in opsdesk sxsim; do
  if [ ! -x "$BIN/$program" ]; then
    echo "No $program in $BUILD_DIR/bin: cmake --build $BUILD_DIR --target opsdesk sxsim" >&2
    exit 2
  fi
done

DATA="$(mktemp -d "${TMPDIR:-/tmp}/kv-soak.XXXXXX")"
cp -r "$ROOT/examples/demo/." "$DATA/"
mkfifo "$DATA/sim-control"

SIM_PID="" DESK_PID="" LOAD_PID=""
cleanup() {
  [ -n "$LOAD_PID" ] && kill "$LOAD_PID" 2>/dev/null || true
  if [ -n "$DESK_PID" ] && kill -0 "$DESK_PID" 2>/dev/null; then
    kill -TERM "$DESK_PID" 2>/dev/null || true   # the desk's orderly shut-down
    for _ in $(seq 1 50); do kill -0 "$DESK_PID" 2>/dev/null || break; sleep 0.1; done
    kill -KILL "$DESK_PID" 2>/dev/null || true
  fi
  exec 3>&- 2>/dev/null || true
  [ -n "$SIM_PID" ] && kill "$SIM_PID" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$DATA"
}
trap cleanup EXIT

# The simulated station on the link the demo's COM 1 names; its control lines come from a FIFO
# that this script holds open.
"$BIN/sxsim" --kind 5 --link "$DATA/sxsim-com1" --feedback '1:12:3=!1:13:3' --script "$DATA/Demo_Zug.sxs" \
  < "$DATA/sim-control" > /dev/null 2> "$DATA/sxsim.err" &
SIM_PID=$!
exec 3> "$DATA/sim-control"
for _ in $(seq 1 50); do [ -e "$DATA/sxsim-com1" ] && break; sleep 0.1; done
[ -e "$DATA/sxsim-com1" ] || { echo "sxsim did not start:" >&2; cat "$DATA/sxsim.err" >&2; exit 1; }

QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}" "$BIN/opsdesk" --data "$DATA" > "$DATA/desk.log" 2>&1 &
DESK_PID=$!

# The load: 20 bytes of bus line 1 (addresses 90..109, no object of the demo) change every
# 50 ms, about 400 bus changes a second on top of the demo train.
(
  value=0
  while :; do
    value=$((1 - value))
    for address in $(seq 90 109); do echo "set 1 $address 1 $value"; done
    sleep 0.05
  done
) >&3 &
LOAD_PID=$!

memory() {   # VmRSS and VmHWM of the desk in kB
  awk '/^VmRSS:/ { rss = $2 } /^VmHWM:/ { hwm = $2 } END { print rss, hwm }' "/proc/$DESK_PID/status"
}

echo "Desk $DESK_PID on $DATA for $DURATION s, a sample every $INTERVAL s"
printf '%8s %12s %12s\n' "seconds" "rss_kB" "peak_kB"
START=$(date +%s)
FIRST_AFTER_WARMUP=""
LAST=""
while :; do
  sleep "$INTERVAL"
  if ! kill -0 "$DESK_PID" 2>/dev/null; then
    echo "The desk ended early:" >&2
    cat "$DATA/desk.log" >&2
    exit 1
  fi
  ELAPSED=$(( $(date +%s) - START ))
  read -r RSS HWM < <(memory)
  printf '%8d %12d %12d\n' "$ELAPSED" "$RSS" "$HWM"
  [ -z "$FIRST_AFTER_WARMUP" ] && [ "$ELAPSED" -ge 60 ] && FIRST_AFTER_WARMUP="$RSS"
  LAST="$RSS"
  [ "$ELAPSED" -ge "$DURATION" ] && break
done
if [ -n "$FIRST_AFTER_WARMUP" ]; then
  echo "Growth after the first minute: $((LAST - FIRST_AFTER_WARMUP)) kB"
fi
