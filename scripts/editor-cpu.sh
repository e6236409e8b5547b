#!/usr/bin/env bash
# Measures the track-diagram editor's CPU use the way desk-cpu.sh measures the desk's: its
# process CPU time over 10 s, as a share of one core, on a fresh copy of the demo; "idle"
# (the default) with nothing connected, "paced" linked to the simulated command station,
# "train" with a train running round the demo loop as well.
#   scripts/editor-cpu.sh [idle|paced|train] [BUILD_DIR]
exec "$(dirname "$0")/program-cpu.sh" trackdraw editor "${1:-idle}" "${2:-build-rel}"
