#!/usr/bin/env python3
"""How long the stop takes to reach the station, on the real desk.

Runs the operating desk (opsdesk) on the xcb platform under its own Xvfb, linked to the
simulated command station (sxsim, paced at the baud rate the desk sets), and measures, for
each case and each source, from the moment the stop is given to the moment the station takes
the power-off write (the simulator's write log with its monotonic time stamps):

  sources: the key Ctrl+N, pressed with xdotool (the time is taken before xdotool starts,
           so its start-up counts against the desk), and a second network client's "Z"
           power-off message (the time is taken before the send);
  cases:   idle; a 20,000- and a 200,000-message flood of bus writes from a permitted
           client; a timetable sequence that writes the bus in a loop without a wait; the
           file requester of toolbar button 3 open; the box of a failing Ctrl+S open (a
           folder in place of the block state file); own2k: a client's own "Z" sent right
           after 2,000 bus writes of its own in one send (source "own" only: the time is
           taken before the send); mixed6k: the same after 6,000 messages of its own of four
           kinds in turn (a bus write, a layout note "G", another bus write, a request for the
           toolbar states "Y6"), of which the writes to one byte cannot coalesce across the
           other messages; mixed140k: the same after 140,000 of them, more than the desk keeps
           of one client (what it cannot keep is dropped with one log line, never the stop).

Between two measurements the station power is switched on again by the second client and
the script waits until the station has taken it. It prints one table row per case and
source: median, 95th percentile and highest in ms, and the same of the frames the station
was asked for between the stop and the power write (the simulator notes each frame in the
write log), against the goal of two bus frames: at most one frame begun after the stop. The
frames count is what to judge on a busy machine, where the simulator itself may take several
times the 18 ms a frame needs on the wire.

    stop-latency.py [--build-dir DIR] [--runs N] [--cases idle,flood20k,...] [--keep]
"""
import argparse
import os
import re
import shutil
import signal
import socket
import statistics
import subprocess
import sys
import tempfile
import threading
import time

MESSAGE = 64
ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CASES = ["idle", "flood20k", "flood200k", "timetable", "requester", "savebox", "own2k", "mixed6k", "mixed140k"]


def message(*head):
    m = bytearray(MESSAGE)
    m[: len(head)] = bytes(head)
    return bytes(m)


def login_message(name):
    raw = name.encode("cp1252")
    return message(ord("Y"), ord("0"), len(raw), *raw)


class Client:
    """A logged-in connection; a reader thread drops what the desk sends."""

    def __init__(self, port, name):
        deadline = time.monotonic() + 30
        while True:
            try:
                self.sock = socket.create_connection(("127.0.0.1", port), timeout=5)
                break
            except OSError:
                if time.monotonic() > deadline:
                    raise
                time.sleep(0.2)
        self.sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        self.sock.sendall(login_message(name))
        reply = b""
        while len(reply) < MESSAGE:
            chunk = self.sock.recv(MESSAGE - len(reply))
            if not chunk:
                raise ConnectionError("%s: the desk closed the connection at the log-in" % name)
            reply += chunk
        if reply[0] != ord("Y") or reply[1] != ord("1"):
            raise ConnectionError("%s: log-in refused" % name)
        self.sock.settimeout(None)
        self.reader = threading.Thread(target=self._drain, daemon=True)
        self.reader.start()

    def _drain(self):
        try:
            while self.sock.recv(65536):
                pass
        except OSError:
            pass

    def send(self, data):
        self.sock.sendall(data)

    def close(self):
        try:
            self.sock.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass
        self.sock.close()


class Flood:
    """A permitted client sending `count` bus writes as fast as the desk takes them."""

    def __init__(self, port, name, count):
        self.client = Client(port, name)
        self.count = count
        self.sent = 0
        self.thread = threading.Thread(target=self._run, daemon=True)
        self.thread.start()

    def _run(self):
        values = [0] * 48
        batch_size = 256
        try:
            while self.sent < self.count:
                batch = bytearray()
                for _ in range(min(batch_size, self.count - self.sent)):
                    i = self.sent % 48
                    values[i] = (values[i] + 1) & 0xFF
                    batch += message(20, 40 + i, values[i])
                    self.sent += 1
                self.client.send(bytes(batch))
        except OSError:
            pass

    def stop(self):
        self.client.close()
        self.thread.join(timeout=10)


class WriteLog:
    """The station's write log: "BUS ADDR VALUE MICROSECONDS" lines, read as they come."""

    def __init__(self, path):
        while not os.path.exists(path):
            time.sleep(0.05)
        self.f = open(path, "rb")
        self.pending = b""
        self.frames = []   # times of the frame requests the station answered (the last ones)

    def lines(self):
        self.pending += self.f.read()
        parts = self.pending.split(b"\n")
        self.pending = parts.pop()
        for p in parts:
            fields = p.split()
            if len(fields) == 2 and fields[0] == b"frame":
                self.frames.append(int(fields[1]) / 1e6)
                del self.frames[:-2000]
            elif len(fields) == 4:
                yield int(fields[0]), int(fields[1]), int(fields[2]), int(fields[3]) / 1e6

    def frames_between(self, start, end):
        """Frames the station was asked for after start and before end."""
        return sum(1 for t in self.frames if start < t < end)

    def wait_for(self, predicate, limit):
        """The time stamp of the first write matching predicate(bus, addr, value, t), or None."""
        deadline = time.monotonic() + limit
        while time.monotonic() < deadline:
            for bus, addr, value, t in self.lines():
                if predicate(bus, addr, value, t):
                    return t
            time.sleep(0.002)
        return None


class Xdo:
    """One xdotool reading its commands from a pipe: each command runs as soon as its line
    arrives, without xdotool's start-up (which takes up to a second on a busy machine), so the
    time taken before writing the line is the time of the key press within a millisecond."""

    def __init__(self, env):
        self.p = subprocess.Popen(["xdotool", "-"], env=env, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                  stderr=subprocess.DEVNULL, bufsize=0)
        self.p.stdin.write(b"getdisplaygeometry\n")
        self.marker = self.p.stdout.readline().strip()

    def send(self, command):
        """Starts a command; returns at once."""
        self.p.stdin.write(command.encode() + b"\ngetdisplaygeometry\n")

    def wait(self):
        """Waits until the commands sent so far have run."""
        while self.p.stdout.readline().strip() != self.marker:
            pass

    def run(self, command):
        self.send(command)
        self.wait()

    def close(self):
        self.p.stdin.close()
        self.p.wait(timeout=10)


def xdotool(*args, env):
    return subprocess.run(["xdotool", *args], env=env, capture_output=True, text=True, timeout=20).stdout.split()


def visible_windows(pid, env):
    return set(xdotool("search", "--onlyvisible", "--pid", str(pid), env=env))


def window_size(wid, env):
    out = subprocess.run(["xdotool", "getwindowgeometry", wid], env=env, capture_output=True, text=True).stdout
    m = re.search(r"Geometry: (\d+)x(\d+)", out)
    return (int(m.group(1)), int(m.group(2))) if m else (0, 0)


def wait_new_window(pid, before, env, limit=5.0):
    deadline = time.monotonic() + limit
    while time.monotonic() < deadline:
        new = visible_windows(pid, env) - before
        if new:
            return sorted(new)[0]
        time.sleep(0.05)
    return None


def prepare_folder(data, port):
    shutil.copytree(os.path.join(ROOT, "examples", "demo"), data, dirs_exist_ok=True)
    pref = os.path.join(data, "QX_PREF_Alle_V3.pref")
    text = open(pref, "rb").read().decode("cp1252")
    replacements = {
        r"^Port = 6666\r$": "Port = %d\r" % port,
        r"^ClientName1 = .*$": "ClientName1 = Flood\r",
        r"^ClientAktiv1 = .*$": "ClientAktiv1 = 1\r",
        r"^ClientName2 = .*$": "ClientName2 = Stop\r",
        r"^ClientAktiv2 = .*$": "ClientAktiv2 = 1\r",
        r"^AutoLoadFP3 = .*$": "AutoLoadFP3 = Fahrplan/Loop.fp3\r",
        r"^AutoLoadDo = .*$": "AutoLoadDo = 0\r",
    }
    for pattern, value in replacements.items():
        text, n = re.subn(pattern, value, text, count=1, flags=re.M)
        if n != 1:
            sys.exit("the demo's preferences have changed: %s" % pattern)
    open(pref, "wb").write(text.encode("cp1252"))
    # The demo's timetable, with a second sequence that writes the bus in a loop without a
    # wait: toggle a bit, set a byte, clear it, jump back.
    demo = open(os.path.join(data, "Fahrplan", "Demo_Desk.fp3"), "rb").read().decode("cp1252").split("\r\n")
    lines = [l for l in demo if l and not l.startswith(";") and not l.startswith(" 2,")]
    lines += [
        " 2,     0,,Loop,Schreibschleife,,,,,,,0,0,,0,0,",
        " 2,     1,,SX-Adresse,Bit umschalten (1 von 8),Adr,100,Bus,0,Bit,1,0,0,,3,31,",
        " 2,     2,,SX-Adresse,Wert setzen (alle 8 Bits),Adr,101,Bus,0,Wert,255,0,0,,4,31,",
        " 2,     3,,SX-Adresse,Wert setzen (alle 8 Bits),Adr,101,Bus,0,Wert,0,0,0,,4,31,",
        " 2,     4,,Gehe zu,Aktion Nummer,Akt,1,,,,,0,0,,23,7,",
    ]
    open(os.path.join(data, "Fahrplan", "Loop.fp3"), "wb").write(("\r\n".join(lines) + "\r\n").encode("cp1252"))


def read_by_kernel(data):
    """Has the kernel read every page of `data` once, before a send of it is timed. On a virtual
    machine whose host maps a guest's pages lazily, the kernel's first read of each page of fresh
    memory (a large burst made anew) traps to the host: a 9 MB burst then took 20 to 60 ms to
    leave the client, against 3 to 10 ms from memory read before, and the first two bursts of a
    run were measured a frame or two late although the desk took the stop as soon as it came.
    That is the client's cost, not the desk's. Writing the data to a file in memory reads it."""
    if hasattr(os, "memfd_create"):
        fd = os.memfd_create("kv-burst")
        try:
            view = memoryview(data)
            while view:
                view = view[os.write(fd, view):]
        finally:
            os.close(fd)
    else:
        with tempfile.TemporaryFile() as f:
            f.write(data)


def percentile(values, p):
    ordered = sorted(values)
    rank = max(1, -(-len(ordered) * p // 100))   # nearest rank
    return ordered[int(rank) - 1]


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--build-dir", default=os.environ.get("BUILD_DIR", "build-rel"))
    ap.add_argument("--runs", type=int, default=20)
    ap.add_argument("--cases", default=",".join(CASES))
    ap.add_argument("--keep", action="store_true", help="keep the data folder")
    ap.add_argument("--nice", type=int, default=0,
                    help="run the desk, the station, the X server and this driver at this nice value (a "
                         "negative one needs root): a machine busy with other work delays them otherwise")
    args = ap.parse_args()
    cases = args.cases.split(",")
    for c in cases:
        if c not in CASES:
            ap.error("unknown case %s (%s)" % (c, ", ".join(CASES)))
    bin_dir = os.path.join(ROOT, args.build_dir, "bin")
    for program in ("opsdesk", "sxsim"):
        if not os.access(os.path.join(bin_dir, program), os.X_OK):
            sys.exit("No %s in %s: cmake --build %s --target opsdesk sxsim" % (program, bin_dir, args.build_dir))
    for tool in ("Xvfb", "xdotool"):
        if not shutil.which(tool):
            sys.exit("%s is needed (scripts/install-deps.sh)" % tool)

    data = tempfile.mkdtemp(prefix="kv-stop.")
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        port = s.getsockname()[1]
    prepare_folder(data, port)
    procs = []
    env = dict(os.environ)
    if args.nice:
        os.setpriority(os.PRIO_PROCESS, 0, args.nice)   # inherited by every program started below

    def cleanup():
        for p in reversed(procs):
            if p.poll() is None:
                p.send_signal(signal.SIGTERM)
                try:
                    p.wait(timeout=5)
                except subprocess.TimeoutExpired:
                    p.kill()
        if args.keep:
            print("Data kept in %s" % data)
        else:
            shutil.rmtree(data, ignore_errors=True)

    try:
        # Xvfb on a display of its own choosing (another program's server may take the same
        # number at the same moment: then it is tried again).
        for _ in range(5):
            read_fd, write_fd = os.pipe()
            xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_fd), "-screen", "0", "1600x1000x24",
                                     "-nolisten", "tcp"], pass_fds=(write_fd,), stdout=subprocess.DEVNULL,
                                    stderr=subprocess.DEVNULL)
            os.close(write_fd)
            display = b""
            while not display.endswith(b"\n"):
                chunk = os.read(read_fd, 64)
                if not chunk:
                    break
                display += chunk
            os.close(read_fd)
            env["DISPLAY"] = ":" + display.decode().strip()
            if display and subprocess.run(["xdotool", "getdisplaygeometry"], env=env,
                                          capture_output=True).returncode == 0:
                procs.append(xvfb)
                break
            xvfb.kill()
            xvfb.wait()
        else:
            sys.exit("Xvfb did not start")
        env["QT_QPA_PLATFORM"] = "xcb"

        sim = subprocess.Popen([os.path.join(bin_dir, "sxsim"), "--kind", "5", "--link", os.path.join(data, "sxsim-com1"),
                                "--write-log", os.path.join(data, "writes.log"), "--write-log-times"],
                               stdin=subprocess.PIPE, stdout=open(os.path.join(data, "sxsim.out"), "wb"),
                               stderr=open(os.path.join(data, "sxsim.err"), "wb"))
        procs.append(sim)
        for _ in range(100):
            if os.path.exists(os.path.join(data, "sxsim-com1")):
                break
            time.sleep(0.05)
        log = WriteLog(os.path.join(data, "writes.log"))
        desk = subprocess.Popen([os.path.join(bin_dir, "opsdesk"), "--data", data], env=env,
                                stdout=open(os.path.join(data, "desk.log"), "wb"), stderr=subprocess.STDOUT)
        procs.append(desk)
        stop_client = Client(port, "Stop")
        main_window = None
        deadline = time.monotonic() + 30
        while main_window is None and time.monotonic() < deadline:
            wins = visible_windows(desk.pid, env)
            if wins:
                main_window = max(wins, key=lambda w: window_size(w, env)[0] * window_size(w, env)[1])
            else:
                time.sleep(0.1)
        if main_window is None:
            sys.exit("the desk showed no window")

        xdo = Xdo(env)

        def focus(wid):
            xdo.run("windowfocus --sync %s" % wid)

        def power_on():
            # Asked again when it does not come: on a busy machine the simulator may miss the
            # desk's time-out, and the desk then opens the port anew.
            for _ in range(3):
                start = time.monotonic()
                stop_client.send(message(ord("Z"), 0, 1))
                if log.wait_for(lambda b, a, v, t: b == 0 and a == 127 and v == 128 and t >= start, 5) is not None:
                    time.sleep(0.15)   # past the echo lock of the power byte
                    return
            raise RuntimeError("the station's power did not go on")

        def own_stop(count, mixed=False):
            """A client's own stop behind `count` writes of its own (with mixed, messages of
            four kinds in turn), all in one send."""
            own = Client(port, "Flood")
            burst = bytearray()
            for n in range(count):
                kind = n % 4 if mixed else 0
                if kind == 1:
                    burst += message(ord("G"), ord("0"), ord("0"), ord("1"), ord("x"), ord("y"), ord("z"))
                elif kind == 3:
                    burst += message(ord("Y"), ord("6"))
                else:
                    burst += message(20, 40 + n % 48, n & 0xFF)
            burst += message(ord("Z"), 0, 0)
            data = bytes(burst)
            read_by_kernel(data)
            # The clock starts in the sending thread right before the send: the thread's start
            # is the client's, not the desk's.
            began = []
            started = threading.Event()

            def send():
                began.append(time.monotonic())
                started.set()
                own.send(data)

            sender = threading.Thread(target=send, daemon=True)
            sender.start()
            if not started.wait(10):
                raise RuntimeError("the sending thread did not start")
            start = began[0]
            t = log.wait_for(lambda b, a, v, t: b == 0 and a == 127 and v == 0 and t >= start, 60)
            sender.join(timeout=60)
            own.close()
            return None if t is None else ((t - start) * 1000.0, log.frames_between(start, t))

        def give_stop(source, target_window):
            if source == "own":
                return own_stop(2000)
            if source == "mixed":
                return own_stop(6000, mixed=True)
            if source == "mixed140k":
                return own_stop(140000, mixed=True)
            if source == "key":
                focus(target_window)
                start = time.monotonic()
                xdo.send("key ctrl+n")
            else:
                start = time.monotonic()
                stop_client.send(message(ord("Z"), 0, 0))
            t = log.wait_for(lambda b, a, v, t: b == 0 and a == 127 and v == 0 and t >= start, 10)
            if source == "key":
                xdo.wait()
            return None if t is None else ((t - start) * 1000.0, log.frames_between(start, t))

        results = {}
        for case in cases:
            target = main_window
            closer = None
            if case == "requester":
                before = visible_windows(desk.pid, env)
                focus(main_window)
                # Toolbar button 3 is the first of the toolbar under the menu bar.
                for y in (40, 35, 45, 50, 30, 55):
                    xdotool("mousemove", "--window", main_window, "14", str(y), "click", "1", env=env)
                    target = wait_new_window(desk.pid, before, env, 1.5)
                    if target:
                        break
                if not target:
                    print("%-10s the file requester did not open; skipped" % case)
                    continue
                closer = "Escape"
            elif case == "savebox":
                state = os.path.join(data, "Demo_BlS.dat")
                if os.path.isfile(state):
                    os.remove(state)
                os.makedirs(state, exist_ok=True)
                before = visible_windows(desk.pid, env)
                focus(main_window)
                xdo.run("key ctrl+s")
                target = wait_new_window(desk.pid, before, env, 5)
                if not target:
                    print("%-10s the box of the failing save did not open; skipped" % case)
                    continue
                closer = "Return"
            sources = {"own2k": ("own",), "mixed6k": ("mixed",), "mixed140k": ("mixed140k",)}.get(case, ("key", "net"))
            for source in sources:
                samples, frames, lost = [], [], 0
                for run in range(args.runs):
                    power_on()
                    flood = None
                    if case == "timetable":
                        start = time.monotonic()
                        stop_client.send(message(ord("A"), 1, 1))
                        if log.wait_for(lambda b, a, v, t: b == 0 and a in (100, 101) and t >= start, 10) is None:
                            raise RuntimeError("the timetable loop does not write")
                        time.sleep(0.1)
                    elif case.startswith("flood"):
                        flood = Flood(port, "Flood", 20000 if case == "flood20k" else 200000)
                        until = time.monotonic() + 0.2
                        while flood.sent < flood.count and time.monotonic() < until:
                            time.sleep(0.005)
                    latency = give_stop(source, target)
                    if flood:
                        flood.stop()
                    if latency is None:
                        lost += 1
                    else:
                        samples.append(latency[0])
                        frames.append(latency[1])
                results[(case, source)] = (samples, frames, lost)
                if samples:
                    print("%-10s %-4s median %7.1f  p95 %7.1f  max %7.1f ms; frames begun meanwhile: median %.0f"
                          " p95 %d max %d  (%d runs%s)"
                          % (case, source, statistics.median(samples), percentile(samples, 95), max(samples),
                             statistics.median(frames), percentile(frames, 95), max(frames),
                             len(samples), ", %d never reached the station" % lost if lost else ""), flush=True)
                else:
                    print("%-10s %-4s no stop reached the station" % (case, source), flush=True)
            if closer:
                focus(target)
                xdo.run("key " + closer)
                time.sleep(0.3)
            if case == "timetable":
                stop_client.send(message(ord("A"), 1, 0))

        print()
        print("Frames: the frames the station was asked for between the stop and its power write. Within")
        print("two bus frames means at most one: the frame on the wire when the stop came, then the next.")
        print("| case | source | median ms | p95 ms | max ms | frames median | frames p95 | frames max | p95 within 2 frames |")
        print("|---|---|---|---|---|---|---|---|---|")
        failed = False
        for (case, source), (samples, frames, lost) in results.items():
            if not samples:
                print("| %s | %s | - | - | - | - | - | - | no |" % (case, source))
                failed = True
                continue
            ok = percentile(frames, 95) <= 1 and lost == 0
            failed |= not ok
            print("| %s | %s | %.1f | %.1f | %.1f | %.0f | %d | %d | %s |"
                  % (case, source, statistics.median(samples), percentile(samples, 95), max(samples),
                     statistics.median(frames), percentile(frames, 95), max(frames), "yes" if ok else "no"))
        if log.frames:
            gaps = [(b - a) * 1000.0 for a, b in zip(log.frames, log.frames[1:]) if b - a < 5.0]
            if gaps:
                print("\nThe station's frame period meanwhile (18 ms on the wire at 230400 baud): median %.1f ms,"
                      " p95 %.1f ms, max %.1f ms" % (statistics.median(gaps), percentile(gaps, 95), max(gaps)))
        stop_client.close()
        return 1 if failed else 0
    finally:
        cleanup()


if __name__ == "__main__":
    sys.exit(main())
