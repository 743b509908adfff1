// The frequency markers in the analyzer window on the scripted rig: the two
// frames on the markers page, the active one across the order axis, labels
// by analysis mode, redrawing with the channels, the unit change, the
// navigation buttons and the settings keys.
#include "FennicRigSupport.h"

#include "Chart.h"
#include "ComCtrls.h"
#include "FennicFrameMarkers.h"
#include "ListCtrls.h"
#include "TreeList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using fennic_rig::ChooseMode;
using fennic_rig::FennicRig;
using fennic_rig::RigOptions;

// Selects the entry by its unit value, not its list position, then calls Change() so the window
// reacts as it does to a user's choice. The tests below use 0 for Hz, 1 for 1/min, and 2 and 3 for
// the order axis.
void PickUnit(TForm_Fennic* form, int unit) {
    form->ComboBox_fUnit->SetItemIndexOf(unit);
    form->ComboBox_fUnit->Change();
}

using fennic_rig::Text;

// Switches a marker on with a value and harmonics, as the user does.
void SetMarker(TFrame_Markers* frame, int row, double value, int harmonics) {
    TcxTreeList* tree = frame->cxTreeList_Markers;
    TcxTreeListNode* node = tree->Items(row);
    // An ASSERT in a void helper ends only the helper; the calling test records the failure and
    // carries on.
    ASSERT_TRUE(tree->UserEdit(node, frame->cxCol_f, value));
    ASSERT_TRUE(tree->UserEdit(node, frame->cxCol_Harmonics, harmonics));
    // The toggle flips the state, so it is used only on a marker that is off. Without this check a
    // second call on the same row would switch the marker off again.
    if (!frame->Markers[static_cast<std::size_t>(row)]->IsOn()) {
        ASSERT_TRUE(tree->UserToggle(node, frame->cxCol_on));
    }
}

// Counts what is shown, not how many labels exist. A marker that is on shows one label for its
// value plus one per harmonic, so 0 harmonics give 1 and 2 harmonics give 3; a hidden marker gives
// 0.
int VisibleLabels(const FennicMarkerT& marker) {
    int n = 0;
    for (int i = 0; i < marker.LabelCount(); ++i)
        n += marker.LabelVisible(i);
    return n;
}

} // namespace

TEST(MarkerWindow, TwoFramesOnTheMarkersPageAndTheActiveOneFollowsTheOrderAxis) {
    FennicRig rig;
    TForm_Fennic* form = rig.form;
    ASSERT_TRUE(form->FreqMarkersFrame);
    ASSERT_TRUE(form->OrderMarkersFrame);
    EXPECT_EQ(form->FindComponent("Frame_Marker_f"), form->FreqMarkersFrame);
    EXPECT_EQ(form->FindComponent("Frame_Marker_o"), form->OrderMarkersFrame);
    EXPECT_EQ(form->FreqMarkersFrame->Parent(), form->TabSheet_Markers);
    EXPECT_EQ(form->OrderMarkersFrame->Parent(), form->TabSheet_Markers);
    EXPECT_EQ(form->MarkersFrame, form->FreqMarkersFrame);
    EXPECT_FALSE(form->FreqMarkersFrame->AbsoluteOnly);
    EXPECT_TRUE(form->OrderMarkersFrame->AbsoluteOnly);
    EXPECT_TRUE(form->FreqMarkersFrame->Visible());
    EXPECT_FALSE(form->OrderMarkersFrame->Visible());
    EXPECT_EQ(form->FreqMarkersFrame->Chart, form->Chart1);

    ChooseMode(form, 1);
    SetMarker(form->FreqMarkersFrame, 0, 100.0, 1);
    // The order frame is still hidden here. Its marker can be set up in advance and shows once the
    // order axis is active.
    SetMarker(form->OrderMarkersFrame, 0, 2.0, 0);
    form->RedrawAllChannels();
    EXPECT_EQ(VisibleLabels(*form->FreqMarkersFrame->Markers[0]), 2);

    PickUnit(form, 2); // orders
    EXPECT_EQ(form->MarkersFrame, form->OrderMarkersFrame);
    EXPECT_TRUE(form->OrderMarkersFrame->Visible());
    EXPECT_FALSE(form->FreqMarkersFrame->Visible());
    // Checked before any redraw: the unit change itself must take the frequency labels off, or
    // they would stand at Hz positions on an axis counted in orders.
    EXPECT_EQ(VisibleLabels(*form->FreqMarkersFrame->Markers[0]), 0);
    form->RedrawAllChannels();
    EXPECT_EQ(VisibleLabels(*form->OrderMarkersFrame->Markers[0]), 1);
    EXPECT_DOUBLE_EQ(form->OrderMarkersFrame->Markers[0]->LabelX(0), 2.0);

    PickUnit(form, 0);
    EXPECT_EQ(form->MarkersFrame, form->FreqMarkersFrame);
    EXPECT_FALSE(form->OrderMarkersFrame->Visible());
    EXPECT_EQ(VisibleLabels(*form->OrderMarkersFrame->Markers[0]), 0);
    // The frequency marker kept its on state and its harmonic while its frame was inactive, so
    // both labels are back without a new edit.
    EXPECT_EQ(VisibleLabels(*form->FreqMarkersFrame->Markers[0]), 2);
}

TEST(MarkerWindow, SpeedSourceListFollowsTheWindowsList) {
    FennicRig rig;
    TForm_Fennic* form = rig.form;
    TComboBox* list = form->FreqMarkersFrame->ComboBox_SpeedInputs;
    ASSERT_EQ(list->Items()->Count(), form->ComboBox_SpeedInputs->Items()->Count());
    // The test needs indexes 1 and 0 to exist, so that it can pass one selection from the frame to
    // the window and a different one back.
    ASSERT_GE(list->Items()->Count(), 2);
    list->UserSelect(1);
    EXPECT_EQ(form->ComboBox_SpeedInputs->ItemIndex(), 1);
    form->ComboBox_SpeedInputs->UserSelect(0);
    EXPECT_EQ(list->ItemIndex(), 0);
}

TEST(MarkerWindow, ModesWithoutMarkersHideTheLabels) {
    FennicRig rig;
    TForm_Fennic* form = rig.form;
    ChooseMode(form, 1);
    SetMarker(form->FreqMarkersFrame, 1, 50.0, 0);
    // The reference stays on the same marker throughout. The loop never edits it, so any change in
    // its labels comes from the mode change alone.
    const FennicMarkerT& marker = *form->FreqMarkersFrame->Markers[1];
    ASSERT_EQ(VisibleLabels(marker), 1);
    struct Case {
        int mode;
        bool page, labels;
    };
    // The order matters: a mode without markers is followed by one with them, so the labels have
    // to come back as well as go. The last step goes directly between two modes that both show
    // them.
    const Case cases[] = {{0, false, false}, {1, true, true}, {2, false, false},
                          {3, true, true},   {1, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        ChooseMode(form, c.mode);
        EXPECT_EQ(form->TabSheet_Markers->TabVisible(), c.page);
        EXPECT_EQ(VisibleLabels(marker), c.labels ? 1 : 0);
    }
}

TEST(MarkerWindow, UnitChangeScalesTheFrequencyMarkers) {
    FennicRig rig;
    TForm_Fennic* form = rig.form;
    ChooseMode(form, 1);
    TFrame_Markers* frame = form->FreqMarkersFrame;
    SetMarker(frame, 0, 25.0, 0);
    // Reads the tree cell, which holds the value in the unit shown, not in Hz.
    auto value = [&](TFrame_Markers* f, int row) {
        return f->cxTreeList_Markers->Items(row)->Values(MarkerColumn::Value).AsFloat();
    };
    PickUnit(form, 1); // 1/min
    EXPECT_DOUBLE_EQ(value(frame, 0), 1500.0);
    // Row 1 was never edited by this test, yet it is scaled too: 1200 1/min is 20 Hz times 60. The
    // conversion covers more than the markers the user has set.
    EXPECT_DOUBLE_EQ(value(frame, 1), 1200.0);
    // The column's upper limit has to follow the unit as well, here from 40000 Hz to 2400000
    // 1/min.
    EXPECT_DOUBLE_EQ(frame->cxCol_f->MaxValue, 40000.0 * 60);
    EXPECT_DOUBLE_EQ(frame->Markers[0]->LabelX(0), 1500.0);
    // Through the order axis and back to Hz: the values return, the order
    // frame is never scaled.
    PickUnit(form, 3);
    PickUnit(form, 0);
    EXPECT_DOUBLE_EQ(value(frame, 0), 25.0);
    // The order frame's row 0 still holds 10 after all the unit changes, since an order does not
    // depend on the unit of frequency.
    EXPECT_DOUBLE_EQ(value(form->OrderMarkersFrame, 0), 10.0);
}

TEST(MarkerWindow, NavigationButtonsMoveTheFrequencyAxis) {
    FennicRig rig;
    TForm_Fennic* form = rig.form;
    ChooseMode(form, 1);
    TFrame_Markers* frame = form->FreqMarkersFrame;
    SetMarker(frame, 0, 150.0, 3);
    form->FreqNavigator->auto_scale(100.0, 300.0);
    TChartAxis* axis = form->Chart1->BottomAxis();
    ASSERT_DOUBLE_EQ(axis->Minimum(), 100.0);
    ASSERT_DOUBLE_EQ(axis->Maximum(), 300.0);
    // The step to the right ends at 450 Hz, so the analysed range must reach that far for the
    // exact limits below to hold.
    ASSERT_GE(form->GetAnalysisFmax(), 450.0);

    TcxTreeListNode* node = frame->cxTreeList_Markers->Items(0);
    ASSERT_TRUE(frame->cxTreeList_Markers->UserClickButton(node, frame->cxCol_Nav, 2));
    // Button 2 moves the range up by the marker's value and keeps its width: 100 to 300 plus 150
    // gives 250 to 450. Button 1 takes the same step back.
    EXPECT_DOUBLE_EQ(axis->Minimum(), 250.0);
    EXPECT_DOUBLE_EQ(axis->Maximum(), 450.0);
    ASSERT_TRUE(frame->cxTreeList_Markers->UserClickButton(node, frame->cxCol_Nav, 1));
    EXPECT_DOUBLE_EQ(axis->Minimum(), 100.0);
    EXPECT_DOUBLE_EQ(axis->Maximum(), 300.0);
    ASSERT_TRUE(frame->cxTreeList_Markers->UserClickButton(node, frame->cxCol_Nav, 0));
    const double resolution = form->GetResolution();
    // Button 0 centres the axis on the marker, with ten resolution steps on either side.
    EXPECT_NEAR(axis->Minimum(), 150.0 - 10 * resolution, 1e-9);
    EXPECT_NEAR(axis->Maximum(), 150.0 + 10 * resolution, 1e-9);
}

TEST(MarkerWindow, KeysRoundTripThroughTheWindowSettings) {
    std::vector<std::string> saved;
    {
        // The first rig lives only in this block, so it is gone before the next window is built;
        // only the saved lines outlive it.
        FennicRig rig;
        TForm_Fennic* form = rig.form;
        ChooseMode(form, 1);
        TcxTreeList* tree = form->FreqMarkersFrame->cxTreeList_Markers;
        ASSERT_TRUE(tree->UserEdit(tree->Items(2), form->FreqMarkersFrame->cxCol_ShortName, "Z"));
        // In this mode the value is a multiple of the speed, not a frequency, so the 3.0 entered
        // next is a factor.
        ASSERT_TRUE(tree->UserEdit(tree->Items(2), form->FreqMarkersFrame->cxCol_fmode, "x fn"));
        SetMarker(form->FreqMarkersFrame, 2, 3.0, 2);
        SetMarker(form->OrderMarkersFrame, 1, 4.5, 1);
        saved = Text(rig.Written());
        // Gives the index of the first line with this key, or the line count if there is none. The
        // added "=" keeps "FM_Name_0" from matching "FM_Name_0_o".
        auto at = [&](const std::string& key) {
            return std::find_if(saved.begin(), saved.end(),
                                [&](const std::string& l) { return l.rfind(key + "=", 0) == 0; }) -
                   saved.begin();
        };
        const auto end = static_cast<std::ptrdiff_t>(saved.size());
        ASSERT_LT(at("FM_Name_0"), end);
        // The keys form blocks in a fixed order: the frequency markers, then the order markers
        // with the suffix "_o", then the digital inputs. A missing key on the left counts as the
        // end and fails the comparison.
        EXPECT_LT(at("TriggerLevel"), at("FM_Name_0"));
        EXPECT_LT(at("FM_BG_3"), at("FM_Name_0_o"));
        EXPECT_LT(at("FM_BG_3_o"), at("DInput 0"));
        EXPECT_EQ(saved[static_cast<std::size_t>(at("FM_Mode_2"))], "FM_Mode_2=x fn");
        EXPECT_EQ(saved[static_cast<std::size_t>(at("FM_Value_1_o"))], "FM_Value_1_o=4.5");
    }
    FennicRig again(RigOptions{}, saved);
    TFrame_Markers* frame = again.form->FreqMarkersFrame;
    TcxTreeListNode* row = frame->cxTreeList_Markers->Items(2);
    EXPECT_EQ(row->Values(MarkerColumn::ShortName).AsString(), "Z");
    EXPECT_EQ(frame->Markers[2]->GetMode(), 1);
    EXPECT_TRUE(frame->UsesSpeed());
    EXPECT_DOUBLE_EQ(row->Values(MarkerColumn::Value).AsFloat(), 3.0);
    EXPECT_EQ(row->Values(MarkerColumn::Harmonics).AsInteger(), 2);
    EXPECT_TRUE(frame->Markers[2]->IsOn());
    TcxTreeListNode* orderRow = again.form->OrderMarkersFrame->cxTreeList_Markers->Items(1);
    EXPECT_DOUBLE_EQ(orderRow->Values(MarkerColumn::Value).AsFloat(), 4.5);
    EXPECT_EQ(orderRow->Values(MarkerColumn::On).AsInteger(), 1);
    // A speed from the measurement puts the speed marker in place.
    frame->SetSpeed(24.5);
    again.form->RedrawAllChannels();
    // The factor times the speed: 3 x 24.5 = 73.5. Label 2 is the second harmonic, at three times
    // that position: 220.5.
    EXPECT_DOUBLE_EQ(frame->Markers[2]->LabelX(0), 73.5);
    EXPECT_DOUBLE_EQ(frame->Markers[2]->LabelX(2), 220.5);
    EXPECT_EQ(VisibleLabels(*frame->Markers[2]), 3);

    // A window of level 0 writes the keys but does not read them.
    RigOptions basic;
    basic.type = 401;
    FennicRig level0(basic, saved);
    // The saved lines hold "Z" for this row, but the name is still the default one.
    EXPECT_EQ(level0.form->FreqMarkersFrame->cxTreeList_Markers->Items(2)
                  ->Values(MarkerColumn::ShortName)
                  .AsString(),
              "f_3");
}
