#!/usr/bin/env python3
"""Synthesises the factory sample set into resources/Samples/Factory/Waveforms/.

Each sample is one second of a band-limited waveform at 440 Hz (A4, MIDI
note 69) at 44100 Hz, 16-bit mono: exactly 440 cycles, so the whole sample
loops without a click. A "smpl" chunk carries the root note and the loop.
Run it again after changing it; the files it writes are committed.
"""

import math
import os
import struct
import sys

RATE = 44100
FREQUENCY = 440.0
ROOT_NOTE = 69
FRAMES = RATE  # one second: 440 whole cycles
PEAK = 0.5     # -6 dBFS, room for chords
HARMONICS = int((RATE / 2) // FREQUENCY)


def partials(kind):
    """(harmonic number, amplitude, phase) of each partial below Nyquist."""
    if kind == "Sine":
        return [(1, 1.0, 0.0)]
    if kind == "Saw":
        return [(k, 1.0 / k, 0.0) for k in range(1, HARMONICS + 1)]
    if kind == "Square":
        return [(k, 1.0 / k, 0.0) for k in range(1, HARMONICS + 1, 2)]
    if kind == "Triangle":
        return [(k, 1.0 / (k * k), 0.0 if (k // 2) % 2 == 0 else math.pi) for k in range(1, HARMONICS + 1, 2)]
    raise ValueError(kind)


def render(kind):
    parts = partials(kind)
    values = []
    for n in range(FRAMES):
        t = 2.0 * math.pi * FREQUENCY * n / RATE
        values.append(sum(a * math.sin(k * t + p) for k, a, p in parts))
    scale = PEAK / max(abs(v) for v in values)
    return [int(round(v * scale * 32767)) for v in values]


def wav_bytes(samples):
    data = struct.pack("<%dh" % len(samples), *samples)
    fmt = struct.pack("<HHIIHH", 1, 1, RATE, RATE * 2, 2, 16)
    period_ns = int(round(1e9 / RATE))
    # smpl: manufacturer, product, period, unity note, pitch fraction, SMPTE
    # format and offset, one loop, no sampler data; the loop is forward over
    # the whole sample (end inclusive).
    smpl = struct.pack("<IIIIIIIII", 0, 0, period_ns, ROOT_NOTE, 0, 0, 0, 1, 0)
    smpl += struct.pack("<IIIIII", 0, 0, 0, FRAMES - 1, 0, 0)
    chunks = b"fmt " + struct.pack("<I", len(fmt)) + fmt
    chunks += b"data" + struct.pack("<I", len(data)) + data
    chunks += b"smpl" + struct.pack("<I", len(smpl)) + smpl
    return b"RIFF" + struct.pack("<I", 4 + len(chunks)) + b"WAVE" + chunks


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    folder = os.path.join(root, "resources", "Samples", "Factory", "Waveforms")
    os.makedirs(folder, exist_ok=True)
    for kind in ("Saw", "Square", "Triangle", "Sine"):
        path = os.path.join(folder, kind + ".wav")
        with open(path + ".tmp", "wb") as out:
            out.write(wav_bytes(render(kind)))
        os.replace(path + ".tmp", path)
        print("wrote", os.path.relpath(path, root))
    return 0


if __name__ == "__main__":
    sys.exit(main())
