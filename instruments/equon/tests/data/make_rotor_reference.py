#!/usr/bin/env python3
"""Balancing jobs on a simulated rotor with noisy vibrations, solved here
independently of the C++ code.

The rotor: an influence matrix H and an initial unbalance U0 give the
vibration v = H (U0 + added) of every run; each revolution measures v plus
complex Gaussian noise (fixed seed). A run's added unbalance is UPre (what the
runs before it left on the rotor) plus UAdd (its own mass change); a mass
change that is taken back leaves nothing for the next run.

The run choice follows the run manager's rule: measured runs sorted by the
largest squared mean magnitude (stable), runs whose means lie within the
summed spreads in every plane thinned out (spread = sqrt(larger covariance
eigenvalue / N), eigvalsh), then the unbalance must change between two
consecutive rows in every plane, else the last used run gives way, and the
whole run list is tried once at the end. The rows, each column scaled to unit
norm, are solved by numpy lstsq with rcond 1e-5; a rank deficit asks for one
row more (one plane) or, with two planes, is accepted as a deficit of one when
no run is left. The rank of the last attempt is written with the result: below
planes + 1, the planes cannot be told apart and the result is uncertain, for
the run and for the earlier runs it solves again.

Run with /usr/bin/python3 (Debian's numpy). Writes rotor_reference.txt next
to this script:
  job NAME planes f rounds separation
  rotor NAME H (row by row) U0                       (complex as re im)
  run NAME pos kind index uadd0 uadd1 rev0 rev1      (complex as re im)
  vib NAME pos plane re im re im ...                  (one value a revolution)
  calc NAME pos n available class defect rank        (after run pos is measured)
  rows NAME pos p1 p2 ...                             (list positions of the rows)
  ucalc NAME pos run plane re im                      (UCalc of run after run pos)
  aim NAME pos run aim plane re im                    (UAim rows 1 to 5)
  nocalc NAME pos                                     (class 3, UCalc untouched)
"""
import os

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
RCOND = 1e-5
TWO_PI = 6.283185307179586
RADIUS = 0.1  # the planes' default correction radius, m
RMS = 1.0 / np.sqrt(2.0)  # default magnitude kind of the vibration aims


def scatter(values):
    """Mean and spread of a plane's revolution values (None: no threshold)."""
    if len(values) == 0:
        return 0j, None
    mean = np.mean(values)
    if len(values) < 2:
        return mean, None
    pts = np.column_stack([np.real(values), np.imag(values)])
    cov = np.cov(pts[:, 0], pts[:, 1], bias=True)
    lam = max(float(np.linalg.eigvalsh(cov)[-1]), 0.0)
    return mean, np.sqrt(lam / len(values))


def apart(a, b, plane, factor):
    ma, sa = scatter(a["vib"][plane])
    mb, sb = scatter(b["vib"][plane])
    if sa is None or sb is None:
        return None
    return abs(ma - mb), factor * (sa + sb)


def collect(job, listed, n):
    """Rows for n unknowns from the runs listed so far, all of them measured."""
    measured = listed
    planes = job["planes"]
    chosen = sorted(measured, key=lambda r: r["normsum"])  # stable
    i = 0
    while i < len(chosen):
        j = i + 1
        while j < len(chosen):
            together = True
            for q in range(planes):
                got = apart(chosen[i], chosen[j], q, 1.0)
                if got is None or not got[0] < got[1]:
                    together = False
            if together:
                del chosen[j]
            else:
                j += 1
        i += 1

    def changes(rows):
        for q in range(planes):
            if not any(rows[t]["unb"][q] != rows[t - 1]["unb"][q] for t in range(1, len(rows))):
                return False
        return True

    whole_tried = False
    while True:
        available = len(chosen)
        rows = chosen[:n]
        if changes(rows):
            return rows, available
        if available > n:
            del chosen[n - 1]
            continue
        if whole_tried:
            return [], available
        whole_tried = True
        chosen = list(listed)


def solve(rows, planes, rcond):
    a = np.array([[1.0 + 0j] + [r["mean"][q] for q in range(planes)] for r in rows])
    b = np.array([[r["unb"][q] for q in range(planes)] for r in rows])
    # Each column scaled to unit norm, so that the rank does not depend on
    # the vibrations' unit and level beside the constant column.
    scale = np.linalg.norm(a, axis=0)
    scale[scale == 0] = 1.0
    s = np.linalg.svd(a / scale, compute_uv=False)
    cut = rcond if rcond is not None else np.finfo(float).eps * max(a.shape)
    rank = int(np.sum(s > cut * s[0]))
    x = np.linalg.lstsq(a / scale, b, rcond=cut)[0] / scale[:, None]
    nb = np.linalg.norm(b)
    nr = np.linalg.norm(a @ x - b)
    defect = nr / nb if nb != 0 else (np.finfo(float).max if nr != 0 else 0.0)
    return x, rank, defect


def quality_class(d):
    if not d <= 1.0:
        return 3
    if d > 0.1:
        return 2
    if d > 0.01:
        return 1
    return 0


def unbalance_of(x, run, planes):
    c = x[1:, :]  # c[j][p]: vibration j to unbalance p
    return [sum(c[j][p] * run["mean"][j] for j in range(planes)) for p in range(planes)]


def aims_of(job, run, x, ucalc):
    """UAim rows 1 to 5 of the measured planes from UCalc and the solution."""
    planes, f = job["planes"], job["f"]
    step = 1j / (TWO_PI * f)
    aims = {}
    u = [ucalc[p] - (run["uadd"][p] if run["rev"][p] else 0) for p in range(planes)]
    if any(run["rev"][:planes]):
        # The vibration without this run's mass change, from c0 + C v = added.
        c0, c = x[0, :], x[1:, :].T
        added = np.array([run["upre"][p] + run["urem"][p] for p in range(planes)])
        base = np.linalg.lstsq(c, added - c0, rcond=RCOND)[0]
    else:
        base = [run["mean"][p] for p in range(planes)]
    for p in range(planes):
        theta = np.angle(u[p])
        a5 = base[p] * RMS
        a4 = a5 * step
        a3 = a4 * step
        aims[(1, p)] = u[p]
        aims[(2, p)] = u[p] / RADIUS
        for k, a in ((5, a5), (4, a4), (3, a3)):
            aims[(k, p)] = abs(a) * np.exp(1j * theta)
    return aims


def mean_of(values):
    """Summed in revolution order, each component divided, as the run does it."""
    if not values:
        return 0j
    s = 0j
    for v in values:
        s += v
    return complex(s.real / len(values), s.imag / len(values))


def simulate(job, rng):
    planes = job["planes"]
    h = np.array(job["H"], dtype=complex).reshape(planes, planes)
    u0 = np.array(job["U0"][:planes], dtype=complex)
    upre = [0j, 0j]
    for pos, spec in enumerate(job["specs"]):
        kind, index, uadd, rev = spec
        uadd = list(uadd) + [0j] * (2 - len(uadd))
        urem = [0j if rev[p] else uadd[p] for p in range(2)]
        state = u0 + np.array([upre[p] + uadd[p] for p in range(planes)])
        clean = h @ state
        vib = [[], []]
        for p in range(planes):
            noise = rng.normal(0.0, job["noise"], size=(job["rounds"], 2))
            vib[p] = [complex(clean[p] + complex(nr, ni)) for nr, ni in noise]
        mean = [mean_of(vib[p]) for p in range(2)]
        run = {
            "pos": pos, "kind": kind, "index": index, "uadd": uadd, "rev": list(rev),
            "urem": urem, "upre": list(upre), "vib": vib, "mean": mean,
            "normsum": max(mean[p].real ** 2 + mean[p].imag ** 2 for p in range(planes)),
            "unb": [upre[p] + uadd[p] for p in range(2)],
        }
        job["runs"].append(run)
        upre = [upre[p] + urem[p] for p in range(2)]


def separated(job, run):
    """The test run's check against the initial run in its own plane."""
    got = apart(run, job["runs"][0], run["index"] - 1, job["separation"])
    return got is not None and got[0] > got[1]


def calculate(job, run, out):
    planes, name, pos = job["planes"], job["name"], run["pos"]
    measured = job["runs"][: pos + 1]
    n = planes
    while True:
        n += 1
        rows, available = collect(job, measured, n)
        if len(rows) < n:
            out.append(f"nocalc {name} {pos}")
            return
        x, rank, defect = solve(rows, planes, RCOND)
        if rank >= planes + 1:
            break
        if planes == 1:
            continue
        if n < available:
            continue
        if rank == planes:
            break
        out.append(f"nocalc {name} {pos}")
        return
    cls = quality_class(defect)
    for edge in (0.01, 0.1, 1.0):
        assert abs(defect - edge) > 1e-6, (name, pos, defect)
    out.append(f"calc {name} {pos} {n} {available} {cls} {defect!r} {rank}")
    out.append(f"rows {name} {pos} " + " ".join(str(r["pos"]) for r in rows))
    solved = [(run, x)]
    if run["kind"] == "T":
        for earlier in reversed(job["runs"][: run["index"]]):
            # The earlier run of one plane keeps its threshold 0: lstsq's
            # default cut (machine precision) is the same for these rows.
            xe = x if planes == 2 else solve(rows, planes, None)[0]
            solved.append((earlier, xe))
    for target, xt in solved:
        ucalc = unbalance_of(xt, target, planes)
        for p in range(planes):
            out.append(f"ucalc {name} {pos} {target['pos']} {p} {fmt(ucalc[p])}")
        for (k, p), value in sorted(aims_of(job, target, xt, ucalc).items()):
            out.append(f"aim {name} {pos} {target['pos']} {k} {p} {fmt(value)}")


def fmt(z):
    return f"{complex(z).real!r} {complex(z).imag!r}"


def jobs():
    h1 = [2.0 - 1.5j]
    h2 = [1.8 - 1.2j, 0.4 + 0.3j, -0.3 + 0.5j, 1.5 + 1.1j]
    # Both planes act alike on both bearings: H has rank 1.
    h_one = [1.8 - 1.2j, 0.9 - 0.6j, 1.2 + 0.4j, 0.6 + 0.2j]
    # Nearly alike: plane B's influence is plane A's times 0.5, up to a
    # part in a million on the second bearing.
    h_alike = [1.8 - 1.2j, 0.9 - 0.6j, 1.2 + 0.4j, (0.6 + 0.2j) * (1 + 1e-6j)]
    return [
        # One plane: the test mass is taken back, two check runs; the second
        # check run's choice starts from the smallest vibrations.
        dict(name="one_plane", planes=1, H=h1, U0=[0.002 + 0.0015j], noise=4e-5,
             specs=[("I", 0, [], (False, False)),
                    ("T", 1, [0.005j], (True, False)),
                    ("C", 0, [-0.0018 - 0.0013j], (False, False)),
                    ("C", 1, [-0.0002 - 0.00015j], (False, False))]),
        # One plane, a test mass that changes the vibration by a millionth:
        # the two rows have rank 1 and no third run exists; a check run that
        # makes the vibration worse then brings the third row.
        dict(name="one_plane_tiny_test_mass", planes=1, H=h1, U0=[0.002 + 0.0015j],
             noise=4e-12,
             specs=[("I", 0, [], (False, False)),
                    ("T", 1, [2e-9j], (True, False)),
                    ("C", 0, [0.003 + 0.001j], (False, False))]),
        # Two planes: the first test mass comes off, the second stays on;
        # check runs in both planes.
        dict(name="two_planes", planes=2, H=h2, U0=[0.002 + 0.001j, -0.001 + 0.0015j],
             noise=5e-5,
             specs=[("I", 0, [], (False, False)),
                    ("T", 1, [0.004j, 0j], (True, False)),
                    ("T", 2, [0j, 0.003 + 0j], (False, False)),
                    ("C", 0, [-0.0019 - 0.0009j, -0.0019 - 0.0014j], (False, False)),
                    ("C", 1, [0.0001 + 0.0001j, -0.0001 + 0.00005j], (False, False))]),
        # Two planes, both check runs correct along the initial unbalance: the
        # three smallest vibrations lie on one line up to noise of about a
        # millionth of them (rank 2), so the second check run is solved from
        # four noisy rows. (Noise of a thousandth would tell three apart.)
        dict(name="two_planes_collinear_checks", planes=2, H=h2,
             U0=[0.002 + 0.001j, -0.001 + 0.0015j], noise=1e-8,
             specs=[("I", 0, [], (False, False)),
                    ("T", 1, [0.004j, 0j], (True, False)),
                    ("T", 2, [0j, 0.003 + 0j], (False, True)),
                    ("C", 0, [-0.001 - 0.0005j, 0.0005 - 0.00075j], (False, False)),
                    ("C", 1, [-0.0006 - 0.0003j, 0.0003 - 0.00045j], (False, False))]),
        # Two planes whose vibrations are proportional: three rows of rank 2,
        # no fourth run, so the deficit of one is accepted.
        dict(name="two_planes_rank_two", planes=2, H=h_one, U0=[0.002 + 0.001j, -0.001 + 0.0015j],
             noise=4e-12,
             specs=[("I", 0, [], (False, False)),
                    ("T", 1, [0.004j, 0j], (True, False)),
                    ("T", 2, [0j, 0.003 + 0j], (False, True))]),
        # Two planes that nearly act alike: the last test run keeps a rank of
        # 2, and so does the check run after the proposed correction, whose
        # four rows still lie on one line.
        dict(name="two_planes_alike", planes=2, H=h_alike,
             U0=[0.002 + 0.001j, -0.001 + 0.0015j], noise=4e-12,
             specs=[("I", 0, [], (False, False)),
                    ("T", 1, [0.004j, 0j], (True, False)),
                    ("T", 2, [0j, 0.003 + 0j], (False, True)),
                    ("C", 0, [-0.0019 - 0.0009j, 0.0009 - 0.0014j], (False, False))]),
    ]


def main():
    rng = np.random.default_rng(6210)
    out = ["# Simulated rotor jobs; see make_rotor_reference.py for the rows."]
    for job in jobs():
        job.update(f=25.0, rounds=10, separation=5.0, runs=[])
        simulate(job, rng)
        name = job["name"]
        out.append(f"job {name} {job['planes']} {job['f']!r} {job['rounds']} {job['separation']!r}")
        out.append(f"rotor {name} " + " ".join(fmt(z) for z in job["H"] + job["U0"]))
        for run in job["runs"]:
            u = run["uadd"]
            out.append(f"run {name} {run['pos']} {run['kind']} {run['index']} {fmt(u[0])} "
                       f"{fmt(u[1])} {int(run['rev'][0])} {int(run['rev'][1])}")
            for p in range(job["planes"]):
                out.append(f"vib {name} {run['pos']} {p} " + " ".join(fmt(v) for v in run["vib"][p]))
        for run in job["runs"]:
            kind, index = run["kind"], run["index"]
            if kind == "T":
                assert separated(job, run), (name, run["pos"])
            if kind == "C" or (kind == "T" and index == job["planes"]):
                calculate(job, run, out)
    with open(os.path.join(HERE, "rotor_reference.txt"), "w") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
