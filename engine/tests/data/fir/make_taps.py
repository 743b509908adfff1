#!/usr/bin/python3
"""Designs the built-in FIR tap sets and writes engine/modules/VAZFIRTaps.cpp,
then the module test reference engine/tests/data/fir/reference.txt.

Run once from anywhere:  /usr/bin/python3 make_taps.py [--cache DIR]
(the minimax designs of high-passes A and B take ten to twenty minutes each;
with --cache a design already saved there as <name>.npy is reused and new ones
are saved there).

Methods
- Low-passes (64 and 101 taps) and high-passes A and B: weighted minimax
  (Chebyshev) design of the zero-phase amplitude by linear programming
  (scipy.optimize.linprog, HiGHS): minimise s subject to |A(f) - 1| <= s * dp
  in the pass band, |A(f)| <= s * ds in the stop band and the stated
  transition-band values held within a small tolerance; the frequency grid is
  refined by adding the worst local maxima of a dense check (cutting planes)
  until the dense check agrees with s. s <= 1 meets the stated limits
  (reached: 64 taps 0.83, 101 taps 0.98, A 0.73, B 0.87). The high-passes
  also hold A(0) = 0.
- High-pass C (6105 taps, a program too large for the solver): spectral
  inversion of a window-method low-pass through a piecewise-linear transition
  (firwin2, Kaiser window) with the breakpoint gains and the window tuned by
  Nelder-Mead to the same limits (design_shaped_highpass).
- Every high-pass gets its centre tap reset so that the printed taps sum to 0.
- Weighting sets (types 1 to 3 at six rates): least squares (scipy.signal.firls)
  to the piecewise-linear response through the amplitude table, weighted by
  the reciprocal target (relative error), the response above 200 Hz held at the
  200 Hz value with a tenth of the weight; the targets at the table
  frequencies are then corrected 30 times by table / achieved value.
Every set is checked against its stated response before anything is written.
"""
import os
import shutil
import subprocess
import sys

import numpy as np
from scipy import optimize, signal

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.abspath(os.path.join(HERE, "..", "..", "..", ".."))
OUT_CPP = os.path.join(ROOT, "engine", "modules", "VAZFIRTaps.cpp")
OUT_REF = os.path.join(HERE, "reference.txt")


def db(x):
    return 10.0 ** (x / 20.0)


# --- zero-phase amplitude of a symmetric filter ------------------------------

def basis(n, f):
    """A(f) = basis(n, f) @ a, a = the first (n + 1) // 2 taps."""
    c = (n - 1) / 2.0
    k = np.arange((n + 1) // 2)
    b = 2.0 * np.cos(2.0 * np.pi * np.outer(f, k - c))
    if n % 2 == 1:
        b[:, -1] = 1.0  # the centre tap counts once
    return b


def full_taps(n, a):
    a = np.asarray(a)
    return np.r_[a, a[: n // 2][::-1]]


def amplitude(h, f):
    h = np.asarray(h)
    m = np.arange(len(h)) - (len(h) - 1) / 2.0
    return np.cos(2.0 * np.pi * np.outer(np.atleast_1d(f), m)) @ h


# --- minimax by linear programming -------------------------------------------

def band_grid(bands, n, density):
    out = []
    for (lo, hi, des, tol), dens in zip(bands, density):
        for f in np.linspace(lo, hi, max(3, int((hi - lo) * n * dens))):
            out.append((f, des, tol))
    return out


def direct_model(n):
    """The half taps themselves as the parameters."""
    return (n + 1) // 2, lambda f: basis(n, f), lambda a: full_taps(n, a)


def worst_points(model, x, bands, n, fine=16):
    rows = model[1]
    pts = []
    for lo, hi, des, tol in bands:
        g = np.linspace(lo, hi, max(3, int((hi - lo) * n * fine)))
        e = np.concatenate([np.abs(rows(g[i:i + 2000]) @ x - des) / tol
                            for i in range(0, len(g), 2000)])
        for i in range(len(g)):
            if (i == 0 or e[i] >= e[i - 1]) and (i == len(g) - 1 or e[i] >= e[i + 1]):
                pts.append((g[i], des, tol, e[i]))
    return pts


def minimax(n, bands, density, points, equal, rounds=10, model=None):
    """bands: (lo, hi, desired, tol); points: (f, low, high); equal: (f, value).
    model: (parameter count, rows of the amplitude at f, taps of the
    parameters); by default the half taps of an n-tap set."""
    m, rows, to_taps = model or direct_model(n)
    cons = band_grid(bands, n, density)
    for _ in range(rounds):
        f = np.array([c[0] for c in cons])
        des = np.array([c[1] for c in cons])
        tol = np.array([c[2] for c in cons])
        b = rows(f)
        # Rows that no parameters can move off a zero target (the nulls of an
        # interpolated design) only make the program degenerate.
        keep = (np.abs(b).max(axis=1) > 1e-6) | (des != 0.0)
        b, des, tol = b[keep], des[keep], tol[keep]
        a_ub = np.r_[np.c_[b, -tol[:, None]], np.c_[-b, -tol[:, None]]]
        b_ub = np.r_[des, -des]
        if points:
            p = rows(np.array([q[0] for q in points]))
            z = np.zeros((len(points), 1))
            a_ub = np.r_[a_ub, np.c_[p, z], np.c_[-p, z]]
            b_ub = np.r_[b_ub, [q[2] for q in points], [-q[1] for q in points]]
        a_eq = b_eq = None
        if equal:
            a_eq = np.c_[rows(np.array([q[0] for q in equal])), np.zeros(len(equal))]
            b_eq = [q[1] for q in equal]
        cost = np.zeros(m + 1)
        cost[-1] = 1.0
        res = optimize.linprog(cost, A_ub=a_ub, b_ub=b_ub, A_eq=a_eq, b_eq=b_eq,
                               bounds=[(None, None)] * m + [(0, None)], method="highs-ipm")
        if not res.success:
            sys.exit("linear program failed: " + res.message)
        x, s = res.x[:m], res.x[-1]
        worst = worst_points((m, rows, to_taps), x, bands, n)
        print("  n=%d s=%.4f dense=%.4f constraints=%d" % (n, s, max(w[3] for w in worst),
                                                          len(cons)), flush=True)
        if max(w[3] for w in worst) <= s * 1.001:
            return to_taps(x), s
        cons += [(w[0], w[1], w[2]) for w in worst if w[3] > s]
    sys.exit("no convergence for %d taps" % n)


# --- the stated responses -----------------------------------------------------
# (name, taps, relative frequency r, description used by the design and check)

LOWPASSES = [
    # gain 1 within 0.13 % up to r, -3.8 dB at 0.161, -15 dB at 0.175, below -58 dB from 0.21
    ("Lowpass64", 64, 0.14, dict(pass_=(0.14, 0.0013), stop=(0.21, db(-58)),
                                 points=[(0.161, db(-3.84), db(-3.76)),
                                         (0.175, db(-15.4), db(-14.6))])),
    # gain 1 within 0.4 % up to 0.095, 0.90 at r, -3.6 dB at 0.105, below -48 dB from 0.12
    ("Lowpass101", 101, 0.1, dict(pass_=(0.095, 0.004), stop=(0.12, db(-48)),
                                  points=[(0.1, 0.896, 0.904),
                                          (0.105, db(-3.64), db(-3.56))])),
]

HIGHPASSES = [
    # gain 1 within 1 % from r, 0.62 at 0.75 r, 0.10 at 0.5 r, below -35 dB under 0.4 r
    ("HighpassA", 2553, 0.0014, 0.01, 0.62, 0.10, -35, "minimax"),
    # gain 1 within 2 % from r, 0.63 at 0.75 r, 0.14 at 0.5 r, below -29 dB under 0.4 r
    ("HighpassB", 1887, 0.0014, 0.02, 0.63, 0.14, -29, "minimax"),
    ("HighpassC", 6105, 0.00042, 0.02, 0.63, 0.14, -29, "shaped"),
]

WEIGHT_F = np.array([0, 4, 8, 10, 12.5, 16, 20, 25, 31.5, 40, 50, 63, 80, 100, 125, 200])
WEIGHT_TABLE = {
    1: [1.025, 1.017, 0.994, 0.975, 0.945, 0.890, 0.815, 0.723, 0.635, 0.576, 0.511, 0.464,
        0.433, 0.410, 0.408, 0.392],
    2: [1.016, 1.023, 1.009, 0.976, 0.906, 0.779, 0.653, 0.569, 0.491, 0.392, 0.339, 0.314,
        0.284, 0.255, 0.245, 0.253],
    3: [1.024, 1.024, 1.004, 0.976, 0.920, 0.816, 0.697, 0.604, 0.540, 0.436, 0.384, 0.349,
        0.319, 0.295, 0.305, 0.300],
}
WEIGHT_RATES = [500.0, 625.0, 750.0, 2000.0, 2500.0, 3000.0]
WEIGHT_TAPS = {1: [37, 45, 55, 141, 177, 211], 2: [59, 73, 87, 227, 283, 339],
               3: [53, 65, 79, 205, 255, 307]}


def cached(cache, name, make):
    path = os.path.join(cache, name + ".npy") if cache else None
    if path and os.path.exists(path):
        return np.load(path)
    h = make()
    if path:
        np.save(path, h)
    return h


def design_lowpass(n, spec):
    pb, dp = spec["pass_"]
    sb, ds = spec["stop"]
    bands = [(0.0, pb, 1.0, dp), (sb, 0.5, 0.0, ds)]
    h, s = minimax(n, bands, [16, 16], spec["points"], [])
    if s > 1.0:
        sys.exit("low-pass of %d taps misses its limits (s=%.3f)" % (n, s))
    return h


def design_highpass(n, r, dp, g75, g50, stop_db, method):
    if method == "shaped":
        return design_shaped_highpass(n, r, dp, g75, g50, stop_db)
    bands = [(0.0, 0.4 * r, 0.0, db(stop_db)), (r, 20 * r, 1.0, dp), (20 * r, 0.5, 1.0, dp)]
    points = [(0.5 * r, g50 - 0.004, g50 + 0.004), (0.75 * r, g75 - 0.004, g75 + 0.004)]
    h, s = minimax(n, bands, [8, 8, 0.5], points, [(0.0, 0.0)])
    if s > 1.0:
        sys.exit("high-pass of %d taps misses its limits (s=%.3f)" % (n, s))
    return h


def design_shaped_highpass(n, r, dp, g75, g50, stop_db):
    """Spectral inversion of a window-method low-pass (scipy firwin2, Kaiser
    window) whose desired response falls piecewise linearly through
    breakpoints around r; the window's beta and the breakpoint gains are tuned
    by Nelder-Mead to minimise the largest violation of the limits, each
    measured in its own tolerance. (Used where the linear program of this
    length is too large.)"""
    breaks = np.array([0.3, 0.4, 0.5, 0.6, 0.75, 0.9, 1.0, 1.15, 1.3]) * r
    half = (n + 1) // 2
    pass_rows = basis(n, np.linspace(r, 20 * r, 800))
    stop_rows = basis(n, np.linspace(0, 0.4 * r, 40))
    point_rows = basis(n, np.array([0.5 * r, 0.75 * r]))

    def taps(p):
        lp = signal.firwin2(n, np.r_[0, breaks, 0.5], np.r_[1, p[1:], 0], nfreqs=2 ** 17 + 1,
                            window=("kaiser", abs(p[0])), fs=1.0)
        lp = 0.5 * (lp + lp[::-1])  # exactly symmetric
        lp /= lp.sum()
        h = -lp
        h[(n - 1) // 2] += 1.0
        return h

    def violation(p):
        a = taps(p)[:half]
        at = point_rows @ a
        return max(np.max(np.abs(pass_rows @ a - 1)) / dp,
                   np.max(np.abs(stop_rows @ a)) / db(stop_db),
                   max(abs(at[0] - g50), abs(at[1] - g75)) / 0.004)

    start = np.r_[2.0, 1, 1, 0.86, 0.7, 0.37, 0.1, 0.0, 0.0, 0.0]
    res = optimize.minimize(violation, start, method="Nelder-Mead",
                            options=dict(maxfev=1500, xatol=1e-6, fatol=1e-6))
    print("  n=%d shaped window design: largest violation %.4f" % (n, res.fun), flush=True)
    if res.fun > 1.0:
        sys.exit("high-pass of %d taps misses its limits" % n)
    return taps(res.x)


def zero_sum(h):
    """Centre tap set so that the taps as printed sum to 0."""
    h = np.array([float("%.17g" % v) for v in h])
    c = (len(h) - 1) // 2
    h[c] = 0.0
    h[c] = -float(np.sum(h))
    return h


def design_weighting(n, fs, table):
    table = np.asarray(table, float)
    target = table.copy()
    for _ in range(30):
        freqs = np.r_[WEIGHT_F, fs / 2]
        gains = np.r_[target, target[-1]]
        edges = np.repeat(freqs, 2)[1:-1]
        desired = np.repeat(gains, 2)[1:-1]
        weight = 1.0 / np.minimum(gains[:-1], gains[1:])
        weight[-1] *= 0.1
        h = signal.firls(n, edges, desired, weight=weight, fs=fs)
        target *= table / amplitude(h, WEIGHT_F / fs)
    return h


# --- checks of the stated responses --------------------------------------------

def check_lowpass(name, h, spec):
    pb, dp = spec["pass_"]
    sb, ds = spec["stop"]
    ok = np.max(np.abs(amplitude(h, np.linspace(0, pb, 4000)) - 1)) <= dp
    ok &= np.max(np.abs(amplitude(h, np.linspace(sb, 0.5, 8000)))) <= ds
    for f, lo, hi in spec["points"]:
        ok &= lo <= amplitude(h, f)[0] <= hi
    if not ok:
        sys.exit(name + " misses its stated response")


def check_highpass(name, h, r, dp, g75, g50, stop_db):
    n = len(h)
    ok = abs(np.sum(h)) < 1e-12
    ok &= np.max(np.abs(amplitude(h, np.r_[np.linspace(r, 20 * r, 4000),
                                          np.linspace(r, 0.5, 16 * n)]) - 1)) <= dp
    ok &= np.max(np.abs(amplitude(h, np.linspace(0, 0.4 * r, 400)))) <= db(stop_db)
    ok &= abs(amplitude(h, 0.75 * r)[0] - g75) <= 0.005
    ok &= abs(amplitude(h, 0.5 * r)[0] - g50) <= 0.005
    if not ok:
        sys.exit(name + " misses its stated response")


def check_weighting(h, fs, table):
    rel = np.abs(amplitude(h, WEIGHT_F / fs) / np.asarray(table) - 1)
    if rel[:-1].max() > 0.02 or rel[-1] > 0.04:
        sys.exit("weighting set at %g Hz misses the table" % fs)


# --- output ---------------------------------------------------------------------

def c_array(name, h):
    lines = ["const double %s[%d] = {" % (name, len(h))]
    for i in range(0, len(h), 3):
        lines.append("    " + " ".join("%.17g," % v for v in h[i:i + 3]))
    lines.append("};")
    return "\n".join(lines)


def write_cpp(lowpasses, highpasses, weightings):
    out = ["// Generated by engine/tests/data/fir/make_taps.py; do not edit.",
           '#include "VAZFIRTaps.h"', "", "namespace {", ""]
    for name, h in lowpasses + highpasses:
        out += [c_array("k" + name, h), ""]
    for (wtype, fs), h in weightings:
        out += [c_array("kWeight%d_%d" % (wtype, int(fs)), h), ""]
    out += ["} // namespace", ""]
    for name, h in lowpasses + highpasses:
        out.append("const VAZFIRTapSet VAZFIR%s = {%d, k%s};" % (name, len(h), name))
    out += ["", "const VAZFIRWeightEntry VAZFIRWeightTable[VAZFIRWeightTableSize] = {"]
    for (wtype, fs), h in weightings:
        out.append("    {%.1f, %d, %d, kWeight%d_%d}," % (fs, wtype, len(h), wtype, int(fs)))
    out += ["};", ""]
    with open(OUT_CPP, "w") as f:
        f.write("\n".join(out))
    # In the repository's format when the formatter is at hand.
    if shutil.which("clang-format"):
        subprocess.run(["clang-format", "-i", OUT_CPP], check=True)


def write_reference():
    """Window designs through the module chain: scipy firwin, spectral
    inversion, running-sum integration, lfilter over a fixed input."""
    windows = ["boxcar", "bartlett", "blackman", "hamming", "hann"]
    rng = np.random.default_rng(7)
    x = rng.standard_normal(400)
    cases = [  # kind, taps, cut-off Hz, rate Hz, window, integration order
        ("tp", 31, 100.0, 1000.0, 4, 0),
        ("tp", 20, 60.0, 480.0, 2, 0),
        ("hp", 31, 50.0, 1000.0, 3, 0),
        ("hp", 31, 50.0, 1000.0, 3, 1),
        ("hp", 31, 50.0, 1000.0, 3, 2),
        ("hp", 30, 100.0, 1000.0, 0, 0),
        ("hp", 25, 40.0, 800.0, 1, 1),
    ]
    lines = ["# FIR module reference (make_taps.py): kind taps cutoff rate window integration",
             "input " + " ".join("%.17g" % v for v in x)]
    for kind, n, fc, fs, win, integ in cases:
        h = signal.firwin(n, 2.0 * fc / fs, window=windows[win])
        if kind == "hp":
            h = -h
            h[n // 2] += 1.0
            for _ in range(integ):
                h = np.cumsum(h) / fs
        y = signal.lfilter(h, [1.0], x)
        lines.append("%s %d %.17g %.17g %d %d" % (kind, n, fc, fs, win, integ))
        lines.append("taps " + " ".join("%.17g" % v for v in h))
        lines.append("output " + " ".join("%.17g" % v for v in y))
    with open(OUT_REF, "w") as f:
        f.write("\n".join(lines) + "\n")


def main():
    cache = None
    if len(sys.argv) == 3 and sys.argv[1] == "--cache":
        cache = sys.argv[2]
        os.makedirs(cache, exist_ok=True)
    lowpasses = []
    for name, n, _r, spec in LOWPASSES:
        h = cached(cache, name, lambda n=n, spec=spec: design_lowpass(n, spec))
        check_lowpass(name, h, spec)
        lowpasses.append((name, h))
    highpasses = []
    for name, n, r, dp, g75, g50, stop_db, method in HIGHPASSES:
        h = cached(cache, name, lambda n=n, r=r, dp=dp, g75=g75, g50=g50, s=stop_db, m=method:
                   design_highpass(n, r, dp, g75, g50, s, m))
        h = zero_sum(h)
        check_highpass(name, h, r, dp, g75, g50, stop_db)
        highpasses.append((name, h))
    weightings = []
    for wtype in (1, 2, 3):
        for fs, n in zip(WEIGHT_RATES, WEIGHT_TAPS[wtype]):
            h = design_weighting(n, fs, WEIGHT_TABLE[wtype])
            check_weighting(h, fs, WEIGHT_TABLE[wtype])
            weightings.append(((wtype, fs), h))
    write_cpp(lowpasses, highpasses, weightings)
    write_reference()


if __name__ == "__main__":
    main()
