// The window as the manager creates it: one channel, the two instrument
// types, the expanded and compressed layouts, texts, read-only settings, the
// reporter hand-over and the buttons above the pages.
#include "Fennic3DRigSupport.h"

#include "Fennic3DFrameExport.h"

#include "ImageComboBox.h"
#include "OutputGeneric.h"
#include "VAZEndpoint.h"

#include <gtest/gtest.h>

namespace {

using fennic3d_rig::Fennic3DRig;
using fennic3d_rig::RigOptions;

std::vector<UnicodeString> ModeItems(TForm_Fennic3D* form) {
    std::vector<UnicodeString> items;
    for (int i = 0; i < form->cxComboBox_Mode->Items()->Count(); ++i)
        items.push_back(form->cxComboBox_Mode->Items()->Item(i).Description);
    return items;
}

TEST(Fennic3DWindow, ConstructionMakesOneBlueChannelWithItsParts) {
    Fennic3DRig rig;
    TForm_Fennic3D* form = rig.form;
    ASSERT_NE(form->Channel(), nullptr);
    EXPECT_EQ(form->channelCount, 1);
    EXPECT_EQ(form->GetNumChannels(), 1);
    EXPECT_EQ(form->GetChannel(0), form->Channel());
    EXPECT_EQ(form->GetChannel(1), nullptr);
    EXPECT_EQ(form->GetChannel(-1), nullptr);
    ASSERT_EQ(form->Channels.size(), 1u);
    EXPECT_EQ(form->Channels[0], form->Channel());
    Fennic3DChannel* channel = form->Channel();
    EXPECT_EQ(channel->GetIndex(), 0);
    EXPECT_EQ(channel->Color, static_cast<TColor>(0xFF0000));
    EXPECT_EQ(channel->SpectrumSeries, form->Series_1);
    EXPECT_EQ(channel->PhaseSeries, form->SeriesPhase_1);
    EXPECT_EQ(channel->StatusBar, form->StatusBar_1);
    EXPECT_EQ(channel->ValueAxis, form->Chart1->CustomAxes()->Items(0));
    EXPECT_EQ(channel->PhaseAxis, form->Chart1->CustomAxes()->Items(1));
    EXPECT_EQ(form->StatusBar_1->Panels()->Count(), 8);
    EXPECT_EQ(form->frequencyAxis, form->Chart1->BottomAxis());
    // The two window endpoints hang on the channel.
    ASSERT_NE(form->digitalLevelEndpoint, nullptr);
    ASSERT_NE(form->speedEndpoint, nullptr);
    const auto& endpoints = channel->GetEndpoints();
    EXPECT_NE(std::find(endpoints.begin(), endpoints.end(), form->digitalLevelEndpoint),
              endpoints.end());
    EXPECT_NE(std::find(endpoints.begin(), endpoints.end(), form->speedEndpoint), endpoints.end());
    // The reporter kinds the window uses.
    EXPECT_EQ(form->SupportedOutputKinds, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(form->graphicVariables, (std::vector<int>{9, 10}));
    // The waterfall and the export frame are made with the window.
    EXPECT_NE(form->chartFrame, nullptr);
    ASSERT_NE(form->exportFrame, nullptr);
    EXPECT_EQ(form->exportFrame->Parent(), form->TabSheet_DataTransfer);
    EXPECT_FALSE(form->limitViolated);
}

// Type 440 offers only the FFT analysis and no limits page; 450 all three
// modes; any other type is refused and changes nothing.
TEST(Fennic3DWindow, InstrumentTypeSetsTheFeatureLevel) {
    const UnicodeString fft = "FFT Frequenzanalyse";
    {
        Fennic3DRig rig(RigOptions{.type = 440});
        EXPECT_EQ(rig.form->featureLevel, 1);
        EXPECT_EQ(rig.form->TypeNumber, 440);
        EXPECT_EQ(ModeItems(rig.form), (std::vector<UnicodeString>{fft}));
        EXPECT_EQ(rig.form->mode, 0);
        // No limits page in either view.
        rig.form->Show2D();
        EXPECT_FALSE(rig.form->TabSheet_Limits->TabVisible());
        rig.form->Show3D();
        EXPECT_FALSE(rig.form->TabSheet_Limits->TabVisible());
    }
    {
        // The acoustics mode needs an input of at least 40 kHz.
        Fennic3DRig rig(RigOptions{.type = 450, .sampleRate = 51200.0});
        EXPECT_EQ(rig.form->featureLevel, 2);
        EXPECT_EQ(ModeItems(rig.form),
                  (std::vector<UnicodeString>{fft, "Hüllkurvenanalyse zur Wälzlagerdiagnose",
                                              "Akustik (FFT mit Bewertungsfilter)"}));
        // The limits page belongs to the 2D view.
        rig.form->Show2D();
        EXPECT_TRUE(rig.form->TabSheet_Limits->TabVisible());
        rig.form->Show3D();
        EXPECT_FALSE(rig.form->TabSheet_Limits->TabVisible());
        for (int type : {401, 410, 0, -1}) {
            EXPECT_EQ(rig.form->SetInstrumentType(type), -100) << type;
            EXPECT_EQ(rig.form->TypeNumber, 450);
            EXPECT_EQ(rig.form->featureLevel, 2);
            EXPECT_EQ(rig.form->cxComboBox_Mode->Items()->Count(), 3);
        }
    }
}

// "Erweitert" switches between the layouts; a second expand or compress
// changes nothing.
TEST(Fennic3DWindow, ExpandAndCompressChangeTheHeightOnce) {
    Fennic3DRig rig;
    TForm_Fennic3D* form = rig.form;
    ASSERT_FALSE(form->Expanded);
    EXPECT_FALSE(form->PageControl_Settings->Visible());
    const int compressed = form->ClientHeight();
    const int minimum = form->Constraints.MinHeight;
    const int pages = form->PageControl_Settings->Height();

    EXPECT_EQ(form->ExpandView(), 0);
    EXPECT_EQ(form->ExpandView(), 0);
    EXPECT_TRUE(form->Expanded);
    EXPECT_TRUE(form->PageControl_Settings->Visible());
    EXPECT_EQ(form->ClientHeight(), compressed + pages);
    EXPECT_EQ(form->Constraints.MinHeight, minimum + pages);
    EXPECT_EQ(form->Button_Settings->Caption(), "<< Nur Anzeige");

    EXPECT_EQ(form->CompressView(), 0);
    EXPECT_EQ(form->CompressView(), 0);
    EXPECT_FALSE(form->Expanded);
    EXPECT_EQ(form->ClientHeight(), compressed);
    EXPECT_EQ(form->Constraints.MinHeight, minimum);
    EXPECT_EQ(form->Button_Settings->Caption(), "Erweitert >>");

    form->Button_Settings->Click();
    EXPECT_TRUE(form->Expanded);
    form->Button_Settings->Click();
    EXPECT_FALSE(form->Expanded);
}

TEST(Fennic3DWindow, ReportVariableNamesFollowTheLanguage) {
    {
        Fennic3DRig rig;
        EXPECT_EQ(rig.form->reportVariableNames[0], "Sensor Kanal 1");
        EXPECT_EQ(rig.form->reportVariableNames[4], "Kennwert Kanal 1");
        EXPECT_EQ(rig.form->reportVariableNames[9], "Messgrafik 2D");
        EXPECT_EQ(rig.form->reportVariableNames[12], "Messzeit");
    }
    _FundelLanguageID = "en";
    {
        Fennic3DRig rig;
        EXPECT_EQ(rig.form->Button_Clone->Caption(), "Clone");
        EXPECT_EQ(rig.form->TabSheet_Mode->Caption(), "Mode");
        EXPECT_EQ(rig.form->cxComboBox_Mode->Items()->Item(0).Description,
                  "FFT frequency analysis");
        EXPECT_EQ(rig.form->reportVariableNames[1], "Signal source channel 1");
        EXPECT_EQ(rig.form->reportVariableNames[10], "Measurement graphic 3D");
    }
    _FundelLanguageID = "";
    UseLanguage("de");
}

TEST(Fennic3DWindow, ReadOnlySettingsDisableThePages) {
    Fennic3DRig rig;
    TForm_Fennic3D* form = rig.form;
    TControl* controls[] = {form->cxComboBox_Mode,
                            form->TabSheet_Trigger,
                            form->TabSheet_ExtendedFFT,
                            form->TabSheet_Display,
                            form->Chart1,
                            form->TabSheet_Limits,
                            form->TabSheet_Cursor,
                            form->TabSheet_DataTransfer,
                            form->ReportTree1,
                            form->Button_PrinterSettings,
                            form->TabSheet_Output,
                            form->PageControl_Peak->Pages(0)};
    form->SetSettingsReadOnly(true);
    for (TControl* c : controls)
        EXPECT_FALSE(c->Enabled()) << c->Name();
    form->SetSettingsReadOnly(false);
    for (TControl* c : controls)
        EXPECT_TRUE(c->Enabled()) << c->Name();
}

// While the window closes, the reporter hand-over is refused.
TEST(Fennic3DWindow, ReporterListsAreRefusedWhileClosing) {
    Fennic3DRig rig;
    std::vector<OutputGenericT*> none;
    EXPECT_EQ(rig.form->SetOutputList(none), 0);
    EXPECT_EQ(rig.form->NotifyOutputLoss(none), 0);
    rig.form->Destroying = true;
    EXPECT_EQ(rig.form->SetOutputList(none), -105);
    EXPECT_EQ(rig.form->NotifyOutputLoss(none), -105);
    rig.form->Destroying = false;
}

TEST(Fennic3DWindow, CloneAsksTheManager) {
    Fennic3DRig rig;
    const int before = rig.manager.Count(InstrumentRequest::Clone);
    rig.form->Button_Clone->Click();
    EXPECT_EQ(rig.manager.Count(InstrumentRequest::Clone), before + 1);
}

// The power button starts and stops; a mode change keeps a running window
// running in the new mode and a stopped one stopped.
TEST(Fennic3DWindow, PowerButtonAndModeChange) {
    Fennic3DRig rig(RigOptions{.sampleRate = 51200.0, .microphones = true});
    TForm_Fennic3D* form = rig.form;
    ASSERT_TRUE(form->VrPowerButton1->Enabled());
    form->VrPowerButton1->Click();
    EXPECT_TRUE(form->SwitchedOn);
    rig.Cycles(4);

    const struct {
        int mode;
        bool hzOnly;
    } cases[] = {{1, true}, {2, false}, {0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        fennic3d_rig::ChooseMode(form, c.mode);
        EXPECT_EQ(form->mode, c.mode);
        EXPECT_EQ(form->GetAnalysisMode(), c.mode);
        EXPECT_TRUE(form->SwitchedOn);
        if (c.hzOnly) {
            EXPECT_EQ(form->unitIndex, 0);
        }
        rig.Cycles(2);
    }

    form->VrPowerButton1->Click();
    EXPECT_FALSE(form->SwitchedOn);
    fennic3d_rig::ChooseMode(form, 1);
    EXPECT_EQ(form->mode, 1);
    EXPECT_FALSE(form->SwitchedOn);
}

// A new filter order is stored and a running window starts again with it
// (the manager sees a second switch-on); the same order changes nothing.
TEST(Fennic3DWindow, FilterOrderRestartsARunningWindow) {
    Fennic3DRig rig;
    TForm_Fennic3D* form = rig.form;
    ASSERT_EQ(rig.SwitchOn(), 0);
    ASSERT_TRUE(form->SwitchedOn);
    rig.Cycles(2);
    const int notices = rig.manager.Count(InstrumentRequest::OnOffChanged);
    std::uint8_t same = form->FilterOrder;
    EXPECT_EQ(rig.Command(104, &same), 0);
    EXPECT_EQ(rig.manager.Count(InstrumentRequest::OnOffChanged), notices);
    std::uint8_t other = static_cast<std::uint8_t>(form->FilterOrder + 2);
    EXPECT_EQ(rig.Command(104, &other), 0);
    EXPECT_EQ(form->FilterOrder, other);
    EXPECT_TRUE(form->SwitchedOn);
    EXPECT_GT(rig.manager.Count(InstrumentRequest::OnOffChanged), notices);
    rig.Cycles(2);
}

// "3D" switches between the 2D chart and the waterfall view and back.
TEST(Fennic3DWindow, ViewButtonSwitchesTheView) {
    Fennic3DRig rig;
    TForm_Fennic3D* form = rig.form;
    const bool start = form->view3D;
    for (bool expected : {!start, start}) {
        form->Button_3D->Click();
        EXPECT_EQ(form->view3D, expected);
        EXPECT_EQ(form->Chart1->Visible(), !expected);
        EXPECT_EQ(form->Button_3D->Caption(), expected ? "2D" : "3D");
    }
}

} // namespace
