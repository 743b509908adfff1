#!/usr/bin/python3
"""Reference values for the PxDsp tests, computed with numpy/scipy.

Writes reference.txt: one record per line, "name v0 v1 ...", numbers in
full precision; complex vectors are written as re/im pairs. Run once with
/usr/bin/python3 from this directory and commit the output.
"""
import numpy as np
from scipy import signal

rec = {}


def put(name, values):
    a = np.asarray(values).ravel()
    if np.iscomplexobj(a):
        a = np.column_stack([a.real, a.imag]).ravel()
    rec[name] = a.astype(float).ravel()


# Windows of the spectral analysis: periodic (DFT-even) forms.
for n in (1, 8, 15, 16):
    for w in ("hann", "hamming", "blackman", "bartlett"):
        put(f"win_{w}_{n}", signal.get_window(w, n, fftbins=True))
    for beta in (0.009, 8.6):
        put(f"win_kaiser_{beta}_{n}", signal.get_window(("kaiser", beta), n, fftbins=True))

# Real forward FFT of a test vector (unscaled, N/2 + 1 bins).
rng = np.random.default_rng(6)
for m in (0, 1, 5, 10):
    n = 1 << m
    x = (rng.standard_normal(n) + 0.3 * np.cos(2 * np.pi * 3 * np.arange(n) / n)).astype(np.float32)
    put(f"fft_in_{m}", x)
    put(f"fft_out_{m}", np.fft.rfft(x.astype(np.float64)))

# IIR: a test signal through a direct form and biquad cascades.
n = 300
x = rng.standard_normal(n) + np.sin(2 * np.pi * 0.01 * np.arange(n))
put("iir_in", x)
b, a = signal.butter(4, 0.2)
put("iir_direct_ba", np.concatenate([b, a]))
put("iir_direct_out", signal.lfilter(b, a, x))
b1, a1 = signal.butter(1, 0.3, "high")
put("iir_direct1_ba", np.concatenate([b1, a1]) * 2.5)  # unnormalised a0
put("iir_direct1_out", signal.lfilter(b1, a1, x))
sos = signal.butter(5, 0.15, output="sos")  # odd order: one first-order section
sos[0, :] *= 3.0  # a0 != 1 on the first section
put("iir_sos", sos)
y = x
for s in sos:
    y = signal.lfilter(s[:3], s[3:], y)
put("iir_sos_out", y)
# Complex biquads: pole and zero pairs that are not conjugate.
zs = [0.9 * np.exp(-0.3j), 0.95 * np.exp(-1.1j), np.exp(-0.2j), 0.5 + 0.0j]
ps = [0.7 * np.exp(0.4j), 0.6 * np.exp(1.2j), 0.8 * np.exp(0.9j), 0.3 - 0.2j]
csos = []
for i in range(2):
    bz = np.poly([zs[2 * i], zs[2 * i + 1]])
    ap = np.poly([ps[2 * i], ps[2 * i + 1]])
    csos.append(np.concatenate([bz, ap]) * (1.0 + i))
csos = np.array(csos, dtype=complex)
put("iir_csos", csos)
y = x.astype(complex)
for s in csos:
    y = signal.lfilter(s[:3], s[3:], y)
put("iir_csos_out", y)

# FIR window-method low-passes, symmetric windows, normalised to unit DC gain.
fir_windows = ["boxcar", "bartlett", "blackman", "hamming", "hann"]  # types 0..4
for t, w in enumerate(fir_windows):
    for taps, r in ((31, 0.1), (64, 0.14), (5, 0.45)):
        put(f"fir_{t}_{taps}_{r}", signal.firwin(taps, 2 * r, window=w))
h = signal.firwin(31, 0.2, window="hamming")
put("fir_filter_out", signal.lfilter(h, [1.0], x))

# Streaming down-sampling: blocks of a stream 0, 1, 2, ... by factor 3 keep
# the stream's positions 0, 3, 6, ...
stream = np.arange(100, dtype=float)
blocks = [7, 1, 0, 2, 13, 30, 47]
put("down_blocks", blocks)
put("down_out", stream[::3])

with open("reference.txt", "w") as f:
    for k, v in rec.items():
        f.write(k + " " + " ".join(repr(float(e)) for e in v) + "\n")
