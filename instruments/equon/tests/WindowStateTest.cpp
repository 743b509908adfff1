// The measurement control of the balancing window: the states a cycle's
// speed state leads to, the settle countdown, the chains it connects and
// gives back, and switching on and off.
#include "DataTable.h"
#include "EquonTestWindow.h"
#include "InstrumentRig.h"
#include "EquonRig.h"
#include "RunManager.h"
#include "Runs.h"
#include "ListCtrls.h"
#include "TForm_Equon.h"
#include "CategoryPanels.h"
#include "StdCtrls.h"
#include "TFrame_SignalSource.h"
#include "Vr.h"
#include "TreeList.h"
#include "VAZEndpoint.h"
#include "VAZInput.h"
#include "VrExtra.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

namespace window_state {

// A speed view that reports the speed states a test gives it and records
// what the window asks of it.
class ScriptedSpeedView : public TForm_Equon::SpeedViewT {
public:
    void SwitchOn(float) override { ++switchedOn; }
    void SwitchOff() override { ++switchedOff; }
    int Evaluate(bool showTexts) override {
        ++evaluations;
        if (showTexts)
            ++textRefreshes;
        return state;
    }
    bool HasReference() const override { return haveReference; }
    void TakeReference() override {
        ref = meanSpeed;
        ++referencesTaken;
    }
    void SetHaveReference() override { haveReference = true; }
    double RefSpeed() const override { return ref; }
    void SetMonitorMode(int mode) override { modes.push_back(mode); }
    void Pause() override { ++pauses; }

    int state = 0;
    double meanSpeed = 25.0;
    double ref = 0.0;
    bool haveReference = false;
    int evaluations = 0, textRefreshes = 0, referencesTaken = 0, pauses = 0;
    int switchedOn = 0, switchedOff = 0;
    std::vector<int> modes;
};

ScriptedSpeedView& Script(TForm_Equon& window) {
    auto view = std::make_unique<ScriptedSpeedView>();
    ScriptedSpeedView& raw = *view;
    window.SpeedView = std::move(view);
    return raw;
}

template <class R, class... A> R* AddRun(TForm_Equon& window, A... args) {
    if constexpr (std::is_same_v<R, InitialBalanceRunT> && sizeof...(A) == 0)
        if (InitialBalanceRunT* initial = equontest::StartJobsInitialRun(window))
            return initial;
    equontest::StartJobsInitialRun(window);
    return equontest::AppendRun<R>(window, args...);
}

// At the rig's 12 kHz: 300 samples a revolution at 40 Hz, 4 revolutions a
// cycle.
class StateRig : public equontest::RigT<> {
public:
    StateRig() {
        // A steady 40 Hz: the pulse on input 0's trigger line, the vibration
        // on its analog signal.
        device.SetTrigger(0, [](std::int64_t i) { return i % 300 < 150; });
        SetSine(0, 500.0, 40.0);
        form->Channels[0]->GetInput24()->ChangeInput(0);
        form->TriggerInput->ChangeInput(0);
    }
};

} // namespace window_state

// One pass of the state machine for every start state and speed state that
// matters, on a window without runs. The countdown starts at 3 in state 3.
TEST(WindowState, EachSpeedStateLeadsToTheStateOfTheTable) {
    using window_state::ScriptedSpeedView;
    const struct {
        int from;
        int s;
        int phase0; // 1: the job is in its initial run
        bool clearInterrupted;
        bool haveReference;
        int to;
        int countdown;          // after the pass; -1 not checked
        std::vector<int> modes; // monitor modes set
        int pauses;             // chains given back (AllowPause on)
    } cases[] = {
        {1, 0, 1, false, false, 1, -1, {}, 0},  {1, 1, 1, false, false, 1, -1, {}, 0},
        {1, 4, 1, false, false, 1, -1, {}, 0},  {1, 2, 1, false, false, 2, -1, {}, 0},
        {1, 3, 1, false, false, 2, -1, {}, 0},  {2, 0, 1, false, false, 1, -1, {}, 0},
        {2, 4, 1, false, false, 1, -1, {}, 0},  {2, 1, 1, false, false, 2, -1, {}, 0},
        {2, 2, 1, false, false, 2, -1, {}, 0},  {2, 3, 1, false, false, 2, -1, {}, 0},
        {3, 5, 1, false, false, 3, 2, {}, 0},   {3, 1, 1, false, false, 3, 2, {}, 0},
        {3, 0, 1, false, false, 1, -1, {1}, 1}, {3, 2, 1, false, false, 2, -1, {1}, 1},
        {3, 3, 1, false, false, 2, -1, {1}, 1}, {3, 4, 1, false, false, 2, -1, {1}, 1},
        {4, 5, 1, false, false, 4, -1, {}, 0},  {4, 1, 1, false, false, 4, -1, {}, 0},
        {4, 0, 1, true, false, 1, -1, {1}, 1},  {4, 0, 1, false, false, 1, -1, {}, 1},
        {4, 2, 1, true, false, 2, -1, {1}, 1},  {4, 3, 1, true, true, 2, -1, {}, 1},
        {4, 4, 1, false, false, 2, -1, {}, 1},  {0, 5, 1, false, false, 0, -1, {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "state " << c.from << ", speed state " << c.s);
        TForm_Equon window;
        ScriptedSpeedView& view = window_state::Script(window);
        ASSERT_EQ(window.Frame_RunManager->GetCurrentRunPhase(), 0);
        window.MainParams.AllowPause = true;
        window.MainParams.ClearInterrupted = c.clearInterrupted;
        view.haveReference = c.haveReference;
        window.MeasurementState = c.from;
        window.SettleCountdown = 3;
        window.StepMeasurementState(c.s);
        EXPECT_EQ(window.MeasurementState, c.to);
        if (c.countdown >= 0) {
            EXPECT_EQ(window.SettleCountdown, c.countdown);
        }
        EXPECT_EQ(view.modes, c.modes);
        EXPECT_EQ(view.pauses, c.pauses);
        EXPECT_EQ(view.referencesTaken, 0);
    }
}

// A steady speed passes from waiting through the steady state to settling
// in one cycle: the reference is the mean speed, the band follows it, and
// the countdown of trunc(settle time x frame rate), at least 1, plus 1 is
// decreased once in that same cycle.
TEST(WindowState, ASteadySpeedPassesOneToThreeAndTakesTheReference) {
    const struct {
        double frameRate;
        double mean;
        bool allowPause;
    } cases[] = {{10.0, 25.0, false}, {100.0, 25.0, true}, {1000.0, 5.0, false}, {1.0, 50.0, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.frameRate << " cycles/s, " << c.mean << " Hz");
        TForm_Equon window;
        window_state::ScriptedSpeedView& view = window_state::Script(window);
        window.FrameRate = static_cast<float>(c.frameRate);
        window.FilterOrder = 4;
        window.MainParams.SpeedDeviation = 2.0;
        window.MainParams.AllowPause = c.allowPause;
        view.meanSpeed = c.mean;
        window.MeasurementState = 1;
        window.StepMeasurementState(5);
        EXPECT_EQ(window.MeasurementState, 3);
        EXPECT_EQ(view.referencesTaken, 1);
        EXPECT_EQ(view.modes, std::vector<int>{2});
        EXPECT_EQ(view.haveReference, c.allowPause);
        EXPECT_DOUBLE_EQ(window.ReferenceSpeed, c.mean);
        // The band of the reference: c = 0.02^(1/8) for filter order 4.
        const double factor = std::pow(0.02, 1.0 / 8.0);
        const double lower = factor * c.mean * 0.98;
        EXPECT_NEAR(window.Band.Lower, lower, 1e-12 * lower);
        const double settle = -std::log(0.001) * 4.0 / (lower * M_PI * M_PI);
        const int countdown = std::max(1, static_cast<int>(std::trunc(settle * c.frameRate))) + 1;
        EXPECT_EQ(window.SettleCountdown, countdown - 1);
        // The countdown runs out after as many more steady cycles.
        for (int i = 1; i < countdown; ++i) {
            EXPECT_EQ(window.MeasurementState, 3) << "cycle " << i;
            window.StepMeasurementState(i % 2 == 0 ? 5 : 1);
        }
        EXPECT_EQ(window.MeasurementState, 4);
    }
}

// A known reference is kept: a second steady phase reuses it.
TEST(WindowState, AKnownReferenceIsNotTakenAgain) {
    TForm_Equon window;
    window_state::ScriptedSpeedView& view = window_state::Script(window);
    view.haveReference = true;
    view.ref = 30.0;
    window.ReferenceSpeed = 30.0;
    window.ComputeSpeedBand();
    const double lower = window.Band.Lower;
    window.MeasurementState = 2;
    view.meanSpeed = 31.0;
    window.StepMeasurementState(5);
    EXPECT_EQ(window.MeasurementState, 3);
    EXPECT_EQ(view.referencesTaken, 0);
    EXPECT_TRUE(view.modes.empty());
    EXPECT_DOUBLE_EQ(window.Band.Lower, lower);
}

// While measuring, a speed the run recorded beyond half or one and a half
// times the reference ends the measurement as an unsteady speed would.
TEST(WindowState, ARecordedSpeedFarFromTheReferenceStopsTheMeasurement) {
    const struct {
        double min, max;
        int to;
    } cases[] = {
        {19.0, 21.0, 4}, {10.5, 20.0, 4}, {9.9, 20.0, 2}, {20.0, 30.5, 2}, {20.0, 29.9, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.min << " to " << c.max << " Hz");
        TForm_Equon window;
        window_state::ScriptedSpeedView& view = window_state::Script(window);
        auto* run = window_state::AddRun<InitialBalanceRunT>(window);
        window.ReferenceSpeed = 20.0;
        run->Speed.Min = c.min;
        run->Speed.Max = c.max;
        window.MeasurementState = 4;
        window.StepMeasurementState(5);
        EXPECT_EQ(window.MeasurementState, c.to);
        // An interrupted initial run without a reference speed clears the
        // speed view ("ClearInterrupted" is on by default).
        EXPECT_EQ(view.modes, c.to == 2 ? std::vector<int>{1} : std::vector<int>{});
    }
}

// On the rig: the chains are connected on entering the settling state, stay
// connected into the measuring state, and are given back when an unsteady
// speed ends the measurement; the run keeps the values it took.
TEST(WindowState, TheChainsStayConnectedFromSettlingThroughMeasuring) {
    window_state::StateRig rig;
    TForm_Equon& window = *rig.form;
    window_state::ScriptedSpeedView& view = window_state::Script(window);
    auto* run = window_state::AddRun<InitialBalanceRunT>(window);
    window.VrNumEdit_Rounds->SetValue(1000);
    window.SetEditFinished(true);
    view.meanSpeed = 40.0;
    view.state = 5;
    ASSERT_EQ(rig.SwitchOn(), 0);
    EXPECT_EQ(view.switchedOn, 1);
    EXPECT_FALSE(window.PageChangeAllowed);
    EXPECT_FALSE(window.Button_Reset->Enabled());
    EXPECT_TRUE(window.VrPowerButton->Active());
    EquonChannel& a = *window.Channels[0];

    rig.Cycle();
    ASSERT_EQ(window.MeasurementState, 3);
    // 0.6132 x 39.2 Hz: a settle time of 0.117 s, one cycle and one more.
    EXPECT_EQ(window.SettleCountdown, 1);
    EXPECT_NE(a.VectorEndpoint->GetParent(), nullptr);
    EXPECT_NE(run->RevEndpoint->GetParent(), nullptr);

    rig.Cycle();
    ASSERT_EQ(window.MeasurementState, 4);
    EXPECT_NE(a.VectorEndpoint->GetParent(), nullptr);
    EXPECT_NE(run->RevEndpoint->GetParent(), nullptr);
    rig.Cycles(5);
    ASSERT_EQ(window.MeasurementState, 4);
    const int taken = run->GetMeasurementCount(0);
    EXPECT_GE(taken, 16);

    view.state = 3;
    rig.Cycle();
    EXPECT_EQ(window.MeasurementState, 2);
    EXPECT_EQ(a.VectorEndpoint->GetParent(), nullptr);
    EXPECT_EQ(run->RevEndpoint->GetParent(), nullptr);
    EXPECT_EQ(run->GetMeasurementCount(0), taken);

    rig.SwitchOff();
    EXPECT_EQ(window.MeasurementState, 0);
    EXPECT_EQ(view.switchedOff, 1);
    EXPECT_TRUE(window.PageChangeAllowed);
    EXPECT_TRUE(window.Button_Reset->Enabled());
    EXPECT_FALSE(window.VrPowerButton->Active());
}

// A cycle in which an active input delivered nothing changes nothing, not
// even the frame counter; the texts are refreshed once a display period.
TEST(WindowState, AnIncompleteCycleChangesNothing) {
    window_state::StateRig rig;
    TForm_Equon& window = *rig.form;
    window_state::ScriptedSpeedView& view = window_state::Script(window);
    auto* run = window_state::AddRun<InitialBalanceRunT>(window);
    window.VrNumEdit_Rounds->SetValue(1000);
    // Numbers twice a second at ten cycles a second: a period of 5 cycles.
    float rates[2] = {2.0f, 10.0f};
    window.VirtF(105, rates);
    window.SetEditFinished(true);
    // Plane A's vibration from input 1, the speed from input 0.
    window.Channels[0]->GetInput24()->ChangeInput(1);
    view.meanSpeed = 40.0;
    view.state = 5;
    ASSERT_EQ(rig.SwitchOn(), 0);
    rig.Cycles(3);
    EXPECT_EQ(window.FrameCounter, 3);
    ASSERT_EQ(window.MeasurementState, 4);
    const int taken = run->GetMeasurementCount(0);
    EXPECT_GT(taken, 0);
    view.state = 0;
    rig.device.FailNextGetData(1, -1);
    rig.Cycle();
    EXPECT_EQ(window.FrameCounter, 3);
    EXPECT_EQ(window.MeasurementState, 4);
    EXPECT_EQ(view.evaluations, 3);
    EXPECT_EQ(run->GetMeasurementCount(0), taken);
    view.state = 5;
    rig.Cycles(7);
    EXPECT_EQ(window.FrameCounter, 0);
    EXPECT_EQ(window.MeasurementState, 4);
    EXPECT_EQ(view.evaluations, 10);
    EXPECT_EQ(view.textRefreshes, 2);
}

// Measuring needs an enabled power button, confirmed settings and the
// measurement area; otherwise nothing changes. Switching on again switches
// off first and starts the frame counter and the elapsed time anew.
TEST(WindowState, SwitchingOnIsRefusedUnlessMeasuringIsPossible) {
    const struct {
        bool button, confirmed, area;
        int result;
    } cases[] = {{true, true, true, 0},
                 {false, true, true, -105},
                 {true, false, true, -105},
                 {true, true, false, -105}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.button << c.confirmed << c.area);
        window_state::StateRig rig;
        TForm_Equon& window = *rig.form;
        window_state::ScriptedSpeedView& view = window_state::Script(window);
        window_state::AddRun<InitialBalanceRunT>(window);
        window.VrPowerButton->SetEnabled(c.button);
        window.SetEditFinished(c.confirmed);
        window.CategoryPanel_Measurement->SetVisible(c.area);
        const int notices = rig.manager.Count(InstrumentRequest::OnOffChanged);
        EXPECT_EQ(rig.SwitchOn(), c.result);
        EXPECT_EQ(window.SwitchedOn, c.result == 0);
        EXPECT_EQ(window.MeasurementState, c.result == 0 ? 1 : 0);
        EXPECT_EQ(view.switchedOn, c.result == 0 ? 1 : 0);
        EXPECT_EQ(window.PageChangeAllowed, c.result != 0);
        EXPECT_EQ(rig.manager.Count(InstrumentRequest::OnOffChanged) - notices,
                  c.result == 0 ? 1 : 0);
    }
}

TEST(WindowState, SwitchingOnAgainRestartsTheCounters) {
    window_state::StateRig rig;
    TForm_Equon& window = *rig.form;
    window_state::ScriptedSpeedView& view = window_state::Script(window);
    window_state::AddRun<InitialBalanceRunT>(window);
    window.SetEditFinished(true);
    view.state = 2;
    ASSERT_EQ(rig.SwitchOn(), 0);
    rig.Cycles(3);
    EXPECT_GT(window.MeasuringTime, 0.0);
    EXPECT_EQ(window.MeasurementState, 2);
    ASSERT_EQ(rig.SwitchOn(), 0);
    EXPECT_EQ(view.switchedOff, 1);
    EXPECT_EQ(view.switchedOn, 2);
    EXPECT_EQ(window.FrameCounter, 0);
    EXPECT_EQ(window.MeasuringTime, 0.0);
    EXPECT_EQ(window.MeasurementState, 1);
    EXPECT_TRUE(window.SwitchedOn);
}

// A speed input the user picks while measuring takes over at once: the
// window switches on again on it. Picked by code, it only changes the input.
TEST(WindowState, ATriggerPickedWhileMeasuringSwitchesOnAgain) {
    for (const bool byUser : {true, false}) {
        SCOPED_TRACE(byUser);
        window_state::StateRig rig;
        TForm_Equon& window = *rig.form;
        window_state::ScriptedSpeedView& view = window_state::Script(window);
        window_state::AddRun<InitialBalanceRunT>(window);
        window.SetEditFinished(true);
        view.state = 2;
        ASSERT_EQ(rig.SwitchOn(), 0);
        rig.Cycles(3);
        ASSERT_EQ(window.ComboBox_Trigger->Items()->Count(), 2);
        window.ComboBox_Trigger->SetItemIndex(1);
        window.ComboBox_TriggerChange(byUser ? window.ComboBox_Trigger : nullptr);
        EXPECT_EQ(window.TriggerInput->GetCurrentIndex(), 1);
        EXPECT_EQ(view.switchedOn, byUser ? 2 : 1);
        EXPECT_TRUE(window.SwitchedOn);
    }
}

// The band and the settle time against tests/data/make_speed_band_reference.py.
TEST(WindowState, TheSpeedBandMatchesTheReferenceTable) {
    int rows = 0;
    testdata::ForEachRow(PX_TEST_DATA_DIR "/speed_band_reference.txt", [&](const std::string& tag,
                                                                           std::istream& in) {
        double f = 0, percent = 0, c = 0, upper = 0, lower = 0, settle = 0;
        int n = 0;
        in >> f >> percent >> n >> c >> upper >> lower >> settle;
        if (tag != "band" || !in)
            return;
        SCOPED_TRACE(testing::Message() << f << " Hz, " << percent << " %, order " << n);
        ++rows;
        TForm_Equon window;
        window.ReferenceSpeed = f;
        window.MainParams.SpeedDeviation = percent;
        window.FilterOrder = static_cast<std::uint8_t>(n);
        window.ComputeSpeedBand();
        EXPECT_NEAR(window.Band.Upper, upper, 1e-12 * upper);
        EXPECT_NEAR(window.Band.Lower, lower, 1e-12 * lower);
        EXPECT_EQ(window.Band.FilterOrder, n);
        EXPECT_NEAR(window.Band.SettleTime, settle, 1e-12 * settle);
    });
    EXPECT_GT(rows, 0);
}

// After the creation sequence the window waits for the user: one plane,
// settings not confirmed, the power button offering to start.
TEST(WindowState, InitLeavesTheWindowReadyForTheSettings) {
    window_state::StateRig rig;
    TForm_Equon& window = *rig.form;
    EXPECT_FALSE(window.Initializing);
    EXPECT_EQ(window.ClientWidth(), 650);
    EXPECT_EQ(window.ClientHeight(), 535);
    EXPECT_EQ(window.DefaultHeight, window.Height());
    EXPECT_EQ(window.GetVibChannelCount(), 1);
    EXPECT_EQ(window.BalanceMethod, 0);
    EXPECT_FALSE(window.SetupFinished);
    EXPECT_EQ(window.MeasurementState, 0);
    EXPECT_FALSE(window.VrPowerButton->Active());
    EXPECT_EQ(window.VrPowerButton->Caption().ToUtf8(), "Messung starten");
    EXPECT_TRUE(window.PageChangeAllowed);
    EXPECT_FALSE(window.Panel_QuantityError->Visible());
    EXPECT_TRUE(window.RadioButton_TwoPlanes->Visible());
    EXPECT_EQ(window.GetTypeNumber(), 710);

    // The controls show the main parameters' defaults (deviation 2 %,
    // velocity, 100 revolutions), not the editors' own.
    EXPECT_DOUBLE_EQ(window.MainParams.SpeedDeviation, 2.0);
    EXPECT_DOUBLE_EQ(window.VrNumEdit_SpeedDeviation->Value(), 2.0);
    EXPECT_EQ(window.MainParams.VibQuantity, 7);
    EXPECT_EQ(window.ComboBox_VibQuantity->ItemIndex(), 1);
    EXPECT_EQ(window.GetIntegrations(), 1);
    EXPECT_EQ(window.VrNumEdit_Rounds->Value(), 100.0);
    // Leaving the deviation's editor keeps the default.
    window.VrNumEdit_SpeedDeviationExit(window.VrNumEdit_SpeedDeviation);
    EXPECT_DOUBLE_EQ(window.MainParams.SpeedDeviation, 2.0);
    // One plane: plane B's frames hidden; no known operating speed.
    EXPECT_TRUE(window.RadioButton_OnePlane->Checked());
    EXPECT_FALSE(window.Channels[1]->IsActive());
    EXPECT_FALSE(window.Frame_Rotor_2->Visible());
    EXPECT_FALSE(window.CheckBox_OperationSpeedKnown->Checked());
    EXPECT_FALSE(window.MainParams.OperationSpeedKnown);
    EXPECT_FALSE(window.VrNumEdit_OpSpeed->Enabled());
    // The unit labels name their rows' units.
    EXPECT_FALSE(window.Frame_Unit.GetUnitName(5).IsEmpty());
    EXPECT_EQ(window.Label_MinSpeedUnit->Caption(), window.Frame_Unit.GetUnitName(5));
    EXPECT_EQ(window.Label_OpSpeedUnit->Caption(), window.Frame_Unit.GetUnitName(5));
    EXPECT_EQ(window.Label_mRot_Unit->Caption(), window.Frame_Unit.GetUnitName(1));
    // A unit change reaches the unit-bound editors and their labels: the
    // rotor mass (kg) in kg, then in g.
    const struct {
        int unit;
        double factor;
        const char* name;
    } masses[] = {{1, 1.0, "kg"}, {2, 1000.0, "g"}};
    for (const auto& m : masses) {
        SCOPED_TRACE(m.name);
        window.Frame_Unit.SetDisplayUnit(1, m.unit);
        window.RefreshUnits();
        EXPECT_EQ(window.Label_mRot_Unit->Caption().ToUtf8(), m.name);
        EXPECT_NEAR(window.VrNumEdit_mRot->Value(), window.MainParams.mRot * m.factor, 1e-9);
    }
    // The job starts with the speed check; while nobody sets it up, the
    // initial run is the one measured.
    ASSERT_NE(window.Frame_RunManager->SpeedCheckRun, nullptr);
    ASSERT_FALSE(window.Frame_RunManager->Runs.empty());
    EXPECT_EQ(window.CurrentRun(), window.Frame_RunManager->Runs.front().get());
}

// A single analog input offers no second plane; a window in two-plane mode
// falls back to one plane and its settings are open again.
TEST(WindowState, OneAnalogInputOffersNoSecondPlane) {
    window_state::StateRig rig;
    TForm_Equon& window = *rig.form;
    window.BalanceMethod = 1;
    window.SetEditFinished(true);
    std::vector<VAZInput*> both = rig.Inputs();
    ASSERT_EQ(window.VirtF(112, &both), 0);
    EXPECT_TRUE(window.RadioButton_TwoPlanes->Visible());
    EXPECT_EQ(window.Frame_SignalSource_1->ComboBox_Inputs->Items()->Count(), 2);
    EXPECT_EQ(window.BalanceMethod, 1);
    std::vector<VAZInput*> one = {both.front()};
    ASSERT_EQ(window.VirtF(112, &one), 0);
    EXPECT_FALSE(window.RadioButton_TwoPlanes->Visible());
    EXPECT_EQ(window.Frame_SignalSource_1->ComboBox_Inputs->Items()->Count(), 1);
    EXPECT_EQ(window.BalanceMethod, 0);
    EXPECT_FALSE(window.SetupFinished);
}

// A plane in use on a sensor of another quantity than acceleration blocks
// the confirmation; acceleration sensors clear the message.
TEST(WindowState, OnlyAccelerationSensorsServeThePlanes) {
    window_state::StateRig rig;
    TForm_Equon& window = *rig.form;
    window.SetEditFinished(true);
    window.CheckSensorQuantities();
    EXPECT_FALSE(window.Panel_QuantityError->Visible());
    EXPECT_TRUE(window.SetupFinished);
    EXPECT_TRUE(window.cxButton_EditFinished->Enabled());
    window.CategoryPanel_MeasurementSetup->Collapse();
    window.PageControl_Main->SetActivePage(&window.TabSheet_Measurement);
    rig.sensors[0]->SetQuantityID(6, true);
    window.CheckSensorQuantities();
    EXPECT_TRUE(window.Panel_QuantityError->Visible());
    EXPECT_EQ(window.PageControl_Main->ActivePage(), window.TabSheet_Setup);
    EXPECT_FALSE(window.SetupFinished);
    // Confirming stays blocked; the quantity setting is opened for the user.
    EXPECT_FALSE(window.cxButton_EditFinished->Enabled());
    EXPECT_FALSE(window.CategoryPanel_MeasurementSetup->Collapsed());
    // Plane A moves to the acceleration sensor of input 1.
    window.Channels[0]->GetInput24()->ChangeInput(1);
    window.CheckSensorQuantities();
    EXPECT_FALSE(window.Panel_QuantityError->Visible());
    EXPECT_TRUE(window.cxButton_EditFinished->Enabled());
}

// The road of a measurement: switched on at a steady speed, the initial run
// takes its revolutions and the window switches itself off; the measured
// vector is the sine's peak at the rotation frequency.
TEST(WindowState, AnInitialRunIsMeasuredFromSwitchingOnToItsLastRevolution) {
    window_state::StateRig rig;
    TForm_Equon& window = *rig.form;
    window_state::ScriptedSpeedView& view = window_state::Script(window);
    auto* run = window_state::AddRun<InitialBalanceRunT>(window);
    window.VrNumEdit_Rounds->SetValue(10);
    window.SetEditFinished(true);
    view.meanSpeed = 40.0;
    view.state = 5;
    ASSERT_EQ(rig.SwitchOn(), 0);
    for (int cycle = 0; cycle < 20 && window.SwitchedOn; ++cycle)
        rig.Cycle();
    EXPECT_FALSE(window.SwitchedOn);
    EXPECT_EQ(window.MeasurementState, 0);
    EXPECT_EQ(run->GetStage(1)->State, ProcedureItemStateT::Done);
    EXPECT_EQ(run->GetMeasurementCount(0), 10);
    EXPECT_EQ(run->RevEndpoint->GetParent(), nullptr);
    EXPECT_EQ(window.Channels[0]->VectorEndpoint->GetParent(), nullptr);
    // 500 m/s² peak, damped and turned by the band filters, which the
    // channel's response at 40 Hz takes back.
    EXPECT_NEAR(std::abs(run->MeanVib[0]), 500.0, 5.0);
}

// Switching on measures the current run and drops the runs behind it, also
// while the user has an earlier, measured run selected.
TEST(WindowState, SwitchingOnDropsTheRunsBehindTheMeasuredRun) {
    window_state::StateRig rig;
    TForm_Equon& window = *rig.form;
    window_state::Script(window);
    TFrame_RunManager& manager = *window.Frame_RunManager;
    auto* initial = window_state::AddRun<InitialBalanceRunT>(window);
    initial->State = ProcedureItemStateT::Done;
    auto* test = window_state::AddRun<TestBalanceRunT>(window, 1, true);
    test->Stages[0]->SetDone();
    window_state::AddRun<CorrectionBalanceRunT>(window, 0);
    ASSERT_EQ(manager.Runs.size(), 3u);
    ASSERT_EQ(window.CurrentRun(), test);
    manager.SelectedRun = initial;
    window.SetEditFinished(true);
    // A done run selected disables the power button and hides the
    // measurement area; the measurement must still keep its run should both
    // be on.
    window.VrPowerButton->SetEnabled(true);
    window.CategoryPanel_Measurement->SetVisible(true);
    ASSERT_EQ(rig.SwitchOn(), 0);
    ASSERT_EQ(manager.Runs.size(), 2u);
    EXPECT_EQ(manager.Runs[0].get(), initial);
    EXPECT_EQ(manager.Runs[1].get(), test);
    EXPECT_EQ(test->GetStage(1)->State, ProcedureItemStateT::Running);
    rig.SwitchOff();
}
