// The bearing diagnosis frame against a window that implements the host
// interface: the envelope band and its methods against the input's
// cut-off, the speed source, "Berechnen!", the bearing label, the marker
// tree's cells and the navigation of the frequency axis to a row.
#include "FennicFrameBearing.h"

#include "FennicBearingRows.h"
#include "FakeAnalyzerWindow.h"

#include "Chart.h"
#include "ComCtrls.h"
#include "ListCtrls.h"
#include "Numinputhelper.h"
#include "StdCtrls.h"
#include "TreeList.h"
#include "Vr.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

// Stands in for the host window: queries are answered from public fields that a test sets
// beforehand, and calls are counted or recorded for checking afterwards.
class FakeBearingWindow : public FakeAnalyzerWindow {
public:
    // The comma operator counts the call and then returns 0. The running flag is left alone, so a
    // test decides by itself whether the window counts as running.
    int SwitchOn() override { return ++restarts, 0; }
    void RedrawAllChannels() override { ++redraws; }

    TChart* GetSpectrumChart() override { return chart; }
    TLabel* GetBearingLabel() override { return label; }
    double GetMeasuredSpeed() const override { return measured; }
    bool IsOrderAnalysis() const override { return orders; }
    void UpdateSpeedChain() override { ++speedChains; }
    // Keeps both arguments, since the tests check which list was passed on as well as whether a
    // restart was asked for.
    void SelectSpeedInput(TComboBox* source, bool restart) override {
        selected = source;
        selectRestart = restart;
    }
    double GetActiveInputCutOff() override { return cutOff; }
    // Accepts every limit and keeps them all, so that both the values and the number of calls can
    // be checked.
    bool LimitAnalysisRange(double maxHz) override {
        limits.push_back(maxHz);
        return true;
    }
    void GetFrequencyRange(double& viewLo, double& viewHi, double& resolution, double& analysedLo,
                           double& analysedHi, double& factor) const override {
        viewLo = view[0];
        viewHi = view[1];
        // The parameter hides the member of the same name, hence this->.
        resolution = this->resolution;
        analysedLo = analysed[0];
        analysedHi = analysed[1];
        factor = hzToUnit;
    }
    void NavigateFrequency(double lo, double hi) override {
        // Needed besides the two limits, because 0.0 is also a valid lower limit and can't tell
        // whether a call came.
        navigated = true;
        navLo = lo;
        navHi = hi;
    }

    TChart* chart = nullptr;
    TLabel* label = nullptr;
    bool orders = false;
    // Differs from the 50 of the manual field, so a test can see which source a speed came from.
    double measured = 12.5;
    double cutOff = 0.0;
    double view[2] = {0.0, 1000.0};
    double resolution = 1.0;
    double analysed[2] = {0.0, 40000.0};
    double hzToUnit = 1.0;
    int restarts = 0;
    int redraws = 0;
    int speedChains = 0;
    TComboBox* selected = nullptr;
    bool selectRestart = false;
    std::vector<double> limits;
    bool navigated = false;
    double navLo = 0.0;
    double navHi = 0.0;
};

class BearingFrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Chart and label have no owner; the fixture holds them and the window only gets plain
        // pointers. These are set before the frame is built, so that it can find both from the
        // start.
        chart = std::make_unique<TChart>(nullptr);
        label = std::make_unique<TLabel>(nullptr);
        window = std::make_unique<FakeBearingWindow>();
        window->chart = chart.get();
        window->label = label.get();
        // The window owns the frame, so the pointer kept here is valid only until window.reset().
        // InitTree() comes last and creates the rows the tests address by kind.
        frame = new TFrame_Bearing(window.get(), window.get());
        frame->SetParent(window.get());
        frame->InitTree();
    }
    // Also called by hand, together with SetUp(), to get a fresh frame within one test.
    void TearDown() override {
        // The rows' series belong to the chart: the frame goes first.
        window.reset();
    }

    // The user types into a field and leaves it.
    static void Type(VAzNumEdit* edit, double value) {
        // Entering, typing and leaving are separate steps, because an entry takes effect on
        // leaving and counts only if the value has changed. to_string() writes six decimals, as in
        // "1050.000000".
        edit->UserEnter();
        edit->UserTypes(UnicodeString(std::to_string(value).c_str()));
        edit->UserExit();
    }
    // The braced values in the tests follow this order: lower limit with its smallest and largest
    // permitted value, then the same for the upper limit.
    struct BandT {
        double lo, loMin, loMax, hi, hiMin, hiMax;
    };
    // Reads the fields, not the range behind them; GetEnvelopeRange() gives that one, and after a
    // refused band the two are checked separately.
    BandT Band() const {
        const VAzNumEdit* lo = frame->VrNumEdit_fEnvelopeMin;
        const VAzNumEdit* hi = frame->VrNumEdit_fEnvelopeMax;
        return {lo->Value(), lo->MinValue(), lo->MaxValue(),
                hi->Value(), hi->MinValue(), hi->MaxValue()};
    }
    static void ExpectBand(const BandT& band, const BandT& expected) {
        EXPECT_DOUBLE_EQ(band.lo, expected.lo);
        EXPECT_DOUBLE_EQ(band.loMin, expected.loMin);
        EXPECT_DOUBLE_EQ(band.loMax, expected.loMax);
        EXPECT_DOUBLE_EQ(band.hi, expected.hi);
        EXPECT_DOUBLE_EQ(band.hiMin, expected.hiMin);
        EXPECT_DOUBLE_EQ(band.hiMax, expected.hiMax);
    }
    // A row's kind is also its position in the marker tree; SetUpGivesTheDefaults checks that they
    // agree.
    TcxTreeListNode* Node(int kind) const {
        return frame->cxTreeList_BearingDiagMarkers->Items(kind);
    }
    double Factor(int kind) const { return frame->GetRow(kind)->GetFactor(); }
    std::string LabelText() const { return label->Caption().ToUtf8(); }

    // Members are destroyed in reverse order, so the window with its frame goes before the label
    // and the chart even without TearDown().
    std::unique_ptr<TChart> chart;
    std::unique_ptr<TLabel> label;
    std::unique_ptr<FakeBearingWindow> window;
    TFrame_Bearing* frame = nullptr;
};

TEST_F(BearingFrameTest, SetUpGivesTheDefaults) {
    // The limits keep each other 100 apart: the lower one may rise to 40000 - 100 = 39900, the
    // upper one may fall to 1000 + 100 = 1100.
    ExpectBand(Band(), {1000, 500, 39900, 40000, 1100, 40000});
    EXPECT_TRUE(frame->RadioButton_Hilbert->Checked());
    EXPECT_FALSE(frame->IsRectifying());
    EXPECT_FALSE(frame->IsBearingCondition());
    EXPECT_TRUE(frame->RadioButton_SpeedSource_manual->Checked());
    EXPECT_FALSE(frame->IsSpeedMeasured());
    EXPECT_FALSE(frame->ComboBox_SpeedInputs->Enabled());
    EXPECT_TRUE(frame->VrNumEdit_Speed->Enabled());
    EXPECT_DOUBLE_EQ(frame->VrNumEdit_Speed->Value(), 50.0);
    EXPECT_DOUBLE_EQ(frame->fn, 50.0);
    EXPECT_EQ(frame->PageControl_BearingDiagnostics->ActivePage(),
              frame->TabSheet_BearingDiagSettings);
    EXPECT_EQ(frame->ComboBox_BearingMode->ItemIndex(), 0);
    EXPECT_EQ(frame->ComboBox_BearingMode->Items()->Count(), 2);
    ASSERT_EQ(frame->cxTreeList_BearingDiagMarkers->Count(), kBearingRows);
    for (int kind = 0; kind < kBearingRows; ++kind) {
        // Stops the test at a missing row, as the next lines call methods on it.
        ASSERT_NE(frame->GetRow(kind), nullptr);
        EXPECT_EQ(frame->GetRow(kind)->GetNode(), Node(kind));
        EXPECT_DOUBLE_EQ(frame->GetRow(kind)->GetRotationFrequency(), 50.0);
    }
    // One past the last kind and -1 both give null, so a caller may pass an index outside the
    // range but must check the result.
    EXPECT_EQ(frame->GetRow(kBearingRows), nullptr);
    EXPECT_EQ(frame->GetRow(-1), nullptr);
}

TEST_F(BearingFrameTest, BandLimitsTypedByTheUser) {
    // A changed limit restarts the analysis only while it is running.
    window->running = true;
    // Less than 100 above the lower limit: the field keeps the band 100 wide.
    Type(frame->VrNumEdit_fEnvelopeMax, 1050.0);
    // 1050 is raised to 1000 + 100 = 1100, and the range behind the field takes the same value.
    EXPECT_DOUBLE_EQ(frame->GetEnvelopeMax(), 1100.0);
    EXPECT_DOUBLE_EQ(frame->GetEnvelopeRange()->Hi(), 1100.0);

    // A new upper limit limits the analysed range and restarts.
    window->limits.clear();
    window->restarts = 0;
    Type(frame->VrNumEdit_fEnvelopeMax, 20000.0);
    EXPECT_DOUBLE_EQ(frame->GetEnvelopeMax(), 20000.0);
    ASSERT_EQ(window->limits.size(), 1u);
    EXPECT_DOUBLE_EQ(window->limits[0], 20000.0);
    EXPECT_EQ(window->restarts, 1);
    // The other field's bound moves along: 20000 - 100 = 19900.
    EXPECT_DOUBLE_EQ(frame->VrNumEdit_fEnvelopeMin->MaxValue(), 19900.0);

    // The lower limit restarts without touching the analysed range.
    Type(frame->VrNumEdit_fEnvelopeMin, 2000.0);
    EXPECT_DOUBLE_EQ(frame->GetEnvelopeMin(), 2000.0);
    EXPECT_DOUBLE_EQ(frame->VrNumEdit_fEnvelopeMax->MinValue(), 2100.0);
    // Still the one entry from the upper limit, while the restarts have gone up to 2.
    EXPECT_EQ(window->limits.size(), 1u);
    EXPECT_EQ(window->restarts, 2);

    // Leaving a field unchanged does nothing.
    Type(frame->VrNumEdit_fEnvelopeMin, 2000.0);
    EXPECT_EQ(window->restarts, 2);
}

TEST_F(BearingFrameTest, HighestFrequencyOfTheWindowBecomesTheUpperMaximum) {
    // Lowers the largest permitted value. The upper limit stood at 40000 and is pulled down to
    // 25000, and the lower one may now reach 24900; its value of 1000 is still allowed and stays.
    frame->SetEnvelopeMax(25000.0);
    ExpectBand(Band(), {1000, 500, 24900, 25000, 1100, 25000});
    frame->ApplyEnvelopeBand();
    // Just one entry in total: setting the maximum has not touched the analysed range, applying
    // the band has.
    ASSERT_EQ(window->limits.size(), 1u);
    EXPECT_DOUBLE_EQ(window->limits[0], 25000.0);
    // The window isn't running, so the range is limited without a restart.
    EXPECT_EQ(window->restarts, 0);
    window->running = true;
    frame->ApplyEnvelopeBand();
    EXPECT_EQ(window->restarts, 1);
}

// Method clicks against the active input's cut-off (0: no active input).
TEST_F(BearingFrameTest, MethodsSetTheBandFromTheInputCutOff) {
    // One click with the state expected after it. The steps of a case build on each other, the
    // cases do not.
    struct StepT {
        double cutOff;
        // A pointer to member and not to a button, because every case gets a new frame and the
        // button is looked up in that one.
        TRadioButton* TFrame_Bearing::*button;
        BandT band;
        bool upperEnabled;
        // Counted from the start of the case, not per step, so two clicks that each restart give 1
        // and then 2.
        int restarts;
    };
    struct CaseT {
        const char* name;
        bool running;
        std::vector<StepT> steps;
    };
    using F = TFrame_Bearing;
    // The band right after SetUp(), used wherever a click must leave the limits alone.
    const BandT start{1000, 500, 39900, 40000, 1100, 40000};
    // The condition band fixes the upper limit at 40000 by giving it equal bounds, and sets the
    // lower one to 13000 within 1000 to 20000. Leaving it keeps 13000 but restores the usual
    // bounds, now taken from the cut-off: 35000 allows a lower limit up to 34900 and an upper one
    // from 13100 to 35000. With a cut-off of 30000, or none, the band stays as it was, yet the
    // button is checked and the upper field disabled.
    const CaseT cases[] = {
        {"condition and back at 40 kHz",
         true,
         {{40000, &F::RadioButton_Bearing, {13000, 1000, 20000, 40000, 40000, 40000}, false, 1},
          {40000, &F::RadioButton_Hilbert, {13000, 500, 39900, 40000, 13100, 40000}, true, 2}}},
        {"rectifying and Hilbert leave the band",
         false,
         {{40000, &F::RadioButton_Rectify, start, true, 0},
          {40000, &F::RadioButton_Hilbert, start, true, 0}}},
        {"no active input switches the upper field only",
         true,
         {{0, &F::RadioButton_Bearing, start, false, 0},
          {0, &F::RadioButton_Rectify, start, true, 0}}},
        {"a cut-off too low for the condition band is refused",
         false,
         {{30000, &F::RadioButton_Bearing, start, false, 0}}},
        {"leaving the condition follows a lower cut-off",
         false,
         {{40000, &F::RadioButton_Bearing, {13000, 1000, 20000, 40000, 40000, 40000}, false, 0},
          {35000, &F::RadioButton_Hilbert, {13000, 500, 34900, 35000, 13100, 35000}, true, 0}}},
    };
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case must begin with the default band, so the frame is rebuilt. The calls stay
        // paired with those the test framework makes around the test.
        TearDown();
        SetUp();
        window->running = c.running;
        window->restarts = 0;
        for (const StepT& step : c.steps) {
            // Set before the click, which is when the band is worked out from it.
            window->cutOff = step.cutOff;
            // The member access binds first: step.button is read, then applied to the current
            // frame.
            TRadioButton* button = frame->*step.button;
            button->Click();
            EXPECT_TRUE(button->Checked());
            ExpectBand(Band(), step.band);
            EXPECT_EQ(frame->VrNumEdit_fEnvelopeMax->Enabled(), step.upperEnabled);
            // The two queries follow the clicked button, so at most one of them is true; with
            // Hilbert both are false.
            EXPECT_EQ(frame->IsBearingCondition(), button == frame->RadioButton_Bearing);
            EXPECT_EQ(frame->IsRectifying(), button == frame->RadioButton_Rectify);
            EXPECT_EQ(window->restarts, step.restarts);
        }
    }
}

TEST_F(BearingFrameTest, RefusedConditionBandKeepsTheRange) {
    // Too low for the condition band, so the click switches the method but not the band.
    window->cutOff = 30000.0;
    frame->RadioButton_Bearing->Click();
    // The range behind the fields is still the old one: a typed value is
    // judged against it.
    Type(frame->VrNumEdit_fEnvelopeMin, 3000.0);
    EXPECT_DOUBLE_EQ(frame->GetEnvelopeMin(), 3000.0);
    // The upper end and the gap are those of the default band, which shows that the refused one
    // left nothing behind.
    EXPECT_DOUBLE_EQ(frame->GetEnvelopeRange()->Hi(), 40000.0);
    EXPECT_DOUBLE_EQ(frame->GetEnvelopeRange()->Gap(), 100.0);
}

TEST_F(BearingFrameTest, SpeedSource) {
    // Measurement: the list is enabled, the field not; fn comes measured.
    window->running = true;
    // The click takes over the measured value at once, without waiting for a block, and updates
    // the speed chain once.
    frame->RadioButton_SpeedSource_Input->Click();
    EXPECT_TRUE(frame->IsSpeedMeasured());
    EXPECT_TRUE(frame->ComboBox_SpeedInputs->Enabled());
    EXPECT_FALSE(frame->VrNumEdit_Speed->Enabled());
    EXPECT_FALSE(frame->Label_SpeedUnit->Enabled());
    EXPECT_DOUBLE_EQ(frame->fn, 12.5);
    EXPECT_DOUBLE_EQ(frame->GetRow(bearing::FTF)->GetRotationFrequency(), 12.5);
    EXPECT_EQ(window->speedChains, 1);

    // Per block and at switch-on the measured value follows.
    window->measured = 20.0;
    // This path passes the new speed on to the rows.
    frame->UpdateSpeed();
    EXPECT_DOUBLE_EQ(frame->GetRow(bearing::BPFI)->GetRotationFrequency(), 20.0);
    window->measured = 21.0;
    // The second path, checked through fn.
    frame->TakeMeasuredSpeed();
    EXPECT_DOUBLE_EQ(frame->fn, 21.0);

    // Back to manual entry: the field's value, and the measurement is
    // ignored from now on.
    frame->RadioButton_SpeedSource_manual->Click();
    // The manual field has kept its 50 while it was disabled.
    EXPECT_DOUBLE_EQ(frame->fn, 50.0);
    EXPECT_EQ(window->speedChains, 2);
    window->measured = 30.0;
    // Both paths are tried, and neither may bring in the 30 now.
    frame->UpdateSpeed();
    frame->TakeMeasuredSpeed();
    EXPECT_DOUBLE_EQ(frame->GetRow(bearing::BSF)->GetRotationFrequency(), 50.0);

    // A typed speed counts only when it changed.
    Type(frame->VrNumEdit_Speed, 24.5);
    EXPECT_DOUBLE_EQ(frame->GetRow(bearing::RPFB)->GetRotationFrequency(), 24.5);
    // A value the field doesn't hold. Typing 24.5 again is no change, so fn has to keep this 1.0;
    // a repeated takeover would set it to 24.5.
    frame->fn = 1.0;
    Type(frame->VrNumEdit_Speed, 24.5);
    EXPECT_DOUBLE_EQ(frame->fn, 1.0);

    // A chosen input goes to the window, with restart when the user chose.
    frame->ComboBox_SpeedInputsChange(frame->ComboBox_SpeedInputs);
    EXPECT_EQ(window->selected, frame->ComboBox_SpeedInputs);
    EXPECT_TRUE(window->selectRestart);
    frame->ComboBox_SpeedInputsChange(nullptr);
    EXPECT_FALSE(window->selectRestart);
}

TEST_F(BearingFrameTest, OrderAnalysisForcesTheMeasuredSpeed) {
    window->orders = true;
    // The flag is a plain field of the window, so the frame has to be told of a change by this
    // call.
    frame->UpdateSpeedSource();
    EXPECT_TRUE(frame->IsSpeedMeasured());
    // With orders the manual source can't be chosen, and its field and unit are disabled as well.
    EXPECT_FALSE(frame->RadioButton_SpeedSource_manual->Enabled());
    EXPECT_FALSE(frame->VrNumEdit_Speed->Enabled());
    EXPECT_FALSE(frame->Label_SpeedUnit->Enabled());
    for (int kind = 0; kind < kBearingRows; ++kind)
        EXPECT_TRUE(frame->GetRow(kind)->GetOrderAxis());

    // Off again: manual entry is offered, the chosen source stays.
    window->orders = false;
    frame->UpdateSpeedSource();
    // Switching orders off gives the choice back but does not undo the switch to the measured
    // speed.
    EXPECT_TRUE(frame->IsSpeedMeasured());
    EXPECT_TRUE(frame->RadioButton_SpeedSource_manual->Enabled());
    EXPECT_FALSE(frame->GetRow(bearing::BPFO)->GetOrderAxis());

    // Order analysis outside mode 2 leaves the choice free.
    frame->RadioButton_SpeedSource_manual->Click();
    window->orders = true;
    window->mode = 1;
    frame->UpdateSpeedSource();
    EXPECT_FALSE(frame->IsSpeedMeasured());
    EXPECT_TRUE(frame->RadioButton_SpeedSource_manual->Enabled());
    // The axis follows the order analysis in either mode; only the forced speed source depends on
    // the mode.
    EXPECT_TRUE(frame->GetRow(bearing::BPFO)->GetOrderAxis());
}

// With r = Dw / Dt * cos(alpha) = 14.29 / 77.5 = 0.1844 the first row gives 10 / 2 * (1 + r) =
// 5.922, 10 / 2 * (1 - r) = 4.078, 77.5 / (2 * 14.29) * (1 - r * r) = 2.619, twice that, and (1 -
// r) / 2 = 0.408. The other mounting changes only the last factor, to (1 + r) / 2 = 0.592. At 90
// degrees r is 0.
TEST_F(BearingFrameTest, CalculationFromTheGeometry) {
    struct CaseT {
        double z, Dw, Dt, alpha;
        int mounting;
        double expected[kBearingRows];
    };
    const CaseT cases[] = {
        {10, 14.29, 77.5, 0, 0, {5.922, 4.078, 2.619, 5.239, 0.408}},
        {10, 14.29, 77.5, 0, 1, {5.922, 4.078, 2.619, 5.239, 0.592}},
        {10, 14.29, 77.5, 90, 0, {5.0, 5.0, 2.712, 5.423, 0.5}},
    };
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.mounting * 1000 + c.alpha);
        // The order must match the rows of the kinematics tree, which are filled by index.
        const double geometry[] = {c.z, c.Dw, c.Dt, c.alpha};
        for (int i = 0; i < 4; ++i)
            frame->cxTreeList_Kinematics->Items(i)->SetValues(BearingGeometry::ValueColumn,
                                                             geometry[i]);
        frame->ComboBox_BearingMode->SetItemIndex(c.mounting);
        // A name and a set flag are put in first, so the checks below show that calculating clears
        // both.
        frame->BearingName = "6208";
        frame->FrequenciesModified = true;
        // The case before has left the other page active; without going back, the change of page
        // couldn't be seen.
        frame->PageControl_BearingDiagnostics->SetActivePage(frame->TabSheet_BearingDiagSettings);
        frame->Button_Calc->Click();
        // The expected factors have three decimals, so half a unit of the last one is allowed.
        for (int kind = 0; kind < kBearingRows; ++kind)
            EXPECT_NEAR(Factor(kind), c.expected[kind], 0.0005) << kind;
        EXPECT_EQ(LabelText(), "");
        EXPECT_TRUE(frame->BearingName.IsEmpty());
        EXPECT_FALSE(frame->FrequenciesModified);
        EXPECT_EQ(frame->PageControl_BearingDiagnostics->ActivePage(),
                  frame->TabSheet_BearingFreqSettings);
    }
}

TEST_F(BearingFrameTest, GeometryWithoutFactorsLeavesTheRows) {
    // Calculates once from the default geometry, so that the rows hold proper factors for
    // comparison.
    frame->Button_Calc->Click();
    double before[kBearingRows];
    for (int kind = 0; kind < kBearingRows; ++kind)
        before[kind] = Factor(kind);
    struct CaseT {
        int row;
        double value;
    };
    // Dw not below Dt, no rolling elements, a negative pitch diameter.
    const CaseT cases[] = {{BearingGeometry::Ball, 77.5},
                           {BearingGeometry::Count, 0.0},
                           {BearingGeometry::Pitch, -77.5}};
    TcxTreeList* geometry = frame->cxTreeList_Kinematics;
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.row);
        TcxTreeListNode* node = geometry->Items(c.row);
        // Kept and put back at the end of the round, so every case has just one unusable value.
        const TcxValue kept = node->Values(BearingGeometry::ValueColumn);
        node->SetValues(BearingGeometry::ValueColumn, c.value);
        frame->Button_Calc->Click();
        // Compared with every row: an unusable geometry must not change even some of the factors.
        for (int kind = 0; kind < kBearingRows; ++kind)
            EXPECT_DOUBLE_EQ(Factor(kind), before[kind]);
        node->SetValues(BearingGeometry::ValueColumn, kept);
    }
}

TEST_F(BearingFrameTest, EditedFactorMarksTheBearingLabel) {
    TcxTreeList* tree = frame->cxTreeList_BearingDiagMarkers;
    // No bearing name: the label stays empty.
    ASSERT_TRUE(tree->UserEdit(Node(bearing::BPFO), frame->cxCol_FrequencyFactors, 3.5));
    EXPECT_DOUBLE_EQ(Factor(bearing::BPFO), 3.5);
    // The flag is set even without a name; only the label needs one.
    EXPECT_TRUE(frame->FrequenciesModified);
    EXPECT_EQ(LabelText(), "");

    frame->BearingName = "6208";
    // Names the bearing as if freshly chosen: with the flag cleared the label shows no asterisk.
    frame->FrequenciesModified = false;
    frame->UpdateBearingLabel();
    EXPECT_EQ(LabelText(), "Lager: 6208");
    ASSERT_TRUE(tree->UserEdit(Node(bearing::BPFI), frame->cxCol_FrequencyFactors, 5.5));
    // The edit itself refreshes the label; no call to UpdateBearingLabel() is needed here.
    EXPECT_EQ(LabelText(), "Lager: 6208*");

    // The cage factor edited in the tree spaces the rolling-element sidebands.
    ASSERT_TRUE(tree->UserEdit(Node(bearing::FTF), frame->cxCol_FrequencyFactors, 0.45));
    // One edit in the cage row reaches two other rows, which take its factor as their sideband
    // spacing.
    EXPECT_DOUBLE_EQ(frame->GetRow(bearing::BSF)->GetSidebandFactor(), 0.45);
    EXPECT_DOUBLE_EQ(frame->GetRow(bearing::RPFB)->GetSidebandFactor(), 0.45);
}

TEST_F(BearingFrameTest, MarkerTreeCells) {
    TcxTreeList* tree = frame->cxTreeList_BearingDiagMarkers;
    for (int kind = 0; kind < kBearingRows; ++kind) {
        SCOPED_TRACE(kind);
        // These two rows have no sidebands: the cell shows "-" and takes no input.
        const bool readOnly = kind == bearing::BPFO || kind == bearing::FTF;
        EXPECT_EQ(frame->cxCol_FrequencySidebands->EditingProperties(Node(kind)).ReadOnly,
                  readOnly);
        // UserEdit() returns whether the cell accepted the entry, so it must be false for the
        // read-only rows.
        EXPECT_EQ(tree->UserEdit(Node(kind), frame->cxCol_FrequencySidebands, 2), !readOnly);
        EXPECT_EQ(frame->cxCol_FrequencySidebands->DisplayText(Node(kind)).ToUtf8(),
                  readOnly ? "-" : "2");
    }
    // Zero harmonics are displayed as "-", while the cell's value stays a number.
    Node(bearing::BPFI)->SetValues(bearing::CellHarmonics, 0);
    EXPECT_EQ(frame->cxCol_FrequencyHarmonics->DisplayText(Node(bearing::BPFI)).ToUtf8(), "-");
    Node(bearing::BPFI)->SetValues(bearing::CellHarmonics, 3);
    EXPECT_EQ(frame->cxCol_FrequencyHarmonics->DisplayText(Node(bearing::BPFI)).ToUtf8(), "3");
    // Colours show without names.
    EXPECT_EQ(frame->cxCol_FrequencyForeground->ColorName(clBlack).ToUtf8(), "");
}

TEST_F(BearingFrameTest, MarkersShownOnlyInTheMode) {
    TcxTreeList* tree = frame->cxTreeList_BearingDiagMarkers;
    // The row object stays the same while its markers are switched on and off, so the pointer is
    // used throughout.
    BearingDiagnosisIOT* row = frame->GetRow(bearing::BPFI);
    Node(bearing::BPFI)->SetValues(bearing::CellHarmonics, 2);
    ASSERT_TRUE(tree->UserToggle(Node(bearing::BPFI), frame->cxCol_FrequenzyMarkers));
    // Outside mode 2 nothing is drawn.
    EXPECT_EQ(row->LabelCount(), 0);

    // Shows the bearing label and lets the rows draw; the update after it creates the markers.
    frame->ShowMarkers();
    EXPECT_TRUE(label->Visible());
    frame->UpdateAllMarkers(true);
    // Two harmonics besides the fundamental make three labels, at 50, 100 and 150 with the speed
    // at 50.
    ASSERT_EQ(row->LabelCount(), 3);
    for (int n = 0; n < 3; ++n) {
        EXPECT_TRUE(row->LabelVisible(n));
        EXPECT_NEAR(row->LabelX(n), (n + 1) * 50.0, 1e-9);
    }
    // Switched off in the tree: hidden; the other rows stay unlabelled.
    ASSERT_TRUE(tree->UserToggle(Node(bearing::BPFI), frame->cxCol_FrequenzyMarkers));
    EXPECT_FALSE(row->LabelVisible(0));
    EXPECT_EQ(frame->GetRow(bearing::BPFO)->LabelCount(), 0);

    // Switched on again, so that HideMarkers() has a visible marker to hide.
    ASSERT_TRUE(tree->UserToggle(Node(bearing::BPFI), frame->cxCol_FrequenzyMarkers));
    EXPECT_TRUE(row->LabelVisible(0));
    frame->HideMarkers();
    EXPECT_FALSE(label->Visible());
    EXPECT_FALSE(row->LabelVisible(0));
}

// Navigation buttons against the view the window reports.
TEST_F(BearingFrameTest, NavigationToARow) {
    // Buttons: 0 fits the view to the row, 1 moves it down, 2 moves it up. Fitting leaves 10 Hz on
    // either side: 190 to 210 alone, or 200 - 2 * 50 - 10 = 90 to 310 with two sidebands. Moving
    // shifts by 200 and keeps the width. At the edge of the analysed range the view stops: 150 -
    // 200 would be below 0, so 0 to 500 is shown, and 1700 is beyond 1600, so 1100 to 1600.
    struct CaseT {
        const char* name;
        int button;
        int sidebands;
        double view[2];
        double analysed[2];
        // The limits handed to the window are already in the shown unit, so a factor of 60 turns
        // 190 into 11400.
        double hzToUnit;
        double lo, hi; // expected, in the shown unit
    };
    // BPFI 4 x 50 Hz = 200 Hz, sidebands spaced by fn = 50 Hz.
    const CaseT cases[] = {
        {"fit without sidebands", 0, 0, {0, 1000}, {0, 40000}, 1.0, 190.0, 210.0},
        {"fit with two sidebands", 0, 2, {0, 1000}, {0, 40000}, 1.0, 90.0, 310.0},
        {"fit in 1/min", 0, 0, {0, 1000}, {0, 40000}, 60.0, 190.0 * 60, 210.0 * 60},
        {"down near 0", 1, 0, {150, 650}, {0, 40000}, 1.0, 0.0, 500.0},
        {"down to the analysed start", 1, 0, {150, 650}, {100, 40000}, 1.0, 100.0, 600.0},
        {"down one step", 1, 0, {1000, 1500}, {0, 40000}, 1.0, 800.0, 1300.0},
        {"up one step", 2, 0, {1000, 1500}, {0, 40000}, 1.0, 1200.0, 1700.0},
        {"up to the analysed end", 2, 0, {1000, 1500}, {0, 1600}, 1.0, 1100.0, 1600.0},
    };
    Node(bearing::BPFI)->SetValues(bearing::CellFactor, 4.0);
    // The handler gets no node, only the button, so the focused row decides what is navigated to.
    frame->cxTreeList_BearingDiagMarkers->SetFocusedNode(Node(bearing::BPFI));
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.name);
        Node(bearing::BPFI)->SetValues(bearing::CellSidebands, c.sidebands);
        window->view[0] = c.view[0];
        window->view[1] = c.view[1];
        window->analysed[0] = c.analysed[0];
        window->analysed[1] = c.analysed[1];
        window->hzToUnit = c.hzToUnit;
        // Cleared in every round, so the check below can't pass on an earlier call.
        window->navigated = false;
        // Taken after the cells are set, so only the redraw caused by the click is counted.
        const int redraws = window->redraws;
        frame->cxCol_NavPropertiesButtonClick(nullptr, c.button);
        ASSERT_TRUE(window->navigated);
        EXPECT_NEAR(window->navLo, c.lo, 1e-9);
        EXPECT_NEAR(window->navHi, c.hi, 1e-9);
        EXPECT_EQ(window->redraws, redraws + 1);
    }
    // Through the tree's button column.
    window->view[0] = 1000;
    window->view[1] = 1500;
    window->analysed[1] = 40000;
    window->hzToUnit = 1.0;
    ASSERT_TRUE(frame->cxTreeList_BearingDiagMarkers->UserClickButton(
        Node(bearing::BPFI), frame->cxCol_FrequencyNav, 2));
    EXPECT_NEAR(window->navLo, 1200.0, 1e-9);
}

TEST_F(BearingFrameTest, ReadOnlyDisablesEveryPage) {
    // Applies to the pages as a whole, and has to be undone completely by the call with false.
    frame->SetReadOnly(true);
    for (int i = 0; i < frame->PageControl_BearingDiagnostics->PageCount(); ++i)
        EXPECT_FALSE(frame->PageControl_BearingDiagnostics->Pages(i)->Enabled());
    frame->SetReadOnly(false);
    for (int i = 0; i < frame->PageControl_BearingDiagnostics->PageCount(); ++i)
        EXPECT_TRUE(frame->PageControl_BearingDiagnostics->Pages(i)->Enabled());
}

} // namespace
