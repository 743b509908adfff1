// Display texts of the catalogue codes, the weighting names, the number and
// duration texts and the reading of ';'-separated number fields.
#include "MultiText.h"
#include "PellamMultiTypes.h"
#include "Timehelper.h"

#include <algorithm>
#include <cmath>

namespace {

// Lets the text tables hold nullptr for codes without a text: the caller gets an empty string and
// MultiTr never sees the null pointer.
UnicodeString TrOrEmpty(const char* german) {
    return german != nullptr ? MultiTr(german) : UnicodeString();
}

// Decimals by magnitude: 3 below 100, 2 below 1000, 1 below 10000, 0 below
// 100000; -1 from there on (and for a value that is no number).
int DecimalsFor(double value) {
    // The sign does not count. Up to 100000 the digits before and after the point add up to at
    // most five, which matches the precision of 5 that both format functions pass on.
    const double a = std::fabs(value);
    if (a < 100)
        return 3;
    if (a < 1000)
        return 2;
    if (a < 10000)
        return 1;
    if (a < 100000)
        return 0;
    return -1;
}

// The field from position up to the next ';' or lastIndex (1-based, both
// inclusive); position ends behind the ';' or behind the field.
UnicodeString NextField(const UnicodeString& line, int& position, int lastIndex) {
    // Fields are read one after another by passing the same position again. In "12;7" the first
    // call returns "12" and moves position to 4, the second returns "7" and moves it to 5, and
    // further calls return an empty field.
    if (position < 1)
        position = 1;
    const int last = std::min(lastIndex, line.Length());
    // Behind the end position stays where it is, so reading too many fields does no harm.
    if (position > last)
        return UnicodeString();
    int end = position;
    // The bound has to be tested first, as line[end] must not be read beyond the last character.
    while (end <= last && line[end] != u';')
        ++end;
    UnicodeString field = line.SubString(position, end - position);
    // Behind the ';', or behind the field where none ends it.
    position = end <= last ? end + 1 : end;
    return field;
}

} // namespace

UnicodeString MeasurementModeT::GetStandardText() const {
    // Entries of standard 2 are settings, described by their assessment and not by a standard.
    if (standard == 2) {
        switch (assessment) {
        case 1:
            return MultiTr("Sensor");
        case 15:
            return MultiTr("Bewertung");
        case 5:
            return MultiTr("Instrumententyp");
        case 6:
            return MultiTr("Messwertspeicherung");
        case 2:
            return MultiTr("Berichte");
        case 7:
            return MultiTr("Messort");
        case 3:
            // Assessment 3 is divided further by category; outside 1 to 3 the general word is
            // used.
            switch (category) {
            case 1:
                return MultiTr("Berichte vom Messwertspeicher");
            case 2:
                return MultiTr("Berichte vom Erschuetterungsverlauf");
            case 3:
                return MultiTr("Berichte der Auswertungen");
            default:
                return MultiTr("Berichte");
            }
        default:
            return UnicodeString();
        }
    }
    // Indexed by the standard code itself, without an offset. The nullptr entries at 0 and 2 hold
    // the positions: 0 has no text and 2 has been dealt with above.
    static const char* const texts[] = {
        nullptr,
        "Nutzerdefinierte Messung (nicht Norm-konform)",
        nullptr,
        "Messung nach ISO 2631-1",
        "Messung nach ISO 2631-2",
        "Messung nach ISO 2631-4",
        "Messung nach ISO 2631-5",
        "Messung nach LaermVibrationsArbSchV vom 06.03.2007",
        "Besonderes Messverfahren, angelehnt an ISO 2631",
        "Messung nach ISO 5349",
        "Messung nach DIN 4150-2:1999",
        "Messung nach DIN 4150-3:1999",
        "Messung nach DIN 6954:2001",
        "Messung nach VDI 3834:2009",
        "Messung nach VDI 3834",
        "Messung nach DIN 4150-3:2016",
        "Messung nach VDI 3834:2015",
        "Messung nach ISO 20283-5:2016",
    };
    if (standard < 0 || standard > 17)
        return UnicodeString();
    return TrOrEmpty(texts[standard]);
}

UnicodeString MeasurementModeT::GetAssessmentText() const {
    // The position is the assessment minus 8. The nullptr belongs to code 15 and must stay, or
    // each text behind it would move down by one code.
    static const char* const texts[] = {
        "Ohne Frequenzbewertungsfilter",
        "Gesundheitsbewertung",
        "Komfortbewertung",
        "Wahrnehmungsbewertung",
        "Komfort-/Wahrnehmungsbewertung",
        "Kinetosebewertung",
        "Bewertung von Schocks",
        nullptr, // hand-arm: no text
        "Kurzzeitige Erschuetterungen",
        "Erschuetterungen durch Strassenverkehr",
        "Erschuetterungen durch unterirdischen Schienenverkehr",
        "Erschuetterungen durch Schienenverkehr (OEPNV)",
        "Erschuetterungen durch Schienenverkehr (ausser OEPNV)",
        "Erschuetterungen durch Baumassnahmen tags",
        "Erschuetterungen durch Baumassnahmen nachts",
        "Sonstige Erschuetterungen",
        "Kurzzeitige Erschuetterungen",
        "Dauererschuetterungen",
        "Bewertung der Schwinggeschwindigkeit",
        "Bewertung der Schwingbeschleunigung",
        "Gondel",
        "Turm",
        "Rotorlager",
        "Getriebe",
        "Generator",
    };
    if (assessment < 8 || assessment > 32)
        return UnicodeString();
    return TrOrEmpty(texts[assessment - 8]);
}

UnicodeString MeasurementModeT::GetCategoryText() const {
    // The position is the category minus 4: category 25 reads texts[21], "Zweipunktlagerung". No
    // entry is nullptr, which is why the result goes to MultiTr directly.
    static const char* const texts[] = {
        "fuer sitzende Haltung",
        "fuer stehende Haltung",
        "fuer liegende Haltung",
        "Sensor auf dem Fussboden",
        "Industriebauten",
        "Wohngebaeude",
        "Denkmalgeschuetzte Bauten",
        "Erdverlegte Rohrleitungen",
        "Industriegebiet",
        "Gewerbegebiet",
        "Mischgebiet",
        "Wohngebiet",
        "Sondergebiet",
        "Dauer <= 1 Tag",
        "Dauer von 2 bis 6 Tagen",
        "Dauer von 7 bis 26 Tagen",
        "Dauer von 27 bis 78 Tagen",
        "Baustellensprengung",
        "Grenzwerte fuer Klasse A (Passagierkabinen)",
        "Grenzwerte fuer Klasse B (Mannschaftsraeume)",
        "Grenzwerte fuer Klasse C (Arbeitsbereiche)",
        "Zweipunktlagerung",
        "Dreipunktlagerung",
        "integriertes Getriebe",
        "elastisch gekuppeltes Getriebe",
        "Getriebe mit Gleitlager",
        "Auskleidung unterirdischer Hohlraum",
        "Ingenieurbauwerk",
        "Grenzwerte fuer Mannschaftsbereiche",
        "Grenzwerte fuer Passagierbereiche",
    };
    if (category < 4 || category > 33)
        return UnicodeString();
    return MultiTr(texts[category - 4]);
}

UnicodeString MeasurementModeT::GetSensorPlaceText() const {
    // The variant is checked before it serves as an index. A variant outside 1 to 3, or one at
    // another place, is ignored here and the ordinary place text follows.
    if (place == 1 && variant >= 1 && variant <= 3) {
        static const char* const seat[] = {
            "Messung der Rollbewegung der Sitzflaeche",
            "Sensor auf der Sitzflaeche (zusaetzliche Messung an der Rueckenlehne vorgesehen)",
            "Sensor auf der Sitzflaeche (zusaetzliche Messung an der Rueckenlehne nicht "
            "vorgesehen)",
        };
        return MultiTr(seat[variant - 1]);
    }
    const char* text = nullptr;
    switch (place) {
    case 1:
        // In the lying posture, category 6, place 1 is the hip.
        text = category == 6 ? "Sensor unter der Huefte" : "Sensor auf der Sitzflaeche";
        break;
    case 2:
        text = "Sensor auf der Rueckenlehne";
        break;
    case 3:
        text = "Sensor unter den Fuessen";
        break;
    case 4:
        text = "Sensor unter dem Kopf (ohne Kissen)";
        break;
    case 7:
        text = "Sensor an Fuss und Sitzflaeche (einachsig)";
        break;
    case 8:
        text = "Oberste Deckenebene";
        break;
    case 9:
        text = category == 31 ? "massiv" : "Fundament";
        break;
    case 10:
        text = category == 30 ? "Stahl- und Spritzbeton, Tübbinge" : "Stahl, geschweisst";
        break;
    case 11:
        // Place 11 lists building materials for cavity linings and pipe materials for the rest.
        text = category == 30 ? "Beton, Naturstein"
                              : "Steinzeug, Beton, Stahlbeton, Spannbeton, Metall mit oder ohne "
                                "Flansche";
        break;
    case 12:
        text = "Mauerwerk, Kunststoff, Draenage";
        break;
    case 13:
        text = "Draenagerohre";
        break;
    case 14:
        text = assessment == 31 ? "Beschleunigung Frequenzbereich 1" : "Beschleunigung";
        break;
    case 15:
        text = "Beschleunigung Frequenzbereich 2";
        break;
    case 16:
        text = "Geschwindigkeit";
        break;
    case 17:
        text = "Mauerwerk";
        break;
    case 18:
        text = "Unterkunft";
        break;
    case 19:
        text = "Abeitsbereiche";
        break;
    case 20:
        text = "Bueros";
        break;
    case 21:
        text = "Navigationbruecke und Antriebskontrollraum";
        break;
    case 22:
        text = "Erholungsbereiche an Deck";
        break;
    default:
        break;
    }
    // Places without a case leave text at nullptr and so give an empty string.
    return TrOrEmpty(text);
}

UnicodeString MeasurementModeT::GetTurbinePositionText(int position) const {
    static const char* const edition2009[] = {
        "Hauptlagerfuss 1. Pos.",
        "Hauptlagerfuss 2. Pos.",
        "Generatorende 1. Pos.",
        "Generatorende 2. Pos.",
        "unter Azimutlager",
        "Lagergehaeuse 1. Pos.",
        "Lagergehaeuse 2. Pos.",
        "vorderes Lagergehaeuse",
        "am Getriebehauptlager",
        "am Getriebeeingangslager",
        "am Getriebeaussenlager",
        "am Lagergehaeuse 1. Pos.",
        "am Lagergehaeuse 2. Pos.",
        nullptr,
        nullptr,
        nullptr,
        "neben Generatorwelle",
    };
    // Both tables need 17 entries in the same order, since one position number reads either. A
    // nullptr marks a position that the edition has no text for: position 2 is empty here,
    // positions 14 to 16 are empty in the other table.
    static const char* const edition2015[] = {
        "Hauptlagerfuss",
        nullptr,
        "Generatorende",
        nullptr,
        "oberhalb Turmflansch",
        "Lagergehaeuse 1. Pos.",
        "Lagergehaeuse 2. Pos.",
        "vorderes Lagergehaeuse",
        "am Getriebehauptlager",
        "am Getriebeeingangslager",
        "am Getriebeaussenlager",
        "am Lagergehaeuse 1. Pos.",
        "am Lagergehaeuse 2. Pos.",
        "Getriebe Antriebsstufe",
        "Getriebe mittlere Stufe",
        "Getriebe Abtriebsstufe",
        "neben Generatorwelle",
    };
    if (position < 1 || position > 17)
        return UnicodeString();
    // Only standard 16 reads the 2015 table; any other standard, the combined measurement 14
    // included, gets the 2009 texts.
    const char* const* list = standard == 16 ? edition2015 : edition2009;
    return TrOrEmpty(list[position - 1]);
}

UnicodeString WeightTypeText(fWeightType weighting) {
    static const char* const names[] = {nullptr, "Wb", "Wc", "Wd", "We",
                                        "Wf",    "Wh", "Wj", "Wk", "Wm"};
    // Tested before the range check because the name of this weighting is not in the table; it is
    // also the only one passed through MultiTr.
    if (weighting == fwUnweighted)
        return MultiTr("ung.");
    // The table follows the numeric order of the weightings, so renumbering them would change the
    // names. Codes outside 1 to 9 give an empty text.
    if (weighting < 1 || weighting > 9)
        return UnicodeString();
    return UnicodeString(names[weighting]);
}

fWeightType WeightTypeFromText(const UnicodeString& text) {
    // Several codes share the empty text, and the search below would return the first of them. An
    // empty field must mean a switched-off axis, so it is settled beforehand.
    if (text.IsEmpty())
        return fwAxisOff;
    // Reverses WeightTypeText by comparing the text with the name of each code, so both directions
    // cannot drift apart. The match is exact, including upper and lower case; a text that fits
    // none counts as a switched-off axis.
    for (int code = 0; code <= 14; ++code)
        if (WeightTypeText(static_cast<fWeightType>(code)) == text)
            return static_cast<fWeightType>(code);
    return fwAxisOff;
}

// Shows 12.3456 as 12.346 and 1234.56 as 1234.6, with the decimal separator from fs. Where
// DecimalsFor finds no fitting number of decimals, a fixed text replaces the number.
UnicodeString FormatValueCapped(double value, const TFormatSettings& fs) {
    const int decimals = DecimalsFor(value);
    if (decimals < 0)
        return UnicodeString(">99999");
    return FloatToStrF(value, ffFixed, 5, decimals, fs);
}

UnicodeString FormatValue(double value, const TFormatSettings& fs) {
    const int decimals = DecimalsFor(value);
    // The only difference from FormatValueCapped: large values stay readable as a number with an
    // exponent.
    if (decimals < 0)
        return FloatToStrF(value, ffExponent, 5, 2, fs);
    return FloatToStrF(value, ffFixed, 5, decimals, fs);
}

UnicodeString DurationWords(double seconds, bool longForm, const TFormatSettings& fs) {
    // Half a millisecond is added so that a value just short of a full second is not cut down:
    // 59.9996 becomes 60.0001 and reads as one minute, not 59 seconds.
    const double v = seconds + 0.0005;
    // The negated test also catches negative durations and a value that is not a number.
    if (!(v > 0.001))
        return longForm ? MultiTr("< 1 Sekunde") : MultiTr("<1s");
    if (v < 1)
        return FloatToStrF(v, ffFixed, 3, 3, fs) + (longForm ? MultiTr(" Sekunden") : MultiTr("s"));

    // Whole parts; a duration beyond the int range is cut to it.
    const double whole = std::floor(std::min(v, 2147483647.0));
    // The cut has to come before this conversion, because converting a double too large for the
    // integer type is undefined.
    const long long total = static_cast<long long>(whole);
    // Splits the seconds into units: 90061 gives 1 day, 1 hour, 1 minute and 1 second.
    const long long d = total / 86400;
    const long long h = total % 86400 / 3600;
    const long long m = total % 3600 / 60;
    const long long s = total % 60;
    // Without days, mixed values with seconds are shown as a time: 3725 is 1 h, 2 min and 5 s and
    // goes this way. Left for the words are plain seconds, whole minutes or hours, and durations
    // of a day or more.
    if (d == 0 && s > 0 && (h > 0 || m > 0))
        return SecondsToTimeString(seconds);

    UnicodeString out;
    // Appends one unit and sets a space between units. The long words bring their own leading
    // space, the short ones follow the number directly; only 1 takes the singular, so 0 takes the
    // plural.
    auto put = [&out, longForm](long long n, const UnicodeString& one, const UnicodeString& many,
                                const UnicodeString& shortWord) {
        if (!out.IsEmpty())
            out += " ";
        out += IntToStr(n) + (longForm ? (n == 1 ? one : many) : shortWord);
    };
    if (d > 0) {
        put(d, " Tag", " Tage", "d");
        if (h == 0 && m == 0 && s == 0)
            return out;
    }
    // Once a larger unit has been written, a zero in between is kept, while zeros at the end are
    // dropped: 86460 s reads "1d 0h 1min" in the short form and 90000 s reads "1d 1h".
    if (!out.IsEmpty() || h > 0) {
        put(h, " Stunde", " Stunden", "h");
        if (m == 0 && s == 0)
            return out;
    }
    if (!out.IsEmpty() || m > 0) {
        put(m, " Minute", " Minuten", "min");
        if (s == 0)
            return out;
    }
    // Reached with seconds alone, which are then at least 1, or at the end of a duration with days
    // and remaining seconds.
    put(s, MultiTr(" Sekunde"), MultiTr(" Sekunden"), MultiTr("s"));
    return out;
}

long double ParseNumberField(const UnicodeString& line, int& position, int lastIndex,
                             const TFormatSettings& fs) {
    // NextField moves position before the text is converted, so the caller stands on the next
    // field even if the conversion fails.
    const UnicodeString field = NextField(line, position, lastIndex);
    if (field.IsEmpty())
        return 0;
    // An empty field counts as 0, but a text that is no number in the format of fs makes
    // StrToFloat throw EConvertError, which passes to the caller.
    return StrToFloat(field, fs);
}

// Works like ParseNumberField for whole numbers: an empty field gives 0, and StrToInt throws on
// anything else that is not an integer, such as "1.5".
int ParseIntegerField(const UnicodeString& line, int& position, int lastIndex) {
    const UnicodeString field = NextField(line, position, lastIndex);
    if (field.IsEmpty())
        return 0;
    return StrToInt(field);
}
