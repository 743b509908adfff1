// The signal frame of a channel: what each choice writes into the channel
// and its input, the status bar texts, the key=value lines both ways
// (including the older keys), and which changes restart a measurement.
#include "FennicSpeedFrameSignal.h"
#include "FennicSpeedRigSupport.h"
#include "Inihelper.h"
#include "Sensor.h"
#include "VAZInput.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using fennicspeed_rig::FennicSpeedRig;
using fennicspeed_rig::RigOptions;

using fennicspeed_rig::Utf8;

// The frame's lines with the suffix " 0", as a map and in their order.
struct Lines {
    std::vector<std::string> keys;
    std::map<std::string, std::string> values;
};
Lines Written(TFrame_SignalFyxS* frame) {
    TStringList list;
    frame->GetConfiguration(&list, " 0");
    Lines lines;
    for (int i = 0; i < list.Count(); ++i) {
        const std::string line = Utf8(list.Strings(i));
        const auto eq = line.find('=');
        lines.keys.push_back(line.substr(0, eq));
        lines.values[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return lines;
}

void Read(TFrame_SignalFyxS* frame, const std::vector<std::string>& text) {
    TStringList list;
    for (const std::string& line : text)
        list.Add(UnicodeString::FromUtf8(line));
    ConfigIOT config(&list);
    frame->SetConfiguration(&config, " 0");
}

std::vector<std::string> Items(TComboBox* box) {
    std::vector<std::string> items;
    for (int i = 0; i < box->Items()->Count(); ++i)
        items.push_back(Utf8(box->Items()->Strings(i)));
    return items;
}

class SignalFrameTest : public ::testing::Test {
protected:
    explicit SignalFrameTest(RigOptions options = {}) : rig(options) {}

    void SetUp() override {
        ASSERT_NE(channel, nullptr);
        ASSERT_NE(frame, nullptr);
    }

    // The user picks a mode: checking a radio button runs its click.
    void PickMode(TRadioButton* button) { button->SetChecked(true); }
    // The user types a value into an edit and leaves it.
    void Type(VrNumEdit* edit, const char* text) {
        edit->UserEnter();
        edit->UserTypes(text);
        edit->UserExit();
    }

    FennicSpeedRig rig;
    FennicSpeedChannel* channel = rig.Channel(0);
    TFrame_SignalFyxS* frame = channel != nullptr ? channel->Frame : nullptr;
};

TEST_F(SignalFrameTest, StartsAsOrderAnalysisOfTheTrueRms) {
    EXPECT_EQ(frame->PageControl1->ActivePage(), frame->TabSheet1);
    EXPECT_EQ(Items(frame->ComboBox_Gain), (std::vector<std::string>{"1", "10", "100", "Auto"}));
    EXPECT_EQ(frame->ComboBox_Gain->ItemIndex(), 0);
    EXPECT_EQ(channel->OpMode, FennicSpeedChannel::ModeOrder);
    EXPECT_EQ(Items(frame->ComboBox_Parameter),
              (std::vector<std::string>{"Spitzenwert", "Echter Effektivwert", "Spitze-Spitze Wert"}));
    EXPECT_EQ(frame->ComboBox_Parameter->ItemIndex(), 1);
    EXPECT_EQ(frame->ValueKind, 5);
    EXPECT_EQ(channel->OrderNom, 1.0);
    EXPECT_EQ(channel->OrderDen, 1.0);
    EXPECT_EQ(Utf8(channel->GetStatusText(7)), "1:1");
    EXPECT_EQ(frame->EdgeRange->Lo(), 10.0);
    EXPECT_EQ(frame->EdgeRange->Hi(), 1000.0);
    EXPECT_EQ(frame->ComboBox_Weighing->GetValue(), 1);
    // B and D are not offered.
    EXPECT_EQ(Items(frame->ComboBox_Weighing), (std::vector<std::string>{"lin", "A", "C"}));
    EXPECT_EQ(Utf8(frame->GetDescription()), "Ordnungsanalyse, Ordnung 1:1");
}

// Each mode button rebuilds the frame; the value kind follows the lists.
TEST_F(SignalFrameTest, ModesShowTheirPanelsAndValueKinds) {
    const struct {
        TRadioButton* button;
        int mode;
        bool filter, order, weighing, measuring;
        int kinds;
        int valueKind;
        const char* description;
    } steps[] = {
        {frame->RadioButton_Sum, 1, true, false, false, true, 6, 5,
         "Summenkennwert, 10.000 Hz .. 1000.000 Hz"},
        {frame->RadioButton_PrefilteredOrder, 2, true, true, false, true, 3, 5,
         "Ordnungsanalyse mit Vorfilterung, Ordnung 1:1"},
        {frame->RadioButton_Acoustic, 3, false, false, true, false, 0, 5, "Akustikkennwert"},
        {frame->RadioButton_Order, 0, false, true, false, true, 3, 5, "Ordnungsanalyse, Ordnung 1:1"},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.mode);
        PickMode(s.button);
        EXPECT_EQ(channel->OpMode, s.mode);
        EXPECT_EQ(frame->GetOpModeFromButtons(), s.mode);
        EXPECT_EQ(frame->Panel_Filter->Visible(), s.filter);
        EXPECT_EQ(frame->Panel_Order->Visible(), s.order);
        EXPECT_EQ(frame->Panel_Weighing->Visible(), s.weighing);
        EXPECT_EQ(frame->TabSheet3->TabVisible(), s.measuring);
        EXPECT_EQ(frame->ComboBox_Parameter->Items()->Count(), s.kinds);
        EXPECT_EQ(frame->ValueKind, s.valueKind);
        EXPECT_EQ(Utf8(frame->GetDescription()), s.description);
    }
    // With the prefilter the filter edges sit above the order.
    PickMode(frame->RadioButton_PrefilteredOrder);
    EXPECT_LT(frame->Panel_Filter->Top(), frame->Panel_Order->Top());
}

// A band value kind without an order counterpart falls back to the true RMS.
TEST_F(SignalFrameTest, ValueKindMapsListPositionsPerMode) {
    PickMode(frame->RadioButton_Sum);
    EXPECT_EQ(Utf8(channel->GetStatusText(7)), "Sum");
    const struct {
        int position;
        int kind;
    } sums[] = {{0, 0}, {3, 3}, {5, 5}, {2, 2}};
    for (const auto& c : sums) {
        frame->ComboBox_Parameter->SetItemIndex(c.position);
        frame->ComboBox_ParameterChange(frame->ComboBox_Parameter);
        EXPECT_EQ(frame->ValueKind, c.kind) << c.position;
    }
    frame->ComboBox_Parameter->SetItemIndex(0);
    frame->ComboBox_ParameterChange(frame->ComboBox_Parameter);
    PickMode(frame->RadioButton_Order);
    EXPECT_EQ(frame->ValueKind, 5);
    EXPECT_EQ(frame->ComboBox_Parameter->ItemIndex(), 1);

    const struct {
        int position;
        int kind;
    } orders[] = {{0, 1}, {2, 4}, {1, 5}};
    for (const auto& c : orders) {
        frame->ComboBox_Parameter->SetItemIndex(c.position);
        frame->ComboBox_ParameterChange(frame->ComboBox_Parameter);
        EXPECT_EQ(frame->ValueKind, c.kind) << c.position;
    }
    // A peak-to-peak kind is kept by a round through the band mode.
    frame->ComboBox_Parameter->SetItemIndex(2);
    frame->ComboBox_ParameterChange(frame->ComboBox_Parameter);
    PickMode(frame->RadioButton_Sum);
    EXPECT_EQ(frame->ComboBox_Parameter->ItemIndex(), 4);
    PickMode(frame->RadioButton_Order);
    EXPECT_EQ(frame->ValueKind, 4);
    EXPECT_EQ(frame->ComboBox_Parameter->ItemIndex(), 2);
}

TEST_F(SignalFrameTest, OrderAndEdgesReachTheChannelAndKeepTheirGap) {
    Type(frame->VrNumEdit_OrderNom, "3");
    Type(frame->VrNumEdit_OrderDen, "2");
    EXPECT_EQ(channel->OrderNom, 3.0);
    EXPECT_EQ(channel->OrderDen, 2.0);
    EXPECT_EQ(Utf8(channel->GetStatusText(7)), "3:2");
    EXPECT_FALSE(frame->OrderChanged());

    PickMode(frame->RadioButton_Sum);
    Type(frame->VrNumEdit_fmax, "25");
    Type(frame->VrNumEdit_fmin, "24.5");
    // fmin stays at least 1 Hz below fmax.
    EXPECT_LE(frame->EdgeRange->Lo() + 1.0, frame->EdgeRange->Hi() + 1e-9);
    EXPECT_EQ(frame->EdgeRange->Hi(), 25.0);
    EXPECT_FALSE(frame->FmaxChanged(false));
    EXPECT_TRUE(frame->FmaxChanged(true));
}

TEST_F(SignalFrameTest, GainAndUnitGoToTheInput) {
    VAZInput* input = channel->GetInput24()->GetCurrentInput();
    ASSERT_NE(input, nullptr);
    frame->ComboBox_Gain->SetItemIndex(2);
    frame->ComboBox_GainChange(frame->ComboBox_Gain);
    EXPECT_EQ(input->GetGain(), 2);
    EXPECT_EQ(Utf8(channel->GetStatusText(4)), "V: 100");
    frame->ComboBox_Gain->SetItemIndex(3);
    frame->ComboBox_GainChange(frame->ComboBox_Gain);
    EXPECT_TRUE(input->IsAutoRanged());

    Sensor* sensor = input->GetSensor();
    ASSERT_NE(sensor, nullptr);
    const int k = channel->GetInput24()->GetActiveTimeIndex();
    ASSERT_GE(frame->ComboBox_Unit->Items()->Count(), 2);
    frame->ComboBox_Unit->SetItemIndex(1);
    frame->ComboBox_UnitChange(frame->ComboBox_Unit);
    EXPECT_EQ(channel->GetInput24()->GetActiveUnit(k), 1);
    EXPECT_EQ(channel->UnitMultiplier, sensor->GetQuantityMultiplier(k, 1));
    EXPECT_EQ(Utf8(channel->GetStatusText(2)), Utf8(sensor->GetQuantityShortName(k)));
}

TEST_F(SignalFrameTest, InputChoiceFollowsTheList) {
    ASSERT_GE(frame->ComboBox_Inputs->Items()->Count(), 2);
    frame->ComboBox_Inputs->SetItemIndex(1);
    frame->ComboBox_InputsChange(frame->ComboBox_Inputs);
    EXPECT_EQ(channel->GetInput24()->GetCurrentIndex(), 1);
    EXPECT_EQ(Written(frame).values["Input 0"], Utf8(rig.InputID(1)));
    // The same input again is no change.
    EXPECT_FALSE(frame->InputChanged(false));
    EXPECT_TRUE(frame->InputChanged(true));
}

TEST_F(SignalFrameTest, SettingsRoundTrip) {
    PickMode(frame->RadioButton_PrefilteredOrder);
    Type(frame->VrNumEdit_OrderNom, "3");
    Type(frame->VrNumEdit_OrderDen, "2");
    Type(frame->VrNumEdit_fmin, "20");
    Type(frame->VrNumEdit_fmax, "500");
    frame->ComboBox_Gain->SetItemIndex(2);
    frame->ComboBox_GainChange(frame->ComboBox_Gain);
    frame->ComboBox_Parameter->SetItemIndex(0);
    frame->ComboBox_ParameterChange(frame->ComboBox_Parameter);

    const Lines lines = Written(frame);
    EXPECT_EQ(lines.keys, (std::vector<std::string>{"Input 0", "Gain 0", "fmin 0", "fmax 0",
                                                    "TimeIndex 0", "Measurand 0", "Unit 0",
                                                    "Parameter 0", "OpMode 0", "OrderNom 0",
                                                    "OrderDen 0", "AcousticWeighing 0"}));
    EXPECT_EQ(lines.values.at("Gain 0"), "2");
    EXPECT_EQ(lines.values.at("fmin 0"), "20.000");
    EXPECT_EQ(lines.values.at("fmax 0"), "500.000");
    EXPECT_EQ(lines.values.at("Parameter 0"), "1");
    EXPECT_EQ(lines.values.at("OpMode 0"), "2");
    EXPECT_EQ(lines.values.at("OrderNom 0"), "3");
    EXPECT_EQ(lines.values.at("OrderDen 0"), "2");

    FennicSpeedRig other;
    TFrame_SignalFyxS* copy = other.Channel(0)->Frame;
    std::vector<std::string> text;
    for (const std::string& key : lines.keys)
        text.push_back(key + "=" + lines.values.at(key));
    Read(copy, text);
    EXPECT_EQ(Written(copy).values, lines.values);
    EXPECT_EQ(other.Channel(0)->OpMode, 2);
    EXPECT_EQ(other.Channel(0)->OrderNom, 3.0);
    EXPECT_EQ(other.Channel(0)->OrderDen, 2.0);
    EXPECT_EQ(copy->ValueKind, 1);
    EXPECT_EQ(copy->ComboBox_Parameter->ItemIndex(), 0);
    EXPECT_EQ(copy->EdgeRange->Lo(), 20.0);
    EXPECT_EQ(other.Channel(0)->GetInput24()->GetCurrentInput()->GetGain(), 2);
}

// Settings of older versions: one whole order, and the mode as two flags.
TEST_F(SignalFrameTest, OlderKeysGiveTheirModesAndOrders) {
    const struct {
        std::vector<std::string> text;
        int mode;
        double nom, den;
    } cases[] = {
        {{"Version=1.7", "Order 0=0"}, 0, 1, 2},
        {{"Version=1.7", "Order 0=3"}, 0, 3, 1},
        {{"Version=1.7", "OrderButton 0=0", "PreFilter 0=1"}, 2, 1, 1},
        {{"Version=1.7", "OrderButton 0=0"}, 1, 1, 1},
        {{"Version=1.7", "OrderButton 0=1", "PreFilter 0=0"}, 0, 1, 1},
        // A newer version reads the pair and ignores the single order.
        {{"Version=1.8", "Order 0=3", "OrderNom 0=5", "OrderDen 0=4", "OpMode 0=2"}, 2, 5, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.back());
        PickMode(frame->RadioButton_Order);
        Read(frame, c.text);
        EXPECT_EQ(channel->OpMode, c.mode);
        EXPECT_EQ(frame->GetOpModeFromButtons(), c.mode);
        EXPECT_EQ(channel->OrderNom, c.nom);
        EXPECT_EQ(channel->OrderDen, c.den);
    }
}

// Settings without any of the mode keys leave the mode as it is.
TEST_F(SignalFrameTest, SettingsWithoutModeKeysKeepTheMode) {
    TRadioButton* const buttons[] = {frame->RadioButton_Order, frame->RadioButton_Sum,
                                     frame->RadioButton_PrefilteredOrder,
                                     frame->RadioButton_Acoustic};
    for (int mode = 0; mode < 4; ++mode) {
        for (const char* version : {"Version=1.7", "Version=1.8"}) {
            SCOPED_TRACE(std::to_string(mode) + " " + version);
            PickMode(buttons[mode]);
            ASSERT_EQ(channel->OpMode, mode);
            Read(frame, {version, "Gain 0=1"});
            EXPECT_EQ(channel->OpMode, mode);
            EXPECT_EQ(frame->GetOpModeFromButtons(), mode);
        }
    }
}

TEST_F(SignalFrameTest, BadOrForeignValuesAreRefused) {
    Read(frame, {"Gain 0=4", "Input 0=no such input", "Parameter 0=17", "AcousticWeighing 0=2",
                 "OpMode 0=9", "fmin 0=abc", "Unit 0=-5"});
    EXPECT_EQ(frame->ComboBox_Gain->ItemIndex(), 3);
    EXPECT_EQ(channel->GetInput24()->GetCurrentIndex(), 0);
    EXPECT_EQ(frame->ValueKind, 5);
    // The hidden "B" is not taken; the weighting stays the box's "A".
    EXPECT_EQ(frame->ComboBox_Weighing->GetValue(), 1);
    EXPECT_EQ(frame->Weighting, 1);
    EXPECT_EQ(channel->OpMode, 0);
    EXPECT_EQ(frame->EdgeRange->Lo(), 10.0);
    EXPECT_GE(frame->ComboBox_Unit->ItemIndex(), 0);
}

// Changes that alter the chain restart a running measurement; gain, unit
// and value kind, and edits that keep their values, do not.
TEST_F(SignalFrameTest, RestartOnlyForChainChanges) {
    rig.SetConstantSpeed(0, 10.0);
    ASSERT_EQ(rig.SwitchOn(), 0);
    ASSERT_TRUE(rig.form->IsRunning());
    const auto* before = channel->DataSet.get();
    ASSERT_NE(before, nullptr);
    auto restarted = [&] {
        const bool again = channel->DataSet.get() != before;
        before = channel->DataSet.get();
        return again;
    };

    frame->ComboBox_Gain->SetItemIndex(1);
    frame->ComboBox_GainChange(frame->ComboBox_Gain);
    frame->ComboBox_Parameter->SetItemIndex(0);
    frame->ComboBox_ParameterChange(frame->ComboBox_Parameter);
    Type(frame->VrNumEdit_OrderNom, "1");
    EXPECT_FALSE(restarted());

    Type(frame->VrNumEdit_OrderNom, "2");
    EXPECT_TRUE(restarted());
    EXPECT_TRUE(rig.form->IsRunning());

    PickMode(frame->RadioButton_Sum);
    EXPECT_TRUE(restarted());
    PickMode(frame->RadioButton_Sum);
    EXPECT_FALSE(restarted());
}

// Idle changes drop the data of the last run.
TEST_F(SignalFrameTest, IdleChangesDropTheData) {
    rig.SetConstantSpeed(0, 10.0);
    ASSERT_EQ(rig.SwitchOn(), 0);
    ASSERT_EQ(rig.SwitchOff(), 0);
    ASSERT_NE(channel->DataSet, nullptr);
    Type(frame->VrNumEdit_OrderNom, "4");
    EXPECT_EQ(channel->DataSet, nullptr);
    EXPECT_FALSE(rig.form->IsRunning());
}

// The acoustic mode needs a microphone: with an accelerometer the start
// button is disabled and a running window stops.
TEST_F(SignalFrameTest, AcousticModeWithoutMicrophoneStops) {
    ASSERT_EQ(rig.SwitchOn(), 0);
    PickMode(frame->RadioButton_Acoustic);
    EXPECT_FALSE(rig.form->VrPowerButton1->Enabled());
    EXPECT_FALSE(rig.form->IsRunning());
    EXPECT_EQ(Utf8(channel->GetStatusText(2)), "Schall");
    PickMode(frame->RadioButton_Order);
    EXPECT_TRUE(rig.form->VrPowerButton1->Enabled());
}

// The engine's input notifications reach the frame through the window; a
// notification about another input changes nothing.
TEST_F(SignalFrameTest, GainNotificationsShowTheInputsGain) {
    VAZInput* input = channel->GetInput24()->GetCurrentInput();
    VAZInput* other = rig.inputs.at(1).get();
    ASSERT_NE(input, other);
    other->SetGain(2);
    rig.form->NotifyGainChange(other);
    EXPECT_EQ(frame->ComboBox_Gain->ItemIndex(), 0);

    input->SetGain(1);
    rig.form->NotifyGainChange(input);
    EXPECT_EQ(frame->ComboBox_Gain->ItemIndex(), 1);
    EXPECT_EQ(Utf8(channel->GetStatusText(4)), "V: 10");

    input->SetGain(4);
    rig.form->NotifyAutoRangeChange(input);
    EXPECT_EQ(frame->ComboBox_Gain->ItemIndex(), 3);
    input->SetGain(2);
    rig.form->NotifyAutoRangeChange(input);
    EXPECT_EQ(frame->ComboBox_Gain->ItemIndex(), 2);
    EXPECT_EQ(Utf8(channel->GetStatusText(4)), "V: 100");
}

// Type 420 offers the sensor's own quantity only, type 430 also what
// integration and differentiation give; a new measurand reaches the input.
TEST(SignalFrameVariants, SensorChangeListsTheVariantsMeasurands) {
    for (unsigned type : {420u, 430u}) {
        SCOPED_TRACE(type);
        RigOptions options;
        options.type = type;
        FennicSpeedRig rig(options);
        TFrame_SignalFyxS* frame = rig.Channel(0)->Frame;
        InstrumentInputT* choice = rig.Channel(0)->GetInput24();
        rig.form->ReconfigureInput(choice->GetCurrentInput());
        const int count = frame->ComboBox_Measurand->Items()->Count();
        if (type == 420) {
            EXPECT_EQ(count, 1);
            continue;
        }
        ASSERT_GT(count, 1);
        const int base = choice->GetBaseMeasurandIndex();
        const int pick = base + 1 < count ? base + 1 : base - 1;
        frame->ComboBox_Measurand->SetItemIndex(pick);
        frame->ComboBox_MeasurandChange(frame->ComboBox_Measurand);
        EXPECT_EQ(choice->GetActiveMeasurandIndex(), pick);
        EXPECT_NE(choice->GetActiveTimeIndex(), 0);
        EXPECT_FALSE(frame->MeasurandChanged());
    }
}

class MicrophoneFrameTest : public SignalFrameTest {
protected:
    MicrophoneFrameTest() : SignalFrameTest(Microphones()) {}
    static RigOptions Microphones() {
        RigOptions options;
        options.microphones = true;
        return options;
    }
};

TEST_F(MicrophoneFrameTest, AcousticModeTakesTheWeighting) {
    PickMode(frame->RadioButton_Acoustic);
    EXPECT_TRUE(rig.form->VrPowerButton1->Enabled());
    EXPECT_EQ(frame->Weighting, 1);
    EXPECT_EQ(Utf8(channel->GetStatusText(7)), "A");
    frame->ComboBox_Weighing->UserSelect(2);
    EXPECT_EQ(frame->Weighting, 3);
    EXPECT_EQ(Utf8(channel->GetStatusText(7)), "C");
    EXPECT_EQ(Written(frame).values["AcousticWeighing 0"], "3");
}

} // namespace
