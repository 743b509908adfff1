#include "Pellam3834Form.h"

#include "Buttons.h"
#include "Chart.h"
#include "ComCtrls.h"
#include "ExtCtrls.h"
#include "Frame_Config_MeasurementStorage.h"
#include "Frame_Config_MemoChoice.h"
#include "Frame_Config_WindEnergy.h"
#include "Grids.h"
#include "MultiText.h"
#include "PellamModeLayout.h"
#include "StdCtrls.h"
#include "Vr.h"
#include "VrExtra.h"

#include <string>

namespace {

constexpr double kSecond = 1.0 / 86400.0;
constexpr double kMinute = 60.0 * kSecond;
constexpr double kHour = 3600.0 * kSecond;

UnicodeString Numbered(const char* stem, int n) {
    return UnicodeString(stem) + UnicodeString(std::to_string(n).c_str());
}

} // namespace

const double TForm_Pellam3834::TimeAxisSteps[30] = {
    1 * kSecond,  2 * kSecond,   5 * kSecond,  10 * kSecond, 20 * kSecond, 30 * kSecond,
    1 * kMinute,  1.5 * kMinute, 2 * kMinute,  3 * kMinute,  5 * kMinute,  7.5 * kMinute,
    10 * kMinute, 15 * kMinute,  20 * kMinute, 30 * kMinute, 45 * kMinute, 1 * kHour,
    1.5 * kHour,  2 * kHour,     3 * kHour,    4 * kHour,    6 * kHour,    8 * kHour,
    12 * kHour,   1.0,           2.0,          3.0,          4.0,          5.0,
};

TForm_Pellam3834::TForm_Pellam3834(TComponent* AOwner, int type)
    : TForm_PellamMulti(AOwner, type), FreqAxisConstraints(5, grid_1_2_5, 0, 5000, 1, 5000),
      AmplAxisConstraints(5, grid_1_2_4_5_8, 0, 1000, 0.01, 1000),
      TimeAxisConstraints(3, 0, 0, TimeAxisSteps, 30),
      TimeAmplAxisConstraints(5, grid_1_2_4_5_8, -2000, 2000, 0.01, 2000) {
    WindState.freqConstraints = &FreqAxisConstraints;
    WindState.spectrumValueConstraints = &AmplAxisConstraints;
    WindState.timeConstraints = &TimeAxisConstraints;
    WindState.timeValueConstraints = &TimeAmplAxisConstraints;
    WindState.context = this;
    WindState.autoScaleSpectrumValues = [](void* context, int axis) {
        static_cast<TForm_Pellam3834*>(context)->AutoScaleSpectrumValues(axis);
    };
    WindState.reloadStoredSignal = [](void* context, double from, double to, int bandKey) {
        return static_cast<TForm_Pellam3834*>(context)->ReadTimeDataRange(from, to, bandKey);
    };
    BuildWindowControls();
    for (int i = 0; i < 3; ++i) {
        AxisChannels[i] = new Pellam3834Channel(this, &WindState);
        channels[i] = AxisChannels[i];
    }
    Localize();
    TimeAxisConstraints.fixed_grid = false;
    FreqAxisConstraints.fixed_grid = false;
    InitAxes();
    if (TFrame_Config_MemoChoice* choice = Frame_Config_MemoChoice) {
        if (choice->ComboBox_Place) {
            choice->ComboBox_Place->OnChange = [this](TObject* s) { ComboBox_PlaceChange(s); };
            choice->ComboBox_Place->SetVisible(false);
        }
        if (choice->PageControl_WindEnergiePlant) {
            choice->PageControl_WindEnergiePlant->OnChange = [this](TObject* s) {
                PageControl_WindEnergiePlantChange(s);
            };
            choice->PageControl_WindEnergiePlant->SetVisible(false);
        }
    }
    for (int i = 0; i < 3; ++i) {
        Pellam3834Channel& channel = *AxisChannels[i];
        channel.AxisColour = ModeAxisColour(i);
        channel.SeriesColour = ModeSeriesColour(i);
        BindChannelControls(channel, i + 1);
        channel.SetupDisplay();
    }
    TrackBar_PeakCutProz->SetPosition(5);
    TrackBar_PeakCutProzChange(TrackBar_PeakCutProz);
    TrackBar_PeakLowLimit->SetPosition(1);
    TrackBar_PeakLowLimitChange(TrackBar_PeakLowLimit);
    for (int b = 0; b < 3; ++b) {
        WindState.bands[b].rawSampleRate = 1.0;
        WindState.bands[b].msPerSample = 1000.0;
        WindState.bands[b].rawRingSize = 100;
        BandVelocityFlags[b][0] = BandVelocityFlags[b][1] = b == 2 ? 1 : 0;
    }
    ShownTimeDataFile = UnicodeString();
    ShownSpectrumFile = UnicodeString();
    PageControl_Analyze->SetActivePage(TabSheet_Signal_1);
    dataFolderCreated = false;
    dataFolderChosen = false;
    storageBusy = false;
}

TForm_Pellam3834::~TForm_Pellam3834() {
    // From here on the window takes no new reporter lists: its switch-off
    // below may make the manager send one.
    Destroying = true;
    SaveHistory();
    if (SwitchedOn)
        SwitchOff();
}

void TForm_Pellam3834::BuildWindowControls() {
    ComboBox_Measurement = PlaceControl<TComboBox>(this, TabSheet_Measurement,
                                                   "ComboBox_Measurement", 300, 4, 280, 21);
    ComboBox_Measurement->SetStyle(csDropDownList);
    ComboBox_Measurement->OnClick = [this](TObject* s) { ComboBox_MeasurementClick(s); };
    ComboBox_Measurement->SetVisible(false);

    if (Panel_Pictures) {
        TImage** pictures[] = {&Image_Gearbox1,
                               &Image_Gearbox2,
                               &Image_Gearbox3,
                               &Image_Generator_Front15,
                               &Image_Generator_Back15,
                               &Image_GearboxGenerator_Front15,
                               &Image_GearboxGenerator_Back15,
                               &Image_2P_RotorBearing_Back15,
                               &Image_2P_RotorBearing_Front15,
                               &Image_RotorBearing15};
        const char* names[] = {"Image_Gearbox1",
                               "Image_Gearbox2",
                               "Image_Gearbox3",
                               "Image_Generator_Front15",
                               "Image_Generator_Back15",
                               "Image_GearboxGenerator_Front15",
                               "Image_GearboxGenerator_Back15",
                               "Image_2P_RotorBearing_Back15",
                               "Image_2P_RotorBearing_Front15",
                               "Image_RotorBearing15"};
        const TControl* like = Image_Tower ? static_cast<TControl*>(Image_Tower)
                                           : static_cast<TControl*>(Panel_Pictures);
        for (int i = 0; i < 10; ++i) {
            *pictures[i] = PlaceControl<TImage>(this, Panel_Pictures, names[i], like->Left(),
                                                like->Top(), like->Width(), like->Height());
            (*pictures[i])->SetVisible(false);
        }
    }

    TabSheet_Analyze = PlacePage(this, PageControl1, "TabSheet_Analyze", "Analyse");
    TabSheet_Analyze->ImageIndex = 5;
    TabSheet_Analyze->SetPageIndex(TabSheet_Storage->PageIndex() + 1);
    if (TTabSheet* shown = PageControl1->ActivePage())
        TabSheet_Analyze->SetBoundsRect(shown->BoundsRect());
    const int sheetHeight =
        TabSheet_Analyze->ClientHeight() > 0 ? TabSheet_Analyze->ClientHeight() : 524;
    const int top = sheetHeight - 29;
    PageControl_Analyze = PlaceControl<TPageControl>(this, TabSheet_Analyze, "PageControl_Analyze",
                                                     0, 2, 584, top - 2);
    PageControl_Analyze->SetAnchors({akLeft, akTop, akRight, akBottom});
    PageControl_Analyze->TabPosition = tpLeft;
    PageControl_Analyze->TabWidth = 35;
    PageControl_Analyze->TabHeight = 35;
    PageControl_Analyze->OnExit = [this](TObject* s) { PageControl_AnalyzeExit(s); };
    TTabSheet** pages[] = {&TabSheet_Signal_1, &TabSheet_Signal_2, &TabSheet_Signal_3};
    const char* captions[] = {"X", "Y", "Z"};
    for (int i = 0; i < 3; ++i) {
        TTabSheet* page =
            PlacePage(this, PageControl_Analyze, Numbered("TabSheet_Signal_", i + 1), captions[i]);
        page->Tag = i;
        page->Font().Color = ModeSeriesColour(i);
        page->SetTabVisible(false);
        *pages[i] = page;
        BuildAnalyseAxisPage(page, i + 1);
    }
    TabSheet_Info = PlacePage(this, PageControl_Analyze, "TabSheet_Info", "Info");
    TabSheet_Info->Tag = 3;
    Label_Info_FileName =
        PlaceControl<TLabel>(this, TabSheet_Info, "Label_Info_FileName", 0, 0, 400, 400);
    Label_Info_FileName->SetAlign(alClient);
    Label_Info_FileName->WordWrap = true;

    Bevel_Analyze_1 =
        PlaceControl<TBevel>(this, TabSheet_Analyze, "Bevel_Analyze_1", 2, top, 196, 29);
    Image_PeakIdentLess =
        PlaceControl<TImage>(this, TabSheet_Analyze, "Image_PeakIdentLess", 6, top + 12, 16, 16);
    Label_PeakCutProz = PlaceControl<TLabel>(this, TabSheet_Analyze, "Label_PeakCutProz", 26, top,
                                             150, 12, "Markierungstoleranz");
    TrackBar_PeakCutProz = PlaceControl<TTrackBar>(this, TabSheet_Analyze, "TrackBar_PeakCutProz",
                                                   24, top + 12, 150, 17);
    TrackBar_PeakCutProz->OnChange = [this](TObject* s) { TrackBar_PeakCutProzChange(s); };
    Image_PeakIdentMany =
        PlaceControl<TImage>(this, TabSheet_Analyze, "Image_PeakIdentMany", 177, top + 12, 16, 16);
    Bevel_Analyze_2 =
        PlaceControl<TBevel>(this, TabSheet_Analyze, "Bevel_Analyze_2", 202, top, 196, 29);
    Image_PeakCarpetLess =
        PlaceControl<TImage>(this, TabSheet_Analyze, "Image_PeakCarpetLess", 206, top + 12, 16, 16);
    Label_PeakLowLimit = PlaceControl<TLabel>(this, TabSheet_Analyze, "Label_PeakLowLimit", 226,
                                              top, 150, 12, "Teppich ignorieren");
    TrackBar_PeakLowLimit = PlaceControl<TTrackBar>(this, TabSheet_Analyze, "TrackBar_PeakLowLimit",
                                                    224, top + 12, 150, 17);
    TrackBar_PeakLowLimit->OnChange = [this](TObject* s) { TrackBar_PeakLowLimitChange(s); };
    Image_PeakCarpetMany =
        PlaceControl<TImage>(this, TabSheet_Analyze, "Image_PeakCarpetMany", 377, top + 12, 16, 16);
    Bevel_Analyze_3 =
        PlaceControl<TBevel>(this, TabSheet_Analyze, "Bevel_Analyze_3", 402, top, 2, 29);
    BitBtn_ChartOut =
        PlaceControl<TBitBtn>(this, TabSheet_Analyze, "BitBtn_ChartOut", 412, top + 2, 32, 25);
    BitBtn_ChartOut->OnClick = [this](TObject* s) { BitBtn_ChartOutClick(s); };
    Bevel_Analyze_4 =
        PlaceControl<TBevel>(this, TabSheet_Analyze, "Bevel_Analyze_4", 452, top, 2, 29);
}

// One axis page: the band time chart above, the spectrum chart with its peak
// table below; every control carries "_K" n (the table and arrows "K" n).
void TForm_Pellam3834::BuildAnalyseAxisPage(TTabSheet* page, int n) {
    const int axis = n - 1;
    auto name = [n](const char* stem) { return Numbered(stem, n); };
    auto* noData = PlaceControl<TLabel>(this, page, name("Label_NoData_K"), 140, 100, 160, 13,
                                        "Keine Daten ....");
    noData->Tag = axis;
    auto* noFft = PlaceControl<TLabel>(this, page, name("Label_NoFFTData_K"), 140, 340, 160, 13,
                                       "Keine FFT Daten...");
    noFft->Tag = axis;

    struct ChartT {
        const char* chart;
        const char* series;
        const char* unitLabel;
        const char* xArrows;
        const char* xIn;
        const char* xOut;
        const char* yArrows;
        const char* yIn;
        const char* yOut;
        int top;
        const char* bottomTitle;
    };
    const ChartT charts[] = {
        {"Chart_Time_K", "Series_t_K", "Label_tYAxis_K", "ChartTool_tArrows_K",
         "VrBButton_tZoomIn_K", "VrBButton_tZoomOut_K", "ChartTool_tYArrows_K",
         "VrBButton_tYZoomIn_K", "VrBButton_tYZoomOut_K", 2, "t"},
        {"Chart_Frequenz_K", "Series_f_K", "Label_fYAxis_K", "ChartTool_fArrows_K",
         "VrBButton_fZoomIn_K", "VrBButton_fZoomOut_K", "ChartTool_fYArrows_K",
         "VrBButton_fYZoomIn_K", "VrBButton_fYZoomOut_K", 247, "f in Hz"},
    };
    for (const ChartT& c : charts) {
        const bool time = c.top == 2;
        auto* chart =
            PlaceControl<TChart>(this, page, name(c.chart), 3, c.top, time ? 534 : 374, 238);
        chart->Tag = axis;
        chart->BottomAxis()->Title().Caption = c.bottomTitle;
        TChartAxis* amplitude = chart->CustomAxes()->Add();
        amplitude->SetAutomatic(false);
        amplitude->SetMaximum(1.0);
        amplitude->AxisPen.Color = ModeAxisColour(axis);
        chart->MarginLeft = 35;
        chart->MarginRight = 15;
        chart->MarginTop = 15;
        chart->MarginBottom = 0;
        auto* series = new TFastLineSeries(this);
        series->SetName(name(c.series));
        series->SetSeriesColor(ModeSeriesColour(axis));
        series->Tag = axis;
        chart->AddSeries(series);
        series->SetCustomVertAxis(amplitude);
        auto* xArrows = new TAxisArrowTool(this);
        xArrows->SetName(name(c.xArrows));
        xArrows->SetParentChart(chart);
        xArrows->SetAxis(chart->BottomAxis());
        xArrows->Tag = axis;
        auto* yArrows = new TAxisArrowTool(this);
        yArrows->SetName(name(c.yArrows));
        yArrows->SetParentChart(chart);
        yArrows->SetAxis(amplitude);
        yArrows->Tag = axis;
        const int right = chart->Width() - 29;
        const std::pair<const char*, std::pair<int, int>> buttons[] = {
            {c.xOut, {35, 219}}, {c.xIn, {right, 219}}, {c.yIn, {10, 1}}, {c.yOut, {10, 195}}};
        for (const auto& b : buttons) {
            auto* button = PlaceControl<VrBButton>(this, chart, name(b.first), b.second.first,
                                                   b.second.second, 19, 19);
            button->Tag = axis;
        }
        auto* unit = PlaceControl<TLabel>(this, chart, name(c.unitLabel), 4, 222, 30, 13,
                                          time ? "m/s²" : "m/s²");
        unit->Tag = axis;
        if (time) {
            auto* labels = new TLineSeries(this);
            labels->SetName(name("LabelSeries_t_K"));
            labels->Tag = axis;
            chart->AddSeries(labels);
            auto* clock = PlaceControl<VrPowerButton>(
                this, chart, name("VrPowerButton_TimeOrClock_K"), right - 60, 219, 50, 19);
            clock->Tag = axis;
            clock->OnClick = [this](TObject* s) { VrPowerButton_TimeOrClock_Click(s); };
        } else {
            auto* wait =
                PlaceControl<TLabel>(this, chart, name("Label_WaitComment1_K"), 60, 100, 280, 13,
                                     "Bitte warten Sie, Anzeige erfolgt in 10 Sekunden.");
            wait->Tag = axis;
            wait->SetVisible(false);
        }
    }

    auto* table = PlaceControl<TStringGrid>(this, page, name("PeakTableK"), 376, 246, 161, 239);
    table->SetColCount(3);
    table->SetRowCount(21);
    table->SetDefaultColWidth(19);
    table->SetDefaultRowHeight(15);
    table->Tag = axis;
    const char* arrows[] = {"Panel_fUpK", "Panel_fDownK", "Panel_AUpK", "Panel_ADownK"};
    const int lefts[] = {424, 444, 484, 504};
    for (int a = 0; a < 4; ++a) {
        auto* panel = PlaceControl<TPanel>(this, page, name(arrows[a]), lefts[a], 250, 13, 8);
        panel->BevelOuter = bvNone;
        panel->Tag = axis;
        panel->SetVisible(false);
    }
}

void TForm_Pellam3834::BindChannelControls(Pellam3834Channel& channel, int n) {
    const std::string k = "_K" + std::to_string(n);
    auto bind = [this](auto*& member, const std::string& name) {
        using ControlT = std::remove_reference_t<decltype(*member)>;
        member = dynamic_cast<ControlT*>(FindComponent(UnicodeString(name.c_str())));
    };
    bind(channel.Chart_Frequenz, "Chart_Frequenz" + k);
    bind(channel.Series_f, "Series_f" + k);
    bind(channel.Label_fYAxis, "Label_fYAxis" + k);
    bind(channel.ChartTool_fArrows, "ChartTool_fArrows" + k);
    bind(channel.VrBButton_fZoomIn, "VrBButton_fZoomIn" + k);
    bind(channel.VrBButton_fZoomOut, "VrBButton_fZoomOut" + k);
    bind(channel.ChartTool_fYArrows, "ChartTool_fYArrows" + k);
    bind(channel.VrBButton_fYZoomIn, "VrBButton_fYZoomIn" + k);
    bind(channel.VrBButton_fYZoomOut, "VrBButton_fYZoomOut" + k);
    bind(channel.Chart_Time, "Chart_Time" + k);
    bind(channel.Series_t, "Series_t" + k);
    bind(channel.Label_tYAxis, "Label_tYAxis" + k);
    bind(channel.ChartTool_tArrows, "ChartTool_tArrows" + k);
    bind(channel.VrBButton_tZoomIn, "VrBButton_tZoomIn" + k);
    bind(channel.VrBButton_tZoomOut, "VrBButton_tZoomOut" + k);
    bind(channel.ChartTool_tYArrows, "ChartTool_tYArrows" + k);
    bind(channel.VrBButton_tYZoomIn, "VrBButton_tYZoomIn" + k);
    bind(channel.VrBButton_tYZoomOut, "VrBButton_tYZoomOut" + k);
    bind(channel.LabelSeries_t, "LabelSeries_t" + k);
    bind(channel.Label_NoData, "Label_NoData" + k);
    bind(channel.Label_NoFFTData, "Label_NoFFTData" + k);
    bind(channel.PeakTable, "PeakTableK" + std::to_string(n));
    bind(channel.Label_WaitComment1, "Label_WaitComment1" + k);
    bind(channel.TabSheet_Signal, "TabSheet_Signal_" + std::to_string(n));
    bind(channel.VrPowerButton_TimeOrClock, "VrPowerButton_TimeOrClock" + k);
}

void TForm_Pellam3834::Localize() {
    TForm_PellamMulti::Localize();
}

int TForm_Pellam3834::InitMode(int) {
    return 0;
}

int TForm_Pellam3834::GetHistoryFileName(UnicodeString& name) {
    name += IsVdi3834Edition2015() ? "History3834_2015.ini" : "History3834.ini";
    return 0;
}

void TForm_Pellam3834::ComputeTotalValue() {}
int TForm_Pellam3834::ShowTotalValue(TLabel*) {
    return 0;
}
int TForm_Pellam3834::WriteModeSettings(TStringList*) {
    return 0;
}
void TForm_Pellam3834::ReadModeSettings(ConfigIOT*, unsigned) {}
long double TForm_Pellam3834::GetLimitValue(int) {
    return 0;
}
long double TForm_Pellam3834::GetBandLimitValue(int, int) {
    return 0;
}
MeasurementModeT* TForm_Pellam3834::FindModeNode(const UnicodeString&) {
    return nullptr;
}
MeasurementModeT* TForm_Pellam3834::FindModeNode(const UnicodeString& shortName,
                                                 const MeasurementModeT&) {
    return FindModeNode(shortName);
}
void TForm_Pellam3834::SelectModePictures() {}
void TForm_Pellam3834::SetAxisCaptions(MeasurementModeT*, MeasurementModeT*) {}
int TForm_Pellam3834::AdvanceSequence() {
    return 1;
}
int TForm_Pellam3834::ReleaseExtraChains() {
    return 1;
}
void TForm_Pellam3834::SetBandTimeConstant(int, double) {}
void TForm_Pellam3834::SetBandDuration(int, int) {}
void TForm_Pellam3834::SetBandPlantLimits(int index, double upper, double lower) {
    SetBandPlantValues(index, lower, upper);
}
void TForm_Pellam3834::SetBandPlantValues(int, double, double) {}
void TForm_Pellam3834::ComboBox_MeasurementClick(TObject*) {}
void TForm_Pellam3834::ComboBox_PlaceChange(TObject*) {}
void TForm_Pellam3834::PageControl_WindEnergiePlantChange(TObject*) {}
int TForm_Pellam3834::BandOfMeasurementItem(int, int) {
    return 14;
}
bool TForm_Pellam3834::IsBandMode(const MeasurementModeT*) {
    return false;
}
bool TForm_Pellam3834::IsCombinedMode(const MeasurementModeT*) {
    return false;
}
TFrame_Config_WindEnergy* TForm_Pellam3834::BandFrame(int) const {
    return nullptr;
}
void TForm_Pellam3834::SaveBandTimeAxes(int) {}
void TForm_Pellam3834::RestoreBandTimeAxes(int) {}
void TForm_Pellam3834::SaveAllBandTimeAxes() {}
void TForm_Pellam3834::SaveBandSpectrumAxes(int) {}
void TForm_Pellam3834::RestoreBandSpectrumAxes(int) {}
void TForm_Pellam3834::ApplyBandFrequencyRange(bool, int) {}
void TForm_Pellam3834::ApplyAxisBandFrequencyRange(bool, int, int) {}
void TForm_Pellam3834::ApplyModeFrequencyRange(bool) {}
