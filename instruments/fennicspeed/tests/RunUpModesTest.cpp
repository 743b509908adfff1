// Measuring methods, the speed unit and the ramp suggestion of the order
// analyzer window.
#include "FennicSpeedRigSupport.h"

#include "SysUtils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using fennicspeed_rig::FennicSpeedRig;

using fennicspeed_rig::Utf8;

class RunUpModesTest : public ::testing::Test {
protected:
    void SetUp() override {
        SelectUnit(0);
        form->TrackBar_NumRev->SetPosition(1);
        form->UpdateRampSuggestion();
    }
    void TearDown() override { SetUserFormatSettings(saved); }

    void SelectUnit(int unit) {
        form->ComboBox_fUnit->SetItemIndex(unit);
        form->ComboBox_fUnitChange(form->ComboBox_fUnit);
    }
    std::string Caption(const char* name) const {
        auto* control = dynamic_cast<TControl*>(form->FindComponent(name));
        return control != nullptr ? Utf8(control->Caption()) : "<missing>";
    }

    TFormatSettings saved = UserFormatSettings();
    FennicSpeedRig rig;
    TForm_FennicSpeed* form = rig.form;
};

// The defaults (0.2 Hz, 1 to 50 Hz, one revolution per bin) suggest
// 0.24 Hz/s, a run of 3:24 and 41 revolutions in the top bin; a finer
// precision halves the ramp.
TEST_F(RunUpModesTest, RampSuggestionOfTheDefaults) {
    EXPECT_DOUBLE_EQ(form->MinSpeedHz, 1.0);
    EXPECT_DOUBLE_EQ(form->MaxSpeedHz, 50.0);
    EXPECT_NEAR(form->RampRate, 0.24, 1e-12);
    EXPECT_EQ(Utf8(form->Label_RampValues->Caption()), "0.24 Hz/s  =  14.4 1/min/s");
    EXPECT_EQ(Utf8(form->Label_RampDurationValue->Caption()), "3:24 min:sec");
    // N is padded by two blanks per digit it lacks against Nmax, the
    // minimum likewise against the maximum's text.
    EXPECT_EQ(Utf8(form->Label_RampAvgSlow->Caption()), "  1   bei   1.0 Hz");
    EXPECT_EQ(Utf8(form->Label_RampAvgFast->Caption()), "41   bei 50.0 Hz");

    form->TrackBar_NumRev->UserSetPosition(2);
    EXPECT_NEAR(form->RampRate, 0.12, 1e-12);
    EXPECT_EQ(Utf8(form->Label_RampValues->Caption()), "0.12 Hz/s  =  7.2 1/min/s");
    EXPECT_EQ(Utf8(form->Label_RampDurationValue->Caption()), "6:48 min:sec");
    EXPECT_EQ(Utf8(form->Label_RampAvgFast->Caption()), "83   bei 50.0 Hz");

    // The numbers take the user's decimal separator; the unit 1/min shows
    // the range edits' own texts.
    SetUserFormatSettings(TFormatSettings::German());
    form->TrackBar_NumRev->UserSetPosition(1);
    EXPECT_EQ(Utf8(form->Label_RampValues->Caption()), "0,24 Hz/s  =  14,4 1/min/s");
    SelectUnit(1);
    EXPECT_EQ(Utf8(form->Label_RampValues->Caption()), "0,24 Hz/s  =  14,4 1/min/s");
    EXPECT_EQ(Utf8(form->Label_RampAvgSlow->Caption()), "  1   bei     60 1/min");
    EXPECT_EQ(Utf8(form->Label_RampAvgFast->Caption()), "41   bei 3000 1/min");
}

TEST_F(RunUpModesTest, RampTexts) {
    const struct {
        double seconds;
        const char* text;
    } durations[] = {{204.1666, "3:24"}, {239.5, "4:00"}, {59.4, "0:59"}, {59.5, "1:00"},
                     {0.0, "0:00"},      {3600.0, "60:00"}, {NAN, "--:--"}, {INFINITY, "--:--"}};
    for (const auto& d : durations)
        EXPECT_EQ(Utf8(TForm_FennicSpeed::RampDurationText(d.seconds)), d.text) << d.seconds;

    const struct {
        double value;
        int decimals;
        const char* text;
    } numbers[] = {{0.24, 6, "0.24"},
                   {14.4, 3, "14.4"},
                   {1.0 / 3.0, 6, "0.333333"},
                   {20.0 / 3.0, 3, "6.667"},
                   {12345678.0, 3, "12345678"},
                   {123456789.0, 3, "123456789.000"}};
    for (const auto& n : numbers)
        EXPECT_EQ(Utf8(TForm_FennicSpeed::RampNumberText(n.value, n.decimals)), n.text) << n.value;
}

// The five methods are listed run-up first although the window's method
// number of that entry is 3; a new window analyses freely.
TEST_F(RunUpModesTest, MethodList) {
    const struct {
        const char* text;
        int method;
    } entries[] = {{"Hochlaufanalyse", 3},
                   {"Auslaufanalyse", 4},
                   {"Hochlaufanalyse monoton", 0},
                   {"Auslaufanalyse monoton", 1},
                   {"freie Analyse", 2}};
    // A second fill replaces the entries instead of adding to them.
    form->FillModeList();
    ASSERT_EQ(form->ComboBox_Mode->Items()->Count(), 5);
    EXPECT_EQ(form->Method, 2);
    EXPECT_EQ(form->ComboBox_Mode->GetValue(), 2);
    EXPECT_EQ(Utf8(form->ComboBox_Mode->Text()), "freie Analyse");
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Utf8(form->ComboBox_Mode->Items()->Strings(i)), entries[i].text);
        form->ComboBox_Mode->UserSelect(i);
        EXPECT_EQ(form->Method, entries[i].method);
    }
}

// Switching the unit rescales every speed the user sees, relabels the
// speed controls and keeps the cursors at their speed; switching back
// restores it all; choosing the unit already shown changes nothing.
TEST_F(RunUpModesTest, UnitSwitchRoundTrip) {
    form->FreqAxis->SetMinMax(0.0, 100.0);
    form->VrNumEdit_MaxSpeedChange->SetupValues(20.0, 5.0, 0.5);
    form->MoveCursor(0, 12.5);
    form->MoveCursor(1, 40.0);

    SelectUnit(1);
    EXPECT_EQ(form->UnitIndex, 1);
    EXPECT_DOUBLE_EQ(form->UnitFactor, 60.0);
    EXPECT_DOUBLE_EQ(form->UnitScale, 1.0 / 60.0);
    EXPECT_DOUBLE_EQ(form->VrNumEdit_RotFmin->Value(), 60.0);
    EXPECT_DOUBLE_EQ(form->VrNumEdit_RotFmax->Value(), 3000.0);
    EXPECT_EQ(form->VrNumEdit_RotFmin->Decimals(), 0);
    EXPECT_EQ(Utf8(form->VrNumEdit_RotFmax->Text()), "3000");
    EXPECT_DOUBLE_EQ(form->VrNumEdit_MaxSpeedChange->Value(), 300.0);
    EXPECT_DOUBLE_EQ(form->VrNumEdit_MaxSpeedChange->MaxValue(), 1200.0);
    // The range is held in Hz whatever the unit.
    EXPECT_DOUBLE_EQ(form->MinSpeedHz, 1.0);
    EXPECT_DOUBLE_EQ(form->MaxSpeedHz, 50.0);
    EXPECT_NEAR(form->ChartTool_Cursor1->XValue(), 750.0, 1e-9);
    EXPECT_NEAR(form->ChartTool_CursorTime2->XValue(), 2400.0, 1e-9);
    EXPECT_GE(form->FreqAxis->Maximum(), 2400.0);
    EXPECT_EQ(Utf8(form->FreqAxis->Title().Caption), "n in 1/min");
    EXPECT_EQ(Caption("TabSheet_Advice"), " Vorschlag für Drehzahlrampe ");
    EXPECT_EQ(Caption("GroupBox_SpeedRange"), "Drehzahlbereich");
    EXPECT_EQ(Caption("CheckBox_IgnoreSpeedArtefacts"), "Drehzahlsprünge ignorieren");
    EXPECT_EQ(Caption("Label_MaxSpeedChangeUnit"), "1/min / s");
    EXPECT_EQ(Utf8(form->Label_f1->Caption()), "n: -- 1/min");
    EXPECT_EQ(Utf8(form->ComboBox_DeltaFMin->Items()->Strings(0)), "3 1/min");
    EXPECT_EQ(Utf8(form->ComboBox_DeltaFMin->Items()->Strings(8)), "1200 1/min");
    EXPECT_EQ(form->ComboBox_DeltaFMin->ItemIndex(), 2);
    EXPECT_FALSE(form->ApplyingSettings);

    // The same unit again: no relabelling, no cursor move.
    form->Label_f1->SetCaption("unchanged");
    form->MoveCursor(0, 700.0);
    SelectUnit(1);
    EXPECT_EQ(Utf8(form->Label_f1->Caption()), "unchanged");
    EXPECT_DOUBLE_EQ(form->ChartTool_Cursor1->XValue(), 700.0);
    form->MoveCursor(0, 750.0);

    SelectUnit(0);
    EXPECT_DOUBLE_EQ(form->VrNumEdit_RotFmin->Value(), 1.0);
    EXPECT_DOUBLE_EQ(form->VrNumEdit_RotFmax->Value(), 50.0);
    EXPECT_EQ(form->VrNumEdit_RotFmax->Decimals(), 1);
    EXPECT_NEAR(form->VrNumEdit_MaxSpeedChange->Value(), 5.0, 1e-9);
    EXPECT_NEAR(form->ChartTool_Cursor1->XValue(), 12.5, 1e-9);
    EXPECT_NEAR(form->ChartTool_Cursor2->XValue(), 40.0, 1e-9);
    EXPECT_EQ(Utf8(form->FreqAxis->Title().Caption), "f in Hz");
    EXPECT_EQ(Caption("TabSheet_Advice"), " Vorschlag für Frequenzrampe ");
    EXPECT_EQ(Caption("GroupBox_SpeedRange"), "Drehfrequenzbereich");
    EXPECT_EQ(Utf8(form->Label_fDiff->Caption()), "f: -- Hz");
    EXPECT_EQ(Utf8(form->ComboBox_DeltaFMin->Items()->Strings(0)), "0.05 Hz");
}

// A switch inside a settings phase leaves the phase set.
TEST_F(RunUpModesTest, UnitSwitchKeepsAnOuterSettingsPhase) {
    form->ApplyingSettings = true;
    SelectUnit(1);
    EXPECT_TRUE(form->ApplyingSettings);
}

// The current speed's decimals follow the unit and the resolution; a fine
// resolution shows two decimals again after a detour through 1/min.
TEST_F(RunUpModesTest, SpeedDecimals) {
    const struct {
        int unit;
        double resolution;
        int decimals;
    } rules[] = {{0, 0.05, 2}, {0, 0.1, 1}, {0, 0.5, 1}, {0, 1.0, 0},
                 {0, 20.0, 0}, {1, 0.05, 0}, {1, 0.5, 0}};
    for (const auto& r : rules)
        EXPECT_EQ(TForm_FennicSpeed::SpeedDecimalsFor(r.unit, r.resolution), r.decimals)
            << r.unit << " " << r.resolution;

    form->ComboBox_DeltaFMin->SetItemIndex(0);
    form->SpeedResolution = TForm_FennicSpeed::ResolutionOf(0);
    SelectUnit(1);
    EXPECT_EQ(form->SpeedDecimals, 0);
    SelectUnit(0);
    EXPECT_EQ(form->SpeedDecimals, 2);
    EXPECT_DOUBLE_EQ(TForm_FennicSpeed::ResolutionOf(8), 20.0);
    EXPECT_DOUBLE_EQ(TForm_FennicSpeed::ResolutionOf(-1), 0.2);
    EXPECT_DOUBLE_EQ(TForm_FennicSpeed::ResolutionOf(9), 0.2);
}

} // namespace
