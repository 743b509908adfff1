// The signal pages of the 3D window on its channel: one tab "1" with a signal
// and an acoustics frame, the one weighting list, "Auto" gain, the dB unit of
// a microphone in every mode, and the microphone check that counts in the
// acoustics mode only.
#include "Fennic3DFrameSignal.h"
#include "Fennic3DRigSupport.h"

#include "Inihelper.h"
#include "Classes.h"
#include "VAZInput.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using fennic3d_rig::Fennic3DRig;
using fennic3d_rig::RigOptions;

// The window's signal pages, with the channel's tab.
TFrame_SignalsFyx3D* Pages(Fennic3DRig& rig) {
    EXPECT_NE(rig.form->Frame_Signals, nullptr);
    return rig.form->Frame_Signals;
}

std::vector<std::string> OfferedWeightings(TComboBoxWithIndex* box) {
    std::vector<std::string> offered;
    for (int i = 0;; ++i) {
        const TComboBoxWithIndex::ItemT* item = box->GetItem(box->ActiveList(), i);
        if (item == nullptr)
            break;
        if (item->Visible)
            offered.push_back(item->Text.ToUtf8());
    }
    return offered;
}

TEST(Fennic3DSignalFrames, OneTabWithASignalAndAnAcousticsFrame) {
    Fennic3DRig rig;
    TFrame_SignalsFyx3D* pages = Pages(rig);
    Fennic3DChannel* channel = rig.Channel();
    ASSERT_EQ(pages->PageControl_Signal->PageCount(), 1);
    EXPECT_EQ(pages->PageControl_Signal->Pages(0)->Caption(), "1");
    EXPECT_EQ(channel->GetSignalPage(), pages->PageControl_Signal->Pages(0));
    EXPECT_EQ(pages->Parent(), rig.form->TabSheet_Signal);
    ASSERT_NE(channel->GetSignalFrame(), nullptr);
    ASSERT_NE(channel->GetAcousticsFrame(), nullptr);
    EXPECT_EQ(channel->GetAcousticsLFFrame(), nullptr);
    EXPECT_EQ(channel->GetSignalFrame()->Name(), "Frame_Signal_1");
    EXPECT_EQ(channel->GetAcousticsFrame()->Name(), "Frame_SignalAcoustics_1");
    EXPECT_FALSE(channel->GetAcousticsFrame()->Visible());
    EXPECT_FALSE(pages->Panel_FRFMode->Visible());
    EXPECT_EQ(pages->ComboBox_FRFMode->Items()->Count(), 0);
    EXPECT_EQ(std::string(pages->GetProfile().Domain), "Analyzer3D");

    TFrame_SignalFyx* frame = channel->GetSignalFrame();
    EXPECT_EQ(frame->ComboBox_Gain->ItemIndex(), 0);
    EXPECT_EQ(frame->ComboBox_Parameter->ItemIndex(), 1);
    EXPECT_EQ(OfferedWeightings(channel->GetAcousticsFrame()->ComboBox_Weighing),
              (std::vector<std::string>{"lin", "A", "C"}));
}

TEST(Fennic3DSignalFrames, AutoGainIsCodeFourBothWays) {
    Fennic3DRig rig;
    Pages(rig);
    TFrame_SignalFyx* frame = rig.Channel()->GetSignalFrame();
    VAZInput* input = rig.Channel()->AnalogInput();
    ASSERT_NE(input, nullptr);
    frame->ComboBox_Gain->UserSelect(3);
    EXPECT_TRUE(input->IsAutoRanged());

    frame->ComboBox_Gain->UserSelect(1);
    TStringList lines;
    lines.Add("Gain 0=4");
    ConfigIOT reader(&lines);
    ASSERT_FALSE(input->IsAutoRanged());
    frame->ReadConfig(reader, " 0");
    EXPECT_EQ(frame->ComboBox_Gain->ItemIndex(), 3);
    EXPECT_TRUE(input->IsAutoRanged());
}

TEST(Fennic3DSignalFrames, AMicrophoneShowsDecibelsInEveryMode) {
    RigOptions options;
    options.microphones = true;
    Fennic3DRig rig(options);
    Pages(rig);
    Fennic3DChannel* channel = rig.Channel();
    TFrame_SignalFyx* frame = channel->GetSignalFrame();
    ASSERT_EQ(channel->AnalysisMode(), Fennic3DChannel::ModeFFT);
    // The sensor's measurands and units reach the lists.
    frame->OnSensorChange(channel->AnalogInput());
    ASSERT_GT(frame->ComboBox_Unit->Items()->Count(), 1);
    frame->ComboBox_Unit->SetItemIndex(0);
    ASSERT_NE(frame->ComboBox_Unit->Text(), "dB");
    frame->ApplyMeasurand();
    EXPECT_EQ(frame->ComboBox_Unit->Text(), "dB");
    EXPECT_EQ(frame->GetUnitText(), "dB");
    EXPECT_TRUE(channel->GetShowsDB());
    // No density units in this build.
    EXPECT_EQ(frame->GetUnitText().Pos("/Hz"), 0);
}

TEST(Fennic3DSignalFrames, MicrophoneCheckCountsInTheAcousticsModeOnly) {
    Fennic3DRig rig; // accelerometers
    TFrame_SignalsFyx3D* pages = Pages(rig);
    TFrame_SignalFyx* frame = rig.Channel()->GetSignalFrame();
    EXPECT_TRUE(pages->AllMicrophonesOk());

    rig.form->mode = Fennic3DChannel::ModeAcoustics;
    pages->ShowAcousticPages();
    EXPECT_FALSE(pages->AllMicrophonesOk());
    EXPECT_EQ(frame->ComboBox_Inputs->Color(), clYellow);
    EXPECT_TRUE(frame->GroupBox_Input->ShowHint);
    // The input group moved into the acoustics frame, which is shown.
    EXPECT_EQ(frame->GroupBox_Input->Parent(), rig.Channel()->GetAcousticsFrame());
    EXPECT_TRUE(rig.Channel()->GetAcousticsFrame()->Visible());
    EXPECT_FALSE(frame->Visible());

    rig.form->mode = Fennic3DChannel::ModeFFT;
    pages->ShowSignalPages();
    EXPECT_TRUE(pages->AllMicrophonesOk());
    // Checks outside the acoustics mode leave the warning alone.
    EXPECT_EQ(frame->ComboBox_Inputs->Color(), clYellow);
    EXPECT_EQ(frame->GroupBox_Input->Parent(), frame);
    EXPECT_TRUE(frame->Visible());
}

} // namespace
