#!/usr/bin/env bash
# Measures the operating desk's CPU use: its process CPU time over 10 s, as a share of one
# core, on a fresh copy of the demo. With "paced" the desk is linked to the simulated command
# station answering at its baud rate, with "train" a train runs round the demo loop as well;
# with "idle" (the default) nothing is connected.
#   scripts/desk-cpu.sh [idle|paced|train] [BUILD_DIR]
exec "$(dirname "$0")/program-cpu.sh" opsdesk desk "${1:-idle}" "${2:-build-rel}"
