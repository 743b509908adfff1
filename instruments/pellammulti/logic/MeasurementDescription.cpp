// The multi-line description of a catalogue entry shown when a node of the
// mode tree is chosen, and the two number formats it uses.
#include "MultiText.h"
#include "PellamMultiTypes.h"

#include <cmath>

namespace {

// precision counts all significant digits, decimals those after the separator, which comes from
// fs. precision must cover the digits before the separator as well: 143 with one decimal needs 4.
UnicodeString Fixed(double v, int precision, int decimals, const TFormatSettings& fs) {
    return FloatToStrF(v, ffFixed, precision, decimals, fs);
}

// Each label brings its own leading tab, so callers join labels and values without a separator.
// axis is used directly as an index and must be 0 to 2.
UnicodeString AxisLabel(const MeasurementModeT& m, int axis) {
    if (m.place == 7) {
        // Foot and seat surface: one vertical axis each, Z unused.
        static const char* const seat[] = {"\tZ1: ", "\t\tZ2: ", ""};
        return seat[axis];
    }
    static const char* const labels[] = {"\tX: ", "\tY: ", "\tZ: "};
    return labels[axis];
}

// Bit n switches axis n on: a mask of 3 lists X and Y and leaves out Z.
bool AxisActive(const MeasurementModeT& m, int axis) {
    return (m.axisMask >> axis) & 1;
}

UnicodeString BandUnitLabel(int bandKey) {
    // C2 B2 is the superscript two in UTF-8. A hex escape runs on over any hex digits after it, so
    // the text that follows directly must not begin with 0 to 9 or a to f.
    if (bandKey == bandAcceleration || bandKey == bandAcceleration2)
        return "a (m/s\xC2\xB2)";
    if (bandKey == bandVelocity)
        return "v (mm/s)";
    return UnicodeString();
}

// Gives a German key for MultiTr, or null for a standard without a title, in which case
// GetDescription leaves the title line out.
const char* TitleOf(int standard) {
    switch (standard) {
    case 3:
    case 7:
    case 8:
        return "Messung von Ganzkoerperschwingungen";
    case 4:
        return "Messung von Gebaeudeschwingungen";
    case 5:
        return "Messung von Schwingungen in Schienenfahrzeugen";
    case 6:
        return "Messung von Schwingungen mit wiederholten Stoessen";
    case 9:
        return "Messung von Schwingungen des Hand-Arm-Systems\nkonform zu ISO 5349, VDI 2057-2 und "
               "EU-Richtlinie 2002/44/EG";
    case 10:
        return "Messung von Einwirkungen von Bauwerksschwingungen auf Personen";
    case 11:
    case 15:
        return "Messung von Bauwerksschwingungen";
    case 12:
    case 17:
        return "Messung von Schwingungen auf Schiffen";
    case 13:
    case 14:
    case 16:
        return "Messung von Schwingungen von Windenergieanlagen";
    default:
        return nullptr;
    }
}

// Three layouts share the heading: day and night values with the assessment hours, and for
// assessment 21 either ranges from day 2 to day 6 (category 18) or fixed values, both by stage.
void AppendDin4150Part2(const MeasurementModeT& m, UnicodeString& out, const TFormatSettings& fs) {
    out += "\n" + MultiTr("Anhaltswerte zur Beurteilung der Erschuetterungsimmission") + "\n";
    // Takes the place of the Au and Ar columns for assessment 16, which shows Ao alone.
    const UnicodeString blank = "\t" + UnicodeString(u' ', 15);
    if (m.assessment != 21) {
        for (bool day : {true, false}) {
            double au = 0, ao = 0, ar = 0;
            m.GetGuideValuesDin4150Part2(au, ao, ar, day);
            out += "\n" + MultiTr(day ? "Tags" : "Nachts") + ":";
            out += m.assessment == 16 ? blank : "\tAu: " + Fixed(au, 5, 3, fs);
            out += "     Ao: " + Fixed(ao, 5, 3, fs);
            out += m.assessment == 16 ? blank : "     Ar: " + Fixed(ar, 5, 3, fs);
        }
        out += "\n\n" + MultiTr("Beurteilungszeit in Stunden: ") + "\n";
        // Assessment 22 leaves out the daytime hours, although the values above are listed for day
        // and night alike.
        if (m.assessment != 22)
            out += MultiTr("Tags") + ":     " + Fixed(m.limitValue1, 5, 2, fs) + "\n";
        out += MultiTr("Nachts") + ":    " + Fixed(m.limitValue2, 5, 2, fs);
        return;
    }
    if (m.category == 18) {
        out += "\n" + MultiTr("Interpolierte Anhaltswerte Tag 2 bis Tag 6: ");
        for (int n = 1; n <= 3; ++n) {
            double au2 = 0, ao = 0, ar2 = 0, au6 = 0, ar6 = 0;
            // au2 and ar2 start the printed ranges, au6 and ar6 end them. Both calls are given the
            // same ao, so Ao appears as one number and not as a range.
            m.GetInterpolatedGuideValues(au2, ao, ar2, n, 2);
            m.GetInterpolatedGuideValues(au6, ao, ar6, n, 6);
            out += "\n" + MultiTr("Stufe") + " " + IntToStr(n) + ":";
            out += "\tAu: " + Fixed(au2, 5, 2, fs) + " - " + Fixed(au6, 5, 2, fs);
            out += "     Ao: " + Fixed(ao, 5, 0, fs);
            out += "     Ar: " + Fixed(ar2, 5, 2, fs) + " - " + Fixed(ar6, 5, 2, fs);
        }
        return;
    }
    for (int n = 1; n <= 3; ++n) {
        double au = 0, ao = 0, ar = 0;
        m.GetGuideValuesConstruction(au, ao, ar, n);
        // With three decimals a value below 10 needs no more than four digits, so the lower
        // precision of stage 3 makes a difference only from 10 upwards.
        const int precision = n == 3 ? 4 : 5;
        out += "\n" + MultiTr("Stufe") + " " + IntToStr(n) + ":";
        out += "\tAu: " + Fixed(au, precision, 3, fs);
        out += "     Ao: " + Fixed(ao, precision, 3, fs);
        out += "     Ar: " + Fixed(ar, precision, 3, fs);
    }
}

void AppendDin4150Part3(const MeasurementModeT& m, UnicodeString& out, const TFormatSettings& fs) {
    out += "\n";
    if (m.weightType[0] == fwDin4150Part3Edition2016)
        out += MultiTr("Alternatives Mess- und Auswerteverfahren nach DIN4150-3:2016 Anhang B") +
               "\n\n";
    out += MultiTr("Anhaltswerte der Schwinggeschwindigkeit in den Achsen") + "\n";
    // Guide values do not change below 10 Hz, so 9 Hz stands for 1 Hz.
    for (int i = 0; i < 3; ++i) {
        if (!AxisActive(m, i))
            continue;
        const double v = static_cast<double>(m.GetGuideValue(i, 9));
        // An axis without a guide value drops out of this list even when it is active.
        if (v > 0)
            out += AxisLabel(m, i) + FloatToStr(v, fs);
    }
    out += " mm/s";
    // Axis 0 speaks for all axes here, whether it is active or not. If its two values are equal,
    // the line ends after "mm/s" without a frequency; otherwise "1 Hz" completes the first list
    // and a second one for 100 Hz follows.
    if (m.GetGuideValue(0, 9) != m.GetGuideValue(0, 100)) {
        out += MultiTr(" bei ") + "1 Hz\n\n";
        for (int i = 0; i < 3; ++i)
            if (AxisActive(m, i))
                out +=
                    AxisLabel(m, i) + FloatToStr(static_cast<double>(m.GetGuideValue(i, 100)), fs);
        out += " mm/s" + MultiTr(" bei ") + "100 Hz";
    }
}

// Standard 14 lists up to three entries from bandEntry, each with its own place as the band key.
// The other standards list the entry itself as the single band.
void AppendWindBands(const MeasurementModeT& m, UnicodeString& out, const TFormatSettings& fs) {
    const bool combined = m.standard == 14;
    out += MultiTr(combined ? "Gleichzeitige Messung von:" : "Messung von:") + "\n";
    for (int i = 0; i < (combined ? 3 : 1); ++i) {
        const MeasurementModeT* b = combined ? m.bandEntry[i] : &m;
        if (b == nullptr)
            continue;
        // The number is that of the slot, not a running count: with the middle slot empty the
        // lines are numbered 1 and 3.
        out += IntToStr(i + 1) + ". " + BandUnitLabel(b->place) + ", f" + MultiTr(" von ") +
               FormatFrequency(static_cast<double>(b->GetLowerBandLimit(b->place)), 4, fs);
        out += MultiTr(" bis ") +
               FormatFrequency(static_cast<double>(b->GetUpperBandLimit(b->place)), 4, fs) + " Hz";
        out += "\n";
    }
}

void AppendWeightings(const MeasurementModeT& m, UnicodeString& out, const TFormatSettings& fs) {
    out += "\n" + MultiTr("Frequenzbewertung der Achsen:") + "\n";
    for (int i = 0; i < 3; ++i)
        if (AxisActive(m, i))
            out += AxisLabel(m, i) + WeightTypeText(m.weightType[i]);
    // For these standards the description ends with the weightings and gives no k factors.
    if (m.standard == 9 || m.standard == 12 || m.standard == 17)
        return;
    out += "\n" + MultiTr("k-Faktoren fuer Schwingungsgesamtwert-Berechnung:") + "\n";
    // Four digits in all, so a factor of 1.4 is shown with three decimals as 1.400.
    for (int i = 0; i < 3; ++i)
        if (AxisActive(m, i))
            out += AxisLabel(m, i) + FormatDigits(m.kFactor[i], 4, fs);
}

// Adds the rating blocks that fit the entry, or nothing. The first two blocks depend on standard
// and assessment; the chain at the end adds at most one block of A(8) values.
void AppendBounds(const MeasurementModeT& m, UnicodeString& out, const TFormatSettings& fs) {
    const UnicodeString unit = m.assessment == 26 ? "mm/s" : "mm/s\xC2\xB2";
    const bool acceleration = m.assessment == 27;
    // The category test also keeps the table index within 0 to 2. Category 23 reads row 1: 107 and
    // 214 for assessment 27, otherwise 3 and 6.
    if (m.standard == 12 && m.assessment != 8 && m.category >= 22 && m.category <= 24) {
        static constexpr double accel[3][2] = {{71.5, 143}, {107, 214}, {143, 286}};
        static constexpr double velocity[3][2] = {{2, 4}, {3, 6}, {4, 8}};
        const double* b = acceleration ? accel[m.category - 22] : velocity[m.category - 22];
        const UnicodeString lower = Fixed(b[0], 4, 1, fs), upper = Fixed(b[1], 4, 1, fs);
        out += "\n\n" + MultiTr("Bewertung") + "\n";
        out += "  < " + lower + " " + unit + ":  " + MultiTr("Beschwerden unwahrscheinlich") + "\n";
        out += "  > " + lower + " " + unit + ":  " + MultiTr("moegliche Beschwerden") + "\n";
        out += "  > " + upper + " " + unit + ":  " + MultiTr("wahrscheinliche Beschwerden") + "\n";
    }
    if (m.standard == 17 && m.assessment != 8) {
        struct LimitT {
            int category, place;
            double acceleration, velocity;
        };
        // A row applies only if category and place both match. Category 32 at place 19 with
        // assessment 27 gives 214.0.
        static constexpr LimitT limits[] = {
            {32, 18, 125, 3.5}, {32, 19, 214, 6},   {32, 20, 161, 4.5}, {32, 21, 179, 5},
            {32, 22, 161, 4.5}, {33, 18, 125, 3.5}, {33, 22, 161, 4.5},
        };
        double g = 0;
        for (const auto& l : limits)
            if (l.category == m.category && l.place == m.place)
                g = acceleration ? l.acceleration : l.velocity;
        out += "\n\n" + MultiTr("Bewertung") + "\n";
        out += "    " + Fixed(g, 4, 1, fs) + " " + unit + ":  " + MultiTr("Grenzwert") + "\n";
    }

    // word is translated, ending is not; it carries the axis letters where they are needed and
    // closes the line.
    auto a8 = [&out, &fs](double v, const char* word, const char* ending) {
        out += "   A(8) = " + Fixed(v, 3, 2, fs) + " m/s\xC2\xB2:   " + MultiTr(word) + ending;
    };
    const UnicodeString heading = "\n\n" + MultiTr("Bewertung") + "\n";
    // The bounds here are plain numbers. 0.5, 0.8, 1.15, 2.5 and 5.0 also stand as constants in
    // EvalProtocol.h, so a change there has to be repeated here to keep this text and the protocol
    // ratings in agreement.
    if (m.standard == 7) {
        out += heading;
        a8(0.5, "Ausloesewert", "\n");
        a8(0.8, "Grenzwert", " Z\n");
        a8(1.15, "Grenzwert", " X, Y\n");
    } else if (m.assessment == 9) {
        // The single-axis SEAT measurement has no daily exposure bounds.
        if (m.place != 7) {
            out += heading;
            a8(0.45, "Ausloesewert", "\n");
            a8(0.8, "Grenzwert", "\n");
        }
    } else if (m.standard == 9 && m.assessment == 15) {
        out += heading;
        a8(2.5, "Ausloesewert", "\n");
        a8(5.0, "Grenzwert", "\n");
    }
}

} // namespace

// Builds the text from top to bottom: title, assessment, category and place, then details and
// bounds. Fields that are 0 add no text of their own. The Append helpers bring their own line
// breaks, so moving a call also changes the spacing.
UnicodeString MeasurementModeT::GetDescription(const TFormatSettings& fs) const {
    UnicodeString out;
    if (const char* title = TitleOf(standard))
        out += MultiTr(title) + "\n";
    const bool wind = standard == 13 || standard == 14 || standard == 16;

    if (assessment != 0) {
        out += GetAssessmentText();
        // A wind entry with a category keeps its line open, because the category is joined to it
        // after a comma.
        if (!(wind && category != 0))
            out += "\n";
    }

    if (wind && category != 0) {
        out += ", " + GetCategoryText() + "\n\n";
        if (place != 0 || standard == 14)
            out += MultiTr("Messort") + ": \n\n\n";
    } else if (wind && level == 2) {
        out += "\n" + MultiTr("Messort") + ": \n\n\n";
    } else if (!wind && category != 0) {
        out += GetCategoryText() + "\n";
    }

    // Standard 14 takes its places from the band entries, which AppendWindBands lists, so its own
    // place is not printed.
    if (place != 0 && standard != 14)
        out += GetSensorPlaceText() + "\n";

    // Entries of other levels end here; guide values, weightings, bands and bounds belong to level
    // 2 alone.
    if (level != 2)
        return out;

    // The cases 13, 14 and 16 are the same set as wind above, and both must be changed together.
    switch (standard) {
    case 10:
        AppendDin4150Part2(*this, out, fs);
        break;
    case 11:
    case 15:
        AppendDin4150Part3(*this, out, fs);
        break;
    case 13:
    case 14:
    case 16:
        AppendWindBands(*this, out, fs);
        break;
    default:
        AppendWeightings(*this, out, fs);
        break;
    }
    // Called for every standard, since AppendBounds itself decides whether there is anything to
    // add.
    AppendBounds(*this, out, fs);
    return out;
}

// Shares n digits between both sides of the separator: i digits before it leave n - i after it.
// With n = 4, 0.5 becomes 0.500, 12.34 keeps two decimals and 123.4 keeps one, while 10000 no
// longer fits and gives ">9999".
UnicodeString FormatDigits(double value, unsigned n, const TFormatSettings& fs) {
    // The magnitude chooses the format, so a minus sign does not use up a digit.
    const double a = std::fabs(value);
    double bound = 10;
    for (unsigned i = 1; i <= n; ++i) {
        if (a < bound)
            return Fixed(value, static_cast<int>(n), static_cast<int>(n - i), fs);
        bound *= 10;
    }
    // The loop does not run for n = 0, and without this test the result would be a lone ">".
    if (n == 0)
        return UnicodeString();
    return ">" + UnicodeString(u'9', static_cast<int>(n));
}

// Makes the same size check as FormatDigits, but here bound only decides whether the value fits
// into n digits. The decimals depend on 10 alone: with n = 4, 0.8 stays 0.8, 12.4 becomes 12 and
// 10000 gives ">9999".
UnicodeString FormatFrequency(double value, unsigned n, const TFormatSettings& fs) {
    const double a = std::fabs(value);
    double bound = 10;
    for (unsigned i = 1; i <= n; ++i) {
        if (a < bound)
            return Fixed(value, static_cast<int>(n), a < 10 ? 1 : 0, fs);
        bound *= 10;
    }
    if (n == 0)
        return UnicodeString();
    return ">" + UnicodeString(u'9', static_cast<int>(n));
}
