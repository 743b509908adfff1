#!/usr/bin/python3
"""Reads a spectrum table exported by the analyzer with 3D views, as a
user's script would, and prints what it found for the export test.

Usage: export_table_reader.py <file> <decimal separator> [<file> <decimal separator> ...]

The file: the UTF-8 byte order mark, six header lines, then one block per
written spectrum: a line "<n>/<N>\tt = <seconds> s" (in the 2D view the
line starts with the tab), followed by its rows of tab-separated numbers.
Every block's rows are parsed with numpy.loadtxt.

Output lines (whitespace separated), for each file in turn:
  file
  bom <0|1>
  header <number of header lines>
  block <label or -> <time> <rows> <columns> <first x> <last x> <mean amplitude>
"""
import io
import re
import sys

import numpy


def read(path, decimal):
    print('file')
    raw = open(path, 'rb').read()
    print('bom', int(raw.startswith(b'\xef\xbb\xbf')))
    text = raw.decode('utf-8-sig').replace('\r\n', '\n')
    lines = text.split('\n')
    if lines and lines[-1] == '':
        lines.pop()

    head = re.compile(r'^(\d+/\d+)?\tt = (\S+) s$')
    first_block = next((i for i, line in enumerate(lines) if head.match(line)), len(lines))
    print('header', first_block)

    blocks = []
    for line in lines[first_block:]:
        m = head.match(line)
        if m:
            blocks.append([m.group(1) or '-', float(m.group(2)), []])
        else:
            blocks[-1][2].append(line.replace(decimal, '.'))

    for label, time, rows in blocks:
        if not rows:
            print('block', label, time, 0, 0, 0, 0, 0)
            continue
        data = numpy.loadtxt(io.StringIO('\n'.join(rows)), delimiter='\t', ndmin=2)
        print('block', label, repr(time), data.shape[0], data.shape[1],
              repr(float(data[0, 0])), repr(float(data[-1, 0])), repr(float(data[:, 1].mean())))


args = sys.argv[1:]
for k in range(0, len(args) - 1, 2):
    read(args[k], args[k + 1])
