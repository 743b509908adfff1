#!/usr/bin/python3
"""Writes weighting_oracle.txt: the magnitude of the human-vibration frequency
weightings Wb, Wc, Wd, We, Wf, Wh, Wj, Wk and Wm at the one-third-octave
frequencies, with the class tolerance a meter must keep, and the values the
standards print in their tables as a cross-check of the formulas.

Run once with /usr/bin/python3 (python3-scipy, python3-numpy); the tests read
the text file and need no Python.

The weightings are built from their analogue definitions (ISO 2631-1,
ISO 2631-2, ISO 2631-4, ISO 5349-1, ISO 8041) and evaluated with
scipy.signal.freqs:
  band limits   2-pole Butterworth high-pass at f1 and low-pass at f2
  transition    (1 + s/w3) / (1 + s/(Q4 w4) + s^2/w4^2)   (f3 absent: numerator 1)
  upward step   (s^2 + s w5/Q5 + w5^2) / (s^2 + s w6/Q6 + w6^2)
  gain          K

Class tolerance as used here (ISO 8041, factors on |W|): +12 % / -11 %
(about 1 dB) from one octave above f1 to one octave below f2, +26 % / -21 %
(about 2 dB) in the rest of [f1, f2], +26 % / -100 % outside the band limits.

ISO 2631-1:1997 prints its Tables 3 and 4 at the nominal band frequencies;
ISO 5349-1:2001 (Table A.2) and ISO 2631-2:2003 at the exact base-ten band
centres 10^(x/10) Hz. The tabled values below were typed from memory; the
script checks each against the formula at the frequency its table uses, to
one unit in the last printed digit.

Line format (whitespace separated, '#' starts a comment line):
  weighting <name> <engine filter type> <f1> <f2>
  band <x> <nominal f> <|W| at nominal f> <exact f> <|W| at exact f>
       <upper tolerance factor> <lower tolerance factor>
  tabled <f> <printed value> <unit of its last digit> <source>
"""

import os

import numpy as np
from scipy import signal

HERE = os.path.dirname(os.path.abspath(__file__))
Q12 = 1 / np.sqrt(2)

# name: engine filter type, f1, f2, f3, f4, Q4, f5, Q5, f6, Q6, K (None: absent)
WEIGHTINGS = {
    "Wb": (2, 0.4, 100.0, 16.0, 16.0, 0.55, 2.5, 0.9, 4.0, 0.95, 1.024),
    "Wc": (3, 0.4, 100.0, 8.0, 8.0, 0.63, None, None, None, None, 1.0),
    "Wd": (4, 0.4, 100.0, 2.0, 2.0, 0.63, None, None, None, None, 1.0),
    "We": (5, 0.4, 100.0, 1.0, 1.0, 0.63, None, None, None, None, 1.0),
    "Wf": (6, 0.08, 0.63, None, 0.25, 0.86, 0.0625, 0.80, 0.1, 0.80, 1.0),
    "Wh": (7, 10 ** 0.8, 10 ** 3.1, 100 / (2 * np.pi), 100 / (2 * np.pi), 0.64, None, None, None,
           None, 1.0),
    "Wj": (9, 0.4, 100.0, None, None, None, 3.75, 0.91, 5.32, 0.91, 1.0),
    "Wk": (10, 0.4, 100.0, 12.5, 12.5, 0.63, 2.37, 0.91, 3.35, 0.91, 1.0),
    "Wm": (12, 10 ** -0.1, 100.0, 1 / (2 * np.pi * 0.028), 1 / (2 * np.pi * 0.028), 0.5, None,
           None, None, None, 1.0),
}

# Band numbers x (centre 10^(x/10) Hz) of each weighting's table.
BANDS = {"Wf": range(-17, 7), "Wh": range(8, 32)}
DEFAULT_BANDS = range(-10, 27)

NOMINAL = {-17: 0.02, -16: 0.025, -15: 0.0315, -14: 0.04, -13: 0.05, -12: 0.063, -11: 0.08,
           -10: 0.1, -9: 0.125, -8: 0.16, -7: 0.2, -6: 0.25, -5: 0.315, -4: 0.4, -3: 0.5,
           -2: 0.63, -1: 0.8, 0: 1.0, 1: 1.25, 2: 1.6, 3: 2.0, 4: 2.5, 5: 3.15, 6: 4.0, 7: 5.0,
           8: 6.3, 9: 8.0, 10: 10.0, 11: 12.5, 12: 16.0, 13: 20.0, 14: 25.0, 15: 31.5, 16: 40.0,
           17: 50.0, 18: 63.0, 19: 80.0, 20: 100.0, 21: 125.0, 22: 160.0, 23: 200.0, 24: 250.0,
           25: 315.0, 26: 400.0, 27: 500.0, 28: 630.0, 29: 800.0, 30: 1000.0, 31: 1250.0}


def analog(name):
    """The weighting as a list of (num, den) polynomials in s and its gain."""
    _, f1, f2, f3, f4, q4, f5, q5, f6, q6, k = WEIGHTINGS[name]
    w = lambda f: 2 * np.pi * f
    secs = [([1, 0, 0], [1, w(f1) / Q12, w(f1) ** 2]),
            ([w(f2) ** 2], [1, w(f2) / Q12, w(f2) ** 2])]
    if f4 is not None:
        num = [1 / w(f3), 1] if f3 is not None else [1]
        secs.append((num, [1 / w(f4) ** 2, 1 / (q4 * w(f4)), 1]))
    if f5 is not None:
        secs.append(([1, w(f5) / q5, w(f5) ** 2], [1, w(f6) / q6, w(f6) ** 2]))
    return secs, k


def magnitude(name, f):
    secs, k = analog(name)
    h = k
    for num, den in secs:
        _, hs = signal.freqs(num, den, worN=[2 * np.pi * f])
        h = h * hs[0]
    return abs(h)


def tolerance(name, f):
    _, f1, f2 = WEIGHTINGS[name][:3]
    eps = 1e-9
    if 2 * f1 * (1 - eps) <= f <= f2 / 2 * (1 + eps):
        return 1.12, 0.89
    if f1 * (1 - eps) <= f <= f2 * (1 + eps):
        return 1.26, 0.79
    return 1.26, 0.0


# Printed values (factor x 1000 in ISO 2631-1 and as factors in ISO 5349-1 and
# ISO 2631-2), typed from memory: name -> (source, evaluated at 'nominal' or
# 'exact' band frequencies, {band number: printed value}).
def rows(first, printed):
    """Band number -> the value as printed, from band first on."""
    return {first + i: v for i, v in enumerate(printed.split())}


TABLED = {
    "Wk": ("ISO-2631-1:1997/Table-3", "nominal", 0.001, rows(-10, (
        "31.2 48.6 79.0 121 182 263 352 418 459 477 482 484 494 531 631 804 967 1039 1054 "
        "1036 988 902 768 636 513 405 314 246 186 132 88.7 54.0 28.5 15.2 7.90 3.98 1.95"))),
    "Wd": ("ISO-2631-1:1997/Table-3", "nominal", 0.001, rows(-10, (
        "62.4 97.3 158 243 365 530 713 853 944 992 1011 1008 968 890 776 642 512 409 323 253 "
        "202 161 125 100 80.0 63.2 49.4 38.8 29.5 21.1 14.1 8.63 4.55 2.43 1.26 0.64 0.31"))),
    "Wf": ("ISO-2631-1:1997/Table-3", "nominal", 0.001, rows(-17, (
        "24.2 37.7 59.7 97.1 157 267 461 695 895 1006 992 854 619 384 224 116 53.0 23.5 9.98 "
        "3.77 1.55 0.64 0.25 0.097"))),
    "Wc": ("ISO-2631-1:1997/Table-4", "nominal", 0.001, rows(-10, (
        "62.4 97.2 158 243 364 527 708 843 929 972 991 1000 1007 1012 1017 1022 1024 1013 974 "
        "891 776 647 512 409 325 256 199 156 118 84.4 56.7 34.5 18.2 9.71 5.06 2.55 1.25"))),
    # Rows above 16 Hz left out: not remembered reliably.
    "We": ("ISO-2631-1:1997/Table-4", "nominal", 0.001, rows(-10, (
        "62.5 97.5 159 245 368 536 723 862 939 941 880 772 632 512 409 323 253 202 160 125 "
        "100 80.1 62.5"))),
    "Wh": ("ISO-5349-1:2001/Table-A.2", "exact", 1.0, rows(8, (
        "0.727 0.873 0.951 0.958 0.896 0.782 0.647 0.519 0.411 0.324 0.256 0.202 0.160 0.127 "
        "0.101 0.0799 0.0634 0.0503 0.0398 0.0314 0.0245 0.0186 0.0135 0.00894"))),
    "Wm": ("ISO-2631-2:2003/Wm-table", "exact", 1.0, rows(0, (
        "0.833 0.907 0.934 0.932 0.910 0.872 0.818 0.750 0.669 0.582 0.494 0.411 0.337 0.274 "
        "0.220 0.176 0.140 0.109 0.0834 0.0604"))),
}


def last_digit_unit(printed):
    """One unit in the last printed digit."""
    decimals = len(printed.split(".")[1]) if "." in printed else 0
    return 10.0 ** -decimals


def main():
    lines = ["# generated by make_weighting_oracle.py; do not edit"]
    for name in ("Wb", "Wc", "Wd", "We", "Wf", "Wh", "Wj", "Wk", "Wm"):
        mtype, f1, f2 = WEIGHTINGS[name][:3]
        lines.append("weighting %s %d %.17g %.17g" % (name, mtype, f1, f2))
        for x in BANDS.get(name, DEFAULT_BANDS):
            fn, fe = NOMINAL[x], 10.0 ** (x / 10.0)
            up, lo = tolerance(name, fn)
            lines.append("band %d %.17g %.17g %.17g %.17g %.2f %.2f" %
                         (x, fn, magnitude(name, fn), fe, magnitude(name, fe), up, lo))
        if name in TABLED:
            source, basis, scale, values = TABLED[name]
            for x, printed in sorted(values.items()):
                f = NOMINAL[x] if basis == "nominal" else 10.0 ** (x / 10.0)
                v = float(printed)
                unit = last_digit_unit(printed)
                computed = magnitude(name, f) / scale
                # One unit in the last printed digit: the tables were rounded
                # from slightly different arithmetic.
                assert abs(computed - v) <= unit * 1.0001, (name, x, v, computed)
                lines.append("tabled %.17g %.17g %.17g %s/%gHz" %
                             (f, v * scale, unit * scale, source, NOMINAL[x]))
    with open(os.path.join(HERE, "weighting_oracle.txt"), "w") as out:
        out.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
