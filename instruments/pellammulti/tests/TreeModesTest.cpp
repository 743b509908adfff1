// The mode tree of the page "Messverfahren": its shape from a mode list
// (depths, masked rows, twins, the bands of a combined wind-turbine entry),
// the click on a node, the choice of a mode and the search by short name.
#include "TreeWindowSupport.h"

#include "MultiText.h"

#include "Frame_Config_MemoChoice.h"
#include "Frame_Config_Report.h"
#include "Frame_Config_Sensors.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using tree_support::ClickNode;
using tree_support::EntryOf;
using tree_support::NextTreeList;
using tree_support::NodeOfId;
using tree_support::TreeRig;
using tree_support::TreeTestWindow;

// Builds a rig whose window gets its tree from the given rows. The options carry only the
// instrument type; rows and mask travel through NextTreeList(), so both have to be set before the
// TreeRig is constructed.
std::unique_ptr<TreeRig> TreeModesRig(std::vector<ModeTreeRowT> rows, int mask = 0,
                                      unsigned type = 161) {
    NextTreeList().rows = std::move(rows);
    // Written on every call, also when it is 0, so that the mask of one test case does not carry
    // over into the next rig.
    NextTreeList().mask = mask;
    tree_support::TreeRigOptions options;
    options.type = type;
    return std::make_unique<TreeRig>(options);
}

// The tree as "id@parent id" in display order (parent 0 for the top).
std::vector<std::string> TreeModesShape(TTreeView* tree) {
    // GetNext walks the nodes depth first and also enters collapsed branches, so the result does
    // not depend on what is expanded. Each node must have an entry, because its id is read
    // unchecked; only the parent may be missing, which is the case for a top node and gives "@0".
    std::vector<std::string> shape;
    for (TTreeNode* node = tree->Items()->GetFirstNode(); node; node = node->GetNext()) {
        const MeasurementModeT* parent = EntryOf(node->Parent());
        shape.push_back(std::to_string(EntryOf(node)->id) + "@" +
                        std::to_string(parent ? parent->id : 0));
    }
    return shape;
}

TEST(TreeModesShape, NodesHangUnderTheNearestShallowerRow) {
    struct CaseT {
        const char* name;
        // A row is depth, mode id, image index and mask bits. A row with id 0 ends the list.
        std::vector<ModeTreeRowT> rows;
        // A row is dropped when its bits and the window's mask share a bit. With mask 2, row 11
        // (bits 2) goes, since 2 & 2 is not 0, and row 29 (bits 1) stays, since 1 & 2 is 0. Row 12
        // of depth 3 then hangs under row 10, the nearest shallower row left.
        int mask;
        std::vector<std::string> shape;
    };
    // clang-format off
    const CaseT cases[] = {
        {"a first row of depth 2 is a top node; equal depths are siblings",
         {{2, 10, 0, 0}, {2, 11, 0, 0}, {3, 12, 0, 0}, {0, 0, 0, 0}}, 0,
         {"10@0", "11@0", "12@11"}},
        {"depth 1 after depth 3 goes under the last depth-0 row",
         {{0, 9, 0, 0}, {1, 10, 0, 0}, {2, 11, 0, 0}, {3, 12, 0, 0}, {1, 29, 0, 0}, {0, 0, 0, 0}}, 0,
         {"9@0", "10@9", "11@10", "12@11", "29@9"}},
        {"a masked row leaves no trace; the next rows attach as without it",
         {{0, 9, 0, 0}, {1, 10, 0, 0}, {2, 11, 0, 2}, {3, 12, 0, 0}, {1, 29, 0, 1}, {0, 0, 0, 0}}, 2,
         {"9@0", "10@9", "12@10", "29@9"}},
        {"a row whose bits miss the mask stays",
         {{0, 9, 0, 0}, {1, 96, 0, 3}, {2, 97, 0, 3}, {0, 0, 0, 0}}, 4,
         {"9@0", "96@9", "97@96"}},
        {"the same rows are hidden for a window whose mask they carry",
         {{0, 9, 0, 0}, {1, 96, 0, 3}, {2, 97, 0, 3}, {1, 29, 0, 0}, {0, 0, 0, 0}}, 1,
         {"9@0", "29@9"}},
    };
    // clang-format on
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.name);
        // A new rig for each case, as the tree is built from the list handed over before
        // construction. The rows are copied, because the cases are const.
        auto rig = TreeModesRig(c.rows, c.mask);
        EXPECT_EQ(TreeModesShape(rig->form->TreeView_Choice), c.shape);
    }
}

TEST(TreeModesShape, NodesShowTheCatalogueCaptionImageAndEntry) {
    auto rig = TreeModesRig(tree_support::WholeBodyRows());
    TreeTestWindow* form = rig->form;
    // Counts the rows that were found as nodes, so that the comparison with the tree's own count
    // below also notices surplus nodes.
    int nodes = 0;
    for (const ModeTreeRowT& row : tree_support::WholeBodyRows()) {
        if (row.id == 0)
            break;
        SCOPED_TRACE(row.id);
        TTreeNode* node = NodeOfId(form->TreeView_Choice, row.id);
        ASSERT_NE(node, nullptr);
        ++nodes;
        // A fresh entry from the catalogue, independent of the window, gives the expected caption
        // and level.
        const MeasurementModeT catalogue(static_cast<unsigned>(row.id));
        EXPECT_EQ(node->Text(), catalogue.placeText);
        // Node level and row depth agree only because this list starts at depth 0 and skips no
        // depth. A list that starts with depth 2 would give a top node of level 0.
        EXPECT_EQ(node->Level(), row.depth);
        EXPECT_EQ(node->ImageIndex(), row.image);
        EXPECT_EQ(node->SelectedIndex(), row.image);
        MeasurementModeT* entry = EntryOf(node);
        // Entry and node refer to each other: EntryOf leads from the node to the entry and
        // treeNode leads back.
        EXPECT_EQ(entry->treeNode, node);
        EXPECT_EQ(entry->imageIndex, row.image);
        // The entry's level comes from the catalogue and not from the depth of its row.
        EXPECT_EQ(entry->level, catalogue.level);
    }
    EXPECT_EQ(form->TreeView_Choice->Items()->Count(), nodes);
    EXPECT_EQ(form->defaultModeNode, NodeOfId(form->TreeView_Choice, 9));
}

TEST(TreeModesShape, TwinEntriesShareOneNodeAndAreFoundByEitherName) {
    // DIN 4150-3 of 1999 (59) and 2016 (227) as one node.
    auto rig = TreeModesRig({{0, 9, 0, 0}, {1, 59, 3, 0}, {1, 227, 3, 0x10}, {0, 0, 0, 0}});
    TreeTestWindow* form = rig->form;
    // Three rows come before the end row, but there are only two nodes: the group 9 and the shared
    // one. Row 227 is not masked out, as the mask of this rig is 0; it lives on as the twin of 59.
    EXPECT_EQ(form->TreeView_Choice->Items()->Count(), 2);
    TTreeNode* node = NodeOfId(form->TreeView_Choice, 59);
    ASSERT_NE(node, nullptr);
    MeasurementModeT* first = EntryOf(node);
    ASSERT_NE(first->twinEntry, nullptr);
    MeasurementModeT* twin = first->twinEntry;
    EXPECT_EQ(twin->id, 227);
    // The twin link runs both ways and both entries name the same node, so either edition leads to
    // the other and to the place in the tree.
    EXPECT_EQ(twin->twinEntry, first);
    EXPECT_EQ(twin->treeNode, node);

    const UnicodeString oldName = MeasurementModeT(59).GetShortName();
    const UnicodeString newName = MeasurementModeT(227).GetShortName();
    // With equal names the two searches below could not tell the entries apart.
    ASSERT_NE(oldName, newName);
    EXPECT_EQ(form->FindModeNode(oldName), first);
    EXPECT_EQ(form->FindModeNode(newName), twin);
    // Mode 60 exists in the catalogue but has no row here, so the search must look at this tree's
    // entries only and give null.
    EXPECT_EQ(form->FindModeNode(MeasurementModeT(60).GetShortName()), nullptr);
}

TEST(TreeModesShape, CombinedWindEntryTakesTheBandsBeforeItInListOrder) {
    // Assessment 28: bands 103 and 104 with a mode of assessment 29 (113)
    // between them, then the combined entry 105. Assessment 29: the
    // combined entry 115 right after its group finds no band.
    auto rig = TreeModesRig({{0, 100, 0, 0},
                             {1, 102, 0, 0},
                             {2, 103, 0, 0},
                             {2, 113, 0, 0},
                             {2, 104, 0, 0},
                             {2, 105, 0, 0},
                             {1, 112, 0, 0},
                             {2, 115, 0, 0},
                             {0, 0, 0, 0}});
    TreeTestWindow* form = rig->form;
    const MeasurementModeT* combined = EntryOf(NodeOfId(form->TreeView_Choice, 105));
    ASSERT_NE(combined, nullptr);
    // The bands fill the slots in list order and without a gap: 113 stands between 103 and 104 but
    // takes no slot, and the unused third slot stays null.
    EXPECT_EQ(combined->bandEntry[0], EntryOf(NodeOfId(form->TreeView_Choice, 103)));
    EXPECT_EQ(combined->bandEntry[1], EntryOf(NodeOfId(form->TreeView_Choice, 104)));
    EXPECT_EQ(combined->bandEntry[2], nullptr);
    // Entry 113 has the same assessment as 115 and comes earlier in the list, yet it is not taken
    // as a band. It hangs under group 102, while 115 is the first row under group 112.
    const MeasurementModeT* alone = EntryOf(NodeOfId(form->TreeView_Choice, 115));
    ASSERT_NE(alone, nullptr);
    for (const MeasurementModeT* band : alone->bandEntry)
        EXPECT_EQ(band, nullptr);
}

// ---------------------------------------------------------------- click

TEST(TreeModesClick, ASettingsNodeOpensItsFrameAndAModeBecomesSelected) {
    auto rig = TreeModesRig(tree_support::WholeBodyRows());
    TreeTestWindow* form = rig->form;
    // The last part of this test takes the display rectangle of a mode node, which needs its
    // parents to be expanded.
    form->TreeView_Choice->FullExpand();

    ClickNode(form, NodeOfId(form->TreeView_Choice, 4));
    EXPECT_TRUE(form->Frame_Config_Sensors->Visible());
    EXPECT_FALSE(form->Frame_Config_MemoChoice->Visible());
    EXPECT_FALSE(form->Frame_Config_Report->Visible());
    // A settings page is no mode: the selection stays.
    EXPECT_EQ(form->selectedMode->id, 9);
    EXPECT_FALSE(form->VrNumEdit_DelayStart->Visible());

    TTreeNode* modeNode = NodeOfId(form->TreeView_Choice, 21);
    ClickNode(form, modeNode);
    MeasurementModeT* mode = EntryOf(modeNode);
    // A click sets the selected and the shown mode only. The current mode, the one measured with,
    // stays null until ChooseMeasurement is called.
    EXPECT_EQ(form->selectedMode, mode);
    EXPECT_EQ(form->shownMode, mode);
    EXPECT_EQ(form->currentMode, nullptr);
    EXPECT_TRUE(form->Frame_Config_MemoChoice->Visible());
    EXPECT_FALSE(form->Frame_Config_Sensors->Visible());
    // The string list splits the description into lines and joins them again, so both sides of the
    // comparison have the same line ends whatever the description itself uses.
    TStringList description;
    description.SetText(mode->GetDescription());
    EXPECT_EQ(form->Frame_Config_MemoChoice->Memo_Choice->Lines.Text(), description.Text());
    EXPECT_EQ(form->Label_Choice->Caption(), mode->GetStandardText());
    EXPECT_EQ(form->Label_ChoiceCommand->Caption(), mode->GetHintText());
    EXPECT_TRUE(form->MaskEdit_Duration->Visible());
    EXPECT_TRUE(form->VrNumEdit_DelayStart->Visible());
    // Mode 21 has a time constant of 1 s: its edit is shown.
    EXPECT_TRUE(form->VrNumEdit_IntegrationTimeConstant->Visible());
    ASSERT_FALSE(form->captionCalls.empty());
    // A caption call is recorded with the new mode first and the one selected before second, here
    // the default entry 9.
    EXPECT_EQ(form->captionCalls.back().first, mode);
    EXPECT_EQ(form->captionCalls.back().second->id, 9);

    // A click beside the text is ignored.
    const TRect r = modeNode->DisplayRect(true);
    form->TreeView_ChoiceMouseDown(form->TreeView_Choice, mbLeft, {}, r.Right + 40,
                                   (r.Top + r.Bottom) / 2);
    // Another node is selected before the click handler runs. If the click were not ignored, node
    // 4 would become the shown entry; mode 21 staying shown is what tells the two apart.
    form->TreeView_Choice->SetSelected(NodeOfId(form->TreeView_Choice, 4));
    form->TreeClick(form->TreeView_Choice);
    EXPECT_EQ(form->shownMode, mode);
}

TEST(TreeModesClick, StoredResultsAppearInTheDescription) {
    auto rig = TreeModesRig(tree_support::WholeBodyRows());
    TreeTestWindow* form = rig->form;
    form->TreeView_Choice->FullExpand();
    TTreeNode* node = NodeOfId(form->TreeView_Choice, 13);
    // No result is stored here. The number in the node's caption and in the description has to
    // come from this counter, which is set before the click that refreshes both.
    EntryOf(node)->storedCount = 2;
    ClickNode(form, node);
    EXPECT_EQ(node->Text(), EntryOf(node)->placeText + " (2)");
    const UnicodeString memo = form->Frame_Config_MemoChoice->Memo_Choice->Lines.Text();
    // Pos counts from 1 and gives 0 when the text is not found.
    EXPECT_NE(memo.Pos("2" + MultiTr(" derartige ") + MultiTr("Messungen") +
                       MultiTr(" im Messwertspeicher.")),
              0)
        << memo.ToUtf8();
}

// The start delay of a mode moves up into the free row of a hidden setting;
// building and wind-turbine standards keep it at the foot of the page.
TEST(TreeModesClick, StartDelayTakesTheFreeRowOfAHiddenSetting) {
    auto rig = TreeModesRig(tree_support::WholeBodyRows());
    TreeTestWindow* form = rig->form;
    form->TreeView_Choice->FullExpand();
    TTreeNode* node = NodeOfId(form->TreeView_Choice, 21);
    MeasurementModeT* mode = EntryOf(node);
    // The rows are taken from the form before the first click, so the expected positions follow
    // the form's layout and not fixed pixel values.
    const int exposureRow = form->Label_HealthEstimateTime->Top() + 8;
    const int integrationRow = form->Label_IntegrationTimeConstant->Top();
    const int foot = form->TabSheet_Choice->Height() - 63;
    struct CaseT {
        int standard;
        double timeConstant;
        // Both labels share one top and the edit sits 3 pixels higher in every case, which keeps
        // its text level with theirs.
        int labelTop;
        int editTop;
    };
    // The exposure time is always hidden here; a hidden integration time
    // is the later row and wins.
    const CaseT cases[] = {
        {3, 1.0, exposureRow, exposureRow - 3},
        {3, 0.0, integrationRow, integrationRow - 3},
        {6, 0.0, integrationRow, integrationRow - 3},
        {9, 0.0, integrationRow + 9, integrationRow + 6},
        {10, 0.0, foot, foot - 3},
        {11, 1.0, foot, foot - 3},
    };
    for (const CaseT& c : cases) {
        // Standard and time constant in one number: standard 3 with 1.0 s shows as 31 and standard
        // 11 with 1.0 s as 111.
        SCOPED_TRACE(c.standard * 10 + static_cast<int>(c.timeConstant));
        // The entry in the tree is changed itself, as the click reads the mode from there.
        // Clicking the same node again must lay out the page anew for every case, also moving the
        // controls back to the foot.
        mode->standard = c.standard;
        mode->timeConstant = c.timeConstant;
        ClickNode(form, node);
        // Whether this edit shows depends on the time constant alone; with standard 11 it is
        // visible although the delay stays at the foot.
        EXPECT_EQ(form->VrNumEdit_IntegrationTimeConstant->Visible(), c.timeConstant > 0);
        EXPECT_EQ(form->Label_DelayStart->Top(), c.labelTop);
        EXPECT_EQ(form->Label_seconds2->Top(), c.labelTop);
        EXPECT_EQ(form->VrNumEdit_DelayStart->Top(), c.editTop);
        EXPECT_TRUE(form->VrNumEdit_DelayStart->Visible());
    }
    // A group has no start delay.
    ClickNode(form, NodeOfId(form->TreeView_Choice, 10));
    EXPECT_FALSE(form->VrNumEdit_DelayStart->Visible());
    EXPECT_FALSE(form->Label_DelayStart->Visible());
}

// ---------------------------------------------------------------- choice

class TreeModesChoice : public ::testing::Test {
protected:
    void SetUp() override {
        rig = TreeModesRig(tree_support::WholeBodyRows());
        form = rig->form;
        form->TreeView_Choice->FullExpand();
    }
    // Clicks the node and then makes the choice. The order matters, since ChooseMeasurement works
    // on what the click selected. The clicked entry is returned even when the choice is refused,
    // as for a group, so a test that needs the accepted mode has to look at currentMode.
    MeasurementModeT* Choose(int id) {
        TTreeNode* node = NodeOfId(form->TreeView_Choice, id);
        ClickNode(form, node);
        form->ChooseMeasurement(0);
        return EntryOf(node);
    }
    std::unique_ptr<TreeRig> rig;
    // Points into the rig, which owns the window.
    TreeTestWindow* form = nullptr;
};

TEST_F(TreeModesChoice, AxesOfTheModeAreCheckedWithoutEverLeavingNone) {
    TCheckBox* boxes[3] = {form->CheckBox_Active_X, form->CheckBox_Active_Y,
                           form->CheckBox_Active_Z};
    // Only Y checked before: the X-and-Z mode must check before it unchecks.
    form->ChooseMeasurement(0);
    boxes[0]->SetChecked(false);
    boxes[2]->SetChecked(false);
    boxes[1]->SetChecked(true);
    // Starts at the highest possible number and takes the lowest count seen during any click. The
    // handlers are attached after the boxes are prepared, so the states passed through above do
    // not count.
    int fewest = 3;
    for (TCheckBox* box : boxes) {
        // The form's own handler is kept and called after counting, so the form still reacts as
        // usual. It is captured by copy because this variable ends with the loop pass.
        TNotifyEvent before = box->OnClick;
        box->OnClick = [&, before](TObject* sender) {
            int checked = 0;
            for (TCheckBox* b : boxes)
                checked += b->Checked() ? 1 : 0;
            fewest = std::min(fewest, checked);
            if (before)
                before(sender);
        };
    }
    TTreeNode* node = NodeOfId(form->TreeView_Choice, 21);
    // 0x5 has bits 0 and 2 set, which are X and Z. Starting from Y alone, unchecking first would
    // pass through a count of 0, while checking X and Z first never goes below 1.
    EntryOf(node)->axisMask = 0x5;
    ClickNode(form, node);
    form->ChooseMeasurement(0);
    EXPECT_TRUE(boxes[0]->Checked());
    EXPECT_FALSE(boxes[1]->Checked());
    EXPECT_TRUE(boxes[2]->Checked());
    EXPECT_GE(fewest, 1);
    EXPECT_EQ(form->currentMode, EntryOf(node));
}

TEST_F(TreeModesChoice, ChannelsTakeWeightingAndFactorOfTheMode) {
    const MeasurementModeT* mode = Choose(21);
    // 21: Wc, Wd, Wd with k 0.8, 0.5, 0.4.
    const int weightings[3] = {2, 3, 3};
    const double factors[3] = {0.8, 0.5, 0.4};
    for (int axis = 0; axis < 3; ++axis) {
        SCOPED_TRACE(axis);
        // The channels are compared by axis index: X, Y and Z are channels 0, 1 and 2.
        EXPECT_EQ(form->channels[axis]->Weighting, weightings[axis]);
        EXPECT_DOUBLE_EQ(form->channels[axis]->k, factors[axis]);
    }
    EXPECT_EQ(form->Label_Measurement->Caption(), mode->GetShortName());
}

TEST_F(TreeModesChoice, TotalCaptionNamesTheKindOfAMultiAxisMode) {
    struct CaseT {
        int id;
        const char* suffix;
    };
    // 13: three axes, maximum; 21: three axes, vector sum; 14: X alone.
    const CaseT cases[] = {{13, "(Maximum)"}, {21, "(Vektorsumme)"}, {14, ""}};
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.id);
        Choose(c.id);
        // A mode of one axis adds no kind, but the caption keeps the blank that ends the
        // translated title.
        EXPECT_EQ(form->Label_Result->Caption(),
                  MultiTr(" Schwingungsgesamtwert ") +
                      (c.suffix[0] ? MultiTr(c.suffix) : UnicodeString()));
    }
}

TEST_F(TreeModesChoice, PowerButtonAndCommandFollowTheChoice) {
    // A group is no mode.
    Choose(10);
    EXPECT_FALSE(form->VrPowerButton1->Enabled());
    EXPECT_EQ(form->Label_Command->Caption(),
              MultiTr("Bitte waehlen Sie erst ein Messverfahren aus."));
    // The refused choice also leaves the name of the measurement empty.
    EXPECT_EQ(form->Label_Measurement->Caption(), UnicodeString());

    // A mode with every axis on an input at an accepted rate.
    Choose(21);
    EXPECT_EQ(form->Label_Command->Caption(),
              MultiTr("Positionieren Sie den Sensor und starten Sie dann die Messung."));

    // Automatic assignment with no sensor named for the axes.
    form->Frame_Config_Sensors->CheckBox_SensorAutomatic->SetChecked(true);
    // The mode is chosen again because the check for missing sensors belongs to the choice; the
    // earlier one was made with automatic assignment still off.
    Choose(21);
    EXPECT_FALSE(form->VrPowerButton1->Enabled());
    EXPECT_EQ(form->Label_Command->Caption(),
              MultiTr("Fuer die gewaehlte Messung fehlen Sensoren."));
}

TEST_F(TreeModesChoice, NothingChangesWhileMeasuring) {
    const MeasurementModeT* chosen = Choose(21);
    // Set directly, so the window counts as measuring without an instrument running.
    form->SwitchedOn = true;
    ClickNode(form, NodeOfId(form->TreeView_Choice, 13));
    form->ChooseMeasurement(0);
    // The measured mode stays current: the run's result is filed under it.
    EXPECT_EQ(form->currentMode, chosen);
    // The weighting must stay with the mode being measured too, or the rest of the run would be
    // weighted differently from its beginning.
    EXPECT_EQ(form->channels[0]->Weighting, chosen->weightType[0]);
    // The window goes into its teardown switched off.
    form->SwitchedOn = false;
}

TEST_F(TreeModesChoice, CollapseLeavesTheStandardsAndSelectsTheFirstNode) {
    ClickNode(form, NodeOfId(form->TreeView_Choice, 13));
    // The last mouse-down in the tree was beside a node's text.
    form->TreeView_ChoiceMouseDown(form->TreeView_Choice, mbLeft, {}, 1, 1000);
    // The block must really be in place, otherwise the test would not show that the collapse
    // button works in spite of it. A selection treated as a blocked click would leave mode 13
    // shown.
    ASSERT_TRUE(form->treeClicksBlocked);
    form->TreeCollapse(form->Button_TreeCollaps);
    TTreeNode* first = form->TreeView_Choice->Items()->GetFirstNode();
    EXPECT_EQ(form->TreeView_Choice->Selected(), first);
    EXPECT_EQ(form->shownMode, EntryOf(first));
    // The default node stays open, so its child 10 is visible, while 10 itself is closed and hides
    // 11.
    EXPECT_TRUE(form->defaultModeNode->Expanded());
    EXPECT_TRUE(NodeOfId(form->TreeView_Choice, 10)->IsVisible());
    EXPECT_FALSE(NodeOfId(form->TreeView_Choice, 11)->IsVisible());
    form->TreeExpand(form->Button_TreeExpand);
    EXPECT_TRUE(NodeOfId(form->TreeView_Choice, 13)->IsVisible());
}

TEST_F(TreeModesChoice, DoubleClickOnAModeOpensTheMeasurementPage) {
    TTreeNode* node = NodeOfId(form->TreeView_Choice, 13);
    const TRect r = node->DisplayRect(true);
    // The press lands in the middle of the text, as a press beside it would block the clicks that
    // follow.
    form->TreeView_ChoiceMouseDown(form->TreeView_Choice, mbLeft, {}, (r.Left + r.Right) / 2,
                                   (r.Top + r.Bottom) / 2);
    // The handlers are called directly, so the tree does not select the node by itself.
    form->TreeView_Choice->SetSelected(node);
    form->TreeDblClick(form->TreeView_Choice);
    EXPECT_EQ(form->PageControl1->ActivePage(), form->TabSheet_Measurement);
    // The double click includes the choice; no separate ChooseMeasurement call is needed.
    EXPECT_EQ(form->currentMode, EntryOf(node));
}

} // namespace
