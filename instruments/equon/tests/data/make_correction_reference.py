#!/usr/bin/python3
"""Reference tables for the drilling and milling corrections, from the
geometry of the removed material integrated numerically (scipy), not from
the closed forms the C++ code uses.

Drilling: a radial hole of diameter d with a conical point of point angle a,
drilled inward from the rotor surface (taken as the tangent plane at the
surface radius R) to depth x measured to the tip. Its unbalance is the first
moment rho * integral of y * A(y) dy over the hole, y the distance from the
axis, A(y) the hole's cross-section there.

Milling: a flat of depth x and width w along the axis; its unbalance is
rho * w * integral of y * 2 sqrt(R^2 - y^2) dy from R - x to R.

A hole shallower than its point (a small unbalance per hole) is proposed with
the depth of a point taken at the surface radius, x = (6 t^2 u / (rho pi D))^(1/3);
its unbalance is that of the part of the point actually drilled.

Writes correction_drilling.txt, correction_drilling_point.txt and
correction_milling.txt next to this script.
"""
import math
import os

from scipy import integrate, optimize

HERE = os.path.dirname(os.path.abspath(__file__))


def hole_moment(R, d, point_angle, rho, x):
    """First moment of a hole drilled to depth x (tip at R - x)."""
    a = d / 2.0
    t = math.tan(math.pi / 2.0 - point_angle / 2.0)
    h = a * t  # height of the point
    tip = R - x

    def area(y):
        r = min((y - tip) / t, a)
        return math.pi * r * r

    if x <= h:
        val, _ = integrate.quad(lambda y: y * area(y), tip, R, epsabs=0, epsrel=1e-13)
    else:
        cone, _ = integrate.quad(lambda y: y * area(y), tip, tip + h, epsabs=0, epsrel=1e-13)
        cyl, _ = integrate.quad(lambda y: y * math.pi * a * a, tip + h, R, epsabs=0,
                                epsrel=1e-13)
        val = cone + cyl
    return rho * val


def segment_moment(R, w, rho, x):
    if x <= 0.0:
        return 0.0
    val, _ = integrate.quad(lambda y: y * 2.0 * math.sqrt(max(R * R - y * y, 0.0)), R - x, R,
                            epsabs=0, epsrel=1e-13)
    return rho * w * val


# name, radius, drill dia, point angle (deg), density, max depth, max holes,
# unbalance as a multiple of the largest hole's (the ties sit on 3)
DRILL_CASES = [
    ("one_hole", 0.1, 0.01, 118.0, 7800.0, 0.02, 5, 0.6),
    ("two_holes", 0.1, 0.01, 118.0, 7800.0, 0.02, 5, 1.7),
    ("tie_exact_three", 0.1, 0.01, 120.0, 7800.0, 0.02, 6, 3.0),
    ("tie_within_factor", 0.1, 0.01, 120.0, 7800.0, 0.02, 6, 3.0000005),
    ("tie_beyond_factor", 0.1, 0.01, 120.0, 7800.0, 0.02, 6, 3.00001),
    ("aluminium_small_rotor", 0.03, 0.006, 90.0, 2700.0, 0.012, 3, 2.4),
    ("full_depth", 0.05, 0.008, 118.0, 7850.0, 0.015, 1, 1.0),
]

# name, radius, drill dia, point angle (deg), density, max depth, unbalance
# as a fraction of the whole point's
POINT_CASES = [
    ("point_tiny", 0.1, 0.01, 120.0, 7800.0, 0.02, 1e-4),
    ("point_tenth", 0.1, 0.01, 118.0, 7800.0, 0.02, 0.1),
    ("point_half", 0.03, 0.006, 90.0, 2700.0, 0.012, 0.5),
    ("point_nearly_whole", 0.05, 0.008, 118.0, 7850.0, 0.015, 0.99),
]

# name, radius, width, density, max depth, unbalance as a fraction of the
# deepest flat's
MILL_CASES = [
    ("shallow", 0.1, 0.02, 7800.0, 0.01, 0.05),
    ("half", 0.1, 0.02, 7800.0, 0.01, 0.5),
    ("deepest", 0.1, 0.02, 7800.0, 0.01, 1.0),
    ("to_the_axis", 0.04, 0.01, 2700.0, 0.04, 0.8),
]


def main():
    with open(os.path.join(HERE, "correction_drilling.txt"), "w") as out:
        out.write("# name radius drill_dia point_angle_rad density max_depth max_holes unbalance"
                  " -> umax_per_hole holes depth\n")
        for name, R, d, deg, rho, max_depth, max_n, k in DRILL_CASES:
            angle = math.radians(deg)
            umax = hole_moment(R, d, angle, rho, max_depth)
            u = k * umax
            n = next(n for n in range(1, max_n + 1) if umax * 1.000001 >= u / n)
            per_hole = u / n
            depth = optimize.brentq(lambda x: hole_moment(R, d, angle, rho, x) - per_hole,
                                    (d / 2.0) * math.tan(math.pi / 2 - angle / 2) * 1.0000001,
                                    R, xtol=1e-15, rtol=1e-14)
            out.write("%s %.17g %.17g %.17g %.17g %.17g %d %.17g %.17g %d %.17g\n"
                      % (name, R, d, angle, rho, max_depth, max_n, u, umax, n, depth))
    with open(os.path.join(HERE, "correction_drilling_point.txt"), "w") as out:
        out.write("# name radius drill_dia point_angle_rad density max_depth unbalance"
                  " -> depth moment_at_depth\n")
        for name, R, d, deg, rho, max_depth, k in POINT_CASES:
            angle = math.radians(deg)
            t = math.tan(math.pi / 2.0 - angle / 2.0)
            u = k * hole_moment(R, d, angle, rho, d / 2.0 * t)
            depth = (6.0 * t * t * u / (rho * math.pi * 2.0 * R)) ** (1.0 / 3.0)
            out.write("%s %.17g %.17g %.17g %.17g %.17g %.17g %.17g %.17g\n"
                      % (name, R, d, angle, rho, max_depth, u, depth,
                         hole_moment(R, d, angle, rho, depth)))
    with open(os.path.join(HERE, "correction_milling.txt"), "w") as out:
        out.write("# name radius width density max_depth unbalance -> umax depth\n")
        for name, R, w, rho, max_depth, k in MILL_CASES:
            umax = segment_moment(R, w, rho, max_depth)
            u = k * umax
            depth = optimize.brentq(lambda x: segment_moment(R, w, rho, x) - u, 0.0, R,
                                    xtol=1e-15, rtol=1e-14) if u > 0 else 0.0
            out.write("%s %.17g %.17g %.17g %.17g %.17g %.17g %.17g\n"
                      % (name, R, w, rho, max_depth, u, umax, depth))


if __name__ == "__main__":
    main()
