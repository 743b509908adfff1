// The window's limit check after a result: what the event reporters are told,
// when a file is stored for the e-mail reporters, when the export frame
// stores on its own, and the settling time before any of it. Channel 1 gets
// a stand-in limit frame whose switches the cases set; its band values lie
// far above or far below the frame's flat curve.
#include "FennicBandRigSupport.h"

#include "FennicBandFrameExport.h"
#include "FennicBandFrameLimit.h"
#include "OutputGeneric.h"
#include "ReporterLog.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using fennicband_rig::FennicBandRig;

constexpr int kMail = 1;
constexpr int kDisplay = 2;

// A limit frame with a flat curve at 1 (display unit) over every band.
class StandInLimit : public TFrame_LimitBase {
public:
    using TFrame_LimitBase::TFrame_LimitBase;
    void GetConfiguration(TStringList*, const UnicodeString&) override {}
    void SetConfiguration(ConfigIOT&, const UnicodeString&) override {}
    bool IsShown() const override { return shown; }
    bool IsCheckEnabled() const override { return report; }
    UnicodeString GetStatusText() const override { return "Test"; }
    void GetSections(std::vector<LimitSectionT>& sections) override {
        sections.push_back({0.1, 1.0, 1.0e6, 1.0, 1});
        StoreCurrentSections(sections);
    }
    bool shown = true;
    bool report = true;
};

class LimitReporting : public ::testing::Test {
protected:
    void SetUp() override {
        std::vector<OutputGenericT*> outputs{&display, &mail};
        ASSERT_EQ(form->VirtF(107, &outputs), 0);
        limit = new StandInLimit(form, rig.Channel(0));
        rig.Channel(0)->CurrentLimitFrame = limit;
        form->TimerPanel->RemainingTime = 0.0;
        // Stores go to text files in a folder of the test's own.
        TFrame_ExportFyxB* frame = form->ExportFrame;
        frame->RadioButton_ToFile->SetChecked(true);
        frame->RadioButton_DestinationClick(nullptr);
        frame->RadioButton_Text->SetChecked(true);
        frame->VrStrEdit_File->SetText(UnicodeString::FromUtf8(dir.path() + "/Band.txt"));
        frame->CheckBox_LimitStorageFrequency->SetChecked(false);
    }
    // The user takes a reporter into use from the tree.
    void Use(OutputGenericT* output) {
        for (const OutputInfo& info : form->AvailableOutputs)
            if (info.Output == output) {
                form->TreeView_Outputs->SetSelected(info.Node);
                form->MenuItem_UseClick(form->MenuItem_Use);
            }
        ASSERT_TRUE(output->IsInUse());
    }
    void ChooseStorage(int method) {
        form->ExportFrame->ComboBox_StorageMethod->SetItemIndex(method);
        form->ExportFrame->ComboBox_StorageMethodChange(nullptr);
        ASSERT_EQ(form->ExportFrame->GetStorageMethod(), method);
    }
    // The channel's newest band values: far above the curve or far below.
    void Result(bool above) {
        FennicBandChannelT* channel = rig.Channel(0);
        const double* mids = nullptr;
        unsigned count = 0;
        form->GetMidFrequencyArray(mids, count);
        ASSERT_GT(count, 0u);
        channel->RMSValues.assign(count, above ? 1.0e9 : 1.0e-12);
        channel->RMSFresh = true;
        channel->PeakFresh = false;
        form->CheckLimits();
    }
    int StoredFiles() const {
        int n = 0;
        for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
            n += entry.is_regular_file() ? 1 : 0;
        return n;
    }

    TempDirT dir{"bandlimit"};
    // The reporters outlive the window, as the manager's do.
    ReporterLog display{kDisplay, "Anzeige"};
    ReporterLog mail{kMail, "Mail"};
    FennicBandRig rig;
    TForm_FennicBand* form = rig.form;
    StandInLimit* limit = nullptr;
};

TEST_F(LimitReporting, OneResultPerCase) {
    struct CaseT {
        const char* name;
        // Set-up: seconds of settling left, curve shown, "Melden", reporters
        // informed, storage method, e-mail reporter in use, limit exceeded
        // before (verdict of the last check) and by this result.
        double settling;
        bool shown, report, informed;
        int method;
        bool mailInUse, before, above;
        // Expected: states told to the display reporter, files handed to the
        // e-mail reporter, files in the folder, reporters informed after.
        std::vector<int> states;
        int mailed, stored;
        bool informedAfter;
    };
    // clang-format off
    const CaseT cases[] = {
        {"settling: nothing at all",       2.0, true,  true,  false, 3, true,  false, true,  {},  0, 0, false},
        {"no curve, informed",             0.0, false, false, true,  0, false, false, true,  {},  0, 0, true},
        {"no curve, not informed: 0 once", 0.0, false, false, false, 0, false, false, true,  {0}, 0, 0, true},
        {"exceeded from now: 2",           0.0, true,  true,  true,  0, false, false, true,  {2}, 0, 0, true},
        {"stays exceeded: nothing new",    0.0, true,  true,  true,  0, false, true,  true,  {},  0, 0, true},
        {"back below: 0",                  0.0, true,  true,  true,  0, false, true,  false, {0}, 0, 0, true},
        {"not informed: state again",      0.0, true,  true,  false, 0, false, true,  true,  {2}, 0, 0, true},
        {"exceeded, not reporting: no 2",  0.0, true,  false, true,  0, false, false, true,  {},  0, 0, true},
        {"not reporting, not informed: 0", 0.0, true,  false, false, 0, false, false, true,  {0}, 0, 0, true},
        {"mail on every exceeded result",  0.0, true,  true,  true,  0, true,  true,  true,  {},  1, 1, true},
        {"mail with the first 2",          0.0, true,  true,  true,  0, true,  false, true,  {2}, 1, 1, true},
        {"no mail below the curve",        0.0, true,  true,  true,  0, true,  true,  false, {0}, 0, 0, true},
        {"method 2 stores on the change",  0.0, true,  true,  true,  2, false, false, true,  {2}, 0, 1, true},
        {"method 2 stores going back",     0.0, true,  true,  true,  2, false, true,  false, {0}, 0, 1, true},
        {"method 2: no change, no store",  0.0, true,  true,  true,  2, false, true,  true,  {},  0, 0, true},
        {"method 3 stores while exceeded", 0.0, true,  true,  true,  3, false, true,  true,  {},  0, 1, true},
        {"method 3: nothing below",        0.0, true,  true,  true,  3, false, true,  false, {0}, 0, 0, true},
        {"method 3 store goes to mail too",0.0, true,  true,  true,  3, true,  true,  true,  {},  2, 2, true},
    };
    // clang-format on
    Use(&display);
    Use(&mail);
    form->ExportFrame->AddLimitMethods();
    bool mailUsed = true;
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.mailInUse != mailUsed) {
            form->TreeView_Outputs->SetSelected(form->UsedOutputs.back().Node);
            if (c.mailInUse)
                Use(&mail);
            else
                form->MenuItem_ReleaseClick(form->MenuItem_Release);
            mailUsed = c.mailInUse;
            ASSERT_EQ(mail.IsInUse(), c.mailInUse);
        }
        for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
            std::filesystem::remove(entry.path());
        ChooseStorage(c.method);
        form->TimerPanel->RemainingTime = c.settling;
        limit->shown = c.shown;
        limit->report = c.report;
        limit->CheckState = c.before ? 1 : 0;
        form->OutputStateSent = c.informed;
        display.events.clear();
        mail.events.clear();

        Result(c.above);

        EXPECT_EQ(display.States(), c.states);
        EXPECT_EQ(static_cast<int>(mail.Files().size()), c.mailed);
        EXPECT_EQ(StoredFiles(), c.stored);
        EXPECT_EQ(form->OutputStateSent, c.informedAfter);
        if (c.settling > 0.0) {
            EXPECT_EQ(limit->CheckState, c.before ? 1 : 0) << "judged while settling";
        }
    }
}

TEST_F(LimitReporting, MailedFileIsCompleteTable) {
    Use(&mail);
    Result(true);
    ASSERT_EQ(mail.Files().size(), 1u);
    const std::string name = mail.Files().front();
    EXPECT_EQ(std::filesystem::path(name).parent_path(), dir.path());
    std::ifstream file(name, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(file)),
                           std::istreambuf_iterator<char>());
    ASSERT_GE(text.size(), 3u);
    EXPECT_EQ(text.substr(0, 3), "\xEF\xBB\xBF");
    // Six header lines, then one row per band of the shown range.
    EXPECT_NE(text.find("f\t"), std::string::npos);
    EXPECT_NE(text.find("\nHz\t"), std::string::npos);
    // No temporary file is left beside it.
    EXPECT_EQ(StoredFiles(), 1);
}

TEST_F(LimitReporting, FailedWriteHandsNothingOver) {
    Use(&mail);
    Result(true);
    ASSERT_EQ(mail.Files().size(), 1u);
    // A folder that cannot be made: the store writes nothing, and the file
    // of the store before is not handed over again.
    const std::string blocker = dir.path() + "/file";
    std::ofstream(blocker) << "x";
    form->ExportFrame->VrStrEdit_File->SetText(UnicodeString::FromUtf8(blocker + "/sub/Band.txt"));
    Result(true);
    EXPECT_EQ(mail.Files().size(), 1u);
    EXPECT_TRUE(form->ExportFrame->GetLastFileName().IsEmpty());
}

TEST_F(LimitReporting, HoldAfterAStoreDropsLaterOnes) {
    form->ExportFrame->AddLimitMethods();
    ChooseStorage(3);
    form->ExportFrame->CheckBox_LimitStorageFrequency->SetChecked(true);
    Result(true);
    Result(true);
    EXPECT_EQ(StoredFiles(), 1);
    EXPECT_TRUE(form->ExportFrame->Timer_Storage->Enabled());
    // Its tick only ends the hold.
    form->ExportFrame->Timer_StorageTimer(nullptr);
    EXPECT_FALSE(form->ExportFrame->Timer_Storage->Enabled());
    Result(true);
    EXPECT_EQ(StoredFiles(), 2);
}

TEST_F(LimitReporting, ToTheClipboardTheLimitMethodsStoreNothing) {
    form->ExportFrame->AddLimitMethods();
    ChooseStorage(3);
    form->ExportFrame->RadioButton_ToClipboard->SetChecked(true);
    form->ExportFrame->RadioButton_DestinationClick(nullptr);
    Result(true);
    EXPECT_EQ(StoredFiles(), 0);
}

TEST_F(LimitReporting, ResetMakesTheNextResultTellAgain) {
    Use(&display);
    limit->shown = false;
    limit->report = false;
    Result(false);
    EXPECT_EQ(display.States(), std::vector<int>{0});
    Result(false);
    EXPECT_EQ(display.States(), std::vector<int>{0});
    form->ResetOutputStates();
    Result(false);
    EXPECT_EQ(display.States(), (std::vector<int>{0, 0}));
}

TEST_F(LimitReporting, PeriodicStoreGoesToTheMailReporters) {
    Use(&mail);
    ChooseStorage(1);
    form->ExportFrame->Timer_StorageTimer(nullptr);
    ASSERT_EQ(mail.Files().size(), 1u);
    EXPECT_EQ(mail.Files().front(), form->ExportFrame->GetLastFileName().ToUtf8());
}

TEST_F(LimitReporting, SwitchedOnAndOffLook) {
    Use(&display);
    display.events.clear();
    ASSERT_EQ(rig.SwitchOn(), 0);
    ASSERT_TRUE(form->SwitchedOn);
    EXPECT_EQ(form->VrPowerButton1->Caption(), "Stop");
    EXPECT_TRUE(form->VrPowerButton1->Active());
    EXPECT_EQ(display.events.front(), "on");
    ASSERT_EQ(rig.SwitchOff(), 0);
    EXPECT_EQ(form->VrPowerButton1->Caption(), "Start");
    EXPECT_FALSE(form->VrPowerButton1->Active());
    EXPECT_FALSE(form->TimerPanel->Visible());
    EXPECT_EQ(display.events.back(), "off");
}

TEST(FennicBandAssembly, StartButtonFollowsTheSensors) {
    struct CaseT {
        bool microphones;
        bool possible;
    };
    // A new window measures vibration criteria: it needs vibration sensors.
    for (const CaseT c : {CaseT{false, true}, CaseT{true, false}}) {
        SCOPED_TRACE(c.microphones);
        fennicband_rig::RigOptions options;
        options.microphones = c.microphones;
        fennicband_rig::FennicBandRig rig(options);
        TForm_FennicBand* form = rig.form;
        EXPECT_EQ(form->UpdateStartButton(), c.possible);
        EXPECT_EQ(form->VrPowerButton1->Enabled(), c.possible);
        EXPECT_EQ(form->Panel_Buttons->ShowHint, !c.possible);
    }
}

TEST(FennicBandColours, LightColourGoesHalfwayToWhiteTwice) {
    struct CaseT {
        std::uint32_t colour, light;
    };
    const CaseT cases[] = {
        {0x000000, 0xBFBFBF}, {0xFFFFFF, 0xFFFFFF}, {0xFF0000, 0xFFBFBF},
        {0x800080, 0xDFBFDF}, {0x004080, 0xBFCFDF}, {0x01FE7F, 0xBFFEDF},
    };
    for (const CaseT& c : cases)
        EXPECT_EQ(static_cast<std::uint32_t>(
                      TForm_FennicBand::LightenColor(static_cast<TColor>(c.colour))),
                  c.light)
            << std::hex << c.colour;
}

TEST(FennicBandAssembly, ChannelsOfANewWindow) {
    fennicband_rig::FennicBandRig rig;
    TForm_FennicBand* form = rig.form;
    const std::uint32_t colours[4] = {0xFF0000, 0x800080, 0x008000, 0x004080};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        FennicBandChannelT* channel = rig.Channel(i);
        ASSERT_NE(channel, nullptr);
        EXPECT_EQ(channel->Number, i);
        EXPECT_EQ(static_cast<std::uint32_t>(channel->Color), colours[i]);
        EXPECT_EQ(channel->PeakColor, TForm_FennicBand::LightenColor(channel->Color));
        EXPECT_EQ(channel->Axis, form->ChannelAxes[static_cast<std::size_t>(i)]);
        EXPECT_EQ(channel->StatusBar, form->StatusBars[static_cast<std::size_t>(i)]);
    }
    EXPECT_EQ(form->TForm_VAZInstrument::Channels.size(), 4u);
    EXPECT_EQ(form->NumChannels, 1);
    EXPECT_EQ(form->Panel_NumChannels->Caption(), "1 Kanal");
    EXPECT_EQ(form->Mode, ModeVC);
    EXPECT_FALSE(form->Expanded);
    EXPECT_FALSE(form->PageControl_Settings->Visible());
    EXPECT_EQ(form->YZoomMode, 2);
    EXPECT_EQ(form->ComboBox_fDiff->ItemIndex(), 2);
    EXPECT_EQ(form->TrackBar_Valley->Position(), 4);
    EXPECT_EQ(form->TrackBar_SeaLevel->Position(), 2);
    EXPECT_TRUE(form->CheckBox_DrawPeak_fnom->Checked());
    EXPECT_TRUE(form->CheckBox_DrawPeak_Amplitude->Checked());
    EXPECT_FALSE(form->CheckBox_DrawPeakIndex->Checked());
    EXPECT_FALSE(form->CheckBox_DrawPeak_f->Checked());
    EXPECT_EQ(form->PageControl_Settings->ActivePage(), form->TabSheet_Mode);
    EXPECT_EQ(form->ExportFrame->Name(), "Frame_Export");
    // The type is set by the creation sequence: the limit methods follow it.
    EXPECT_EQ(form->ExportFrame->ComboBox_StorageMethod->Items()->Count(), 4);
    EXPECT_EQ(form->Label_Mode->Caption(), form->ModeTexts[ModeVC]);
}

} // namespace
