#!/usr/bin/python3
"""Writes limits_golden.pxlim, the limit-curve file the writer must produce
byte for byte for the points below (the same points are in LimitFileTest.cpp).

The file: UTF-8 byte order mark, CR LF line ends, "Version" 1, "Instrument"
410, then x, y, on per point, tab-separated, numbers as C's "%g"."""

import os

POINTS = [
    (0.0, 0.0, 1),
    (0.5, 1.25, 1),
    (10.0, 3.14159265, 0),
    (100.0, 2.0, 1),
    (40000.0, 1e-05, 1),
    (1500000.0, 0.0001, 0),
    (123456789.0, 999999.5, 1),
    (-2.5, 1e+20, 1),
]


def main():
    lines = ["Version\t1", "Instrument\t410"]
    lines += ["%g\t%g\t%d" % p for p in POINTS]
    data = b"\xef\xbb\xbf" + "".join(l + "\r\n" for l in lines).encode("utf-8")
    here = os.path.dirname(os.path.abspath(__file__))
    with open(os.path.join(here, "limits_golden.pxlim"), "wb") as f:
        f.write(data)


if __name__ == "__main__":
    main()
