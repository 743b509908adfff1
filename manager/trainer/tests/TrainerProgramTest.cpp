// The training program itself, run as its main runs it: headless in a
// program folder laid out as scripts/run lays it out (the meter plug-in
// beside the program, the shipped demo settings, sensors and workspace), for
// a few seconds of the manual clock, which the message loop advances from
// timer to timer.
#include "trainerprogram.h"

#include "Controls.h"
#include "DemoWorkspace.h"
#include "Dialogs.h"
#include "ProgramAnswer.h"
#include "ProgramRefusal.h"
#include "ProgramRunFixture.h"
#include "ScreenWatch.h"
#include "VAZInstrument.h"
#include "daqmanager.h"
#include "insmanager.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace program_run_test;

class TrainerProgramTest : public ProgramRunFixtureT {
protected:
    TrainerProgramTest()
        : ProgramRunFixtureT("trainer", "ConfigTrainer", PX_TRAINER_DEMO_DIR,
                             {"Pexaro.ini", "Sensors.Template.ini", "TrainerDemo.pws"}) {}
};

TEST_F(TrainerProgramTest, RunsTheDemoWorkspaceHeadlessAndLeavesPicturesOfItsWindows) {
    // Looks at the meters shortly before the program closes itself.
    std::vector<MeterReadingT> meters;
    EXPECT_EQ(RunLooking(RunKorvelTrainer, [&] { meters = ReadMeters(); }), 0);

    EXPECT_EQ(ProgramEdition(), 1);
    const std::set<std::string> pictures = Pictures();
    const std::string listed = Listed(pictures);
    // The main window's caption "Korvel - RT    Trainer    1.9.0" as a file name.
    EXPECT_TRUE(pictures.count("Korvel_-_RT_Trainer_1.9.0.png")) << listed;
    // "Messkanäle", shown by the workspace.
    EXPECT_TRUE(pictures.count("Messkan_le.png")) << listed;
    EXPECT_EQ(MeterPictures(pictures), 3) << listed;

    // Every meter of the workspace measures its simulated channel.
    ASSERT_EQ(meters.size(), 3u);
    for (const MeterReadingT& meter : meters) {
        SCOPED_TRACE(meter.caption);
        EXPECT_NE(meter.value, "0");
        EXPECT_NE(meter.value.find_first_of("123456789"), std::string::npos) << meter.value;
    }
    // Only the meter plug-in is beside the program: the workspace's other
    // instruments are named in one summary, each with its section, which
    // the next save keeps.
    ASSERT_EQ(DialogService().Asked().size(), 1u);
    const std::string summary = DialogService().Asked()[0].Text.ToUtf8();
    EXPECT_EQ(summary.rfind("Der gespeicherte Arbeitsplatz kann nicht vollständig "
                            "wiederhergestellt werden. \r\nDatei: " +
                                Config() + "/TrainerDemo.pws\r\n",
                            0),
              0u)
        << summary;
    const DemoWorkspaceT demo = ReadDemoWorkspace();
    for (const std::string& section : demo.instruments) {
        // The types the meter plug-in offers.
        const std::string number = demo.sections.at(section).at("IDNr");
        const bool meter = number == "110" || number == "111" || number == "120";
        EXPECT_EQ(summary.find("[" + section + "] ") != std::string::npos, !meter) << section;
        if (!meter) {
            EXPECT_NE(summary.find("(IDNr=" + number +
                                   "): kein Plug-in geladen, der Abschnitt "
                                   "bleibt beim Speichern erhalten"),
                      std::string::npos)
                << section;
        }
    }

    // The shut-down wrote the settings back and kept the sensors.
    const std::string settings = tmp.read("prog/base/1.9.0/ConfigTrainer/Pexaro.ini");
    EXPECT_NE(settings.find("LastWorkspace=TrainerDemo.pws"), std::string::npos) << settings;
    EXPECT_NE(tmp.read("prog/base/1.9.0/ConfigTrainer/Sensors.ini").find("Serial=1003"),
              std::string::npos);
    EXPECT_FALSE(fs::exists(tmp.file("home/Documents/Pexaro")));
}

// The workspace text with the keys of an instrument section set as given.
std::string WithKeys(std::string text, const std::string& section,
                     const std::map<std::string, std::string>& keys) {
    const size_t start = text.find("[" + section + "]");
    if (start == std::string::npos)
        return text;
    size_t end = text.find("\n[", start + 1);
    end = end == std::string::npos ? text.size() : end;
    for (const auto& [key, value] : keys) {
        const size_t at = text.find("\n" + key + "=", start);
        if (at == std::string::npos || at > end)
            continue;
        const size_t from = at + 2 + key.size();
        const size_t to = text.find_first_of("\r\n", from);
        end += value.size() - (to - from);
        text.replace(from, to - from, value);
    }
    return text;
}

TEST_F(TrainerProgramTest,
       WindowSizesOfAWorkspaceBeyondTheScreenOpenEveryInstrumentCutToTheScreen) {
    // The three instruments' plug-ins beside the meter's, and the libraries
    // as the run scripts put them there, for the plug-ins that need one
    // this test program does not load itself.
    for (const auto& entry : fs::directory_iterator(PX_PLUGIN_DIR)) {
        const std::string name = entry.path().filename().string();
        if (entry.path().extension() != ".so" && name != "Fennic.pxi" && name != "Rivlo.pxi" &&
            name != "Oskel.pxi")
            continue;
        std::error_code ec;
        fs::create_hard_link(entry.path(), fs::path(Prog()) / name, ec);
        if (ec)
            fs::copy_file(entry.path(), fs::path(Prog()) / name);
    }
    // Sizes as a damaged workspace holds them, each instrument of the demo
    // with its own; a missing entry keeps the demo's value.
    struct Case {
        const char* section;
        std::uint32_t type;
        int instance;
        const char* sizeW;
        const char* sizeH;
    };
    const std::vector<Case> cases = {
        {"Instrument 4", 410, 1, "100000", "100000"},
        {"Instrument 5", 410, 2, "100000", nullptr},
        {"Instrument 6", 610, 1, "30000", "30000"},
        {"Instrument 7", 310, 1, "2147483647", "2147483647"},
    };
    std::string text = tmp.read("prog/base/1.9.0/ConfigTrainer/TrainerDemo.pws");
    for (const Case& c : cases) {
        std::map<std::string, std::string> keys{{"SizeW", c.sizeW}};
        if (c.sizeH)
            keys["SizeH"] = c.sizeH;
        text = WithKeys(text, c.section, keys);
    }
    tmp.write("prog/base/1.9.0/ConfigTrainer/TrainerDemo.pws", text);
    ASSERT_NE(text.find("SizeW=2147483647"), std::string::npos);

    struct Seen {
        bool found = false;
        int width = 0, height = 0, clientHeight = 0;
        std::string caption;
    };
    std::vector<Seen> seen(cases.size());
    // The type of every instrument section, in file order.
    std::vector<std::uint32_t> sectionTypes;
    for (size_t at = text.find("\nIDNr="); at != std::string::npos;
         at = text.find("\nIDNr=", at + 1))
        sectionTypes.push_back(static_cast<std::uint32_t>(std::stoul(text.substr(at + 6))));
    ASSERT_EQ(sectionTypes.size(), 17u);
    int instruments = 0, loadable = 0;
    int screenWidth = 0, workAreaHeight = 0;
    EXPECT_EQ(RunLooking(RunKorvelTrainer,
                         [&] {
                             screenWidth = Screen->Width();
                             workAreaHeight = Screen->WorkAreaHeight();
                             instruments =
                                 static_cast<int>(Form_InsManager->GetInstrumentForms().size());
                             for (std::uint32_t type : sectionTypes)
                                 loadable += Form_InsManager->FindType(type) ? 1 : 0;
                             for (size_t i = 0; i < cases.size(); ++i) {
                                 TComInstrument* form = Form_InsManager->GetInstrumentInstance(
                                     cases[i].type, cases[i].instance);
                                 if (!form)
                                     continue;
                                 seen[i] = {true, form->Width(), form->Height(),
                                            form->ClientHeight(), form->Caption().ToUtf8()};
                             }
                         }),
              0);
    // The program ran on to its end with every instrument of the
    // workspace whose plug-in is there, those after the damaged ones too.
    EXPECT_EQ(instruments, loadable);
    EXPECT_GT(loadable, 4);
    // No box said a drawing error (other questions, about the instruments
    // without their plug-in here, may be asked).
    for (const auto& question : DialogService().Asked())
        EXPECT_EQ(question.Text.Pos("Bitmap"), 0) << question.Text.ToUtf8();
    // Headless, the screen is the stand-in's 1920 x 1080 with a 40-pixel
    // taskbar.
    EXPECT_EQ(screenWidth, 1920);
    EXPECT_EQ(workAreaHeight, 1040);
    const std::set<std::string> pictures = Pictures();
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.section);
        ASSERT_TRUE(seen[i].found);
        EXPECT_EQ(seen[i].width, 1920);
        if (c.sizeH)
            EXPECT_EQ(seen[i].height, 1040);
        else
            EXPECT_EQ(seen[i].clientHeight, 425);
        // Its window was drawn.
        EXPECT_TRUE(pictures.count(
            SafeScreenFileName(UnicodeString::FromUtf8(seen[i].caption)).ToUtf8() + ".png"))
            << seen[i].caption << ": " << Listed(pictures);
    }
}

TEST_F(TrainerProgramTest, HelpAndVersionAnswerAndEndWithoutAWindow) {
    // The fixture's PX_EXIT_AFTER ends a run that did not answer.
    program_answer_test::ExpectHelpAndVersion(RunKorvelTrainer, Prog(), "KorvelTrainer");
    EXPECT_EQ(ProgramEdition(), 1);
    EXPECT_TRUE(Pictures().empty());
}

TEST(TrainerCommandLine, RefusedArgumentsEndTheProgramWithTheUsageAndStatus2) {
    program_refusal_test::ExpectRefusedCommandLines(PX_TRAINER_PROGRAM, "KorvelTrainer");
}

} // namespace
