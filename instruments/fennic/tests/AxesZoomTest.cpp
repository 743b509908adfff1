// The analyzer window's frequency axis, units, zoom modes, chart split and
// axis labels, driven through its controls on the scripted rig.
#include "FennicRigSupport.h"

#include "Buttons.h"
#include "ComboBoxWithIndex.h"
#include "FennicFrameFFT.h"
#include "FennicFrameLimit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using fennic_rig::ChooseMode;
using fennic_rig::FennicRig;

using fennic_rig::Utf8;

// The user picks a frequency unit (values 0 to 3).
void PickUnit(TForm_Fennic* form, int unit) {
    form->ComboBox_fUnit->SetItemIndexOf(unit);
    form->ComboBox_fUnit->Change();
}

TChartAxis* FreqAxis(TForm_Fennic* form) {
    return form->Chart1->BottomAxis();
}

// Replaces a series' points by (x, y) pairs.
void Fill(TChartSeries* series, const std::vector<std::pair<double, double>>& points) {
    series->Clear();
    for (const auto& [x, y] : points)
        series->AddXY(x, y);
}

void ShowChannels(TForm_Fennic* form, int n) {
    while (form->NumChannels < n)
        form->Button_AddChannelClick(nullptr);
}

// A spectrum of `lines` lines at 1 Hz spacing in the channel's current
// record: small everywhere, `peak` at the given lines.
void SetSpectrum(FennicChannel* channel, int lines, const std::vector<int>& peaks) {
    channel->AllocateDataSets(1.0, lines);
    channel->CurrentResult = channel->ResultSet(FennicChannel::kSpectrum);
    ASSERT_NE(channel->CurrentResult, nullptr);
    ASSERT_TRUE(channel->CurrentResult->Data);
    auto points = channel->CurrentResult->Data->Points();
    for (auto& p : points)
        p = {0.01f, 0.0f};
    for (int k : peaks)
        points[static_cast<std::size_t>(k)] = {1.0f, 0.0f};
    channel->CurrentResult->HasData = true;
}

} // namespace

// Hz -> 1/min -> orders and back: the same frequencies stay visible, the
// cursors keep their frequency, titles and decimals follow the table.
TEST(FrequencyUnits, ChangeKeepsTheVisibleRangeAndTheCursors) {
    FennicRig rig;
    TForm_Fennic* form = rig.form;
    form->FreqNavigator->auto_scale(10.0, 100.0);
    const double lo = FreqAxis(form)->Minimum();
    const double hi = FreqAxis(form)->Maximum();
    ASSERT_NEAR(lo, 10.0, 1e-9);
    ASSERT_NEAR(hi, 100.0, 1e-9);
    form->CheckBox_Cursor1_Active->SetChecked(true);
    form->CheckBox_Cursor2_Active->SetChecked(true);
    form->Cursors[0].Tool->SetXValue(20.0);
    form->Cursors[1].Tool->SetXValue(50.0);
    form->UpdateCursorReadouts();

    PickUnit(form, 1);
    EXPECT_NEAR(FreqAxis(form)->Minimum(), 600.0, 1e-6);
    EXPECT_NEAR(FreqAxis(form)->Maximum(), 6000.0, 1e-6);
    EXPECT_NEAR(form->Cursors[0].Tool->XValue(), 1200.0, 1e-6);
    EXPECT_NEAR(form->Cursors[1].Tool->XValue(), 3000.0, 1e-6);
    EXPECT_EQ(Utf8(FreqAxis(form)->Title().Caption), "n in 1/min");
    EXPECT_EQ(Utf8(form->Label_f1->Caption()), "n: 1200 1/min");
    EXPECT_EQ(Utf8(form->Label_fDiff->Caption()), "n: 1800 1/min");
    EXPECT_EQ(form->CursorDecimals, 0);
    EXPECT_DOUBLE_EQ(form->GetOrderFactor(), 60.0);

    PickUnit(form, 0);
    EXPECT_NEAR(FreqAxis(form)->Minimum(), 10.0, 1e-6);
    EXPECT_NEAR(FreqAxis(form)->Maximum(), 100.0, 1e-6);
    EXPECT_NEAR(form->Cursors[0].Tool->XValue(), 20.0, 1e-6);
    EXPECT_EQ(Utf8(form->Label_f1->Caption()), "f: 20.000 Hz");
    EXPECT_EQ(Utf8(FreqAxis(form)->Title().Caption), "f in Hz");
}

TEST(FrequencyUnits, ChoosingTheSameUnitChangesNothing) {
    FennicRig rig;
    TForm_Fennic* form = rig.form;
    form->FreqNavigator->auto_scale(10.0, 100.0);
    form->CheckBox_Cursor1_Active->SetChecked(true);
    form->Cursors[0].Tool->SetXValue(20.0);
    form->UpdateCursorReadouts();
    const UnicodeString label = form->Label_f1->Caption();
    PickUnit(form, 0);
    EXPECT_NEAR(FreqAxis(form)->Maximum(), 100.0, 1e-9);
    EXPECT_NEAR(form->Cursors[0].Tool->XValue(), 20.0, 1e-9);
    EXPECT_EQ(form->Label_f1->Caption(), label);
}

// The order units show the resampling page and the order title, keep three
// cursor decimals and do not rescale the axis by 60.
TEST(FrequencyUnits, OrderUnitsTable) {
    struct CaseT {
        int unit;
        const char* title;
        const char* unitText;
        const char* emptyReadout;
    };
    const CaseT cases[] = {{2, "Ord. in x fn", "Hz", "Ord.: -- x fn"},
                           {3, "Ord. in x n", "1/min", "Ord.: -- x n"}};
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.unit);
        FennicRig rig;
        TForm_Fennic* form = rig.form;
        ChooseMode(form, 1);
        PickUnit(form, c.unit);
        ASSERT_EQ(form->FreqUnit, c.unit);
        EXPECT_TRUE(form->OrderAxis);
        EXPECT_TRUE(form->TabSheet_Resampling->TabVisible());
        EXPECT_EQ(Utf8(FreqAxis(form)->Title().Caption), c.title);
        EXPECT_EQ(Utf8(form->UnitText), c.unitText);
        EXPECT_EQ(form->CursorDecimals, 3);
        EXPECT_DOUBLE_EQ(form->GetOrderFactor(), 1.0);
        // Switched off: the cursor labels show no value.
        EXPECT_EQ(Utf8(form->Label_f1->Caption()), c.emptyReadout);
        EXPECT_FALSE(form->SwitchedOn);

        PickUnit(form, 0);
        EXPECT_FALSE(form->OrderAxis);
        EXPECT_FALSE(form->TabSheet_Resampling->TabVisible());
        EXPECT_EQ(Utf8(FreqAxis(form)->Title().Caption), "f in Hz");
    }
}

// The restart rule: mode 0 while on restarts the measurement (the chain
// takes the new visible range), other modes or switched off only redraw;
// for the zoom buttons, the spinner, the axis arrows, panning and the mouse
// zoom.
TEST(FrequencyAxis, RestartRuleOfZoomButtonsAndSpinners) {
    struct CaseT {
        int mode;
        bool on;
        bool restarts;
    };
    const CaseT cases[] = {{0, true, true}, {0, false, false}, {1, true, false}};
    for (const CaseT& c : cases) {
        // One window per mode and state serves its five triggers. Each starts
        // as a new window would: the range set while off, then switched on,
        // so that the measurement holds 400 Hz again and no trigger meets
        // the range its predecessor left.
        FennicRig rig;
        TForm_Fennic* form = rig.form;
        ChooseMode(form, c.mode);
        FennicChannel* first = rig.Channel(0);
        for (const int trigger : {0, 1, 2, 3, 4}) {
            SCOPED_TRACE(testing::Message()
                         << "mode " << c.mode << (c.on ? " on" : " off") << " trigger " << trigger);
            if (form->SwitchedOn) {
                rig.SwitchOff();
            }
            form->FreqNavigator->auto_scale(100.0, 400.0);
            if (c.on) {
                ASSERT_EQ(rig.SwitchOn(), 0);
            }
            const double before = first->UpperFrequency;
            if (trigger == 0) {
                form->VrBButton_fZoomIn->Click();
            } else if (trigger == 1) {
                form->VrSpinner_f->ClickUp();
            } else if (trigger == 2) {
                form->ChartTool_Arrows_f->Click(true);
            } else if (trigger == 3) {
                // Panning with the mouse.
                form->Chart1->PanBy(-40, 0);
            } else {
                // A mouse zoom over the middle half of the plot.
                const TRect plot = form->Chart1->ChartRect();
                const int quarter = plot.Width() / 4;
                form->Chart1->ZoomRect(
                    TRect{plot.Left + quarter, plot.Top, plot.Right - quarter, plot.Bottom});
            }
            const double hi = FreqAxis(form)->Maximum();
            ASSERT_NE(hi, 400.0);
            EXPECT_EQ(form->SwitchedOn, c.on);
            if (c.restarts)
                EXPECT_NEAR(first->UpperFrequency, hi, 1e-9);
            else
                EXPECT_EQ(first->UpperFrequency, before);
        }
    }
}

TEST(FrequencyAxis, SpinnerShiftsByTheStepPercentage) {
    FennicRig rig;
    TForm_Fennic* form = rig.form;
    ChooseMode(form, 1);
    form->FreqNavigator->auto_scale(100.0, 300.0);
    form->ComboBox_fDiff->SetItemIndex(0); // 10 %
    form->ComboBox_fDiffChange(nullptr);
    EXPECT_DOUBLE_EQ(form->ChartTool_Arrows_f->ScrollPercent, 10.0);
    form->VrSpinner_f->ClickUp();
    EXPECT_NEAR(FreqAxis(form)->Minimum(), 120.0, 1e-9);
    EXPECT_NEAR(FreqAxis(form)->Maximum(), 320.0, 1e-9);
    form->VrSpinner_f->ClickDown();
    form->VrSpinner_f->ClickDown();
    EXPECT_NEAR(FreqAxis(form)->Minimum(), 80.0, 1e-9);
    EXPECT_NEAR(FreqAxis(form)->Maximum(), 280.0, 1e-9);
}

// Each spectrum below 5 % of its maximum but at 300 Hz: both ends find it, the span is widened to
// 10 Hz, below the analysis maximum when 310 lies beyond it.
TEST(FrequencyAxis, AutomaticScaleFindsTheSignificantLines) {
    struct CaseT {
        double fmax;
        double lo, hi;
    };
    const CaseT cases[] = {{900.0, 300.0, 310.0}, {305.0, 295.0, 305.0}};
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.fmax);
        FennicRig rig;
        TForm_Fennic* form = rig.form;
        ChooseMode(form, 1);
        ShowChannels(form, 2);
        SetSpectrum(rig.Channel(0), 1000, {300});
        SetSpectrum(rig.Channel(1), 1000, {300});
        form->FftFrame->AnalysisFmax = c.fmax;
        form->UpdateFrequencyAxisRange();
        form->SpeedButton_fScale->Click();
        EXPECT_NEAR(FreqAxis(form)->Minimum(), c.lo, 1e-9);
        EXPECT_NEAR(FreqAxis(form)->Maximum(), c.hi, 1e-9);
    }
}

TEST(FrequencyAxis, AutomaticScaleWithoutSpectrumChangesNothing) {
    FennicRig rig;
    TForm_Fennic* form = rig.form;
    form->FreqNavigator->auto_scale(100.0, 400.0);
    form->SpeedButton_fScale->Click();
    EXPECT_NEAR(FreqAxis(form)->Minimum(), 100.0, 1e-9);
    EXPECT_NEAR(FreqAxis(form)->Maximum(), 400.0, 1e-9);
}

TEST(FrequencyAxis, SignificantRangeTable) {
    FennicRig rig;
    FennicChannel* channel = rig.Channel(0);
    SetSpectrum(channel, 100, {20, 30, 70});
    struct CaseT {
        double lower, upper, fraction;
        double lo, hi;
    };
    const CaseT cases[] = {
        {0.0, 100.0, 0.05, 20.0, 70.0}, // whole spectrum
        {25.0, 60.0, 0.05, 30.0, 30.0}, // one peak inside
        {40.0, 60.0, 0.05, 40.0, 59.0}, // flat: lines 40 to 59 all count
        {40.0, 60.0, 2.0, 40.0, 60.0},  // nothing above the threshold: unchanged
        {-50.0, 1e9, 0.05, 20.0, 70.0}, // ends beyond the lines are bounded
    };
    for (const CaseT& c : cases) {
        double lo = c.lower, hi = c.upper;
        TForm_Fennic::FindSignificantRange(*channel->CurrentResult, c.fraction, lo, hi);
        EXPECT_DOUBLE_EQ(lo, c.lo) << c.lower << " .. " << c.upper;
        EXPECT_DOUBLE_EQ(hi, c.hi) << c.lower << " .. " << c.upper;
    }
}

TEST(FrequencyAxis, LockedAutoscaleHoldsTheScaleButtonDown) {
    FennicRig rig;
    TForm_Fennic* form = rig.form;
    form->CheckBox_fLockAutoscale->SetChecked(true);
    EXPECT_EQ(form->SpeedButton_fScale->GroupIndex(), 2);
    EXPECT_TRUE(form->SpeedButton_fScale->Down());
    EXPECT_FALSE(form->SpeedButton_fScale->AllowAllUp());
    form->CheckBox_fLockAutoscale->SetChecked(false);
    EXPECT_EQ(form->SpeedButton_fScale->GroupIndex(), 0);
    EXPECT_FALSE(form->SpeedButton_fScale->Down());
}

// ---------------------------------------------------------------- zoom modes

namespace {

// Where a channel's amplitude data lie on its axis, as fractions.
std::pair<double, double> DataFraction(FennicChannel* channel) {
    TChartAxis* axis = channel->ValueAxis;
    const double span = axis->Maximum() - axis->Minimum();
    return {(channel->SpectrumSeries->YValues()->MinValue() - axis->Minimum()) / span,
            (channel->SpectrumSeries->YValues()->MaxValue() - axis->Minimum()) / span};
}

} // namespace

TEST(ZoomModes, SplitModeGivesEachChannelItsStripe) {
    FennicRig rig;
    TForm_Fennic* form = rig.form;
    ShowChannels(form, 4);
    for (int i = 0; i < 4; ++i)
        Fill(rig.Channel(i)->SpectrumSeries, {{10, 1.0 + i}, {20, 3.0 + 2 * i}, {30, 2.0 + i}});
    form->SpeedButton_SplitZoomMax->Click();
    EXPECT_EQ(form->ZoomMode, 2);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const auto [lo, hi] = DataFraction(rig.Channel(i));
        EXPECT_GE(lo, (3 - i) / 4.0 - 1e-9);
        EXPECT_LE(hi, (4 - i) / 4.0 + 1e-9);
    }
}

TEST(ZoomModes, SameScaleGivesEveryChannelOneRangeWithZero) {
    FennicRig rig;
    TForm_Fennic* form = rig.form;
    ShowChannels(form, 2);
    Fill(rig.Channel(0)->SpectrumSeries, {{10, 2.0}, {20, 5.0}});
    Fill(rig.Channel(1)->SpectrumSeries, {{10, 1.0}, {20, 40.0}});
    form->SpeedButton_ZoomOneScale->Click();
    EXPECT_EQ(form->ZoomMode, 1);
    TChartAxis* a = rig.Channel(0)->ValueAxis;
    TChartAxis* b = rig.Channel(1)->ValueAxis;
    EXPECT_EQ(a->Minimum(), b->Minimum());
    EXPECT_EQ(a->Maximum(), b->Maximum());
    EXPECT_LE(a->Minimum(), 0.0);
    EXPECT_GE(a->Maximum(), 40.0);
}

// Without points: a linear scale stays; a logarithmic one shows 0.1 .. 100.
TEST(ZoomModes, SameScaleWithoutPoints) {
    for (const bool log : {false, true}) {
        SCOPED_TRACE(log ? "log" : "linear");
        FennicRig rig;
        TForm_Fennic* form = rig.form;
        form->CheckBox_yLogAxis->SetChecked(log);
        FennicChannel* first = rig.Channel(0);
        first->SpectrumSeries->Clear();
        const double lo = first->ValueAxis->Minimum(), hi = first->ValueAxis->Maximum();
        form->SpeedButton_ZoomOneScale->Click();
        if (log) {
            EXPECT_TRUE(first->ValueAxis->Logarithmic());
            EXPECT_LE(first->ValueAxis->Minimum(), 0.1 * 1.0001);
            EXPECT_GE(first->ValueAxis->Maximum(), 100.0);
            EXPECT_LE(first->ValueAxis->Maximum(), 1000.0);
        } else {
            EXPECT_EQ(first->ValueAxis->Minimum(), lo);
            EXPECT_EQ(first->ValueAxis->Maximum(), hi);
        }
    }
}

TEST(ZoomModes, SplitMaximumOnALogScaleActsAsSplitSameScale) {
    FennicRig rig;
    TForm_Fennic* form = rig.form;
    ShowChannels(form, 2);
    form->CheckBox_yLogAxis->SetChecked(true);
    Fill(rig.Channel(0)->SpectrumSeries, {{10, 0.5}, {20, 5.0}});
    Fill(rig.Channel(1)->SpectrumSeries, {{10, 0.2}, {20, 2.0}});
    form->SpeedButton_SplitZoomMax->Click();
    EXPECT_EQ(form->ZoomMode, 3);
    // One decade span for both: the same ratio of maximum to minimum.
    TChartAxis* a = rig.Channel(0)->ValueAxis;
    TChartAxis* b = rig.Channel(1)->ValueAxis;
    EXPECT_NEAR(a->Maximum() / a->Minimum(), b->Maximum() / b->Minimum(), 1e-6);
}

TEST(ZoomModes, LockedAutoscaleHoldsTheModeButtonDown) {
    FennicRig rig;
    TForm_Fennic* form = rig.form;
    form->SpeedButton_SplitZoomOneScale->Click();
    form->CheckBox_YLockAutoscale->SetChecked(true);
    for (int z = 0; z < 4; ++z) {
        EXPECT_EQ(form->ZoomButtons[z]->GroupIndex(), 1);
        EXPECT_EQ(form->ZoomButtons[z]->Down(), z == 3) << z;
    }
    form->CheckBox_YLockAutoscale->SetChecked(false);
    for (int z = 0; z < 4; ++z) {
        EXPECT_EQ(form->ZoomButtons[z]->GroupIndex(), 0);
        EXPECT_FALSE(form->ZoomButtons[z]->Down());
    }
}

// ---------------------------------------------------------------- chart split

TEST(ChartSplit, ItemsSetPositionsHeaderAndSplitter) {
    struct CaseT {
        int item;
        double percent;
        bool splitter;
        const char* header;
    };
    const CaseT cases[] = {{0, 0, false, " Y-Achsen (Amplitude) "},
                           {1, 33, true, " Y-Achsen (Amplitude) "},
                           {2, 66, true, " Y-Achsen (Phase) "},
                           {3, 100, false, " Y-Achsen (Phase) "}};
    FennicRig rig;
    TForm_Fennic* form = rig.form;
    ShowChannels(form, 2);
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.item);
        form->ComboBox_PhaseSize->SetItemIndex(c.item);
        form->ComboBox_PhaseSizeChange(nullptr);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(rig.Channel(i)->ValueAxis->StartPosition(), c.percent);
            EXPECT_EQ(rig.Channel(i)->PhaseAxis->EndPosition(), c.percent);
        }
        EXPECT_EQ(form->Panel_PhaseSplitter->Visible(), c.splitter);
        EXPECT_EQ(Utf8(form->Label_YHeader->Caption()), c.header);
        EXPECT_EQ(form->PhaseSideActive(), c.percent >= 50);
    }
}

// With the phase side active the zoom buttons and the spinner act on the
// phase axes.
TEST(ChartSplit, ZoomButtonsActOnTheActiveSide) {
    FennicRig rig;
    TForm_Fennic* form = rig.form;
    FennicChannel* first = rig.Channel(0);
    for (const int item : {1, 2}) {
        SCOPED_TRACE(item);
        form->ComboBox_PhaseSize->SetItemIndex(item);
        form->ComboBox_PhaseSizeChange(nullptr);
        first->ValueNavigator->auto_scale(0.0, 100.0);
        first->PhaseNavigator->auto_scale(-180.0, 180.0);
        const double valueSpan = first->ValueAxis->Maximum() - first->ValueAxis->Minimum();
        const double phaseSpan = first->PhaseAxis->Maximum() - first->PhaseAxis->Minimum();
        form->BitBtn_YZoomIn->Click();
        const double valueAfter = first->ValueAxis->Maximum() - first->ValueAxis->Minimum();
        const double phaseAfter = first->PhaseAxis->Maximum() - first->PhaseAxis->Minimum();
        if (item == 2) {
            EXPECT_EQ(valueAfter, valueSpan);
            EXPECT_LT(phaseAfter, phaseSpan);
        } else {
            EXPECT_LT(valueAfter, valueSpan);
            EXPECT_EQ(phaseAfter, phaseSpan);
        }
        // The spinner scrolls the same side.
        const double valueMin = first->ValueAxis->Minimum();
        const double phaseMin = first->PhaseAxis->Minimum();
        form->VrSpinner_Y->ClickUp();
        EXPECT_EQ(first->ValueAxis->Minimum() != valueMin, item == 1);
        EXPECT_EQ(first->PhaseAxis->Minimum() != phaseMin, item == 2);
    }
}

// ---------------------------------------------------------------- labels

namespace {

struct LabelT {
    bool draw = true;
    UnicodeString text;
    int x = 0;
};

LabelT AmplitudeLabel(TForm_Fennic* form, TChartAxis* axis, const char* text, int x = 50,
                      int y = 100) {
    LabelT out;
    out.text = text;
    out.x = x;
    int z = 0;
    form->Chart1YAxesDrawLabel(axis, out.x, y, z, out.text, out.draw);
    return out;
}

LabelT PhaseLabel(TForm_Fennic* form, TChartAxis* axis, const char* text) {
    LabelT out;
    out.text = text;
    out.x = 50;
    int y = 100, z = 0;
    form->Chart1PhaseAxesDrawLabel(axis, out.x, y, z, out.text, out.draw);
    return out;
}

} // namespace

TEST(AxisLabels, AmplitudeLabelTable) {
    FennicRig rig;
    TForm_Fennic* form = rig.form;
    FennicChannel* first = rig.Channel(0);
    TChartAxis* axis = first->ValueAxis;
    // Keep the zoom buttons away from the labels at y = 100.
    first->ValueZoomIn->SetTop(400);
    first->ValueZoomOut->SetTop(400);
    struct CaseT {
        const char* text;
        bool dB;
        bool draw;
    };
    const CaseT cases[] = {
        {"12.5", false, true}, {"abc", false, false}, {"", false, false},
        {"-3", false, false},  {"-3", true, true},    {"0", false, true},
    };
    for (const CaseT& c : cases) {
        first->DBDisplay = c.dB;
        EXPECT_EQ(AmplitudeLabel(form, axis, c.text).draw, c.draw) << "'" << c.text << "'";
    }
    first->DBDisplay = false;

    // A zoom button whose top lies 8 to 23 pixels below the label hides it.
    first->ValueZoomOut->SetVisible(true);
    for (const auto& [top, draw] :
         std::vector<std::pair<int, bool>>{{108, true}, {109, false}, {122, false}, {123, true}}) {
        first->ValueZoomOut->SetTop(top);
        EXPECT_EQ(AmplitudeLabel(form, axis, "1").draw, draw) << top;
    }
    first->ValueZoomOut->SetTop(400);

    // Labels of an axis on the right move right by the widest label and
    // stand right-aligned.
    const LabelT right = AmplitudeLabel(form, axis, "1", 300);
    EXPECT_EQ(right.x, 300 + axis->MaxLabelsWidth());
    EXPECT_EQ(form->Chart1->Canvas()->TextAlign, TA_RIGHT);
    EXPECT_EQ(AmplitudeLabel(form, axis, "1", 50).x, 50);
}

TEST(AxisLabels, LogarithmicAmplitudeLabelsBetweenTenThousandthAndTenThousand) {
    FennicRig rig;
    TForm_Fennic* form = rig.form;
    form->CheckBox_yLogAxis->SetChecked(true);
    FennicChannel* first = rig.Channel(0);
    first->ValueZoomIn->SetTop(400);
    first->ValueZoomOut->SetTop(400);
    ASSERT_TRUE(first->ValueAxis->Logarithmic());
    for (const auto& [text, draw] : std::vector<std::pair<const char*, bool>>{{"0.00001", false},
                                                                              {"0.0001", true},
                                                                              {"100", true},
                                                                              {"10000", true},
                                                                              {"100000", false}})
        EXPECT_EQ(AmplitudeLabel(form, first->ValueAxis, text).draw, draw) << text;
    const int width = form->Chart1->Canvas()->TextWidth("0.0001");
    EXPECT_EQ(AmplitudeLabel(form, first->ValueAxis, "1", 300).x, 300 + width);
}

// Multi-line labels are thinned by the chart split: every second label
// with item 1, every fourth (n mod 4 = 2) with item 2.
TEST(AxisLabels, MultiLineLabelsThinnedByTheSplit) {
    FennicRig rig;
    TForm_Fennic* form = rig.form;
    FennicChannel* first = rig.Channel(0);
    first->ValueZoomIn->SetTop(400);
    first->ValueZoomOut->SetTop(400);
    TChartAxis* axis = first->ValueAxis;
    AxisParmsT p(0.0, 10.0);
    p.increment = 1.0;
    p.set_axis(axis);
    axis->SetIncrement(1.0);
    axis->SetLabelsMultiLine(true);
    struct CaseT {
        int item;
        std::vector<bool> drawn; // labels 0 to 7
    };
    const CaseT cases[] = {{0, {1, 1, 1, 1, 1, 1, 1, 1}},
                           {1, {1, 0, 1, 0, 1, 0, 1, 0}},
                           {2, {0, 0, 1, 0, 0, 0, 1, 0}}};
    for (const CaseT& c : cases) {
        form->ComboBox_PhaseSize->SetItemIndex(c.item);
        for (int v = 0; v < 8; ++v) {
            // A line break inside the text is taken out before reading it.
            const std::string text = std::to_string(v) + "\r";
            EXPECT_EQ(AmplitudeLabel(form, axis, text.c_str()).draw, c.drawn[v])
                << "item " << c.item << " label " << v;
        }
    }
}

TEST(AxisLabels, PhaseLabelsByPhaseRange) {
    FennicRig rig;
    TForm_Fennic* form = rig.form;
    FennicChannel* first = rig.Channel(0);
    first->PhaseZoomIn->SetTop(400);
    first->PhaseZoomOut->SetTop(400);
    struct CaseT {
        int range;
        const char* text;
        bool draw;
        const char* shown;
    };
    const CaseT cases[] = {
        {0, "270", false, "270"}, {1, "270", true, "270°"}, {2, "270", true, "270°"},
        {0, "-90", true, "-90°"}, {1, "-90", false, "-90"}, {2, "-900", true, "-900°"},
        {0, "x", true, "x°"},
    };
    for (const CaseT& c : cases) {
        first->PhaseRange = c.range;
        const LabelT label = PhaseLabel(form, first->PhaseAxis, c.text);
        EXPECT_EQ(label.draw, c.draw) << c.range << " " << c.text;
        EXPECT_EQ(Utf8(label.text), c.shown) << c.range << " " << c.text;
    }
    // Labels of an axis no shown channel owns stay as they are.
    const LabelT foreign = PhaseLabel(form, rig.Channel(3)->PhaseAxis, "270");
    EXPECT_TRUE(foreign.draw);
    EXPECT_EQ(Utf8(foreign.text), "270");
}

// ---------------------------------------------------------------- chart mouse

namespace {

// A point on the label band of a channel's phase axis (chart pixels).
TPoint OnPhaseAxis(TForm_Fennic* form, FennicChannel* channel) {
    form->Chart1->EnsureLayout();
    TChartAxis* axis = channel->PhaseAxis;
    const int y = (axis->IStartPos() + axis->IEndPos()) / 2;
    const int x = axis->OtherSide() ? axis->PosLabels() + 3 : axis->PosLabels() - 3;
    return TPoint{x, y};
}

void RightClick(TForm_Fennic* form, TPoint down, TPoint up) {
    form->Chart1->MouseDown(mbRight, {}, down.X, down.Y);
    form->Chart1->MouseUp(mbRight, {}, up.X, up.Y);
}

} // namespace

TEST(ChartMouse, RightClickOnAPhaseAxisCyclesItsRange) {
    FennicRig rig;
    TForm_Fennic* form = rig.form;
    ShowChannels(form, 3);
    form->ComboBox_PhaseSize->SetItemIndex(3);
    form->ComboBox_PhaseSizeChange(nullptr);
    FennicChannel* second = rig.Channel(1);
    FennicChannel* third = rig.Channel(2);
    const TPoint p2 = OnPhaseAxis(form, second);
    const TPoint p3 = OnPhaseAxis(form, third);
    ASSERT_TRUE(second->PhaseNavigator->is_on_axis(p2, false));
    ASSERT_TRUE(third->PhaseNavigator->is_on_axis(p3, false));

    RightClick(form, p2, p3);
    EXPECT_EQ(second->PhaseRange, 0);
    EXPECT_EQ(third->PhaseRange, 0);
    EXPECT_EQ(form->PhaseAxisPressed, -1);

    RightClick(form, p2, p2);
    EXPECT_EQ(second->PhaseRange, 1);
    EXPECT_EQ(third->PhaseRange, 0);
}

// ---------------------------------------------------------------- grids, steps, log scale

TEST(DisplayPage, GridsAndStepsReachTheAxesAndArrows) {
    FennicRig rig;
    TForm_Fennic* form = rig.form;
    FennicChannel* first = rig.Channel(0);
    for (const bool fine : {true, false}) {
        form->CheckBox_fGridFine->SetChecked(fine);
        form->CheckBox_YGridFine->SetChecked(fine);
        EXPECT_EQ(FreqAxis(form)->MinorGrid.Visible, fine);
        EXPECT_EQ(first->ValueAxis->MinorGrid.Visible, fine && first->ValueAxis->Grid.Visible);
        EXPECT_EQ(first->PhaseAxis->MinorGrid.Visible, fine && first->PhaseAxis->Grid.Visible);
    }
    form->ComboBox_YDiff->SetItemIndex(2);
    form->ComboBox_YDiffChange(nullptr);
    for (int i = 0; i < 4; ++i) {
        EXPECT_DOUBLE_EQ(rig.Channel(i)->ValueArrows->ScrollPercent, 50.0);
        EXPECT_DOUBLE_EQ(rig.Channel(i)->PhaseArrows->ScrollPercent, 50.0);
    }
}

// On the logarithmic scale only channel 1 zooms, and its buttons zoom all
// shown channels; back on the linear scale every channel zooms itself.
TEST(DisplayPage, LogScaleZoomsThroughChannelOne) {
    FennicRig rig;
    TForm_Fennic* form = rig.form;
    ShowChannels(form, 2);
    FennicChannel* first = rig.Channel(0);
    FennicChannel* second = rig.Channel(1);
    form->CheckBox_yLogAxis->SetChecked(true);
    EXPECT_TRUE(first->ValueAxis->Logarithmic());
    EXPECT_TRUE(second->ValueAxis->Logarithmic());
    EXPECT_TRUE(first->ValueNavigator->zoom_enabled);
    EXPECT_FALSE(second->ValueNavigator->zoom_enabled);
    EXPECT_EQ(form->ZoomMode, 1);
    const double ratio = second->ValueAxis->Maximum() / second->ValueAxis->Minimum();
    first->ValueZoomIn->Click();
    EXPECT_LT(second->ValueAxis->Maximum() / second->ValueAxis->Minimum(), ratio);

    form->CheckBox_yLogAxis->SetChecked(false);
    EXPECT_FALSE(second->ValueAxis->Logarithmic());
    EXPECT_TRUE(second->ValueNavigator->zoom_enabled);
    const double span = second->ValueAxis->Maximum() - second->ValueAxis->Minimum();
    first->ValueZoomIn->Click();
    EXPECT_EQ(second->ValueAxis->Maximum() - second->ValueAxis->Minimum(), span);
}

// Zoom mode 0 on a logarithmic scale: one span (the largest step) for all
// channels, each centred on its own data.
TEST(ZoomModes, MaximumOnALogScaleSharesOneSpan) {
    FennicRig rig;
    TForm_Fennic* form = rig.form;
    ShowChannels(form, 2);
    form->CheckBox_yLogAxis->SetChecked(true);
    Fill(rig.Channel(0)->SpectrumSeries, {{10, 0.01}, {20, 100.0}});
    Fill(rig.Channel(1)->SpectrumSeries, {{10, 2.0}, {20, 3.0}});
    form->SpeedButton_ZoomMax->Click();
    EXPECT_EQ(form->ZoomMode, 0);
    TChartAxis* a = rig.Channel(0)->ValueAxis;
    TChartAxis* b = rig.Channel(1)->ValueAxis;
    EXPECT_NEAR(a->Maximum() / a->Minimum(), b->Maximum() / b->Minimum(), 1e-6);
    EXPECT_LE(a->Minimum(), 0.01 * 1.0001);
    EXPECT_GE(a->Maximum(), 100.0);
    EXPECT_LE(b->Minimum(), 2.0);
    EXPECT_GE(b->Maximum(), 3.0);
}

// With peak marks on the amplitude side 25 pixels stay free at the top.
TEST(ZoomModes, PeakMarksKeepATopMargin) {
    FennicRig rig;
    TForm_Fennic* form = rig.form;
    Fill(rig.Channel(0)->SpectrumSeries, {{10, 0.0}, {20, 100.0}});
    form->PeakMarks = true;
    form->SpeedButton_ZoomOneScale->Click();
    const double top = DataFraction(rig.Channel(0)).second;
    EXPECT_LE(top, 1.0 - 25.0 / form->Chart1->Height() + 1e-9);
}

// A double click on the frequency axis' labels scales it automatically.
TEST(ChartMouse, DoubleClickOnTheFrequencyAxisScalesIt) {
    FennicRig rig;
    TForm_Fennic* form = rig.form;
    ChooseMode(form, 1);
    SetSpectrum(rig.Channel(0), 1000, {300});
    form->Chart1->EnsureLayout();
    TChartAxis* axis = FreqAxis(form);
    const int x = (axis->IStartPos() + axis->IEndPos()) / 2;
    const int y = axis->PosLabels() + 3;
    // Inside the plot nothing happens.
    form->Chart1->MouseDown(mbLeft, {}, x, form->Chart1->ChartYCenter());
    form->Chart1->MouseUp(mbLeft, {}, x, form->Chart1->ChartYCenter());
    const double hi = axis->Maximum();
    form->Chart1->DblClick();
    EXPECT_EQ(axis->Maximum(), hi);
    form->Chart1->MouseDown(mbLeft, {}, x, y);
    form->Chart1->MouseUp(mbLeft, {}, x, y);
    form->Chart1->DblClick();
    EXPECT_NEAR(axis->Minimum(), 300.0, 1e-9);
    EXPECT_NEAR(axis->Maximum(), 310.0, 1e-9);
}

// Entering or leaving the order axis while measuring switches off, swaps
// the records and switches on again (settling starts anew); a change
// between Hz and 1/min keeps the measurement running.
TEST(FrequencyUnits, OrderAxisChangeWhileOnRestarts) {
    FennicRig rig;
    TForm_Fennic* form = rig.form;
    ChooseMode(form, 1);
    ASSERT_EQ(rig.SwitchOn(), 0);
    FennicChannel* first = rig.Channel(0);
    struct StepT {
        int unit;
        bool orders;
        bool restarts;
    };
    const StepT steps[] = {{1, false, false}, {2, true, true}, {3, true, false}, {0, false, true}};
    for (const StepT& step : steps) {
        SCOPED_TRACE(step.unit);
        rig.Run(4.0);
        // Settling is counted on the frequency axis only.
        const bool counted = !form->OrderAxis;
        if (counted) {
            ASSERT_TRUE(form->Settled);
        }
        PickUnit(form, step.unit);
        EXPECT_EQ(form->OrderAxis, step.orders);
        EXPECT_TRUE(form->SwitchedOn);
        if (counted) {
            EXPECT_EQ(form->Settled, !step.restarts);
        }
        EXPECT_EQ(first->CurrentResult == first->ResultSet(FennicChannel::kOrder), step.orders);
    }
}

// Measuring in mode 0, the automatic scale reads the endpoints' overview
// spectra: a 300 Hz tone gives a narrow range around it and a restart.
TEST(FrequencyAxis, AutomaticScaleWhileMeasuringInModeZero) {
    FennicRig rig;
    TForm_Fennic* form = rig.form;
    rig.Apply({"NumChannels=1", rig.InputLine(0, 0), "Mode=0"});
    rig.SetSine(0, 20.0, 300.0);
    ASSERT_EQ(rig.SwitchOn(), 0);
    rig.Run(3.0);
    ASSERT_TRUE(rig.Channel(0)->CurrentResult && rig.Channel(0)->CurrentResult->HasData);
    form->SpeedButton_fScale->Click();
    // The window's flat-top lobe covers 297 to 303 Hz above 5 %; the span
    // is widened to 10 Hz.
    const double hi = FreqAxis(form)->Maximum();
    EXPECT_NEAR(FreqAxis(form)->Minimum(), 297.0, 1e-9);
    EXPECT_NEAR(hi, 307.0, 1e-9);
    EXPECT_TRUE(form->SwitchedOn);
    EXPECT_NEAR(rig.Channel(0)->UpperFrequency, hi, 1e-9);
}

// The frequency limit points follow the axis unit and stand in Hz while
// the axis shows orders: any way through the units gives them back.
TEST(FrequencyUnits, LimitPointsFollowTheUnitAcrossOrderAxes) {
    FennicRig rig;
    TForm_Fennic* form = rig.form;
    ChooseMode(form, 1);
    TFrame_LimitFyx* frame = rig.Channel(0)->FrequencyLimitFrame;
    ASSERT_NE(frame, nullptr);
    frame->BitBtn_NewLimitClick(nullptr);
    ASSERT_EQ(frame->RowCount(), 1);
    const double hz = 125.0;
    frame->SetRowStart(0, hz, 1.0);
    struct StepT {
        int unit;
        double factor; // of the point against Hz
    };
    const StepT steps[] = {{1, 60}, {3, 1}, {0, 1}, {3, 1}, {1, 60}, {2, 1}, {1, 60}, {0, 1}};
    for (const StepT& step : steps) {
        PickUnit(form, step.unit);
        ASSERT_EQ(form->FreqUnit, step.unit);
        EXPECT_NEAR(frame->GetRow(0).x1, hz * step.factor, 1e-9 * hz * step.factor)
            << "unit " << step.unit;
    }
}
