// The training program itself, run as its main runs it: headless in a
// program folder laid out as scripts/run lays it out (the meter plug-in
// beside the program, the shipped demo settings, sensors and workspace), for
// a few seconds of the manual clock, which the message loop advances from
// timer to timer.
#include "trainerprogram.h"

#include "Clock.h"
#include "Dialogs.h"
#include "ExtCtrls.h"
#include "Logger.h"
#include "StdCtrls.h"
#include "TempDir.h"
#include "daqmanager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// What the meters show while the program runs.
struct MeterReadingT {
    std::string caption;
    std::string value;
};

class TrainerProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        DialogService().Reset();
        fs::create_directories(Prog());
        fs::copy_file(PX_METER_PLUGIN, Prog() + "/Pellam.pxi");
        tmp.write("prog/Pexaro.ini", "[General]\r\nBaseDir=base\r\n");
        fs::create_directories(Config());
        for (const char* name : {"Pexaro.ini", "Sensors.Template.ini", "TrainerDemo.pws"})
            fs::copy_file(fs::path(PX_TRAINER_DEMO_DIR) / name, fs::path(Config()) / name);
        // The single-instance lock of this run only.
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
    std::string Config() const { return tmp.file("prog/base/1.9.0/ConfigTrainer"); }
    std::set<std::string> Pictures() const {
        std::set<std::string> names;
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(tmp.file("screens"), ec))
            names.insert(entry.path().filename().string());
        return names;
    }

    ScopedManualClock clock;
    TempDirT tmp{"trainer"};
    ScopedEnvT home{"HOME", tmp.file("home").c_str()};
    ScopedEnvT runtime{"XDG_RUNTIME_DIR", tmp.file("runtime").c_str()};
    ScopedEnvT screens{"PX_SCREEN_DIR", tmp.file("screens").c_str()};
    ScopedEnvT exitAfter{"PX_EXIT_AFTER", "3"};
};

TEST_F(TrainerProgramTest, RunsTheDemoWorkspaceHeadlessAndLeavesPicturesOfItsWindows) {
    // Looks at the meters shortly before the program closes itself.
    std::vector<MeterReadingT> meters;
    TTimer probe(nullptr);
    probe.SetInterval(2500);
    probe.OnTimer = [&](TObject*) {
        probe.SetEnabled(false);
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
    EXPECT_EQ(RunKorvelTrainer(start), 0);

    EXPECT_EQ(ProgramEdition(), 1);
    const std::set<std::string> pictures = Pictures();
    std::string listed;
    for (const std::string& name : pictures)
        listed += name + " ";
    // The main window's caption "Korvel - RT    Trainer    1.9.0" as a file name.
    EXPECT_TRUE(pictures.count("Korvel_-_RT_Trainer_1.9.0.png")) << listed;
    // "Messkanäle", shown by the workspace.
    EXPECT_TRUE(pictures.count("Messkan_le.png")) << listed;
    int meterPictures = 0;
    for (const std::string& name : pictures)
        meterPictures += name.rfind("Pellam", 0) == 0 ? 1 : 0;
    EXPECT_EQ(meterPictures, 3) << listed;

    // Every meter of the workspace measures its simulated channel.
    ASSERT_EQ(meters.size(), 3u);
    for (const MeterReadingT& meter : meters) {
        SCOPED_TRACE(meter.caption);
        EXPECT_NE(meter.value, "0");
        EXPECT_NE(meter.value.find_first_of("123456789"), std::string::npos) << meter.value;
    }
    EXPECT_TRUE(DialogService().Asked().empty());

    // The shut-down wrote the settings back and kept the sensors.
    const std::string settings = tmp.read("prog/base/1.9.0/ConfigTrainer/Pexaro.ini");
    EXPECT_NE(settings.find("LastWorkspace=TrainerDemo.pws"), std::string::npos) << settings;
    EXPECT_NE(tmp.read("prog/base/1.9.0/ConfigTrainer/Sensors.ini").find("Serial=1003"),
              std::string::npos);
    EXPECT_FALSE(fs::exists(tmp.file("home/Documents/Pexaro")));
}

} // namespace
