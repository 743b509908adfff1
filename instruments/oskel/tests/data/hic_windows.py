#!/usr/bin/python3
"""Reference head injury criteria on the sample grid.

HIC = max over t1 < t2, t2 - t1 <= W of (t2 - t1) * [(1/(t2 - t1)) * int |a| dt]^2.5
with a in g and t in s. Windows lie on the sample grid: the window from
sample m to sample k integrates the samples m+1 .. k times the interval.
Every width is searched with direct window sums (np.convolve) in double,
independent of any running sum. The evaluated part ends before the first
sample whose sign differs from the first one's (range 0), or after
range x 100 ms (range 1..10).

Half-sine pulses are cross-checked against the continuous-time maximum of
the same pulse found with scipy.optimize; the script stops when the grid
result strays from it by more than the sampling error.

Writes hic_windows.txt beside this script, one block per case:
  case <name> dt_ms <dt> range <r> type <t> time_ms <W or 0>
  samples <count> <values in g, float32, ...>
  expect <HIC> <start index> <end index>      (HIC -1 when none)
"""
import os

import numpy as np
from scipy import optimize

DT_MS = 0.1  # 10 kHz


def evaluated_length(x, rng, dt_ms):
    n = len(x)
    if rng == 0:
        s = -1.0 if x[0] < 0 else 1.0
        bad = np.nonzero(s * x <= 0)[0]
        if len(bad):
            n = int(bad[0])
    else:
        n = min(n, int(np.floor(rng * 100.0 / dt_ms + 0.5)))
    return n


def grid_hic(x, rng, hic_type, time_ms, dt_ms):
    a = np.abs(x.astype(np.float64))
    n = evaluated_length(x, rng, dt_ms)
    w = {0: 15.0, 1: 36.0, 2: time_ms, 3: None}[hic_type]
    widest = n - 1 if w is None else int(np.floor(w / dt_ms + 0.5))
    widest = min(widest, n - 1)
    best, start, end = -1.0, 0, 0
    for j in range(1, widest + 1):
        # Sums of samples m+1 .. k for k = j .. n-1.
        sums = np.convolve(a[1:n], np.ones(j), mode="valid")
        k = int(np.argmax(sums))
        s = sums[k]
        if s <= 0:
            continue
        e = (j * dt_ms * 1e-3) * (s / j) ** 2.5
        if e > best:
            best, start, end = e, k, k + j
    return best, start, end


def half_sine_continuous(peak_g, length_ms, w_ms):
    """Continuous HIC of peak*sin(pi t/T) on [0, T], windows up to w."""
    T = length_ms * 1e-3
    w = T if w_ms is None else min(w_ms * 1e-3, T)

    def neg(p):
        t1, t2 = p
        t1 = max(t1, 0.0)
        t2 = min(t2, T)
        if t2 - t1 <= 1e-9 or t2 - t1 > w:
            return 0.0
        integral = peak_g * T / np.pi * (np.cos(np.pi * t1 / T) - np.cos(np.pi * t2 / T))
        return -(t2 - t1) * (integral / (t2 - t1)) ** 2.5

    # By symmetry the best window is centred; check with a free search too.
    centred = optimize.minimize_scalar(
        lambda d: neg(((T - d) / 2, (T + d) / 2)), bounds=(1e-6, w), method="bounded")
    free = optimize.minimize(
        neg, x0=[(T - centred.x) / 2, (T + centred.x) / 2], method="Nelder-Mead",
        options={"xatol": 1e-9, "fatol": 1e-9})
    return max(-centred.fun, -free.fun)


def rectangle(count, first, length, level):
    x = np.zeros(count, dtype=np.float32)
    x[first:first + length] = level
    return x


def half_sine(count, first, length_ms, peak, dt_ms):
    x = np.zeros(count, dtype=np.float32)
    t = (np.arange(count) - first) * dt_ms
    inside = (t >= 0) & (t <= length_ms)
    x[inside] = peak * np.sin(np.pi * t[inside] / length_ms)
    return x


def crash_pulse(count, dt_ms, seed):
    rng = np.random.default_rng(seed)
    t = np.arange(count) * dt_ms
    # A positive main pulse, a rebound below zero, then two later spikes.
    x = 8.0 + 70.0 * np.exp(-((t - 18.0) / 7.0) ** 2) + rng.normal(0.0, 1.5, count)
    x -= 30.0 * np.exp(-((t - 45.0) / 6.0) ** 2)
    x += 160.0 * np.exp(-((t - 70.0) / 2.0) ** 2)
    x += 230.0 * np.exp(-((t - 120.0) / 2.0) ** 2)
    return x.astype(np.float32)


def main():
    cases = []
    # Rectangles: 100 g for 10 ms (1000) and for 30 ms under HIC 15 (1500).
    cases.append(("rect_10ms_hic15", rectangle(1000, 50, 100, 100.0), 1, 0, 0.0))
    cases.append(("rect_30ms_hic15", rectangle(1000, 50, 300, 100.0), 1, 0, 0.0))
    # Without a maximum the window spans a 60 ms rectangle (6000).
    cases.append(("rect_60ms_whole", rectangle(1000, 50, 600, 100.0), 1, 3, 0.0))
    # Half-sine of 80 g over 40 ms under each maximum duration.
    hs = half_sine(1000, 20, 40.0, 80.0, DT_MS)
    cases.append(("halfsine_hic15", hs, 1, 0, 0.0))
    cases.append(("halfsine_hic36", hs, 1, 1, 0.0))
    cases.append(("halfsine_user_7_5ms", hs, 1, 2, 7.5))
    cases.append(("halfsine_whole", hs, 1, 3, 0.0))
    # Noisy crash pulse, 150 ms: to the first zero crossing (the main pulse
    # alone), the first 100 ms (the first spike after the rebound) and the
    # 200 ms range (the whole record with the second spike).
    crash = crash_pulse(1500, DT_MS, 20261217)
    cases.append(("crash_zero_crossing_hic15", crash, 0, 0, 0.0))
    cases.append(("crash_first_100ms_hic36", crash, 1, 1, 0.0))
    cases.append(("crash_first_200ms_hic15", crash, 2, 0, 0.0))
    cases.append(("crash_zero_crossing_whole", crash, 0, 3, 0.0))
    # A record starting with a zero sample: nothing up to the first zero.
    cases.append(("zero_first_sample", rectangle(200, 1, 50, 100.0), 0, 0, 0.0))

    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "hic_windows.txt")
    with open(path, "w") as out:
        for name, x, rng, hic_type, time_ms in cases:
            best, start, end = grid_hic(x, rng, hic_type, time_ms, DT_MS)
            if name.startswith("halfsine"):
                w = {0: 15.0, 1: 36.0, 2: time_ms, 3: None}[hic_type]
                cont = half_sine_continuous(80.0, 40.0, w)
                # Sampling error: the window edges move by up to one sample.
                assert abs(best - cont) / cont < 0.01, (name, best, cont)
            out.write("case %s dt_ms %.6f range %d type %d time_ms %.6f\n"
                      % (name, DT_MS, rng, hic_type, time_ms))
            out.write("samples %d %s\n" % (len(x), " ".join("%.9g" % v for v in x)))
            if best > 0:
                out.write("expect %.12g %d %d\n" % (best, start, end))
            else:
                out.write("expect -1 0 0\n")


if __name__ == "__main__":
    main()
