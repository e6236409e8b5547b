#!/usr/bin/env python3
"""A network client of the operating desk that floods it with bus writes.

It logs in under a name the desk permits, switches the station power on once (a "Z"
message; with --timetable the timetable too, an "A" message), then sends bus-write messages without a pause, a rotating set of
addresses with a rising value, while a reader takes whatever the desk sends. A lost
connection is opened again and the client logs in anew. Every second it writes its counts to
the stats file.

On SIGUSR1 (or after --seconds) it stops the flood and checks that the desk still answers:
it asks for the bus image (18 messages) and the toolbar states, waits for the answers and
prints the results; the exit code is 0 only when every answer came.

With --stop it only logs in, sends the stop (a "Z" power-off message) and waits for the
toolbar states as the answer. Given the simulated station's control FIFO and the file its
answers go to, it asks the station for its power every 10 ms from the stop on and prints how
long the power took to go off.

  scripts/soak-flood-client.py --port PORT --name NAME [--seconds N] [--stats FILE]
  scripts/soak-flood-client.py --port PORT --name NAME --stop [--station CONTROL ANSWERS]
"""
import argparse
import os
import signal
import socket
import sys
import threading
import time

MESSAGE = 64
FIRST_BUS_WRITE = 20
TOOLBAR_STATES = 19
HEARTBEAT = 100


def message(*head):
    m = bytearray(MESSAGE)
    m[: len(head)] = bytes(head)
    return bytes(m)


def login_message(name):
    raw = name.encode("cp1252")
    return message(ord("Y"), ord("0"), len(raw), *raw)


class Connection:
    """One logged-in connection; a reader thread counts and keeps what the desk sends."""

    def __init__(self, port, name, timeout=5.0):
        self.sock = socket.create_connection(("127.0.0.1", port), timeout=timeout)
        self.sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        self.sock.sendall(login_message(name))
        reply = self._read_exactly(MESSAGE)
        if reply is None or reply[0] != ord("Y") or reply[1] != ord("1"):
            code = "nothing" if reply is None else "code %d" % reply[0]
            self.sock.close()
            raise ConnectionError("log-in refused (%s)" % code)
        self.diagram = reply[3 : 3 + reply[2]].decode("cp1252", "replace")
        # A send that waits this long means a desk that stopped reading: the flood reconnects.
        self.sock.settimeout(30.0)
        self.lock = threading.Lock()
        self.received = 0
        self.codes = {}            # message code -> count
        self.toolbar = None        # last toolbar states (power, timetable, automatic signals)
        self.image_codes = set()   # bus-image messages seen since clear_image()
        self.closed = False
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()

    def _read_exactly(self, count):
        data = b""
        while len(data) < count:
            chunk = self.sock.recv(count - len(data))
            if not chunk:
                return None
            data += chunk
        return data

    def _read(self):
        pending = b""
        try:
            while True:
                chunk = self.sock.recv(65536)
                if not chunk:
                    break
                pending += chunk
                while len(pending) >= MESSAGE:
                    m, pending = pending[:MESSAGE], pending[MESSAGE:]
                    with self.lock:
                        self.received += 1
                        self.codes[m[0]] = self.codes.get(m[0], 0) + 1
                        if m[0] == TOOLBAR_STATES:
                            self.toolbar = (m[1], m[2], m[3])
                        elif m[0] <= 18 and m[0] != 9:
                            self.image_codes.add(m[0])
        except OSError:
            pass
        self.closed = True

    def clear_image(self):
        with self.lock:
            self.image_codes.clear()
            self.toolbar = None

    def send(self, data):
        self.sock.sendall(data)

    def close(self):
        try:
            self.sock.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass
        self.sock.close()
        self.reader.join(timeout=2)


def station_power_off_after(control, answers, sent, limit=10.0):
    """Seconds from `sent` until the station answers "power off"; None when not within limit."""
    with open(answers, "rb") as f:
        f.seek(0, os.SEEK_END)
        with open(control, "w") as fifo:
            pending = b""
            while time.monotonic() - sent < limit:
                fifo.write("power\n")
                fifo.flush()
                time.sleep(0.01)
                pending += f.read()
                lines = pending.split(b"\n")
                pending = lines.pop()
                for line in lines:
                    if line.strip() == b"power off":
                        return time.monotonic() - sent
    return None


def send_stop(port, name, station):
    try:
        conn = Connection(port, name)
        conn.clear_image()
        conn.send(message(ord("Z"), 0, 0))
        sent = time.monotonic()
        conn.send(message(ord("Y"), ord("6")))
    except (OSError, ConnectionError) as e:
        print("stop: not sent: %s" % e)
        return 1
    ok = True
    if station:
        after = station_power_off_after(station[0], station[1], sent)
        if after is None:
            print("stop: the station's power did NOT go off")
            ok = False
        else:
            print("stop: the station's power was off %.0f ms after the stop was sent (asked every 10 ms)"
                  % (after * 1000))
    deadline = time.monotonic() + 10
    toolbar = None
    while toolbar is None and time.monotonic() < deadline:
        with conn.lock:
            toolbar = conn.toolbar
        time.sleep(0.01)
    conn.close()
    if toolbar is None:
        print("stop: NO ANSWER to the toolbar request")
        return 1
    print("stop: answered, toolbar states power %d, timetable %d, automatic signals %d" % toolbar)
    return 0 if ok else 1


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--port", type=int, required=True)
    ap.add_argument("--name", required=True, help="a client name enabled in the desk's server settings")
    ap.add_argument("--seconds", type=float, default=0, help="flood this long (0: until SIGUSR1)")
    ap.add_argument("--stats", help="file rewritten every second with the counts")
    ap.add_argument("--line", type=int, default=0, help="bus line of the writes (default 0)")
    ap.add_argument("--first", type=int, default=40, help="first address of the writes (default 40)")
    ap.add_argument("--count", type=int, default=48, help="addresses written in turn (default 48)")
    ap.add_argument("--timetable", action="store_true", help="switch the timetable on after the first log-in")
    ap.add_argument("--stop", action="store_true", help="only send the stop and wait for an answer")
    ap.add_argument("--station", nargs=2, metavar=("CONTROL", "ANSWERS"),
                    help="with --stop: the simulated station's control FIFO and its answer file")
    args = ap.parse_args()
    if not (0 <= args.line <= 8 and 0 <= args.first and args.count >= 1 and args.first + args.count <= 112):
        ap.error("the addresses must lie within 0..111 of bus line 0..8")

    if args.stop:
        return send_stop(args.port, args.name, args.station)

    stop = threading.Event()
    signal.signal(signal.SIGUSR1, lambda *_: stop.set())
    signal.signal(signal.SIGTERM, lambda *_: stop.set())
    started = time.monotonic()
    if args.seconds > 0:
        threading.Timer(args.seconds, stop.set).start()

    # One batch of messages, sent with one call: the addresses in turn, each value one more
    # than the address had last time.
    values = [0] * args.count
    sent = 0
    logins = 0
    failures = []
    switched = False
    received_before = 0   # messages of connections already closed
    conn = None
    last_stats = 0.0

    def write_stats(final=False):
        if not args.stats:
            return
        received = received_before + (conn.received if conn else 0)
        text = "sent %d received %d logins %d%s\n" % (sent, received, logins, " final" if final else "")
        tmp = args.stats + ".tmp"
        with open(tmp, "w") as f:
            f.write(text)
        os.replace(tmp, args.stats)

    batch_size = 16
    next_address = 0
    while not stop.is_set():
        if conn is None or conn.closed:
            if conn is not None:
                received_before += conn.received
                conn.close()
                conn = None
            try:
                conn = Connection(args.port, args.name)
                logins += 1
            except (OSError, ConnectionError) as e:
                failures.append(str(e))
                if len(failures) > 50 and logins == 0:
                    print("no log-in: %s" % failures[-1], file=sys.stderr)
                    return 2
                time.sleep(0.2)
                continue
            if not switched:
                conn.send(message(ord("Z"), 0, 1))   # station power on
                if args.timetable:
                    conn.send(message(ord("A"), 1, 1))   # timetable: mode 1 (switch), on
                switched = True
        batch = bytearray()
        for _ in range(batch_size):
            i = next_address
            next_address = (next_address + 1) % args.count
            values[i] = (values[i] + 1) & 0xFF
            batch += message(FIRST_BUS_WRITE + args.line, args.first + i, values[i])
        try:
            conn.send(bytes(batch))
            sent += batch_size
        except OSError:
            conn.closed = True
        now = time.monotonic()
        if now - last_stats >= 1.0:
            last_stats = now
            write_stats()

    # The end: the answers the desk owes.
    ok = conn is not None and not conn.closed
    image_ok = toolbar = None
    if ok:
        try:
            conn.clear_image()
            conn.send(message(ord("Y"), ord("5")))
            conn.send(message(ord("Y"), ord("6")))
            deadline = time.monotonic() + 10
            while time.monotonic() < deadline:
                with conn.lock:
                    image_ok = len(conn.image_codes) == 18
                    toolbar = conn.toolbar
                if image_ok and toolbar is not None:
                    break
                time.sleep(0.01)
        except OSError as e:
            failures.append(str(e))
            ok = False
    write_stats(final=True)
    elapsed = time.monotonic() - started
    received = received_before + (conn.received if conn else 0)
    print("client: %.0f s, %d bus-write messages sent (%.0f/s), %d messages received, %d log-ins, %d failed attempts"
          % (elapsed, sent, sent / max(elapsed, 1e-9), received, logins, len(failures)))
    print("client: bus image answered: %s; toolbar states: %s"
          % ("yes" if image_ok else "NO",
             "power %d, timetable %d, automatic signals %d" % toolbar if toolbar else "NO ANSWER"))
    if conn is not None:
        conn.close()
    return 0 if ok and image_ok and toolbar is not None else 1


if __name__ == "__main__":
    sys.exit(main())
