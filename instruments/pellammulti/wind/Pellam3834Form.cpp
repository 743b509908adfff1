/*
 * Runs a three-axis vibration measurement in frequency bands keyed 14 to 16, showing either a
 * single band or one chosen from a combined mode. The constructor gives the axis channels one
 * shared WindState by pointer, creates controls under numbered names, then binds each channel to
 * its own by looking those names up, so creation must come before binding. InitMode fills the mode
 * tree for the standard's edition and arranges the pages. During a measurement, the form takes the
 * band's RMS value from each channel, combines them into bandTotals and writes the total to a
 * label. Choosing another band first stores the old band's axis scales in BandAxisMemory, then
 * switches the channels and recomputes the total.
 */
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

#include "Translate.h"

#include <algorithm>
#include <iterator>
#include <string>

namespace {

// Times on the axes count in days, as in TDateTime, so one second is 1/86400 and a plain 1.0 is a
// whole day.
constexpr double kSecond = 1.0 / 86400.0;
constexpr double kMinute = 60.0 * kSecond;
constexpr double kHour = 3600.0 * kSecond;

// Appends the number with no separator, so the stem has to bring its own ending: "Chart_Time_K"
// and 2 give "Chart_Time_K2". BindChannelControls later searches for exactly these names.
UnicodeString Numbered(const char* stem, int n) {
    return UnicodeString(stem) + UnicodeString(std::to_string(n).c_str());
}

// The mode lists of the two editions: depth, catalogue id, image, mask.
// They differ only in the ids of the band modes.
const ModeTreeRowT kModes2009[] = {
    {0, 3, 12, 0},   {1, 4, 11, 0},   {1, 8, 11, 0},   {1, 7, 11, 0},   {0, 9, 12, 0},
    {1, 100, 12, 0}, {2, 102, 12, 0}, {3, 103, 23, 0}, {3, 104, 23, 0}, {3, 105, 23, 0},
    {2, 112, 12, 0}, {3, 113, 23, 0}, {3, 114, 23, 0}, {3, 115, 23, 0}, {2, 119, 12, 0},
    {3, 120, 12, 0}, {4, 121, 23, 0}, {4, 122, 23, 0}, {4, 124, 23, 0}, {3, 129, 12, 0},
    {4, 130, 23, 0}, {4, 131, 23, 0}, {4, 132, 23, 0}, {2, 136, 12, 0}, {3, 137, 23, 0},
    {3, 138, 23, 0}, {3, 139, 23, 0}, {3, 140, 23, 0}, {2, 145, 12, 0}, {3, 146, 12, 0},
    {4, 147, 23, 0}, {4, 148, 23, 0}, {4, 150, 23, 0}, {3, 155, 12, 0}, {4, 156, 23, 0},
    {4, 157, 23, 0}, {4, 158, 23, 0}, {0, 0, 0, 0},
};

// Row for row, depth, image and mask equal those of the 2009 list, and a row of zeros closes both.
// For example, 103 and 104 become 236 and 237 here, while 105 keeps its id.
const ModeTreeRowT kModes2015[] = {
    {0, 3, 12, 0},   {1, 4, 11, 0},   {1, 8, 11, 0},   {1, 7, 11, 0},   {0, 9, 12, 0},
    {1, 100, 12, 0}, {2, 102, 12, 0}, {3, 236, 23, 0}, {3, 237, 23, 0}, {3, 105, 23, 0},
    {2, 112, 12, 0}, {3, 238, 23, 0}, {3, 239, 23, 0}, {3, 115, 23, 0}, {2, 119, 12, 0},
    {3, 120, 12, 0}, {4, 240, 23, 0}, {4, 241, 23, 0}, {4, 124, 23, 0}, {3, 129, 12, 0},
    {4, 242, 23, 0}, {4, 243, 23, 0}, {4, 132, 23, 0}, {2, 136, 12, 0}, {3, 244, 23, 0},
    {3, 245, 23, 0}, {3, 139, 23, 0}, {3, 140, 23, 0}, {2, 145, 12, 0}, {3, 146, 12, 0},
    {4, 247, 23, 0}, {4, 248, 23, 0}, {4, 150, 23, 0}, {3, 155, 12, 0}, {4, 249, 23, 0},
    {4, 250, 23, 0}, {4, 158, 23, 0}, {0, 0, 0, 0},
};

// The cast is unchecked, so the node's data must be a MeasurementModeT or null. A null node and a
// node without data both give null, which callers have to test.
MeasurementModeT* ModeOfNode(const TTreeNode* node) {
    return node ? static_cast<MeasurementModeT*>(node->Data()) : nullptr;
}

// The value axis of a chart: its first custom axis; none without one.
TChartAxis* ValueAxis(TChart* chart) {
    // The count is tested before Items(0) is read. The null result is no error for SaveAxis and
    // RestoreAxis, which simply skip it.
    if (chart == nullptr || chart->CustomAxes()->Count() == 0)
        return nullptr;
    return chart->CustomAxes()->Items(0);
}

// A missing axis leaves the state as it was, including scales saved earlier. The saved flag is set
// together with the three values, so a set flag means that they are all filled.
void SaveAxis(const TChartAxis* axis, TForm_Pellam3834::AxisStateT& state) {
    if (axis == nullptr)
        return;
    state.minimum = axis->Minimum();
    state.maximum = axis->Maximum();
    state.increment = axis->Increment();
    state.saved = true;
}

// A state that was never filled must not reach the axis: the chart then keeps its present scale.
// Both limits go in with one call, so a new minimum never stands against an old maximum in
// between.
void RestoreAxis(TChartAxis* axis, const TForm_Pellam3834::AxisStateT& state) {
    if (axis == nullptr || !state.saved)
        return;
    axis->SetMinMax(state.minimum, state.maximum);
    axis->SetDesiredIncrement(state.increment);
}

// Saves (or restores) the bottom and value axes of one chart of every axis
// into (from) the band's memory; a band other than 14..16 changes nothing.
using BandAxesT = TForm_Pellam3834::BandAxesT;
using AxisStateT = TForm_Pellam3834::AxisStateT;
// The member pointers let one loop serve both chart kinds: chartOf picks the time or spectrum
// chart of a channel, and bottom and value pick the matching pair of states. A caller must pass
// states that belong to the same chart kind, or the scales of one would overwrite those of the
// other.
void KeepBandAxes(Pellam3834Channel* const (&channels)[3], TChart* Pellam3834Channel::*chartOf,
                  BandAxesT (&memory)[3][3], int band, AxisStateT BandAxesT::*bottom,
                  AxisStateT BandAxesT::*value, bool save) {
    const int b = WindBandIndex(band);
    if (b < 0)
        return;
    for (int a = 0; a < 3; ++a) {
        TChart* chart = channels[a]->*chartOf;
        if (chart == nullptr)
            continue;
        // Indexed by axis first and band second, so every axis keeps separate scales for each
        // band.
        BandAxesT& kept = memory[a][b];
        if (save) {
            SaveAxis(chart->BottomAxis(), kept.*bottom);
            SaveAxis(ValueAxis(chart), kept.*value);
        } else {
            RestoreAxis(chart->BottomAxis(), kept.*bottom);
            RestoreAxis(ValueAxis(chart), kept.*value);
        }
    }
}

} // namespace

// Permitted label steps in ascending order, from one second to five days. For example, 7.5 *
// kMinute is 450 seconds, or about 0.00521 days. The constructor passes the length 30 separately,
// so adding or removing a step means changing it there too.
const double TForm_Pellam3834::TimeAxisSteps[30] = {
    1 * kSecond,  2 * kSecond,   5 * kSecond,  10 * kSecond, 20 * kSecond, 30 * kSecond,
    1 * kMinute,  1.5 * kMinute, 2 * kMinute,  3 * kMinute,  5 * kMinute,  7.5 * kMinute,
    10 * kMinute, 15 * kMinute,  20 * kMinute, 30 * kMinute, 45 * kMinute, 1 * kHour,
    1.5 * kHour,  2 * kHour,     3 * kHour,    4 * kHour,    6 * kHour,    8 * kHour,
    12 * kHour,   1.0,           2.0,          3.0,          4.0,          5.0,
};

// WindState is filled with the addresses of this form and of its constraint members before any
// channel receives it. The channels therefore depend on the form staying alive and at its place
// for as long as they use the state.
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
    // These lambdas capture nothing and get the form back from the context pointer. The cast
    // relies on context being set to this form just above.
    WindState.autoScaleSpectrumValues = [](void* context, int axis) {
        static_cast<TForm_Pellam3834*>(context)->AutoScaleSpectrumValues(axis);
    };
    WindState.reloadStoredSignal = [](void* context, double from, double to, int bandKey) {
        return static_cast<TForm_Pellam3834*>(context)->ReadTimeDataRange(from, to, bandKey);
    };
    // The controls have to exist before BindChannelControls runs further down, since a name it
    // cannot find leaves the channel with a null pointer.
    BuildWindowControls();
    for (int i = 0; i < 3; ++i) {
        AxisChannels[i] = new Pellam3834Channel(this, &WindState);
        // Both arrays point to the same object. AxisChannels keeps the derived type, so
        // band-specific members can be reached without a cast.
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
        // Control names count from 1 and arrays from 0: axis 0 gets the controls ending in "_K1".
        // Colours and controls are assigned before SetupDisplay so that it finds them in place.
        BindChannelControls(channel, i + 1);
        channel.SetupDisplay();
    }
    BindAnalysePage();
    TrackBar_PeakCutProz->SetPosition(5);
    // The handler is called directly, so whatever depends on the position is brought into line
    // with it even if setting the position raises no event.
    TrackBar_PeakCutProzChange(TrackBar_PeakCutProz);
    TrackBar_PeakLowLimit->SetPosition(1);
    TrackBar_PeakLowLimitChange(TrackBar_PeakLowLimit);
    for (int b = 0; b < 3; ++b) {
        // Start values until a real rate is known. The two rate fields describe the same thing and
        // must agree: 1 sample per second is 1000 ms per sample.
        WindState.bands[b].rawSampleRate = 1.0;
        WindState.bands[b].msPerSample = 1000.0;
        WindState.bands[b].rawRingSize = 100;
        // Only the band at index 2 starts with both of its flags at 1; the other two start at 0.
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
    // The history is written before the switch-off, so it records the window as it was in use. The
    // extra chains are released last, once the measurement has been switched off.
    SaveHistory();
    if (SwitchedOn)
        SwitchOff();
    ReleaseExtraChains();
}

void TForm_Pellam3834::BuildWindowControls() {
    // Below the command line, beside the erase button.
    ComboBox_Measurement = PlaceControl<TComboBox>(this, TabSheet_Measurement,
                                                   "ComboBox_Measurement", 4, 482, 300, 21);
    ComboBox_Measurement->SetStyle(csDropDownList);
    ComboBox_Measurement->OnClick = [this](TObject* s) { ComboBox_MeasurementClick(s); };
    ComboBox_Measurement->SetVisible(false);

    if (Panel_Pictures) {
        // Addresses of the members to fill, paired by index with the names below. Both lists must
        // keep the same order and length, and the loop's count of 10 has to follow them.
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
        // All the pictures share one rectangle and start hidden, so showing one means hiding the
        // one before it. The tower picture gives the rectangle, or the panel itself when there is
        // no such picture.
        const TControl* like = Image_Tower ? static_cast<TControl*>(Image_Tower)
                                           : static_cast<TControl*>(Panel_Pictures);
        for (int i = 0; i < 10; ++i) {
            *pictures[i] = PlaceControl<TImage>(this, Panel_Pictures, names[i], like->Left(),
                                                like->Top(), like->Width(), like->Height());
            (*pictures[i])->SetVisible(false);
        }
    }

    // The returned top edge is handed on to the pages, so the surrounding page control must be
    // placed before them.
    const int top = PlaceAnalysePage(*this);
    PageControl_Analyze->OnExit = [this](TObject* s) { PageControl_AnalyzeExit(s); };
    PlaceAnalysePages(*this, top, false,
                      [this](TTabSheet* page, int n) { BuildAnalyseAxisPage(page, n); });
}

// One axis page: the band time chart above, the spectrum chart with its peak
// table below; every control carries "_K" n (the table and arrows "K" n).
void TForm_Pellam3834::BuildAnalyseAxisPage(TTabSheet* page, int n) {
    // Pages are numbered from 1 and axes from 0. The controls carry the zero-based axis in Tag,
    // which lets one handler serve all axes by looking at its sender.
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
    // One row per chart, so both are built by the same loop. Each stem ends in "_K" and gets the
    // page number appended; a stem changed here must be changed in BindChannelControls as well.
    const ChartT charts[] = {
        {"Chart_Time_K", "Series_t_K", "Label_tYAxis_K", "ChartTool_tArrows_K",
         "VrBButton_tZoomIn_K", "VrBButton_tZoomOut_K", "ChartTool_tYArrows_K",
         "VrBButton_tYZoomIn_K", "VrBButton_tYZoomOut_K", 2, "t"},
        {"Chart_Frequenz_K", "Series_f_K", "Label_fYAxis_K", "ChartTool_fArrows_K",
         "VrBButton_fZoomIn_K", "VrBButton_fZoomOut_K", "ChartTool_fYArrows_K",
         "VrBButton_fYZoomIn_K", "VrBButton_fYZoomOut_K", 247, "f in Hz"},
    };
    for (const ChartT& c : charts) {
        // The row is recognised by its top edge, so moving the time chart away from 2 requires the
        // same change here. The time chart takes the wide format, while the spectrum stays
        // narrower to leave room for the peak table.
        const bool time = c.top == 2;
        auto* chart =
            PlaceControl<TChart>(this, page, name(c.chart), 3, c.top, time ? 534 : 374, 238);
        chart->Tag = axis;
        chart->BottomAxis()->Title().Caption = c.bottomTitle;
        // This must be the chart's first custom axis, because ValueAxis later takes the one at
        // index 0 for scaling and for the band memory. Automatic scaling is off, so the range
        // changes only when code sets it.
        TChartAxis* amplitude = chart->CustomAxes()->Add();
        amplitude->SetAutomatic(false);
        amplitude->SetMaximum(1.0);
        amplitude->AxisPen.Color = ModeAxisColour(axis);
        chart->MarginLeft = 35;
        chart->MarginRight = 15;
        chart->MarginTop = 15;
        chart->MarginBottom = 0;
        // The form is the owner, so it frees the series and FindComponent can find it by name. The
        // same holds for the arrow tools below.
        auto* series = new TFastLineSeries(this);
        series->SetName(name(c.series));
        series->SetSeriesColor(ModeSeriesColour(axis));
        series->Tag = axis;
        chart->AddSeries(series);
        // Ties the curve to the custom axis. Without this it would be drawn against the chart's
        // standard left axis and would ignore the limits set on the custom one.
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
        // Leaves 10 pixels beside a 19 pixel wide button: in a chart 534 wide the button starts at
        // 505 and ends at 524.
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
            // Placed from the same right edge as the zoom button: with right at 505 it covers 445
            // to 495, which leaves a gap of 10 pixels.
            auto* clock = PlaceControl<VrPowerButton>(
                this, chart, name("VrPowerButton_TimeOrClock_K"), right - 60, 219, 50, 19);
            clock->Tag = axis;
            clock->OnClick = [this](TObject* s) { VrPowerButton_TimeOrClock_Click(s); };
        } else {
            // Only the spectrum chart has this waiting text. It starts hidden, so the code that
            // makes the user wait has to show it and hide it again.
            auto* wait =
                PlaceControl<TLabel>(this, chart, name("Label_WaitComment1_K"), 60, 100, 280, 13,
                                     "Bitte warten Sie, Anzeige erfolgt in 10 Sekunden.");
            wait->Tag = axis;
            wait->SetVisible(false);
        }
    }

    // With 21 rows of 15 pixels the content is taller than the 239 pixels of the grid, so the
    // lower rows are reached by scrolling.
    auto* table = PlaceControl<TStringGrid>(this, page, name("PeakTableK"), 376, 246, 161, 239);
    table->SetColCount(3);
    table->SetRowCount(21);
    table->SetDefaultColWidth(19);
    table->SetDefaultRowHeight(15);
    table->Tag = axis;
    const char* arrows[] = {"Panel_fUpK", "Panel_fDownK", "Panel_AUpK", "Panel_ADownK"};
    // The four panels stand in two up and down pairs over the first table row: that row starts at
    // 246 and is 15 high, and the panels cover 250 to 258. They are created after the table so
    // that they lie in front of it.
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
    // Takes the wanted control type from the member itself, so each call below needs only the
    // member and the name.
    auto bind = [this](auto*& member, const std::string& name) {
        using ControlT = std::remove_reference_t<decltype(*member)>;
        // A missing component and one of another type both end as null, without any message. A
        // mistyped name therefore shows up only as a control that stays unused, and users of these
        // members have to test them for null.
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
    // This name has no underscore before the K, so it is put together separately: axis 1 looks for
    // "PeakTableK1". The tab sheet below likewise carries the bare number.
    bind(channel.PeakTable, "PeakTableK" + std::to_string(n));
    bind(channel.Label_WaitComment1, "Label_WaitComment1" + k);
    bind(channel.TabSheet_Signal, "TabSheet_Signal_" + std::to_string(n));
    bind(channel.VrPowerButton_TimeOrClock, "VrPowerButton_TimeOrClock" + k);
}

// ------------------------------------------------------------- localisation

void TForm_Pellam3834::Localize() {
    // The inherited step comes first; after it the three plant frames are translated as well, each
    // on its own. A frame that does not exist is skipped.
    TForm_PellamMulti::Localize();
    if (TFrame_Config_MemoChoice* choice = Frame_Config_MemoChoice)
        for (TFrame_Config_WindEnergy* frame :
             {choice->Frame_Config_WindEnergy1, choice->Frame_Config_WindEnergy2,
              choice->Frame_Config_WindEnergy3})
            if (frame)
                TranslateComponent(frame, "Multi");
    if (Frame_Config_MeasurementStorage && Frame_Config_MeasurementStorage->VrStrEdit_Autosave_File)
        Frame_Config_MeasurementStorage->VrStrEdit_Autosave_File->SetText(
            MultiTr("WEA-Messung %d-%M-%J %h-%m-%s"));
}

// ------------------------------------------------------------------ set-up

int TForm_Pellam3834::InitMode(int) {
    // The edition is read once and decides the mode list, the zone letters and the CSV layout, so
    // these stay consistent with each other within one call.
    const bool edition2015 = IsVdi3834Edition2015();
    BuildModeTree(edition2015 ? kModes2015 : kModes2009, 0);
    if (edition2015) {
        TTreeNodes* nodes = TreeView_Choice->Items();
        for (int i = 0; i < nodes->Count(); ++i) {
            TTreeNode* node = nodes->Item(i);
            MeasurementModeT* mode = ModeOfNode(node);
            // Only entries of standard 13 are moved to 16. Combined modes, which carry 14, stay as
            // they are, and so the mode tests further down accept both 13 and 16 for a band.
            if (mode == nullptr || mode->standard != 13)
                continue;
            mode->standard = 16;
            // The text is fetched after the standard has changed, so that it can follow the new
            // number, and is then copied to the node, which keeps its own caption.
            mode->placeText = mode->GetPlaceText();
            node->SetText(mode->placeText);
        }
        if (TFrame_Config_MemoChoice* choice = Frame_Config_MemoChoice)
            for (TFrame_Config_WindEnergy* frame :
                 {choice->Frame_Config_WindEnergy1, choice->Frame_Config_WindEnergy2,
                  choice->Frame_Config_WindEnergy3}) {
                if (frame == nullptr)
                    continue;
                frame->Label_RedBox1->SetCaption("D");
                frame->Label_YellowBox1->SetCaption("C");
                frame->Label_GreenBox1->SetCaption("B");
            }
        reportValues[92] = MultiTr("Richtwert Zone B/C");
        reportValues[93] = MultiTr("Richtwert Zone C/D");
    }

    TabSheet_Evaluation->SetTabVisible(false);
    TPanel* panels[] = {Panel_X, Panel_Y, Panel_Z};
    TStatusBar* extra2[] = {StatusBar_ExtraValues2_X, StatusBar_ExtraValues2_Y,
                            StatusBar_ExtraValues2_Z};
    TStatusBar* extra[] = {StatusBar_ExtraValues_X, StatusBar_ExtraValues_Y,
                           StatusBar_ExtraValues_Z};
    for (int a = 0; a < 3; ++a) {
        // The bands show RMS and MTVV only: the third panel takes no room and
        // loses the form's placeholder, which the last panel would still show.
        if (extra[a] && extra[a]->Panels()->Count() > 2) {
            extra[a]->Panels()->Items(2)->SetWidth(0);
            extra[a]->Panels()->Items(2)->SetText(UnicodeString());
        }
        if (!panels[a] || !extra2[a])
            continue;
        extra2[a]->SetVisible(false);
        // Hiding the status bar alone would leave a gap, so the panel gives up the same height.
        // The cut is relative to the current height, which makes this a step for one-time set-up.
        panels[a]->SetHeight(panels[a]->Height() - extra2[a]->Height());
    }

    // Starts locked with a single entry. Index 0 is what BandOfMeasurementItem maps to the first
    // acceleration band, so entries added later must follow the order used there.
    ComboBox_Measurement->SetEnabled(false);
    ComboBox_Measurement->Items()->Clear();
    ComboBox_Measurement->Items()->Add("1. " + MultiTr("Beschleunigung"));
    ComboBox_Measurement->SetItemIndex(0);

    StringGrid_Memo_Storage3->SetVisible(false);
    csvLayout = std::make_unique<CSVFormatT>();
    CSVFormatT::BuildLayout3834(*csvLayout, 0, edition2015 ? 2015 : 2009);
    // Only borrowed: csvLayout owns the object. Whoever replaces csvLayout must set this pointer
    // again, as it would otherwise refer to a deleted layout.
    storageCsvFormat = csvLayout.get();
    LoadHistory();
    if (Frame_Config_MeasurementStorage)
        Frame_Config_MeasurementStorage->ArrangeControls();

    VrNumEdit_DelayStart->SetEnabled(true);
    VrNumEdit_DelayStart->SetMaxValue(3600);

    Button_ISO->SetCaption("VDI");
    Button_ISO2->SetCaption("VDI");
    if (TFrame_Config_MemoChoice* choice = Frame_Config_MemoChoice) {
        choice->SetHeight(370);
        // The plant part's pages at the bottom and the place list above them,
        // the description in what they leave: the description's rows move
        // with its wrapping, so nothing stands over them.
        TPageControl* plant = choice->PageControl_WindEnergiePlant;
        TComboBox* place = choice->ComboBox_Place;
        if (plant && place && choice->Panel_Config_MemoChoice) {
            // The positions are set before the alignment because the aligner orders bottom-aligned
            // controls by where they stand. The place list is put exactly its own height above the
            // plant pages so that it stays above them.
            plant->SetTop(choice->Panel_Config_MemoChoice->Height() - plant->Height() - 1);
            plant->SetAlign(alBottom);
            place->SetTop(plant->Top() - place->Height());
            place->SetAlign(alBottom);
            // Both are shown together after they were hidden: of two bottom
            // edges alike the aligner puts the first control lowest.
            plant->SendToBack();
        }
    }
    // Duration and integration time are edited per band in the plant frames.
    for (TControl* control :
         {static_cast<TControl*>(MaskEdit_Duration), static_cast<TControl*>(Label_AveragingTime),
          static_cast<TControl*>(Label1), static_cast<TControl*>(Button_ISO),
          static_cast<TControl*>(Label_IntegrationTimeConstant),
          static_cast<TControl*>(VrNumEdit_IntegrationTimeConstant),
          static_cast<TControl*>(Label_Seconds), static_cast<TControl*>(Button_ISO2)})
        if (control)
            control->SetVisible(false);

    TabSheet_Analyze->SetCaption(MultiTr("Analyse"));
    // Hidden for every device type first and shown again below only for those that deliver time
    // data.
    TabSheet_Analyze->SetTabVisible(false);
    Label_Info_FileName->SetCaption("");

    if (IsTimeDataType()) {
        TabSheet_Analyze->SetTabVisible(true);
        for (int a = 0; a < 3; ++a) {
            Pellam3834Channel& channel = *AxisChannels[a];
            if (channel.Chart_Frequenz) {
                // The channel borrows the axes of its charts. They are assigned before the scaling
                // calls further down so that those have axes to work on.
                channel.FreqAxis = channel.Chart_Frequenz->BottomAxis();
                channel.AmplAxis = ValueAxis(channel.Chart_Frequenz);
            }
            if (channel.Chart_Time) {
                channel.TimeAxis = channel.Chart_Time->BottomAxis();
                channel.TimeAmplAxis = ValueAxis(channel.Chart_Time);
            }
            AutoScaleSpectrumValues(a);
            AutoScaleTimeValues(a);
            channel.AutoScaleTimeAxis();
            if (channel.TabSheet_Signal)
                channel.TabSheet_Signal->SetTabVisible(true);
        }
        PageControl_Analyze->SetActivePage(TabSheet_Signal_1);
    }
    return 0;
}

// Appends to the name passed in, so a path already in it is kept. The 2015 edition gives
// "History3834_2015.ini", which keeps the histories of the two editions apart.
int TForm_Pellam3834::GetHistoryFileName(UnicodeString& name) {
    name += "History3834";
    if (IsVdi3834Edition2015())
        name += "_2015";
    name += ".ini";
    return 0;
}

// -------------------------------------------------------------------- modes

bool TForm_Pellam3834::IsBandMode(const MeasurementModeT* mode) {
    // A single-band mode has its band fixed in place. All the conditions are needed: a mode of the
    // right standard whose place is no band is rejected, and so is null.
    return mode != nullptr && mode->level == 2 && (mode->standard == 13 || mode->standard == 16) &&
           WindBandIndex(mode->place) >= 0;
}

// In a combined mode, place does not identify the mode: it holds the band shown at the moment and
// is overwritten by ComboBox_MeasurementClick. The test therefore leaves place out.
bool TForm_Pellam3834::IsCombinedMode(const MeasurementModeT* mode) {
    return mode != nullptr && mode->level == 2 && mode->standard == 14;
}

// Translates a list position into a band. Position 1 depends on the plant part: for 31 it is the
// second acceleration band, for any other part it is already velocity. Position 0 and an empty
// selection of -1 fall to the first acceleration band.
int TForm_Pellam3834::BandOfMeasurementItem(int index, int plantPart) {
    switch (index) {
    case 1:
        return plantPart == 31 ? bandAcceleration2 : bandVelocity;
    case 2:
        return bandVelocity;
    default:
        return bandAcceleration;
    }
}

std::vector<int> TForm_Pellam3834::MeasuredBands(const MeasurementModeT* mode) {
    std::vector<int> bands;
    if (IsBandMode(mode)) {
        bands.push_back(mode->place);
    } else if (IsCombinedMode(mode)) {
        // The slots of a combined mode may be empty or hold an entry without a band; both are left
        // out. The result keeps the slot order and is empty for a mode that is neither single nor
        // combined.
        for (const MeasurementModeT* sub : mode->bandEntry)
            if (sub != nullptr && WindBandIndex(sub->place) >= 0)
                bands.push_back(sub->place);
    }
    return bands;
}

// Gives null for an unknown band, without the choice frame, or if the plant frame itself is
// absent, so the result must be tested before use.
TFrame_Config_WindEnergy* TForm_Pellam3834::BandFrame(int bandKey) const {
    TFrame_Config_MemoChoice* choice = Frame_Config_MemoChoice;
    if (choice == nullptr)
        return nullptr;
    switch (bandKey) {
    case bandAcceleration:
        return choice->Frame_Config_WindEnergy1;
    case bandAcceleration2:
        return choice->Frame_Config_WindEnergy2;
    case bandVelocity:
        return choice->Frame_Config_WindEnergy3;
    default:
        return nullptr;
    }
}

std::vector<MeasurementModeT*> TForm_Pellam3834::TreeBandModes() const {
    std::vector<MeasurementModeT*> modes;
    // Walked node to node: by index each step would walk the tree again.
    for (TTreeNode* node = TreeView_Choice->Items()->GetFirstNode(); node; node = node->GetNext()) {
        MeasurementModeT* mode = ModeOfNode(node);
        // Wider than IsBandMode, as place is not examined here. A caller that needs a valid band
        // has to check it with WindBandIndex.
        if (mode != nullptr && mode->level == 2 && (mode->standard == 13 || mode->standard == 16))
            modes.push_back(mode);
    }
    return modes;
}

// ------------------------------------------------------------ band totals

void TForm_Pellam3834::ComputeTotalValue() {
    // Cleared before anything else, so without a mode, or with one of another kind, the totals
    // read zero and not the values of the previous mode.
    for (double& total : bandTotals)
        total = 0.0;
    const MeasurementModeT* mode = currentMode;
    if (mode == nullptr)
        return;
    bool active[3];
    for (int a = 0; a < 3; ++a)
        active[a] = IsAxisChecked(a);
    // Picks each axis's RMS result for the band; a missing channel or unknown band counts as 0.
    // Unchecked axes are passed along too, and the active flags tell TotalOfAxes which ones to
    // use.
    auto bandTotal = [&](int bandKey) {
        const int b = WindBandIndex(bandKey);
        double values[3] = {0, 0, 0};
        for (int a = 0; a < 3; ++a)
            if (AxisChannels[a] && b >= 0)
                values[a] = AxisChannels[a]->ResultValues[Pellam3834Channel::RmsValueIndex[b]];
        return TotalOfAxes(mode->totalKind, values, active);
    };
    if (IsBandMode(mode)) {
        // A single band uses slot 0 whichever band it is, while a combined mode uses the band's
        // own index. Band 16 thus lands in slot 0 on its own but in slot 2 when combined.
        // ShowTotalValue reads by the same rule, so both must change together.
        bandTotals[0] = bandTotal(mode->place);
    } else if (IsCombinedMode(mode)) {
        for (int b = 0; b < 3; ++b)
            bandTotals[b] = bandTotal(14 + b);
    }
}

// Shows what ComputeTotalValue stored last and calculates nothing, so that method must run first.
// For any other mode the label keeps its old text.
int TForm_Pellam3834::ShowTotalValue(TLabel* label) {
    const MeasurementModeT* mode = currentMode;
    if (IsBandMode(mode)) {
        SetEngineeringText(bandTotals[0], label);
    } else if (IsCombinedMode(mode)) {
        const int b = WindBandIndex(mode->place);
        if (b >= 0)
            SetEngineeringText(bandTotals[b], label);
    }
    return 0;
}

// ------------------------------------------------------- the shown band

void TForm_Pellam3834::ComboBox_MeasurementClick(TObject*) {
    // Before switching on, a click counts as a new choice of measurement. The quick change of band
    // below applies only to a running one.
    if (!SwitchedOn) {
        ChooseMeasurement();
        return;
    }
    MeasurementModeT* mode = currentMode;
    if (!IsCombinedMode(mode))
        return;
    // Must be read before place is overwritten below, since it names the band whose scales are
    // still on the charts.
    const int previous = mode->place;
    const int band = BandOfMeasurementItem(ComboBox_Measurement->ItemIndex(), mode->assessment);
    // Quantity and unit move together: both are 1 for velocity and 0 for the two acceleration
    // bands.
    mode->quantityIndex = mode->unitIndex = band == bandVelocity ? 1 : 0;
    mode->place = band;
    WindState.shownBandKey = band;
    if (IsTimeDataType() && band != previous) {
        // The scales are saved while the charts still show the old band; after ShowBand the memory
        // of the old band could receive those of the new one. Choosing the same band again skips
        // this block, so its curves and peaks are not cleared.
        SaveBandTimeAxes(previous);
        SaveBandSpectrumAxes(previous);
        for (Pellam3834Channel* channel : AxisChannels) {
            channel->ShowBand(0, band);
            channel->ClearBand(0);
        }
        ClearPeakTables();
    }
    for (Pellam3834Channel* channel : AxisChannels) {
        channel->ShowValue();
        channel->UpdateSensorInfo();
    }
    UpdateUnitLabel();
    // The total, its unit and its zone colour change to the chosen band
    // together, not only at the next display refresh.
    ComputeTotalValue();
    ShowTotalValue(Label_Value);
    ShowRating();
}

// ------------------------------------------------------ band axis memory

void TForm_Pellam3834::SaveBandTimeAxes(int band) {
    // Stores what the time charts show at this moment under the given band, so it has to be called
    // while that band is on display, or when its memory is meant to be overwritten.
    KeepBandAxes(AxisChannels, &Pellam3834Channel::Chart_Time, BandAxisMemory, band,
                 &BandAxesT::timeBottom, &BandAxesT::timeValue, true);
}

void TForm_Pellam3834::RestoreBandTimeAxes(int band) {
    KeepBandAxes(AxisChannels, &Pellam3834Channel::Chart_Time, BandAxisMemory, band,
                 &BandAxesT::timeBottom, &BandAxesT::timeValue, false);
}

void TForm_Pellam3834::SaveAllBandTimeAxes() {
    // The charts have one set of axes, so all three bands receive the same current scales and
    // whatever they had stored before is replaced.
    for (int band = 14; band <= 16; ++band)
        SaveBandTimeAxes(band);
}

void TForm_Pellam3834::SaveBandSpectrumAxes(int band) {
    // Same memory as the time axes but in separate fields, so saving the spectrum scales leaves
    // the time scales of the band untouched.
    KeepBandAxes(AxisChannels, &Pellam3834Channel::Chart_Frequenz, BandAxisMemory, band,
                 &BandAxesT::spectrumBottom, &BandAxesT::spectrumValue, true);
}

void TForm_Pellam3834::RestoreBandSpectrumAxes(int band) {
    // Has an effect only for a band whose scales were saved before; otherwise the spectrum charts
    // keep their present range.
    KeepBandAxes(AxisChannels, &Pellam3834Channel::Chart_Frequenz, BandAxisMemory, band,
                 &BandAxesT::spectrumBottom, &BandAxesT::spectrumValue, false);
}

void TForm_Pellam3834::ApplyBandFrequencyRange(bool autoScale, int band) {
    for (int a = 0; a < 3; ++a)
        ApplyAxisBandFrequencyRange(autoScale, band, a);
}

// Limits one spectrum chart to the frequencies of the band. An axis outside 0 to 2 is ignored, and
// a key that is no band gives a range of 0 to 0.
void TForm_Pellam3834::ApplyAxisBandFrequencyRange(bool autoScale, int band, int axis) {
    if (axis < 0 || axis > 2)
        return;
    const int b = WindBandIndex(band);
    const double lower = b >= 0 ? WindState.bands[b].lowerFrequency : 0.0;
    const double upper = b >= 0 ? WindState.bands[b].upperFrequency : 0.0;
    // The three channels share this constraint object through WindState, so the range set last
    // holds for all of them. It is set before AutoScaleAxes so that scaling works with the new
    // limits.
    FreqAxisConstraints.min = lower;
    FreqAxisConstraints.max = upper;
    Pellam3834Channel& channel = *AxisChannels[axis];
    if (channel.Chart_Frequenz)
        channel.Chart_Frequenz->BottomAxis()->SetMinMax(lower, upper);
    channel.AutoScaleAxes(autoScale);
}

// In a combined mode, place is the band being shown, so the range follows the selection in the
// list. Without a mode the key is 0, which is not a band.
void TForm_Pellam3834::ApplyModeFrequencyRange(bool autoScale) {
    ApplyBandFrequencyRange(autoScale, currentMode ? currentMode->place : 0);
}
