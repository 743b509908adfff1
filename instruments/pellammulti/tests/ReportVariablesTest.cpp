// The meter's report variables: the catalogue of names the trees show, and
// what each of the 110 indexes prints for one fixture result, the four lists
// and the DIN 4150-2 overall assessment. Expected number texts are written
// out by hand from the fixture values.
#include "EvalProtocol.h"
#include "Frame_Config_Report.h"
#include "Frame_Config_SiteName.h"
#include "ModeWindowRig.h"
#include "ReportCatalogue.h"
#include "ReportCheck.h"

#include "DateUtils.h"
#include "Gettext.h"
#include "VAZInstrument.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using mode_rig::ModeRig;
using mode_rig::ModeRigOptions;

// Expected texts are UTF-8 byte strings, so every window text passes through here before a
// comparison. Umlauts and the superscript two take two bytes each.
std::string VarU8(const UnicodeString& text) {
    return text.ToUtf8();
}

// The blocks of a list variable, each as its lines joined by "\n".
std::vector<std::string> VarBlocks(PrintableReportVariable* variable) {
    std::vector<std::string> blocks;
    // The cast gives null for a null variable as well as for one that is no list, and both return
    // an empty vector. A test that must tell an empty list from no list has to check the type
    // itself.
    auto* list = dynamic_cast<StringListReportVariable*>(variable);
    if (!list)
        return blocks;
    for (const auto& block : list->blocks) {
        std::string text;
        // The separator goes before every line but the first, so a block has no trailing newline
        // and an empty block yields an empty string.
        for (int i = 0; i < block->Count(); ++i)
            text += (i ? "\n" : "") + VarU8((*block)[i]);
        blocks.push_back(text);
    }
    return blocks;
}

// Builds expected numbers without going through the code under test: VarFixed(0.5, 3) gives
// "0.500". Text beyond the buffer's 63 characters would be cut.
std::string VarFixed(double value, int digits) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", digits, value);
    return buffer;
}

// A whole-body window whose report tree 1 prints through the window.
class ReportVariables : public ::testing::Test {
protected:
    // The reference binds to the form the rig owns, so rig has to stay declared before w. Members
    // are initialised in declaration order, not in the order of this list.
    ReportVariables() : rig(ModeRigOptions(160)), w(*rig.form) {}

    TReportTree* Tree() { return w.Frame_Config_Report->ReportTree1; }
    std::string Text(int index) { return VarU8(PrintedVariableText(Tree(), index)); }
    // The caller owns the variable. The result can be null when there is nothing to print, which
    // the event list test checks.
    std::unique_ptr<PrintableReportVariable> Print(int index) {
        return PrintedVariable(Tree(), index);
    }

    // A stored result with every field the variables read set to a value
    // of its own.
    ResultT& StoreFixture() {
        mode.weightType[0] = fwWd;
        mode.weightType[1] = fwWd;
        mode.weightType[2] = fwWk;
        mode.kFactor[0] = 1.4;
        mode.kFactor[1] = 1.4;
        mode.kFactor[2] = 1;
        auto owned = std::make_unique<ResultT>();
        ResultT& r = *owned;
        r.mode = &mode;
        r.number = 1;
        r.gridRow = 1;
        const char* letters[] = {"X", "Y", "Z"};
        for (int i = 0; i < 3; ++i) {
            r.sensor[i] = UnicodeString("Sensor-") + letters[i];
            r.channel[i] = UnicodeString("Kanal-") + letters[i];
        }
        // A TDateTime counts days, with the time of day as the fraction, so date and time simply
        // add up.
        r.time = EncodeDate(2024, 3, 5).Val + EncodeTime(10, 20, 30, 0).Val;
        // 3725 s is 1 h 2 min 5 s. It shows as "3725.0 s" in indexes 11 and 45 and as "01:02:05"
        // in the measurement list.
        r.duration = 3725;
        r.timeConstant = 2.5;
        r.clockConstant = 30;
        r.warningThreshold = 0.6;
        // The magnitudes differ so that each number format appears: three decimals below 100
        // (23.500), two for 345.75 and one for 1500.5. As no two entries are equal, a swapped axis
        // changes the text.
        const double mtvv[] = {1.25, 23.5, 345.75};
        const double vdv[] = {4.5, 12.25, 1500.5};
        const double value[] = {0.5, 0.75, 2.125};
        const double crest[] = {3.5, 4.25, 5.125};
        // The first two also read as whole hours in seconds: index 26 prints 3600 as "3600.0
        // mm/s", while index 70 expects "01:00:00" and index 71 "02:00:00".
        const double guide[] = {3600, 7200, 20.5};
        for (int i = 0; i < 3; ++i) {
            r.mtvv[i] = mtvv[i];
            r.vdv[i] = vdv[i];
            r.value[i] = value[i];
            r.crestFactor[i] = crest[i];
            r.guideValue[i] = guide[i];
        }
        // The two axes differ on purpose. Indexes 29 and 30 expect entry 2 of mtvv and vdv (345.75
        // and 1500.5), indexes 31 and 32 entry 1 of value and crestFactor (0.750 and 4.250), so
        // mixing up the axes would show.
        r.totalAxis = 2;
        r.ratioAxis = 1;
        r.ratio = 0.875;
        r.total = 1.5;
        r.remarks = "Erste Zeile\nZweite Zeile";
        r.flags = 0x10;
        r.ratingText = "Bewertungstext";
        r.mtvvTime = 1;
        r.exposureTime = 7200;
        r.exposureHours = 12.5;
        // 3660 s is one hour and one minute, which makes index 82 use both singular words, "1
        // Stunde 1 Minute".
        r.allowedExposure = 3660;
        r.unitText = "mm/s";
        r.highPass = 1;
        r.lowPass = 80;
        r.zoneLimit1 = 2.5;
        r.zoneLimit2 = 5;
        // The storage takes ownership through a unique_ptr, so the result itself does not move
        // when the vector grows. The returned reference stays valid until the storage drops the
        // entry.
        w.measurementStorage.push_back(std::move(owned));
        w.reportResult = &r;
        // Index 37 prints the alarms, index 36 the warnings and index 35 their sum: 2 + 5 = 7.
        w.reportNumbers[0] = 2; // alarms
        w.reportNumbers[1] = 5; // warnings
        TFrame_Config_SiteName* site = w.Frame_Config_SiteName;
        site->Edit_SiteName->SetText("Baustelle A");
        site->Edit_TestPointName->SetText("Messstelle B");
        site->Edit_TestPointNr->SetText("17");
        site->Edit_TestPointID->SetText("ID-4");
        return r;
    }

    ModeRig<TForm_Pellam2631> rig;
    TForm_Pellam2631& w;
    // Stored results only point to this mode. A test that swaps in a local mode puts this one back
    // before the local one goes out of scope.
    MeasurementModeT mode{13};
};

// Checks samples of the names, their count and the gaps, then switches the language and back.
// Names sit in one array shared by the trees, so both trees must follow a single Localize call.
TEST_F(ReportVariables, TheTreesShowTheCatalogueNamesInTheWindowsLanguage) {
    TReportTree* tree = Tree();
    const std::map<int, const char*> named = {
        {0, "Sensor X"},
        {5, "Signalquelle Z"},
        {29, "Hoechstwert (alle Achsen)"},
        {47, "Detailierte Berechnung des A(8)-Wertes"},
        {70, "Zulaessige taegliche Belastung (gut)"},
        {71, "Zulaessige taegliche Belastung (akzeptabel)"},
        {89, "Hoechstwert (alle Achsen)"},
        {92, "Richtwert Zone I/II"},
        {97, "MTVV X"},
        {109, "Messgroesse"},
    };
    for (const auto& [index, name] : named)
        EXPECT_EQ(VarU8(tree->GetVariableName(index)), name) << index;
    // Four of the 110 indexes, 85 to 88, have no name, which leaves 106. Adding or removing a
    // catalogue entry changes this number.
    int namedCount = 0;
    for (int i = 0; i < ReportVariableCount; ++i)
        namedCount += tree->GetVariableName(i).IsEmpty() ? 0 : 1;
    EXPECT_EQ(namedCount, 106);
    // The gaps and indexes outside the catalogue, negative ones included, must give an empty name
    // instead of reading past the array.
    for (int index : {85, 86, 87, 88, 110, -1, 500})
        EXPECT_TRUE(tree->GetVariableName(index).IsEmpty()) << index;

    // A language switch renames in place: the trees read the same array.
    _FundelLanguageID = "en";
    w.Localize();
    EXPECT_EQ(VarU8(tree->GetVariableName(70)), "Permissible daily exposure (good)");
    EXPECT_EQ(VarU8(w.Frame_Config_Report->ReportTree2->GetVariableName(48)),
              "Name of the daily exposure");
    // The language is global state. It goes back to German here so that later tests in the same
    // process find the names and texts they expect.
    _FundelLanguageID = "";
    UseLanguage("de");
    w.Localize();
    EXPECT_EQ(VarU8(tree->GetVariableName(70)), "Zulaessige taegliche Belastung (gut)");
}

// Runs through the whole catalogue with one stored result and no evaluation row selected, which is
// why index 48, the name of the daily exposure, is empty. Index 80 is absent from the map, as the
// overall assessment has a test of its own.
TEST_F(ReportVariables, EveryIndexPrintsItsValueOfTheFixture) {
    const ResultT& r = StoreFixture();
    // The end is the start plus the duration, converted from seconds to days by dividing by 86400.
    const TDateTime end = r.time.Val + 3725 / 86400.0;
    // The marker PrintedVariableText gives for a variable that carries no plain text. It differs
    // from an empty string, which stands for a text variable without content.
    const std::string none = "<none>";
    const std::string sq = "m/s\xC2\xB2";
    // Pictures and lists print no text; 38 and 39 are checked below.
    const std::map<int, std::string> expected = {
        {0, "Sensor-X"},
        {1, "Sensor-Y"},
        {2, "Sensor-Z"},
        {3, "Kanal-X"},
        {4, "Kanal-Y"},
        {5, "Kanal-Z"},
        {6, VarU8(mode.GetShortName())},
        {7, VarU8(TimeToStr(r.time))},
        {8, VarU8(DateToStr(r.time))},
        {9, VarU8(TimeToStr(end))},
        {10, VarU8(DateToStr(end))},
        {11, "3725.0 s"},
        {12, "2.500 s"},
        {13, "60.000%"},
        {14, "1.250 mm/s"},
        {15, "23.500 mm/s"},
        {16, "345.75 mm/s"},
        {17, "4.500 Hz"},
        {18, "12.250 Hz"},
        {19, "1500.5 Hz"},
        {20, "0.500 mm/s"},
        {21, "0.750 mm/s"},
        {22, "2.125 mm/s"},
        {23, "3.500 Hz"},
        {24, "4.250 Hz"},
        {25, "5.125 Hz"},
        {26, "3600.0 mm/s"},
        {27, "7200.0 mm/s"},
        {28, "20.500 mm/s"},
        {29, "345.75 mm/s"},
        {30, "1500.5 Hz"},
        {31, "0.750 mm/s"},
        {32, "4.250 Hz"},
        {33, "87.500%"},
        {34, "Erste Zeile\nZweite Zeile"},
        {35, "7"},
        {36, "5"},
        {37, "2"},
        {40, none},
        {41, none},
        {42, none},
        {43, VarU8(TimeToStr(r.time))},
        {44, VarU8(DateToStr(r.time))},
        {45, "3725.0 s"},
        {46, "1.500 " + sq},
        {47, none},
        {48, ""},
        {49, "1.000 s"},
        {50, "akzeptabel"},
        {51, "Bewertungstext"},
        {52, "2h"},
        {53, "0.500 " + sq},
        {54, "0.750 " + sq},
        {55, "2.125 " + sq},
        {56, "1.500 " + sq},
        {57, "3.500"},
        {58, "4.250"},
        {59, "5.125"},
        {60, "1.250 " + sq},
        {61, "23.500 " + sq},
        {62, "345.75 " + sq},
        {63, "Wd"},
        {64, "Wd"},
        {65, "Wk"},
        {66, "1.400"},
        {67, "1.400"},
        {68, "1.000"},
        {69, none},
        {70, "01:00:00"},
        {71, "02:00:00"},
        {72, "4.500 m/s^1.75"},
        {73, "12.250 m/s^1.75"},
        {74, "1500.5 m/s^1.75"},
        {75, VarU8(w.Caption())},
        {76, "30.000 s"},
        {77, none},
        {78, none},
        {79, none},
        {81, "12.5"},
        {82, "1 Stunde 1 Minute"},
        {83, "0"},
        {84, none},
        {85, ""},
        {86, ""},
        {87, ""},
        {88, ""},
        {89, "1.500 mm/s"},
        {90, "1.000 Hz"},
        {91, "80.000 Hz"},
        {92, "2.500 mm/s"},
        {93, "5.000 mm/s"},
        {94, "0.500 mm/s"},
        {95, "0.750 mm/s"},
        {96, "2.125 mm/s"},
        {97, "1.250 mm/s"},
        {98, "23.500 mm/s"},
        {99, "345.75 mm/s"},
        {100, "Baustelle A"},
        {101, "Messstelle B"},
        {102, "17"},
        {103, "ID-4"},
        {104, none},
        {105, none},
        {106, none},
        {107, none},
        {108, VarU8(mode.GetTurbinePositionText(r.place))},
        {109, VarU8(mode.GetSensorPlaceText())},
    };
    for (const auto& [index, text] : expected)
        EXPECT_EQ(Text(index), text) << "index " << index;
    // The moment of printing.
    const TDateTime before = Now();
    const std::string printedDate = Text(39);
    // The clock may tick while printing, so the time is taken before and after, and the printed
    // text may match either end. Comparing with a single Now() would fail now and then at a second
    // or day boundary.
    const std::string printedTime = Text(38);
    const TDateTime after = Now();
    EXPECT_TRUE(printedDate == VarU8(DateToStr(before)) || printedDate == VarU8(DateToStr(after)))
        << printedDate;
    EXPECT_TRUE(printedTime == VarU8(TimeToStr(before)) || printedTime == VarU8(TimeToStr(after)))
        << printedTime;
    // Indexes beyond the catalogue print an empty text.
    EXPECT_EQ(Text(110), "");
    EXPECT_EQ(Text(-3), "");
}

// A missing result must give empty texts and no null access. The sample covers names, numbers,
// ratings, durations and the turbine position.
TEST_F(ReportVariables, WithoutAResultTheValueVariablesPrintEmptyTexts) {
    w.reportResult = nullptr;
    for (int index : {0, 6, 14, 34, 46, 50, 56, 70, 71, 81, 82, 89, 108})
        EXPECT_EQ(Text(index), "") << index;
    // The counts and the site need no result.
    w.reportNumbers[0] = 1;
    // Only the alarm count is set to 1, and the sum of alarms and warnings follows it without any
    // result.
    EXPECT_EQ(Text(35), "1");
    // An empty store: no clock count, no overall assessment.
    EXPECT_EQ(Text(80), "");
    EXPECT_EQ(Text(83), "");
}

// From 100000 on, the number is replaced by ">99999" while the unit stays. The total is checked in
// both of its units, m/s² at index 56 and the result's own unit text at index 89.
TEST_F(ReportVariables, LargeValuesPrintCapped) {
    ResultT& r = StoreFixture();
    r.total = 123456;
    r.mtvv[0] = 100000;
    EXPECT_EQ(Text(56), ">99999 m/s\xC2\xB2");
    EXPECT_EQ(Text(14), ">99999 mm/s");
    EXPECT_EQ(Text(89), ">99999 mm/s");
}

// An event takes its sensor and channel names from the record of the measurement it belongs to. A
// stored result counts as that record only if its number matches and its event number is 0.
// Otherwise the event's own names are printed.
TEST_F(ReportVariables, AnEventPrintsTheSensorsOfItsMeasurementsRecord) {
    // Positions 0 to 10; an event of measurement 7 in grid row 10 looks at
    // position 10 - 3 - 1 = 6.
    struct CaseT {
        int numberAtSix;
        int eventAtSix;
        // Gives the front entry the event's number 7 too. Position 6 then holds a valid record as
        // well, and the expected "Record-0" shows that the front is preferred.
        bool frontIsRecord;
        const char* expected;
    };
    const CaseT cases[] = {
        {7, 0, false, "Record-6"}, // the measurement's record
        {6, 0, false, "Own"},      // another measurement's record
        {7, 2, false, "Own"},      // an event, no record
        {7, 0, true, "Record-0"},  // the oldest result wins
    };
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.expected);
        w.measurementStorage.clear();
        for (int i = 0; i <= 10; ++i) {
            auto stored = std::make_unique<ResultT>();
            // Numbers from 100 upwards can't match the event's 7, so only the front and position 6
            // can ever be found as its record.
            stored->number = i == 0 && c.frontIsRecord ? 7 : i + 100;
            stored->sensor[0] = UnicodeString("Record-") + IntToStr(i);
            stored->channel[2] = UnicodeString("Quelle-") + IntToStr(i);
            w.measurementStorage.push_back(std::move(stored));
        }
        w.measurementStorage[6]->number = c.numberAtSix;
        w.measurementStorage[6]->eventNumber = c.eventAtSix;
        // The event lives on the stack and is not in the storage. Only its number, event number
        // and grid row lead to the record: 10 - 3 - 1 = 6.
        ResultT event;
        event.number = 7;
        event.eventNumber = 3;
        event.gridRow = 10;
        event.sensor[0] = "Own";
        event.channel[2] = "Own-Quelle";
        w.reportResult = &event;
        EXPECT_EQ(Text(0), c.expected);
        // "Record-" has seven characters, so substr(7) leaves the position: "Record-6" leads to
        // "Quelle-6". Sensor and channel must come from the same record.
        const std::string channel = std::string(c.expected) == "Own"
                                        ? "Own-Quelle"
                                        : "Quelle-" + std::string(c.expected).substr(7);
        EXPECT_EQ(Text(5), channel);
        // Other variables read the event itself.
        event.value[0] = 0.25;
        EXPECT_EQ(Text(20), "0.250 mm/s");
        // The window must not keep a pointer to the event, which ends with this pass of the loop.
        w.reportResult = nullptr;
    }
}

// The text grows with each comparison needed: two lines up to Au, three when Ao decides or the
// vibration is short-term, and four when KBFTr has to be compared with Ar as well.
TEST_F(ReportVariables, TheOverallAssessmentComparesWithTheGuideValues) {
    // A weekday by day, so that the day's guide values apply and the clock
    // counts outside the rest periods.
    const TDateTime at = EncodeDate(2024, 3, 5).Val + EncodeTime(10, 0, 0, 0).Val;
    struct CaseT {
        int modeId;
        // A positive value is multiplied by Au. -1 selects 1.5 times Ao and -2 the midpoint of Au
        // and Ao, so the cases hold whatever guide values the mode returns.
        double kbfMaxOfAu; // KBFmax as a multiple of Au (or of Ao when above 1)
        int lines;
    };
    for (const CaseT c :
         {CaseT{223, 0.5, 2}, CaseT{223, -1, 3}, CaseT{181, -2, 3}, CaseT{223, -2, 4}}) {
        SCOPED_TRACE(c.modeId);
        MeasurementModeT din(static_cast<unsigned>(c.modeId));
        double au = 0, ao = 0, ar = 0;
        din.GetGuideValuesDin4150Part2(au, ao, ar, true);
        // The midpoint lies strictly between the two guide values only if Ao is larger, so the
        // remaining checks make no sense without this.
        ASSERT_GT(ao, au);
        // -1: above Ao; -2: between Au and Ao.
        const double kbfMax = c.kbfMaxOfAu > 0     ? c.kbfMaxOfAu * au
                              : c.kbfMaxOfAu == -1 ? 1.5 * ao
                                                   : (au + ao) / 2;
        w.measurementStorage.clear();
        auto owned = std::make_unique<ResultT>();
        ResultT& last = *owned;
        last.mode = &din;
        // With this result as the only and newest one, its event number makes the clock count 1,
        // which is what index 83 prints at the end.
        last.eventNumber = 1;
        last.time = at;
        last.kbfMax = kbfMax;
        last.exposureHours = 16;
        last.mtvv[0] = 0.3;
        last.value[0] = 1;
        w.measurementStorage.push_back(std::move(owned));
        w.reportResult = &last;
        const std::string text = Text(80);
        std::vector<std::string> lines;
        // Splits at each newline and keeps the last piece: "a\nb" gives "a" and "b". When find
        // returns npos, substr runs to the end of the text and the loop stops.
        for (std::size_t start = 0;;) {
            const std::size_t end = text.find('\n', start);
            lines.push_back(text.substr(start, end - start));
            if (end == std::string::npos)
                break;
            start = end + 1;
        }
        ASSERT_EQ(lines.size(), static_cast<std::size_t>(c.lines)) << text;
        // This fixes the headline only for a KBFmax up to Au. Above it the headline depends on Ao
        // and Ar and is checked in the branches below.
        EXPECT_EQ(lines[0], kbfMax <= au ? "Anhaltswerte eingehalten" : lines[0]);
        if (kbfMax <= au) {
            EXPECT_EQ(lines[1], "KBFmax = " + VarFixed(kbfMax, 5) + " <= Au = " + VarFixed(au, 3));
            continue;
        }
        EXPECT_EQ(lines[1], "KBFmax = " + VarFixed(kbfMax, 5) + "  >  Au = " + VarFixed(au, 3));
        // KBFmax is printed with five decimals and the guide values with three. The operator in
        // the text has to agree with the comparison, equality counting as kept.
        EXPECT_EQ(lines[2], "KBFmax = " + VarFixed(kbfMax, 5) +
                                (kbfMax <= ao ? " <= Ao = " : "  >  Ao = ") + VarFixed(ao, 3));
        if (c.modeId == 181) {
            // Short-term vibrations: no assessment time, no permitted exposure.
            EXPECT_EQ(Text(81), "entfaellt");
            EXPECT_EQ(Text(82), "entfaellt");
            EXPECT_EQ(lines[0], "Anhaltswerte eingehalten");
        }
        if (c.lines == 4) {
            // One clock of 0.3 outside the rest periods over 16 h; a clock
            // lasts 1/120 h.
            const double kbfTr = std::sqrt((1.0 / 16) * (0.3 * 0.3 * 1 / 120));
            EXPECT_EQ(lines[3], "KBFTr    = " + VarFixed(kbfTr, 5) +
                                    (kbfTr <= ar ? " <= Ar  = " : "  >  Ar  = ") + VarFixed(ar, 3));
            EXPECT_EQ(lines[0],
                      kbfTr <= ar ? "Anhaltswerte eingehalten" : "Anhaltswerte ueberschritten");
        } else if (kbfMax > ao) {
            EXPECT_EQ(lines[0], "Anhaltswerte ueberschritten");
        }
        // The number of clocks is the newest result's event number.
        EXPECT_EQ(Text(83), "1");
    }
}

// For construction work, index 82 prints the duration class of the mode and not the stored allowed
// exposure, so the fixture's 3660 s has no effect here.
TEST_F(ReportVariables, PermittedExposureOfConstructionWorkByDurationClass) {
    ResultT& r = StoreFixture();
    const std::pair<int, const char*> cases[] = {
        {211, "<= 1 Tag"}, {212, "2 bis 6 Tage"}, {213, "7 bis 26 Tage"}, {214, "27 bis 78 Tage"}};
    for (const auto& [id, text] : cases) {
        MeasurementModeT construction(static_cast<unsigned>(id));
        r.mode = &construction;
        EXPECT_EQ(Text(82), text) << id;
        // The mode of this pass is about to be destroyed while the stored result lives on, so the
        // pointer returns to the fixture's mode.
        r.mode = &mode;
    }
    MeasurementModeT construction(211);
    // A category without a duration class must print an empty text, not the class the mode was
    // created with.
    construction.category = 5;
    r.mode = &construction;
    EXPECT_EQ(Text(82), "");
    // DIN 4150-2 durations are words.
    r.duration = 7200;
    EXPECT_EQ(Text(45), "2 Stunden");
    EXPECT_EQ(Text(11), "2 Stunden");
    r.mode = &mode;
}

TEST_F(ReportVariables, TheEventListsNumberAlarmsAndWarningsOnly) {
    MeasurementModeT din(59);
    // One bit per axis: 5 is bits 0 and 2. The Y lines must therefore be missing from the detailed
    // list.
    din.axisMask = 5; // X and Z
    const TDateTime at = EncodeDate(2024, 3, 5).Val + EncodeTime(10, 0, 0, 0).Val;
    std::vector<std::unique_ptr<ResultT>> events;
    // An alarm, an event that is neither, and a warning. 0x30 also contains the warning's 0x10 but
    // is listed as an alarm. The middle event is skipped without using up a number, so the third
    // becomes number 2.
    for (std::uint32_t flags : {0x30u, 0x08u, 0x10u}) {
        auto e = std::make_unique<ResultT>();
        e->mode = &din;
        e->flags = flags;
        e->time = at;
        e->duration = 65;
        // The summary line shows axis 2 with 6.250 mm/s at 20.000 Hz, and the ratio 1.25 as
        // 125.00%. Z gets no guide value, which leads to "kein Grenzwert" in the detailed list.
        e->ratioAxis = 2;
        e->ratio = 1.25;
        e->mtvv[0] = 1.5;
        e->vdv[0] = 12;
        e->value[0] = 0.5;
        e->crestFactor[0] = 8;
        e->guideValue[0] = 5;
        e->mtvv[2] = 6.25;
        e->vdv[2] = 20;
        e->value[2] = 2.5;
        e->crestFactor[2] = 30;
        events.push_back(std::move(e));
    }
    // A hidden event still appears in both lists with its number. Only the detailed heading adds
    // "(ausgeblendet)".
    events[2]->hidden = true;
    events[2]->remarks = "Bagger\nLKW";
    // The window gets plain pointers, and the local vector keeps the ownership for as long as the
    // lists are printed.
    for (const auto& e : events)
        w.reportResults.push_back(e.get());
    const std::string when = VarU8(DateTimeToStr(at));

    auto simple = Print(40);
    EXPECT_EQ(VarBlocks(simple.get()),
              (std::vector<std::string>{
                  "1. Alarm:   " + when +
                      ", Dauer: 00:01:05,  6.250 mm/s bei 20.000 Hz (125.00% des Grenzwertes)",
                  "2. Warnung: " + when +
                      ", Dauer: 00:01:05,  6.250 mm/s bei 20.000 Hz (125.00% des Grenzwertes)"}));

    auto detailed = Print(41);
    const std::vector<std::string> blocks = VarBlocks(detailed.get());
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(blocks[0], "Ereignis 1: Grenzwert ueberschritten\n"
                         "   aufgetreten am: " +
                             when +
                             "\n"
                             "   Dauer: 00:01:05\n"
                             "   Gesamtwert: 6.250 mm/s bei 20.000 Hz (125.00% des Grenzwertes)\n"
                             "   Werte in den Einzelrichtungen:\n"
                             "      Bedenklichster Messwert X: 1.500 mm/s bei Frequenz 12.000 Hz "
                             "(Grenzwert 5.000 mm/s)\n"
                             "      Bedenklichster Messwert Z: 6.250 mm/s bei Frequenz 20.000 Hz "
                             "(kein Grenzwert)\n"
                             "      Maximalwert X: 0.500 mm/s bei Frequenz 8.000 Hz\n"
                             "      Maximalwert Z: 2.500 mm/s bei Frequenz 30.000 Hz");
    EXPECT_EQ(blocks[1].substr(0, blocks[1].find('\n')),
              "Ereignis 2: Warnschwelle ueberschritten (ausgeblendet)");
    EXPECT_NE(blocks[1].find("\n   Bemerkungen:\nBagger\nLKW"), std::string::npos) << blocks[1];

    // Nothing rated: no variable, nothing printed.
    w.reportResults = {events[1].get()};
    EXPECT_EQ(Print(40), nullptr);
    EXPECT_EQ(Print(41), nullptr);
    w.reportResults.clear();
    EXPECT_EQ(Print(84), nullptr);
}

// Each case prints a list of one clock and checks its lines separately. Searching with the newline
// on both sides makes sure that a whole line matches and not just a part of one.
TEST_F(ReportVariables, TheClockListTellsDayNightRestAndTheLargestAxis) {
    MeasurementModeT part2(223);
    // Bits 1 and 2 only, so the X value of 9 in the first case must not win although it is the
    // largest.
    part2.axisMask = 6; // Y and Z
    MeasurementModeT other(59);
    other.axisMask = 7;
    struct CaseT {
        const MeasurementModeT* mode;
        TDateTime at;
        double mtvv[3];
        const char* period;
        const char* maximum;
    };
    const TDateTime tuesday = EncodeDate(2024, 3, 5);
    // The same hour of 10:00 counts as plain daytime on the Tuesday but as a rest period on the
    // Sunday.
    const TDateTime sunday = EncodeDate(2024, 3, 10);
    const CaseT cases[] = {
        // X is not measured, Y and Z tie: Y.
        {&part2, tuesday.Val + EncodeTime(10, 0, 0, 0).Val, {9, 2, 2}, "Tag", "2.000 bei 1.000 Hz"},
        {&part2,
         tuesday.Val + EncodeTime(23, 0, 0, 0).Val,
         {0, 0, 0},
         "Nacht",
         "0.000 bei 0.000 Hz"},
        {&part2,
         tuesday.Val + EncodeTime(19, 30, 0, 0).Val,
         {0, 1, 3},
         "Tag / Ruhezeit",
         "3.000 bei 2.000 Hz"},
        {&other,
         sunday.Val + EncodeTime(10, 0, 0, 0).Val,
         {0, 4, 1},
         "Tag / Ruhezeit",
         "4.000 mm/s bei 1.000 Hz"},
    };
    int n = 0;
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.period);
        ResultT clock;
        clock.mode = c.mode;
        clock.time = c.at;
        clock.duration = 30;
        // Alternates between kept and exceeded from case to case, so both headings are covered.
        clock.part2Passed = n++ % 2 == 0;
        for (int i = 0; i < 3; ++i) {
            clock.mtvv[i] = c.mtvv[i];
            // The frequency equals the axis index and so reveals the chosen axis: "bei 2.000 Hz"
            // means Z. With all values 0 the text expects 0.000 Hz, not the 1.000 Hz of Y.
            clock.vdv[i] = i;
        }
        w.reportResults = {&clock};
        auto list = Print(84);
        const std::vector<std::string> blocks = VarBlocks(list.get());
        ASSERT_EQ(blocks.size(), 1u);
        const std::string& b = blocks[0];
        EXPECT_EQ(b.substr(0, b.find('\n')),
                  std::string("Takt 1: ") + (clock.part2Passed ? "Anhaltswerte bisher eingehalten"
                                                               : "Anhaltswerte ueberschritten"));
        EXPECT_NE(b.find("\n   gemessen am: " + VarU8(DateTimeToStr(c.at)) + "\n"),
                  std::string::npos)
            << b;
        EXPECT_NE(b.find(std::string("\n   Dauer: 00:00:30 (") + c.period + ")\n"),
                  std::string::npos)
            << b;
        EXPECT_NE(b.find(std::string("\n   Taktmaximalwert: ") + c.maximum + "\n"),
                  std::string::npos)
            << b;
        // One line per measured axis.
        EXPECT_EQ(b.find("Taktmaximalwert X") != std::string::npos, c.mode == &other) << b;
        EXPECT_NE(b.find("Taktmaximalwert Z"), std::string::npos) << b;
    }
}

TEST_F(ReportVariables, TheMeasurementListListsTheWholeStore) {
    auto empty = Print(69);
    // VarBlocks also returns nothing for a variable of another type, so the type is checked first.
    // An empty store has to give a list without blocks.
    ASSERT_NE(dynamic_cast<StringListReportVariable*>(empty.get()), nullptr);
    EXPECT_TRUE(VarBlocks(empty.get()).empty());
    ResultT& r = StoreFixture();
    // The copy shares the mode pointer and keeps number 1. Both blocks therefore say "Messung2",
    // one more than the stored number, and only the leading counter differs.
    auto second = std::make_unique<ResultT>(r);
    second->remarks.SetLength(0);
    second->total = 0.25;
    w.measurementStorage.push_back(std::move(second));
    auto list = Print(69);
    const std::vector<std::string> blocks = VarBlocks(list.get());
    ASSERT_EQ(blocks.size(), 2u);
    const std::string when = VarU8(DateTimeToStr(r.time));
    const std::string shortName = VarU8(mode.GetShortName());
    EXPECT_EQ(blocks[0], "1. Messung2: " + when + "\n    Messmethode: " + shortName +
                             "\n    Ergebnis: 1.500 mm/s\n    Bewertung: Bewertungstext"
                             "\n    Messdauer: 01:02:05"
                             "\n    Messwert X: 0.500 mm/s     Y: 0.750 mm/s     Z: 2.125 mm/s"
                             "\n   Bemerkungen:\nErste Zeile\nZweite Zeile");
    EXPECT_EQ(blocks[1].substr(0, blocks[1].find('\n')), "2. Messung2: " + when);
    EXPECT_NE(blocks[1].find("Ergebnis: 0.250 mm/s"), std::string::npos);
    // Without remarks the heading "Bemerkungen" has to go too, not just the text below it.
    EXPECT_EQ(blocks[1].find("Bemerkungen"), std::string::npos);
}

// The hand-arm window rates a daily exposure by its A(8) value.
TEST(ReportVariablesHandArm, TheShortRatingAndTheDailyExposureComeFromTheEvaluationRow) {
    ModeRig<TForm_Pellam5349> rig(ModeRigOptions(140));
    auto& w = *rig.form;
    TReportTree* tree = w.Frame_Config_Report->ReportTree2;
    MeasurementModeT handArm(50);
    auto owned = std::make_unique<ResultT>();
    owned->mode = &handArm;
    owned->total = 3;
    owned->ratio = 0.75;
    // The plain pointer is taken before the move, because the owner is empty afterwards. The
    // object stays at the same address in the storage.
    const ResultT* stored = owned.get();
    w.AddToStorage(std::move(owned));
    // Storing the result is expected to create exactly one top row, the daily exposure, which the
    // rest of the test uses.
    ASSERT_EQ(w.cxTreeList_Eval->Count(), 1);
    EvalRowT* day = w.EvalRowOf(w.cxTreeList_Eval->Items(0));
    ASSERT_NE(day, nullptr);
    ASSERT_TRUE(day->node);
    // No row: no short rating, however the result is rated.
    w.reportResult = stored;
    EXPECT_EQ(VarU8(PrintedVariableText(tree, 50)), "");
    w.reportNode = day;
    // Both limits are tested at and just above the value: exactly 5.0 is still "akzeptabel" and
    // exactly 2.5 still "gut". The binary fractions 5.0 and 2.5 are exact, so the comparison is
    // free of rounding.
    const std::pair<double, const char*> ratings[] = {
        {5.01, "schlecht"}, {5.0, "akzeptabel"}, {2.51, "akzeptabel"}, {2.5, "gut"}};
    for (const auto& [value, text] : ratings) {
        day->node->value = value;
        EXPECT_EQ(VarU8(PrintedVariableText(tree, 50)), text) << value;
    }
    EXPECT_EQ(PrintedVariableText(tree, 48), day->node->name);
    // A hand-arm result prints the daily exposure's text as its A(8) value.
    EXPECT_EQ(PrintedVariableText(tree, 46), EvalNodeText(*day->node));
    w.reportNode = nullptr;
    // Without a row the hand-arm result prints its ratio of 0.75 and not its total of 3, whereas
    // the whole-body window prints the total at this index.
    EXPECT_EQ(VarU8(PrintedVariableText(tree, 46)), "0.750 m/s\xC2\xB2");
    w.reportResult = nullptr;
    EXPECT_EQ(VarU8(PrintedVariableText(tree, 46)), "");
    // The protocol of the daily exposure, as the evaluation page writes it.
    w.reportNode = day;
    auto protocol = PrintedVariable(tree, 47);
    TStringList lines;
    // The expected protocol comes from the shared writer itself. This test proves that the report
    // passes it on unchanged as a single block, not that its wording is right.
    WriteDailyExposureProtocol(140, day->node.get(), lines);
    const std::vector<std::string> blocks = VarBlocks(protocol.get());
    ASSERT_EQ(blocks.size(), 1u);
    std::string joined;
    for (int i = 0; i < lines.Count(); ++i)
        joined += (i ? "\n" : "") + VarU8(lines[i]);
    EXPECT_EQ(blocks[0], joined);
}

// A whole-body daily exposure prints its own per-axis A(8) and rating, not
// those of the measurement the report names: two 4-h measurements whose
// largest axes differ, X 1.0 / Z 0.5 and X 0.5 / Z 1.0 m/s², in two
// activities give A_x(8) = A_z(8) = sqrt(0.5 + 0.125) = 0.791 m/s² (their
// totals would give 1.000 m/s², "schlecht").
TEST(ReportVariablesWholeBody, TheDailyExposureReportPrintsTheDaysOwnValueAndRating) {
    // Stored results point to these modes, so they are declared before the rig and destroyed after
    // it.
    const MeasurementModeT health(93);
    const MeasurementModeT comfort(20);
    ModeRig<TForm_Pellam2631> rig(ModeRigOptions(160));
    auto& w = *rig.form;
    TReportTree* tree = w.Frame_Config_Report->ReportTree2;
    // Stores a result of 4 h and returns the evaluation row that refers to it, found by comparing
    // addresses because the position of the row is not assumed.
    auto store = [&](const MeasurementModeT& mode, double x, double z, double total) {
        auto owned = std::make_unique<ResultT>();
        owned->mode = &mode;
        owned->value[0] = x;
        owned->value[1] = 0.1;
        owned->value[2] = z;
        owned->total = total;
        owned->duration = 14400;
        const ResultT* stored = owned.get();
        w.AddToStorage(std::move(owned));
        for (int i = 0; i < w.evaluationTree.valuesList.ChildCount(); ++i)
            if (w.evaluationTree.valuesList.Child(i)->result == stored)
                return w.evaluationTree.valuesList.Child(i);
        // Does not end the test by itself. The null that follows is caught by the ASSERT_TRUE on
        // the first two rows.
        ADD_FAILURE() << "no row of the stored result";
        return static_cast<EvalRowT*>(nullptr);
    };
    EvalRowT* first = store(health, 1.0, 0.5, 1.0);
    EvalRowT* second = store(health, 0.5, 1.0, 1.0);
    ASSERT_TRUE(first && second);
    EvalRowT* day = w.evaluationTree.evalList.Child(0);
    // Both rows go into the same day, and Recompute follows once all are added, so that the texts
    // below are read from an updated day.
    for (EvalRowT* row : {first, second})
        day->node->AddMeasurement(row);
    w.evaluationTree.Recompute();
    w.reportResult = first->result;
    w.reportNode = day;
    const std::string ms = " m/s\xC2\xB2";
    // X and Z tie at 0.791, and the text names X, the first of them.
    EXPECT_EQ(VarU8(PrintedVariableText(tree, 46)), "A(8) = 0.791" + ms + " (X-Achse)");
    EXPECT_EQ(VarU8(PrintedVariableText(tree, 50)), "akzeptabel");
    // The storage report of the same result prints the result.
    w.reportNode = nullptr;
    EXPECT_EQ(VarU8(PrintedVariableText(tree, 46)), "1.000" + ms);

    // A vector sum beside them: no value, not rated.
    day->node->AddMeasurement(store(comfort, 0.3, 0.4, 0.5));
    w.evaluationTree.Recompute();
    // The row pointer from before is used again, so the test relies on rows keeping their address
    // when another result is stored.
    w.reportNode = day;
    EXPECT_EQ(VarU8(PrintedVariableText(tree, 46)),
              "kein Wert: Messungen mit verschieden gebildetem Gesamtwert gemischt");
    EXPECT_EQ(VarU8(PrintedVariableText(tree, 50)), "unbewertet");
}

} // namespace
