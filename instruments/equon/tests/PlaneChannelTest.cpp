// A plane's channel as its frames and the window use it: fixed-position
// angles and labels against the rule worked out here, rotations, the
// switches between fixed positions and free angles, showing and hiding the
// plane, and the plane's settings keys in their order and suffixes.
#include "Chart.h"
#include "Classes.h"
#include "EquonChannel.h"
#include "EquonTestWindow.h"
#include "Inihelper.h"
#include "InstrumentRig.h"
#include "ListCtrls.h"
#include "EquonRig.h"
#include "RunManager.h"
#include "SettingsKeys.h"
#include "StdCtrls.h"
#include "TForm_Equon.h"
#include "TFrame_Cal.h"
#include "TFrame_CorrectionPreset.h"
#include "TFrame_CorrectionSum.h"
#include "TFrame_Journey.h"
#include "TFrame_Rotor.h"
#include "TFrame_Target.h"
#include "TFrame_TargetPlane.h"
#include "TFrame_Tolerance.h"
#include "TFrame_Unit.h"
#include "TreeList.h"
#include "VAZEndpoint.h"
#include "VAZFactories.h"
#include "VAZInput.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace planechannel {

// Drives the channels of a balancing window and compares what they show, store and connect with
// rules worked out beside each check. Most tests build a bare window, set a plane up through its
// frames as a user would, and read the result from the channel, its frames or its settings lines.
// The tests of signal chains use a rig with inputs instead, build the chain through the channel
// and walk it from the endpoint up to the input. Every test builds its own window or rig, so no
// state passes between them. Angles are held in radians, and kDeg converts the degrees written in
// the cases.
constexpr double kDeg = std::numbers::pi / 180.0;

// Turns a channel's settings into plain strings, so that two channels can be compared whole with
// one vector comparison, order of the keys included.
std::vector<std::string> Written(EquonChannel& channel) {
    TStringList lines;
    channel.WriteConfig(&lines);
    return SettingsLines(lines);
}

// Position of the first line whose key starts with key; -1 without one.
int LineOf(const std::vector<std::string>& lines, const std::string& key) {
    // Searching backwards from position 0 can match only at the start of the line, so this is a
    // prefix test. Callers end the key with "=" to keep a longer key with the same beginning from
    // matching.
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (lines[i].rfind(key, 0) == 0)
            return static_cast<int>(i);
    return -1;
}

// A window on the rig with plane A on input 0 and, with two planes, plane B
// on input b; the speed from input 0's trigger line.
class PlaneRig : public equontest::RigT<> {
public:
    using InstrumentRigT::InstrumentRigT;
    // Input b matters only with two planes. Passing 0 puts both planes on one input, which the
    // sharing test relies on.
    void UsePlanes(int planes, int b = 1) { equontest::UsePlanes(*form, planes, b); }
};

// The modules between an endpoint and its input, from the endpoint up.
std::vector<VAZModule*> ChainAbove(const VAZModule* endpoint) {
    // The endpoint itself is left out and the input comes last. An unconnected endpoint gives an
    // empty vector, so callers check the size before they index into it.
    std::vector<VAZModule*> chain;
    for (VAZModule* m = endpoint->GetParent(); m != nullptr; m = m->GetParent())
        chain.push_back(m);
    return chain;
}

} // namespace planechannel

TEST(PlaneChannel, FixedPositionAnglesCountFromTheWindowsFirstNumber) {
    struct Case {
        int first;
        int position;
        double degrees;
    };
    // Four positions, the first at 10°.
    TForm_Equon window;
    EquonChannel& a = *window.Channels[0];
    equontest::UseFixedPositions(a, "4", "10");
    // With four positions a step is 90°, so the angle is (position - first) * 90 + 10. Position 3
    // counted from 1 gives 2 * 90 + 10 = 190, counted from 0 it gives 280. The last case expects
    // 370: a full turn is not folded back to 10.
    for (const Case c : {Case{1, 3, 190.0}, Case{0, 3, 280.0}, Case{1, 1, 10.0}, Case{9, 9, 10.0},
                         Case{0, 4, 370.0}}) {
        SCOPED_TRACE(c.first * 10 + c.position);
        window.MainParams.FixPosStartIndex = c.first;
        EXPECT_NEAR(a.AngleFromFixedPosition(c.position) / planechannel::kDeg, c.degrees, 1e-9);
        // The same rule in radians, from the half step pi / 4: for first 1 and position 3 it is 4
        // * pi / 4 = pi, plus the start angle. It guards against a slip in the degrees typed into
        // the table.
        const double rule =
            (2.0 * c.position - 2.0 * c.first) * std::numbers::pi / 4 + 10.0 * planechannel::kDeg;
        EXPECT_NEAR(a.AngleFromFixedPosition(c.position), rule, 1e-12);
    }
}

TEST(PlaneChannel, CircleLabelsNumberAtMostTwelvePositions) {
    struct Case {
        const char* count;
        bool clockwise;
        int first;
        int index;
        const char* text;
    };
    // The cases fit a label step of count / 12 rounded up: 36 positions label every third line, so
    // index 3 reads "4" and index 4 is blank, while 13 positions already label every second one.
    // Clockwise labels count down from the count: with 8 positions index 1 is the eighth position,
    // "8" when counting from 1 and "7" from 0. Index 0 stays the first position.
    const Case cases[] = {
        {"36", false, 1, 0, "1"},   {"36", false, 1, 3, "4"}, {"36", false, 1, 4, ""},
        {"36", false, 0, 33, "33"}, {"13", false, 1, 2, "3"}, {"13", false, 1, 1, ""},
        {"12", false, 1, 11, "12"}, {"12", false, 0, 5, "5"}, {"8", true, 1, 1, "8"},
        {"8", true, 0, 1, "7"},     {"8", true, 1, 0, "1"},   {"3", false, 1, 2, "3"},
    };
    TForm_Equon window;
    EquonChannel& a = *window.Channels[0];
    // This puts the plane into fixed-position mode once; the loop then types only a new count.
    equontest::UseFixedPositions(a, "4", "0");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.count) + "/" + std::to_string(c.index));
        window.MainParams.FixPosStartIndex = c.first;
        equontest::Type(a.Frame_Rotor->VrNumEdit_NumFixed, c.count);
        ASSERT_EQ(a.GetFixedPositionCount(), std::stoi(c.count));
        TPolarSeries series(nullptr);
        series.ClockWiseLabels = c.clockwise;
        // The text starts out filled, so that an expected blank proves the label was cleared and
        // not merely left alone.
        UnicodeString text = "30";
        a.FixedPositionLabel(&series, c.index, text);
        EXPECT_EQ(text.ToUtf8(), c.text);
    }
    // Free angles keep the chart's own text.
    UnicodeString text = "30";
    // Channel 1 was never switched to fixed positions. It gets no series either, so the free-angle
    // case must do without one.
    window.Channels[1]->FixedPositionLabel(nullptr, 1, text);
    EXPECT_EQ(text, "30");
}

TEST(PlaneChannel, TheAxisTurnsByTheStartAngleOnlyWithFixedPositions) {
    struct Case {
        bool math;
        bool fixed;
        double axis;
        int zero;
    };
    // Rotation 90°, start angle 10.6°.
    for (const Case c : {Case{true, true, 100.6, 100}, Case{false, true, 79.4, 79},
                         Case{true, false, 90.0, 90}, Case{false, false, 90.0, 90}}) {
        // The two flags become a two-digit trace number, for example 10 for math direction with
        // free angles.
        SCOPED_TRACE(c.math * 10 + c.fixed);
        TForm_Equon window;
        window.MainParams.AngleRotation = 90;
        window.MainParams.AngleDirMath = c.math;
        EquonChannel& b = *window.Channels[1];
        if (c.fixed)
            equontest::UseFixedPositions(b, "4", "0");
        // The start angle is set in both modes, so the free-angle cases prove that it is ignored
        // there. It has to come after UseFixedPositions, which types a start angle of 0 and would
        // overwrite it.
        b.Frame_Rotor->FixedStartPos.Value = 10.6 * planechannel::kDeg;
        b.UpdateZeroAngle();
        EXPECT_DOUBLE_EQ(b.GetDisplayRotation(), 90.0);
        // The math direction adds the start angle, 90 + 10.6 = 100.6, and the other subtracts it,
        // 90 - 10.6 = 79.4. ZeroAngle is the whole-degree part of this, 100 or 79, while the
        // display rotation stays at 90 throughout.
        EXPECT_NEAR(b.GetAxisRotation(), c.axis, 1e-9);
        EXPECT_EQ(b.ZeroAngleRotation, 90);
        EXPECT_EQ(b.ZeroAngle, c.zero);
    }
}

TEST(PlaneChannel, SwitchingToFixedPositionsAndBackMovesThePlanesFrames) {
    TForm_Equon window;
    // Positions numbered from 1, as the numbers below are.
    window.MainParams.FixPosStartIndex = 1;
    // Plane B must be in use here, because a plane outside the job does not bring up the group box
    // checked below.
    window.Frame_RunManager->PlaneCount = 2;
    EquonChannel& b = *window.Channels[1];
    EXPECT_FALSE(window.GroupBox_FixPosStart->Visible());
    EXPECT_EQ(b.ApplyFixedPosition(), 0);

    equontest::UseFixedPositions(b, "6", "20");
    EXPECT_TRUE(b.FixedPositions);
    EXPECT_TRUE(window.AnyPlaneUsesFixedPositions());
    EXPECT_TRUE(window.GroupBox_FixPosStart->Visible());
    EXPECT_TRUE(b.Frame_CalPreset->VrNumEdit_FixPos->Visible());
    // Counted from 1, six positions end at number 6, which is the highest one the preset may
    // accept.
    EXPECT_EQ(b.Frame_CalPreset->CalFixPos.Upper, 6);
    EXPECT_NEAR(b.Frame_CalPreset->CalAngle.Value, 20.0 * planechannel::kDeg, 1e-12);
    // The return value is the number of positions in force; 0 stands for free angles, as before
    // the switch and after switching back.
    EXPECT_EQ(b.ApplyFixedPosition(), 6);
    // The plane's correction summary numbers its rows by position.
    EXPECT_TRUE(b.Frame_CorrectionSum->FixedPositionMode);
    EXPECT_TRUE(b.Frame_CorrectionSum->cxCol_FP->Visible);
    EXPECT_EQ(b.Frame_CorrectionSum->cxCol_FP->MaxValue, 6.0);
    // Six positions share the circle in steps of 360 / 6 = 60°. Free angles use the 30° grid that
    // plane A still shows.
    EXPECT_DOUBLE_EQ(b.Frame_CorrectionSum->AxisSeries->AngleIncrement, 60.0);
    // The plane's journey view draws one grid line per position.
    EXPECT_DOUBLE_EQ(b.Frame_Journey->AxisSeries->AngleIncrement, 60.0);
    EXPECT_DOUBLE_EQ(window.Channels[0]->Frame_Journey->AxisSeries->AngleIncrement, 30.0);
    // Plane A is untouched.
    EXPECT_FALSE(window.Channels[0]->FixedPositions);
    EXPECT_FALSE(window.Channels[0]->Frame_CalPreset->VrNumEdit_FixPos->Visible());

    // Going back through the radio button, not a channel call, also proves that the frame's
    // control reaches the channel.
    b.Frame_Rotor->RadioButton_AllPositions->SetChecked(true);
    EXPECT_FALSE(b.FixedPositions);
    EXPECT_FALSE(window.GroupBox_FixPosStart->Visible());
    EXPECT_FALSE(b.Frame_CalPreset->VrNumEdit_FixPos->Visible());
    EXPECT_FALSE(b.Frame_CorrectionSum->FixedPositionMode);
    EXPECT_DOUBLE_EQ(b.Frame_CorrectionSum->AxisSeries->AngleIncrement, 30.0);
    EXPECT_DOUBLE_EQ(b.Frame_Journey->AxisSeries->AngleIncrement, 30.0);
    EXPECT_EQ(b.ApplyFixedPosition(), 0);
}

TEST(PlaneChannel, APlaneNotInUseDoesNotShowTheFixedPositionCount) {
    TForm_Equon window;
    window.Frame_RunManager->PlaneCount = 1;
    // Only plane A belongs to the job, so plane B's choice must not bring up a setting that
    // concerns the whole window.
    equontest::UseFixedPositions(*window.Channels[1], "4", "0");
    EXPECT_FALSE(window.GroupBox_FixPosStart->Visible());
}

TEST(PlaneChannel, TheToleranceLeftInTheFrameIsThePlanesTolerance) {
    TForm_Equon window;
    equontest::UseUnbalanceAim(window);
    EquonChannel& a = *window.Channels[0];
    // Unbalance aim: typed in g•mm, kept in kg•m.
    equontest::Type(a.Frame_Tolerance->VrNumEdit_Tolerance, "40");
    // 40 g•mm is 40 * 1e-3 kg * 1e-3 m = 40e-6 kg•m. With values this small the permitted
    // difference has to be far smaller still, or a wrong unit factor could slip through.
    EXPECT_NEAR(a.GetTolerance(), 40e-6, 1e-18);
}

TEST(PlaneChannel, HidingAPlaneHidesItsFramesAndShowingBringsThemBack) {
    TForm_Equon window;
    EquonChannel& b = *window.Channels[1];
    // The correction summary is kept out of this list because it does not follow the same rule:
    // showing plane B leaves its summary hidden.
    const std::vector<TControl*> frames = {b.Frame_Rotor,       b.Frame_Tolerance,
                                           b.Frame_TargetPlane, b.Frame_Journey,
                                           b.Frame_CalPreset,   b.Frame_CorrectionPreset};
    ASSERT_EQ(b.Frame_Journey, window.Frame_Journey_2);
    // Band 2 of the journey table holds plane B's columns.
    const TcxTreeListBand* band = window.cxTreeList_Journey->Bands(2);
    // Ties the band number to plane B's mass column first. If the table's bands were rearranged,
    // the visibility checks below would otherwise look at the wrong one.
    ASSERT_EQ(window.JourneyMassColumn(1)->Band(), band);
    b.HidePlane();
    EXPECT_FALSE(b.Active);
    for (TControl* f : frames)
        EXPECT_FALSE(f->Visible()) << f->Name().ToUtf8();
    EXPECT_FALSE(b.Frame_CorrectionSum->Visible());
    EXPECT_FALSE(band->Visible);
    EXPECT_TRUE(window.cxTreeList_Journey->Bands(1)->Visible);
    b.ShowPlane();
    EXPECT_TRUE(b.Active);
    for (TControl* f : frames)
        EXPECT_TRUE(f->Visible()) << f->Name().ToUtf8();
    EXPECT_TRUE(band->Visible);
    // Only plane A's correction summary comes to the front.
    EXPECT_FALSE(b.Frame_CorrectionSum->Visible());
    // Plane A goes through the same round, to show that its summary does come back where plane B's
    // did not.
    EquonChannel& a = *window.Channels[0];
    a.HidePlane();
    EXPECT_FALSE(a.Frame_CorrectionSum->Visible());
    a.ShowPlane();
    EXPECT_TRUE(a.Frame_CorrectionSum->Visible());
    // Each channel made its own, bound to its plane.
    EXPECT_EQ(a.Frame_CorrectionSum->Name(), "FrameSummary0");
    EXPECT_EQ(b.Frame_CorrectionSum->Name(), "FrameSummary1");
    EXPECT_EQ(b.Frame_CorrectionSum->Channel, &b);
    EXPECT_EQ(b.Frame_CorrectionSum->Owner(), &window);
    EXPECT_EQ(b.Frame_CorrectionSum->Align(), alTop);
    // Channels count from 0 but the window's frames from 1, so channel 0 owns the frames ending in
    // _1. The summaries made by the channels carry the channel's own number, as in FrameSummary0.
    EXPECT_EQ(window.Channels[0]->Frame_Rotor, window.Frame_Rotor_1);
    EXPECT_EQ(b.Frame_Rotor, window.Frame_Rotor_2);
    EXPECT_EQ(b.Frame_TargetPlane, window.Frame_Target->Frame_TargetPlane_2);
}

TEST(PlaneChannel, PlaneKeysComeInTheirOrderAndReadBackUnderBothSuffixes) {
    TForm_Equon window;
    // The aim decides the unit in which the tolerance below is typed, so it is chosen first.
    equontest::UseUnbalanceAim(window);
    EquonChannel& b = *window.Channels[1];
    equontest::Type(b.Frame_Rotor->VrNumEdit_RotorRadius, "250");
    equontest::UseFixedPositions(b, "5", "0");
    equontest::Type(b.Frame_Tolerance->VrNumEdit_Tolerance, "3");
    equontest::Type(b.Frame_CalPreset->VrNumEdit_Mass, "7.5");
    b.Frame_CorrectionPreset->Frame_CorrectionSetup->SetCorrectionMode(1, 1);
    TcxTreeList* table = window.Frame_Target->cxTreeList_UAdd;
    // The column's place is asked for instead of fixed, so the test does not depend on the order
    // of the table's columns.
    const int column = window.Frame_Target->cxCol_UAdd_2->ItemIndex();
    // Ticks the third row for plane B. Row indexes appear in the keys, so just UAddOn2_Pl1 must
    // read 1 and its neighbours 0.
    table->Items(2)->SetValues(column, 1);

    const std::vector<std::string> lines = planechannel::Written(b);
    // The target assignments, then rotor, tolerance, test mass and
    // correction set-up, all with plane B's suffix.
    for (int r = 0; r < 9; ++r)
        EXPECT_EQ(lines.at(static_cast<std::size_t>(r)),
                  "UAddOn" + std::to_string(r) + "_Pl1=" + (r == 2 ? "1" : "0"));
    const int rotor = planechannel::LineOf(lines, "RotorRadius_Pl1=");
    const int tolerance = planechannel::LineOf(lines, "Tolerance_Pl1=");
    const int mass = planechannel::LineOf(lines, "CalMass_Pl1=");
    const int setup = planechannel::LineOf(lines, "MaxAddMass_Pl1=");
    // The nine assignment lines take indexes 0 to 8, so the rotor's settings begin at 9. A key
    // that is not found gives -1 and fails one of the comparisons that follow.
    EXPECT_EQ(rotor, 9);
    EXPECT_LT(rotor, tolerance);
    EXPECT_LT(tolerance, mass);
    EXPECT_LT(mass, setup);
    for (const std::string& line : lines)
        EXPECT_NE(line.find("_Pl1="), std::string::npos) << line;

    struct Case {
        int version;
        const char* from;
    };
    // The key suffix depends on the version handed to ReadConfig: 108 still reads _Ch1, 109 and
    // later read _Pl1. Both sides of that boundary are tried.
    for (const Case c : {Case{109, "_Pl1"}, Case{200, "_Pl1"}, Case{108, "_Ch1"}}) {
        SCOPED_TRACE(c.version);
        TStringList text;
        for (std::string line : lines) {
            // Each line was just checked to contain the suffix. Without it find would return npos
            // and replace would throw std::out_of_range.
            line.replace(line.find("_Pl1"), 4, c.from);
            text.Add(UnicodeString::FromUtf8(line));
        }
        ConfigIOT config(&text);
        TForm_Equon other;
        EquonChannel& back = *other.Channels[1];
        back.ReadConfig(&config, c.version);
        // Writing uses _Pl1 whatever was read, so settings that came in under _Ch1 must also give
        // back the original lines.
        EXPECT_EQ(planechannel::Written(back), lines);
        EXPECT_TRUE(back.FixedPositions);
        EXPECT_EQ(back.GetFixedPositionCount(), 5);
        EXPECT_NEAR(back.GetTolerance(), 3e-6, 1e-18);
        // The other plane reads nothing of it.
        EXPECT_EQ(planechannel::Written(*other.Channels[0]),
                  planechannel::Written(*TForm_Equon().Channels[0]));
    }
    // Keys of the other suffix are not read.
    TStringList text;
    for (const std::string& line : lines)
        text.Add(UnicodeString::FromUtf8(line));
    ConfigIOT config(&text);
    TForm_Equon old;
    // Version 100 looks for _Ch1 while the text holds _Pl1, so the plane keeps its default of free
    // angles although the text describes five positions.
    old.Channels[1]->ReadConfig(&config, 100);
    EXPECT_FALSE(old.Channels[1]->FixedPositions);
}

TEST(PlaneChannel, TheMeasurementChainFiltersToTheSpeedBandWhereTheInputPassesMore) {
    struct Case {
        double speed;
        double deviation; // percent
        bool lowPass;
        bool highPass;
    };
    // The rig's inputs pass up to 0.45 x 12 kHz; the band spans about 0.61
    // to 1.63 times the speed for order 4.
    const Case cases[] = {
        {40.0, 2.0, true, true}, {25.0, 10.0, true, true}, {4000.0, 2.0, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speed);
        planechannel::PlaneRig rig;
        rig.UsePlanes(1);
        TForm_Equon& window = *rig.form;
        VAZInput* input = rig.inputs[0].get();
        window.ReferenceSpeed = c.speed;
        window.MainParams.SpeedDeviation = c.deviation;
        // The speed and its deviation must be set before this call, and the band must exist before
        // the chain is built, since the filters' cut-offs are checked against it.
        window.ComputeSpeedBand();
        window.Channels[0]->ConnectMeasurementChain();

        const double d = c.deviation / 100.0;
        // About 0.613; the exponent is 1 / (2 * 4) for filter order 4. At 40 Hz with 2 % deviation
        // the band runs from 0.613 * 39.2 = 24.0 Hz to 40.8 / 0.613 = 66.5 Hz.
        const double k = std::pow(0.02, 1.0 / 8.0);
        const double upper = (1.0 + d) * c.speed / k;
        const double lower = k * c.speed * (1.0 - d);
        // Confirms that the rig's input limits really put this case where the table says, before
        // the chain is judged by it.
        ASSERT_EQ(upper < input->GetfLP(), c.lowPass);
        ASSERT_EQ(lower > input->GetfHP(), c.highPass);

        const auto chain = planechannel::ChainAbove(window.Channels[0]->VectorEndpoint);
        // The vector module and the input are there in each case, and a true flag adds one filter:
        // four modules for the first two cases, three for the last.
        ASSERT_EQ(chain.size(), 2u + c.lowPass + c.highPass);
        const auto* vector = dynamic_cast<VAZVector*>(chain[0]);
        ASSERT_NE(vector, nullptr);
        // The time covers 1.1 turns at the slowest speed allowed, so a whole turn fits even there:
        // at 40 Hz and 2 % it is 1.1 / 39.2, about 28 ms.
        EXPECT_NEAR(vector->GetProcessTime(), 1.1 / ((1.0 - d) * c.speed), 1e-12);
        EXPECT_EQ(vector->GetOrder(), 1);
        EXPECT_EQ(vector->GetPulsesPerRevolution(), 1);
        EXPECT_EQ(vector->GetDigitalParent(), input);
        // Steps past the filters that exist. Seen from the endpoint the high-pass comes before the
        // low-pass, so the signal runs through the low-pass first.
        std::size_t next = 1;
        if (c.highPass) {
            const auto* hp = dynamic_cast<TVRHPIIR*>(chain[next++]);
            ASSERT_NE(hp, nullptr);
            EXPECT_NEAR(hp->GetCutOffFrequency1(), lower, 1e-9 * lower);
            EXPECT_EQ(hp->GetFilterOrder(), 4);
        }
        if (c.lowPass) {
            const auto* lp = dynamic_cast<TVRTPIIR*>(chain[next++]);
            ASSERT_NE(lp, nullptr);
            EXPECT_NEAR(lp->GetCutOffFrequency1(), upper, 1e-9 * upper);
            EXPECT_EQ(lp->GetFilterOrder(), 4);
        }
        EXPECT_EQ(chain.back(), input);
        // The measurement chain serves the vector alone; the level endpoint stays unconnected, and
        // so does plane B, which is not in the job.
        EXPECT_EQ(window.Channels[0]->LevelEndpoint->GetParent(), nullptr);
        EXPECT_EQ(window.Channels[1]->VectorEndpoint->GetParent(), nullptr);
    }
}

TEST(PlaneChannel, TwoPlanesBuildOneChainEachAndShareItOnAnInputTheyShare) {
    // The value is plane B's input: 1 gives each plane its own, 0 makes it share plane A's.
    for (const int b : {1, 0}) {
        SCOPED_TRACE(b);
        planechannel::PlaneRig rig;
        rig.UsePlanes(2, b);
        TForm_Equon& window = *rig.form;
        window.ReferenceSpeed = 40.0;
        window.ComputeSpeedBand();
        for (int p = 0; p < 2; ++p)
            window.Channels[p]->ConnectMeasurementChain();
        const auto a = planechannel::ChainAbove(window.Channels[0]->VectorEndpoint);
        const auto other = planechannel::ChainAbove(window.Channels[1]->VectorEndpoint);
        // Both lengths must agree before the modules are compared pair by pair. That loop stops
        // short of the last entry, the input, which is checked on its own.
        ASSERT_EQ(a.size(), 4u);
        ASSERT_EQ(other.size(), 4u);
        EXPECT_EQ(a.back(), rig.inputs[0].get());
        EXPECT_EQ(other.back(), rig.inputs[static_cast<std::size_t>(b)].get());
        // On one input the planes' filters and vector module are the same
        // modules; on two inputs none is shared.
        for (std::size_t i = 0; i + 1 < a.size(); ++i)
            EXPECT_EQ(a[i] == other[i], b == 0) << i;
        // Plane A leaving the shared chain leaves plane B's in place.
        window.Channels[0]->DetachEndpoints();
        EXPECT_EQ(window.Channels[0]->VectorEndpoint->GetParent(), nullptr);
        // Comparing the module pointers shows that plane B keeps the very same modules and did not
        // have its chain rebuilt.
        EXPECT_EQ(planechannel::ChainAbove(window.Channels[1]->VectorEndpoint), other);
    }
}

TEST(PlaneChannel, TheCheckLevelIntegratesToTheChosenVibrationQuantity) {
    // A 40 Hz acceleration sine: its velocity is 1/(2 pi f) and its
    // displacement 1/(2 pi f)^2 of it, well above the level's 5 Hz
    // high-pass.
    constexpr double f = 40.0;
    constexpr double amplitude = 900.0;
    // The levels outlive the rigs because velocity and displacement are judged only by their ratio
    // to the acceleration level, which makes the level's own scaling drop out.
    double level[3] = {};
    for (int quantity = 0; quantity < 3; ++quantity) {
        SCOPED_TRACE(quantity);
        planechannel::PlaneRig rig;
        rig.UsePlanes(1);
        rig.SetSine(0, amplitude, f);
        rig.form->ComboBox_VibQuantity->SetItemIndex(quantity);
        EquonChannel& a = *rig.form->Channels[0];
        a.ConnectCheckChain(10.0, 100.0);
        for (int i = 0; i < 30; ++i)
            rig.AcquisitionPass();
        // Ends the test on failure, since the ratios below need all three levels.
        ASSERT_EQ(a.TakeEndpointData(a.LevelEndpoint), 0);
        ASSERT_TRUE(a.HasLevel);
        level[quantity] = a.Level;
    }
    const double w = 2.0 * std::numbers::pi * f;
    // Rules out a level near zero, which would make the ratios meaningless.
    EXPECT_GT(level[0], 0.1 * amplitude);
    // w is about 251.3 per second, so the ratios are about 1 / 251.3 = 0.00398 for velocity and
    // 1.58e-5 for displacement, each allowed to be off by 1 %.
    EXPECT_NEAR(level[1] / level[0], 1.0 / w, 0.01 / w);
    EXPECT_NEAR(level[2] / level[0], 1.0 / (w * w), 0.01 / (w * w));
}

TEST(PlaneChannel, TheZeroAngleTakesTheStartAngleInDegreesWhateverTheAngleUnitShown) {
    struct Case {
        int rotation;
        bool math;
        double start; // degrees
        int zero;
    };
    // Truncation goes toward zero: 0 - 10.6 gives -10.
    const Case cases[] = {{0, false, 10.6, -10},
                          {0, true, 10.6, 10},
                          {315, true, 44.9, 359},
                          {45, false, 90.5, -45},
                          {180, false, 0.0, 180}};
    // The same results are demanded in both angle units, since the start angle is held in radians
    // and must not be scaled by what is displayed.
    for (const int unit : {0, 1}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(unit) + "/" + std::to_string(c.rotation) + "/" +
                         std::to_string(c.start));
            TForm_Equon window;
            window.Frame_Unit.SetDisplayUnit(AngleUnitRow, unit);
            window.MainParams.AngleRotation = c.rotation;
            window.MainParams.AngleDirMath = c.math;
            EquonChannel& a = *window.Channels[0];
            equontest::UseFixedPositions(a, "4", "0");
            a.Frame_Rotor->FixedStartPos.Value = c.start * planechannel::kDeg;
            a.UpdateZeroAngle();
            EXPECT_EQ(a.ZeroAngleRotation, c.rotation);
            const double rule = c.math ? c.rotation + c.start : c.rotation - c.start;
            // The rule guards the arithmetic and the table's literal guards the rule. The
            // journey's axis keeps the fraction, 359.9 where ZeroAngle is 359.
            EXPECT_EQ(a.ZeroAngle, static_cast<int>(std::trunc(rule)));
            EXPECT_EQ(a.ZeroAngle, c.zero);
            // The journey's angle axis turns with the plane's convention.
            EXPECT_NEAR(a.Frame_Journey->AxisSeries->RotationAngle, rule, 1e-9);
            EXPECT_EQ(a.Frame_Journey->AxisSeries->ClockWiseLabels, !c.math);
            // Free angles leave the rotation alone.
            a.SetFixedPositionsOff();
            // UpdateZeroAngle is not called again, so switching the mode off must itself refresh
            // the angle.
            EXPECT_EQ(a.ZeroAngle, c.rotation);
        }
    }
}

// The journey view of a plane keeps its tolerance circle in the aim's
// display unit through tolerance and unit changes, and the journey table's
// columns name the units.
TEST(PlaneChannel, TheJourneyFollowsThePlanesToleranceAndTheDisplayUnits) {
    TForm_Equon window;
    // The mass aim, shown in the journey: row 0, whose units are t, kg, g.
    window.MainParams.BalanceAim = 2;
    // The tolerance circle belongs to the aim's quantity, so the journey has to show that same
    // quantity for the circle to be active.
    window.MainParams.HistoryMeasurand = 2;
    EquonChannel& a = *window.Channels[0];
    const TPolarSeries& circle = *a.Frame_Journey->ToleranceSeries;
    a.Frame_Tolerance->ApplyBalanceAim();
    a.Frame_Tolerance->Tolerance.Value = 0.002; // kg
    // With kg chosen, the displayed radius equals the stored tolerance. The circle is read at
    // indexes 0, 90 and 359 in turn, so an update that reaches only part of it shows up.
    window.Frame_Unit.SetDisplayUnit(0, 1);
    a.ToleranceChanged();
    ASSERT_TRUE(circle.Active());
    EXPECT_NEAR(circle.YValue(0), 0.002, 1e-15);
    a.Frame_Tolerance->Tolerance.Value = 0.005;
    a.ToleranceChanged();
    EXPECT_NEAR(circle.YValue(90), 0.005, 1e-15);

    const struct {
        int unit;
        double radius;
        const char* name;
    } units[] = {{2, 5.0, "g"}, {1, 0.005, "kg"}};
    // The stored 0.005 kg is not touched; only the display changes, to 5 g and back, and the
    // circle and both planes' captions must follow it.
    for (const auto& u : units) {
        SCOPED_TRACE(u.name);
        window.Frame_Unit.SetDisplayUnit(0, u.unit);
        window.RefreshUnits();
        ASSERT_EQ(window.Frame_Unit.GetUnitName(0).ToUtf8(), u.name);
        EXPECT_NEAR(circle.YValue(359), u.radius, 1e-12);
        for (int plane : {0, 1}) {
            EXPECT_EQ(window.JourneyMassColumn(plane)->Caption.ToUtf8(),
                      std::string("Δm in ") + u.name);
            EXPECT_EQ(window.JourneyVibColumn(plane)->Caption,
                      window.Frame_Unit.GetSymbol(0) + " in " + u.name);
        }
    }
    // Another quantity in the journey: its caption, and no tolerance circle.
    window.MainParams.HistoryMeasurand = 4;
    a.UpdateVibrationCaption();
    // Quantity 4 takes its symbol and unit from row 7, as quantity 2 took them from row 0. The
    // same update must also put the circle away.
    EXPECT_EQ(window.JourneyVibColumn(0)->Caption,
              window.Frame_Unit.GetSymbol(7) + " in " + window.Frame_Unit.GetUnitName(7));
    EXPECT_FALSE(circle.Active());
}

TEST(PlaneChannel, AOnePlaneJobOnPlaneBBuildsTheCheckChainOfItsOnlyPlane) {
    planechannel::PlaneRig rig;
    rig.UsePlanes(1);
    TForm_Equon& window = *rig.form;
    // Plane B first in a one-plane job, as the run files still put it (by
    // plane numbers) until the window keeps its own pair of active planes.
    window.Channels[0]->Plane = 1;
    // Both numbers are swapped, so that no two channels claim the same plane.
    window.Channels[1]->Plane = 0;
    // The lookup goes by place in the job, not by plane number: it returns channel 0, which now
    // reports plane 1.
    EquonChannel* only = window.GetVibChannel(0);
    ASSERT_EQ(only->GetPlane(), 1);
    EXPECT_TRUE(only->IsMeasured());
    only->ConnectCheckChain(10.0, 50.0);
    // Unlike the measurement chain, the check chain connects both endpoints, the vector's and the
    // level's.
    EXPECT_NE(only->VectorEndpoint->GetParent(), nullptr);
    EXPECT_NE(only->LevelEndpoint->GetParent(), nullptr);
    EXPECT_FALSE(window.Channels[1]->IsMeasured());
}
