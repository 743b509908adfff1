/*
 * Resolves a variable's index into its German literal, its print kind and its translated name. The
 * literal table is ordered by position alone, so inserting or dropping an entry would shift the
 * names of all later indexes, and a new variable belongs at the end or in a free slot. The kind
 * comes from two index lists, not from the table, so a new picture or list variable must be
 * entered there as well. Names are translated only when FillReportVariableNames runs;
 * ReportVariableLiteral returns the untranslated text.
 */
#include "ReportCatalogue.h"

#include "MultiText.h"

#include <algorithm>
#include <iterator>

namespace {

// Index i names variable i; nullptr leaves it unnamed.
const char* const kReportVariableLiterals[ReportVariableCount] = {
    "Sensor X",
    "Sensor Y",
    "Sensor Z",
    "Signalquelle X",
    "Signalquelle Y",
    "Signalquelle Z",
    "Messverfahren",
    "Beginn des Berichtszeitraums (Uhrzeit)",
    "Beginn des Berichtszeitraums (Datum)",
    "Ende des Berichtszeitraums (Uhrzeit)",
    "Ende des Berichtszeitraums (Datum)", // 10
    "Dauer des Berichtszeitraums",
    "Zeitfenster fuer Ereignistrennung",
    "Warnschwelle",
    "Hoechstwert X",
    "Hoechstwert Y",
    "Hoechstwert Z",
    "Frequenz zum Hoechstwert X",
    "Frequenz zum Hoechstwert Y",
    "Frequenz zum Hoechstwert Z",
    "Bedenklichster Wert X", // 20
    "Bedenklichster Wert Y",
    "Bedenklichster Wert Z",
    "Frequenz zum bedenklichsten Wert X",
    "Frequenz zum bedenklichsten Wert Y",
    "Frequenz zum bedenklichsten Wert Z",
    "Grenzwert X",
    "Grenzwert Y",
    "Grenzwert Z",
    "Hoechstwert (alle Achsen)",
    "Frequenz zum Hoechstwert (alle Achsen)", // 30
    "Bedenklichster Wert (alle Achsen)",
    "Frequenz zum bedenklichsten Wert (alle Achsen)",
    "Prozent des Grenzwertes (Maximum aller Achsen)",
    "Ihre Bemerkungen",
    "Anzahl Ereignisse (Warnungen + Alarme)",
    "Anzahl Warnungen",
    "Anzahl Alarme",
    "Druckzeit",
    "Druckdatum",
    "Einfache Liste der Ereignisse", // 40
    "Detaillierte Liste der Ereignisse",
    "Grafische Darstellung",
    "Beginn der Messung (Uhrzeit)",
    "Beginn der Messung (Datum)",
    "Dauer der Messung",
    "A(8)-Wert der Tagesbelastung",
    "Detailierte Berechnung des A(8)-Wertes",
    "Bezeichnung der Tagesbelastung",
    "MTVV Integrationszeit",
    "Kurze Bewertung", // 50
    "Lange Bewertung",
    "Taegliche Einwirkungszeit",
    "Messwert X-Achse",
    "Messwert Y-Achse",
    "Messwert Z-Achse",
    "Gesamtwert",
    "Scheitelfaktor X",
    "Scheitelfaktor Y",
    "Scheitelfaktor Z",
    "MTVV X", // 60
    "MTVV Y",
    "MTVV Z",
    "Bewertungsfunktion X",
    "Bewertungsfunktion Y",
    "Bewertungsfunktion Z",
    "k-Faktor X",
    "k-Faktor Y",
    "k-Faktor Z",
    "Detaillierte Liste der Messungen",
    "Zulaessige taegliche Belastung (gut)", // 70
    "Zulaessige taegliche Belastung (akzeptabel)",
    "VDV X",
    "VDV Y",
    "VDV Z",
    "Programmversion",
    "Takt fuer Ereignisarchivierung",
    "Grafische Darstellung (ausgewaehlte Ereignisse)",
    "Grafische Darstellung (einzelnes Ereignis)",
    "Grafische Darstellung (alle Ereignisse)",
    "Gesamtbeurteilung", // 80
    "Beurteilungszeit",
    "Erlaubte Einwirkungszeit (errechnet)",
    "Anzahl der Takte",
    "Detaillierte Liste der Takte",
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    "Hoechstwert (alle Achsen)",
    "Untere Grenzfrequenz", // 90
    "Obere Grenzfrequenz",
    "Richtwert Zone I/II",
    "Richtwert Zone II/III",
    "Signal X",
    "Signal Y",
    "Signal Z",
    "MTVV X",
    "MTVV Y",
    "MTVV Z",
    "Baustelle", // 100
    "Messstelle",
    "Messstellennummer",
    "MessstellenID",
    "Grafische Darstellung Analyse X-Achse",
    "Grafische Darstellung Analyse Y-Achse",
    "Grafische Darstellung Analyse Z-Achse",
    "Grafische Darstellung des Messpunktes",
    "Messort",
    "Messgroesse",
};

// ReportTreesPrintVariable has a branch for 40, 41, 69 and 84 and treats what is left as the daily
// exposure protocol, index 47. An index added here without a branch there would print that
// protocol.
constexpr int kListVariables[] = {40, 41, 47, 69, 84};

} // namespace

// The result is never nullptr: index 85, an empty slot, and index 110, past the end, both give "".
const char* ReportVariableLiteral(int index) {
    // The range tests must stay in front of the table access, which they guard by short-circuit.
    if (index < 0 || index >= ReportVariableCount || kReportVariableLiterals[index] == nullptr)
        return "";
    return kReportVariableLiterals[index];
}

// Whatever is in neither list counts as text, including unnamed and out-of-range indexes, so a
// caller gets no sign of a wrong index here.
ReportVariableKind ReportVariableKindOf(int index) {
    if (std::find(std::begin(ReportPictureVariables), std::end(ReportPictureVariables), index) !=
        std::end(ReportPictureVariables))
        return ReportVariableKind::picture;
    if (std::find(std::begin(kListVariables), std::end(kListVariables), index) !=
        std::end(kListVariables))
        return ReportVariableKind::list;
    return ReportVariableKind::text;
}

// Unnamed elements are skipped, not cleared, so they are empty only if the caller's array was. The
// reference to an array of fixed size makes the compiler reject an array of another length.
void FillReportVariableNames(UnicodeString (&names)[ReportVariableCount]) {
    for (int i = 0; i < ReportVariableCount; ++i)
        if (kReportVariableLiterals[i] != nullptr)
            names[i] = MultiTr(kReportVariableLiterals[i]);
}
