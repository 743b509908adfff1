#!/usr/bin/python3
"""Writes the test bearing catalogues: bearing_catalogue.db (user_version 1)
and bearing_catalogue_v2.db (the same rows, user_version 2, newer than the
program reads). Makers and types are invented.

Schema: table "manufacturer" (man_id, brand) and table "bearing" (b_id,
man_id, type, year, bpfi, bpfo, bsf, rpfb, ftf_i, ftf_o). The factors come
from the rolling-bearing kinematics of each geometry (z elements, element
diameter Dw, pitch diameter Dt, contact angle alpha), r = Dw / Dt:
  BPFI = z/2 (1 + r cos a), BPFO = z/2 (1 - r cos a),
  BSF = Dt / (2 Dw) (1 - r^2 cos^2 a), RPFB = 2 BSF,
  FTFi = 1/2 (1 - r cos a) (inner ring turning), FTFo = 1/2 (1 + r cos a).

The rows the tests rely on are printed in table order."""

import math
import os
import sqlite3

# Makers in man_id order; names chosen to test quoting and ordering.
MAKERS = ["Orvask", "Kramsfeld", "Tellunda", "O'Brask", "Zibrell"]

# (maker, type, year, z, Dw, Dt, alpha in degrees)
BEARINGS = [
    ("Orvask", "6205", 2001, 9, 7.94, 39.04, 0.0),
    ("Orvask", "6206-2RS", 2003, 9, 9.53, 46.0, 0.0),
    ("Orvask", "NU 2208", 2010, 14, 11.0, 60.0, 0.0),
    ("Kramsfeld", "6205 C3", 1998, 9, 7.94, 39.0, 0.0),
    ("Kramsfeld", "7306 B", 2005, 11, 14.29, 52.5, 40.0),
    ("Kramsfeld", "22210", 2012, 16, 10.0, 70.0, 10.0),
    ("Tellunda", "6308", 2008, 8, 15.08, 65.0, 0.0),
    ("Tellunda", "62/22", 2015, 9, 7.94, 39.5, 0.0),
    ("Tellunda", 'K-"62"', 2016, 10, 14.29, 77.5, 0.0),
    ("O'Brask", "3306 %A", 2011, 12, 11.5, 54.0, 32.0),
    ("O'Brask", "3306 A", 2011, 12, 11.5, 54.0, 30.0),
    ("O'Brask", "16_004", 2019, 12, 4.76, 31.0, 0.0),
    ("Zibrell", "1604X", 2020, 10, 14.29, 77.5, 0.0),
]


def factors(z, dw, dt, alpha):
    c = (dw / dt) * math.cos(math.radians(alpha))
    bsf = dt / (2.0 * dw) * (1.0 - c * c)
    return (
        round(z / 2.0 * (1.0 + c), 4),
        round(z / 2.0 * (1.0 - c), 4),
        round(bsf, 4),
        round(2.0 * bsf, 4),
        round(0.5 * (1.0 - c), 4),
        round(0.5 * (1.0 + c), 4),
    )


def write(path, user_version):
    if os.path.exists(path):
        os.remove(path)
    con = sqlite3.connect(path)
    con.execute("CREATE TABLE manufacturer (man_id INTEGER PRIMARY KEY, brand TEXT NOT NULL)")
    con.execute(
        "CREATE TABLE bearing (b_id INTEGER PRIMARY KEY, man_id INTEGER NOT NULL"
        " REFERENCES manufacturer(man_id), type TEXT NOT NULL, year INTEGER NOT NULL,"
        " bpfi REAL, bpfo REAL, bsf REAL, rpfb REAL, ftf_i REAL, ftf_o REAL)"
    )
    for i, brand in enumerate(MAKERS, start=1):
        con.execute("INSERT INTO manufacturer VALUES (?, ?)", (i, brand))
    for maker, typ, year, z, dw, dt, alpha in BEARINGS:
        con.execute(
            "INSERT INTO bearing (man_id, type, year, bpfi, bpfo, bsf, rpfb, ftf_i, ftf_o)"
            " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
            (MAKERS.index(maker) + 1, typ, year) + factors(z, dw, dt, alpha),
        )
    con.execute("PRAGMA user_version = %d" % user_version)
    con.commit()
    con.execute("VACUUM")
    con.close()


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    write(os.path.join(here, "bearing_catalogue.db"), 1)
    write(os.path.join(here, "bearing_catalogue_v2.db"), 2)
    for maker, typ, year, z, dw, dt, alpha in BEARINGS:
        print(maker, typ, year, *factors(z, dw, dt, alpha), sep="\t")


if __name__ == "__main__":
    main()
