// The channel's display settings: its seven keys after the signal frame's,
// read back, copied under another index, missing or odd keys; the limit line
// drawn from the limit rows and the rows as compared segments.
#include "Fennic3DRigSupport.h"
#include "SettingsKeys.h"

#include "Chart.h"
#include "Inihelper.h"
#include "SysUtils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using fennic3d_rig::Fennic3DRig;

// With no '=' in the line, find gives npos and substr returns the whole line, so a malformed entry
// shows up in the comparison.
std::string Key(const std::string& line) {
    return line.substr(0, line.find('='));
}

// The seven keys are counted from the end of the list, because the number of frame lines ahead of
// them depends on the type.
TEST(Fennic3DDisplaySettings, SevenKeysFollowTheSignalFramesLines) {
    Fennic3DRig rig;
    Fennic3DChannel* ch = rig.Channel();
    TStringList list;
    // Index -1 makes the channel write under its own index, 0 here; the copy below passes 3 and
    // gets that number in its keys instead.
    ch->WriteConfig(&list, -1);
    const auto lines = SettingsLines(list);
    // The sizes are unsigned: with fewer than seven lines, size() - 7 would wrap round and index
    // far outside the vector.
    ASSERT_GE(lines.size(), 7u);
    const std::vector<std::string> names = {"YMin 0", "YMax 0",  "PhaseMin 0", "PhaseMax 0",
                                            "PhaseRange 0", "Color 0", "Color2 0"};
    for (std::size_t i = 0; i < names.size(); ++i)
        EXPECT_EQ(Key(lines[lines.size() - 7 + i]), names[i]);
    // The signal frame's keys first; type 450 adds the acoustics frame's.
    if (ch->SignalFrame != nullptr) {
        ASSERT_GT(lines.size(), 7u);
        EXPECT_EQ(Key(lines.front()), "Input 0");
    }
    if (ch->AcousticFrame != nullptr) {
        bool acoustics = false;
        // Only lines ahead of the last seven are searched. Written as i + 7 < size(), the bound
        // needs no subtraction that could wrap.
        for (std::size_t i = 0; i + 7 < lines.size(); ++i)
            acoustics = acoustics || Key(lines[i]) == "AcousticWeighing 0";
        EXPECT_TRUE(acoustics);
    }

    TStringList copy;
    ch->WriteConfig(&copy, 3);
    EXPECT_EQ(Key(SettingsLines(copy).back()), "Color2 3");
}

TEST(Fennic3DDisplaySettings, WrittenSettingsReadBack) {
    Fennic3DRig rig;
    Fennic3DChannel* ch = rig.Channel();
    ch->ValueAxis->SetMinMax(0.5, 4.5);
    ch->PhaseAxis->SetMinMax(-90, 90);
    ch->PhaseRange = 2;
    // The three bytes differ, and so do the two colours, so swapped colour bytes or exchanged keys
    // would fail the comparison.
    ch->Color = static_cast<TColor>(0x123456);
    ch->Color2 = static_cast<TColor>(0x654321);
    TStringList list;
    ch->WriteConfig(&list, -1);

    // Every setting gets a value other than the written one, so the checks below pass only if
    // ReadConfig restores it.
    ch->ValueAxis->SetMinMax(0, 10);
    ch->PhaseAxis->SetMinMax(-180, 180);
    ch->PhaseRange = 0;
    ch->Color = clBlue;
    ch->Color2 = clBlue;
    ConfigIOT reader(&list);
    ch->ReadConfig(reader);
    EXPECT_DOUBLE_EQ(ch->ValueAxis->Minimum(), 0.5);
    EXPECT_DOUBLE_EQ(ch->ValueAxis->Maximum(), 4.5);
    EXPECT_DOUBLE_EQ(ch->PhaseAxis->Minimum(), -90);
    EXPECT_DOUBLE_EQ(ch->PhaseAxis->Maximum(), 90);
    EXPECT_EQ(ch->PhaseRange, 2);
    EXPECT_EQ(ch->Color, static_cast<TColor>(0x123456));
    EXPECT_EQ(ch->Color2, static_cast<TColor>(0x654321));
}

TEST(Fennic3DDisplaySettings, MissingOrOddKeysKeepTheSettings) {
    Fennic3DRig rig;
    Fennic3DChannel* ch = rig.Channel();
    ch->ValueAxis->SetMinMax(1, 3);
    ch->PhaseRange = 1;
    ch->Color = static_cast<TColor>(0x00AA00);
    // Keys of another channel index and an unknown phase range.
    TStringList list;
    // The rig's channel has index 0, so keys ending in 1 must not reach it.
    list.Add("YMin 1=7");
    list.Add("Color 1=255");
    // This key does match the channel, but its value is refused and the range stays 1.
    list.Add("PhaseRange 0=7");
    ConfigIOT reader(&list);
    ch->ReadConfig(reader);
    EXPECT_DOUBLE_EQ(ch->ValueAxis->Minimum(), 1);
    EXPECT_DOUBLE_EQ(ch->ValueAxis->Maximum(), 3);
    EXPECT_EQ(ch->PhaseRange, 1);
    EXPECT_EQ(ch->Color, static_cast<TColor>(0x00AA00));
}

TEST(Fennic3DDisplaySettings, LimitLineFromTheRows) {
    // x and nulls run in parallel, one entry per expected point, two points per row.
    struct Case {
        const char* name;
        std::vector<LimitRowT> rows;
        bool limitsOn;
        double hzToUnit;
        std::vector<double> x;
        std::vector<bool> nulls;
    };
    // A row is x1, y1, x2, y2 and its switch. The switched-off row still adds its points at 20 and
    // 30, but as nulls, which separates the pieces. With factor 60, x 10 and 20 become 600 and
    // 1200.
    const Case cases[] = {
        {"two pieces around a switched-off row",
         {{10, 1, 20, 2, true}, {20, 2, 30, 3, false}, {30, 3, 40, 4, true}},
         true,
         1.0,
         {10, 20, 20, 30, 30, 40},
         {false, false, true, true, false, false}},
        {"1/min", {{10, 1, 20, 2, true}}, true, 60.0, {600, 1200}, {false, false}},
        {"limits off", {{10, 1, 20, 2, true}}, false, 1.0, {}, {}},
    };
    Fennic3DRig rig;
    TFastLineSeries* series = rig.Channel()->LimitSeries;
    ASSERT_NE(series, nullptr);
    for (const Case& c : cases) {
        // All cases share one series, so the counts also show that each call replaces the points
        // of the one before.
        DrawLimitRows(series, c.rows, c.limitsOn, c.hzToUnit);
        ASSERT_EQ(series->Count(), static_cast<int>(c.x.size())) << c.name;
        for (std::size_t i = 0; i < c.x.size(); ++i) {
            EXPECT_DOUBLE_EQ(series->XValue(static_cast<int>(i)), c.x[i]) << c.name << i;
            EXPECT_EQ(series->IsNull(static_cast<int>(i)), c.nulls[i]) << c.name << i;
        }
    }
    // The channel draws the window's table: none yet, so an empty line.
    rig.form->limitsOn = true;
    rig.Channel()->DrawLimitLines();
    EXPECT_EQ(series->Count(), 0);
}

TEST(Fennic3DDisplaySettings, RowsBecomeRawSegments) {
    const std::vector<LimitRowT> rows = {{10, 20, 30, 40, true}, {1, 1, 2, 2, false}};
    // The scale divides the y values only: 20 / 2 = 10 and 40 / 2 = 20, while x stays 10 and 30.
    // The switched-off second row gives no segment.
    const auto linear = LimitSegments(rows, false, 2.0);
    ASSERT_EQ(linear.size(), 1u);
    EXPECT_FLOAT_EQ(linear[0].x1, 10);
    EXPECT_FLOAT_EQ(linear[0].y1, 10);
    EXPECT_FLOAT_EQ(linear[0].x2, 30);
    EXPECT_FLOAT_EQ(linear[0].y2, 20);
    // dB values are magnitudes first: 20 dB = 10, 40 dB = 100.
    const auto dB = LimitSegments(rows, true, 2.0);
    ASSERT_EQ(dB.size(), 1u);
    // The conversion comes before the scale: 10^(20/20) = 10, then 10 / 2 = 5; likewise 100 / 2 =
    // 50.
    EXPECT_FLOAT_EQ(dB[0].y1, 5);
    EXPECT_FLOAT_EQ(dB[0].y2, 50);
    // Without a usable scale nothing is compared.
    EXPECT_TRUE(LimitSegments(rows, false, 0.0).empty());
    // NaN needs its own case: it compares unequal to zero and is neither above nor below it.
    EXPECT_TRUE(LimitSegments(rows, false, NAN).empty());
}

} // namespace
