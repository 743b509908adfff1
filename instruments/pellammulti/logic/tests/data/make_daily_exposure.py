#!/usr/bin/env python3
"""Writes daily_exposure.txt: whole-body daily exposures worked out with numpy
from stored measurements, apart from the C++ code.

Modes whose total is the largest axis (total kind 0) are evaluated per axis,
as ISO 2631-1 with the occupational ordinance and Directive 2002/44/EC do:
  A_j,act = sqrt(sum v_j^2 T / sum T) * sqrt(T_act / T0)  per axis j,
  A_j(8)  = sqrt(sum over activities of A_j,act^2),
  A(8)    = max_j A_j(8),                                  T0 = 8 h,
rated against the action value 0.5 m/s^2 and the limit values 1.15 m/s^2
(X, Y) and 0.8 m/s^2 (Z), each axis against its own. Modes with another
total (the vector sum) combine their totals the same way without axes, the
limit following the axis that is largest in every measurement. Measurements
of different total kinds give no value.

T_act is the duration the user entered, else the measuring time of the
activity's first measurement: the window recomputes after every drop, and an
activity keeps the duration its first calculation took.

Run with /usr/bin/python3 (Debian's numpy) from anywhere; reads mode_table.txt
beside it."""
import os

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
T0 = 28800.0
DAY = 86400.0
ACTION = 0.5
LIMITS = np.array([1.15, 1.15, 0.8])
AXES = "XYZ"


def read_modes():
    modes = {}
    with open(os.path.join(HERE, "mode_table.txt")) as f:
        for line in f:
            w = line.split()
            if not w or w[0] != "mode":
                continue
            k = [float(v) for v in w[11:14]]
            modes[int(w[1])] = {"mask": sum(1 << i for i in range(3) if k[i] != 0),
                                "kind": int(w[14])}
    return modes


MODES = read_modes()

# name, instrument type, activities; an activity is (entered seconds or 0,
# [(mode, axis mask or None for the mode's, x, y, z, seconds), ...]).
CASES = [
    ("same_axis", 160, [
        (0, [(93, None, 0.9, 0.3, 0.5, 7200)]),
        (0, [(13, None, 0.7, 0.2, 0.6, 10800)]),
    ]),
    # Two 4-h measurements whose largest axes differ: 1.000 as totals,
    # 0.791 per axis (X and Z equal; the first of equal axes decides).
    ("axes_differ", 160, [
        (0, [(93, None, 1.0, 0.1, 0.5, 14400)]),
        (0, [(93, None, 0.5, 0.1, 1.0, 14400)]),
    ]),
    ("axes_differ_one_activity", 161, [
        (28800, [(93, None, 1.0, 0.2, 0.5, 3600), (93, None, 0.4, 0.3, 0.9, 10800)]),
    ]),
    # X is largest, Z alone goes over its lower limit.
    ("z_limit_decides", 162, [
        (0, [(93, None, 1.0, 0.3, 0.85, 28800)]),
    ]),
    # Y switched off in the first (its stored number is no value), only Z
    # measured in the second.
    ("axis_off", 160, [
        (0, [(93, 5, 0.6, 1.6, 0.7, 7200)]),
        (0, [(97, None, 0.0, 0.0, 0.9, 14400)]),
    ]),
    ("entered_durations", 160, [
        (14400, [(93, None, 0.5, 0.2, 0.3, 600)]),
        (0, [(93, None, 0.3, 0.2, 0.6, 1200), (93, None, 0.4, 0.1, 0.5, 1800)]),
        (5400, [(14, None, 0.45, 0.0, 0.0, 900), (93, None, 0.2, 0.3, 0.35, 300)]),
    ]),
    # The comfort mode's total is the vector sum: totals, no axes.
    ("vector_sum", 160, [
        (0, [(20, None, 0.3, 0.2, 0.4, 7200)]),
        (0, [(20, None, 0.5, 0.1, 0.2, 10800)]),
    ]),
    ("vector_sum_one_axis", 161, [
        (0, [(20, None, 0.5, 0.1, 0.2, 7200), (20, None, 0.6, 0.3, 0.1, 3600)]),
    ]),
    ("mixed_day", 160, [
        (0, [(93, None, 0.6, 0.2, 0.3, 7200)]),
        (0, [(20, None, 0.3, 0.2, 0.4, 7200)]),
    ]),
    ("mixed_activity", 160, [
        (0, [(93, None, 0.6, 0.2, 0.3, 7200), (20, None, 0.3, 0.2, 0.4, 7200)]),
    ]),
]


def stored_total(kind, mask, v):
    on = np.array([(mask >> i) & 1 for i in range(3)], dtype=bool)
    if kind == 0:
        return float(np.max(np.where(on, v, 0.0)))
    return float(np.sqrt(np.sum(np.where(on, v, 0.0) ** 2)))


def largest_axis(values):
    """First of the largest; '-' when none is above 0."""
    values = np.asarray(values)
    return AXES[int(np.argmax(values))] if np.max(values) > 0 else "-"


def shown(value):
    # Three decimals below 100, as the rows show values.
    return "%.3f" % value if value > 0 else "-"


def capped(seconds):
    return min(seconds, DAY)


def on_axes(mask):
    return np.array([(mask >> j) & 1 == 1 for j in range(3)])


def evaluate(name, itype, activities, out):
    out.append("case %s %d" % (name, itype))
    day_kinds = set()
    day_sq = np.zeros(3)
    day_total_sq = 0.0
    day_seconds = 0
    day_mask = 0
    # Largest axis of every measurement of the day (the vector-sum limit).
    day_largest = []
    for i, (entered, measurements) in enumerate(activities):
        if entered:
            out.append("entered %s %d %d" % (name, i, entered))
        seconds = np.array([m[5] for m in measurements], dtype=float)
        values, totals, kinds, largest = [], [], set(), []
        act_mask = 0
        for mode, mask, x, y, z, t in measurements:
            kind = MODES[mode]["kind"]
            mask = MODES[mode]["mask"] if mask is None else mask
            v = np.where(on_axes(mask), [x, y, z], 0.0)
            total = stored_total(kind, mask, np.array([x, y, z]))
            out.append("meas %s %d %d %d %r %r %r %r %d" % (name, i, mode, mask, x, y, z, total, t))
            values.append(v)
            totals.append(total)
            kinds.add(kind)
            largest.append(largest_axis(v))
            act_mask |= mask
        values = np.array(values)
        totals = np.array(totals)
        t_act = float(entered if entered else seconds[0])
        day_seconds += int(t_act)
        day_mask |= act_mask
        day_largest += largest
        if len(kinds) > 1:
            day_kinds.add("mixed")
            out.append("activity %s %d mixed %d - - - - - - - -" % (name, i, int(t_act)))
            continue
        kind = kinds.pop()
        day_kinds.add(kind)
        scale = np.sqrt(t_act / T0)
        if kind == 0:
            a = np.sqrt(np.sum(values ** 2 * seconds[:, None], axis=0) / np.sum(seconds)) * scale
            value = float(np.max(a))
            use = on_axes(act_mask) & (a > 0)
            good = min(capped(t_act * (ACTION / m) ** 2) for m in a[use])
            acceptable = min(capped(t_act * (lim / m) ** 2) for m, lim in zip(a[use], LIMITS[use]))
            day_sq += a ** 2
            out.append("activity %s %d perAxis %d %r %r %r %r %s %r %r %s" % (
                name, i, int(t_act), a[0], a[1], a[2], value, largest_axis(a), good, acceptable,
                shown(value)))
        else:
            value = float(np.sqrt(np.sum(totals ** 2 * seconds) / np.sum(seconds)) * scale)
            limit = LIMITS[AXES.index(largest[0])] if len(set(largest)) == 1 else LIMITS[2]
            good = capped(t_act * (ACTION / value) ** 2)
            acceptable = capped(t_act * (limit / value) ** 2)
            day_total_sq += value ** 2
            out.append("activity %s %d total %d - - - %r - %r %r %s" % (
                name, i, int(t_act), value, good, acceptable, shown(value)))

    if len(day_kinds) > 1 or "mixed" in day_kinds:
        out.append("day %s mixed 0 - - - - - unbewertet -" % name)
        return
    if day_kinds == {0}:
        a = np.sqrt(day_sq)
        value = float(np.max(a))
        on = on_axes(day_mask)
        if np.any(a[on] > LIMITS[on]):
            rating = "schlecht"
        elif np.any(a[on] > ACTION):
            rating = "akzeptabel"
        else:
            rating = "gut"
        out.append("day %s perAxis %d %r %r %r %r %s %s %s" % (
            name, day_seconds, a[0], a[1], a[2], value, largest_axis(a), rating, shown(value)))
    else:
        value = float(np.sqrt(day_total_sq))
        limit = LIMITS[AXES.index(day_largest[0])] if len(set(day_largest)) == 1 else LIMITS[2]
        rating = "schlecht" if value > limit else "akzeptabel" if value > ACTION else "gut"
        out.append("day %s total %d - - - %r - %s %s" % (name, day_seconds, value, rating,
                                                          shown(value)))


def main():
    out = [
        "# Whole-body daily exposures, written by make_daily_exposure.py (numpy).",
        "# case <name> <instrument type>",
        "# meas <case> <activity> <mode> <axis mask> <x> <y> <z> <stored total> <seconds>",
        "# entered <case> <activity> <seconds entered by the user>",
        "# activity <case> <activity> <perAxis|total|mixed> <duration s> <A_x> <A_y> <A_z>",
        "#     <value> <deciding axis> <permissible s: good> <acceptable> <value as shown>",
        "# day <case> <perAxis|total|mixed> <duration s> <A_x(8)> <A_y(8)> <A_z(8)> <A(8)>",
        "#     <deciding axis> <rating> <value as shown>",
        "# '-' where a field has no value.",
    ]
    for name, itype, activities in CASES:
        evaluate(name, itype, activities, out)
    with open(os.path.join(HERE, "daily_exposure.txt"), "w") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
