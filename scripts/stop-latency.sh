#!/usr/bin/env bash
# The stop's way to the station on the real desk: opsdesk under its own Xvfb with the paced
# simulated command station, 20 stops per case from the key Ctrl+N (xdotool) and from a
# network client's "Z" (see scripts/stop-latency.py for the cases and the options).
#
#   scripts/stop-latency.sh [--runs N] [--cases idle,flood20k,flood200k,timetable,requester,savebox,own2k,mixed6k,mixed140k]
#
# Uses the programs of BUILD_DIR (default build-rel, an optimized build); build them first with
#   cmake -S . -B build-rel -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKV_BUILD_TESTS=OFF
#   cmake --build build-rel --target opsdesk sxsim
set -euo pipefail
cd "$(dirname "$0")/.."
command -v python3 > /dev/null || { echo "python3 is needed" >&2; exit 2; }
exec python3 scripts/stop-latency.py "$@"
