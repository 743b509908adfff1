// Frequency markers against a window that implements the host interface:
// label positions and texts with harmonics and speed-related markers,
// surplus labels hidden, switching on and off, navigation buttons, the unit
// change, the order frame, the settings keys and neighbouring tags stacked.
#include "FennicFrameMarkers.h"

#include "Chart.h"
#include "Classes.h"
#include "FakeAnalyzerWindow.h"
#include "FennicMarkers.h"
#include "Graphics.h"
#include "Inihelper.h"
#include "ListCtrls.h"
#include "StdCtrls.h"
#include "TreeList.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

// A window with a spectrum chart and a frequency range to navigate in; it
// owns the frames made for it.
class FakeMarkerWindow : public FakeAnalyzerWindow {
public:
    // The fixed size and axis ranges give the drawing tests a stable plot: every label drawn into
    // a picture on this chart lies between 50 and 200, well inside the 0 to 500 axis.
    FakeMarkerWindow() {
        chart.SetBounds(0, 0, 600, 400);
        chart.BottomAxis()->SetMinMax(0, 500);
        chart.LeftAxis()->SetMinMax(-10, 10);
    }

    // Counted rather than flagged, so that a test can tell one redraw from several.
    void RedrawAllChannels() override { ++redraws; }
    TChart* GetSpectrumChart() override { return &chart; }
    // Hands out the public fields below, so a test sets up a view by assigning to them before it
    // clicks. The view is in Hz; factor converts it to the unit of the axis.
    void GetFrequencyRange(double& lo, double& hi, double& resolution, double& analysedLo,
                           double& analysedHi, double& factor) const override {
        lo = viewLo;
        hi = viewHi;
        resolution = res;
        analysedLo = fmin;
        analysedHi = fmax;
        factor = hzToAxis;
    }
    // Records the request without moving viewLo and viewHi. Successive clicks therefore all start
    // from the view the test has set, not from the last result.
    void NavigateFrequency(double lo, double hi) override { navigated = std::make_pair(lo, hi); }
    void UpdateSpeedChain() override { ++speedChainUpdates; }
    void SelectSpeedInput(TComboBox* list, bool byUser) override {
        speedList = list;
        speedByUser = byUser;
    }

    TChart chart{nullptr};
    // With these defaults button 0 on a marker at 150 asks for 137.5 to 162.5, which is ten
    // resolutions of 1.25 to either side.
    double viewLo = 100, viewHi = 300, res = 1.25, fmin = 0, fmax = 1000, hzToAxis = 1;
    // Empty means that no navigation was requested, which a pair of zeros could not express. It
    // keeps its last value until a test resets it.
    std::optional<std::pair<double, double>> navigated;
    int redraws = 0;
    int speedChainUpdates = 0;
    TComboBox* speedList = nullptr;
    bool speedByUser = false;
};

// Each test gets its own window with two frames on it, the normal one and the order frame, so rows
// start from their defaults and settings of both can be checked against each other.
class MarkersTest : public testing::Test {
protected:
    MarkersTest() {
        // The window owns the frames, hence plain new without a delete. Init decides the kind:
        // false for the normal frame, true for the order frame.
        frame = new TFrame_Markers(&window);
        frame->Init(false);
        order = new TFrame_Markers(&window);
        order->Init(true);
    }

    // Without a second argument the row comes from the normal frame; rows of the order frame have
    // to be asked for explicitly.
    TcxTreeListNode* Row(int i, TFrame_Markers* f = nullptr) {
        return (f ? f : frame)->cxTreeList_Markers->Items(i);
    }
    TcxTreeListColumn* Column(int index) { return frame->cxTreeList_Markers->Columns(index); }
    // Edits as the user would, so the frame's reaction to the edit runs as well, and returns
    // whether the value was accepted. Row()->SetValues, by contrast, fills the cell without
    // drawing any label.
    bool Edit(int row, int column, const TcxValue& value) {
        return frame->cxTreeList_Markers->UserEdit(Row(row), Column(column), value);
    }
    // Marker i belongs to row i. The reference is only good while the frame keeps that marker.
    FrequencyMarkerIOT& Marker(int i) { return *frame->Markers[i]; }

    // The shown labels of a marker as (x, text).
    static std::vector<std::pair<double, std::string>> Shown(const FennicMarkerT& m) {
        std::vector<std::pair<double, std::string>> labels;
        for (int n = 0; n < m.LabelCount(); ++n)
            if (m.LabelVisible(n))
                labels.emplace_back(m.LabelX(n), m.LabelText(n).ToUtf8());
        return labels;
    }

    // A full member, so it exists before the constructor body passes its address to the frames,
    // and its destruction ends the frames' life too. The two pointers below must not be deleted.
    FakeMarkerWindow window;
    TFrame_Markers* frame = nullptr;
    TFrame_Markers* order = nullptr;
};

using Labels = std::vector<std::pair<double, std::string>>;

TEST_F(MarkersTest, RowsStartWithTheirDefaultsAndLabelColours) {
    ASSERT_EQ(frame->RowCount, 4);
    ASSERT_EQ(frame->Markers.size(), 4u);
    // One background per row, in row order; the font is black for all four.
    const TColor backgrounds[] = {RGB(173, 216, 230), RGB(216, 191, 216), RGB(144, 238, 144),
                                  RGB(255, 239, 213)};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        TcxTreeListNode* row = Row(i);
        EXPECT_EQ(row->Values(MarkerColumn::Name).AsString(), "Frequenz " + std::to_string(i + 1));
        EXPECT_EQ(row->Values(MarkerColumn::ShortName).AsString(), "f_" + std::to_string(i + 1));
        EXPECT_EQ(row->Values(MarkerColumn::Mode).AsString(), "f abs");
        // The values are 10, 20, 30 and 40, which later tests rely on when they leave a value
        // unedited.
        EXPECT_DOUBLE_EQ(row->Values(MarkerColumn::Value).AsFloat(), 10.0 * (i + 1));
        EXPECT_FALSE(Marker(i).IsOn());
        EXPECT_EQ(Marker(i).LabelFontColor(), clBlack);
        EXPECT_EQ(Marker(i).LabelBackColor(), backgrounds[i]);
        // A marker gets its first label points when it is drawn, not when its row is created.
        EXPECT_EQ(Marker(i).LabelCount(), 0);
    }
    EXPECT_FALSE(frame->UsesSpeed());
    // The speed list is offered although no row uses a speed yet; only the order frame hides it.
    EXPECT_TRUE(frame->ComboBox_SpeedInputs->Visible());
    EXPECT_EQ(frame->cxCol_fmode->Items.Count(), 2);
}

TEST_F(MarkersTest, LabelsStandAtTheMarkerAndItsHarmonics) {
    // The expected x is value times k for "f abs" and value times speed times k for "x fn", with k
    // running from 1 to harmonics + 1. The harmonics cell counts the labels beyond the first.
    struct Case {
        const char* shortName;
        const char* mode;
        double value;
        double speed;
        int harmonics;
        Labels expected;
    };
    // All cases run on row 0 one after the other, so labels left from a case with more harmonics
    // must be hidden in the next. For "x fn" with 2 and a speed of 24.5 the labels stand at 2 x
    // 24.5 = 49 and 98.
    const Case cases[] = {
        {"fz", "f abs", 50, 0, 2, {{50, "fz"}, {100, "fzx2"}, {150, "fzx3"}}},
        {"fz", "f abs", 50, 24.5, 0, {{50, "fz"}}}, // the speed leaves absolute markers alone
        {"n", "x fn", 2, 24.5, 0, {{49, "n"}}},
        {"n", "x fn", 2, 24.5, 1, {{49, "n"}, {98, "nx2"}}},
        {"n", "x fn", 2, 0, 0, {{0, "n"}}}, // no speed yet: at 0
        {"h", "f abs", 1.5, 0, 10, {}},     // filled below: eleven labels
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.shortName << " " << c.mode << " " << c.value << " h" << c.harmonics);
        ASSERT_TRUE(Edit(0, MarkerColumn::ShortName, c.shortName));
        ASSERT_TRUE(Edit(0, MarkerColumn::Mode, c.mode));
        ASSERT_TRUE(Edit(0, MarkerColumn::Value, c.value));
        ASSERT_TRUE(Edit(0, MarkerColumn::Harmonics, c.harmonics));
        frame->SetSpeed(c.speed);
        // The toggle flips the state, so it may run only while the marker is off. From the second
        // case on the marker is already on and a further toggle would hide its labels.
        if (!Marker(0).IsOn()) {
            ASSERT_TRUE(frame->cxTreeList_Markers->UserToggle(Row(0), Column(MarkerColumn::On)));
        }
        frame->UpdateAll(false);
        Labels expected = c.expected;
        // An empty table entry stands for the long list, not for "no labels": 1.5, 3, 4.5 and so
        // on up to 11 x 1.5 = 16.5 with the text "hx11".
        if (expected.empty())
            for (int k = 1; k <= 11; ++k)
                expected.emplace_back(1.5 * k, k == 1 ? "h" : "hx" + std::to_string(k));
        const Labels shown = Shown(Marker(0));
        // The loop below indexes both lists by the same k, so a difference in length has to end
        // the test here.
        ASSERT_EQ(shown.size(), expected.size());
        for (size_t k = 0; k < shown.size(); ++k) {
            EXPECT_NEAR(shown[k].first, expected[k].first, 1e-9) << k;
            EXPECT_EQ(shown[k].second, expected[k].second) << k;
        }
        // The mode alone decides: the "x fn" case with speed 0 reports that it uses a speed just
        // as the ones with 24.5 do.
        EXPECT_EQ(frame->UsesSpeed(), std::string(c.mode) == "x fn");
    }
}

TEST_F(MarkersTest, FewerHarmonicsHideTheSurplusLabelsAndKeepTheirPoints) {
    // The row is filled while the marker is off, so the toggle draws the finished state: labels at
    // 50, 100 and 150.
    ASSERT_TRUE(Edit(1, MarkerColumn::ShortName, "fz"));
    ASSERT_TRUE(Edit(1, MarkerColumn::Value, 50.0));
    ASSERT_TRUE(Edit(1, MarkerColumn::Harmonics, 2));
    ASSERT_TRUE(frame->cxTreeList_Markers->UserToggle(Row(1), Column(MarkerColumn::On)));
    EXPECT_EQ(Shown(Marker(1)).size(), 3u);

    ASSERT_TRUE(Edit(1, MarkerColumn::Harmonics, 0));
    EXPECT_EQ(Shown(Marker(1)), (Labels{{50, "fz"}}));
    // LabelCount includes hidden labels, Shown leaves them out. The points at 100 and 150 are
    // still there, merely invisible.
    EXPECT_EQ(Marker(1).LabelCount(), 3);
    // Raising the count again reuses the points.
    ASSERT_TRUE(Edit(1, MarkerColumn::Harmonics, 1));
    EXPECT_EQ(Shown(Marker(1)), (Labels{{50, "fz"}, {100, "fzx2"}}));
    EXPECT_EQ(Marker(1).LabelCount(), 3);
}

TEST_F(MarkersTest, SwitchingOffHidesAllLabelsAndOnRecomputesThem) {
    // Value and short name keep the defaults of row 2, 30 and "f_3", so one harmonic gives labels
    // at 30 and 60.
    ASSERT_TRUE(Edit(2, MarkerColumn::Harmonics, 1));
    ASSERT_TRUE(frame->cxTreeList_Markers->UserToggle(Row(2), Column(MarkerColumn::On)));
    EXPECT_EQ(Shown(Marker(2)), (Labels{{30, "f_3"}, {60, "f_3x2"}}));

    ASSERT_TRUE(frame->cxTreeList_Markers->UserToggle(Row(2), Column(MarkerColumn::On)));
    EXPECT_TRUE(Shown(Marker(2)).empty());
    // An edit while off changes nothing on the chart ...
    ASSERT_TRUE(Edit(2, MarkerColumn::Value, 40.0));
    EXPECT_TRUE(Shown(Marker(2)).empty());
    // The position of a hidden label can still be read. It stays at 30 although the cell already
    // holds 40, which shows that the edit did not touch the series.
    EXPECT_DOUBLE_EQ(Marker(2).LabelX(0), 30.0);
    // ... switching on shows the new state.
    ASSERT_TRUE(frame->cxTreeList_Markers->UserToggle(Row(2), Column(MarkerColumn::On)));
    EXPECT_EQ(Shown(Marker(2)), (Labels{{40, "f_3"}, {80, "f_3x2"}}));

    // The window hides all labels in modes without markers and shows those
    // of the markers that are on again.
    frame->HideAllLabels();
    // Hiding leaves the On cells as they are; that is how ShowActiveLabels knows below which
    // markers to bring back.
    EXPECT_TRUE(Shown(Marker(2)).empty());
    frame->ShowActiveLabels();
    EXPECT_EQ(Shown(Marker(2)).size(), 2u);
    // Marker 0 was never on, so showing the active labels must not create a point for it either.
    EXPECT_EQ(Marker(0).LabelCount(), 0);
}

TEST_F(MarkersTest, HiddenFrameDoesNotRedraw) {
    // Set directly and not by a toggle: the cell says "on" but nothing is drawn yet, so the label
    // count below depends on UpdateAll alone.
    Row(0)->SetValues(MarkerColumn::On, 1);
    frame->SetVisible(false);
    frame->UpdateAll(true);
    // The update is skipped as a whole, not drawn and then hidden, otherwise the count would be 1.
    // The same call draws once the frame is visible.
    EXPECT_EQ(Marker(0).LabelCount(), 0);
    frame->SetVisible(true);
    frame->UpdateAll(true);
    EXPECT_EQ(Marker(0).LabelCount(), 1);
}

TEST_F(MarkersTest, ColoursAndModeEditsReachLabelsAndSpeedChain) {
    // The cells hold colours as integers, hence the cast. The marker is off in this test; its
    // label colours follow the cells all the same.
    ASSERT_TRUE(Edit(0, MarkerColumn::FGColor, static_cast<int>(clRed)));
    ASSERT_TRUE(Edit(0, MarkerColumn::BGColor, static_cast<int>(clYellow)));
    EXPECT_EQ(Marker(0).LabelFontColor(), clRed);
    EXPECT_EQ(Marker(0).LabelBackColor(), clYellow);
    // The colour combos show no colour names.
    EXPECT_EQ(frame->cxCol_FGColor->ColorName(clRed), "");
    EXPECT_EQ(frame->cxCol_BGColor->ColorName(clYellow), "");

    // The name cell is drawn in the label's colours.
    TCanvas canvas;
    // The draw handler is called directly with an empty rectangle, since only the colours it
    // leaves on the canvas are checked, not pixels.
    bool done = false;
    frame->cxTreeList_MarkersCustomDrawDataCell(frame->cxTreeList_Markers, canvas, Row(0),
                                                frame->cxCol_Name, TRect{}, done);
    EXPECT_EQ(canvas.Font.Color, clRed);
    EXPECT_EQ(canvas.Brush.Color, clYellow);

    // A mode change connects the speed chain only while running.
    ASSERT_TRUE(Edit(0, MarkerColumn::Mode, "x fn"));
    // The mode is an index into the choices: 0 for "f abs", 1 for "x fn". The marker takes it at
    // once, whether or not the window is running.
    EXPECT_EQ(Marker(0).GetMode(), 1);
    EXPECT_EQ(window.speedChainUpdates, 0);
    window.running = true;
    ASSERT_TRUE(Edit(0, MarkerColumn::Mode, "f abs"));
    EXPECT_EQ(Marker(0).GetMode(), 0);
    // Leaving the "x fn" mode counts as a change too: the edit back to "f abs" is the first one
    // made while running, and it gives exactly one update.
    EXPECT_EQ(window.speedChainUpdates, 1);

    // The sender tells a choice by the user from a call by the program: the combo box itself means
    // by the user, nullptr means not. The first call leaves true behind, so the false after the
    // second one must come from that call.
    frame->ComboBox_SpeedInputsChange(frame->ComboBox_SpeedInputs);
    EXPECT_EQ(window.speedList, frame->ComboBox_SpeedInputs);
    EXPECT_TRUE(window.speedByUser);
    frame->ComboBox_SpeedInputsChange(nullptr);
    EXPECT_FALSE(window.speedByUser);
}

TEST_F(MarkersTest, HarmonicsShowADashForNone) {
    // The cell's value is 0 by default; only its displayed text is the dash. Code that needs the
    // number has to read Values, not Texts.
    EXPECT_EQ(Row(0)->Texts(MarkerColumn::Harmonics), "-");
    Row(0)->SetValues(MarkerColumn::Harmonics, 2);
    EXPECT_EQ(Row(0)->Texts(MarkerColumn::Harmonics), "2");
    Row(0)->SetValues(MarkerColumn::Harmonics, 10);
    EXPECT_EQ(Row(0)->Texts(MarkerColumn::Harmonics), "10");
}

TEST_F(MarkersTest, NavigationButtonsMoveTheFrequencyWindow) {
    // lo and hi are the current view, fmin and fmax the analysed range, f the marker's value in
    // axis units. Button 0 centres on the marker, buttons 1 and 2 shift the view down or up by one
    // marker frequency.
    struct Case {
        double lo, hi, fmin, fmax, f;
        int harmonics, button;
        double hzToAxis;
        std::optional<std::pair<double, double>> expected;
    };
    // A shift keeps the width of the view, also when it meets a limit. Button 1 with f = 150 turns
    // 100..300 into -50..150, which becomes 0..200; button 2 gives 250..450, or 200..400 if the
    // range ends at 400. With three harmonics the highest line is at 4 x 150 = 600, so 450 is
    // still allowed.
    const Case cases[] = {
        {100, 300, 0, 1000, 150, 0, 0, 1, std::make_pair(137.5, 162.5)}, // resolution 1.25
        {100, 300, 0, 1000, 150, 0, 1, 1, std::make_pair(0.0, 200.0)},   // -50 raised to 0
        {400, 600, 0, 1000, 150, 0, 1, 1, std::make_pair(250.0, 450.0)},
        {100, 300, 200, 1000, 150, 0, 1, 1, std::make_pair(200.0, 400.0)}, // raised to fmin
        {100, 300, 0, 1000, 350, 0, 1, 1, std::nullopt}, // new maximum 200 below the marker
        {100, 300, 0, 1000, 150, 0, 2, 1, std::nullopt}, // 450 beyond the highest harmonic
        {100, 300, 0, 1000, 150, 3, 2, 1, std::make_pair(250.0, 450.0)},
        {100, 300, 0, 400, 150, 3, 2, 1, std::make_pair(200.0, 400.0)}, // lowered to fmax
        {100, 300, 0, 1000, 0, 0, 1, 1, std::make_pair(100.0, 300.0)},
        // In 1/min the marker stands at 9000 1/min = 150 Hz; the window goes
        // to the navigator in axis units.
        {100, 300, 0, 1000, 9000, 0, 1, 60, std::make_pair(0.0, 12000.0)},
        {100, 300, 0, 1000, 150, 0, 3, 1, std::nullopt}, // no such button
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.lo << ".." << c.hi << " f " << c.f << " button "
                                        << c.button << " h" << c.harmonics);
        window.viewLo = c.lo;
        window.viewHi = c.hi;
        window.fmin = c.fmin;
        window.fmax = c.fmax;
        window.hzToAxis = c.hzToAxis;
        // Without the reset a refused click would still show the pair from the case before.
        window.navigated.reset();
        // The click takes value and harmonics from the cells, so the marker need not be on and no
        // label has to be drawn.
        Row(0)->SetValues(MarkerColumn::Value, c.f);
        Row(0)->SetValues(MarkerColumn::Harmonics, c.harmonics);
        // The counter runs on through all cases, so each one compares with its own starting count.
        const int redraws = window.redraws;
        frame->cxTreeList_Markers->UserClickButton(Row(0), frame->cxCol_Nav, c.button);
        // Ends the test on a mismatch, because the lines below read through both optionals.
        ASSERT_EQ(window.navigated.has_value(), c.expected.has_value());
        if (c.expected) {
            EXPECT_NEAR(window.navigated->first, c.expected->first, 1e-9);
            EXPECT_NEAR(window.navigated->second, c.expected->second, 1e-9);
            EXPECT_EQ(window.redraws, redraws + 1);
        } else {
            EXPECT_EQ(window.redraws, redraws);
        }
    }
}

TEST_F(MarkersTest, NavigationUsesTheFocusedRowsMarker) {
    // Row 0 still holds 10. The expected lower limit, 200 - 10 x 1.25 = 187.5, can only come from
    // row 1.
    Row(1)->SetValues(MarkerColumn::Value, 200.0);
    ASSERT_TRUE(frame->cxTreeList_Markers->UserClickButton(Row(1), frame->cxCol_Nav, 0));
    ASSERT_TRUE(window.navigated);
    EXPECT_NEAR(window.navigated->first, 187.5, 1e-9);
}

TEST_F(MarkersTest, UnitChangeScalesEveryValueAndTheLimitButNotTheOrderFrame) {
    // A multiple is scaled like a frequency: the 2 becomes 120, so that 120 times the speed in Hz
    // comes out in 1/min.
    ASSERT_TRUE(Edit(1, MarkerColumn::Mode, "x fn"));
    ASSERT_TRUE(Edit(1, MarkerColumn::Value, 2.0));
    frame->ScaleValues(60);
    // The limit must grow with the values, or entries valid in Hz would be too large after the
    // change to 1/min.
    EXPECT_DOUBLE_EQ(frame->cxCol_f->MaxValue, 40000.0 * 60);
    EXPECT_DOUBLE_EQ(Row(0)->Values(MarkerColumn::Value).AsFloat(), 600.0);
    EXPECT_DOUBLE_EQ(Row(1)->Values(MarkerColumn::Value).AsFloat(), 120.0);
    EXPECT_DOUBLE_EQ(Row(3)->Values(MarkerColumn::Value).AsFloat(), 2400.0);
    // A multiple marker then stands in 1/min: 2 x 60 x 24.5 Hz.
    frame->SetSpeed(24.5);
    EXPECT_DOUBLE_EQ(Marker(1).GetFrequency(), 2940.0);
    // Written with 1.0, since 1 / 60 in integers is 0. The way there and back may differ in the
    // last bits, which EXPECT_DOUBLE_EQ tolerates.
    frame->ScaleValues(1.0 / 60);
    EXPECT_DOUBLE_EQ(frame->cxCol_f->MaxValue, 40000.0);
    EXPECT_DOUBLE_EQ(Row(0)->Values(MarkerColumn::Value).AsFloat(), 10.0);

    // Orders have no unit to convert, so the same call leaves the order frame's limit and values
    // alone.
    order->ScaleValues(60);
    EXPECT_DOUBLE_EQ(order->cxCol_f->MaxValue, 40000.0);
    EXPECT_DOUBLE_EQ(Row(0, order)->Values(MarkerColumn::Value).AsFloat(), 10.0);
}

TEST_F(MarkersTest, OrderFrameOffersAbsoluteMarkersOnly) {
    EXPECT_TRUE(order->AbsoluteOnly);
    // Asserted before Items[0] is read in the next line.
    ASSERT_EQ(order->cxCol_fmode->Items.Count(), 1);
    EXPECT_EQ(order->cxCol_fmode->Items[0], "f abs");
    EXPECT_FALSE(order->ComboBox_SpeedInputs->Visible());
    EXPECT_FALSE(order->Label_SpeedInputs->Visible());
    // Addresses the order frame's own list, because the Edit helper works on the normal frame. A
    // mode missing from the choices is refused.
    EXPECT_FALSE(order->cxTreeList_Markers->UserEdit(
        Row(0, order), order->cxTreeList_Markers->Columns(2), "x fn"));
    EXPECT_FALSE(order->UsesSpeed());
}

TEST_F(MarkersTest, KeysRoundTripWithTheOrderSuffix) {
    // All eight stored cells of row 0 are edited, so a key that is not written or not read shows
    // up as a default. 2.5 and 4.75 are exact in binary and give short texts.
    ASSERT_TRUE(Edit(0, MarkerColumn::Name, "Welle"));
    ASSERT_TRUE(Edit(0, MarkerColumn::ShortName, "n"));
    ASSERT_TRUE(Edit(0, MarkerColumn::Mode, "x fn"));
    ASSERT_TRUE(Edit(0, MarkerColumn::Value, 2.5));
    ASSERT_TRUE(Edit(0, MarkerColumn::Harmonics, 3));
    ASSERT_TRUE(Edit(0, MarkerColumn::FGColor, static_cast<int>(clWhite)));
    ASSERT_TRUE(Edit(0, MarkerColumn::BGColor, static_cast<int>(clNavy)));
    ASSERT_TRUE(frame->cxTreeList_Markers->UserToggle(Row(0), Column(MarkerColumn::On)));
    // Row 3 holds 40 in the normal frame and 4.75 here. If the two frames shared keys, one value
    // would overwrite the other on reading.
    Row(3, order)->SetValues(MarkerColumn::Value, 4.75);

    TStringList lines;
    frame->GetConfiguration(&lines);
    order->GetConfiguration(&lines);
    // Two frames with 4 rows of 8 keys each. Both append to the same list, the normal frame first.
    ASSERT_EQ(lines.Count(), 64);
    EXPECT_EQ(lines[0], "FM_Name_0=Welle");
    EXPECT_EQ(lines[1], "FM_Short_0=n");
    EXPECT_EQ(lines[2], "FM_Mode_0=x fn");
    EXPECT_EQ(lines[3], "FM_Value_0=2.5");
    EXPECT_EQ(lines[4], "FM_On_0=1");
    EXPECT_EQ(lines[5], "FM_Hrm_0=3");
    // Colours are stored as decimal numbers, not as names.
    EXPECT_EQ(lines[6], "FM_FG_0=" + std::to_string(clWhite));
    EXPECT_EQ(lines[7], "FM_BG_0=" + std::to_string(clNavy));
    EXPECT_EQ(lines[8], "FM_Name_1=Frequenz 2");
    EXPECT_EQ(lines[32], "FM_Name_0_o=Frequenz 1");
    EXPECT_EQ(lines[32 + 3 * 8 + 3], "FM_Value_3_o=4.75");

    // Fresh frames on a second window, so that everything they hold after reading comes from the
    // lines or from the defaults. That window owns them like the first one does.
    FakeMarkerWindow other;
    TFrame_Markers& f = *new TFrame_Markers(&other);
    TFrame_Markers& o = *new TFrame_Markers(&other);
    f.Init(false);
    o.Init(true);
    ConfigIOT reader(&lines);
    f.SetConfiguration(reader, 1);
    o.SetConfiguration(reader, 1);
    for (int i = 0; i < 4; ++i)
        for (int c = 0; c < MarkerColumn::Nav; ++c) {
            // Compares the columns before Nav as text, including the rows nobody edited.
            EXPECT_EQ(f.cxTreeList_Markers->Items(i)->Values(c).AsString(),
                      Row(i)->Values(c).AsString())
                << i << " " << c;
            EXPECT_EQ(o.cxTreeList_Markers->Items(i)->Values(c).AsString(),
                      Row(i, order)->Values(c).AsString())
                << i << " " << c;
        }
    EXPECT_EQ(f.Markers[0]->GetMode(), 1);
    EXPECT_TRUE(f.UsesSpeed());
    EXPECT_EQ(f.Markers[0]->LabelFontColor(), clWhite);
    EXPECT_EQ(f.Markers[0]->LabelBackColor(), clNavy);
    // Reading does not draw: the window redraws all channels afterwards.
    EXPECT_EQ(f.Markers[0]->LabelCount(), 0);
    f.UpdateAll(false);
    // One label plus three harmonics. The frame was never given a speed, yet the labels of its "x
    // fn" marker are created.
    EXPECT_EQ(f.Markers[0]->LabelCount(), 4);
}

TEST_F(MarkersTest, SettingsKeepCellsForMissingOrBadKeysAndReadOnlyInPartOne) {
    // A mix of good keys, text that is no number, values beyond both limits and a mode the order
    // frame does not offer. Most keys are missing altogether.
    TStringList lines;
    lines.Add("FM_Name_0=Lager");
    lines.Add("FM_Mode_1=x fn");
    lines.Add("FM_Value_2=nonsense");
    lines.Add("FM_Hrm_2=100000");
    lines.Add("FM_Mode_0_o=x fn");
    lines.Add("FM_Short_0_o=o1");
    lines.Add("FM_Value_1=-5");
    {
        ConfigIOT reader(&lines);
        // Part 0 must leave the rows alone, although the list holds a name for row 0.
        frame->SetConfiguration(reader, 0);
    }
    EXPECT_EQ(Row(0)->Values(MarkerColumn::Name).AsString(), "Frequenz 1");

    ConfigIOT reader(&lines);
    frame->SetConfiguration(reader, 1);
    order->SetConfiguration(reader, 1);
    EXPECT_EQ(Row(0)->Values(MarkerColumn::Name).AsString(), "Lager");
    EXPECT_EQ(Row(0)->Values(MarkerColumn::ShortName).AsString(), "f_1");
    EXPECT_EQ(Row(1)->Values(MarkerColumn::Mode).AsString(), "x fn");
    EXPECT_EQ(Marker(1).GetMode(), 1);
    // Values out of range are moved to the nearest limit: -5 becomes 0.001, and 100000 harmonics
    // become 10 below. A text that is no number is ignored instead, so row 2 keeps its 30.
    EXPECT_DOUBLE_EQ(Row(1)->Values(MarkerColumn::Value).AsFloat(), 0.001);
    EXPECT_DOUBLE_EQ(Row(2)->Values(MarkerColumn::Value).AsFloat(), 30.0);
    EXPECT_EQ(Row(2)->Values(MarkerColumn::Harmonics).AsInteger(), 10);
    // The order frame takes no multiple mode, but its other keys.
    EXPECT_EQ(Row(0, order)->Values(MarkerColumn::Mode).AsString(), "f abs");
    EXPECT_EQ(Row(0, order)->Values(MarkerColumn::ShortName).AsString(), "o1");
    EXPECT_FALSE(order->UsesSpeed());
}

TEST_F(MarkersTest, LabelsStandUprightAtTheTopOfThePlot) {
    // A long short name, so that an upright tag is clearly taller than wide.
    ASSERT_TRUE(Edit(0, MarkerColumn::ShortName, "lang_label"));
    ASSERT_TRUE(Edit(0, MarkerColumn::Value, 100.0));
    ASSERT_TRUE(Edit(0, MarkerColumn::Harmonics, 1));
    ASSERT_TRUE(frame->cxTreeList_Markers->UserToggle(Row(0), Column(MarkerColumn::On)));
    ASSERT_TRUE(Edit(1, MarkerColumn::Value, 50.0));
    // Toggled on and off again: the second marker has a label point, but a hidden one, which is
    // the case checked near the end.
    ASSERT_TRUE(frame->cxTreeList_Markers->UserToggle(Row(1), Column(MarkerColumn::On)));
    ASSERT_TRUE(frame->cxTreeList_Markers->UserToggle(Row(1), Column(MarkerColumn::On)));

    // Tags get their places while the chart is drawn, so the picture has to be made before any
    // position is read.
    auto picture = window.chart.TeeCreateBitmap(clWhite, TRect{});
    ASSERT_TRUE(picture);
    const TRect plot = window.chart.ChartRect();
    const TSeriesMarks& marks = *Marker(0).Series->Marks();
    for (int n = 0; n < 2; ++n) {
        SCOPED_TRACE(n);
        const TRect r = marks.Positions(n);
        const int xp = Marker(0).Series->CalcXPos(n);
        EXPECT_EQ(r.Top, plot.Top);
        // One pixel of play for the integer division of the middle.
        EXPECT_LE(std::abs((r.Left + r.Right) / 2 - xp), 1);
        EXPECT_GT(r.Height(), r.Width()); // the text runs upwards
        const TMarksItem item = marks.ItemOf(n);
        // Both ends of the line use xp, not the middle of the tag, so it stays vertical. Y grows
        // downwards: the line starts below the tag and ends at its lower edge.
        EXPECT_EQ(item.ArrowTo, (TPoint{xp, r.Bottom}));
        EXPECT_EQ(item.ArrowFrom.X, xp);
        EXPECT_GT(item.ArrowFrom.Y, r.Bottom);
        EXPECT_FALSE(item.ShadowVisible);
    }
    // The longer text of the harmonic gets the taller tag.
    EXPECT_GT(marks.Positions(1).Height(), marks.Positions(0).Height());
    // A marker switched off leaves no tag in the picture.
    EXPECT_TRUE(Marker(1).Series->Marks()->Positions(0).IsEmpty());
    // The axes keep their values as labels; the label texts are the marks'.
    for (TChartAxis* axis : {window.chart.BottomAxis(), window.chart.LeftAxis()}) {
        // An axis without labels would let the loop below pass without checking anything.
        ASSERT_FALSE(axis->VisibleLabels().empty());
        for (const TAxisLabel& label : axis->VisibleLabels())
            EXPECT_EQ(label.Text, axis->LabelText(label.Value));
    }
}

// Tags that would meet stand one below the other, in the order they are
// drawn: a second label of the same marker a row down, a later marker's
// label that meets both a third row down; a label far from them stays at
// the top, and each line runs from the axis to its own tag.
TEST(MarkerTags, NeighboursStandOneBelowTheOther) {
    // 600 pixels for 500 units make at most 1.2 pixels per unit, so labels at 100, 101 and 102 are
    // bound to overlap while the one at 400 is far away.
    TChart chart(nullptr);
    chart.SetBounds(0, 0, 600, 400);
    chart.BottomAxis()->SetMinMax(0, 500);
    chart.LeftAxis()->SetMinMax(-10, 10);
    FennicMarkerT first(&chart), second(&chart), far(&chart);
    // SetLabel takes the label's index by reference and moves it on, so consecutive calls fill
    // consecutive points. It has to go back to 0 for every marker.
    int n = 0;
    first.SetLabel(100.0, "a", n);
    first.SetLabel(101.0, "ax2", n);
    n = 0;
    second.SetLabel(102.0, "b", n);
    n = 0;
    far.SetLabel(400.0, "c", n);
    for (FennicMarkerT* m : {&first, &second, &far})
        m->ShowLabels();
    ASSERT_TRUE(chart.TeeCreateBitmap(clWhite, TRect{}));

    const int top = chart.ChartRect().Top;
    const TRect a = first.Series->Marks()->Positions(0);
    const TRect a2 = first.Series->Marks()->Positions(1);
    const TRect b = second.Series->Marks()->Positions(0);
    const TRect c = far.Series->Marks()->Positions(0);
    EXPECT_EQ(a.Top, top);
    // Each tag begins one pixel below the last: if the first ended at 60, the second would start
    // at 61. Tag b overlaps both in x and therefore takes the third row.
    EXPECT_EQ(a2.Top, a.Bottom + 1);
    EXPECT_EQ(b.Top, a2.Bottom + 1);
    EXPECT_EQ(c.Top, top);
    EXPECT_EQ(second.Series->Marks()->ItemOf(0).ArrowTo,
              (TPoint{second.Series->CalcXPos(0), b.Bottom}));

    // With the first marker's labels hidden the second one's goes up again.
    first.HideLabels();
    // Positions belong to the last picture, so the effect of hiding is only visible after drawing
    // again.
    ASSERT_TRUE(chart.TeeCreateBitmap(clWhite, TRect{}));
    EXPECT_EQ(second.Series->Marks()->Positions(0).Top, top);
}

// A marker leaves its chart with its series: rows rebuilt while the chart
// lives leave no labels or draw handler behind, and a marker outliving its
// chart frees its series alone.
TEST(MarkerLifetime, SeriesLeavesTheChartWithTheMarker) {
    TChart chart(nullptr);
    chart.SetBounds(0, 0, 400, 300);
    // Counts are compared with this number, so the test does not depend on the series a new chart
    // starts with.
    const int before = chart.SeriesCount();
    {
        FennicMarkerT marker(&chart);
        int n = 0;
        marker.SetLabel(100.0, "fn", n);
        marker.ShowLabels();
        EXPECT_EQ(chart.SeriesCount(), before + 1);
        // Drawn once with the marker alive, so that its draw handler has been in use before the
        // marker goes.
        ASSERT_TRUE(chart.TeeCreateBitmap(clWhite, TRect{}));
    }
    EXPECT_EQ(chart.SeriesCount(), before);
    EXPECT_TRUE(chart.TeeCreateBitmap(clWhite, TRect{})); // nothing freed is drawn

    // Without a chart every call must still work: labels are set, shown and repainted, and nothing
    // may reach for the missing chart.
    auto outliving = std::make_unique<FennicMarkerT>(nullptr);
    int n = 0;
    outliving->SetLabel(1.0, "x", n);
    outliving->ShowLabels();
    outliving->RepaintChart();
    outliving.reset();
    {
        auto* other = new TChart(nullptr);
        auto marker = std::make_unique<FennicMarkerT>(other);
        // The chart goes first here. The marker must notice that, since a second removal from the
        // deleted chart would touch freed memory.
        delete other;
        marker.reset();
    }
}

} // namespace
