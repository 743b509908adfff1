#!/usr/bin/python3
"""Reads the abscissa of an analyzer's text table as a user's script would,
and compares it with the grid k * step, for the export tests.

Usage: abscissa_reader.py <file> <decimal separator> <step>

Rows are the lines whose tab-separated cells all read as numbers (header,
block and status lines do not); they are parsed with numpy.loadtxt.

Output (whitespace separated):
  rows <n> first <k of row 0> distinct <distinct abscissae>
  error <largest |x - k*step| / step> decimals <decimals of the abscissa cells, comma list>
  form <1: every abscissa cell is "%+.Ne"> values <1: every other cell is "%+.4e">
"""
import io
import re
import sys

import numpy

path, decimal, step = sys.argv[1], sys.argv[2], float(sys.argv[3])
text = open(path, encoding='utf-8-sig', newline='').read().replace('\r\n', '\n')
d = re.escape(decimal)
number = re.compile(r'[+-]?[0-9]+(' + d + r'[0-9]*)?(e[+-][0-9]+)?')
rows = [l.split('\t') for l in text.split('\n')
        if l and all(number.fullmatch(c) for c in l.split('\t'))]
data = numpy.loadtxt(io.StringIO('\n'.join('\t'.join(r) for r in rows).replace(decimal, '.')),
                     delimiter='\t', ndmin=2)
x = data[:, 0]
k = numpy.rint(x / step)
decimals = sorted(set(len(r[0].split(decimal)[1].split('e')[0]) if decimal in r[0] else 0
                      for r in rows))
form = all(re.fullmatch(r'[+-][0-9]' + d + r'[0-9]+e[+-][0-9]{2}', r[0]) for r in rows)
values = all(re.fullmatch(r'[+-][0-9]' + d + r'[0-9]{4}e[+-][0-9]{2}', c)
             for r in rows for c in r[1:])
print('rows', len(x), 'first', int(k[0]) if len(k) else -1, 'distinct', len(numpy.unique(x)),
      'error', repr(float(numpy.max(numpy.abs(x - k * step)) / step)) if len(x) else '1.0',
      'decimals', ','.join(map(str, decimals)) or '-', 'form', int(form), 'values', int(values))
