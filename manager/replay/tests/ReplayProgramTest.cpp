// The replay program itself, run as its main runs it: headless in a program
// folder laid out as scripts/replay lays it out (the meter plug-in beside the
// program, the shipped replay settings and workspace, the demo recording
// beside the workspace), for a few seconds of the manual clock. The play
// button is pressed through the screen watch once the workspace has opened
// the recording.
#include "replayprogram.h"

#include "Clock.h"
#include "Dialogs.h"
#include "ExtCtrls.h"
#include "HVKCipher.h"
#include "Logger.h"
#include "ReplayDemoRecording.h"
#include "StdCtrls.h"
#include "TempDir.h"
#include "daqmanager.h"
#include "timelinereplay.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct MeterReadingT {
    std::string caption;
    std::string value;
};

class ReplayProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        DialogService().Reset();
        fs::create_directories(Prog());
        fs::copy_file(PX_METER_PLUGIN, Prog() + "/Pellam.pxi");
        tmp.write("prog/Pexaro.ini", "[General]\r\nBaseDir=base\r\n");
        fs::create_directories(Config());
        for (const char* name : {"Pexaro.ini", "ReplayDemo.pws"})
            fs::copy_file(fs::path(PX_REPLAY_DEMO_DIR) / name, fs::path(Config()) / name);
        ASSERT_EQ(WriteReplayDemoRecording(UnicodeString(Config() + "/ReplayDemo.hvk"), 10), 0);
        // The program finds the keys on its own, as a separate run does.
        FreeStreamKeys();
        fs::create_directory(tmp.file("runtime"));
        fs::permissions(tmp.file("runtime"), fs::perms::owner_all, fs::perm_options::replace);
    }
    void TearDown() override {
        Application->SetMainForm(nullptr);
        Application->ResetTerminated();
        InitLogger(nullptr);
        SetProgramEdition(0);
        DialogService().Reset();
    }

    std::string Prog() const { return tmp.file("prog"); }
    std::string Config() const { return tmp.file("prog/base/1.9.0/ConfigReplay"); }
    std::set<std::string> Pictures() const {
        std::set<std::string> names;
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(tmp.file("screens"), ec))
            names.insert(entry.path().filename().string());
        return names;
    }

    ScopedManualClock clock;
    TempDirT tmp{"replayprog"};
    ScopedEnvT home{"HOME", tmp.file("home").c_str()};
    ScopedEnvT runtime{"XDG_RUNTIME_DIR", tmp.file("runtime").c_str()};
    ScopedEnvT screens{"PX_SCREEN_DIR", tmp.file("screens").c_str()};
    ScopedEnvT exitAfter{"PX_EXIT_AFTER", "3"};
    ScopedEnvT click{"PX_CLICK", "Form_TimeLine.VrMediaButton_Play"};
};

TEST_F(ReplayProgramTest, PlaysTheDemoRecordingIntoItsMetersAndLeavesPictures) {
    std::vector<MeterReadingT> meters;
    int playState = -1;
    std::size_t commentRows = 0;
    TTimer probe(nullptr);
    probe.SetInterval(2500);
    probe.OnTimer = [&](TObject*) {
        probe.SetEnabled(false);
        if (Form_TimeLine) {
            playState = Form_TimeLine->GetState();
            commentRows = Form_TimeLine->comments.size();
        }
        for (int i = 0; i < Screen->FormCount(); ++i) {
            TForm* form = Screen->Forms(i);
            if (form->ClassName() != "TForm_Pellam")
                continue;
            auto* label = dynamic_cast<TLabel*>(form->FindComponent("Label_Messwert"));
            meters.push_back(
                {form->Caption().ToUtf8(), label ? label->Caption().ToUtf8() : std::string()});
        }
    };
    probe.SetEnabled(true);

    KorvelStartT start;
    start.ProgramDir = UnicodeString(Prog());
    EXPECT_EQ(RunKorvelReplay(start), 0);

    EXPECT_EQ(ProgramEdition(), 2);
    EXPECT_EQ(Form_TimeLine, nullptr);
    const std::set<std::string> pictures = Pictures();
    std::string listed;
    for (const std::string& name : pictures)
        listed += name + " ";
    // The main window's caption "Korvel - Replay    1.9.0" as a file name.
    EXPECT_TRUE(pictures.count("Korvel_-_Replay_1.9.0.png")) << listed;
    EXPECT_TRUE(pictures.count("Messkan_le.png")) << listed;
    int meterPictures = 0;
    for (const std::string& name : pictures)
        meterPictures += name.rfind("Pellam", 0) == 0 ? 1 : 0;
    EXPECT_EQ(meterPictures, 4) << listed;

    // Playing at normal speed when looked at, and every meter shows
    // its replayed channel.
    EXPECT_EQ(playState, ReplayTimelineT::stNormal);
    // The recorded note and the blanked range.
    EXPECT_EQ(commentRows, 2u);
    ASSERT_EQ(meters.size(), 4u);
    for (const MeterReadingT& meter : meters) {
        SCOPED_TRACE(meter.caption);
        EXPECT_NE(meter.value.find_first_of("123456789"), std::string::npos) << meter.value;
    }
    EXPECT_TRUE(DialogService().Asked().empty());

    const std::string settings = tmp.read("prog/base/1.9.0/ConfigReplay/Pexaro.ini");
    EXPECT_NE(settings.find("ShowReplayGraph=1"), std::string::npos) << settings;
    EXPECT_FALSE(fs::exists(tmp.file("home/Documents/Pexaro")));
}

} // namespace
