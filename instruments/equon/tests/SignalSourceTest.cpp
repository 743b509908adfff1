// The planes' signal sources on the instrument rig: the input and gain a
// plane measures with as the user picks them, as the engine reports them and
// as the settings keys carry them; the sensor shown; the partner input on the
// same device and the mark of an input both planes use.
#include "EquonChannel.h"
#include "Inihelper.h"
#include "InstrumentRig.h"
#include "ListCtrls.h"
#include "EquonRig.h"
#include "RunManager.h"
#include "Sensor.h"
#include "SettingsKeys.h"
#include "StdCtrls.h"
#include "TForm_Equon.h"
#include "TFrame_SignalSource.h"
#include "VAZInput.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace signalsource {

class SourceRig : public equontest::RigT<3> {
public:
    using InstrumentRigT::InstrumentRigT;

    EquonChannel& Plane(int p) { return *form->Channels[p]; }
    TFrame_SignalSource& Source(int p) { return *Plane(p).Frame_SignalSource; }
    VAZInput* Input(int i) { return inputs.at(static_cast<std::size_t>(i)).get(); }
    // Plane A on input a and, with two planes, plane B on input b; both
    // boxes show the inputs.
    void UsePlanes(int planes, int a = 0, int b = 1) {
        form->Frame_RunManager->SetPlaneCount(planes);
        Plane(0).GetInput24()->ChangeInput(a);
        if (planes == 2) {
            form->ActivateInput(Plane(1).GetInput24());
            Plane(1).GetInput24()->ChangeInput(b);
        }
        for (int p = 0; p < 2; ++p)
            Plane(p).RefillInputBox();
    }
};

std::vector<std::string> Written(EquonChannel& channel) {
    TStringList lines;
    channel.WriteSignalSource(&lines);
    return SettingsLines(lines);
}

} // namespace signalsource

TEST(SignalSource, EachPlaneShowsTheInputsAndItsOwnChoice) {
    signalsource::SourceRig rig;
    rig.UsePlanes(2, 2, 1);
    for (int p = 0; p < 2; ++p) {
        SCOPED_TRACE(p);
        TFrame_SignalSource& source = rig.Source(p);
        EXPECT_EQ(source.Channel, &rig.Plane(p));
        EXPECT_EQ(source.Window, rig.form);
        EXPECT_EQ(source.Name(), p == 0 ? "Frame_SignalSource_1" : "Frame_SignalSource_2");
        EXPECT_EQ(source.GroupBox->Font().Color, rig.Plane(p).GetPlaneColor());
        EXPECT_EQ(source.GroupBox->Caption(), p == 0 ? " Ebene A" : " Ebene B");
        ASSERT_EQ(source.ComboBox_Inputs->Items()->Count(), 3);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(source.ComboBox_Inputs->Items()->Strings(i),
                      rig.Plane(p).GetInput24()->GetInputDescription(rig.Input(i)));
        EXPECT_EQ(source.ComboBox_Inputs->ItemIndex(), p == 0 ? 2 : 1);
        EXPECT_EQ(source.ComboBox_Gain->ItemIndex(), 0);
        EXPECT_FALSE(source.CheckBox->Visible());
    }
    // Hiding the plane hides its signal source.
    rig.Plane(1).HidePlane();
    EXPECT_FALSE(rig.Source(1).Visible());
    rig.Plane(1).ShowPlane();
    EXPECT_TRUE(rig.Source(1).Visible());
}

TEST(SignalSource, TheGainPickedByTheUserReachesTheInputAsItsEngineCode) {
    struct Case {
        int index;
        bool automatic;
        int gain;
    };
    signalsource::SourceRig rig;
    rig.UsePlanes(1);
    VAZInput* input = rig.Input(0);
    TComboBox* box = rig.Source(0).ComboBox_Gain;
    for (const Case c :
         {Case{2, false, 2}, Case{1, false, 1}, Case{3, true, -1}, Case{0, false, 0}}) {
        SCOPED_TRACE(c.index);
        box->UserSelect(c.index);
        EXPECT_EQ(input->IsAutoRanged(), c.automatic);
        if (!c.automatic) {
            EXPECT_EQ(input->GetGain(), c.gain);
        }
    }
    // Another plane's input is not touched by plane A's box.
    EXPECT_EQ(rig.Input(1)->GetGain(), 0);
}

TEST(SignalSource, TheBoxFollowsTheGainAndRangingTheEngineReportsForThePlanesInputOnly) {
    signalsource::SourceRig rig;
    rig.UsePlanes(1);
    TFrame_SignalSource& source = rig.Source(0);
    VAZInput* input = rig.Input(0);
    ASSERT_EQ(input->SetGain(2), 0);
    source.TakeGain(rig.Input(1));
    EXPECT_EQ(source.ComboBox_Gain->ItemIndex(), 0);
    source.TakeGain(input);
    EXPECT_EQ(source.ComboBox_Gain->ItemIndex(), 2);
    // Taking the engine's gain does not set it again.
    EXPECT_EQ(input->GetGain(), 2);

    ASSERT_EQ(input->SetGain(4), 0);
    ASSERT_TRUE(input->IsAutoRanged());
    // While ranging automatically the box keeps its gain entry.
    source.TakeGain(input);
    EXPECT_EQ(source.ComboBox_Gain->ItemIndex(), 2);
    source.TakeRanging(input);
    EXPECT_EQ(source.ComboBox_Gain->ItemIndex(), TFrame_SignalSource::AutoGainIndex);

    ASSERT_EQ(input->SetGain(1), 0);
    source.TakeRanging(rig.Input(2));
    EXPECT_EQ(source.ComboBox_Gain->ItemIndex(), TFrame_SignalSource::AutoGainIndex);
    source.TakeRanging(input);
    EXPECT_EQ(source.ComboBox_Gain->ItemIndex(), 1);
}

TEST(SignalSource, KeysCarryTheInputAndGainAndReadBackWithoutChangingTheInputsGain) {
    signalsource::SourceRig rig;
    rig.UsePlanes(2, 0, 2);
    rig.Source(1).ComboBox_Gain->UserSelect(2);
    const std::vector<std::string> written = signalsource::Written(rig.Plane(1));
    EXPECT_EQ(written,
              (std::vector<std::string>{"Input 1=" + rig.InputID(2).ToUtf8(), "Gain_Ch1=2"}));

    struct Case {
        const char* name;
        std::vector<std::string> lines;
        int input;
        int gainIndex;
    };
    const std::string id2 = "Input 1=" + rig.InputID(2).ToUtf8();
    const Case cases[] = {
        {"written", written, 2, 2},
        {"code 4 is Auto", {id2, "Gain_Ch1=4"}, 2, 3},
        {"unknown input", {"Input 1=K9 - elsewhere", "Gain_Ch1=1"}, 1, 1},
        {"gain outside the box", {id2, "Gain_Ch1=7"}, 2, 0},
        {"no keys", {}, 1, 0},
        {"plane A's key", {"Input 0=" + rig.InputID(2).ToUtf8()}, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        signalsource::SourceRig other;
        other.UsePlanes(2, 0, 1);
        TStringList text = other.Lines(c.lines);
        ConfigIOT config(&text);
        other.Plane(1).ReadSignalSource(&config);
        EXPECT_EQ(other.Plane(1).GetInput24()->GetCurrentIndex(), c.input);
        EXPECT_EQ(other.Source(1).ComboBox_Inputs->ItemIndex(), c.input);
        EXPECT_EQ(other.Source(1).ComboBox_Gain->ItemIndex(), c.gainIndex);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(other.Input(i)->GetGain(), 0);
            EXPECT_FALSE(other.Input(i)->IsAutoRanged());
        }
        // Plane A stays where it was.
        EXPECT_EQ(other.Plane(0).GetInput24()->GetCurrentIndex(), 0);
    }
}

TEST(SignalSource, TheSensorIsShownOnYellowUnlessItMeasuresAcceleration) {
    struct Case {
        const char* name;
        int quantity; // 0: no sensor
        const char* text;
        TColor font;
        TColor back;
    };
    const Case cases[] = {
        {"accelerometer", 1, "Sensor: KS80 1001", clBtnText, clBtnFace},
        {"velocity", 2, "Sensor: KS80 1001", clBtnText, clYellow},
        {"none", 0, "Kein Sensor", clWhite, clRed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        signalsource::SourceRig rig;
        rig.UsePlanes(1);
        if (c.quantity == 0)
            rig.Input(0)->DisconnectSensor();
        else
            rig.sensors[0]->SetQuantityID(c.quantity, true);
        TFrame_SignalSource& source = rig.Source(0);
        source.UpdateSensorText();
        EXPECT_EQ(source.Label_Sensor->Caption().ToUtf8(), c.text);
        EXPECT_EQ(source.Label_Sensor->Font().Color, c.font);
        EXPECT_EQ(source.Label_Sensor->Color(), c.back);
        EXPECT_EQ(rig.Plane(0).GetInput24()->IsSensorConnected(), c.quantity != 0);
    }
}

TEST(SignalSource, PickingAnInputMovesTheOtherPlaneToAFreeInputOfTheSameDevice) {
    signalsource::SourceRig rig;
    rig.UsePlanes(2, 0, 1);
    // Plane A takes plane B's input: B moves to the first input of the
    // device that A does not use.
    rig.Source(0).ComboBox_Inputs->UserSelect(1);
    EXPECT_EQ(rig.Plane(0).GetInput24()->GetCurrentInput(), rig.Input(1));
    EXPECT_EQ(rig.Plane(1).GetInput24()->GetCurrentInput(), rig.Input(0));
    EXPECT_EQ(rig.Source(1).ComboBox_Inputs->ItemIndex(), 0);
    // Plane B's own pick moves A in turn to the first input B leaves free.
    rig.Source(1).ComboBox_Inputs->UserSelect(2);
    EXPECT_EQ(rig.Plane(1).GetInput24()->GetCurrentInput(), rig.Input(2));
    EXPECT_EQ(rig.Plane(0).GetInput24()->GetCurrentInput(), rig.Input(0));
    for (int p = 0; p < 2; ++p)
        EXPECT_EQ(rig.Source(p).ComboBox_Inputs->Color(), clWindow);

    // The partner is the other plane, wherever the window keeps its channel
    // (a job may hold plane B in the first slot).
    std::swap(rig.form->Channels[0], rig.form->Channels[1]);
    EquonChannel& a = *rig.form->ChannelOfPlane(0);
    EquonChannel& b = *rig.form->ChannelOfPlane(1);
    ASSERT_EQ(&a, rig.form->Channels[1].get());
    a.Frame_SignalSource->ComboBox_Inputs->UserSelect(2);
    EXPECT_EQ(a.GetInput24()->GetCurrentInput(), rig.Input(2));
    EXPECT_EQ(b.GetInput24()->GetCurrentInput(), rig.Input(0));
    b.Frame_SignalSource->ComboBox_Inputs->UserSelect(2);
    EXPECT_EQ(a.GetInput24()->GetCurrentInput(), rig.Input(0));
    std::swap(rig.form->Channels[0], rig.form->Channels[1]);

    EXPECT_EQ(rig.form->FindPartnerInput({}), nullptr);
    EXPECT_EQ(rig.form->FindPartnerInput({rig.Input(0), rig.Input(1)}), rig.Input(2));
    EXPECT_EQ(rig.form->FindPartnerInput({rig.Input(2), rig.Input(0), rig.Input(1)}), nullptr);
}

TEST(SignalSource, AnInputUsedByBothPlanesIsMarkedOnlyWhileBothMeasure) {
    signalsource::SourceRig rig({.inputs = 1});
    rig.UsePlanes(2, 0, 0);
    // A single input has no partner: both planes stay on it.
    rig.Source(0).ComboBox_Inputs->UserSelect(0);
    ASSERT_EQ(rig.Plane(1).GetInput24()->GetCurrentInput(), rig.Input(0));
    for (int p = 0; p < 2; ++p)
        EXPECT_EQ(rig.Source(p).ComboBox_Inputs->Color(), clYellow);

    rig.form->Frame_RunManager->SetPlaneCount(1);
    rig.form->MarkSharedInput();
    for (int p = 0; p < 2; ++p)
        EXPECT_EQ(rig.Source(p).ComboBox_Inputs->Color(), clWindow);
}

TEST(SignalSource, TheChecksActOnlyForThePlanesActiveInput) {
    signalsource::SourceRig rig;
    rig.UsePlanes(1);
    EquonChannel& a = rig.Plane(0);
    InstrumentInput24T& selection = *a.GetInput24();
    for (VAZInput* input : {rig.Input(1), rig.Input(0)}) {
        const bool own = input == rig.Input(0);
        SCOPED_TRACE(own);
        input->SetOverload(true);
        input->SetUnderload(true);
        a.CheckOverload(input);
        a.CheckUnderload(input);
        EXPECT_EQ(selection.IsOverload(), own);
        EXPECT_EQ(selection.IsUnderload(), own);
    }
    rig.Input(0)->SetOverload(false);
    a.CheckOverload(rig.Input(0));
    EXPECT_FALSE(selection.IsOverload());

    // The device reports an input invalid: only the plane on it follows.
    for (VAZInput* input : {rig.Input(1), rig.Input(0)}) {
        rig.device.SetChannelValid(input->GetChannel(), false);
        input->SignalProcessing();
        ASSERT_FALSE(input->IsValid());
        a.CheckValidity(input);
        EXPECT_EQ(a.IsValid(), input != rig.Input(0));
    }

    // A reconfigured input of the plane ends the measurement and shows the
    // sensor again; another input's does neither. The settings are
    // confirmed before the window measures.
    rig.form->SetEditFinished(true);
    ASSERT_EQ(rig.SwitchOn(), 0);
    rig.sensors[0]->SetQuantityID(2, true);
    a.CheckReconfigure(rig.Input(1));
    EXPECT_TRUE(rig.form->SwitchedOn);
    EXPECT_NE(a.Frame_SignalSource->Label_Sensor->Color(), clYellow);
    a.CheckReconfigure(rig.Input(0));
    EXPECT_FALSE(rig.form->SwitchedOn);
    EXPECT_EQ(a.Frame_SignalSource->Label_Sensor->Color(), clYellow);
}

// The window hands each notification about an input to both planes: only
// the plane measuring that input follows it.
TEST(SignalSource, TheWindowPassesInputNotificationsToThePlaneOnTheInput) {
    signalsource::SourceRig rig;
    rig.UsePlanes(2, 0, 1);
    TForm_Equon& w = *rig.form;
    EquonChannel& a = rig.Plane(0);
    EquonChannel& b = rig.Plane(1);
    VAZInput* inputB = rig.Input(1);
    inputB->SetOverload(true);
    inputB->SetUnderload(true);
    w.NotifyOverload(inputB);
    w.NotifyUnderload(inputB);
    EXPECT_FALSE(a.GetInput24()->IsOverload());
    EXPECT_FALSE(a.GetInput24()->IsUnderload());
    EXPECT_TRUE(b.GetInput24()->IsOverload());
    EXPECT_TRUE(b.GetInput24()->IsUnderload());

    rig.device.SetChannelValid(inputB->GetChannel(), false);
    inputB->SignalProcessing();
    w.NotifyChannelValidChange(inputB);
    EXPECT_TRUE(a.IsValid());
    EXPECT_FALSE(b.IsValid());

    ASSERT_EQ(inputB->SetGain(2), 0);
    w.NotifyGainChange(inputB);
    EXPECT_EQ(rig.Source(1).ComboBox_Gain->ItemIndex(), 2);
    EXPECT_EQ(rig.Source(0).ComboBox_Gain->ItemIndex(), 0);
    ASSERT_EQ(inputB->SetGain(4), 0);
    ASSERT_TRUE(inputB->IsAutoRanged());
    w.NotifyAutoRangeChange(inputB);
    EXPECT_EQ(rig.Source(1).ComboBox_Gain->ItemIndex(), TFrame_SignalSource::AutoGainIndex);

    // A sensor of plane B turned into another quantity: the measurement
    // ends and the settings cannot be confirmed until it is replaced.
    w.SetEditFinished(true);
    ASSERT_EQ(rig.SwitchOn(), 0);
    rig.sensors[1]->SetQuantityID(2, true);
    w.ReconfigureInput(inputB);
    EXPECT_FALSE(w.SwitchedOn);
    EXPECT_EQ(rig.Source(1).Label_Sensor->Color(), clYellow);
    EXPECT_NE(rig.Source(0).Label_Sensor->Color(), clYellow);
    EXPECT_TRUE(w.Panel_QuantityError->Visible());
    EXPECT_FALSE(w.SetupFinished);
}
