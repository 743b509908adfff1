// The plug-in as the manager sees it: a module loaded by path whose four
// exports name the band analyzer's type and version and create windows that
// take only type 456 with command 102; the manager's creation sequence and
// its settings passes.
#include "FennicBandForm.h"
#include "FennicBandRigSupport.h"
#include "RecordingManager.h"

#include <gtest/gtest.h>

#include "PluginModule.h"

#include <climits>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using fennicband_rig::FennicBandRig;

class PluginTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(module.Load(FENNICBAND_MODULE_PATH)) << module.error; }

    PluginModule module;
};

TEST_F(PluginTest, TypesAndVersions) {
    const struct {
        int index;
        int type;
    } cases[] = {{0, 456}, {1, -1}, {2, -1}, {-1, -1}, {INT_MAX, -1}, {INT_MIN, -1}};
    for (const auto& c : cases) {
        EXPECT_EQ(module.GetInstrument(c.index), c.type) << c.index;
        EXPECT_EQ(module.GetMajorVersion(c.index), 1);
        EXPECT_EQ(module.GetMinorVersion(c.index), 9);
    }
}

// The type argument of the export is not read; command 102 takes only 456
// and leaves a window alone with any other number.
TEST_F(PluginTest, WindowsTakeOnlyTheirTypeFromCommand102) {
    RecordingManager manager;
    const struct {
        unsigned type;
        int result;
    } cases[] = {{456, 0}, {0, -100}, {455, -100}, {420, -100}, {UINT_MAX, -100}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        std::unique_ptr<TComInstrument> window(module.Create(&manager, 0));
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->MajorVersion, 1);
        EXPECT_EQ(window->MinorVersion, 9);
        auto* form = dynamic_cast<TForm_FennicBand*>(window.get());
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->GetTypeNumber(), 456);
        unsigned t = c.type;
        EXPECT_EQ(window->VirtF(102, &t), c.result);
        EXPECT_EQ(form->GetTypeNumber(), 456);
        EXPECT_EQ(form->ReportTree1->InstrumentID, c.result == 0 ? 456 : -1);
    }
}

// Commands the window answers without doing anything.
TEST(PluginCommandsTest, IgnoredCommandsChangeNothing) {
    FennicBandRig rig;
    TForm_FennicBand* form = rig.form;
    const int mode = form->Mode;
    const std::size_t bands = form->MidFrequencies.size();
    std::uint8_t order = 8;
    EXPECT_EQ(form->VirtF(104, &order), 0);
    int kind = 0;
    EXPECT_EQ(form->VirtF(406, &kind), 0);
    EXPECT_EQ(form->VirtF(501, nullptr), 0);
    EXPECT_EQ(form->VirtF(312, nullptr), 0);
    EXPECT_EQ(form->Mode, mode);
    EXPECT_EQ(form->MidFrequencies.size(), bands);
    EXPECT_FALSE(form->SwitchedOn);
}

// Switching on and off by command: the manager hears of each change once,
// a second switch-off is silent.
TEST(PluginCommandsTest, SwitchOnAndOffNotifyTheManagerOnce) {
    FennicBandRig rig;
    const int before = rig.OnOffNotifications();
    EXPECT_EQ(rig.SwitchOn(), 0);
    EXPECT_TRUE(rig.form->SwitchedOn);
    EXPECT_EQ(rig.OnOffNotifications(), before + 1);
    EXPECT_EQ(rig.SwitchOff(), 0);
    EXPECT_FALSE(rig.form->SwitchedOn);
    EXPECT_EQ(rig.OnOffNotifications(), before + 2);
    EXPECT_EQ(rig.SwitchOff(), 0);
    EXPECT_EQ(rig.OnOffNotifications(), before + 2);
}

// Settings kind 0 names channel 1's input; the settings a running window
// writes bring a new window back into the running state with kind 2 only,
// and a stopped window's settings leave it stopped.
TEST(PluginCommandsTest, SettingsKindsRestoreInputAndRunningState) {
    std::vector<std::string> runningLines;
    std::vector<std::string> stoppedLines;
    {
        FennicBandRig rig;
        EXPECT_EQ(rig.Channel(0)->GetInput24()->GetCurrentInput(), rig.inputs[0].get());
        TStringList stopped = rig.Written();
        for (int i = 0; i < stopped.Count(); ++i)
            stoppedLines.push_back(stopped[i].ToUtf8());
        rig.SwitchOn();
        TStringList running = rig.Written();
        for (int i = 0; i < running.Count(); ++i)
            runningLines.push_back(running[i].ToUtf8());
    }
    {
        FennicBandRig rig({}, stoppedLines);
        EXPECT_FALSE(rig.form->SwitchedOn);
    }
    {
        FennicBandRig rig({}, runningLines);
        EXPECT_TRUE(rig.form->SwitchedOn);
        rig.Cycles(3);
    }
    {
        // Kind 1 alone restores settings but does not start.
        FennicBandRig rig;
        rig.Apply(runningLines, 1);
        EXPECT_FALSE(rig.form->SwitchedOn);
        rig.Apply(runningLines, 2);
        EXPECT_TRUE(rig.form->SwitchedOn);
    }
}

// The training workspace holds one band analyzer; its lines bring a window
// up in the free mode with third-octave bands, measuring.
TEST(PluginCommandsTest, DemoWorkspaceBlockStartsAFreeModeWindow) {
    std::ifstream file(PX_TESTSUPPORT_DIR "/../manager/trainer/demo/TrainerDemo.pws");
    ASSERT_TRUE(file) << "demo workspace not found";
    std::vector<std::string> section;
    std::vector<std::string> band;
    std::string line;
    auto close = [&] {
        for (const std::string& l : section)
            if (l == "IDNr=456")
                band = section;
        section.clear();
    };
    while (std::getline(file, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty() && line.front() == '[')
            close();
        else if (!line.empty())
            section.push_back(line);
    }
    close();
    ASSERT_FALSE(band.empty()) << "no band analyzer in the demo workspace";

    FennicBandRig rig({}, band);
    TForm_FennicBand* form = rig.form;
    EXPECT_EQ(form->Mode, ModeFree);
    EXPECT_EQ(form->ComboBox_BW->GetValue(), 3);
    EXPECT_TRUE(form->SwitchedOn);
    EXPECT_FALSE(form->MidFrequencies.empty());
    rig.SetSine(0, 1.0, 25.0);
    rig.Cycles(3);
    EXPECT_EQ(rig.Channel(0)->RMSValues.size(), form->MidFrequencies.size());
    // The peak finder marks the sine's band once the window has settled.
    EXPECT_TRUE(form->PeakFinderOn);
    rig.RunUntilSettled();
    rig.Cycles(2);
    const std::vector<PeakDataT>& peaks = rig.Channel(0)->Peaks;
    ASSERT_FALSE(peaks.empty());
    EXPECT_EQ(peaks.front().NominalFrequency, 25.0);
}

} // namespace
