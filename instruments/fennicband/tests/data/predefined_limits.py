#!/usr/bin/python3
"""Table data of the built-in limit curves of the ISO, VC and Nano modes.

The curves are written down here once more, independently of the frame's
source, as the sections (x1 Hz, y1) -> (x2 Hz, y2) in um/s RMS velocity per
band, all switched on. From them the script derives, for the third-octave
bands of those modes (base-ten centres 10^(n/10) Hz, n = 0 ... 20, i.e.
1 Hz ... 100 Hz), the level above which a value in that band alone makes the
limit check report an exceedance:

- the sections are walked in order with one running band position s that
  only moves forward: s moves to the first band at or above x1; the end band
  e is the first band at or above x2 (the last band when there is none);
- a flat section (|y1 - y2| < |ymax| * 1e-6) judges bands s ... e (e
  included) against ymax = max(y1, y2);
- a vertical section judges band s against ymax;
- any other section judges bands s ... e-1 against the straight line through
  its ends, interpolated linearly in frequency;
- a band judged by several sections is exceeded above the lowest of their
  levels; a band judged by none has no level (written as -1).

Where the curves differ from the published vibration-criterion curves, the
numbers below are the ones the analyzer uses and they are kept as they are:
- "ISO Arbeitsraeume" starts at 1100 um/s at 4 Hz; the published workshop
  curve, like the other three ISO classes here, starts at twice its plateau
  (1600 um/s).
- VC-E, VC-F and VC-G are rounded to 3.1, 1.6 and 0.8 um/s (published
  3.12, 1.56 and 0.78 um/s).
- Between 4 and 8 Hz the published curves run at constant acceleration
  (velocity proportional to 1/f, a straight line on log-log axes); here the
  level is interpolated linearly in frequency, so it lies above the published
  curve inside that range: "ISO Buero" at 10^0.7 Hz gives 695.9 um/s against
  about 634 um/s of the 1/f curve.
- The break frequencies are the third-octave centres 10^(n/10) written with
  three decimals; 5.012 and 19.953 lie just above the centres 5.01187 and
  19.9526 and 79.433 just above 79.4328, so a flat section ending there also
  judges the next band (the 6.31 Hz band meets the Nano plateaus, the 100 Hz
  band the plateau of every curve).

Output, in the tests' table format (whitespace, '#' comments), to
predefined_limits.txt:
    entries  type count                      list entries with "aus"
    section  type index k x1 y1 x2 y2 on     the curve's sections
    band     n frequency                     the third-octave bands
    level    type index n level              level of band n, -1 if none
    example  type index frequency level      the interpolated example
"""

import os

ISO, VC, NANO = 1, 2, 3

ENTRIES = {ISO: 5, VC: 9, NANO: 4}

# type -> index -> list of (x1, y1, x2, y2)
CURVES = {
    ISO: {
        1: [(3.981, 1100, 7.943, 800), (7.943, 800, 79.433, 800)],
        2: [(3.981, 800, 7.943, 400), (7.943, 400, 79.433, 400)],
        3: [(3.981, 400, 7.943, 200), (7.943, 200, 79.433, 200)],
        4: [(3.981, 200, 7.943, 100), (7.943, 100, 79.433, 100)],
    },
    VC: {
        1: [(3.981, 100, 79.433, 100)],
        2: [(3.981, 100, 7.943, 50), (7.943, 50, 79.433, 50)],
        3: [(3.981, 50, 7.943, 25), (7.943, 25, 79.433, 25)],
        4: [(1, 12.5, 79.433, 12.5)],
        5: [(1, 6.25, 79.433, 6.25)],
        6: [(1, 3.1, 79.433, 3.1)],
        7: [(1, 1.6, 79.433, 1.6)],
        8: [(1, 0.8, 79.433, 0.8)],
    },
    NANO: {
        1: [(1, 1.6, 5.012, 1.6), (5.012, 1.6, 19.953, 6.4), (19.953, 6.4, 79.433, 6.4)],
        2: [(1, 0.8, 5.012, 0.8), (5.012, 0.8, 19.953, 3.2), (19.953, 3.2, 79.433, 3.2)],
        3: [(1, 0.53, 5.012, 0.53), (5.012, 0.53, 19.953, 2.1), (19.953, 2.1, 79.433, 2.1)],
    },
}

BANDS = [10.0 ** (n / 10.0) for n in range(0, 21)]


def band_levels(sections, f):
    n = len(f)
    levels = [None] * n

    def judge(j, level):
        if levels[j] is None or level < levels[j]:
            levels[j] = level

    s = 0
    for x1, y1, x2, y2 in sections:
        while s < n and f[s] < x1:
            s += 1
        e = s
        while e < n and f[e] < x2:
            e += 1
        if s >= n:
            break
        e = min(e, n - 1)
        ymax = max(y1, y2)
        if abs(y1 - y2) < abs(ymax * 1e-6):
            for j in range(s, e + 1):
                judge(j, ymax)
        elif abs(x1 - x2) < abs(max(x1, x2) * 1e-6):
            judge(s, ymax)
        elif x2 - x1 != 0:
            slope = (y2 - y1) / (x2 - x1)
            offset = y1 - slope * x1
            for j in range(s, e):
                judge(j, slope * f[j] + offset)
    return levels


def main():
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "predefined_limits.txt")
    rows = ["# written by predefined_limits.py"]
    for t, count in ENTRIES.items():
        rows.append(f"entries {t} {count}")
    for t, curves in CURVES.items():
        for i, sections in curves.items():
            for k, (x1, y1, x2, y2) in enumerate(sections):
                rows.append(f"section {t} {i} {k} {x1!r} {y1!r} {x2!r} {y2!r} 1")
    for n, f in enumerate(BANDS):
        rows.append(f"band {n} {f:.15g}")
    for t, curves in CURVES.items():
        for i, sections in curves.items():
            for n, level in enumerate(band_levels(sections, BANDS)):
                rows.append(f"level {t} {i} {n} {-1 if level is None else f'{level:.15g}'}")
    # The example of the office curve at the 5 Hz band.
    f5 = 10.0 ** 0.7
    x1, y1, x2, y2 = CURVES[ISO][2][0]
    rows.append(f"example {ISO} 2 {f5:.15g} {y1 + (y2 - y1) / (x2 - x1) * (f5 - x1):.15g}")
    with open(out, "w") as fh:
        fh.write("\n".join(rows) + "\n")


if __name__ == "__main__":
    main()
