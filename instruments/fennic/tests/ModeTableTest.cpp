// What the analyzer window offers per analysis mode and feature level: the
// settings pages, the frequency units, the trigger page and switch and the
// start button; the unit fall-backs of a mode change; adding and removing
// channels with the transfer-function mode's limit and the trigger source;
// the frequency-axis routines and the chains the window connects itself.
#include "FennicRigSupport.h"

#include "ComboBoxWithIndex.h"
#include "FennicFrameFFT.h"
#include "FennicFrameResampling.h"
#include "FennicSignalFrames.h"
#include "ImageComboBox.h"
#include "Numinputhelper.h"
#include "VAZDecimCascade.h"
#include "VAZDecimator.h"
#include "VAZEndpoint.h"
#include "VAZSpeed.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using fennic_rig::ChooseMode;
using fennic_rig::FennicRig;
using fennic_rig::RigOptions;

// The user picks the mode item with that value.
// Values of the frequency-unit list that are offered.
std::set<int> ShownUnits(TForm_Fennic* form) {
    std::set<int> values;
    TComboBoxWithIndex* box = form->ComboBox_fUnit;
    for (int i = 0;; ++i) {
        const auto* item = box->GetItem(box->ActiveList(), i);
        if (!item)
            break;
        if (item->Visible)
            values.insert(item->Value);
    }
    return values;
}

// Captions of the settings pages that have a tab, in order.
std::string ShownPages(TForm_Fennic* form) {
    std::string pages;
    for (int i = 0; i < form->PageControl_Settings->PageCount(); ++i) {
        TTabSheet* page = form->PageControl_Settings->Pages(i);
        if (!page->TabVisible())
            continue;
        if (!pages.empty())
            pages += "|";
        pages += page->Caption().ToUtf8();
    }
    return pages;
}

struct ModeRowT {
    unsigned type;
    int mode;     // chosen in the list
    int analysis; // the mode the window runs
    const char* pages;
    std::set<int> units;
    bool startEnabled;
    bool triggerChecked;
    bool triggerEnabled;
    bool phaseSizeEnabled;
    double rate = 2048.0;
};

// Modes 5 and 6 keep the phase-size list as the mode before (1) left it, and
// need microphones on the shown channels: the rig's sensors are
// accelerometers, so the start stays disabled there. Mode 5 is offered only
// for inputs of 40000 Hz and more, mode 6 only up to 40000 Hz. Mode 4 starts
// in the transfer mode that needs a force input, so the start stays disabled
// on accelerometers too.
// clang-format off
const ModeRowT kModeRows[] = {
    {410, 0, 0, "Betriebsart|Signal|Anzeige|Amplitudenliste|Grenzwerte|Cursoren|Datentransfer|Bericht|Melder",
     {0, 1}, true, false, true, false},
    {410, 1, 1, "Betriebsart|Signal|Trigger|FFT|Anzeige|Amplitudenliste|Markierung|Grenzwerte|Cursoren|Datentransfer|Bericht|Melder",
     {0, 1, 2, 3}, true, false, true, true},
    {410, 2, 2, "Betriebsart|Signal|Wälzlagerdiagnose|Trigger|FFT|Anzeige|Amplitudenliste|Grenzwerte|Cursoren|Datentransfer|Bericht|Melder",
     {0, 2}, true, false, true, false},
    {410, 3, 3, "Betriebsart|Signal|Trigger|PSD|Anzeige|Amplitudenliste|Markierung|Grenzwerte|Cursoren|Datentransfer|Bericht|Melder",
     {0}, true, false, true, false},
    {410, 4, 4, "Betriebsart|Signal|Trigger|FFT|Anzeige|Amplitudenliste|Markierung|Grenzwerte|Cursoren|Datentransfer|Bericht|Melder",
     {0, 1}, false, true, false, true},
    {410, 5, 5, "Betriebsart|Signal|Trigger|FFT|Anzeige|Amplitudenliste|Markierung|Grenzwerte|Cursoren|Datentransfer|Bericht|Melder",
     {0, 1, 2, 3}, false, false, true, true, 48000.0},
    {410, 6, 6, "Betriebsart|Signal|Trigger|FFT|Anzeige|Amplitudenliste|Markierung|Grenzwerte|Cursoren|Datentransfer|Bericht|Melder",
     {0, 1, 2, 3}, false, false, true, true},
    {400, 0, 0, "Betriebsart|Signal|Anzeige|Amplitudenliste|Cursoren|Datentransfer|Bericht|Melder",
     {0, 1}, true, false, true, false},
    {400, 1, 1, "Betriebsart|Signal|Trigger|FFT|Anzeige|Amplitudenliste|Markierung|Cursoren|Datentransfer|Bericht|Melder",
     {0, 1}, true, false, true, true},
    {400, 6, 6, "Betriebsart|Signal|Trigger|FFT|Anzeige|Amplitudenliste|Markierung|Cursoren|Datentransfer|Bericht|Melder",
     {0, 1}, false, false, true, true},
    {401, 0, 0, "Betriebsart|Signal|Anzeige|Cursoren|Datentransfer", {0, 1}, true, false, true, false},
    {401, 1, 1, "Betriebsart|Signal|FFT|Anzeige|Cursoren|Datentransfer", {0, 1}, true, false, true,
     true},
    {401, 6, 6, "Betriebsart|Signal|FFT|Anzeige|Cursoren|Datentransfer", {0, 1}, false, false, true,
     true},
};
// clang-format on

// One test per row: each row needs a window of its own, since trigger, unit
// and phase-size state carry over from one mode to the next.
class ModeTableRow : public ::testing::TestWithParam<ModeRowT> {};

TEST_P(ModeTableRow, PagesUnitsTriggerAndStartPerModeAndFeatureLevel) {
    const ModeRowT& row = GetParam();
    RigOptions options;
    options.type = row.type;
    options.sampleRate = row.rate;
    FennicRig rig(options);
    TForm_Fennic* form = rig.form;
    // From a mode other than the target, so the switch does something.
    ChooseMode(form, row.mode == 1 ? 0 : 1);
    ChooseMode(form, row.mode);
    EXPECT_EQ(form->AnalysisMode, row.analysis);
    EXPECT_EQ(form->cxComboBox_Mode->Value(), row.mode);
    EXPECT_EQ(ShownPages(form), row.pages);
    EXPECT_EQ(ShownUnits(form), row.units);
    EXPECT_EQ(form->VrPowerButton1->Enabled(), row.startEnabled);
    EXPECT_EQ(form->CheckBox_TriggerOn->Checked(), row.triggerChecked);
    EXPECT_EQ(form->CheckBox_TriggerOn->Enabled(), row.triggerEnabled);
    EXPECT_EQ(form->ComboBox_PhaseSize->Enabled(), row.phaseSizeEnabled);
    // Order units are only offered at level 2, rpm orders never without
    // them.
    if (row.type != 410) {
        EXPECT_EQ(ShownUnits(form).count(3), 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(EveryRow, ModeTableRow, ::testing::ValuesIn(kModeRows),
                         [](const ::testing::TestParamInfo<ModeRowT>& info) {
                             return "Type" + std::to_string(info.param.type) + "Mode" +
                                    std::to_string(info.param.mode);
                         });

TEST(ModeTable, WeightedAcousticsOnASlowInputRunsTheLowFrequencyMode) {
    RigOptions options;
    options.sampleRate = 40000.0; // both acoustic modes offered
    FennicRig rig(options);
    TForm_Fennic* form = rig.form;
    ChooseMode(form, 5);
    EXPECT_EQ(form->AnalysisMode, 5);
    ChooseMode(form, 1);
    // The front end now samples at 25600 Hz.
    rig.inputs[0]->SetSampleRate(25600.0);
    ChooseMode(form, 5);
    EXPECT_EQ(form->AnalysisMode, 6);
    EXPECT_EQ(form->cxComboBox_Mode->Value(), 5);
    // Mode 6 chosen directly stays at any rate.
    ChooseMode(form, 1);
    rig.inputs[0]->SetSampleRate(40000.0);
    ChooseMode(form, 6);
    EXPECT_EQ(form->AnalysisMode, 6);
}

TEST(ModeTable, LeavingAModeMovesTheUnitOffHiddenEntries) {
    struct {
        int fromUnit;
        int toMode;
        int expectedUnit;
    } cases[] = {
        {3, 3, 0}, // "Ordnung, 1/min" -> "Ordnung, Hz" -> "Hz"
        {2, 3, 0}, // "Ordnung, Hz" -> "Hz"
        {1, 2, 0}, // "1/min" -> "Hz" (rpm units hidden)
        {3, 2, 2}, // "Ordnung, 1/min" -> "Ordnung, Hz" (order units stay)
        {3, 4, 1}, // order units hidden: "Ordnung, 1/min" -> "1/min"
        {1, 4, 1}, // "1/min" stays in mode 4
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("unit " + std::to_string(c.fromUnit) + " mode " + std::to_string(c.toMode));
        FennicRig rig;
        ChooseMode(rig.form, 1);
        rig.form->ComboBox_fUnit->SetItemIndexOf(c.fromUnit);
        ASSERT_EQ(rig.form->ComboBox_fUnit->GetValue(), c.fromUnit);
        ChooseMode(rig.form, c.toMode);
        EXPECT_EQ(rig.form->ComboBox_fUnit->GetValue(), c.expectedUnit);
    }
}

TEST(ModeTable, ModeChangeWhileOnRestartsTheMeasurement) {
    FennicRig rig;
    TForm_Fennic* form = rig.form;
    ChooseMode(form, 1);
    ASSERT_EQ(rig.SwitchOn(), 0);
    const int before = rig.manager.Count(InstrumentRequest::OnOffChanged);
    ChooseMode(form, 3);
    EXPECT_TRUE(form->SwitchedOn);
    EXPECT_EQ(rig.manager.Count(InstrumentRequest::OnOffChanged) - before, 2);
    // A mode whose start is refused (acoustics without microphones) stays
    // off.
    ChooseMode(form, 6);
    EXPECT_FALSE(form->SwitchedOn);
    EXPECT_FALSE(form->VrPowerButton1->Enabled());
}

TEST(ModeTable, TriggerPageFollowsOrderAxisAndRemoteUse) {
    FennicRig rig;
    TForm_Fennic* form = rig.form;
    ChooseMode(form, 4);
    ASSERT_TRUE(form->TabSheet_Trigger->TabVisible());
    // The order axis never offers the trigger, whatever the mode.
    form->OrderAxis = true;
    form->UpdateTriggerPage();
    EXPECT_FALSE(form->TabSheet_Trigger->TabVisible());
    EXPECT_FALSE(form->CheckBox_TriggerOn->Checked());
    form->OrderAxis = false;
    form->UpdateTriggerPage();
    EXPECT_TRUE(form->TabSheet_Trigger->TabVisible());
    EXPECT_TRUE(form->CheckBox_TriggerOn->Checked());
    // Leaving mode 4 for mode 1 keeps the switch's state but frees it.
    ChooseMode(form, 1);
    EXPECT_TRUE(form->TabSheet_Trigger->TabVisible());
    EXPECT_TRUE(form->CheckBox_TriggerOn->Enabled());
    // The FFT page goes with the order axis.
    form->OrderAxis = true;
    form->UpdateFftPage();
    EXPECT_FALSE(form->TabSheet_ExtendedFFT->TabVisible());
}

// ---------------------------------------------------------------- channels

TEST(ModeChannels, AddingAndRemovingChannelsUpdatesButtonsCaptionAndAxes) {
    FennicRig rig;
    TForm_Fennic* form = rig.form;
    ASSERT_EQ(form->NumChannels, 1);
    EXPECT_FALSE(form->Button_RemoveChannel->Enabled());

    form->Button_AddChannelClick(nullptr);
    EXPECT_EQ(form->NumChannels, 2);
    EXPECT_TRUE(form->Button_RemoveChannel->Enabled());
    EXPECT_EQ(form->Panel_NumChannels->Caption(), "2 Kanäle");
    EXPECT_EQ(form->Chart1->MarginLeft, 80);
    EXPECT_EQ(form->Chart1->MarginRight, 15);
    EXPECT_TRUE(rig.Channel(1)->IsShown());

    form->Button_AddChannelClick(nullptr);
    form->Button_AddChannelClick(nullptr);
    EXPECT_EQ(form->NumChannels, 4);
    EXPECT_FALSE(form->Button_AddChannel->Enabled());
    EXPECT_EQ(form->Chart1->MarginRight, 95);
    // Channels 1 and 4 stand 40 pixels outside channels 2 and 3, amplitude
    // and phase axis together, all inside the chart.
    const TRect plot = form->Chart1->ChartRect();
    auto at = [](TChartAxis* axis) { return axis->PosAxis(); };
    EXPECT_NEAR(at(rig.Channel(1)->ValueAxis) - at(rig.Channel(0)->ValueAxis), 40, 1);
    EXPECT_NEAR(at(rig.Channel(3)->ValueAxis) - at(rig.Channel(2)->ValueAxis), 40, 1);
    EXPECT_EQ(at(rig.Channel(3)->PhaseAxis), at(rig.Channel(3)->ValueAxis));
    EXPECT_EQ(at(rig.Channel(1)->ValueAxis), plot.Left);
    EXPECT_EQ(at(rig.Channel(2)->ValueAxis), plot.Right);
    EXPECT_GT(at(rig.Channel(0)->ValueAxis), 0);
    EXPECT_LT(at(rig.Channel(3)->ValueAxis), form->Chart1->Width());
    // A fifth is not there to add.
    form->Button_AddChannelClick(nullptr);
    EXPECT_EQ(form->NumChannels, 4);

    for (int i = 0; i < 3; ++i)
        form->Button_RemoveChannelClick(nullptr);
    EXPECT_EQ(form->NumChannels, 1);
    EXPECT_FALSE(form->Button_RemoveChannel->Enabled());
    EXPECT_TRUE(form->Button_AddChannel->Enabled());
    EXPECT_EQ(form->Panel_NumChannels->Caption(), "1 Kanal");
    EXPECT_FALSE(rig.Channel(1)->IsShown());
    EXPECT_FALSE(rig.Channel(1)->GetInput24()->IsActive());
    EXPECT_EQ(form->Chart1->MarginLeft, 40);
    // Never below one channel (a host's command 9 may ask for it).
    form->Button_RemoveChannelClick(nullptr);
    EXPECT_EQ(form->NumChannels, 1);
}

TEST(ModeChannels, AddingByTheUserWhileOnRestartsAndCopiesSettings) {
    FennicRig rig;
    TForm_Fennic* form = rig.form;
    ChooseMode(form, 1);
    ASSERT_EQ(rig.SwitchOn(), 0);
    ASSERT_TRUE(form->SwitchedOn);
    const TColor ownColour = rig.Channel(1)->Color;
    rig.Channel(0)->GetSignalFrame()->ComboBox_Parameter->SetItemIndex(2);
    rig.Channel(0)->GetSignalFrame()->ApplyParameter();
    const int before = rig.manager.Count(InstrumentRequest::OnOffChanged);

    form->Button_AddChannelClick(form->Button_AddChannel);
    EXPECT_TRUE(form->SwitchedOn);
    EXPECT_EQ(rig.manager.Count(InstrumentRequest::OnOffChanged) - before, 2);
    EXPECT_EQ(rig.Channel(1)->Color, ownColour);
    EXPECT_EQ(rig.Channel(1)->GetSignalFrame()->ComboBox_Parameter->ItemIndex(), 2);

    // Added by the program: no copy, no restart.
    const int now = rig.manager.Count(InstrumentRequest::OnOffChanged);
    form->Button_AddChannelClick(nullptr);
    EXPECT_EQ(rig.manager.Count(InstrumentRequest::OnOffChanged), now);
    EXPECT_NE(rig.Channel(2)->GetSignalFrame()->ComboBox_Parameter->ItemIndex(), 2);
}

TEST(ModeChannels, TransferModeKeepsChannelFourAsReference) {
    FennicRig rig;
    TForm_Fennic* form = rig.form;
    for (int i = 0; i < 3; ++i)
        form->Button_AddChannelClick(nullptr);
    ASSERT_EQ(form->NumChannels, 4);

    ChooseMode(form, 4);
    EXPECT_EQ(form->NumChannels, 3);
    EXPECT_FALSE(rig.Channel(3)->IsShown());
    EXPECT_TRUE(rig.Channel(3)->GetInput24()->IsActive());
    EXPECT_FALSE(form->Button_AddChannel->Enabled());
    // The reference "In" is offered as trigger source only here.
    TComboBoxWithIndex* trigger = form->ComboBoxWithIndex_Trigger;
    EXPECT_TRUE(trigger->GetItem(trigger->ActiveList(), 0)->Visible);
    // "+" stays without effect at three measured channels.
    form->Button_AddChannelClick(nullptr);
    EXPECT_EQ(form->NumChannels, 3);

    ChooseMode(form, 1);
    EXPECT_TRUE(form->Button_AddChannel->Enabled());
    EXPECT_FALSE(trigger->GetItem(trigger->ActiveList(), 0)->Visible);
}

TEST(ModeChannels, RemovingTheTriggerChannelHandsTheTriggerToChannelOne) {
    FennicRig rig;
    TForm_Fennic* form = rig.form;
    ChooseMode(form, 1);
    form->Button_AddChannelClick(nullptr);
    form->Button_AddChannelClick(nullptr);
    TComboBoxWithIndex* trigger = form->ComboBoxWithIndex_Trigger;

    // Channel 3 (internal index 3) triggers; removing it falls back to
    // channel 1, never to the reference "In".
    trigger->SetItemIndex(3);
    form->Button_RemoveChannelClick(nullptr);
    EXPECT_EQ(trigger->GetInternalItemIndex(), 1);

    // Removing a channel that is not the trigger source leaves it alone.
    form->Button_AddChannelClick(nullptr);
    trigger->SetItemIndex(2);
    form->Button_RemoveChannelClick(nullptr);
    EXPECT_EQ(trigger->GetInternalItemIndex(), 2);
}

TEST(ModeChannels, HostIndexesMapByTheHostsLayout) {
    FennicRig rig;
    TForm_Fennic* form = rig.form;
    form->HostChannelLayout = 2;
    EXPECT_EQ(form->GetChannelForHostIndex(0), rig.Channel(3));
    EXPECT_EQ(form->GetChannelForHostIndex(1), rig.Channel(0));
    EXPECT_EQ(form->GetChannelForHostIndex(4), rig.Channel(3));
    EXPECT_EQ(form->GetChannelForHostIndex(5), nullptr);
    form->HostChannelLayout = 0;
    EXPECT_EQ(form->GetChannelForHostIndex(3), rig.Channel(3));
    EXPECT_EQ(form->GetChannelForHostIndex(0), rig.Channel(0));
    EXPECT_EQ(form->GetChannelForHostIndex(4), nullptr);
    EXPECT_EQ(form->GetChannelForHostIndex(-1), nullptr);
}

} // namespace

// ---------------------------------------------------------------- axis routines

namespace {

class AxisRoutines : public ::testing::Test {
protected:
    void SetUp() override {
        ChooseMode(form, 1);
        ASSERT_EQ(form->AnalysisMode, 1);
    }
    TChartAxis* Axis() { return form->Chart1->BottomAxis(); }

    FennicRig rig;
    TForm_Fennic* form = rig.form;
};

TEST_F(AxisRoutines, ParametersComeFromTheActiveFrame) {
    form->HzToUnit = 60.0;
    form->UnitToHz = 1.0 / 60.0;
    form->FftFrame->TimeWindow = 0.5;
    form->FftFrame->AnalysisFmax = 800.0;
    form->ResamplingFrame->AngleWindow = 4.0;
    form->ResamplingFrame->MaxOrderFrequency = 2000.0;
    form->ResamplingFrame->MaxOrder = 10.0;
    EXPECT_DOUBLE_EQ(form->GetOrderFactor(), 60.0);
    EXPECT_DOUBLE_EQ(form->GetLineSpacing(), 2.0);
    EXPECT_DOUBLE_EQ(form->GetChainFmax(), 800.0);
    EXPECT_DOUBLE_EQ(form->GetAnalysisFmax(), 800.0);
    // On the order axis the unit plays no part.
    form->OrderAxis = true;
    EXPECT_DOUBLE_EQ(form->GetOrderFactor(), 1.0);
    EXPECT_DOUBLE_EQ(form->GetFrequencyUnitFactor(), 1.0);
    EXPECT_DOUBLE_EQ(form->GetLineSpacing(), 0.25);
    EXPECT_DOUBLE_EQ(form->GetChainFmax(), 6000.0);
    EXPECT_DOUBLE_EQ(form->GetAnalysisFmax(), 10.0);
    // A window of no length gives no line spacing.
    form->ResamplingFrame->AngleWindow = 0.0;
    EXPECT_DOUBLE_EQ(form->GetLineSpacing(), 0.0);
}

TEST_F(AxisRoutines, DisplayResolutionIsOnePixelNeverFinerThanTheFft) {
    Axis()->SetMinMax(0.0, 1000.0);
    const double w = form->Chart1->ChartWidth();
    ASSERT_GT(w, 100.0);
    const double pixel = 1000.0 / w;
    form->FftFrame->Resolution = 2.0 * pixel;
    form->UpdateDisplayResolution();
    EXPECT_DOUBLE_EQ(form->DisplayResolution, 2.0 * pixel);
    form->FftFrame->Resolution = 0.5 * pixel;
    form->UpdateDisplayResolution();
    EXPECT_DOUBLE_EQ(form->DisplayResolution, pixel);
    // Mode 0 follows the pixels whatever the FFT resolution.
    form->AnalysisMode = 0;
    form->FftFrame->Resolution = 2.0 * pixel;
    form->UpdateDisplayResolution();
    EXPECT_DOUBLE_EQ(form->DisplayResolution, pixel);
    // The same range in 1/min gives the same span in Hz.
    form->UnitToHz = 1.0 / 60.0;
    Axis()->SetMinMax(0.0, 60000.0);
    form->UpdateDisplayResolution();
    EXPECT_DOUBLE_EQ(form->DisplayResolution, pixel);
}

TEST_F(AxisRoutines, VisibleLinesRoundTheSpanInLines) {
    form->FftFrame->Resolution = 0.625;
    for (double max : {1000.0, 999.7}) {
        Axis()->SetMinMax(0.0, max);
        form->UpdateVisibleLines();
        EXPECT_EQ(form->FftFrame->Label_NumVisibleLinesValue->Caption(), "1600") << max;
    }
    // No resolution, no count.
    form->FftFrame->Label_NumVisibleLinesValue->SetCaption("x");
    form->FftFrame->Resolution = 0.0;
    form->UpdateVisibleLines();
    EXPECT_EQ(form->FftFrame->Label_NumVisibleLinesValue->Caption(), "x");
}

// The line spacing stands beside the frequency axis' title, where a peak is
// read, with the settings page's caption and format: Hz from 1 Hz up, else
// mHz, one decimal; on the order axis the order resolution. Without a
// resolution nothing is shown.
TEST_F(AxisRoutines, ResolutionStandsBesideTheFrequencyAxisTitle) {
    const TFormatSettings saved = UserFormatSettings();
    SetUserFormatSettings(TFormatSettings::German());
    const struct {
        bool orderAxis;
        double resolution;
        const char* text;
    } cases[] = {
        {false, 1.0 / 3.0, "Frequenzauflösung: 333,3 mHz"}, // a 3 s time window
        {false, 0.625, "Frequenzauflösung: 625,0 mHz"},
        {false, 2.5, "Frequenzauflösung: 2,5 Hz"},
        {true, 0.078125, "Auflösung: 0,078"},
        {false, 0.0, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.resolution);
        if (c.orderAxis != form->OrderAxis) {
            form->ComboBox_fUnit->SetItemIndexOf(c.orderAxis ? 2 : 0);
            form->ComboBox_fUnit->Change();
            ASSERT_EQ(form->OrderAxis, c.orderAxis);
        }
        (c.orderAxis ? form->ResamplingFrame->OrderResolution : form->FftFrame->Resolution) =
            c.resolution;
        form->Chart1Resize(nullptr);
        TLabel* label = form->Label_Resolution;
        if (c.text == nullptr) {
            EXPECT_FALSE(label->Visible());
            continue;
        }
        ASSERT_TRUE(label->Visible());
        EXPECT_EQ(label->Caption().ToUtf8(), c.text);
        // In the chart's bottom row, clear of the zoom-out button and of the
        // centred axis title.
        const TRect r = label->BoundsRect();
        const TRect button = form->VrBButton_fZoomOut->BoundsRect();
        EXPECT_GE(r.Left, button.Right);
        EXPECT_LT(r.Top, button.Bottom);
        EXPECT_GT(r.Bottom, button.Top);
        EXPECT_LE(r.Bottom, form->Chart1->Height());
        const int titleWidth = TextMeasurer::Instance().TextWidth(
            form->Chart1->BottomAxis()->Title().Font, form->Chart1->BottomAxis()->Title().Caption);
        EXPECT_LT(r.Right, form->Chart1->ChartXCenter() - titleWidth / 2);
    }
    SetUserFormatSettings(saved);
}

// On the order axis the lines and the pixel span are counted in orders,
// with either rotation unit.
TEST_F(AxisRoutines, OrderAxisCountsInOrdersWhateverTheRotationUnit) {
    for (int unit : {2, 3}) {
        SCOPED_TRACE(unit);
        form->ComboBox_fUnit->SetItemIndexOf(unit);
        form->ComboBox_fUnit->Change();
        ASSERT_TRUE(form->OrderAxis);
        Axis()->SetMinMax(0.0, 10.0);
        form->ResamplingFrame->OrderResolution = 0.078125;
        form->UpdateVisibleLines();
        EXPECT_EQ(form->ResamplingFrame->Label_NumVisibleLinesValue->Caption(), "128");
        form->ResamplingFrame->OrderResolution = 1e-6;
        form->UpdateDisplayResolution();
        EXPECT_DOUBLE_EQ(form->DisplayResolution, 10.0 / form->Chart1->ChartWidth());
    }
}

TEST_F(AxisRoutines, FrequencyAxisStaysInsideTheAnalysedRange) {
    form->FftFrame->AnalysisFmin = 10.0;
    form->FftFrame->AnalysisFmax = 1000.0;
    Axis()->SetMinMax(500.0, 2000.0);
    form->UpdateFrequencyAxisRange();
    EXPECT_DOUBLE_EQ(Axis()->Minimum(), 500.0);
    EXPECT_DOUBLE_EQ(Axis()->Maximum(), 1000.0);
    Axis()->SetMinMax(0.0, 2000.0);
    form->UpdateFrequencyAxisRange();
    EXPECT_DOUBLE_EQ(Axis()->Minimum(), 10.0);
    EXPECT_DOUBLE_EQ(Axis()->Maximum(), 1000.0);
    // In 1/min the analysed range is 600 to 60000 on the axis.
    form->HzToUnit = 60.0;
    form->UpdateFrequencyAxisRange();
    EXPECT_DOUBLE_EQ(Axis()->Minimum(), 600.0);
    EXPECT_DOUBLE_EQ(Axis()->Maximum(), 1000.0);
    // A range inside the analysed one stays as it is.
    form->FftFrame->AnalysisFmin = 1.0;
    form->FftFrame->AnalysisFmax = 20.0;
    form->UpdateFrequencyAxisRange();
    EXPECT_DOUBLE_EQ(Axis()->Minimum(), 600.0);
    EXPECT_DOUBLE_EQ(Axis()->Maximum(), 1000.0);
}

TEST_F(AxisRoutines, CursorsOutsideAZoomKeepTheirPlaceOnScreen) {
    Axis()->SetMinMax(0.0, 1000.0);
    form->Cursors[0].Tool->SetXValue(500.0);
    form->Cursors[1].Tool->SetXValue(100.0);
    form->SaveCursorPixels();
    EXPECT_TRUE(form->QuietCursorMove);
    Axis()->SetMinMax(0.0, 200.0);
    form->RestoreCursorPixels();
    EXPECT_FALSE(form->QuietCursorMove);
    EXPECT_NEAR(form->Cursors[0].Tool->XValue(), 100.0, 200.0 / form->Chart1->ChartWidth());
    EXPECT_DOUBLE_EQ(form->Cursors[1].Tool->XValue(), 100.0);

    // Readouts: only cursor 1 active hides the difference; both active with
    // cursor 2 below cursor 1 give a negative difference.
    form->Cursors[0].Active = true;
    form->Cursors[0].Tool->SetXValue(150.0);
    form->UpdateCursorReadouts();
    EXPECT_FALSE(form->GroupBox_CursorDiff->Visible());
    EXPECT_EQ(form->Label_f1->Caption(), "f: 150.000 Hz");
    form->Cursors[1].Active = true;
    form->Cursors[1].Tool->SetXValue(50.0);
    form->UpdateCursorReadouts();
    EXPECT_TRUE(form->GroupBox_CursorDiff->Visible());
    EXPECT_EQ(form->Label_fDiff->Caption(), "f: -100.000 Hz");
    // An active cursor outside the axis goes to its middle.
    form->Cursors[1].Tool->SetXValue(900.0);
    form->UpdateCursorReadouts();
    EXPECT_DOUBLE_EQ(form->Cursors[1].Tool->XValue(), 100.0);
}

TEST_F(AxisRoutines, LowPassCornerBoundsTheAnalysisInTheShownUnit) {
    form->InputLowPass = 20000.0;
    form->HzToUnit = 60.0;
    form->UnitToHz = 1.0 / 60.0;
    form->ApplyInputLowPass();
    EXPECT_DOUBLE_EQ(form->FftFrame->AnalysisRange->HiMax(), 1200000.0);
}

TEST_F(AxisRoutines, HostFrameBecomesTheRecordTimeWindow) {
    form->InputSampleRate = 51200.0;
    form->HostSamplesPerFrame = 4096;
    form->ApplyHostFrameSize();
    EXPECT_DOUBLE_EQ(form->FftFrame->GetRecordTimeWindow(), 0.08);
    // No frame size yet: nothing to take.
    form->HostSamplesPerFrame = 0;
    form->ApplyHostFrameSize();
    EXPECT_DOUBLE_EQ(form->FftFrame->GetRecordTimeWindow(), 0.08);
}

} // namespace

// ---------------------------------------------------------------- form-level chains

namespace {

// The children of a module that are of class M.
template <class M> std::vector<M*> ChildrenOf(VAZModule* parent) {
    std::vector<M*> found;
    for (const VAZModule::ModuleInfo& info : parent->GetConnectedModuleList())
        if (auto* m = dynamic_cast<M*>(info.module))
            found.push_back(m);
    return found;
}

TEST(FormChains, SpeedChainOnlyWhileTheOrderAxisNeedsIt) {
    FennicRig rig;
    TForm_Fennic* form = rig.form;
    VAZInput* digital = rig.Channel(0)->GetInput1()->GetCurrentInput();
    ASSERT_NE(digital, nullptr);
    form->UpdateSpeedChain();
    EXPECT_EQ(form->SpeedEndpoint->GetParent(), nullptr);

    form->OrderAxis = true;
    form->ResamplingFrame->RotationFmin = 2.0;
    form->Speed = 7.0;
    form->UpdateSpeedChain();
    const std::vector<VAZSpeed*> speeds = ChildrenOf<VAZSpeed>(digital);
    ASSERT_EQ(speeds.size(), 1u);
    EXPECT_EQ(form->SpeedEndpoint->GetParent(), speeds[0]);
    EXPECT_DOUBLE_EQ(speeds[0]->GetProcessTime(), 1.1 / 2.0);
    EXPECT_DOUBLE_EQ(form->Speed, 0.0);
    // Still needed: nothing is built again.
    form->UpdateSpeedChain();
    EXPECT_EQ(ChildrenOf<VAZSpeed>(digital).size(), 1u);
    EXPECT_EQ(form->SpeedEndpoint->GetParent(), speeds[0]);

    form->OrderAxis = false;
    form->UpdateSpeedChain();
    EXPECT_EQ(form->SpeedEndpoint->GetParent(), nullptr);
}

TEST(FormChains, DigitalTriggerDecimatesAFastInputFirst) {
    struct {
        double rate;
        bool decimated;
    } cases[] = {{2048.0, false}, {51200.0, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rate);
        RigOptions options;
        options.sampleRate = c.rate;
        FennicRig rig(options);
        TForm_Fennic* form = rig.form;
        VAZInput* digital = rig.Channel(0)->GetInput1()->GetCurrentInput();
        ASSERT_NE(digital, nullptr);
        form->FftFrame->AnalysisFmax = 1000.0;
        form->RadioButton_digital->SetChecked(true);
        form->TriggerMode = 0;
        form->ConnectTriggerChain();
        EXPECT_EQ(form->TriggerModule, nullptr);

        form->TriggerMode = 1;
        form->TriggerArmed = true;
        form->ConnectTriggerChain();
        EXPECT_FALSE(form->TriggerArmed);
        ASSERT_NE(form->TriggerModule, nullptr);
        EXPECT_EQ(form->TriggerEndpoint->GetParent(), digital);
        const std::vector<VAZDigitalDown*> down = ChildrenOf<VAZDigitalDown>(digital);
        if (c.decimated) {
            ASSERT_EQ(down.size(), 1u);
            EXPECT_EQ(down[0]->GetDownFactor(), TVRTPFIRd::GetDownFactor(c.rate, 1000.0));
            EXPECT_EQ(form->TriggerModule->GetParent(), down[0]);
        } else {
            EXPECT_TRUE(down.empty());
            EXPECT_EQ(form->TriggerModule->GetParent(), digital);
        }
        form->TriggerEndpoint->DisconnectFromParent();
    }
}

} // namespace
