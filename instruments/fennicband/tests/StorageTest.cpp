// Storage while the band analyzer measures, on the manual clock: every
// acquisition cycle (0.1 s) is followed by 0.1 s on the clock and a round of
// the message loop, so the export frame's timer runs as it would. The
// stores on the limit curve follow channel 1's verdict against the VC curve
// "VC C" (12.5 um/s up to 79 Hz): a 10 Hz tone of 20 mm/s lies far above
// it, no tone far below.
#include "FennicBandRigSupport.h"

#include "Clock.h"
#include "FennicBandFrameExport.h"
#include "FennicBandFrameVCNano.h"
#include "LogCapture.h"
#include "OutputGeneric.h"
#include "ReporterLog.h"
#include "TempDir.h"
#include "Windows.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

namespace {

using fennicband_rig::FennicBandRig;

constexpr double kToneHz = 10.0;

using fennicband_rig::AccelerationFor;

class Storage : public ::testing::Test {
protected:
    void SetUp() override {
        TFrame_VCNanoLimit* vc = rig.Channel(0)->VCFrame;
        ASSERT_NE(vc, nullptr);
        vc->ComboBox->UserSelect(4);
        vc->CheckBox_CheckLimits->Click();
        ASSERT_TRUE(vc->IsCheckEnabled());
        frame = form->ExportFrame;
        frame->RadioButton_ToFile->SetChecked(true);
        frame->RadioButton_DestinationClick(nullptr);
        frame->RadioButton_Text->SetChecked(true);
        frame->VrStrEdit_File->SetText(dir.ufile("Band.txt"));
        Tone(true);
    }
    void Tone(bool above) {
        rig.SetSine(0, above ? AccelerationFor(20e-3, kToneHz) : 0.0, kToneHz);
    }
    void Method(int method, bool hold, const char* holdTime = "00:00:01") {
        frame->ComboBox_StorageMethod->SetItemIndex(method);
        frame->ComboBox_StorageMethodChange(nullptr);
        frame->MaskEdit_BlockStorageTime->SetText(holdTime);
        frame->CheckBox_LimitStorageFrequency->SetChecked(hold);
        frame->CheckBox_LimitStorageFrequencyClick(nullptr);
        ASSERT_EQ(frame->GetStorageMethod(), method);
    }
    // Clock time in ms.
    std::int64_t Now() { return clock->MonotonicMicroseconds() / 1000; }
    // Switch-on and the settling time (the clock stands still meanwhile);
    // the cycle that ends it already judges the limit.
    void Start() {
        ASSERT_EQ(rig.SwitchOn(), 0);
        rig.RunUntilSettled();
        ASSERT_LE(rig.Settling(), 0.0);
        for (int n = Files(); n > 0; --n)
            storedAt.push_back(Now());
    }
    // One cycle, then 0.1 s on the clock and the due timers.
    void Step() {
        const int before = Files();
        const std::int64_t at = Now();
        rig.Cycle();
        clock->AdvanceMs(100);
        ProcessMessages();
        for (int n = Files() - before; n > 0; --n)
            storedAt.push_back(at);
    }
    // Steps until one more file is stored (at most `limit` steps); whether
    // one came.
    bool StepUntilStored(int limit) {
        const std::size_t before = storedAt.size();
        for (int i = 0; i < limit && storedAt.size() == before; ++i)
            Step();
        return storedAt.size() > before;
    }
    int Files() const {
        int n = 0;
        for (const auto& e : std::filesystem::directory_iterator(dir.path()))
            n += e.is_regular_file() ? 1 : 0;
        return n;
    }
    void Use(OutputGenericT* output) {
        std::vector<OutputGenericT*> outputs{output};
        ASSERT_EQ(form->VirtF(107, &outputs), 0);
        for (const OutputInfo& info : form->AvailableOutputs)
            if (info.Output == output) {
                form->TreeView_Outputs->SetSelected(info.Node);
                form->MenuItem_UseClick(form->MenuItem_Use);
            }
        ASSERT_TRUE(output->IsInUse());
    }

    // The clock is in place before the window makes its timers.
    ScopedManualClock clock;
    TempDirT dir{"fennicband-storage"};
    // The reporter outlives the window, as the manager's do.
    ReporterLog mail{1, "Mail"};
    FennicBandRig rig;
    TForm_FennicBand* form = rig.form;
    TFrame_ExportFyxB* frame = nullptr;
    // The clock time (ms) of the cycle of every stored file.
    std::vector<std::int64_t> storedAt;
};

// A violation lasting 35 s with a hold of 10 s: stores at 0, 10, 20 and 30 s.
TEST_F(Storage, WhileExceededWithAHoldOfTenSeconds) {
    Method(3, true, "00:00:10");
    Start();
    if (storedAt.empty()) {
        ASSERT_TRUE(StepUntilStored(100));
    }
    // Cycles over 35 s from the first store on.
    const std::int64_t first = storedAt.front();
    while (Now() < first + 35000)
        Step();
    std::vector<std::int64_t> at;
    for (std::int64_t t : storedAt)
        at.push_back(t - first);
    EXPECT_EQ(at, (std::vector<std::int64_t>{0, 10000, 20000, 30000})) << "ms after the first";
    EXPECT_EQ(Files(), 4);
}

TEST_F(Storage, WhileExceededWithoutHoldEveryEvaluation) {
    Method(3, false);
    Start();
    ASSERT_TRUE(StepUntilStored(100));
    const std::size_t before = storedAt.size();
    for (int i = 0; i < 10; ++i)
        Step();
    ASSERT_EQ(storedAt.size(), before + 10);
    EXPECT_EQ(storedAt.back() - storedAt[before - 1], 1000);
}

// On the crossing: once when the limit turns exceeded, once when it turns
// back, nothing in between, also with no hold between the two.
TEST_F(Storage, OnTheCrossingBothWays) {
    Method(2, false);
    Start();
    if (storedAt.empty()) {
        ASSERT_TRUE(StepUntilStored(100));
    }
    for (int i = 0; i < 30; ++i)
        Step();
    EXPECT_EQ(Files(), 1) << "still exceeded";
    // The low bands ring on for a while after the tone ends.
    Tone(false);
    ASSERT_TRUE(StepUntilStored(400));
    for (int i = 0; i < 30; ++i)
        Step();
    EXPECT_EQ(Files(), 2) << "still below";
    Tone(true);
    ASSERT_TRUE(StepUntilStored(100));
    EXPECT_EQ(Files(), 3);
}

// To the clipboard the limit methods store nothing.
TEST_F(Storage, LimitMethodsStoreOnlyToFiles) {
    Method(3, false);
    frame->RadioButton_ToClipboard->SetChecked(true);
    frame->RadioButton_DestinationClick(nullptr);
    Start();
    for (int i = 0; i < 50; ++i)
        Step();
    EXPECT_EQ(Files(), 0);
}

// Every 5 s while measuring; each stored file goes to the e-mail reporter.
// A picture that cannot be written (a full disk) leaves no file, hands
// nothing over, logs one error and does not stop the storage.
TEST_F(Storage, PeriodicStoresGoToTheMailReporter) {
    rig.Channel(0)->VCFrame->CheckBox_CheckLimits->Click();
    ASSERT_FALSE(rig.Channel(0)->VCFrame->IsCheckEnabled());
    Use(&mail);
    Method(1, false);
    frame->MaskEdit_StorageClock->SetText("00:00:05");
    frame->MaskEdit_StorageClockChange(nullptr);
    Start();
    ASSERT_TRUE(frame->Timer_Storage->Enabled());
    for (int i = 0; i < 120; ++i)
        Step();
    EXPECT_EQ(Files(), 2);
    ASSERT_EQ(mail.Files().size(), 2u);
    EXPECT_EQ(mail.Files().back(), frame->GetLastFileName().ToUtf8());

    frame->RadioButton_PNG->SetChecked(true);
    frame->VrStrEdit_File->SetText(dir.ufile("Band.png"));
    LogCaptureT log;
    {
        ScopedFileSizeLimitT limit(200);
        ASSERT_TRUE(limit.ok());
        for (int i = 0; i < 50; ++i)
            EXPECT_NO_THROW(Step());
    }
    EXPECT_EQ(Files(), 2);
    EXPECT_EQ(mail.Files().size(), 2u);
    EXPECT_TRUE(frame->GetLastFileName().IsEmpty());
    int errors = 0;
    for (const LoggedLineT& line : LogCaptureT::Lines())
        errors += line.level == 2;
    EXPECT_EQ(errors, 1);
    EXPECT_TRUE(frame->Timer_Storage->Enabled());
    for (int i = 0; i < 50; ++i)
        Step();
    EXPECT_EQ(Files(), 3);
    EXPECT_EQ(mail.Files().size(), 3u);

    // Switched off, the storage ends.
    ASSERT_EQ(rig.SwitchOff(), 0);
    EXPECT_FALSE(frame->Timer_Storage->Enabled());
    clock->AdvanceMs(20000);
    ProcessMessages();
    EXPECT_EQ(Files(), 3);
}

} // namespace
