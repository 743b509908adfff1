#!/usr/bin/python3
"""The third-octave bank side by side with scipy.

Runs OctaveBankExport (built by the release preset), which writes the
second-order sections our filter modules computed, the decimations between
them and the test samples, and times our bank on those samples. Then applies
the same sections with scipy.signal.sosfilt, with the same decimations, to the
same samples, checks that every band comes out as ours did, and prints both
times with their ratio.

Our runs and scipy's alternate (the fastest of each counts). Our time is the
whole bank (filters, decimators, the running RMS of every band
and the collector) fed in frames of 5120 samples; scipy's is the filters and
decimations alone, each stage in one call over the whole signal.

Usage: bench/octave_bank_vs_scipy.py [path of OctaveBankExport]
"""
import json
import os
import subprocess
import sys
import tempfile
import time

import numpy as np
from scipy.signal import sosfilt

HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT_PROGRAM = os.path.join(HERE, "..", "build", "release", "bin", "OctaveBankExport")
REPEATS = 5


def read_bank(path):
    stages, bands, meta = [], [], {}
    with open(path) as f:
        for line in f:
            w = line.split()
            if not w:
                continue
            if w[0] == "input":
                meta = {"samples": int(w[1]), "rate": float(w[2]), "frame": int(w[3])}
            elif w[0] == "stage":
                st = {"id": int(w[1]), "parent": int(w[2]), "kind": w[3], "rate": float(w[4])}
                if st["kind"] == "down":
                    st["factor"] = int(w[5])
                else:
                    st["gain"] = float(w[5])
                    n = int(w[6])
                    st["sos"] = np.array([float(x) for x in w[7:7 + 6 * n]]).reshape(n, 6)
                stages.append(st)
            elif w[0] == "band":
                bands.append({"index": int(w[1]), "stage": int(w[2]), "mid": float(w[3])})
    return meta, stages, bands


def run_bank(x, stages):
    """Every stage's output, parents first, as our modules hand them on."""
    out = {-1: x}
    for st in stages:
        src = out[st["parent"]]
        if st["kind"] == "down":
            # Our decimator keeps every factor-th value from the first on and
            # passes values as float32.
            out[st["id"]] = src.astype(np.float32)[::st["factor"]].astype(np.float64)
        else:
            out[st["id"]] = sosfilt(st["sos"], src) * st["gain"]
    return out


def run_ours(program, extra):
    result = subprocess.run(
        [program, *extra, "--benchmark_format=json", "--benchmark_min_time=1"],
        check=True, capture_output=True, text=True)
    return json.loads(result.stdout)["benchmarks"][0]


def main():
    program = sys.argv[1] if len(sys.argv) > 1 else DEFAULT_PROGRAM
    if not os.access(program, os.X_OK):
        sys.exit(f"{program} not found: build it with "
                 "'cmake --build --preset release --target OctaveBankExport'")
    with tempfile.TemporaryDirectory() as d:
        ours = run_ours(program, [f"--export={d}"])
        meta, stages, bands = read_bank(os.path.join(d, "bank.txt"))
        x = np.fromfile(os.path.join(d, "input.f64"), dtype=np.float64)
        expected = [np.fromfile(os.path.join(d, f"band{b['index']}.f64"), dtype=np.float64)
                    for b in bands]

    if x.size != meta["samples"]:
        sys.exit("input file does not hold the announced samples")
    seconds = x.size / meta["rate"]

    # The check: every band as ours, to rounding.
    out = run_bank(x, stages)
    worst = 0.0
    for b, ref in zip(bands, expected):
        got = out[b["stage"]]
        if got.shape != ref.shape:
            sys.exit(f"band {b['mid']:.1f} Hz: {got.size} values, ours {ref.size}")
        scale = max(np.max(np.abs(ref)), 1e-300)
        worst = max(worst, float(np.max(np.abs(got - ref))) / scale)
    if worst > 1e-9:
        sys.exit(f"scipy's bands differ from ours by {worst:.3g} of their peak")

    # Our runs and scipy's alternate, the fastest of each counts, so that
    # load from elsewhere on the machine weighs on neither side alone.
    best = float("inf")
    ours_rt = ours["realtime_factor"]
    for _ in range(REPEATS):
        t0 = time.perf_counter()
        run_bank(x, stages)
        best = min(best, time.perf_counter() - t0)
        ours_rt = max(ours_rt, run_ours(program, [])["realtime_factor"])
    scipy_rt = seconds / best
    sections = sum(len(s["sos"]) for s in stages if s["kind"] != "down")
    print(f"third-octave bank, {len(bands)} bands {bands[0]['mid']:.2f} Hz to "
          f"{bands[-1]['mid']:.0f} Hz at {meta['rate']:.0f} Hz, {sections} sections, "
          f"{seconds:g} s of signal")
    print(f"  outputs: scipy matches ours to {worst:.2g} of each band's peak")
    print(f"  ours  (whole bank, frames of {meta['frame']}): "
          f"{1000 * seconds / ours_rt:8.2f} ms, real-time factor {ours_rt:8.1f}")
    print(f"  scipy (sosfilt, filters and decimations only): "
          f"{1000 * best:8.2f} ms, real-time factor {scipy_rt:8.1f}")
    print(f"  ratio: ours is {ours_rt / scipy_rt:.2f} times as fast as scipy")


if __name__ == "__main__":
    main()
