#!/usr/bin/python3
"""Writes wind3834_oracle.txt: what the wind-turbine channel's band chains
should give for sines, and the high-passes of a sensor front end that shape
the test signals.

Run once with /usr/bin/python3 (python3-scipy, python3-numpy); the tests read
the text file and need no Python.

The bands are Butterworth low-pass at f2 and high-pass at f1 of the same
order (2 in the 2009 edition), evaluated as analogue filters with
scipy.signal.freqs; the velocity band adds one integration (1 / (2 pi f)).

The front end of an accelerometer is a first-order high-pass of its own,
after which the input's coupling high-pass (first order, 0.1 Hz) follows. The
tests shape a sine with both, as digital filters at the test's sample rate
(scipy.signal.butter with fs, i.e. the bilinear transform with pre-warping),
sample by sample with the coefficients below; the first samples of
scipy.signal.lfilter let them check that they apply the filters as scipy
does.

Line format (whitespace separated, '#' starts a comment line):
  highpass <name> <fs> <fc> <b0> <b1> <a0> <a1>
  shaped <fs> <sine frequency> <count> <value>...     (unit sine through
          the sensor high-pass "sensor013" and then "coupling", lfilter)
  band <f1> <f2> <order> <integrations> <f> <|H(f)|>
"""

import os

import numpy as np
from scipy import signal

HERE = os.path.dirname(os.path.abspath(__file__))

FS = 200.0
HIGHPASSES = [("coupling", 0.1), ("sensor0055", 0.055), ("sensor013", 0.13)]

# Bands and the frequencies the tests use: in the band and outside it.
BANDS = [
    (0.1, 10.0, 2, 0, [0.3, 1.0, 3.0, 30.0]),
    (0.1, 10.0, 2, 1, [1.0]),
    (0.1, 10.0, 3, 0, [1.0, 30.0]),
    (10.0, 1000.0, 2, 1, [100.0, 3.0]),
    (10.0, 1000.0, 2, 0, [100.0, 3.0]),
    (10.0, 2000.0, 2, 0, [150.0, 3.0]),
    (10.0, 5000.0, 2, 0, [200.0, 3.0]),
]


def band_magnitude(f1, f2, order, integrations, f):
    w = 2 * np.pi * f
    b, a = signal.butter(order, 2 * np.pi * f2, "lowpass", analog=True)
    _, low = signal.freqs(b, a, [w])
    b, a = signal.butter(order, 2 * np.pi * f1, "highpass", analog=True)
    _, high = signal.freqs(b, a, [w])
    return abs(low[0] * high[0]) / (w**integrations)


def main():
    lines = ["# Written by make_wind3834_oracle.py; do not edit."]
    coefficients = {}
    for name, fc in HIGHPASSES:
        b, a = signal.butter(1, fc, "highpass", fs=FS)
        coefficients[name] = (b, a)
        lines.append("highpass %s %.1f %.4f %.17g %.17g %.17g %.17g" % (name, FS, fc, b[0], b[1], a[0], a[1]))
    n = 40
    f = 0.3
    t = np.arange(n) / FS
    x = np.sin(2 * np.pi * f * t)
    y = signal.lfilter(*coefficients["sensor013"], x)
    y = signal.lfilter(*coefficients["coupling"], y)
    lines.append("shaped %.1f %.2f %d %s" % (FS, f, n, " ".join("%.17g" % v for v in y)))
    for f1, f2, order, integrations, freqs in BANDS:
        for f in freqs:
            lines.append("band %g %g %d %d %g %.17g" % (f1, f2, order, integrations, f,
                                                       band_magnitude(f1, f2, order, integrations, f)))
    with open(os.path.join(HERE, "wind3834_oracle.txt"), "w") as out:
        out.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
