#!/usr/bin/env python3
"""The measurement band around a reference speed and the settle time of the
measurement chain in it, computed here independently of the C++ code:

    c = 0.02 ** (1 / (2 n))
    upper = (1 + d) f / c,  lower = c f (1 - d)
    settle = -ln(0.001) n / (lower pi^2)

f the reference speed (Hz), d the permitted deviation (percent / 100), n the
filter order. Writes speed_band_reference.txt next to this script, one row a
case: band f deviation_percent n c upper lower settle
"""
import math
import os

HERE = os.path.dirname(os.path.abspath(__file__))

CASES = [
    (25.0, 2.0, 4),
    (40.0, 2.0, 4),
    (1.0, 0.0, 1),
    (12.5, 5.0, 2),
    (100.0, 25.0, 8),
    (0.1, 10.0, 6),
    (1000.0, 0.5, 3),
]


def main():
    rows = ["# f deviation_percent n c upper lower settle"]
    for f, percent, n in CASES:
        d = percent / 100.0
        c = 0.02 ** (1.0 / (2.0 * n))
        upper = (1.0 + d) * f / c
        lower = c * f * (1.0 - d)
        settle = -math.log(0.001) * n / (lower * math.pi ** 2)
        rows.append("band %r %r %d %r %r %r %r" % (f, percent, n, c, upper, lower, settle))
    with open(os.path.join(HERE, "speed_band_reference.txt"), "w") as out:
        out.write("\n".join(rows) + "\n")


if __name__ == "__main__":
    main()
