# Reads a band list that the band analyzer copied to the clipboard (saved as
# a file) the way a user's script reads tab-separated values: strict UTF-8,
# then Python's csv reader with tab as the separator.
# Usage: read_band_copy.py FILE
# Prints the counts of CR LF pairs, of all line feeds and of NUL bytes, then
# every row's fields as a JSON list, one row a line.
import csv
import io
import json
import sys

raw = open(sys.argv[1], 'rb').read()
text = raw.decode('utf-8')
print('crlf', raw.count(b'\r\n'), 'lf', raw.count(b'\n'), 'nul', raw.count(b'\0'))
for row in csv.reader(io.StringIO(text, newline=''), delimiter='\t'):
    print(json.dumps(row, ensure_ascii=False))
