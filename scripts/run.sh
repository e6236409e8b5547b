#!/usr/bin/env bash
# Builds the suite (release) and starts the operating desk on a fresh copy of the demo layout.
# scripts/run.sh PROGRAM [ARGS...] starts another program of the suite there instead
# (hubmenu, trackdraw, routeedit, schededit, locobase, busconf, buswatch, flasher, linkconfig).
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT="$PWD"

scripts/install-deps.sh

BUILD_DIR="${BUILD_DIR:-build-release}"
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKV_BUILD_TESTS=OFF -DKV_BUILD_BENCH=OFF
cmake --build "$BUILD_DIR" -j "$(nproc)"

PROGRAM=opsdesk
if [ $# -gt 0 ] && [ "${1#-}" = "$1" ]; then
  PROGRAM="$1"
  shift
  if [ ! -x "$ROOT/$BUILD_DIR/bin/$PROGRAM" ]; then
    echo "No program \"$PROGRAM\" in $BUILD_DIR/bin." >&2
    exit 2
  fi
fi

DATA="${KV_DATA:-$HOME/.local/share/kalvora/demo}"
mkdir -p "$DATA"
# A fresh copy of the demo each start, so the demo always starts the same.
cp -r "$ROOT/examples/demo/." "$DATA/"
echo "Data folder: $DATA"

# The demo reaches the layout through COM 1, which its preferences map to the link
# "sxsim-com1" in the data folder: the simulated command station answers there, unless
# KV_NO_SIM is set (then the preferences' device of COM 1 is used as it is).
SIM_PID=""
if [ -z "${KV_NO_SIM:-}" ]; then
  # The station answers at the pace of its baud rate, as a real one does (sxsim's default).
  # Turnout W3 of the demo reports its position on address 13 (contact set = straight).
  SIM_ARGS=(--kind 5 --link "$DATA/sxsim-com1" --feedback '1:12:3=!1:13:3')
  # A train runs round the demo loop, so the occupancy shows without hardware.
  [ -f "$DATA/Demo_Zug.sxs" ] && SIM_ARGS+=(--script "$DATA/Demo_Zug.sxs")
  # The firmware updater meets the station in its programming mode ("ORBA starten" leaves it).
  [ "$PROGRAM" = flasher ] && SIM_ARGS+=(--bootloader)
  "$ROOT/$BUILD_DIR/bin/sxsim" "${SIM_ARGS[@]}" > "$DATA/sxsim.log" 2>&1 &
  SIM_PID=$!
  for _ in $(seq 1 50); do [ -e "$DATA/sxsim-com1" ] && break; sleep 0.1; done
  echo "Simulated command station on $DATA/sxsim-com1"
fi
stop_sim() { [ -n "$SIM_PID" ] && kill "$SIM_PID" 2>/dev/null; wait 2>/dev/null || true; }
trap stop_sim EXIT

DESK=("$ROOT/$BUILD_DIR/bin/$PROGRAM" --data "$DATA" "$@")
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "No display found: starting under xvfb-run"
  DESK=(xvfb-run -a "${DESK[@]}")
fi
"${DESK[@]}"
# The main menu hands over to the program it starts and ends; that program starts the menu
# again when it ends. The simulator stays while any program still works in this data folder.
while pgrep -f -- "--data $DATA" >/dev/null 2>&1; do sleep 1; done
