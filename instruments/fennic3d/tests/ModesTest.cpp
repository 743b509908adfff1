// FFT settings of the 3D window: lines, resolution, memory load of the
// spectrum history and their texts; the two refused settings and their
// marking; the settings pages per mode and view; the view switch; the
// frequency axes of both views inside the analysed range; the construction defaults.
#include "Fennic3DRigSupport.h"

#include "FennicFrameBearing.h"
#include "FennicSettingsPieces.h"
#include "ImageComboBox.h"
#include "Numinputhelper.h"
#include "VAZDecimCascade.h"

#include <gtest/gtest.h>

namespace {

using fennic3d_rig::Fennic3DRig;
using fennic3d_rig::RigOptions;

struct FftCase {
    const char* name;
    double sampleRate;
    double analysedMax;
    int timeWindowItem;
    int spectra;
    double overlap;
    // expected
    bool valid;
    const char* lines;
    const char* resolution;
    const char* resolutionUnit;
    const char* memory;
    const char* spectraPerSecond;
    const char* duration;
    const char* durationUnit;
};

// Applies the settings and recomputes.
void Apply(TForm_Fennic3D* form, double sampleRate, double analysedMax, int timeWindowItem,
           int spectra, double overlap) {
    form->inputSampleRate = sampleRate;
    form->analysedMax = analysedMax;
    form->ComboBox_TimeWindow->SetItemIndex(timeWindowItem);
    form->VrNumEdit_NumFFTs->SetValue(spectra);
    form->overlap = overlap;
    form->UpdateFFTSettings();
}

void ApplyCase(TForm_Fennic3D* form, const FftCase& c) {
    Apply(form, c.sampleRate, c.analysedMax, c.timeWindowItem, c.spectra, c.overlap);
}

TEST(Fennic3DModes, FftSettingsGiveLinesResolutionMemoryAndTheirTexts) {
    const FftCase cases[] = {
        // 1 s at 2000 Hz: 1000 samples halved, 1024 lines, T 1.024 s.
        {"1s at 2 kHz", 2000, 1000, 3, 32, 0.0, true, "1024", "976.6", "mHz", "< 1", "< 1", "32.8",
         "s"},
        // 8192 lines x 32 spectra: 6 % of the 2^22 stored lines.
        {"6 percent", 16384, 8192, 3, 32, 0.0, true, "8192", "1.0", "Hz", "6", "1.0", "32.0", "s"},
        // 8192 lines x 1000 spectra: 195 %, refused.
        {"195 percent", 16384, 8192, 3, 1000, 0.0, false, "8192", nullptr, nullptr, "195", nullptr,
         nullptr, nullptr},
        // 0.1 s at 20 Hz: n = 1, one line, refused.
        {"one line", 20, 10, 0, 32, 0.0, false, "1", nullptr, nullptr, nullptr, nullptr, nullptr,
         nullptr},
        // 0.1 s at 2048 Hz: 128 lines, T 0.125 s; 4 spectra at 50 % overlap
        // cover 0.25 s, shown in ms; the overlap doubles the spectra rate.
        {"ms and overlap", 2048, 1024, 0, 4, 0.5, true, "128", "8.0", "Hz", "< 1", "16.0", "250.0",
         "ms"},
        {"no overlap", 2048, 1024, 0, 4, 0.0, true, "128", "8.0", "Hz", "< 1", "8.0", "500.0", "ms"},
    };
    Fennic3DRig rig;
    TForm_Fennic3D* form = rig.form;
    for (const FftCase& c : cases) {
        SCOPED_TRACE(c.name);
        ApplyCase(form, c);
        EXPECT_EQ(form->fftSettingsValid, c.valid);
        if (c.lines) {
            EXPECT_EQ(form->Label_NumLinesValue->Caption().ToUtf8(), c.lines);
        }
        if (c.memory) {
            EXPECT_EQ(form->Label_MemLoadValue->Caption().ToUtf8(), c.memory);
        }
        if (!c.valid)
            continue;
        EXPECT_EQ(form->Label_fresValue->Caption().ToUtf8(), c.resolution);
        EXPECT_EQ(form->Label_fresUnit->Caption().ToUtf8(), c.resolutionUnit);
        EXPECT_EQ(form->Label_FFTpsValue->Caption().ToUtf8(), c.spectraPerSecond);
        EXPECT_EQ(form->Label_OverallTimeValue->Caption().ToUtf8(), c.duration);
        EXPECT_EQ(form->Label_OverallTimeUnit->Caption().ToUtf8(), c.durationUnit);
    }
}

TEST(Fennic3DModes, ResultsOfTheReferenceSetting) {
    Fennic3DRig rig;
    TForm_Fennic3D* form = rig.form;
    form->pretriggerTime = 0.024;
    Apply(form, 2000, 1000, 3, 32, 0.0);
    EXPECT_EQ(form->linesInternal, 1024);
    EXPECT_EQ(form->spectraKept, 32);
    EXPECT_DOUBLE_EQ(form->effectiveSampleRate, 2000.0);
    EXPECT_DOUBLE_EQ(form->blockTime, 1.024);
    EXPECT_DOUBLE_EQ(form->lineSpacing, 0.9765625);
    EXPECT_DOUBLE_EQ(form->hopTime, 1.024);
    EXPECT_DOUBLE_EQ(form->measuringDuration, 32.768);
    EXPECT_NEAR(form->VrNumEdit_Posttrigger->Value(), 1.0, 1e-9);
    EXPECT_EQ(form->Label_fsampValue->Caption().ToUtf8(), "2000");
    EXPECT_EQ(form->Label_fmaxFFTValue->Caption().ToUtf8(), "1000");

    // An analysed maximum below half the rate decimates: 100 Hz of 2000.
    Apply(form, 2000, 100, 3, 32, 0.0);
    EXPECT_LT(form->effectiveSampleRate, 2000.0);
    EXPECT_GE(form->effectiveSampleRate * 0.5, 100.0);
}

TEST(Fennic3DModes, EnvelopeEdgeDecimatesBeforeTheAnalysedMaximum) {
    RigOptions options;
    options.sampleRate = 51200;
    Fennic3DRig rig(options);
    TForm_Fennic3D* form = rig.form;
    // The bearing frame's band ends at 1 kHz.
    ASSERT_EQ(form->bearingFrame->GetEnvelopeRange()->ChangeLoHi(500.0, 1000.0), 1);
    form->bearingFrame->GetEnvelopeRange()->FillValues();
    ASSERT_DOUBLE_EQ(form->bearingFrame->GetEnvelopeMax(), 1000.0);
    // FFT mode: 20 kHz is close to half the rate.
    Apply(form, 51200, 20000, 3, 32, 0.0);
    const double direct = 51200.0 / TVRTPFIRd::GetDownFactor(51200.0, 20000.0);
    EXPECT_DOUBLE_EQ(form->effectiveSampleRate, direct);
    // Envelope mode: the 1 kHz edge decimates first; 20 kHz then lies above
    // half the decimated rate.
    fennic3d_rig::ChooseMode(form, 1);
    Apply(form, 51200, 20000, 3, 32, 0.0);
    const double byEdge = 51200.0 / TVRTPFIRd::GetDownFactor(51200.0, 1000.0);
    ASSERT_LT(byEdge * 0.5, 20000.0);
    EXPECT_DOUBLE_EQ(form->effectiveSampleRate, byEdge);
    EXPECT_LT(form->effectiveSampleRate, direct);
    // Then the analysed maximum decimates further.
    Apply(form, 51200, 100, 3, 32, 0.0);
    EXPECT_DOUBLE_EQ(form->effectiveSampleRate,
                     byEdge / TVRTPFIRd::GetDownFactor(byEdge, 100.0));
}

TEST(Fennic3DModes, RefusalsMarkTheSettingAndAreUndoneByTheNextFit) {
    Fennic3DRig rig;
    TForm_Fennic3D* form = rig.form;
    auto direction = [](const DirectionImageT* image) { return image->ImageIndex(); };

    Apply(form, 16384, 8192, 3, 1000, 0.0);
    EXPECT_EQ(form->ComboBox_TimeWindow->Color(), clYellow);
    EXPECT_EQ(form->VrNumEdit_NumFFTs->Color(), clYellow);
    EXPECT_EQ(form->Label_MemLoadValue->Color(), clYellow);
    EXPECT_EQ(form->Label_fresValue->Font().Color, clGray);
    EXPECT_EQ(direction(form->Image_TimeWindowDir), 1);
    EXPECT_EQ(direction(form->Image_fmaxDir), 1);
    EXPECT_EQ(direction(form->Image_NumFFTsDir), 1);
    EXPECT_FALSE(form->VrPowerButton1->Enabled());

    Apply(form, 2000, 1000, 3, 32, 0.0);
    EXPECT_EQ(form->ComboBox_TimeWindow->Color(), clWindow);
    EXPECT_EQ(form->VrNumEdit_NumFFTs->Color(), clWindow);
    EXPECT_EQ(form->Label_MemLoadValue->Color(), clBtnFace);
    EXPECT_EQ(form->Label_fresValue->Font().Color, clWindowText);
    EXPECT_EQ(direction(form->Image_TimeWindowDir), -1);
    EXPECT_EQ(direction(form->Image_NumFFTsDir), -1);

    // Too few lines: the lines are marked, the spectra count is not.
    Apply(form, 20, 10, 0, 32, 0.0);
    EXPECT_EQ(form->Label_NumLinesValue->Color(), clYellow);
    EXPECT_EQ(form->VrNumEdit_NumFFTs->Color(), clWindow);
    EXPECT_EQ(direction(form->Image_TimeWindowDir), 0);
    EXPECT_EQ(direction(form->Image_NumFFTsDir), -1);
}

TEST(Fennic3DModes, ARefusedSettingStopsARunningWindow) {
    Fennic3DRig rig;
    TForm_Fennic3D* form = rig.form;
    ASSERT_EQ(rig.SwitchOn(), 0);
    ASSERT_TRUE(form->SwitchedOn);
    form->VrNumEdit_NumFFTs->SetValue(1000);
    form->ComboBox_TimeWindow->SetItemIndex(9); // 100 s
    form->UpdateFFTSettings();
    EXPECT_FALSE(form->fftSettingsValid);
    EXPECT_FALSE(form->SwitchedOn);
}

TEST(Fennic3DModes, PagesFollowModeViewAndFeatureLevel) {
    struct PageCase {
        int level, mode;
        bool view3D;
        bool bearing, trigger, peak, markers, view3DPage, limits;
    };
    const PageCase cases[] = {
        // Type 440 (level 1) has no limits page.
        {1, 0, false, false, true, true, true, false, false},
        {1, 0, true, false, true, false, false, true, false},
        {2, 0, false, false, true, true, true, false, true},
        {0, 0, false, false, false, false, false, false, true},
        {2, 1, false, true, true, true, false, false, true},
        {2, 2, false, false, true, true, true, false, true},
        {2, 2, true, false, true, false, false, true, false},
    };
    Fennic3DRig rig;
    TForm_Fennic3D* form = rig.form;
    for (const PageCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << "level " << c.level << " mode " << c.mode << " 3D "
                                          << c.view3D);
        form->featureLevel = c.level;
        form->mode = c.mode;
        form->view3D = c.view3D;
        form->UpdatePageVisibility();
        EXPECT_EQ(form->TabSheet_BearingDiagnostics->TabVisible(), c.bearing);
        EXPECT_TRUE(form->TabSheet_ExtendedFFT->TabVisible());
        EXPECT_EQ(form->TabSheet_Trigger->TabVisible(), c.trigger);
        EXPECT_EQ(form->TabSheet_Peak->TabVisible(), c.peak);
        EXPECT_EQ(form->TabSheet_Markers->TabVisible(), c.markers);
        EXPECT_EQ(form->TabSheet_View3D->TabVisible(), c.view3DPage);
        EXPECT_EQ(form->TabSheet_Limits->TabVisible(), c.limits);
    }
}

TEST(Fennic3DModes, ViewSwitchMovesOffPagesOfTheOtherView) {
    Fennic3DRig rig;
    TForm_Fennic3D* form = rig.form;
    // Built in the 3D view.
    EXPECT_TRUE(form->view3D);
    EXPECT_EQ(form->Button_3D->Caption().ToUtf8(), "2D");
    EXPECT_FALSE(form->Chart1->Visible());

    form->Button_3DClick(nullptr);
    EXPECT_FALSE(form->view3D);
    EXPECT_TRUE(form->Chart1->Visible());
    EXPECT_EQ(form->Button_3D->Caption().ToUtf8(), "3D");
    form->PageControl_Settings->SetActivePage(form->TabSheet_Peak);

    form->Button_3DClick(nullptr);
    EXPECT_TRUE(form->view3D);
    EXPECT_EQ(form->PageControl_Settings->ActivePage(), form->TabSheet_Display);
    form->PageControl_Settings->SetActivePage(form->TabSheet_View3D);

    form->Button_3DClick(nullptr);
    EXPECT_EQ(form->PageControl_Settings->ActivePage(), form->TabSheet_Display);
}

TEST(Fennic3DModes, FrequencyAxisIsKeptInsideTheAnalysedRange) {
    struct AxisCase {
        const char* name;
        double axisMin, axisMax, lo, hi;
        double expectMin, expectMax;
    };
    const AxisCase cases[] = {
        {"inside stays", 100, 200, 10, 1000, 100, 200},
        {"maximum inside", 1, 200, 10, 1000, 10, 200},
        {"minimum inside", 100, 5000, 10, 1000, 100, 1000},
        {"neither inside", 1, 5000, 10, 1000, 10, 1000},
    };
    Fennic3DRig rig;
    TForm_Fennic3D* form = rig.form;
    for (const AxisCase& c : cases) {
        SCOPED_TRACE(c.name);
        form->analysedMin = 0.1;
        form->analysedMax = 40000;
        form->frequencyConstraints->set_minmax(0.1, 40000);
        form->frequencyAxis->SetMinMax(c.axisMin, c.axisMax);
        form->analysedMin = c.lo;
        form->analysedMax = c.hi;
        form->FitFrequencyAxis();
        EXPECT_NEAR(form->frequencyAxis->Minimum(), c.expectMin, 1e-6);
        EXPECT_NEAR(form->frequencyAxis->Maximum(), c.expectMax, 1e-6);
    }
}

// A mode change whose frequency limit lowers the analysed range fits both
// views into it: the spectrum chart and the waterfall.
TEST(Fennic3DModes, ModeChangeFitsBothViewsIntoTheAnalysedRange) {
    Fennic3DRig rig;
    TForm_Fennic3D* form = rig.form;
    TChart* waterfall = form->WaterfallChart();
    ASSERT_NE(waterfall, nullptr);
    fennic3d_rig::ChooseMode(form, 1);
    ASSERT_GT(form->VrNumEdit_fAnalyzedMax->Value(), 500.0);
    ASSERT_GT(waterfall->BottomAxis()->Maximum(), 500.0);
    // The usable limit has dropped below the analysed maximum; the next
    // mode change limits the range edits to it.
    form->frequencyLimit = 500.0;
    fennic3d_rig::ChooseMode(form, 0);
    EXPECT_DOUBLE_EQ(form->analysedMax, 500.0);
    EXPECT_LE(form->frequencyAxis->Maximum(), 500.0 + 1e-9);
    EXPECT_LE(waterfall->BottomAxis()->Maximum(), 500.0 + 1e-9);
    EXPECT_GE(waterfall->BottomAxis()->Minimum(), form->analysedMin - 1e-9);
}

TEST(Fennic3DModes, ConstructionDefaults) {
    Fennic3DRig rig;
    TForm_Fennic3D* form = rig.form;
    EXPECT_EQ(form->ComboBox_TimeWindow->Items()->Count(), 10);
    EXPECT_EQ(form->ComboBox_TimeWindow->ItemIndex(), 3);
    EXPECT_EQ(form->ComboBox_TimeWindow->Items()->Strings(0).ToUtf8(), ">     0,1 s");
    EXPECT_EQ(form->ComboBox_TimeWindow->Items()->Strings(9).ToUtf8(), "> 100    s");
    EXPECT_EQ(form->timeWindows.size(), 10u);
    EXPECT_EQ(form->ComboBox_Win->Items()->Count(), 6);
    EXPECT_EQ(form->ComboBox_Win->Items()->Strings(0).ToUtf8(), "Rechteck");
    EXPECT_EQ(form->ComboBox_Win->ItemIndex(), 1);
    EXPECT_EQ(form->windowIndex, 1);
    EXPECT_EQ(form->ComboBox_PhaseSize->Items()->Count(), 4);
    EXPECT_EQ(form->ComboBox_PeakListMode->Items()->Count(), 3);
    EXPECT_EQ(form->ComboBox_YDiff->ItemIndex(), 0);
    EXPECT_EQ(form->ComboBox_fDiff->ItemIndex(), 2);
    EXPECT_EQ(form->TrackBar_Valley->Position(), 4);
    EXPECT_EQ(form->VrNumEdit_NumFFTs->Value(), 32);
    EXPECT_EQ(form->VrNumEdit_Overlapping->Value(), 0);
    EXPECT_DOUBLE_EQ(form->analysedMin, 10.0);
    EXPECT_FALSE(form->Expanded);
    // The rig's input (2048 Hz) gives valid settings after the input
    // assignment.
    EXPECT_TRUE(form->fftSettingsValid);
    EXPECT_DOUBLE_EQ(form->inputSampleRate, 2048.0);
}

TEST(Fennic3DModes, EnvelopeModeLocksUnitAndDisplayMode) {
    Fennic3DRig rig;
    TForm_Fennic3D* form = rig.form;
    form->ComboBox_PhaseSize->SetItemIndex(2);
    fennic3d_rig::ChooseMode(form, 1);
    EXPECT_EQ(form->ComboBox_PhaseSize->ItemIndex(), 0);
    EXPECT_FALSE(form->ComboBox_PhaseSize->Enabled());
    EXPECT_EQ(form->ComboBox_fUnit->GetValue(), 0);
    EXPECT_FALSE(form->ComboBox_fUnit->Enabled());
    fennic3d_rig::ChooseMode(form, 0);
    EXPECT_TRUE(form->ComboBox_PhaseSize->Enabled());
    EXPECT_TRUE(form->ComboBox_fUnit->Enabled());
}

TEST(Fennic3DModes, ApplyingTheAnalysedRangeFitsAxisAndSettings) {
    Fennic3DRig rig;
    TForm_Fennic3D* form = rig.form;
    form->VrNumEdit_fAnalyzedMin->SetValue(50);
    form->VrNumEdit_fAnalyzedMax->SetValue(400);
    form->ApplyFrequencyRange();
    EXPECT_DOUBLE_EQ(form->analysedMin, 50.0);
    EXPECT_DOUBLE_EQ(form->analysedMax, 400.0);
    EXPECT_GE(form->frequencyAxis->Minimum(), 50.0 - 1e-9);
    EXPECT_LE(form->frequencyAxis->Maximum(), 400.0 + 1e-9);
    EXPECT_EQ(form->Label_fmaxFFTViewValue->Caption().ToUtf8(), "400");
    // The lower edge stays one step below the upper one.
    form->VrNumEdit_fAnalyzedMin->SetValue(900);
    form->ApplyFrequencyRange();
    EXPECT_DOUBLE_EQ(form->analysedMin, 399.0);
    EXPECT_DOUBLE_EQ(form->analysedMax, 400.0);
}

TEST(Fennic3DModes, VisibleLinesAndAmplitudeScaling) {
    Fennic3DRig rig;
    TForm_Fennic3D* form = rig.form;
    form->lineSpacing = 0.0;
    form->UpdateVisibleLines();
    EXPECT_EQ(form->Label_NumVisibleLinesValue->Caption().ToUtf8(), "--");
    form->frequencyAxis->SetMinMax(100.0, 350.0);
    form->lineSpacing = 0.5;
    form->UpdateVisibleLines();
    EXPECT_EQ(form->Label_NumVisibleLinesValue->Caption().ToUtf8(), "500");

    // Without data the amplitude axis stays; with data it shows them from 0.
    Fennic3DChannel* channel = form->Channel();
    TChartAxis* axis = channel->ValueAxis;
    channel->SpectrumSeries->Clear();
    axis->SetMinMax(3.0, 4.0);
    form->AutoScaleAmplitudeAxis();
    EXPECT_DOUBLE_EQ(axis->Minimum(), 3.0);
    EXPECT_DOUBLE_EQ(axis->Maximum(), 4.0);
    // Before the first spectrum the series only shows the history's start
    // values: no data either.
    channel->SpectrumSeries->AddXY(10.0, 1e-38);
    channel->SpectrumSeries->AddXY(20.0, 1e-38);
    form->AutoScaleAmplitudeAxis();
    EXPECT_DOUBLE_EQ(axis->Minimum(), 3.0);
    EXPECT_DOUBLE_EQ(axis->Maximum(), 4.0);

    rig.SetSine(0, 1.0, 100.0);
    ASSERT_EQ(rig.SwitchOn(), 0);
    rig.Run(form->blockTime + 0.5);
    ASSERT_TRUE(channel->HasLastEntry());
    channel->SpectrumSeries->Clear();
    channel->SpectrumSeries->AddXY(10.0, 2.0);
    channel->SpectrumSeries->AddXY(20.0, 7.0);
    form->AutoScaleAmplitudeAxis();
    EXPECT_LE(axis->Minimum(), 0.0);
    EXPECT_GE(axis->Maximum(), 7.0);
}

TEST(Fennic3DModes, OverlapIsOffWhileTriggering) {
    Fennic3DRig rig;
    TForm_Fennic3D* form = rig.form;
    form->VrNumEdit_Overlapping->SetValue(50);
    form->triggerMode = 1;
    form->UpdateOverlapEnabled();
    EXPECT_FALSE(form->VrNumEdit_Overlapping->Enabled());
    EXPECT_EQ(form->VrNumEdit_Overlapping->Value(), 0);
    form->triggerMode = 0;
    form->UpdateOverlapEnabled();
    EXPECT_TRUE(form->VrNumEdit_Overlapping->Enabled());
}

} // namespace
