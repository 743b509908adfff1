#!/usr/bin/python3
"""Reads every storage file (*.csv) of a folder with Python's csv module and
prints what it finds, for StorageLayoutsTest to compare with read_layouts.txt.

    read_layouts.py FOLDER

Each file is read as the storage files are meant to be read by any program:
encoding "utf-8-sig" (the byte-order mark), delimiter ",", double quotes.
The kind of a column comes from its title (German titles); the script
checks, and exits 1 when a check fails:
  - every record has as many fields as the header has titles;
  - numbers are written in double quotes and parse with "." as decimal mark
    (float() knows no other);
  - integers and the "1"/"0" flags are unquoted;
  - dates read as "dd.mm.yyyy" with "hh:mm:ss" unless the time is midnight;
  - durations are "hh:mm:ss";
  - the value history is "1;start;interval;" and then pairs of numbers;
  - a measurement row (number or event number 0 in DIN 4150 files) names its
    mode; an event row names none or says "update".
Then it prints, per file, the column count, the titles and every field as
read (numbers as Python floats, dates in ISO form, texts with repr()).
"""

import csv
import datetime
import os
import re
import sys

INTEGER = {"Messung2 Nr.", "Ereignis Nr.", "Messort", "Anzahl Takte ausserhalb von Ruhezeiten",
           "Anzahl Takte in Ruhezeiten", "Dauer Baumassnahme tags (Tag 2 bis 6)",
           "Stufe fuer Baumassnahme tags", "Art der Ereignistrennung"}
FLAG = {"Uebersteuert", "Ausgeblendet"}
TEXT_PREFIXES = ("Sensor ", "Kanal ", "Frequenzbewertung ", "Vorzeichen (+/-)")
TEXT = {"Bewertung", "Bemerkungen", "Zeitdaten-Datei", "FFT-Datendatei", "Einheit",
        "Pexaro Daten V 1.0"}


def kind_of(title, family):
    t = title.strip()
    if t in INTEGER:
        return "int"
    if t == "Messverfahren":
        return "mode"
    if t == "Zeit":
        return "date"
    if t == "Messdauer" or (t == "Einwirkungszeit" and not family.startswith("din4150")):
        return "duration"
    if t in FLAG:
        return "flag"
    if t == "Werteverlauf":
        return "history"
    if t in TEXT or t.startswith(TEXT_PREFIXES):
        return "text"
    return "number"


class Tap:
    """The raw lines the csv reader takes for each record."""

    def __init__(self, f):
        self.f = f
        self.lines = []

    def __iter__(self):
        return self

    def __next__(self):
        line = next(self.f)
        self.lines.append(line)
        return line

    def take(self):
        raw = "".join(self.lines)
        self.lines = []
        return raw


failures = []


def check(condition, what):
    if not condition:
        failures.append(what)


def show(kind, field, raw, where, family):
    if kind == "number":
        check('"' + field + '"' in raw, where + ": number not quoted")
        check(re.fullmatch(r"-?\d+(\.\d+)?(E[+-]\d{4})?", field) is not None,
              where + ": number text " + field)
        return repr(float(field))
    if kind in ("int", "flag"):
        check(('"' + field + '"') not in raw or field == "", where + ": quoted")
        if kind == "flag":
            check(field in ("0", "1"), where + ": flag " + field)
        return str(int(field))
    if kind == "date":
        for form in ("%d.%m.%Y %H:%M:%S", "%d.%m.%Y"):
            try:
                return datetime.datetime.strptime(field, form).isoformat()
            except ValueError:
                pass
        check(False, where + ": date " + field)
        return field
    if kind == "duration":
        m = re.fullmatch(r"(\d\d+):(\d\d):(\d\d)", field)
        check(m is not None, where + ": duration " + field)
        return "%d s" % (int(m.group(1)) * 3600 + int(m.group(2)) * 60 + int(m.group(3)))
    if kind == "history":
        if field == "":
            return "''"
        parts = field.split(";")
        check(parts[0] == "1" and parts[-1] == "", where + ": history " + field)
        start, interval = int(parts[1]), float(parts[2])
        values = [float(p) for p in parts[3:-1]]
        check(len(values) % 2 == 0, where + ": history pairs")
        pairs = ["(%r, %r)" % (values[i], values[i + 1]) for i in range(0, len(values), 2)]
        return "%r = start %d step %r %s" % (field, start, interval, " ".join(pairs))
    return repr(field)


def read(path):
    family = os.path.basename(path).split("_v")[0]
    print("== %s" % os.path.basename(path))
    with open(path, encoding="utf-8-sig", newline="") as f:
        tap = Tap(f)
        reader = csv.reader(tap, delimiter=",")
        titles = next(reader)
        tap.take()
        kinds = [kind_of(t, family) for t in titles]
        print("columns %d" % len(titles))
        for i, t in enumerate(titles):
            print("  %2d %-8s %r" % (i + 1, kinds[i], t))
        for n, row in enumerate(reader, 1):
            raw = tap.take()
            check(len(row) == len(titles), "%s record %d: %d fields" % (path, n, len(row)))
            print("record %d" % n)
            first = int(row[0])
            for i, field in enumerate(row):
                where = "%s record %d column %d" % (os.path.basename(path), n, i + 1)
                text = show(kinds[i], field, raw, where, family)
                if kinds[i] == "mode":
                    measurement = first == 0 if family.startswith("din4150") else True
                    check((field not in ("", "update")) == measurement, where + ": mode " + field)
                print("  %2d %s" % (i + 1, text))


def main():
    folder = sys.argv[1]
    for name in sorted(os.listdir(folder)):
        if name.endswith(".csv"):
            read(os.path.join(folder, name))
    for f in failures:
        print("FAILED: " + f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
