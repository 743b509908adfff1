#!/usr/bin/python3
"""Reference results of the orbit fit.

The frequency comes from the returns of the x-y path to its end point: walking
back from the last sample, each departure beyond the far threshold (the
squared radius of the bounding box corner) after a near run (within a tenth of
it) counts one return, and the frequency is the inverse of the least-squares
slope, through the origin, of return number to return time (end to the middle
of the near run). At that frequency numpy.linalg.lstsq fits a cos + b sin to
each channel. Amplitudes and phases follow from (a, b); the ellipse axes and
the direction of the major axis from the singular value decomposition of
[[ax, bx], [ay, by]]; the phase deviation from the residual variance
(divided by n - 4) by error propagation, sqrt(2 s^2 / n (1/Ax^2 + 1/Ay^2)).

Writes orbit_fit.txt beside this script:
  case <name> <sample period s> <n>
  x <samples as float32>
  y <samples>
  expect <frequency> <phaseDifference> <phaseDeviation> <axisAngle>
         <amplitudeX> <amplitudeY> <phaseX> <phaseY> <minorAxis> <majorAxis>
  (or "expect none" when the block gives no result)
  wrap <radians> <degrees in (-180, 180]>
"""
import math
import os

import numpy as np


def return_frequency(x, y, T):
    n = len(x)
    r2 = max(abs(x)) ** 2 + max(abs(y)) ** 2
    d2 = (x - x[-1]) ** 2 + (y - y[-1]) ** 2
    near, far, a, b, k = True, False, n - 1, n - 1, -1
    s1 = s2 = 0.0
    for i in range(n - 2, -1, -1):
        if d2[i] < 0.1 * r2:
            if not near:
                near, far, a = True, False, i
            b = i
        if not far and d2[i] > r2:
            far, near = True, False
            k += 1
            if k > 0:
                t = (n - 1) - (a + b) / 2.0
                s1 += k * k
                s2 += k * t
    if k <= 0:
        return None
    return s1 / (T * s2)


def fit(x, y, T):
    n = len(x)
    if n <= 4:
        return None
    f = return_frequency(x, y, T)
    if f is None or f * T >= 0.5:
        return None
    t = np.arange(n) * T
    w = 2 * math.pi * f
    A = np.column_stack([np.cos(w * t), np.sin(w * t)])
    (ax, bx), rx, _, _ = np.linalg.lstsq(A, x.astype(np.float64), rcond=None)
    (ay, by), ry, _, _ = np.linalg.lstsq(A, y.astype(np.float64), rcond=None)
    ampx, ampy = math.hypot(ax, bx), math.hypot(ay, by)
    phx, phy = math.atan2(ax, bx), math.atan2(ay, by)
    u, s, _ = np.linalg.svd(np.array([[ax, bx], [ay, by]]))
    angle = math.atan2(u[1, 0], u[0, 0])
    if angle > math.pi / 2:
        angle -= math.pi
    elif angle <= -math.pi / 2:
        angle += math.pi
    res = np.sum((x - A @ [ax, bx]) ** 2) + np.sum((y - A @ [ay, by]) ** 2)
    s2 = res / (n - 4)
    dev = math.sqrt(2 * s2 / n * (1 / ampx ** 2 + 1 / ampy ** 2))
    return [f, phy - phx, dev, angle, ampx, ampy, phx, phy, 2 * s[1], 2 * s[0]]


def wrap(rad):
    d = math.degrees(rad)
    while d <= -180:
        d += 360
    while d > 180:
        d -= 360
    return d


def main():
    T = 1e-4
    rng = np.random.default_rng(37)
    cases = []
    t = np.arange(1000) * T
    w = 2 * math.pi * 100.0
    cases.append(("quarter_circle", T, np.sin(w * t), np.sin(w * t + math.pi / 2)))
    # Ends on a peak, so the line's far end lies beyond the far threshold.
    tl = np.arange(1026) * T
    cases.append(("opposite_line", T, np.sin(w * tl), -np.sin(w * tl)))
    t2 = np.arange(1500) * T
    w2 = 2 * math.pi * 73.0
    cases.append(("noisy_ellipse", T,
                  1.5 * np.sin(w2 * t2 + 0.3) + rng.normal(0, 0.05, t2.size),
                  0.7 * np.sin(w2 * t2 - 1.1) + rng.normal(0, 0.05, t2.size)))
    # About one period: no complete return of the path.
    t3 = np.arange(120) * T
    cases.append(("short_block", T, np.sin(w * t3), np.cos(w * t3)))
    cases.append(("silent", T, np.zeros(200), np.zeros(200)))

    out = []
    for name, period, x, y in cases:
        x = x.astype(np.float32)
        y = y.astype(np.float32)
        out.append("case %s %r %d" % (name, period, x.size))
        out.append("x " + " ".join(repr(float(v)) for v in x))
        out.append("y " + " ".join(repr(float(v)) for v in y))
        r = fit(x.astype(np.float64), y.astype(np.float64), period)
        out.append("expect none" if r is None else "expect " + " ".join(repr(v) for v in r))
    for rad in (-math.pi, math.pi, 1.5 * math.pi, -1.5 * math.pi, 0.25, 7 * math.pi):
        out.append("wrap %r %r" % (rad, wrap(rad)))
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "orbit_fit.txt")
    with open(path, "w") as fh:
        fh.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
