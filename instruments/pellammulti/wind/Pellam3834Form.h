// The window for vibration measurements on wind turbines after VDI 3834:
// types 170 and 171 measure after the 2009 edition, 172 and 173 after the
// 2015 edition; the odd types keep the band signals, write time-data and
// spectrum files and show the Analyse page. Each axis is evaluated in up to
// three frequency bands, named by their band key: 14 acceleration in the
// lower range, 15 acceleration in the upper range (gearbox only), 16
// velocity. A combined mode measures the bands of its plant part at the same
// time and shows one of them.
//
// The window's code is split by concern: construction, modes, measuring
// points and settings (Pellam3834Form.cpp and the further files of that
// section), the interval display, results, start and end
// (Pellam3834Run.cpp), the time and spectrum data files
// (Pellam3834Files.cpp) and the Analyse page and report
// (Pellam3834Analyse.cpp).
#pragma once

#include "Frame_Config_WindEnergy.h"
#include "Pellam3834Channel.h"
#include "Pellam3834WindowState.h"
#include "PellamMultiForm.h"

#include "Axishelper.h"
#include "CsvFormat.h"
#include "WallClockMemory.h"

#include <cstdio>
#include <memory>
#include <vector>

class PrintableReportVariable;
class TBevel;
class TBitBtn;
class TBitmap;
class TImage;
class TPageControl;
class TTabSheet;
class TTrackBar;
class VAZModule;

class TForm_Pellam3834 : public TForm_PellamMulti, public WindPlantBandTarget {
public:
    TForm_Pellam3834(TComponent* AOwner, int type);
    ~TForm_Pellam3834() override;

    UnicodeString ClassName() const override { return "TForm_Pellam3834"; }

    // ==== Construction, modes and settings ====
    // Types 171 and 173 keep time data and show the Analyse page.
    bool IsTimeDataType() const { return TypeNumber == 171 || TypeNumber == 173; }

    // The axis channels X, Y, Z; the common window's channel array holds
    // and owns the same objects.
    Pellam3834Channel* AxisChannels[3] = {nullptr, nullptr, nullptr};
    // What the channels share with the window (band numbers, chart rules).
    Pellam3834WindowStateT WindState;
    // Maps stream time to clock time for the time charts.
    WallClockMemoryT WallClock;
    // Chart rules: spectrum frequency and amplitude, time and time-chart
    // amplitude.
    AxisConstraintsT FreqAxisConstraints;
    AxisConstraintsT AmplAxisConstraints;
    AxisConstraintsT TimeAxisConstraints;
    AxisConstraintsT TimeAmplAxisConstraints;
    // The 30 fixed spans of the time axis, in days.
    static const double TimeAxisSteps[30];
    // Per band 14, 15, 16 (index 0, 1, 2): the two plant values copied from
    // the band's plant frame when a mode is applied.
    double BandPlantValues[3][2] = {{0, 0}, {0, 0}, {0, 0}};
    // Whole seconds a band waits before its spectra count.
    double BandWaitTime[3] = {1, 1, 1};
    // Seconds of the band measured so far, and the cycles left of the
    // current second.
    int BandSecondsCounter[3] = {0, 0, 0};
    int BandCycleCounter[3] = {0, 0, 0};
    // Velocity flag and mm flag per band: 0, 0 for 14 and 15, 1, 1 for 16.
    int BandVelocityFlags[3][2] = {{0, 0}, {0, 0}, {1, 1}};
    // The data files the stored-data display shows; empty when none.
    UnicodeString ShownTimeDataFile;
    UnicodeString ShownSpectrumFile;
    // The picture shown on the plant-choice page; none at first.
    TImage* PlantChoicePicture = nullptr;
    // The storage layout the common window reads and writes.
    std::unique_ptr<CSVFormatT> csvLayout;
    // The position picture shown on the measurement page; none at first.
    TImage* MeasurementPicture = nullptr;
    // Per axis and band the remembered state of the time chart's and the
    // spectrum chart's bottom and value axes.
    struct AxisStateT {
        double minimum = 0;
        double maximum = 0;
        double increment = 0;
        bool saved = false;
    };
    struct BandAxesT {
        AxisStateT timeBottom, timeValue, spectrumBottom, spectrumValue;
    };
    BandAxesT BandAxisMemory[3][3];
    // Interval RMS modules kept on the band chains of each axis between the
    // measurements of a sequence (axis, band); owned.
    VAZModule* KeptBandModules[3][3] = {};

    // ---- form controls of this window ----
    TComboBox* ComboBox_Measurement = nullptr;
    TTabSheet* TabSheet_Analyze = nullptr;
    TPageControl* PageControl_Analyze = nullptr;
    TTabSheet* TabSheet_Signal_1 = nullptr;
    TTabSheet* TabSheet_Signal_2 = nullptr;
    TTabSheet* TabSheet_Signal_3 = nullptr;
    TTabSheet* TabSheet_Info = nullptr;
    TLabel* Label_Info_FileName = nullptr;
    TBitBtn* BitBtn_ChartOut = nullptr;
    TLabel* Label_PeakCutProz = nullptr;
    TTrackBar* TrackBar_PeakCutProz = nullptr;
    TLabel* Label_PeakLowLimit = nullptr;
    TTrackBar* TrackBar_PeakLowLimit = nullptr;
    TImage* Image_PeakIdentLess = nullptr;
    TImage* Image_PeakIdentMany = nullptr;
    TImage* Image_PeakCarpetLess = nullptr;
    TImage* Image_PeakCarpetMany = nullptr;
    TBevel* Bevel_Analyze_1 = nullptr;
    TBevel* Bevel_Analyze_2 = nullptr;
    TBevel* Bevel_Analyze_3 = nullptr;
    TBevel* Bevel_Analyze_4 = nullptr;
    // Sensor positions of the 2015 edition and the gear stages, on
    // Panel_Pictures; all hidden at first.
    TImage* Image_Gearbox1 = nullptr;
    TImage* Image_Gearbox2 = nullptr;
    TImage* Image_Gearbox3 = nullptr;
    TImage* Image_Generator_Front15 = nullptr;
    TImage* Image_Generator_Back15 = nullptr;
    TImage* Image_GearboxGenerator_Front15 = nullptr;
    TImage* Image_GearboxGenerator_Back15 = nullptr;
    TImage* Image_2P_RotorBearing_Back15 = nullptr;
    TImage* Image_2P_RotorBearing_Front15 = nullptr;
    TImage* Image_RotorBearing15 = nullptr;

    // ---- overrides of the common window ----
    void Localize() override;
    int GetCopyrightStartYear() override { return 2009; }
    int InitMode(int type) override;
    int GetHistoryFileName(UnicodeString& name) override;
    // Band totals of the active axes for the display interval.
    void ComputeTotalValue() override;
    // ShowExtraValue: the total of the single band or of the shown band.
    int ShowTotalValue(TLabel* label) override;
    int WriteModeSettings(TStringList* list) override;
    void ReadModeSettings(ConfigIOT* config, unsigned stage) override;
    // GetPlantValue and GetBandPlantValue: kind 2 the first, any other the
    // second zone limit of the band's plant frame; 0 for another band.
    long double GetLimitValue(int kind) override;
    long double GetBandLimitValue(int bandKey, int kind) override;
    MeasurementModeT* FindModeNode(const UnicodeString& shortName) override;
    MeasurementModeT* FindModeNode(const UnicodeString& shortName,
                                   const MeasurementModeT& stored) override;
    // ApplyModeChoice and ShowModeChoice.
    void SelectModePictures() override;
    void SetAxisCaptions(MeasurementModeT* newMode, MeasurementModeT* previous) override;
    // KeepBandChains and ReleaseBandChains; both 1.
    int AdvanceSequence() override;
    int ReleaseExtraChains() override;

    // ---- the plant frames' setters (index 0..2: bands 14..16) ----
    void SetBandTimeConstant(int index, double seconds) override;
    void SetBandDuration(int index, int seconds) override;
    void SetBandPlantLimits(int index, double upper, double lower) override;
    void SetBandPlantValues(int index, double first, double second);

    // ---- handlers ----
    void ComboBox_MeasurementClick(TObject* Sender);
    void ComboBox_PlaceChange(TObject* Sender);
    void PageControl_WindEnergiePlantChange(TObject* Sender);

    // ---- modes ----
    // The band that item `index` of ComboBox_Measurement shows in a combined
    // mode of the plant part.
    static int BandOfMeasurementItem(int index, int plantPart);
    // Whether the mode is a single-band or a combined wind-turbine mode.
    static bool IsBandMode(const MeasurementModeT* mode);
    static bool IsCombinedMode(const MeasurementModeT* mode);
    // The plant frame of a band key; none for another key.
    TFrame_Config_WindEnergy* BandFrame(int bandKey) const;
    // The measured bands of a mode: its own for a single-band mode, those of
    // its sub-modes for a combined one.
    static std::vector<int> MeasuredBands(const MeasurementModeT* mode);
    // The positions offered for a plant part and arrangement, untranslated;
    // none for another mode.
    static std::vector<const char*> PositionTexts(const MeasurementModeT* mode, bool edition2015);
    // The pictures of a position text shown in ComboBox_Place (translated
    // texts compared); none for another text.
    TImage* MeasurementPageImage(const UnicodeString& placeText) const;
    TImage* PlantChoiceImage(const UnicodeString& placeText) const;
    // The band modes of the tree in tree order (level 2, standard 13 or 16).
    std::vector<MeasurementModeT*> TreeBandModes() const;

    // ---- band axis memory (a band other than 14..16 changes nothing) ----
    void SaveBandTimeAxes(int band);
    void RestoreBandTimeAxes(int band);
    void SaveAllBandTimeAxes();
    void SaveBandSpectrumAxes(int band);
    void RestoreBandSpectrumAxes(int band);
    void ApplyBandFrequencyRange(bool autoScale, int band);
    void ApplyAxisBandFrequencyRange(bool autoScale, int band, int axis);
    void ApplyModeFrequencyRange(bool autoScale);
    // ---- end of Construction, modes and settings ----

    // ==== Interval display, results, start and end ====
    // UpdateIntervalDisplay, RateResult, StartBandTimeFiles,
    // TransferStorageFolder, PrintSelectionReport.
    void OnMeasuringCycle() override;
    int RateTotalValue() override;
    int PrepareMeasurement() override;
    int AfterSwitchOn() override;
    int FinishMeasurement() override;
    bool TransferResult() override;
    void PrintEvaluationReport() override;
    // Fills and stores the result of one (sub-)mode; index is its place in
    // the combined mode (0 for a single-band mode).
    void BuildPointResult(ResultT& result, MeasurementModeT* mode, int index);
    // The position number of a place text of the mode's edition; 0 for a
    // text that names no position.
    static int PlacePosition(const MeasurementModeT* mode, const UnicodeString& text);
    // The band shown: the current mode's band key (0 without a mode).
    int DisplayedBand() const;
    // Each band's planned duration as the run started; the running values
    // drop to 0 when a band of a combined mode ends.
    int BandPlannedAtStart[3] = {-1, -1, -1};
    // Results the last transfer stored, and why it stored none (empty when
    // it was not refused).
    int TransferStored = 0;
    UnicodeString TransferRefusal;

private:
    // Whether every active axis delivered the data of its running bands in
    // this cycle; clears the arrival flags.
    bool TimeDataGate();
    // One cycle of a band's wait and the start of its averaging; true once
    // the band's spectra can be drawn.
    bool AdvanceBandWait(int bandKey);
    // Hides or shows the wait labels of the active axes, with a new text
    // when one is given.
    void ShowWaitLabels(bool visibleOnActive, const UnicodeString* caption);
    // Freezes the bands of a combined mode whose planned time is over.
    void EndReachedBands();
    // The channels read the wait and the counted seconds from the state.
    void SyncBandCounters();
    // Stored results that name a band file the run did not write name none.
    void ForgetStoredFileName(UnicodeString ResultT::*field, const UnicodeString& name);

public:
    // ---- end of Interval display, results, start and end ----

    // ==== Time and spectrum data files ====
    int PrepareSpectrumFileNames();
    int PrepareTimeFileNames();
    int OpenBandTimeFile(const UnicodeString& fileName, int bandKey);
    int AppendTimeData();
    int AppendBandTimeBlock(int sampleRate, int newSamples, int bandKey);
    int CloseBandTimeFile(int bandKey);
    int DeleteBandTimeFile(int bandKey);
    int WriteBandSpectrumFile(const UnicodeString& fileName, int bandKey);
    int OpenBandSpectrumFile(const UnicodeString& fileName, int bandKey);
    int WriteBandSpectrumLines(int bandKey);
    int CloseSpectrumFile();
    int CloseTruncatedFile(std::FILE*& stream, long length);
    int EraseMeasurementSpectrumFiles(TObject* Sender);
    int EraseMeasurementTimeFiles(TObject* Sender);
    int EraseAllSpectrumFiles(TObject* Sender);
    int EraseAllTimeFiles(TObject* Sender);
    // Readers: 0 read, 1 nothing to do, 4 cannot be opened, 5 not the
    // expected format.
    int ReadTimeDataFile(const UnicodeString& fileName, float from, float to, bool firstLoad,
                         int bandKey);
    int ReadTimeDataRange(double fromDays, double toDays, int bandKey);
    int ReadSpectrumFile(const UnicodeString& fileName, int bandKey);
    // Per band: the open time-data file, its name, the recorded length and
    // the time of the next line.
    std::FILE* BandTimeFile[3] = {nullptr, nullptr, nullptr};
    UnicodeString BandTimeFileName[3];
    long BandRecordedLength[3] = {0, 0, 0};
    double BandRunningTime[3] = {0, 0, 0};
    // The spectrum file being written and its recorded length.
    std::FILE* SpectrumFile = nullptr;
    long SpectrumRecordedLength = 0;
    // The loaded time data: sample rate, samples per display block, stored
    // start (days), first and end time of the file, where its data begin,
    // the range the display points cover.
    float TimeDataSampleRate = 0;
    int TimeDataBlockLength = 1;
    double TimeDataStartTime = 0;
    float TimeDataFirstTime = 0;
    float TimeDataEndTime = 0;
    long TimeDataStart = 0;
    float TimeDataLoadedFrom = 0;
    float TimeDataLoadedTo = 0;
    // The names for the first, second and third measured band.
    UnicodeString TimeFileNames[3];
    UnicodeString SpectrumFileNames[3];
    // The display points of the shown time-data file and where the reader
    // stands in it; the points are handed on to WindState.storedTimes and
    // the channels' HistoryValues after every read.
    std::shared_ptr<struct WindTimeDataT> TimeDataPoints;
    // The event number of the first measured band: the smallest above the
    // stored results' whose data files (all three numbers) do not exist.
    int FirstFreeEventNumber() const;
    // Whether path is a stored event file name inside the storage folder,
    // the only files the window deletes.
    bool IsInStorageFolder(const UnicodeString& path) const;
    // ---- end of Time and spectrum data files ----

    // ==== Analyse page and report ====
    void UpdateAnalysePage();
    void ShowBandUnits(int velocity, int mm);
    // The picture of an axis' charts; the caller frees it; none on failure.
    // drawing, when given, receives the same picture as vectors.
    TBitmap* BuildChartBitmap(int axis, std::unique_ptr<TVectorPicture>* drawing = nullptr);
    void VrPowerButton_TimeOrClock_Click(TObject* Sender);
    void PageControl_AnalyzeExit(TObject* Sender);
    void BitBtn_ChartOutClick(TObject* Sender);
    void Button_EraseMeasurementClick(TObject* Sender);
    void TrackBar_PeakCutProzChange(TObject* Sender);
    void TrackBar_PeakLowLimitChange(TObject* Sender);
    // The channels' auto-scale of a spectrum value axis (axis 0..2).
    void AutoScaleSpectrumValues(int axis);
    PrintableReportVariable* GetReportPicture(int variable) override;
    bool BuildCsvLayout(CSVFormatT& layout, int variant) override;
    void InitReportTree() override;
    void AddReportText(TTreeNode* report, TReportTree* tree, int& x, int& y, TFont& font,
                       int kind) override;
    void GetShortDurationWarning(UnicodeString& text) override;
    void PrintReport() override;

    // Binds the page change, the charts, series, zoom buttons and arrow
    // tools, the peak tables with their sort arrows and the erase button of
    // the Analyse page to the handlers below. The constructor calls it once
    // the per-axis controls are bound.
    void BindAnalysePage();
    // The common page change; the Analyse page fills itself when shown.
    void PageControl_Change3834(TObject* Sender);
    // A change between the axis pages and "Info": during a measurement the
    // shown band keeps the axis ranges it had; then the page is filled again.
    void PageControl_AnalyzeChange(TObject* Sender);
    // The tabs of the axis pages in their axis colours.
    void PageControl_AnalyzeDrawTab(TPageControl* Control, int TabIndex, const TRect& Rect,
                                    bool Active);
    // The stored result of the storage grid's selected row; none without a
    // data row or when the row names no stored result.
    ResultT* SelectedStoredResult() const;
    // The stored-data half of UpdateAnalysePage, and the axes shown once
    // its files were read.
    void ShowStoredMeasurement();
    void ShowLoadedAxes(int band);
    // The unit of a mode's two flags ("m/s²", "mm/s²", "m/s", "mm/s").
    static UnicodeString BandUnitText(int velocity, int mm);
    // The picture of a stored result's measuring position; none for a
    // position without one.
    TImage* PositionImage(int position) const;

    // ---- spectrum labels, navigation and peak tables ----
    void SeriesBeforeDrawValues(TObject* Sender);
    void SeriesAfterDrawValues(TObject* Sender);
    void Chart_AllowScroll(TChartAxis* Sender, double& newMin, double& newMax, bool& allowScroll);
    void Chart_Scroll(TObject* Sender);
    void Chart_Zoom(TObject* Sender);
    void Chart_DblClick(TObject* Sender);
    void VrBButton_ZoomIn_Click(TObject* Sender);
    void VrBButton_ZoomOut_Click(TObject* Sender);
    void ChartTool_Arrows_Click(TAxisArrowTool* Sender, bool atStart);
    void PeakTableDrawCell(TObject* Sender, int column, int row, const TRect& rect,
                           TGridDrawState state);
    void PeakTableMouseUp(TObject* Sender, TMouseButton button, TShiftState shift, int x, int y);
    void PeakTableArrows_MouseUp(TObject* Sender, TMouseButton button, TShiftState shift, int x,
                                 int y);
    void ClearPeakTables();
    void ShowSortArrows();
    void ArrangeAnalysePage();
    void ResetAnalyseCharts();
    void SetSpectrumFrequencyLimits();
    void AutoScaleSpectrumAmplitude(int axis);
    void AutoScaleTimeValues(int axis);
    void RefreshSpectra();
    void RefreshBandTimeCharts();
    int FeedBandTimeBuffers();
    int ReadBandBuffers(int rate, int newValues, int band);
    // The navigator a chart event, zoom button or arrow tool names; none for
    // another object.
    AxisNavigatorT* NavigatorOf(TObject* sender, bool amplitude) const;
    // Marking tolerance and carpet limit in percent, and the track-bar
    // positions they were last taken from (none yet: 0).
    int PeakCutProz = 50;
    int PeakCutProzPosition = 0;
    int PeakLowLimit = 10;
    int PeakLowLimitPosition = 0;
    // ---- end of Analyse page and report ----

private:
    // ==== Construction, modes and settings (private) ====
    void BuildWindowControls();
    void BuildAnalyseAxisPage(TTabSheet* page, int n);
    void BindChannelControls(Pellam3834Channel& channel, int n);
    // ---- end of Construction, modes and settings (private) ----
};
