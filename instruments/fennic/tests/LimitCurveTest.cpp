// The channel's limit curves on the scripted rig: the rows of the limit
// frame as points of the curve, the check of a measured spectrum against the
// segments (thresholds of sloped segments from tests/data/limit_reference.py),
// the reporters told, editing the curve with the mouse, copying the limit
// settings to another channel and the switch between frequency and order
// limits.
#include "FennicRigSupport.h"

#include "FennicFrameFFT.h"
#include "FennicFrameLimit.h"
#include "FennicSignalFrames.h"
#include "InstrumentOutputs.h"
#include "OutputGeneric.h"
#include "TreeList.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using fennic_rig::FennicRig;
using fennic_rig::RigOptions;

constexpr double kLine = 125.0; // Hz, a line of the 1 Hz spectrum
constexpr double kAmplitude = 3.0;

// One point of a limit curve as the settings carry it.
struct LimitPoint {
    double x;
    double y;
    int on;
};

std::string Num(double v) {
    char text[64];
    std::snprintf(text, sizeof text, "%.10g", v);
    return text;
}

// Settings lines of channel `channel`'s frequency curve (switched on).
std::vector<std::string> CurveLines(int channel, const std::vector<LimitPoint>& points,
                                    bool report = false) {
    const std::string s = " " + std::to_string(channel) + "=";
    std::vector<std::string> lines{"LimitsOn" + s + "1", "CheckLimits" + s + (report ? "1" : "0"),
                                   "LimitCount" + s + std::to_string(points.size())};
    for (std::size_t i = 0; i < points.size(); ++i) {
        const std::string p = "_" + std::to_string(i) + s;
        lines.push_back("xLimit" + p + Num(points[i].x));
        lines.push_back("yLimit" + p + Num(points[i].y));
        lines.push_back("LimitOn" + p + std::to_string(points[i].on));
    }
    return lines;
}

// One channel in mode 1: 2048 samples per second, 1 s time window (1 Hz
// lines); the characteristic value is the peak.
class LimitRig {
public:
    explicit LimitRig(std::vector<std::string> extra = {}, RigOptions options = Options())
        : rig(options, Settings(std::move(extra))) {}

    static RigOptions Options() {
        RigOptions o;
        o.sampleRate = 2048.0;
        o.frameRate = 8.0;
        return o;
    }
    static std::vector<std::string> Settings(std::vector<std::string> extra) {
        std::vector<std::string> s{"Version=1.9", "Build=7000", "NumChannels=1", "Mode=1",
                                   "TimeWindow=3", "Parameter 0=0"};
        s.insert(s.end(), extra.begin(), extra.end());
        return s;
    }

    FennicChannel* Channel(int i = 0) const { return rig.Channel(i); }
    TFrame_LimitFyx* Frame(int i = 0) const { return Channel(i)->CurrentLimitFrame; }

    FennicRig rig;
};

} // namespace

// ---- The curve in the chart ----

TEST(LimitCurve, RowsBecomePointPairsAndRowsOffLeaveGaps) {
    LimitRig r(CurveLines(0, {{200, 3, 1}, {100, 1, 1}, {300, 2, 0}, {400, 5, 1}}));
    FennicChannel* ch = r.Channel();
    TLineSeries* series = ch->LimitSeries;
    ASSERT_NE(series, nullptr);
    ASSERT_TRUE(r.Frame()->LimitsOn);
    ch->DrawLimitCurve();
    const double end = r.Frame()->MaxAbscissa;
    struct Expected {
        double x, y;
        bool null;
    };
    // Sorted by x; each row runs to the next point, the last one level to
    // the end of the range.
    const std::vector<Expected> expected{{100, 1, false}, {200, 3, false}, {200, 3, false},
                                         {300, 2, false}, {300, 0, true},  {400, 0, true},
                                         {400, 5, false}, {end, 5, false}};
    ASSERT_EQ(series->Count(), static_cast<int>(expected.size()));
    for (int i = 0; i < series->Count(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_DOUBLE_EQ(series->XValue(i), expected[static_cast<std::size_t>(i)].x);
        EXPECT_EQ(series->IsNull(i), expected[static_cast<std::size_t>(i)].null);
        if (!expected[static_cast<std::size_t>(i)].null) {
            EXPECT_DOUBLE_EQ(series->YValue(i), expected[static_cast<std::size_t>(i)].y);
        }
    }
    // The gap is a break of the drawn line.
    EXPECT_EQ(series->Polylines().size(), 2u);
}

TEST(LimitCurve, NothingIsDrawnWhileOffOrWhileEditing) {
    LimitRig r(CurveLines(0, {{100, 1, 1}, {200, 2, 1}}));
    FennicChannel* ch = r.Channel();
    ch->DrawLimitCurve();
    ASSERT_EQ(ch->LimitSeries->Count(), 4);

    // While the drag tool edits the curve, table changes leave it alone.
    ch->DragTool->SetActive(true);
    r.Frame()->SetRowStart(0, 50, 1);
    ch->DrawLimitCurve();
    EXPECT_DOUBLE_EQ(ch->LimitSeries->XValue(0), 100);
    // Ending the editing draws the table again and hides the point marks.
    ch->LimitSeries->Pointer().Visible = true;
    ch->HideLimitCurve();
    EXPECT_FALSE(ch->DragTool->Active());
    EXPECT_FALSE(ch->LimitSeries->Pointer().Visible);
    EXPECT_DOUBLE_EQ(ch->LimitSeries->XValue(0), 50);

    // Switched off by the user: the series goes out of sight and is not
    // rebuilt.
    r.Frame()->CheckBox_LimitsOn->SetChecked(false);
    r.Frame()->CheckBox_LimitsOnClick(r.Frame()->CheckBox_LimitsOn);
    EXPECT_FALSE(ch->LimitSeries->Active());
    r.Frame()->SetRowStart(0, 70, 1);
    ch->DrawLimitCurve();
    EXPECT_DOUBLE_EQ(ch->LimitSeries->XValue(0), 50);
}

// ---- The check ----

namespace {

// The curve of a frame replaced as the settings would replace it.
void SetCurve(TFrame_LimitFyx* frame, int channel, const std::vector<LimitPoint>& points,
              bool report = false) {
    TStringList lines = FennicRig::Lines(CurveLines(channel, points, report));
    lines.Add("Version=1.9");
    lines.Add("Build=7000");
    ConfigIOT reader(&lines);
    frame->ReadConfig(reader, " " + UnicodeString(IntToStr(channel)));
}

// A sine of kAmplitude on the line kLine (Hann window: the two neighbours
// hold half of it, every other line next to nothing), measured for 1.5 s.
class LimitCheck : public ::testing::Test {
protected:
    explicit LimitCheck(RigOptions options = LimitRig::Options()) : r({}, options) {}

    void Measure() {
        r.rig.SetSine(0, kAmplitude, kLine);
        ASSERT_EQ(r.rig.SwitchOn(), 0);
        r.rig.Run(1.5);
        const FFTDataT* set = r.Channel()->CurrentResult;
        ASSERT_TRUE(set && set->HasData && set->Data);
        ASSERT_DOUBLE_EQ(set->Data->Spacing(), 1.0);
        const FennicChannel* ch = r.Channel();
        shown = r.rig.Magnitude(0, FennicChannel::kSpectrum, static_cast<unsigned>(kLine)) *
                ch->UnitFactor * ch->ParameterFactor * r.rig.form->EnvelopeFactor;
        // The peak value of the sine is what the user reads (the front end
        // adds a little).
        ASSERT_NEAR(shown, kAmplitude * ch->UnitFactor, 0.015 * kAmplitude * ch->UnitFactor);
    }
    bool Exceeded(const std::vector<LimitPoint>& points) {
        SetCurve(r.Frame(), 0, points);
        r.Frame()->LimitViolated = !r.Frame()->LimitViolated;
        r.Channel()->CheckLimitCurve();
        return r.Frame()->LimitViolated;
    }
    void LogarithmicAxis(bool on) {
        r.rig.form->CheckBox_yLogAxis->SetChecked(on);
        r.rig.form->CheckBox_yLogAxisClick(r.rig.form->CheckBox_yLogAxis);
    }

    LimitRig r;
    // The amplitude of the line as the chart shows it.
    double shown = 0;
};

} // namespace

TEST_F(LimitCheck, LevelVerticalAndStraightSegmentsAgainstTheLine) {
    Measure();
    const double d = shown;
    struct Case {
        const char* what;
        std::vector<LimitPoint> points;
        bool exceeded;
    };
    const std::vector<Case> cases{
        {"level above the line", {{100, 1.02 * d, 1}, {200, 1.02 * d, 0}}, false},
        {"level below the line", {{100, 0.98 * d, 1}, {200, 0.98 * d, 0}}, true},
        {"level ending before the line", {{100, 0.6 * d, 1}, {124, 0.6 * d, 0}}, false},
        {"level ending on the line", {{100, 0.6 * d, 1}, {125, 0.6 * d, 0}}, true},
        {"level starting after the line", {{125.5, 0.6 * d, 1}, {200, 0.6 * d, 0}}, false},
        {"vertical above the line", {{125, 1.02 * d, 1}, {125, 0.1 * d, 0}}, false},
        {"vertical below the line", {{125, 0.98 * d, 1}, {125, 0.1 * d, 0}}, true},
        // Straight: 0.2 d at 100 Hz to 1.2 d at 150 Hz is 0.7 d at 125 Hz.
        {"rising through the line", {{100, 0.2 * d, 1}, {150, 1.2 * d, 0}}, true},
        // 1.8 d at 100 Hz to 0.6 d at 200 Hz is 1.5 d at 125 Hz.
        {"falling above the line", {{100, 1.8 * d, 1}, {200, 0.6 * d, 0}}, false},
        // The last row runs level to the end of the range.
        {"last row", {{10, 5 * d, 0}, {120, 0.9 * d, 1}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Exceeded(c.points), c.exceeded);
    }
}

TEST_F(LimitCheck, ACurveOffOrWithoutSegmentsKeepsTheResult) {
    Measure();
    SetCurve(r.Frame(), 0, {{100, 0.5 * shown, 0}});
    r.Frame()->LimitViolated = true;
    r.Channel()->CheckLimitCurve();
    EXPECT_TRUE(r.Frame()->LimitViolated);

    SetCurve(r.Frame(), 0, {{100, 0.5 * shown, 1}});
    r.Frame()->CheckBox_LimitsOn->SetChecked(false);
    r.Frame()->CheckBox_LimitsOnClick(r.Frame()->CheckBox_LimitsOn);
    r.Channel()->CheckLimitCurve();
    EXPECT_FALSE(r.Frame()->LimitViolated);
}

// Sloped segments between 10 and 100 (scaled), thresholds at 125 Hz from
// the reference script: exponential on a logarithmic scale, straight on a
// linear one.
struct SlopeCase {
    double x1, y1, x2, y2, f;
    bool dB;
    double exponential, linear;
};
const std::vector<SlopeCase> kSlopes{
    {100, 20, 200, 40, 125, true, 17.7827941, 32.5},
    {100, 40, 200, 20, 125, true, 56.2341325, 77.5},
    {100, 10, 200, 100, 125, false, 17.7827941, 32.5},
    {50, 1, 250, 1000, 125, false, 13.3352143, 375.625},
};

TEST_F(LimitCheck, SlopedSegmentsOnLinearAndLogarithmicScales) {
    Measure();
    for (const SlopeCase& s : kSlopes) {
        if (s.dB)
            continue;
        for (bool logarithmic : {false, true}) {
            LogarithmicAxis(logarithmic);
            // The curve scaled so that one threshold lies 2 % above or
            // below the line.
            for (bool onExponential : {false, true})
                for (double ratio : {0.98, 1.02}) {
                    const double c =
                        ratio * shown / (onExponential ? s.exponential : s.linear);
                    const double threshold = c * (logarithmic ? s.exponential : s.linear);
                    SCOPED_TRACE(::testing::Message()
                                 << s.x1 << ".." << s.x2 << " log " << logarithmic << " ratio "
                                 << ratio << " threshold " << threshold / shown);
                    EXPECT_EQ(Exceeded({{s.x1, c * s.y1, 1}, {s.x2, c * s.y2, 0}}),
                              shown > threshold);
                }
        }
    }
}

// In dB the rows are levels: a segment from 20 to 40 dB compares with 10 to
// 100 times the reference, exponentially in between, whatever the axis.
TEST_F(LimitCheck, SlopedSegmentsInDecibels) {
    TComboBox* units = r.Channel()->SignalFrame->ComboBox_Unit;
    const int entry = units->Items()->IndexOf("dB");
    ASSERT_GE(entry, 0);
    units->UserSelect(entry);
    ASSERT_TRUE(r.Channel()->DBDisplay);
    Measure();
    for (const SlopeCase& s : kSlopes) {
        if (!s.dB)
            continue;
        for (double ratio : {0.98, 1.02}) {
            SCOPED_TRACE(::testing::Message() << s.y1 << ".." << s.y2 << " dB, ratio " << ratio);
            // Shifted so that the threshold at the line is ratio times it.
            const double shift = 20.0 * std::log10(ratio * shown / s.exponential);
            EXPECT_EQ(Exceeded({{s.x1, s.y1 + shift, 1}, {s.x2, s.y2 + shift, 0}}), ratio < 1.0);
        }
    }
}

TEST_F(LimitCheck, ASegmentEndingAtZeroOnALogarithmicScale) {
    Measure();
    // The end stays off the last line, which is not 0 either.
    const std::vector<LimitPoint> curve{{100, 10 * shown, 1}, {199.5, 0, 0}};
    // Straight: 7.5 times the line at 125 Hz, and far above the noise up to
    // 199 Hz.
    EXPECT_FALSE(Exceeded(curve));
    // Logarithmic: every line between the ends that is not 0 exceeds it.
    LogarithmicAxis(true);
    EXPECT_TRUE(Exceeded(curve));
}

// ---- The reporters ----

namespace {

// A reporter that records the states it is told.
class StateRecorder : public OutputGenericT {
public:
    StateRecorder() : OutputGenericT(nullptr) {
        Kind = 2;
        Name = FullName = "Anzeige";
        Init();
    }
    int OutputState(int state) override {
        states.push_back(state);
        return 0;
    }
    std::vector<int> states;
};

} // namespace

TEST_F(LimitCheck, ReportersHearTheExceedanceOnlyWithReportingOn) {
    StateRecorder reporter;
    OutputInfo info;
    info.Output = &reporter;
    r.rig.form->UsedOutputs.push_back(info);
    Measure();
    TForm_Fennic* form = r.rig.form;
    TFrame_LimitFyx* frame = r.Frame();
    SetCurve(frame, 0, {{100, 1.02 * shown, 1}, {200, 1.02 * shown, 0}}, true);
    // The level of the one segment as the user edits it.
    auto level = [&](double ratio) {
        frame->SetRowStart(0, 100, ratio * shown);
        frame->SetRowEnd(0, 200, ratio * shown);
        form->EvaluateLimitStates();
    };
    // Reporters switched on globally are told the state at once.
    form->NotifyGlobalOutputOn();
    reporter.states.clear();
    form->EvaluateLimitStates();
    EXPECT_EQ(reporter.states, (std::vector<int>{0}));
    level(0.98);
    EXPECT_EQ(reporter.states, (std::vector<int>{0, 2}));
    // Unchanged: nothing more to tell.
    form->EvaluateLimitStates();
    EXPECT_EQ(reporter.states, (std::vector<int>{0, 2}));
    level(1.02);
    EXPECT_EQ(reporter.states, (std::vector<int>{0, 2, 0}));

    // Without "Melden" an exceedance is no reported violation.
    frame->CheckBox_CheckLimits->SetChecked(false);
    form->NotifyGlobalOutputOn();
    level(0.98);
    EXPECT_TRUE(frame->LimitViolated);
    EXPECT_EQ(reporter.states, (std::vector<int>{0, 2, 0, 0}));
    form->UsedOutputs.clear();
}
