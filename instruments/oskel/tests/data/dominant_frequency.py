#!/usr/bin/python3
"""Reference dominant frequencies for the scope's spectrum chain.

A sine of each frequency is sampled at the rate the chain reaches behind its
decimating low-pass, windowed with the flat-top window (normalised by its
first coefficient) over one FFT block, and the frequency of the largest
magnitude line is taken: line index x sample rate / block length.

Writes dominant_frequency.txt beside this script:
  rate <sample rate> block <block length>
  case <sine frequency> <expected dominant frequency>
"""
import os

import numpy as np
from scipy.signal import windows

RATE = 3000.0  # 96 kHz input, 1 kHz upper band limit: decimated by 32
BLOCK = 4096  # line spacing 0.732 Hz, the first at most 1.1 x 1 Hz
FREQUENCIES = [31.0, 97.1, 250.3, 612.9]


def dominant(frequency):
    n = np.arange(BLOCK)
    x = np.sin(2.0 * np.pi * frequency * n / RATE + 0.3)
    w = windows.flattop(BLOCK, sym=False)
    w = w / 0.21557895
    spectrum = np.abs(np.fft.rfft(x * w))
    return int(np.argmax(spectrum)) * RATE / BLOCK


def main():
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "dominant_frequency.txt")
    with open(path, "w") as out:
        out.write("rate %.1f block %d\n" % (RATE, BLOCK))
        for f in FREQUENCIES:
            out.write("case %.6f %.9f\n" % (f, dominant(f)))


if __name__ == "__main__":
    main()
