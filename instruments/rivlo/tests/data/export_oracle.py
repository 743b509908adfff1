#!/usr/bin/python3
"""Expected text table of the recorder's export, checked against a written file.

ExportTest writes the histories the window holds (values with their times in
days) and the export window into a description file, lets the window export
the same data, and runs this script on both:

    export_oracle.py <description> <exported file> <decimal separator> [clipboard]

Description lines ('#' starts a comment):
    window <start> <end> <step> <room>     the window of the export, in days
    column <factor> <db>                   starts a column: display factor,
                                           1 when shown in dB
    <time> <value>                         the column's samples, oldest first

Every column holds its history's samples on the grid start, start + step, ...:
each sample stands for the rows up to its successor (a whole number of steps
left before it, so a sample followed within less than one step stands for no
row), the last sample of a history for exactly one row, and the window starts
with the sample in force at its start (np.searchsorted finds both ends). The
table has as many rows as the shortest column and the time column; the time
column holds the grid in seconds.

The file is read as bytes (byte order mark, line ends, every cell's text
against "%.4f" and "%+.4e" with the decimal separator) and as numbers with
numpy.loadtxt after its five header lines. Printed, one fact a line:
    bom <0|1>
    lines <crlf> <lf>
    shape <rows> <columns>
    loadtxt <rows> <columns>
    mismatch <row> <column> <written> <expected>   (at most 10)
    ok <0|1>
"""
import io
import math
import sys

import numpy as np

HEADER_LINES = 5


def read_description(path):
    window = None
    columns = []
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.split("#", 1)[0].split()
            if not line:
                continue
            if line[0] == "window":
                window = tuple(float(x) for x in line[1:4]) + (int(line[4]),)
            elif line[0] == "column":
                columns.append({"factor": float(line[1]), "db": line[2] == "1",
                                "times": [], "values": []})
            else:
                columns[-1]["times"].append(float(line[0]))
                columns[-1]["values"].append(float(line[1]))
    return window, columns


def shown(value, factor, db):
    x = value * factor
    if not db:
        return x
    return 20.0 * math.log10(x) if x > 0 else -1000000.0


def fill(column, start, end, step, room):
    times = np.array(column["times"], dtype=float)
    values = column["values"]
    if len(times) == 0:
        return []
    lo = int(np.searchsorted(times, start, side="left"))
    if lo == len(times):
        return []
    hi = max(int(np.searchsorted(times, end, side="right")), lo)
    if hi < len(times):
        hi += 1
    if times[lo] > start and lo > 0:
        lo -= 1
    out = []
    t = start
    for s in range(lo, hi):
        if s == len(times) - 1:
            n = 1
        else:
            n = max(0, int(math.floor((times[s + 1] - t) / step)))
        n = min(n, room - len(out))
        out.extend([shown(values[s], column["factor"], column["db"])] * n)
        t += n * step
    return out


def expected_table(window, columns):
    start, end, step, room = window
    filled = [fill(c, start, end, step, room) for c in columns]
    rows = min([room] + [len(f) for f in filled])
    time = [(start + j * step) * 86400.0 for j in range(rows)]
    return [time] + [f[:rows] for f in filled], rows


def main():
    description, exported, decimal = sys.argv[1:4]
    clipboard = len(sys.argv) > 4 and sys.argv[4] == "clipboard"
    window, columns = read_description(description)
    table, rows = expected_table(window, columns)

    raw = open(exported, "rb").read()
    bom = raw.startswith(b"\xef\xbb\xbf")
    body = raw[3:] if bom else raw
    print("bom", int(bom))
    print("lines", body.count(b"\r\n"), body.count(b"\n"))
    text = body.decode("utf-8").replace("\r\n", "\n")
    lines = text.split("\n")
    if lines and lines[-1] == "":
        lines.pop()
    cells = [line.split("\t") for line in lines[HEADER_LINES:]]
    print("shape", len(cells), len(cells[0]) if cells else 0)

    mismatches = 0
    ok = len(cells) == rows
    for j in range(min(rows, len(cells))):
        expect = ["%.4f" % table[0][j]] + ["%+.4e" % table[c][j] for c in range(1, len(table))]
        expect = [e.replace(".", decimal) for e in expect]
        if len(cells[j]) != len(expect):
            ok = False
        for c, (written, wanted) in enumerate(zip(cells[j], expect)):
            if written != wanted:
                ok = False
                if mismatches < 10:
                    print("mismatch", j, c, written, wanted)
                mismatches += 1

    if rows > 0:
        conv = (lambda s: float(s.replace(decimal, "."))) if decimal != "." else None
        data = np.loadtxt(io.StringIO(text), delimiter="\t", skiprows=HEADER_LINES, ndmin=2,
                          converters=conv, encoding="utf-8")
        print("loadtxt", data.shape[0], data.shape[1])
        want = np.array(table, dtype=float).T
        if data.shape != want.shape or not np.allclose(data, want, rtol=1e-4, atol=1e-4):
            ok = False
    else:
        print("loadtxt", 0, 0)
    if clipboard and (bom or b"\r" in body):
        ok = False
    print("ok", int(ok))


if __name__ == "__main__":
    main()
