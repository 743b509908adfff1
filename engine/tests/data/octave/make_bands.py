#!/usr/bin/python3
"""Reference band tables of the base-10 fractional-octave band system,
written to bands.txt.

Run once with /usr/bin/python3; the output is committed and the tests read it
without Python.

Bands (IEC 61260-1, base 10): G = 10^0.3, reference 1000 Hz; for an odd
divider b the mid frequency of band n is 1000 * G^(n/b), for an even one
1000 * G^((2n+1)/(2b)); the edges are fm * 10^(-0.15/b) and fm * 10^(0.15/b).
A range selects every band whose mid frequency or whose nominal mid frequency
lies within it (both limits included): 20 Hz to 20 kHz holds the third octave
at 19.95 Hz, nominally 20 Hz. Everything is evaluated in 40-digit decimal arithmetic from the
band index, independently of how the engine accumulates its list.

Nominal mid frequencies: for octaves and third octaves the ISO 266 preferred
series (R10: 1.00 1.25 1.60 2.00 2.50 3.15 4.00 5.00 6.30 8.00, third-octave
band n of 1000 * 10^(n/10) carries entry n mod 10 of its decade, octave band
n is third-octave band 3n); for the other dividers the mid frequency rounded
half up to three significant digits when its leading digits lie from 1.00 to
4.00, else to two.

Lines:
  case <divider> <fLow> <fHigh> <count> <first> <last>
      first: the lowest selected band (without one, the lowest at or above
      fLow); last: the band count - 1 steps above it (below first when count
      is 0)
  mid <values>        count values
  edge <values>       count + 1 values (empty when count is 0)
  nominal <values>    count values
"""
from decimal import Decimal, getcontext, ROUND_FLOOR, ROUND_HALF_UP

getcontext().prec = 40

R10 = [Decimal(s) for s in
       ("1.00", "1.25", "1.60", "2.00", "2.50", "3.15", "4.00", "5.00", "6.30", "8.00")]

# Lower limits that sit exactly on a band's mid frequency are written with the
# 17 digits of the nearest double; the selection tolerance below accepts them.
CASES = [
    (1, "20", "20000"),
    (2, "20", "20000"),
    (3, "20", "20000"),
    (4, "20", "20000"),
    (5, "20", "20000"),
    (6, "20", "20000"),
    (3, "0.1", "40000"),
    (1, "0.1", "40000"),
    (6, "0.1", "40000"),
    (3, "1000", "1000.5"),
    (1, "1001", "1002"),
    (2, "1000", "1100"),
    (4, "12.5", "16000"),
    (5, "100", "8000"),
    # Limits on nominal mid frequencies that the exact ones miss, and the
    # other way round.
    (3, "20", "12500"),
    (1, "16", "16000"),
    (3, "19.97", "19960"),
    (3, "1250", "1260"),
    (6, "18.8", "1060"),
    # Both limits on mid frequencies of an even divider.
    (2, "1188.5022274370184", "4216.9650342858226"),
    (6, "1059.2537251772889", "1188.5022274370184"),
]

TOLERANCE = Decimal("1e-12")


def mid(b, n):
    if b % 2 == 1:
        e = Decimal(3 * n) / Decimal(10 * b)
    else:
        e = Decimal(3 * (2 * n + 1)) / Decimal(20 * b)
    return Decimal(1000) * Decimal(10) ** e


def nominal(b, n, x):
    if b == 3 or b == 1:
        t = n if b == 3 else 3 * n
        return R10[t % 10] * Decimal(10) ** (3 + (t // 10))
    d = Decimal(10) ** (x.log10().to_integral_value(rounding=ROUND_FLOOR))
    m = x / d
    if Decimal(1) <= m <= Decimal(4):
        k = (m * 100).quantize(Decimal(1), rounding=ROUND_HALF_UP)
        return d * k / 100
    k = (m * 10).quantize(Decimal(1), rounding=ROUND_HALF_UP)
    return d * k / 10


def fmt(x):
    return repr(float(x))


def main():
    out = [l for l in __doc__.splitlines() if l.startswith("  ")]
    lines = ["# base-10 fractional-octave bands, made by make_bands.py"]
    lines += ["#" + l for l in out]
    for b, lo, hi in CASES:
        f_lo, f_hi = Decimal(lo), Decimal(hi)

        def inside(k):
            m = mid(b, k)
            if f_lo * (1 - TOLERANCE) <= m <= f_hi * (1 + TOLERANCE):
                return True
            return f_lo * (1 - TOLERANCE) <= nominal(b, k, m) <= f_hi * (1 + TOLERANCE)

        selected = [k for k in range(-400, 400) if inside(k)]
        assert selected == list(range(selected[0], selected[-1] + 1)) if selected else True
        if selected:
            n_low = selected[0]
        else:
            n_low = -400
            while mid(b, n_low) < f_lo * (1 - TOLERANCE):
                n_low += 1
        count = len(selected)
        r = Decimal(10) ** (Decimal(3) / Decimal(10 * b))
        first = mid(b, n_low)
        last = mid(b, n_low + count - 1)
        lines.append(f"case {b} {lo} {hi} {count} {fmt(first)} {fmt(last)}")
        mids = [mid(b, k) for k in selected]
        h = Decimal(10) ** (Decimal("0.15") / Decimal(b))
        edges = [m / h for m in mids] + ([mids[-1] * h] if mids else [])
        lines.append("mid " + " ".join(fmt(m) for m in mids))
        lines.append("edge " + " ".join(fmt(e) for e in edges))
        lines.append("nominal " + " ".join(fmt(nominal(b, k, m)) for k, m in zip(selected, mids)))
        assert abs(last - first * r ** (count - 1)) < first * TOLERANCE
    with open(__file__.rsplit("/", 1)[0] + "/bands.txt", "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
