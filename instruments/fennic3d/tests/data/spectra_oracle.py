#!/usr/bin/python3
"""Expected spectra of the analyzer's test signals, from numpy and scipy.

Writes spectra_oracle.txt beside this script. The spectra oracle test runs
the analyzer on the scripted rig with the same signals and compares the lines
it stores with these values.

The samples are the scripted device's own: a signal in converter counts is
rounded half away from zero and its bit 0 cleared (the 16-bit transfer keeps
that bit for the trigger line), exactly as testsupport/ScriptedDeviceT.h does.
The sines and the carrier have an amplitude of `counts`
converter counts at gain index 0; values below are per unit of that
amplitude (the test multiplies by it in physical units). Blocks start at frame boundaries of the rig
(multiples of fs / frame_rate samples); the sine of the "line" rows repeats
after 16 samples, so its line phase does not depend on which block is taken.

Lines of the output (whitespace separated, '#' starts a comment):
  param <name> <values...>
  line <window> <frequency> <line> <rms> <phase> <peak> <peak-to-peak>
      FFT mode: a sine A sin(2 pi f t + p) on a line, per window index of the
      analyzer (0 "Rechteck", 1 "Hann", 2 "Flattop", 3 "Blackman",
      4 "Hamming", 5 "Bartlett"); rms is the line's magnitude read as RMS
      value, peak and peak-to-peak the same times sqrt(2) and 2 sqrt(2) (the
      three amplitude kinds); phase is atan2(im, re) of the line in degrees
  scallop <window> <frequency> <line> <rms> <peak> <peak-to-peak>
      FFT mode: a sine a quarter line beside a line; its largest line, which
      differs from window to window (amplitude only: the phase of an off-line
      tone depends on where the block begins)
  envelope <method> <modulation frequency> <line> <rms>
      envelope mode: the line at the modulation frequency of an amplitude-
      modulated carrier per unit carrier amplitude; method "hilbert" is the
      magnitude of the analytic signal, "rectified" the mean of |x| times
      pi/2 (the rectifier factor: the mean of |sin| is 2/pi)
  weight <A|C> <frequency> <dB> <upper tolerance> <lower tolerance>
      acoustics mode: IEC 61672-1 weighting at the tone frequencies (lines of
      the acoustic rig); tolerances are the standard's class 1 limits at the
      nearest nominal frequency
  iec <nominal frequency> <A dB> <C dB>
      the standard's table at the octave frequencies, to 0.1 dB; the script
      checks its formula against it

Run: /usr/bin/python3 instruments/fennic3d/tests/data/spectra_oracle.py
"""
import math
import os

import numpy as np
from scipy import signal

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "spectra_oracle.txt")

# FFT mode: 2048 Hz and 8 frames a second; the time window of 1 s gives
# 1024 internal lines, blocks of 2048 samples and 1 Hz line spacing (the
# default analysed maximum of 1000 Hz needs no decimation at this rate).
FS = 2048.0
FRAME_RATE = 8.0
N = 2048
# Sine amplitude in converter counts at gain index 0.
COUNTS = 12000.0
# On a line, period 16 samples, with a phase that is no multiple of 90 deg.
LINE_F = 128.0
LINE_PHASE = 0.6
# A quarter line off.
SCALLOP_F = 125.25
# Envelope mode: 96 kHz, the band 1 kHz to 40 kHz; a 5 kHz carrier, half
# modulated at a frequency that repeats 22 times in 131072 samples (the block
# of the 1 s time window after the decimation to the analysed maximum,
# whichever factor the decimator picks: the line spacing is 96000 / 131072).
FS_ENVELOPE = 96000.0
N_ENVELOPE = 131072
AM_CARRIER = 5000.0
AM_LINE = 22
AM_FREQ = AM_LINE * FS_ENVELOPE / N_ENVELOPE
AM_DEPTH = 0.5
# Acoustics mode: 51200 Hz, time window 0.1 s -> 4096 lines of 6.25 Hz when
# the analysed maximum asks for no decimation; tones on lines near the
# standard's octave frequencies.
FS_ACOUSTIC = 51200.0
N_ACOUSTIC = 8192
TONES = [31.25, 62.5, 125.0, 250.0, 500.0, 1000.0, 2000.0, 4000.0, 8000.0, 16000.0]
# IEC 61672-1 at the nominal octave frequencies: A and C weighting (dB) and
# the class 1 limits (upper, lower).
NOMINAL = [31.5, 63.0, 125.0, 250.0, 500.0, 1000.0, 2000.0, 4000.0, 8000.0, 16000.0]
TABLE_A = [-39.4, -26.2, -16.1, -8.6, -3.2, 0.0, 1.2, 1.0, -1.1, -6.6]
TABLE_C = [-3.0, -0.8, -0.2, 0.0, 0.0, 0.0, -0.2, -0.8, -3.0, -8.5]
CLASS1 = [(1.5, 1.5), (1.0, 1.0), (1.0, 1.0), (1.0, 1.0), (1.0, 1.0), (0.7, 0.7),
          (1.0, 1.0), (1.0, 1.0), (1.5, 2.5), (2.5, 16.0)]

WINDOWS = ["boxcar", "hann", "flattop", "blackman", "hamming", "bartlett"]


def device_samples(counts):
    """What the scripted device hands out for a signal in counts."""
    out = np.empty(len(counts))
    for i, v in enumerate(counts):
        r = math.floor(abs(v) + 0.5) * (1 if v >= 0 else -1)  # std::round
        r = max(-32768, min(32767, r))
        out[i] = r & ~1  # bit 0 is the trigger line
    return out


def sine_counts(frequency, phase, n):
    t = np.arange(n) / FS
    return device_samples(COUNTS * np.sin(2 * math.pi * frequency * t + phase))


def rms_scale(window):
    # A line of a sine on it, times this, reads the sine's RMS value.
    return math.sqrt(2.0) / np.sum(window)


def line_of(x, name):
    w = signal.get_window(name, len(x), fftbins=True)
    return np.fft.rfft((x - x.mean()) * w) * rms_scale(w)


def kinds(rms):
    return rms * math.sqrt(2.0), 2.0 * math.sqrt(2.0) * rms


def line_rows():
    x = sine_counts(LINE_F, LINE_PHASE, N) / COUNTS
    rows = []
    k = int(round(LINE_F * N / FS))
    for index, name in enumerate(WINDOWS):
        z = line_of(x, name)[k]
        rms = abs(z)
        peak, pp = kinds(rms)
        rows.append("line %d %.17g %d %.9g %.9g %.9g %.9g" %
                    (index, LINE_F, k, rms, math.degrees(math.atan2(z.imag, z.real)), peak, pp))
    return rows


def scallop_rows():
    x = sine_counts(SCALLOP_F, 0.0, N) / COUNTS
    rows = []
    for index, name in enumerate(WINDOWS):
        spectrum = np.abs(line_of(x, name))
        k = int(np.argmax(spectrum))
        peak, pp = kinds(spectrum[k])
        rows.append("scallop %d %.17g %d %.9g %.9g %.9g" %
                    (index, SCALLOP_F, k, spectrum[k], peak, pp))
    return rows


def envelope_rows():
    t = np.arange(3 * N_ENVELOPE) / FS_ENVELOPE
    x = (1 + AM_DEPTH * np.cos(2 * math.pi * AM_FREQ * t)) * np.sin(2 * math.pi * AM_CARRIER * t)
    x = device_samples(COUNTS * x) / COUNTS
    middle = slice(N_ENVELOPE, 2 * N_ENVELOPE)  # away from the transform's edges
    rows = []
    for method, envelope, factor in (("hilbert", np.abs(signal.hilbert(x))[middle], 1.0),
                                     ("rectified", np.abs(x)[middle], math.pi / 2)):
        value = abs(line_of(envelope, "hann")[AM_LINE]) * factor
        rows.append("envelope %s %.17g %d %.9g" % (method, AM_FREQ, AM_LINE, value))
    # Both demodulations give the modulation's RMS value m / sqrt(2).
    for row in rows:
        assert abs(float(row.split()[-1]) - AM_DEPTH / math.sqrt(2.0)) < 1e-3, row
    return rows


def iec_weight_db(kind, f):
    # IEC 61672-1 Annex E: the pole frequencies and the 1 kHz normalisation.
    f1, f2, f3, f4 = 20.598997, 107.65265, 737.86223, 12194.217
    a1000, c1000 = -2.000, -0.062
    f2sq = f * f
    c = 20 * math.log10(f4 * f4 * f2sq / ((f2sq + f1 * f1) * (f2sq + f4 * f4))) - c1000
    if kind == "C":
        return c
    return 20 * math.log10(f4 * f4 * f2sq * f2sq /
                           ((f2sq + f1 * f1) * math.sqrt(f2sq + f2 * f2) *
                            math.sqrt(f2sq + f3 * f3) * (f2sq + f4 * f4))) - a1000


def iec_rows():
    rows = []
    for i, (nominal, a, c) in enumerate(zip(NOMINAL, TABLE_A, TABLE_C)):
        # The table's values belong to the exact base-ten frequencies.
        exact = 1000.0 * 10.0 ** ((i - 5) * 3 / 10.0)
        for kind, value in (("A", a), ("C", c)):
            assert abs(round(iec_weight_db(kind, exact), 1) - value) < 1e-9, (kind, nominal)
        rows.append("iec %.17g %.1f %.1f" % (nominal, a, c))
    return rows


def weight_rows():
    rows = []
    for kind in ("A", "C"):
        for f, (up, down) in zip(TONES, CLASS1):
            rows.append("weight %s %.17g %.6f %.1f %.1f" % (kind, f, iec_weight_db(kind, f), up, down))
    return rows


def main():
    lines = ["# Written by spectra_oracle.py (numpy %s, scipy %s); do not edit." %
             (np.__version__, __import__("scipy").__version__),
             "param fs %.17g" % FS,
             "param frame_rate %.17g" % FRAME_RATE,
             "param blocklength %d" % N,
             "param counts %.17g" % COUNTS,
             "param line_sine %.17g %.17g" % (LINE_F, LINE_PHASE),
             "param scallop_sine %.17g" % SCALLOP_F,
             "param fs_envelope %.17g" % FS_ENVELOPE,
             "param blocklength_envelope %d" % N_ENVELOPE,
             "param am %.17g %.17g %.17g" % (AM_CARRIER, AM_FREQ, AM_DEPTH),
             "param fs_acoustic %.17g" % FS_ACOUSTIC,
             "param blocklength_acoustic %d" % N_ACOUSTIC]
    lines += line_rows() + scallop_rows() + envelope_rows() + iec_rows() + weight_rows()
    with open(OUT, "w", newline="\n") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
