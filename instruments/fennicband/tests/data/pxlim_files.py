#!/usr/bin/python3
"""Limit-curve files (".pxlim") for the band analyzer's user limit tests.

Written here, independently of the analyzers' writer, in the form the FFT
analyzer writes them: UTF-8 byte order mark, "Version<TAB>1",
"Instrument<TAB><type>", then one point per line "x<TAB>y<TAB>on", every line
ended by CR LF, numbers in C's "%g" (six significant digits).

Files:
  band456.pxlim        a band analyzer curve (456), three points
  fft410.pxlim         an FFT analyzer curve (410): read as well
  fft3d450.pxlim       a 3D analyzer curve (450): refused
  version101.pxlim     version 1.01: refused
  no_bom.pxlim         no byte order mark: refused
  header_only.pxlim    a valid header and no points
  many.pxlim           150 points; the first 100 are read
  clamp.pxlim          45000 Hz / 12000: read as 40000 / 10000
  damaged.pxlim        two points, then a damaged line: two rows
  roundtrip.txt        points as the user enters them (tab-separated)
  roundtrip.pxlim      the file a band analyzer saves for them (456)

Run with /usr/bin/python3 from this folder (or anywhere: it writes beside
itself into pxlim/).
"""
import os

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "pxlim")
BOM = b"\xef\xbb\xbf"


def text(version, instrument, points):
    lines = ["Version\t%s" % version, "Instrument\t%d" % instrument]
    lines += ["%g\t%g\t%d" % p for p in points]
    return "".join(line + "\r\n" for line in lines).encode("utf-8")


def write(name, data):
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(data)


def main():
    os.makedirs(HERE, exist_ok=True)
    three = [(10, 5, 1), (20, 8, 1), (1000, 2.5, 0)]
    write("band456.pxlim", BOM + text("1", 456, three))
    write("fft410.pxlim", BOM + text("1", 410, [(31.5, 0.25, 1), (63, 0.5, 1)]))
    write("fft3d450.pxlim", BOM + text("1", 450, three))
    write("version101.pxlim", BOM + text("1.01", 456, three))
    write("no_bom.pxlim", text("1", 456, three))
    write("header_only.pxlim", BOM + text("1", 456, []))
    write("many.pxlim", BOM + text("1", 456, [(i * 10 + 1, i % 7, i % 2) for i in range(150)]))
    write("clamp.pxlim", BOM + text("1", 456, [(45000, 12000, 1), (100, 3, 1)]))
    write("damaged.pxlim", BOM + text("1", 456, three[:2]) + b"30\tabc\t1\r\n40\t1\t1\r\n")

    # Round trip: values with more digits than the file keeps.
    entered = [(3.14159265, 0.000123456789, 1), (12.3456789, 1234.56789, 0),
               (250.0, 7.0, 1), (39999.9999, 9999.99999, 1)]
    with open(os.path.join(HERE, "roundtrip.txt"), "w") as f:
        for p in entered:
            f.write("%.10g\t%.10g\t%d\n" % p)
    write("roundtrip.pxlim", BOM + text("1", 456, entered))


if __name__ == "__main__":
    main()
