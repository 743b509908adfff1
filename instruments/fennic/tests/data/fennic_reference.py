#!/usr/bin/python3
"""Expected spectra of the analyzer's synthetic test signals, from scipy.

Writes fennic_reference.txt beside this script. SpectrumOracleTest drives the
analyzer window with the same signals (tests/FennicRigSupport.h builds them
sample for sample: the noise comes from the Park-Miller generator below, not
from numpy) and compares its result sets with these values.

Every signal repeats after one FFT block (or is a sum of tones that lie on
lines), so a spectrum of one block is the same wherever the block starts and
whatever the overlap: the analyzer's block positions need not be known.
The noise records are given in converter counts and hold even integers only
(the 16-bit transfer keeps bit 0 for the trigger line), so the device hands
them over unchanged; their values are per count (the test multiplies by the
input's multiplier). Sine amplitudes are per unit signal amplitude.

Lines of the output (whitespace separated, '#' starts a comment):
  param <name> <value>
  sine <window> <frequency> <line> <peak> <rms> <peak-to-peak>
      mode 1: the largest line of a sine of amplitude 1, per window type
      (0 rectangular, 1 Hann, 2 flat top, 3 Blackman, 4 Hamming, 5 Bartlett),
      read as peak, RMS and peak-to-peak value
  psd <line> <density>
      mode 3: scipy.signal.welch(scaling="density"), rectangular window, of
      the noise record (counts^2/Hz)
  frf <line> <H0 re> <H0 im> <H1 re> <H1 im> <H2 re> <H2 im> <coherence>
      mode 4: response over reference (H0 from the block transforms, H1 =
      csd(r, x) / welch(r), H2 = welch(x) / csd(x, r), coherence)
  envelope <modulation frequency> <rms>
      mode 2: the envelope line at the modulation frequency (Hilbert
      envelope, Hann window), RMS per unit carrier amplitude
  weight <A|C> <frequency> <dB> <upper tolerance> <lower tolerance>
      mode 5: IEC 61672-1 weighting at the tone frequencies; tolerances are
      the standard's class 1 limits at the nearest nominal frequency

Run: /usr/bin/python3 instruments/fennic/tests/data/fennic_reference.py
"""
import math
import os

import numpy as np
from scipy import signal

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "fennic_reference.txt")

# Modes 1 to 4: 2048 Hz, time window 1 s -> 1024 lines, 2048-point blocks.
FS = 2048.0
N = 2048
# Mode 1: a sine a quarter line beside line 125.
SINE_F = 125.25
# Mode 3 noise and mode 4 reference noise.
PSD_SEED = 12345
FRF_SEED = 777
# Peak counts of the noise records.
PSD_COUNTS = 16000
FRF_COUNTS = 12000
# Mode 4: the response is the reference through this FIR filter.
FRF_TAPS = [0.4, 0.3, -0.2, 0.1, 0.05]
# Mode 2: 96 kHz (the envelope band reaches 40 kHz), carrier, modulation
# depth, and a modulation frequency that repeats 22 times in a block of
# 131072 samples (the analyzer's block after decimation by 32 to 3 kHz).
FS_ENVELOPE = 96000.0
N_ENVELOPE = 131072
AM_CARRIER = 5000.0
AM_FREQ = 22 * FS_ENVELOPE / N_ENVELOPE
AM_DEPTH = 0.5
# Mode 5: 51200 Hz, time window 0.1 s -> 4096 lines, 6.25 Hz spacing; tones
# on lines near the standard's octave frequencies.
FS_ACOUSTIC = 51200.0
N_ACOUSTIC = 8192
TONES = [31.25, 62.5, 125.0, 250.0, 500.0, 1000.0, 2000.0, 4000.0, 8000.0, 16000.0]
# Class 1 limits (upper, lower) in dB of IEC 61672-1 at the nominal
# frequencies 31.5 Hz to 16 kHz.
CLASS1 = [(1.5, 1.5), (1.0, 1.0), (1.0, 1.0), (1.0, 1.0), (1.0, 1.0), (0.7, 0.7),
          (1.0, 1.0), (1.0, 1.0), (1.5, 2.5), (2.5, 16.0)]

WINDOWS = ["boxcar", "hann", "flattop", "blackman", "hamming", "bartlett"]


def min_std(seed, n):
    """n values uniform in [-1, 1) of the Park-Miller generator (48271)."""
    m = 2147483647
    state = seed % m or 1
    out = np.empty(n)
    for i in range(n):
        state = (state * 48271) % m
        out[i] = state / 1073741823.5 - 1.0
    return out


def circular_fir(x, taps):
    n = len(x)
    out = np.empty(n)
    for i in range(n):
        y = 0.0
        for k, b in enumerate(taps):
            y += b * x[(i - k) % n]
        out[i] = y
    return out


def even_counts(values, amplitude):
    """Values times amplitude, rounded to even integers (halves up)."""
    return np.array([2.0 * math.floor(v * amplitude / 2.0 + 0.5) for v in values])


def rms_scale(window):
    # A line of a sine on it, times this, reads the sine's RMS value.
    return math.sqrt(2.0) / np.sum(window)


def sine_rows():
    t = np.arange(N) / FS
    x = np.sin(2 * math.pi * SINE_F * t)
    rows = []
    for index, name in enumerate(WINDOWS):
        w = signal.get_window(name, N, fftbins=True)
        xw = (x - x.mean()) * w
        spectrum = np.abs(np.fft.rfft(xw)) * rms_scale(w)
        line = int(np.argmax(spectrum))
        rms = spectrum[line]
        rows.append("sine %d %.17g %d %.9g %.9g %.9g" %
                    (index, SINE_F, line, rms * math.sqrt(2.0), rms, 2.0 * math.sqrt(2.0) * rms))
    return rows


def psd_rows():
    x = np.tile(even_counts(min_std(PSD_SEED, N), PSD_COUNTS), 4)
    f, p = signal.welch(x, fs=FS, window="boxcar", nperseg=N, noverlap=0,
                        detrend="constant", scaling="density")
    assert abs(f[1] - FS / N) < 1e-12
    # DC (the block mean is removed) and the Nyquist line are left out.
    return ["psd %d %.9g" % (k, p[k]) for k in range(1, N // 2)]


def frf_rows():
    r1 = even_counts(min_std(FRF_SEED, N), FRF_COUNTS)
    x1 = even_counts(circular_fir(r1, FRF_TAPS), 1.0)
    r = np.tile(r1, 4)
    x = np.tile(x1, 4)
    kw = dict(fs=FS, window="boxcar", nperseg=N, noverlap=0, detrend="constant")
    # Line 0 divides 0 by 0 (the block mean is removed); it is not written.
    np.seterr(invalid="ignore")
    _, grr = signal.welch(r, **kw)
    _, gxx = signal.welch(x, **kw)
    _, srx = signal.csd(r, x, **kw)
    _, sxr = signal.csd(x, r, **kw)
    _, coh = signal.coherence(r, x, **kw)
    h0 = np.fft.rfft(x1 - x1.mean()) / np.fft.rfft(r1 - r1.mean())
    h1 = srx / grr
    h2 = gxx / sxr
    rows = []
    for k in range(1, N // 2):
        rows.append("frf %d %.9g %.9g %.9g %.9g %.9g %.9g %.9g" %
                    (k, h0[k].real, h0[k].imag, h1[k].real, h1[k].imag, h2[k].real, h2[k].imag,
                     coh[k]))
    return rows


def envelope_rows():
    t = np.arange(3 * N_ENVELOPE) / FS_ENVELOPE
    x = (1 + AM_DEPTH * np.cos(2 * math.pi * AM_FREQ * t)) * np.sin(2 * math.pi * AM_CARRIER * t)
    # The middle block, away from the transform's edges.
    envelope = np.abs(signal.hilbert(x))[N_ENVELOPE:2 * N_ENVELOPE]
    w = signal.get_window("hann", N_ENVELOPE, fftbins=True)
    spectrum = np.abs(np.fft.rfft((envelope - envelope.mean()) * w)) * rms_scale(w)
    return ["envelope %.17g %.9g" % (AM_FREQ, spectrum[22])]


def iec_weight_db(kind, f):
    # IEC 61672-1 Annex E: the pole frequencies and the 1 kHz normalisation.
    f1, f2, f3, f4 = 20.598997, 107.65265, 737.86223, 12194.217
    a1000, c1000 = -2.000, -0.062
    f2sq = f * f
    c = 20 * math.log10(f4 * f4 * f2sq / ((f2sq + f1 * f1) * (f2sq + f4 * f4))) - c1000
    if kind == "C":
        return c
    a = 20 * math.log10(f4 * f4 * f2sq * f2sq /
                        ((f2sq + f1 * f1) * math.sqrt(f2sq + f2 * f2) * math.sqrt(f2sq + f3 * f3) *
                         (f2sq + f4 * f4))) - a1000
    return a


def weight_rows():
    rows = []
    for kind in ("A", "C"):
        for f, (up, down) in zip(TONES, CLASS1):
            rows.append("weight %s %.17g %.6f %.1f %.1f" % (kind, f, iec_weight_db(kind, f), up, down))
    return rows


def main():
    lines = ["# Written by fennic_reference.py (scipy %s); do not edit." % __import__("scipy").__version__,
             "param fs %.17g" % FS,
             "param blocklength %d" % N,
             "param sine_frequency %.17g" % SINE_F,
             "param psd_seed %d" % PSD_SEED,
             "param psd_counts %d" % PSD_COUNTS,
             "param frf_counts %d" % FRF_COUNTS,
             "param frf_seed %d" % FRF_SEED,
             "param frf_taps %s" % ",".join("%.17g" % b for b in FRF_TAPS),
             "param fs_envelope %.17g" % FS_ENVELOPE,
             "param am %.17g %.17g %.17g" % (AM_CARRIER, AM_FREQ, AM_DEPTH),
             "param fs_acoustic %.17g" % FS_ACOUSTIC,
             "param blocklength_acoustic %d" % N_ACOUSTIC]
    lines += sine_rows() + psd_rows() + frf_rows() + envelope_rows() + weight_rows()
    with open(OUT, "w", newline="\n") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
