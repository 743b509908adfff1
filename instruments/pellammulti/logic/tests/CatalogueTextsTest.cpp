// Texts of the catalogue codes, weighting names, value and duration texts
// and the ';'-separated field readers, under both decimal separators.
#include "PellamMultiTypes.h"

#include "Formathelper.h"
#include "MoCatalogue.h"
#include "Timehelper.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Restores the user's format settings a test changed.
class TextsUserSettings {
public:
    // saved_ is initialised before the body runs, so it holds the settings that were in force
    // before. The destructor also puts them back when a fatal assertion leaves the test early.
    explicit TextsUserSettings(const TFormatSettings& fs) : saved_(UserFormatSettings()) {
        SetUserFormatSettings(fs);
    }
    ~TextsUserSettings() { SetUserFormatSettings(saved_); }
    // A copy would put the saved settings back a second time, at the end of its own lifetime.
    TextsUserSettings(const TextsUserSettings&) = delete;
    TextsUserSettings& operator=(const TextsUserSettings&) = delete;

private:
    TFormatSettings saved_;
};

// Ids of measurements and ids of settings entries go through the same getter; 0 and 3 have no text
// of their own and give an empty one.
TEST(CatalogueTexts, StandardAndSettingsTexts) {
    struct {
        unsigned id;
        const char* text;
    } cases[] = {
        {0, ""},
        {1, "Nutzerdefinierte Messung (nicht Norm-konform)"},
        {93, "Messung nach LaermVibrationsArbSchV vom 06.03.2007"},
        {86, "Messung nach DIN 6954:2001"},
        {105, "Messung nach VDI 3834"},
        {227, "Messung nach DIN 4150-3:2016"},
        {272, "Messung nach ISO 20283-5:2016"},
        {3, ""}, // root of the settings
        {4, "Sensor"},
        {5, "Bewertung"},
        {89, "Messort"},
        {174, "Berichte"},
        {176, "Berichte vom Erschuetterungsverlauf"},
        {177, "Berichte der Auswertungen"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MeasurementModeT(c.id).GetStandardText(), c.text) << c.id;
    MeasurementModeT edition2015(103);
    // The text follows the writable standard field and not the id alone: on entry 103 the value 16
    // selects the 2015 edition, while 18 gives no text.
    edition2015.standard = 16;
    EXPECT_EQ(edition2015.GetStandardText(), "Messung nach VDI 3834:2015");
    edition2015.standard = 18;
    EXPECT_EQ(edition2015.GetStandardText(), "");
}

// Each id is asked for all three texts, since an entry may lack some of them: 50 has none, 48 has
// just the assessment, and 137 has no category.
TEST(CatalogueTexts, AssessmentCategoryAndPlaceTexts) {
    struct {
        unsigned id;
        const char* assessment;
        const char* category;
        // The literal for 233 is split behind \xBC because a hex escape swallows each hex digit
        // that follows, and the letter b is one.
        const char* place;
    } cases[] = {
        {13, "Gesundheitsbewertung", "fuer sitzende Haltung", "Sensor auf der Sitzflaeche"},
        {25, "Komfort-/Wahrnehmungsbewertung", "fuer liegende Haltung", "Sensor unter der Huefte"},
        {23, "Komfort-/Wahrnehmungsbewertung", "fuer sitzende Haltung",
         "Messung der Rollbewegung der Sitzflaeche"},
        {20, "Komfort-/Wahrnehmungsbewertung", "fuer sitzende Haltung",
         "Sensor auf der Sitzflaeche (zusaetzliche Messung an der Rueckenlehne nicht vorgesehen)"},
        {50, "", "", ""},
        {48, "Bewertung von Schocks", "", ""},
        {231, "Kurzzeitige Erschuetterungen", "Ingenieurbauwerk", "massiv"},
        {233, "Kurzzeitige Erschuetterungen", "Auskleidung unterirdischer Hohlraum",
         "Stahl- und Spritzbeton, T\xC3\xBC"
         "bbinge"},
        {66, "Kurzzeitige Erschuetterungen", "Erdverlegte Rohrleitungen", "Stahl, geschweisst"},
        {137, "Getriebe", "", "Beschleunigung Frequenzbereich 1"},
        {103, "Gondel", "", "Beschleunigung"},
        {266, "Bewertung der Schwinggeschwindigkeit", "Grenzwerte fuer Mannschaftsbereiche",
         "Abeitsbereiche"},
        {83, "Bewertung der Schwingbeschleunigung", "Grenzwerte fuer Klasse A (Passagierkabinen)",
         ""},
    };
    for (const auto& c : cases) {
        const MeasurementModeT m(c.id);
        EXPECT_EQ(m.GetAssessmentText(), c.assessment) << c.id;
        EXPECT_EQ(m.GetCategoryText(), c.category) << c.id;
        EXPECT_EQ(m.GetSensorPlaceText(), c.place) << c.id;
    }
}

// Numbers outside 1 to 17 give an empty text, and so does a number inside the range that the
// edition does not use: 14 before the change of standard below, 2 after it.
TEST(CatalogueTexts, TurbinePositionsByEdition) {
    MeasurementModeT m(147);
    EXPECT_EQ(m.GetTurbinePositionText(2), "Hauptlagerfuss 2. Pos.");
    EXPECT_EQ(m.GetTurbinePositionText(5), "unter Azimutlager");
    EXPECT_EQ(m.GetTurbinePositionText(14), "");
    EXPECT_EQ(m.GetTurbinePositionText(17), "neben Generatorwelle");
    EXPECT_EQ(m.GetTurbinePositionText(0), "");
    EXPECT_EQ(m.GetTurbinePositionText(18), "");
    // The same object now answers for the other edition, so a position number has no meaning
    // without its standard: 5 changes from "unter Azimutlager" to "oberhalb Turmflansch".
    m.standard = 16;
    EXPECT_EQ(m.GetTurbinePositionText(2), "");
    EXPECT_EQ(m.GetTurbinePositionText(5), "oberhalb Turmflansch");
    EXPECT_EQ(m.GetTurbinePositionText(15), "Getriebe mittlere Stufe");
}

TEST(CatalogueTexts, WeightingNamesReadBack) {
    // The range ends at 9 because fwDin4150Part2 cannot take part: its name is empty, and an empty
    // name reads back as fwAxisOff.
    for (int w = 0; w <= 9; ++w)
        EXPECT_EQ(WeightTypeFromText(WeightTypeText(static_cast<fWeightType>(w))), w) << w;
    EXPECT_EQ(WeightTypeText(fwUnweighted), "ung.");
    EXPECT_EQ(WeightTypeText(fwDin4150Part2), "");
    EXPECT_EQ(WeightTypeFromText("Wk"), fwWk);
    EXPECT_EQ(WeightTypeFromText(""), fwAxisOff);
    // Names are matched with their case, and an unknown name falls back to fwAxisOff instead of
    // raising an error.
    EXPECT_EQ(WeightTypeFromText("wk"), fwAxisOff);
    EXPECT_EQ(WeightTypeFromText("Wz"), fwAxisOff);
    // The unweighted name is translated, and reads back in the same language.
    ScopedCatalogue english("Multi", {{"ung.", "unw."}});
    // The catalogue is consulted at each call, in both directions. A name without an entry, such
    // as "Wh", stays as it is.
    EXPECT_EQ(WeightTypeText(fwUnweighted), "unw.");
    EXPECT_EQ(WeightTypeFromText("unw."), fwUnweighted);
    EXPECT_EQ(WeightTypeText(fwWh), "Wh");
}

TEST(CatalogueTexts, CappedValuesMatchTheEngineeringTextUnderBothSeparators) {
    // The values lie around the steps where the number of decimals changes and around the cap:
    // 99999.4 still prints as 99999, while 100000 turns into ">99999".
    const double values[] = {0,       0.0004, -50,     1.23456, 99.9994, 123.456,
                             -999.99, 5432.1, 99999.4, 100000,  -250000, std::nan("")};
    for (const TFormatSettings& fs : {TFormatSettings::English(), TFormatSettings::German()}) {
        // DoubleToEngineering takes no format argument and follows the user's settings, so these
        // have to be switched for each round. The call of FormatValueCapped without settings is
        // checked against the same text.
        TextsUserSettings scoped(fs);
        for (double v : values) {
            UnicodeString engineering;
            DoubleToEngineering(v, engineering);
            EXPECT_EQ(FormatValueCapped(v, fs), engineering) << v;
            EXPECT_EQ(FormatValueCapped(v), engineering) << v;
        }
    }
    const TFormatSettings de = TFormatSettings::German();
    EXPECT_EQ(FormatValueCapped(-50, de), "-50,000");
    EXPECT_EQ(FormatValueCapped(99999.4, de), "99999");
    EXPECT_EQ(FormatValueCapped(100000, de), ">99999");
    EXPECT_EQ(FormatValue(-50, de), "-50,000");
    // Five significant digits are kept, so 1234.56 is rounded to one decimal.
    EXPECT_EQ(FormatValue(1234.56, de), "1234,6");
}

// Large values keep five significant digits in exponent form and read back.
TEST(CatalogueTexts, LargeValuesInExponentForm) {
    for (const TFormatSettings& fs : {TFormatSettings::English(), TFormatSettings::German()})
        for (double v : {100000.0, 123456.7, -9.87654e9, 3.2e-3 * 1e12}) {
            const UnicodeString text = FormatValue(v, fs);
            // Pos counts from 1, so an E at Length - 3 leaves exactly three characters for the
            // sign and two exponent digits. In "1.2346E+05" the length is 10 and the E stands at
            // 7.
            EXPECT_EQ(text.Pos("E"), text.Length() - 3) << text;
            const double back = StrToFloat(text, fs);
            // Rounds v to five significant digits independently of the formatter. For 123456.7 the
            // exponent is 5, so the step is 10^1: 12345.67 rounds to 12346, which gives 123460.
            const double digits5 =
                std::round(v / std::pow(10.0, std::floor(std::log10(std::fabs(v))) - 4)) *
                std::pow(10.0, std::floor(std::log10(std::fabs(v))) - 4);
            // The tolerance leaves room for the rounding of pow and the division, but not for a
            // wrong fifth digit.
            EXPECT_NEAR(back, digits5, std::fabs(v) * 1e-12) << text;
        }
}

// Below a day, seconds next to a larger unit switch to the clock form: 3660 is put in words, 3661
// becomes 01:01:01. From a day on, words run from the days down to the last unit that is not zero,
// with zeros in between written out. Fractions are rounded up to milliseconds, so 0.1234 gives
// 0.124, yet 0.0004 counts as less than a second.
TEST(CatalogueTexts, DurationWords) {
    struct {
        double seconds;
        const char* longText;
        const char* shortText;
    } cases[] = {
        {0, "< 1 Sekunde", "<1s"},
        {0.0004, "< 1 Sekunde", "<1s"},
        {0.1234, "0.124 Sekunden", "0.124s"},
        {1, "1 Sekunde", "1s"},
        {45, "45 Sekunden", "45s"},
        {60, "1 Minute", "1min"},
        {120, "2 Minuten", "2min"},
        {7200, "2 Stunden", "2h"},
        {3660, "1 Stunde 1 Minute", "1h 1min"},
        {86400, "1 Tag", "1d"},
        {90000, "1 Tag 1 Stunde", "1d 1h"},
        {86460, "1 Tag 0 Stunden 1 Minute", "1d 0h 1min"},
        {172801, "2 Tage 0 Stunden 0 Minuten 1 Sekunde", "2d 0h 0min 1s"},
        {3661, "01:01:01", "01:01:01"},
        {65, "00:01:05", "00:01:05"},
    };
    const TFormatSettings en = TFormatSettings::English();
    for (const auto& c : cases) {
        EXPECT_EQ(DurationWords(c.seconds, true, en), c.longText) << c.seconds;
        EXPECT_EQ(DurationWords(c.seconds, false, en), c.shortText) << c.seconds;
    }
    // The separator of the settings shows up in the fraction of a second; the other texts hold
    // whole numbers.
    EXPECT_EQ(DurationWords(0.1234, true, TFormatSettings::German()), "0,124 Sekunden");
}

TEST(CatalogueTexts, NumberFieldsOfALineUnderBothSeparators) {
    struct {
        TFormatSettings fs;
        const char* line;
    } cases[] = {
        {TFormatSettings::English(), "1;12;0.5;1.250;;-2e3;7"},
        {TFormatSettings::German(), "1;12;0,5;1,250;;-2e3;7"},
    };
    for (const auto& c : cases) {
        const UnicodeString line(c.line);
        // The position counts from 1 and is moved by each reader to the character behind the
        // field's ';', so the calls below must follow the order of the fields.
        int pos = 1;
        EXPECT_EQ(ParseIntegerField(line, pos, line.Length()), 1);
        EXPECT_EQ(pos, 3);
        EXPECT_EQ(ParseIntegerField(line, pos, line.Length()), 12);
        EXPECT_DOUBLE_EQ(static_cast<double>(ParseNumberField(line, pos, line.Length(), c.fs)),
                         0.5);
        EXPECT_DOUBLE_EQ(static_cast<double>(ParseNumberField(line, pos, line.Length(), c.fs)),
                         1.25);
        // The empty field between the two ';' gives 0 and uses up one separator, which is why the
        // next call finds -2e3.
        EXPECT_EQ(ParseNumberField(line, pos, line.Length(), c.fs), 0) << "empty field";
        EXPECT_DOUBLE_EQ(static_cast<double>(ParseNumberField(line, pos, line.Length(), c.fs)),
                         -2000);
        // The last field ends at the line's end; behind it every field is empty.
        EXPECT_EQ(ParseIntegerField(line, pos, line.Length()), 7);
        // One past the end, and it stays there on further reads. ValueListT::FromText relies on
        // this to end its loop over position <= last.
        EXPECT_EQ(pos, line.Length() + 1);
        EXPECT_EQ(ParseIntegerField(line, pos, line.Length()), 0);
        EXPECT_EQ(pos, line.Length() + 1);
    }
    // The last index cuts a field.
    const UnicodeString line("123456;9");
    int pos = 1;
    // The third argument is the index of the last character that may be read: 3 cuts "123456" to
    // "123" and leaves the position at 4, although no separator stands there.
    EXPECT_EQ(ParseIntegerField(line, pos, 3), 123);
    EXPECT_EQ(pos, 4);
    // A field that is no number raises the conversion error.
    const UnicodeString bad("1;x;3");
    // Index 3 is the x behind "1;". The position is set again before the second reader, so its
    // result does not hang on what the throwing call did to it.
    pos = 3;
    EXPECT_THROW(ParseNumberField(bad, pos, bad.Length(), TFormatSettings::English()),
                 EConvertError);
    pos = 3;
    EXPECT_THROW(ParseIntegerField(bad, pos, bad.Length()), EConvertError);
    // The other separator is no number either.
    const UnicodeString comma("0,5");
    pos = 1;
    EXPECT_THROW(ParseNumberField(comma, pos, comma.Length(), TFormatSettings::English()),
                 EConvertError);
}

} // namespace
