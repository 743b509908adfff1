// The channel signal panel on its own (an input of a scripted device bound to
// the panel's input objects, no window and no channel), then in the recorder
// window on the test rig.
#include "RivloSignalFrame.h"

#include "RivloFrames.h"
#include "RivloRigSupport.h"

#include "ChartCursor.h"
#include "InstrumentChannel.h"
#include "Numinputhelper.h"
#include "Vr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

// The tests fill this by position, as in {2, 40000.0, 6} for edition, cut-off and quantity, so the
// order of the fields is part of its use. The defaults give the panel its full choice of
// parameters; a lower edition, a cut-off of 10000 or quantity 6 each takes some away.
struct PanelOptions {
    int edition = 2;
    double cutOff = 40000.0;
    // Quantity identifier of the sensor (1 acceleration, 6 sound pressure).
    int quantity = 1;
};

// Builds by hand what a channel would otherwise supply: one device input with a sensor, an analog
// and a speed input object that both look at it, and the panel bound to the two. Tests reach
// straight into the members.
class Panel {
public:
    // The order matters. The sensor gets its catalogue and quantity before it is connected, the
    // input is in the list before ChangeInput(0) refers to position 0, and the panel is bound
    // before Init and the edition. The combo boxes are filled before an item is selected in them.
    explicit Panel(PanelOptions options = {}) {
        SyncManagerT::StartUp();
        device.SetCutOff(options.cutOff);
        input.SetDevice(&device);
        input.SetChannel(0);
        input.SetFrameRate(8.0);
        input.SetSampleRate(2048.0);
        sensor.SetQuantityDB(&catalogue);
        sensor.SetQuantityID(options.quantity, true);
        input.ConnectSensor(&sensor);
        list.push_back(&input);
        analog.ChangeInput(0);
        analog.NotifySensorChange(false);
        speed.ChangeInput(0);

        frame = std::make_unique<TSignalFrame_Rvl>(nullptr);
        frame->BindInputs(&analog, &speed);
        frame->Init();
        frame->SetEdition(options.edition);
        frame->ApplyEdition();
        analog.UpdateInputBox(frame->ComboBox_Inputs);
        speed.UpdateInputBox(frame->ComboBox_SpeedInputs);
        // Selecting an item by code is followed by the matching Apply call throughout these tests,
        // since it is the Apply call that carries the choice into the panel's state.
        frame->ComboBox_Inputs->SetItemIndex(0);
        frame->ApplyInput(true);
        // The channel fills the measurands when it hears of the sensor.
        frame->ComboBox_Measurand->Items()->SetText(analog.GetMeasurandStrings());
        frame->ComboBox_Measurand->SetItemIndex(analog.GetActiveMeasurandIndex());
        frame->ApplyMeasurand();
    }
    // The panel goes first because it is bound to the input objects. Left to the member
    // destructors, it would still be alive when ShutDown runs, as these start only after this body
    // has finished.
    ~Panel() {
        frame.reset();
        input.DisconnectSensor();
        SyncManagerT::ShutDown();
    }
    // The members hold each other's addresses, for example the input that of the device and analog
    // that of the list. A copy would still point into the object it was made from.
    Panel(const Panel&) = delete;
    Panel& operator=(const Panel&) = delete;

    // Picks a parameter value as the user does.
    void ChooseParameter(int value) {
        // Selects by the item's value, not by its position, and then calls the change handler
        // directly with the combo box as sender.
        frame->ComboBox_Parameter->SetItemIndexOf(value);
        frame->ComboBox_ParameterChange(frame->ComboBox_Parameter);
    }
    // Takes a position in the list shown at the moment. The list changes with the parameter, so
    // the parameter has to be chosen first.
    void ChooseUnit(int index) {
        frame->ComboBox_Unit->SetItemIndex(index);
        frame->ComboBox_UnitChange(frame->ComboBox_Unit);
    }
    std::vector<std::string> UnitTexts() const {
        std::vector<std::string> texts;
        for (int i = 0; i < frame->ComboBox_Unit->Items()->Count(); ++i)
            texts.push_back(frame->ComboBox_Unit->Items()->Strings(i).ToUtf8());
        return texts;
    }
    // Values of the parameter items the list shows.
    std::vector<int> ShownParameters() const {
        std::vector<int> values;
        // The loop stops at the first null, which GetItem returns past the last item. Hidden items
        // are still in the list, so Visible decides which values count as offered.
        for (int i = 0; auto* item = frame->ComboBox_Parameter->GetItem(0, i); ++i)
            if (item->Visible)
                values.push_back(item->Value);
        return values;
    }
    // Units are kept per time index, so both this and the multiplier below ask for the one that is
    // active now.
    int ActiveUnit() { return analog.GetActiveUnit(analog.GetActiveTimeIndex()); }
    double UnitMultiplier(int unit) {
        return sensor.GetQuantityMultiplier(analog.GetActiveTimeIndex(), static_cast<unsigned>(unit));
    }

    rivlo_rig::RigDevice device;
    VAZInput input;
    QuantityDBT catalogue;
    Sensor sensor;
    // Declared before the two input objects that take its address, and the panel after everything
    // it is bound to. Members are destroyed in reverse, so no object outlives what it points to.
    std::vector<VAZInput*> list;
    InstrumentInput24T analog{&list, nullptr, nullptr};
    InstrumentInput1T speed{&list, nullptr, nullptr};
    std::unique_ptr<TSignalFrame_Rvl> frame;
};

// The suffix carries the channel's number counted from zero together with the equals sign, giving
// lines such as "fmin 0=...". SetConfiguration takes the same suffix without the equals sign.
TStringList Written(TSignalFrame_Rvl& frame) {
    TStringList lines;
    frame.GetConfiguration(&lines, " 0=");
    return lines;
}

// Compares from the start of the line and includes the suffix, so "Unit" does not match "SpeedUnit
// 0=" and "Input" does not match "DInput 0=". The value after the equals sign is ignored.
bool HasKey(const TStringList& lines, const std::string& key) {
    for (int i = 0; i < lines.Count(); ++i)
        if (lines.Strings(i).ToUtf8().rfind(key + " 0=", 0) == 0)
            return true;
    return false;
}

// ---------------------------------------------------------------- factors

struct FixedUnitCase {
    // The item's value in the parameter list, as opposed to unitIndex, which is a position in the
    // unit list.
    int parameter;
    int unitIndex;
    std::vector<std::string> units;
    double factor;
};

// These parameters bring their own units instead of the sensor's. The factor turns the computed
// value into the shown one: 80 Hz appears as 0.08 in kHz, and a ratio of 0.25 as 25 percent.
TEST(SignalFrame, FixedUnitsAndDisplayFactorsOfTheOverallParameters) {
    const std::vector<FixedUnitCase> cases = {
        {6, 0, {"kHz", "Hz"}, 0.001},
        {6, 1, {"kHz", "Hz"}, 1.0},
        {7, 0, {"%"}, 100.0},
        {8, 0, {""}, 1.0},
        {9, 0, {"(m/s²)²"}, 1.0},
        {10, 0, {""}, 0.2},
    };
    // One panel serves all the cases in turn, so units or factors left over from the case before
    // would show up as an error.
    Panel panel;
    for (const FixedUnitCase& c : cases) {
        SCOPED_TRACE("parameter " + std::to_string(c.parameter));
        panel.ChooseParameter(c.parameter);
        panel.ChooseUnit(c.unitIndex);
        EXPECT_EQ(panel.frame->GetParameter(), c.parameter);
        EXPECT_EQ(panel.UnitTexts(), c.units);
        EXPECT_DOUBLE_EQ(panel.frame->GetDisplayFactor(), c.factor);
        EXPECT_FALSE(panel.frame->IsUnitDB());
    }
}

TEST(SignalFrame, CrestAndSEFactorKeepNoFactorOfThePreviousChoiceNorTouchTheInputUnit) {
    Panel panel;
    ASSERT_GE(panel.frame->ComboBox_Unit->Items()->Count(), 2);
    // Puts the input on a unit other than the first. Position 0 is chosen from the kHz list later
    // on, and a panel that passed this on to the input would change the active unit from 1 to 0.
    panel.ChooseUnit(1);
    ASSERT_EQ(panel.ActiveUnit(), 1);
    for (int parameter : {8, 9}) {
        SCOPED_TRACE(parameter);
        // Main frequency in kHz leaves 0.001 behind.
        panel.ChooseParameter(6);
        panel.ChooseUnit(0);
        panel.ChooseParameter(parameter);
        EXPECT_DOUBLE_EQ(panel.frame->GetDisplayFactor(), 1.0);
        // The position chosen for the frequency belongs to that parameter alone, so the input
        // still has the unit set at the start.
        EXPECT_EQ(panel.ActiveUnit(), 1);
    }
}

// With a sensor parameter the unit list is the sensor's own, and a choice there does reach the
// input. The factor must then equal the multiplier the sensor gives for that unit.
TEST(SignalFrame, SensorUnitsFollowTheInputsActiveUnit) {
    Panel panel;
    panel.ChooseParameter(1);
    const int count = panel.sensor.GetUnitCount(panel.analog.GetActiveTimeIndex());
    ASSERT_EQ(panel.frame->ComboBox_Unit->Items()->Count(), count);
    for (int unit = 0; unit < count; ++unit) {
        panel.ChooseUnit(unit);
        EXPECT_EQ(panel.ActiveUnit(), unit);
        EXPECT_DOUBLE_EQ(panel.frame->GetDisplayFactor(), panel.UnitMultiplier(unit));
        EXPECT_EQ(panel.frame->GetUnitText(), panel.frame->ComboBox_Unit->Items()->Strings(unit));
    }
    // Another sensor parameter shows the unit chosen last.
    panel.ChooseParameter(4);
    // The loop ended on the last unit, so position count - 1 is expected although the parameter
    // has changed.
    EXPECT_EQ(panel.frame->ComboBox_Unit->ItemIndex(), count - 1);
}

// Parameter 5 replaces the list with the sensor's units in between. Coming back must select Hz
// with factor 1.0 again, not kHz with 0.001.
TEST(SignalFrame, MainFrequencyReturnsToTheUnitLastChosenForIt) {
    Panel panel;
    panel.ChooseParameter(6);
    panel.ChooseUnit(1);
    panel.ChooseParameter(5);
    panel.ChooseParameter(6);
    EXPECT_EQ(panel.frame->ComboBox_Unit->ItemIndex(), 1);
    EXPECT_DOUBLE_EQ(panel.frame->GetDisplayFactor(), 1.0);
}

// Item 2 is the phase, held in radians: the factor is 180 divided by pi, so a quarter turn of
// 1.5708 shows as 90. Item 1 brings the sensor's units back, and the degree factor must not
// remain.
TEST(SignalFrame, OrderPhaseIsShownInDegrees) {
    Panel panel;
    panel.frame->SetMode(1);
    panel.frame->ComboBox_fsParameter->SetItemIndex(2);
    EXPECT_TRUE(panel.frame->ApplyOrderParameter());
    EXPECT_EQ(panel.UnitTexts(), std::vector<std::string>{"°"});
    EXPECT_DOUBLE_EQ(panel.frame->GetDisplayFactor(), 57.29577951308232);

    panel.frame->ComboBox_fsParameter->SetItemIndex(1);
    EXPECT_TRUE(panel.frame->ApplyOrderParameter());
    panel.ChooseUnit(0);
    EXPECT_DOUBLE_EQ(panel.frame->GetDisplayFactor(), panel.UnitMultiplier(0));
}

// The factor is the pulse multiplier times 60 for unit 0, times 1 for units 1 and 2, and times
// 3600 for unit 3. For example 2.0 with unit 3 gives 7200, and 0.5 with unit 0 gives 30.
TEST(SignalFrame, SpeedDisplayFactorFromUnitAndPulseMultiplier) {
    struct Case {
        int unit;
        double multiplier;
        double factor;
    };
    const std::vector<Case> cases = {{0, 1.0, 60.0}, {1, 2.0, 2.0}, {2, 2.0, 2.0},
                                     {3, 2.0, 7200.0}, {0, 0.5, 30.0}};
    Panel panel;
    panel.frame->SetMode(2);
    // Item 1 is the user's own measurand. The multiplier counts only with this choice; with item 0
    // it reads as 1, as the next test shows.
    panel.frame->ComboBox_SpeedMeasurand->SetItemIndex(1);
    for (const Case& c : cases) {
        panel.frame->VrNumEdit_PulseMultiplier->SetValue(c.multiplier);
        panel.frame->ApplySpeedMeasurand();
        panel.frame->ComboBox_SpeedUnit->SetItemIndex(c.unit);
        panel.frame->ApplySpeedUnit();
        EXPECT_DOUBLE_EQ(panel.frame->GetDisplayFactor(), c.factor) << c.unit << " " << c.multiplier;
    }
}

// With the own measurand the user's unit is the one reported, while the source label still names
// the speed unit that is converted. Back at item 0 the multiplier reads 1.0 although the test
// leaves the edit at 3.0.
TEST(SignalFrame, OwnSpeedMeasurandLabelsAndBackToSpeed) {
    Panel panel;
    panel.frame->SetMode(2);
    panel.frame->Edit_MyUnit->SetText("m/min");
    panel.frame->ApplyOwnUnit();
    panel.frame->VrNumEdit_PulseMultiplier->SetValue(3.0);
    panel.frame->ComboBox_SpeedMeasurand->SetItemIndex(1);
    panel.frame->ApplySpeedMeasurand();
    panel.frame->ComboBox_SpeedUnit->SetItemIndex(0);
    panel.frame->ApplySpeedUnit();
    EXPECT_EQ(panel.frame->Label_SrcUnit->Caption(), "1 1/min ->");
    EXPECT_EQ(panel.frame->GetUnitText(), "m/min");
    EXPECT_TRUE(panel.frame->Edit_MyUnit->Enabled());
    EXPECT_DOUBLE_EQ(panel.frame->GetPulseMultiplier(), 3.0);

    panel.frame->ComboBox_SpeedMeasurand->SetItemIndex(0);
    panel.frame->ApplySpeedMeasurand();
    EXPECT_EQ(panel.frame->GetUnitText(), "1/min");
    EXPECT_DOUBLE_EQ(panel.frame->GetPulseMultiplier(), 1.0);
    EXPECT_FALSE(panel.frame->Edit_MyUnit->Enabled());
}

TEST(SignalFrame, DecibelUnitAnswersReferenceChangesOfItsQuantityOnly) {
    Panel panel({2, 40000.0, 6});
    const std::vector<std::string> units = panel.UnitTexts();
    const auto dB = std::find(units.begin(), units.end(), "dB");
    ASSERT_NE(dB, units.end());
    // The distance from the start of the list is the position of "dB", which therefore is not tied
    // to a fixed place.
    panel.ChooseUnit(static_cast<int>(dB - units.begin()));
    EXPECT_TRUE(panel.frame->IsUnitDB());
    // Returns 1 only if the changed reference belongs to the panel's quantity, here 6, and the
    // unit shown is dB. Quantity 1 fails the first condition, and the linear unit chosen below
    // fails the second.
    EXPECT_EQ(panel.frame->NotifydBChange(6), 1);
    EXPECT_EQ(panel.frame->NotifydBChange(1), 0);

    // Picks some other unit wherever dB stands: the second if dB is first, otherwise the first.
    panel.ChooseUnit(dB == units.begin() ? 1 : 0);
    EXPECT_FALSE(panel.frame->IsUnitDB());
    EXPECT_EQ(panel.frame->NotifydBChange(6), 0);
}

TEST(SignalFrame, OrderCaption) {
    Panel panel;
    panel.frame->ComboBox_fsParameter->SetItemIndex(2);
    panel.frame->VrNumEdit_OrderNom->SetValue(3);
    panel.frame->VrNumEdit_OrderDenom->SetValue(2);
    // The prefix comes from item 2 of the order parameter and the ratio from the two edits. The
    // caption reads the controls directly, so no Apply call is needed before it.
    EXPECT_EQ(panel.frame->GetOrderCaption(), "Ph. 3:2");
}

// ------------------------------------------------------ parameter choice

TEST(SignalFrame, ParametersOfferedByEditionCutOffAndQuantity) {
    struct Case {
        PanelOptions options;
        std::vector<int> shown;
    };
    const std::vector<int> basic = {0, 1, 2, 3, 4, 5};
    // Editions 0 and 1 stop at value 5. Edition 2 adds 6 to 8 in each case, but 9 and 10 only when
    // the cut-off is high enough and the quantity is not sound pressure: either 10000 Hz or
    // quantity 6 is enough to remove them.
    const std::vector<Case> cases = {
        {{0, 40000.0, 1}, basic},
        {{1, 40000.0, 1}, basic},
        {{2, 40000.0, 1}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {{2, 10000.0, 1}, {0, 1, 2, 3, 4, 5, 6, 7, 8}},
        {{2, 40000.0, 6}, {0, 1, 2, 3, 4, 5, 6, 7, 8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("edition " + std::to_string(c.options.edition) + " cut-off " +
                     std::to_string(c.options.cutOff) + " quantity " +
                     std::to_string(c.options.quantity));
        Panel panel(c.options);
        EXPECT_EQ(panel.ShownParameters(), c.shown);
        EXPECT_EQ(panel.frame->GetParameter(), 5);
    }
}

TEST(SignalFrame, HiddenBearingChoiceFallsBackToTrueRms) {
    Panel panel;
    panel.ChooseParameter(10);
    ASSERT_EQ(panel.frame->GetParameter(), 10);
    panel.device.SetCutOff(10000.0);
    // The panel does not watch the device, so the lower cut-off takes effect with this call. It
    // hides value 10 while that is selected, and the selection has to move to one that is still
    // offered.
    panel.frame->UpdateParameterChoice();
    EXPECT_EQ(panel.frame->GetParameter(), 5);
    EXPECT_EQ(panel.frame->ComboBox_Parameter->GetValue(), 5);
    // Value 10 locks the upper corner, so falling back must also release it.
    EXPECT_TRUE(panel.frame->VrNumEdit_fmax->Enabled());
}

// ----------------------------------------------------------------- corners

TEST(SignalFrame, CornerStartValuesAndLimits) {
    Panel panel;
    const TSignalFrame_Rvl& f = *panel.frame;
    EXPECT_DOUBLE_EQ(f.VrNumEdit_fmin->Value(), 10.0);
    EXPECT_DOUBLE_EQ(f.VrNumEdit_fmin->MinValue(), 0.1);
    EXPECT_DOUBLE_EQ(f.VrNumEdit_fmin->MaxValue(), 999.0);
    EXPECT_DOUBLE_EQ(f.VrNumEdit_fmax->Value(), 1000.0);
    EXPECT_DOUBLE_EQ(f.VrNumEdit_fmax->MinValue(), 11.0);
    EXPECT_DOUBLE_EQ(f.VrNumEdit_fmax->MaxValue(), 40000.0);
    EXPECT_EQ(f.VrNumEdit_fmin->Decimals(), 3);
    EXPECT_EQ(f.VrNumEdit_fmax->Decimals(), 3);
}

TEST(SignalFrame, CornerEditsGoThroughTheRange) {
    struct Case {
        bool low;
        double value;
        bool changed;
        double shown;
    };
    // Starting from 10 / 1000 each time.
    const std::vector<Case> cases = {
        {true, 20.0, true, 20.0},
        {true, 10.0, false, 10.0},
        {false, 2000.0, true, 2000.0},
        // The edit keeps fmax at least 1 Hz above fmin.
        {false, 10.5, true, 11.0},
    };
    for (const Case& c : cases) {
        // A new panel for each case, as an accepted corner moves the limits of the other one.
        Panel panel;
        VAzNumEdit* edit = c.low ? panel.frame->VrNumEdit_fmin : panel.frame->VrNumEdit_fmax;
        edit->SetValue(c.value);
        const bool changed = c.low ? panel.frame->ApplyLowCorner() : panel.frame->ApplyHighCorner();
        EXPECT_EQ(changed, c.changed) << c.value;
        EXPECT_DOUBLE_EQ(edit->Value(), c.shown) << c.value;
    }
}

// Value 10 needs the band up to the cut-off, so fmax jumps to 40000 and is locked, and fmin may
// then rise to 39999. Leaving it unlocks fmax but keeps it at 40000; the earlier 1000 does not
// return.
TEST(SignalFrame, BearingMovesFmaxToTheCutOffAndBack) {
    Panel panel;
    panel.ChooseParameter(10);
    EXPECT_FALSE(panel.frame->VrNumEdit_fmax->Enabled());
    EXPECT_DOUBLE_EQ(panel.frame->VrNumEdit_fmax->Value(), 40000.0);
    EXPECT_DOUBLE_EQ(panel.frame->GetCornerRange()->LoMax(), 39999.0);
    EXPECT_DOUBLE_EQ(panel.frame->VrNumEdit_fmin->Value(), 10.0);

    panel.ChooseParameter(5);
    EXPECT_TRUE(panel.frame->VrNumEdit_fmax->Enabled());
    EXPECT_DOUBLE_EQ(panel.frame->VrNumEdit_fmax->Value(), 40000.0);
}

// ---------------------------------------------------------------- settings

TEST(SignalFrame, SettingsKeysPerEdition) {
    const std::vector<std::string> always = {"Input", "Gain", "fmin", "fmax", "Unit", "Parameter",
                                             "TimeWindow"};
    const std::vector<std::string> pro = {
        "MeasMode",  "fsParameter",    "BW",        "OrderNom",       "OrderDenom",
        "MinSpeed",  "DInput",         "SpeedMeasurand", "SpeedUnit", "SpeedParameter",
        "MyMeasurand", "MyUnit",       "PulseMultiplier", "Offset"};
    for (int edition : {0, 1, 2}) {
        SCOPED_TRACE(edition);
        Panel panel({edition, 40000.0, 1});
        const TStringList lines = Written(*panel.frame);
        ASSERT_GT(lines.Count(), 0);
        // The input comes first and is stored by its channel identifier, not by its position in
        // the list.
        EXPECT_EQ(lines.Strings(0).ToUtf8(), "Input 0=" + panel.input.GetChannelID().ToUtf8());
        for (const std::string& key : always)
            EXPECT_TRUE(HasKey(lines, key)) << key;
        // Comparing with the edition tests both directions: the keys must be there in edition 2
        // and must be absent in 0 and 1.
        for (const std::string& key : pro)
            EXPECT_EQ(HasKey(lines, key), edition == 2) << key;
    }
}

TEST(SignalFrame, SettingsRoundTripInTheProEdition) {
    TStringList lines;
    {
        // The inner block ends the first panel before the second is made. Each panel starts the
        // sync manager up and shuts it down, so the two must not overlap, and only the written
        // lines pass between them.
        Panel panel;
        panel.frame->ComboBox_Gain->SetItemIndex(2);
        panel.frame->ApplyGain(panel.frame->ComboBox_Gain);
        panel.frame->VrNumEdit_fmin->SetValue(25.5);
        panel.frame->ApplyLowCorner();
        panel.frame->VrNumEdit_fmax->SetValue(3000.0);
        panel.frame->ApplyHighCorner();
        panel.frame->ComboBox_fsParameter->SetItemIndex(2);
        panel.frame->ApplyOrderParameter();
        // The unit is chosen after the parameter because position 1 means Hz only in the
        // frequency's list. The order parameter set just before must not disturb it, since the
        // panel is in mode 0.
        panel.ChooseParameter(6);
        panel.ChooseUnit(1);
        panel.frame->VrNumEdit_TimeWindow->SetValue(2.5);
        panel.frame->ComboBox_BW->SetItemIndex(3);
        panel.frame->ApplyBandwidth();
        panel.frame->VrNumEdit_OrderNom->SetValue(3);
        panel.frame->VrNumEdit_OrderDenom->SetValue(2);
        panel.frame->VrNumEdit_MinSpeed->SetValue(120);
        panel.frame->ComboBox_SpeedMeasurand->SetItemIndex(1);
        panel.frame->Edit_MyMeasurand->SetText("Vorschub");
        panel.frame->Edit_MyUnit->SetText("m/min");
        panel.frame->VrNumEdit_PulseMultiplier->SetValue(2.0);
        panel.frame->VrNumEdit_Offset->SetValue(1.5);
        // Applies the measurand, own texts, multiplier and offset that were put into the controls
        // above. The speed unit is then selected and applied after it, in the same order as in the
        // speed tests.
        panel.frame->ApplySpeedMeasurand();
        panel.frame->ComboBox_SpeedUnit->SetItemIndex(3);
        panel.frame->ApplySpeedUnit();
        panel.frame->ComboBox_SpeedParameter->SetItemIndex(1);
        panel.frame->ApplySpeedParameter();
        lines = Written(*panel.frame);
    }
    Panel panel;
    // The reader works on a pointer to the lines, which therefore have to live as long as it does.
    ConfigIOT reader(&lines);
    // Part 1 covers the panel's full settings. CornerOnlySettingsPart uses part 3, which reads the
    // two corners and nothing else.
    panel.frame->SetConfiguration(reader, " 0", 1);
    const TSignalFrame_Rvl& f = *panel.frame;
    EXPECT_EQ(f.ComboBox_Gain->ItemIndex(), 2);
    EXPECT_DOUBLE_EQ(f.GetLowCorner(), 25.5);
    EXPECT_DOUBLE_EQ(f.GetHighCorner(), 3000.0);
    EXPECT_EQ(f.GetParameter(), 6);
    EXPECT_EQ(f.ComboBox_Unit->ItemIndex(), 1);
    // The speed settings read in mode 0 leave the overall unit shown.
    EXPECT_EQ(f.GetUnitText(), "Hz");
    EXPECT_DOUBLE_EQ(f.GetDisplayFactor(), 1.0);
    EXPECT_DOUBLE_EQ(f.GetTimeWindow(), 2.5);
    EXPECT_EQ(f.GetBandwidth(), 3);
    EXPECT_EQ(f.ComboBox_fsParameter->ItemIndex(), 2);
    EXPECT_EQ(f.GetOrderNumerator(), 3);
    EXPECT_EQ(f.GetOrderDenominator(), 2);
    EXPECT_DOUBLE_EQ(f.GetMinSpeed(), 120.0);
    EXPECT_TRUE(f.HasOwnMeasurand());
    EXPECT_EQ(f.Edit_MyMeasurand->Text(), "Vorschub");
    EXPECT_EQ(f.Edit_MyUnit->Text(), "m/min");
    EXPECT_DOUBLE_EQ(f.GetPulseMultiplier(), 2.0);
    EXPECT_DOUBLE_EQ(f.GetOffset(), 1.5);
    EXPECT_EQ(f.GetSpeedUnit(), 3);
    EXPECT_EQ(f.GetSpeedParameter(), 1);
    EXPECT_EQ(f.GetMode(), 0);
}

TEST(SignalFrame, StoredGainCodes) {
    struct Case {
        const char* stored;
        int item;
    };
    // Codes 0, 2 and 3 select the item at the same position. Code 4 also selects item 3, and 9,
    // which has no item, falls back to 0.
    for (const Case& c : std::vector<Case>{{"0", 0}, {"2", 2}, {"3", 3}, {"4", 3}, {"9", 0}}) {
        Panel panel;
        TStringList lines;
        lines.Add(UnicodeString("Gain 0=") + c.stored);
        ConfigIOT reader(&lines);
        panel.frame->SetConfiguration(reader, " 0", 1);
        EXPECT_EQ(panel.frame->ComboBox_Gain->ItemIndex(), c.item) << c.stored;
    }
}

TEST(SignalFrame, SettingsOfALesserEditionKeepModeZeroAndMissingParameterSelectsRms) {
    TStringList lines;
    {
        // Edition 1 writes no MeasMode key, so reading its lines in edition 2 finds nothing about
        // the mode and has to leave it at 0.
        Panel panel({1, 40000.0, 1});
        panel.ChooseParameter(2);
        lines = Written(*panel.frame);
    }
    Panel panel;
    panel.frame->SetMode(0);
    ConfigIOT reader(&lines);
    panel.frame->SetConfiguration(reader, " 0", 1);
    EXPECT_EQ(panel.frame->GetMode(), 0);
    EXPECT_EQ(panel.frame->GetParameter(), 2);

    TStringList empty;
    ConfigIOT none(&empty);
    panel.frame->SetConfiguration(none, " 0", 1);
    // Without the key the parameter goes to 5; it does not keep the 2 from the reading before.
    EXPECT_EQ(panel.frame->GetParameter(), 5);
}

TEST(SignalFrame, CornerOnlySettingsPart) {
    Panel panel;
    TStringList lines;
    lines.Add("fmax 0=500");
    // Present in the lines but not a corner, so part 3 must pass over it and the parameter stays
    // at 5.
    lines.Add("Parameter 0=1");
    ConfigIOT reader(&lines);
    panel.frame->SetConfiguration(reader, " 0", 3);
    EXPECT_TRUE(panel.frame->CornersInSettings());
    EXPECT_DOUBLE_EQ(panel.frame->GetHighCorner(), 500.0);
    EXPECT_EQ(panel.frame->GetParameter(), 5);

    TStringList other;
    // The suffix 1 belongs to another channel. The reading finds no corner for this panel, and
    // CornersInSettings must turn false again instead of keeping the answer from the reading
    // before.
    other.Add("fmax 1=700");
    ConfigIOT otherReader(&other);
    panel.frame->SetConfiguration(otherReader, " 0", 3);
    EXPECT_FALSE(panel.frame->CornersInSettings());
    EXPECT_DOUBLE_EQ(panel.frame->GetHighCorner(), 500.0);

    // A pair the range refuses (fmin above fmax) changes neither corner.
    TStringList crossed;
    crossed.Add("fmin 0=800");
    crossed.Add("fmax 0=600");
    ConfigIOT crossedReader(&crossed);
    panel.frame->SetConfiguration(crossedReader, " 0", 3);
    // The flag tells that keys were found, not that their values were taken.
    EXPECT_TRUE(panel.frame->CornersInSettings());
    // 600 alone would be a valid fmax above the present 10, yet it is refused together with fmin
    // 800, because the two are set as a pair.
    EXPECT_DOUBLE_EQ(panel.frame->GetLowCorner(), 10.0);
    EXPECT_DOUBLE_EQ(panel.frame->GetHighCorner(), 500.0);
}

// ------------------------------------------------------------ in the window

TEST(SignalFrameInWindow, EditionShapesPanelAndSettings) {
    struct Case {
        unsigned type;
        bool pages;
        bool proKeys;
    };
    // Both smaller types show the panel without pages and write no mode or speed keys; only 610
    // has them. Mode 0 and parameter 5 are the start in all three.
    for (const Case& c : std::vector<Case>{{601, false, false}, {600, false, false}, {610, true, true}}) {
        SCOPED_TRACE(c.type);
        rivlo_rig::RigOptions options;
        options.type = c.type;
        rivlo_rig::RivloRig rig(options);
        TSignalFrame_Rvl* frame = rig.Channel(1)->SignalFrame;
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->PageControl_Signal->Visible(), c.pages);
        EXPECT_EQ(frame->GetMode(), 0);
        EXPECT_EQ(frame->GetParameter(), 5);
        const TStringList lines = rig.Written();
        EXPECT_TRUE(HasKey(lines, "Input"));
        EXPECT_TRUE(HasKey(lines, "Parameter"));
        EXPECT_EQ(HasKey(lines, "MeasMode"), c.proKeys);
        EXPECT_EQ(HasKey(lines, "SpeedUnit"), c.proKeys);
    }
}

// The window learns its edition after the input lists arrived: the wide-band
// parameters must still follow the input of every channel.
TEST(SignalFrameInWindow, WideBandParametersFollowTheInputAfterCreation) {
    struct Case {
        double cutOff;
        bool microphones;
        bool offered;
    };
    for (const Case& c : std::vector<Case>{
             {40000.0, false, true}, {10000.0, false, false}, {40000.0, true, false}}) {
        SCOPED_TRACE(std::to_string(c.cutOff) + (c.microphones ? " microphones" : ""));
        rivlo_rig::RigOptions options;
        options.cutOff = c.cutOff;
        options.microphones = c.microphones;
        rivlo_rig::RivloRig rig(options);
        for (int n = 1; n <= 4; ++n) {
            SCOPED_TRACE(n);
            TComboBoxWithIndex* box = rig.Channel(n)->SignalFrame->ComboBox_Parameter;
            for (int value : {9, 10}) {
                // Values run from 0 without gaps, so the value also serves as the item's position
                // here.
                ASSERT_NE(box->GetItem(0, value), nullptr);
                EXPECT_EQ(box->GetItem(0, value)->Visible, c.offered) << value;
            }
            // Value 8 stays offered in all cases, which shows that the cut-off and the microphones
            // remove 9 and 10 alone.
            EXPECT_TRUE(box->GetItem(0, 8)->Visible);
        }
    }
}

TEST(SignalFrameInWindow, SavedChoicesComeBack) {
    // The second argument holds the settings the window is created with. Keys count channels from
    // zero, so " 0" belongs to Channel(1).
    rivlo_rig::RivloRig rig({}, {"Parameter 0=2", "fmin 0=20", "fmax 0=500", "TimeWindow 0=3",
                                 "BW 0=0", "SpeedUnit 0=3"});
    const TSignalFrame_Rvl& f = *rig.Channel(1)->SignalFrame;
    EXPECT_EQ(f.GetParameter(), 2);
    EXPECT_DOUBLE_EQ(f.GetLowCorner(), 20.0);
    EXPECT_DOUBLE_EQ(f.GetHighCorner(), 500.0);
    EXPECT_DOUBLE_EQ(f.GetTimeWindow(), 3.0);
    EXPECT_EQ(f.GetBandwidth(), 0);
    EXPECT_EQ(f.GetSpeedUnit(), 3);
}

TEST(SignalFrameInWindow, ChainChoicesRestartOrDiscardOthersOnlyRelabel) {
    rivlo_rig::RivloRig rig;
    rig.SetSine(0, 1.0, 80.0);
    RivloChannelT* channel = rig.Channel(1);
    TSignalFrame_Rvl* frame = channel->SignalFrame;
    ASSERT_EQ(rig.SwitchOn(), 0);
    rig.Run(4.0);
    ASSERT_TRUE(rig.form->IsRunning());
    // Makes sure some recorder time has passed; without this the check below for a time back at
    // zero or less would prove nothing.
    ASSERT_GT(rig.form->AxisTimeNow, 0.0);

    // While running a chain choice restarts: the recorder time starts again.
    frame->ComboBox_Parameter->SetItemIndexOf(1);
    frame->ComboBox_ParameterChange(frame->ComboBox_Parameter);
    EXPECT_TRUE(rig.form->IsRunning());
    EXPECT_LE(rig.form->AxisTimeNow, 0.0);
    EXPECT_EQ(frame->GetParameter(), 1);

    // The restart cleared what was recorded, so a further second of signal is needed before there
    // is a history to keep or discard.
    rig.Run(1.0);
    rig.SwitchOff();
    ASSERT_TRUE(channel->HasHistory());
    // Stopped: the unit only rescales, the recording stays.
    frame->ComboBox_Unit->SetItemIndex(frame->ComboBox_Unit->Items()->Count() - 1);
    frame->ComboBox_UnitChange(frame->ComboBox_Unit);
    EXPECT_TRUE(channel->HasHistory());
    // A new time window discards it.
    frame->VrNumEdit_TimeWindow->UserEnter();
    frame->VrNumEdit_TimeWindow->UserTypes("2");
    frame->VrNumEdit_TimeWindow->UserExit();
    EXPECT_FALSE(channel->HasHistory());
    EXPECT_FALSE(rig.form->IsRunning());
}

TEST(SignalFrameInWindow, ChartLabelAndCursorReadoutCarryTheChosenUnit) {
    rivlo_rig::RivloRig rig;
    rig.SetSine(0, 1.0, 80.0);
    RivloChannelT* channel = rig.Channel(1);
    TSignalFrame_Rvl* frame = channel->SignalFrame;
    ASSERT_EQ(rig.SwitchOn(), 0);
    rig.Run(4.0);
    rig.SwitchOff();
    ASSERT_TRUE(channel->HasHistory());
    ASSERT_GE(frame->ComboBox_Unit->Items()->Count(), 2);
    rig.form->ChartTool_Cursor1->SetActive(true);
    // Half of the elapsed time lies inside the recording, so the cursor has a value to read.
    rig.form->Cursors[0]->SetXValue(rig.form->AxisTimeNow * 0.5);

    // The first and the last unit, which differ because at least two are required above. The label
    // and the readout must follow the choice although recording has stopped.
    for (int unit : {0, frame->ComboBox_Unit->Items()->Count() - 1}) {
        frame->ComboBox_Unit->SetItemIndex(unit);
        frame->ComboBox_UnitChange(frame->ComboBox_Unit);
        const std::string text = frame->ComboBox_Unit->Items()->Strings(unit).ToUtf8();
        SCOPED_TRACE(text);
        ASSERT_FALSE(text.empty());
        EXPECT_EQ(channel->ValueLabel->Text().ToUtf8(), text);
        channel->UpdateCursorReadout(0);
        const std::string readout = channel->CursorLabels[0]->Caption().ToUtf8();
        // Keeps the unsigned subtraction below from wrapping, and requires at least one character
        // of value in front of the space and the unit.
        ASSERT_GT(readout.size(), text.size() + 1);
        EXPECT_EQ(readout.substr(readout.size() - text.size() - 1), " " + text) << readout;
    }
}

std::string PanelText(RivloChannelT* channel, int panel) {
    return channel->StatusBar->Panels()->Items(panel)->Text().ToUtf8();
}

TEST(SignalFrameInWindow, PagesSetModeStatusAndStartButton) {
    struct Case {
        int page;
        bool microphones;
        std::string sensorPanel;
        std::string overPanel;
        bool startEnabled;
        bool dB;
    };
    // The page number is also the mode. Page 3 needs a microphone: without one the start button is
    // disabled, with one it is enabled and the unit is in dB. Page 2 shows the binary input in the
    // sensor field and leaves the overload field empty.
    const std::vector<Case> cases = {
        {1, false, "", ">95%", true, false},
        {2, false, "<binär>", "", true, false},
        {3, false, "", ">95%", false, false},
        {3, true, "", ">95%", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("page " + std::to_string(c.page) + (c.microphones ? " microphone" : ""));
        rivlo_rig::RigOptions options;
        options.microphones = c.microphones;
        rivlo_rig::RivloRig rig(options);
        RivloChannelT* channel = rig.Channel(1);
        TSignalFrame_Rvl* frame = channel->SignalFrame;
        frame->PageControl_Signal->SetActivePageIndex(c.page);
        frame->PageControl_SignalChange(frame->PageControl_Signal);
        EXPECT_EQ(frame->GetMode(), c.page);
        // There is a single input group box that moves to whichever page is active, so its parent
        // must be that page's content.
        EXPECT_EQ(frame->GroupBox_Input->Parent(),
                  frame->PageContent(frame->PageControl_Signal->ActivePage()));
        // An empty sensorPanel means that the text is not checked, whereas an empty overPanel is
        // compared and requires an empty field.
        if (!c.sensorPanel.empty()) {
            EXPECT_EQ(PanelText(channel, RivloChannelT::kPanelSensor), c.sensorPanel);
        }
        EXPECT_EQ(PanelText(channel, RivloChannelT::kPanelOver), c.overPanel);
        EXPECT_EQ(rig.form->VrPowerButton_Start->Enabled(), c.startEnabled);
        EXPECT_EQ(frame->IsUnitDB(), c.dB);
        // The unit also appears in the statistics column and beside the alarm limit, and a change
        // of page has to update both.
        EXPECT_EQ(channel->StatColumn->Caption, frame->GetUnitText());
        EXPECT_EQ(channel->AlarmFrame->Label_AlarmUnit->Caption(), frame->GetUnitText());
    }
}

} // namespace
