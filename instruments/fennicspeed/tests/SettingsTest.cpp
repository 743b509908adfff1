// The window's settings in the workspace: the keys it writes and their order,
// every key read back into its control (kind 1), the manager's input lines
// (kind 0), the running state (kind 2), and the old channel keys of earlier
// versions.
#include "FennicSpeedFrameSignal.h"
#include "FennicSpeedRigSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using fennicspeed_rig::FennicSpeedRig;
using fennicspeed_rig::RigOptions;

using fennicspeed_rig::Utf8;

std::vector<std::string> Keys(const TStringList& lines) {
    std::vector<std::string> keys;
    for (int i = 0; i < lines.Count(); ++i) {
        const std::string line = Utf8(lines[i]);
        keys.push_back(line.substr(0, line.find('=')));
    }
    return keys;
}

std::string Value(const TStringList& lines, const char* key) {
    const int at = lines.IndexOfName(key);
    return at < 0 ? std::string("<missing>") : Utf8(lines.Values(key));
}

template <class C> C* Named(TForm_FennicSpeed* form, const char* name) {
    return dynamic_cast<C*>(form->FindComponent(name));
}

// Window keys in the order they are written, after the base keys and with
// the channel keys between "SpeedSourceDenom" and "Method".
const std::vector<std::string> kWindowKeys = {
    "Tab",           "NumChannels",    "DInput 0",     "SpeedSourceNom",  "SpeedSourceDenom",
    "Method",        "FreqResolution", "MinFreq",      "MaxFreq",         "Precision",
    "SpeedAveraging", "SpeedMonitoring", "MaxSpeedChange", "YGrid",        "YDiff",
    "YAutoScale",    "YZoomMode",      "fUnit",        "fGrid",           "fDiff",
    "fMin",          "fMax",           "fAutoScale",   "ShowTimeChart",   "ShowRev",
    "PhaseChartSize", "FAxisTransformation", "CursorOn 0", "Cursor_f 0",   "CursorOn 1",
    "Cursor_f 1",    "TabAutoOpen",    "DataDestination", "Filename",     "DataFormat",
    "StorageMethod", "StorageClock"};

TEST(FennicSpeedSettings, WindowKeysFollowTheBaseKeysInTheirOrderWithTheirDefaults) {
    FennicSpeedRig rig;
    const TStringList lines = rig.Written();
    const std::vector<std::string> keys = Keys(lines);
    std::size_t last = 0;
    for (const std::string& key : kWindowKeys) {
        SCOPED_TRACE(key);
        const auto at = std::find(keys.begin(), keys.end(), key);
        ASSERT_NE(at, keys.end());
        const auto position = static_cast<std::size_t>(at - keys.begin());
        EXPECT_GT(position, last);
        last = position;
    }
    // The base keys come first.
    const auto base = std::find(keys.begin(), keys.end(), "EnumIndex");
    ASSERT_NE(base, keys.end());
    EXPECT_LT(base - keys.begin(), std::find(keys.begin(), keys.end(), "Tab") - keys.begin());

    const struct {
        const char* key;
        const char* value;
    } defaults[] = {{"NumChannels", "1"},      {"Method", "2"},         {"SpeedAveraging", "0"},
                    {"SpeedMonitoring", "0"},  {"DataDestination", "0"}, {"Filename", "Daten.bmp"},
                    {"DataFormat", "0"},       {"StorageMethod", "0"},  {"StorageClock", "24:00:00"},
                    {"FAxisTransformation", "1"}, {"CursorOn 0", "0"},   {"CursorOn 1", "0"},
                    {"YZoomMode", "0"}};
    for (const auto& d : defaults)
        EXPECT_EQ(Value(lines, d.key), d.value) << d.key;
    EXPECT_EQ(Value(lines, "DInput 0"), Utf8(rig.inputs[0]->GetChannelID()));
}

// Settings of another window, read by a new one, are written back alike:
// every key reached its control.
TEST(FennicSpeedSettings, EveryKeyRoundTripsThroughANewWindow) {
    std::vector<std::string> stored;
    {
        FennicSpeedRig rig;
        const std::vector<std::string> changes = {
            "NumChannels=3",       "SpeedSourceNom=3",     "SpeedSourceDenom=2",
            "Method=4",            "FreqResolution=4",     "Precision=3",
            "SpeedAveraging=1",    "SpeedMonitoring=1",    "MaxSpeedChange=120",
            "YGrid=1",             "YDiff=2",              "YAutoScale=1",
            "YZoomMode=2",         "fGrid=1",              "fDiff=0",
            "fAutoScale=1",        "ShowTimeChart=0",      "ShowRev=0",
            "PhaseChartSize=2",    "FAxisTransformation=0", "TabAutoOpen=0",
            "DataDestination=1",   "Filename=/tmp/lauf.bmp", "DataFormat=3",
            "StorageMethod=1",     "StorageClock=00:05:00", "CursorOn 0=1",
            "Cursor_f 0=600",      "Tab=2",               "fMin=100",
            "fMax=2000"};
        rig.Apply(changes, 1);
        const TStringList written = rig.Written();
        const struct {
            const char* key;
            const char* value;
        } expected[] = {{"NumChannels", "3"},      {"Method", "4"},
                        {"FreqResolution", "4"},   {"Precision", "3"},
                        {"SpeedAveraging", "1"},   {"SpeedMonitoring", "1"},
                        {"YGrid", "1"},            {"YDiff", "2"},
                        {"YAutoScale", "1"},       {"YZoomMode", "2"},
                        {"fGrid", "1"},            {"fDiff", "0"},
                        {"fAutoScale", "1"},       {"ShowTimeChart", "0"},
                        {"ShowRev", "0"},          {"PhaseChartSize", "2"},
                        {"FAxisTransformation", "0"}, {"TabAutoOpen", "0"},
                        {"DataDestination", "1"},  {"Filename", "/tmp/lauf.txt"},
                        {"DataFormat", "3"},       {"StorageMethod", "1"},
                        {"StorageClock", "00:05:00"}, {"CursorOn 0", "1"},
                        {"Cursor_f 0", "600"},     {"Tab", "2"},
                        {"fMin", "100"},           {"fMax", "2000"}};
        for (const auto& e : expected)
            EXPECT_EQ(Value(written, e.key), e.value) << e.key;
        EXPECT_DOUBLE_EQ(rig.form->SpeedFactor, 1.5);
        EXPECT_EQ(rig.form->Timer_Storage->Interval(), 300000u);
        // Channels 1 to 3 write their keys, channel 4 none.
        EXPECT_NE(written.IndexOfName("Input 2"), -1);
        EXPECT_EQ(written.IndexOfName("Input 3"), -1);
        for (int i = 0; i < written.Count(); ++i)
            stored.push_back(Utf8(written[i]));
    }
    FennicSpeedRig again(RigOptions{}, stored);
    const TStringList rewritten = again.Written();
    std::vector<std::string> second;
    for (int i = 0; i < rewritten.Count(); ++i)
        second.push_back(Utf8(rewritten[i]));
    // The report tree's own keys are compared by the report test.
    const auto own = [](std::vector<std::string>& lines) {
        std::erase_if(lines, [](const std::string& l) { return l.rfind("Report", 0) == 0; });
    };
    own(second);
    own(stored);
    EXPECT_EQ(second, stored) << [&] {
        std::string diff;
        for (std::size_t i = 0; i < std::max(second.size(), stored.size()); ++i)
            if (i >= second.size() || i >= stored.size() || second[i] != stored[i])
                diff += (i < stored.size() ? stored[i] : "-") + " | " +
                        (i < second.size() ? second[i] : "-") + "\n";
        return diff;
    }();
}

TEST(FennicSpeedSettings, ValuesOutsideTheirChoicesLeaveTheControls) {
    FennicSpeedRig rig;
    TForm_FennicSpeed* form = rig.form;
    form->RadioButton_PNG->SetChecked(true);
    const int tab = form->PageControl_Settings->ActivePageIndex();
    rig.Apply({"DataFormat=7", "StorageMethod=5", "Tab=99", "Method=9", "NumChannels=12"}, 1);
    EXPECT_TRUE(form->RadioButton_PNG->Checked());
    EXPECT_EQ(form->StorageMethod, 0);
    EXPECT_EQ(form->PageControl_Settings->ActivePageIndex(), tab);
    EXPECT_EQ(form->Method, 2);
    EXPECT_EQ(form->NumChannels, 4);

    // A hidden page is not chosen either.
    form->TabSheet_Report->SetTabVisible(false);
    const int report = form->PageControl_Settings->PageCount() - 1;
    rig.Apply({"Tab=" + std::to_string(report)}, 1);
    EXPECT_EQ(form->PageControl_Settings->ActivePageIndex(), tab);
}

// The channels are added before their keys are read: channel 3's own keys
// reach it on a window that had one channel.
TEST(FennicSpeedSettings, ChannelKeysReachChannelsAddedByTheCount) {
    FennicSpeedRig rig;
    rig.Apply({"NumChannels=3", "OpMode 2=1", "OpMode 1=3"}, 1);
    EXPECT_EQ(rig.form->NumChannels, 3);
    EXPECT_EQ(rig.Channel(2)->OpMode, FennicSpeedChannel::ModeSum);
    EXPECT_EQ(rig.Channel(1)->OpMode, FennicSpeedChannel::ModeAcoustic);
    EXPECT_EQ(rig.Channel(0)->OpMode, FennicSpeedChannel::ModeOrder);
}

TEST(FennicSpeedSettings, TransformationKeyIsFoundInAnyCase) {
    for (const char* key : {"FAxisTransformation", "fAxisTransformation"}) {
        SCOPED_TRACE(key);
        FennicSpeedRig rig;
        rig.Apply({std::string(key) + "=0"}, 1);
        EXPECT_EQ(rig.form->FAxisTransformation, 0);
        if (auto* original = Named<TSpeedButton>(rig.form, "SpeedButton_fOriginal")) {
            EXPECT_TRUE(original->Down());
        }
    }
}

TEST(FennicSpeedSettings, SpeedRangeInEitherUnitGivesTheSameHertz) {
    const struct {
        const char* unit;
        const char* low;
        const char* high;
    } cases[] = {{"0", "1", "50"}, {"1", "60", "3000"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.unit);
        FennicSpeedRig rig;
        rig.Apply({std::string("fUnit=") + c.unit, std::string("MinFreq=") + c.low,
                   std::string("MaxFreq=") + c.high},
                  1);
        EXPECT_DOUBLE_EQ(rig.form->MinSpeedHz, 1.0);
        EXPECT_DOUBLE_EQ(rig.form->MaxSpeedHz, 50.0);
    }
    // A pair the range input refuses leaves the range.
    FennicSpeedRig rig;
    rig.Apply({"fUnit=0", "MinFreq=30", "MaxFreq=20"}, 1);
    EXPECT_DOUBLE_EQ(rig.form->MinSpeedHz, 1.0);
    EXPECT_DOUBLE_EQ(rig.form->MaxSpeedHz, 50.0);
}

TEST(FennicSpeedSettings, OldChannelKeysGiveModeAndOrder) {
    const struct {
        std::vector<std::string> lines;
        int mode;
        double nom, den;
    } cases[] = {
        {{"Version=1.7", "OrderButton 0=0", "PreFilter 0=1", "Order 0=3"}, 2, 3.0, 1.0},
        {{"Version=1.7", "OrderButton 0=1", "PreFilter 0=0", "Order 0=0"}, 0, 1.0, 2.0},
        {{"Version=1.7", "OrderButton 0=0", "PreFilter 0=0"}, 1, 1.0, 1.0},
        {{"Version=1.9", "OpMode 0=3", "OrderNom 0=5", "OrderDen 0=4", "Order 0=7"}, 3, 5.0, 4.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines.back());
        FennicSpeedRig rig;
        rig.Apply(c.lines, 1);
        const FennicSpeedChannel* channel = rig.Channel(0);
        EXPECT_EQ(channel->OpMode, c.mode);
        if (c.mode != 1) {
            EXPECT_DOUBLE_EQ(channel->Frame->VrNumEdit_OrderNom->Value(), c.nom);
            EXPECT_DOUBLE_EQ(channel->Frame->VrNumEdit_OrderDen->Value(), c.den);
        }
    }
}

TEST(FennicSpeedSettings, InputLinesChooseChannelOneInputAndTheSpeedSource) {
    FennicSpeedRig rig;
    rig.Apply({"Input 0=" + Utf8(rig.inputs[2]->GetChannelID()),
               "DInput 0=" + Utf8(rig.inputs[3]->GetDChannelID())},
              0);
    EXPECT_EQ(rig.Channel(0)->GetInput24()->GetCurrentInput(), rig.inputs[2].get());
    EXPECT_EQ(rig.form->ComboBox_Trigger->ItemIndex(), 3);
    // Unknown names leave both.
    rig.Apply({"Input 0=nirgends", "DInput 0=nirgends"}, 0);
    EXPECT_EQ(rig.Channel(0)->GetInput24()->GetCurrentInput(), rig.inputs[2].get());
    EXPECT_EQ(rig.form->ComboBox_Trigger->ItemIndex(), 3);
    // Kind 1 falls back to the first speed source.
    rig.Apply({"DInput 0=nirgends"}, 1);
    EXPECT_EQ(rig.form->ComboBox_Trigger->ItemIndex(), 0);
}

TEST(FennicSpeedSettings, RunningStateStartsTheMeasurement) {
    FennicSpeedRig rig;
    rig.SetConstantSpeed(0, 20.0);
    rig.Apply({"SwitchedOn=0"}, 2);
    EXPECT_FALSE(rig.form->SwitchedOn);
    rig.Apply({"SwitchedOn=1"}, 2);
    EXPECT_TRUE(rig.form->SwitchedOn);
}

TEST(FennicSpeedSettings, ReportTreeKeysRoundTrip) {
    std::vector<std::string> stored;
    int reports = 0;
    {
        FennicSpeedRig rig;
        rig.form->ReportTree1->AddReport("Zweiter Bericht");
        reports = rig.form->ComboBox_Reports->Items()->Count();
        const TStringList written = rig.Written();
        for (int i = 0; i < written.Count(); ++i)
            stored.push_back(Utf8(written[i]));
    }
    ASSERT_EQ(reports, 2);
    FennicSpeedRig again(RigOptions{}, stored);
    EXPECT_EQ(again.form->ComboBox_Reports->Items()->Count(), 2);
}

} // namespace
