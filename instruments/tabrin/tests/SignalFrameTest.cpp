// The data logger's signal settings panel: lists and defaults per type,
// the display factor per page, the units of the characteristic values, the
// bearing parameter's band, the shared upper band edge at the adaptive data
// rate and the settings keys.
#include "TabrinRigSupport.h"

#include "TabrinSignalFrame.h"

#include "Numinputhelper.h"
#include "VAZInput.h"
#include "VAZInstrument.h"
#include "Vr.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using tabrin_rig::Items;
using tabrin_rig::RigOptions;
using tabrin_rig::TabrinRig;

// The "=" is added before matching at position 0, so the key has to be complete: "Offset 0" finds
// "Offset 0=1" but neither "Offset 01=1" nor a line that holds the key further on.
bool HasKey(const std::vector<std::string>& lines, const std::string& key) {
    for (const std::string& line : lines)
        if (line.rfind(key + "=", 0) == 0)
            return true;
    return false;
}

TEST(SignalFrameTest, DefaultsAndListsOfTheExtendedType) {
    TabrinRig rig;
    TSignalFrame* f = rig.Channel(0)->SignalFrame;
    EXPECT_EQ(f->InstrumentType, 210);
    EXPECT_EQ(f->ParameterCode, 5);
    // GetValue yields the parameter code stored with the selected entry, not its position in the
    // list, so it is compared with the same 5 as ParameterCode.
    EXPECT_EQ(f->ComboBox_Parameter->GetValue(), 5);
    EXPECT_EQ(f->StatIndex, 0);
    EXPECT_EQ(f->BwIndex, 2);
    EXPECT_EQ(f->ComboBox_fsParameter->ItemIndex(), 1);
    EXPECT_EQ(f->ComboBox_SpeedParameter->ItemIndex(), 1);
    // The padding blanks belong to the expected texts; a change of alignment in the list breaks
    // the comparison just as a changed word does.
    EXPECT_EQ(Items(f->ComboBox_Gain),
              (std::vector<std::string>{"        1", "      10", "    100", "  Auto"}));
    EXPECT_EQ(Items(f->ComboBox_SpeedUnit), (std::vector<std::string>{"1/min", "1/s", "Hz", "1/h"}));
    EXPECT_EQ(Items(f->ComboBox_BW), (std::vector<std::string>{"0,1 Hz", "  1 Hz", "10 Hz", "aus"}));
    EXPECT_DOUBLE_EQ(f->VrNumEdit_fmin->Value(), 10.0);
    EXPECT_DOUBLE_EQ(f->VrNumEdit_fmax->Value(), 1000.0);
    EXPECT_EQ(f->GetOrderText().ToUtf8(), "Eff. 1:1");
    // Only the field is set, with no handler called: GetOrderText works from the current index,
    // and the prefix turns from "Eff." to "Sp." while the ratio 1:1 stays.
    f->FsParameterIndex = 0;
    EXPECT_EQ(f->GetOrderText().ToUtf8(), "Sp. 1:1");
    for (TTabSheet* page : {f->TabSheet_Orders, f->TabSheet_Speed, f->TabSheet_Acoustic})
        EXPECT_TRUE(page->TabVisible());
}

TEST(SignalFrameTest, BasicTypeKeepsOnlyOverallValues) {
    RigOptions options;
    options.type = 200;
    TabrinRig rig(options);
    TSignalFrame* f = rig.Channel(0)->SignalFrame;
    EXPECT_EQ(f->InstrumentType, 200);
    EXPECT_FALSE(f->PageControl_Signal->Visible());
    // With the page control hidden, a group box still sitting on one of its pages would be hidden
    // too, so for this type the frame itself has to be its parent.
    EXPECT_EQ(f->GroupBox_Measuring->Parent(), f);
    EXPECT_EQ(f->ComboBox_Parameter->GetItem(0, 6), nullptr) << "no values of the extended type";
    TStringList lines;
    // The suffix is appended to each key name and already carries the "=", so "Parameter" becomes
    // "Parameter 0=..."; SetConfiguration takes the same suffix without the "=".
    f->GetConfiguration(&lines, " 0=");
    std::vector<std::string> text;
    for (int i = 0; i < lines.Count(); ++i)
        text.push_back(lines[i].ToUtf8());
    EXPECT_TRUE(HasKey(text, "Parameter 0"));
    // These keys belong to controls the basic type does not offer. Writing them would store
    // settings that the user of this type can neither see nor change.
    for (const char* key : {"MeasMode 0", "OrderNom 0", "DInput 0", "SpeedUnit 0", "Offset 0"})
        EXPECT_FALSE(HasKey(text, key)) << key;
}

TEST(SignalFrameTest, ValueFactorByPage) {
    TabrinRig rig;
    TSignalFrame* f = rig.Channel(0)->SignalFrame;
    // Both factors differ from 1 and from each other, so the result tells which of them was
    // applied on a page.
    f->UnitFactor = 0.5;
    f->PulseMultiplier = 2.0;
    const struct {
        int page;
        int fsParameter;
        int speedUnit;
        double expected;
    } cases[] = {
        {0, 1, 0, 0.5},   {3, 1, 0, 0.5},    {1, 0, 0, 0.5}, {1, 2, 0, 57.29577951308232},
        {2, 1, 0, 120.0}, {2, 1, 3, 7200.0}, {2, 1, 1, 2.0}, {2, 1, 2, 2.0},
        {7, 1, 0, 1.0},
    };
    // Pages 0 and 3 give the unit factor 0.5, as does page 1 with parameter 0; parameter 2 there
    // gives 180/pi, degrees per radian, without the unit factor. Page 2 multiplies the pulse
    // multiplier by the seconds of the speed unit: 2 x 60 = 120 for 1/min, 2 x 3600 = 7200 for
    // 1/h, and plain 2 for 1/s and Hz. An unknown page such as 7 falls back to 1.
    for (const auto& c : cases) {
        f->PageIndex = c.page;
        f->FsParameterIndex = c.fsParameter;
        f->SpeedUnitIndex = c.speedUnit;
        EXPECT_DOUBLE_EQ(f->GetValueFactor(), c.expected) << c.page << "/" << c.speedUnit;
    }
}

TEST(SignalFrameTest, UnitsOfTheCharacteristicValues) {
    TabrinRig rig;
    TabrinChannel* ch = rig.Channel(0);
    TSignalFrame* f = ch->SignalFrame;
    const struct {
        int parameter;
        std::vector<std::string> units;
        // Expected factor of the first unit in the list; -1 marks a row whose UnitFactor is not
        // compared.
        double factor;
    } cases[] = {
        {6, {"kHz", "Hz"}, 0.001},
        {7, {"%"}, 100.0},
        {8, {""}, -1.0}, // a plain ratio: the factor is not used
        {9, {"(m/s²)²"}, -1.0},
        {10, {""}, 0.2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.parameter);
        // The argument is the parameter code, not a list position. The handler is then called by
        // hand, as the frame takes over the code, the unit list and the factor there.
        f->ComboBox_Parameter->SetItemIndexOf(c.parameter);
        f->ParameterChange();
        EXPECT_EQ(f->ParameterCode, c.parameter);
        EXPECT_EQ(Items(f->ComboBox_Unit), c.units);
        EXPECT_FALSE(f->Decibel);
        // The factor converts to the unit selected first: 0.001 turns 1 Hz into 0.001 kHz, and 100
        // turns a ratio of 0.5 into 50 %.
        if (c.factor > 0) {
            EXPECT_DOUBLE_EQ(f->UnitFactor, c.factor);
        }
        // The channel's own label outside the frame has to follow the change as well; it shows the
        // first entry of the new unit list.
        EXPECT_EQ(ch->UnitLabel->Caption().ToUtf8(), c.units.front());
    }
}

TEST(SignalFrameTest, BearingParameterPinsTheUpperEdgeToTheCutOff) {
    TabrinRig rig;
    TSignalFrame* f = rig.Channel(0)->SignalFrame;
    const double cutOff = rig.inputs.front()->GetAATPCutOffFreqHz();
    // The cut-off has to lie well above the default upper edge of 1000 Hz, otherwise the
    // comparison below could hold without the edge having moved.
    ASSERT_GT(cutOff, 10000.0);
    f->ComboBox_Parameter->SetItemIndexOf(10);
    EXPECT_TRUE(f->ParameterChange());
    EXPECT_DOUBLE_EQ(f->VrNumEdit_fmax->Value(), cutOff);
    // The edit is locked while the bearing parameter is selected, so the user cannot move the edge
    // away from the cut-off.
    EXPECT_FALSE(f->VrNumEdit_fmax->Enabled());
    // Going back to parameter 5 unlocks the edit but does not bring back the earlier 1000 Hz: the
    // edge stays at the cut-off until somebody changes it.
    f->ComboBox_Parameter->SetItemIndexOf(5);
    EXPECT_TRUE(f->ParameterChange());
    EXPECT_TRUE(f->VrNumEdit_fmax->Enabled());
    EXPECT_DOUBLE_EQ(f->VrNumEdit_fmax->Value(), cutOff);
}

TEST(SignalFrameTest, AdaptiveRateSharesTheUpperEdgeOfChannelOne) {
    TabrinRig rig;
    // The mode is set straight on the form, before an edge is edited, because the sharing is done
    // when the field is left and depends on the mode at that moment.
    rig.form->dataRateMode = 1;
    TSignalFrame* first = rig.Channel(0)->SignalFrame;
    first->VrNumEdit_fmax->SetValue(2500.0);
    EXPECT_TRUE(first->FmaxExit());
    // Both the shown number and the range behind it are checked: a channel that only displayed
    // 2500 would still filter with its old edge.
    for (int i = 1; i < 4; ++i) {
        EXPECT_DOUBLE_EQ(rig.Channel(i)->SignalFrame->VrNumEdit_fmax->Value(), 2500.0) << i;
        EXPECT_DOUBLE_EQ(rig.Channel(i)->SignalFrame->FilterRange->Hi(), 2500.0) << i;
    }
    // Channel 2's edit stays its own.
    rig.Channel(1)->SignalFrame->VrNumEdit_fmax->SetValue(3000.0);
    // Sharing runs in one direction, from the first channel to the others. Leaving the field of
    // channel 2 with 3000 must not reach channel 3, which still holds the 2500 of channel 1.
    rig.Channel(1)->SignalFrame->FmaxExit();
    EXPECT_DOUBLE_EQ(rig.Channel(2)->SignalFrame->VrNumEdit_fmax->Value(), 2500.0);
}

TEST(SignalFrameTest, SettingsRoundTrip) {
    // Only these texts outlive the inner block; the first window is gone before the second one
    // loads them, so nothing but the settings lines can carry the values over.
    std::vector<std::string> written;
    {
        TabrinRig rig;
        TSignalFrame* f = rig.Channel(0)->SignalFrame;
        // The values written here differ from the defaults checked in the first test (10 and 1000
        // Hz, parameter 5, statistic 0), so a load that did nothing would be noticed.
        f->VrNumEdit_fmin->SetValue(20.0);
        f->FminExit();
        f->VrNumEdit_fmax->SetValue(2000.0);
        f->FmaxExit();
        f->ComboBox_Parameter->SetItemIndexOf(4);
        f->ParameterChange();
        f->ComboBox_Stat->SetItemIndex(3);
        f->StatChange();
        // No handler follows for these four edits, so GetConfiguration has to take their values
        // from the edits themselves.
        f->VrNumEdit_TimeWindow->SetValue(2.5);
        f->VrNumEdit_OrderNom->SetValue(3);
        f->VrNumEdit_OrderDenom->SetValue(2);
        f->VrNumEdit_MinSpeed->SetValue(120);
        f->ComboBox_SpeedUnit->SetItemIndex(2);
        f->SpeedUnitChange();
        TStringList lines;
        f->GetConfiguration(&lines, " 0=");
        for (int i = 0; i < lines.Count(); ++i)
            written.push_back(lines[i].ToUtf8());
    }
    TabrinRig rig;
    TSignalFrame* f = rig.Channel(0)->SignalFrame;
    TStringList lines;
    for (const std::string& line : written)
        lines.Add(UnicodeString::FromUtf8(line));
    ConfigIOT config(&lines);
    // The suffix comes without "=" here, since ConfigIOT looks up the key by name; with " 0=" the
    // lookups would not match the written lines.
    f->SetConfiguration(config, " 0");
    EXPECT_DOUBLE_EQ(f->VrNumEdit_fmin->Value(), 20.0);
    EXPECT_DOUBLE_EQ(f->VrNumEdit_fmax->Value(), 2000.0);
    EXPECT_EQ(f->ParameterCode, 4);
    EXPECT_EQ(f->StatIndex, 3);
    EXPECT_DOUBLE_EQ(f->VrNumEdit_TimeWindow->Value(), 2.5);
    EXPECT_DOUBLE_EQ(f->VrNumEdit_OrderNom->Value(), 3);
    EXPECT_DOUBLE_EQ(f->VrNumEdit_OrderDenom->Value(), 2);
    EXPECT_DOUBLE_EQ(f->VrNumEdit_MinSpeed->Value(), 120);
    EXPECT_EQ(f->SpeedUnitIndex, 2);

    // A refused band (low above high) and unknown values leave the choices.
    TStringList bad;
    // The two edges are only wrong together: 5000 and 100 are each possible numbers, but low lies
    // above high, so the pair is refused as a whole and 20 to 2000 stays.
    bad.Add("fmin 0=5000");
    bad.Add("fmax 0=100");
    bad.Add("Parameter 0=77");
    // Index 9 has no entry in the list; the earlier choice 3 has to remain instead of an empty
    // selection.
    bad.Add("Stat 0=9");
    ConfigIOT badConfig(&bad);
    f->SetConfiguration(badConfig, " 0");
    EXPECT_DOUBLE_EQ(f->VrNumEdit_fmin->Value(), 20.0);
    EXPECT_DOUBLE_EQ(f->VrNumEdit_fmax->Value(), 2000.0);
    EXPECT_EQ(f->StatIndex, 3);
}

// A restart shows as an off and an on notification to the manager.
TEST(SignalFrameTest, LeavingAFieldRestartsOnlyAfterAChange) {
    TabrinRig rig;
    TSignalFrame* f = rig.Channel(0)->SignalFrame;
    rig.SetSine(0, 1.0, 100.0);
    ASSERT_EQ(rig.SwitchOn(), 0);
    // Counts off and on notifications alike, so one restart raises the number by two.
    auto notifications = [&] { return rig.manager.Count(InstrumentRequest::OnOffChanged); };
    const struct {
        VAzNumEdit* edit;
        const char* typed;
        double value;
    } fields[] = {
        {f->VrNumEdit_TimeWindow, "2", 2.0},
        {f->VrNumEdit_MinSpeed, "60", 60.0},
        {f->VrNumEdit_OrderNom, "3", 3.0},
        {f->VrNumEdit_OrderDenom, "2", 2.0},
    };
    for (const auto& field : fields) {
        SCOPED_TRACE(field.edit->Name().ToUtf8());
        // The value to be typed has to differ from the present one, or the second half of the loop
        // would be no change and no restart would be due.
        ASSERT_NE(field.edit->Value(), field.value);
        int before = notifications();
        // Passing through the field without typing must leave the measurement running undisturbed,
        // as a restart would throw away what has been averaged and settled so far.
        field.edit->UserEnter();
        field.edit->UserExit();
        EXPECT_EQ(notifications(), before) << "left unchanged";
        EXPECT_TRUE(rig.form->IsRunning());

        // The count is taken afresh for the second pass; the restarts of the fields handled
        // earlier are already in it.
        before = notifications();
        field.edit->UserEnter();
        field.edit->UserTypes(field.typed);
        field.edit->UserExit();
        EXPECT_DOUBLE_EQ(field.edit->Value(), field.value);
        EXPECT_EQ(notifications(), before + 2) << "changed";
        // Two notifications alone could also end in the off state, so the window is asked whether
        // it runs again.
        EXPECT_TRUE(rig.form->IsRunning());
    }
}

// With the band limited to the input's corners, a stored band wider than the
// first input allows fits the stored input.
TEST(SignalFrameTest, StoredBandFitsTheStoredInput) {
    // Both windows need the same limits: the first input's corners are lowered to 5000 Hz and
    // command 111 switches the limiting on, while the second input keeps its own corners. The
    // caller owns the window.
    auto limitedRig = [] {
        auto rig = std::make_unique<TabrinRig>();
        for (float& corner : rig->device.Record(0)->lpCorners)
            corner = 5000.0f;
        unsigned limitMode = 1, cornerKind = 0;
        // The argument holds pointers to the two locals, which therefore have to live until VirtF
        // returns.
        CornerModeArgT corner{&limitMode, &cornerKind};
        EXPECT_EQ(rig->form->VirtF(111, &corner), 0);
        return rig;
    };
    std::vector<std::string> written;
    {
        auto rig = limitedRig();
        TSignalFrame* f = rig->Channel(0)->SignalFrame;
        EXPECT_DOUBLE_EQ(f->FilterRange->HiMax(), 5000.0);
        // The list position is looked up from the input's ID, so the test does not depend on the
        // order of the entries.
        f->ComboBox_Inputs->SetItemIndex(f->Input->IndexOfInputID(rig->InputID(1)));
        ASSERT_TRUE(f->InputChange(false));
        // 20000 Hz is accepted only because the second input is selected; the first one ends at
        // 5000.
        f->VrNumEdit_fmax->SetValue(20000.0);
        ASSERT_TRUE(f->FmaxExit());
        ASSERT_DOUBLE_EQ(f->FilterRange->Hi(), 20000.0);
        TStringList lines;
        f->GetConfiguration(&lines, " 0=");
        for (int i = 0; i < lines.Count(); ++i)
            written.push_back(lines[i].ToUtf8());
    }
    auto rig = limitedRig();
    TSignalFrame* f = rig->Channel(0)->SignalFrame;
    TStringList lines;
    for (const std::string& line : written)
        lines.Add(UnicodeString::FromUtf8(line));
    ConfigIOT config(&lines);
    // The new window starts on its first input with the limit of 5000 Hz. The stored input
    // therefore has to be selected before the band is applied; in the reverse order 20000 would be
    // measured against the wrong limit.
    f->SetConfiguration(config, " 0");
    EXPECT_EQ(f->Input->GetCurrentInput(), rig->inputs[1].get());
    EXPECT_DOUBLE_EQ(f->VrNumEdit_fmax->Value(), 20000.0);
    EXPECT_DOUBLE_EQ(f->FilterRange->Hi(), 20000.0);
    EXPECT_DOUBLE_EQ(f->VrNumEdit_fmin->Value(), 10.0);
}

// "Gain" holds the list position, Auto (the fourth) included; settings of
// older versions stored Auto as 4.
TEST(SignalFrameTest, GainKeyHoldsTheListPosition) {
    TabrinRig rig;
    TSignalFrame* f = rig.Channel(0)->SignalFrame;
    VAZInput* input = rig.inputs.front().get();
    // Gain and auto range are read from this input object further down, which only makes sense
    // while channel 1 is connected to it.
    ASSERT_EQ(f->Input->GetCurrentInput(), input);
    // Loads a configuration of one single line, so a change seen afterwards comes from the gain
    // key.
    auto load = [&](const std::string& value) {
        TStringList lines;
        lines.Add(UnicodeString::FromUtf8("Gain 0=" + value));
        ConfigIOT config(&lines);
        f->SetConfiguration(config, " 0");
    };
    for (int index = 0; index < 4; ++index) {
        SCOPED_TRACE(index);
        f->ComboBox_Gain->SetItemIndex(index);
        f->GainChange(f->ComboBox_Gain);
        TStringList lines;
        f->GetConfiguration(&lines, " 0=");
        std::string stored = "<missing>";
        // "Gain 0=" is seven characters long, so the text from position 7 is the bare value.
        // Without such a line the placeholder stays and the comparison fails with a readable text.
        for (int i = 0; i < lines.Count(); ++i)
            if (lines[i].ToUtf8().rfind("Gain 0=", 0) == 0)
                stored = lines[i].ToUtf8().substr(7);
        EXPECT_EQ(stored, std::to_string(index));
        // Moves to the neighbouring entry before loading, 3 wrapping round to 0, so that the load
        // has to bring the position back itself.
        f->ComboBox_Gain->SetItemIndex((index + 1) % 4);
        f->GainChange(f->ComboBox_Gain);
        load(stored);
        EXPECT_EQ(f->ComboBox_Gain->ItemIndex(), index);
        EXPECT_EQ(input->IsAutoRanged(), index == 3);
        // With Auto the input chooses its gain itself, so a fixed gain index can be expected for
        // the first three entries only.
        if (index < 3) {
            EXPECT_EQ(input->GetGain(), index);
        }
    }
    // Starts from a fixed gain, so that Auto can only come from the loaded 4, which lies one past
    // the last position 3 and has to be mapped onto it.
    f->ComboBox_Gain->SetItemIndex(1);
    f->GainChange(f->ComboBox_Gain);
    load("4");
    EXPECT_EQ(f->ComboBox_Gain->ItemIndex(), 3);
    EXPECT_TRUE(input->IsAutoRanged());
}

// The own measurand's conversion reads "1 <speed unit> -> factor <own unit>":
// the speed unit and the own unit each keep a label of their own.
TEST(SignalFrameTest, ConversionShowsSpeedUnitAndOwnUnit) {
    TabrinRig rig;
    TabrinChannel* ch = rig.Channel(0);
    TSignalFrame* f = ch->SignalFrame;
    EXPECT_EQ(f->Label_Conversion->Caption().ToUtf8(), "1 1/min ->");
    f->ComboBox_SpeedMeasurand->SetItemIndex(1);
    f->SpeedMeasurandChange();
    f->Edit_MyUnit->SetText("m/min");
    f->MyUnitChange();
    // The unit change comes after the own unit was entered: it has to renew the left label alone
    // and leave "m/min" in the other three.
    f->ComboBox_SpeedUnit->SetItemIndex(1);
    f->SpeedUnitChange();
    EXPECT_EQ(f->Label_Conversion->Caption().ToUtf8(), "1 1/s ->");
    EXPECT_EQ(f->Label_ConversionUnit->Caption().ToUtf8(), "m/min");
    EXPECT_EQ(f->Label_OffsetUnit->Caption().ToUtf8(), "m/min");
    EXPECT_EQ(ch->UnitLabel->Caption().ToUtf8(), "m/min");
    // The reverse case: a new own unit must not overwrite the speed unit in the left label.
    f->Edit_MyUnit->SetText("km/h");
    f->MyUnitChange();
    EXPECT_EQ(f->Label_Conversion->Caption().ToUtf8(), "1 1/s ->");
    EXPECT_EQ(f->Label_ConversionUnit->Caption().ToUtf8(), "km/h");

    // Both come back from the settings.
    TStringList lines;
    f->GetConfiguration(&lines, " 0=");
    // A second window loads the lines, as the first one would show the right texts even if the
    // load did nothing.
    TabrinRig loaded;
    TSignalFrame* g = loaded.Channel(0)->SignalFrame;
    ConfigIOT config(&lines);
    g->SetConfiguration(config, " 0");
    EXPECT_EQ(g->Label_Conversion->Caption().ToUtf8(), "1 1/s ->");
    EXPECT_EQ(g->Label_ConversionUnit->Caption().ToUtf8(), "km/h");
}

} // namespace

namespace {

TEST(SignalFrameTest, ChannelCopyTakesTheSettingsButKeepsItsColour) {
    TabrinRig rig;
    TabrinChannel* source = rig.Channel(0);
    TabrinChannel* target = rig.Channel(3);
    source->SignalFrame->ComboBox_Parameter->SetItemIndexOf(2);
    source->SignalFrame->ParameterChange();
    source->SignalFrame->VrNumEdit_TimeWindow->SetValue(7.0);
    const TColor own = target->Colour;
    // With equal colours at the start, a copied colour could not be told from a kept one.
    ASSERT_NE(own, source->Colour);
    source->CopySettingsTo(target);
    EXPECT_EQ(target->SignalFrame->ParameterCode, 2);
    EXPECT_DOUBLE_EQ(target->SignalFrame->VrNumEdit_TimeWindow->Value(), 7.0);
    EXPECT_EQ(target->Colour, own);

    // The channel's keys carry its index; the colour comes first.
    TStringList lines;
    // With -1 the keys carry the channel's own index, here 3.
    target->GetConfiguration(&lines, -1);
    ASSERT_GT(lines.Count(), 0);
    EXPECT_EQ(lines[0].ToUtf8(), "Color 3=" + std::to_string(static_cast<long long>(own)));
    // The position of this line among the others is left open; only the colour's place at the top
    // is fixed.
    bool parameter = false;
    for (int i = 0; i < lines.Count(); ++i)
        parameter = parameter || lines[i].ToUtf8() == "Parameter 3=2";
    EXPECT_TRUE(parameter);
}

} // namespace
