// The page "Melder": level reporters taken into use and released through the
// tree's context menu, against recording stand-ins, and the tabs of the axis
// pages drawn in the axes' colours.
#include "TreeWindowSupport.h"

#include "OutputGeneric.h"
#include "ReporterLog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using tree_support::NextTreeList;
using tree_support::TreeRig;
using tree_support::TreeTestWindow;

constexpr WPARAM kMayUseOutput = 17;
constexpr WPARAM kOutputState = 16;

class OutputsReporters : public ::testing::Test {
protected:
    void SetUp() override {
        NextTreeList().rows = tree_support::WholeBodyRows();
        NextTreeList().mask = 0;
        rig = std::make_unique<TreeRig>(tree_support::TreeRigOptions{});
        form = rig->form;
        std::vector<OutputGenericT*> outputs{&lamp, &socket};
        ASSERT_EQ(form->VirtF(107, &outputs), 0);
        form->PageControl1->SetActivePage(form->TabSheet_Output);
        tree = form->TreeView_OutputsValue;
        tree->FullExpand();
    }
    // The centre of a node's text.
    static TPoint OnText(TTreeNode* node) {
        const TRect r = node->DisplayRect(true);
        return TPoint{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
    }
    // A right click at the point; whether the menu offered "Verwenden" or
    // "Freigeben" is left in the items' visibility.
    bool RightClick(TPoint p) {
        form->MenuItem_Use->Visible = false;
        form->MenuItem_Release->Visible = false;
        form->PopupMenu_Tree->PopupComponent = nullptr;
        form->TreeView_OutputsMouseDown(tree, mbRight, {}, p.X, p.Y);
        bool handled = false;
        form->TreeView_OutputsContextPopup(tree, p, handled);
        return form->MenuItem_Use->Visible || form->MenuItem_Release->Visible;
    }
    void Use(OutputGenericT* output) {
        TTreeNode* node = ReporterNode(form->levelOutputsNode, output);
        ASSERT_NE(node, nullptr);
        ASSERT_TRUE(RightClick(OnText(node)));
        ASSERT_TRUE(form->MenuItem_Use->Visible);
        form->MenuItem_UseClick(form->MenuItem_Use);
    }
    void Release(OutputGenericT* output) {
        TTreeNode* node = ReporterNode(form->usedLevelOutputsNode, output);
        ASSERT_NE(node, nullptr);
        ASSERT_TRUE(RightClick(OnText(node)));
        ASSERT_TRUE(form->MenuItem_Release->Visible);
        form->MenuItem_ReleaseClick(form->MenuItem_Release);
    }
    bool InBaseList(const OutputGenericT* output) const {
        return std::find(form->UsedOutputs.begin(), form->UsedOutputs.end(), output) !=
               form->UsedOutputs.end();
    }

    // The reporters outlive the window, as the manager's do.
    ReporterLog lamp{2, "Leuchte"};
    ReporterLog socket{3, "Funksteckdose"};
    std::unique_ptr<TreeRig> rig;
    TreeTestWindow* form = nullptr;
    TTreeView* tree = nullptr;
};

TEST_F(OutputsReporters, AUsedReporterFollowsTheWindowsRunState) {
    const int told = rig->manager.Count(kOutputState);
    Use(&lamp);
    EXPECT_TRUE(lamp.IsInUse());
    EXPECT_TRUE(InBaseList(&lamp));
    EXPECT_NE(ReporterNode(form->usedLevelOutputsNode, &lamp), nullptr);
    EXPECT_EQ(tree->Selected(), ReporterNode(form->usedLevelOutputsNode, &lamp));
    // Idle: switched off; the manager hears of the new state.
    EXPECT_EQ(lamp.events, (std::vector<std::string>{"off"}));
    EXPECT_EQ(rig->manager.Count(kOutputState), told + 1);
    // A level reporter gets values and states.
    EXPECT_TRUE(lamp.HasValueCapability());
    EXPECT_TRUE(lamp.HasStateCapability());
    EXPECT_FALSE(lamp.HasThirdCapability());
    EXPECT_FALSE(socket.IsInUse());

    // Taken while measuring: on at once.
    form->SwitchedOn = true;
    Use(&socket);
    form->SwitchedOn = false;
    EXPECT_EQ(socket.events, (std::vector<std::string>{"on"}));

    Release(&lamp);
    EXPECT_FALSE(lamp.IsInUse());
    EXPECT_FALSE(InBaseList(&lamp));
    EXPECT_EQ(ReporterNode(form->usedLevelOutputsNode, &lamp), nullptr);
    EXPECT_EQ(lamp.events.back(), "off");
    EXPECT_EQ(form->usedLevelOutputs.size(), 1u);
    EXPECT_EQ(form->usedLevelOutputs.front().Output, &socket);
    // Still offered.
    EXPECT_NE(ReporterNode(form->levelOutputsNode, &lamp), nullptr);
}

// A lost reporter leaves the used branch and the instrument's list; the
// reporters still offered stay in use.
TEST_F(OutputsReporters, OnlyTheLostReporterLeavesTheUsedOnes) {
    Use(&lamp);
    Use(&socket);
    ASSERT_EQ(form->usedLevelOutputs.size(), 2u);
    std::vector<OutputGenericT*> lost{&lamp};
    EXPECT_EQ(form->VirtF(316, &lost), 0);
    ASSERT_EQ(form->usedLevelOutputs.size(), 1u);
    EXPECT_EQ(form->usedLevelOutputs.front().Output, &socket);
    EXPECT_EQ(ReporterNode(form->usedLevelOutputsNode, &lamp), nullptr);
    EXPECT_NE(ReporterNode(form->usedLevelOutputsNode, &socket), nullptr);
    EXPECT_FALSE(InBaseList(&lamp));
    EXPECT_TRUE(InBaseList(&socket));
    EXPECT_TRUE(socket.IsInUse());

    // A loss of a reporter this window does not use changes nothing.
    ReporterLog other{2, "Andere"};
    std::vector<OutputGenericT*> elsewhere{&other};
    EXPECT_EQ(form->VirtF(316, &elsewhere), 0);
    EXPECT_EQ(form->usedLevelOutputs.size(), 1u);
}

TEST_F(OutputsReporters, ARefusedReporterStaysOffered) {
    rig->manager.answer = [](WPARAM code, LPARAM) -> LRESULT {
        return code == kMayUseOutput ? 1 : 0;
    };
    Use(&lamp);
    rig->manager.answer = nullptr;
    EXPECT_FALSE(lamp.IsInUse());
    EXPECT_FALSE(InBaseList(&lamp));
    EXPECT_TRUE(lamp.events.empty());
    EXPECT_EQ(ReporterNode(form->usedLevelOutputsNode, &lamp), nullptr);
    EXPECT_TRUE(form->usedLevelOutputs.empty());
}

TEST_F(OutputsReporters, NoMenuBesideTheTextOrOnTheBranches) {
    TTreeNode* node = ReporterNode(form->levelOutputsNode, &lamp);
    ASSERT_NE(node, nullptr);
    const TRect text = node->DisplayRect(true);
    const TRect row = node->DisplayRect(false);
    ASSERT_GT(row.Right, text.Right + 10);
    EXPECT_FALSE(RightClick(TPoint{text.Right + 10, (text.Top + text.Bottom) / 2}));
    EXPECT_FALSE(RightClick(OnText(form->levelOutputsNode)));
    EXPECT_FALSE(RightClick(OnText(form->usedLevelOutputsNode)));
    EXPECT_TRUE(RightClick(OnText(node)));
}

TEST_F(OutputsReporters, AReporterInUseIsNotTakenTwice) {
    Use(&lamp);
    TTreeNode* offered = ReporterNode(form->levelOutputsNode, &lamp);
    ASSERT_NE(offered, nullptr);
    // Through the restore path, with the node of the offered branch.
    form->UseOutput(offered, tree);
    EXPECT_EQ(form->usedLevelOutputs.size(), 1u);
    EXPECT_EQ(std::count(form->UsedOutputs.begin(), form->UsedOutputs.end(), &lamp), 1);
    EXPECT_EQ(lamp.events, (std::vector<std::string>{"off"}));
}

TEST_F(OutputsReporters, AnotherInstrumentsReporterIsNotReleasedHere) {
    // In use elsewhere: offered but not releasable from this window.
    socket.SetInUse(true);
    TTreeNode* node = ReporterNode(form->levelOutputsNode, &socket);
    ASSERT_NE(node, nullptr);
    RightClick(OnText(node));
    EXPECT_FALSE(form->MenuItem_Release->Visible);
    tree->SetSelected(node);
    form->MenuItem_ReleaseClick(form->MenuItem_Release);
    EXPECT_TRUE(socket.IsInUse());
    EXPECT_TRUE(socket.events.empty());
}

TEST_F(OutputsReporters, AxisTabsAreDrawnInTheAxisColours) {
    // A page control of three axis pages and one more.
    auto* pages = new TPageControl(form);
    pages->SetParent(form->TabSheet_Output);
    pages->SetBounds(0, 0, 400, 200);
    const char* captions[4] = {"X", "Y", "Z", "Info"};
    for (const char* caption : captions) {
        auto* page = new TTabSheet(form);
        page->SetPageControl(pages);
        page->SetCaption(caption);
    }
    const TColor colours[3] = {clNavy, clPurple, clGreen};
    for (int axis = 0; axis < 3; ++axis)
        form->channels[axis]->AxisColour = colours[axis];
    struct CaseT {
        int tab;
        bool active;
        TColor brush;
        TColor text;
    };
    const CaseT cases[] = {{0, true, clNavy, clWhite},
                           {1, false, clWindow, clPurple},
                           {2, true, clGreen, clWhite},
                           {3, false, clWindow, clBlack},
                           {3, true, clBlack, clWhite}};
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.tab);
        form->PageControl_OutputDrawTab(pages, c.tab, pages->TabRect(c.tab), c.active);
        EXPECT_EQ(pages->Canvas().Brush.Color, c.brush);
        EXPECT_EQ(pages->Canvas().Font.Color, c.text);
        EXPECT_TRUE(pages->Canvas().Font.Style.Contains(fsBold));
        EXPECT_EQ(pages->Canvas().Font.Size, 10);
    }
    // A hidden tab shifts the later pages: tab 2 is now page "Info".
    pages->Pages(1)->SetTabVisible(false);
    form->PageControl_OutputDrawTab(pages, 2, pages->TabRect(2), false);
    EXPECT_EQ(pages->Canvas().Font.Color, clBlack);
}

} // namespace

namespace {

// The level tree's frame holds the tree and, beneath it, the line that says
// what the reporters get, whole in German and in English.
TEST_F(OutputsReporters, TheLevelFrameExplainsWhatItsReportersGet) {
    TGroupBox* frame = form->GroupBox_OutputTotal;
    TLabel* label = form->Label_SendData4;
    ASSERT_NE(frame, nullptr);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(tree->Parent(), frame);
    EXPECT_EQ(label->Parent(), frame);
    EXPECT_GE(label->Top(), tree->Top() + tree->Height());
    EXPECT_LE(label->Top() + label->Height(), frame->ClientHeight());
    const std::pair<const char*, const char*> texts[] = {
        {"", "Sendet aktuellen Gesamtwert und Zustandsänderungen."},
        {"en", "Sends the current total value and state changes."}};
    for (const auto& [language, text] : texts) {
        _FundelLanguageID = language;
        form->Localize();
        EXPECT_EQ(label->Caption().ToUtf8(), text);
        EXPECT_LE(TextMeasurer::Instance().TextWidth(label->Font(), label->Caption()),
                  label->Width());
    }
    _FundelLanguageID = "";
    UseLanguage("de");
}

} // namespace
