#!/usr/bin/env python3
"""Synthesises the factory sample set into resources/Samples/Factory/<bank>/.

Two families of samples:

- The four reference waveforms of the "Waveforms" bank (Saw, Square,
  Triangle, Sine): one second of a band-limited waveform at 440 Hz (A4, MIDI
  note 69) at 44100 Hz, 16-bit mono: exactly 440 cycles, so the whole sample
  loops without a click.
- The machine's own sound: every other sample is made at the machine's
  converter rate (27778 Hz) and quantised to its 8-bit companded levels
  (sign, a segment of eight, a step of sixteen on a scale of 8031, as the
  engine's machine codec reads them), stored as 16-bit PCM so that a
  preset can play it either through the modelled converter (DAC mode 0) or
  as the file's own frames (DAC mode 1) and hear the same 8-bit grain.
  Pitched samples hold whole numbers of cycles of their root note's
  frequency (and any detuning is in whole hertz), so those that sustain loop
  over their whole length; plucks, decaying basses and drum hits play once.

Each file carries a "smpl" chunk with its root note and, when it sustains,
one forward loop over the whole sample. Nothing is random: the noise comes
from a fixed-seed generator, so every run writes the same bytes.

  scripts/make-factory-samples.py [--out FOLDER]

writes into FOLDER (default: the source tree's resources folder), one
<FOLDER>/Samples/Factory/<bank>/<name>.wav per sample. Run it again after
changing it; the files it writes are committed.
"""

import argparse
import math
import os
import struct
import sys

# ---- The reference waveforms (44100 Hz, 16-bit linear) ----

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


def wav_bytes(samples, rate=RATE, root=ROOT_NOTE, looped=True):
    data = struct.pack("<%dh" % len(samples), *samples)
    fmt = struct.pack("<HHIIHH", 1, 1, rate, rate * 2, 2, 16)
    period_ns = int(round(1e9 / rate))
    # smpl: manufacturer, product, period, unity note, pitch fraction, SMPTE
    # format and offset, loop count, no sampler data; a loop is forward over
    # the whole sample (end inclusive).
    smpl = struct.pack("<IIIIIIIII", 0, 0, period_ns, root, 0, 0, 0, 1 if looped else 0, 0)
    if looped:
        smpl += struct.pack("<IIIIII", 0, 0, 0, len(samples) - 1, 0, 0)
    chunks = b"fmt " + struct.pack("<I", len(fmt)) + fmt
    chunks += b"data" + struct.pack("<I", len(data)) + data
    chunks += b"smpl" + struct.pack("<I", len(smpl)) + smpl
    return b"RIFF" + struct.pack("<I", 4 + len(chunks)) + b"WAVE" + chunks


# ---- The machine's 8-bit samples ----

MACHINE_RATE = 27778
NYQUIST = MACHINE_RATE / 2.0
FULL_LEVEL = 8031
SEGMENT_BASE = (0, 33, 99, 231, 495, 1023, 2079, 4191)
SEGMENT_STEP = (2, 4, 8, 16, 32, 64, 128, 256)
TABLE_SIZE = 8192


def companded_level(x):
    """The machine's 8-bit level of x (-1..1) as a signed level of 8031:
    the segment the magnitude reaches, then the step below it (truncated
    towards zero, as the converter does)."""
    g = max(-1.0, min(1.0, x))
    h = abs(g) * FULL_LEVEL
    segment = sum(1 for threshold in SEGMENT_BASE[1:] if h >= threshold)
    step = min(15, int((h - SEGMENT_BASE[segment]) // SEGMENT_STEP[segment]))
    level = SEGMENT_BASE[segment] + step * SEGMENT_STEP[segment]
    return -level if g < 0 else level


def machine_samples(values, peak=PEAK):
    """Scales values to the peak, quantises them to the 8-bit levels and
    gives them as 16-bit PCM (level 8031 is full scale)."""
    top = max(abs(v) for v in values) or 1.0
    scale = peak / top
    return [int(round(companded_level(v * scale) * 32767 / FULL_LEVEL)) for v in values]


class Noise:
    """xorshift32 with a fixed seed: the same noise on every run."""

    def __init__(self, seed):
        self.state = seed

    def next(self):
        x = self.state
        x ^= (x << 13) & 0xFFFFFFFF
        x ^= x >> 17
        x ^= (x << 5) & 0xFFFFFFFF
        self.state = x
        return x / 2147483648.0 - 1.0


def cycle_table(amplitudes, frequency):
    """One cycle of the harmonics given (amplitude of harmonic k at index k-1,
    or (amplitude, phase) pairs), those above the machine's Nyquist left out."""
    table = [0.0] * TABLE_SIZE
    for k, entry in enumerate(amplitudes, start=1):
        amplitude, phase = entry if isinstance(entry, tuple) else (entry, 0.0)
        if amplitude == 0.0 or k * frequency >= NYQUIST:
            continue
        w = 2.0 * math.pi * k / TABLE_SIZE
        for i in range(TABLE_SIZE):
            table[i] += amplitude * math.sin(w * i + phase)
    return table


def read_table(table, phase):
    position = (phase % 1.0) * TABLE_SIZE
    i = int(position)
    frac = position - i
    return table[i] + (table[(i + 1) % TABLE_SIZE] - table[i]) * frac


def sustained(amplitudes, frequency, seconds=1.0, detune=(0,), movement=0.0):
    """A looping tone: the cycle at the frequency, plus copies detuned by
    whole hertz, its level moving by `movement` once a second. Whole hertz
    over whole seconds: the end meets the start."""
    table = cycle_table(amplitudes, frequency)
    frames = int(MACHINE_RATE * seconds)
    out = []
    for n in range(frames):
        t = n / MACHINE_RATE
        v = sum(read_table(table, (frequency + d) * t) for d in detune)
        out.append(v * (1.0 + movement * math.sin(2.0 * math.pi * t)))
    return out


def plucked(amplitudes, frequency, seconds, decay, brightness_decay):
    """A struck tone: each harmonic k decays with time constant
    decay / (1 + brightness_decay * (k - 1)), so the top dies first."""
    frames = int(MACHINE_RATE * seconds)
    out = [0.0] * frames
    for k, amplitude in enumerate(amplitudes, start=1):
        if amplitude == 0.0 or k * frequency >= NYQUIST:
            continue
        tau = decay / (1.0 + brightness_decay * (k - 1))
        w = 2.0 * math.pi * k * frequency / MACHINE_RATE
        fall = math.exp(-1.0 / (tau * MACHINE_RATE))
        level = amplitude
        for n in range(frames):
            out[n] += level * math.sin(w * n)
            level *= fall
    # A short fade at the end: the last frame is silence, not a cut.
    fade = min(frames, int(0.01 * MACHINE_RATE))
    for i in range(fade):
        out[frames - 1 - i] *= i / fade
    return out


def saw(count, tilt=1.0):
    return [1.0 / k ** tilt for k in range(1, count + 1)]


def square(count, tilt=1.0):
    return [(1.0 / k ** tilt if k % 2 == 1 else 0.0) for k in range(1, count + 1)]


def pulse(count, width):
    return [(2.0 / (math.pi * k)) * math.sin(math.pi * k * width) for k in range(1, count + 1)]


def low_passed(amplitudes, frequency, corner):
    return [a / (1.0 + ((k * frequency) / corner) ** 2) for k, a in enumerate(amplitudes, start=1)]


def formants(count, frequency, centres):
    """Harmonic amplitudes shaped by resonances (centre, width, gain)."""
    out = []
    for k in range(1, count + 1):
        f = k * frequency
        out.append(sum(g / (1.0 + ((f - c) / w) ** 2) for c, w, g in centres) / math.sqrt(k))
    return out


def noise_tone(seconds, seed, smoothing, decay=None, high_pass=False):
    noise = Noise(seed)
    frames = int(MACHINE_RATE * seconds)
    out, state, previous = [], 0.0, 0.0
    for n in range(frames):
        x = noise.next()
        state += smoothing * (x - state)
        v = state
        if high_pass:
            v, previous = state - previous, state
        if decay is not None:
            v *= math.exp(-n / (decay * MACHINE_RATE))
        out.append(v)
    return out


def swept(seconds, start, end, sweep, decay, click_seed=None):
    """A drum tone whose pitch falls from start to end (time constant sweep)
    under an exponential decay, with an optional noise click."""
    frames = int(MACHINE_RATE * seconds)
    noise = Noise(click_seed) if click_seed else None
    out, phase = [], 0.0
    for n in range(frames):
        t = n / MACHINE_RATE
        f = end + (start - end) * math.exp(-t / sweep)
        phase += 2.0 * math.pi * f / MACHINE_RATE
        v = math.sin(phase) * math.exp(-t / decay)
        if noise is not None and t < 0.004:
            v += 0.5 * noise.next() * (1.0 - t / 0.004)
        out.append(v)
    return out


def snare(seconds):
    frames = int(MACHINE_RATE * seconds)
    body = swept(seconds, 240.0, 185.0, 0.02, 0.05)
    rattle = noise_tone(seconds, 0x5EED5, 0.7, decay=0.08, high_pass=True)
    return [0.6 * body[n] + 1.6 * rattle[n] for n in range(frames)]


def clap(seconds):
    noise = Noise(0xC1A9)
    frames = int(MACHINE_RATE * seconds)
    out, state = [], 0.0
    for n in range(frames):
        t = n / MACHINE_RATE
        # Three quick bursts, then the room's tail.
        burst = max(math.exp(-(t - at) / 0.004) if t >= at else 0.0 for at in (0.0, 0.011, 0.022))
        envelope = max(burst, 0.6 * math.exp(-(t - 0.022) / 0.07) if t >= 0.022 else 0.0)
        x = noise.next()
        state += 0.5 * (x - state)
        out.append((x - state) * envelope)
    return out


# bank, name, root note, loops, the signal
def machine_set():
    a4, a3, a2, a1 = 440.0, 220.0, 110.0, 55.0
    return [
        # Waveforms of the machine: single cycles that sustain.
        ("Waveforms", "Saw8", 69, True, lambda: sustained(saw(31), a4)),
        ("Waveforms", "Square8", 69, True, lambda: sustained(square(31), a4)),
        ("Waveforms", "Pulse25", 69, True, lambda: sustained(pulse(31, 0.25), a4)),
        ("Waveforms", "Pulse12", 69, True, lambda: sustained(pulse(31, 0.125), a4)),
        ("Waveforms", "Organ", 69, True,
         lambda: sustained([1.0, 0.7, 0.0, 0.5, 0.0, 0.3, 0.0, 0.25], a4)),
        ("Waveforms", "Vox", 57, True,
         lambda: sustained(formants(60, a3, [(700, 120, 1.0), (1200, 160, 0.6), (2600, 250, 0.3)]), a3,
                           detune=(0, 1), movement=0.1)),
        # Plucks: struck tones that die away.
        ("Plucks", "Pluck", 69, False, lambda: plucked(saw(31), a4, 1.0, 0.35, 0.5)),
        ("Plucks", "EPiano", 69, False, lambda: plucked([1.0, 0.35, 0.12, 0.05], a4, 1.5, 0.6, 1.0)),
        ("Plucks", "Mallet", 69, False, lambda: plucked([1.0, 0.0, 0.0, 0.4, 0.0, 0.0, 0.0, 0.0, 0.0, 0.15],
                                                         a4, 1.0, 0.3, 0.8)),
        ("Plucks", "Harp", 69, False, lambda: plucked(square(31, 1.5), a4, 1.5, 0.5, 0.3)),
        # Pads: detuned in whole hertz, so two seconds loop, moving slowly.
        ("Pads", "WarmPad", 57, True,
         lambda: sustained(low_passed(saw(63), a3, 900.0), a3, seconds=2.0, detune=(-1, 0, 1), movement=0.15)),
        ("Pads", "Strings", 57, True,
         lambda: sustained(saw(63), a3, seconds=2.0, detune=(-2, 0, 1, 3), movement=0.1)),
        ("Pads", "Glass", 57, True,
         lambda: sustained([1.0, 0.0, 0.3, 0.0, 0.2, 0.0, 0.0, 0.12], a3, seconds=2.0, detune=(0, 1),
                           movement=0.2)),
        ("Pads", "Choir", 57, True,
         lambda: sustained(formants(60, a3, [(500, 100, 1.0), (900, 140, 0.5), (2400, 250, 0.25)]), a3,
                           seconds=2.0, detune=(-1, 0, 1), movement=0.15)),
        # Basses.
        ("Basses", "SawBass", 45, True, lambda: sustained(low_passed(saw(126), a2, 1200.0), a2)),
        ("Basses", "SquareBass", 45, True, lambda: sustained(low_passed(square(126), a2, 900.0), a2)),
        ("Basses", "SubBass", 33, True, lambda: sustained([1.0, 0.25, 0.08], a1)),
        ("Basses", "PluckBass", 45, False, lambda: plucked(saw(126), a2, 1.0, 0.4, 0.15)),
        # Noise that sustains.
        ("Noise", "White", 60, True, lambda: noise_tone(1.0, 0x1234567, 1.0)),
        ("Noise", "Wind", 60, True, lambda: noise_tone(1.0, 0x7654321, 0.08)),
        # Drum hits, each played once at its own key.
        ("Drums", "Kick", 36, False, lambda: swept(0.45, 150.0, 48.0, 0.03, 0.16, click_seed=0xB00)),
        ("Drums", "Snare", 38, False, lambda: snare(0.3)),
        ("Drums", "Clap", 39, False, lambda: clap(0.35)),
        ("Drums", "ClosedHat", 42, False, lambda: noise_tone(0.1, 0xCA7, 1.0, decay=0.02, high_pass=True)),
        ("Drums", "OpenHat", 46, False, lambda: noise_tone(0.5, 0x0FE7, 1.0, decay=0.14, high_pass=True)),
        ("Drums", "Tom", 47, False, lambda: swept(0.4, 170.0, 110.0, 0.05, 0.12)),
    ]


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path + ".tmp", "wb") as out:
        out.write(data)
    os.replace(path + ".tmp", path)


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    parser = argparse.ArgumentParser(description="Synthesises the factory samples.")
    parser.add_argument("--out", default=os.path.join(root, "resources"),
                        help="the resources folder to write into (default: the source tree's)")
    args = parser.parse_args()
    factory = os.path.join(args.out, "Samples", "Factory")
    for kind in ("Saw", "Square", "Triangle", "Sine"):
        path = os.path.join(factory, "Waveforms", kind + ".wav")
        write(path, wav_bytes(render(kind)))
        print("wrote", os.path.relpath(path, args.out))
    for bank, name, note, looped, signal in machine_set():
        path = os.path.join(factory, bank, name + ".wav")
        write(path, wav_bytes(machine_samples(signal()), MACHINE_RATE, note, looped))
        print("wrote", os.path.relpath(path, args.out))
    return 0


if __name__ == "__main__":
    sys.exit(main())
