// Analyzer window: the set-up steps at the end of construction (reporter tree,
// cursors, frequency axis, settings frames, trigger and display controls) and
// the routines that follow a change of the analysis parameters, the visible
// range or the input's low-pass corner.
#include "FennicForm.h"

#include "FennicChannel.h"
#include "FennicFrameBearing.h"
#include "FennicFrameBearingDB.h"
#include "FennicFrameLimit.h"
#include "FennicFrameFFT.h"
#include "FennicFrameMarkers.h"
#include "FennicFrameResampling.h"
#include "FennicSignalFrames.h"
#include "Formathelper.h"
#include "FennicSettingsPieces.h"
#include "Numinputhelper.h"
#include "SysUtils.h"
#include "TreeList.h"

#include <cmath>

using fennic::T;

// ---------------------------------------------------------------- set-up steps

void TForm_Fennic::InitOutputs() {
    // The two roots are handed over for InitTree to fill in. Without the tree view they stay as
    // they were, and the output kinds and handlers are still set up.
    if (TreeView_Outputs)
        InitTree(TreeView_Outputs, OutputsRoot, OutputsUsedRoot);
    ClickBesideNode = false;
    // E-mail, large display, radio socket, digital output.
    for (int kind : {1, 2, 3, 4})
        SupportedOutputKinds.push_back(kind);
    BindHandlers();
}

// The handlers of this file's part of the window, where the form has not
// bound them already; the reporter menu's items are made here.
void TForm_Fennic::BindHandlers() {
    // The test on MenuItem_Use makes the block run once: after the first pass the pointer is set,
    // and a further call adds no second set of items.
    if (PopupMenu_Tree && !MenuItem_Use) {
        // The form's menu may bring its three items already; they are taken
        // as they are, else made here.
        const char* names[3] = {"MenuItem_Use", "MenuItem_Release", "MenuItem_Props"};
        const char* captions[3] = {"Verwenden", "Freigeben", "Eigenschaften"};
        TMenuItem* items[3] = {};
        TMenuItem* root = PopupMenu_Tree->Items();
        for (int i = 0; i < 3; ++i) {
            // Items are matched by position, not by name. A menu that brings one item keeps it as
            // "use", and the loop appends the other two behind it, so the order use, release,
            // properties holds.
            items[i] = i < root->Count() ? root->Items(i) : nullptr;
            if (!items[i]) {
                items[i] = new TMenuItem(this);
                items[i]->SetCaption(T(captions[i]));
                root->Add(items[i]);
            }
            // The name is set on items the menu brought as well, so all three can be found under
            // the same names whatever their source.
            items[i]->SetName(names[i]);
        }
        MenuItem_Use = items[0];
        MenuItem_Release = items[1];
        MenuItem_Props = items[2];
        // A handler the item already carries stays in place; replacing it here would cut off what
        // the form had bound.
        if (!MenuItem_Use->OnClick)
            MenuItem_Use->OnClick = [this](TObject* s) { MenuItem_UseClick(s); };
        if (!MenuItem_Release->OnClick)
            MenuItem_Release->OnClick = [this](TObject* s) { MenuItem_ReleaseClick(s); };
        if (!MenuItem_Props->OnClick)
            MenuItem_Props->OnClick = [this](TObject* s) { MenuItem_PropsClick(s); };
    }
    // Fills an event that is still empty and leaves a bound one alone, which also makes repeated
    // calls harmless. The event is taken by reference, so callers must test the control for null
    // before naming its member.
    auto bind = [](TNotifyEvent& event, TNotifyEvent handler) {
        if (!event)
            event = std::move(handler);
    };
    if (VrPowerButton1)
        bind(VrPowerButton1->OnClick, [this](TObject* s) { VrPowerButton1Click(s); });
    if (Button_Settings)
        bind(Button_Settings->OnClick, [this](TObject* s) { Button_SettingsClick(s); });
    if (Button_Clone)
        bind(Button_Clone->OnClick, [this](TObject* s) { Button_CloneClick(s); });
    if (BitBtn_Copy)
        bind(BitBtn_Copy->OnClick, [this](TObject* s) { BitBtn_CopyClick(s); });
    if (cxComboBox_Mode)
        bind(cxComboBox_Mode->OnChange, [this](TObject* s) { ComboBox_ModeChange(s); });
    if (Button_AddChannel)
        bind(Button_AddChannel->OnClick, [this](TObject* s) { Button_AddChannelClick(s); });
    if (Button_RemoveChannel)
        bind(Button_RemoveChannel->OnClick, [this](TObject* s) { Button_RemoveChannelClick(s); });
    if (Button_PrinterSettings)
        bind(Button_PrinterSettings->OnClick,
             [this](TObject* s) { Button_PrinterSettingsClick(s); });
    if (Button_Print)
        bind(Button_Print->OnClick, [this](TObject* s) { Button_PrintClick(s); });
    if (Chart1)
        bind(Chart1->OnClick, [this](TObject* s) { Chart1Click(s); });
    // The mouse, popup and page events below have signatures other than TNotifyEvent, so they
    // cannot go through bind and repeat its empty test by hand.
    if (Chart1 && !Chart1->OnMouseDown)
        Chart1->OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
            Chart1MouseDown(s, b, sh, x, y);
        };
    if (TreeView_Outputs) {
        if (!TreeView_Outputs->OnMouseDown)
            TreeView_Outputs->OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState sh,
                                                   int x, int y) {
                TreeView_OutputsMouseDown(s, b, sh, x, y);
            };
        if (!TreeView_Outputs->OnContextPopup)
            TreeView_Outputs->OnContextPopup = [this](TObject* s, TPoint p, bool& handled) {
                TreeView_OutputsContextPopup(s, p, handled);
            };
    }
    if (PageControl_Settings && !PageControl_Settings->OnChanging)
        PageControl_Settings->OnChanging = [this](TObject* s, bool& allow) {
            PageControl_SettingsChanging(s, allow);
        };
    if (PageControl_Limits) {
        if (!PageControl_Limits->OnChanging)
            PageControl_Limits->OnChanging = [this](TObject* s, bool& allow) {
                PageControl_LimitsChanging(s, allow);
            };
        if (!PageControl_Limits->OnUpdateTabColor)
            PageControl_Limits->OnUpdateTabColor = [this](TObject* s, int index) {
                PageControl_LimitsUpdateTabColor(s, index);
            };
        if (!PageControl_Limits->OnCopySettings)
            PageControl_Limits->OnCopySettings = [this](TObject* s, int index) {
                PageControl_LimitsCopySettings(s, index);
            };
    }
}

// Puts both cursors into the off state and ties each one's tool, check box, label and group
// together in Cursors. The local arrays run in parallel: index 0 is cursor 1 and index 1 is cursor
// 2 in each of them, so an entry must be added or moved in all at once.
void TForm_Fennic::InitCursors() {
    TCursorTool* tools[2] = {ChartTool_Cursor1, ChartTool_Cursor2};
    TCheckBox* boxes[2] = {CheckBox_Cursor1_Active, CheckBox_Cursor2_Active};
    TLabel* labels[2] = {Label_f1, Label_f2};
    TGroupBox* groups[2] = {GroupBox_Cursor1, GroupBox_Cursor2};
    const TColor pens[2] = {clTeal, clFuchsia};
    const double pixels[2] = {100.0, 200.0};
    FennicChannel* first = GetChannel(0);
    for (std::size_t c = 0; c < 2; ++c) {
        if (boxes[c])
            boxes[c]->SetChecked(false);
        if (TCursorTool* tool = tools[c]) {
            tool->SetActive(false);
            tool->Pen.Color = pens[c];
            // Both cursors start on the first channel's spectrum; without that channel the tool
            // gets no series.
            tool->Series = first ? first->SpectrumSeries : nullptr;
        }
        // The record is filled even when its controls are missing, so its pointers may be null and
        // users of Cursors have to test them.
        CursorT& cursor = Cursors[c];
        cursor.Tool = tools[c];
        cursor.FreqLabel = labels[c];
        cursor.GroupBox = groups[c];
        cursor.ActiveBox = boxes[c];
        cursor.DefaultPixel = pixels[c];
        cursor.Active = false;
    }
    if (GroupBox_CursorDiff)
        GroupBox_CursorDiff->Hide();
    // Cleared before the handlers are bound, so the first cursor move they receive finds the flag
    // in a defined state.
    QuietCursorMove = false;
    BindCursorHandlers();
}

// Binds the axis handlers, arranges the channel axes and connects the navigator to this form. The
// settings frames should exist by then if the axis is to open on the analysis range, since that
// range is read from FftFrame.
void TForm_Fennic::InitFrequencyAxis() {
    BindAxisHandlers();
    ArrangeChannelAxes();
    if (FreqConstraints)
        FreqConstraints->set_free_grid();
    if (FreqNavigator) {
        // The two callbacks form a pair around a range change: cursor positions are saved as
        // pixels before it and restored after it, so the cursors keep their place on the screen
        // while the frequencies under them change. The form travels as an untyped context pointer,
        // which must therefore point to a TForm_Fennic.
        FreqNavigator->before_change = [](void* window) {
            static_cast<TForm_Fennic*>(window)->SaveCursorPixels();
        };
        FreqNavigator->before_change_context = this;
        FreqNavigator->after_change = [](void* window) {
            auto* form = static_cast<TForm_Fennic*>(window);
            form->RestoreCursorPixels();
            // The unit boxes keep clear of the first frequency label.
            for (int i = 0; i < form->NumChannels; ++i)
                if (FennicChannel* channel = form->GetChannel(i))
                    channel->PlaceUnitBox();
        };
        FreqNavigator->after_change_context = this;
        // The first scaling comes after both callbacks and their contexts are set, so that a
        // callback raised by it finds the form.
        if (FftFrame)
            FreqNavigator->auto_scale(FftFrame->AnalysisFmin, FftFrame->AnalysisFmax);
    }
    // These buttons mirror the navigator's own zoom buttons: where the one is visible, the other
    // is enabled.
    if (BitBtn_fZoomOut && VrBButton_fZoomOut)
        BitBtn_fZoomOut->SetEnabled(VrBButton_fZoomOut->Visible());
    if (BitBtn_fZoomIn && VrBButton_fZoomIn)
        BitBtn_fZoomIn->SetEnabled(VrBButton_fZoomIn->Visible());
    ScrollAxis = nullptr;
}

// Creates the frames of the settings pages. Each creation is guarded by its pointer, so a second
// call makes no duplicates, but the signals frame and the channels' limit frames are initialised
// on each call. A missing tab sheet leaves its frame without that parent, yet still created and
// initialised.
void TForm_Fennic::CreateSettingsFrames() {
    // The markers, bearing and bearing catalogue frames join with the
    // display and bearing functions; the export and order-analysis frames
    // are here.
    if (!OrderMarkersFrame && !FreqMarkersFrame) {
        OrderMarkersFrame = new TFrame_Markers(this);
        OrderMarkersFrame->SetName("Frame_Marker_o");
        FreqMarkersFrame = new TFrame_Markers(this);
        FreqMarkersFrame->SetName("Frame_Marker_f");
        for (TFrame_Markers* frame : {OrderMarkersFrame, FreqMarkersFrame}) {
            if (TabSheet_Markers)
                frame->SetParent(TabSheet_Markers);
            frame->SetAlign(alClient);
            // The flag tells the two otherwise equal frames apart: true for the order markers,
            // false for the frequency markers.
            frame->Init(frame == OrderMarkersFrame);
        }
        // MarkersFrame points at the frame in use. It starts on the frequency markers, so the
        // order frame is hidden to match; both share one page and fill it, and would otherwise
        // cover each other.
        OrderMarkersFrame->SetVisible(false);
        MarkersFrame = FreqMarkersFrame;
    }
    if (!ExportFrame) {
        ExportFrame = new TFrame_ExportFyx(this);
        ExportFrame->SetName("Frame_Export");
        if (TabSheet_DataTransfer)
            ExportFrame->SetParent(TabSheet_DataTransfer);
        ExportFrame->SetAlign(alClient);
        ExportFrame->Init();
    }
    if (!BearingFrame) {
        BearingFrame = new TFrame_Bearing(this, this);
        if (TabSheet_BearingDiagnostics)
            BearingFrame->SetParent(TabSheet_BearingDiagnostics);
        BearingFrame->SetAlign(alClient);
        BearingFrame->InitTree();
    }
    if (!BearingDBFrame) {
        // Over the whole client area, hidden until the user table's import
        // button shows it in place of the chart.
        BearingDBFrame = new TFrame_BearingDB(this);
        BearingDBFrame->SetName("Frame_BearingDB");
        BearingDBFrame->SetParent(this);
        BearingDBFrame->SetAlign(alClient);
        BearingDBFrame->Hide();
    }
    // This frame is made only when FftFrame exists, so the FFT frame has to be created before this
    // method runs.
    if (!ResamplingFrame && FftFrame) {
        ResamplingFrame = new TFrame_Resampling(this);
        ResamplingFrame->SetName("Frame_Resampling");
        if (TabSheet_Resampling)
            ResamplingFrame->SetParent(TabSheet_Resampling);
        ResamplingFrame->SetAlign(alClient);
        ResamplingFrame->Initialize();
    }
    if (Frame_Signals)
        Frame_Signals->Init();
    // The loop covers all four possible channels rather than NumChannels; GetChannel gives null
    // for a channel that does not exist, and that one is skipped.
    for (int i = 0; i < 4; ++i)
        if (FennicChannel* channel = GetChannel(i))
            channel->InitLimitFrames();
}

// Sets the trigger to its starting state. Values are assigned before the editors are set up
// because the editors receive them as arguments: the level starts at 1.0 and the pretrigger at 0.
void TForm_Fennic::InitTriggerControls() {
    ArrangePeakAndTriggerPages();
    TriggerLevelValue = 0.0;
    TriggerLevel = 1.0;
    if (VrNumEdit_TriggerLevel)
        VrNumEdit_TriggerLevel->SetupValues(10000.0, TriggerLevel, 0.001);
    if (Label_CurrentLevel)
        Label_CurrentLevel->SetCaption("--");
    if (VrPowerMeter_TriggerLevel) {
        VrPowerMeter_TriggerLevel->UnitsText = "";
        VrPowerMeter_TriggerLevel->SetValue(0.0);
        VrPowerMeter_TriggerLevel->SetMaxValue(1.1);
    }
    Pretrigger = 0.0;
    if (VrNumEdit_Pretrigger)
        VrNumEdit_Pretrigger->SetupValues(60.0, Pretrigger, 0.0);
    // Internal index 1 is the item "1" (channel 1); 0 is the reference "In".
    if (ComboBoxWithIndex_Trigger)
        ComboBoxWithIndex_Trigger->SetItemIndex(1);
    // List position and channel number differ by one, as item 1 stands for channel index 0. Both
    // are set before the change handler is called by hand, so it works on a consistent pair.
    TriggerChannel = 0;
    ComboBox_TriggerSourceChange(nullptr);
    // Cleared after the handler has run, so set-up ends without a trigger module whatever the
    // handler chose.
    TriggerModule = nullptr;
}

// Sets each control to its start value and then calls its change handler directly with a null
// sender. The call makes the dependent state follow even if the control is missing or setting it
// raised no event, so these handlers must cope with a null sender and with null controls.
void TForm_Fennic::InitDisplayControls() {
    SetWidth(512);

    if (cxComboBox_Mode)
        cxComboBox_Mode->SetItemIndex(0);
    ComboBox_ModeChange(nullptr);
    // Assigned after the mode handler, so these start values win over anything the handler
    // derived. Mode 0 is also the value at which UpdateProcessData returns without computing.
    AnalysisMode = 0;
    EnvelopeFactor = 1.0;

    // The step lists offer the scroll steps in percent of the axis span.
    DiffPercent = {10, 20, 50, 100};
    // Both lists are filled in the order of DiffPercent, so an item's position is also its index
    // there. Hence position 0 below selects 10 % for the Y steps and position 2 selects 50 % for
    // the frequency steps.
    for (TComboBox* steps : {ComboBox_YDiff, ComboBox_fDiff}) {
        if (!steps)
            continue;
        steps->Items()->Clear();
        for (double percent : DiffPercent)
            steps->Items()->Add(FloatToStr(percent) + " %");
    }
    if (ComboBox_YDiff)
        ComboBox_YDiff->SetItemIndex(0);
    ComboBox_YDiffChange(nullptr);
    if (ComboBox_fDiff)
        ComboBox_fDiff->SetItemIndex(2);
    ComboBox_fDiffChange(nullptr);

    // The order of the buttons counts where ZoomMode is used as an index; both start at the first
    // entry.
    ZoomButtons = {SpeedButton_ZoomMax, SpeedButton_ZoomOneScale, SpeedButton_SplitZoomMax,
                   SpeedButton_SplitZoomOneScale};
    ZoomMode = 0;

    if (ComboBox_PhaseSize) {
        ComboBox_PhaseSize->Items()->Clear();
        // Item order carries the meaning, from amplitude alone to phase alone; the texts are
        // translated, so code must go by position.
        for (const char* text : {"nur Amplitude anzeigen", "vorwiegend Amplitude anzeigen",
                                 "vorwiegend Phase anzeigen", "nur Phase anzeigen"})
            ComboBox_PhaseSize->Items()->Add(T(text));
        ComboBox_PhaseSize->SetItemIndex(0);
    }
    ComboBox_PhaseSizeChange(nullptr);

    for (TTabSheet* page : {TabSheet_ExtendedFFT, TabSheet_BearingDiagnostics})
        if (page)
            page->SetTabVisible(false);

    if (TrackBar_SeaLevel)
        TrackBar_SeaLevel->SetPosition(TrackBar_SeaLevel->Min());
    TrackBar_SeaLevelChange(nullptr);
    // Half of the bar's maximum, e.g. position 50 for a maximum of 100, while the sea level above
    // starts at its minimum.
    if (TrackBar_Valley)
        TrackBar_Valley->SetPosition(TrackBar_Valley->Max() / 2);
    TrackBar_ValleyChange(nullptr);
    if (CheckBox_MarksOverlapAxes)
        CheckBox_MarksOverlapAxes->SetChecked(false);
    CheckBox_MarksOverlapAxesClick(nullptr);

    if (ComboBox_PeakListMode) {
        ComboBox_PeakListMode->Items()->Clear();
        for (const char* text : {"ausgeschaltet", "normal", "Halbwertsbreite"})
            ComboBox_PeakListMode->Items()->Add(T(text));
        ComboBox_PeakListMode->SetItemIndex(0);
    }
    ComboBox_PeakListModeChange(nullptr);
    if (TabSheet_Peak)
        TabSheet_Peak->SetTabVisible(true);
    if (CheckBox_HWInterpolation)
        CheckBox_HWInterpolation->SetChecked(false);
    CheckBox_HWInterpolationClick(nullptr);

    if (TabSheet_Resampling)
        TabSheet_Resampling->SetTabVisible(false);
    if (TimerPanel1)
        TimerPanel1->SetPreString(T("Einschwingen:"));
    if (PageControl_Peak && TabSheet_PeakSettings)
        PageControl_Peak->SetActivePage(TabSheet_PeakSettings);
    if (PageControl_Settings && TabSheet_Mode)
        PageControl_Settings->SetActivePage(TabSheet_Mode);

    // CompressView is to start from the expanded state, so the flag is set before the call. The
    // height comes last because compressing may change it: a set minimum height wins, otherwise
    // the present height is kept.
    Expanded = true;
    CompressView();
    SetHeight(Constraints.MinHeight > 0 ? Constraints.MinHeight : Height());
}

// ---------------------------------------------------------------- analysis routines

void TForm_Fennic::UpdateProcessData() {
    // In mode 0 there are no analysis parameters to derive, so the visible lines and the start
    // button are left alone too.
    if (AnalysisMode == 0)
        return;
    // The axis kind decides which frame computes. With an order axis but no resampling frame
    // nothing is computed; there is no fall-back to the FFT frame.
    if (OrderAxis) {
        if (ResamplingFrame)
            ResamplingFrame->ComputeProcessData();
    } else if (FftFrame) {
        FftFrame->ComputeProcessData();
    }
    // The posttrigger is what remains of the time window, e.g. a window of 2.0 with a pretrigger
    // of 0.5 leaves 1.5. It is read after the computation above so that a new window length
    // counts.
    if (VrNumEdit_Posttrigger && FftFrame)
        VrNumEdit_Posttrigger->SetValue(FftFrame->TimeWindow - Pretrigger);
    UpdateVisibleLines();
    UpdateStartEnabled();
}

// Parameters are recomputed first, then a running analyzer is switched on again so that it works
// with them. When it is off, the new values wait for the next start.
void TForm_Fennic::SettingsChanged() {
    UpdateProcessData();
    if (SwitchedOn)
        SwitchOn();
}

// Derives what one pixel of the chart covers on the frequency axis. An axis from 0 to 1000 Hz over
// 500 pixels gives 2 Hz at a unit factor of 1.
void TForm_Fennic::UpdateDisplayResolution() {
    if (!Chart1)
        return;
    TChartAxis* axis = Chart1->BottomAxis();
    const double span = std::fabs(axis->Maximum() - axis->Minimum());
    const int w = Chart1->ChartWidth();
    // Before the chart is laid out its width may be zero; the last resolution is then kept instead
    // of dividing by it.
    if (w <= 0)
        return;
    // In the units of the analysed lines: Hz, or orders on the order axis
    // whatever rotation unit is chosen.
    DisplayResolution = GetFrequencyUnitFactor() * span / w;
    if (AnalysisMode != 0) {
        // Detail finer than the analysis does not exist, so the coarser value counts: with 2 Hz
        // per pixel and an analysis resolution of 3.125 Hz, the result is 3.125 Hz.
        const double resolution = GetResolution();
        if (resolution > DisplayResolution)
            DisplayResolution = resolution;
    }
    UpdateVisibleLines();
}

// Refreshes the resolution label and then the number of analysis lines within the visible axis. A
// span of 1000 Hz at 1.5625 Hz gives 640. The label comes first, so it is updated or hidden even
// when the count below cannot be formed.
void TForm_Fennic::UpdateVisibleLines() {
    ShowResolution();
    const double r = GetResolution();
    // Written as a negated comparison so that NaN leaves here as well as zero and negative values.
    if (!(r > 0.0) || !Chart1)
        return;
    TChartAxis* axis = Chart1->BottomAxis();
    // The span in the resolution's units (orders on the order axis).
    const double lines =
        std::floor(GetFrequencyUnitFactor() * (axis->Maximum() - axis->Minimum()) / r + 0.5);
    // A count beyond the int range cannot be shown; such an axis is broken.
    if (!(std::fabs(lines) < 2e9))
        return;
    // The test above must precede this cast: converting NaN or a double outside the int range is
    // undefined in C++.
    const int n = static_cast<int>(lines);
    if (OrderAxis) {
        if (ResamplingFrame)
            ResamplingFrame->ShowVisibleLines(n);
    } else if (FftFrame) {
        FftFrame->ShowVisibleLines(n);
    }
}

void TForm_Fennic::ShowResolution() {
    if (!Label_Resolution)
        return;
    const double r = GetResolution();
    // Without a usable resolution the label is hidden, so no stale number stays beside the chart.
    if (!(r > 0.0) || !std::isfinite(r)) {
        Label_Resolution->SetVisible(false);
        return;
    }
    UnicodeString text;
    if (OrderAxis) {
        UnicodeString value;
        DoubleToEngineering(r, value);
        text = T("Auflösung") + ": " + value;
    } else {
        // Values below 1 Hz are shown in millihertz: 0.390625 is passed on as 390.625 with the
        // unit mHz, while 1.0 itself still reads in Hz.
        const bool big = r >= 1.0;
        text = T("Frequenzauflösung:") + " " + settingsframe::Fixed(big ? r : r * 1000.0, 1) +
               " " + (big ? "Hz" : "mHz");
    }
    Label_Resolution->SetCaption(text);
    // Placed anew on each call, six pixels right of the zoom button, so the label follows when the
    // button has moved.
    if (VrBButton_fZoomOut) {
        Label_Resolution->SetLeft(VrBButton_fZoomOut->Left() + VrBButton_fZoomOut->Width() + 6);
        Label_Resolution->SetTop(VrBButton_fZoomOut->Top() + 1);
    }
    Label_Resolution->SetVisible(true);
}

// Recomputes the display resolution and passes it to the result sets of each channel, from
// kSpectrum up to and including kCoherence. If the chart is missing or has no width, the previous
// value is passed on.
void TForm_Fennic::ApplyDisplayResolution() {
    UpdateDisplayResolution();
    for (int i = 0; i < NumChannels; ++i) {
        FennicChannel* channel = GetChannel(i);
        if (!channel)
            continue;
        for (int k = FennicChannel::kSpectrum; k <= FennicChannel::kCoherence; ++k)
            if (FFTDataT* set = channel->ResultSet(k))
                set->SetDisplayResolution(DisplayResolution);
    }
}

// Carries a new low-pass corner to everything bounded by it: the range list, the envelope, the
// limit curves, the analysis maximum and last the axis. InputLowPass is in Hz, while the range
// list works in the chosen unit; with HzToUnit at 60, 500 Hz becomes 30000.
void TForm_Fennic::ApplyInputLowPass() {
    const double fc = InputLowPass;
    if (FftFrame && FftFrame->AnalysisRange) {
        FftFrame->AnalysisRange->ChangeHiMax(fc * HzToUnit);
        FftFrame->AnalysisRange->FillValues();
    }
    if (BearingFrame)
        BearingFrame->SetEnvelopeMax(fc);
    // The last row of a frequency limit curve runs up to fc.
    for (int i = 0; i < 4; ++i)
        if (FennicChannel* channel = GetChannel(i); channel && channel->FrequencyLimitFrame)
            channel->FrequencyLimitFrame->SetMaxFrequency(fc);
    if (FftFrame) {
        // In mode 0 the whole band up to the corner is used. Otherwise the editor's value counts,
        // converted back to Hz, and is read after the range list was refilled so that a change
        // made there is included.
        if (AnalysisMode == 0)
            FftFrame->AnalysisFmax = fc;
        else if (FftFrame->VrNumEdit_fAnalyzedMax)
            FftFrame->AnalysisFmax = FftFrame->VrNumEdit_fAnalyzedMax->Value() * UnitToHz;
    }
    // The constraint is moved before the axis range is updated, so the update already works
    // against the new upper bound.
    if (FreqConstraints)
        FreqConstraints->set_max_range(fc);
    UpdateFrequencyAxisRange();
}

// Translates the host's channel number into a window channel. In layout 2, host 1 gives channel
// index 0, host 4 and host 0 both give index 3, and 5 or -1 gives null. In other layouts the
// numbers agree.
FennicChannel* TForm_Fennic::GetChannelForHostIndex(int hostIndex) const {
    if (HostChannelLayout == 2) {
        // The host's channel 0 is the reference input, channel 4.
        if (hostIndex == 0)
            return GetChannel(3);
        if (hostIndex >= 1 && hostIndex <= 4)
            return GetChannel(hostIndex - 1);
        return nullptr;
    }
    return GetChannel(hostIndex);
}

// Restarts the elapsed time and works out the total expected. Without an FFT frame the elapsed
// time is cleared but the previous total stays.
void TForm_Fennic::ResetLostMeasuringTime() {
    MeasuringTime = 0.0;
    if (!FftFrame)
        return;
    if (FftFrame->CheckBox_StatOn && FftFrame->CheckBox_StatOn->Checked() &&
        FftFrame->RadioButton_StatInfinite && FftFrame->RadioButton_StatInfinite->Checked()) {
        // Averaging without end has no total; the huge value stands in for it and keeps
        // comparisons with the elapsed time working.
        MaxMeasuringTime = 1e9;
    } else if (OrderAxis && ResamplingFrame) {
        double revolutions = 0.0;
        if (ResamplingFrame->ComboBox_AngleWindow) {
            const int position = ResamplingFrame->ComboBox_AngleWindow->ItemIndex();
            // With nothing selected the position is -1; revolutions then stays 0 and so does the
            // total.
            if (position >= 0 && position < static_cast<int>(ResamplingFrame->AngleWindows.size()))
                revolutions = ResamplingFrame->AngleWindows[static_cast<std::size_t>(position)];
        }
        const double fmin = ResamplingFrame->RotationFmin;
        // The lowest speed gives the longest time. Ten revolutions at an fmin of 5 per second take
        // 2 s, and four averages make 8 s; an fmin of zero gives 0 instead of a division by zero.
        MaxMeasuringTime =
            fmin > 0.0 ? revolutions * (1.0 / fmin) * FftFrame->GetNumAverages() : 0.0;
    } else {
        // The settling time still to run is part of the wait, so 2 s of settling before 8 s of
        // measuring gives 10 s.
        const double settling = TimerPanel1 ? TimerPanel1->RemainingTime : 0.0;
        MaxMeasuringTime = settling + FftFrame->MeasuringTime;
    }
}
