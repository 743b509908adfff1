#!/usr/bin/python3
"""Reference bands of the base-10 fractional-octave band system for the band
analyzer's band set-up, written to iec_bands.txt.

Run with /usr/bin/python3 (numpy); the output is committed and the tests read
it without Python.

Bands (IEC 61260-1, base 10), with b the bands per octave and x the band
index counted from the 1 kHz band:
  exact mid frequency  1000 * 10^(3x / (10b))         odd b
                       1000 * 10^(3(2x + 1) / (20b))  even b
  band edges           mid * 10^(-0.15 / b) and mid * 10^(+0.15 / b)
Everything is evaluated per band from its index (no accumulated products).

Nominal mid frequencies: octaves and third octaves from the standard's table
(iec_nominal_table.txt, 25 Hz to 20 kHz, other decades by powers of ten);
other dividers: the exact mid frequency rounded half up to three significant
digits while its leading digits lie from 1.00 to 4.00, else to two.

A range selects every band whose exact or nominal mid frequency lies within
it (both limits included), as the band analyzer's calculator does.

Lines:
  case <divider> <fLow> <fHigh> <count>
  index <values>    the band indexes x of the selected bands
  mid <values>      count exact mid frequencies
  edge <values>     count + 1 edges: every band's lower edge, then the last
                    band's upper edge
  nominal <values>  count nominal mid frequencies
"""
import os

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))

CASES = [
    (3, 1, 40000),
    (3, 1, 100),
    (1, 25, 20000),
    (1, 1, 40000),
    (1, 1, 100),
    (6, 1, 40000),
    (6, 1, 100),
    (6, 25, 20000),
    (3, 25, 20000),
    (3, 100, 10000),
    (3, 0.1, 40000),
]

TOLERANCE = 1e-9


def read_table():
    table = {}
    with open(os.path.join(HERE, "iec_nominal_table.txt")) as f:
        for line in f:
            words = line.split()
            if words and not words[0].startswith("#"):
                table[words[0]] = np.array([float(w) for w in words[1:]])
    return table


TABLE = read_table()


def exact_mid(b, x):
    x = np.asarray(x, dtype=np.float64)
    if b % 2 == 1:
        return 1000.0 * np.power(10.0, 3.0 * x / (10.0 * b))
    return 1000.0 * np.power(10.0, 3.0 * (2.0 * x + 1.0) / (20.0 * b))


def nominal(b, x, mid):
    if b == 3:
        # Third-octave band x: entry (x + 16) mod 10 of the table's decade
        # that starts at 25 Hz (band -16), shifted by whole decades.
        pos = x + 16
        decade = pos // 10
        base = TABLE["third"][pos % 10 : pos % 10 + 1][0]
        return base * 10.0 ** decade
    if b == 1:
        # Octave band x is third-octave band 3x.
        return nominal(3, 3 * x, mid)
    d = 10.0 ** np.floor(np.log10(mid))
    m = mid / d
    digits = 100.0 if 1.0 <= m <= 4.0 else 10.0
    return d * np.floor(m * digits + 0.5) / digits


def check_table():
    # The table itself follows from the rule above.
    thirds = [nominal(3, x, None) for x in range(-16, 14)]
    assert np.allclose(thirds, TABLE["third"], rtol=1e-12), thirds
    octaves = [nominal(1, x, None) for x in range(-5, 5)]
    assert np.allclose(octaves, TABLE["octave"], rtol=1e-12), octaves


def select(b, f_lo, f_hi):
    xs = np.arange(-400, 400)
    mids = exact_mid(b, xs)
    noms = np.array([nominal(b, int(x), m) for x, m in zip(xs, mids)])
    lo, hi = f_lo * (1 - TOLERANCE), f_hi * (1 + TOLERANCE)
    inside = ((mids >= lo) & (mids <= hi)) | ((noms >= lo) & (noms <= hi))
    chosen = xs[inside]
    if chosen.size:
        assert np.array_equal(chosen, np.arange(chosen[0], chosen[-1] + 1))
    return chosen, mids[inside], noms[inside]


def fmt(values):
    return " ".join(repr(float(v)) for v in values)


def main():
    check_table()
    lines = ["# base-10 fractional-octave bands, made by iec_bands.py"]
    for b, f_lo, f_hi in CASES:
        xs, mids, noms = select(b, f_lo, f_hi)
        h = 10.0 ** (0.15 / b)
        edges = list(mids / h) + ([mids[-1] * h] if mids.size else [])
        lines.append(f"case {b} {f_lo} {f_hi} {xs.size}")
        lines.append("index " + " ".join(str(int(x)) for x in xs))
        lines.append("mid " + fmt(mids))
        lines.append("edge " + fmt(edges))
        lines.append("nominal " + fmt(noms))
    with open(os.path.join(HERE, "iec_bands.txt"), "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
