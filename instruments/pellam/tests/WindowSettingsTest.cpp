// The meter window's construction, its set-up per type and its settings.
#include "MeterWindowSupport.h"

#include "Gettext.h"
#include "Numinputhelper.h"
#include "PellamFrameAcoustic.h"
#include "VAZEndpoint.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

using pellam_window::MeterWindow;

// Reads the form's settings into a map for comparison by key. The map sorts its entries and keeps
// the last value of a repeated key, so it says nothing about the order of writing.
std::map<std::string, std::string> Lines(TForm_Pellam* form) {
    TStringList lines;
    EXPECT_EQ(form->GetConfiguration(&lines), 0);
    std::map<std::string, std::string> out;
    for (int i = 0; i < lines.Count(); ++i) {
        const std::string line = lines[i].ToUtf8();
        const auto eq = line.find('=');
        // The split is at the first equals sign, so a value may hold further ones. A line without
        // any gives npos, and since npos + 1 wraps to 0 the whole text becomes both key and value.
        out[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return out;
}

// Returns the keys in the order they were written, which the sorted map of Lines loses. The test
// of the last key written by the small types depends on that order.
std::vector<std::string> Keys(TForm_Pellam* form) {
    TStringList lines;
    form->GetConfiguration(&lines);
    std::vector<std::string> keys;
    for (int i = 0; i < lines.Count(); ++i) {
        const std::string line = lines[i].ToUtf8();
        keys.push_back(line.substr(0, line.find('=')));
    }
    return keys;
}

// The form is built directly here, without the set-up command 102 that gives a window its type, so
// these are the values of the bare constructor.
TEST(PellamWindowTest, ConstructionDefaults) {
    RecordingManager manager;
    TForm_Pellam form(&manager);
    EXPECT_EQ(form.TypeNumber, 120);
    EXPECT_EQ(form.parameter, 5);
    EXPECT_EQ(form.ComboBox_Parameter->GetValue(), 5);
    EXPECT_EQ(form.bandwidthIndex, 2);
    EXPECT_EQ(form.statSelection, 0);
    EXPECT_EQ(form.measMode, 0);
    EXPECT_TRUE(form.RadioButton_Wideband->Checked());
    EXPECT_EQ(form.unitMultiplier, 1.0);
    EXPECT_FALSE(form.hasValues);
    EXPECT_FALSE(form.Expanded);
    EXPECT_FALSE(form.Frame_Acoustic->Visible());
    // Band edges and the range that keeps them apart.
    EXPECT_EQ(form.VrNumEdit_fmin->Value(), 10.0);
    EXPECT_EQ(form.VrNumEdit_fmin->MinValue(), 0.1);
    // Each edge is limited by the other edge's value and the gap of 1: fmin may reach 1000 - 1 =
    // 999, and fmax may go down to 10 + 1 = 11.
    EXPECT_EQ(form.VrNumEdit_fmin->MaxValue(), 999.0);
    EXPECT_EQ(form.VrNumEdit_fmax->Value(), 1000.0);
    EXPECT_EQ(form.VrNumEdit_fmax->MinValue(), 11.0);
    EXPECT_EQ(form.VrNumEdit_fmax->MaxValue(), 40000.0);
    EXPECT_EQ(form.range->Validate(), 0);
    EXPECT_EQ(form.range->Gap(), 1.0);
    // One channel, four endpoints of per-frame doubles.
    ASSERT_EQ(form.Channels.size(), 1u);
    ASSERT_EQ(form.channel->GetEndpoints().size(), 4u);
    for (const EndpointSlotT& slot : form.slots) {
        ASSERT_NE(slot.endpoint, nullptr);
        EXPECT_EQ(slot.endpoint->GetNativeInput(), VAZ_DT_FRAME_DOUBLE);
        EXPECT_EQ(slot.endpoint->GetInstrument(), &form);
    }
    // Compressed: the client ends below the settings button and the footer.
    EXPECT_EQ(form.ClientHeight(), form.Button_Settings->Top() + form.Button_Settings->Height() +
                                       form.Panel_Footer->Height() + form.Bevel_Footer->Height() +
                                       4);
    EXPECT_EQ(form.ClientWidth(),
              form.VrPowerButton_Start->Left() + form.VrPowerButton_Start->Width());
}

// Compares the three types after set-up. The modes flag stands for the mode panel, the statistics
// panel and the averaging choice together, which are shown for 120 and hidden for 110 and 111.
TEST(PellamWindowTest, SetUpPerType) {
    const struct {
        unsigned type;
        int parameters;
        bool modes;
    } cases[] = {{110, 6, false}, {111, 6, false}, {120, 11, true}};
    for (const auto& c : cases) {
        MeterWindow meter(c.type);
        TForm_Pellam* f = meter.form;
        EXPECT_EQ(f->TypeNumber, static_cast<int>(c.type));
        EXPECT_EQ(f->ComboBox_Parameter->Items()->Count(), c.parameters) << c.type;
        EXPECT_EQ(f->Panel_Mode->Visible(), c.modes);
        EXPECT_EQ(f->Panel_Statistics->Visible(), c.modes);
        EXPECT_EQ(f->ComboBox_Averaging->Visible(), c.modes);
        EXPECT_TRUE(f->channel->GetInput24()->IsActive());
        EXPECT_EQ(f->SignalInput(), meter.Signal());
        // With the mode panel hidden, the input group moves up to 8 pixels below the settings
        // button, so no hole is left. The filter group follows the input group at the same
        // distance in all three types.
        if (!c.modes) {
            EXPECT_EQ(f->GroupBox_Input->Top(),
                      f->Button_Settings->Top() + f->Button_Settings->Height() + 8);
        }
        EXPECT_EQ(f->GroupBox_Filter->Top(),
                  f->GroupBox_Input->Top() + f->GroupBox_Input->Height() + 8);
    }
    // The small type without mode choice offers only the sensor's own
    // quantity; the others its integrals and derivatives too.
    MeterWindow own(111);
    EXPECT_EQ(own.form->ComboBox_Measurand->Items()->Count(), 1);
    MeterWindow all(110);
    EXPECT_GT(all.form->ComboBox_Measurand->Items()->Count(), 1);

    MeterWindow full(120);
    // The window already has its type, so this is a second set-up. It must not append to the lists
    // again: a repeated fill would show as 22 parameters instead of 11, or 6 order parameters
    // instead of 3.
    unsigned again = 120;
    EXPECT_EQ(full.form->VirtF(102, &again), 0);
    EXPECT_EQ(full.form->ComboBox_Parameter->Items()->Count(), 11);
    EXPECT_EQ(full.form->ComboBox_Parameter_fs->Items()->Count(), 3);
    EXPECT_EQ(full.form->ComboBox_Parameter_fs->ItemIndex(), 1);
    EXPECT_EQ(full.form->ComboBox_Parameter_fs->Items()->Count(), 3);
    EXPECT_EQ(full.form->ComboBox_SpeedUnit->Items()->Count(), 4);
    EXPECT_EQ(full.form->ComboBox_SpeedParameter->ItemIndex(), 1);
    EXPECT_EQ(full.form->speedParameter, 1);
}

// A type the window does not know is answered with -100, and the earlier set-up stays whole: both
// the type number and the six parameters of 110 remain.
TEST(PellamWindowTest, UnknownTypeChangesNothing) {
    MeterWindow meter(110);
    unsigned type = 400;
    EXPECT_EQ(meter.form->VirtF(102, &type), -100);
    EXPECT_EQ(meter.form->TypeNumber, 110);
    EXPECT_EQ(meter.form->ComboBox_Parameter->Items()->Count(), 6);
}

// Settings of one window read into a fresh one give the same settings back.
TEST(PellamWindowTest, SettingsRoundTripPerType) {
    for (unsigned type : {110u, 111u, 120u}) {
        MeterWindow a(type);
        TForm_Pellam* f = a.form;
        f->ComboBox_Gain->UserSelect(2);
        f->VrNumEdit_fmin->SetValue(20.0);
        f->VrNumEdit_fmin->UserExit();
        f->VrNumEdit_fmax->SetValue(2000.0);
        f->VrNumEdit_fmax->UserExit();
        f->VrNumEdit_TimeWindow->SetValue(2.5);
        // The entry is picked by its code, not by its position in the list, and the same code is
        // what the Parameter key is expected to hold below.
        f->ComboBox_Parameter->SetItemIndexOf(type == 120 ? 8 : 1);
        // The change handlers are called by hand after a choice is set in code, so that the fields
        // behind the controls follow before the settings are written.
        f->ComboBox_ParameterChange(f->ComboBox_Parameter);
        if (type == 120) {
            f->ComboBox_Measurand->SetItemIndex(2);
            f->ComboBox_MeasurandChange(f->ComboBox_Measurand);
            f->ComboBox_Averaging->SetItemIndexOf(3);
            f->ComboBox_AveragingChange(f->ComboBox_Averaging);
            f->RadioButton_AvgWindow->SetChecked(true);
            f->VrNumEdit_NumAvg->SetValue(25.0);
            f->ComboBox_BW->SetItemIndex(0);
            f->ComboBox_BWChange(f->ComboBox_BW);
            f->VrNumEdit_Order1->SetValue(3.0);
            f->VrNumEdit_Order2->SetValue(2.0);
            f->VrNumEdit_MinSpeed->SetValue(120.0);
            f->ComboBox_SpeedMeasurand->SetItemIndex(1);
            f->ComboBox_SpeedMeasurandChange(nullptr);
            f->Edit_MyMeasurand->SetText("Durchfluss");
            f->Edit_MyUnit->SetText("l/min");
            f->VrNumEdit_PulseMultiplier->SetValue(0.5);
            f->VrNumEdit_Offset->SetValue(10.0);
            f->ComboBox_SpeedUnit->SetItemIndex(3);
            f->ComboBox_SpeedUnitChange(nullptr);
            f->ComboBox_SpeedParameter->SetItemIndex(0);
            f->ComboBox_SpeedParameterChange(nullptr);
            f->ComboBox_Parameter_fs->SetItemIndex(2);
            f->ComboBox_Parameter_fsChange(nullptr);
            // Checking this button is enough to move measMode to 2, so no handler call follows it.
            // The value is checked again on the second window.
            f->RadioButton_Speed->SetChecked(true);
        }
        // Not const, because operator[] inserts an empty string for an absent key. A key that was
        // never written therefore fails the comparison below instead of stopping the test.
        auto written = Lines(f);
        EXPECT_EQ(written["Gain"], "2");
        EXPECT_EQ(written["Parameter"], type == 120 ? "8" : "1");

        MeterWindow b(type);
        TStringList lines;
        f->GetConfiguration(&lines);
        // Settings are applied in two passes. The tests further down choose the input with pass 0,
        // and see gain, statistic and measuring mode take effect in pass 1.
        b.Apply(lines, 0);
        b.Apply(lines, 1);
        auto read = Lines(b.form);
        // These keys are erased from both maps and may differ between the two windows. The rest
        // must match in both directions, as comparing maps also catches a key present on one side
        // only.
        for (const char* key : {"Left", "Top", "SizeW", "SizeH", "EnumIndex", "Build", "Version"})
            read.erase(key), written.erase(key);
        EXPECT_EQ(read, written) << type;
        // Equal text alone does not show that the fields behind the controls were set, so the
        // state that the chains use is checked as well.
        if (type == 120) {
            EXPECT_EQ(b.form->measMode, 2);
            EXPECT_TRUE(b.form->RadioButton_Speed->Checked());
            EXPECT_EQ(b.form->statSelection, 3);
            EXPECT_EQ(b.form->userFactor, 0.5);
            EXPECT_EQ(b.form->bandwidthIndex, 0);
        }
    }
}

TEST(PellamWindowTest, SmallTypesWriteNothingAfterTheParameter) {
    for (unsigned type : {110u, 111u}) {
        MeterWindow meter(type);
        const auto keys = Keys(meter.form);
        ASSERT_FALSE(keys.empty());
        EXPECT_EQ(keys.back(), "Parameter");
        // Reading statistic, order and speed keys leaves them untouched.
        TStringList lines;
        // Each value differs from the default it is checked against, for example BW=0 against
        // index 2 and SpeedParameter=0 against 1, so a key read by mistake would show.
        lines.Add("StatMode=2");
        lines.Add("MeasMode=2");
        lines.Add("BW=0");
        lines.Add("SpeedParameter=0");
        meter.Apply(lines, 1);
        EXPECT_EQ(meter.form->statSelection, 0);
        EXPECT_EQ(meter.form->measMode, 0);
        EXPECT_EQ(meter.form->bandwidthIndex, 2);
        EXPECT_EQ(meter.form->speedParameter, 1);
    }
}

// Each case starts from a fresh window of type 120, so an expected value of 0 or false means that
// the stored line left that setting at its default.
TEST(PellamWindowTest, StoredSettingsEdgeCases) {
    const struct {
        const char* lines;
        // Gain=3 and Gain=4 both end on item 3, so the item cannot tell them apart. The auto
        // ranging of the input is checked separately after the loop.
        int gainItem;
        int measMode;
        // Settings of version 1.7 give the mode through SensorInputs and set measMode without
        // checking the speed button; MeasMode from version 1.8 sets both.
        bool speedButton;
        // A StatMode of 2 is taken over, while 9 is not accepted and the selection stays 0.
        int statSelection;
    } cases[] = {
        {"Gain=4", 3, 0, false, 0},
        {"Gain=3", 3, 0, false, 0},
        {"Version=1.7\nSensorInputs=2", 0, 2, false, 0},
        {"Version=1.8\nMeasMode=2", 0, 2, true, 0},
        {"StatMode=2", 0, 0, false, 2},
        {"StatMode=9", 0, 0, false, 0},
    };
    for (const auto& c : cases) {
        MeterWindow meter(120);
        TStringList lines;
        // SetText splits the text at its line breaks, so a case with a version and a setting
        // becomes two entries.
        lines.SetText(c.lines);
        meter.Apply(lines, 1);
        SCOPED_TRACE(c.lines);
        EXPECT_EQ(meter.form->ComboBox_Gain->ItemIndex(), c.gainItem);
        EXPECT_EQ(meter.form->measMode, c.measMode);
        EXPECT_EQ(meter.form->RadioButton_Speed->Checked(), c.speedButton);
        EXPECT_EQ(meter.form->statSelection, c.statSelection);
    }
    MeterWindow meter(120);
    TStringList lines;
    lines.Add("Gain=4");
    meter.Apply(lines, 1);
    EXPECT_TRUE(meter.Signal()->IsAutoRanged());
}

TEST(PellamWindowTest, BandEdgesOnlyPass) {
    MeterWindow meter(120);
    TForm_Pellam* f = meter.form;
    TStringList none;
    // The time window is a stored setting but not a band edge, so pass 3 must leave it at 1.0.
    none.Add("tWindow=5");
    meter.Apply(none, 3);
    EXPECT_EQ(f->VrNumEdit_fmin->Value(), 10.0);
    EXPECT_EQ(f->VrNumEdit_TimeWindow->Value(), 1.0);

    ASSERT_EQ(f->SwitchOn(), 0);
    const int onOff = meter.manager.Count(3);
    TStringList edges;
    // Only one edge is given; the other keeps its present value of 1000.
    edges.Add("fmin=5");
    meter.Apply(edges, 3);
    EXPECT_EQ(f->VrNumEdit_fmin->Value(), 5.0);
    EXPECT_EQ(f->VrNumEdit_fmax->Value(), 1000.0);
    EXPECT_EQ(f->fMin, 5.0); // the restarted chain took the new edge
    // Two more notices reach the manager, one for switching off and one for switching on again,
    // because the running chain has to be rebuilt for the new edge.
    EXPECT_EQ(meter.manager.Count(3), onOff + 2);

    // A pair the range refuses changes nothing.
    TStringList bad;
    // Either value would fit alone, 900 below the present 1000 and 500 above the present 5.
    // Together they cross, so neither may be taken; applying them one after the other would leave
    // half of the pair behind.
    bad.Add("fmin=900");
    bad.Add("fmax=500");
    meter.Apply(bad, 3);
    EXPECT_EQ(f->VrNumEdit_fmin->Value(), 5.0);
    EXPECT_EQ(f->VrNumEdit_fmax->Value(), 1000.0);
}

// The stored switch state takes effect in pass 1 only; the same line in pass 2 must not start the
// meter.
TEST(PellamWindowTest, StoredSwitchedOnStartsTheMeter) {
    MeterWindow meter(120);
    TStringList lines;
    lines.Add("SwitchedOn=1");
    meter.Apply(lines, 2);
    EXPECT_FALSE(meter.form->SwitchedOn);
    meter.Apply(lines, 1);
    EXPECT_TRUE(meter.form->SwitchedOn);
}

TEST(PellamWindowTest, ReadOnlySettingsDisableTheGroups) {
    MeterWindow meter(120);
    meter.form->SetSettingsReadOnly(true);
    // The casts give the list a single element type, which a braced list in a range-based for
    // needs.
    for (TControl* c : {static_cast<TControl*>(meter.form->Panel_Mode),
                        static_cast<TControl*>(meter.form->GroupBox_Input),
                        static_cast<TControl*>(meter.form->Frame_Acoustic),
                        static_cast<TControl*>(meter.form->ComboBox_Averaging)})
        EXPECT_FALSE(c->Enabled()) << c->Name().ToUtf8();
    // Read-only settings lock the choices but not the measurement: the start button stays usable.
    EXPECT_TRUE(meter.form->VrPowerButton_Start->Enabled());
    meter.form->SetSettingsReadOnly(false);
    EXPECT_TRUE(meter.form->Panel_Mode->Enabled());
}

} // namespace

namespace {

TEST(PellamWindowTest, UnknownInputKeepsTheChoice) {
    MeterWindow meter(120);
    TStringList lines;
    // No input has this identifier, so the window keeps the one it had instead of ending up
    // without any.
    lines.Add("Input 0=K7 - XYZ #1");
    meter.Apply(lines, 1);
    EXPECT_EQ(meter.form->SignalInput(), meter.Signal());
    TStringList second;
    second.Add("Input 0=" + meter.inputs[1]->GetChannelID());
    meter.Apply(second, 0);
    EXPECT_EQ(meter.form->SignalInput(), meter.inputs[1].get());
}

TEST(PellamWindowTest, ClosingStopsARunningMeter) {
    MeterWindow meter(120);
    ASSERT_EQ(meter.form->SwitchOn(), 0);
    // Starts from a value other than the expected one, so caFree can only come from the handler.
    // Calling the handler directly does not free the form, which is why its slots can still be
    // read below.
    TCloseAction action = caHide;
    meter.form->FormClose(nullptr, action);
    EXPECT_FALSE(meter.form->SwitchedOn);
    EXPECT_EQ(action, caFree);
    for (const EndpointSlotT& slot : meter.form->slots)
        EXPECT_EQ(slot.endpoint->GetParent(), nullptr);
}

} // namespace

namespace {

// The instrument language chosen by the manager translates the window.
TEST(PellamWindowTest, WindowTakesTheInstrumentLanguage) {
    // The language is global and has to be set before the form is constructed. The inner block
    // destroys the form before the language is put back for later tests, and the non-fatal checks
    // let that step run even when one fails.
    _FundelLanguageID = "en";
    {
        RecordingManager manager;
        TForm_Pellam form(&manager);
        EXPECT_EQ(form.RadioButton_Wideband->Caption(), "Wideband values");
        EXPECT_EQ(form.Button_Settings->Caption(), "Extended >>");
        EXPECT_EQ(form.ComboBox_Parameter->Text(), "True RMS");
    }
    _FundelLanguageID = "";
    UseLanguage("de");
}

} // namespace

namespace {

TEST(PellamWindowTest, AcousticModeNeedsAWideInput) {
    const struct {
        double cutOff;
        bool offered;
    } cases[] = {{20000.0, false}, {25000.0, true}};
    for (const auto& c : cases) {
        MeterWindow meter(120);
        // The cut-off changes after the window was set up, so the same input is chosen once more
        // through pass 0 to have the acoustic mode offered or withdrawn. The cases fix 20000 as
        // too low and 25000 as enough, but not the exact limit between them.
        meter.device.SetCutOff(c.cutOff);
        TStringList lines;
        lines.Add("Input 0=" + meter.Signal()->GetChannelID());
        meter.Apply(lines, 0);
        EXPECT_EQ(meter.form->RadioButton_Acoustic->Visible(), c.offered) << c.cutOff;
    }
}

} // namespace
