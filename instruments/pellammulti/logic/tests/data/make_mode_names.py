#!/usr/bin/env python3
"""Writes mode_names.txt: the short name (the key by which stored results find
their mode) and the tree caption of every selectable mode, untranslated, built
from mode_table.txt by the naming rules written out here a second time, apart
from the C++ code."""
import os

HERE = os.path.dirname(os.path.abspath(__file__))

STANDARD = {1: "Nutzerdefiniert", 3: "ISO 2631-1", 4: "ISO 2631-2", 5: "ISO 2631-4",
            6: "ISO 2631-5", 7: "ArbSchV 2007", 8: "Sondermessung"}
ASSESSMENT_WORD = {8: "Ungewichtet", 9: "Gesundheit", 10: "Komfort", 11: "Wahrnehmung",
                   12: "Komfort/Wahrnehmung", 13: "Kinetose", 14: "Schocks"}
ASSESSMENT_PHRASE = {
    16: "Kurzzeitige Erschuetterungen", 17: "Erschuetterungen durch Strassenverkehr",
    18: "Erschuetterungen durch unterirdischen Schienenverkehr",
    19: "Erschuetterungen durch Schienenverkehr (OEPNV)",
    20: "Erschuetterungen durch Schienenverkehr (ausser OEPNV)",
    21: "Erschuetterungen durch Baumassnahmen tags", 22: "Erschuetterungen durch Baumassnahmen nachts",
    23: "Sonstige Erschuetterungen", 24: "kurze Erschuetterung", 25: "Dauererschuetterung",
    26: "Geschwindigkeit", 27: "Beschleunigung", 28: "Gondel", 29: "Turm", 30: "Rotorlager",
    31: "Getriebe", 32: "Generator"}
CATEGORY_WORD = {
    4: "Sitzend", 5: "Stehend", 6: "Liegend", 7: "Fussboden", 8: "Industriebau", 9: "Wohngebaeude",
    10: "Denkmalgesch.", 11: "Rohrleitung", 12: "Industriegebiet", 13: "Gewerbegebiet",
    14: "Mischgebiet", 15: "Wohngebiet", 16: "Sondergebiet", 17: "Dauer <= 1 Tag",
    18: "Dauer von 2 bis 6 Tagen", 19: "Dauer von 7 bis 26 Tagen", 20: "Dauer von 27 bis 78 Tagen",
    21: "Baustellensprengung", 22: "Klasse A", 23: "Klasse B", 24: "Klasse C",
    25: "Zweipunktlagerung", 26: "Dreipunktlagerung", 27: "integriertes Getriebe",
    28: "elastisch gekuppelt", 29: "Getriebe mit Gleitlager", 30: "Hohlraum", 31: "Ingenieurbau",
    32: "Mannschaftsbereich", 33: "Passagierbereich"}
PLACE_COMMON = {
    2: "Rueckenlehne", 4: "Liegeflaeche (Kopf)", 7: "SEAT-Wert (einachsig)", 8: "Decke",
    11: "Beton", 12: "Kunststoff", 13: "Draenage", 15: "Beschleunigung Frequenzbereich 2",
    16: "Geschwindigkeit", 17: "Mauerwerk", 18: "Unterkunft", 19: "Arbeitsbereich", 20: "Buero",
    21: "Bruecke", 22: "Decksbereich"}
CATEGORY_CAPTION = {
    4: "Sitzende Haltung", 5: "Stehende Haltung", 6: "Liegende Haltung", 7: "Fussboden",
    8: "Industriegebaeude", 9: "Wohngebaeude", 10: "Denkmalgeschuetztes Gebaeude", 11: "Rohrleitung",
    12: "Industriegebiet", 13: "Gewerbegebiet", 14: "Mischgebiet", 15: "Wohngebiet",
    16: "Sondergebiet", 17: "Dauer <= 1 Tag", 18: "Dauer von 2 bis 6 Tagen",
    19: "Dauer von 7 bis 26 Tagen", 20: "Dauer von 27 bis 78 Tagen", 21: "Baustellensprengung",
    22: "Klasse A (Passagierkabinen)", 23: "Klasse B (Mannschaftsraeume)",
    24: "Klasse C (Arbeitsbereiche)", 25: "Zweipunktlagerung", 26: "Dreipunktlagerung",
    27: "integriertes Getriebe", 28: "elastisch gekuppeltes Getriebe",
    30: "Auskleidung unterirdischer Hohlraum", 31: "Ingenieurbauwerk", 32: "Mannschaftsbereiche",
    33: "Passagierbereiche"}
ASSESSMENT_CAPTION = {
    8: "Ungewichtete Messung", 9: "Gesundheitsbewertung", 10: "Komfortbewertung",
    12: "Komfort-/Wahrnehmungsbewertung", 13: "Kinetosebewertung", 14: "Schockbewertung",
    16: "kurzzeitige Erschuetterungen", 24: "kurzzeitige Erschuetterungen",
    25: "Dauererschuetterungen", 26: "Schwinggeschwindigkeit", 27: "Schwingbeschleunigung"}
SEAT_SHORT = {1: "Rollbewegung der Sitzflaeche", 2: "Sitz (mit Messung am Ruecken)",
              3: "Sitz (ohne Messung am Ruecken)"}
SEAT_CAPTION = {1: "Rollbewegung der Sitzflaeche", 2: "Sitzflaeche (Rueckenlehne vorgesehen)",
                3: "Sitzflaeche (Rueckenlehne nicht vorgesehen)"}


def place_word(r, short):
    p = r["place"]
    if p == 1:
        if r["category"] == 6:
            return "Liegeflaeche (Huefte" if short else "Liegeflaeche (Huefte)"
        return "Sitz" if short else "Sitzflaeche"
    if p == 3:
        return "Fuesse" if short else "Fussplattform"
    if p == 9:
        if r["category"] == 31:
            return "massiv" if short else "Ingenieurbauwerk massiv"
        return "Fundament"
    if p == 10:
        return "Tuebbinge" if r["category"] == 30 else "Stahl"
    if p == 14:
        return "Beschleunigung Frequenzbereich 1" if r["assessment"] == 31 else "Beschleunigung"
    return PLACE_COMMON.get(p)


def active_axes(r):
    return [i for i in range(3) if r["k"][i] > 0]


def short_name(r):
    if r["standard"] == 2:
        return ""
    s = STANDARD.get(r["standard"], "")
    a = r["assessment"]
    if a in ASSESSMENT_WORD:
        s += " " + ASSESSMENT_WORD[a]
    elif a == 15:
        axes = active_axes(r)
        s += "Triaxial" if len(axes) == 3 else "".join("XYZ"[i] + "-" for i in axes) + (
            "Achse" if len(axes) == 1 else "Achsen")
    elif a in ASSESSMENT_PHRASE:
        s += ASSESSMENT_PHRASE[a]
    if r["category"] in CATEGORY_WORD:
        s += " " + CATEGORY_WORD[r["category"]]
    if r["variant"]:
        if r["place"] == 1:
            s += " " + SEAT_SHORT[r["variant"]]
    elif place_word(r, True):
        s += " " + place_word(r, True)
    if r["weight"][0] == 14:
        s += " (alternative Bewertung)"
    if r["standard"] == 16:
        s += " (Messung nach VDI 3834:2015)"
    return s


def caption(r):
    if r["variant"]:
        return SEAT_CAPTION[r["variant"]] if r["place"] == 1 else "ERROR!"
    if r["place"] and not (r["assessment"] == 25 and r["place"] == 8):
        return place_word(r, False) or "ERROR!"
    if r["category"]:
        return "Kombimessung" if r["standard"] == 14 else CATEGORY_CAPTION[r["category"]]
    a = r["assessment"]
    if r["standard"] == 14:
        return "Kombimessung"
    if a == 15:
        axes = active_axes(r)
        if len(axes) == 3:
            return "Triaxiale Messung"
        return "Messung in %s-Richtung" % "XYZ"[axes[0]] if len(axes) == 1 else "ERROR!"
    return ASSESSMENT_CAPTION.get(a) or ASSESSMENT_PHRASE[a]


def main():
    rows = []
    with open(os.path.join(HERE, "mode_table.txt")) as f:
        for line in f:
            fields = line.split()
            if not fields or fields[0] != "mode":
                continue
            v = fields[1:]
            rows.append({"id": int(v[0]), "standard": int(v[1]), "level": int(v[2]),
                         "assessment": int(v[3]), "category": int(v[4]), "place": int(v[5]),
                         "variant": int(v[6]), "weight": [int(x) for x in v[7:10]],
                         "k": [float(x) for x in v[10:13]]})
    with open(os.path.join(HERE, "mode_names.txt"), "w") as out:
        out.write("# Short name (the key of stored results) and tree caption of every selectable"
                  " mode,\n# untranslated: name <id> <short name>|<caption>\n"
                  "# Written by make_mode_names.py from mode_table.txt.\n")
        for r in rows:
            if r["level"] == 2:
                out.write("name %d %s|%s\n" % (r["id"], short_name(r), caption(r)))


if __name__ == "__main__":
    main()
