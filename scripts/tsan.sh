#!/usr/bin/env bash
# Builds the test suite with ThreadSanitizer (g++ -fsanitize=thread) and runs test binaries
# under it; Qt's uninstrumented frames are suppressed by scripts/tsan.supp. Prints the number
# of reports and how many of them show a frame of this project's code.
#
#   scripts/tsan.sh [TARGET...]     default: every *_tests binary
#
# The target "desk-live" is the live desk run: the real desk (opsdesk) on a copy of the demo,
# linked to the simulated command station playing the demo train, under Xvfb with the xcb
# platform, for DURATION seconds. Meanwhile three network clients log in and send bus writes,
# block, route and button requests (scripts/desk-net-clients.py; the first one switches the
# timetable on), and xdotool drives the desk: throttle 1 (open at start with loco BR 218) up
# and down, the diagram colours changed in the settings dialog, and the diagram switched anew
# from the recent-files list. Then the desk is ended the orderly way (SIGTERM).
#
# Environment: BUILD_DIR (default build-tsan), JOBS (build jobs, default all cores),
# FILTER (a --gtest_filter for every binary), DURATION (the live run's seconds, default 600),
# REPORTS (the folder for the reports and logs, default BUILD_DIR/tsan-reports; emptied first).
# The Qt test binaries run under Xvfb with the xcb platform where xvfb-run is installed
# (offscreen otherwise). The live run needs Xvfb and xdotool (apt-get install xvfb xdotool).
set -uo pipefail
cd "$(dirname "$0")/.."
ROOT="$PWD"

BUILD_DIR="${BUILD_DIR:-build-tsan}"
JOBS="${JOBS:-$(nproc)}"
FILTER="${FILTER:-*}"

if [ ! -f "$BUILD_DIR/build.ninja" ]; then
  cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKV_SANITIZE=OFF -DKV_BUILD_TESTS=ON \
    -DKV_BUILD_BENCH=OFF -DCMAKE_CXX_FLAGS="-fsanitize=thread -O1" -DCMAKE_C_FLAGS="-fsanitize=thread -O1" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=thread" -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=thread" > /dev/null || exit 1
fi

DURATION="${DURATION:-600}"
TARGETS=()
LIVE=0
for t in "$@"; do
  if [ "$t" = desk-live ]; then LIVE=1; else TARGETS+=("$t"); fi
done
if [ $# -eq 0 ]; then
  mapfile -t TARGETS < <(ninja -C "$BUILD_DIR" -t targets all 2> /dev/null |
    sed -nE 's#^(bin/)?([a-z_]+_tests): .*#\2#p' | sort -u)
fi
BUILD_TARGETS=("${TARGETS[@]}" sxsim)
[ "$LIVE" = 1 ] && BUILD_TARGETS+=(opsdesk)
if [ "$LIVE" = 1 ]; then
  for tool in Xvfb xdotool; do
    command -v "$tool" > /dev/null || { echo "The live run needs $tool (apt-get install -y xvfb xdotool)." >&2; exit 2; }
  done
fi
# The programs the tests start (the simulator, the stand-ins) are built too.
cmake --build "$BUILD_DIR" -j "$JOBS" --target "${BUILD_TARGETS[@]}" || exit 1

OUT="${REPORTS:-$BUILD_DIR/tsan-reports}"
rm -rf "$OUT"
mkdir -p "$OUT"
OUT="$(cd "$OUT" && pwd)"

# ---- The live desk run (target desk-live).
live_run() {
  local bin="$ROOT/$BUILD_DIR/bin" data port display sim desk xvfb clients
  data="$(mktemp -d "$TMPDIR/kv-tsanlive.XXXXXX")"
  cp -r "$ROOT/examples/demo/." "$data/"
  port="$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')"
  # The server on a free port with three permitted clients; throttle 1 open at start, right
  # of the main window.
  python3 - "$data" "$port" << 'PY'
import sys
data, port = sys.argv[1], sys.argv[2]
def edit(name, change):
    path = f"{data}/{name}"
    lines = open(path, encoding="cp1252", newline="").read().split("\r\n")
    section = ""
    for i, line in enumerate(lines):
        if line.startswith("["):
            section = line.strip()
        key = line.split("=", 1)[0].strip()
        if (section, key) in change:
            lines[i] = f"{key} = {change[(section, key)]}"
    open(path, "w", encoding="cp1252", newline="").write("\r\n".join(lines))
server = {("[Server]", "Port"): port}
for n in (1, 2, 3):
    server[("[Server]", f"ClientName{n}")] = f"LIVE{n}"
    server[("[Server]", f"ClientAktiv{n}")] = 1
edit("QX_PREF_Alle_V3.pref", server)
edit("QX_PREF_opsdesk_V3.pref", {("[Regler]", "Reg01-Lok"): "BR 218", ("[Regler]", "RegMask"): 2,
                                  ("[Regler]", "Reg01-X"): 1300, ("[Regler]", "Reg01-Y"): 0})
PY
  mkfifo "$data/sim-control"
  local pids=()
  live_cleanup() {
    local p
    for p in "${pids[@]}"; do kill "$p" 2> /dev/null; done
    wait 2> /dev/null
  }
  TSAN_OPTIONS="$TSAN_BASE:log_path=$OUT/tsan.sxsim" "$bin/sxsim" --kind 5 --link "$data/sxsim-com1" \
    --feedback '1:12:3=!1:13:3' --script "$data/Demo_Zug.sxs" < "$data/sim-control" > /dev/null 2> "$data/sxsim.err" &
  sim=$!
  pids+=("$sim")
  exec {simctl}> "$data/sim-control"
  for _ in $(seq 1 100); do [ -e "$data/sxsim-com1" ] && break; sleep 0.2; done
  Xvfb -displayfd 1 -screen 0 1920x1080x24 -nolisten tcp > "$data/display" 2> "$data/xvfb.err" &
  xvfb=$!
  for _ in $(seq 1 100); do [ -s "$data/display" ] && break; sleep 0.1; done
  export DISPLAY=":$(head -1 "$data/display")"
  TSAN_OPTIONS="$TSAN_BASE:log_path=$OUT/tsan.desk-live" QT_QPA_PLATFORM=xcb "$bin/opsdesk" --data "$data" \
    > "$OUT/desk-live.log" 2>&1 &
  desk=$!
  pids=("$desk" "${pids[@]}" "$xvfb")
  echo "desk-live: desk $desk on $DISPLAY, data $data, network port $port, $DURATION s"
  live_drive "$desk" "$data" "$port" "$sim"
  # The orderly end: SIGTERM asks the desk to end its session; it stops its worker and writes
  # its files.
  kill -TERM "$desk" 2> /dev/null
  local status=0 waited=0
  while kill -0 "$desk" 2> /dev/null && [ $waited -lt 300 ]; do sleep 1; waited=$((waited + 1)); done
  if kill -0 "$desk" 2> /dev/null; then
    echo "desk-live: the desk did not end within 300 s of SIGTERM" >&2
    kill -KILL "$desk"
    status=1
  fi
  wait "$desk"
  local rc=$?
  exec {simctl}>&-
  live_cleanup
  echo "desk-live: desk exit $rc after the orderly end ($waited s)"
  [ $status = 0 ] && rm -rf "$data"
}

# xdotool: the desk's windows by their titles (the desk runs in German, its default).
window_of() { xdotool search --all --onlyvisible --pid "$1" --name "$2" 2> /dev/null | head -1; }
wait_window() {   # PID TITLE SECONDS: the window's id once it shows
  local w="" i
  for ((i = 0; i < $3 * 2; i++)); do
    w="$(window_of "$1" "$2")"
    [ -n "$w" ] && { echo "$w"; return 0; }
    sleep 0.5
  done
  return 1
}
click() { xdotool mousemove --window "$1" "$2" "$3" click 1; }

# Drives the desk for DURATION seconds. Places are the desk's own at 1920x1080: the main
# window at (20, 20) with the toolbar buttons "open diagram" and "settings", the colour page
# of the settings dialog and Qt's colour dialog.
live_drive() {
  local desk=$1 data=$2 port=$3 main="" throttle="" settings="" chooser="" round=0
  local steps=0 colours=0 resets=0 switches=0 end
  for _ in $(seq 1 600); do
    kill -0 "$desk" 2> /dev/null || { echo "desk-live: the desk ended during its start-up" >&2; return 1; }
    main="$(window_of "$desk" Stellpult)"
    throttle="$(window_of "$desk" "R: 01")"
    [ -n "$main" ] && [ -n "$throttle" ] && break
    sleep 1
  done
  [ -n "$main" ] && [ -n "$throttle" ] || { echo "desk-live: no main window or throttle after 600 s" >&2; return 1; }
  end=$(( $(date +%s) + DURATION ))
  python3 "$ROOT/scripts/desk-net-clients.py" "$port" "$DURATION" LIVE1 LIVE2 LIVE3 > "$OUT/desk-live-clients.log" 2>&1 &
  local clients=$!
  while [ "$(date +%s)" -lt "$end" ] && kill -0 "$desk" 2> /dev/null; do
    round=$((round + 1))
    # Throttle 1: the wanted step up three and down three on alternate rounds.
    # The main window at its place, throttle 1 beside it (the desk places them anew at times).
    xdotool windowmove "$main" 20 20 2> /dev/null
    if throttle="$(window_of "$desk" "R: 01")" && [ -n "$throttle" ]; then
      xdotool windowmove "$throttle" 1300 0 2> /dev/null
      xdotool windowfocus "$throttle" 2> /dev/null
      click "$throttle" 160 12
      if [ $((round % 2)) = 1 ]; then xdotool key --delay 300 Up Up Up; else xdotool key --delay 300 Down Down Down; fi
      steps=$((steps + 3))
    fi
    # The settings dialog stays open on its colour page; it is opened again when a layout
    # switch or anything else closed it.
    settings="$(window_of "$desk" Einstellungen)"
    if [ -z "$settings" ]; then
      click "$main" 80 35
      if settings="$(wait_window "$desk" Einstellungen 60)"; then
        xdotool windowmove "$settings" 1200 300; sleep 2
        click "$settings" 122 24; sleep 2
      fi
    fi
    if [ -n "$settings" ]; then
      local row=$((round % 8))
      if [ $((round % 3)) != 0 ]; then
        # A colour from Qt's colour dialog: one of its basic colours, then OK.
        click "$settings" 255 $((90 + 38 * row))
        if chooser="$(wait_window "$desk" Farbauswahl 60)"; then
          sleep 1
          click "$chooser" $((23 + 28 * (round % 8))) $((42 + 24 * ((round / 8) % 6))); sleep 1
          click "$chooser" 433 381
          colours=$((colours + 1))
        fi
      else
        click "$settings" 341 $((90 + 38 * row))   # the default colour again
        resets=$((resets + 1))
      fi
    fi
    sleep 5
    # Every fourth round the diagram is read anew: the file requester proposes the current one.
    if [ $((round % 4)) = 0 ]; then
      click "$main" 17 35
      local requester
      if requester="$(wait_window "$desk" "Gleisbild" 60)"; then
        sleep 2
        xdotool windowfocus "$requester" 2> /dev/null
        xdotool key Return
        for _ in $(seq 1 120); do [ -z "$(window_of "$desk" "Gleisbild")" ] && break; sleep 0.5; done
        switches=$((switches + 1))
      fi
    fi
  done
  kill -0 "$desk" 2> /dev/null || kill "$clients" 2> /dev/null   # the desk ended early
  wait "$clients"
  echo "desk-live: $round rounds: $steps throttle steps, $colours colours chosen, $resets reset, $switches layout switches; $(cat "$OUT/desk-live-clients.log")"
}
# die_after_fork=0: the desk tests start the simulator (fork and exec) while threads run.
TSAN_BASE="suppressions=$ROOT/scripts/tsan.supp:halt_on_error=0:second_deadlock_stack=1:report_signal_unsafe=0:die_after_fork=0"
export TMPDIR="${TMPDIR:-/tmp}"

for t in "${TARGETS[@]}"; do
  bin="$BUILD_DIR/bin/$t"
  [ -x "$bin" ] || continue
  export TSAN_OPTIONS="$TSAN_BASE:log_path=$OUT/tsan.$t"
  if [[ "$t" == *_ui_tests || "$t" == *_editor_tests ]] && command -v xvfb-run > /dev/null; then
    QT_QPA_PLATFORM=xcb xvfb-run -a "$bin" --gtest_filter="$FILTER" > "$OUT/$t.log" 2>&1
  else
    QT_QPA_PLATFORM=offscreen "$bin" --gtest_filter="$FILTER" > "$OUT/$t.log" 2>&1
  fi
  echo "$t: exit $? ($(grep -c '^\[       OK \]' "$OUT/$t.log") tests passed, $(grep -c '^\[  FAILED  \]' "$OUT/$t.log") failed lines)"
done

[ "$LIVE" = 1 ] && live_run

# One report per "WARNING: ThreadSanitizer" block; a project frame is a frame in this tree.
python3 - "$OUT" "$ROOT" << 'PY'
import glob, os, re, sys
out, root = sys.argv[1], sys.argv[2]
total = count = 0
kinds = {}
# Paths in the debug information may be absolute or relative to the build folder (a compiler
# cache rewrites them): a frame is ours when its file lies in one of the tree's folders.
folders = [d for d in os.listdir(root) if os.path.isdir(os.path.join(root, d)) and not d.startswith((".", "build"))]
ours = re.compile(r"(^|[\s/])(" + "|".join(map(re.escape, folders)) + r")/\S+\.(cpp|h):\d+")
for path in glob.glob(os.path.join(out, "tsan.*")):
    text = open(path, errors="replace").read()
    for block in text.split("==================")[1:]:
        if "WARNING: ThreadSanitizer" not in block:
            continue
        total += 1
        frames = re.findall(r"^\s+#\d+ .*$", block, re.M)
        mine = [f for f in frames if ours.search(f) and "/usr/" not in f]
        if mine:
            count += 1
            kind = re.search(r"WARNING: ThreadSanitizer: ([^(\n]+)", block).group(1).strip()
            key = kind + " | " + mine[0].split(" in ", 1)[-1].strip()
            kinds[key] = kinds.get(key, 0) + 1
print(f"ThreadSanitizer reports: {total}, with a frame of this project: {count}")
for key, n in sorted(kinds.items(), key=lambda kv: -kv[1]):
    print(f"  {n:4d}  {key}")
print(f"Reports in {out}")
PY
