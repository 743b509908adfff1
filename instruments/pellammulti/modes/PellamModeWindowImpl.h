// Bodies of the mode-window skeleton; each window's unit includes this and
// instantiates the skeleton for its channel class.
#pragma once

#include "Buttons.h"
#include "Clipboard.h"
#include "EvalNodes.h"
#include "DefaultReport.h"
#include "Formathelper.h"
#include "Frame_Config_Report.h"
#include "MultiText.h"
#include "ReportPictures.h"
#include "ReportPrinting.h"
#include "ReportTree.h"
#include "ReportVariables.h"
#include "PellamModeWindow.h"
#include "VAZInput.h"
#include "VAZModule.h"

#if __has_include("Frame_Config_MeasurementStorage.h")
#include "Frame_Config_MeasurementStorage.h"
#endif
#if __has_include("Frame_Config_Sensors.h")
#include "Frame_Config_Sensors.h"
#endif

#include <algorithm>
#include <cmath>
#include <iterator>
#include <filesystem>
#include <memory>
#include <utility>
#include <vector>
#include <string>
#include <system_error>

namespace mode_window {

// Removes the folder when it is empty; a folder with files stays.
inline void RemoveEmptyFolder(const UnicodeString& folder) {
    // The path is put into forward slashes first, so that the separator strip below has one
    // character to test.
    std::string path = folder.ToUtf8();
    for (char& c : path)
        if (c == '\\')
            c = '/';
    // Trailing slashes go, but the loop stops at one character, so the root "/" keeps its name.
    // "data/run1//" becomes "data/run1".
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    if (path.empty())
        return;
    // The error_code overloads report failure through ec instead of throwing. A missing or
    // unreadable folder makes one of the two tests false, and a failed removal is ignored, so
    // cleaning up cannot interrupt the end of a measurement.
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec) && std::filesystem::is_empty(path, ec))
        std::filesystem::remove(path, ec);
}

// Lines from L on are set to the floor and the count cut to L; a shorter
// spectrum stays as it is.
inline void TrimSpectrum(float* spectrum, int& lines, double& scale, double spacing, double limit) {
    // Without lines the scale stays untouched too; it is reset to 1 only when there is a spectrum
    // to speak of.
    if (lines <= 0)
        return;
    scale = 1.0;
    // Written as a negated comparison so that a NaN spacing returns here as well as zero or a
    // negative one. The division below needs a positive spacing.
    if (!(spacing > 0))
        return;
    const int keep = static_cast<int>(std::trunc(limit / spacing + 2));
    if (lines > keep && spectrum) {
        for (int i = keep; i < lines; ++i)
            spectrum[i] = 1e-35f;
        lines = keep;
    }
}

// The settings frames' controls the mode windows touch; a frame that does
// not have one yet is left alone.
template <class FrameT> void SetAutosavePattern(FrameT* frame, const UnicodeString& text) {
    // The requires test is made at compile time for the frame class passed in. Where the class has
    // no such member, the branch is discarded and the function does nothing, so the callers need
    // no conditional code of their own. The run-time test then covers a frame or control that has
    // not been created.
    if constexpr (requires { frame->VrStrEdit_Autosave_File->SetText(text); })
        if (frame && frame->VrStrEdit_Autosave_File)
            frame->VrStrEdit_Autosave_File->SetText(text);
}
template <class FrameT> void ArrangeStorageFrame(FrameT* frame) {
    if constexpr (requires { frame->ArrangeControls(); })
        if (frame)
            frame->ArrangeControls();
}
template <class FrameT> void SetSensorHint(FrameT* frame, const UnicodeString& text) {
    if constexpr (requires { frame->Label10->SetCaption(text); })
        if (frame && frame->Label10)
            frame->Label10->SetCaption(text);
}
// "Messhinweise automatisch ins Bemerkungsfeld aufnehmen.", ticked unless
// the frame says otherwise.
template <class FrameT> bool NotesIntoRemark(FrameT* frame) {
    // Three cases give true: a frame class without the check box, a null frame, and a null check
    // box. Only an existing box that is unticked keeps the notes out of the remark in
    // TransferResult.
    if constexpr (requires { frame->CheckBox_SetRemark->Checked(); })
        return !frame || !frame->CheckBox_SetRemark || frame->CheckBox_SetRemark->Checked();
    else
        return true;
}

} // namespace mode_window

// The order of the body matters. The analysis page has to exist before BindChannelControls can
// look its controls up by name, the channels must exist before they are bound, and SetupDisplay
// comes last because by then a channel has its colours, its controls and the shared spectrum
// settings.
template <class ChannelT>
TForm_PellamModeT<ChannelT>::TForm_PellamModeT(TComponent* AOwner, int type,
                                               const ModeWindowTraitsT& traits)
    : TForm_PellamMulti(AOwner, type), Traits(traits),
      FreqAxisConstraints1(5, grid_1_2_5, 0, traits.frequencyLimit, 1, traits.frequencyLimit),
      AmplAxisConstraints1(5, grid_1_2_4_5_8, 0, 1000, 0.1, 1000),
      FreqAxisConstraints2(5, grid_1_2_5, 0, traits.frequencyLimit, 1, traits.frequencyLimit),
      AmplAxisConstraints2(5, grid_1_2_4_5_8, 0, 1000, 0.1, 1000) {
    SpectrumWaitSeconds = traits.averagingSeconds;
    SpectrumSettings.upperFrequency = traits.frequencyLimit;
    // The settings keep addresses of members of this window, so whoever holds the settings, such
    // as the channels, may use them only while the window lives.
    SpectrumSettings.freqConstraints[0] = &FreqAxisConstraints1;
    SpectrumSettings.freqConstraints[1] = &FreqAxisConstraints2;
    SpectrumSettings.amplConstraints[0] = &AmplAxisConstraints1;
    SpectrumSettings.amplConstraints[1] = &AmplAxisConstraints2;
    SpectrumSettings.autoScaleContext = this;
    // The lambda captures nothing and gets the window back through the context pointer set above.
    // Chart 1 goes to the first chart's scaling; any other number goes to the second's.
    SpectrumSettings.autoScaleChart = [](void* context, int chart, int axis) {
        auto* window = static_cast<TForm_PellamModeT*>(context);
        if (chart == 1)
            window->AutoScaleChart1Amplitude(axis);
        else
            window->AutoScaleChart2Amplitude(axis);
    };
    SyncSpectrumSettings();
    BuildAnalysePage();
    BindEventFileHandlers();
    // Both arrays point to the same three objects: AxisChannels keeps the concrete channel type
    // for this template, channels is the array the rest of the window uses. An entry must be
    // changed in both or in neither.
    for (int i = 0; i < 3; ++i) {
        AxisChannels[i] = new ChannelT(this);
        channels[i] = AxisChannels[i];
    }
    Localize();
    InitAxes();
    for (int i = 0; i < 3; ++i) {
        ChannelT& channel = *AxisChannels[i];
        channel.AxisColour = ModeAxisColour(i);
        channel.SeriesColour = ModeSeriesColour(i);
        // The array counts from 0, the control names from 1: axis index 0 is bound to the controls
        // ending in K1.
        BindChannelControls(channel, i + 1);
        channel.SpectrumSettings = &SpectrumSettings;
        channel.SetupDisplay();
    }
    // The handlers are called by hand after the positions are set, so the derived peak limits are
    // set up even if assigning the position raises no change event.
    TrackBar_PeakCutProz->SetPosition(5);
    TrackBar_PeakCutProzChange(TrackBar_PeakCutProz);
    TrackBar_PeakLowLimit->SetPosition(1);
    TrackBar_PeakLowLimitChange(TrackBar_PeakLowLimit);
    VrNumEdit_DelayStart->SetValue(2);
    PageControl_Analyze->SetActivePage(TabSheet_Signal_1);
    dataFolderCreated = false;
    dataFolderChosen = false;
    storageBusy = false;
}

// Destruction does no shutdown work here. Saving the history and switching off belong to
// CloseModeWindow, which has to be called while the window is still whole.
template <class ChannelT> TForm_PellamModeT<ChannelT>::~TForm_PellamModeT() = default;

template <class ChannelT> void TForm_PellamModeT<ChannelT>::CloseModeWindow() {
    // From here on the window takes no new reporter lists: its switch-off
    // below may make the manager send one.
    Destroying = true;
    SaveHistory();
    if (SwitchedOn)
        SwitchOff();
}

// Places the page control and wires its events before the axis pages are built into it. The
// returned top position is handed on to PlaceAnalysePages so that the pages start below what was
// placed first.
template <class ChannelT> void TForm_PellamModeT<ChannelT>::BuildAnalysePage() {
    const int top = PlaceAnalysePage(*this);
    PageControl_Analyze->OnDrawTab = [this](TPageControl* c, int t, const TRect& r, bool a) {
        PageControl_AnalyzeDrawTab(c, t, r, a);
    };
    PageControl_Analyze->OnChange = [this](TObject* s) { PageControl_AnalyzeChange(s); };

    // One set of handlers serves the three axis pages. The handlers tell the axes apart by their
    // sender or arguments, not by separate functions, and they capture this, so they must not
    // outlive the window.
    ModeAxisEventsT events;
    events.chartAllowScroll = [this](TChartAxis* a, double& mn, double& mx, bool& allow) {
        Chart_AllowScroll(a, mn, mx, allow);
    };
    events.chartScroll = [this](TObject* s) { Chart_Scroll(s); };
    events.chartZoom = [this](TObject* s) { Chart_Zoom(s); };
    events.chartDblClick = [this](TObject* s) { Chart_DblClick(s); };
    events.seriesBeforeDraw = [this](TObject* s) { SeriesBeforeDrawValues(s); };
    events.seriesAfterDraw = [this](TObject* s) { SeriesAfterDrawValues(s); };
    events.arrowsClick = [this](TAxisArrowTool* t, bool atStart) {
        ChartTool_Arrows_Click(t, atStart);
    };
    events.zoomInClick = [this](TObject* s) { VrBButton_ZoomIn_Click(s); };
    events.zoomOutClick = [this](TObject* s) { VrBButton_ZoomOut_Click(s); };
    events.peakTableDrawCell = [this](TObject* s, int c, int r, const TRect& rect,
                                      TGridDrawState st) { PeakTableDrawCell(s, c, r, rect, st); };
    events.peakTableMouseUp = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
        PeakTableMouseUp(s, b, sh, x, y);
    };
    events.sortArrowsMouseUp = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
        PeakTableArrows_MouseUp(s, b, sh, x, y);
    };

    // The callback captures the local events by reference, so it may be called only while
    // PlaceAnalysePages is running and must not be stored for later.
    PlaceAnalysePages(*this, top, true, [this, &events](TTabSheet* page, int n) {
        BuildModeAxisPage(this, page, n, events);
    });
}

// Connects a channel to its page's controls by component name. For n = 2 the names are
// "Chart1_Frequenz_K2", "PeakTable1K2" and "TabSheet_Signal_2". The names are the whole link
// between BuildModeAxisPage and the channel, so renaming a control on one side needs the same
// change on the other.
template <class ChannelT>
void TForm_PellamModeT<ChannelT>::BindChannelControls(ChannelT& channel, int n) {
    const std::string axis = std::to_string(n);
    // The target type is deduced from the member itself. A name that is not found, or a control of
    // another class, leaves the member null without a message; SetUpAnalysePage and
    // PrepareMeasurement use several of these pointers without testing them.
    auto bind = [this](auto*& member, const std::string& name) {
        using ControlT = std::remove_reference_t<decltype(*member)>;
        member = dynamic_cast<ControlT*>(FindComponent(UnicodeString(name.c_str())));
    };
    const std::string k = "_K" + axis;
    bind(channel.Chart1_Frequenz, "Chart1_Frequenz" + k);
    bind(channel.Series_f1, "Series_f1" + k);
    bind(channel.Label_Y1Axis, "Label_Y1Axis" + k);
    bind(channel.ChartTool_f1Arrows, "ChartTool_f1Arrows" + k);
    bind(channel.VrBButton_f1ZoomIn, "VrBButton_f1ZoomIn" + k);
    bind(channel.VrBButton_f1ZoomOut, "VrBButton_f1ZoomOut" + k);
    bind(channel.ChartTool_Y1Arrows, "ChartTool_Y1Arrows" + k);
    bind(channel.VrBButton_Y1ZoomIn, "VrBButton_Y1ZoomIn" + k);
    bind(channel.VrBButton_Y1ZoomOut, "VrBButton_Y1ZoomOut" + k);
    bind(channel.Chart2_Frequenz, "Chart2_Frequenz" + k);
    bind(channel.Series_f2, "Series_f2" + k);
    bind(channel.Label_Y2Axis, "Label_Y2Axis" + k);
    bind(channel.ChartTool_f2Arrows, "ChartTool_f2Arrows" + k);
    bind(channel.VrBButton_f2ZoomIn, "VrBButton_f2ZoomIn" + k);
    bind(channel.VrBButton_f2ZoomOut, "VrBButton_f2ZoomOut" + k);
    bind(channel.ChartTool_Y2Arrows, "ChartTool_Y2Arrows" + k);
    bind(channel.VrBButton_Y2ZoomIn, "VrBButton_Y2ZoomIn" + k);
    bind(channel.VrBButton_Y2ZoomOut, "VrBButton_Y2ZoomOut" + k);
    bind(channel.Label_NoData, "Label_NoData" + k);
    // The peak tables and the sort-arrow panels carry the suffix without an underscore, unlike the
    // charts and labels, and therefore do not use k.
    bind(channel.PeakTable1, "PeakTable1K" + axis);
    bind(channel.PeakTable2, "PeakTable2K" + axis);
    bind(channel.Label_WaitComment1, "Label_WaitComment1" + k);
    bind(channel.Label_WaitComment2, "Label_WaitComment2" + k);
    bind(channel.Label_NoChannelData1, "Label_NoChannelData1" + k);
    bind(channel.Label_NoChannelData2, "Label_NoChannelData2" + k);
    bind(channel.TabSheet_Signal, "TabSheet_Signal_" + axis);
    // The sort-arrow panels, for a channel class that keeps them.
    if constexpr (requires { channel.Panel1_fUp; }) {
        bind(channel.Panel1_fUp, "Panel1_fUpK" + axis);
        bind(channel.Panel2_fUp, "Panel2_fUpK" + axis);
        bind(channel.Panel1_AUp, "Panel1_AUpK" + axis);
        bind(channel.Panel2_AUp, "Panel2_AUpK" + axis);
        bind(channel.Panel1_fDown, "Panel1_fDownK" + axis);
        bind(channel.Panel2_fDown, "Panel2_fDownK" + axis);
        bind(channel.Panel1_ADown, "Panel1_ADownK" + axis);
        bind(channel.Panel2_ADown, "Panel2_ADownK" + axis);
    }
}

// The constructor calls this too, and during construction an override in a class derived from this
// one would not run. The autosave pattern is translated anew at each call, so it follows the
// language.
template <class ChannelT> void TForm_PellamModeT<ChannelT>::Localize() {
    TForm_PellamMulti::Localize();
    mode_window::SetAutosavePattern(Frame_Config_MeasurementStorage,
                                    MultiTr(Traits.autosavePattern));
}

// ---------------------------------------------------------------- mode set-up

template <class ChannelT> void TForm_PellamModeT<ChannelT>::HideExtraValueBars() {
    TPanel* panels[] = {Panel_X, Panel_Y, Panel_Z};
    TStatusBar* extra[] = {StatusBar_ExtraValues_X, StatusBar_ExtraValues_Y,
                           StatusBar_ExtraValues_Z};
    TStatusBar* extra2[] = {StatusBar_ExtraValues2_X, StatusBar_ExtraValues2_Y,
                            StatusBar_ExtraValues2_Z};
    // A panel is changed only when it and both of its extra bars exist; an incomplete axis is left
    // as it was.
    for (int i = 0; i < 3; ++i) {
        if (!panels[i] || !extra[i] || !extra2[i])
            continue;
        extra[i]->SetVisible(false);
        extra2[i]->SetVisible(false);
        // The heights are still valid after hiding. The panel moves down by the first bar and
        // loses the height of both: with bars of 20, a panel at top 100 and height 200 goes to top
        // 120 and height 160. The change is relative, so a second call would shrink the panel
        // again.
        const int removed = extra[i]->Height() + extra2[i]->Height();
        panels[i]->SetBounds(panels[i]->Left(), panels[i]->Top() + extra[i]->Height(),
                             panels[i]->Width(), panels[i]->Height() - removed);
    }
}

// Gives the room of the hidden note grid to the comment field. The positions are shifted relative
// to their present values, so this must run once per window.
template <class ChannelT> void TForm_PellamModeT<ChannelT>::HideStorageNoteGrid() {
    const int h = StringGrid_Memo_Storage->Height();
    StringGrid_Memo_Storage->SetVisible(false);
    Panel_Memo_Storage->SetHeight(Panel_Memo_Storage->Height() - h);
    Label_Comment_Storage->SetTop(Label_Comment_Storage->Top() - h);
    // The memo's bounds are read after the panel has shrunk, so a resize that the panel passes on
    // to it is already in these numbers. Moving the top up by h and adding h to the height leaves
    // the bottom edge where it is.
    Memo_Comment_Storage->SetBounds(Memo_Comment_Storage->Left(), Memo_Comment_Storage->Top() - h,
                                    Memo_Comment_Storage->Width(),
                                    Memo_Comment_Storage->Height() + h);
}

template <class ChannelT> void TForm_PellamModeT<ChannelT>::ShowTriaxialSensorHint() {
    mode_window::SetSensorHint(
        Frame_Config_Sensors,
        MultiTr("Sie koennen hier die Sensoren festlegen, die in den Achsen eines 3-Achs-Sensors "
                "messen. Die Auswahl der passenden Messkanaele erfolgt dann automatisch."));
}

// Prepares the analysis page for windows with a spectrum; for the others it returns at once and
// the tab keeps its state. The channels must have been bound before, because the axes are taken
// from their charts.
template <class ChannelT> void TForm_PellamModeT<ChannelT>::SetUpAnalysePage(double fmin) {
    if (!IsSpectrumType())
        return;
    TabSheet_Analyze->SetTabVisible(true);
    for (int i = 0; i < 3; ++i) {
        ChannelT& channel = *AxisChannels[i];
        channel.FreqAxis1 = channel.Chart1_Frequenz->BottomAxis();
        channel.FreqAxis2 = channel.Chart2_Frequenz->BottomAxis();
        // The amplitude axis is the chart's first custom axis, so that axis has to be created
        // before this point and stay at index 0. The frequency axis is the chart's ordinary bottom
        // axis.
        channel.AmplAxis1 = channel.Chart1_Frequenz->CustomAxes()->Items(0);
        channel.AmplAxis2 = channel.Chart2_Frequenz->CustomAxes()->Items(0);
        // The limits are set before the automatic scaling, which then starts from a defined range
        // instead of whatever the chart last showed.
        channel.FreqAxis1->SetMinMax(fmin, Traits.frequencyLimit);
        channel.FreqAxis2->SetMinMax(fmin, Traits.frequencyLimit);
        channel.AmplAxis1->SetMinMax(0.1, 1000);
        channel.AmplAxis2->SetMinMax(0.1, 1000);
        channel.AutoScaleSpectrum(1);
        channel.AutoScaleSpectrum(2);
        AutoScaleChart1Amplitude(i);
        AutoScaleChart2Amplitude(i);
        channel.TabSheet_Signal->SetTabVisible(true);
    }
    // The page is chosen after the loop, when the tabs of the three axes have been made visible.
    PageControl_Analyze->SetActivePage(TabSheet_Signal_1);
}

// Columns 2 to 4 belong to the axes X, Y and Z; row 0 is the header row.
template <class ChannelT> void TForm_PellamModeT<ChannelT>::SetAxisStorageHeaders() {
    StringGrid_Storage->Cells[2][0] = "X(m/s²)";
    StringGrid_Storage->Cells[3][0] = "Y(m/s²)";
    StringGrid_Storage->Cells[4][0] = "Z(m/s²)";
}

// Common set-up for the ship windows, to be run once: several steps move or resize controls
// relative to where they stand, so a repeat would shift them further.
template <class ChannelT> void TForm_PellamModeT<ChannelT>::InitShipMode(const ModeTreeRowT* rows) {
    BuildModeTree(rows, 0);
    HideExtraValueBars();
    TabSheet_Evaluation->SetTabVisible(false);
    ShowTriaxialSensorHint();
    StringGrid_Memo_Storage3->SetVisible(false);
    HideStorageNoteGrid();
    Label_Value->SetLeft(Label_Value->Left() - 15);
    Label_Unit->SetLeft(Label_Unit->Left() - 15);
    MaskEdit_Duration->SetText("00:01:00");
    // The storage layout is built before the history is loaded and before the column widths are
    // adjusted below.
    BuildStorageLayout();
    LoadHistory();
    mode_window::ArrangeStorageFrame(Frame_Config_MeasurementStorage);
    // The 35 pixels taken from column 0 go to column 5, so the total width of the grid's columns
    // does not change.
    StringGrid_Storage->ColWidths[0] = StringGrid_Storage->ColWidths[0] - 35;
    StringGrid_Storage->ColWidths[5] = StringGrid_Storage->ColWidths[5] + 35;
    TabSheet_Analyze->SetCaption(MultiTr("Analyse"));
    // The tab is hidden first and shown again by SetUpAnalysePage when the window has a spectrum.
    // In the reverse order it would stay hidden for good.
    TabSheet_Analyze->SetTabVisible(false);
    Label_Info_FileName->SetCaption("");
    SetUpAnalysePage(Traits.lowestFrequency);
}

// Gathers the report controls of the evaluation page in one bar 40 pixels high at the bottom. The
// controls already exist and are moved here, and one that is missing is passed over.
template <class ChannelT> void TForm_PellamModeT<ChannelT>::BuildEvaluationReportGroup() {
    GroupBox_Report_Evaluation = PlaceControl<TGroupBox>(
        this, TabSheet_Evaluation, "GroupBox_Report_Evaluation", 0,
        TabSheet_Evaluation->ClientHeight() - 40, TabSheet_Evaluation->ClientWidth(), 40);
    GroupBox_Report_Evaluation->SetAlign(alBottom);
    if (Label_UseReport) {
        // The parent is changed before the bounds, because the bounds count from the parent's
        // corner. From left to right the bar holds the label at 8 to 298, the list at 302 to 482
        // and the button at 488 to 578.
        Label_UseReport->SetParent(GroupBox_Report_Evaluation);
        Label_UseReport->SetBounds(8, 17, 290, 16);
        Label_UseReport->SetCaption("Bericht für ...");
    }
    if (ComboBox_ReportTree2) {
        ComboBox_ReportTree2->SetParent(GroupBox_Report_Evaluation);
        ComboBox_ReportTree2->SetBounds(302, 13, 180, 21);
    }
    if (BitBtn_Print_Evaluation) {
        BitBtn_Print_Evaluation->SetParent(GroupBox_Report_Evaluation);
        BitBtn_Print_Evaluation->SetBounds(488, 11, 90, 25);
    }
}

// ----------------------------------------------------------- measurement run

template <class ChannelT> void TForm_PellamModeT<ChannelT>::SyncSpectrumSettings() {
    // The channels see the window's counters and peak limits only through this copy. After a
    // change to one of the four values this has to be called again, otherwise the channels go on
    // working with the old one.
    SpectrumSettings.waitSeconds = SpectrumWaitSeconds;
    SpectrumSettings.secondsSinceStart = SpectrumWaitCount;
    SpectrumSettings.peakCutPercent = PeakCutProz;
    SpectrumSettings.peakLowLimitPercent = PeakLowLimit;
}

// Marks the slots of both charts as empty with -1. Readers such as BuildSpectrumBitmap stop at the
// first negative bin, so a cleared list prints as empty even if no new peaks are found.
template <class ChannelT> void TForm_PellamModeT<ChannelT>::ClearPeakLists(ChannelT& channel) {
    for (int p = 0; p < PeakSlots; ++p) {
        channel.PeakBins1[p] = channel.PeakBins2[p] = -1;
        channel.PeakAmplitudes1[p] = channel.PeakAmplitudes2[p] = -1.0f;
        channel.PeakFrequencies1[p] = channel.PeakFrequencies2[p] = -1.0f;
        channel.PeakAmplitudeRanks1[p] = channel.PeakAmplitudeRanks2[p] = -1;
        channel.PeakFrequencyRanks1[p] = channel.PeakFrequencyRanks2[p] = -1;
    }
}

// Puts the spectrum side back to its start before a run. Modes without a spectrum have nothing to
// reset and report success with 0 as well.
template <class ChannelT> int TForm_PellamModeT<ChannelT>::PrepareMeasurement() {
    if (!IsSpectrumType())
        return 0;
    ResetAnalyseCharts();
    ClearPeakTables();
    SetSpectrumFrequencyLimits();
    SpectrumWaitCount = 0;
    SpectrumWaitSeconds = Traits.averagingSeconds;
    // One second is counted in measuring cycles, so the counter starts at the whole part of the
    // frame rate; CountSecond reloads it the same way.
    SpectrumTicksLeft = static_cast<int>(FrameRate);
    // Needed here because the wait count and wait time have just been reset; the channels would
    // otherwise see the elapsed seconds of the previous run.
    SyncSpectrumSettings();
    for (ChannelT* channel : AxisChannels) {
        // A line count of 0 marks the old spectrum as void: TrimSpectrum, for one, leaves such a
        // spectrum alone.
        channel->SpectrumLines1 = 0;
        channel->SpectrumLines2 = 0;
        channel->MagnitudeModule = nullptr;
        channel->TabSheet_Signal->SetTabVisible(false);
        channel->Label_NoChannelData1->SetVisible(true);
        channel->Label_NoChannelData2->SetVisible(true);
        ClearPeakLists(*channel);
    }
    PageControl_Analyze->SetActivePage(TabSheet_Signal_1);
    Label_Info_FileName->SetCaption("");
    MakeEventSpectrumPath();
    return 0;
}

// Appends to name and does not replace it, so the caller can pass the folder in it. An unknown
// spectrum type returns 1 and leaves name unchanged.
template <class ChannelT> int TForm_PellamModeT<ChannelT>::GetHistoryFileName(UnicodeString& name) {
    switch (Traits.spectrumType) {
    case 161:
        name += "History2631.ini";
        return 0;
    case 141:
        name += "History5349.ini";
        return 0;
    case 154:
        name += "History20283.ini";
        return 0;
    case 152:
        name += "History6954.ini";
        return 0;
    default:
        return 1;
    }
}

// Ends a run in two parts: the spectrum side is written, trimmed and reconnected first, then the
// measurement is logged or, if it never began, its empty folder is removed.
template <class ChannelT> int TForm_PellamModeT<ChannelT>::FinishMeasurement() {
    if (IsSpectrumType()) {
        // The count passes the wait time only when OnMeasuringCycle has connected the weighted
        // averages. With 60 seconds it stands at 60 during the last step of the wait and at 61
        // afterwards, so a run stopped at 60 writes no spectrum.
        const bool shown = SpectrumWaitCount > SpectrumWaitSeconds;
        if (shown && (!Traits.spectrumFileNeedsPath || !EventSpectrumPath.IsEmpty())) {
            // The file is written before the trimming, which overwrites the lines above the limit,
            // shortens the count and resets the scale to 1. Swapping the two would put the cut
            // spectrum into the file.
            WriteEventSpectrumFile();
            for (ChannelT* channel : AxisChannels) {
                mode_window::TrimSpectrum(channel->Spectrum1.get(), channel->SpectrumLines1,
                                          channel->SpectrumScale1, channel->LineSpacing1,
                                          Traits.frequencyLimit);
                mode_window::TrimSpectrum(channel->Spectrum2.get(), channel->SpectrumLines2,
                                          channel->SpectrumScale2, channel->LineSpacing2,
                                          Traits.frequencyLimit);
            }
        }
        for (ChannelT* channel : AxisChannels) {
            channel->SpectrumReady1 = true;
            channel->SpectrumReady2 = true;
        }
        // The averages are detached from their parents before the channel is connected to the
        // active input again, so the finished run's averaging does not stay in the chain.
        for (ChannelT* channel : AxisChannels) {
            if (channel->AverageModule1)
                channel->AverageModule1->DisconnectFromParent();
            if (channel->AverageModule2)
                channel->AverageModule2->DisconnectFromParent();
            channel->ConnectToActiveInput();
        }
        TabSheet_Analyze->SetEnabled(true);
        PageControl1->Invalidate();
    }
    // The countdown ends at or a little below 0; above 0 (or the -1 of a
    // start that never got going) nothing was measured.
    const bool measured = startDelayCountdown <= 0 && startDelayCountdown > -1;
    if (!measured) {
        mode_window::RemoveEmptyFolder(storageFolder);
    } else {
        // Event files are copied only for a run that really measured, and before the protocol is
        // produced.
        if (IsSpectrumType())
            CopyEventFiles();
        Button_ProtocolClick(nullptr);
        // The path is tested here, after the protocol step, and a run without a file leaves no
        // entry in the history.
        if (!storageFilePath.IsEmpty())
            AddToHistory(storageFilePath, 1);
        storageBusy = false;
        BitBtn_Save->SetEnabled(false);
    }
    return 0;
}

// ------------------------------------------------------ interval display

template <class ChannelT> bool TForm_PellamModeT<ChannelT>::CountSecond() {
    // Turns measuring cycles into seconds. At a frame rate of 25 the first 24 calls return false,
    // the 25th returns true and reloads the counter. A rate below 2 makes each call count as a
    // second.
    if (--SpectrumTicksLeft > 0)
        return false;
    SpectrumTicksLeft = static_cast<int>(FrameRate);
    return true;
}

// Runs through three phases, told apart by SpectrumWaitCount: below the wait time a countdown is
// shown, at the wait time the weighted averages are connected, and above it the charts are
// refreshed. PrepareMeasurement sets the count back to 0 and so starts the sequence.
template <class ChannelT> void TForm_PellamModeT<ChannelT>::OnMeasuringCycle() {
    if (!IsSpectrumType())
        return;
    bool ready = true;
    // A cycle counts only when each active axis has delivered both of its spectra. Inactive axes
    // are not waited for, since they would hold the countdown up for good.
    for (ChannelT* channel : AxisChannels)
        if (channel->IsAxisActive() && !(channel->SpectrumReady1 && channel->SpectrumReady2))
            ready = false;
    // The flags are cleared even when the cycle does not count, so the channels have to report
    // both spectra anew before the next call.
    for (ChannelT* channel : AxisChannels) {
        channel->SpectrumReady1 = false;
        channel->SpectrumReady2 = false;
    }
    if (!ready)
        return;
    if (SpectrumWaitCount < SpectrumWaitSeconds) {
        if (!CountSecond())
            return;
        // The wait labels are shown at the first counted second. Inactive axes get none, and in a
        // mode with assessment 8 the second chart gets none either.
        if (SpectrumWaitCount == 0) {
            const bool unweightedOnly = currentMode && currentMode->assessment == 8;
            for (ChannelT* channel : AxisChannels) {
                const bool active = channel->IsAxisActive();
                channel->Label_WaitComment1->SetVisible(active);
                channel->Label_WaitComment2->SetVisible(active && !unweightedOnly);
            }
        }
        // Taken before the count goes up. With a wait of 3 seconds the captions show 3, 2 and 1 at
        // the first three counted seconds; the fourth leads into the next branch. The value 1
        // selects the singular word.
        const int remaining = static_cast<int>(std::trunc(SpectrumWaitSeconds - SpectrumWaitCount));
        ++SpectrumWaitCount;
        SyncSpectrumSettings();
        const UnicodeString caption = MultiTr("Bitte warten Sie. Anzeige erfolgt in ") +
                                      UnicodeString(std::to_string(remaining).c_str()) + " " +
                                      MultiTr(remaining == 1 ? "Sekunde" : "Sekunden");
        for (ChannelT* channel : AxisChannels) {
            if (!channel->IsAxisActive())
                continue;
            channel->Label_WaitComment1->SetCaption(caption);
            channel->Label_WaitComment2->SetCaption(caption);
        }
    } else if (SpectrumWaitCount == SpectrumWaitSeconds) {
        // One more second passes here, so that the caption with "1" stands for its full second
        // before the labels disappear.
        if (!CountSecond())
            return;
        for (ChannelT* channel : AxisChannels) {
            channel->ConnectWeightedAverage();
            channel->Label_WaitComment1->SetVisible(false);
            channel->Label_WaitComment2->SetVisible(false);
        }
        // Moves the count past the wait time, which makes this branch run once per measurement and
        // tells FinishMeasurement and TransferResult that a spectrum exists. The equality can be
        // met only if the wait time is a whole number of seconds.
        ++SpectrumWaitCount;
        SyncSpectrumSettings();
    } else if (PageControl1->ActivePage() == TabSheet_Analyze) {
        RefreshChart1Spectra();
        RefreshChart2Spectra();
    }
}

template <class ChannelT> void TForm_PellamModeT<ChannelT>::RefreshChart1Spectra() {
    for (ChannelT* channel : AxisChannels)
        channel->UpdateSpectrum(1);
}

template <class ChannelT> void TForm_PellamModeT<ChannelT>::RefreshChart2Spectra() {
    if (!currentMode)
        return;
    for (int i = 0; i < 3; ++i) {
        ChannelT* channel = AxisChannels[i];
        const int weighting = currentMode->weightType[i];
        // The second chart needs a weighting on the axis while the measurement runs. With the
        // window switched off it is updated whatever the weighting, and otherwise a running axis
        // without weighting shows the note in place of data.
        if ((weighting != fwUnweighted && weighting != fwAxisOff) || !SwitchedOn) {
            channel->UpdateSpectrum(2);
        } else {
            channel->Label_NoChannelData2->SetCaption(
                MultiTr("Diese Messung ermoeglicht keine Bewertung"));
            channel->Label_NoChannelData2->SetVisible(true);
        }
    }
}

// --------------------------------------------------------- result transfer

template <class ChannelT> bool TForm_PellamModeT<ChannelT>::TransferResult() {
    // Copies the present measurement into a new result and hands it to the storage. The result is
    // completed in a unique_ptr first, so an early return discards it and leaves the storage as it
    // was. False means nothing was stored.
    const MeasurementModeT* mode = currentMode;
    if (!mode)
        return false;
    auto owned = std::make_unique<ResultT>();
    ResultT& result = *owned;
    result.mode = mode;
    static const char* const axisNames[] = {"X", "Y", "Z"};
    for (int i = 0; i < 3; ++i) {
        ChannelT* channel = AxisChannels[i];
        // The four result values are copied for the three axes alike; the mode's axis mask decides
        // only about the sensor and channel below.
        result.value[i] = channel->ResultValues[0];
        result.crestFactor[i] = channel->ResultValues[1];
        result.mtvv[i] = channel->ResultValues[2];
        result.vdv[i] = channel->ResultValues[3];
        // Bit i of the mask stands for axis i: a mask of 5 has bits 0 and 2 set and asks for
        // inputs on X and Z, but not on Y.
        if (mode->axisMask & (1u << i)) {
            VAZInput* input = channel->EngineInput();
            if (!input) {
                // A measured axis without an input gives no result; say which
                // axis, so that the user does not take the old caption for a
                // stored measurement.
                Label_Command->SetCaption(
                    Format(MultiTr("Die Messwerte wurden nicht uebertragen: die Achse %s hat "
                                   "keinen Eingang."),
                           UnicodeString(axisNames[i])));
                return false;
            }
            result.sensor[i] = input->GetSensorDescr();
            result.channel[i] = input->GetChannelID();
        }
    }
    result.total = totalValue;
    result.duration = measuredTime;
    result.time = startTime;
    // The window's own fields come before the plausibility check, and noteText is read only after
    // both, so notes added by either step reach the remark and the caption.
    FillWindowResultFields(result);
    result.CheckPlausibility(weakSignal, overloadSeen);
    if (mode_window::NotesIntoRemark(Frame_Config_MeasurementStorage))
        result.remarks += UnicodeString("\n") + result.noteText;
    // The same test as in FinishMeasurement: a run that ended during the countdown gets no link to
    // a spectrum file.
    if (SpectrumWaitCount > SpectrumWaitSeconds)
        result.fftDataFile = EventSpectrumPath;
    // The common window tests the storage limit before it asks for the
    // transfer; a full storage takes nothing.
    if (measurementStorage.size() >= MultiStorageCapacity)
        return false;
    // The text is copied because ownership of the result passes to AddToStorage in the next step;
    // result must not be used after that.
    const UnicodeString notes = result.noteText;
    // With the second header row the grid is full one result earlier.
    if (AddToStorage(std::move(owned)) != 0) {
        Label_Command->SetCaption(
            MultiTr("Messwertspeicher ist voll. Die Messwerte koennen nicht uebertragen werden."));
        return false;
    }
    UnicodeString caption = MultiTr("Die Messwerte wurden in den Messwertspeicher uebertragen.");
    if (!notes.IsEmpty())
        caption += UnicodeString(" ") + MultiTr("Achtung!") + notes;
    Label_Command->SetCaption(caption);
    SelectLastStorageRow();
    return true;
}

// ------------------------------------------------------------ printing

template <class ChannelT> void TForm_PellamModeT<ChannelT>::PrintEvaluationReport() {
    // The ship windows print the storage report from any page; the others
    // print what the storage or the evaluation page shows, and nothing
    // elsewhere.
    TTabSheet* page = PageControl1->ActivePage();
    if (!Traits.printsEvaluations || page == TabSheet_Storage)
        PrintStorageReport();
    else if (page == TabSheet_Evaluation)
        PrintDailyExposureReport();
}

template <class ChannelT> void TForm_PellamModeT<ChannelT>::PrintDailyExposureReport() {
    // The focused row may lie below a day, for instance on one of its measurements, so the search
    // climbs to the nearest daily exposure. With no focus or no such ancestor nothing is printed.
    EvalRowT* day = EvalRowOf(cxTreeList_Eval->FocusedNode());
    while (day && !(day->node && day->node->IsDailyExposure()))
        day = day->parent;
    if (!day)
        return;
    // The report names the day's first measurement: depth first, a row
    // without children handing on to its next sibling. The walk stays below
    // the day: an empty day must not print the next day's measurement.
    auto nextSibling = [day](const EvalRowT* row) -> EvalRowT* {
        const EvalRowT* parent = row->parent;
        if (!parent || row == day)
            return nullptr;
        // The loop ends one child early because a match at the last position has no sibling to
        // return.
        for (int i = 0; i + 1 < parent->ChildCount(); ++i)
            if (parent->Child(i) == row)
                return parent->Child(i + 1);
        return nullptr;
    };
    const ResultT* result = nullptr;
    for (EvalRowT* row = day; row && !result;) {
        // A row takes its measurement from its source node, if it has one. The loop ends at the
        // first result found or when no row is left.
        if (const EvalRowT* source = row->node ? row->node->GetSourceNode() : nullptr)
            result = source->result;
        if (!result)
            row = row->ChildCount() > 0 ? row->Child(0) : nextSibling(row);
    }
    if (!result)
        return;
    // The report reads its data from these members, so they are set before printing. The numbers
    // and the list are emptied so that nothing from an earlier storage report is carried over.
    reportResult = result;
    reportNode = day;
    reportNumbers[0] = reportNumbers[1] = 0;
    reportResults.clear();
    // Without a template in the list there is nothing to print, and the call ends quietly.
    if (ComboBox_ReportTree2 && ComboBox_ReportTree2->Items()->Count() > 0 && Frame_Config_Report &&
        Frame_Config_Report->ReportTree2)
        PrintReportTree(Frame_Config_Report->ReportTree2, printer);
}

// ------------------------------------------------------------ reports

template <class ChannelT> ModeReportWindowT TForm_PellamModeT<ChannelT>::ReportWindow() const {
    // The two ship windows share the remaining types and are told apart by class name, so renaming
    // the class TForm_Pellam20283 would give it the other ship window's reports. The last case
    // also catches every class not named before.
    if (IsWholeBodyType())
        return ModeReportWindowT::wholeBody;
    if (IsHandArmType())
        return ModeReportWindowT::handArm;
    return ClassName() == "TForm_Pellam20283" ? ModeReportWindowT::ship20283
                                              : ModeReportWindowT::ship6954;
}

template <class ChannelT> void TForm_PellamModeT<ChannelT>::InitReportTree() {
    if (!Frame_Config_Report)
        return;
    const ModeReportWindowT window = ReportWindow();
    const bool spectrum = IsSpectrumType();
    struct TreeT {
        TReportTree* tree;
        TComboBox* combo;
        int number;
    };
    const TreeT trees[] = {{Frame_Config_Report->ReportTree1, ComboBox_ReportTree1, 1},
                           {Frame_Config_Report->ReportTree2, ComboBox_ReportTree2, 2}};
    for (const TreeT& t : trees) {
        // The second tree is set up only for windows that print evaluations, while its
        // configuration name is set further down in either case.
        if (t.tree == nullptr || (t.number == 2 && !Traits.printsEvaluations))
            continue;
        // The two index lists select from the common variable array what this window offers as
        // text and as pictures, so the trees can share one array.
        const ModeReportIndexesT offered = ModeReportOffered(window, t.number, spectrum);
        const ModeReportIndexesT pictures = ModeReportPictures(window, t.number, spectrum);
        t.tree->SetVariableNameArray(reportValues, 110);
        t.tree->SetVariableIndexArray(offered.indexes, offered.count);
        t.tree->SetGraphicVariablesIndexArray(pictures.indexes, pictures.count);
        t.tree->SetReportComboBox(t.combo);
    }
    // Each tree keeps its templates under keys of its own, also where the
    // second tree offers nothing: the settings write both, and under one
    // name each would read the other's templates back.
    if (trees[0].tree)
        trees[0].tree->SetConfigName("");
    if (trees[1].tree)
        trees[1].tree->SetConfigName("Tree2");
}

template <class ChannelT> void TForm_PellamModeT<ChannelT>::AddReportTemplates() {
    // Windows without evaluations have a single report and use the common window's templates; the
    // rest of this method builds one example for each tree.
    if (!Traits.printsEvaluations) {
        TForm_PellamMulti::AddReportTemplates();
        return;
    }
    InitReportTree();
    if (!Frame_Config_Report)
        return;
    // One font for both templates: the second starts in the 10 points the
    // first one's body left.
    TFont font;
    font.Name = "Arial";
    font.Color = clBlack;
    font.Size = 16;
    struct TemplateT {
        TReportTree* tree;
        const char* name;
        int logoMaximum;
    };
    const TemplateT templates[] = {
        {Frame_Config_Report->ReportTree1, "Beispielbericht 1", 100},
        {Frame_Config_Report->ReportTree2, "Beispielbericht 2", IsHandArmType() ? 200 : 100}};
    int kind = 1;
    for (const TemplateT& t : templates) {
        // The number is taken before the null test, so the second template stays kind 2 even when
        // the first tree is missing.
        const int thisKind = kind++;
        if (t.tree == nullptr)
            continue;
        TTreeNode* report = t.tree->AddReport(MultiTr(t.name));
        AddServiceLogo(t.tree, report, t.logoMaximum);
        // Position starts afresh for each template, while the font is passed by reference and
        // carries on from one to the next.
        int x = 20;
        int y = 20;
        AddReportText(report, t.tree, x, y, font, thisKind);
        AddReportFooter(t.tree, report, font, true);
        t.tree->ExpandReports();
    }
}

template <class ChannelT>
void TForm_PellamModeT<ChannelT>::AddReportText(TTreeNode* report, TReportTree* tree, int& x,
                                                int& y, TFont& font, int kind) {
    AddModeReportText(ReportWindow(), tree, report, x, y, font, kind);
}

// Report variables 104, 105 and 106 stand for the spectrum pictures of X, Y and Z. Null means no
// picture: another variable, an empty storage, or an axis the selected measurement did not cover.
template <class ChannelT>
PrintableReportVariable* TForm_PellamModeT<ChannelT>::GetReportPicture(int variable) {
    if (variable < 104 || variable > 106 || measurementStorage.empty())
        return nullptr;
    const int axis = variable - 104;
    const ModeReportWindowT window = ReportWindow();
    if (window == ModeReportWindowT::handArm || window == ModeReportWindowT::wholeBody) {
        // Grid rows include the headers, the storage does not. With a summary row there are two
        // header rows, so grid row 2 is stored result 0; a selected header row gives a negative
        // index and no picture.
        const int headerRows = storageSummaryRow ? 2 : 1;
        const int index = StringGrid_Storage->Row() - headerRows;
        if (index < 0 || index >= static_cast<int>(measurementStorage.size()))
            return nullptr;
        const MeasurementModeT* mode = measurementStorage[static_cast<std::size_t>(index)]->mode;
        const int id = mode ? mode->id : 0;
        if (window == ModeReportWindowT::handArm) {
            // Modes 50 and 79 cover the three axes, modes 51, 52 and 53 just X, Y and Z in turn.
            // For mode 52 only axis 1 passes.
            const bool measured = id == 50 || id == 79 || id == 51 + axis;
            if (!measured)
                return nullptr;
        } else if ((id == 97 && axis < 2) || (id == 98 && axis == 2)) {
            return nullptr;
        }
    }
    std::unique_ptr<TVectorPicture> drawing;
    TBitmap* bitmap = BuildSpectrumBitmap(axis, &drawing);
    // The new report variable receives both the raw bitmap and the vector drawing. If no bitmap
    // was made, the drawing is dropped here.
    return bitmap ? new ChartReportVariable(bitmap, std::move(drawing)) : nullptr;
}

// Draws both charts of one axis with title, units and peak lists into a picture. The caller owns
// the returned bitmap and must delete it, as BitBtn_ChartOutClick does through a unique_ptr.
// Passing drawing also asks for the vector form.
template <class ChannelT>
TBitmap*
TForm_PellamModeT<ChannelT>::BuildSpectrumBitmap(int axis,
                                                 std::unique_ptr<TVectorPicture>* drawing) {
    if (axis < 0 || axis > 2 || AxisChannels[axis] == nullptr)
        return nullptr;
    ChannelT& channel = *AxisChannels[axis];
    TChart* first = channel.Chart1_Frequenz;
    TChart* second = channel.Chart2_Frequenz;
    // Both charts must exist and be visible; a half picture is not made.
    if (first == nullptr || second == nullptr || !first->Visible() || !second->Visible())
        return nullptr;
    const int w = std::max(first->Width(), 0);
    const int h1 = std::max(first->Height(), 0);
    const bool ship = ReportWindow() == ModeReportWindowT::ship20283 ||
                      ReportWindow() == ModeReportWindowT::ship6954;

    // The measurement shown: the running one, else the selected stored one.
    const MeasurementModeT* mode = nullptr;
    if (SwitchedOn) {
        mode = currentMode;
    } else {
        // With nothing running and nothing stored there is no measurement to name, so the first
        // chart is drawn alone, without title, units or peaks.
        if (measurementStorage.empty())
            return DrawReportPicture(
                       w, h1, [&](TCanvas& canvas) { DrawReportChart(canvas, *first, 0, 0); },
                       drawing)
                .release();
        const int headerRows = storageSummaryRow ? 2 : 1;
        const int index = StringGrid_Storage->Row() - headerRows;
        if (index >= 0 && index < static_cast<int>(measurementStorage.size())) {
            const ResultT& shown = *measurementStorage[static_cast<std::size_t>(index)];
            startTime = shown.time;
            mode = shown.mode;
        }
    }
    // SubString counts from 1: axis 1 takes the second character and gives "Y ".
    UnicodeString label = UnicodeString("XYZ").SubString(axis + 1, 1) + " ";
    // For place 7 of the whole-body modes the axis letters are replaced by the labels of the two
    // measuring points, and the third axis has none.
    if (IsWholeBodyType() && mode && mode->place == 7) {
        const char* const seatLabels[] = {"Z1 ", "Z2 ", ""};
        label = seatLabels[axis];
    }
    const TDateTime start(startTime);
    const UnicodeString title = label + "- " + MultiTr("Achse") + (ship ? "      " : "     ") +
                                DateToStr(start) + " " + TimeToStr(start);
    UnicodeString unit = u"m/s\u00B2";
    // The ship windows can measure in other quantities and units, so the unit follows the mode:
    // quantity 1 with unit 1 gives mm/s. A combination not listed leaves the unit blank, while the
    // other windows keep m/s².
    if (ship && mode) {
        const bool acceleration = mode->quantityIndex == 0;
        const bool velocity = mode->quantityIndex == 1;
        const bool metres = mode->unitIndex == 0;
        const bool millimetres = mode->unitIndex == 1;
        unit = acceleration && metres        ? UnicodeString(u"m/s\u00B2")
               : acceleration && millimetres ? UnicodeString(u"mm/s\u00B2")
               : velocity && metres          ? UnicodeString("m/s")
               : velocity && millimetres     ? UnicodeString("mm/s")
                                             : UnicodeString();
    }
    const int h2 = std::max(second->Height(), 0);
    // A strip of 30 pixels between the charts holds the upper unit text. With chart heights of 200
    // and 180 the picture is 410 high and the second chart starts at 230.
    const int height = h1 + 30 + h2;
    const auto draw = [&](TCanvas& canvas) {
        // The upper chart's texts go where its picture ends, the lower
        // chart's where the upper one's width ends, the peak lists beside
        // them: each step is cut at the picture's edges of its time.
        DrawReportChart(canvas, *first, 0, 0, true);
        canvas.PushView(TRect{0, 0, w, h1});
        canvas.Font.SetHeight(14);
        canvas.Font.Color = clBlack;
        canvas.Brush.Color = first->Color();
        canvas.TextOut(w - 180, 1, title);
        canvas.TextOut(5, h1 - 30, unit);
        canvas.PopView();

        canvas.PushView(TRect{0, 0, w, height});
        DrawReportChart(canvas, *second, 0, height - h2);
        canvas.TextOut(5, height - 30, unit);
        canvas.PopView();

        canvas.Pen.Color = clBlack;
        canvas.Pen.Width = 1;
        canvas.Brush.Color = clWhite;
        const auto peakList = [&](int y, const PeakIntsT& bins, const PeakFloatsT& frequencies,
                                  const PeakFloatsT& amplitudes) {
            canvas.TextOut(w + 35, y, "Hz");
            canvas.TextOut(w + 85, y, unit);
            canvas.MoveTo(w, y + 14);
            canvas.LineTo(w + 125, y + 14);
            y += 16;
            // At most 14 peaks are listed, and the first empty slot ends the list, so the peaks
            // have to be stored without gaps. The negated comparison also stops at a NaN
            // frequency.
            for (int i = 0; i < 14; ++i) {
                const auto k = static_cast<std::size_t>(i);
                if (k >= std::size(bins) || bins[k] < 0 || !(frequencies[k] > 0))
                    break;
                UnicodeString number = IntToStr(i + 1);
                // One-digit numbers get a leading blank so that they line up better with 10 to 14.
                if (i + 1 < 10)
                    number = UnicodeString(" ") + number;
                UnicodeString frequency;
                UnicodeString amplitude;
                DoubleToEngineering(frequencies[k], frequency);
                DoubleToEngineering(amplitudes[k], amplitude);
                canvas.TextOut(w, y, number);
                canvas.TextOut(w + 30, y, frequency);
                canvas.TextOut(w + 90, y, amplitude);
                canvas.MoveTo(w, y + 14);
                canvas.LineTo(w + 125, y + 14);
                y += 16;
            }
        };
        peakList(5, channel.PeakBins1, channel.PeakFrequencies1, channel.PeakAmplitudes1);
        // The second list starts 5 pixels below the top of the second chart, as the first one does
        // for the upper chart.
        peakList(height - h2 + 5, channel.PeakBins2, channel.PeakFrequencies2,
                 channel.PeakAmplitudes2);
        // FrameRect draws its border with the brush, not the pen, so the brush has to be black
        // here. The frame includes the 150 pixels added on the right for the peak lists, whose
        // lines end at 125.
        canvas.Brush.Color = clBlack;
        canvas.FrameRect(TRect{0, 0, w + 150, height});
    };
    return DrawReportPicture(w + 150, height, draw, drawing).release();
}

template <class ChannelT> void TForm_PellamModeT<ChannelT>::BitBtn_ChartOutClick(TObject*) {
    // The shown page's tag names the axis; the "Info" page has none.
    TTabSheet* page = PageControl_Analyze ? PageControl_Analyze->ActivePage() : nullptr;
    if (page == nullptr || page->Tag < 0 || page->Tag > 2)
        return;
    // The clipboard is emptied even if no picture could be made, so an older picture is not pasted
    // by mistake.
    std::unique_ptr<TBitmap> bitmap(BuildSpectrumBitmap(page->Tag));
    Clipboard()->Clear();
    if (bitmap)
        Clipboard()->Assign(*bitmap);
}

// Checks that the visible page has something selected and then leaves the printing to
// Button_PrintClick. Row 0 is a header, and so is row 1 when the summary row is shown: the offset
// of 1 then makes row 2 the first that prints. The evaluation page needs a focused node instead.
template <class ChannelT> void TForm_PellamModeT<ChannelT>::PrintReport() {
    const int row = StringGrid_Storage->Row();
    if (!Traits.printsEvaluations) {
        if (row != 0)
            Button_PrintClick(nullptr);
        return;
    }
    TTabSheet* page = PageControl1->ActivePage();
    const int offset = storageSummaryRow ? 1 : 0;
    if ((page == TabSheet_Storage && row - offset > 0) ||
        (page == TabSheet_Evaluation && cxTreeList_Eval->FocusedNode() != nullptr))
        Button_PrintClick(nullptr);
}

// The spectrum branch's files, charts and settings, one header each.
#include "ModeEventFilesImpl.h"
#include "ModeChartsImpl.h"
#include "ModeSettingsImpl.h"
