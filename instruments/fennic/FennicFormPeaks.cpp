// Analyzer window: the handlers of the peak-list page (peak-list mode, search
// parameters, mark style, the peak and half-value tables) and of the trigger
// page (on/off, repetition, source, channel, level and pre-trigger).
#include "FennicForm.h"

#include "ButtonGlyphs.h"
#include "FennicChannel.h"
#include "FennicDisplay.h"
#include "FennicFrameFFT.h"
#include "SysUtils.h"
#include "VAZTrig.h"

#include <algorithm>
#include <cmath>
#include <string>

using fennic::T;

namespace {

// Background of a styled peak mark: a light yellow (red 255, green 255,
// blue 208).
constexpr TColor kPeakMarkColor = static_cast<TColor>(13697023);

void SetShown(TControl* control, bool visible) {
    if (control)
        control->SetVisible(visible);
}

// Moves a control made with the window into another parent; a width of 0
// keeps its own.
void MoveTo(TControl* control, TWinControl* parent, int left, int top, int width = 0) {
    if (!control)
        return;
    // Left and top count from the parent's client area, so the parent is changed before the bounds
    // are set.
    control->SetParent(parent);
    control->SetBounds(left, top, width > 0 ? width : control->Width(), control->Height());
}

} // namespace

// ---------------------------------------------------------------- set-up

double TForm_Fennic::ValleyToleranceOf(int position) {
    // A higher position means a smaller tolerance: 0 gives 99, 1 gives (10 - 1) * 10 - 5 = 85 and
    // 9 gives 5. Position 10 would give -5, so callers must stay within 0 to 9.
    return position <= 0 ? 99.0 : (10 - position) * 10.0 - 5.0;
}

double TForm_Fennic::HalfPowerValleyTolerance() {
    // Power goes with the square of the amplitude, so half power is reached at 1/√2, about 70.7
    // percent of the peak. The permitted drop is therefore about 29.3 percent.
    return 100.0 - 100.0 / std::sqrt(2.0);
}

// Builds both pages in three stages: create and move the controls, set their ranges, then attach
// the handlers. Each building block is guarded by a control it creates, so a further call does not
// build it twice.
void TForm_Fennic::ArrangePeakAndTriggerPages() {
    // ---- peak list page ----
    if (!TabSheet_PeakList)
        TabSheet_PeakList = dynamic_cast<TTabSheet*>(FindComponent("TabSheet_PeakList"));
    // The component is named TabSheet_HW, unlike the member that holds it; the lookup goes by the
    // component name.
    if (!TabSheet_HWList)
        TabSheet_HWList = dynamic_cast<TTabSheet*>(FindComponent("TabSheet_HW"));
    if (TabSheet_HWList)
        TabSheet_HWList->SetCaption("Ergebnisliste");
    // Panel_PeakListDrawSettings doubles as the mark that this page is already arranged, and
    // everything in the block is made or moved together with it.
    if (TabSheet_PeakSettings && !Panel_PeakListDrawSettings) {
        TTabSheet* page = TabSheet_PeakSettings;
        Bevel_PeakListDiv = PlaceControl<TBevel>(this, page, "Bevel_PeakListDiv", 4, 34, 480, 2);
        Bevel_PeakListDiv->Shape = bsTopLine;
        // Each panel as high as what it holds, so that the lower track bar
        // ends inside the page.
        Panel_PeakListDrawSettings =
            PlaceControl<TPanel>(this, page, "Panel_PeakListDrawSettings", 4, 38, 176, 78);
        Panel_PeakListValley =
            PlaceControl<TPanel>(this, page, "Panel_PeakListValley", 184, 38, 150, 48);
        Panel_PeakListSeaLevel =
            PlaceControl<TPanel>(this, page, "Panel_PeakListSeaLevel", 184, 86, 150, 48);
        for (TPanel* panel :
             {Panel_PeakListDrawSettings, Panel_PeakListValley, Panel_PeakListSeaLevel})
            panel->BevelOuter = bvNone;
        // The mark options, the two track bars and their captions move into
        // the panels that the peak-list mode shows and hides as groups.
        MoveTo(CheckBox_DrawPeak_f, Panel_PeakListDrawSettings, 0, 0);
        MoveTo(CheckBox_DrawPeak_A, Panel_PeakListDrawSettings, 0, 20);
        // Fills the row at 40 that the moved boxes at 20 and 60 leave free. Its panel is shown in
        // both peak modes, so the mode handler switches this box separately.
        CheckBox_DrawHW = PlaceControl<TCheckBox>(this, Panel_PeakListDrawSettings,
                                                  "CheckBox_DrawHW", 0, 40, 160, 17,
                                                  "Halbwertsbreite");
        MoveTo(CheckBox_MarksOverlapAxes, Panel_PeakListDrawSettings, 0, 60);
        if (CheckBox_MarksOverlapAxes)
            CheckBox_MarksOverlapAxes->SetCaption("Achsen überlappen");
        // Placed on the page itself and not in a panel, since it is shown in mode 2 only and no
        // panel belongs to that mode alone.
        MoveTo(CheckBox_HWInterpolation, page, 340, 40);
        PlaceControl<TLabel>(this, Panel_PeakListValley, "Label_Valley", 0, 0, 150, 16,
                             "Markierungstoleranz");
        MoveTo(TrackBar_Valley, Panel_PeakListValley, 0, 18);
        PlaceControl<TLabel>(this, Panel_PeakListSeaLevel, "Label_SeaLevel", 0, 0, 150, 16,
                             "Teppich ignorieren");
        MoveTo(TrackBar_SeaLevel, Panel_PeakListSeaLevel, 0, 18);
    }
    // The limit of 9 keeps ValleyToleranceOf above zero; its last step gives 5.
    if (TrackBar_Valley) {
        TrackBar_Valley->SetMin(0);
        TrackBar_Valley->SetMax(9);
    }
    // TrackBar_SeaLevelChange multiplies the position by ten, so this range yields levels from 0
    // to 100.
    if (TrackBar_SeaLevel) {
        TrackBar_SeaLevel->SetMin(0);
        TrackBar_SeaLevel->SetMax(10);
    }
    if (TabSheet_PeakList && !BitBtn_CopyPeaks) {
        BitBtn_CopyPeaks = PlaceControl<TBitBtn>(this, TabSheet_PeakList, "BitBtn_CopyPeaks", 0,
                                                 0, 24, 24);
        BitBtn_CopyPeaks->SetAlign(alRight);
        BitBtn_CopyPeaks->Hint = "In die Zwischenablage kopieren";
    }
    if (TabSheet_HWList && !BitBtn_CopyHW) {
        BitBtn_CopyHW =
            PlaceControl<TBitBtn>(this, TabSheet_HWList, "BitBtn_CopyHW", 0, 0, 24, 24);
        BitBtn_CopyHW->SetAlign(alRight);
        BitBtn_CopyHW->Hint = "In die Zwischenablage kopieren";
    }
    SetCopyGlyphs({BitBtn_CopyPeaks, BitBtn_CopyHW});

    // ---- trigger page ----
    if (TabSheet_Trigger && !GroupBox_TriggerMode) {
        TTabSheet* page = TabSheet_Trigger;
        if (CheckBox_TriggerOn) {
            CheckBox_TriggerOn->SetBounds(8, 4, 300, 17);
            CheckBox_TriggerOn->SetCaption("FFT erst nach Trigger durchführen");
        }
        GroupBox_TriggerMode = PlaceControl<TGroupBox>(this, page, "GroupBox_TriggerMode", 4, 24,
                                                       150, 104, " Triggerquelle ");
        GroupBox_TriggerTiming = PlaceControl<TGroupBox>(this, page, "GroupBox_TriggerTiming",
                                                         158, 24, 158, 104, " Triggermodus ");
        // Source: analog or digital, then the analog channel or the digital
        // input in the same place.
        MoveTo(RadioButton_analog, GroupBox_TriggerMode, 8, 18, 64);
        MoveTo(RadioButton_digital, GroupBox_TriggerMode, 76, 18, 64);
        if (RadioButton_analog)
            RadioButton_analog->SetCaption("analog");
        if (RadioButton_digital)
            RadioButton_digital->SetCaption("digital");
        // Both selectors share one rectangle, so no more than one of them may be visible at a
        // time.
        MoveTo(ComboBoxWithIndex_Trigger, GroupBox_TriggerMode, 8, 42, 134);
        MoveTo(ComboBox_SpeedInputs, GroupBox_TriggerMode, 8, 42, 134);
        // Repetition and the pre-/post-trigger times.
        MoveTo(RadioButton_TriggerRepeat, GroupBox_TriggerTiming, 8, 18, 140);
        MoveTo(RadioButton_TriggerSingle, GroupBox_TriggerTiming, 8, 36, 140);
        PlaceControl<TLabel>(this, GroupBox_TriggerTiming, "Label_Pretrigger", 8, 58, 82, 16,
                             "Pretrigger [s]");
        MoveTo(VrNumEdit_Pretrigger, GroupBox_TriggerTiming, 92, 56, 58);
        PlaceControl<TLabel>(this, GroupBox_TriggerTiming, "Label_Posttrigger", 8, 80, 82, 16,
                             "Posttrigger [s]");
        MoveTo(VrNumEdit_Posttrigger, GroupBox_TriggerTiming, 92, 78, 58);
        // Found by name and hidden rather than deleted, once the controls have been moved into the
        // new group boxes. A form without these panels is accepted.
        if (TControl* panel = dynamic_cast<TControl*>(FindComponent("Panel_TriggerMode")))
            panel->Hide();
        if (TControl* panel = dynamic_cast<TControl*>(FindComponent("Panel_TriggerSource")))
            panel->Hide();
        if (GroupBox_TriggerLevel)
            GroupBox_TriggerLevel->SetBounds(320, 24, 170, 104);
    }
    // Times in seconds to the millisecond; the post-trigger time only shows.
    // Levels below 1 are usual in most units.
    for (VrNumEdit* edit : {VrNumEdit_Pretrigger, VrNumEdit_Posttrigger, VrNumEdit_TriggerLevel})
        if (edit)
            edit->SetDecimals(3);
    // The post-trigger time is the time window minus the pre-trigger time and turns negative when
    // the latter is longer, so the range must admit values below zero.
    if (VrNumEdit_Posttrigger) {
        VrNumEdit_Posttrigger->SetMinValue(-1e9);
        VrNumEdit_Posttrigger->SetMaxValue(1e9);
        VrNumEdit_Posttrigger->SetEnabled(false);
    }

    // ---- handlers ----
    auto bind = [](TNotifyEvent& event, TNotifyEvent handler) {
        // An event that already has a handler keeps it, so calling the set-up again neither
        // replaces nor doubles anything.
        if (!event)
            event = std::move(handler);
    };
    if (ComboBox_PeakListMode)
        bind(ComboBox_PeakListMode->OnChange,
             [this](TObject* s) { ComboBox_PeakListModeChange(s); });
    for (TCheckBox* box : {CheckBox_DrawPeak_f, CheckBox_DrawPeak_A})
        if (box)
            bind(box->OnClick, [this](TObject* s) { CheckBox_DrawPeakMarkClick(s); });
    if (CheckBox_DrawHW)
        bind(CheckBox_DrawHW->OnClick, [this](TObject* s) { CheckBox_DrawHWClick(s); });
    if (CheckBox_HWInterpolation)
        bind(CheckBox_HWInterpolation->OnClick,
             [this](TObject* s) { CheckBox_HWInterpolationClick(s); });
    if (CheckBox_MarksOverlapAxes)
        bind(CheckBox_MarksOverlapAxes->OnClick,
             [this](TObject* s) { CheckBox_MarksOverlapAxesClick(s); });
    if (TrackBar_Valley)
        bind(TrackBar_Valley->OnChange, [this](TObject* s) { TrackBar_ValleyChange(s); });
    if (TrackBar_SeaLevel)
        bind(TrackBar_SeaLevel->OnChange, [this](TObject* s) { TrackBar_SeaLevelChange(s); });
    // This event passes the series, the point index and a text, so it cannot go through bind,
    // which takes plain notify events; the check for an existing handler is repeated by hand.
    for (TFastLineSeries* series : Series)
        if (series && !series->OnGetMarkText)
            series->OnGetMarkText = [this](TChartSeries* s, int index, UnicodeString& text) {
                SeriesGetMarkText(s, index, text);
            };
    if (BitBtn_CopyPeaks)
        bind(BitBtn_CopyPeaks->OnClick, [this](TObject* s) { BitBtn_CopyPeaksClick(s); });
    if (BitBtn_CopyHW)
        bind(BitBtn_CopyHW->OnClick, [this](TObject* s) { BitBtn_CopyHWClick(s); });
    for (TPxDataGrid* grid : {PxDataGrid_PeakList, PxDataGrid_HW})
        if (grid && !grid->OnMouseDown)
            grid->OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
                PxDataGrid_MouseDown(s, b, sh, x, y);
            };
    if (CheckBox_TriggerOn)
        bind(CheckBox_TriggerOn->OnClick, [this](TObject* s) { CheckBox_TriggerOnClick(s); });
    // Both buttons share one handler, which reads their states and ignores the sender. The two
    // source buttons below work alike.
    for (TRadioButton* button : {RadioButton_TriggerRepeat, RadioButton_TriggerSingle})
        if (button)
            bind(button->OnClick, [this](TObject* s) { RadioButton_TriggerRepeatClick(s); });
    for (TRadioButton* button : {RadioButton_analog, RadioButton_digital})
        if (button)
            bind(button->OnClick, [this](TObject* s) { RadioButton_TriggerSourceClick(s); });
    if (ComboBoxWithIndex_Trigger)
        bind(ComboBoxWithIndex_Trigger->OnChange,
             [this](TObject* s) { ComboBox_TriggerSourceChange(s); });
    if (ComboBox_SpeedInputs)
        bind(ComboBox_SpeedInputs->OnChange, [this](TObject* s) { ComboBox_SpeedInputsChange(s); });
    if (VrNumEdit_TriggerLevel)
        bind(VrNumEdit_TriggerLevel->OnExit,
             [this](TObject* s) { VrNumEdit_TriggerLevelExit(s); });
    if (VrNumEdit_Pretrigger)
        bind(VrNumEdit_Pretrigger->OnExit, [this](TObject* s) { VrNumEdit_PretriggerExit(s); });

    // The source controls start as the source buttons say.
    RadioButton_TriggerSourceClick(nullptr);
}

// ---------------------------------------------------------------- peak list

void TForm_Fennic::ComboBox_PeakListModeChange(TObject* /*Sender*/) {
    // Applies the chosen mode: 0 is off, 1 the normal peak list, 2 the half-value list. Pages and
    // tolerance are set first, old results are cleared next, and only then are the channels
    // redrawn and the lists refilled. Without a selection the index -1 is clamped to 0.
    const int index = ComboBox_PeakListMode ? ComboBox_PeakListMode->ItemIndex() : 0;
    PeakListMode = std::clamp(index, 0, 2);
    PeakMarks = PeakListMode != 0;
    const bool normal = PeakListMode == 1;
    const bool halfValue = PeakListMode == 2;
    // Each result page belongs to a single mode, so mode 0 hides both.
    if (TabSheet_PeakList)
        TabSheet_PeakList->SetTabVisible(normal);
    if (TabSheet_HWList)
        TabSheet_HWList->SetTabVisible(halfValue);
    SetShown(Bevel_PeakListDiv, PeakMarks);
    SetShown(Panel_PeakListDrawSettings, PeakMarks);
    SetShown(Panel_PeakListSeaLevel, PeakMarks);
    // The tolerance bar is offered in mode 1 only, because mode 2 works with a fixed level.
    SetShown(Panel_PeakListValley, normal);
    SetShown(CheckBox_DrawHW, halfValue);
    SetShown(CheckBox_HWInterpolation, halfValue);
    // Mode 2 measures widths at the half-power level whatever the track bar
    // says; back in mode 1 the track bar's value holds again.
    if (halfValue)
        ValleyTolerance = HalfPowerValleyTolerance();
    else if (normal && TrackBar_Valley)
        ValleyTolerance = ValleyToleranceOf(TrackBar_Valley->Position());

    for (int i = 0; i < 4; ++i) {
        FennicChannel* channel = GetChannel(i);
        if (!channel || !channel->IsShown())
            continue;
        // Peaks found under the previous mode must not survive into the redraw below.
        channel->Peaks.clear();
        const auto block = static_cast<unsigned>(i);
        // Both tables are emptied since the mode just left may have filled either one. The block
        // number equals the channel index, so the data of other channels stays.
        for (TPxDataGrid* grid : {PxDataGrid_PeakList, PxDataGrid_HW})
            if (grid)
                grid->ClearData(block);
        if (!PeakMarks && channel->SpectrumSeries)
            channel->SpectrumSeries->Marks()->Visible = false;
    }

    RedrawAllChannels();
    // In mode 0 the work ends here: marks are already hidden, lists empty and the spectra redrawn
    // without peaks.
    if (!PeakMarks)
        return;
    for (int i = 0; i < 4; ++i) {
        FennicChannel* channel = GetChannel(i);
        if (!channel || !channel->IsShown())
            continue;
        // Marks may still be hidden from an earlier mode 0, so they are switched on again before
        // the list is rebuilt.
        if (channel->SpectrumSeries)
            channel->SpectrumSeries->Marks()->Visible = true;
        channel->UpdatePeakList();
    }
    if (PxDataGrid_PeakList)
        PxDataGrid_PeakList->Invalidate();
}

void TForm_Fennic::CheckBox_DrawPeakMarkClick(TObject* /*Sender*/) {
    RedrawAllChannels();
}

void TForm_Fennic::CheckBox_DrawHWClick(TObject* /*Sender*/) {
    // Switching the bands off hides them explicitly before the redraw; switching them on needs
    // nothing but the redraw.
    if (CheckBox_DrawHW && !CheckBox_DrawHW->Checked())
        for (int i = 0; i < 4; ++i)
            if (FennicChannel* channel = GetChannel(i); channel && channel->IsShown())
                channel->HideBands();
    RedrawAllChannels();
}

void TForm_Fennic::CheckBox_HWInterpolationClick(TObject* /*Sender*/) {
    // The choice is stored in every mode, but a redraw is worth its cost only in mode 2, the one
    // that offers this box.
    HWInterpolation = CheckBox_HWInterpolation && CheckBox_HWInterpolation->Checked();
    if (PeakListMode == 2)
        RedrawAllChannels();
}

void TForm_Fennic::CheckBox_MarksOverlapAxesClick(TObject* /*Sender*/) {
    const bool overlap = CheckBox_MarksOverlapAxes && CheckBox_MarksOverlapAxes->Checked();
    // Covers channels that are not shown as well, so their marks already have the right setting
    // when they appear.
    for (int i = 0; i < 4; ++i)
        if (FennicChannel* channel = GetChannel(i); channel && channel->SpectrumSeries) {
            // Labels allowed over the axes stand whole over their peaks.
            channel->SpectrumSeries->Marks()->Clip = !overlap;
            channel->SpectrumSeries->Marks()->InsidePlot = !overlap;
        }
}

void TForm_Fennic::TrackBar_ValleyChange(TObject* /*Sender*/) {
    if (!TrackBar_Valley)
        return;
    const int position = TrackBar_Valley->Position();
    // Change events that leave the position as it was are dropped here, which saves redrawing all
    // channels.
    if (position == ValleyPosition)
        return;
    // Remembered in mode 2 as well, although the tolerance is left alone there. Position 3 gives a
    // tolerance of 65 in the other modes.
    ValleyPosition = position;
    // Mode 2 keeps its half-power level; the position counts once the mode
    // is left.
    if (PeakListMode != 2)
        ValleyTolerance = ValleyToleranceOf(position);
    RedrawAllChannels();
}

void TForm_Fennic::TrackBar_SeaLevelChange(TObject* /*Sender*/) {
    if (!TrackBar_SeaLevel)
        return;
    const int position = TrackBar_SeaLevel->Position();
    if (position == SeaLevelPosition)
        return;
    SeaLevelPosition = position;
    // Position 0 ignores nothing, position 3 gives 30 and the end of the bar gives 100.
    SeaLevel = 10.0 * position;
    RedrawAllChannels();
}

// Colours a peak mark the first time its text is asked for. The text itself is only tested, never
// changed.
void TForm_Fennic::SeriesGetMarkText(TChartSeries* Sender, int ValueIndex,
                                     UnicodeString& MarkText) {
    // An empty text means there is no label to style at this point.
    if (!Sender || MarkText.IsEmpty())
        return;
    // A mark still showing its shadow has not been styled yet.
    TMarksItem& item = Sender->Marks()->Item(ValueIndex);
    if (!item.ShadowVisible)
        return;
    // Clearing the shadow records that this mark is done, so later calls leave its colours alone.
    // Whoever turns the shadow on again gets the mark styled anew, in the series colour of that
    // moment.
    item.ShadowVisible = false;
    item.Color = kPeakMarkColor;
    item.FrameColor = Sender->SeriesColor();
    item.FontColor = Sender->SeriesColor();
}

void TForm_Fennic::BitBtn_CopyPeaksClick(TObject* /*Sender*/) {
    CopyTableToClipboard(PxDataGrid_PeakList);
}

void TForm_Fennic::BitBtn_CopyHWClick(TObject* /*Sender*/) {
    CopyTableToClipboard(PxDataGrid_HW);
}

int TForm_Fennic::CopyTableToClipboard(TPxDataGrid* grid) {
    // Hands back the result of CopyGridToClipboard unchanged; the two button handlers do not use
    // it.
    return CopyGridToClipboard(*this, grid);
}

// Takes the number in the clicked cell as a frequency, brings it into view if necessary and puts a
// cursor on it.
void TForm_Fennic::PxDataGrid_MouseDown(TObject* Sender, TMouseButton Button,
                                        TShiftState /*Shift*/, int X, int Y) {
    auto* grid = dynamic_cast<TPxDataGrid*>(Sender);
    if (!grid || !Chart1)
        return;
    // Starting at -1 makes a click beside the cells recognisable, provided the grid leaves the
    // values alone or sets them negative.
    int col = -1;
    int row = -1;
    grid->MouseToCell(X, Y, col, row);
    if (col < 0 || row < 0)
        return;
    const UnicodeString text = grid->GetCellContent(col, row, 0);
    if (text.IsEmpty())
        return;
    double f = 0.0;
    // Cells holding words or a value that is not finite stop here, before the axis or a cursor is
    // touched.
    if (!TryStrToFloat(text, f) || !std::isfinite(f))
        return;
    TChartAxis* axis = Chart1->BottomAxis();
    // The view moves only when the value lies outside it: with an axis from 100 to 200, clicking
    // 250 recentres and clicking 150 does not. This comes before the cursor test, so the table can
    // be used for navigation with both cursors off.
    if ((f < axis->Minimum() || f > axis->Maximum()) && FreqNavigator) {
        FreqNavigator->center_data(f);
        ApplyDisplayResolution();
        RedrawAllChannels();
    }
    // The right button moves the second cursor, any other button the first.
    CursorT& cursor = Cursors[Button == mbRight ? 1 : 0];
    if (!cursor.Active || !cursor.Tool)
        return;
    cursor.Tool->SetXValue(f);
    UpdateCursorReadouts();
}

// ---------------------------------------------------------------- trigger

void TForm_Fennic::CheckBox_TriggerOnClick(TObject* /*Sender*/) {
    // TriggerMode is 0 while the trigger is off, 1 for repeated and 2 for single triggering. The
    // box decides between 0 and whatever the repetition buttons say.
    const bool on = CheckBox_TriggerOn && CheckBox_TriggerOn->Checked();
    SetShown(GroupBox_TriggerMode, on);
    SetShown(GroupBox_TriggerTiming, on);
    SetShown(GroupBox_TriggerLevel, on);
    // Saved before the mode changes, because the test at the end compares the new state with it.
    const int old = TriggerMode;
    if (on)
        RadioButton_TriggerRepeatClick(nullptr);
    else
        TriggerMode = 0;
    // Called only after TriggerMode has its new value, so that the frame is updated for the state
    // now in force.
    if (FftFrame)
        FftFrame->UpdateOverlapEnabled();
    // Only a real change between off and on runs SwitchOn again. With the old mode 2 and the box
    // still ticked, both sides are true and the measurement is left alone.
    if (on != (old != 0) && SwitchedOn)
        SwitchOn();
}

void TForm_Fennic::RadioButton_TriggerRepeatClick(TObject* /*Sender*/) {
    // The repetition only counts while the trigger is switched on.
    if (!CheckBox_TriggerOn || !CheckBox_TriggerOn->Checked())
        return;
    // With neither button checked the mode keeps its value. A change between repeated and single
    // does not call SwitchOn here.
    if (RadioButton_TriggerRepeat && RadioButton_TriggerRepeat->Checked())
        TriggerMode = 1;
    else if (RadioButton_TriggerSingle && RadioButton_TriggerSingle->Checked())
        TriggerMode = 2;
}

void TForm_Fennic::RadioButton_TriggerSourceClick(TObject* Sender) {
    // A null sender marks a call from the set-up, which must not restart anything. The answer is
    // stored before SwitchOff, so the decision at the end does not depend on what that call
    // changes.
    const bool restart = Sender && SwitchedOn;
    if (restart)
        SwitchOff();
    const bool analog = RadioButton_analog && RadioButton_analog->Checked();
    settingsframe::ArrangeTriggerSource(analog, VrPowerMeter_TriggerLevel, VrNumEdit_TriggerLevel,
                                        Label_CurrentLevel, ComboBox_SpeedInputs,
                                        ComboBoxWithIndex_Trigger);
    // Analog triggering needs a channel, so the selection is taken over here together with its
    // colours. For a digital source TriggerChannel stays as it was.
    if (analog)
        ComboBox_TriggerSourceChange(nullptr);
    UpdateTriggerLevelCaption();
    if (restart)
        SwitchOn();
}

void TForm_Fennic::ComboBox_TriggerSourceChange(TObject* /*Sender*/) {
    const int old = TriggerChannel;
    // Without a valid selection the trigger stays on its channel.
    const int value = ComboBoxWithIndex_Trigger ? ComboBoxWithIndex_Trigger->GetValue() : -1;
    // Accepts only the four channel numbers 0 to 3; the -1 of a missing selector fails this test.
    if (value >= 0 && value < 4)
        TriggerChannel = value;
    // Label and level meter take the colour of the trigger channel. This also happens when the
    // channel has not changed, since the set-up relies on it for the first colouring.
    if (FennicChannel* channel = GetChannel(TriggerChannel)) {
        if (Label_CurrentLevel)
            Label_CurrentLevel->Font().Color = channel->Color;
        if (VrPowerMeter_TriggerLevel)
            VrPowerMeter_TriggerLevel->FillColor = channel->Color;
    }
    UpdateTriggerLevelCaption();
    // Choosing the same channel again leaves a running measurement undisturbed.
    if (TriggerChannel != old && SwitchedOn)
        SwitchOn();
}

void TForm_Fennic::VrNumEdit_TriggerLevelExit(TObject* /*Sender*/) {
    // Leaving the field without a new value does nothing; the comparison is exact.
    if (!VrNumEdit_TriggerLevel || VrNumEdit_TriggerLevel->Value() == TriggerLevel)
        return;
    // Stored and displayed even while the analyzer is off. A running analog trigger gets the new
    // level directly, without SwitchOn, and the value comes from the channel's GetTriggerLevel,
    // not from the field.
    TriggerLevel = VrNumEdit_TriggerLevel->Value();
    UpdateTriggerLevelDisplay();
    if (!SwitchedOn)
        return;
    // Only an analog trigger has a level; a digital one keeps running as is.
    if (auto* analog = dynamic_cast<TVRATrig*>(TriggerModule))
        if (FennicChannel* channel = GetChannel(TriggerChannel))
            analog->SetTriggerLevel(channel->GetTriggerLevel());
}

void TForm_Fennic::VrNumEdit_PretriggerExit(TObject* /*Sender*/) {
    if (!VrNumEdit_Pretrigger || VrNumEdit_Pretrigger->Value() == Pretrigger)
        return;
    Pretrigger = VrNumEdit_Pretrigger->Value();
    // The two times add up to the time window: with a window of 1.0 s, a pre-trigger time of 0.25
    // gives 0.75 and one of 1.5 gives -0.5.
    if (VrNumEdit_Posttrigger && FftFrame)
        VrNumEdit_Posttrigger->SetValue(FftFrame->TimeWindow - Pretrigger);
    // Unlike a new level, a new pre-trigger time is not passed to the running trigger but taken up
    // by running SwitchOn again.
    if (SwitchedOn)
        SwitchOn();
}
