#!/usr/bin/python3
"""Independent reader of data logger record files.

read_record.py [--shape] FILE [DATAFILE]

Checks the layout (byte order mark, CR LF line ends, for ".dat" the
4096-byte header block ending in a zero byte) and prints:
  keys K1,K2,...          the header keys in order
  rows N cols M           the data shape
  one line per row, every value as "%.9g" (not with --shape)
Errors are printed as "error: ..." with exit code 1.
"""
import sys

import numpy as np


def fail(text):
    print("error: " + text)
    sys.exit(1)


def header_lines(text):
    if not text.startswith("\ufeff"):
        fail("no byte order mark")
    text = text[1:]
    lines = text.split("\r\n")
    if any("\n" in line or "\r" in line for line in lines):
        fail("line end other than CR LF")
    return lines


def parse_header(lines):
    keys, values = [], {}
    for number, line in enumerate(lines, start=1):
        if "=" not in line:
            continue
        key, value = line.split("=", 1)
        keys.append(key)
        values[key] = value
        if key == "DataStart" and values.get("DataType") == "Text":
            return keys, values, number
    return keys, values, None


def main():
    args = sys.argv[1:]
    # Printing every row of a long record takes far longer than reading it.
    shape_only = bool(args) and args[0] == "--shape"
    if shape_only:
        args = args[1:]
    path = args[0]
    raw = open(path, "rb").read()
    if path.endswith(".dat"):
        if len(raw) < 4096 or raw[4095] != 0:
            fail("header block")
        text = raw[:4095].decode("utf-8").rstrip(" ")
        keys, values, _ = parse_header(header_lines(text))
        if values.get("DataStart") != "4096":
            fail("DataStart")
        dtype = "<f8" if values["DataSize"] == "8" else "<f4"
        data = np.frombuffer(raw[4096:], dtype=dtype)
    else:
        text = raw.decode("utf-8")
        lines = header_lines(text)
        keys, values, _ = parse_header(lines)
        if values.get("DataType") == "Text":
            start = int(values["DataStart"])
            rows = [line for line in lines[start - 1:] if line != ""]
            if not text.endswith("\r\n"):
                fail("last line not ended")
            table = []
            for row in rows:
                fields = row.split("\t")
                for field in fields:
                    if field[0] not in "+-" or "e" not in field:
                        fail("number text " + field)
                table.append([float(f.replace(",", ".")) for f in fields])
            data = np.array(table, dtype=np.float64).reshape(-1)
        else:
            if values.get("DataStart") != "0":
                fail("DataStart")
            dtype = "<f8" if values["DataSize"] == "8" else "<f4"
            data = np.frombuffer(open(args[1], "rb").read(), dtype=dtype)
    channels = int(values["NumChannels"])
    if data.size % channels:
        fail("partial row")
    data = data.reshape(-1, channels)
    print("keys " + ",".join(keys))
    print("rows %d cols %d" % data.shape)
    if shape_only:
        return
    for row in data:
        print(" ".join("%.9g" % v for v in row))


main()
