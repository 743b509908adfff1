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
    // State of the event list file, kept by the event list
    // (Pellam4150EventList.cpp); a closed event file asks for a rewrite.
    int written_event = 0;
    bool rewrite_last_record = false;

    // Readers of the event files. Both leave the file unchanged and keep no
    // file open.
    static int ReadTimeDataFile(const UnicodeString& path, TDateTime reference, double* seconds);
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
    // ---- end of overview and Analyse page ----

private:
    // Controls of the overview chart and the Analyse page, created before
    // the channels are bound (Pellam4150Overview.cpp, Pellam4150Analysis.cpp).
    void BuildOverviewControls();
    void BuildAnalysisControls();
};
