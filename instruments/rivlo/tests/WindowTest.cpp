// The recorder window as a user drives it: pages per edition, the channel
// count buttons, the time auto-scale, value-axis bands, label thinning, the
// cursor controls and the autoscale locks.
#include "RivloRigSupport.h"

#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace {

using rivlo_rig::RigOptions;
using rivlo_rig::RivloRig;

// Types 600, 601 and 610 map to editions 1, 0 and 2, and the unknown 999 falls back to edition 0.
// Report and output pages need edition 1 or higher, alarm and statistics pages need edition 2, and
// the four remaining pages show in each case. A new rig per type keeps one case from colouring the
// next.
TEST(WindowEditionTest, PagesFollowTheInstrumentType) {
    const struct {
        unsigned type;
        int edition;
        bool reportPages;
        bool proPages;
    } cases[] = {{600, 1, true, false}, {601, 0, false, false}, {610, 2, true, true},
                 {999, 0, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        RigOptions options;
        options.type = c.type;
        options.inputs = 1;
        RivloRig rig(options);
        TForm_Rivlo* form = rig.form;
        EXPECT_EQ(form->Edition, c.edition);
        EXPECT_EQ(form->GetTypeNumber(), static_cast<int>(c.type));
        EXPECT_EQ(form->TabSheet_Report->TabVisible(), c.reportPages);
        EXPECT_EQ(form->TabSheet_Output->TabVisible(), c.reportPages);
        EXPECT_EQ(form->TabSheet_Alarm->TabVisible(), c.proPages);
        EXPECT_EQ(form->TabSheet_Statistics->TabVisible(), c.proPages);
        for (TTabSheet* always : {form->TabSheet_Signal, form->TabSheet_Display,
                                  form->TabSheet_Cursor, form->TabSheet_DataTransfer})
            EXPECT_TRUE(always->TabVisible()) << always->Name().ToUtf8();
        // The first channel's signal input is active after the type arrived.
        EXPECT_TRUE(form->GetChannel(1)->SignalInput()->IsActive());
    }
}

// The row captions of the statistics table are cell texts: they follow the
// instrument language like the window's captions.
TEST(WindowLanguageTest, StatisticsRowCaptionsFollowTheLanguage) {
    // Reads column 0 of the first three rows, where the captions are stored as ordinary cell
    // values. It takes the form as a parameter, so it can be called before and after the language
    // changes.
    auto rows = [](TForm_Rivlo* form) {
        std::vector<std::string> texts;
        for (int r = 0; r < 3; ++r)
            texts.push_back(form->cxTreeList_Statistics->Items(r)->Values(0).AsString().ToUtf8());
        return texts;
    };
    // Set before the rig is built, because the first two expectations read English texts without
    // any call to Localize. The inner block then limits the rig's life, so the window is gone
    // before the language is put back below.
    _FundelLanguageID = "en";
    {
        RivloRig rig;
        EXPECT_EQ(rig.form->Panel_NumChannels->Caption(), "1 channel");
        EXPECT_EQ(rows(rig.form),
                  (std::vector<std::string>{"Maximum", "Mean (arithm.)", "Minimum"}));
        // The identifier is emptied before German is selected, and Localize then has to rewrite
        // the cells of the existing table. "Maximum" and "Minimum" read the same in both
        // languages, so only the middle row shows that the rewrite took place.
        _FundelLanguageID = "";
        UseLanguage("de");
        rig.form->Localize();
        EXPECT_EQ(rows(rig.form),
                  (std::vector<std::string>{"Maximum", "Mittel (arithm.)", "Minimum"}));
    }
    // These settings are global and outlive the test. German has to be back afterwards, because
    // other tests here compare captions such as "1 Kanal". The block above uses only non-fatal
    // expectations, so a failed comparison still reaches these lines.
    _FundelLanguageID = "";
    UseLanguage("de");
}

// Captions of the display, cursor and limit pages that name what the
// controls beside them do.
TEST(WindowCaptionTest, DisplayCursorAndLimitPagesNameTheirControls) {
    RivloRig rig;
    TForm_Rivlo* form = rig.form;
    const std::pair<TControl*, const char*> captions[] = {
        {form->Label_YMove, "Bewegung um"},
        {form->Label_tMove, "Bewegung um"},
        {form->GroupBox_CursorDiff, " Cursor 2 - Cursor 1 "},
        {form->Label_AlarmLogic, "Verknüpfung für Gesamtstatus:"},
        {form->RadioButton_AlarmAnd, "UND"},
        {form->RadioButton_AlarmOr, "ODER"},
    };
    // Captions are compared character by character, including the blanks around "Cursor 2 - Cursor
    // 1". The null check is fatal because the next statement dereferences the control.
    for (const auto& [control, caption] : captions) {
        ASSERT_NE(control, nullptr) << caption;
        EXPECT_EQ(control->Caption().ToUtf8(), caption);
    }
    // The label stands in front of its list, on the same page.
    for (const auto& [label, list] :
         {std::pair<TControl*, TControl*>{form->Label_YMove, form->ComboBox_YDiff},
          {form->Label_tMove, form->ComboBox_tDiff}}) {
        // Left is relative to the parent, so comparing the two positions below means something
        // only when label and list share one parent.
        EXPECT_EQ(label->Parent(), list->Parent());
        EXPECT_LE(label->Left() + label->Width(), list->Left());
    }
}

// Fixture for tests on a fresh window; GoogleTest builds a new object for each test, so changes to
// channels, cursors or axes don't carry over. A derived fixture that overrides SetUp has to call
// this one to keep the wide time limits.
class WindowTest : public ::testing::Test {
protected:
    // The time axis may move over the first two weeks (the display step
    // narrows this to the previous and the current day while recording).
    void SetUp() override { form->TimeConstraints->set_minmax(0.0, 14.0); }

    // The rig must stay declared before the form pointer: members are initialised in declaration
    // order, and the pointer is read from the finished rig. The rig provides the window, and the
    // fixture only borrows it.
    RivloRig rig;
    TForm_Rivlo* form = rig.form;
};

// Walks the channel count from 1 up to 4 and back to 1. Captions are the German ones, with the
// singular only at 1. The add button is disabled at 4 and the remove button at 1, and a channel's
// signal input is active exactly while the channel is shown.
TEST_F(WindowTest, ChannelCountButtonsAndCaption) {
    EXPECT_EQ(form->NumChannels, 1);
    EXPECT_EQ(form->Panel_NumChannels->Caption(), "1 Kanal");
    EXPECT_FALSE(form->Button_RemoveChannel->Enabled());
    EXPECT_TRUE(form->Button_AddChannel->Enabled());
    EXPECT_TRUE(form->GetChannel(1)->Shown);

    const struct {
        int count;
        const char* caption;
        bool add;
        bool remove;
    } up[] = {{2, "2 Kanäle", true, true}, {3, "3 Kanäle", true, true}, {4, "4 Kanäle", false, true}};
    for (const auto& s : up) {
        SCOPED_TRACE(s.count);
        form->Button_AddChannel->Click();
        EXPECT_EQ(form->NumChannels, s.count);
        EXPECT_EQ(form->Panel_NumChannels->Caption().ToUtf8(), s.caption);
        EXPECT_EQ(form->Button_AddChannel->Enabled(), s.add);
        EXPECT_EQ(form->Button_RemoveChannel->Enabled(), s.remove);
        EXPECT_TRUE(form->GetChannel(s.count)->Shown);
        EXPECT_TRUE(form->GetChannel(s.count)->SignalInput()->IsActive());
    }
    // A fifth click changes nothing.
    form->Button_AddChannelClick(form->Button_AddChannel);
    // The handler was called directly with the add button already disabled, so it has to hold the
    // upper limit of four itself. The call after the way down checks the lower limit of one in the
    // same manner.
    EXPECT_EQ(form->NumChannels, 4);
    // The status bars stand in channel order.
    for (std::size_t i = 0; i + 1 < 4; ++i)
        EXPECT_LT(form->StatusBars[i]->Top(), form->StatusBars[i + 1]->Top()) << i;

    const struct {
        int count;
        const char* caption;
        bool remove;
    } down[] = {{3, "3 Kanäle", true}, {2, "2 Kanäle", true}, {1, "1 Kanal", false}};
    for (const auto& s : down) {
        SCOPED_TRACE(s.count);
        form->Button_RemoveChannel->Click();
        EXPECT_EQ(form->NumChannels, s.count);
        EXPECT_EQ(form->Panel_NumChannels->Caption().ToUtf8(), s.caption);
        EXPECT_TRUE(form->Button_AddChannel->Enabled());
        EXPECT_EQ(form->Button_RemoveChannel->Enabled(), s.remove);
        // Removal takes the highest channel: after the step from 4 to 3 it is channel 4 that is
        // hidden and has its input switched off.
        EXPECT_FALSE(form->GetChannel(s.count + 1)->Shown);
        EXPECT_FALSE(form->GetChannel(s.count + 1)->SignalInput()->IsActive());
    }
    // Channel 1 cannot be removed.
    form->Button_RemoveChannelClick(form->Button_RemoveChannel);
    EXPECT_EQ(form->NumChannels, 1);
    EXPECT_TRUE(form->GetChannel(1)->Shown);
}

// The last day up to the recorder time; nothing while settling.
TEST_F(WindowTest, TimeAutoScaleShowsTheLastDay) {
    // Times are in days. At 0.25 less than a day has passed, so the range starts at 0 instead of
    // -0.75. At 3.0 it is 2.0 to 3.0. A negative time means the recorder is still settling, and
    // the range set beforehand has to survive the click.
    const struct {
        double now;
        double min;
        double max;
    } cases[] = {{0.25, 0.0, 0.25}, {3.0, 2.0, 3.0}, {-0.001, 0.5, 0.75}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.now);
        // Each case starts from the same range, which neither of the two scaling cases produces,
        // so an axis left alone can be told from one that was scaled.
        form->TimeAxis->SetMinMax(0.5, 0.75);
        form->AxisTimeNow = c.now;
        form->Button_Scale_t->Click();
        EXPECT_NEAR(form->TimeAxis->Minimum(), c.min, 1e-9);
        EXPECT_NEAR(form->TimeAxis->Maximum(), c.max, 1e-9);
    }
}

// The spinner moves the axis by a percentage of its visible span, and the list selects that
// percentage. SetItemIndex is followed by an explicit call of the change handler, which passes the
// value on to the arrow tool.
TEST_F(WindowTest, TimeSpinnerMovesByTheScrollPercentage) {
    const struct {
        int item;
        double percent;
    } steps[] = {{0, 1}, {1, 10}, {2, 100}, {3, 1000}};
    for (const auto& s : steps) {
        SCOPED_TRACE(s.item);
        form->ComboBox_tDiff->SetItemIndex(s.item);
        form->ComboBox_tDiffChange(form->ComboBox_tDiff);
        EXPECT_EQ(form->ChartTool_Arrows_t->ScrollPercent, s.percent);
    }
    form->ComboBox_tDiff->SetItemIndex(1);
    form->ComboBox_tDiffChange(form->ComboBox_tDiff);
    // Automatic scrolling locks the spinner.
    form->SpeedButton_AutoScroll->SetGroupIndex(3);
    // A speed button stays down only with a non-zero group index, and comes up again only if all
    // buttons of its group may be up. Both properties therefore have to be set before SetDown is
    // used.
    form->SpeedButton_AutoScroll->SetAllowAllUp(true);
    form->SpeedButton_AutoScroll->SetDown(true);
    form->SpeedButton_AutoScrollClick(form->SpeedButton_AutoScroll);
    EXPECT_FALSE(form->VrSpinner_t->Enabled());
    form->SpeedButton_AutoScroll->SetDown(false);
    form->SpeedButton_AutoScrollClick(form->SpeedButton_AutoScroll);
    // Fatal, because the range checks that follow would say nothing about the step width if the
    // spinner were still locked.
    ASSERT_TRUE(form->VrSpinner_t->Enabled());
    // The span is 1.0 and the selected step 10 percent, so each click moves the axis by 0.1: up
    // once gives 1.1 to 2.1, then down twice gives 0.9 to 1.9. The limits of 0 to 14 from SetUp
    // leave room for this.
    form->TimeAxis->SetMinMax(1.0, 2.0);
    form->VrSpinner_t->ClickUp();
    EXPECT_NEAR(form->TimeAxis->Minimum(), 1.1, 1e-9);
    EXPECT_NEAR(form->TimeAxis->Maximum(), 2.1, 1e-9);
    form->VrSpinner_t->ClickDown();
    form->VrSpinner_t->ClickDown();
    EXPECT_NEAR(form->TimeAxis->Minimum(), 0.9, 1e-9);
    EXPECT_NEAR(form->TimeAxis->Maximum(), 1.9, 1e-9);
    EXPECT_TRUE(form->TimeViewChanged);
    EXPECT_TRUE(form->CursorChanged);

    // The value axes have their own list with other percentages than the time axis, and one choice
    // has to reach the arrow tools of all value axes.
    const struct {
        int item;
        double percent;
    } ySteps[] = {{0, 10}, {1, 20}, {2, 50}, {3, 100}};
    for (const auto& s : ySteps) {
        form->ComboBox_YDiff->SetItemIndex(s.item);
        form->ComboBox_YDiffChange(form->ComboBox_YDiff);
        for (TAxisArrowTool* tool : form->ChartTool_YArrows)
            EXPECT_EQ(tool->ScrollPercent, s.percent) << s.item;
    }
}

// Stacked bands: channel 1 on top, each 1/n of the axis height.
TEST(WindowBandTest, SplitBandsStackChannelOneOnTop) {
    // Index i counts from 0 and the fractions run from the bottom of the axis, so the expected
    // band is (n - i - 1) / n to (n - i) / n. For i = 1 and n = 3 that is 1/3 to 2/3; the last
    // index ends at 0.
    const struct {
        int i, n;
        double lo, hi;
    } cases[] = {{0, 1, 0.0, 1.0},
                 {0, 3, 2.0 / 3, 1.0},
                 {1, 3, 1.0 / 3, 2.0 / 3},
                 {2, 3, 0.0, 1.0 / 3},
                 {3, 4, 0.0, 0.25}};
    for (const auto& c : cases) {
        const AxisPartT part = TForm_Rivlo::SplitBand(c.i, c.n);
        EXPECT_NEAR(part.lo, c.lo, 1e-12) << c.i << "/" << c.n;
        EXPECT_NEAR(part.hi, c.hi, 1e-12) << c.i << "/" << c.n;
    }
}

// With thinning on, a label is drawn on every second grid line counted from
// the axis minimum; one trailing blank is ignored, text is never drawn.
TEST(WindowLabelTest, ThinnedLabelsOnEverySecondGridLine) {
    // The position is (value - min) / step, and even positions are drawn. "1.5" with minimum 0.5
    // and step 0.5 is at position 2 and drawn, while "1.0" is at 1 and dropped. "-2" from -4 is at
    // 2. "1.9999999" has to count as 2, so the position is rounded and not cut off.
    const struct {
        const char* text;
        double min, step;
        bool drawn;
    } cases[] = {{"0", 0, 1, true},     {"1", 0, 1, false},    {"2 ", 0, 1, true},
                 {"3\t", 0, 1, false},  {"1.5", 0.5, 0.5, true}, {"1.0", 0.5, 0.5, false},
                 {"-2", -4, 1, true},   {"abc", 0, 1, false},  {"", 0, 1, false},
                 {"1.9999999", 0, 1, true}};
    for (const auto& c : cases)
        EXPECT_EQ(TForm_Rivlo::ThinnedLabelDrawn(c.text, c.min, c.step), c.drawn) << c.text;
}

// A label separation of 0 turns thinning off, and then even text that is no number is drawn. With
// 10, the minimum 0 and increment 1 make "1" an odd grid line and "2" an even one.
TEST_F(WindowTest, CustomAxisLabelsThinOnlyWithLabelSeparation) {
    TChartAxis* axis = form->Chart1->CustomAxes()->Items(0);
    axis->SetMinMax(0, 10);
    axis->SetIncrement(1);
    int x = 0, y = 0, z = 0;
    const struct {
        int separation;
        const char* text;
        bool drawn;
    } cases[] = {{0, "1", true}, {0, "x", true}, {10, "1", false}, {10, "2", true}};
    for (const auto& c : cases) {
        axis->SetLabelsSeparation(c.separation);
        UnicodeString text = c.text;
        // Starts as the opposite of the expected result, so a handler that leaves the flag
        // untouched fails in every case.
        bool draw = !c.drawn;
        form->Chart1CustomAxesDrawLabel(axis, x, y, z, text, draw);
        EXPECT_EQ(draw, c.drawn) << c.separation << " " << c.text;
    }
}

// The difference box shows only while both cursors are active. Switching a cursor off hides its
// tool and spinner, greys its time label and resets its texts to "--". The second channel is added
// so that more than one value label is checked for this.
TEST_F(WindowTest, CursorCheckBoxesShowToolsLabelsAndDifference) {
    form->Button_AddChannel->Click();
    form->CheckBox_Cursor1_Active->SetChecked(true);
    EXPECT_TRUE(form->ChartTool_Cursor1->Active());
    EXPECT_TRUE(form->VrSpinner_Cursor1->Visible());
    EXPECT_EQ(form->Label_t1->Font().Color, clBlack);
    EXPECT_FALSE(form->GroupBox_CursorDiff->Visible());

    // A click on the group box itself has to tick the check box inside it, and the tick then
    // activates the cursor.
    form->GroupBox_Cursor2->Click();
    EXPECT_TRUE(form->CheckBox_Cursor2_Active->Checked());
    EXPECT_TRUE(form->ChartTool_Cursor2->Active());
    EXPECT_TRUE(form->GroupBox_CursorDiff->Visible());

    form->CheckBox_Cursor1_Active->SetChecked(false);
    EXPECT_FALSE(form->ChartTool_Cursor1->Active());
    EXPECT_FALSE(form->VrSpinner_Cursor1->Visible());
    EXPECT_EQ(form->Label_t1->Caption(), "t    : --");
    EXPECT_EQ(form->Label_t1->Font().Color, clGray);
    EXPECT_FALSE(form->GroupBox_CursorDiff->Visible());
    for (int n = 1; n <= 2; ++n) {
        const UnicodeString expected = "K" + IntToStr(n) + ": --";
        EXPECT_EQ(form->Label_Cursor1[static_cast<std::size_t>(n - 1)]->Caption(), expected);
    }
}

// A cursor move opens the cursor page when asked to, but not while saved
// settings are applied.
TEST_F(WindowTest, CursorMoveOpensTheCursorPage) {
    form->CheckBox_Cursor1_Active->SetChecked(true);
    form->CheckBox_ShowCursorTab->SetChecked(true);
    form->PageControl_Settings->SetActivePage(form->TabSheet_Signal);
    // Loading suppresses only the change of page. The cursor is still marked as changed, so its
    // values are not left stale. The same call after the flag is cleared has to open the page.
    form->LoadingSettings = true;
    form->ChartTool_CursorChange(form->ChartTool_Cursor1);
    EXPECT_EQ(form->PageControl_Settings->ActivePage(), form->TabSheet_Signal);
    EXPECT_TRUE(form->CursorChanged);
    form->LoadingSettings = false;
    form->ChartTool_CursorChange(form->ChartTool_Cursor1);
    EXPECT_EQ(form->PageControl_Settings->ActivePage(), form->TabSheet_Cursor);
    EXPECT_TRUE(form->Expanded);

    // Without the box ticked the page stays.
    form->CheckBox_ShowCursorTab->SetChecked(false);
    // The previous step left the cursor page in front, so the signal page has to be brought back
    // before a page that stays can be recognised.
    form->PageControl_Settings->SetActivePage(form->TabSheet_Signal);
    form->ChartTool_CursorChange(form->ChartTool_Cursor1);
    EXPECT_EQ(form->PageControl_Settings->ActivePage(), form->TabSheet_Signal);
}

// Stepping with no data anywhere leaves the cursor where it is.
TEST_F(WindowTest, CursorStepWithoutDataStays) {
    form->CheckBox_Cursor1_Active->SetChecked(true);
    form->ChartTool_Cursor1->SetXValue(0.125);
    form->VrSpinner_Cursor1->ClickDown();
    form->VrSpinner_Cursor1->ClickUp();
    // Compared exactly, without a tolerance, because the position must not be touched at all;
    // 0.125 also has an exact binary form.
    EXPECT_EQ(form->ChartTool_Cursor1->XValue(), 0.125);
}

TEST_F(WindowTest, AutoscaleLocksGroupTheButtons) {
    // The click stores 2 as the last used scale mode. Locking then puts all four buttons into
    // group 1 and presses the one with that index; unlocking returns them to group 0, where none
    // can stay down.
    form->SpeedButton_SplitZoomMax->Click();
    EXPECT_EQ(form->YScaleButtonIndex, 2);
    form->CheckBox_YLockAutoscale->SetChecked(true);
    for (int z = 0; z < 4; ++z) {
        EXPECT_EQ(form->YScaleButtons[static_cast<std::size_t>(z)]->GroupIndex(), 1);
        EXPECT_EQ(form->YScaleButtons[static_cast<std::size_t>(z)]->Down(), z == 2) << z;
    }
    form->CheckBox_YLockAutoscale->SetChecked(false);
    for (TSpeedButton* button : form->YScaleButtons) {
        EXPECT_EQ(button->GroupIndex(), 0);
        EXPECT_FALSE(button->Down());
    }

    // Locked time scaling and automatic scrolling exclude each other: the lock presses the scale
    // button in group 2 and releases and disables the scroll button. Removing the lock enables
    // scrolling again but does not press it.
    form->CheckBox_tLockAutoscale->SetChecked(true);
    EXPECT_TRUE(form->SpeedButton_tScale->Down());
    EXPECT_EQ(form->SpeedButton_tScale->GroupIndex(), 2);
    EXPECT_FALSE(form->SpeedButton_AutoScroll->Down());
    EXPECT_FALSE(form->SpeedButton_AutoScroll->Enabled());
    form->CheckBox_tLockAutoscale->SetChecked(false);
    EXPECT_FALSE(form->SpeedButton_tScale->Down());
    EXPECT_EQ(form->SpeedButton_tScale->GroupIndex(), 0);
    EXPECT_TRUE(form->SpeedButton_AutoScroll->Enabled());
}

} // namespace

namespace {

// Zoom modes of the value axes on traces with known ranges: each mode must
// show every trace inside its band (the whole axis, or 1/n stacked with
// channel 1 on top), with a common scale where the mode asks for one.
class WindowZoomTest : public WindowTest {
protected:
    // Gives three shown channels one trace each, made of just two points at the ends of its range.
    // The spans are 10, 100 and 10, so a common scale cannot come about by chance: channels 1 and
    // 3 must be widened to match channel 2.
    void SetUp() override {
        WindowTest::SetUp();
        form->Button_AddChannel->Click();
        form->Button_AddChannel->Click();
        const double ranges[3][2] = {{0.0, 10.0}, {100.0, 200.0}, {-5.0, 5.0}};
        for (int i = 0; i < 3; ++i) {
            TFastLineSeries* s = form->Series[static_cast<std::size_t>(i)];
            s->Clear();
            s->AddXY(0.0, ranges[i][0]);
            s->AddXY(0.001, ranges[i][1]);
            lo[i] = ranges[i][0];
            hi[i] = ranges[i][1];
            // A channel zooms to its data only while it holds a recording.
            form->GetChannel(i + 1)->NewHistory(1.0 / 86400);
        }
    }
    // Where the trace of channel i lies on its axis, as fractions of the axis.
    std::pair<double, double> Place(int i) const {
        // Example: a trace from 0 to 10 on an axis from -20 to 10 lies at 20/30 to 30/30, which is
        // the top third. The axis must have a span other than zero.
        TChartAxis* axis = form->GetChannel(i + 1)->Axis;
        const double span = axis->Maximum() - axis->Minimum();
        return {(lo[i] - axis->Minimum()) / span, (hi[i] - axis->Minimum()) / span};
    }
    double Span(int i) const {
        TChartAxis* axis = form->GetChannel(i + 1)->Axis;
        return axis->Maximum() - axis->Minimum();
    }

    double lo[3] = {};
    double hi[3] = {};
};

TEST_F(WindowZoomTest, EachModeKeepsEveryTraceInItsBand) {
    // The rows stand in the order of the button indices, because the loop also compares its own
    // counter with YScaleButtonIndex. Pointers to members let the table name buttons without a
    // form object.
    const struct {
        TSpeedButton* TForm_Rivlo::*button;
        bool split;
        bool commonSpan;
    } modes[] = {{&TForm_Rivlo::SpeedButton_ZoomMax, false, false},
                 {&TForm_Rivlo::SpeedButton_ZoomOneScale, false, true},
                 {&TForm_Rivlo::SpeedButton_SplitZoomMax, true, false},
                 {&TForm_Rivlo::SpeedButton_SplitZoomOneScale, true, true}};
    int index = 0;
    for (const auto& m : modes) {
        SCOPED_TRACE(index);
        (form->*m.button)->Click();
        EXPECT_EQ(form->YScaleButtonIndex, index);
        for (int i = 0; i < 3; ++i) {
            const AxisPartT band = m.split ? TForm_Rivlo::SplitBand(i, 3) : AxisPartT{0, 1};
            const auto [a, b] = Place(i);
            EXPECT_GE(a, band.lo - 1e-9) << "channel " << i + 1;
            EXPECT_LE(b, band.hi + 1e-9) << "channel " << i + 1;
            // Also rules out an inverted axis and a trace squeezed into a single line.
            EXPECT_LT(a, b);
        }
        // The tolerance grows with the span. In the split mode the common span has to be at least
        // 300, since the trace of channel 2 is 100 high and may fill only a third of the axis.
        if (m.commonSpan) {
            EXPECT_NEAR(Span(0), Span(1), 1e-9 * Span(1));
            EXPECT_NEAR(Span(1), Span(2), 1e-9 * Span(1));
        }
        // Only the unsplit common scale gives the axes identical limits. With stacked bands the
        // spans agree, but each axis is shifted to bring its trace into its own band.
        if (index == 1)
            for (int i = 0; i < 2; ++i) {
                TChartAxis* x = form->GetChannel(i + 1)->Axis;
                TChartAxis* y = form->GetChannel(i + 2)->Axis;
                EXPECT_EQ(x->Minimum(), y->Minimum());
                EXPECT_EQ(x->Maximum(), y->Maximum());
            }
        ++index;
    }
}

// A channel without data keeps its axis in the split mode.
TEST_F(WindowZoomTest, SplitZoomLeavesChannelsWithoutDataAlone) {
    // Only the plotted points go; the channel keeps its history and stays shown. It therefore
    // still counts in the division, and channel 1 gets the top third below, not the top half.
    form->Series[1]->Clear();
    TChartAxis* axis = form->GetChannel(2)->Axis;
    axis->SetMinMax(-7.0, 7.0);
    form->SpeedButton_SplitZoomMax->Click();
    EXPECT_EQ(axis->Minimum(), -7.0);
    EXPECT_EQ(axis->Maximum(), 7.0);
    const auto [a, b] = Place(0);
    EXPECT_GE(a, 2.0 / 3 - 1e-9);
    EXPECT_LE(b, 1.0 + 1e-9);
}

// Removing a channel while measuring stops that channel only; adding one by
// a click restarts the recorder with the new channel in it.
TEST_F(WindowTest, RemovingWhileRunningKeepsTheOthersRunning) {
    // Three channels are set up before switching on. The cycles between the clicks let the
    // recorder work with each new set of channels before the next change, and the recorder has to
    // stay switched on throughout.
    form->Button_AddChannel->Click();
    form->Button_AddChannel->Click();
    ASSERT_EQ(rig.SwitchOn(), 0);
    ASSERT_TRUE(form->SwitchedOn);
    rig.Cycles(2);
    form->Button_RemoveChannel->Click();
    EXPECT_TRUE(form->SwitchedOn);
    EXPECT_EQ(form->NumChannels, 2);
    EXPECT_FALSE(form->GetChannel(3)->Shown);
    EXPECT_TRUE(form->GetChannel(1)->Shown);
    EXPECT_TRUE(form->GetChannel(2)->Shown);
    rig.Cycles(2);
    form->Button_AddChannel->Click();
    EXPECT_TRUE(form->SwitchedOn);
    EXPECT_EQ(form->NumChannels, 3);
    EXPECT_TRUE(form->GetChannel(3)->Shown);
    rig.Cycles(2);
    rig.SwitchOff();
}

TEST_F(WindowTest, DoubleClickOnTheTimeAxisScalesTime) {
    // The pixel positions read below come from the chart's layout, so that has to be computed
    // first.
    form->Chart1->EnsureLayout();
    form->TimeAxis->SetMinMax(0.5, 0.75);
    form->AxisTimeNow = 3.0;
    TChartAxis* t = form->TimeAxis;
    const int x = (t->IStartPos() + t->IEndPos()) / 2;
    // Two pixels into the strip of the time labels, halfway along the axis. The second double
    // click uses the same column 40 pixels higher, inside the plot, where the range must stay
    // exactly as set.
    const int y = t->PosLabels() + 2;
    form->Chart1->MouseDown(mbLeft, TShiftState{ssLeft, ssDouble}, x, y);
    form->Chart1->MouseUp(mbLeft, TShiftState(), x, y);
    EXPECT_NEAR(t->Minimum(), 2.0, 1e-9);
    EXPECT_NEAR(t->Maximum(), 3.0, 1e-9);
    // Inside the plot the time axis stays.
    t->SetMinMax(0.5, 0.75);
    form->Chart1->MouseDown(mbLeft, TShiftState{ssLeft, ssDouble}, x, y - 40);
    form->Chart1->MouseUp(mbLeft, TShiftState(), x, y - 40);
    EXPECT_EQ(t->Minimum(), 0.5);
    EXPECT_EQ(t->Maximum(), 0.75);
}

} // namespace

namespace {

// Colours of the owner-drawn status panels by the input's state; what the
// canvas holds after drawing is what was painted.
TEST_F(WindowTest, StatusPanelColoursFollowTheInputState) {
    // Warning colours appear only while the recorder runs; stopped, the panels return to the
    // form's colour. In panel 1 flashing takes precedence over an invalid input, giving yellow
    // instead of red. Panels 5 and 6 show grey text when idle, and panel 4 ignores both load
    // flags.
    RivloChannelT* channel = form->GetChannel(1);
    InstrumentInputT* input = channel->SignalInput();
    TStatusBar* bar = form->StatusBars[0];
    const TColor formColour = form->Color();
    const TColor normalText = bar->Font().Color;
    struct Case {
        const char* name;
        int panel;
        bool running, sensor, valid, flash, under, over;
        TColor back, text;
    };
    const Case cases[] = {
        {"sensor ok", 0, true, true, true, false, false, false, formColour, normalText},
        {"no sensor", 0, true, false, true, false, false, false, clRed, clWhite},
        {"no sensor, stopped", 0, false, false, true, false, false, false, formColour, normalText},
        {"input valid", 1, true, true, true, false, false, false, formColour, normalText},
        {"input invalid", 1, true, true, false, false, false, false, clRed, clWhite},
        {"input flashing", 1, true, true, false, true, false, false, clYellow, normalText},
        {"input invalid, stopped", 1, false, true, false, false, false, false, formColour, normalText},
        {"underload", 5, true, true, true, false, true, false, clYellow, clBlack},
        {"underload, stopped", 5, false, true, true, false, true, false, formColour, clGrayText},
        {"no underload", 5, true, true, true, false, false, false, formColour, clGrayText},
        {"overload", 6, true, true, true, false, false, true, clRed, clWhite},
        {"overload, stopped", 6, false, true, true, false, false, true, formColour, clGrayText},
        {"gain", 4, true, true, true, false, true, true, clBtnFace, normalText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The flag is set directly and no recording is started, as the drawing code needs only the
        // state. It is cleared after the loop so that the window isn't torn down looking switched
        // on.
        form->SwitchedOn = c.running;
        input->SetSensorConnected(c.sensor);
        channel->SetValid(c.valid);
        channel->FlashOn = c.flash;
        input->SetUnderload(c.under);
        input->SetOverload(c.over);
        TStatusPanel* panel = bar->Panels()->Items(c.panel);
        form->StatusBar_DrawPanel(bar, panel, TRect{0, 0, 60, 18});
        EXPECT_EQ(bar->Canvas().Brush.Color, c.back);
        EXPECT_EQ(bar->Canvas().Font.Color, c.text);
    }
    form->SwitchedOn = false;
}

} // namespace

namespace {

// Settings lines of a channel under a fixed index, without its colour.
std::vector<std::string> KeysOf(RivloChannelT* channel) {
    // Both channels are written under the same index 7, so their lines differ only where the
    // settings differ and not by channel number. The test with rfind at position 0 drops lines
    // that begin with "Color".
    TStringList lines;
    channel->GetConfiguration(&lines, 7);
    std::vector<std::string> keys;
    for (int i = 0; i < lines.Count(); ++i) {
        const std::string line = lines[i].ToUtf8();
        if (line.rfind("Color", 0) != 0)
            keys.push_back(line);
    }
    return keys;
}

// Copying from a tab gives every other shown channel the settings of that
// channel; the colours stay and an index outside the shown ones does nothing.
TEST_F(WindowTest, CopySettingsFromATab) {
    form->Button_AddChannel->Click();
    form->Button_AddChannel->Click();
    RivloChannelT* source = form->GetChannel(2);
    source->Axis->SetMinMax(-3.0, 7.0);
    const TColor colours[3] = {form->GetChannel(1)->Color, source->Color, form->GetChannel(3)->Color};
    // Without a difference at the start, the equal settings after the copy would prove nothing.
    // The axis range set on the source guarantees one.
    ASSERT_NE(KeysOf(form->GetChannel(1)), KeysOf(source));

    // The argument is a tab index counted from 0: 1 stands for channel 2, and 3 would be channel
    // 4, which is not shown. Neither 3 nor -1 may copy anything.
    form->PageControl_CopySettings(3);
    form->PageControl_CopySettings(-1);
    EXPECT_NE(KeysOf(form->GetChannel(1)), KeysOf(source));

    form->PageControl_CopySettings(1);
    EXPECT_EQ(KeysOf(form->GetChannel(1)), KeysOf(source));
    EXPECT_EQ(KeysOf(form->GetChannel(3)), KeysOf(source));
    for (int n = 1; n <= 3; ++n)
        EXPECT_EQ(form->GetChannel(n)->Color, colours[n - 1]) << n;
}

} // namespace

namespace {

// The Y buttons and spinner move the axes of the shown channels only.
TEST_F(WindowTest, ValueAxisButtonsMoveTheShownChannelsOnly) {
    form->Button_AddChannel->Click();
    auto span = [&](int n) {
        TChartAxis* a = form->GetChannel(n)->Axis;
        return std::make_pair(a->Minimum(), a->Maximum());
    };
    // Channel 3 is hidden but gets the same range as the two shown ones, so a button that moved it
    // too would be noticed in the comparisons with its saved limits.
    for (int n = 1; n <= 3; ++n)
        form->GetChannel(n)->Axis->SetMinMax(0.0, 10.0);
    const auto hidden = span(3);

    form->BitBtn_YZoomIn->Click();
    for (int n = 1; n <= 2; ++n)
        EXPECT_LT(span(n).second - span(n).first, 10.0) << n;
    EXPECT_EQ(span(3), hidden);

    const auto before = span(1);
    form->VrSpinner_Y->ClickUp();
    EXPECT_NE(span(1).first, before.first);
    EXPECT_EQ(span(3), hidden);
    form->VrSpinner_Y->ClickDown();
    EXPECT_NEAR(span(1).first, before.first, 1e-9);

    // The first step out has the earlier zoom in to make up for, so the width is compared with the
    // original 10 only after the second.
    form->BitBtn_YZoomOut->Click();
    form->BitBtn_YZoomOut->Click();
    EXPECT_GT(span(2).second - span(2).first, 10.0);
    EXPECT_EQ(span(3), hidden);
}

} // namespace

namespace {

// Cursor stepping goes from bin to bin with samples: down to the next one
// after the cursor, up to the one before it; the nearest bin start over all
// shown channels wins, and without one the cursor stays.
TEST_F(WindowTest, CursorStepsToTheNearestBinWithSamples) {
    form->Button_AddChannel->Click();
    const double w = 0.1;
    // Channel 1 holds samples in the bins starting at 0.2 and 0.7, channel 2
    // in the one starting at 0.5.
    const struct {
        int channel;
        double time;
        double value;
    } samples[] = {{1, 0.25, 1.0}, {1, 0.75, 2.0}, {2, 0.55, 3.0}};
    // The order matters: the history is created first, then filled, and the bins are built from
    // the samples last. With a width of 0.1, the sample at 0.25 falls into the bin that starts at
    // 0.2.
    for (int n = 1; n <= 2; ++n)
        form->GetChannel(n)->NewHistory(w);
    for (const auto& s : samples)
        form->GetChannel(s.channel)->History->Append(s.value, s.time);
    for (int n = 1; n <= 2; ++n)
        form->GetChannel(n)->History->RebuildBins(0.0, 1.0, w);
    form->CheckBox_Cursor1_Active->SetChecked(true);
    TCursorTool* tool = form->ChartTool_Cursor1;

    // From 0.2 down, channel 2 offers 0.5 and channel 1 offers 0.7, so the nearer 0.5 is taken. At
    // 0.7 down and 0.2 up nothing lies beyond, and the cursor stays. From 0.24 up it goes to 0.2,
    // the start of the bin it stands in.
    const struct {
        double from;
        bool down;
        double to;
    } steps[] = {{0.0, true, 0.2},  {0.2, true, 0.5},  {0.5, true, 0.7}, {0.7, true, 0.7},
                 {0.7, false, 0.5}, {0.5, false, 0.2}, {0.2, false, 0.2}, {0.24, false, 0.2}};
    for (const auto& s : steps) {
        SCOPED_TRACE(std::to_string(s.from) + (s.down ? " down" : " up"));
        tool->SetXValue(s.from);
        if (s.down)
            form->VrSpinner_Cursor1->ClickDown();
        else
            form->VrSpinner_Cursor1->ClickUp();
        EXPECT_NEAR(tool->XValue(), s.to, 1e-9);
    }
}

} // namespace
