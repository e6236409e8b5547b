#!/usr/bin/env bash
# Runs the operating desk against the simulated command station for a while under load and
# prints the desk's memory at intervals: a leak shows as a line that keeps rising after the
# first minute. The load:
#   - a steady stream of bus changes from the station (bus 1, addresses 90..109);
#   - a permitted network client (scripts/soak-flood-client.py) that logs in, switches the
#     station power on and sends bus writes without a pause (bus 0, addresses 40..87),
#     logging in again whenever its connection ends;
#   - the timetable, switched on by the desk at its start: the demo's first sequence and a
#     sequence that writes the bus in a loop without a wait (bus 0, addresses 100 and 101).
# At the end a second client sends the stop (power off) while the flood goes on, and the script
# waits until the station's power is off; then the flood stops and the client asks for the bus
# image and the toolbar states. The script prints the counts (messages sent; writes that
# reached the station from the client and from the loop), the first sample after a minute, the
# last, the highest and the slope after the first minute. The exit code is 0 only when the desk
# lived, the stop reached the station and the desk answered.
#
#   scripts/soak-desk.sh [SECONDS [INTERVAL]]      defaults: 600 s, a sample every 30 s
#
# Uses the programs of BUILD_DIR (default build-rel); build them first with
#   cmake --build build-rel --target opsdesk sxsim
# KEEP_DATA=1 keeps the data folder (the desk's and the client's output) for a look.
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

command -v python3 > /dev/null || { echo "python3 is needed for the network client" >&2; exit 2; }

DATA="$(mktemp -d "${TMPDIR:-/tmp}/kv-soak.XXXXXX")"
cp -r "$ROOT/examples/demo/." "$DATA/"
mkfifo "$DATA/sim-control"

# The desk's server on a free port, with the clients "Soak" and "SoakStop" permitted; the timetable it loads
# is the demo's first sequence and, as the second, a loop without a wait: toggle a bit, set a
# byte, clear it, jump back. The desk switches the timetable on by itself (AutoLoadDo).
PORT="$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')"
CLIENT=Soak STOP_CLIENT=SoakStop
sed -i -e "s/^Port = 6666\r\$/Port = $PORT\r/" \
  -e "s/^ClientName1 = .*\$/ClientName1 = $CLIENT\r/" -e "s/^ClientAktiv1 = .*\$/ClientAktiv1 = 1\r/" \
  -e "s/^ClientName2 = .*\$/ClientName2 = $STOP_CLIENT\r/" -e "s/^ClientAktiv2 = .*\$/ClientAktiv2 = 1\r/" \
  -e "s|^AutoLoadFP3 = .*\$|AutoLoadFP3 = Fahrplan/Soak.fp3\r|" -e "s/^AutoLoadDo = .*\$/AutoLoadDo = 1\r/" \
  "$DATA/QX_PREF_Alle_V3.pref"
grep -q "^Port = $PORT" "$DATA/QX_PREF_Alle_V3.pref" || { echo "the demo's server settings have changed" >&2; exit 2; }
{
  sed '/^;/d; /^ 2,/d' "$DATA/Fahrplan/Demo_Desk.fp3"
  printf '%s\r\n' \
    ' 2,     0,,Soak,Schreibschleife,,,,,,,0,0,,0,0,' \
    ' 2,     1,,SX-Adresse,Bit umschalten (1 von 8),Adr,100,Bus,0,Bit,1,0,0,,3,31,' \
    ' 2,     2,,SX-Adresse,Wert setzen (alle 8 Bits),Adr,101,Bus,0,Wert,255,0,0,,4,31,' \
    ' 2,     3,,SX-Adresse,Wert setzen (alle 8 Bits),Adr,101,Bus,0,Wert,0,0,0,,4,31,' \
    ' 2,     4,,Gehe zu,Aktion Nummer,Akt,1,,,,,0,0,,23,7,'
} > "$DATA/Fahrplan/Soak.fp3"

SIM_PID="" DESK_PID="" LOAD_PID="" CLIENT_PID=""
cleanup() {
  [ -n "$CLIENT_PID" ] && kill "$CLIENT_PID" 2>/dev/null || true
  [ -n "$LOAD_PID" ] && kill "$LOAD_PID" 2>/dev/null || true
  if [ -n "$DESK_PID" ] && kill -0 "$DESK_PID" 2>/dev/null; then
    kill -TERM "$DESK_PID" 2>/dev/null || true   # the desk's orderly shut-down
    for _ in $(seq 1 50); do kill -0 "$DESK_PID" 2>/dev/null || break; sleep 0.1; done
    kill -KILL "$DESK_PID" 2>/dev/null || true
  fi
  exec 3>&- 2>/dev/null || true
  [ -n "$SIM_PID" ] && kill "$SIM_PID" 2>/dev/null || true
  wait 2>/dev/null || true
  if [ -n "${KEEP_DATA:-}" ]; then echo "Data kept in $DATA"; else rm -rf "$DATA"; fi
}
trap cleanup EXIT

# The simulated station on the link the demo's COM 1 names; its control lines come from a FIFO
# that this script holds open, its answers go to sxsim.out, every write it takes to writes.log.
"$BIN/sxsim" --kind 5 --link "$DATA/sxsim-com1" --feedback '1:12:3=!1:13:3' --script "$DATA/Demo_Zug.sxs" \
  --write-log "$DATA/writes.log" < "$DATA/sim-control" > "$DATA/sxsim.out" 2> "$DATA/sxsim.err" &
SIM_PID=$!
exec 3> "$DATA/sim-control"
for _ in $(seq 1 50); do [ -e "$DATA/sxsim-com1" ] && break; sleep 0.1; done
[ -e "$DATA/sxsim-com1" ] || { echo "sxsim did not start:" >&2; cat "$DATA/sxsim.err" >&2; exit 1; }

# The FIFO's writing end (3) stays with this script: the desk and the client do not inherit it.
QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}" "$BIN/opsdesk" --data "$DATA" > "$DATA/desk.log" 2>&1 3>&- &
DESK_PID=$!

# The station's load: 20 bytes of bus line 1 (addresses 90..109) change every 50 ms, about 400
# bus changes a second on top of the demo train.
(
  value=0
  while :; do
    value=$((1 - value))
    for address in $(seq 90 109); do echo "set 1 $address 1 $value"; done
    sleep 0.05
  done
) >&3 &
LOAD_PID=$!

# The flooding client; it tries again until the desk's server listens.
python3 "$ROOT/scripts/soak-flood-client.py" --port "$PORT" --name "$CLIENT" --stats "$DATA/client.stats" \
  > "$DATA/client.out" 2>&1 3>&- &
CLIENT_PID=$!

# The station's answer to a control line: the first line after what sxsim.out held before that
# matches the pattern (empty after 2 s).
sim_answer() {   # LINE PATTERN
  local before
  before=$(wc -l < "$DATA/sxsim.out")
  echo "$1" >&3
  for _ in $(seq 1 100); do
    if tail -n +"$((before + 1))" "$DATA/sxsim.out" | grep -m1 -E "$2"; then return; fi
    sleep 0.02
  done
}

sample() {   # VmRSS, VmHWM (kB), threads and open descriptors of the desk
  awk '/^VmRSS:/ { rss = $2 } /^VmHWM:/ { hwm = $2 } /^Threads:/ { thr = $2 } END { print rss, hwm, thr }' \
    "/proc/$DESK_PID/status"
  ls "/proc/$DESK_PID/fd" | wc -l
}

client_sent() {
  awk '{ print $2 }' "$DATA/client.stats" 2>/dev/null || echo 0
}

echo "Desk $DESK_PID on $DATA (server port $PORT) for $DURATION s, a sample every $INTERVAL s"
printf '%8s %10s %10s %8s %6s %12s\n' "seconds" "rss_kB" "peak_kB" "threads" "fds" "client_sent"
START=$(date +%s)
SAMPLES=()   # "seconds rss" of every sample
while :; do
  sleep "$INTERVAL"
  if ! kill -0 "$DESK_PID" 2>/dev/null; then
    echo "The desk ended early:" >&2
    cat "$DATA/desk.log" >&2
    exit 1
  fi
  ELAPSED=$(( $(date +%s) - START ))
  { read -r RSS HWM THREADS; read -r FDS; } < <(sample)
  printf '%8d %10d %10d %8d %6d %12d\n' "$ELAPSED" "$RSS" "$HWM" "$THREADS" "$FDS" "$(client_sent)"
  SAMPLES+=("$ELAPSED $RSS")
  [ "$ELAPSED" -ge "$DURATION" ] && break
done

# The end: the stop from a second client while the flood goes on, until the station has it.
FAILED=0
POWER_BEFORE="$(sim_answer power '^power (on|off)$')"
STOP_RC=0
python3 "$ROOT/scripts/soak-flood-client.py" --port "$PORT" --name "$STOP_CLIENT" --stop \
  --station "$DATA/sim-control" "$DATA/sxsim.out" 3>&- || STOP_RC=$?
echo "Station power before the stop: ${POWER_BEFORE#power }"
[ "$STOP_RC" -eq 0 ] || { echo "The stop failed (exit code $STOP_RC)" >&2; FAILED=1; }
# Then the flood ends and its client checks the answers.
kill -USR1 "$CLIENT_PID"
CLIENT_RC=0
wait "$CLIENT_PID" || CLIENT_RC=$?
CLIENT_PID=""
cat "$DATA/client.out"
[ "$CLIENT_RC" -eq 0 ] || { echo "The client's checks failed (exit code $CLIENT_RC)" >&2; FAILED=1; }
awk '$1 == 0 && $2 >= 40 && $2 <= 87 { client++ } $1 == 0 && ($2 == 100 || $2 == 101) { loop++ }
  END { printf "Writes the station took: %d from the client'"'"'s messages, %d from the timetable loop\n", client, loop }' \
  "$DATA/writes.log"
if ! kill -0 "$DESK_PID" 2>/dev/null; then
  echo "The desk ended during the checks:" >&2
  cat "$DATA/desk.log" >&2
  exit 1
fi

# The figures: the first sample after a minute, the last, the highest, and the least-squares
# slope of the samples after the first minute.
printf '%s\n' "${SAMPLES[@]}" | awk '
  { t[NR] = $1; r[NR] = $2; if ($2 > max) max = $2 }
  $1 >= 60 { if (first == "") { first = $2; firstT = $1 } n++; sx += $1; sy += $2; sxx += $1 * $1; sxy += $1 * $2 }
  END {
    printf "RSS: %d kB at %d s (first sample after a minute), %d kB at %d s (last), %d kB highest\n", \
      first, firstT, r[NR], t[NR], max
    if (n >= 2 && n * sxx - sx * sx > 0)
      printf "Slope after the first minute: %.1f kB/min over %d samples; growth %d kB\n", \
        60 * (n * sxy - sx * sy) / (n * sxx - sx * sx), n, r[NR] - first
  }'
exit "$FAILED"
