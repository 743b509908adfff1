#!/usr/bin/python3
"""Reference cases for spreading a plane's correction over fixed positions.

Each case: n positions every 360/n degrees from a start angle, a correction
direction, the unbalance u to compensate and the most one position can take
(m). The shares follow the split rule of the balancer (three positions: the
vector decomposed onto the two closest ones and scaled into m; otherwise
filled from the closest position outwards, each step cancelling the sideways
part at the next position, while that lies within a quarter turn; a closest
position left without a share takes min(u cos, m) when it lies within a
quarter turn), shares below 0.1 % of u dropped, sorted by angle.

numpy then checks each result on its own terms before it is written: the
vectors of the shares sum to a vector on the correction direction, not
longer than u, and equal to u when the shares stay far below m; no share
exceeds m; dropping the small shares moves the sum by no more than they
hold; a lone closest share is min(u cos, m).

Writes split_reference.txt next to this script:
  case id n start_deg direction_deg u m count (angle_deg share)*count
       sum_re sum_im
with angles of positions in degrees [0, 360) and the sum in coordinates of
the rotor (not relative to the direction).
"""
import math
import os

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
TWO_PI = 2.0 * math.pi


def norm(a):
    if abs(a) > TWO_PI:
        a = math.fmod(a, TWO_PI)
    if a < 0.0:
        a += TWO_PI
    return a


def rel(abs_angle, ref):
    r = abs_angle - ref
    if r < -math.pi:
        r += TWO_PI
    elif r > math.pi:
        r -= TWO_PI
    return r


def split(n, start, direction, u, m):
    step = TWO_PI / n
    pos = []
    for i in range(n):
        a = norm(start + i * step)
        pos.append({"abs": a, "rel": rel(a, direction), "u": 0.0})
    order = sorted(range(n), key=lambda k: abs(pos[k]["rel"]))  # stable
    ps = [pos[k] for k in order]
    if n == 3:
        P, Q = ps[0], ps[1]
        between = Q["abs"] - P["abs"]
        Q["u"] = abs(u * math.sin(P["rel"]) / math.sin(between))
        P["u"] = abs(u * math.cos(P["rel"]) - math.cos(between) * Q["u"])
        k = max(P["u"] / m, Q["u"] / m)
        if k > 1.0:
            P["u"] /= k
            Q["u"] /= k
    else:
        rest = u
        P = ps[0]
        for Q in ps[1:]:
            if not (abs(Q["rel"]) < math.pi / 2 and rest / u > 0.001):
                break
            d = m - P["u"]
            V = d * np.array([math.cos(P["rel"]), math.sin(P["rel"])])
            w = -np.linalg.norm(V) * math.sin(P["rel"]) / math.sin(Q["rel"])
            W = w * np.array([math.cos(Q["rel"]), math.sin(Q["rel"])])
            s = np.linalg.norm(V + W)
            if s >= rest:
                V = V * rest / s
                W = W * rest / s
                s = rest
            rest -= s
            P["u"] += np.linalg.norm(V)
            Q["u"] = np.linalg.norm(W)
            P = Q
    decided = False
    if n != 3:
        first = ps[0]
        if first["u"] == 0.0 and abs(first["rel"]) < math.pi / 2:
            first["u"] = min(u * math.cos(first["rel"]), m)
            decided = True
    kept = [p for p in pos if not p["u"] < 0.001 * u]
    kept.sort(key=lambda p: p["abs"])
    return pos, kept, decided


def vector(shares):
    return complex(np.sum([p["u"] * np.exp(1j * p["abs"]) for p in shares])) if shares else 0j


def check(direction, u, m, pos, kept, decided):
    """The shares before dropping sum to a vector on the direction, no
    longer than u; dropping moves the sum by no more than the dropped
    shares. A lone closest share lies along its own position instead."""
    turn = np.exp(-1j * direction)
    whole = vector(pos) * turn
    assert all(p["u"] <= m * (1 + 1e-12) for p in pos)
    if decided:
        first = min(pos, key=lambda p: abs(p["rel"]))
        assert abs(first["u"] - min(u * math.cos(first["rel"]), m)) <= 1e-12 * u
    else:
        assert abs(whole.imag) <= 1e-9 * u, whole
        assert whole.real <= u * (1 + 1e-12)
    dropped = sum(p["u"] for p in pos if p["u"] < 0.001 * u)
    assert abs(vector(kept) * turn - whole) <= dropped + 1e-12 * u
    return vector(kept)


def main():
    rng = np.random.default_rng(63)
    rows = []
    counts = [1, 2, 3, 4, 5, 6, 7, 8, 12, 36]
    for case in range(60):
        n = counts[case % len(counts)]
        start = float(rng.uniform(0.0, 360.0))
        direction = float(rng.uniform(0.0, 360.0))
        u = float(rng.uniform(0.5, 20.0))
        m = float(rng.choice([rng.uniform(0.5, 15.0), 1000.0]))
        pos, kept, decided = split(n, math.radians(start), math.radians(direction), u, m)
        vec = check(math.radians(direction), u, m, pos, kept, decided)
        if m >= 1000.0 and n >= 3:
            # Shares far below their maximum with positions on both sides
            # of the direction: the whole of u is corrected.
            along = (vector(pos) * np.exp(-1j * math.radians(direction))).real
            assert abs(along - u) <= 1e-9 * u, (case, along, u)
        fields = ["case", str(case), str(n), "%.17g" % start, "%.17g" % direction, "%.17g" % u,
                  "%.17g" % m, str(len(kept))]
        for p in kept:
            fields += ["%.17g" % math.degrees(p["abs"]), "%.17g" % p["u"]]
        fields += ["%.17g" % vec.real, "%.17g" % vec.imag]
        rows.append(" ".join(fields))
    with open(os.path.join(HERE, "split_reference.txt"), "w") as f:
        f.write("# id n start_deg direction_deg u m count (angle_deg share)*count sum_re sum_im\n")
        for r in rows:
            f.write(r + "\n")


if __name__ == "__main__":
    main()
