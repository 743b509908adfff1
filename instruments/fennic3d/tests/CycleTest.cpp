// The measuring cycle: starting again, the single trigger, the limit state
// told to the event reporters, the speed from the speed vector's records, the
// digital trigger level and the record for a remote controller.
#include "Fennic3DRigSupport.h"

#include "Fennic3DFrameExport.h"
#include "Formathelper.h"
#include "ReporterLog.h"
#include "TempDir.h"
#include "VAZEndpoint.h"
#include "VAZFactories.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using fennic3d_rig::Fennic3DRig;
using fennic3d_rig::RigOptions;

// A reporter in the window's used list and in the base's.
void Use(Fennic3DRig& rig, ReporterLog& reporter) {
    rig.form->usedOutputs.push_back(OutputInfo{&reporter, nullptr});
    rig.form->UsedOutputs.push_back(&reporter);
}

TEST(Fennic3DCycle, StartingTwiceStopsFirstAndStartsAgain) {
    // The reporter outlives the window, which tells it "off" when it goes.
    ReporterLog reporter(4, "Digital");
    Fennic3DRig rig;
    Use(rig, reporter);
    ASSERT_EQ(rig.SwitchOn(), 0);
    ASSERT_TRUE(rig.form->SwitchedOn) << "start refused";
    EXPECT_EQ(rig.form->VrPowerButton1->Caption(), "Stop");
    ASSERT_NE(rig.Channel()->SpectrumEndpoint->GetParent(), nullptr);
    ASSERT_EQ(rig.SwitchOn(), 0);
    EXPECT_TRUE(rig.form->SwitchedOn);
    EXPECT_EQ(reporter.events, (std::vector<std::string>{"on", "off", "on"}));
    EXPECT_NE(rig.Channel()->SpectrumEndpoint->GetParent(), nullptr);
    ASSERT_EQ(rig.SwitchOff(), 0);
    EXPECT_FALSE(rig.form->SwitchedOn);
    EXPECT_EQ(rig.form->VrPowerButton1->Caption(), "Start");
    EXPECT_EQ(rig.Channel()->SpectrumEndpoint->GetParent(), nullptr);
    EXPECT_EQ(rig.form->Label_CurrentLevel->Caption(), "--");
    // Stopping a stopped window changes nothing.
    EXPECT_EQ(rig.SwitchOff(), 0);
    EXPECT_EQ(reporter.events.back(), "off");
    EXPECT_EQ(reporter.events.size(), 4u);
}

TEST(Fennic3DCycle, RefusedStartKeepsTheWindowStopped) {
    Fennic3DRig rig;
    rig.form->fftSettingsValid = false;
    EXPECT_EQ(rig.SwitchOn(), 0);
    EXPECT_FALSE(rig.form->SwitchedOn);
    EXPECT_FALSE(rig.form->VrPowerButton1->Enabled());
    EXPECT_FALSE(rig.form->VrPowerButton1->Active());
}

TEST(Fennic3DCycle, SpectraArriveAndTheSpectrumTimeAdvances) {
    Fennic3DRig rig;
    rig.SetSine(0, 1.0, 100.0);
    ASSERT_EQ(rig.SwitchOn(), 0);
    ASSERT_TRUE(rig.form->SwitchedOn) << "start refused";
    rig.Run(3.0);
    const int received = rig.Channel()->History.Received();
    ASSERT_GT(received, 0);
    EXPECT_NEAR(rig.form->spectrumTime, received * rig.form->hopTime, 1e-9);
    // Each cycle ends with no new data and no fresh entry.
    EXPECT_FALSE(rig.Channel()->NewData);
    for (int i = 0; i < rig.Channel()->History.Capacity(); ++i)
        EXPECT_FALSE(rig.Channel()->History.Entry(i)->fresh);
}

TEST(Fennic3DCycle, CycleWithoutDataFromTheInputResetsTheFillLevel) {
    Fennic3DRig rig;
    rig.SetSine(0, 1.0, 100.0);
    ASSERT_EQ(rig.SwitchOn(), 0);
    ASSERT_TRUE(rig.form->SwitchedOn) << "start refused";
    rig.Run(3.0);
    ASSERT_GT(rig.Channel()->History.Received(), 0);
    // A cycle whose acquisition found no samples: the input is not ready.
    for (auto& input : rig.inputs)
        input->DistributeSynchronize();
    ASSERT_FALSE(rig.inputs.front()->IsReady());
    rig.Command(407);
    EXPECT_EQ(rig.Channel()->History.Received(), 0);
    EXPECT_TRUE(rig.form->SwitchedOn);
}

TEST(Fennic3DCycle, SingleTriggerStopsAfterItsFirstResult) {
    Fennic3DRig rig;
    rig.SetSine(0, 1.0, 100.0);
    // A trigger line that rises once a second.
    rig.device.SetTrigger(0, [](std::int64_t i) { return i % 2048 < 16; });
    rig.form->triggerMode = 2;
    rig.form->RadioButton_digital->SetChecked(true);
    rig.form->RadioButton_analog->SetChecked(false);
    ASSERT_EQ(rig.SwitchOn(), 0);
    ASSERT_TRUE(rig.form->SwitchedOn) << "start refused";
    for (int i = 0; i < 80 && rig.form->SwitchedOn; ++i)
        rig.Cycle();
    EXPECT_FALSE(rig.form->SwitchedOn);
    EXPECT_EQ(rig.Channel()->History.Received(), 1);
}

TEST(Fennic3DCycle, DigitalTriggerLevelIsHighWithOneSetSample) {
    struct Case {
        bool anySet;
        double level;
        const char* label;
    };
    const Case cases[] = {{false, 0.0, "Low"}, {true, 1.0, "High"}};
    for (const Case& c : cases) {
        Fennic3DRig rig;
        // One set sample in the first frame, or none at all.
        const bool anySet = c.anySet;
        rig.device.SetTrigger(0, [anySet](std::int64_t i) { return anySet && i == 5; });
        rig.form->triggerMode = 1;
        rig.form->RadioButton_digital->SetChecked(true);
        rig.form->RadioButton_analog->SetChecked(false);
        ASSERT_EQ(rig.SwitchOn(), 0);
        ASSERT_TRUE(rig.form->SwitchedOn) << "start refused";
        rig.form->currentLevel = 0.5;
        rig.Cycle();
        EXPECT_EQ(rig.form->currentLevel, c.level);
        rig.form->UpdateLevelDisplay();
        EXPECT_EQ(rig.form->Label_CurrentLevel->Caption(), c.label);
    }
}

TEST(Fennic3DCycle, LevelEndpointWithoutDataKeepsTheLevel) {
    Fennic3DRig rig;
    rig.form->currentLevel = 1.0;
    EXPECT_EQ(rig.form->ProcessEndpointData(rig.form->digitalLevelEndpoint), -105);
    EXPECT_EQ(rig.form->currentLevel, 1.0);
    EXPECT_EQ(rig.form->ProcessEndpointData(nullptr), -100);
}

TEST(Fennic3DCycle, AnalogLevelDisplayIsRelativeToTheThreshold) {
    Fennic3DRig rig;
    rig.form->RadioButton_analog->SetChecked(true);
    rig.form->RadioButton_digital->SetChecked(false);
    rig.form->SwitchedOn = true;
    rig.form->triggerLevel = 2.0;
    rig.form->currentLevel = 1.5;
    rig.form->UpdateLevelDisplay();
    EXPECT_NEAR(rig.form->VrPowerMeter_TriggerLevel->Value(), 0.75, 1e-12);
    EXPECT_EQ(rig.form->Label_CurrentLevel->Caption(), DoubleToAmp(1.5));
    // A threshold of 0 leaves the bar empty.
    rig.form->triggerLevel = 0.0;
    rig.form->UpdateLevelDisplay();
    EXPECT_EQ(rig.form->VrPowerMeter_TriggerLevel->Value(), 0.0);
    rig.form->SwitchedOn = false;
}

TEST(Fennic3DCycle, SpeedIsTheMeanOfTheVectorRecordsNotHalvedByTheirZeros) {
    Fennic3DRig rig;
    // 25 pulses a second on the trigger line of the digital input.
    rig.device.SetTrigger(0, [](std::int64_t i) { return i * 25 % 2048 < 25; });
    ASSERT_EQ(rig.SwitchOn(), 0);
    ASSERT_TRUE(rig.form->SwitchedOn) << "start refused";
    // Nothing asks for the speed yet, so the start builds no speed chain;
    // the test hangs one on as UpdateSpeedChain would.
    ASSERT_EQ(rig.form->speedEndpoint->GetParent(), nullptr);
    VAZVector* vector = nullptr;
    VAZAutoConnect(vector, rig.inputs.front().get(), 10.0, -1, 1, nullptr);
    ASSERT_NE(vector, nullptr);
    const auto mask = static_cast<unsigned char>(1u << rig.form->speedEndpoint->GetNativeInput());
    ASSERT_GE(vector->ConnectChildModule(rig.form->speedEndpoint, mask, false), 0);
    rig.Run(2.0);
    EXPECT_NEAR(rig.form->speed, 25.0, 0.5);
}

class LimitReportingTest : public ::testing::Test {
protected:
    LimitReportingTest() {
        // Ticked before the reporter is used: ticking tells the state at once.
        rig.form->CheckBox_CheckLimits->SetChecked(true);
        Use(rig, socket);
        rig.SetSine(0, 1.0, 100.0);
        rig.form->limitsOn = true;
    }
    ReporterLog socket{3, "Funksteckdose"};
    Fennic3DRig rig;
};

TEST_F(LimitReportingTest, StateIsToldOnceAfterEachStartWhileItDoesNotChange) {
    ASSERT_EQ(rig.SwitchOn(), 0);
    ASSERT_TRUE(rig.form->SwitchedOn) << "start refused";
    rig.Run(4.0);
    ASSERT_GT(rig.Channel()->History.Received(), 1);
    EXPECT_EQ(socket.States(), std::vector<int>{0});
    EXPECT_TRUE(rig.form->outputStateSent);
    ASSERT_EQ(rig.SwitchOn(), 0);
    rig.Run(4.0);
    EXPECT_EQ(socket.States(), (std::vector<int>{0, 0}));
}

TEST_F(LimitReportingTest, NothingIsToldWithoutReportingOrLimits) {
    struct Case {
        bool limitsOn;
        bool report;
    };
    const Case cases[] = {{false, true}, {true, false}};
    for (const Case& c : cases) {
        socket.events.clear();
        rig.form->limitsOn = c.limitsOn;
        rig.form->CheckBox_CheckLimits->SetChecked(c.report);
        ASSERT_EQ(rig.SwitchOn(), 0);
        rig.Run(3.0);
        EXPECT_TRUE(socket.States().empty()) << c.limitsOn << c.report;
    }
}

TEST_F(LimitReportingTest, ViolationAndItsEndAreToldAsTheyChange) {
    // The reporting decision itself, with the limit state set as the
    // channel's check would set it.
    rig.form->SwitchedOn = true;
    rig.form->outputStateSent = false;
    rig.form->limitViolated = true;
    rig.form->SendLimitStateToOutputs();
    rig.form->limitViolated = false;
    rig.form->SendLimitStateToOutputs();
    EXPECT_EQ(socket.States(), (std::vector<int>{2, 0}));
    rig.form->SwitchedOn = false;
}

// The export for the e-mail reporters writes the fixed file "data" with the
// format's extension beside the chosen name and hands it over; a file that
// was not written is never handed over.
TEST(Fennic3DCycle, MailGetsOnlyAWrittenFile) {
    ReporterLog mail(1, "E-Mail");
    TempDirT dir("fennic3d-mail");
    Fennic3DRig rig;
    Use(rig, mail);
    TFrame_Export* frame = rig.form->exportFrame;
    ASSERT_NE(frame, nullptr);
    frame->RadioButton_PNG->SetChecked(true);
    frame->VrStrEdit_File->SetText(dir.ufile("bild.png"));
    rig.form->ExportAndMail();
    EXPECT_EQ(mail.Files(), std::vector<std::string>{dir.file("data.png")});

    // An existing folder in which no file can be made, even by root.
    frame->VrStrEdit_File->SetText("/proc/self/bild.png");
    rig.form->ExportAndMail();
    rig.form->SendFileToMailOutputs("/nonexistent/data.txt");
    rig.form->SendFileToMailOutputs("");
    EXPECT_EQ(mail.Files().size(), 1u);
}

class RemoteRecordTest : public ::testing::Test {
protected:
    RemoteRecordTest() : rig(RigOptions{450, 4, 2048.0, 8.0, 4, false, 1 << 20}) {}

    std::int32_t Head(int i) const {
        std::int32_t v = 0;
        std::memcpy(&v, rig.area.data() + 4 * i, sizeof v);
        return v;
    }
    float Column(int column, int row) const {
        float v = 0;
        const std::size_t at =
            16 + 4 * (static_cast<std::size_t>(column) * static_cast<std::size_t>(Head(3)) +
                      static_cast<std::size_t>(row));
        std::memcpy(&v, rig.area.data() + at, sizeof v);
        return v;
    }
    int Export(int code) { return rig.Command(406, &code); }

    Fennic3DRig rig;
};

TEST_F(RemoteRecordTest, ColumnsOfTheShownSpectrumInTheVisibleRange) {
    rig.SetSine(0, 1.0, 100.0);
    ASSERT_EQ(rig.SwitchOn(), 0);
    ASSERT_TRUE(rig.form->SwitchedOn) << "start refused";
    rig.Run(3.0);
    ASSERT_TRUE(rig.Channel()->HasLastEntry());
    long long first = 0;
    const unsigned visible = rig.Channel()->VisibleLines(rig.Channel()->GetShownIndex(), first);
    ASSERT_GT(visible, 0u);
    std::vector<float> x(visible), a(visible), p(visible);
    rig.Channel()->GetShownSpectrum(x.data(), a.data(), p.data());

    struct Case {
        int phaseItem;
        int columns;
    };
    for (const Case c : {Case{0, 2}, Case{1, 3}}) {
        rig.form->ComboBox_PhaseSize->SetItemIndex(c.phaseItem);
        ASSERT_EQ(Export(0), 0);
        EXPECT_EQ(Head(0), 4);
        EXPECT_EQ(Head(1), 2);
        EXPECT_EQ(Head(2), c.columns);
        ASSERT_EQ(Head(3), static_cast<std::int32_t>(visible));
        for (unsigned r = 0; r < visible; r += visible / 7 + 1) {
            EXPECT_EQ(Column(0, static_cast<int>(r)), x[r]);
            EXPECT_EQ(Column(1, static_cast<int>(r)), a[r]);
            if (c.columns == 3) {
                EXPECT_EQ(Column(2, static_cast<int>(r)), p[r]);
            }
        }
    }
}

TEST(Fennic3DCycle, RemoteRecordOnlyIntoTheManagersArea) {
    Fennic3DRig rig;
    int code = 0;
    EXPECT_EQ(rig.Command(406, &code), -105);
    // Other codes write nothing and succeed.
    code = 7;
    EXPECT_EQ(rig.Command(406, &code), 0);
}

} // namespace
