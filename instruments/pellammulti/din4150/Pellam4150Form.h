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

#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <vector>

class TAreaSeries;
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

    // One open time-data file of an event.
    struct RawDataFileStateT {
        std::FILE* file = nullptr;
        ResultT* result = nullptr;
        UnicodeString name;
        void Clear() {
            file = nullptr;
            result = nullptr;
        }
    };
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
    // ---- end of construction and settings ----

    // ================================================ what the channels read
    // and write of the window (Pellam4150Channel.cpp)
    // Range rules of the x and y axes of the time, spectrum and limit chart
    // of each axis: [axis][chart].
    AxisConstraintsT chart_x_constraints[3][3];
    AxisConstraintsT chart_y_constraints[3][3];
    // The envelope of the shown event: its time points (s since the
    // measurement start) and their number.
    std::unique_ptr<double[]> envelope_times;
    int envelope_count = 0;
    // Frequencies of the shown event's spectrum lines; spectrum_count is the
    // number of lines minus one, as the spectrum reader leaves it.
    std::unique_ptr<float[]> spectrum_freqs;
    int spectrum_count = 0;
    // The shown event: the axis of its maximum (-1 none), its mode and its
    // warning fraction.
    int shown_critical_axis = -1;
    const MeasurementModeT* shown_event_mode = nullptr;
    double shown_warn_level = 0;
    // The result whose axis maxima (mtvv) and their frequencies (vdv) the
    // live displays show; null before the first clock. Not owned.
    const ResultT* current_result = nullptr;
    // Scrolling or zooming a time chart: makes the envelope cover the range
    // (days since the measurement start).
    // body in Pellam4150TimeData.cpp
    int RequestTimeRange(double from, double to);
    // ---- end of channel fields ----


    // ================================================ reports and overall
    // rating (Pellam4150Reports.cpp)
    void PrintReport() override;
    void SetEventFaded() override;
    // ---- end of reports ----

    // ================================================ event detection and
    // the event list (Pellam4150Events.cpp, Pellam4150EventList.cpp)
    int StartMonitoring();
    void ProcessInterval();
    void FinishMonitoring();
    void MarkEventChanged(unsigned eventNumber, EventChangedFlagsT flags);
    // The overall result of the running measurement (store position 0).
    ResultT* overall_result = nullptr;
    std::map<unsigned, EventChangedFlagsT> event_changed_flags;
    std::ofstream autosave_stream;
    // ---- end of event detection ----

    // ================================================ event files and
    // reading them back (Pellam4150EventFiles.cpp, Pellam4150TimeData.cpp)
    int PrepareEventFolder();
    UnicodeString event_folder;
    UnicodeString asd_file;
    bool event_folder_created = false;
    RawDataFileStateT raw_data_files[3];
    RawDataFileStateT* current_time_file = nullptr;
    RawDataFileStateT* previous_time_file = nullptr;
    // Spectrum snapshots of the analysis types: slots of three vectors.
    std::vector<std::vector<std::vector<float>>> spectrum_slots;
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
    // ---- end of overview and Analyse page ----

private:
    // Controls of the overview chart and the Analyse page, created before
    // the channels are bound (Pellam4150Overview.cpp, Pellam4150Analysis.cpp).
    void BuildOverviewControls();
    void BuildAnalysisControls();
};
