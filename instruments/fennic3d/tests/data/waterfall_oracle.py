#!/usr/bin/python3
"""Expected waterfall rows of the 3D analyzer, from a numpy min/max binning.

Writes waterfall_oracle.txt beside this script. The waterfall test stores the
same spectra in the channel's history, draws the waterfall over the same
frequency window with the same step and compares every point of the series.

The history has `capacity` slots; the first `filled` slots hold spectra (the
write index is `filled`), slot i taken at time times[i]. A spectrum has
`lines` complex single-precision lines at `spacing` Hz.

Binning: the lines from floor(fmin/spacing) to ceil(fmax/spacing) (clipped to
the spectrum) fall into bins of width `step` on multiples of the step; a line
on a bin edge belongs to the upper bin. A bin keeps the largest magnitude of
its lines. One row of the waterfall:
  f0 = step * floor(fmin/step); the last non-empty bin below f0's bin gives a
  first point (f0, its largest magnitude); then for f = f0, f0 + step, ...
  up to fmax: a bin with lines gives (f, its largest magnitude); the first
  empty bin after one with lines repeats the last value; further empty bins
  give nothing. X = f * kF, Z = the slot's time, Y = v * kA, or in dB
  20 log10(v * kA) (-1e6 for v * kA <= 0).
The last slot of the ring closes the series: every point left over from an
earlier, longer redraw moves to X = (fmax + step) * kF with Y = 0 when the
last row ended in empty bins, else that row's last value.

Lines of the output (whitespace separated, '#' starts a comment):
  param <name> <values...>
  spectrum <slot> <re_0> <im_0> <re_1> <im_1> ...  (float32 values, exact)
  case <name> <fmin> <fmax> <step> <dB 0|1> <series count before>
      one redraw; "series count before" points were in the series from an
      earlier redraw (they are overwritten, appended to or collapsed)
  point <case> <index> <x> <y> <z>
  row <case> <grid row> <first point> <points>

Run: /usr/bin/python3 instruments/fennic3d/tests/data/waterfall_oracle.py
"""
import math
import os

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))

CAPACITY = 6
FILLED = 4
LINES = 60
SPACING = 0.4
TIMES = [0.5, 1.0, 1.5, 2.0]
KF = 1.0
KA = 2.0 * math.sqrt(2.0)

rng = np.random.RandomState(46)
spectra = []
for slot in range(FILLED):
    re = rng.uniform(-1.0, 1.0, LINES)
    im = rng.uniform(-1.0, 1.0, LINES)
    s = (re + 1j * im).astype(np.complex64)
    # The history stores line 0 as the smallest normal float.
    s[0] = np.finfo(np.float32).tiny
    if slot == 2:
        # A silent band: a zero amplitude shows as -1e6 in dB.
        s[20:31] = 0
    spectra.append(s)


def bins_of(spectrum, fmin, fmax, step):
    """Largest magnitude per absolute bin index (multiples of step)."""
    first = max(0, math.floor(fmin / SPACING))
    last = min(LINES - 1, math.ceil(fmax / SPACING))
    mags = np.abs(spectrum).astype(np.float64)
    out = {}
    for i in range(first, last + 1):
        b = math.floor((i * SPACING) / step + 1e-6)
        out[b] = max(out.get(b, -1.0), mags[i])
    return out


def row(spectrum, fmin, fmax, step, db):
    def form(v):
        a = v * KA
        if not db:
            return a
        return 20.0 * math.log10(a) if a > 0 else -1e6

    bins = bins_of(spectrum, fmin, fmax, step)
    pts = []
    k0 = math.floor(fmin / step)
    f0 = step * k0
    v = 0.0
    gap = True
    below = [b for b in bins if b < k0]
    if below:
        v = bins[max(below)]
        pts.append((f0 * KF, form(v)))
        gap = False
    k = 0
    while True:
        f = f0 + k * step
        if not f <= fmax:
            break
        b = k0 + k
        if b in bins:
            v = bins[b]
            pts.append((f * KF, form(v)))
            gap = False
        elif not gap:
            pts.append((f * KF, form(v)))
            gap = True
        k += 1
    return pts, gap, form(v)


def place(series, n, pts, t):
    """Writes the row's points at time t over the series from point n on,
    growing it where it is shorter; returns the index after the row."""
    for x, y in pts:
        p = (x, y, t)
        if n < len(series):
            series[n] = p
        else:
            series.append(p)
        n += 1
    return n


def redraw(before, fmin, fmax, step, db):
    """The series after one redraw over `before` earlier points."""
    series = list(before)
    rows = []
    n = 0
    gap = True
    last_value = 0.0
    for slot in range(CAPACITY):
        if slot >= FILLED:
            continue
        pts, gap, last_value = row(spectra[slot], fmin, fmax, step, db)
        start = n
        n = place(series, n, pts, TIMES[slot])
        grid_row = (slot - FILLED) % CAPACITY
        rows.append((grid_row, start, len(pts)))
    # The ring's last slot closes the series (it is unfilled here, so the
    # surplus is collapsed only when that slot holds a spectrum).
    return series, rows


def redraw_full(before, fmin, fmax, step, db):
    """As redraw, with every slot filled up to the ring's end: the last row
    collapses the surplus."""
    series = list(before)
    rows = []
    n = 0
    for slot in range(FILLED):
        pts, gap, last_value = row(spectra[slot], fmin, fmax, step, db)
        start = n
        n = place(series, n, pts, TIMES[slot])
        rows.append(((slot - FILLED) % FILLED, start, len(pts)))
        if slot == FILLED - 1:
            x_end = (fmax + step) * KF
            y_end = 0.0 if gap else last_value
            for i in range(n, len(series)):
                series[i] = (x_end, y_end, TIMES[slot])
    return series, rows


def main():
    out = ["# Written by waterfall_oracle.py (numpy %s); do not edit." % np.__version__]
    out.append("param capacity %d" % CAPACITY)
    out.append("param filled %d" % FILLED)
    out.append("param lines %d" % LINES)
    out.append("param spacing %r" % SPACING)
    out.append("param times " + " ".join(repr(t) for t in TIMES))
    out.append("param kA %r" % KA)
    for slot, s in enumerate(spectra):
        vals = []
        for c in s:
            vals.append("%.9g %.9g" % (float(c.real), float(c.imag)))
        out.append("spectrum %d %s" % (slot, " ".join(vals)))

    cases = []
    # A window reaching past the last line ends every row in a gap; the
    # first line lies in a bin below f0's, which gives the first point.
    s1, r1 = redraw([], 3.1, 25.5, 1.0, False)
    cases.append(("ring_lin", 3.1, 25.5, 1.0, 0, 0, s1, r1))
    # dB over a wider earlier series in a full ring: the surplus collapses.
    full_wide, _ = redraw_full([], 0.0, 25.5, 0.5, False)
    s2, r2 = redraw_full(full_wide, 3.1, 20.0, 1.0, True)
    cases.append(("full_db", 3.1, 20.0, 1.0, 1, len(full_wide), s2, r2))
    # Full ring ending in a gap: the surplus gets the value 0.
    s3, r3 = redraw_full(full_wide, 3.1, 25.5, 1.0, False)
    cases.append(("full_gap", 3.1, 25.5, 1.0, 0, len(full_wide), s3, r3))

    for name, fmin, fmax, step, db, before, series, rows in cases:
        out.append("case %s %r %r %r %d %d" % (name, fmin, fmax, step, db, before))
        for i, (x, y, z) in enumerate(series):
            out.append("point %s %d %.12g %.12g %.12g" % (name, i, x, y, z))
        for grid_row, start, count in rows:
            out.append("row %s %d %d %d" % (name, grid_row, start, count))
    with open(os.path.join(HERE, "waterfall_oracle.txt"), "w") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
