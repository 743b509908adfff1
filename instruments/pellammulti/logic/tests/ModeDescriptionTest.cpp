// The descriptions of the mode tree's nodes, compared whole under a German
// locale, and the number formats of k-factors and band frequencies.
#include "PellamMultiTypes.h"

#include "MoCatalogue.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// Formats with the German settings and converts to UTF-8, so the tables can hold the expected
// texts as plain literals with decimal commas and the superscript two.
std::string DescriptionDe(const MeasurementModeT& m) {
    return m.GetDescription(TFormatSettings::German()).ToUtf8();
}

// One tree node and its whole expected text. The comparison is exact, so tabs, blank lines,
// padding and a missing final line break in the text all count.
struct DescriptionCaseT {
    unsigned id;
    const char* text;
};

// Groups of ids differ in which blocks they show: 12 stops at the headings, while 13 adds sensor,
// weightings, k-factors and bounds. Id 93 splits the limit by axis, where 13 has one. For 212 the
// first and last interpolated values are shown: Au of stage 1 starts at 0.8 (id 211) and drops by
// 0.4 / 6 a day, so day 2 gives 0.733 and day 6 gives 0.467, printed as 0,73 and 0,47.
const DescriptionCaseT kDescriptionCases[] = {
    {0, ""},
    {12, "Messung von Ganzkoerperschwingungen\nGesundheitsbewertung\nfuer sitzende Haltung\n"},
    {13, "Messung von Ganzkoerperschwingungen\nGesundheitsbewertung\nfuer sitzende Haltung\n"
         "Sensor auf der Sitzflaeche\n"
         "\nFrequenzbewertung der Achsen:\n\tX: Wd\tY: Wd\tZ: Wk"
         "\nk-Faktoren fuer Schwingungsgesamtwert-Berechnung:\n\tX: 1,400\tY: 1,400\tZ: 1,000"
         "\n\nBewertung\n   A(8) = 0,45 m/s\u00b2:   Ausloesewert\n"
         "   A(8) = 0,80 m/s\u00b2:   Grenzwert\n"},
    {93, "Messung von Ganzkoerperschwingungen\nGesundheitsbewertung\nfuer sitzende Haltung\n"
         "Sensor auf der Sitzflaeche\n"
         "\nFrequenzbewertung der Achsen:\n\tX: Wd\tY: Wd\tZ: Wk"
         "\nk-Faktoren fuer Schwingungsgesamtwert-Berechnung:\n\tX: 1,400\tY: 1,400\tZ: 1,000"
         "\n\nBewertung\n   A(8) = 0,50 m/s\u00b2:   Ausloesewert\n"
         "   A(8) = 0,80 m/s\u00b2:   Grenzwert Z\n   A(8) = 1,15 m/s\u00b2:   Grenzwert X, Y\n"},
    {98, "Messung von Ganzkoerperschwingungen\nGesundheitsbewertung\nfuer sitzende Haltung\n"
         "Sensor an Fuss und Sitzflaeche (einachsig)\n"
         "\nFrequenzbewertung der Achsen:\n\tZ1: Wk\t\tZ2: Wk"
         "\nk-Faktoren fuer Schwingungsgesamtwert-Berechnung:\n\tZ1: 1,000\t\tZ2: 1,000"},
    {51, "Messung von Schwingungen des Hand-Arm-Systems\nkonform zu ISO 5349, VDI 2057-2 und "
         "EU-Richtlinie 2002/44/EG\n\n"
         "\nFrequenzbewertung der Achsen:\n\tX: Wh"
         "\n\nBewertung\n   A(8) = 2,50 m/s\u00b2:   Ausloesewert\n"
         "   A(8) = 5,00 m/s\u00b2:   Grenzwert\n"},
    {83, "Messung von Schwingungen auf Schiffen\nBewertung der Schwingbeschleunigung\n"
         "Grenzwerte fuer Klasse A (Passagierkabinen)\n"
         "\nFrequenzbewertung der Achsen:\n\tX: Wm\tY: Wm\tZ: Wm"
         "\n\nBewertung\n  < 71,5 mm/s\u00b2:  Beschwerden unwahrscheinlich\n"
         "  > 71,5 mm/s\u00b2:  moegliche Beschwerden\n"
         "  > 143,0 mm/s\u00b2:  wahrscheinliche Beschwerden\n"},
    {86, "Messung von Schwingungen auf Schiffen\nBewertung der Schwinggeschwindigkeit\n"
         "Grenzwerte fuer Klasse A (Passagierkabinen)\n"
         "\nFrequenzbewertung der Achsen:\n\tX: Wm\tY: Wm\tZ: Wm"
         "\n\nBewertung\n  < 2,0 mm/s:  Beschwerden unwahrscheinlich\n"
         "  > 2,0 mm/s:  moegliche Beschwerden\n"
         "  > 4,0 mm/s:  wahrscheinliche Beschwerden\n"},
    {99, "Messung von Schwingungen auf Schiffen\nOhne Frequenzbewertungsfilter\n"
         "\nFrequenzbewertung der Achsen:\n\tX: ung.\tY: ung.\tZ: ung."},
    {259, "Messung von Schwingungen auf Schiffen\nBewertung der Schwingbeschleunigung\n"
          "Grenzwerte fuer Mannschaftsbereiche\nAbeitsbereiche\n"
          "\nFrequenzbewertung der Achsen:\n\tX: Wm\tY: Wm\tZ: Wm"
          "\n\nBewertung\n    214,0 mm/s\u00b2:  Grenzwert\n"},
    {266, "Messung von Schwingungen auf Schiffen\nBewertung der Schwinggeschwindigkeit\n"
          "Grenzwerte fuer Mannschaftsbereiche\nAbeitsbereiche\n"
          "\nFrequenzbewertung der Achsen:\n\tX: Wm\tY: Wm\tZ: Wm"
          "\n\nBewertung\n    6,0 mm/s:  Grenzwert\n"},
    {59, "Messung von Bauwerksschwingungen\nKurzzeitige Erschuetterungen\nIndustriebauten\n"
         "Fundament\n\nAnhaltswerte der Schwinggeschwindigkeit in den Achsen\n"
         "\tX: 20\tY: 20\tZ: 20 mm/s bei 1 Hz\n\n\tX: 50\tY: 50\tZ: 50 mm/s bei 100 Hz"},
    {227, "Messung von Bauwerksschwingungen\nKurzzeitige Erschuetterungen\nIndustriebauten\n"
          "Fundament\n\nAlternatives Mess- und Auswerteverfahren nach DIN4150-3:2016 Anhang B\n\n"
          "Anhaltswerte der Schwinggeschwindigkeit in den Achsen\n\tX: 20\tY: 20\tZ: 20 mm/s"},
    {73, "Messung von Bauwerksschwingungen\nDauererschuetterungen\nDenkmalgeschuetzte Bauten\n"
         "Oberste Deckenebene\n\nAnhaltswerte der Schwinggeschwindigkeit in den Achsen\n"
         "\tX: 2,5\tY: 2,5 mm/s"},
    {180, "Messung von Einwirkungen von Bauwerksschwingungen auf Personen\n"
          "Kurzzeitige Erschuetterungen\nIndustriegebiet\n"
          "\nAnhaltswerte zur Beurteilung der Erschuetterungsimmission\n"
          "\nTags:\t                    Ao: 6,000\t               "
          "\nNachts:\t                    Ao: 0,600\t               "
          "\n\nBeurteilungszeit in Stunden: \nTags:     16,00\nNachts:    8,00"},
    {216, "Messung von Einwirkungen von Bauwerksschwingungen auf Personen\n"
          "Erschuetterungen durch Baumassnahmen nachts\nIndustriegebiet\n"
          "\nAnhaltswerte zur Beurteilung der Erschuetterungsimmission\n"
          "\nTags:\tAu: 0,400     Ao: 6,000     Ar: 0,200"
          "\nNachts:\tAu: 0,300     Ao: 0,600     Ar: 0,150"
          "\n\nBeurteilungszeit in Stunden: \nNachts:    8,00"},
    {211, "Messung von Einwirkungen von Bauwerksschwingungen auf Personen\n"
          "Erschuetterungen durch Baumassnahmen tags\nDauer <= 1 Tag\n"
          "\nAnhaltswerte zur Beurteilung der Erschuetterungsimmission\n"
          "\nStufe 1:\tAu: 0,800     Ao: 5,000     Ar: 0,400"
          "\nStufe 2:\tAu: 1,200     Ao: 5,000     Ar: 0,800"
          "\nStufe 3:\tAu: 1,600     Ao: 5,000     Ar: 1,200"},
    {212, "Messung von Einwirkungen von Bauwerksschwingungen auf Personen\n"
          "Erschuetterungen durch Baumassnahmen tags\nDauer von 2 bis 6 Tagen\n"
          "\nAnhaltswerte zur Beurteilung der Erschuetterungsimmission\n"
          "\nInterpolierte Anhaltswerte Tag 2 bis Tag 6: "
          "\nStufe 1:\tAu: 0,73 - 0,47     Ao: 5     Ar: 0,38 - 0,32"
          "\nStufe 2:\tAu: 1,13 - 0,87     Ao: 5     Ar: 0,77 - 0,63"
          "\nStufe 3:\tAu: 1,53 - 1,27     Ao: 5     Ar: 1,17 - 1,03"},
    {137,
     "Messung von Schwingungen von Windenergieanlagen\nGetriebe\n\nMessort: \n\n\n"
     "Beschleunigung Frequenzbereich 1\nMessung von:\n1. a (m/s\u00b2), f von 0,1 bis 10 Hz\n"},
    {148, "Messung von Schwingungen von Windenergieanlagen\nGenerator, integriertes Getriebe\n\n"
          "Messort: \n\n\nGeschwindigkeit\nMessung von:\n1. v (mm/s), f von 10 bis 1000 Hz\n"},
    {105, "Messung von Schwingungen von Windenergieanlagen\nGondel\n\nMessort: \n\n\n"
          "Gleichzeitige Messung von:\n"},
    {120, "Messung von Schwingungen von Windenergieanlagen\nRotorlager, Zweipunktlagerung\n\n"},
};

TEST(ModeDescription, WholeTextsOfTheNodeKinds) {
    // A mismatch does not stop the loop, so one run reports each id whose text has changed.
    for (const auto& c : kDescriptionCases)
        EXPECT_EQ(DescriptionDe(MeasurementModeT(c.id)), c.text) << "id " << c.id;
}

// A combined entry points to single-band entries and builds its list from their texts. Those
// entries are locals declared before it, so they outlive the pointers stored in it.
TEST(ModeDescription, CombinedWindEntryListsItsBands) {
    const MeasurementModeT low(137), high(138), velocity(139);
    MeasurementModeT combined(140);
    // Slot 1 is left null on purpose. The line number is the slot index plus one, so the list
    // reads "1." and "3."; an unused slot is skipped and the numbers after it do not move up.
    combined.bandEntry[0] = &low;
    combined.bandEntry[2] = &velocity;
    EXPECT_EQ(DescriptionDe(combined),
              "Messung von Schwingungen von Windenergieanlagen\nGetriebe\n\nMessort: \n\n\n"
              "Gleichzeitige Messung von:\n"
              "1. a (m/s\u00b2), f von 0,1 bis 10 Hz\n"
              "3. v (mm/s), f von 10 bis 1000 Hz\n");
    // Filling the gap adds line "2." between the other two. Only this line is searched for, as the
    // rest of the text was compared above.
    combined.bandEntry[1] = &high;
    EXPECT_NE(DescriptionDe(combined).find("2. a (m/s\u00b2), f von 10 bis 2000 Hz\n"),
              std::string::npos);
}

// Every id yields a text without failing, and the settings nodes no numbers.
TEST(ModeDescription, EveryIdDescribesItself) {
    // The loop runs one past the last catalogue id, so constructing and describing an id outside
    // the catalogue must also work without throwing.
    for (unsigned id = 0; id <= MeasurementModeLastId + 1; ++id) {
        const MeasurementModeT m(id);
        const std::string text = DescriptionDe(m);
        // The daily exposure bounds belong to level 2 entries. The searched text includes the line
        // break and indent, so a heading that merely contains the word does not match.
        if (m.level != 2) {
            EXPECT_EQ(text.find("Bewertung\n   A(8)"), std::string::npos) << id;
        }
        // For this standard the text may not contain a single digit, so a bound, factor or
        // frequency that slips into a settings node is caught whatever its format.
        if (m.standard == 2) {
            EXPECT_EQ(text.find_first_of("0123456789"), std::string::npos) << id;
        }
    }
}

TEST(ModeDescription, FixedWordsAreTranslated) {
    // The keys are the German source words. Just three are supplied, and the checks below look
    // only at places where these words appear.
    ScopedCatalogue english("Multi",
                            {{"Messung von Ganzkoerperschwingungen", "Whole-body vibration"},
                             {"Bewertung", "Assessment"},
                             {"Ausloesewert", "action value"}});
    const std::string text =
        MeasurementModeT(13).GetDescription(TFormatSettings::English()).ToUtf8();
    // rfind with start position 0 can match only at the beginning, so this is a test for the first
    // line, not for a match somewhere in the text.
    EXPECT_EQ(text.rfind("Whole-body vibration\n", 0), 0u) << text;
    // Word and number format are independent: the words come from the catalogue, the decimal point
    // in 0.45 from the English settings passed to GetDescription.
    EXPECT_NE(text.find("\n\nAssessment\n   A(8) = 0.45 m/s\u00b2:   action value\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("\tX: 1.400"), std::string::npos) << text;
}

// The ship bounds the description shows are the ones the rating switches at.
TEST(ModeDescription, ShipBoundsShownAreTheRatingBounds) {
    // std::stod reads the numbers back and expects a decimal point here. With the German settings
    // "71,5" would be read as 71 and the bounds would not match the rating.
    const TFormatSettings en = TFormatSettings::English();
    // Reads the number between a marker and the next space: in "  < 71.5 mm/s²" the marker "  < "
    // is followed by "71.5". The first occurrence of the marker counts.
    auto numberAfter = [](const std::string& text, const std::string& marker) {
        const auto at = text.find(marker);
        EXPECT_NE(at, std::string::npos) << marker << " in " << text;
        // EXPECT_NE does not leave the lambda. Without this return, npos plus the marker length
        // would wrap to a small offset and a number would be read from an unrelated place.
        if (at == std::string::npos)
            return 0.0;
        const auto start = at + marker.size();
        return std::stod(text.substr(start, text.find(' ', start) - start));
    };
    for (unsigned id = 0; id <= MeasurementModeLastId; ++id) {
        const MeasurementModeT m(id);
        // The parsing below needs a text with bounds in one of two layouts. Ship entry 99 in the
        // table above, for example, shows no bounds at all.
        if (m.level != 2 || m.assessment == 8 || (m.standard != 12 && m.standard != 17))
            continue;
        const std::string text = m.GetDescription(en).ToUtf8();
        if (m.standard == 12) {
            const double lower = numberAfter(text, "  < ");
            // The second line repeats the lower bound: complaints possible above it.
            const double possible = numberAfter(text, "\n  > ");
            // Each bound belongs to the worse rating. With 71.5 as the lower bound, 71.4285 still
            // rates 8 and 71.5 itself rates 16; with 143.0 as the upper one, 142.857 rates 16 and
            // 143.0 rates 32.
            EXPECT_EQ(m.RateValue(60, lower * 0.999), 8) << id;
            EXPECT_EQ(m.RateValue(60, lower), 16) << id;
            // The marker appears twice, for the lower and then the upper bound, so the search from
            // the end finds the upper one. std::stod stops at the space before the unit.
            const auto last = text.rfind("  > ");
            const double top = std::stod(text.substr(last + 4));
            EXPECT_EQ(m.RateValue(60, top * 0.999), 16) << id;
            EXPECT_EQ(m.RateValue(60, top), 32) << id;
            EXPECT_DOUBLE_EQ(possible, lower) << id;
        } else {
            // This layout has a single limit, so the rating jumps from 8 straight to 32. The line
            // break in the marker keeps the heading "Bewertung der ..." from matching.
            const double limit = numberAfter(text, "Bewertung\n    ");
            // A missing marker gives 0, and a bound of 0 would make the two rating checks below
            // meaningless.
            EXPECT_GT(limit, 0) << id;
            EXPECT_EQ(m.RateValue(60, limit * 0.999), 8) << id;
            EXPECT_EQ(m.RateValue(60, limit), 32) << id;
        }
    }
}

// One number with the expected output of both formatters, so their different rules for the same
// input stand side by side.
struct NumberFormatCaseT {
    double value;
    unsigned n;
    const char* digits;
    const char* frequency;
};

TEST(ModeDescription, DigitsAndFrequencyFormats) {
    // FormatDigits fills up to n digits, counting a leading zero but not the sign: 0.028 gives
    // "0,028" and -3.26 gives "-3,260". FormatFrequency keeps one decimal below 10 and none from
    // there on, so 12.4 gives "12" and 999.94 rounds to "1000". With n = 1 it still prints "5,0".
    // From 10000 on, four digits are too few and both give ">9999".
    const NumberFormatCaseT cases[] = {
        {1.4, 4, "1,400", "1,4"},     {0.028, 4, "0,028", "0,0"},   {12.4, 4, "12,40", "12"},
        {-3.26, 4, "-3,260", "-3,3"}, {999.94, 4, "999,9", "1000"}, {2000, 4, "2000", "2000"},
        {10000, 4, ">9999", ">9999"}, {20000, 4, ">9999", ">9999"}, {5, 0, "", ""},
        {0.1, 4, "0,100", "0,1"},     {10, 4, "10,00", "10"},       {5, 1, "5", "5,0"},
    };
    const TFormatSettings de = TFormatSettings::German();
    for (const auto& c : cases) {
        EXPECT_EQ(FormatDigits(c.value, c.n, de), c.digits) << c.value << " " << c.n;
        EXPECT_EQ(FormatFrequency(c.value, c.n, de), c.frequency) << c.value << " " << c.n;
    }
    // NaN compares false with every number, so a plain range check can let it through. It has to
    // end in the same text as a value that is too large.
    EXPECT_EQ(FormatDigits(std::nan(""), 4, de), ">9999");
}

} // namespace
