#!/usr/bin/env python3
"""Writes the default window positions shipped with the programs (one line per window
number 0..50: x;y;width;height;), CR LF line ends."""
import os

# Window number: (x, y, inner width, inner height). Windows not listed open at 100, 100, 400 x 300.
KNOWN = {
    0: (0, 0, 1260, 900),    # main window
    1: (60, 80, 490, 500),   # address usage
    2: (60, 80, 730, 450),   # route trace
    4: (120, 120, 420, 260), # network clients
    5: (40, 560, 640, 260),  # operation log
    6: (300, 200, 190, 240), # block request
    7: (60, 80, 900, 400),   # sequence monitor
    8: (80, 100, 660, 400),  # bus log
    10: (200, 160, 520, 300),
    12: (80, 100, 640, 500), # bus monitor
    13: (100, 60, 760, 560), # settings
    14: (120, 120, 600, 200),
    15: (140, 140, 506, 300),
    16: (160, 160, 560, 260),
    18: (100, 100, 360, 500),
    23: (200, 120, 398, 400), # block list
    24: (900, 40, 220, 80),
    25: (380, 300, 489, 140), # exit dialog
}

def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = os.path.join(here, "..", "KALVORA_Default_V3.pref")
    lines = []
    for n in range(51):
        x, y, w, h = KNOWN.get(n, (100, 100, 400, 300))
        lines.append(f"{x};{y};{w};{h};")
    with open(out, "wb") as f:
        f.write(("\r\n".join(lines) + "\r\n").encode("cp1252"))

if __name__ == "__main__":
    main()
