// The 3D window's settings text: every key the window writes comes back
// unchanged through a new window; the input assignment pass (the acoustics
// mode needs 40 kHz); older configurations (the mode list up to 1.7, the old
// key names); the 3D view as the default; values with the other decimal
// separator.
#include "Fennic3DRigSupport.h"
#include "SettingsKeys.h"

#include "ImageComboBox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

namespace {

using fennic3d_rig::Fennic3DRig;
using fennic3d_rig::RigOptions;

// Positions of the window's own keys in the written text.
int Position(const std::vector<std::string>& text, const std::string& key) {
    for (std::size_t i = 0; i < text.size(); ++i)
        if (text[i].rfind(key + "=", 0) == 0)
            return static_cast<int>(i);
    return -1;
}

TEST(Fennic3DSettings, EveryKeyComesBackThroughANewWindow) {
    Fennic3DRig first;
    TForm_Fennic3D* form = first.form;
    // Settings away from every default.
    form->Button_3DClick(nullptr); // 2D
    form->ComboBox_TimeWindow->SetItemIndex(5);
    form->ComboBox_Win->SetItemIndex(3);
    form->VrNumEdit_fAnalyzedMin->SetValue(20.5);
    form->VrNumEdit_fAnalyzedMax->SetValue(800.25);
    form->ApplyFrequencyRange();
    form->VrNumEdit_Overlapping->SetValue(25);
    form->VrNumEdit_NumFFTs->SetValue(64);
    form->CheckBox_YGridFine->SetChecked(true);
    form->ComboBox_YDiff->SetItemIndex(3);
    form->CheckBox_YLockAutoscale->SetChecked(true);
    form->CheckBox_yLogAxis->SetChecked(true);
    form->CheckBox_fGridFine->SetChecked(true);
    form->ComboBox_fDiff->SetItemIndex(1);
    form->CheckBox_fLockAutoscale->SetChecked(true);
    form->ComboBox_PhaseSize->SetItemIndex(2);
    form->ComboBox_PeakListMode->SetItemIndex(2);
    form->CheckBox_DrawPeak_f->SetChecked(true);
    form->CheckBox_DrawPeak_A->SetChecked(true);
    form->TrackBar_Valley->SetPosition(7);
    form->TrackBar_SeaLevel->SetPosition(3);
    form->CheckBox_MarksOverlapAxes->SetChecked(true);
    form->PxDataGrid_PeakList->SetSortColumn(1);
    form->PxDataGrid_PeakList->SetSortDirAscending(false);
    // The trigger stays off: while it is on the overlap is switched off.
    form->RadioButton_TriggerSingle->SetChecked(true);
    form->RadioButton_TriggerRepeat->SetChecked(false);
    form->RadioButton_digital->SetChecked(true);
    form->RadioButton_analog->SetChecked(false);
    form->VrNumEdit_Pretrigger->SetValue(0.25);
    form->VrNumEdit_TriggerLevel->SetValue(2.5);
    form->CheckBox_LimitsOn->SetChecked(true);
    form->CheckBox_CheckLimits->SetChecked(true);
    form->PxDataGrid_HW->SetSortColumn(2);
    form->PxDataGrid_HW->SetSortDirAscending(false);
    form->PageControl_Settings->SetActivePage(form->TabSheet_Trigger);
    const TStringList written = first.Written();
    const std::vector<std::string> text = SettingsLines(written);

    Fennic3DRig second(RigOptions{}, text);
    TForm_Fennic3D* back = second.form;
    EXPECT_FALSE(back->view3D);
    EXPECT_EQ(back->PageControl_Settings->ActivePage(), back->TabSheet_Trigger);
    EXPECT_DOUBLE_EQ(back->overlap, 0.25);
    EXPECT_EQ(back->windowIndex, 3);
    EXPECT_DOUBLE_EQ(back->analysedMin, 20.5);
    EXPECT_DOUBLE_EQ(back->analysedMax, 800.25);
    EXPECT_FALSE(back->RadioButton_analog->Checked());
    EXPECT_TRUE(back->RadioButton_digital->Checked());
    EXPECT_TRUE(back->RadioButton_TriggerSingle->Checked());

    // Key by key, in the same order; the report tree's variables come back
    // with a font the example report's picture variable was written without,
    // so its keys are compared from the second save on.
    auto withoutReport = [](const std::vector<std::string>& lines) {
        std::vector<std::string> kept;
        for (const std::string& line : lines)
            if (line.rfind("Report", 0) != 0)
                kept.push_back(line);
        return kept;
    };
    const std::vector<std::string> again = SettingsLines(second.Written());
    const std::vector<std::string> a = withoutReport(again);
    const std::vector<std::string> b = withoutReport(text);
    EXPECT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        EXPECT_EQ(a[i], b[i]);
    Fennic3DRig third(RigOptions{}, again);
    EXPECT_EQ(SettingsLines(third.Written()), again);

    // The window's keys stand in the fixed order.
    const char* order[] = {"3D",         "Tab",          "NumChannels",  "Mode",
                           "LimitsOn",   "CheckLimits",  "HwSortedColumn", "HwSortDirAscending",
                           "TimeWindow", "Window",       "fmaxAnalyze",  "fminAnalyze",
                           "Overlapping", "NumFFTs",     "YGrid",        "YDiff",
                           "YAutoScale", "YLog",         "fUnit",        "fGrid",
                           "fDiff",      "fMin",         "fMax",         "fAutoScale",
                           "PhaseChartSize", "PeakMode", "PeakXValue",   "PeakYValue",
                           "PeakValley", "PeakSeaLevel", "PeakMarkOverlap", "PeakSortedColumn",
                           "PeakSortDirAscending", "TriggerOn", "TriggerMode", "TriggerSource",
                           "TriggerChannel", "Pretrigger", "TriggerLevel", "DInput 0",
                           "Outputs"};
    int last = -1;
    for (const char* key : order) {
        const int at = Position(text, key);
        EXPECT_GT(at, last) << key;
        last = at;
    }
    const auto keys = SettingsKeys(written);
    EXPECT_EQ(keys.at("3D"), "0");
    EXPECT_EQ(keys.at("NumChannels"), "1");
    EXPECT_EQ(keys.at("TimeWindow"), "5");
    EXPECT_EQ(keys.at("PeakValley"), "7");
    EXPECT_EQ(keys.at("TriggerMode"), "0");
}

TEST(Fennic3DSettings, Type440WritesNoLimitKeys) {
    RigOptions options;
    options.type = 440;
    Fennic3DRig rig(options);
    const auto keys = SettingsKeys(rig.Written());
    EXPECT_EQ(keys.count("LimitsOn"), 0u);
    EXPECT_EQ(keys.count("HwSortedColumn"), 0u);
    EXPECT_EQ(keys.count("TimeWindow"), 1u);
}

TEST(Fennic3DSettings, ViewModeUnitAndOldKeys) {
    struct ReadCase {
        const char* name;
        std::vector<std::string> saved;
        bool view3D;
        int mode;
        int unitItem;
        int yDiff, fDiff;
    };
    const ReadCase cases[] = {
        {"no 3D key: 3D view", {"Mode=0"}, true, 0, 0, 0, 2},
        {"2D", {"3D=0"}, false, 0, 0, 0, 2},
        {"1.7: mode 2 is the envelope", {"Version=1.7", "Mode=2"}, true, 1, 0, 0, 2},
        {"1.8: mode as written", {"Version=1.8", "Mode=2"}, true, 2, 0, 0, 2},
        {"1.9: mode as written", {"Version=1.9", "Mode=1"}, true, 1, 0, 0, 2},
        {"fUnit 1 is 1/min", {"fUnit=1"}, true, 0, 1, 0, 2},
        {"old scroll keys", {"YMove=3", "fMove=1"}, true, 0, 0, 3, 1},
        {"new keys win over old", {"YMove=3", "YDiff=1", "fMove=1", "fDiff=0"}, true, 0, 0, 1, 0},
    };
    // At 48 kHz the acoustics mode (2) is offered.
    RigOptions options;
    options.sampleRate = 48000;
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        Fennic3DRig rig(options, c.saved);
        TForm_Fennic3D* form = rig.form;
        EXPECT_EQ(form->view3D, c.view3D);
        EXPECT_EQ(form->mode, c.mode);
        EXPECT_EQ(form->cxComboBox_Mode->Value(), c.mode);
        EXPECT_EQ(form->ComboBox_fUnit->ItemIndex(), c.unitItem);
        EXPECT_EQ(form->ComboBox_YDiff->ItemIndex(), c.yDiff);
        EXPECT_EQ(form->ComboBox_fDiff->ItemIndex(), c.fDiff);
    }
}

TEST(Fennic3DSettings, PeakKeysOfOlderVersions) {
    struct PeakCase {
        const char* name;
        std::vector<std::string> saved;
        int listMode, valley, seaLevel;
    };
    const PeakCase cases[] = {
        {"1.8", {"Version=1.8", "PeakMode=1", "PeakValley=6", "PeakSeaLevel=2"}, 1, 6, 2},
        {"1.7 old names",
         {"Version=1.7", "PeakAnalyze=1", "PeakCutProz=8", "PeakLowLimit=5", "PeakValley=1"},
         1,
         8,
         5},
        {"1.7 EvalType gives the half-value width", {"Version=1.7", "PeakAnalyze=1", "EvalType=1"},
         2, 4, 0},
    };
    for (const PeakCase& c : cases) {
        SCOPED_TRACE(c.name);
        Fennic3DRig rig(RigOptions{}, c.saved);
        EXPECT_EQ(rig.form->ComboBox_PeakListMode->ItemIndex(), c.listMode);
        EXPECT_EQ(rig.form->TrackBar_Valley->Position(), c.valley);
        EXPECT_EQ(rig.form->TrackBar_SeaLevel->Position(), c.seaLevel);
    }
}

TEST(Fennic3DSettings, OtherDecimalSeparatorAndBadValuesKeepOrRead) {
    Fennic3DRig rig(RigOptions{}, {"fmaxAnalyze=812,5", "fminAnalyze=12,25", "Overlapping=abc",
                                   "TimeWindow=42", "Tab=99", "Mode=7"});
    TForm_Fennic3D* form = rig.form;
    EXPECT_DOUBLE_EQ(form->VrNumEdit_fAnalyzedMax->Value(), 812.5);
    EXPECT_DOUBLE_EQ(form->VrNumEdit_fAnalyzedMin->Value(), 12.25);
    EXPECT_DOUBLE_EQ(form->analysedMax, 812.5);
    // Unreadable or out-of-range values keep the current setting.
    EXPECT_EQ(form->VrNumEdit_Overlapping->Value(), 0);
    EXPECT_EQ(form->ComboBox_TimeWindow->ItemIndex(), 3);
    EXPECT_EQ(form->mode, 0);
}

TEST(Fennic3DSettings, InputAssignmentDropsAcousticsBelow40kHz) {
    struct RateCase {
        double rate;
        int modes;
    };
    for (const RateCase c : {RateCase{32000, 2}, RateCase{48000, 3}}) {
        SCOPED_TRACE(c.rate);
        RigOptions options;
        options.sampleRate = c.rate;
        Fennic3DRig rig(options);
        TForm_Fennic3D* form = rig.form;
        EXPECT_EQ(form->cxComboBox_Mode->Items()->Count(), c.modes);
        EXPECT_EQ(form->cxComboBox_Mode->Items()->IndexOfValue(2) >= 0, c.modes == 3);
        EXPECT_DOUBLE_EQ(form->inputSampleRate, c.rate);
        EXPECT_NEAR(form->frequencyLimit, 0.45 * c.rate, 1.0);
    }
}

TEST(Fennic3DSettings, RunStateSwitchesOn) {
    Fennic3DRig rig(RigOptions{}, {"SwitchedOn=1"});
    EXPECT_TRUE(rig.form->SwitchedOn);
}

} // namespace
