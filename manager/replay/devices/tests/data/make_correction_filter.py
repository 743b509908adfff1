#!/usr/bin/python3
# Makes correction_filter.txt: float frames of a two-gain-range front end
# channel through the 5-tap correction filters, computed with scipy's lfilter
# whose state is carried from frame to frame, one state per filter (A for gain
# indexes 0 and 1, B for 2 and 3). Frames have varying lengths and gains.
#
# Rows:
#   offset <gain> <value>          the offset subtracted at that gain index
#   frame <gain> <raw words...>    one frame of recorded 32-bit words
#   expect <floats...>             what the device delivers for that frame
import numpy as np
from scipy.signal import lfilter

TAPS_A = [-0.0021896199323236942, 0.014450153335928917, 0.9754789471626282,
          0.014450153335928917, -0.0021896199323236942]
TAPS_B = [0.0014349209377542138, -0.009469601325690746, 1.0160694122314453,
          -0.009469601325690746, 0.0014349209377542138]
OFFSETS = [-1500.25, 40.5, 12.0, -3.75]
LENGTHS = [1, 2, 3, 7, 64, 5, 130, 4, 1, 257, 9, 2, 33]
GAINS = [0, 0, 1, 2, 0, 3, 1, 2, 2, 0, 3, 1, 0]

rng = np.random.default_rng(20261217)
states = {'A': np.zeros(4), 'B': np.zeros(4)}
lines = ['# made by make_correction_filter.py']
for g, v in enumerate(OFFSETS):
    lines.append('offset %d %r' % (g, v))
t = 0
for n, g in zip(LENGTHS, GAINS):
    k = np.arange(t, t + n)
    t += n
    analog = np.round(3e6 * np.sin(2 * np.pi * k / 97.0) + rng.normal(0, 2e4, n)).astype(np.int64)
    low = rng.integers(0, 256, n)
    raw = ((analog << 8) | low).astype(np.int64)
    raw = ((raw + 2**31) % 2**32 - 2**31).astype(np.int32)
    x = (np.float32(1) * (raw >> 8).astype(np.float32) - np.float32(OFFSETS[g])).astype(np.float64)
    which = 'A' if g <= 1 else 'B'
    taps = TAPS_A if which == 'A' else TAPS_B
    y, states[which] = lfilter(taps, [1.0], x, zi=states[which])
    lines.append('frame %d ' % g + ' '.join(str(int(v)) for v in raw))
    lines.append('expect ' + ' '.join('%.9g' % np.float32(v) for v in y))
with open('correction_filter.txt', 'w') as f:
    f.write('\n'.join(lines) + '\n')
