#!/usr/bin/python3
"""Reference values of the calibrator, written to reference.txt.

Run once with /usr/bin/python3 (python3-scipy, python3-numpy); the output is
committed and the tests read it without Python.

The calibrator filters its input with a Butterworth low-pass at 1000 Hz and
a high-pass at 10 Hz of the same order, takes the RMS value over 1.024 s and
the Hann-windowed magnitude spectrum at 1 Hz resolution (the next power of
two of the sample rate as block length).

Lines:
  sens <fs> <order> <f> <A> <S> <R> <rms> <sensitivity>
      a sine of amplitude A at f Hz on a sensor of sensitivity S against a
      reference of R: rms = A / sqrt(2) * |H_LP(f) * H_HP(f)| with the
      digital responses of scipy.signal.butter at fs, and the sensitivity
      the window shows, S * rms / R
  quality <fs> <order> <f1> <A1> <f2> <A2> <ratio> <percent>
      the sine at f1 plus a side tone at f2 (on a sensor of 100 mV per
      unit, so that the converter resolves both), through the same filters:
      numpy rfft of the Hann-windowed block gives the largest line away from
      the peak over the peak (ratio) and the excitation quality in percent
"""
import math

import numpy as np
from scipy import signal

FS = 4000.0
LOW_PASS = 1000.0
HIGH_PASS = 10.0


def band_gain(fs, order, f):
    """|H_LP(f) * H_HP(f)| of the two digital Butterworth filters."""
    gain = 1.0
    for cut, kind in ((LOW_PASS, "lowpass"), (HIGH_PASS, "highpass")):
        b, a = signal.butter(order, cut, btype=kind, fs=fs)
        _, h = signal.freqz(b, a, worN=[f], fs=fs)
        gain *= abs(h[0])
    return gain


def block_length(fs):
    n = 1
    while fs / n > 1.0:
        n *= 2
    return n


def quality(lines):
    """The window's rule: the peak against the largest line ten or more
    lines away from it (eleven on the left)."""
    lines = np.asarray(lines, dtype=np.float32)
    i = int(np.argmax(lines))
    p = float(lines[i])
    n = len(lines)
    if p <= 0.0:
        return 0.0, 0
    left = float(lines[: i - 10].max()) if i > 10 else 0.0
    right = float(lines[i + 10 :].max()) if i < n - 10 else 0.0
    side = max(left, right)
    ratio = side / p
    value = np.float32(1000.0) * np.float32(side) / np.float32(p)
    percent = max(0, 100 - int(value))
    return ratio, percent


def main():
    out = []
    sens_cases = [
        # (order, f, A, S, R): frequencies with a whole number of periods in
        # the 1.024 s of the RMS.
        (4, 31.25, 10.0, 100.0, 7.07),
        (4, 125.0, 10.5 * math.sqrt(2.0), 10.0, 10.0),
        (4, 250.0, 3.0, 250.0, 1.0),
        (4, 500.0, 20.0, 100.0, 10.0),
        (4, 781.25, 10.0, 100.0, 7.07),
        (2, 31.25, 10.0, 100.0, 7.07),
        (2, 781.25, 10.0, 100.0, 7.07),
        (8, 781.25, 10.0, 100.0, 7.07),
    ]
    for order, f, amp, sens, ref in sens_cases:
        rms = amp / math.sqrt(2.0) * band_gain(FS, order, f)
        out.append("sens %g %d %.17g %.17g %.17g %.17g %.17g %.17g"
                   % (FS, order, f, amp, sens, ref, rms, sens * rms / ref))

    n = block_length(FS)
    df = FS / n
    t = np.arange(n) / FS
    window = signal.get_window("hann", n)
    quality_cases = [
        # (order, bin of the tone, A1, bin of the side tone, A2)
        (4, 128, 10.0, 0, 0.0),
        (4, 128, 10.0, 400, 0.47),
        (4, 128, 10.0, 400, 0.23),
        (4, 128, 10.0, 60, 0.73),
        (4, 128, 10.0, 400, 2.0),
        # A side tone inside the peak's ten lines does not count.
        (4, 128, 10.0, 134, 3.0),
    ]
    for order, k1, a1, k2, a2 in quality_cases:
        f1 = k1 * df
        f2 = k2 * df
        x = a1 * band_gain(FS, order, f1) * np.sin(2 * np.pi * f1 * t)
        if a2 > 0.0:
            x = x + a2 * band_gain(FS, order, f2) * np.sin(2 * np.pi * f2 * t)
        x = x - x.mean()
        lines = np.abs(np.fft.rfft(x * window))
        ratio, percent = quality(lines)
        out.append("quality %g %d %.17g %.17g %.17g %.17g %.17g %d"
                   % (FS, order, f1, a1, f2, a2, ratio, percent))

    with open("reference.txt", "w") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
