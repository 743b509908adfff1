// The skeleton that the whole-body, hand-arm and the two ship vibration
// windows share: three axis channels of the window's own channel class, the
// Analyse page with one spectrum page per axis, the start-up countdown of the
// spectrum display and the transfer of a finished measurement into the
// storage. Each window supplies its numbers (spectrum type, frequency range,
// averaging time) and its own mode set-up.
//
// The spectrum type of a window (its second type number) adds the spectrum
// branch: averaged spectra, the Analyse page and the event spectrum files.
// Every spectrum step below runs only in that type.
#pragma once

#include "Axishelper.h"
#include "ComCtrls.h"
#include "CsvFormat.h"
#include "ExtCtrls.h"
#include "PellamModeLayout.h"
#include "PellamModeReports.h"
#include "PellamVibrationChannel.h"
#include "PellamMultiForm.h"
#include "StdCtrls.h"

#include <cstdio>
#include <memory>

// What differs between the four windows in the shared steps.
struct ModeWindowTraitsT {
    int spectrumType;        // the type number with the spectrum branch
    double frequencyLimit;   // highest frequency of the frequency axes, Hz
    double lowestFrequency;  // lowest frequency shown at set-up, Hz
    double averagingSeconds; // spectrum wait and averaging time, s
    int companyLabelYear;
    const char* autosavePattern; // file-name pattern of the automatic storage
    // The last spectra are written and trimmed only when the event spectrum
    // file has a name.
    bool spectrumFileNeedsPath;
    // The window prints daily exposures from its evaluation page too.
    bool printsEvaluations;
};

template <class ChannelT> class TForm_PellamModeT : public TForm_PellamMulti {
public:
    TForm_PellamModeT(TComponent* AOwner, int type, const ModeWindowTraitsT& traits);
    ~TForm_PellamModeT() override;

    // ---- Analyse page ----
    TTabSheet* TabSheet_Analyze = nullptr;
    TPageControl* PageControl_Analyze = nullptr;
    TTabSheet* TabSheet_Signal_1 = nullptr;
    TTabSheet* TabSheet_Signal_2 = nullptr;
    TTabSheet* TabSheet_Signal_3 = nullptr;
    TTabSheet* TabSheet_Info = nullptr;
    TLabel* Label_Info_FileName = nullptr;
    TImage* Image_PeakIdentLess = nullptr;
    TLabel* Label_PeakCutProz = nullptr;
    TTrackBar* TrackBar_PeakCutProz = nullptr;
    TImage* Image_PeakIdentMany = nullptr;
    TImage* Image_PeakCarpetLess = nullptr;
    TLabel* Label_PeakLowLimit = nullptr;
    TTrackBar* TrackBar_PeakLowLimit = nullptr;
    TImage* Image_PeakCarpetMany = nullptr;
    TBitBtn* BitBtn_ChartOut = nullptr;
    TBevel* Bevel_Analyze_1 = nullptr;
    TBevel* Bevel_Analyze_2 = nullptr;
    TBevel* Bevel_Analyze_3 = nullptr;
    TBevel* Bevel_Analyze_4 = nullptr;
    // Report group of the evaluation page (whole-body and hand-arm windows):
    // it holds the common window's report label, choice and print button.
    TGroupBox* GroupBox_Report_Evaluation = nullptr;

    // ---- state ----
    const ModeWindowTraitsT Traits;
    // The axis channels X, Y, Z; the same objects stand in the common
    // window's channel array, which owns them.
    ChannelT* AxisChannels[3] = {nullptr, nullptr, nullptr};
    int PeakCutProz = 50;
    int PeakCutProzPosition = 5;
    int PeakLowLimit = 10;
    int PeakLowLimitPosition = 1;
    AxisConstraintsT FreqAxisConstraints1;
    AxisConstraintsT AmplAxisConstraints1;
    AxisConstraintsT FreqAxisConstraints2;
    AxisConstraintsT AmplAxisConstraints2;
    // Whole seconds of ready cycles counted since the start; it rises to
    // SpectrumWaitSeconds + 1 and stays there.
    int SpectrumWaitCount = 0;
    double SpectrumWaitSeconds = 0;
    int SpectrumTicksLeft = 0;
    std::FILE* EventSpectrumFile = nullptr;
    int EventSpectrumLength = 0;
    UnicodeString ShownSpectrumPath;
    UnicodeString EventSpectrumPath;
    // What the channels read of the window for their spectrum display.
    PellamSpectrumSettingsT SpectrumSettings;

    bool IsSpectrumType() const { return TypeNumber == Traits.spectrumType; }

    // ---- overrides ----
    void Localize() override;
    int GetCopyrightStartYear() override { return Traits.companyLabelYear; }
    void OnMeasuringCycle() override;
    int PrepareMeasurement() override;
    int FinishMeasurement() override;
    bool TransferResult() override;
    // "History2631.ini", "History5349.ini", "History20283.ini" or
    // "History6954.ini" appended to name.
    int GetHistoryFileName(UnicodeString& name) override;
    // Prints the report of the stored result selected in the storage grid,
    // or of the daily exposure around the focused evaluation row.
    void PrintEvaluationReport() override;

    // Redraw the spectra and peak tables of chart 1 or 2 of all three axes.
    void RefreshChart1Spectra();
    void RefreshChart2Spectra();

    // ==== Event spectrum files and the Analyse page ====
    void PageControl_AnalyzeChange(TObject* Sender);
    void PageControl_AnalyzeDrawTab(TPageControl* Control, int TabIndex, const TRect& Rect,
                                    bool Active);
    void MakeEventSpectrumPath();
    void WriteEventSpectrumFile();
    // Parts of the writing: the file with its header lines, the data lines
    // (their end recorded in EventSpectrumLength) and the cut close.
    int OpenEventSpectrumFile();
    int WriteEventSpectrumLines();
    int CloseEventSpectrumFile();
    // Reads a file into the three axis channels: 0, or 4 when it does not
    // open (the channels stay as they were).
    int ReadEventSpectrumFile(const UnicodeString& fileName);
    // Before the common erase: deletes the spectrum file of the result the
    // erase removes, or of every stored result when it clears the storage.
    void EraseMeasurementSpectrumFiles(TObject* Sender);
    void EraseAllSpectrumFiles(TObject* Sender);
    // The Analyse page in line with the storage selection and the measuring
    // state.
    void UpdateAnalysePage();
    // Ship windows: "mm/s" or "mm/s²" on the value axes and peak tables.
    void ShowSpectrumUnits(bool velocity);
    void PageControl_Change(TObject* Sender);
    // What the Info sheet says of a stored result's files.
    static UnicodeString AnalyseInfoText(const ResultT& result);
    // A read file's spectra on the three axis pages.
    void ShowStoredSpectra(const ResultT& stored, const UnicodeString& path);
    // Whole-body and hand-arm windows: the axis tabs the mode measures.
    void ShowAxisTabs(const MeasurementModeT& mode, bool dataRead);
    // Hooks the page change and the erase button to this window.
    void BindEventFileHandlers();
    // Results stored before the running measurement; later ones are its own.
    std::size_t EventSpectrumResultsBefore = 0;
    // ---- end of event spectrum files and the Analyse page ----

    // ==== Spectrum drawing, chart navigation and peak tables ====
    void TrackBar_PeakCutProzChange(TObject* Sender);
    void TrackBar_PeakLowLimitChange(TObject* Sender);
    void Chart_AllowScroll(TChartAxis* Sender, double& AMin, double& AMax, bool& AllowScroll);
    void Chart_Scroll(TObject* Sender);
    void Chart_Zoom(TObject* Sender);
    void Chart_DblClick(TObject* Sender);
    void VrBButton_ZoomIn_Click(TObject* Sender);
    void VrBButton_ZoomOut_Click(TObject* Sender);
    void ChartTool_Arrows_Click(TAxisArrowTool* Sender, bool AtStart);
    void PeakTableDrawCell(TObject* Sender, int ACol, int ARow, const TRect& Rect,
                           TGridDrawState State);
    void PeakTableMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void PeakTableArrows_MouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X,
                                 int Y);
    void SeriesBeforeDrawValues(TObject* Sender);
    void SeriesAfterDrawValues(TObject* Sender);
    void ResetAnalyseCharts();
    void ClearPeakTables();
    void SetSpectrumFrequencyLimits();
    void AutoScaleChart1Amplitude(int axis);
    void AutoScaleChart2Amplitude(int axis);
    // Shows, per table, the one sort arrow that matches the channels' sort.
    void ShowSortArrows();
    // Geometry of the charts, tables and sort arrows of each axis page.
    void ArrangeAnalysePage();
    // The axis (0 to 2) a control's name ends in ("K1" to "K3"); -1 for none.
    static int AxisOfControlName(const UnicodeString& name);
    // The frequency or amplitude navigator of chart 1 or 2 of an axis.
    AxisNavigatorT* ChartNavigator(int axis, int chart, bool amplitude) const;
    // Chart 1 or 2 of a chart's or control's name ("Chart1", "Chart2"); 0
    // for none.
    static int ChartOfName(const UnicodeString& name);
    // A sort click on an axis page: column 0 amplitude, 1 frequency.
    void SortPeakTables(int axis, int column);
    // The frequency axis of chart 1 or 2 centred on the peak of a table row.
    void CentreOnPeakRow(int axis, int chart, int row);
    // ---- end of spectrum drawing, chart navigation and peak tables ----

    // ==== Settings and history ====
    // "PeakCutProz", "PeakLowLimit" and "SetRemark"; the whole-body window
    // puts its seat-over-floor limit and warning threshold first.
    int WriteModeSettings(TStringList* list) override;
    // Pass 1 only: the settings frame's limits (not in the hand-arm window),
    // then both track bars with their change handlers; an unusable or
    // missing bar position gives 1.
    void ReadModeSettings(ConfigIOT* config, unsigned stage) override;
    void GetShortDurationWarning(UnicodeString& text) override;
    // The current mode's rating of the total value with the exposure time.
    int RateTotalValue() override;

    // Shows the sensor-position pictures chosen for the current mode (either
    // may be none) in the pictures panel, with the detail buttons when the
    // sensors are assigned automatically and there is a detail.
    void ShowModePictures(TImage* overview, TImage* detail);
    // A hidden holder of one sensor-position picture on the pictures panel.
    TImage* PlaceModePicture(const char* name);
    // The two ship windows' answers to a mode applied and a tree click.
    void SelectShipModePictures(TImage* building, TImage* axesOnly);
    void ShowShipModeChoice(const MeasurementModeT* clicked);
    // ---- end of settings and history ----

    // The report picture's chart button (kept by the report code).
    void BitBtn_ChartOutClick(TObject* Sender);

    // ---- reports ----
    // Tree 1 offers the variables of a stored measurement's report; in the
    // whole-body and hand-arm windows tree 2 those of a daily exposure.
    void InitReportTree() override;
    // Whole-body and hand-arm windows: "Beispielbericht 1" and "2"; the ship
    // windows keep the common window's template.
    void AddReportTemplates() override;
    void AddReportText(TTreeNode* report, TReportTree* tree, int& x, int& y, TFont& font,
                       int kind) override;
    // The spectrum picture of axis 0, 1, 2 for the variables 104 to 106.
    PrintableReportVariable* GetReportPicture(int variable) override;
    // The axis' two spectrum charts one above the other with their peak
    // lists beside them; owned by the caller, none while a chart is hidden.
    // drawing, when given, receives the same picture as vectors.
    TBitmap* BuildSpectrumBitmap(int axis, std::unique_ptr<TVectorPicture>* drawing = nullptr);
    // The menu's "Bericht drucken": prints through the print buttons when
    // the page shows something to report.
    void PrintReport() override;
    ModeReportWindowT ReportWindow() const;

protected:
    // The first steps of every window's destructor, while the window is
    // still whole: closing marked, history saved, a running measurement
    // ended.
    void CloseModeWindow();

    // Shared steps of the windows' mode set-up.
    // Hides the extra-value bars of every axis panel and closes up the panel.
    void HideExtraValueBars();
    // Hides the storage page's note grid and gives its room to the comment.
    void HideStorageNoteGrid();
    // The Analyse tab caption, hidden tab and empty file name, and for the
    // spectrum type the visible tab with the axes set to [fmin, F].
    void SetUpAnalysePage(double fmin);
    // The sensor frame's hint for triaxial sensors.
    void ShowTriaxialSensorHint();
    // "X(m/s²)", "Y(m/s²)", "Z(m/s²)" over the storage grid's value columns.
    void SetAxisStorageHeaders();
    // The whole mode set-up of the two ship windows.
    void InitShipMode(const ModeTreeRowT* rows);
    // The window's storage layout, variant 0, which the common window
    // writes and reads first.
    void BuildStorageLayout() {
        csvFormat = std::make_unique<CSVFormatT>();
        BuildCsvLayout(*csvFormat, 0);
        storageCsvFormat = csvFormat.get();
    }
    // Gathers the evaluation page's report controls in a group at its foot.
    void BuildEvaluationReportGroup();

    // Window-specific fields of a result before it is stored.
    virtual void FillWindowResultFields(ResultT&) {}

    // The layout storageCsvFormat points to.
    std::unique_ptr<CSVFormatT> csvFormat;

private:
    // Hands the wait, the seconds counted and the peak percentages to the
    // channels' view of the window.
    void SyncSpectrumSettings();
    void ClearPeakLists(ChannelT& channel);
    // Counts one acquisition cycle; true when a whole second is complete.
    bool CountSecond();
    void BuildAnalysePage();
    void PrintDailyExposureReport();
    void BindChannelControls(ChannelT& channel, int n);
};
