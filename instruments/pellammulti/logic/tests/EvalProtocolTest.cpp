// Daily-exposure protocols: ratings and permissible exposure times against
// the exposure action and limit values of the occupational ordinance and
// Directive 2002/44/EC (hand-arm 2.5/5.0 m/s², whole-body 0.5 and
// 1.15 (x, y) / 0.8 (z) m/s²), the lines of whole exposures compared whole,
// and the protocol file read back by an independent reader.
#include "EvalProtocol.h"

#include "CommandOutput.h"
#include "DateUtils.h"
#include "MoCatalogue.h"
#include "TempDir.h"
#include "TextFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

// The modes and results live here behind unique_ptr because the rows and results refer to them by
// raw pointer, and a growing vector then moves the owners and not the objects. The tree is
// declared last, so it is destroyed first, before the results its rows point to.
struct EvpFixtureT {
    std::vector<std::unique_ptr<MeasurementModeT>> modes;
    std::vector<std::unique_ptr<ResultT>> results;
    EvalTreeT tree;

    // After this the tree already holds one empty daily exposure, which tests reach as Day(); a
    // second one takes AddDailyExposure.
    explicit EvpFixtureT(int instrumentType) { tree.SetInstrumentType(instrumentType); }

    // Adds a measurement to the values list and returns its row, ready for Drop; no exposure
    // contains it yet. The total is taken as given and not formed from the axes, so the caller
    // must pass one that fits, such as 5 for the axes 3, 4, 0.
    EvalRowT* Stored(unsigned modeId, double x, double y, double z, double total, double seconds,
                     const char* remarks = "", int axisMask = -1) {
        modes.push_back(std::make_unique<MeasurementModeT>(modeId));
        // The default of -1 keeps the mask the catalogue entry brought along; 1 leaves X as the
        // sole measured axis.
        if (axisMask >= 0)
            modes.back()->axisMask = static_cast<std::uint8_t>(axisMask);
        auto result = std::make_unique<ResultT>();
        result->mode = modes.back().get();
        // Taken before the push, so the first result gets number 1, the number the protocol prints
        // in front of its name.
        result->number = static_cast<int>(results.size()) + 1;
        // The index serves as the minute, which gives each result a time of its own: 09:00, 09:01
        // and so on.
        result->time = EncodeDateTime(2026, 3, 4, 9, static_cast<int>(results.size()), 0, 0);
        result->value[0] = x;
        result->value[1] = y;
        result->value[2] = z;
        result->total = total;
        result->duration = seconds;
        result->remarks = remarks;
        results.push_back(std::move(result));
        EvalRowT* row = tree.valuesList.AddChild();
        // The local pointer was emptied by the move above, so the address has to come from the
        // vector.
        row->result = results.back().get();
        return row;
    }

    // The kind of the target decides what arises: dropped on a day, the measurement becomes a new
    // activity; dropped on an activity, it becomes a further handle in it. The values row is
    // hidden and stays in its list, and the recompute brings the values up to date before a test
    // reads them.
    void Drop(EvalRowT* target, EvalRowT* values) {
        target->node->AddMeasurement(values);
        values->visible = false;
        tree.Recompute();
    }

    EvalRowT* Day(int index = 0) const { return tree.evalList.Child(index); }
    // The index counts from 0 while the printed numbers count from 1, so Short(0) belongs to the
    // line with "1.".
    UnicodeString Short(int index) const {
        return results[static_cast<std::size_t>(index)]->mode->GetShortName();
    }
    // Formats with the same default settings the tests hand to the writer, so the expected time
    // text does not depend on a fixed date format.
    UnicodeString When(int index) const {
        return DateTimeToStr(results[static_cast<std::size_t>(index)]->time, TFormatSettings());
    }
};

// Copies the list into a vector so that one EXPECT_EQ compares both length and content.
std::vector<UnicodeString> EvpLines(const TStringList& list) {
    std::vector<UnicodeString> lines;
    for (int i = 0; i < list.Count(); ++i)
        lines.push_back(list[i]);
    return lines;
}

// No permissible time goes beyond a day. For example, 28800 s at a fifth of the bound would give
// 25 times as much, 720000 s, and is cut to 86400 s.
double EvpCap(double seconds) {
    return std::min(seconds, 86400.0);
}

// A day formed from its measurements' totals (entry 20 forms the vector sum)
// is held against the limit of the axis that governs every measurement.
TEST(EvalProtocolRating, WholeBodyLimitFollowsTheGoverningAxis) {
    // One 8-h measurement per activity; axis values per activity.
    struct MeasT {
        double x, y, z;
        // The vector sum has to be formed here, since the fixture stores the total it is given.
        double Total() const { return std::sqrt(x * x + y * y + z * z); }
    };
    struct CaseT {
        const char* what;
        std::vector<MeasT> activities;
        // 0, 1 and 2 stand for X, Y and Z; -1 means that the measurements disagree. In that case
        // the stricter 0.8 is expected as the limit.
        int axis;
        double limit;
        const char* rating;
    };
    const std::vector<CaseT> cases = {
        // sqrt(0.9² + 0.3² + 0.5²) = 1.073
        {"X governs", {{0.9, 0.3, 0.5}}, 0, 1.15, "akzeptabel"},
        {"Z governs", {{0.3, 0.3, 0.9}}, 2, 0.8, "schlecht"},
        {"Y governs, above 1.15", {{0.2, 1.2, 0.5}}, 1, 1.15, "schlecht"},
        {"equal axes: X is first", {{0.4, 0.4, 0.4}}, 0, 1.15, "akzeptabel"},
        // sqrt(0.7² + 0.7²) = 0.990: acceptable under 1.15, bad under 0.8.
        {"X and Z differ: not known", {{0.6, 0.2, 0.3}, {0.2, 0.3, 0.6}}, -1, 0.8, "schlecht"},
        {"both governed by X", {{0.6, 0.2, 0.3}, {0.6, 0.3, 0.1}}, 0, 1.15, "akzeptabel"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh tree for each case, because dropped activities would otherwise add up from case
        // to case.
        EvpFixtureT f(160);
        // A precondition of the whole case: with another kind of total, the values passed in and
        // the expected axis would no longer belong together.
        ASSERT_EQ(MeasurementModeT(20).totalKind, 1);
        for (const auto& m : c.activities)
            f.Drop(f.Day(), f.Stored(20, m.x, m.y, m.z, m.Total(), 28800));
        const EvalNodeT& day = *f.Day()->node;
        // Each measurement lasts 8 h, so its share of the day equals its total, and the shares add
        // up as squares: 0.7 and 0.7 give sqrt(0.49 + 0.49) = 0.990.
        double sum = 0;
        for (const auto& m : c.activities)
            sum += m.Total() * m.Total();
        EXPECT_NEAR(day.value, std::sqrt(sum), 1e-12);
        // With vector sums the day itself names no deciding axis. GoverningAxis must therefore
        // find it in the measurements below, which is why the two are checked side by side.
        EXPECT_EQ(day.decidingAxis, -1);
        EXPECT_EQ(GoverningAxis(day), c.axis);
        EXPECT_EQ(WholeBodyLimitValue(day), c.limit);
        EXPECT_STREQ(DailyExposureRatingKey(160, day), c.rating);

        // Each activity has its own axis and so its own limit.
        for (std::size_t i = 0; i < c.activities.size(); ++i) {
            const EvalNodeT& activity = *f.Day()->ChildNode(static_cast<int>(i));
            const MeasT& m = c.activities[i];
            // Strictly greater, so Z governs just when it exceeds both others; on a tie the limit
            // stays 1.15, in line with the case of equal axes.
            const double limit = m.z > std::max(m.x, m.y) ? 0.8 : 1.15;
            double good = 0;
            double acceptable = 0;
            EXPECT_TRUE(PermissibleExposureTimes(160, activity, good, acceptable));
            // The time grows with the square of bound over value: a total of 0.7 over 8 h gives
            // 28800 · (0.5 / 0.7)² = 14694 s until the action value is reached.
            EXPECT_NEAR(good, EvpCap(28800 * std::pow(0.5 / m.Total(), 2)), 1e-6);
            EXPECT_NEAR(acceptable, EvpCap(28800 * std::pow(limit / m.Total(), 2)), 1e-6);
        }
    }
}

TEST(EvalProtocolRating, BoundsOfBothWindowKinds) {
    struct CaseT {
        int type;
        double value;
        const char* rating;
    };
    // The whole-body cases have no measurement below them: axis not known.
    const std::vector<CaseT> cases = {
        {140, 3.2, "akzeptabel"},  {140, 5.0, "akzeptabel"}, {140, 5.01, "schlecht"},
        {140, 2.5, "gut"},         {141, 0, "gut"},          {160, 0.5, "gut"},
        {160, 0.51, "akzeptabel"}, {160, 0.8, "akzeptabel"}, {160, 0.81, "schlecht"},
        {162, 1.0, "schlecht"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " " << c.value);
        EvpFixtureT f(c.type);
        // Written straight into the node with no recompute afterwards, as the day has no
        // measurements from which this value could arise.
        f.Day()->node->value = c.value;
        EXPECT_STREQ(DailyExposureRatingKey(c.type, *f.Day()->node), c.rating);
    }
}

TEST(EvalProtocolRating, HandArmPermissibleTimes) {
    struct CaseT {
        // The activity's share already referred to 8 h, not the raw vibration value; the
        // permissible time is the duration times (bound / share)².
        double value;
        int seconds;
        const char* good;
        const char* acceptable;
    };
    // 1.0 over 3600 s gives 3600 · 2.5² = 22500 s, that is 06:15:00, and 3600 · 5² = 90000 s, cut
    // to 24:00:00. A value of 0 has no finite quotient and must come out as the full day for both
    // bounds.
    const std::vector<CaseT> cases = {
        {2.5, 7200, "02:00:00", "08:00:00"},   {1.0, 3600, "06:15:00", "24:00:00"},
        {0.5, 28800, "24:00:00", "24:00:00"},  {0.0, 3600, "24:00:00", "24:00:00"},
        {10.0, 28800, "00:30:00", "02:00:00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EvpFixtureT f(140);
        // A hand-made activity below the day, so that value and duration can be set freely without
        // a measurement behind them.
        EvalRowT* row = f.Day()->AddChild();
        EvalNodeT* activity = NewEvalNode<EvalMaxT>(f.tree, *row);
        activity->value = c.value;
        activity->duration = c.seconds;
        double good = 0;
        double acceptable = 0;
        PermissibleExposureTimes(140, *activity, good, acceptable);
        EXPECT_EQ(SecondsToTimeString(good), c.good);
        EXPECT_EQ(SecondsToTimeString(acceptable), c.acceptable);
    }
}

// A hand-arm day: a handle with a three-axis result with a two-line remark
// (the activity's largest), and a handle with a single X result weighted
// by 50 % for Y and Z.
struct EvpHandArmDayT {
    EvpFixtureT f{140};
    EvpHandArmDayT() {
        f.Day()->node->description = "Baustelle";
        // 1800 s of 8 h is a sixteenth, so the share is 5 · sqrt(1/16) = 1.250. The line break in
        // the remark tests that the heading shows its first line and the remarks section shows
        // both.
        f.Drop(f.Day(), f.Stored(50, 3, 4, 0, 5, 1800, "Schleifer\r\nzweite Zeile"));
        EvalRowT* activity = f.Day()->Child(0);
        activity->node->description = "Montage";
        // Dropped on the activity and not on the day, so it becomes the second handle of the same
        // activity. Mask 1 marks X as measured and leaves Y and Z to be estimated.
        f.Drop(activity, f.Stored(51, 4, 0, 0, 4, 600, "", 1));
        // The path runs from the second handle to its measurement, whose child nodes 0, 1 and 2
        // are the axes X, Y and Z.
        EvalRowT* measurement = activity->Child(1)->Child(0);
        // Half of the measured X for each missing axis gives sqrt(4² + 2² + 2²) = 4.899, just
        // below the 5.000 of the first handle.
        measurement->ChildNode(1)->SetRelativeWeight(0.5);
        measurement->ChildNode(2)->SetRelativeWeight(0.5);
        // The weights were changed after the recompute inside Drop, so the values above them have
        // to be formed again.
        f.tree.Recompute();
    }
    // The activity shows 00:30:00 and 1.250, both from the larger handle; the two handles are not
    // summed. An axis value of 0 leaves its line empty after the colon, and a result without
    // remarks gets neither the remarks section nor a colon after its name. The English test
    // addresses these lines by index, so an added or removed line shifts its numbers too.
    std::vector<UnicodeString> Expected() const {
        const UnicodeString ms = u" m/s\u00B2";
        return {
            "Berechnung der Tagesbelastung",
            " ",
            "Tagesbelastung: Baustelle",
            "Wert: A(8) = 1.250" + ms,
            "Bewertung: gut",
            "Die Tagesbelastung setzt sich zusammen aus den Taetigkeiten:",
            " ",
            "1. Taetigkeit: Montage",
            "   Dauer: 00:30:00",
            "   Wert: Ai(8) = 1.250" + ms,
            "   Zulaessige taegliche Belastung: 02:00:00   (gut)",
            "   Zulaessige taegliche Belastung: 08:00:00   (akzeptabel)",
            "   Dieser Teilwert ergibt sich aus den Messungen:",
            " ",
            "      1. Handgriff: ",
            "      Gesamtwert: ahv = 5.000" + ms,
            "      Kumulative Messdauer: 00:30:00",
            " ",
            "         Messung2: 1. " + f.Short(0) + ": Schleifer",
            "         Messzeitpunkt: " + f.When(0),
            "         Messdauer: 00:30:00",
            "         Messwert: ahv = 5.000" + ms,
            "            X-Wert: ahw = 3.000" + ms,
            "            Y-Wert: ahw = 4.000" + ms,
            "            Z-Wert: ",
            "         Bemerkungen: ",
            "Schleifer",
            "zweite Zeile",
            " ",
            "      2. Handgriff: ",
            "      Gesamtwert: ahv = 4.899" + ms,
            "      Kumulative Messdauer: 00:10:00",
            " ",
            "         Gesamtwert: ahv = 4.899" + ms,
            "         zusammengesetzt aus:",
            " ",
            "            Messung2: 2. " + f.Short(1),
            "            Messzeitpunkt: " + f.When(1),
            "            Messdauer: 00:10:00",
            "            Messwert: ahw = 4.000" + ms,
            " ",
            "            Beitrag Y-Wert: 50% der gemessenen Achsen.",
            " ",
            "            Beitrag Z-Wert: 50% der gemessenen Achsen.",
        };
    }
};

TEST(EvalProtocolLines, HandArmDailyExposureWhole) {
    EvpHandArmDayT day;
    TStringList lines;
    WriteDailyExposureProtocol(140, day.f.Day()->node.get(), lines, TFormatSettings());
    EXPECT_EQ(EvpLines(lines), day.Expected());

    // Only a daily exposure writes lines.
    TStringList none;
    // An activity node and a null node must both leave the list untouched. They share one list, so
    // a single count covers both calls.
    WriteDailyExposureProtocol(140, day.f.Day()->ChildNode(0), none, TFormatSettings());
    WriteDailyExposureProtocol(140, nullptr, none, TFormatSettings());
    EXPECT_EQ(none.Count(), 0);
}

TEST(EvalProtocolLines, WholeBodyDailyExposureWhole) {
    EvpFixtureT f(161);
    // Entry 93 is rated by its largest axis, not by the vector sum, hence the total of 1.0 equal
    // to X. Over exactly 8 h the activity's value stays the measured one.
    f.Drop(f.Day(), f.Stored(93, 1.0, 0.3, 0.5, 1.0, 28800));
    // Possible only after the drop, which creates the activity.
    f.Day()->ChildNode(0)->description = "Stapler";
    TStringList lines;
    WriteDailyExposureProtocol(161, f.Day()->node.get(), lines, TFormatSettings());
    const UnicodeString ms = u" m/s\u00B2";
    // Per axis, X first reaches its bounds: 28800 · (0.5 / 1.0)² and
    // 28800 · (1.15 / 1.0)² = 38088 s, Z only after 28800 · (0.8 / 0.5)².
    const std::vector<UnicodeString> expected = {
        "Berechnung der Tagesbelastung",
        " ",
        "Tagesbelastung: ",
        "Wert: A(8) = 1.000" + ms + " (X-Achse)",
        "X-Wert: 1.000" + ms,
        "Y-Wert: 0.300" + ms,
        "Z-Wert: 0.500" + ms,
        "Bewertung: akzeptabel",
        "Die Tagesbelastung setzt sich zusammen aus den Taetigkeiten:",
        " ",
        "1. Taetigkeit: Stapler",
        "   Dauer: 08:00:00",
        "   Wert: awe = 1.000" + ms + " (X-Achse)",
        "   X-Wert: 1.000" + ms,
        "   Y-Wert: 0.300" + ms,
        "   Z-Wert: 0.500" + ms,
        "   Zulaessige taegliche Belastung: 02:00:00   (gut)",
        "   Zulaessige taegliche Belastung: 10:34:48   (akzeptabel)",
        "   Dieser Teilwert ergibt sich aus den Messungen:",
        " ",
        "      1. Gesamtwert: 1. " + f.Short(0),
        "      Gesamtwert: aw = 1.000" + ms,
        "      Kumulative Messdauer: 08:00:00",
        " ",
        "         X-Wert: awx = 1.000" + ms,
        "         zusammengesetzt aus:",
        " ",
        "         Y-Wert: awy = 0.300" + ms,
        "         zusammengesetzt aus:",
        " ",
        "         Z-Wert: awz = 0.500" + ms,
        "         zusammengesetzt aus:",
    };
    // The permissible times are the shortest over the axes: X allows 7200 s up to 0.5, while Z at
    // 0.5 would allow the full 28800 s.
    EXPECT_EQ(EvpLines(lines), expected);
}

// The English catalogue's entries (msgid and msgstr on one line each).
std::vector<std::pair<std::string, std::string>> EvpEnglishEntries() {
    auto unquote = [](const std::string& line) {
        std::string out;
        const auto open = line.find('"');
        // A backslash is dropped and the character after it taken as it stands, so an escaped
        // quote enters the text and does not end it.
        for (std::size_t i = open + 1; i < line.size() && line[i] != '"'; ++i)
            out += line[i] == '\\' && i + 1 < line.size() ? line[++i] : line[i];
        return out;
    };
    std::vector<std::pair<std::string, std::string>> entries;
    // If the catalogue cannot be opened the loop below does not run and the list stays empty; the
    // comparison with the English texts then fails.
    std::ifstream in(std::string(PX_TEST_DATA_DIR) + "/../../../po/en.po");
    std::string id;
    for (std::string line; std::getline(in, line);) {
        // rfind with position 0 tests for the start of the line. An empty msgid, as in the
        // catalogue's header entry, is remembered as an empty id, and its msgstr is then passed
        // over.
        if (line.rfind("msgid ", 0) == 0)
            id = unquote(line);
        else if (line.rfind("msgstr ", 0) == 0 && !id.empty())
            entries.emplace_back(id, unquote(line));
    }
    return entries;
}

TEST(EvalProtocolLines, EnglishCatalogueCoversTheFixedTexts) {
    // Has to exist before the protocol is written and stays in force to the end of the test. The
    // other tests run without it and expect the German texts, which serve as the msgids.
    ScopedCatalogue english("Multi", EvpEnglishEntries());
    EvpHandArmDayT day;
    TStringList list;
    WriteDailyExposureProtocol(140, day.f.Day()->node.get(), list, TFormatSettings());
    const auto lines = EvpLines(list);
    const UnicodeString ms = u" m/s\u00B2";
    // Each index counts from 0 into the lines of EvpHandArmDayT::Expected(). Descriptions, remarks
    // and formula signs such as A(8) are data or notation and stay untranslated.
    const std::vector<std::pair<std::size_t, UnicodeString>> expected = {
        {0, "Calculation of the daily exposure"},
        {2, "Daily exposure: Baustelle"},
        {3, "Value: A(8) = 1.250" + ms},
        {4, "Assessment: good"},
        {5, "The daily exposure is made up of the activities:"},
        {7, "1. Activity: Montage"},
        {8, "   Duration: 00:30:00"},
        {10, "   Permissible daily exposure: 02:00:00   (good)"},
        {11, "   Permissible daily exposure: 08:00:00   (acceptable)"},
        {12, "   This partial value results from the measurements:"},
        {14, "      1. Handle: "},
        {15, "      Total value: ahv = 5.000" + ms},
        {16, "      Cumulative measuring time: 00:30:00"},
        {18, "         Measurement: 1. " + day.f.Short(0) + ": Schleifer"},
        {19, "         Time of measurement: " + day.f.When(0)},
        {20, "         Measuring time: 00:30:00"},
        {21, "         Measured value: ahv = 5.000" + ms},
        {22, "            X value: ahw = 3.000" + ms},
        {25, "         Remarks: "},
        {34, "         composed of:"},
        {43, "            Contribution of Z value: 50% of the measured axes."},
    };
    // Fatal on purpose: the loop below indexes into the lines, and a shorter list would be read
    // past its end. It also shows that translating leaves the number of lines unchanged.
    ASSERT_EQ(lines.size(), day.Expected().size());
    for (const auto& [index, text] : expected)
        EXPECT_EQ(lines[index], text) << index;
}

TEST(EvalProtocolFile, ReadBackByAnIndependentReader) {
    EvpHandArmDayT day;
    TempDirT dir("pxevalprot");
    // Neither the folder "neu" nor an extension exists yet; the writer has to supply both.
    UnicodeString name = dir.ufile("neu/tag");
    // The name is also an output: the writer puts the completed name back, which the next line
    // checks. Without a written file the reader has nothing to read, hence the ASSERT.
    ASSERT_EQ(WriteEvaluationProtocol(day.f.tree, nullptr, name, TFormatSettings()), 0);
    EXPECT_EQ(name, dir.ufile("neu/tag.txt"));

    // The script reads raw bytes, so no newline conversion can hide a wrong line end: the counts
    // of LF, CR and CRLF must agree. Decoding with utf-8-sig drops the byte order mark, and the
    // text is passed on as UTF-8 bytes whatever the console encoding.
    dir.write(
        "read.py",
        "import sys\n"
        "b = open(sys.argv[1], 'rb').read()\n"
        "bom = b.startswith(b'\\xef\\xbb\\xbf')\n"
        "crlf = b.count(b'\\n') == b.count(b'\\r\\n') and b.count(b'\\r') == b.count(b'\\n')\n"
        "t = b.decode('utf-8-sig')\n"
        "print('bom', bom, 'crlf', crlf)\n"
        "sys.stdout.buffer.write('\\n'.join(t.split('\\r\\n')).encode('utf-8'))\n");
    const std::string out =
        CommandOutput("/usr/bin/python3 " + dir.file("read.py") + " " + dir.file("neu/tag.txt"));
    std::string expected = "bom True crlf True\n";
    expected += "Auswertungs-Protokoll fuer Messungen nach ISO 5349\n\n";
    // The list holds wide strings while the script's output is UTF-8, so the superscript two must
    // be converted before comparing.
    for (const auto& line : day.Expected())
        expected += line.ToUtf8() + "\n";
    // Two further line ends after the exposure, and the split leaves the
    // text after the last one.
    expected += "\n\n";
    EXPECT_EQ(out, expected);
}

TEST(EvalProtocolFile, MarkedOrAllDailyExposures) {
    EvpFixtureT f(140);
    f.Drop(f.Day(0), f.Stored(50, 1, 0, 0, 1, 600));
    // Needed before Day(1) can be used.
    f.tree.AddDailyExposure();
    f.Drop(f.Day(1), f.Stored(50, 2, 0, 0, 2, 600));
    // The descriptions serve as search marks that tell the two exposures apart in the written
    // text.
    f.Day(0)->node->description = "erste";
    f.Day(1)->node->description = "zweite";
    TempDirT dir("pxevalsel");

    // Each call writes over the same file. The name already ends in .txt and must come back
    // unchanged, without a second extension.
    auto written = [&](const EvalRowT* focused) {
        UnicodeString name = dir.ufile("p.txt");
        EXPECT_EQ(WriteEvaluationProtocol(f.tree, focused, name, TFormatSettings()), 0);
        EXPECT_EQ(name, dir.ufile("p.txt"));
        return LoadTextFile(name);
    };
    const UnicodeString all = written(nullptr);
    // Pos counts from 1 and returns 0 when the text is not found.
    EXPECT_GE(all.Pos("Tagesbelastung: erste"), 1);
    EXPECT_GT(all.Pos("Tagesbelastung: zweite"), all.Pos("Tagesbelastung: erste"));
    // The last six characters: the line end of the last protocol line and the two further ones
    // after the exposure.
    EXPECT_EQ(all.SubString(all.Length() - 5, 6), "\r\n\r\n\r\n");

    // A row deep in the second exposure marks it alone.
    const UnicodeString marked = written(f.Day(1)->Child(0)->Child(0)->Child(0)->Child(1));
    EXPECT_EQ(marked.Pos("Tagesbelastung: erste"), 0);
    EXPECT_GE(marked.Pos("Tagesbelastung: zweite"), 1);

    // Listing stops at the first top row that is no daily exposure.
    EvalRowT* foreign = f.tree.evalList.AddChild();
    // A top row whose node is not a daily exposure.
    NewEvalNode<EvalMaxT>(f.tree, *foreign)->Clear();
    // The new row was appended at the end, where it would cut off nothing. The swap puts it
    // between the two exposures, so "zweite" comes after the stop.
    std::swap(f.tree.evalList.children[1], f.tree.evalList.children[2]);
    const UnicodeString first = written(nullptr);
    EXPECT_GE(first.Pos("Tagesbelastung: erste"), 1);
    EXPECT_EQ(first.Pos("Tagesbelastung: zweite"), 0);
}

TEST(EvalProtocolFile, FailedWriteLeavesTheOldFile) {
    EvpHandArmDayT day;
    TempDirT dir("pxevalfail");
    dir.write("old.txt", "alter Inhalt");
    UnicodeString name = dir.ufile("old.txt");
    {
        // The limit lies far below the length of the protocol, so the write fails. The inner block
        // lifts it again before the test handles further files.
        ScopedFileSizeLimitT limit(64);
        // Without a limit in force the write would succeed and the test would prove nothing.
        ASSERT_TRUE(limit.ok());
        EXPECT_EQ(WriteEvaluationProtocol(day.f.tree, nullptr, name, TFormatSettings()), -102);
    }
    // A failed write must not have emptied or shortened the existing file.
    EXPECT_EQ(dir.read("old.txt"), "alter Inhalt");

    // A folder that cannot be made.
    dir.write("blocker", "x");
    // "blocker" is a plain file, so no folder can arise below it; this reports the same -102 as a
    // failed write.
    UnicodeString below = dir.ufile("blocker/sub/p");
    EXPECT_EQ(WriteEvaluationProtocol(day.f.tree, nullptr, below, TFormatSettings()), -102);
}

} // namespace
