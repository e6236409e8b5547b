#!/usr/bin/env bash
# Builds the suite (release) and starts the operating desk on a fresh copy of the demo layout.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT="$PWD"

scripts/install-deps.sh

BUILD_DIR="${BUILD_DIR:-build-release}"
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKV_BUILD_TESTS=OFF -DKV_BUILD_BENCH=OFF
cmake --build "$BUILD_DIR" -j "$(nproc)"

DATA="${KV_DATA:-$HOME/.local/share/kalvora/demo}"
mkdir -p "$DATA"
# A fresh copy of the demo each start, so the demo always starts the same.
cp -r "$ROOT/examples/demo/." "$DATA/"
echo "Data folder: $DATA"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "No display found: starting under xvfb-run"
  exec xvfb-run -a "$ROOT/$BUILD_DIR/bin/opsdesk" --data "$DATA" "$@"
fi
exec "$ROOT/$BUILD_DIR/bin/opsdesk" --data "$DATA" "$@"
