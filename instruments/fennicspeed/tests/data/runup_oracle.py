#!/usr/bin/python3
"""Expected bins of the synthetic run-up (../RunUpSignal.h) for every method.

The run-up: a tacho with one pulse per revolution on input 0's trigger line,
5 Hz rising by 4 Hz/s for 5 s, then falling by 4 Hz/s for 5 s, sampled at
10 kHz in cycles of 1000 samples; the vibration on input 0 is
    2.0 cos(theta + 30 deg) + 0.1 f cos(2 theta - 45 deg)
and on input 1
    1.0 cos(1.5 theta + 100 deg)
in m/s^2 (theta = 2 pi revolutions, f the rotation rate in Hz). Orders 1 and
2 are measured on input 0, the order 3:2 on input 1, all with the tacho of
input 0.

The script follows the measurement as the window does it: the edges of the
tacho, the speed records of the speed-mode vector (the interval estimate of
the engine's speed estimator), the per-cycle speed of the speed module and
the speed trend from it, one order vector per tacho interval (the mean of the
samples times the unit tone of the order, times two), the conversion of the
channel for the time index, and the placement into the five bin sets of a
complex data set with the bin width 0.2 Hz / order.

Time index t converts the vector v at speed s (Hz) and order K with
w = 2 pi s K: t = 1 gives v j / w, t = 2 gives -v / w^2, t = -1 gives
-v j w, t = -2 gives -v w^2. The vector's phase is the negative phase of the
cosine it measures, so these factors make the converted vector the vector of
the integrated (differentiated) order.

The prefiltered cases run the vibration through the Butterworth low-pass
(500 Hz) and high-pass (3 Hz) of order 4 first, both starting at rest with
the measurement; the time index is 0 there.

Output, in the tests' table format (whitespace, '#' comments):
runup_oracle.txt, one row per bin with values:
    case method bin bin_start width count amplitude phase_deg
bin is the index from the bin set's origin, bin_start its lower edge,
amplitude the magnitude of the mean (SI units of the measurand), phase_deg
its angle in degrees (-180 to 180). runup_speeds.txt, one row per cycle:
    cycle index trend speed...
with the window's speed list of the cycle (Hz, after the move away from the
bin edges of 0.2 Hz) and the speed trend after the cycle.

Tolerances for comparisons with the engine: the script leaves out the 16-bit
conversion of the device and evaluates the filters in another form, so
amplitudes agree within 1 % + 0.002 of the case's largest amplitude, phases
within 2 degrees where the amplitude is above a tenth of the largest, counts
exactly. The 3:2 order's phase refers to the first complete tacho interval
beginning at revolution 1 (the measurement starts at sample 0 of the device).
"""

import math
import os
import struct

import numpy as np
from scipy import signal

FS = 10000.0
FRAME_RATE = 10.0
FRAME = int(FS / FRAME_RATE)
START_HZ = 5.0
SLOPE = 4.0
RISE = 5.0
FALL = 5.0
CYCLES = 100
TOP_HZ = START_HZ + SLOPE * RISE
WHOLE_ORDERS = [(1.0, 2.0, 0.0, 30.0), (2.0, 0.0, 0.1, -45.0)]
HALF_ORDER = [(1.5, 1.0, 0.0, 100.0)]
PREFILTER = (3.0, 500.0)
FILTER_ORDER = 4
RESOLUTION = 0.2
MIN_SPEED_HZ = 1.0
PROCESS_TIME = 1.1 / MIN_SPEED_HZ
MAX_COUNT = 1000000.0
DURATION_TO_INTERVAL = 0.4347826086956522
TWO_PI = 6.283185307179586


def turns(t):
    rise = t <= RISE
    u = t - RISE
    up = START_HZ * t + 0.5 * SLOPE * t * t
    down = (START_HZ * RISE + 0.5 * SLOPE * RISE * RISE) + TOP_HZ * u - 0.5 * SLOPE * u * u
    return np.where(rise, up, down)


def rotation_hz(t):
    return np.where(t <= RISE, START_HZ + SLOPE * t, TOP_HZ - SLOPE * (t - RISE))


def vibration(t, components):
    """The sum of the order components at the times t."""
    theta = TWO_PI * turns(t)
    f = rotation_hz(t)
    total = np.zeros_like(t)
    for order, base, per_speed, phase in components:
        total += (base + per_speed * f) * np.cos(order * theta + math.radians(phase))
    return total


def fast_exp(x):
    if x < -700.0:
        return 0.0
    upper = int(1512775.3951951857 * x) + 1072632447
    bits = (upper & 0xFFFFFFFF) << 32
    return struct.unpack('<d', struct.pack('<Q', bits))[0]


class Estimator:
    """The engine's interval estimator (samples per pulse)."""

    def __init__(self, averaging_interval=0.0):
        self.averaging = averaging_interval
        self.reset()

    def reset(self):
        self.count = 0.0
        self.estimate = 0.0
        self.deviation = 0.0

    def update(self, interval):
        if interval == 0:
            self.reset()
            return
        a = float(interval)
        if self.estimate <= 0.0:
            self.count = 1.0
            self.estimate = a
            self.deviation = 0.0
            return
        diff = a - self.estimate
        self.deviation += diff
        dev = abs(self.deviation)
        if dev > 100.0:
            self.count = 0.0
            self.deviation = 0.0
        elif dev > 1.0:
            self.count /= dev
            self.deviation /= dev
        if self.count < MAX_COUNT:
            self.count += 1.0
        if self.averaging <= 0.0:
            self.estimate += diff / self.count
            return
        x = -a / self.averaging
        w = 1.0 - fast_exp(x) if x < -0.3 else -x * (0.5 * x + 1.0)
        self.estimate += (diff / self.count) * w

    def speed(self):
        return FS / self.estimate if self.estimate > 0.0 else 0.0


def away_from_bin_edge(speed, width):
    margin = width * 1e-6
    offset = speed - width * round(speed / width)
    if 0.0 <= offset < margin:
        return speed + margin
    if -margin < offset < 0.0:
        return speed - margin
    return speed


def rising_edges(n):
    t = np.arange(n) / FS
    p = turns(t)
    high = (p - np.floor(p)) < 0.5
    previous = np.concatenate(([True], high[:-1]))
    return np.nonzero(high & ~previous)[0]


def measurement(edges):
    """Speed records per edge (None before the first complete interval) and
    the speed trend of every cycle."""
    maximal = int(FS * PROCESS_TIME + 0.5)
    vector = Estimator()
    state, last = 0, 0
    records = []
    for e in edges:
        d = e - last if state != 0 else 0
        last = e
        if state == 0 or d > maximal:
            state, d = 1, 0
        elif state == 1:
            state = 2
        vector.update(d)
        records.append(away_from_bin_edge(vector.speed(), RESOLUTION) if state == 2 else None)
    speed = Estimator(FS * (1.0 / FRAME_RATE) * DURATION_TO_INTERVAL)
    trends = []
    last_speed = -1.0
    k = 0
    state = 0
    last = 0
    for cycle in range(CYCLES):
        end = (cycle + 1) * FRAME
        while k < len(edges) and edges[k] < end:
            d = edges[k] - last if state != 0 else 0
            last = edges[k]
            if state == 0 or d > maximal:
                state, d = 1, 0
            elif state == 1:
                state = 2
            speed.update(d)
            k += 1
        v = speed.speed()
        if last_speed < 0.0 or last_speed == v:
            trends.append(0)
        else:
            trends.append(1 if last_speed < v else -1)
        last_speed = v
    return records, trends


def order_vectors(x, edges, order, pulses):
    """One vector per complete interval: the mean of the samples times the
    tone of the order, times two."""
    vectors = []
    counter = 0
    for m in range(1, len(edges)):
        a, b = edges[m - 1], edges[m]
        n = b - a
        f = order / (n * pulses)
        phase0 = TWO_PI * counter / pulses
        counter = (counter + order) % pulses
        if f >= 0.5:
            vectors.append(0j)
            continue
        i = np.arange(n)
        tone = np.exp(1j * (TWO_PI * f * i + phase0))
        vectors.append(2.0 * np.mean(x[a:b] * tone))
    return vectors


class BinSet:
    def __init__(self, width):
        self.width = width
        self.origin = 0.0
        self.bins = []

    def place(self, x, v):
        i = math.floor((x - self.origin) / self.width)
        if not self.bins:
            self.origin = i * self.width
            i = 0
            self.bins.append([0j, 0])
        if i < 0:
            self.bins[0:0] = [[0j, 0] for _ in range(-i)]
            self.origin = self.origin + i * self.width
            i = 0
        while i >= len(self.bins):
            self.bins.append([0j, 0])
        self.bins[i][0] += v
        self.bins[i][1] += 1


class ComplexDataSet:
    # Method numbers: 0 monotone run-up, 1 monotone coast-down, 2 all,
    # 3 run-up, 4 coast-down.
    def __init__(self, width):
        self.sets = [BinSet(width) for _ in range(5)]
        self.last_rising = -1.0
        self.last_falling = 1000000.0

    def add(self, x, v, direction):
        if not (math.isfinite(x) and math.isfinite(v.real) and math.isfinite(v.imag)):
            return
        if x >= self.last_rising:
            self.sets[0].place(x, v)
            self.last_rising = x
        if x <= self.last_falling:
            self.sets[1].place(x, v)
            self.last_falling = x
        if direction >= 0:
            self.sets[3].place(x, v)
        if direction <= 0:
            self.sets[4].place(x, v)
        self.sets[2].place(x, v)


def converted(v, s, order, time_index):
    w = TWO_PI * s * order
    factor = {0: 1.0, 1: 1j / w, 2: -1.0 / (w * w), -1: -1j * w, -2: -(w * w)}[time_index]
    return v * factor


def fraction_from_ratio(order):
    return (3, 2) if order == 1.5 else (int(order), 1)


def main():
    n = CYCLES * FRAME
    t = np.arange(n) / FS
    edges = rising_edges(n)
    records, trends = measurement(edges)
    low = signal.butter(FILTER_ORDER, PREFILTER[1], 'lowpass', fs=FS, output='sos')
    high = signal.butter(FILTER_ORDER, PREFILTER[0], 'highpass', fs=FS, output='sos')

    cases = []
    for order in (1.0, 2.0, 1.5):
        raw = vibration(t, HALF_ORDER if order == 1.5 else WHOLE_ORDERS)
        filtered = signal.sosfilt(high, signal.sosfilt(low, raw))
        name = 'order%d:%d' % fraction_from_ratio(order) if order == 1.5 else 'order%d' % order
        for time_index in (0, 1, 2, -1, -2):
            cases.append((f'{name}_t{time_index}', order, time_index, raw))
        cases.append((f'{name}_pre', order, 0, filtered))

    rows = []
    for name, order, time_index, x in cases:
        numerator, pulses = fraction_from_ratio(order)
        vectors = order_vectors(x, edges, numerator, pulses)
        data = ComplexDataSet(RESOLUTION / order)
        # Vector m closes at edge m + 1; the records of those edges pair
        # with them in the cycle of the edge.
        for m, v in enumerate(vectors):
            edge = edges[m + 1]
            s = records[m + 1]
            if s is None:
                continue
            cycle = edge // FRAME
            data.add(s, converted(v, s, order, time_index), trends[cycle])
        for method, bins in enumerate(data.sets):
            for i, (total, count) in enumerate(bins.bins):
                if count == 0:
                    continue
                mean = total / count
                rows.append((name, method, i, bins.origin + i * bins.width, bins.width, count,
                             abs(mean), math.degrees(math.atan2(mean.imag, mean.real))))

    here = os.path.dirname(os.path.abspath(__file__))
    per_cycle = [[] for _ in range(CYCLES)]
    for e, s in zip(edges, records):
        if s is not None:
            per_cycle[e // FRAME].append(s)
    with open(os.path.join(here, 'runup_speeds.txt'), 'w') as f:
        f.write('# written by runup_oracle.py: cycle index trend speed...\n')
        for cycle in range(CYCLES):
            f.write(' '.join(['cycle', str(cycle), str(trends[cycle])] +
                             ['%.12f' % s for s in per_cycle[cycle]]) + '\n')
    with open(os.path.join(here, 'runup_oracle.txt'), 'w') as f:
        f.write('# written by runup_oracle.py: '
                'case method bin bin_start width count amplitude phase_deg\n')
        for r in rows:
            f.write('%s %d %d %.9f %.9f %d %.9e %.6f\n' % r)


if __name__ == '__main__':
    main()
