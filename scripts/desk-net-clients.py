#!/usr/bin/env python3
"""Network clients for a live desk run: each logs in under its name and, until its time is
up, sends a mix of what the desk's clients send (bus writes, block requests and releases,
routes, push buttons, automatic signals, image and list requests); the first one switches
the timetable on. Everything the desk sends is read and dropped.

    desk-net-clients.py PORT SECONDS NAME [NAME...]
"""
import random
import select
import socket
import sys
import threading
import time

SIZE = 64


def message(code, *payload):
    m = bytearray(SIZE)
    m[0] = code
    for i, b in enumerate(payload):
        m[1 + i] = b & 0xFF
    return bytes(m)


def int16(m, offset, value):
    m = bytearray(m)
    m[offset] = value & 0xFF
    m[offset + 1] = (value >> 8) & 0xFF
    return bytes(m)


def login(name):
    raw = name.encode("cp1252")
    m = bytearray(SIZE)
    m[0], m[1], m[2] = ord("Y"), ord("0"), len(raw)
    m[3:3 + len(raw)] = raw
    return bytes(m)


def block(number, state, text):
    m = bytearray(SIZE)
    m[0] = ord("B")
    m[1] = number & 0xFF
    m[2] = (number >> 8) & 0xFF
    m[3] = state & 0xFF
    raw = text.encode("cp1252")[:57]
    m[5] = len(raw)
    m[7:7 + len(raw)] = raw
    return bytes(m)


def client(port, seconds, name, first, counts):
    rng = random.Random(name)
    deadline = time.monotonic() + seconds
    sent = 0
    while time.monotonic() < deadline:
        try:
            s = socket.create_connection(("127.0.0.1", port), timeout=5)
        except OSError:
            time.sleep(1)
            continue
        s.setblocking(False)
        try:
            s.sendall(login(name))
            if first:
                s.sendall(message(ord("A"), 1, 1))  # timetable on
            due = time.monotonic()
            while time.monotonic() < deadline:
                r, _, _ = select.select([s], [], [], max(0.0, due - time.monotonic()))
                if r and not s.recv(65536):
                    break  # the desk closed the connection
                if time.monotonic() < due:
                    continue
                due = time.monotonic() + rng.uniform(0.05, 0.3)
                kind = rng.randrange(10)
                if kind < 4:   # a bus write: loco line, spare bytes, object addresses
                    line = rng.choice([0, 1, 1, 1])
                    s.sendall(message(20 + line, rng.randrange(1, 112), rng.randrange(256)))
                elif kind == 4:
                    s.sendall(block(rng.randrange(1, 12), 6, "BR 218"))
                elif kind == 5:
                    s.sendall(block(rng.randrange(1, 12), 7, "BR 218"))
                elif kind == 6:
                    s.sendall(int16(message(ord("F"), rng.randrange(2)), 3, rng.randrange(1, 6)))
                elif kind == 7:
                    s.sendall(int16(message(ord("T"), rng.randrange(1, 4)), 3, rng.randrange(1, 12)))
                elif kind == 8:
                    s.sendall(message(ord("S"), 0, rng.randrange(2)))
                else:
                    s.sendall(message(ord("Y"), ord(rng.choice("5678"))))
                sent += 1
        except (BlockingIOError, ConnectionError, OSError):
            time.sleep(0.5)
        finally:
            s.close()
    counts[name] = sent


def main():
    port, seconds, names = int(sys.argv[1]), float(sys.argv[2]), sys.argv[3:]
    counts = {}
    threads = [threading.Thread(target=client, args=(port, seconds, n, i == 0, counts)) for i, n in enumerate(names)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    print("network clients: " + ", ".join(f"{n} sent {counts.get(n, 0)} messages" for n in names))


if __name__ == "__main__":
    main()
