#!/usr/bin/python3
"""Reference trigger instants for the analog trigger test.

For each case a seeded signal is cut into frames of a fixed length; the
trigger fires on the first sample that enters the condition (at or above the
level for a rising slope, below it for a falling one) after a sample outside
it, and after a trigger the next one may come no earlier than the dead time
(at least one sample) later. The positions are searched over the whole signal
at once, so frame borders play no part in the reference.

Writes trigger_crossings.txt beside this script:
  case <name> <rising 0/1> <level> <dead samples> <sample rate> <frame length>
  samples <v0> <v1> ...
  expected <p0> <p1> ...          (sample indexes in the whole signal)
"""
import os

import numpy as np


def crossings(x, level, rising, dead):
    meets = x >= level if rising else x < level
    # Sample 0 never triggers: the search starts as if the condition held.
    entered = np.flatnonzero(meets[1:] & ~meets[:-1]) + 1
    step = max(dead, 1)
    out = []
    for p in entered:
        if not out or p >= out[-1] + step:
            out.append(int(p))
    return out


def noisy_sine(rng, n, rate, freq, amp, noise):
    t = np.arange(n) / rate
    return amp * np.sin(2 * np.pi * freq * t) + noise * rng.standard_normal(n)


def main():
    rng = np.random.default_rng(20261217)
    cases = []
    # Noise around the level gives bursts of crossings a few samples apart.
    cases.append(("rising_noisy", True, 0.25, 3, 6400.0, 64,
                  noisy_sine(rng, 2048, 6400.0, 37.0, 0.8, 0.08)))
    cases.append(("falling_noisy", False, -0.1, 5, 5000.0, 50,
                  noisy_sine(rng, 2000, 5000.0, 23.0, 0.6, 0.05)))
    # Dead times longer than a frame carry the hold-off over frame borders.
    cases.append(("rising_dead_over_frames", True, 0.0, 150, 6400.0, 64,
                  noisy_sine(rng, 3200, 6400.0, 61.0, 1.0, 0.3)))
    cases.append(("falling_dead_over_frames", False, 0.5, 90, 5000.0, 50,
                  noisy_sine(rng, 2500, 5000.0, 41.0, 1.0, 0.4)))
    # Steps placed on frame borders: the sample before the step is the last
    # of the previous frame.
    frame = 32
    x = np.full(frame * 20, -1.0)
    for a, b in [(64, 96), (160, 161), (255, 300), (352, 353), (415, 416), (480, 544),
                 (575, 576)]:
        x[a:b] = 1.0
    cases.append(("rising_on_frame_borders", True, 0.5, 1, 3200.0, frame, x))
    # The falling edges of the same steps, some of them on frame borders too.
    cases.append(("falling_on_frame_borders", False, 0.5, 1, 3200.0, frame, x.copy()))
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "trigger_crossings.txt")
    with open(path, "w") as f:
        for name, rising, level, dead, rate, frame_len, sig in cases:
            expected = crossings(sig, level, rising, dead)
            f.write(f"case {name} {int(rising)} {level!r} {dead} {rate!r} {frame_len}\n")
            f.write("samples " + " ".join(repr(float(v)) for v in sig) + "\n")
            f.write("expected " + " ".join(str(p) for p in expected) + "\n")


if __name__ == "__main__":
    main()
