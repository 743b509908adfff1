// The peak-list page (peak-list mode, search parameters, mark style, the
// tables on the clipboard, a table row as cursor position) and the trigger
// page (on/off, repetition, source, channel, level, pre-trigger and which of
// them restart a running analyzer), driven through the window's controls.
#include "FennicRigSupport.h"

#include "Clipboard.h"
#include "FennicFrameFFT.h"
#include "FennicSignalFrames.h"
#include "VAZTrig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using fennic_rig::FennicRig;
using fennic_rig::RigOptions;

namespace {

// About 29.29. The tolerance counts the drop from the peak in percent, so 29.29 % down leaves
// 70.71 % of the amplitude, which is 1/√2 and therefore half the power.
constexpr double kHalfPower = 100.0 - 70.71067811865476;

// Restarts seen by the manager: a restart switches off and on again.
int OnOffRequests(const FennicRig& rig) {
    // One restart adds two to this count, one for off and one for on. Switching on at the start of
    // a test may count as well, so callers compare the values before and after a step.
    return rig.manager.Count(InstrumentRequest::OnOffChanged);
}

// The text comes back as UTF-8 bytes so that it can be compared with literals holding characters
// such as "²" and "Δ".
std::string ClipboardText() {
    return Clipboard()->AsText().ToUtf8();
}

// Client point in the middle of a grid cell.
TPoint CellCentre(const TPxDataGrid* grid, int col, int row) {
    const TRect r = grid->CellRect(col, row);
    return TPoint{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
}

} // namespace

// ---------------------------------------------------------------- peak-list mode

TEST(PeakListPage, ModeShowsItsPagesPanelsAndMarks) {
    FennicRig rig;
    TForm_Fennic* form = rig.form;
    form->VirtF(8, nullptr); // a second channel
    ASSERT_EQ(form->NumChannels, 2);
    // Position 4 stands for 55 %, the valley value the rows below expect in mode 1.
    ASSERT_EQ(form->TrackBar_Valley->Position(), 4);
    struct Row {
        int mode;
        bool marks, peakPage, hwPage, valleyPanel, hwBoxes;
        double valley;
    };
    // Mode 0 keeps the last valley percentage; the others set theirs.
    const Row rows[] = {
        {1, true, true, false, true, false, 55.0},
        {2, true, false, true, false, true, kHalfPower},
        {0, false, false, false, false, false, kHalfPower},
        {2, true, false, true, false, true, kHalfPower},
        {1, true, true, false, true, false, 55.0},
        {0, false, false, false, false, false, 55.0},
    };
    // The form lives on from row to row, so the order matters. The first mode 0 follows mode 2 and
    // must still show 29.29; the last one follows mode 1 and must show 55. Moving a mode 0 row
    // means changing its expected percentage too.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.mode);
        // Rows of an earlier search go; without a spectrum none come back.
        form->PxDataGrid_PeakList->UpdateData(1, {{"100", "1"}});
        form->PxDataGrid_HW->UpdateData(1, {{"100", "1", "2", "3"}});
        form->ComboBox_PeakListMode->UserSelect(row.mode);
        // Both tables were filled just before the selection, so empty rows here show that the mode
        // change cleared them. A table left empty from the start would prove nothing.
        EXPECT_TRUE(form->PxDataGrid_PeakList->Channels(1)->Rows.empty());
        EXPECT_TRUE(form->PxDataGrid_HW->Channels(1)->Rows.empty());
        EXPECT_EQ(form->PeakListMode, row.mode);
        EXPECT_EQ(form->PeakSearchOn(), row.marks);
        EXPECT_EQ(form->PeakMarks, row.marks);
        EXPECT_EQ(form->TabSheet_PeakList->TabVisible(), row.peakPage);
        EXPECT_EQ(form->TabSheet_HWList->TabVisible(), row.hwPage);
        EXPECT_EQ(form->Bevel_PeakListDiv->Visible(), row.marks);
        EXPECT_EQ(form->Panel_PeakListDrawSettings->Visible(), row.marks);
        EXPECT_EQ(form->Panel_PeakListSeaLevel->Visible(), row.marks);
        EXPECT_EQ(form->Panel_PeakListValley->Visible(), row.valleyPanel);
        EXPECT_EQ(form->CheckBox_DrawHW->Visible(), row.hwBoxes);
        EXPECT_EQ(form->CheckBox_HWInterpolation->Visible(), row.hwBoxes);
        EXPECT_NEAR(form->ValleyTolerance, row.valley, 1e-9);
        // The marks are switched on both channels, not just on the first.
        for (int ch = 0; ch < 2; ++ch)
            EXPECT_EQ(rig.Channel(ch)->SpectrumSeries->Marks()->Visible, row.marks) << ch;
    }
}

// The form stays the same throughout, so each expectation builds on the bar positions and the mode
// set before it.
TEST(PeakListPage, TrackBarsGiveTheSearchPercentages) {
    FennicRig rig;
    TForm_Fennic* form = rig.form;
    form->ComboBox_PeakListMode->UserSelect(1);
    EXPECT_DOUBLE_EQ(form->ValleyTolerance, 55.0);
    EXPECT_DOUBLE_EQ(form->SeaLevel, 0.0);
    // Indexed by bar position. Position 0 is a special case with 99; from 1 on the value is 95 -
    // 10 * p, so position 4 gives 55 and position 9 gives 5.
    const double valley[10] = {99, 85, 75, 65, 55, 45, 35, 25, 15, 5};
    // Each position comes once and none equals the one before it, starting from the initial 4.
    // Every step is thus a real change of the bar, and the loop ends on 4 again.
    for (int p : {0, 1, 9, 5, 2, 8, 3, 7, 6, 4}) {
        form->TrackBar_Valley->UserSetPosition(p);
        EXPECT_EQ(form->ValleyPosition, p);
        EXPECT_DOUBLE_EQ(form->ValleyTolerance, valley[p]) << p;
    }
    // Ten percent per step: position 3 gives 30 and position 10 gives 100. Going back to 0 shows
    // that the level can be taken away again.
    for (int p : {3, 10, 0, 1}) {
        form->TrackBar_SeaLevel->UserSetPosition(p);
        EXPECT_DOUBLE_EQ(form->SeaLevel, 10.0 * p) << p;
    }
    // The valley bar ends at 9 (5 %).
    form->TrackBar_Valley->UserSetPosition(12);
    // The bar stood at 4 before, so 5 % can only come from the position having been limited to 9;
    // an ignored move would have left 55 %.
    EXPECT_DOUBLE_EQ(form->ValleyTolerance, 5.0);

    // Mode 2 measures at the half-power level whatever the bar does; mode 1
    // takes the bar's value again.
    form->ComboBox_PeakListMode->UserSelect(2);
    EXPECT_NEAR(form->ValleyTolerance, kHalfPower, 1e-9);
    // The bar itself does move in mode 2; only the tolerance ignores it. The return to mode 1
    // below relies on this position.
    form->TrackBar_Valley->UserSetPosition(1);
    EXPECT_NEAR(form->ValleyTolerance, kHalfPower, 1e-9);
    form->ComboBox_PeakListMode->UserSelect(1);
    // 85 % belongs to position 1, set during mode 2. Going back to the value from before mode 2
    // would give 5 % instead.
    EXPECT_DOUBLE_EQ(form->ValleyTolerance, 85.0);
}

// Settings read in mode 2 keep the half-power level although the saved bar
// position arrives after the mode.
TEST(PeakListPage, SavedHalfValueModeKeepsTheHalfPowerLevel) {
    FennicRig rig(RigOptions{}, {"PeakMode=2", "PeakValley=1", "PeakSeaLevel=3"});
    EXPECT_EQ(rig.form->PeakListMode, 2);
    // Position 1 would mean 85 % in mode 1. The bar has to show the saved position while the
    // tolerance stays at the half-power level.
    EXPECT_EQ(rig.form->TrackBar_Valley->Position(), 1);
    EXPECT_NEAR(rig.form->ValleyTolerance, kHalfPower, 1e-9);
    EXPECT_DOUBLE_EQ(rig.form->SeaLevel, 30.0);
}

// Both check boxes are clicked twice, so the way back is tested as well as the way there.
TEST(PeakListPage, CheckBoxesSetInterpolationAndMarkClipping) {
    FennicRig rig;
    TForm_Fennic* form = rig.form;
    // The test adds no second channel, yet the clipping must hold for the series of all four
    // channel objects.
    for (int ch = 0; ch < 4; ++ch) {
        EXPECT_TRUE(rig.Channel(ch)->SpectrumSeries->Marks()->Clip) << ch;
        EXPECT_TRUE(rig.Channel(ch)->SpectrumSeries->Marks()->InsidePlot) << ch;
    }
    form->CheckBox_MarksOverlapAxes->Click();
    for (int ch = 0; ch < 4; ++ch) {
        EXPECT_FALSE(rig.Channel(ch)->SpectrumSeries->Marks()->Clip) << ch;
        // Over the axes: no longer pushed inside, still beside the cursors.
        EXPECT_FALSE(rig.Channel(ch)->SpectrumSeries->Marks()->InsidePlot) << ch;
        EXPECT_TRUE(rig.Channel(ch)->SpectrumSeries->Marks()->BesideCursors) << ch;
    }
    form->CheckBox_MarksOverlapAxes->Click();
    EXPECT_TRUE(rig.Channel(3)->SpectrumSeries->Marks()->Clip);
    EXPECT_TRUE(rig.Channel(3)->SpectrumSeries->Marks()->InsidePlot);

    EXPECT_FALSE(form->HWInterpolation);
    form->CheckBox_HWInterpolation->Click();
    EXPECT_TRUE(form->HWInterpolation);
    form->CheckBox_HWInterpolation->Click();
    EXPECT_FALSE(form->HWInterpolation);
}

// The handler is called directly, as the chart would call it while drawing, so no spectrum is
// needed.
TEST(PeakListPage, MarkIsStyledOnceInTheSeriesColour) {
    FennicRig rig;
    TFastLineSeries* series = rig.Channel(1)->SpectrumSeries;
    ASSERT_TRUE(series->OnGetMarkText);
    UnicodeString empty;
    series->OnGetMarkText(series, 3, empty);
    // Styling a mark takes its shadow away. The shadow still being there shows that an empty text
    // leaves the mark unstyled.
    EXPECT_TRUE(series->Marks()->ItemOf(3).ShadowVisible);

    UnicodeString text = "125 Hz";
    series->OnGetMarkText(series, 3, text);
    // The text is passed by reference, so the handler could change it; it must come back as it
    // was.
    EXPECT_EQ(text, "125 Hz");
    // This is a copy for checking. The change to red further down has to go through Item(3) to
    // reach the stored mark.
    TMarksItem item = series->Marks()->ItemOf(3);
    EXPECT_FALSE(item.ShadowVisible);
    EXPECT_EQ(item.Color, static_cast<TColor>(0xD0FFFF));
    EXPECT_EQ(item.FrameColor, series->SeriesColor());
    EXPECT_EQ(item.FontColor, series->SeriesColor());

    // A styled mark is left as it is.
    series->Marks()->Item(3).Color = clRed;
    // Same index and same text as before: a handler that styled on every call would overwrite the
    // red.
    series->OnGetMarkText(series, 3, text);
    EXPECT_EQ(series->Marks()->ItemOf(3).Color, clRed);
}

// ---------------------------------------------------------------- tables

TEST(PeakListPage, TablesGoToTheClipboardAsTabSeparatedLines) {
    // The clipboard is shared by all tests in the process and outlives the rig, so text left by
    // another test is removed first.
    Clipboard()->Reset();
    FennicRig rig;
    TForm_Fennic* form = rig.form;
    TPxDataGrid* peaks = form->PxDataGrid_PeakList;
    TPxDataGrid* widths = form->PxDataGrid_HW;
    // One channel block with two columns is what the expected lines are built on. The captions are
    // set here so that the text does not depend on the grid's defaults.
    ASSERT_EQ(peaks->ChannelCount(), 1);
    peaks->SetChannelCaption(0, "K1 Lager");
    peaks->SetColumnCaption(0, 0, "Hz");
    peaks->SetColumnCaption(0, 1, "m/s²");

    // An empty table gives its two caption lines.
    Clipboard()->SetAsText("old");
    // The old text must be replaced even though there are no rows. The channel caption fills the
    // first cell and the other cells of its line stay empty, so a two-column block has one tab
    // there and a four-column block three.
    form->BitBtn_CopyPeaks->Click();
    EXPECT_EQ(ClipboardText(), "K1 Lager\t\r\nHz\tm/s²\r\n");

    peaks->UpdateData(0, {{"100.000", "0.500"}, {"250.000", "2.000"}});
    form->BitBtn_CopyPeaks->Click();
    // The rows went in as 100, 250 and come out as 250, 100: the copy follows the order shown in
    // the grid, not the order of insertion.
    EXPECT_EQ(ClipboardText(), "K1 Lager\t\r\nHz\tm/s²\r\n250.000\t2.000\r\n100.000\t0.500\r\n");

    widths->SetChannelCaption(0, "K1");
    widths->UpdateData(0, {{"99.5", "1.25", "7.85", "3.93"}});
    form->BitBtn_CopyHW->Click();
    // The first column caption is read from the grid, so only the other three are fixed by this
    // test.
    EXPECT_EQ(ClipboardText(), "K1\t\t\t\r\n" + widths->Channels(0)->ColumnCaptions[0].ToUtf8() +
                                   "\tΔf\tΔω\tδ\r\n99.5\t1.25\t7.85\t3.93\r\n");
    // On Windows an open clipboard is blocked for other programs, so each copy has to close it
    // again.
    EXPECT_FALSE(Clipboard()->IsOpen());
}

// A switched-on analyzer with two tones: the peak table lists them, strongest
// first, and the copied text carries their frequencies.
TEST(PeakListPage, PeakTableOfARunningAnalyzerOnTheClipboard) {
    Clipboard()->Reset();
    FennicRig rig;
    TForm_Fennic* form = rig.form;
    fennic_rig::ChooseMode(form, 1);
    form->ComboBox_PeakListMode->UserSelect(1);
    // The weaker tone stands above the valley tolerance (55 % of the
    // stronger one).
    rig.SetTones(0, {{2.0, 100.0, 0.0}, {3.0, 250.0, 0.0}});
    // 2.0 is about 67 % of 3.0, which clears the 55 % limit. Bringing the amplitudes further apart
    // could drop the weaker tone from the table.
    ASSERT_EQ(rig.SwitchOn(), 0);
    // A spectrum needs a full time window of samples; the extra second leaves room for it to be
    // evaluated.
    rig.Run(form->FftFrame->TimeWindow + 1.0);
    const TPxDataGrid::ChannelT* block = form->PxDataGrid_PeakList->Channels(0);
    ASSERT_NE(block, nullptr);
    ASSERT_GE(block->Rows.size(), 2u);
    form->BitBtn_CopyPeaks->Click();
    const std::string text = ClipboardText();
    std::vector<std::string> lines;
    // Splits the text at CR LF. Each line must end with the pair, the last one included, so
    // "a\r\nb\r\n" gives two lines and a missing end fails the test. Stepping past both characters
    // brings the loop exactly to the end of the text.
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = text.find("\r\n", at);
        ASSERT_NE(end, std::string::npos) << "line without CR LF";
        lines.push_back(text.substr(at, end - at));
        at = end + 2;
    }
    // Two caption lines and at least two peaks. This also guards the access to lines[2] and
    // lines[3], which hold the two strongest.
    ASSERT_GE(lines.size(), 4u);
    double f1 = 0.0, f2 = 0.0;
    // The frequency is the first cell, so the text up to the first tab is parsed.
    ASSERT_TRUE(TryStrToFloat(UnicodeString::FromUtf8(lines[2].substr(0, lines[2].find('\t'))), f1));
    ASSERT_TRUE(TryStrToFloat(UnicodeString::FromUtf8(lines[3].substr(0, lines[3].find('\t'))), f2));
    // A peak can only be located as finely as the spectrum's lines lie, so one line spacing is
    // allowed either way.
    const double spacing = form->GetLineSpacing();
    EXPECT_NEAR(f1, 250.0, spacing);
    EXPECT_NEAR(f2, 100.0, spacing);
}

// Peak-list mode 2 on a running analyzer with two resonances: the
// half-value table and the colour bands follow the check boxes.
TEST(PeakListPage, HalfValueWidthsOfARunningAnalyzer) {
    Clipboard()->Reset();
    FennicRig rig;
    TForm_Fennic* form = rig.form;
    fennic_rig::ChooseMode(form, 1);
    form->ComboBox_PeakListMode->UserSelect(2);
    form->CheckBox_DrawHW->Click();
    // A click toggles the box, so this makes sure it ended up on and not off.
    ASSERT_TRUE(form->CheckBox_DrawHW->Checked());
    rig.SetTones(0, {{2.0, 100.0, 0.0}, {3.0, 250.0, 0.0}});
    ASSERT_EQ(rig.SwitchOn(), 0);
    rig.Run(form->FftFrame->TimeWindow + 1.0);
    FennicChannel* channel = rig.Channel(0);
    // Counts afresh on each call, because the bands change with the check box. Entries without a
    // band are null and are skipped.
    auto activeBands = [channel] {
        int n = 0;
        for (TColorBandTool* band : channel->Bands)
            n += band && band->Active() ? 1 : 0;
        return n;
    };
    const TPxDataGrid::ChannelT* block = form->PxDataGrid_HW->Channels(0);
    ASSERT_NE(block, nullptr);
    ASSERT_GE(block->Rows.size(), 2u);
    // One active band for each peak found. The lower limit after it keeps the comparison from
    // passing with zero on both sides.
    EXPECT_EQ(activeBands(), static_cast<int>(channel->Peaks.size()));
    EXPECT_GE(activeBands(), 2);

    form->BitBtn_CopyHW->Click();
    const std::string text = ClipboardText();
    EXPECT_NE(text.find("\tΔf\tΔω\tδ\r\n"), std::string::npos) << text;
    // Cell 1 is the Δf column, as the caption line shows; its text must appear in the copy just as
    // the table shows it.
    EXPECT_NE(text.find(block->Rows.front()[1].ToUtf8()), std::string::npos) << text;

    // No cycle runs between these clicks: the bands must go and come back from the results already
    // there, without waiting for a new spectrum.
    form->CheckBox_DrawHW->Click();
    EXPECT_EQ(activeBands(), 0);
    form->CheckBox_DrawHW->Click();
    EXPECT_GE(activeBands(), 2);
}

// Clicks are sent as client coordinates, so finding the cell under the mouse is tested along with
// the cursor movement.
TEST(PeakListPage, ClickedRowMovesTheCursorOfTheButton) {
    FennicRig rig;
    TForm_Fennic* form = rig.form;
    TPxDataGrid* grid = form->PxDataGrid_PeakList;
    // The order is fixed so that 200 lies in grid row 2 and 300 in grid row 3; the rows above them
    // hold the captions.
    grid->SetSortDirAscending(true);
    grid->SetSortColumn(0);
    grid->UpdateData(0, {{"200", "1"}, {"300", "2"}});
    TChartAxis* axis = form->Chart1->BottomAxis();
    // Both frequencies lie within 100 to 500, so the clicks in the table below leave the axis
    // alone.
    axis->SetMinMax(100.0, 500.0);
    // Both cursors start at 150, a value no row holds, so a cursor that moved can be told from one
    // that did not.
    for (CursorT& cursor : form->Cursors) {
        cursor.Active = true;
        cursor.Tool->SetXValue(150.0);
    }
    struct Row {
        int col, row;
        TMouseButton button;
        double cursor1, cursor2;
    };
    // Grid column 0 numbers the rows; the channel's block follows.
    const int f = grid->Channels(0)->FirstCol;
    const Row rows[] = {
        {f, 2, mbLeft, 200.0, 150.0},      // frequency cell, left: cursor 1
        {f + 1, 3, mbRight, 200.0, 300.0}, // amplitude cell, right: cursor 2
        {f + 1, 0, mbLeft, 200.0, 300.0},  // caption row: nothing
        {f, 5, mbRight, 200.0, 300.0},     // empty row: nothing
        {0, 2, mbLeft, 200.0, 300.0},      // number column: nothing
        {f, 3, mbMiddle, 300.0, 300.0},
    };
    // The cursors are not reset between clicks, so each expectation carries on from the row
    // before. That is why cursor 1 stays at 200 through the clicks that must do nothing, until the
    // middle button takes it to 300.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.row);
        const TPoint p = CellCentre(grid, row.col, row.row);
        grid->MouseDown(row.button, TShiftState(), p.X, p.Y);
        EXPECT_DOUBLE_EQ(form->Cursors[0].Tool->XValue(), row.cursor1);
        EXPECT_DOUBLE_EQ(form->Cursors[1].Tool->XValue(), row.cursor2);
    }

    // A row outside the axis centres it on the row first; an inactive
    // cursor is not taken there: it keeps its place on the screen. (Off the
    // axis' centre, or keeping its place would also put it on the row.)
    form->Cursors[1].Active = false;
    // 250 lies 37.5 % along the axis of 100 to 500. After the shift to 500 to 900 the same place
    // on the screen is 650, clearly apart from the clicked 700.
    form->Cursors[1].Tool->SetXValue(250.0);
    // Taken before the click, since the click moves the axis and with it the value behind each
    // pixel.
    const int pixel = axis->CalcPosValue(250.0);
    grid->UpdateData(0, {{"700", "1"}});
    const TPoint p = CellCentre(grid, f, 2);
    grid->MouseDown(mbRight, TShiftState(), p.X, p.Y);
    // The span of 400 is kept and laid around the row: 700 - 200 and 700 + 200.
    EXPECT_NEAR(axis->Minimum(), 500.0, 1e-9);
    EXPECT_NEAR(axis->Maximum(), 900.0, 1e-9);
    EXPECT_NE(form->Cursors[1].Tool->XValue(), 700.0);
    // Pixels are whole numbers, so converting there and back may be off by one.
    EXPECT_NEAR(axis->CalcPosValue(form->Cursors[1].Tool->XValue()), pixel, 1);
    // Same cell, other button: cursor 1 is still active and is therefore set on the row.
    grid->MouseDown(mbLeft, TShiftState(), p.X, p.Y);
    EXPECT_DOUBLE_EQ(form->Cursors[0].Tool->XValue(), 700.0);
}

// ---------------------------------------------------------------- trigger page

TEST(TriggerPage, SwitchingShowsTheGroupsAndSetsTheMode) {
    FennicRig rig;
    TForm_Fennic* form = rig.form;
    fennic_rig::ChooseMode(form, 1);
    ASSERT_TRUE(form->CheckBox_TriggerOn->Enabled());
    EXPECT_EQ(form->TriggerMode, 0);
    for (TGroupBox* group :
         {form->GroupBox_TriggerMode, form->GroupBox_TriggerTiming, form->GroupBox_TriggerLevel})
        EXPECT_FALSE(group->Visible()) << group->Name().ToUtf8();

    // The repetition counts only while the trigger is on.
    form->RadioButton_TriggerSingle->Click();
    // The choice of single is not lost while the trigger is off: switching on below gives 2 at
    // once. Mode 1 is repeat and 0 is off.
    EXPECT_EQ(form->TriggerMode, 0);
    form->CheckBox_TriggerOn->Click();
    EXPECT_EQ(form->TriggerMode, 2);
    for (TGroupBox* group :
         {form->GroupBox_TriggerMode, form->GroupBox_TriggerTiming, form->GroupBox_TriggerLevel})
        EXPECT_TRUE(group->Visible()) << group->Name().ToUtf8();
    form->RadioButton_TriggerRepeat->Click();
    EXPECT_EQ(form->TriggerMode, 1);
    form->CheckBox_TriggerOn->Click();
    EXPECT_EQ(form->TriggerMode, 0);
    EXPECT_FALSE(form->GroupBox_TriggerLevel->Visible());
}

// Analog is the initial source, so digital is chosen first; both clicks are then real changes, and
// the second must undo the layout of the first.
TEST(TriggerPage, SourceAndChannelChooseTheControlsAndColours) {
    FennicRig rig;
    TForm_Fennic* form = rig.form;
    form->VirtF(8, nullptr);
    fennic_rig::ChooseMode(form, 1);
    form->CheckBox_TriggerOn->Click();

    form->RadioButton_digital->Click();
    EXPECT_FALSE(form->ComboBoxWithIndex_Trigger->Visible());
    EXPECT_TRUE(form->ComboBox_SpeedInputs->Visible());
    EXPECT_FALSE(form->VrNumEdit_TriggerLevel->Visible());
    EXPECT_FALSE(form->VrPowerMeter_TriggerLevel->Marker1.Visible);
    EXPECT_EQ(form->VrPowerMeter_TriggerLevel->FillColor, clBlack);
    // Without the level edit the meter moves to the left edge and its bar takes nearly the full
    // width.
    EXPECT_EQ(form->VrPowerMeter_TriggerLevel->Left(), 2);
    EXPECT_EQ(form->VrPowerMeter_TriggerLevel->BarWidth,
              form->VrPowerMeter_TriggerLevel->Width() - 20);
    EXPECT_EQ(form->GroupBox_TriggerLevel->Caption(), " Pegel <binär> ");

    form->RadioButton_analog->Click();
    EXPECT_TRUE(form->ComboBoxWithIndex_Trigger->Visible());
    EXPECT_FALSE(form->ComboBox_SpeedInputs->Visible());
    EXPECT_TRUE(form->VrNumEdit_TriggerLevel->Visible());
    EXPECT_TRUE(form->VrPowerMeter_TriggerLevel->Marker1.Visible);
    EXPECT_EQ(form->VrPowerMeter_TriggerLevel->BarWidth, 15);
    // Back in analog mode the meter stands 3 pixels to the right of the level edit again.
    EXPECT_EQ(form->VrPowerMeter_TriggerLevel->Left(),
              form->VrNumEdit_TriggerLevel->Left() + form->VrNumEdit_TriggerLevel->Width() + 3);
    EXPECT_EQ(form->VrPowerMeter_TriggerLevel->FillColor, rig.Channel(0)->Color);

    // The second shown entry is channel 2 ("In" is hidden outside mode 4).
    form->ComboBoxWithIndex_Trigger->UserSelect(1);
    // The selection counts visible entries from 0, and so does TriggerChannel, so the second shown
    // entry gives 1.
    EXPECT_EQ(form->TriggerChannel, 1);
    EXPECT_EQ(form->Label_CurrentLevel->Font().Color, rig.Channel(1)->Color);
    EXPECT_EQ(form->VrPowerMeter_TriggerLevel->FillColor, rig.Channel(1)->Color);
}

// The level group names the unit the trigger channel's signal is measured
// in, as chosen in its unit list: not the two-line density unit of mode 3
// nor the ratio of a transfer-function response.
TEST(TriggerPage, LevelCaptionShowsTheChosenUnitOfTheTriggerChannel) {
    for (int mode : {1, 3, 4}) {
        SCOPED_TRACE(mode);
        // Each mode gets a fresh window, so a caption left over from the mode before cannot
        // satisfy the check.
        FennicRig rig;
        TForm_Fennic* form = rig.form;
        fennic_rig::ChooseMode(form, mode);
        ASSERT_EQ(form->AnalysisMode, mode);
        ASSERT_TRUE(form->RadioButton_analog->Checked());
        ASSERT_EQ(form->TriggerChannel, 0);
        const std::string unit =
            fennic_rig::Utf8(rig.Channel(0)->SignalFrame->ComboBox_Unit->Text());
        // With an empty unit the comparison below would accept a caption with empty brackets.
        ASSERT_FALSE(unit.empty());
        EXPECT_EQ(fennic_rig::Utf8(form->GroupBox_TriggerLevel->Caption()),
                  " Pegel [" + unit + "] ");
    }
}

TEST(TriggerPage, PretriggerSetsThePosttrigger) {
    FennicRig rig;
    TForm_Fennic* form = rig.form;
    fennic_rig::ChooseMode(form, 1);
    // The window is fixed at 1.0 so that the remainder can be worked out: 1.0 - 0.2 leaves 0.8
    // after the trigger.
    form->FftFrame->SetRecordTimeWindow(1.0);
    ASSERT_DOUBLE_EQ(form->FftFrame->TimeWindow, 1.0);
    // Entering, typing and leaving the field are played in the order a user would do them.
    form->VrNumEdit_Pretrigger->UserEnter();
    form->VrNumEdit_Pretrigger->UserTypes("0.2");
    form->VrNumEdit_Pretrigger->UserExit();
    EXPECT_DOUBLE_EQ(form->Pretrigger, 0.2);
    EXPECT_NEAR(form->VrNumEdit_Posttrigger->Value(), 0.8, 1e-12);
}

// Which trigger settings restart a running analyzer: switching the trigger,
// the source, the channel and the pre-trigger do; the repetition and the
// level do not.
TEST(TriggerPage, RestartRule) {
    struct Step {
        const char* what;
        std::function<void(TForm_Fennic*)> act;
        bool restarts;
    };
    // The steps capture this helper by reference, so it has to be declared before them and outlive
    // them.
    auto typeInto = [](VrNumEdit* edit, const char* text) {
        edit->UserEnter();
        edit->UserTypes(text);
        edit->UserExit();
    };
    // The steps build on one another. Each "same" or "again" step repeats the value set just
    // before it and must not restart, so it loses its meaning if moved. The last click switches
    // the trigger off, which the final mode check relies on.
    const std::vector<Step> steps = {
        {"trigger on", [](TForm_Fennic* f) { f->CheckBox_TriggerOn->Click(); }, true},
        {"single", [](TForm_Fennic* f) { f->RadioButton_TriggerSingle->Click(); }, false},
        {"repeat", [](TForm_Fennic* f) { f->RadioButton_TriggerRepeat->Click(); }, false},
        {"level", [&](TForm_Fennic* f) { typeInto(f->VrNumEdit_TriggerLevel, "0.5"); }, false},
        {"same level", [&](TForm_Fennic* f) { typeInto(f->VrNumEdit_TriggerLevel, "0.5"); }, false},
        {"pretrigger", [&](TForm_Fennic* f) { typeInto(f->VrNumEdit_Pretrigger, "0.1"); }, true},
        {"same pretrigger", [&](TForm_Fennic* f) { typeInto(f->VrNumEdit_Pretrigger, "0.1"); },
         false},
        {"channel 2", [](TForm_Fennic* f) { f->ComboBoxWithIndex_Trigger->UserSelect(1); }, true},
        {"channel 2 again",
         [](TForm_Fennic* f) { f->ComboBoxWithIndex_Trigger->UserSelect(1); }, false},
        {"digital", [](TForm_Fennic* f) { f->RadioButton_digital->Click(); }, true},
        {"analog", [](TForm_Fennic* f) { f->RadioButton_analog->Click(); }, true},
        {"trigger off", [](TForm_Fennic* f) { f->CheckBox_TriggerOn->Click(); }, true},
    };
    FennicRig rig;
    TForm_Fennic* form = rig.form;
    form->VirtF(8, nullptr);
    fennic_rig::ChooseMode(form, 1);
    // Both channels carry a signal because the trigger source moves to channel 2 partway through.
    rig.SetSine(0, 1.0, 100.0);
    rig.SetSine(1, 1.0, 100.0);
    ASSERT_EQ(rig.SwitchOn(), 0);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        const int before = OnOffRequests(rig);
        step.act(form);
        EXPECT_TRUE(form->SwitchedOn);
        // Counted before the next cycle, so the restart has to be requested by the control's own
        // handler and not later.
        EXPECT_EQ(OnOffRequests(rig) - before, step.restarts ? 2 : 0);
        rig.Cycle();
    }
    EXPECT_EQ(form->TriggerMode, 0);
    // Level and pre-trigger were typed early in the list and must have survived the restarts after
    // them.
    EXPECT_DOUBLE_EQ(form->TriggerLevel, 0.5);
    EXPECT_DOUBLE_EQ(form->Pretrigger, 0.1);
}

// A new level reaches the running analog trigger module at once.
TEST(TriggerPage, LevelReachesTheRunningAnalogTrigger) {
    FennicRig rig;
    TForm_Fennic* form = rig.form;
    fennic_rig::ChooseMode(form, 1);
    rig.SetSine(0, 1.0, 100.0);
    form->CheckBox_TriggerOn->Click();
    ASSERT_TRUE(form->RadioButton_analog->Checked());
    ASSERT_EQ(rig.SwitchOn(), 0);
    // The module appears only once the analyzer has run for some cycles. The limit makes a module
    // that never comes fail below instead of hanging the test.
    for (int cycle = 0; cycle < 100 && !form->TriggerModule; ++cycle)
        rig.Cycle();
    // The cast gives null both for a module that is not there and for one of another type, so the
    // check after it covers both.
    auto* trigger = dynamic_cast<TVRATrig*>(form->TriggerModule);
    ASSERT_NE(trigger, nullptr);
    form->VrNumEdit_TriggerLevel->UserEnter();
    form->VrNumEdit_TriggerLevel->UserTypes("0.25");
    form->VrNumEdit_TriggerLevel->UserExit();
    EXPECT_DOUBLE_EQ(form->TriggerLevel, 0.25);
    // The module must still be the same object: the level goes into the running one and does not
    // cause a new one to be built.
    EXPECT_EQ(form->TriggerModule, trigger);
    // The module is compared with the channel's own level and not with 0.25, since the two need
    // not be on the same scale as the typed value. The check against zero rules out that both were
    // simply never set.
    EXPECT_DOUBLE_EQ(trigger->GetTriggerLevel(), rig.Channel(0)->GetTriggerLevel());
    EXPECT_NE(trigger->GetTriggerLevel(), 0.0);
}
