// The window's frequency markers: the frame on "Markierung" with its four
// rows, solid label lines, the values kept in Hz when the axis shows 1/min,
// relative rows following the measured speed only at the next recomputation,
// navigation in Hz, and the marker keys through a new window.
#include "Fennic3DRigSupport.h"

#include "Chart.h"
#include "FennicFrameMarkers.h"
#include "Inihelper.h"
#include "TreeList.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace {

using fennic3d_rig::Fennic3DRig;
using Labels = std::vector<std::pair<double, std::string>>;

class Fennic3DMarkersTest : public ::testing::Test {
protected:
    Fennic3DMarkersTest() : form(rig.form), frame(rig.form->markersFrame) {}

    TcxTreeListNode* Row(int i) const { return frame->cxTreeList_Markers->Items(i); }
    bool Edit(int row, int column, const TcxValue& value) {
        frame->cxTreeList_Markers->SetFocusedNode(Row(row));
        return frame->cxTreeList_Markers->UserEdit(Row(row), frame->cxTreeList_Markers->Columns(column),
                                                   value);
    }
    bool SwitchOn(int row) {
        return frame->cxTreeList_Markers->UserToggle(Row(row),
                                                     frame->cxTreeList_Markers->Columns(MarkerColumn::On));
    }
    Labels Shown(int row) const {
        const FrequencyMarkerIOT& m = *frame->Markers[static_cast<std::size_t>(row)];
        Labels labels;
        for (int n = 0; n < m.LabelCount(); ++n)
            if (m.LabelVisible(n))
                labels.emplace_back(m.LabelX(n), m.LabelText(n).ToUtf8());
        return labels;
    }

    Fennic3DRig rig;
    TForm_Fennic3D* form;
    TFrame_Markers* frame;
};

TEST_F(Fennic3DMarkersTest, FourRowsOnTheMarkerPageWithSolidLines) {
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->Name(), "Frame_Marker");
    EXPECT_EQ(frame->Parent(), form->TabSheet_Markers);
    EXPECT_EQ(frame->Chart, form->Chart1);
    ASSERT_EQ(frame->Markers.size(), 4u);
    const int backgrounds[] = {15128749, 14204888, 9498256, 14020607};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Row(i)->Values(MarkerColumn::Name).AsString(), "Frequenz " + std::to_string(i + 1));
        EXPECT_DOUBLE_EQ(Row(i)->Values(MarkerColumn::Value).AsFloat(), 10.0 * (i + 1));
        EXPECT_FALSE(frame->Markers[i]->IsOn());
        EXPECT_EQ(static_cast<int>(frame->Markers[i]->LabelBackColor()), backgrounds[i]);
        EXPECT_EQ(frame->Markers[i]->Series->Marks()->Arrow.Style, psSolid);
    }
    // Both modes are offered (no order frame restricts them).
    EXPECT_EQ(frame->cxCol_fmode->Items.Count(), 2);
}

TEST_F(Fennic3DMarkersTest, HarmonicsAndValuesStayInHzOnARevolutionsAxis) {
    ASSERT_TRUE(Edit(0, MarkerColumn::Value, 25.0));
    ASSERT_TRUE(Edit(0, MarkerColumn::Harmonics, 3));
    ASSERT_TRUE(SwitchOn(0));
    EXPECT_EQ(Shown(0), (Labels{{25, "f_1"}, {50, "f_1x2"}, {75, "f_1x3"}, {100, "f_1x4"}}));
    ASSERT_TRUE(Edit(0, MarkerColumn::Harmonics, 1));
    EXPECT_EQ(Shown(0), (Labels{{25, "f_1"}, {50, "f_1x2"}}));

    // The axis in 1/min: the value stays 25 Hz, the labels move with the axis.
    form->hzToUnit = 60.0;
    form->UpdateAllMarkers(false);
    EXPECT_DOUBLE_EQ(Row(0)->Values(MarkerColumn::Value).AsFloat(), 25.0);
    EXPECT_EQ(Shown(0), (Labels{{1500, "f_1"}, {3000, "f_1x2"}}));
}

TEST_F(Fennic3DMarkersTest, RelativeRowsFollowTheMeasuredSpeedAtTheNextRecomputation) {
    EXPECT_FALSE(form->MarkersNeedSpeed());
    ASSERT_TRUE(Edit(1, MarkerColumn::Mode, "x fn"));
    ASSERT_TRUE(Edit(1, MarkerColumn::Value, 2.0));
    EXPECT_TRUE(form->MarkersNeedSpeed());
    ASSERT_TRUE(SwitchOn(1));
    // No speed measured yet: the label stands at 0 Hz.
    EXPECT_EQ(Shown(1), (Labels{{0, "f_2"}}));
    form->speed = 24.5;
    form->TakeMeasuredSpeed();
    form->UpdateAllMarkers(false);
    EXPECT_EQ(Shown(1), (Labels{{49, "f_2"}}));

    ASSERT_TRUE(Edit(1, MarkerColumn::Mode, "f abs"));
    EXPECT_EQ(Shown(1), (Labels{{49, "f_2"}}));
    EXPECT_FALSE(form->MarkersNeedSpeed());
    form->UpdateAllMarkers(false);
    EXPECT_EQ(Shown(1), (Labels{{2, "f_2"}}));

    form->HideFrequencyMarkers();
    EXPECT_TRUE(Shown(1).empty());
    form->ShowFrequencyMarkers();
    EXPECT_EQ(Shown(1).size(), 1u);
}

TEST_F(Fennic3DMarkersTest, ARelativeRowHangsTheSpeedChainOnAndFollowsTheMeasurement) {
    // 25 pulses a second on the trigger line of the digital input.
    rig.device.SetTrigger(0, [](std::int64_t i) { return i * 25 % 2048 < 25; });
    ASSERT_TRUE(Edit(0, MarkerColumn::Mode, "x fn"));
    ASSERT_TRUE(Edit(0, MarkerColumn::Value, 2.0));
    ASSERT_TRUE(SwitchOn(0));
    ASSERT_EQ(rig.SwitchOn(), 0);
    ASSERT_NE(form->speedEndpoint->GetParent(), nullptr) << "no speed chain for a relative marker";
    rig.Run(2.0);
    const Labels shown = Shown(0);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NEAR(shown[0].first, 50.0, 1.0);
    rig.SwitchOff();
    // Absolute again: the start builds no speed chain.
    ASSERT_TRUE(Edit(0, MarkerColumn::Mode, "f abs"));
    ASSERT_EQ(rig.SwitchOn(), 0);
    EXPECT_EQ(form->speedEndpoint->GetParent(), nullptr);
    rig.SwitchOff();
}

TEST_F(Fennic3DMarkersTest, EnvelopeModeHidesTheMarkersAndFFTShowsThemOnTheirPage) {
    form->Button_3DClick(nullptr); // 2D: the marker page is offered
    ASSERT_TRUE(SwitchOn(3));
    ASSERT_EQ(Shown(3).size(), 1u);
    fennic3d_rig::ChooseMode(form, 1);
    EXPECT_TRUE(Shown(3).empty());
    fennic3d_rig::ChooseMode(form, 0);
    EXPECT_EQ(Shown(3), (Labels{{40, "f_4"}}));
}

TEST_F(Fennic3DMarkersTest, NavigationCentresInHzAndRefusesStepsPastTheMarker) {
    form->Button_3DClick(nullptr);
    ASSERT_TRUE(Edit(0, MarkerColumn::Value, 100.0));
    TcxTreeList* tree = frame->cxTreeList_Markers;
    auto axis = [&] {
        return std::make_pair(form->frequencyAxis->Minimum(), form->frequencyAxis->Maximum());
    };
    const double df = form->lineSpacing;
    ASSERT_GT(df, 0.0);
    ASSERT_TRUE(tree->UserClickButton(Row(0), frame->cxCol_Nav, 0));
    EXPECT_NEAR(axis().first, 100.0 - 10 * df, 1e-9);
    EXPECT_NEAR(axis().second, 100.0 + 10 * df, 1e-9);

    // Step down from that window: 100 Hz lies above the new upper end.
    const auto centred = axis();
    ASSERT_TRUE(tree->UserClickButton(Row(0), frame->cxCol_Nav, 1));
    EXPECT_EQ(axis(), centred);
    // Step up: the highest harmonic (100 Hz) lies below the new upper end.
    ASSERT_TRUE(tree->UserClickButton(Row(0), frame->cxCol_Nav, 2));
    EXPECT_EQ(axis(), centred);
}

TEST_F(Fennic3DMarkersTest, MarkerKeysComeBackOnlyWithTheSavedSettingsPass) {
    ASSERT_TRUE(Edit(2, MarkerColumn::Name, "Zahneingriff"));
    ASSERT_TRUE(Edit(2, MarkerColumn::ShortName, "fz"));
    ASSERT_TRUE(Edit(2, MarkerColumn::Mode, "x fn"));
    ASSERT_TRUE(Edit(2, MarkerColumn::Value, 17.5));
    ASSERT_TRUE(Edit(2, MarkerColumn::Harmonics, 4));
    ASSERT_TRUE(Edit(2, MarkerColumn::FGColor, static_cast<int>(clNavy)));
    ASSERT_TRUE(Edit(2, MarkerColumn::BGColor, static_cast<int>(clYellow)));
    ASSERT_TRUE(SwitchOn(2));
    TStringList lines;
    form->WriteMarkerConfig(&lines);
    ASSERT_EQ(lines.Count(), 32);
    EXPECT_EQ(lines[16].ToUtf8(), "FM_Name_2=Zahneingriff");
    EXPECT_EQ(lines[18].ToUtf8(), "FM_Mode_2=x fn");

    Fennic3DRig second;
    TFrame_Markers* back = second.form->markersFrame;
    ConfigIOT reader(&lines);
    second.form->ReadMarkerConfig(reader, 0);
    EXPECT_EQ(back->cxTreeList_Markers->Items(2)->Values(MarkerColumn::Name).AsString(),
              "Frequenz 3");
    second.form->ReadMarkerConfig(reader, 1);
    TcxTreeListNode* row = back->cxTreeList_Markers->Items(2);
    EXPECT_EQ(row->Values(MarkerColumn::Name).AsString(), "Zahneingriff");
    EXPECT_EQ(row->Values(MarkerColumn::ShortName).AsString(), "fz");
    EXPECT_EQ(row->Values(MarkerColumn::Mode).AsString(), "x fn");
    EXPECT_DOUBLE_EQ(row->Values(MarkerColumn::Value).AsFloat(), 17.5);
    EXPECT_EQ(row->Values(MarkerColumn::Harmonics).AsInteger(), 4);
    EXPECT_TRUE(back->Markers[2]->IsOn());
    EXPECT_EQ(back->Markers[2]->GetMode(), 1);
    EXPECT_EQ(back->Markers[2]->LabelFontColor(), clNavy);
    EXPECT_EQ(back->Markers[2]->LabelBackColor(), clYellow);
    TStringList again;
    second.form->WriteMarkerConfig(&again);
    for (int i = 0; i < lines.Count(); ++i)
        EXPECT_EQ(again[i], lines[i]) << i;
}

} // namespace
