// The data logger's settings through the manager's commands: every window
// key read back as written, the post-trigger keys of old workspaces, the
// overall combination, the limits on damaged values, and the passes.
#include "TabrinRigSupport.h"
#include "TabrinSignalFrame.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using tabrin_rig::TabrinRig;

// The window's own keys, in the order they are written.
const char* const kWindowKeys[] = {
    "Tab",           "ReadOnly",         "NumChannels",           "DChSwitch",
    "DChSwitchDev",  "Pretrigger_s",     "Posttrigger_s",         "TargetFilename",
    "FastLogging",   "FastLoggingType",  "CreateDefaultFilenames", "TargetFileformat",
    "LogBlockByFileCount", "LogBlockByLowMem", "LogBlockByDeadTime", "LogBlockFileCount",
    "LogBlockLowMem", "LogBlockDeadTime", "LogEvent",              "DeleteIncomplete",
    "LastValueOnly", "OverallLogic",     "Outputs",
};

std::vector<std::string> KeysInOrder(const std::vector<std::string>& lines) {
    std::vector<std::string> keys;
    for (const std::string& line : lines)
        keys.push_back(line.substr(0, line.find('=')));
    return keys;
}

} // namespace

TEST(SettingsTest, EveryWindowKeyIsReadBackAsWritten) {
    std::string digitalInput;
    {
        TabrinRig probe;
        ASSERT_GE(probe.form->ComboBox_DInputs->Items()->Count(), 2);
        digitalInput = probe.form->ComboBox_DInputs->Items()->Strings(1).ToUtf8();
    }
    const std::vector<std::pair<std::string, std::string>> keys = {
        {"Tab", "3"},
        {"NumChannels", "3"},
        {"DChSwitch", "1"},
        {"DChSwitchDev", digitalInput},
        {"Pretrigger_s", "2.5"},
        {"Posttrigger_s", "90"},
        {"TargetFilename", "/tmp/logger/%n %J.dat"},
        {"FastLogging", "1"},
        {"FastLoggingType", "1"},
        {"CreateDefaultFilenames", "0"},
        {"TargetFileformat", "2"},
        {"LogBlockByFileCount", "1"},
        {"LogBlockByLowMem", "1"},
        {"LogBlockByDeadTime", "1"},
        {"LogBlockFileCount", "25"},
        {"LogBlockLowMem", "500"},
        {"LogBlockDeadTime", "60"},
        {"LogEvent", "0"},
        {"DeleteIncomplete", "1"},
        {"LastValueOnly", "1"},
        {"OverallLogic", "1"},
    };
    std::vector<std::string> saved = {"Version=1.9"};
    for (const auto& [key, value] : keys)
        saved.push_back(key + "=" + value);
    TabrinRig rig({}, saved);
    for (const auto& [key, value] : keys)
        EXPECT_EQ(rig.WrittenValue(key), value) << key;

    // The controls took the values, not only the written lines.
    TForm_Tabrin& f = *rig.form;
    EXPECT_EQ(f.numChannels, 3);
    EXPECT_EQ(f.PageControl_Settings->ActivePage(), f.TabSheet_Record);
    EXPECT_TRUE(f.CheckBox_DInput->Checked());
    EXPECT_TRUE(f.ComboBox_DInputs->Enabled());
    EXPECT_EQ(f.pretriggerTime, 2.5);
    EXPECT_EQ(f.posttriggerTime, 90.0);
    EXPECT_EQ(f.MaskEdit_Posttrigger->Text().ToUtf8(), "00:01:30");
    EXPECT_EQ(f.signalsMode, 1);
    EXPECT_EQ(f.BytesPerValue, 4);
    EXPECT_EQ(f.dataRateMode, 1);
    EXPECT_TRUE(f.Edit_Filename->Enabled()) << "own names: the field is open";
    EXPECT_TRUE(f.VrNumEdit_DeadTime->Enabled());
    EXPECT_EQ(f.VrNumEdit_LowMem->Value(), 500.0);
    EXPECT_EQ(f.overallLogic, 1);
    EXPECT_TRUE(f.RadioButton_And->Checked());
    EXPECT_FALSE(f.RadioButton_Or->Checked());

    // What the loaded window writes loads into an equal window.
    TabrinRig again({}, rig.WrittenLines());
    for (const auto& [key, value] : keys)
        EXPECT_EQ(again.WrittenValue(key), value) << key;
}

TEST(SettingsTest, WindowKeysFollowTheBaseKeysInTheirOrder) {
    TabrinRig rig;
    const std::vector<std::string> keys = KeysInOrder(rig.WrittenLines());
    std::size_t at = 0;
    for (const char* key : kWindowKeys) {
        const auto it = std::find(keys.begin() + static_cast<std::ptrdiff_t>(at), keys.end(), key);
        ASSERT_NE(it, keys.end()) << key << " missing or out of order";
        at = static_cast<std::size_t>(it - keys.begin());
    }
    EXPECT_LT(std::find(keys.begin(), keys.end(), "IDNr") - keys.begin(),
              std::find(keys.begin(), keys.end(), "Tab") - keys.begin());
    // The split post-trigger keys of old workspaces are only read.
    for (const char* readOnly : {"Posttrigger_m", "Posttrigger_h"})
        EXPECT_EQ(std::find(keys.begin(), keys.end(), readOnly), keys.end()) << readOnly;
}

TEST(SettingsTest, EmptyConfigurationKeepsTheDefaults) {
    TabrinRig fresh;
    TabrinRig loaded({}, {"Version=1.9"});
    const std::vector<std::pair<std::string, std::string>> defaults = {
        {"Tab", "0"},           {"ReadOnly", "0"},          {"NumChannels", "1"},
        {"DChSwitch", "0"},     {"Pretrigger_s", "0"},      {"Posttrigger_s", "0"},
        {"TargetFilename", "%n %J-%M-%d %h-%m-%s"},          {"FastLogging", "0"},
        {"FastLoggingType", "0"}, {"CreateDefaultFilenames", "1"}, {"TargetFileformat", "0"},
        {"LogBlockByFileCount", "0"}, {"LogBlockByLowMem", "0"}, {"LogBlockByDeadTime", "0"},
        {"LogBlockFileCount", "10"}, {"LogBlockLowMem", "10"}, {"LogBlockDeadTime", "10"},
        {"LogEvent", "1"},      {"DeleteIncomplete", "0"},  {"LastValueOnly", "0"},
        {"OverallLogic", "0"},  {"Outputs", "0"},
    };
    for (TabrinRig* rig : {&fresh, &loaded})
        for (const auto& [key, value] : defaults)
            EXPECT_EQ(rig->WrittenValue(key), value) << key;
    EXPECT_EQ(loaded.form->numChannels, 1);
}

TEST(SettingsTest, PosttriggerTimeFromOldAndNewWorkspaces) {
    const struct {
        std::vector<std::string> lines;
        double seconds;
        const char* shown;
    } cases[] = {
        // Up to version 1.7 the time was split into hours, minutes, seconds.
        {{"Version=1.7", "Posttrigger_h=1", "Posttrigger_m=30"}, 5400, "01:30:00"},
        {{"Version=1.07", "Posttrigger_s=20", "Posttrigger_m=1"}, 80, "00:01:20"},
        {{"Version=1.7"}, 0, "00:00:00"},
        // Newer ones store seconds only; the split keys are ignored.
        {{"Version=1.9", "Posttrigger_s=75", "Posttrigger_h=1"}, 75, "00:01:15"},
        {{"Version=1.9", "Posttrigger_h=1"}, 0, "00:00:00"},
        {{"Posttrigger_s=12"}, 12, "00:00:12"},
        // Damaged values stay inside 0 .. four days.
        {{"Version=1.9", "Posttrigger_s=-5"}, 0, "00:00:00"},
        {{"Version=1.9", "Posttrigger_s=1e9"}, 345600, "96:00:00"},
        {{"Version=1.7", "Posttrigger_h=200"}, 345600, "96:00:00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines.back());
        TabrinRig rig({}, c.lines);
        EXPECT_EQ(rig.form->posttriggerTime, c.seconds);
        EXPECT_EQ(rig.form->MaskEdit_Posttrigger->Text().ToUtf8(), c.shown);
        EXPECT_EQ(rig.WrittenValue("Posttrigger_s"), std::to_string(static_cast<int>(c.seconds)));
    }
}

TEST(SettingsTest, OutOfRangeValuesAreLimitedOrIgnored) {
    const struct {
        std::string line;
        const char* key;
        const char* written;
    } cases[] = {
        {"NumChannels=7", "NumChannels", "4"},
        {"NumChannels=-3", "NumChannels", "1"},
        {"Tab=9", "Tab", "0"},
        {"Tab=-1", "Tab", "0"},
        {"Pretrigger_s=45", "Pretrigger_s", "30"},
        {"Pretrigger_s=-2", "Pretrigger_s", "0"},
        {"TargetFileformat=3", "TargetFileformat", "0"},
        {"LogEvent=5", "LogEvent", "1"},
        {"FastLoggingType=2", "FastLoggingType", "0"},
        {"OverallLogic=2", "OverallLogic", "0"},
        {"OverallLogic=x", "OverallLogic", "0"},
        {"LogBlockFileCount=5000", "LogBlockFileCount", "1000"},
        {"LogBlockDeadTime=abc", "LogBlockDeadTime", "10"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        TabrinRig rig({}, {"Version=1.9", c.line});
        EXPECT_EQ(rig.WrittenValue(c.key), c.written);
    }
}

TEST(SettingsTest, OverallCombinationSurvivesSaving) {
    TabrinRig rig;
    TForm_Tabrin& f = *rig.form;
    f.RadioButton_And->Click();
    EXPECT_EQ(f.overallLogic, 1);
    TabrinRig loaded({}, rig.WrittenLines());
    EXPECT_EQ(loaded.form->overallLogic, 1);
    EXPECT_TRUE(loaded.form->RadioButton_And->Checked());
    // A workspace from before the key combines with "ODER".
    TabrinRig old({}, {"Version=1.9", "NumChannels=2"});
    EXPECT_EQ(old.form->overallLogic, 0);
    EXPECT_TRUE(old.form->RadioButton_Or->Checked());
}

TEST(SettingsTest, FirstPassChoosesChannelOnesInput) {
    TabrinRig rig;
    TForm_Tabrin& f = *rig.form;
    // The rig's creation sequence hands over input 0.
    EXPECT_EQ(f.GetChannel(0)->AnalogInput(), rig.inputs[0].get());
    TStringList lines;
    lines.Add("Input 0=" + rig.inputs[2]->GetChannelID());
    lines.Add("Input 0x=nothing");
    rig.Apply(lines, 0);
    EXPECT_EQ(f.GetChannel(0)->AnalogInput(), rig.inputs[2].get());
    // An unknown input keeps the choice.
    TStringList unknown;
    unknown.Add("Input 0=no such input");
    rig.Apply(unknown, 0);
    EXPECT_EQ(f.GetChannel(0)->AnalogInput(), rig.inputs[2].get());
    // Pass 2 reads nothing of the window.
    const std::vector<std::string> before = rig.WrittenLines();
    rig.Apply({"NumChannels=3", "Tab=2"}, 2);
    EXPECT_EQ(f.numChannels, 1);
    EXPECT_EQ(rig.WrittenLines(), before);
}

TEST(SettingsTest, AcousticPageNeedsABandwidthBeyondTheAudibleRange) {
    for (double cutOff : {40000.0, 20000.0, 15000.0}) {
        SCOPED_TRACE(cutOff);
        tabrin_rig::RigOptions options;
        options.cutOff = cutOff;
        TabrinRig rig(options);
        for (int i = 0; i < TabrinChannelCount; ++i) {
            const TSignalFrame* frame = rig.Channel(i)->SignalFrame;
            ASSERT_NE(frame, nullptr);
            ASSERT_NE(frame->TabSheet_Acoustic, nullptr);
            EXPECT_EQ(frame->TabSheet_Acoustic->TabVisible(), cutOff > 20000.0) << i;
        }
    }
}

TEST(SettingsTest, SavedRunningLoggerSwitchesOnAfterLoading) {
    TabrinRig stopped({}, {"Version=1.9", "SwitchedOn=0"});
    EXPECT_FALSE(stopped.form->SwitchedOn);
    TabrinRig running({}, {"Version=1.9", "SwitchedOn=1"});
    EXPECT_TRUE(running.form->SwitchedOn);
    EXPECT_TRUE(running.form->Visible()) << "the window is shown";
}

// The manager's band limits (pass 3) reach every channel's filter and
// restart a running logger; a stopped one stays stopped.
TEST(SettingsTest, BandLimitsPassRestartsOnlyARunningLogger) {
    TabrinRig rig;
    TForm_Tabrin& f = *rig.form;
    rig.SetSine(0, 1.0, 100.0);
    auto notifications = [&] { return rig.manager.Count(InstrumentRequest::OnOffChanged); };
    int before = notifications();
    rig.Apply(std::vector<std::string>{"Version=1.9"}, 3);
    EXPECT_EQ(notifications(), before);
    EXPECT_FALSE(f.SwitchedOn);
    ASSERT_EQ(rig.SwitchOn(), 0);
    before = notifications();
    rig.Apply(std::vector<std::string>{"Version=1.9"}, 3);
    EXPECT_EQ(notifications() - before, 2);
    EXPECT_TRUE(f.SwitchedOn);
    rig.SwitchOff();
}
