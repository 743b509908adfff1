// The calibrator's settings from workspaces, the gain list, the named
// reference excitations of the sensor and the sensor panel's hint.
#include "CalibratorRigSupport.h"

#include <gtest/gtest.h>

namespace calibrator_settings_test {

using calibrator_rig::Rig;

TEST(CalibratorSettings, WrittenKeysReadBackIntoAFreshWindow) {
    Rig first;
    first.Apply({first.InputLine(0, 1), "Gain=2", "AccRMS=7.5", "SignalSource=0"});
    const TStringList written = first.Written();
    EXPECT_EQ(written.Values("SignalSource"), "0");
    EXPECT_EQ(written.Values("AccRMS"), "7.500");
    EXPECT_EQ(written.Values("Input 0"), first.InputID(1));
    EXPECT_EQ(written.Values("Gain"), "2");
    // The keys follow the base keys in this order.
    std::vector<std::string> order;
    for (int i = 0; i < written.Count(); ++i) {
        const std::string name = written.Names(i).ToUtf8();
        if (name == "SignalSource" || name == "AccRMS" || name == "Input 0" || name == "Gain")
            order.push_back(name);
    }
    EXPECT_EQ(order, (std::vector<std::string>{"SignalSource", "AccRMS", "Input 0", "Gain"}));

    Rig second;
    TStringList lines = written;
    second.Apply(lines, 1);
    EXPECT_EQ(second.form->SignalInput(), second.inputs[1].get());
    EXPECT_EQ(second.inputs[1]->GetGain(), 2);
    EXPECT_DOUBLE_EQ(second.form->referenceRMS, 7.5);
    EXPECT_EQ(second.form->StatusBar_Settings->Panels()->Items(0)->Text(), "V:100");
}

TEST(CalibratorSettings, GainKeysSelectTheirEntryAndThreeAndFourRangeAutomatically) {
    const struct {
        const char* line;
        int item;
        bool automatic;
        int step;
    } cases[] = {{"Gain=0", 0, false, 0},
                 {"Gain=1", 1, false, 1},
                 {"Gain=2", 2, false, 2},
                 {"Gain=3", 3, true, -1},
                 {"Gain=4", 3, true, -1},
                 // An index the list lacks keeps the selection and the gain.
                 {"Gain=5", 1, false, 1},
                 {"Gain=-1", 1, false, 1},
                 {"Gain=x", 1, false, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        Rig rig;
        rig.Apply({"Gain=1"});
        rig.Apply({c.line});
        EXPECT_EQ(rig.form->ComboBox_Gain->ItemIndex(), c.item);
        EXPECT_EQ(rig.inputs[0]->IsAutoRanged(), c.automatic);
        if (c.step >= 0) {
            EXPECT_EQ(rig.inputs[0]->GetGain(), c.step);
        }
    }
}

TEST(CalibratorSettings, BadValuesKeepWhatTheWindowHad) {
    Rig rig;
    rig.Apply({"AccRMS=2.5", "Gain=1"});
    rig.Apply({"AccRMS=abc", "Input 0=no such channel", "SignalSource=99", "Gain=77"});
    EXPECT_DOUBLE_EQ(rig.form->referenceRMS, 2.5);
    EXPECT_EQ(rig.form->SignalInput(), rig.inputs[0].get());
    EXPECT_EQ(rig.form->ComboBox_SignalSource->ItemIndex(), 0);
    EXPECT_EQ(rig.form->ComboBox_Gain->ItemIndex(), 1);
    // Out of the edit's range: clamped, not taken as given.
    rig.Apply({"AccRMS=1e9"});
    EXPECT_DOUBLE_EQ(rig.form->referenceRMS, 1000.0);
    rig.Apply({"SignalSource=1"});
    EXPECT_EQ(rig.form->ComboBox_SignalSource->ItemIndex(), 1);
    EXPECT_DOUBLE_EQ(rig.form->referenceRMS, 1.0);
    EXPECT_FALSE(rig.form->VrNumEdit_CalRMS->Enabled());
}

TEST(CalibratorSettings, SwitchedOnInTheWorkspaceStartsTheWindow) {
    Rig rig({}, {"SwitchedOn=1"});
    EXPECT_TRUE(rig.form->SwitchedOn);
    EXPECT_TRUE(rig.form->Visible());
}

TEST(CalibratorSettings, TheSensorsReferenceExcitationsFillTheSignalSourceList) {
    Rig rig;
    TForm_Calibrator* form = rig.form;
    TComboBox* list = form->ComboBox_SignalSource;
    const QuantityT* acceleration = rig.sensors[0]->GetQuantity(0);
    ASSERT_NE(acceleration, nullptr);
    ASSERT_EQ(list->Items()->Count(), 1 + static_cast<int>(acceleration->ReferenceCodes.size()));
    EXPECT_EQ(list->Items()->Strings(0), "Eigener Wert");
    EXPECT_EQ(list->Items()->Strings(1), acceleration->ReferenceCodes[0] + " (1 m/s²)");
    EXPECT_EQ(form->Label_FeedUnit->Caption(), "m/s² (eff.)");

    const int last = list->Items()->Count() - 1;
    list->SetItemIndex(last);
    form->ComboBox_SignalSourceChange(list);
    EXPECT_FALSE(form->VrNumEdit_CalRMS->Enabled());
    EXPECT_DOUBLE_EQ(form->referenceRMS, acceleration->ReferenceValues.back());

    // A velocity sensor: its own list, back on the own value, the number
    // kept, the edit free again.
    rig.sensors[0]->SetQuantityID(2, true);
    rig.form->VirtF(304, rig.inputs[0].get());
    const QuantityT* velocity = rig.sensors[0]->GetQuantity(0);
    EXPECT_EQ(list->ItemIndex(), 0);
    EXPECT_EQ(list->Items()->Count(), 1 + static_cast<int>(velocity->ReferenceCodes.size()));
    const UnicodeString unit =
        rig.sensors[0]->GetQuantityUnit(0, rig.sensors[0]->GetCalUnitIndex(0));
    EXPECT_EQ(form->Label_Unit2->Caption(), unit);
    EXPECT_EQ(list->Items()->Strings(1), velocity->ReferenceCodes[0] + " (10 " + unit + ")");
    EXPECT_TRUE(form->VrNumEdit_CalRMS->Enabled());
    EXPECT_DOUBLE_EQ(form->VrNumEdit_CalRMS->Value(), acceleration->ReferenceValues.back());
}

TEST(CalibratorSettings, TheSensorPanelHintNamesANonAccelerationSensor) {
    Rig rig;
    TForm_Calibrator* form = rig.form;
    TStatusBar* bar = form->StatusBar_SignalSource;
    form->StatusBar_SignalSourceMouseMove(bar, TShiftState(), 10, 5);
    EXPECT_EQ(bar->Hint, "");
    rig.sensors[0]->SetQuantityID(2, true);
    form->VirtF(304, rig.inputs[0].get());
    form->StatusBar_SignalSourceMouseMove(bar, TShiftState(), 10, 5);
    EXPECT_EQ(bar->Hint, "Kein Beschleunigungssensor");
    form->StatusBar_SignalSourceMouseMove(bar, TShiftState(), 120, 5);
    EXPECT_EQ(bar->Hint, "");
    EXPECT_EQ(bar->Panels()->Items(0)->Text(), rig.sensors[0]->GetDescription());
}

TEST(CalibratorSettings, AnInputWithoutSensorShowsThePlaceholder) {
    Rig rig;
    rig.inputs[1]->DisconnectSensor();
    rig.Apply({rig.InputLine(0, 1)});
    EXPECT_EQ(rig.form->StatusBar_SignalSource->Panels()->Items(0)->Text(), "<kein Sensor>");
    EXPECT_FALSE(rig.form->channel->GetInput24()->IsSensorConnected());
    ASSERT_EQ(rig.SwitchOn(), 0);
    EXPECT_FALSE(rig.form->Button_Save->Enabled());
}

} // namespace calibrator_settings_test
