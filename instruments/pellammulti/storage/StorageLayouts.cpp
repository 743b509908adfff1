// The storage layouts of every standard: the columns of each layout version
// in file order. Files are read by column position, so a column may never be
// moved or dropped from a version once files of it exist; older versions
// lack the columns added since.
#include "StorageLayouts.h"

#include "CsvFormat.h"
#include "MultiText.h"
#include "PellamMultiForm.h"

namespace {

// The position in this table is also the element index handed to AddArrayField, so 0 must stay X,
// 1 Y and 2 Z. Swapping the letters would retitle the columns without moving the values under
// them.
const char* const kAxisLetter[3] = {"X", "Y", "Z"};

UnicodeString Tr(const char* german) {
    return MultiTr(german);
}

// Title of the first column in the 2631, 5349, ship and 3834 layouts; the DIN 4150 layouts begin
// with an event number instead.
UnicodeString NumberTitle() {
    return Tr("Messung2") + " " + Tr("Nr.");
}
// Only the middle word goes through the translation; the name before it and the version text
// behind it are fixed.
UnicodeString ProductDataTitle() {
    return "Pexaro" + Tr(" Daten") + " V 1.0";
}

// "X-" + tr("Wert") + unit, likewise Y, Z, bound to value[0..2].
void AddAxisValues(CSVFormatT& layout, const UnicodeString& unit) {
    // The unit is appended as it is, so a caller brings the blank with it: " (m/s²)" gives "X-Wert
    // (m/s²)", an empty unit just "X-Wert" (before translation).
    for (int a = 0; a < 3; ++a)
        layout.AddArrayField(&ResultT::value, a,
                             UnicodeString(kAxisLetter[a]) + "-" + Tr("Wert") + unit);
}

// Grouped by kind and not by axis: the three sensors come first, then the three channels, six
// columns in all.
void AddSensorsAndChannels(CSVFormatT& layout) {
    for (int a = 0; a < 3; ++a)
        layout.AddArrayField(&ResultT::sensor, a, UnicodeString("Sensor ") + kAxisLetter[a]);
    for (int a = 0; a < 3; ++a)
        layout.AddArrayField(&ResultT::channel, a, Tr("Kanal") + " " + kAxisLetter[a]);
}

// Unlike the two overload columns below, this one gets a function that makes the text but none
// that sets the result from it.
void AddRating(CSVFormatT& layout) {
    layout.AddFuncField(&RatingText, Tr("Bewertung"));
}

void AddOverload(CSVFormatT& layout) {
    layout.AddFuncField(&IsOverloaded, &SetOverloadFromText, Tr("Uebersteuert"));
}

// Holds the overload flags as text although its title speaks of product data, so the title alone
// does not tell what the column is for.
void AddRangeFlags(CSVFormatT& layout) {
    layout.AddFuncField(&OverloadFlagsText, &SetOverloadFlagsFromText, ProductDataTitle());
}

// The columns of both DIN 4150 layouts up to the duration; u is the unit
// piece of the value titles.
void Add4150Head(CSVFormatT& layout, const UnicodeString& u) {
    layout.AddField(&ResultT::eventNumber, Tr("Ereignis") + " " + Tr("Nr."));
    layout.AddField(&ResultT::mode, Tr("Messverfahren"));
    layout.AddField(&ResultT::time, Tr("Zeit"));
    layout.AddField(&ResultT::timeSinceStart, Tr("Zeit seit Start (s)"));
    layout.AddField(&ResultT::total, Tr("Gesamtwert") + " " + u);
    AddRating(layout);
    layout.AddSecondsField(&ResultT::duration, Tr("Messdauer"));
}

// Measured value of the axis with its frequency, and for DIN 4150-3 the
// guide value after each.
void Add4150MeasuredValues(CSVFormatT& layout, const UnicodeString& u, bool withGuideValue) {
    // Columns stay together per axis: value, frequency and, if asked for, guide value of X, then
    // the same for Y and Z. That makes nine columns with guide values and six without. The
    // measured value sits in mtvv and its frequency in vdv, fields that the 2631 layout uses for
    // MTVV and VDV.
    for (int a = 0; a < 3; ++a) {
        const UnicodeString axis = UnicodeString(" ") + kAxisLetter[a] + " ";
        layout.AddArrayField(&ResultT::mtvv, a, Tr("Messwert") + axis + u);
        // This title names no axis and Add4150Maxima uses it again, so it occurs six times in a
        // layout; only the position tells these columns apart.
        layout.AddArrayField(&ResultT::vdv, a, Tr("bei Frequenz") + " (Hz)");
        if (withGuideValue)
            layout.AddArrayField(&ResultT::guideValue, a, Tr("Grenzwert") + axis + u);
    }
}

void Add4150Maxima(CSVFormatT& layout, const UnicodeString& u) {
    for (int a = 0; a < 3; ++a) {
        layout.AddArrayField(&ResultT::value, a,
                             Tr("Maximalwert") + " " + kAxisLetter[a] + " " + u);
        // crestFactor carries the frequency of the maximum here, while the 2631 layout titles the
        // same field as the crest factor.
        layout.AddArrayField(&ResultT::crestFactor, a, Tr("bei Frequenz") + " (Hz)");
    }
}

// Time and sign of each axis maximum; the sign titles carry " (s) " too,
// as files of every program version have them.
void Add4150PeakTimesAndSigns(CSVFormatT& layout) {
    // Two loops and not one, because the three times come before the three signs in the file.
    for (int a = 0; a < 3; ++a)
        layout.AddArrayField(&ResultT::timeOfMax, a,
                             Tr("Zeitpunkt (s) des Maximalwertes") + " " + kAxisLetter[a] +
                                 " (s) ");
    for (int a = 0; a < 3; ++a)
        layout.AddArrayField(&ResultT::signOfMax, a,
                             Tr("Vorzeichen (+/-) des Maximalwertes") + " " + kAxisLetter[a] +
                                 " (s) ");
}

void Add4150Separation(CSVFormatT& layout) {
    layout.AddField(&ResultT::eventSeparation, Tr("Art der Ereignistrennung"));
    layout.AddField(&ResultT::timeConstant, Tr("Zeitkonstante") + " (s)");
    layout.AddField(&ResultT::clockConstant, Tr("Taktkonstante") + " (s)");
}

// Both DIN 4150 layouts end with these eleven columns, so a change here alters the files of both.
void Add4150Tail(CSVFormatT& layout) {
    AddSensorsAndChannels(layout);
    AddRangeFlags(layout);
    layout.AddField(&ResultT::remarks, Tr("Bemerkungen"));
    layout.AddField(&ResultT::timeDataFile, Tr("Zeitdaten-Datei"));
    layout.AddField(&ResultT::fftDataFile, Tr("FFT-Datendatei"));
    layout.AddFuncField(&ValueListText, &SetValueListFromText, Tr("Werteverlauf"));
}

} // namespace

bool CSVFormatT::BuildLayout4150(CSVFormatT& layout, int version) {
    // Checked before the first column is added, so a refused version answers false and leaves the
    // layout as it came. The other builders keep to this too.
    if (version != 0)
        return false;
    const UnicodeString u; // the DIN 4150-2 titles end with the blank before it
    Add4150Head(layout, u);
    Add4150MeasuredValues(layout, u, false);
    Add4150Maxima(layout, u);
    // The nine columns from here to the allowed exposure time belong to this layout alone. They
    // push the times of the maxima to column 29, where the part 3 layout has them at 23.
    layout.AddField(&ResultT::kbfMax, Tr("Max. Schwingungsstaerke bewertet"));
    layout.AddField(&ResultT::clockSumOutside, Tr("Beurteilungs-Schwingungsstaerke tags"));
    layout.AddField(&ResultT::clockSumRest, Tr("Beurteilungs-Schwingungsstaerke nachts"));
    layout.AddField(&ResultT::clocksOutside, Tr("Anzahl Takte ausserhalb von Ruhezeiten"));
    layout.AddField(&ResultT::clocksRest, Tr("Anzahl Takte in Ruhezeiten"));
    layout.AddField(&ResultT::exposureHours, Tr("Einwirkungszeit"));
    layout.AddField(&ResultT::constructionDays, Tr("Dauer Baumassnahme tags (Tag 2 bis 6)"));
    layout.AddField(&ResultT::constructionStage, Tr("Stufe fuer Baumassnahme tags"));
    layout.AddField(&ResultT::allowedExposure, Tr("Einwirkungszeit") + " " + Tr("erlaubt"));
    Add4150PeakTimesAndSigns(layout);
    Add4150Separation(layout);
    layout.AddField(&ResultT::hidden, Tr("Ausgeblendet"));
    AddOverload(layout);
    Add4150Tail(layout);
    return true;
}

bool CSVFormatT::BuildLayout4150Part3(CSVFormatT& layout, int version) {
    if (version != 0)
        return false;
    const UnicodeString u = "(mm/s)";
    Add4150Head(layout, u);
    // The guide values add one column per axis, so the maxima start at column 17 here and at 14 in
    // the part 2 layout.
    Add4150MeasuredValues(layout, u, true);
    Add4150Maxima(layout, u);
    Add4150PeakTimesAndSigns(layout);
    Add4150Separation(layout);
    // The filter corners, and the warning threshold further down, have no counterpart in the part
    // 2 layout.
    layout.AddField(&ResultT::highPass, Tr("Hochpass") + " (Hz)");
    layout.AddField(&ResultT::lowPass, Tr("Tiefpass") + " (Hz)");
    layout.AddField(&ResultT::hidden, Tr("Ausgeblendet"));
    layout.AddField(&ResultT::warningThreshold, Tr("Warnschwelle"));
    AddOverload(layout);
    Add4150Tail(layout);
    return true;
}

// A higher version number means fewer columns: versions 0 to 4 have 38, 37, 35, 32 and 30. Each
// version test below must therefore keep its place and its bound, or files of that version would
// be read with shifted columns.
bool CSVFormatT::BuildLayout2631(CSVFormatT& layout, int version) {
    if (version < 0 || version > 4)
        return false;
    const UnicodeString unit = " (m/s\u00B2)";
    layout.AddField(&ResultT::number, NumberTitle());
    layout.AddField(&ResultT::mode, Tr("Messverfahren"));
    layout.AddField(&ResultT::time, Tr("Zeit"));
    AddAxisValues(layout, unit);
    layout.AddField(&ResultT::total, Tr("Gesamtwert"));
    // With these two columns the rating is column 10 (versions 0 and 1); without them it moves up
    // to column 8.
    if (version <= 1) {
        layout.AddField(&ResultT::warningThreshold, Tr("Warnschwelle"));
        layout.AddField(&ResultT::limitValue, Tr("Grenzwert"));
    }
    AddRating(layout);
    layout.AddSecondsField(&ResultT::duration, Tr("Messdauer"));
    for (int a = 0; a < 3; ++a)
        layout.AddArrayField(&ResultT::crestFactor, a, Tr("Scheitelfaktor") + " " + kAxisLetter[a]);
    for (int a = 0; a < 3; ++a)
        layout.AddArrayField(&ResultT::mtvv, a, UnicodeString("MTVV ") + kAxisLetter[a] + unit);
    layout.AddField(&ResultT::mtvvTime, Tr("MTVV Integrationszeit (s)"));
    // From version 3 on the frequency weighting follows the MTVV integration time directly.
    if (version <= 2)
        for (int a = 0; a < 3; ++a)
            layout.AddArrayField(&ResultT::vdv, a,
                                 UnicodeString("VDV ") + kAxisLetter[a] + " (m/s^1.75)");
    // Weighting and k-factors are not fields of the result itself; they are reached through its
    // mode, which is also the second column.
    for (int a = 0; a < 3; ++a)
        layout.AddIndirectArrayField(&ResultT::mode, &MeasurementModeT::weightType, a,
                                     Tr("Frequenzbewertung") + " " + kAxisLetter[a]);
    for (int a = 0; a < 3; ++a)
        layout.AddIndirectArrayField(&ResultT::mode, &MeasurementModeT::kFactor, a,
                                     Tr("k-Faktoren") + " " + kAxisLetter[a]);
    layout.AddSecondsField(&ResultT::exposureTime, Tr("Einwirkungszeit"));
    // The same test stands twice because the sensor and channel columns lie between the overload
    // column and the flags column.
    if (version <= 3)
        AddOverload(layout);
    AddSensorsAndChannels(layout);
    if (version <= 3)
        AddRangeFlags(layout);
    layout.AddField(&ResultT::remarks, Tr("Bemerkungen"));
    // Being the last column, it can be absent in version 1 without moving any other.
    if (version == 0)
        layout.AddField(&ResultT::fftDataFile, Tr("FFT-Datendatei"));
    return true;
}

// Versions 0, 1 and 2 have 20, 19 and 17 columns: version 1 lacks the FFT file at the end, version
// 2 also the two overload columns.
bool CSVFormatT::BuildLayout5349(CSVFormatT& layout, int version) {
    if (version < 0 || version > 2)
        return false;
    layout.AddField(&ResultT::number, NumberTitle());
    layout.AddField(&ResultT::mode, Tr("Messverfahren"));
    layout.AddField(&ResultT::time, Tr("Zeit"));
    AddAxisValues(layout, " (m/s\u00B2)");
    layout.AddField(&ResultT::total, Tr("Gesamtwert"));
    AddRating(layout);
    layout.AddSecondsField(&ResultT::duration, Tr("Messdauer"));
    layout.AddSecondsField(&ResultT::exposureTime, Tr("Einwirkungszeit"));
    if (version <= 1)
        AddOverload(layout);
    AddSensorsAndChannels(layout);
    if (version <= 1)
        AddRangeFlags(layout);
    layout.AddField(&ResultT::remarks, Tr("Bemerkungen"));
    if (version == 0)
        layout.AddField(&ResultT::fftDataFile, Tr("FFT-Datendatei"));
    return true;
}

// Version 0 has 20 columns and version 1 has 19; the missing one is the last, so the first 19
// positions agree.
bool CSVFormatT::BuildLayoutShip(CSVFormatT& layout, int version) {
    if (version < 0 || version > 1)
        return false;
    layout.AddField(&ResultT::number, NumberTitle());
    layout.AddField(&ResultT::mode, Tr("Messverfahren"));
    layout.AddField(&ResultT::time, Tr("Zeit"));
    // The unit is a column of its own; the value titles carry none.
    layout.AddField(&ResultT::unitText, Tr("Einheit"));
    AddAxisValues(layout, UnicodeString());
    layout.AddField(&ResultT::total, Tr("Gesamtwert"));
    AddRating(layout);
    layout.AddSecondsField(&ResultT::duration, Tr("Messdauer"));
    AddOverload(layout);
    AddSensorsAndChannels(layout);
    AddRangeFlags(layout);
    layout.AddField(&ResultT::remarks, Tr("Bemerkungen"));
    if (version == 0)
        layout.AddField(&ResultT::fftDataFile, Tr("FFT-Datendatei"));
    return true;
}

// Shares the ship layout completely, so any change to that one changes the files of this variant
// as well.
bool CSVFormatT::BuildLayoutShipVariant(CSVFormatT& layout, int version) {
    return BuildLayoutShip(layout, version);
}

// The edition changes only the titles of the two zone limits, never the number or order of
// columns; the version alone decides those.
bool CSVFormatT::BuildLayout3834(CSVFormatT& layout, int version, int edition) {
    if (version < 0 || version > 1)
        return false;
    const bool edition2015 = edition >= 2015;
    layout.AddField(&ResultT::number, NumberTitle());
    layout.AddField(&ResultT::mode, Tr("Messverfahren"));
    // The place comes third, so its absence in version 1 moves everything behind it: the time is
    // column 4 in version 0 and column 3 in version 1.
    if (version == 0)
        layout.AddField(&ResultT::place, Tr("Messort"));
    layout.AddField(&ResultT::time, Tr("Zeit"));
    layout.AddField(&ResultT::unitText, Tr("Einheit"));
    layout.AddField(&ResultT::total, Tr("Gesamtwert"));
    // The high-pass corner is the lower end of the frequency band and the low-pass corner the
    // upper one, hence "Von" and "Bis".
    layout.AddField(&ResultT::highPass, Tr("Von Frequenz"));
    layout.AddField(&ResultT::lowPass, Tr("Bis Frequenz"));
    // Any edition from 2015 on gets the lettered zones, a smaller number such as 2009 the Roman
    // ones.
    layout.AddField(&ResultT::zoneLimit1,
                    edition2015 ? Tr("Richtwert Zone B/C") : Tr("Richtwert Zone I/II"));
    layout.AddField(&ResultT::zoneLimit2,
                    edition2015 ? Tr("Richtwert Zone C/D") : Tr("Richtwert Zone II/III"));
    AddAxisValues(layout, UnicodeString());
    // The total a second time: files of every version carry it here too.
    layout.AddField(&ResultT::total, Tr("Gesamtwert"));
    AddRating(layout);
    layout.AddSecondsField(&ResultT::duration, Tr("Messdauer"));
    for (int a = 0; a < 3; ++a)
        layout.AddArrayField(&ResultT::mtvv, a, UnicodeString("MTVV ") + kAxisLetter[a]);
    layout.AddField(&ResultT::mtvvTime, Tr("MTVV Integrationszeit (s)"));
    AddOverload(layout);
    AddSensorsAndChannels(layout);
    AddRangeFlags(layout);
    layout.AddField(&ResultT::remarks, Tr("Bemerkungen"));
    layout.AddField(&ResultT::timeDataFile, Tr("Zeitdaten-Datei"));
    layout.AddField(&ResultT::fftDataFile, Tr("FFT-Datendatei"));
    return true;
}

// A false answer has two causes a caller cannot tell apart: the window is of neither part, or the
// builder refused the version.
bool BuildDin4150CsvLayout(const TForm_PellamMulti& window, CSVFormatT& layout, int version) {
    if (window.IsDin4150Part3())
        return CSVFormatT::BuildLayout4150Part3(layout, version);
    if (window.IsDin4150Part2())
        return CSVFormatT::BuildLayout4150(layout, version);
    return false;
}

bool BuildVdi3834CsvLayout(const TForm_PellamMulti& window, CSVFormatT& layout, int version) {
    return CSVFormatT::BuildLayout3834(layout, version,
                                       window.IsVdi3834Edition2015() ? 2015 : 2009);
}
