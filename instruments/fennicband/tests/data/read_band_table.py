# Reads a band table that the band analyzer exported as text, the way a
# user's script would: numpy over the rows after the six header lines.
# Usage: read_band_table.py FILE DECIMAL
# Prints the file's form (byte order mark, line ends), the number of fields
# of each header line, how many data fields are not in the "%+.4e" shape
# (with DECIMAL as the decimal separator), the table's shape and its values
# row by row.
import re
import sys

import numpy

path, decimal = sys.argv[1], sys.argv[2]
raw = open(path, 'rb').read()
bom = raw.startswith(b'\xef\xbb\xbf')
body = raw[3:] if bom else raw
print('bom', int(bom))
print('crlf', body.count(b'\r\n'), 'lf', body.count(b'\n'))

lines = body.decode('utf-8').split('\r\n')
print('header', *[len(line.split('\t')) for line in lines[:6]])
shape = re.compile(r'^[+-][0-9]' + re.escape(decimal) + r'[0-9]{4}e[+-][0-9]{2,3}$')
bad = sum(1 for line in lines[6:] if line for field in line.split('\t') if not shape.match(field))
print('badfields', bad)


def number(text):
    return float((text.decode() if isinstance(text, bytes) else text).replace(decimal, '.'))


with open(path, encoding='utf-8-sig') as f:
    data = numpy.loadtxt(f, delimiter='\t', skiprows=6, ndmin=2,
                         converters=number if decimal != '.' else None)
print('shape', data.shape[0], data.shape[1])
print('values', *[repr(float(v)) for v in data.flatten()])
