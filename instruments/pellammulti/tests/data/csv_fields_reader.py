#!/usr/bin/python3
# Reads a CSV file with Python's csv module (delimiter ",", quote '"') and
# prints every row as one line of fields, each the hex of its UTF-8 bytes,
# "-" for an empty field.
import csv
import sys

with open(sys.argv[1], newline="", encoding="utf-8-sig") as f:
    for row in csv.reader(f, delimiter=",", quotechar='"'):
        print(" ".join(field.encode("utf-8").hex() or "-" for field in row))
