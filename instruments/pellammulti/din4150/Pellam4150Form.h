// The window for vibration in buildings: DIN 4150-2 (people in buildings,
// types 129 and 130) and DIN 4150-3 (structures, 1999 edition 131 and 132,
// 2016 edition 133 and 134; the even types add the Analyse page). A
// monitoring run lasts as long as it is left running: every clock becomes a
// result, is merged into the overall result and into events, events get
// time-data and spectrum files, and a running event list becomes the storage
// file at the end.
//
// The window's code is split by concern: construction and mode set-up
// (Pellam4150Form.cpp), settings and overrides (Pellam4150Settings.cpp),
// reports (Pellam4150Reports.cpp), event detection (Pellam4150Events.cpp),
// the event list (Pellam4150EventList.cpp), event files
// (Pellam4150EventFiles.cpp), reading them back (Pellam4150TimeData.cpp),
// the overview chart (Pellam4150Overview.cpp) and the Analyse page
// (Pellam4150Analysis.cpp).
#pragma once

#include "Pellam4150Channel.h"
#include "PellamMultiForm.h"

#include "Axishelper.h"
#include "CsvFormat.h"
#include "WallClockMemory.h"

#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <vector>

class OutputGenericT;
class PrintableReportVariable;
class TAreaSeries;
class TAxisArrowTool;
class TFastLineSeries;
class TMaskEdit;
class TTimer;
class VAzBitmapButton;
class TBitmap;
class TChart;
class TChartAxis;
class TChartSeries;
class TCursorTool;

class TForm_Pellam4150 : public TForm_PellamMulti {
public:
    TForm_Pellam4150(TComponent* AOwner, int type);
    ~TForm_Pellam4150() override;

    UnicodeString ClassName() const override { return "TForm_Pellam4150"; }

    bool IsDin4150Part3Edition1999() const { return TypeNumber == 131 || TypeNumber == 132; }
    bool IsAnalysisType() const {
        return TypeNumber == 130 || TypeNumber == 132 || TypeNumber == 134;
    }

    // The channel of each axis (0 X, 1 Y, 2 Z); the common window's channel
    // array holds and owns the same objects.
    Pellam4150Channel* axis_channels[3] = {nullptr, nullptr, nullptr};

    // Changes of an event already written to the event list: bit 0 remark,
    // bit 1 hidden flag.
    using EventChangedFlagsT = unsigned;

    // ================================================ construction, mode
    // set-up, settings and overrides (Pellam4150Form.cpp,
    // Pellam4150Settings.cpp)
    int GetCopyrightStartYear() override;
    int InitMode(int type) override;
    void Localize() override;
    int PrepareMeasurement() override;
    void UpdateFir2016Captions(bool alternative);
    bool IsAxisEvaluated(int axis) const;
    int GetHistoryFileName(UnicodeString& name) override;
    bool BuildCsvLayout(CSVFormatT& layout, int variant) override;
    void StorageChanged(int what) override;
    void FocusStoredResult(ResultT* result) override;
    double spurious_value_limit = 0;
    double quiet_value_limit = 0;
    double spike_value_limit = 0;
    int saved_archiving_mode = -1;
    double saved_interval_constant = 0;
    int saved_limit_frequency = 0;
    // "TimeConstant_4150" and "IntervalConstant", seconds.
    double time_constant = 3;
    double interval_constant = 60;
    // The storage layout the common window reads and writes.
    std::unique_ptr<CSVFormatT> csv_layout;

    // Overrides of the common window's steps (its names).
    int WriteModeSettings(TStringList* list) override;
    void ReadModeSettings(ConfigIOT* config, unsigned stage) override;
    void OnMeasuringCycle() override;
    void ResetRunningValues() override;
    int FinishMeasurement() override;
    int RebuildOutputTrees(const std::vector<OutputGenericT*>& outputs) override;
    void UpdatePeriodicSave() override;
    void GetShortDurationWarning(UnicodeString& text) override;
    void ComputeTotalValue() override;
    int RateTotalValue() override;
    void SetAxisCaptions(MeasurementModeT* newMode, MeasurementModeT* previous) override;
    void SelectModePictures() override;
    // The channels' value for the latest display interval and the frequency
    // of the latest maximum.
    double AxisCurrentValue(int axis) const;
    double AxisMaxFrequency(int axis) const;
    // Whether both run at the same time of day (06:00 to 22:00, or the
    // night); a DIN 4150-2 run is assessed by day or by night, never across.
    static bool SameAssessmentPeriod(TDateTime a, TDateTime b);
    // Seconds a DIN 4150-2 construction run (assessment kind 21 by day, 22
    // by night) started at time of day t (a fraction of a day) waits; 0 for
    // any other kind and for a start inside its period.
    static double AssessmentPeriodCountdown(int assessment, double t);
    // The time step list of the time axes, in days, and the axis
    // constraints of the three analysis charts and the overview.
    static const double time_axis_steps[30];
    AxisConstraintsT time_chart_constraints;
    AxisConstraintsT time_value_constraints;
    AxisConstraintsT spectrum_chart_constraints;
    AxisConstraintsT spectrum_value_constraints;
    AxisConstraintsT guide_chart_constraints;
    AxisConstraintsT guide_value_constraints;
    AxisConstraintsT overview_time_constraints;
    AxisConstraintsT overview_value_constraints;
    AxisNavigatorT overview_time_nav;
    AxisNavigatorT overview_value_nav;
    WallClockMemoryT time_data_clock;
    // The per-axis controls handed to the channels, found by name.
    void BindAxisControls(int axis);
    // A control of the form by name; null when there is none of that class.
    template <class T> T* FindNamed(const UnicodeString& name) const {
        return dynamic_cast<T*>(FindComponent(name));
    }
    // The e-mail outputs of the instrument, which can receive the periodic
    // storage file, and those chosen for it (at most 1000).
    std::vector<OutputGenericT*> mail_outputs;
    std::vector<OutputGenericT*> file_outputs;
    // A stop of the window's own (a new assessment period, a failed start of
    // the monitoring) that reports nothing.
    bool silent_stop = false;
    // ---- end of construction and settings ----

    // ================================================ what the channels read
    // and write of the window (Pellam4150Channel.cpp)
    // The envelope of the shown event (envelope_times, envelope_count) and
    // its spectrum line frequencies (spectrum_freqs, spectrum_count: lines
    // minus one) are the readers' (below).
    // The shown event: the axis of its maximum (-1 none), its mode and its
    // warning fraction.
    int shown_critical_axis = -1;
    const MeasurementModeT* shown_event_mode = nullptr;
    double shown_warn_level = 0;
    // ---- end of channel fields ----

    // ================================================ reports and overall
    // rating (Pellam4150Reports.cpp)
    void PrintReport() override;
    void SetEventFaded() override;
    // Collects what the shown page reports, fills the report context and
    // prints with the page's report tree.
    void PrintEvaluationReport() override;
    // Selects the row under the point and offers hiding or showing its event.
    void StorageGridPopup(TControl* control, TPoint point) override;
    bool TransferResult() override;
    // Only the overall result, or nothing, is stored.
    bool IsStorageEmpty() const override;
    // The largest value and the overall rating of the shown events in row 1.
    void FillOverallRow(TStringGrid* grid) override;
    // 0, or 1 when there is nothing to report. The summary is a copy of the
    // overall result shown in the overview, its span fitted to the list.
    int CollectMarkedEvent(ResultT& summary, std::vector<const ResultT*>& list, int& alarms,
                           int& warnings);
    int CollectVisibleRange(ResultT& summary, std::vector<const ResultT*>& list, int& alarms,
                            int& warnings);
    int CollectAllEvents(std::vector<const ResultT*>& list);
    void InitReportTree() override;
    void AddReportTemplates() override;
    // variant 1 and 3: DIN 4150-2, 2 and 4: DIN 4150-3 (4 lists the chosen
    // events, 2 pictures a single one).
    void AddReportText(TTreeNode* report, TReportTree* tree, int& x, int& y, TFont& font,
                       int variant) override;
    // ---- end of reports ----

    // ================================================ event detection and
    // the event list (Pellam4150Events.cpp, Pellam4150EventList.cpp)
    int StartMonitoring();
    void ProcessInterval();
    void FinishMonitoring();
    void MarkEventChanged(unsigned eventNumber, EventChangedFlagsT flags) override;
    // The overall result of the running measurement (store position 0).
    ResultT* overall_result = nullptr;
    std::map<unsigned, EventChangedFlagsT> event_changed_flags;
    std::ofstream autosave_stream;
    // A spectrum snapshot for an event of the analysis types.
    void TakeSpectrumSnapshot(ResultT* event);
    // Drop the last stored event, or the one before it (the last one moves
    // up); the store, its grid and the detail stay consistent.
    void RemoveLastEvent();
    void RemoveSecondLastEvent();
    // The event list ".asd": opened at the start, rewritten about once a
    // minute, turned into the storage file at the end.
    int OpenAutosave();
    void AutosaveEvents();
    int WriteAutosaveRecord(int position, ResultT* result);
    int WriteAutosaveChangeLine(int position, ResultT* result);
    // The last write, the close and the conversion into the ".csv".
    void FinishAutosave();
    // Input state of the run, kept current by the window.
    bool any_overload = false;
    bool all_underload = false;
    // State of the per-interval control of the event files: 0 closed in this
    // interval, 1 just started, 2 unchanged, 3 an earlier event merged away,
    // 4 the current file's event extended.
    int file_state = 2;
    int previous_file_state = 2;
    // The event list file and its write state.
    std::unique_ptr<CSVFormatT> autosave_layout;
    ResultT autosave_overall;
    double last_autosave_time = 0;
    int written_event = 0;
    int written_state = -1;
    long long last_record_pos = 0;
    long long autosave_end_pos = 0;
    bool rewrite_last_record = false;

private:
    // Helpers of the interval processing (Pellam4150Events.cpp).
    int RecordingSetting() const;
    bool IsClockControlled() const;
    bool IsSpectrumType() const { return IsAnalysisType(); }
    ResultT* StoredAt(std::size_t index) const;
    void RefreshEventRow(ResultT* event);
    bool CurrentFileBelongsTo(const ResultT* event) const;
    void DiscardCurrentEventFiles();
    int StartEventFiles(ResultT* event);
    void NewEventStep(ResultT& interval, bool rec);
    void RecordFrames();
    double EventGap(const ResultT* event) const;
    void RemoveLastGridRow();

public:
    // ---- end of event detection ----

    // ================================================ event files and
    // reading them back (Pellam4150EventFiles.cpp, Pellam4150TimeData.cpp)

    // One open time-data file of an event.
    struct RawDataFileStateT {
        std::FILE* file = nullptr;
        // The stored event whose time signal the file holds.
        ResultT* result = nullptr;
        // Seconds since the measurement start of the next line to be written.
        double start_time = 0;
        UnicodeString name;
        // The file is cut to this length when it is closed.
        int confirmed_length = 0;
        void Clear() {
            file = nullptr;
            result = nullptr;
        }
    };

    int PrepareEventFolder();
    int OpenTimeDataFile(const UnicodeString& name);
    int AppendTimeData(int which, int mode);
    int CloseTimeDataFile(int which);
    int DiscardTimeDataFile();
    int ShiftTimeDataFile();
    int OpenSpectrumFile();
    int WriteSpectrumData(int which);
    int CloseSpectrumFile(int which);
    int DiscardSpectrumFile();
    int CloseAtLength(std::FILE** file, int length);
    int DeleteUnkeptEventFiles(const UnicodeString& name, unsigned flags);
    // Whether path names a file directly inside the event folder.
    bool IsInEventFolder(const UnicodeString& path) const;
    // The time-data file's sample rate and the factor of an axis' samples.
    double TimeDataSampleRate() const;
    double TimeDataScale(int axis) const;

    UnicodeString event_folder;
    // The number that keeps this window's event folders apart from those of
    // other windows with the same name pattern.
    int event_folder_number = 0;
    UnicodeString asd_file;
    bool event_folder_created = false;
    RawDataFileStateT raw_data_files[3];
    RawDataFileStateT* current_time_file = nullptr;
    RawDataFileStateT* previous_time_file = nullptr;
    std::FILE* current_spectrum_file = nullptr;
    std::FILE* previous_spectrum_file = nullptr;
    UnicodeString current_spectrum_name;
    UnicodeString previous_spectrum_name;
    int current_spectrum_length = 0;
    int previous_spectrum_length = 0;
    // Spectrum snapshots of the analysis types: slots of three vectors.
    std::vector<std::vector<std::vector<float>>> spectrum_slots;

    // Readers of the event files. Both leave the file unchanged and keep no
    // file open.
    static int ReadTimeDataFile(const UnicodeString& path, TDateTime reference, double* seconds);
    // After a storage file was read: each overall result gets a wall clock
    // from its date, each event naming a time-data file its time since the
    // start from that file's header.
    int AfterStorageLoaded() override;
    int LoadTimeData(const UnicodeString& path, float from, float to, bool fresh);
    int RequestTimeRange(double from, double to);
    int LoadEventSpectrum(const UnicodeString& path);

    static constexpr int EnvelopeCapacity = 1000000;
    static constexpr int EnvelopeExtensionCapacity = 200000;
    static constexpr int SpectrumCapacity = 50000;
    std::unique_ptr<double[]> envelope_times;
    int envelope_count = 0;
    float time_data_rate = 0;
    int envelope_block = 1;
    TDateTime time_data_zero = 0;
    double time_data_start = 0;
    int time_data_header_size = 0;
    float time_data_end = 0;
    // The file of the last fresh load ends inside a line (cut while it was
    // written): its data end with the last whole line.
    bool time_data_torn = false;
    float loaded_from = 0;
    float loaded_to = 0;
    UnicodeString shown_time_data_file;
    std::unique_ptr<float[]> spectrum_freqs;
    int spectrum_count = 0;
    float spectrum_rate = 0;
    // ---- end of event files ----

    // ================================================ overview chart and the
    // Analyse page (Pellam4150Overview.cpp, Pellam4150Analysis.cpp)
    void ResetAnalysis();
    void FitOverviewValueAxis();
    void SetTimeChartRange(int mode, int axis);
    void FitTimeChartValueAxis(int axis);
    void SetSpectrumRange(int mode, int axis);
    void FitSpectrumValueAxis(int axis);
    void SetGuideChartRange(int axis);
    void FitGuideChartValueAxis(int axis);
    int report_chart_height = 315;

    // The bars of one rating as plain points: each bar a step up at its start
    // and back to 0 at its end, at most about two points per pixel column.
    struct OverviewBarsT {
        std::vector<double> x, y;
        std::size_t size() const { return x.size(); }
        void clear() {
            x.clear();
            y.clear();
        }
    };
    // Days of the axis range [axis_min, axis_max] per pixel column; start and
    // end in days. Bars outside the range are skipped; a bar starting in the
    // column of the last point is merged into the last bar.
    static void AddBarPoints(OverviewBarsT& bars, double start, double end, double height,
                             double axis_min, double axis_max, double days_per_pixel);
    // Cuts the bars at t (days): what reaches beyond t ends there.
    static void CutBarsAt(OverviewBarsT& bars, double t);
    // Removes the bars from t (days) on.
    static void RemoveBarsFrom(OverviewBarsT& bars, double t);

    void ComputeOverviewRange();
    void ShowMeasurementInOverview(int store_index);
    void RedrawOverview();
    void DrawResultInOverview(ResultT* r);
    void RemoveResultFromOverview(ResultT* r);
    void AddOverviewBar(TAreaSeries* series, double value, double ratio, double start_s,
                        double end_s);
    void CutOverviewSeriesAt(ResultT* r, TAreaSeries* series);
    void FitOverviewTimeAxis();
    void OnOverviewTimeAxisChanged();
    void ApplyOverviewTimeEdit(bool from_changed);
    void PlaceCursorOnResult(ResultT* r);
    void SelectRowAtCursor(double cursor_s);
    void RedrawTimeCharts();
    void RedrawSpectrumCharts();
    void RedrawGuideCharts();
    void ShowSelectedEvent();
    void LayoutAnalysisCharts();
    void FillAnalysisValues(int axis);
    // The unit labels and the fixed zoom buttons of one axis' charts, placed
    // for the charts' current sizes.
    void PlaceAnalysisChartControls(int axis);
    // Plus and minus on the zoom buttons, a copy and a print picture on the
    // Analyse page's copy button and the graphics page's print button.
    void DrawButtonGlyphs();
    // drawing, when given, receives the same picture as vectors.
    void BuildAxisPicture(int axis, TBitmap*& picture,
                          std::unique_ptr<TVectorPicture>* drawing = nullptr);
    PrintableReportVariable* GetReportPicture(int variable) override;
    // The Analyse page's controls of one axis (the channel is bound to the
    // same ones by name).
    struct AnalysisAxisT {
        TChart* time_chart = nullptr;
        TChart* spectrum_chart = nullptr;
        TChart* guide_chart = nullptr;
        TChartAxis* value_axes[3] = {nullptr, nullptr, nullptr};
        TFastLineSeries* time_series = nullptr;
        TFastLineSeries* time_extreme_series = nullptr;
        TFastLineSeries* spectrum_series = nullptr;
        TFastLineSeries* spectrum_extreme_series = nullptr;
        TFastLineSeries* guide_series = nullptr;
        TFastLineSeries* guide_warn_series = nullptr;
        TFastLineSeries* guide_limit_series = nullptr;
        TFastLineSeries* label_series = nullptr;
        TColorBandTool* bands[2] = {nullptr, nullptr};
        TStringGrid* table = nullptr;
        TPanel* panel = nullptr;
        TLabel* no_data = nullptr;
        TLabel* no_maximum = nullptr;
    };
    AnalysisAxisT analysis_axes[3];
    // The bar points of a series (good, warning, alarm); null for another.
    OverviewBarsT* BarsOf(TAreaSeries* series);

    // Handlers.
    void OverviewMaskEditTimeChange(TObject* Sender);
    void OverviewComboBoxDateChange(TObject* Sender);
    void SpeedButton_OverviewFollowsFocusClick(TObject* Sender);
    void ChartTool_CursorChange(double x);
    void Chart_OverviewMouseDown(TMouseButton button, int x, int y);
    void Chart_OverviewMouseUp(TMouseButton button, int x, int y);
    void Chart_OverviewAfterDraw(TObject* Sender);
    // Sets closing first: range and load work stops while the window goes.
    void FormClose(TObject* Sender, TCloseAction& Action) override;
    void PageControl_Change4150(TObject* Sender);
    void PageControl_AnalyzeChange(TObject* Sender);
    void BitBtn_ChartOutClick(TObject* Sender);
    void BitBtn_Print_GraphicsClick(TObject* Sender);
    void MaskEdit_SavePeriodChange(TObject* Sender);
    void MaskEdit_SavePeriodEnter(TObject* Sender);
    void MaskEdit_SavePeriodExit(TObject* Sender);
    void MaskEdit_SavePeriodKeyDown(TObject* Sender, std::uint16_t& Key, TShiftState Shift);
    // The value tables of the three axes; the axis from the grid's Tag.
    void StringGrid_Analyze_DrawCell(TObject* Sender, int ACol, int ARow, TRect& Rect,
                                     TGridDrawState State);
    // Vertical axis tabs in the axis colours.
    void PageControl_AnalyzeDrawTab(TPageControl* Control, int TabIndex, const TRect& Rect,
                                    bool Active);
    void Timer_SavePeriodTimer(TObject* Sender);
    // Navigation handlers of one chart kind: 0 time, 1 spectrum, 2 guide
    // value; the axis comes from the chart's Tag.
    void AnalysisChartZoom(int kind, int axis);
    void AnalysisZoomClick(int kind, int axis, bool value_axis, bool in);
    void AnalysisChartDblClick(int kind, int axis, TPoint p);
    void Chart_OverviewDblClick(TPoint p);

    // ---- controls of the graphics page ----
    TTabSheet* TabSheet_Graphics = nullptr;
    TPanel* Panel_OverviewTop = nullptr;
    TChart* Chart_Overview = nullptr;
    TAreaSeries* Series4 = nullptr;
    TAreaSeries* Series1 = nullptr;
    TAreaSeries* Series2 = nullptr;
    TFastLineSeries* Series3 = nullptr;
    TAxisArrowTool* ChartTool_Arrows_t = nullptr;
    VAzBitmapButton* VrBButton_tZoomIn = nullptr;
    VAzBitmapButton* VrBButton_tZoomOut = nullptr;
    VAzBitmapButton* VrBButton_YZoomIn = nullptr;
    VAzBitmapButton* VrBButton_YZoomOut = nullptr;
    TCursorTool* ChartTool_Cursor = nullptr;
    TSpeedButton* SpeedButton_OverviewFollowsFocus = nullptr;
    TSpeedButton* SpeedButton_Overview_NoWarn = nullptr;
    TBitBtn* BitBtn_Print_Graphics = nullptr;
    TLabel* Label_OverviewPeriod = nullptr;
    TLabel* Label_OverviewTo = nullptr;
    TComboBox* ComboBox_OverviewDateFrom = nullptr;
    TComboBox* ComboBox_OverviewDateTo = nullptr;
    TMaskEdit* MaskEdit_OverviewTimeFrom = nullptr;
    TMaskEdit* MaskEdit_OverviewTimeTo = nullptr;
    TLabel* Label_SavePeriod = nullptr;
    TMaskEdit* MaskEdit_SavePeriod = nullptr;
    TTimer* Timer_SavePeriod = nullptr;
    // ---- controls of the Analyse page ----
    TTabSheet* TabSheet_Analyze = nullptr;
    TPageControl* PageControl_Analyze = nullptr;
    TTabSheet* TabSheet_Signal_1 = nullptr;
    TTabSheet* TabSheet_Signal_2 = nullptr;
    TTabSheet* TabSheet_Signal_3 = nullptr;
    TTabSheet* TabSheet_Info = nullptr;
    TLabel* Label_Info_FileName = nullptr;
    TBitBtn* BitBtn_ChartOut = nullptr;

    // ---- overview state ----
    TChartAxis* overview_time_axis = nullptr;
    TChartAxis* overview_value_axis = nullptr;
    ResultT* overview_result = nullptr;
    ResultT* overview_first = nullptr;
    ResultT* overview_last = nullptr;
    double overview_data_from = 0;
    double overview_data_to = 0;
    double overview_days_per_pixel = 1.0;
    bool overview_in_percent = false;
    bool value_label_pressed = false;
    bool overview_edit_lock = false;
    bool cursor_sync_lock = false;
    bool live_window_pending = true;
    bool overview_painted = false;
    bool closing = false;
    TAreaSeries* overview_good_series = nullptr;
    TAreaSeries* overview_warning_series = nullptr;
    TAreaSeries* overview_alarm_series = nullptr;
    TFastLineSeries* overview_label_series = nullptr;
    OverviewBarsT overview_bars[3]; // good, warning, alarm
    // The axis channel's navigator of a chart axis: 0 time, 1 time value,
    // 2 spectrum, 3 spectrum value, 4 guide, 5 guide value; null without.
    AxisNavigatorT* AnalysisNav(int axis, int kind) const;
    UnicodeString saved_edit_text;
    double saved_edit_value = 0;

    // ---- end of overview and Analyse page ----

private:
    // Controls of the overview chart and the Analyse page, created before
    // the channels are bound (Pellam4150Overview.cpp, Pellam4150Analysis.cpp).
    void BuildOverviewControls();
    void BuildAnalysisControls();
};
