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

#include <algorithm>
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

// Settings lines of channel `channel`'s frequency (or order) curve,
// switched on.
std::vector<std::string> CurveLines(int channel, const std::vector<LimitPoint>& points,
                                    bool report = false, bool order = false) {
    const std::string s = (order ? "_o " : " ") + std::to_string(channel) + "=";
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
    TStringList lines = FennicRig::Lines(CurveLines(channel, points, report, frame->OrderMode));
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

// A 96 kHz input analysed up to 43 kHz: the last row runs to the input's
// low-pass corner, so a tone above 40 kHz is checked against it.
TEST(LimitCurve, LastRowReachesTheLowPassCornerOfAFastInput) {
    RigOptions o = LimitRig::Options();
    o.sampleRate = 96000.0;
    constexpr double kTone = 42000.0;
    // 0.5 s time window.
    LimitRig r({"fmaxAnalyze=43000", "TimeWindow=2"}, o);
    TForm_Fennic* form = r.rig.form;
    const double corner = 0.45 * o.sampleRate;
    ASSERT_DOUBLE_EQ(form->InputLowPass, corner);
    ASSERT_DOUBLE_EQ(form->GetAnalysisFmax(), 43000.0);

    r.rig.SetSine(0, kAmplitude, kTone);
    ASSERT_EQ(r.rig.SwitchOn(), 0);
    r.rig.Run(0.75);
    const FFTDataT* set = r.Channel()->CurrentResult;
    ASSERT_TRUE(set && set->HasData && set->Data);
    const double df = set->Data->Spacing();
    ASSERT_GT(df, 0.0);
    const FennicChannel* ch = r.Channel();
    const double toShown = ch->UnitFactor * ch->ParameterFactor * form->EnvelopeFactor;
    const double tone = r.rig.Magnitude(0, FennicChannel::kSpectrum,
                                        static_cast<unsigned>(std::lround(kTone / df))) *
                        toShown;
    // Whatever the front end's filter leaves of the tone, it stands far
    // above the flat curve; every line below 40 kHz stays under it.
    const double level = 0.1 * kAmplitude * ch->UnitFactor;
    ASSERT_GT(tone, 2.0 * level);
    double below40k = 0.0;
    for (unsigned k = 50; k < static_cast<unsigned>(40000.0 / df); ++k)
        below40k = std::max(below40k, r.rig.Magnitude(0, FennicChannel::kSpectrum, k) * toShown);
    ASSERT_LT(below40k, 0.5 * level);

    SetCurve(r.Frame(), 0, {{100, level, 1}});
    const std::vector<LimitRowT> rows = r.Frame()->GetRows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_DOUBLE_EQ(rows[0].x2, corner);
    r.Frame()->LimitViolated = false;
    r.Channel()->CheckLimitCurve();
    EXPECT_TRUE(r.Frame()->LimitViolated);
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

// ---- Editing with the mouse ----

namespace {

// Channel 1's curve (100, 2) - (200, 4) - (300, 3) on a value axis 0 to
// 10, the user on the limits page.
class LimitEditing : public ::testing::Test {
protected:
    LimitEditing()
        : r([] {
              std::vector<std::string> s =
                  CurveLines(0, {{100, 2, 1}, {200, 4, 1}, {300, 3, 1}});
              s.insert(s.end(), {"YMin 0=0", "YMax 0=10"});
              return s;
          }()) {}
    void SetUp() override {
        form->Button_SettingsClick(form->Button_Settings);
        form->PageControl_Settings->SetActivePage(form->TabSheet_Limits);
        form->Chart1->BottomAxis()->SetMinMax(0, 500);
        form->Chart1->EnsureLayout();
        ch->DrawLimitCurve();
        ASSERT_EQ(series->Count(), 6);
    }
    TPoint At(double x, double y) const {
        return TPoint{series->CalcXPosValue(x), series->CalcYPosValue(y)};
    }
    void Press(TPoint p) { form->Chart1->MouseDown(mbLeft, TShiftState(), p.X, p.Y); }
    void Release(TPoint p) { form->Chart1->MouseUp(mbLeft, TShiftState(), p.X, p.Y); }
    void Click(TPoint p) {
        Press(p);
        Release(p);
        form->Chart1->Click();
    }
    void Drag(TPoint from, TPoint to) {
        Press(from);
        form->Chart1->MouseMove(TShiftState(), to.X, to.Y);
        Release(to);
    }
    int FocusedRow() const {
        const TcxTreeListNode* node = frame->cxTreeList_Limits->FocusedNode();
        return node ? node->Index() : -1;
    }

    LimitRig r;
    TForm_Fennic* form = r.rig.form;
    FennicChannel* ch = r.Channel();
    TFrame_LimitFyx* frame = r.Frame();
    TLineSeries* series = ch->LimitSeries;
};

} // namespace

TEST_F(LimitEditing, AClickOnTheCurveStartsEditingOnlyOnTheLimitsPage) {
    form->PageControl_Settings->SetActivePage(form->TabSheet_Mode);
    Click(At(150, 3));
    EXPECT_FALSE(ch->DragTool->Active());
    EXPECT_FALSE(series->Pointer().Visible);

    form->PageControl_Settings->SetActivePage(form->TabSheet_Limits);
    // On the middle of the second segment: its start row is chosen.
    Click(At(250, 3.5));
    EXPECT_TRUE(ch->DragTool->Active());
    EXPECT_TRUE(series->Pointer().Visible);
    EXPECT_EQ(form->PageControl_Limits->ActivePage(), ch->LimitsTab);
    EXPECT_EQ(FocusedRow(), 1);
}

TEST_F(LimitEditing, DraggingAJunctionMovesBothSegmentsAndTheRows) {
    Click(At(150, 3));
    ASSERT_TRUE(ch->DragTool->Active());
    Drag(At(200, 4), At(250, 6));
    // The junction is one place: the end of row 0 and the start of row 1.
    const double x = series->XValue(1), y = series->YValue(1);
    EXPECT_NEAR(x, 250, 2);
    EXPECT_NEAR(y, 6, 0.1);
    EXPECT_DOUBLE_EQ(series->XValue(2), x);
    EXPECT_DOUBLE_EQ(series->YValue(2), y);
    const std::vector<LimitRowT> rows = frame->GetRows();
    EXPECT_DOUBLE_EQ(rows[0].x2, x);
    EXPECT_DOUBLE_EQ(rows[0].y2, y);
    EXPECT_DOUBLE_EQ(rows[1].x1, x);
    EXPECT_DOUBLE_EQ(rows[1].y1, y);
    EXPECT_EQ(FocusedRow(), 1);

    // Left of the previous segment's start it stops at that start; right
    // of the next point at that point.
    Drag(At(x, y), At(50, 5));
    EXPECT_DOUBLE_EQ(series->XValue(1), 100);
    EXPECT_DOUBLE_EQ(frame->GetRow(1).x1, 100);
    Drag(At(100, 5), At(400, 5));
    EXPECT_DOUBLE_EQ(series->XValue(2), 300);
    EXPECT_DOUBLE_EQ(frame->GetRow(0).x2, 300);

    // A click beside the curve ends the editing and draws the table.
    Click(At(450, 9));
    EXPECT_FALSE(ch->DragTool->Active());
    EXPECT_FALSE(series->Pointer().Visible);
    ASSERT_EQ(series->Count(), 6);
    EXPECT_DOUBLE_EQ(series->XValue(1), 300);
}

TEST_F(LimitEditing, TheEndsOfTheCurve) {
    Click(At(150, 3));
    // The first point moves alone and stays right of 0 and at or above the
    // lowest level of the table.
    Drag(At(100, 2), At(-20, 1));
    EXPECT_DOUBLE_EQ(series->XValue(0), 0);
    EXPECT_DOUBLE_EQ(frame->GetRow(0).x1, 0);
    EXPECT_NEAR(frame->GetRow(0).y1, 1, 0.1);
    Drag(At(0, 1), At(50, -1));
    EXPECT_DOUBLE_EQ(series->YValue(0), 0);
    EXPECT_DOUBLE_EQ(frame->GetRow(0).y1, 0);
    EXPECT_DOUBLE_EQ(series->XValue(1), 200);

    // The last point sets the level of the last segment and of the junction
    // before it; it stays at the end of the range.
    const double end = frame->MaxAbscissa * form->GetOrderFactor();
    series->SetYValue(5, 7);
    ch->OnLimitPointDragged(5);
    for (int i : {3, 4, 5})
        EXPECT_DOUBLE_EQ(series->YValue(i), 7);
    EXPECT_DOUBLE_EQ(series->XValue(5), end);
    EXPECT_DOUBLE_EQ(frame->GetRow(2).y1, 7);
    EXPECT_DOUBLE_EQ(frame->GetRow(2).y2, 7);
    EXPECT_DOUBLE_EQ(frame->GetRow(1).y2, 7);
    EXPECT_EQ(FocusedRow(), 2);

    // The point before the last one keeps the last segment level.
    series->SetYValue(3, 5);
    ch->OnLimitPointDragged(3);
    EXPECT_DOUBLE_EQ(series->YValue(5), 5);
    EXPECT_DOUBLE_EQ(frame->GetRow(2).y1, 5);
    EXPECT_DOUBLE_EQ(frame->GetRow(2).y2, 5);
}

// ---- Settings, copies and the order curve ----

TEST(LimitSettings, BothCurvesOfEveryChannelAreStoredAtTheFullFeatureLevel) {
    for (unsigned type : {410u, 400u}) {
        SCOPED_TRACE(type);
        RigOptions o = LimitRig::Options();
        o.type = type;
        LimitRig r(CurveLines(0, {{100, 2, 1}, {250.5, 0.0001, 0}}, true), o);
        const TStringList written = r.rig.Written();
        auto value = [&](const char* key) { return written.Values(key).ToUtf8(); };
        if (type == 400) {
            EXPECT_EQ(written.IndexOfName("LimitsOn 0"), -1);
            EXPECT_EQ(written.IndexOfName("LimitsOn_o 0"), -1);
            continue;
        }
        const struct {
            const char* key;
            const char* value;
        } keys[] = {{"LimitsOn 0", "1"},    {"CheckLimits 0", "1"},  {"LimitCount 0", "2"},
                    {"xLimit_1 0", "250.5"}, {"yLimit_1 0", "0.0001"}, {"LimitOn_1 0", "0"},
                    {"LimitsOn_o 0", "0"},  {"LimitCount_o 0", "0"}};
        for (const auto& k : keys)
            EXPECT_EQ(value(k.key), k.value) << k.key;
        // Frequency curve, order curve, then the channel's own keys.
        EXPECT_LT(written.IndexOfName("LimitOn_1 0"), written.IndexOfName("LimitsOn_o 0"));
        EXPECT_LT(written.IndexOfName("LimitCount_o 0"), written.IndexOfName("YMin 0"));

        // Read back into a fresh window: the same rows.
        std::vector<std::string> again;
        for (int i = 0; i < written.Count(); ++i)
            again.push_back(written.Strings(i).ToUtf8());
        LimitRig copy(again, o);
        const std::vector<LimitRowT> rows = copy.Frame()->GetRows();
        ASSERT_EQ(rows.size(), 2u);
        EXPECT_DOUBLE_EQ(rows[1].x1, 250.5);
        EXPECT_DOUBLE_EQ(rows[1].y1, 0.0001);
        EXPECT_EQ(rows[1].on, 0);
        EXPECT_TRUE(copy.Frame()->LimitsOn);
    }
}

TEST(LimitSettings, CopyingToTheOtherChannelsKeepsThePointsInEveryUnit) {
    for (int unit : {0, 1}) {
        SCOPED_TRACE(unit);
        RigOptions o = LimitRig::Options();
        std::vector<std::string> s = CurveLines(0, {{100, 2, 1}, {300, 3, 0}}, true);
        s.insert(s.end(), {"fUnit=" + std::to_string(unit), "LimitsOn 1=0", "LimitsOn 2=0"});
        LimitRig r(s, o);
        TForm_Fennic* form = r.rig.form;
        r.rig.Apply({r.rig.InputLine(1, 1), r.rig.InputLine(2, 2), "NumChannels=3"});
        while (form->NumChannels < 3)
            form->Button_AddChannelClick(nullptr);
        ASSERT_EQ(form->NumChannels, 3);
        const std::vector<LimitRowT> source = r.Frame(0)->GetRows();
        ASSERT_EQ(source.size(), 2u);
        // Shown in 1/min, stored in Hz.
        EXPECT_DOUBLE_EQ(source[0].x1, unit == 1 ? 6000 : 100);

        // The copy command of channel 1's tab.
        form->PageControl_LimitsCopySettings(form->PageControl_Limits, 0);
        for (int target : {1, 2}) {
            SCOPED_TRACE(target);
            const std::vector<LimitRowT> rows = r.Frame(target)->GetRows();
            ASSERT_EQ(rows.size(), source.size());
            for (std::size_t i = 0; i < rows.size(); ++i) {
                EXPECT_DOUBLE_EQ(rows[i].x1, source[i].x1);
                EXPECT_DOUBLE_EQ(rows[i].y1, source[i].y1);
                EXPECT_DOUBLE_EQ(rows[i].x2, source[i].x2);
                EXPECT_EQ(rows[i].on, source[i].on);
            }
            EXPECT_TRUE(r.Frame(target)->LimitsOn);
            EXPECT_TRUE(r.Frame(target)->CheckBox_CheckLimits->Checked());
            // The copy is drawn.
            EXPECT_EQ(r.Channel(target)->LimitSeries->Count(), 4);
            EXPECT_DOUBLE_EQ(r.Channel(target)->LimitSeries->XValue(0), source[0].x1);
        }
    }
}

TEST(LimitSettings, OrderAnalysisShowsTheOrderCurve) {
    LimitRig r;
    FennicChannel* ch = r.Channel();
    ASSERT_EQ(ch->CurrentLimitFrame, ch->FrequencyLimitFrame);
    EXPECT_TRUE(ch->FrequencyLimitFrame->Visible());
    EXPECT_FALSE(ch->OrderLimitFrame->Visible());
    EXPECT_TRUE(ch->OrderLimitFrame->OrderMode);
    EXPECT_FALSE(ch->FrequencyLimitFrame->OrderMode);
    EXPECT_EQ(ch->OrderLimitFrame->Name(), "Frame_LimitFyx_o1");
    EXPECT_EQ(ch->FrequencyLimitFrame->Name(), "Frame_LimitFyx_f1");
    EXPECT_EQ(ch->LimitsTab->Caption(), "1");

    ch->ShowOrderData();
    EXPECT_EQ(ch->CurrentLimitFrame, ch->OrderLimitFrame);
    EXPECT_EQ(ch->CurrentResult, ch->ResultSet(FennicChannel::kOrder));
    EXPECT_FALSE(ch->FrequencyLimitFrame->Visible());
    EXPECT_TRUE(ch->OrderLimitFrame->Visible());
    // The order rows are what the curve shows now.
    SetCurve(ch->OrderLimitFrame, 0, {{1, 2, 1}, {3, 4, 1}});
    ch->DrawLimitCurve();
    ASSERT_EQ(ch->LimitSeries->Count(), 4);
    EXPECT_DOUBLE_EQ(ch->LimitSeries->XValue(2), 3);

    ch->ShowFrequencyData();
    EXPECT_EQ(ch->CurrentLimitFrame, ch->FrequencyLimitFrame);
    EXPECT_EQ(ch->CurrentResult, ch->ResultSet(FennicChannel::kSpectrum));
    EXPECT_TRUE(ch->FrequencyLimitFrame->Visible());
    EXPECT_FALSE(ch->OrderLimitFrame->Visible());
}
