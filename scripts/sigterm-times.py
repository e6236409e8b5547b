#!/usr/bin/env python3
"""How long each program of the suite takes to end on SIGTERM, against the goal of 3 s.

Starts each program of a built tree on the xcb platform under an Xvfb of its own, in a fresh
copy of the demo data folder each time, brings it to a state, waits until it has settled
(at most a tenth of a processor over half a second), sends SIGTERM and measures the time to
the process's end as the kernel reports it (a pidfd): the script's own polling and the X
server's round trips are not counted. The states:

  <program>        its main window (or the first box of its start) shown, nothing to do;
                   the demo's station is not there, so the programs that talk to it keep
                   trying their port meanwhile (all ten programs);
  linkconfig-search  linkconfig searching its eight COM ports, each a pseudo-terminal that
                   opens and never answers (the search alone would take seconds);
  buswatch-silent  buswatch with a loco registered at the simulated station (sxsim), the
                   "Format" chain started and the station muted just before the signal;
  flasher-relay    flasher relaying a firmware to the hand-held through the simulated station,
                   which stopped answering during the pages: the run waits for its fault box
                   (or, had it not reached the pages, for its question to read again);
  flasher-download flasher downloading the station's firmware from an update server that took
                   the connection and never answers;
  sxsim            the simulated station with a program's port open on it.

It prints one row per state: the runs' median and highest time in ms, the exit codes, and
whether every run stayed within the goal.

    sigterm-times.py [--build-dir DIR] [--runs N] [--states name,name,...]

Build the programs first, optimized and without sanitizers:
    cmake -S . -B build-rel -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKV_BUILD_TESTS=OFF
    cmake --build build-rel --target trackdraw routeedit locobase schededit opsdesk hubmenu \\
        busconf flasher buswatch linkconfig sxsim
"""
import argparse
import os
import re
import select
import shutil
import signal
import socket
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DEMO = os.path.join(ROOT, "examples", "demo")
GOAL_MS = 3000
PROGRAMS = ["trackdraw", "routeedit", "locobase", "schededit", "opsdesk", "hubmenu", "busconf", "flasher",
            "buswatch", "linkconfig"]
STATES = PROGRAMS + ["linkconfig-search", "buswatch-silent", "flasher-relay", "flasher-download", "sxsim"]


class Failed(Exception):
    pass


def wait_until(predicate, limit, what):
    end = time.monotonic() + limit
    while time.monotonic() < end:
        if predicate():
            return
        time.sleep(0.05)
    raise Failed(what)


def xdotool(env, *args):
    return subprocess.run(["xdotool", *args], env=env, capture_output=True, text=True, timeout=30)


def windows(env, *search):
    result = xdotool(env, "search", "--onlyvisible", *search)
    return result.stdout.split()


def press(env, window, keys):
    xdotool(env, "windowfocus", "--sync", window)
    xdotool(env, "key", "--delay", "15", "--", *keys.split())


def cpu_ticks(pid):
    try:
        with open(f"/proc/{pid}/stat") as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return int(fields[11]) + int(fields[12])
    except (OSError, IndexError, ValueError):
        return -1


def wait_quiet(pid):
    """Until the process used at most a tenth of a processor over half a second."""
    per_second = os.sysconf("SC_CLK_TCK")
    end = time.monotonic() + 60
    before, since = cpu_ticks(pid), time.monotonic()
    while time.monotonic() < end:
        time.sleep(0.5)
        now, at = cpu_ticks(pid), time.monotonic()
        if before >= 0 and now >= 0 and (now - before) / per_second <= (at - since) / 10:
            return
        before, since = now, at
    raise Failed("the program never settled")


def sigterm_ms(process):
    """SIGTERM, and the ms until the process has ended (None after 30 s: it is then killed)."""
    exited = os.pidfd_open(process.pid)
    start = time.monotonic()
    process.send_signal(signal.SIGTERM)
    ready, _, _ = select.select([exited], [], [], 30)
    ms = (time.monotonic() - start) * 1000
    os.close(exited)
    if not ready:
        process.kill()
        process.wait()
        return None, process.returncode
    return ms, process.wait()


def set_com_ports(data, device, ports):
    path = os.path.join(data, "QX_PREF_Alle_V3.pref")
    with open(path, "rb") as f:
        text = f.read().decode("cp1252")
    for port in ports:
        text = re.sub(rf"(ComPort0{port}Device = )[^\r]*", lambda m: m.group(1) + device, text)
    with open(path, "wb") as f:
        f.write(text.encode("cp1252"))


class Simulator:
    def __init__(self, build, link):
        self.process = subprocess.Popen([os.path.join(build, "bin", "sxsim"), "--link", link], stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True, bufsize=1)
        self.process.stdout.readline()   # the device path

    def say(self, line):
        self.process.stdin.write(line + "\n")
        return self.process.stdout.readline().strip()

    def close(self):
        if self.process.poll() is None:
            try:
                self.process.stdin.write("quit\n")
                self.process.stdin.close()
                self.process.wait(10)
            except (OSError, subprocess.TimeoutExpired):
                self.process.kill()
                self.process.wait()


def run_state(state, build, env, data, cleanups):
    """Brings one program to the state and returns it; what is to be undone afterwards is added
    to cleanups (also when the state is not reached)."""
    program = state.split("-")[0]
    args = [os.path.join(build, "bin", program), "--data", data]
    if state == "sxsim":
        sim = Simulator(build, os.path.join(data, "sim"))
        cleanups.append(sim.close)
        station = os.open(os.path.join(data, "sim"), os.O_RDWR | os.O_NOCTTY)
        cleanups.append(lambda: os.close(station))
        return sim.process
    if state == "linkconfig-search":
        # One pseudo-terminal nobody answers on stands for every COM port.
        silent, device = os.openpty()
        cleanups += [lambda: os.close(silent), lambda: os.close(device)]
        set_com_ports(data, os.ttyname(device), range(1, 9))
        sysfs = os.path.join(data, "sysfs")
        os.makedirs(os.path.join(sysfs, "sys/bus/usb-serial/drivers/ftdi_sio"))
        args += ["--sysfs", sysfs]
    if state == "buswatch-silent":
        sim = Simulator(build, os.path.join(data, "sim"))
        cleanups.append(sim.close)
        if sim.say("write 0 110 2") != "ok":
            raise Failed("the simulator does not answer")
        set_com_ports(data, os.path.join(data, "sim"), [1])
        with open(os.path.join(data, "ZADedAvazivu.pref"), "wb") as f:
            f.write(b"[Interface]\r\nComPort = 1\r\n")
    if state == "flasher-relay":
        sim = Simulator(build, os.path.join(data, "sim"))
        cleanups.append(sim.close)
        for line in ("power off", "device on"):
            if sim.say(line) != "ok":
                raise Failed("the simulator does not answer")
        set_com_ports(data, os.path.join(data, "sim"), [1])
        # The hand-held's firmware: one record and the end record.
        tobrin = os.path.join(data, "tobrin.hex")
        with open(tobrin, "wb") as f:
            f.write(b":1000000000000000000000000000000000000000F0\r\n:00000001FF\r\n")
        with open(os.path.join(data, "flasher.pref"), "wb") as f:
            f.write(f"[ComPort]\r\nPort = 1\r\n[HexDatei]\r\nDatei = \r\nDatei1 = {tobrin}\r\n".encode("cp1252"))
    if state == "flasher-download":
        # Its connections wait to be accepted, and never are.
        server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        cleanups.append(server.close)
        server.bind(("127.0.0.1", 0))
        server.listen(4)
        with open(os.path.join(data, "flasher.pref"), "wb") as f:
            f.write(f"[ComPort]\r\nPort = 1\r\n[Server]\r\nAdresse = http://127.0.0.1:{server.getsockname()[1]}\r\n"
                    .encode("cp1252"))
    process = subprocess.Popen(args, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    cleanups.append(lambda: (process.poll() is None and (process.kill(), process.wait())))
    if state == "linkconfig-search":
        for title in ("^Berechtigungen$", "^ORBA-ComPort-Einstellungen$"):
            wait_until(lambda: windows(env, "--name", title), 30, f"no window {title}")
            press(env, windows(env, "--name", title)[0], "Return")
        wait_until(lambda: windows(env, "--name", "^Suche ORBA$"), 30, "the search never showed")
        return process
    if state == "buswatch-silent":
        wait_until(lambda: windows(env, "--name", "SX-Bus Monitor.*ORBA: +[^ ]"), 30, "the station never answered")
        main = windows(env, "--name", "SX-Bus Monitor")[0]
        press(env, main, "Tab Tab Tab space")
        deadline = time.monotonic() + 120
        while True:
            if time.monotonic() > deadline:
                raise Failed("the loco's registration was never seen")
            wait_until(lambda: windows(env, "--name", "^  SX2 Lok  $"), 30, "no loco window")
            loco = windows(env, "--name", "^  SX2 Lok  $")[0]
            xdotool(env, "windowfocus", "--sync", loco)
            xdotool(env, "key", "ctrl+a")
            xdotool(env, "type", "--delay", "15", "1207")
            xdotool(env, "key", "Return")
            press(env, main, "space")
            wait_until(lambda: windows(env, "--name", "^Abmelden$") or not windows(env, "--name", "^  SX2 Lok  $"),
                       30, "the loco window neither asked nor closed")
            if windows(env, "--name", "^Abmelden$"):
                break
            press(env, main, "space")
        press(env, windows(env, "--name", "^Abmelden$")[0], "Escape")
        # The link thread keeps the monitor busy: the state is taken as reached here.
        wait_until(lambda: not windows(env, "--name", "^Abmelden$"), 30, "the question stayed")
        press(env, main, "shift+Tab space")
        if sim.say("mute on") != "ok":
            raise Failed("the simulator does not answer")
        return process
    if state == "flasher-relay":
        wait_until(lambda: windows(env, "--name", "Update   V "), 60, "no main window")
        # From the port option to the tab bar, the hand-held's tab, over its file field and
        # buttons to its "Programmieren".
        press(env, windows(env, "--name", "Update   V ")[0], "Tab Tab Right Tab Tab Tab Tab space")
        question = "^TOBRIN Update$"
        wait_until(lambda: windows(env, "--name", question), 30, "the update question never showed")
        press(env, windows(env, "--name", question)[0], "Return")   # Yes
        wait_until(lambda: not windows(env, "--name", question), 30, "the question stayed")
        if sim.say("mute on") != "ok":
            raise Failed("the simulator does not answer")
        wait_until(lambda: windows(env, "--name", "^(TIMEOUT-)?FEHLER$"), 30, "the run never showed its fault")
    elif state == "flasher-download":
        wait_until(lambda: windows(env, "--name", "Update   V "), 60, "no main window")
        # None of the demo's ports exists: from the port search to the tab bar, over the
        # station's file field and its "suchen..." to its "laden von Internet".
        press(env, windows(env, "--name", "Update   V ")[0], "Tab Tab Tab Tab space")
        if not select.select([server], [], [], 30)[0]:
            raise Failed("the download never reached the server")
    else:
        wait_until(lambda: windows(env, "--pid", str(process.pid)), 60, "no window shown")
    wait_quiet(process.pid)
    return process


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build-dir", default=os.path.join(ROOT, "build-rel"))
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--states", default=",".join(STATES))
    options = parser.parse_args()
    build = os.path.abspath(options.build_dir)
    states = options.states.split(",")
    for state in states:
        if state not in STATES:
            sys.exit(f"unknown state {state}; known: {', '.join(STATES)}")
        program = state.split("-")[0]
        if not os.access(os.path.join(build, "bin", program), os.X_OK):
            sys.exit(f"no {program} in {build}/bin: build it first")
    for tool in ("Xvfb", "xdotool"):
        if not shutil.which(tool):
            sys.exit(f"{tool} is needed")

    # Xvfb on a display of its own choosing.
    read_fd, write_fd = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_fd), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                            pass_fds=[write_fd], stderr=subprocess.DEVNULL)
    os.close(write_fd)
    display = os.read(read_fd, 64).decode().strip()
    os.close(read_fd)
    if not display:
        sys.exit("Xvfb did not start")
    env = dict(os.environ, DISPLAY=":" + display, QT_QPA_PLATFORM="xcb")
    print(f"{'state':<20} {'median ms':>10} {'highest ms':>11}  exit codes  within {GOAL_MS} ms")
    all_within = True
    try:
        for state in states:
            times, codes, error = [], set(), None
            for _ in range(options.runs):
                data = tempfile.mkdtemp(prefix="kv-sigterm-times-")
                shutil.copytree(DEMO, data, dirs_exist_ok=True)
                cleanups = []
                try:
                    process = run_state(state, build, env, data, cleanups)
                    ms, code = sigterm_ms(process)
                    codes.add(code)
                    times.append(ms if ms is not None else float("inf"))
                except Failed as e:
                    error = str(e)
                finally:
                    for c in reversed(cleanups):
                        c()
                    shutil.rmtree(data, ignore_errors=True)
            if not times:
                print(f"{state:<20} not measured: {error}")
                all_within = False
                continue
            within = max(times) < GOAL_MS and codes == {0}
            all_within = all_within and within
            print(f"{state:<20} {statistics.median(times):>10.0f} {max(times):>11.0f}  "
                  f"{','.join(map(str, sorted(codes))):<10}  {'yes' if within else 'NO'}"
                  + (f" ({options.runs - len(times)} runs failed: {error})" if error else ""), flush=True)
    finally:
        xvfb.terminate()
        xvfb.wait()
    sys.exit(0 if all_within else 1)


if __name__ == "__main__":
    main()
