#!/usr/bin/python3
"""Reference spectra for the FFT and spectral module tests.

Run once with /usr/bin/python3 (numpy, scipy); the output files beside this
script are committed and read by the tests, which need no Python.

Files (plain text, '#' starts a comment line, numbers separated by blanks):
  windows.txt   per window type: "window <type> <n>", then n coefficients
  rfft.txt      "input <n>" with n samples, then per window type
                "spectrum <type> <bins>" and one "re im" line per bin of
                rfft((x - mean(x)) * w)
  welch.txt     the input of a Welch estimate and, per window type, the
                density and the power spectrum of 50 % overlapping segments
  csd.txt       two inputs and the averaged cross spectrum conj(X) * Y of
                non-overlapping segments
"""
import os

import numpy as np
from scipy import signal

HERE = os.path.dirname(os.path.abspath(__file__))
rng = np.random.default_rng(20240611)


def flat_top(n):
    a = 2.0 * np.pi * np.arange(n) / n
    return (1 - 1.93261719 * np.cos(a) + 1.28613281 * np.cos(2 * a)
            - 0.38769531 * np.cos(3 * a) + 0.03222656 * np.cos(4 * a))


# The module's windows are periodic (DFT-even): sym=False throughout.
def window(kind, n):
    if kind == 0:
        return np.ones(n)
    if kind == 1:
        return signal.get_window('hann', n, fftbins=True)
    if kind == 2:
        return flat_top(n)
    if kind == 3:
        return signal.get_window('blackman', n, fftbins=True)
    if kind == 4:
        return signal.get_window('hamming', n, fftbins=True)
    if kind == 5:
        return signal.get_window('bartlett', n, fftbins=True)
    if kind == 6:
        return signal.get_window(('kaiser', 0.009), n, fftbins=True)
    raise ValueError(kind)


def f32(v):
    # The module works on 32-bit samples: reference the same values.
    return np.asarray(v, dtype=np.float32).astype(np.float64)


def fmt(v):
    return repr(float(v))


def write_windows():
    with open(os.path.join(HERE, 'windows.txt'), 'w') as f:
        f.write('# scipy.signal.get_window(..., fftbins=True) and the flat-top formula\n')
        for n in (8, 64):
            for kind in range(7):
                w = window(kind, n)
                f.write('window %d %d\n' % (kind, n))
                f.write(' '.join(fmt(v) for v in w) + '\n')


def write_rfft():
    n = 64
    x = f32(rng.normal(0.5, 1.0, n))
    with open(os.path.join(HERE, 'rfft.txt'), 'w') as f:
        f.write('# numpy.fft.rfft((x - mean(x)) * w), unscaled\n')
        f.write('input %d\n' % n)
        f.write(' '.join(fmt(v) for v in x) + '\n')
        for kind in range(7):
            spec = np.fft.rfft((x - x.mean()) * window(kind, n))
            f.write('spectrum %d %d\n' % (kind, len(spec)))
            for z in spec:
                f.write('%s %s\n' % (fmt(z.real), fmt(z.imag)))


def write_welch():
    fs, nseg, frames = 1024.0, 256, 16
    t = np.arange(frames * nseg // 2) / fs
    x = f32(0.8 * np.sin(2 * np.pi * 100.0 * t) + 0.3 * rng.normal(size=t.size) + 0.2)
    with open(os.path.join(HERE, 'welch.txt'), 'w') as f:
        f.write('# scipy.signal.welch, nperseg %d, noverlap %d, detrend constant\n'
                % (nseg, nseg // 2))
        f.write('rate %s segment %d\n' % (fmt(fs), nseg))
        f.write('input %d\n' % x.size)
        f.write(' '.join(fmt(v) for v in x) + '\n')
        for kind in (0, 1, 2):
            w = window(kind, nseg)
            _, dens = signal.welch(x, fs, window=w, nperseg=nseg, noverlap=nseg // 2,
                                   detrend='constant', scaling='density')
            _, power = signal.welch(x, fs, window=w, nperseg=nseg, noverlap=nseg // 2,
                                    detrend='constant', scaling='spectrum')
            f.write('density %d %d\n' % (kind, dens.size))
            f.write(' '.join(fmt(v) for v in dens) + '\n')
            f.write('spectrum %d %d\n' % (kind, power.size))
            f.write(' '.join(fmt(v) for v in power) + '\n')


def write_csd():
    fs, nseg, frames = 1024.0, 256, 8
    t = np.arange(frames * nseg) / fs
    x = rng.normal(size=t.size) + 0.5 * np.sin(2 * np.pi * 60.0 * t)
    b, a = signal.butter(2, 150.0, fs=fs)
    y = signal.lfilter(b, a, x) + 0.1 * rng.normal(size=t.size) + 0.3
    x, y = f32(x), f32(y)
    w = window(1, nseg)
    _, pxy = signal.csd(x, y, fs, window=w, nperseg=nseg, noverlap=0,
                        detrend='constant', scaling='spectrum')
    with open(os.path.join(HERE, 'csd.txt'), 'w') as f:
        f.write('# scipy.signal.csd(x, y), Hann, nperseg %d, noverlap 0, detrend constant,'
                ' scaling spectrum\n' % nseg)
        f.write('rate %s segment %d\n' % (fmt(fs), nseg))
        f.write('input %d\n' % x.size)
        f.write(' '.join(fmt(v) for v in x) + '\n')
        f.write('input %d\n' % y.size)
        f.write(' '.join(fmt(v) for v in y) + '\n')
        f.write('cross %d\n' % pxy.size)
        for z in pxy:
            f.write('%s %s\n' % (fmt(z.real), fmt(z.imag)))


if __name__ == '__main__':
    write_windows()
    write_rfft()
    write_welch()
    write_csd()
