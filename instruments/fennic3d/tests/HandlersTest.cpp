// The window's event handlers: what restarts a running window and what only
// redraws, the frequency unit switch, automatic frequency scaling, the peak
// list controls and the trigger page.
#include "Fennic3DRigSupport.h"

#include "SpectrumHistory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <functional>

namespace {

using fennic3d_rig::Fennic3DRig;
using fennic3d_rig::RigOptions;

// The user types a value into an edit and leaves it.
void Type(VrNumEdit* edit, const char* text) {
    edit->UserEnter();
    edit->UserTypes(text);
    edit->UserExit();
}

// The user picks another entry of a plain list.
void Pick(TComboBox* box, int index) {
    box->UserSelect(index);
}

TEST(Fennic3DHandlers, ViewChangesNeverRestartAnalysisChangesDo) {
    struct ActionCase {
        const char* name;
        std::function<void(TForm_Fennic3D*)> act;
        bool restarts;
    };
    const ActionCase cases[] = {
        // the view
        {"frequency zoom in", [](TForm_Fennic3D* f) { f->BitBtn_fZoomIn->Click(); }, false},
        {"frequency zoom out", [](TForm_Fennic3D* f) { f->VrBButton_fZoomOutClick(nullptr); }, false},
        {"frequency spinner", [](TForm_Fennic3D* f) { f->VrSpinner_fUpClick(nullptr); }, false},
        {"automatic frequency scaling", [](TForm_Fennic3D* f) { f->SpeedButton_fScale->Click(); },
         false},
        {"unit 1/min", [](TForm_Fennic3D* f) { f->ComboBox_fUnit->UserSelect(1); }, false},
        {"log amplitude", [](TForm_Fennic3D* f) { f->CheckBox_yLogAxis->Click(); }, false},
        {"amplitude zoom", [](TForm_Fennic3D* f) { f->BitBtn_YZoomIn->Click(); }, false},
        {"fine grids", [](TForm_Fennic3D* f) { f->CheckBox_fGridFine->Click(); }, false},
        {"display mode", [](TForm_Fennic3D* f) { Pick(f->ComboBox_PhaseSize, 2); }, false},
        {"peak list", [](TForm_Fennic3D* f) { Pick(f->ComboBox_PeakListMode, 1); }, false},
        {"Sync 3D off", [](TForm_Fennic3D* f) { f->CheckBox_Sync3D->Click(); }, false},
        {"same window function",
         [](TForm_Fennic3D* f) { Pick(f->ComboBox_Win, f->windowIndex); }, false},
        {"overlap left unchanged",
         [](TForm_Fennic3D* f) {
             f->VrNumEdit_Overlapping->UserEnter();
             f->VrNumEdit_Overlapping->UserExit();
         },
         false},
        // the analysis
        {"window function", [](TForm_Fennic3D* f) { Pick(f->ComboBox_Win, 4); }, true},
        {"time window", [](TForm_Fennic3D* f) { Pick(f->ComboBox_TimeWindow, 2); }, true},
        {"overlap", [](TForm_Fennic3D* f) { Type(f->VrNumEdit_Overlapping, "50"); }, true},
        {"number of spectra", [](TForm_Fennic3D* f) { Type(f->VrNumEdit_NumFFTs, "16"); }, true},
        {"analysed maximum", [](TForm_Fennic3D* f) { Type(f->VrNumEdit_fAnalyzedMax, "500"); }, true},
        {"analysed minimum", [](TForm_Fennic3D* f) { Type(f->VrNumEdit_fAnalyzedMin, "20"); }, true},
        {"mode", [](TForm_Fennic3D* f) { fennic3d_rig::ChooseMode(f, 1); }, true},
        {"trigger on", [](TForm_Fennic3D* f) { f->CheckBox_TriggerOn->Click(); }, true},
    };
    // One running window takes the actions in turn (a new window per action
    // cost most of the time): whether a change restarts the analysis does
    // not depend on the changes before it, and every analysis change above
    // differs from what the earlier ones left.
    Fennic3DRig rig;
    rig.SetSine(0, 1.0, 100.0);
    ASSERT_EQ(rig.SwitchOn(), 0);
    for (const ActionCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(rig.form->SwitchedOn);
        rig.Cycles(2);
        const int notices = rig.manager.Count(InstrumentRequest::OnOffChanged);
        c.act(rig.form);
        EXPECT_TRUE(rig.form->SwitchedOn);
        EXPECT_EQ(rig.manager.Count(InstrumentRequest::OnOffChanged) > notices, c.restarts);
        rig.Cycles(1);
    }
}

// "Hz" to "1/min" multiplies the analysed range, the visible range and the
// range edits by 60, the way back divides; the analysis itself stays in Hz.
TEST(Fennic3DHandlers, UnitSwitchScalesBy60AndBack) {
    Fennic3DRig rig;
    TForm_Fennic3D* form = rig.form;
    form->SetFrequencyWindow(100.0, 400.0);
    const double min = form->frequencyAxis->Minimum();
    const double max = form->frequencyAxis->Maximum();
    const double lo = form->VrNumEdit_fAnalyzedMin->Value();
    const double hi = form->VrNumEdit_fAnalyzedMax->Value();
    const double analysedMax = form->analysedMax;

    form->ComboBox_fUnit->UserSelect(1);
    EXPECT_EQ(form->unitIndex, 1);
    EXPECT_DOUBLE_EQ(form->unitToHz, 1.0 / 60.0);
    EXPECT_DOUBLE_EQ(form->hzToUnit, 60.0);
    EXPECT_EQ(form->unitDecimals, 0);
    EXPECT_NEAR(form->frequencyAxis->Minimum(), min * 60.0, 1e-6);
    EXPECT_NEAR(form->frequencyAxis->Maximum(), max * 60.0, 1e-6);
    EXPECT_NEAR(form->VrNumEdit_fAnalyzedMin->Value(), lo * 60.0, 1e-6);
    EXPECT_NEAR(form->VrNumEdit_fAnalyzedMax->Value(), hi * 60.0, 1e-6);
    EXPECT_DOUBLE_EQ(form->analysedMax, analysedMax);
    EXPECT_EQ(form->frequencyAxis->Title().Caption, "n in 1/min");

    // The unit already applied changes nothing.
    form->ComboBox_fUnitChange(nullptr);
    EXPECT_NEAR(form->frequencyAxis->Maximum(), max * 60.0, 1e-6);

    form->ComboBox_fUnit->UserSelect(0);
    EXPECT_EQ(form->unitIndex, 0);
    EXPECT_NEAR(form->frequencyAxis->Minimum(), min, 1e-9);
    EXPECT_NEAR(form->frequencyAxis->Maximum(), max, 1e-9);
    EXPECT_NEAR(form->VrNumEdit_fAnalyzedMin->Value(), lo, 1e-9);
    EXPECT_NEAR(form->VrNumEdit_fAnalyzedMax->Value(), hi, 1e-9);
    EXPECT_EQ(form->frequencyAxis->Title().Caption, "f in Hz");
}

// Automatic scaling covers the lines above 5 % of the largest in the
// analysed band; without any it gives the 10 Hz ending at the analysed
// maximum. The shown spectrum is written by hand: a floor, lines, and one
// line just below the threshold.
TEST(Fennic3DHandlers, AutomaticFrequencyScaling) {
    struct ScaleCase {
        const char* name;
        std::vector<std::pair<int, float>> lines; // line index, magnitude
        double min, max;
    };
    const ScaleCase cases[] = {
        {"two lines", {{150, 1.0f}, {300, 0.2f}, {600, 0.049f}}, 150.0, 300.0},
        {"one line", {{420, 3.0f}}, 420.0, 430.0},
        {"one line near the top", {{995, 3.0f}}, 990.0, 1000.0},
        {"nothing", {}, 990.0, 1000.0},
    };
    Fennic3DRig rig;
    TForm_Fennic3D* form = rig.form;
    rig.SetSine(0, 1.0, 100.0);
    ASSERT_EQ(rig.SwitchOn(), 0);
    rig.Run(3.0);
    rig.SwitchOff();
    FFTDataT* entry = rig.Channel()->GetShownEntry();
    ASSERT_NE(entry, nullptr);
    ASSERT_NE(entry->data, nullptr);
    ASSERT_DOUBLE_EQ(entry->data->Spacing(), 1.0);
    ASSERT_DOUBLE_EQ(form->analysedMax, 1000.0);
    for (const ScaleCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto points = entry->data->Points();
        std::fill(points.begin(), points.end(), std::complex<float>(0.0f, 0.0f));
        for (const auto& [line, magnitude] : c.lines)
            points[static_cast<std::size_t>(line)] = std::complex<float>(0.0f, magnitude);
        form->SetFrequencyWindow(0.0, 50.0);
        form->Button_Scale_fClick(nullptr);
        EXPECT_NEAR(form->frequencyAxis->Minimum(), c.min, 1e-9);
        EXPECT_NEAR(form->frequencyAxis->Maximum(), c.max, 1e-9);
    }
}

// "Log Amplitude" scales the amplitude axis to the data; before the first
// spectrum there is none (the series only shows the history's start values),
// so the linear axis keeps its range and the logarithmic one takes 0.1 … 100.
// Reading a configuration runs the same handler.
TEST(Fennic3DHandlers, LogAmplitudeBeforeTheFirstSpectrumKeepsTheAxis) {
    Fennic3DRig rig;
    TChartAxis* axis = rig.Channel()->ValueAxis;
    const double min = axis->Minimum();
    const double max = axis->Maximum();
    rig.Apply({rig.InputLine(0, 0), "3D=0", "Mode=0"});
    EXPECT_DOUBLE_EQ(min, axis->Minimum());
    EXPECT_DOUBLE_EQ(max, axis->Maximum());

    rig.form->CheckBox_yLogAxis->Click();
    ASSERT_TRUE(rig.form->CheckBox_yLogAxis->Checked());
    EXPECT_LE(axis->Minimum(), 0.1);
    EXPECT_GE(axis->Maximum(), 100.0);
    rig.form->CheckBox_yLogAxis->Click();
    EXPECT_FALSE(rig.form->CheckBox_yLogAxis->Checked());
    EXPECT_GT(axis->Maximum() - axis->Minimum(), 1.0);
}

TEST(Fennic3DHandlers, ValleyAndSeaLevelTrackBars) {
    Fennic3DRig rig;
    TForm_Fennic3D* form = rig.form;
    struct TrackCase {
        int position;
        double valley;
    };
    for (const TrackCase c : {TrackCase{1, 85}, TrackCase{2, 75}, TrackCase{5, 45},
                              TrackCase{9, 5}, TrackCase{0, 100}}) {
        form->TrackBar_Valley->UserSetPosition(c.position);
        EXPECT_DOUBLE_EQ(form->valleyPercent, c.valley) << c.position;
    }
    form->TrackBar_SeaLevel->UserSetPosition(3);
    EXPECT_DOUBLE_EQ(form->seaLevelPercent, 30.0);
    Pick(form->ComboBox_PeakListMode, 2);
    EXPECT_DOUBLE_EQ(form->valleyPercent, 100.0 / std::sqrt(2.0));
}

TEST(Fennic3DHandlers, PeakListModeShowsItsPagesAndControls) {
    struct ModeCase {
        int item;
        bool active, peakTab, widthTab, valley, widthBoxes;
    };
    Fennic3DRig rig;
    TForm_Fennic3D* form = rig.form;
    for (const ModeCase c : {ModeCase{1, true, true, false, true, false},
                             ModeCase{2, true, false, true, false, true},
                             ModeCase{0, false, false, false, false, false}}) {
        SCOPED_TRACE(c.item);
        Pick(form->ComboBox_PeakListMode, c.item);
        EXPECT_EQ(form->peakListMode, c.item);
        EXPECT_EQ(form->peakListActive, c.active);
        EXPECT_EQ(form->TabSheet_PeakList->TabVisible(), c.peakTab);
        EXPECT_EQ(form->TabSheet_HWList->TabVisible(), c.widthTab);
        EXPECT_EQ(form->TrackBar_Valley->Visible(), c.valley);
        EXPECT_EQ(form->TrackBar_SeaLevel->Visible(), c.active);
        EXPECT_EQ(form->CheckBox_HWInterpolation->Visible(), c.widthBoxes);
        EXPECT_EQ(form->CheckBox_DrawHW->Visible(), c.widthBoxes);
        EXPECT_EQ(form->Series_1->Marks()->Visible, c.active);
    }
}

TEST(Fennic3DHandlers, TriggerPageSetsTheTriggerMode) {
    Fennic3DRig rig;
    TForm_Fennic3D* form = rig.form;
    EXPECT_EQ(form->triggerMode, 0);
    form->CheckBox_TriggerOn->Click();
    EXPECT_EQ(form->triggerMode, 1);
    EXPECT_TRUE(form->GroupBox_TriggerMode->Visible());
    form->RadioButton_TriggerSingle->Click();
    EXPECT_EQ(form->triggerMode, 2);
    // The overlap is off while triggering.
    EXPECT_FALSE(form->VrNumEdit_Overlapping->Enabled());
    form->CheckBox_TriggerOn->Click();
    EXPECT_EQ(form->triggerMode, 0);
    EXPECT_FALSE(form->GroupBox_TriggerMode->Visible());
    EXPECT_TRUE(form->VrNumEdit_Overlapping->Enabled());
    // The digital source shows the speed inputs in place of the channel list.
    form->RadioButton_digital->Click();
    EXPECT_TRUE(form->ComboBox_SpeedInputs->Visible());
    EXPECT_FALSE(form->ComboBoxWithIndex_Trigger->Visible());
    EXPECT_FALSE(form->VrNumEdit_TriggerLevel->Visible());
    form->RadioButton_analog->Click();
    EXPECT_FALSE(form->ComboBox_SpeedInputs->Visible());
    EXPECT_TRUE(form->VrNumEdit_TriggerLevel->Visible());
}

TEST(Fennic3DHandlers, DisplayModeSplitsTheAxes) {
    Fennic3DRig rig;
    TForm_Fennic3D* form = rig.form;
    struct SplitCase {
        int item;
        double split;
        bool splitter;
        const char* header;
    };
    for (const SplitCase c : {SplitCase{3, 100, false, " Y-Achsen (Phase) "},
                              SplitCase{1, 33, true, " Y-Achsen (Amplitude) "},
                              SplitCase{2, 66, true, " Y-Achsen (Phase) "},
                              SplitCase{0, 0, false, " Y-Achsen (Amplitude) "}}) {
        SCOPED_TRACE(c.item);
        Pick(form->ComboBox_PhaseSize, c.item);
        EXPECT_NEAR(rig.Channel()->ValueAxis->StartPosition(), c.split, 1.0);
        EXPECT_NEAR(rig.Channel()->PhaseAxis->EndPosition(), c.split, 1.0);
        EXPECT_EQ(form->Panel_PhaseSplitter->Visible(), c.splitter);
        EXPECT_EQ(form->Label_YHeader->Caption(), fennic3d::T(c.header));
    }
}

} // namespace
