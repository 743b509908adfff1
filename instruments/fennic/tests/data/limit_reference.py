#!/usr/bin/python3
"""Thresholds of sloped limit segments at one spectral line.

A segment runs from (x1, y1) to (x2, y2); on a logarithmic amplitude scale
(or in dB) the limit between the ends is y1 * exp((f - x1) * ln(y2 / y1) /
(x2 - x1)), on a linear one the straight line. dB rows are converted with
10 ** (y / 20) first. The analyzer's limit tests take the printed table.
"""
import numpy as np

# x1, y1, x2, y2 (dB when flagged), line frequency, dB
SEGMENTS = [
    (100.0, 20.0, 200.0, 40.0, 125.0, True),
    (100.0, 40.0, 200.0, 20.0, 125.0, True),
    (100.0, 10.0, 200.0, 100.0, 125.0, False),
    (50.0, 1.0, 250.0, 1000.0, 125.0, False),
]


def threshold(x1, y1, x2, y2, f, db):
    if db:
        y1, y2 = 10.0 ** (y1 / 20.0), 10.0 ** (y2 / 20.0)
    k = np.log(y2 / y1) / (x2 - x1)
    exponential = y1 * np.exp((f - x1) * k)
    linear = np.interp(f, [x1, x2], [y1, y2])
    return exponential, linear


if __name__ == "__main__":
    for x1, y1, x2, y2, f, db in SEGMENTS:
        e, l = threshold(x1, y1, x2, y2, f, db)
        print(f"{{{x1:g}, {y1:g}, {x2:g}, {y2:g}, {f:g}, {str(db).lower()}, {e:.9g}, {l:.9g}}},")
