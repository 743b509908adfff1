// The scope channel's signal panel on its own: an input of a scripted device
// bound to the panel's analog input choice, no window and no channel.
#include "OskelSignalFrame.h"

#include "Inihelper.h"
#include "InstrumentChannel.h"
#include "Numinputhelper.h"
#include "QuantityDB.h"
#include "ScriptedDeviceT.h"
#include "Sensor.h"
#include "VAZInput.h"
#include "VAZSync.h"
#include "Vr.h"
#include "VrMediaButton.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Both frequencies lie above the highest band limit entered in these tests, which is 20000.
class PanelDevice : public ScriptedDeviceT<ZDDevice> {
public:
    PanelDevice() : ScriptedDeviceT<ZDDevice>(1) {
        maxSampleRate = 96000.0;
        aaCutOffFrequency = 40000.0;
    }
};

// Builds the chain the signal panel needs: a device, an input on it, a sensor on the input, the
// input choice and finally the frame. By default the frame has the full variant 2. The parts refer
// to each other by address, so the order of setup and teardown matters.
class Panel {
public:
    explicit Panel(int variant = 2, int quantity = 1) {
        // Paired with ShutDown in the destructor. Some tests keep two panels at once, so the calls
        // are nested.
        SyncManagerT::StartUp();
        input.SetDevice(&device);
        input.SetChannel(0);
        input.SetFrameRate(8.0);
        input.SetSampleRate(2048.0);
        sensor.SetQuantityDB(&catalogue);
        sensor.SetQuantityID(quantity, true);
        input.ConnectSensor(&sensor);
        list.push_back(&input);
        // The input choice was given the address of a list that was still empty, so it is told
        // once the input and its sensor are in place.
        analog.NotifySensorChange(false);

        frame = std::make_unique<TFrame_SignalOsk>(nullptr);
        // The frame gets its input choice and variant before Init. The input box is then filled
        // before its first entry is selected, because there is nothing to select earlier.
        frame->BindInput(&analog);
        frame->SetVariant(variant);
        frame->Init();
        frame->ApplyVariant();
        analog.UpdateInputBox(frame->ComboBox_Inputs);
        frame->ComboBox_Inputs->SetItemIndex(0);
        frame->ApplyInput(true);
        analog.NotifySensorChange(false);
        // The measurands depend on the input, so this list is filled only after the input has been
        // applied. ApplyMeasurand comes last, when there is a selection for it to use.
        frame->ComboBox_Measurand->Items()->SetText(analog.GetMeasurandStrings());
        frame->ComboBox_Measurand->SetItemIndex(analog.GetActiveMeasurandIndex());
        frame->ApplyMeasurand();
    }
    ~Panel() {
        // The frame goes first, while the input choice it is bound to still exists.
        frame.reset();
        input.DisconnectSensor();
        SyncManagerT::ShutDown();
    }
    // A copy would keep pointers to the members of the original, so copying is ruled out.
    Panel(const Panel&) = delete;
    Panel& operator=(const Panel&) = delete;

    TStringList Written() {
        TStringList lines;
        // The suffix for writing includes the equals sign and gives lines such as "Gain 0=3". For
        // reading it is given without the sign.
        frame->GetConfiguration(&lines, " 0=");
        return lines;
    }
    // Kind 1 reads all settings, kind 3 the band limits only.
    void Read(const std::vector<std::string>& lines, int kind = 1) {
        TStringList list;
        for (const auto& line : lines)
            list.Add(UnicodeString(line.c_str()));
        ConfigIOT reader(&list);
        frame->SetConfiguration(reader, " 0", kind);
    }

    PanelDevice device;
    VAZInput input;
    QuantityDBT catalogue;
    Sensor sensor;
    std::vector<VAZInput*> list;
    // Holds the address of list, which is therefore declared before it.
    InstrumentInput24T analog{&list, nullptr, nullptr};
    std::unique_ptr<TFrame_SignalOsk> frame;
};

// Cuts each line before " 0=", so "Gain 0=3" becomes "Gain". A line without this suffix is kept
// whole and then fails the comparison.
std::vector<std::string> Keys(const TStringList& lines) {
    std::vector<std::string> keys;
    for (int i = 0; i < lines.Count(); ++i) {
        const std::string line = lines.Strings(i).ToUtf8();
        keys.push_back(line.substr(0, line.find(" 0=")));
    }
    return keys;
}

// ------------------------------------------------------------------ gain

TEST(ScopeSignalFrame, StoredGainSetsTheInputsGainCodeAutoAlsoFromCodeFour) {
    struct Case {
        int stored, item;
        bool automatic;
        int code; // checked without automatic ranging
    };
    // A value the list does not have keeps the previous choice.
    const Case cases[] = {{1, 1, false, 1}, {3, 3, true, 0}, {2, 2, false, 2},
                          {4, 3, true, 0},  {0, 0, false, 0}, {9, 0, false, 0}};
    // All cases use the same panel, so their order matters: the stored 9 comes after 0 and must
    // leave item 0 selected.
    Panel panel;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        panel.Read({"Gain 0=" + std::to_string(c.stored)});
        EXPECT_EQ(panel.frame->ComboBox_Gain->ItemIndex(), c.item);
        EXPECT_EQ(panel.input.IsAutoRanged(), c.automatic);
        if (!c.automatic) {
            EXPECT_EQ(panel.input.GetGain(), c.code);
        }
    }
}

TEST(ScopeSignalFrame, WithoutAnEngineInputGainMeasurandAndUnitDoNothing) {
    // An empty list means there is no current input. The changes report false, and the unit factor
    // stays at the neutral 1.
    std::vector<VAZInput*> none;
    InstrumentInput24T empty(&none, nullptr, nullptr);
    TFrame_SignalOsk frame(nullptr);
    frame.BindInput(&empty);
    frame.Init();
    EXPECT_FALSE(frame.GainChanged(frame.ComboBox_Gain));
    EXPECT_FALSE(frame.ApplyMeasurand());
    frame.ApplyUnit();
    EXPECT_DOUBLE_EQ(frame.UnitFactor(), 1.0);
    EXPECT_FALSE(frame.ApplyInput(true));
}

// ----------------------------------------------------------------- units

TEST(ScopeSignalFrame, LevelUnitsAreLeftOutAndItemsKeepTheSensorsUnitNumbers) {
    Panel panel;
    const int t = panel.analog.GetActiveTimeIndex();
    const int count = panel.sensor.GetUnitCount(t);
    std::vector<int> expected;
    // Collects the numbers of the units that remain. If the second of three units were "dB", the
    // result would be 0 and 2, not 0 and 1.
    for (int unit = 0; unit < count; ++unit) {
        const UnicodeString name = panel.sensor.GetQuantityUnit(t, static_cast<unsigned>(unit));
        if (name != "dB" && name != "dBs" && name != "dBs²")
            expected.push_back(unit);
    }
    ASSERT_LT(static_cast<int>(expected.size()), count); // the sensor has a level unit
    std::vector<int> values;
    // Runs until GetItem returns null, which marks the end of the list.
    for (int i = 0; auto* item = panel.frame->ComboBox_Unit->GetItem(panel.frame->ComboBox_Unit->ActiveList(), i); ++i)
        values.push_back(item->Value);
    EXPECT_EQ(values, expected);

    // The unit after the level unit still gets its own number and factor.
    const int last = expected.back();
    // Selects by the unit number stored in the item, not by its position. The two differ once a
    // level unit has been left out before it.
    panel.frame->ComboBox_Unit->SetItemIndexOf(last);
    panel.frame->ComboBox_UnitChange(nullptr);
    EXPECT_EQ(panel.analog.GetActiveUnit(t), last);
    EXPECT_DOUBLE_EQ(panel.frame->UnitFactor(),
                     panel.sensor.GetQuantityMultiplier(t, static_cast<unsigned>(last)));
    EXPECT_EQ(panel.Written().Values("Unit 0"), IntToStr(last));
}

// ----------------------------------------------------------- band limits

TEST(ScopeSignalFrame, BandLimitsOnlyReadTakesTheLimitsAndReportsWhetherFound) {
    struct Case {
        std::vector<std::string> lines;
        bool found;
        double fmin, fmax;
    };
    // A new panel has the limits 10 and 1000. In the last case fmax would have to be at least 300
    // + 1 = 301, so 300.5 is refused and fmin stays at 10 as well, although the limits count as
    // found. In the third case the key carries another channel number and is not found.
    const Case cases[] = {
        {{"fmin 0=20", "fmax 0=2000"}, true, 20.0, 2000.0},
        {{"fmax 0=500"}, true, 10.0, 500.0},
        {{"fmin 1=20", "Gain 0=2"}, false, 10.0, 1000.0},
        // fmax below fmin + 1 is refused as a whole.
        {{"fmin 0=300", "fmax 0=300.5"}, true, 10.0, 1000.0},
    };
    for (const Case& c : cases) {
        Panel panel;
        panel.Read(c.lines, 3);
        SCOPED_TRACE(c.lines.front());
        EXPECT_EQ(panel.frame->BandLimitsFound(), c.found);
        EXPECT_DOUBLE_EQ(panel.frame->Fmin(), c.fmin);
        EXPECT_DOUBLE_EQ(panel.frame->Fmax(), c.fmax);
        EXPECT_DOUBLE_EQ(panel.frame->VrNumEdit_fmax->Value(), c.fmax);
        EXPECT_EQ(panel.input.GetGain(), 0); // nothing else is read
    }
}

TEST(ScopeSignalFrame, EditedLimitsApplyOnlyWhenTheRangeTakesThem) {
    Panel panel;
    panel.frame->VrNumEdit_fmax->SetValue(5000.0);
    EXPECT_TRUE(panel.frame->FmaxChanged(false));
    EXPECT_DOUBLE_EQ(panel.frame->Fmax(), 5000.0);
    EXPECT_FALSE(panel.frame->FmaxChanged(false)); // unchanged
    // With true the call reports success even though the value has not changed.
    EXPECT_TRUE(panel.frame->FmaxChanged(true));
    panel.frame->VrNumEdit_fmin->SetValue(40.0);
    EXPECT_TRUE(panel.frame->FminChanged(false));
    EXPECT_DOUBLE_EQ(panel.frame->Fmin(), 40.0);
}

TEST(ScopeSignalFrame, MemoryDepthLimitsLowerFmaxAndTheStatisticsCount) {
    Panel panel;
    panel.frame->VrNumEdit_fmax->SetValue(20000.0);
    ASSERT_TRUE(panel.frame->FmaxChanged(false));
    panel.frame->VrNumEdit_Stat->SetValue(50.0);
    // Both values lie above their limits and are lowered, 20000 to 4000 and 50 to 10. Repeating
    // the call finds nothing left to lower and returns false.
    EXPECT_TRUE(panel.frame->SetLimits(4000.0, 10.0));
    EXPECT_DOUBLE_EQ(panel.frame->Fmax(), 4000.0);
    EXPECT_DOUBLE_EQ(panel.frame->VrNumEdit_fmax->Value(), 4000.0);
    EXPECT_DOUBLE_EQ(panel.frame->VrNumEdit_Stat->Value(), 10.0);
    EXPECT_FALSE(panel.frame->SetLimits(4000.0, 10.0));
}

// ------------------------------------------------------------ statistics

TEST(ScopeSignalFrame, RecordCountIsTheRoundedStatisticsCountOnlyWhenTicked) {
    struct Case {
        int variant;
        bool ticked;
        double count;
        int records;
    };
    const Case cases[] = {
        {2, false, 20.0, 1}, {2, true, 2.0, 2}, {2, true, 7.0, 7}, {2, true, 1000.0, 1000},
        // The variants without statistics hide and untick the box.
        {0, true, 20.0, 1}, {1, true, 20.0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.variant) + " " + std::to_string(c.count));
        // Always starts with the full variant, so the box can be ticked before the variant
        // changes. The last two cases thus show that 20 records fall back to 1 when the statistics
        // go away.
        Panel panel(2);
        panel.frame->VrNumEdit_Stat->SetValue(c.count);
        panel.frame->CheckBox_Stat->SetChecked(c.ticked);
        EXPECT_EQ(panel.frame->VrNumEdit_Stat->Enabled(), c.ticked);
        panel.frame->SetVariant(c.variant);
        panel.frame->ApplyVariant();
        EXPECT_EQ(panel.frame->CheckBox_Stat->Visible(), c.variant == 2);
        EXPECT_EQ(panel.frame->MediaButton->Visible(), c.variant == 2);
        EXPECT_EQ(panel.frame->GetRecordCount(), c.records);
    }
}

// --------------------------------------------------------------- settings

TEST(ScopeSignalFrame, KeysInTableOrderFullVariantOnlyWithStatisticsAndInversion) {
    const std::vector<std::string> basic = {"Input", "Gain",     "fmin",     "fmax",
                                            "TimeIndex", "Measurand", "Unit"};
    std::vector<std::string> full = basic;
    // The additional keys follow the common ones, and the comparison includes the order.
    full.insert(full.end(), {"StatisticsOn", "StatCount", "Invert"});
    for (int variant : {0, 1, 2}) {
        Panel panel(variant);
        EXPECT_EQ(Keys(panel.Written()), variant == 2 ? full : basic) << variant;
    }
}

TEST(ScopeSignalFrame, SettingsRoundTripThroughASecondPanel) {
    Panel a;
    a.frame->ComboBox_Gain->SetItemIndex(3);
    a.frame->ComboBox_GainChange(nullptr);
    a.frame->VrNumEdit_fmin->SetValue(25.5);
    a.frame->VrNumEdit_fmax->SetValue(3000.0);
    // Leaving the edit is what takes over the value typed into it.
    a.frame->VrNumEdit_fminExit(nullptr);
    a.frame->VrNumEdit_fmaxExit(nullptr);
    a.frame->ComboBox_Unit->SetItemIndexOf(2);
    a.frame->ComboBox_UnitChange(nullptr);
    a.frame->VrNumEdit_Stat->SetValue(12.0);
    a.frame->CheckBox_Stat->SetChecked(true);
    a.frame->CheckBox_Invert->SetChecked(true);
    TStringList written = a.Written();

    Panel b;
    ConfigIOT reader(&written);
    b.frame->SetConfiguration(reader, " 0", 1);
    // Equal texts mean the same keys, values and order. The checks below also confirm that the
    // values reached the input and the frame and are not merely written back.
    EXPECT_EQ(b.Written().Text(), written.Text());
    EXPECT_TRUE(b.input.IsAutoRanged());
    EXPECT_DOUBLE_EQ(b.frame->Fmin(), 25.5);
    EXPECT_DOUBLE_EQ(b.frame->Fmax(), 3000.0);
    EXPECT_EQ(b.frame->GetRecordCount(), 12);
    EXPECT_TRUE(b.frame->Inverted());
    EXPECT_DOUBLE_EQ(b.frame->UnitFactor(), a.frame->UnitFactor());
}

TEST(ScopeSignalFrame, InversionComesFromReverseInSettingsOfVersion107OrOlder) {
    struct Case {
        const char* version;
        bool inverted;
    };
    // For "1.7" and "1.6" the Reverse line decides, so Invert=1 with Reverse=0 is not inverted.
    // For "1.8", or without a version line, Invert decides. The second panel swaps both values, so
    // a fixed result could not pass.
    const Case cases[] = {{"1.7", false}, {"1.6", false}, {"1.8", true}, {nullptr, true}};
    for (const Case& c : cases) {
        Panel panel;
        std::vector<std::string> lines = {"Invert 0=1", "Reverse 0=0"};
        if (c.version != nullptr)
            lines.push_back(std::string("Version=") + c.version);
        panel.Read(lines);
        EXPECT_EQ(panel.frame->Inverted(), c.inverted) << (c.version ? c.version : "none");
        // And the other way round.
        Panel other;
        std::vector<std::string> swapped = {"Invert 0=0", "Reverse 0=1"};
        if (c.version != nullptr)
            swapped.push_back(std::string("Version=") + c.version);
        other.Read(swapped);
        EXPECT_EQ(other.frame->Inverted(), !c.inverted) << (c.version ? c.version : "none");
    }
}

TEST(ScopeSignalFrame, UnknownInputIdentifierLeavesTheInputAlone) {
    Panel panel;
    panel.Read({"Input 0=K9 - nowhere", "Gain 0=1"});
    EXPECT_EQ(panel.analog.GetCurrentInput(), &panel.input);
    // The gain is read after the unknown input and still applied, so one unusable setting does not
    // stop the others.
    EXPECT_EQ(panel.input.GetGain(), 1);
}

// --------------------------------------------------------------- playback

TEST(ScopeSignalFrame, PlaybackStatesWithoutAChannelNeverStartASound) {
    Panel panel;
    TFrame_SignalOsk& f = *panel.frame;
    // 0 is the state with the button disabled, 2 the state ready to play. Without a channel a
    // click leaves it at 2.
    EXPECT_EQ(f.PlayState(), 0);
    f.EnablePlayback();
    EXPECT_EQ(f.PlayState(), 2);
    EXPECT_TRUE(f.MediaButton->Enabled());
    // Nothing to play: the request is ignored.
    f.MediaButton->Click();
    EXPECT_EQ(f.PlayState(), 2);
    EXPECT_FALSE(f.PlaybackRunning());
    f.ResetPlayback();
    EXPECT_EQ(f.PlayState(), 0);
    EXPECT_FALSE(f.MediaButton->Enabled());
    // Resetting also brings back the play symbol, whatever the state was before.
    EXPECT_EQ(f.MediaButton->Symbol(), msPlay);
    f.StopPlayback(); // not playing: nothing happens
    EXPECT_EQ(f.PlayState(), 0);
}

} // namespace
