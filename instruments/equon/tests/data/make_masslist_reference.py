#!/usr/bin/python3
"""Reference mass list files, written byte by byte from the file layout.

A mass list file is UTF-8 with a byte-order mark; its first line is
"Version", TAB, "1"; then one line per entry: the name with every blank,
TAB and line break replaced by U+00FF (an empty name is one U+00FF), TAB,
the mass in kg, TAB, the length in m, each number as printf's '%g' with "."
as decimal point; lines end with CR LF.

Writes next to this script:
  masslist_reference.pxml  the list REFERENCE below, as the frame must save it
  masslist_150.pxml        150 entries, fields split by assorted white space
                           (blanks, runs of TABs, bare LF), as a reader must
                           take them
  masslist_150_first100.pxml  the first 100 entries of masslist_150.pxml in
                           the written layout: what the frame saves after
                           reading masslist_150.pxml
"""
import os

HERE = os.path.dirname(os.path.abspath(__file__))

BOM = b"\xef\xbb\xbf"
HEADER = BOM + b"Version\t1\r\n"

# name, mass in kg, length in m (the test enters the same list).
REFERENCE = [
    ("Gewicht 5 g", 0.005, 0.01),
    ("", 0.0125, 0.02),
    ("Tab\there", 1e-05, 10.0),
    ("Zeile\r\nzwei", 1234.5678, 0.0001),
    ("Ümlaut µ", 1000000.0, 0.30000000000000004),
    ("M6", 1.0, 1.0),
]


def name_field(name):
    if name == "":
        return "\u00ff"
    return "".join("\u00ff" if c in " \t\r\n\v\f" else c for c in name)


def line(name, mass, length, sep=("\t", "\t"), end="\r\n"):
    return (name_field(name) + sep[0] + ("%g" % mass) + sep[1] + ("%g" % length) +
            end).encode("utf-8")


def entry150(i):
    return ("Stück %d" % i, (i + 1) * 0.00025, 0.0005 * (i % 9 + 1))


def main():
    with open(os.path.join(HERE, "masslist_reference.pxml"), "wb") as f:
        f.write(HEADER + b"".join(line(*e) for e in REFERENCE))

    # Separators a reader of any white space must take alike.
    seps = [("\t", "\t"), (" ", "  "), ("\t\t", " \t"), ("\t", "\n")]
    ends = ["\r\n", "\n", " \r\n", "\t\r\n\r\n"]
    body = b"".join(
        line(*entry150(i), sep=seps[i % 4], end=ends[i % 4]) for i in range(150))
    with open(os.path.join(HERE, "masslist_150.pxml"), "wb") as f:
        f.write(BOM + b"Version 1.0\n" + body)

    with open(os.path.join(HERE, "masslist_150_first100.pxml"), "wb") as f:
        f.write(HEADER + b"".join(line(*entry150(i)) for i in range(100)))


if __name__ == "__main__":
    main()
