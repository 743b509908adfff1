// The analyzer's event reporters: what one limit evaluation does (states,
// e-mail, limit-triggered storage), the settling countdown before the first
// evaluation, and the reporters the user takes into use from the tree,
// against recording stand-ins.
#include "FennicRigSupport.h"

#include "FennicFrameFFT.h"
#include "OutputGeneric.h"
#include "ReporterLog.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

using fennic_rig::FennicRig;
using Step = TForm_Fennic::LimitStepT;
using State = TForm_Fennic::LimitStateT;

constexpr int kMail = 1;
constexpr int kDisplay = 2;

TEST(LimitStates, OneEvaluationStepPerState) {
    struct CaseT {
        const char* name;
        State state;
        Step step;
    };
    auto S = [](bool on, bool box, bool sent, int storage, bool mail, bool before, bool after) {
        State s;
        s.anyOn = on;
        s.anyReportBox = box;
        s.sent = sent;
        s.storageMethod = storage;
        s.mailInUse = mail;
        s.before = before;
        s.after = after;
        return s;
    };
    auto R = [](bool evaluate, bool mail, bool send, bool store) {
        Step r;
        r.evaluate = evaluate;
        r.mail = mail;
        r.send = send;
        r.store = store;
        return r;
    };
    // S: curve on, "Melden" checked, state sent, storage method, mail
    // reporter in use, violated before, after. R: evaluate, mail, send, store.
    // clang-format off
    const CaseT cases[] = {
        {"no curve, told", S(false, false, true, 0, true, false, false), R(false, false, false, false)},
        {"no curve, never told", S(false, false, false, 0, true, false, false), R(true, false, true, false)},
        {"exceeded from now", S(true, true, true, 0, true, false, true), R(true, true, true, false)},
        {"stays exceeded", S(true, true, true, 0, true, true, true), R(true, false, false, false)},
        {"exceeded, never told", S(true, true, false, 0, true, true, true), R(true, true, true, false)},
        {"back below", S(true, true, true, 0, true, true, false), R(true, false, true, false)},
        {"no mail reporter", S(true, true, true, 0, false, false, true), R(true, false, true, false)},
        {"nothing to report or store", S(true, false, true, 0, true, false, true), R(false, false, false, false)},
        {"store while exceeded", S(true, false, true, 3, true, true, true), R(true, false, false, true)},
        {"store on crossing", S(true, false, true, 2, true, false, true), R(true, false, false, true)},
        {"no crossing", S(true, false, true, 2, true, true, true), R(true, false, false, false)},
        {"trigger storage", S(true, false, true, 4, true, false, true), R(true, false, false, false)},
    };
    // clang-format on
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.name);
        const Step step = TForm_Fennic::DecideLimitStep(c.state);
        EXPECT_EQ(step.evaluate, c.step.evaluate);
        EXPECT_EQ(step.mail, c.step.mail);
        EXPECT_EQ(step.send, c.step.send);
        EXPECT_EQ(step.store, c.step.store);
    }
}

// The window with two reporters handed over by the manager.
class ReporterRig : public ::testing::Test {
protected:
    void SetUp() override {
        std::vector<OutputGenericT*> outputs{&display, &mail};
        ASSERT_EQ(form->VirtF(107, &outputs), 0);
        // The user sees the "Melder" page.
        form->Button_SettingsClick(form->Button_Settings);
        form->PageControl_Settings->SetActivePage(form->TabSheet_Output);
        ASSERT_GT(form->TreeView_Outputs->ClientHeight(), 40);
    }
    // The user right-clicks the node and chooses "Verwenden".
    void Use(OutputGenericT* output) {
        TTreeNode* node = ReporterNode(form->OutputsRoot, output);
        ASSERT_NE(node, nullptr);
        const TRect r = node->DisplayRect(true);
        const int x = (r.Left + r.Right) / 2, y = (r.Top + r.Bottom) / 2;
        form->TreeView_OutputsMouseDown(form->TreeView_Outputs, mbRight, {}, x, y);
        bool handled = false;
        form->TreeView_OutputsContextPopup(form->TreeView_Outputs, TPoint{x, y}, handled);
        ASSERT_TRUE(form->MenuItem_Use->Visible);
        ASSERT_FALSE(form->MenuItem_Release->Visible);
        form->MenuItem_Use->Click();
    }
    // Settling of one time window: 1 s at 1000 samples per second, no
    // overlap, given the analysed samples of channel 1.
    void Settle(std::int64_t samples) {
        form->FftFrame->SampleRate = 1000.0;
        form->FftFrame->TimeWindow = 1.0;
        form->FftFrame->Overlap = 0.0;
        rig.Channel(0)->SampleCounter = samples;
        form->UpdateSettling();
    }

    // The reporters outlive the window, as the manager's do.
    ReporterLog display{kDisplay, "Anzeige"};
    ReporterLog mail{kMail, "Post"};
    FennicRig rig;
    TForm_Fennic* form = rig.form;
};

TEST_F(ReporterRig, UsedReportersFollowTheInstrumentAndHearTheStateOnce) {
    Use(&display);
    EXPECT_TRUE(display.IsInUse());
    EXPECT_NE(ReporterNode(form->OutputsUsedRoot, &display), nullptr);
    EXPECT_EQ(display.events, (std::vector<std::string>{"off"}));
    EXPECT_EQ(rig.manager.Count(17), 1);
    EXPECT_FALSE(mail.IsInUse());

    ASSERT_EQ(rig.SwitchOn(), 0);
    EXPECT_EQ(display.events.back(), "on");
    EXPECT_TRUE(display.States().empty());

    // The state goes out once the first time window is complete.
    Settle(500);
    EXPECT_FALSE(form->Settled);
    EXPECT_TRUE(display.States().empty());
    Settle(1000);
    EXPECT_TRUE(form->Settled);
    EXPECT_EQ(display.States(), (std::vector<int>{0}));
    EXPECT_TRUE(mail.States().empty());
    // Nothing new to tell on the following refreshes.
    form->UpdateSettling();
    form->EvaluateLimitStates();
    EXPECT_EQ(display.States().size(), 1u);
    // Reporters switched on globally hear it again.
    form->NotifyGlobalOutputOn();
    form->EvaluateLimitStates();
    EXPECT_EQ(display.States(), (std::vector<int>{0, 0}));

    ASSERT_EQ(rig.SwitchOff(), 0);
    EXPECT_EQ(display.events.back(), "off");
    // A new switch-on tells the state again after settling.
    ASSERT_EQ(rig.SwitchOn(), 0);
    EXPECT_FALSE(form->Settled);
    Settle(1000);
    EXPECT_EQ(display.States().size(), 3u);
}

TEST_F(ReporterRig, ReleasedReporterLeavesTreeAndInstrument) {
    Use(&display);
    ASSERT_EQ(form->UsedOutputs.size(), 1u);
    TTreeNode* used = ReporterNode(form->OutputsUsedRoot, &display);
    ASSERT_NE(used, nullptr);
    form->TreeView_Outputs->SetSelected(used);
    form->MenuItem_ReleaseClick(nullptr);
    EXPECT_FALSE(display.IsInUse());
    EXPECT_TRUE(form->UsedOutputs.empty());
    EXPECT_EQ(ReporterNode(form->OutputsUsedRoot, &display), nullptr);
    EXPECT_NE(ReporterNode(form->OutputsRoot, &display), nullptr);
    // Switching on no longer activates it.
    const std::size_t events = display.events.size();
    ASSERT_EQ(rig.SwitchOn(), 0);
    EXPECT_EQ(display.events.size(), events);
}

TEST_F(ReporterRig, ContextMenuOnlyOnReporterNodes) {
    // The group node "Verfügbare Melder" opens no menu.
    const int before = form->PopupMenu_Tree->PopupCount();
    const TRect r = form->OutputsRoot->DisplayRect(true);
    const int x = (r.Left + r.Right) / 2, y = (r.Top + r.Bottom) / 2;
    form->TreeView_OutputsMouseDown(form->TreeView_Outputs, mbRight, {}, x, y);
    bool handled = false;
    form->TreeView_OutputsContextPopup(form->TreeView_Outputs, TPoint{x, y}, handled);
    EXPECT_EQ(form->PopupMenu_Tree->PopupCount(), before);
    // Right of a reporter's text is beside the node.
    TTreeNode* node = ReporterNode(form->OutputsRoot, &mail);
    ASSERT_NE(node, nullptr);
    const TRect t = node->DisplayRect(true);
    form->TreeView_OutputsMouseDown(form->TreeView_Outputs, mbRight, {}, t.Right + 5,
                                    (t.Top + t.Bottom) / 2);
    form->TreeView_OutputsContextPopup(form->TreeView_Outputs,
                                       TPoint{t.Right + 5, (t.Top + t.Bottom) / 2}, handled);
    EXPECT_EQ(form->PopupMenu_Tree->PopupCount(), before);
    // On the text it opens.
    form->TreeView_OutputsMouseDown(form->TreeView_Outputs, mbRight, {}, t.Left + 2,
                                    (t.Top + t.Bottom) / 2);
    form->TreeView_OutputsContextPopup(form->TreeView_Outputs,
                                       TPoint{t.Left + 2, (t.Top + t.Bottom) / 2}, handled);
    EXPECT_EQ(form->PopupMenu_Tree->PopupCount(), before + 1);
}

TEST_F(ReporterRig, SettlingCountsDownOneTimeWindowOfAnalysedSamples) {
    ASSERT_EQ(rig.SwitchOn(), 0);
    // With half overlap the countdown needs twice the samples of a window.
    form->FftFrame->SampleRate = 1000.0;
    form->FftFrame->TimeWindow = 1.0;
    form->FftFrame->Overlap = 0.5;
    rig.Channel(0)->SampleCounter = 1000;
    form->UpdateSettling();
    EXPECT_FALSE(form->Settled);
    EXPECT_TRUE(form->TimerPanel1->Visible());
    EXPECT_DOUBLE_EQ(form->TimerPanel1->RemainingTime, 0.5);
    rig.Channel(0)->SampleCounter = 2000;
    form->UpdateSettling();
    EXPECT_TRUE(form->Settled);
    EXPECT_FALSE(form->TimerPanel1->Visible());

    // With a trigger the evaluation runs at once, without a countdown.
    form->Settled = false;
    form->TriggerMode = 1;
    rig.Channel(0)->SampleCounter = 0;
    form->UpdateSettling();
    EXPECT_FALSE(form->Settled);
    EXPECT_TRUE(form->OutputStatesSent);
}

TEST_F(ReporterRig, StoredFileGoesToTheMailReportersOnly) {
    Use(&display);
    Use(&mail);
    TempDirT dir;
    const std::string name = dir.file("Spektrum.txt");
    form->SendFileToMailOutputs(UnicodeString::FromUtf8(name));
    EXPECT_TRUE(mail.Files().empty()); // no such file yet
    std::ofstream(name) << "x";
    form->SendFileToMailOutputs(UnicodeString::FromUtf8(name));
    EXPECT_EQ(mail.Files(), (std::vector<std::string>{name}));
    EXPECT_TRUE(display.Files().empty());
}

} // namespace
