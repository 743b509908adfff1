// The Analyse page of the wind-turbine window: the live band signal and
// spectrum of a running measurement, or the stored time data and spectrum of
// the measurement selected in the storage grid; the unit texts, the switch
// between clock time and elapsed time, the picture of an axis' charts and
// the erasing of a measurement's files.
#include "Pellam3834Form.h"
#include "TimeFileLines.h"

#include "Buttons.h"
#include "Chart.h"
#include "Clipboard.h"
#include "ComCtrls.h"
#include "Dialogs.h"
#include "ExtCtrls.h"
#include "Formathelper.h"
#include "Graphics.h"
#include "Grids.h"
#include "MultiText.h"
#include "PellamModeLayout.h"
#include "ReportPictures.h"
#include "StdCtrls.h"
#include "SysUtils.h"
#include "VrExtra.h"
#include "WindDataFiles.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

namespace {

// Date-times and time axes count in days, so seconds are multiplied by this before they go onto an
// axis or are added to a date. Five seconds are 5 / 86400, about 0.0000579 days.
constexpr double kSecondInDays = 1.0 / 86400.0;

// The reader answers the page shows the format message for.
bool NotTheFormat(int answer) {
    // An answer of 4 or 5 does two things in ShowStoredMeasurement: coming from the spectrum file
    // it keeps the time file from being read, and from either file it ends in the message with
    // both shown names cleared. Other non-zero answers do neither.
    return answer == 4 || answer == 5;
}

// The text serves the label on the page and the exported picture. BuildChartBitmap splits it at
// the line breaks and draws one text line for each part, so a change to the breaks changes the
// picture too.
UnicodeString NoFftMessage() {
    return MultiTr("Zu diesem Ereignis sind keine FFT-Daten vorhanden. \nDie Abspeicherung von "
                   "FFT-Daten erfolgt fruehestens \n20 Sekunden nach dem Start der betreffenden "
                   "Messung.");
}

UnicodeString ElapsedCaption() {
    return MultiTr("Zeit seit Start (hh:mm:ss)");
}

UnicodeString ClockCaption() {
    return MultiTr("Uhrzeit");
}

// Null is accepted, so callers can pass a control or the result of a failed cast without a test of
// their own.
void ShowControl(TControl* control, bool visible) {
    if (control)
        control->SetVisible(visible);
}

// The axis' charts, table and sort arrows shown or hidden together.
void ShowAxisCharts(TComponent* form, Pellam3834Channel& channel, int n, bool visible) {
    // The number n counts from 1 and is the suffix of the component names, so axis index 0 is
    // passed as 1 and finds "Panel_fUpK1". A panel that isn't found becomes null in the cast and
    // is skipped by ShowControl.
    ShowControl(channel.Chart_Time, visible);
    ShowControl(channel.Chart_Frequenz, visible);
    ShowControl(channel.PeakTable, visible);
    for (const char* stem : {"Panel_fUpK", "Panel_fDownK", "Panel_AUpK", "Panel_ADownK"})
        ShowControl(dynamic_cast<TControl*>(form->FindComponent(UnicodeString(stem) + IntToStr(n))),
                    visible);
}

} // namespace

// Both arguments are flags: velocity selects speed over acceleration, mm selects millimetres over
// metres. Callers pass a mode's quantityIndex and unitIndex, so 0 and 1 give mm/s².
UnicodeString TForm_Pellam3834::BandUnitText(int velocity, int mm) {
    if (velocity)
        return mm ? UnicodeString("mm/s") : UnicodeString("m/s");
    return mm ? UnicodeString(u"mm/s\u00B2") : UnicodeString(u"m/s\u00B2");
}

// Grid row 0 is the heading, so row 1 belongs to index 0 of measurementStorage. A Tag of 1 or
// less, the heading row and a row beyond the storage give null. The storage keeps ownership, so
// the pointer must not be used after the entry is erased.
ResultT* TForm_Pellam3834::SelectedStoredResult() const {
    if (StringGrid_Storage == nullptr || StringGrid_Storage->Tag <= 1)
        return nullptr;
    const int index = StringGrid_Storage->Row() - 1;
    if (index < 0 || index >= static_cast<int>(measurementStorage.size()))
        return nullptr;
    return measurementStorage[static_cast<std::size_t>(index)].get();
}

void TForm_Pellam3834::ShowBandUnits(int velocity, int mm) {
    const UnicodeString unit = BandUnitText(velocity, mm);
    for (Pellam3834Channel* channel : AxisChannels) {
        if (channel == nullptr)
            continue;
        if (channel->Label_tYAxis)
            channel->Label_tYAxis->SetCaption(unit);
        if (channel->Label_fYAxis)
            channel->Label_fYAxis->SetCaption(unit);
        // Cells is indexed by column, then row: this is the heading of the third column, the one
        // with the amplitudes' unit.
        if (channel->PeakTable)
            channel->PeakTable->Cells[2][0] = UnicodeString(" ") + unit;
    }
}

// Fills the page from one of two sources: while switched on, the running bands with their saved
// axes, otherwise the selected stored measurement. The strip is settled after that, since its
// state depends on which charts the chosen branch left visible.
void TForm_Pellam3834::UpdateAnalysePage() {
    ArrangeAnalysePage();
    if (SwitchedOn) {
        const MeasurementModeT* mode = currentMode;
        const int band = mode ? mode->place : 0;
        // Without a mode the key is 0. The index may be negative for a key that names no band, so
        // it is tested before it is used on Bands or WindState.bands.
        const int b = WindBandIndex(band);
        for (int a = 0; a < 3; ++a) {
            Pellam3834Channel& channel = *AxisChannels[a];
            ShowAxisCharts(this, channel, a + 1, true);
            // Messages about stored data have no place over live charts.
            ShowControl(channel.Label_NoData, false);
            ShowControl(channel.Label_NoFFTData, false);
        }
        ShowSortArrows();
        if (mode)
            ShowBandUnits(mode->quantityIndex, mode->unitIndex);
        ResetAnalyseCharts();
        ClearPeakTables();

        // The saved axes come back first, then the ranges and navigators follow them, and the
        // charts are redrawn on that basis. Automatic scaling comes after the redraw and only
        // where it is pending, otherwise it would replace the restored scale.
        RestoreBandTimeAxes(band);
        for (Pellam3834Channel* channel : AxisChannels) {
            channel->RefreshTimeRange(true);
            for (AxisNavigatorT* navigator :
                 {channel->TimeNavigator.get(), channel->TimeAmplNavigator.get()})
                if (navigator)
                    navigator->update_visibility();
        }
        RefreshBandTimeCharts();
        for (int a = 0; a < 3 && b >= 0; ++a) {
            Pellam3834Channel::BandT& data = AxisChannels[a]->Bands[b];
            if (data.timeAutoScalePending) {
                AutoScaleTimeValues(a);
                // Clearing the flag makes the scaling happen once, so later updates keep the scale
                // saved for the band. ShowLoadedAxes raises it again for the bands of an axis.
                data.timeAutoScalePending = false;
            }
        }

        RestoreBandSpectrumAxes(band);
        // The limits are set before the channels refresh their frequency range and navigators, so
        // that these work with the band now shown and not with the one before.
        if (b >= 0)
            FreqAxisConstraints.set_minmax(WindState.bands[b].lowerFrequency,
                                           WindState.bands[b].upperFrequency);
        for (Pellam3834Channel* channel : AxisChannels) {
            channel->RefreshFrequencyRange();
            for (AxisNavigatorT* navigator :
                 {channel->FreqNavigator.get(), channel->AmplNavigator.get()})
                if (navigator)
                    navigator->update_visibility();
        }
        RefreshSpectra();
    } else {
        ShowStoredMeasurement();
    }

    // The strip below the axis pages belongs to the charts, not to "Info".
    const bool info = PageControl_Analyze && PageControl_Analyze->ActivePage() == TabSheet_Info;
    TControl* strip[] = {TrackBar_PeakCutProz, TrackBar_PeakLowLimit, Label_PeakCutProz,
                         Label_PeakLowLimit,   Image_PeakIdentLess,   Image_PeakIdentMany,
                         Image_PeakCarpetLess, Image_PeakCarpetMany,  Bevel_Analyze_1,
                         Bevel_Analyze_2,      Bevel_Analyze_3,       Bevel_Analyze_4,
                         BitBtn_ChartOut};
    for (TControl* control : strip)
        ShowControl(control, !info);
    if (!info) {
        // The first axis stands for the three, because the charts of the axes are shown and hidden
        // together here. The test must come after the branches above, which decide that
        // visibility.
        const bool charts = AxisChannels[0] && AxisChannels[0]->Chart_Time &&
                            AxisChannels[0]->Chart_Time->Visible();
        for (TControl* control : {static_cast<TControl*>(TrackBar_PeakCutProz),
                                  static_cast<TControl*>(TrackBar_PeakLowLimit),
                                  static_cast<TControl*>(BitBtn_ChartOut)})
            if (control)
                control->SetEnabled(charts);
    }
    if (TabSheet_Analyze)
        TabSheet_Analyze->Repaint();
}

// Works in stages: find out which files are new, read the spectrum, read the time data, then set
// up the charts. ShownTimeDataFile and ShownSpectrumFile name what is in memory, so a measurement
// already on the page is not read again and keeps its charts as they are. Clearing a name forces
// the next read.
void TForm_Pellam3834::ShowStoredMeasurement() {
    // The value -1 means that no file has answered yet. 0 stands for data ready to show, whether
    // just read or still in memory.
    int answer = -1;
    const ResultT* result = SelectedStoredResult();
    bool noSelection = result == nullptr;
    bool loaded = false;
    // A time-data file cut inside a line, told once when it is shown.
    UnicodeString tornFile;
    if (result) {
        const MeasurementModeT* mode = result->mode;
        const int band = mode ? mode->place : 0;
        const int b = WindBandIndex(band);
        const UnicodeString& timeName = result->timeDataFile;
        const UnicodeString& spectrumName = result->fftDataFile;
        const bool timeNeeded = !timeName.IsEmpty() && timeName != ShownTimeDataFile;
        const bool spectrumNeeded = !spectrumName.IsEmpty() && spectrumName != ShownSpectrumFile;
        // Taken before the names below are overwritten. Afterwards both names would match and
        // ShowLoadedAxes would not run for the new data.
        loaded = timeNeeded || spectrumNeeded;
        if (loaded) {
            if (mode)
                ShowBandUnits(mode->quantityIndex, mode->unitIndex);
            if (b >= 0 && mode) {
                // The stored mode's limits replace those in the window state before the files are
                // read, because ShowLoadedAxes later sets the frequency axes from this band.
                Pellam3834BandStateT& state = WindState.bands[b];
                state.lowerFrequency = static_cast<double>(mode->GetLowerBandLimit(band));
                state.upperFrequency = static_cast<double>(mode->GetUpperBandLimit(band));
                // The stored band counts as averaged.
                BandSecondsCounter[b] = static_cast<int>(BandWaitTime[b]) + 1;
                state.spectrumTimeCounter = state.spectrumSeconds + 1;
                // A factor of 1 leaves the amplitudes from the file as they were stored, instead
                // of scaling them with a factor left from a running measurement.
                for (Pellam3834Channel* channel : AxisChannels)
                    channel->Bands[b].spectrumMultiplier = 1.0;
            }
        }
        // A result that names no file has nothing to draw. It is handled like a missing selection
        // and ends with the request to select a measurement.
        if (timeName.IsEmpty() && spectrumName.IsEmpty()) {
            ShownTimeDataFile = UnicodeString();
            ShownSpectrumFile = UnicodeString();
            ResetAnalyseCharts();
            ClearPeakTables();
            noSelection = true;
        } else {
            if (!spectrumName.IsEmpty()) {
                if (spectrumName == ShownSpectrumFile) {
                    answer = 0;
                } else {
                    for (int a = 0; a < 3; ++a) {
                        Pellam3834Channel& channel = *AxisChannels[a];
                        ShowAxisCharts(this, channel, a + 1, false);
                        ShowControl(channel.Label_NoFFTData, false);
                        ShowControl(channel.Label_WaitComment1, false);
                        if (channel.Label_NoData) {
                            channel.Label_NoData->SetCaption(
                                MultiTr("Bitte warten Sie. Daten werden eingelesen."));
                            channel.Label_NoData->SetVisible(true);
                        }
                    }
                    // Reading holds up the message loop, so the waiting text has to be painted
                    // now. Otherwise it would not appear until the data are there and it is no
                    // longer needed.
                    if (TabSheet_Analyze)
                        TabSheet_Analyze->Repaint();
                    // The name is noted before the read. If the answer is 4 or 5, the last block
                    // of this method clears it again.
                    ShownSpectrumFile = spectrumName;
                    answer = ReadSpectrumFile(spectrumName, band);
                }
            } else if (timeNeeded) {
                for (int a = 0; a < 3; ++a) {
                    Pellam3834Channel& channel = *AxisChannels[a];
                    ShowAxisCharts(this, channel, a + 1, false);
                    if (channel.Label_NoFFTData) {
                        channel.Label_NoFFTData->SetCaption(NoFftMessage());
                        channel.Label_NoFFTData->SetVisible(true);
                    }
                }
                if (TabSheet_Analyze)
                    TabSheet_Analyze->Repaint();
                ShownTimeDataFile = UnicodeString();
                ShownSpectrumFile = UnicodeString();
                answer = 0;
            }
            if (!timeName.IsEmpty() && !NotTheFormat(answer)) {
                // The same file is still in memory. Answer 0 reports success, and a spectrum that
                // was read just now still gets its axes through the loaded flag.
                if (timeName == ShownTimeDataFile) {
                    answer = 0;
                } else {
                    for (Pellam3834Channel* channel : AxisChannels) {
                        if (TChartAxis* axis = channel->TimeAxis) {
                            // The axis runs from 0 to 5 seconds, written in days, which matches
                            // the 0 to 5 seconds requested from the reader below. Automatic
                            // scaling is switched off so that the axis keeps these limits.
                            axis->SetMinMax(0, 5 * kSecondInDays);
                            axis->SetAutomatic(false);
                        }
                        if (channel->Series_t)
                            channel->Series_t->XValues()->DateTime = true;
                        // The channel owns this array through a plain pointer. Pointer, count and
                        // the shared times are emptied together, so that old values are never
                        // paired with the times of another file.
                        delete[] channel->HistoryValues;
                        channel->HistoryValues = nullptr;
                        channel->HistoryCount = 0;
                    }
                    WindState.storedTimes.clear();
                    ShownTimeDataFile = timeName;
                    answer = ReadTimeDataFile(timeName, 0.0f, 5.0f, true, band);
                    if (answer == 0 && TimeDataPoints && TimeDataPoints->torn)
                        tornFile = timeName;
                }
            }
            // Files that were already on the page skip this step, so the user's current section
            // and scaling stay. The step needs the TimeData members that ReadTimeDataFile fills.
            if (answer == 0 && loaded)
                ShowLoadedAxes(band);
            UnicodeString info;
            if (!timeName.IsEmpty())
                info = MultiTr("Zeitdaten befinden sich in Datei") + ":\n" + timeName + "\n";
            if (!spectrumName.IsEmpty()) {
                if (!info.IsEmpty())
                    info += "\n";
                info += MultiTr("FFT-Daten befinden sich in Datei") + ":\n" + spectrumName + "\n";
            }
            if (Label_Info_FileName)
                Label_Info_FileName->SetCaption(info);
        }
    }
    // With both names cleared, the next call reads from the files again instead of taking the
    // hidden charts for valid ones.
    if (noSelection || NotTheFormat(answer)) {
        ShownTimeDataFile = UnicodeString();
        ShownSpectrumFile = UnicodeString();
        const UnicodeString text =
            NotTheFormat(answer) ? MultiTr("Daten liegen nicht im Brannok-Analyse-Format vor.")
                                 : MultiTr("Bitte waehlen Sie ein Ereignis.");
        for (int a = 0; a < 3; ++a) {
            Pellam3834Channel& channel = *AxisChannels[a];
            ShowAxisCharts(this, channel, a + 1, false);
            ShowControl(channel.Label_NoFFTData, false);
            ShowControl(channel.Label_WaitComment1, false);
            if (channel.TabSheet_Signal)
                channel.TabSheet_Signal->SetTabVisible(true);
            if (channel.Label_NoData) {
                channel.Label_NoData->SetCaption(text);
                channel.Label_NoData->SetVisible(true);
            }
        }
        if (Label_Info_FileName)
            Label_Info_FileName->SetCaption(UnicodeString());
    }
    // Reported last, when the charts and texts are in place. The name is set only by a fresh read,
    // so returning to the same measurement does not repeat the message.
    if (answer == 0 && !tornFile.IsEmpty())
        ShowTimeFileEndedEarly(Handle(), tornFile);
}

void TForm_Pellam3834::ShowLoadedAxes(int band) {
    ResetAnalyseCharts();
    ClearPeakTables();
    // Ties second 0 of the time data to the start time from the file. A clock reading on the axis
    // is then the start plus the elapsed seconds.
    WallClock.init(SecondsT(0.0), TDateTime(TimeDataStartTime));
    // The time axis may travel over the whole file; it starts on what the
    // reader loaded.
    WindState.timeLimits[0] = TimeDataFirstTime;
    WindState.timeLimits[1] = TimeDataEndTime;
    WindState.timeLimits[2] = TimeDataLoadedFrom;
    WindState.timeLimits[3] = TimeDataLoadedTo;
    for (int a = 0; a < 3; ++a) {
        Pellam3834Channel& channel = *AxisChannels[a];
        channel.UpperInputFrequency = 5001.0;
        if (channel.CheckBox_Active)
            channel.CheckBox_Active->SetChecked(true);
        ShowControl(channel.Label_NoData, false);
        // The flags are raised for the channel's three bands and not just the one shown, so
        // UpdateAnalysePage scales a live band afresh after stored data were on the page.
        for (Pellam3834Channel::BandT& data : channel.Bands)
            data.timeAutoScalePending = data.spectrumAutoScalePending = true;
        channel.SetupTimeAxis();
        channel.DrawTimeChart(band);
        if (channel.TimeNavigator)
            channel.TimeNavigator->check_scrolled();
        AutoScaleTimeValues(a);
        ApplyAxisBandFrequencyRange(false, band, a);
        // The series spans the band's range; the stored spectrum fills it.
        channel.RefreshFrequencyRange();
        channel.UpdateSpectrum();
        AutoScaleSpectrumAmplitude(a);
        // A wall clock set on the navigator means clock time. The choice is read and not reset, so
        // it survives the change to another measurement. Button and axis title carry the same text
        // and name the present state, not the one a click leads to.
        const bool clock = channel.TimeNavigator && channel.TimeNavigator->get_wall_clock();
        const UnicodeString caption = clock ? ClockCaption() : ElapsedCaption();
        if (channel.VrPowerButton_TimeOrClock) {
            channel.VrPowerButton_TimeOrClock->SetCaption(caption);
            channel.VrPowerButton_TimeOrClock->SetVisible(true);
        }
        if (channel.Chart_Time) {
            channel.Chart_Time->BottomAxis()->Title().Caption = caption;
            channel.Chart_Time->SetVisible(true);
        }
        ShowControl(channel.Chart_Frequenz, true);
        ShowControl(channel.PeakTable, true);
        // Without a spectrum the message on the 20-second rule stays in
        // front of the empty spectrum chart.
        if (channel.Label_NoFFTData && channel.Label_NoFFTData->Visible())
            channel.Label_NoFFTData->BringToFront();
        if (channel.TabSheet_Signal)
            channel.TabSheet_Signal->Repaint();
    }
    ShowSortArrows();
}

// The axis comes from the button's name: "_K2" in it gives index 1, and a name without "_K1" to
// "_K3" is ignored. The clicked axis decides the direction, but the change goes to the three axes
// so that their time axes stay comparable.
void TForm_Pellam3834::VrPowerButton_TimeOrClock_Click(TObject* Sender) {
    auto* component = dynamic_cast<TComponent*>(Sender);
    if (component == nullptr)
        return;
    const UnicodeString name = component->Name();
    int axis = -1;
    for (int a = 0; a < 3 && axis < 0; ++a)
        if (name.Pos(UnicodeString("_K") + IntToStr(a + 1)) > 0)
            axis = a;
    if (axis < 0 || AxisChannels[axis] == nullptr)
        return;
    const AxisNavigatorT* clicked = AxisChannels[axis]->TimeNavigator.get();
    // Read once before the loop. The loop changes this very navigator, so asking again inside it
    // could turn the direction around halfway.
    const bool toElapsed = clicked && clicked->get_wall_clock() != nullptr;
    const UnicodeString caption = toElapsed ? ElapsedCaption() : ClockCaption();
    for (Pellam3834Channel* channel : AxisChannels) {
        if (AxisNavigatorT* navigator = channel->TimeNavigator.get()) {
            if (toElapsed)
                navigator->set_wall_clock(nullptr, nullptr);
            else
                navigator->set_wall_clock(&WallClock, channel->Series_t);
        }
        if (channel->VrPowerButton_TimeOrClock)
            channel->VrPowerButton_TimeOrClock->SetCaption(caption);
        if (channel->Chart_Time)
            channel->Chart_Time->BottomAxis()->Title().Caption = caption;
    }
}

// Only a live band has axes worth keeping: they are stored under its key and brought back by
// UpdateAnalysePage. The axes of a stored measurement are left out, so they don't overwrite the
// live ones.
void TForm_Pellam3834::PageControl_AnalyzeExit(TObject*) {
    if (!SwitchedOn || currentMode == nullptr)
        return;
    SaveBandTimeAxes(currentMode->place);
    SaveBandSpectrumAxes(currentMode->place);
}

// Draws one axis' two charts, its texts and its peak list into a new bitmap, which the caller must
// delete. Returns null for an axis outside 0 to 2 or when either chart is hidden, so messages
// without charts give no picture.
TBitmap* TForm_Pellam3834::BuildChartBitmap(int axis, std::unique_ptr<TVectorPicture>* drawing) {
    if (axis < 0 || axis > 2 || AxisChannels[axis] == nullptr)
        return nullptr;
    Pellam3834Channel& channel = *AxisChannels[axis];
    TChart* time = channel.Chart_Time;
    TChart* spectrum = channel.Chart_Frequenz;
    if (time == nullptr || spectrum == nullptr || !time->Visible() || !spectrum->Visible())
        return nullptr;

    const MeasurementModeT* mode = nullptr;
    // The mode is needed for the unit alone. It is that of the running measurement or of the
    // selected result; without one the unit stays blank.
    if (SwitchedOn) {
        mode = currentMode;
    } else if (const ResultT* shown = SelectedStoredResult()) {
        mode = shown->mode;
    }
    const UnicodeString unit =
        mode ? BandUnitText(mode->quantityIndex, mode->unitIndex) : UnicodeString();
    // Seconds are turned into days before they are added. A file started at 12:00:00 with a first
    // time of 0 is titled 12:00:03.
    const TDateTime start(TimeDataStartTime + TimeDataFirstTime * kSecondInDays +
                          3 * kSecondInDays);
    // SubString counts from 1, so axis 1 takes the second letter, "Y". The 38 blanks set the date
    // apart from the axis name within one text.
    const UnicodeString title = UnicodeString("XYZ").SubString(axis + 1, 1) + " - " +
                                MultiTr("Achse") + UnicodeString(std::string(38, ' ').c_str()) +
                                DateTimeToStr(start);
    const int width = std::max(time->Width(), 0);
    const int timeHeight = std::max(time->Height(), 0);
    const int spectrumWidth = std::max(spectrum->Width(), 0);
    const int spectrumHeight = std::max(spectrum->Height(), 0);
    // The charts stand one above the other with 30 pixels between them. Heights of 200 and 250
    // give a picture of 480, with the spectrum starting at 230.
    const int height = timeHeight + 30 + spectrumHeight;
    const bool noFft = channel.Label_NoFFTData && channel.Label_NoFFTData->Visible();
    const auto draw = [&](TCanvas& canvas) {
        // The time chart's texts go where its picture ends, the spectrum's
        // where the time chart's width ends, the peak list beside it: each
        // step is cut at the picture's edges of its time.
        DrawReportChart(canvas, *time, 0, 0, true);
        canvas.PushView(TRect{0, 0, width, timeHeight});
        canvas.Font.SetHeight(14);
        canvas.Font.Color = clBlack;
        canvas.Brush.Color = time->Color();
        canvas.TextOut(width - 274, 1, title);
        canvas.TextOut(5, timeHeight - 30, unit);
        canvas.PopView();

        canvas.PushView(TRect{0, 0, width, height});
        DrawReportChart(canvas, *spectrum, 0, height - spectrumHeight);
        canvas.TextOut(5, height - 30, unit);
        if (noFft) {
            const UnicodeString message = NoFftMessage();
            int y = height - 150;
            int from = 1;
            // The loop runs one place past the end so that the last part, which has no line break
            // after it, is drawn as well. For "ab\ncd" the break at 3 draws "ab" and moves the
            // start to 4, and place 6 draws "cd".
            for (int i = 1; i <= message.Length() + 1; ++i) {
                if (i > message.Length() || message[i] == u'\n') {
                    canvas.TextOut(65, y, message.SubString(from, i - from));
                    y += 15;
                    from = i + 1;
                }
            }
        }
        canvas.PopView();

        canvas.Pen.Color = clBlack;
        canvas.Pen.Width = 1;
        canvas.Brush.Color = clWhite;
        // The peak list begins where the spectrum ends and its lines are 125 pixels long. The
        // picture is only 10 pixels wider than the time chart, so the spectrum chart must be
        // narrower than the time chart for the list to fit.
        const int x = spectrumWidth;
        int y = height - spectrumHeight + 5;
        canvas.TextOut(x + 35, y, "Hz");
        canvas.TextOut(x + 85, y, unit);
        canvas.MoveTo(x, y + 14);
        canvas.LineTo(x + 125, y + 14);
        y += 16;
        // Heading and rows take 16 pixels each. With the 5 above, 14 rows end 245 pixels below the
        // spectrum's top edge, which is the chart height the full list needs.
        for (int i = 0; i < 14; ++i) {
            const auto k = static_cast<std::size_t>(i);
            // The list ends at the first unused entry, so peaks must fill the arrays from the
            // front. The negated comparison also stops at a frequency that is not a number.
            if (channel.PeakBins[k] < 0 || !(channel.PeakFrequencies[k] > 0))
                break;
            UnicodeString number = IntToStr(i + 1);
            if (i + 1 < 10)
                number = UnicodeString(" ") + number;
            UnicodeString frequency;
            UnicodeString amplitude;
            DoubleToEngineering(channel.PeakFrequencies[k], frequency);
            DoubleToEngineering(channel.PeakAmplitudes[k], amplitude);
            canvas.TextOut(x, y, number);
            canvas.TextOut(x + 30, y, frequency);
            canvas.TextOut(x + 90, y, amplitude);
            canvas.MoveTo(x, y + 14);
            canvas.LineTo(x + 125, y + 14);
            y += 16;
        }
        canvas.Brush.Color = clBlack;
        // The frame is drawn last so that neither charts nor texts cover it.
        canvas.FrameRect(TRect{0, 0, width + 10, height});
    };
    return DrawReportPicture(width + 10, height, draw, drawing).release();
}

// The Tag of an axis page is its axis index; pages with another Tag leave the clipboard alone. On
// an axis page the clipboard is emptied even if no picture results, so a later paste can't bring
// up an older one by mistake.
void TForm_Pellam3834::BitBtn_ChartOutClick(TObject*) {
    TTabSheet* page = PageControl_Analyze ? PageControl_Analyze->ActivePage() : nullptr;
    if (page == nullptr || page->Tag < 0 || page->Tag > 2)
        return;
    std::unique_ptr<TBitmap> bitmap(BuildChartBitmap(page->Tag));
    Clipboard()->Clear();
    if (bitmap)
        Clipboard()->Assign(*bitmap);
}

void TForm_Pellam3834::Button_EraseMeasurementClick(TObject* Sender) {
    // The files of the results the erase removes go first, while the
    // results still name them.
    if (IsTimeDataType()) {
        // Both calls work out the affected results from the grid's current row. They must run
        // before the inherited handler changes the grid or the storage.
        EraseMeasurementSpectrumFiles(Sender);
        EraseMeasurementTimeFiles(Sender);
    }
    TForm_PellamMulti::Button_EraseMeasurementClick(Sender);
}

void TForm_Pellam3834::PageControl_Change3834(TObject* Sender) {
    PageControl_Change(Sender);
    if (PageControl1 && TabSheet_Analyze && PageControl1->ActivePage() == TabSheet_Analyze)
        UpdateAnalysePage();
}

void TForm_Pellam3834::PageControl_AnalyzeChange(TObject*) {
    // The live axes are saved before the update below, which restores the saved ones. Without this
    // a section chosen on the page being left would be lost.
    if (SwitchedOn && currentMode) {
        SaveBandTimeAxes(currentMode->place);
        SaveBandSpectrumAxes(currentMode->place);
    }
    // The strip goes at once when "Info" opens, ahead of the longer page update, which then sets
    // the visibility of its controls again.
    if (PageControl_Analyze && PageControl_Analyze->ActivePage() == TabSheet_Info)
        HideAnalyseStrip(*this);
    PageControl_Change3834(PageControl_Analyze);
}

void TForm_Pellam3834::PageControl_AnalyzeDrawTab(TPageControl* Control, int TabIndex,
                                                  const TRect& Rect, bool Active) {
    if (Control == nullptr)
        return;
    // The index counts shown tabs only.
    TTabSheet* page = Control->TabPage(TabIndex);
    if (page == nullptr)
        return;
    // PageIndex also counts hidden pages: with the first page hidden, tab 0 is page 1. The axis
    // colours belong to pages 0 to 2, so the tab index would pick the wrong one. Other pages are
    // painted without an axis colour.
    const int index = page->PageIndex();
    PaintAnalyseTab(Control, page, Rect, Active,
                    index >= 0 && index < 3 && AxisChannels[index]
                        ? std::optional<TColor>(AxisChannels[index]->AxisColour)
                        : std::nullopt,
                    Color());
}
