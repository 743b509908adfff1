#!/usr/bin/env python3
"""Reference tables for the parameter display rule and the polar form of
complex values, computed here independently of the C++ code.

Writes params_toedit.txt and params_polar.txt next to this script.
"""
import cmath
import math
import os

HERE = os.path.dirname(os.path.abspath(__file__))
TWO_PI = 2.0 * math.pi
DEG = 180.0 / math.pi

# name, display factor, decimals, angle row, value, lower, upper (base units)
CASES = [
    ("tiny_mass_in_g", 1000.0, 3, 0, 4e-7, 0.0, 1.0),
    ("small_angle_in_deg", DEG, 0, 1, 0.001, 0.0, TWO_PI),
    ("lower_raised_upper_lowered", 1.0, 3, 0, 1.0, 0.00105, 2.9996),
    ("zero_value", 1000.0, 3, 0, 0.0, 0.0, 1.0),
    ("plain_mass", 1000.0, 3, 0, 0.0123456, 0.0, 1.0),
    ("radius_in_mm", 1000.0, 1, 0, 0.12345, 0.001, 10.0),
    ("far_above_upper", 1.0, 2, 0, 5.0, 0.0, 2.0),
    ("just_above_upper", 1.0, 2, 0, 2.004, 0.0, 2.0),
    ("below_lower", 1.0, 1, 0, -3.0, 1.0, 4.0),
    ("angle_near_full_turn", DEG, 0, 1, 6.2, 0.0, TWO_PI),
    ("density_no_decimals", 1.0, 0, 0, 7850.4, 0.0, 30000.0),
    ("no_row", 1.0, 0, 0, 0.3, 0.0, 10.0),
    ("negative_value", 1000.0, 2, 0, -0.0021234, -1.0, 1.0),
]


def rounded(x, s):
    return math.floor(x * s + 0.5) / s


def display(f, d, angle, value, lower, upper):
    s = 10.0 ** d
    lo, hi, v = lower * f, upper * f, value * f
    r_lo = rounded(lo, s)
    if r_lo < lo:
        r_lo += 1.0 / s
    r_hi = rounded(hi, s)
    if r_hi > hi:
        r_hi -= 1.0 / s
    r_v = min(max(rounded(v, s), r_lo), r_hi)
    ref = TWO_PI if angle else abs(value)
    dev = abs(value - r_v / f) / ref if ref > 1e-100 else 0.0
    if dev > 0.01:
        return lo, v, hi, 1
    return r_lo, r_v, r_hi, 0


# real, imaginary
POLAR = [
    (0.0, 0.0), (1.0, 0.0), (0.0, 1.0), (-1.0, 0.0), (0.0, -1.0),
    (3.0, 4.0), (-3.0, 4.0), (-3.0, -4.0), (3.0, -4.0),
    (1e300, 1e300), (-1e300, 1e-300), (1e-310, 0.0), (1e-200, -1e-200),
    (0.25, -1e-9), (-7.5, 0.001),
]


def main():
    with open(os.path.join(HERE, "params_toedit.txt"), "w") as out:
        out.write("# name factor decimals angle value lower upper"
                  " -> shown_lower shown_value shown_upper unrounded\n")
        for name, f, d, angle, value, lower, upper in CASES:
            lo, v, hi, unr = display(f, d, angle, value, lower, upper)
            out.write("%s %.17g %d %d %.17g %.17g %.17g %.17g %.17g %.17g %d\n"
                      % (name, f, d, angle, value, lower, upper, lo, v, hi, unr))
    with open(os.path.join(HERE, "params_polar.txt"), "w") as out:
        out.write("# re im magnitude angle_rad angle_deg\n")
        for re, im in POLAR:
            z = complex(re, im)
            mag = abs(z)
            ang = 0.0
            if mag > 2.2250738585072014e-308:
                ang = math.atan2(im, re) % TWO_PI
            out.write("polar %.17g %.17g %.17g %.17g %.17g\n"
                      % (re, im, mag, ang, math.degrees(ang)))


if __name__ == "__main__":
    main()
