#!/usr/bin/env python3
"""Spreads of measured vibration vectors, computed here independently of the
C++ code: the larger eigenvalue of the population covariance of the points
(numpy eigvalsh), and the spread sqrt(lambda / N).

Writes scatter_reference.txt next to this script, one row a point set:
name N lambda sigma x1 y1 x2 y2 ...
"""
import os

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))


def point_sets():
    rng = np.random.default_rng(62)
    sets = []
    sets.append(("round", rng.normal([3.0, -1.0], [0.2, 0.2], size=(10, 2))))
    sets.append(("stretched", rng.normal([0.5, 2.0], [0.5, 0.05], size=(12, 2))))
    # Correlated: a cloud along the diagonal.
    t = rng.normal(0.0, 0.3, size=16)
    u = rng.normal(0.0, 0.02, size=16)
    sets.append(("diagonal", np.column_stack([1.0 + t + u, -2.0 + t - u])))
    # All points on one line: the smaller eigenvalue is 0.
    s = np.linspace(-1.0, 1.0, 7)
    sets.append(("collinear", np.column_stack([2.0 + 0.3 * s, 1.0 - 0.6 * s])))
    sets.append(("two_values", np.array([[1e-3, 2e-3], [1.5e-3, 1e-3]])))
    # Small vectors far from the origin's scale, as in m/s.
    sets.append(("small", rng.normal([4e-4, 1e-4], [2e-6, 5e-6], size=(20, 2))))
    return sets


def main():
    rows = ["# name N lambda_max sigma then the points x y"]
    for name, pts in point_sets():
        cov = np.cov(pts[:, 0], pts[:, 1], bias=True)
        lam = float(np.linalg.eigvalsh(cov)[-1])
        n = len(pts)
        sigma = float(np.sqrt(lam / n))
        coords = " ".join(repr(float(v)) for v in pts.reshape(-1))
        rows.append(f"{name} {n} {lam!r} {sigma!r} {coords}")
    with open(os.path.join(HERE, "scatter_reference.txt"), "w") as f:
        f.write("\n".join(rows) + "\n")


if __name__ == "__main__":
    main()
