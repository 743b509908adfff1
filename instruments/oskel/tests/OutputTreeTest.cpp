// The scope's reporter tree: only e-mail reporters are offered; taking one
// into use and releasing it through the tree's menu, while stopped and while
// running (activated, never given a state); the menu of the roots; stored
// reporters taken into use again with the settings.
#include "OskelRigSupport.h"

#include "Inihelper.h"
#include "OskelChannel.h"
#include "ReporterLog.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using oskel_rig::OskelRig;

struct ReportersT {
    ReporterLog mail{OutputKind::Email, "Mail"};
    ReporterLog second{OutputKind::Email, "Mail", 2};
    ReporterLog display{OutputKind::Light, "Anzeige"};
    void Offer(OskelRig& rig) {
        std::vector<OutputGenericT*> list = {&mail, &display, &second};
        ASSERT_EQ(rig.form->VirtF(107, &list), 0);
    }
};

TTreeNode* NodeOf(const std::list<OutputInfo>& list, const OutputGenericT* output) {
    for (const OutputInfo& entry : list)
        if (entry.Output == output)
            return entry.Node;
    return nullptr;
}

// A right click on the node's text: mouse press, then the context menu.
int RightClick(TForm_Oskel* form, TTreeNode* node) {
    const TRect r = node->DisplayRect(true);
    const TPoint p((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
    const int before = form->PopupMenu_Tree->PopupCount();
    form->TreeView_OutputsMouseDown(form->TreeView_Outputs, mbRight, TShiftState{}, p.X, p.Y);
    bool handled = false;
    form->TreeView_OutputsContextPopup(form->TreeView_Outputs, p, handled);
    EXPECT_TRUE(handled);
    return form->PopupMenu_Tree->PopupCount() - before;
}

} // namespace

TEST(ScopeOutputTree, UseAndReleaseEmailReporters) {
    // The manager's reporters outlive the window.
    ReportersT reporters;
    OskelRig rig;
    TForm_Oskel* form = rig.form;
    // The page as shown: the tree has its size.
    form->TreeView_Outputs->SetAlign(alNone);
    form->TreeView_Outputs->SetBounds(0, 0, 300, 148);
    reporters.Offer(rig);
    ASSERT_EQ(form->availableOutputs.size(), 2u);
    EXPECT_EQ(NodeOf(form->availableOutputs, &reporters.display), nullptr);

    // The roots open no menu; a reporter's node does.
    EXPECT_EQ(RightClick(form, form->availableOutputsNode), 0);
    TTreeNode* mailNode = NodeOf(form->availableOutputs, &reporters.mail);
    ASSERT_NE(mailNode, nullptr);
    EXPECT_EQ(RightClick(form, mailNode), 1);
    EXPECT_TRUE(form->MenuItem_Use->Visible);
    EXPECT_FALSE(form->MenuItem_Release->Visible);

    // Stopped: taken into use, deactivated, no state.
    form->MenuItem_UseClick(form->MenuItem_Use);
    ASSERT_EQ(form->usedOutputs.size(), 1u);
    EXPECT_TRUE(reporters.mail.IsInUse());
    EXPECT_EQ(reporters.mail.events, (std::vector<std::string>{"off"}));
    // A second use of the same reporter changes nothing.
    form->TreeView_Outputs->SetSelected(mailNode);
    form->MenuItem_UseClick(nullptr);
    EXPECT_EQ(form->usedOutputs.size(), 1u);

    // Running: activated, still no state and no value.
    ASSERT_EQ(rig.SwitchOn(), 0);
    TTreeNode* secondNode = NodeOf(form->availableOutputs, &reporters.second);
    ASSERT_NE(secondNode, nullptr);
    EXPECT_EQ(RightClick(form, secondNode), 1);
    form->MenuItem_UseClick(form->MenuItem_Use);
    EXPECT_EQ(reporters.second.events, (std::vector<std::string>{"on"}));
    EXPECT_TRUE(reporters.second.States().empty());
    ASSERT_EQ(rig.SwitchOff(), 0);

    // Release through the used node.
    TTreeNode* usedNode = NodeOf(form->usedOutputs, &reporters.second);
    ASSERT_NE(usedNode, nullptr);
    EXPECT_EQ(RightClick(form, usedNode), 1);
    EXPECT_TRUE(form->MenuItem_Release->Visible);
    EXPECT_FALSE(form->MenuItem_Use->Visible);
    form->MenuItem_ReleaseClick(form->MenuItem_Release);
    EXPECT_FALSE(reporters.second.IsInUse());
    EXPECT_EQ(form->usedOutputs.size(), 1u);
    EXPECT_EQ(NodeOf(form->usedOutputs, &reporters.second), nullptr);
}

TEST(ScopeOutputTree, StoredReportersTakenIntoUseAgain) {
    ReportersT reporters;
    TStringList stored;
    {
        OskelRig rig;
        reporters.Offer(rig);
        TForm_Oskel* form = rig.form;
        form->TreeView_Outputs->SetSelected(NodeOf(form->availableOutputs, &reporters.second));
        form->MenuItem_UseClick(nullptr);
        stored = rig.Written();
        form->TreeView_Outputs->SetSelected(NodeOf(form->usedOutputs, &reporters.second));
        form->MenuItem_ReleaseClick(nullptr);
        ASSERT_FALSE(reporters.second.IsInUse());
    }
    OskelRig rig;
    reporters.Offer(rig);
    for (unsigned pass = 0; pass < 4; ++pass)
        rig.Apply(stored, pass);
    ASSERT_EQ(rig.form->usedOutputs.size(), 1u);
    EXPECT_EQ(rig.form->usedOutputs.front().Output, &reporters.second);
    EXPECT_TRUE(reporters.second.IsInUse());
    EXPECT_FALSE(reporters.mail.IsInUse());
}

// A reporter in use gets each file stored at trigger, and only those.
TEST(ScopeOutputTree, StoredFilesGoToReportersInUse) {
    ReportersT reporters;
    TempDirT dir("oskeloutputs");
    OskelRig rig;
    TForm_Oskel* form = rig.form;
    reporters.Offer(rig);
    form->TreeView_Outputs->SetSelected(NodeOf(form->availableOutputs, &reporters.mail));
    form->MenuItem_UseClick(nullptr);
    ASSERT_TRUE(reporters.mail.IsInUse());

    OskelChannel* channel = form->GetChannel(0);
    channel->displayBuffer = {1.0f, -1.0f, 0.5f};
    channel->displayCount = 3;
    form->RadioButton_ToFile->SetChecked(true);
    form->dataFormat = 3;
    form->VrStrEdit_File->SetText(dir.upath() + "/record.txt");
    form->RadioButton_DestinationClick(nullptr);
    form->CheckBox_SaveAtTrigger->SetChecked(true);
    form->Timer_Storage->SetEnabled(false);

    // A manual export is no stored file.
    form->BitBtn_CopyClick(form->BitBtn_Copy);
    EXPECT_TRUE(reporters.mail.Files().empty());

    form->SwitchedOn = true;
    form->EvaluateRecord();
    const std::vector<std::string> files = reporters.mail.Files();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0], dir.path() + "/record(1).txt");
    EXPECT_TRUE(std::filesystem::exists(files[0]));
    // Within the minimum interval nothing more is stored.
    form->EvaluateRecord();
    EXPECT_EQ(reporters.mail.Files().size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(dir.path() + "/record(2).txt"));
    form->SwitchedOn = false;
    EXPECT_TRUE(reporters.display.Files().empty());
}

// Stored reporters are taken into use again only under a count the settings
// can hold (2147483647 looped for ever); a count refused is noted for the
// reader of the workspace to name.
TEST(ScopeOutputTree, StoredReportersNeedACountTheSettingsHold) {
    const struct {
        const char* count;
        bool used;
    } cases[] = {
        {"Outputs=2", true}, {"Outputs=3", false}, {"Outputs=50", false}, {"Outputs=-1", false}};
    for (const auto& c : cases) {
        ReportersT reporters;
        OskelRig rig;
        reporters.Offer(rig);
        const std::string name = reporters.mail.GetFullName().ToUtf8();
        RefusedCountsT refused;
        rig.Apply({c.count, "Output_0=", "Output_1=" + name});
        EXPECT_EQ(reporters.mail.IsInUse(), c.used) << c.count;
        EXPECT_EQ(refused.Take(),
                  c.used ? std::vector<UnicodeString>{} : std::vector<UnicodeString>{c.count})
            << c.count;
    }
}
