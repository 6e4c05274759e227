#!/usr/bin/env python3
"""Draws the editor's bitmaps into resources/bitmap/bmp/100%/.

Everything the GUI XML shows as a picture is drawn here from numbers, so
the look can be changed by editing this file and running it again; the PNG
files it writes are committed. Pure Python (zlib for PNG), no imaging
library needed.

  background.png  the panel: a dark vertical gradient with faint brushed
                  lines, the size of the 100% resolution
  logo.png        the emblem: an 8-step staircase wave in a ring
  knob_well.png   the recessed well under each knob
  zone_led.png    the lit zone indicator
"""

import math
import os
import struct
import sys
import zlib

WIDTH, HEIGHT = 1300, 800
OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources", "bitmap", "bmp", "100%")


def write_png(path, width, height, pixel):
    """pixel(x, y) -> (r, g, b, a), each 0..255."""
    rows = bytearray()
    for y in range(height):
        rows.append(0)
        for x in range(width):
            r, g, b, a = pixel(x, y)
            rows += bytes((clamp(r), clamp(g), clamp(b), clamp(a)))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b"")
    with open(path + ".tmp", "wb") as out:
        out.write(data)
    os.replace(path + ".tmp", path)


def clamp(v):
    return max(0, min(255, int(round(v))))


def mix(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(len(a)))


def noise(x, y):
    """A fixed hash in -1..1: the same picture on every run."""
    n = (x * 374761393 + y * 668265263) & 0xFFFFFFFF
    n = ((n ^ (n >> 13)) * 1274126177) & 0xFFFFFFFF
    return ((n ^ (n >> 16)) & 0xFFFF) / 32767.5 - 1.0


def background(x, y):
    top, bottom = (30, 33, 40), (16, 18, 22)
    r, g, b = mix(top, bottom, y / (HEIGHT - 1))
    # Brushed metal: a line-wise offset plus a little grain.
    line = noise(0, y) * 2.0 + noise(x // 7, y) * 1.2
    return (r + line, g + line, b + line * 1.1, 255)


def coverage(distance):
    """Anti-aliased edge: 1 inside, 0 outside, over one pixel."""
    return max(0.0, min(1.0, 0.5 - distance))


def logo(x, y):
    size = 48
    cx = cy = (size - 1) / 2
    dx, dy = x - cx, y - cy
    radius = math.hypot(dx, dy)
    accent = (236, 132, 52)
    ring = coverage(abs(radius - 21.0) - 1.6)
    # The staircase: eight steps of a sine period, the machine's 8-bit look.
    step_width = 30 / 8
    wave = 0.0
    if -15 <= dx < 15:
        step = int((dx + 15) // step_width)
        level = math.sin((step + 0.5) / 8 * 2 * math.pi) * 9
        wave = coverage(abs(dy + level) - 1.4)
        # Risers between steps.
        edge = (dx + 15) - step * step_width
        if step > 0 and edge < 1.2:
            previous = math.sin((step - 0.5) / 8 * 2 * math.pi) * 9
            low, high = sorted((-level, -previous))
            if low - 1 <= dy <= high + 1:
                wave = max(wave, 1.0 - edge / 1.2)
    alpha = max(ring, wave)
    return accent + (alpha * 255,)


def knob_well(x, y):
    size = 64
    c = (size - 1) / 2
    radius = math.hypot(x - c, y - c)
    inside = coverage(radius - 30.5)
    if inside <= 0:
        return (0, 0, 0, 0)
    # Lit from above: the rim is lighter at the bottom, the floor darker.
    shade = (y - c) / 30.0
    rim = coverage(abs(radius - 29.5) - 1.0)
    floor = mix((14, 15, 18), (24, 26, 31), 0.5 + shade * 0.3)
    edge = mix((10, 11, 13), (62, 66, 76), 0.5 + shade * 0.5)
    colour = mix(floor, edge, rim)
    return colour + (inside * 255,)


def zone_led(x, y):
    size = 14
    c = (size - 1) / 2
    radius = math.hypot(x - c, y - c)
    body = coverage(radius - 5.5)
    glow = max(0.0, 1.0 - radius / 7.0) * 0.5
    core = mix((255, 176, 96), (236, 132, 52), min(1.0, radius / 5.5))
    return core + (max(body, glow) * 255,)


def main():
    os.makedirs(OUT, exist_ok=True)
    images = {
        "background.png": (WIDTH, HEIGHT, background),
        "logo.png": (48, 48, logo),
        "knob_well.png": (64, 64, knob_well),
        "zone_led.png": (14, 14, zone_led),
    }
    for name, (w, h, draw) in images.items():
        write_png(os.path.join(OUT, name), w, h, draw)
        print("wrote", os.path.join("resources", "bitmap", "bmp", "100%", name), w, "x", h)
    return 0


if __name__ == "__main__":
    sys.exit(main())
