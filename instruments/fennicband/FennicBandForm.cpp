// The band analyzer window: its controls as the form stores them,
// construction and destruction, and the base interface it answers itself.
#include "FennicBandForm.h"

#include "ButtonGlyphs.h"
#include "FennicBandChannel.h"
#include "FennicBandFrameCursor.h"
#include "FennicBandFrameExport.h"
#include "FennicBandFrameSignal.h"
#include "InstrumentFormParts.h"
#include "OutputGeneric.h"
#include "Translate.h"
#include "VAZEndpoint.h"
#include "VAZInput.h"
#include "ZoomGlyphs.h"

#include <algorithm>
#include <cfenv>
#include <initializer_list>

namespace {

using fennicband::T;

// Turns the int indexes used for channels and pages into the unsigned type the containers take.
// There is no range check: a negative index would become a huge one, so callers test it first, as
// GetChannel does, or count up from 0.
std::size_t At(int i) {
    return static_cast<std::size_t>(i);
}

// Makes the component names of controls that exist once per channel. The index counts from 0 but
// the name from 1: ("TabSheet_Limit", 0) gives "TabSheet_Limit_1".
UnicodeString Suffixed(const char* name, int i) {
    return UnicodeString(name) + "_" + IntToStr(i + 1);
}

// The nine owner-drawn panels of a channel's status bar.
constexpr StatusPanelSpec kStatusPanels[9] = {{"Sensor", 90}, {"Gerät", 90}, {"Acc", 50},
                                              {"RMS", 50},    {"peak", 50},  {"V:", 50},
                                              {"<1%", 40},    {">95%", 40},  {"Aus", 90}};

// Colours of the custom axes "Ch0" to "Ch3".
constexpr TColor kAxisColours[4] = {clBlue, clPurple, clGreen, static_cast<TColor>(16512)};

// Report words per channel (indexes 0-3, 4-7, ... 20-23) and the window's
// own report words (24 to 31).
constexpr const char* kChannelReportWords[6] = {"Sensor",  "Signalquelle", "Messgröße",
                                                "Einheit", "Mittelwert",   "Spitzenwert"};
constexpr const char* kWindowReportWords[8] = {"Datum",      "Zeit",        "Programmversion",
                                               "Messgrafik", "Bänderliste", "Amplitudenliste",
                                               "Messdatum",  "Messzeit"};

// A settings page as designed, in a window 579 wide.
constexpr int kPageWidth = 571;
// The settings page control is 579 x 190. With 8 taken off for the border and 28 for the tabs and
// border, that leaves 571 x 162, and the nested band list pages take off the same 8 and 28 once
// more.
constexpr int kPageHeight = 162;

// A page placed in code keeps the size it is made with until first shown:
// it gets the designed one, so that controls kept to its right and bottom
// edges keep their distances to them whatever the window's width.
void SizeAsDesigned(TTabSheet* page, int width, int height) {
    // Left and Top are handed back as they are, so only the size changes.
    page->SetBounds(page->Left(), page->Top(), width, height);
}

// An entry's position is also the number it is added to the mode box with, so changing the order
// would put another mode's text on a number.
constexpr const char* kModeItems[FennicBandModeCount] = {"Freie Einstellungen", "ISO-Linien",
                                                         "VC-Linien", "Nano-Linien", "Akustik"};

} // namespace

// ---------------------------------------------------------------- construction

TForm_FennicBand::TForm_FennicBand(TComponent* AOwner) : TForm_VAZInstrument(AOwner) {
    // Has to come first: every later step of the constructor works on controls, axes and tools
    // that are created in here.
    CreateControls();
    // The axes' zoom buttons get their pictures.
    SetZoomGlyphsOf(this);
    // So do the display page's speed buttons and the lists' copy buttons.
    SetZoomModeGlyphs(nullptr, nullptr, SpeedButton_SplitZoomMax, SpeedButton_SplitZoomOneScale);
    SetButtonGlyph(SpeedButton_fScale, bgAutoScale);
    SetCopyGlyphs({BitBtn_CopyAllBands, BitBtn_CopyPeaks});

    FrequencyAxis = Chart1->BottomAxis();
    // Limits and data range are made before the navigator, which gets plain pointers to both. The
    // form keeps the ownership, so neither may be replaced while the navigator lives.
    FrequencyAxisConstraints =
        std::make_unique<AxisConstraintsT>(1, grid_list, 0.1, 40000.0, 10.0, 400000.0);
    FrequencyDataRange = std::make_unique<AxisDataRangeT>();
    FrequencyDataRange->set_minmax(1.0, 1000.0);
    FrequencyNavigator = std::make_unique<AxisNavigatorT>(
        FrequencyAxis, ChartTool_Arrows_f, nullptr, VrBButton_fZoomIn, VrBButton_fZoomOut,
        FrequencyAxisConstraints.get(), Chart1, FrequencyDataRange.get());
    // The linear and the logarithmic limits for the amplitude axes exist side by side from here
    // on. They are made before the channels and released after them in the destructor.
    LinearYConstraints =
        std::make_unique<AxisConstraintsT>(5, grid_1_2_4_5_8, 0.0, 200.0, 20.0, 200.0);
    LogYConstraints =
        std::make_unique<AxisConstraintsT>(1, grid_log_decades, 0.001, 100000.0, 10.0, 1e8);

    // Runs before the Init steps so that ReportLabels is already filled when they start; the call
    // after them covers the controls added in between.
    Localize();
    TypeNumber = FennicBandType;

    // Loops that run up to NumChannels touch no channel as long as this is 0; the slots of
    // Channels may be used only up to the count once it is set.
    NumChannels = 0;
    ModeChanging = false;
    Chart1->Repaint();

    InitBandRanges();
    CreateChannels();
    InitOutputTree();
    InitCursors();
    InitFrequencyAxis();
    InitReport();
    CreateExportFrame();
    InitDefaults();
    Localize();

    // Bound after the defaults, so that values set by the steps above do not reach these handlers
    // through the controls' events. What the handlers have to do once for a new window is
    // therefore called directly below.
    BindHandlers();
    // The mode a new window shows is applied once, so that its bands, band
    // width and limit frames are those of the mode from the start.
    ComboBox_ModeChange(nullptr);
    // The defaults sized the window before the chart's resize handler was
    // bound: its buttons are placed for the size it opens with here.
    Chart1Resize(Chart1);
}

// Takes the channels down while the form's controls, axes and limits still exist, then the helpers
// of the axes.
TForm_FennicBand::~TForm_FennicBand() {
    // Set before anything is released: SetOutputList and NotifyOutputLoss answer -105 from now on
    // instead of working on a form that is half gone.
    Destroying = true;
    for (auto& channel : Channels) {
        if (channel) {
            // The channel is taken out while its object is still alive; after the reset the
            // pointer passed here would be dangling.
            RemoveChannel(channel.get());
            channel.reset();
        }
    }
    // The navigator goes first because it was given plain pointers to the data range and the
    // limits released next.
    FrequencyNavigator.reset();
    FrequencyDataRange.reset();
    FrequencyAxisConstraints.reset();
    LinearYConstraints.reset();
    LogYConstraints.reset();
}

// Gives nullptr both for an index outside 0 to 3 and for a slot without a channel, so one null
// check covers both cases. The pointer stays owned by the form.
FennicBandChannelT* TForm_FennicBand::GetChannel(int index) const {
    if (index < 0 || index > 3)
        return nullptr;
    return Channels[At(index)].get();
}

// Zero means settled: the channels look for peaks only when this is not above 0. Before the panel
// has been created there is nothing to wait for, which also counts as 0.
double TForm_FennicBand::RemainingSettlingTime() const {
    return TimerPanel ? TimerPanel->RemainingTime : 0.0;
}

// Seconds until the band filters have settled: one period of the lowest band edge, times the
// filter order, times one more for each step the active measurand lies above the base one. With an
// edge of 0.8 Hz, order 6, active 3 and base 1 this is 1.25 * 6 * 3 = 22.5 s; with active 1 and
// base 3 the factor stays 1 and it is 7.5 s.
double TForm_FennicBand::SettlingTime(double lowestEdge, int filterOrder, int activeMeasurand,
                                      int baseMeasurand, int mode) {
    // Written as a negation so that a NaN is turned away along with zero and negative edges; the
    // division below needs a positive value. This way out also skips the acoustic extra time.
    if (!(lowestEdge > 0.0))
        return 0.0;
    // A differentiated measurand (active below base) settles like the base
    // one, never in no time.
    const int factor = std::max(activeMeasurand - baseMeasurand + 1, 1);
    double seconds = 1.0 / lowestEdge * filterOrder * factor;
    // The edge and the factor are positive here, so only a negative filter order can lead to this.
    if (seconds < 0.0)
        seconds = 0.0;
    // Added after the clamp, so the acoustic mode has at least these 2 s whenever there is a valid
    // edge: the 7.5 s of the example become 9.5 s.
    if (mode == ModeAcoustic)
        seconds += 2.0;
    return seconds;
}

// The controls as the form stores them: the chart area on top, the button
// row and the settings pages below, the brand line at the bottom.
void TForm_FennicBand::CreateControls() {
    SetUniqueName("Form_FennicBand");
    SetCaption("FennicBand");
    SetClientWidth(579);
    // The height is made up of the chart area's 369 and the 240 of Panel_Controls.
    SetClientHeight(609);
    // The narrowest width the pages are laid out for. A page is 8 narrower than the window, so 512
    // remain, and the groups on the display and report pages end at 500.
    Constraints.MinWidth = 520;
    Constraints.MinHeight = 640;

    // ---- lower area ----
    Panel_Controls = PlaceControl<TPanel>(this, this, "Panel_Controls", 0, 369, 579, 240);
    Panel_Controls->SetAlign(alBottom);
    Panel_Controls->BevelOuter = bvNone;
    VrPowerButton1 =
        PlaceButtonRowOf(*this, Panel_Controls, 579, "Erweitert", "VrPowerButton1", 499);
    // The window opens narrower than designed: the power button keeps to the
    // row's right end, the line above the footer to both ends.
    VrPowerButton1->SetAnchors({akTop, akRight});
    Panel_Buttons->Hint =
        "Bitte schauen Sie in die Signaleinstellungen, warum nicht gestartet werden kann.";
    // The text is only stored here; it stays out of sight until ShowHint is switched on.
    Panel_Buttons->ShowHint = false;

    // Starts below the button row at 30 and reaches to 30 + 190 = 220, the height at which the
    // brand panel is placed.
    PageControl_Settings =
        PlaceControl<TPageControl>(this, Panel_Controls, "PageControl_Settings", 0, 30, 579, 190);
    PageControl_Settings->SetAlign(alTop);
    // Each entry holds the address of a page member, which PlaceSettingsPages fills in. The
    // TabSheet members can be used as parents only after that call, so it has to stay ahead of all
    // the page sections below.
    const SettingsPageSpec pages[] = {
        {&TabSheet_Mode, "TabSheet_Mode", "Betriebsart"},
        {&TabSheet_Signal, "TabSheet_Signal", "Signal"},
        {&TabSheet_Display, "TabSheet_Display", "Anzeige"},
        {&TabSheet_Peak, "TabSheet_Peak", "Bandliste"},
        {&TabSheet_Limits, "TabSheet_Limits", "Grenzwerte"},
        {&TabSheet_Cursor, "TabSheet_Cursor", "Cursor"},
        {&TabSheet_DataTransfer, "TabSheet_DataTransfer", "Datentransfer"},
        {&TabSheet_Report, "TabSheet_Report", "Bericht"},
        {&TabSheet_Output, "TabSheet_Output", "Melder"},
    };
    PlaceSettingsPages(this, PageControl_Settings, pages);
    for (const SettingsPageSpec& page : pages)
        SizeAsDesigned(*page.page, kPageWidth, kPageHeight);

    Image_Company = PlaceBrandPanelOf(*this, Panel_Controls, 220, 579, "Image_Company");
    Shape_CopyrightLine =
        PlaceControl<TShape>(this, Panel_Controls, "Shape_CopyrightLine", 0, 218, 579, 1);
    Shape_CopyrightLine->SetAnchors({akLeft, akTop, akRight});

    // ---- mode page ----
    cxComboBox_Mode =
        PlaceControl<TImageComboBox>(this, TabSheet_Mode, "cxComboBox_Mode", 8, 8, 380, 22);
    ImageList_Modes = new TImageList(this);
    ImageList_Modes->SetName("ImageList_Modes");
    // The list holds no pictures: the box shows its texts alone, without an
    // empty picture place before them.
    for (int m = 0; m < FennicBandModeCount; ++m)
        cxComboBox_Mode->Items()->Add(kModeItems[m], m, m);
    Label_Mode = PlaceControl<TLabel>(this, TabSheet_Mode, "Label_Mode", 8, 40, 540, 60);
    Label_Mode->SetAnchors({akLeft, akTop, akRight});
    Label_Mode->WordWrap = true;

    // ---- signal page ----
    Frame_Signals = new TFrame_SignalsFyxB(this);
    Frame_Signals->SetName("Frame_Signals");
    Frame_Signals->SetParent(TabSheet_Signal);
    Frame_Signals->SetAlign(alClient);

    // ---- display page ----
    // Both groups side by side within the page at the window's narrowest.
    TTabSheet* d = TabSheet_Display;
    GroupBox_YAxes =
        PlaceControl<TGroupBox>(this, d, "GroupBox_YAxes", 4, 4, 214, 150, " Y-Achsen  ");
    TGroupBox* y = GroupBox_YAxes;
    CheckBox_YGridFine =
        PlaceControl<TCheckBox>(this, y, "CheckBox_YGridFine", 8, 18, 120, 17, "Gitter fein");
    CheckBox_YLockAutoscale = PlaceControl<TCheckBox>(this, y, "CheckBox_YLockAutoscale", 8, 40,
                                                      120, 17, "Autoskalierung");
    CheckBox_yLogAxis =
        PlaceControl<TCheckBox>(this, y, "CheckBox_yLogAxis", 8, 62, 120, 17, "Log Amplitude");
    // The box is hidden, not left out, so its member can be used whether or not it is shown.
    CheckBox_yLogAxis->SetVisible(false);
    SpeedButton_SplitZoomMax =
        PlaceControl<TSpeedButton>(this, y, "SpeedButton_SplitZoomMax", 140, 16, 24, 24);
    SpeedButton_SplitZoomMax->Hint = "Jede Kurve maximiert";
    SpeedButton_SplitZoomOneScale =
        PlaceControl<TSpeedButton>(this, y, "SpeedButton_SplitZoomOneScale", 168, 16, 24, 24);
    SpeedButton_SplitZoomOneScale->Hint = "Gleiche Skalierung";
    BitBtn_YZoomIn = PlaceControl<TBitBtn>(this, y, "BitBtn_YZoomIn", 8, 110, 80, 24, "Spreizen");
    BitBtn_YZoomOut =
        PlaceControl<TBitBtn>(this, y, "BitBtn_YZoomOut", 92, 110, 80, 24, "Stauchen");
    VrSpinner_Y = PlaceControl<TVrSpinner>(this, y, "VrSpinner_Y", 180, 104, 20, 36);

    // The Y group ends at 4 + 214 = 218, this one runs from 222 to 500 and so still fits the
    // narrowest page.
    GroupBox_fAxis =
        PlaceControl<TGroupBox>(this, d, "GroupBox_fAxis", 222, 4, 278, 150, " Frequenzachse ");
    TGroupBox* f = GroupBox_fAxis;
    ComboBox_BW = PlaceControl<TComboBoxWithIndex>(this, f, "ComboBox_BW", 8, 16, 120, 22);
    CheckBox_fGridDecadic = PlaceControl<TCheckBox>(this, f, "CheckBox_fGridDecadic", 140, 18, 130,
                                                    17, "Gitter dekadisch");
    CheckBox_fLockAutoscale = PlaceControl<TCheckBox>(this, f, "CheckBox_fLockAutoscale", 140, 40,
                                                      130, 17, "Autoskalierung");
    CheckBox_fLockAutoscale->SetVisible(false);
    ComboBox_fDiff = PlaceControl<TComboBox>(this, f, "ComboBox_fDiff", 8, 44, 70, 22);
    // Only the listed entries can be chosen, so no free text has to be parsed.
    ComboBox_fDiff->SetStyle(csDropDownList);
    // The blanks in front belong to the item texts, so a comparison with "10 %" would not match;
    // the position in the list is the simpler key.
    for (const char* item : {"  10 %", "  20 %", "  50 %", "100 %"})
        ComboBox_fDiff->Items()->Add(item);
    ComboBox_fDiff->SetVisible(false);
    SpeedButton_fScale = PlaceControl<TSpeedButton>(this, f, "SpeedButton_fScale", 8, 76, 24, 24);
    SpeedButton_fScale->Hint = "Automatisch skalieren";
    VrSpinner_f = PlaceControl<TVrSpinner>(this, f, "VrSpinner_f", 200, 104, 36, 20);
    BitBtn_fZoomIn = PlaceControl<TBitBtn>(this, f, "BitBtn_fZoomIn", 8, 110, 80, 24, "Spreizen");
    BitBtn_fZoomOut =
        PlaceControl<TBitBtn>(this, f, "BitBtn_fZoomOut", 92, 110, 80, 24, "Stauchen");

    // ---- band list page ----
    PageControl_Peak = PlaceControl<TPageControl>(this, TabSheet_Peak, "PageControl_Peak", 0, 0,
                                                  kPageWidth, kPageHeight);
    PageControl_Peak->SetAlign(alClient);
    TabSheet_Bands = PlacePage(this, PageControl_Peak, "TabSheet_Bands", "Alle Bänder");
    TabSheet_PeakSettings =
        PlacePage(this, PageControl_Peak, "TabSheet_PeakSettings", "Markierung");
    TabSheet_PeakList = PlacePage(this, PageControl_Peak, "TabSheet_PeakList", "Max. Bänder");
    // Within the band list's border and below its tabs.
    for (TTabSheet* page : {TabSheet_Bands, TabSheet_PeakSettings, TabSheet_PeakList})
        SizeAsDesigned(page, kPageWidth - 8, kPageHeight - 28);
    // Each list leaves a strip at the right for its copy button, both kept
    // to the page's edges as the window's width changes.
    const auto placeList = [this](TTabSheet* page, const char* gridName, const char* buttonName,
                                  TPxDataGrid*& grid, TBitBtn*& button) {
        // Reads the size given by SizeAsDesigned just before; without that step the distances kept
        // by the anchors would be wrong. A page 571 - 8 = 563 wide gets a grid of 529 and a button
        // from 532 to 560.
        const int w = page->ClientWidth();
        const int h = page->ClientHeight();
        grid = PlaceControl<TPxDataGrid>(this, page, gridName, 0, 0, w - 34, h);
        grid->SetAnchors({akLeft, akTop, akRight, akBottom});
        button = PlaceControl<TBitBtn>(this, page, buttonName, w - 31, 4, 28, 28);
        button->SetAnchors({akTop, akRight});
    };
    // The last two arguments are references to the form's members, which the helper sets.
    placeList(TabSheet_Bands, "PxDataGrid_AllBands", "BitBtn_CopyAllBands", PxDataGrid_AllBands,
              BitBtn_CopyAllBands);
    placeList(TabSheet_PeakList, "PxDataGrid_PeakList", "BitBtn_CopyPeaks", PxDataGrid_PeakList,
              BitBtn_CopyPeaks);
    TTabSheet* ps = TabSheet_PeakSettings;
    CheckBox_PeakFinderOn = PlaceControl<TCheckBox>(this, ps, "CheckBox_PeakFinderOn", 8, 8, 300,
                                                    17, "Markiere Bänder mit maximaler Amplitude");
    // Takes the rest of the page below the check box: 28 + 106 = 134, which is the page height 162
    // - 28.
    Panel_PeakSettings =
        PlaceControl<TPanel>(this, ps, "Panel_PeakSettings", 0, 28, ps->ClientWidth(), 106);
    Panel_PeakSettings->SetAnchors({akLeft, akTop, akRight});
    Panel_PeakSettings->BevelOuter = bvNone;
    TPanel* pp = Panel_PeakSettings;
    // No member is kept for labels whose text is not changed in code; the form owns them like the
    // other controls.
    PlaceControl<TLabel>(this, pp, "Label_DrawPeak", 8, 4, 150, 14, "Markierung in Grafik:");
    CheckBox_DrawPeakIndex =
        PlaceControl<TCheckBox>(this, pp, "CheckBox_DrawPeakIndex", 8, 22, 160, 17, "Index");
    CheckBox_DrawPeak_fnom = PlaceControl<TCheckBox>(this, pp, "CheckBox_DrawPeak_fnom", 8, 40, 160,
                                                     17, "Nenn-Mittenfrequenz");
    CheckBox_DrawPeak_f = PlaceControl<TCheckBox>(this, pp, "CheckBox_DrawPeak_f", 8, 58, 160, 17,
                                                  "Exakte Mittenfrequenz");
    CheckBox_DrawPeak_Amplitude = PlaceControl<TCheckBox>(this, pp, "CheckBox_DrawPeak_Amplitude",
                                                          8, 76, 160, 17, "Amplitude");
    // The two sliders beside the marking, within the page at the window's
    // narrowest.
    PlaceControl<TLabel>(this, pp, "Label_Valley", 180, 4, 150, 14, "Markierungstoleranz");
    TrackBar_Valley = PlaceControl<TTrackBar>(this, pp, "TrackBar_Valley", 180, 20, 150, 30);
    // The slider has the ten positions 0 to 9. FindPeaks does not read the position but takes
    // ValleyLevel as a percentage of the height above the carpet.
    TrackBar_Valley->SetMin(0);
    TrackBar_Valley->SetMax(9);
    PlaceControl<TLabel>(this, pp, "Label_SeaLevel", 338, 4, 150, 14, "Teppich ignorieren");
    TrackBar_SeaLevel = PlaceControl<TTrackBar>(this, pp, "TrackBar_SeaLevel", 338, 20, 150, 30);

    // ---- limit page: one page per channel, tabs on the left ----
    PageControl_Limits =
        PlaceControl<TPageControl>(this, TabSheet_Limits, "PageControl_Limits", 0, 0, 571, 162);
    PageControl_Limits->SetAlign(alClient);
    constexpr const char* kLimitTabs[4] = {"1", "2", "3", "4"};
    // Array index, component name and tab differ by one: index 0 is TabSheet_Limit_1 with the tab
    // "1".
    for (int i = 0; i < 4; ++i)
        TabSheet_Limit[At(i)] =
            PlacePage(this, PageControl_Limits, Suffixed("TabSheet_Limit", i), kLimitTabs[i]);

    // ---- cursor page ----
    CheckBox_ShowCursorTab =
        PlaceControl<TCheckBox>(this, TabSheet_Cursor, "CheckBox_ShowCursorTab", 4, 140, 320, 17,
                                "Bei Cursorbewegung diese Tafel aufklappen");
    CheckBox_ShowCursorTab->SetChecked(true);
    // Cursor 1, cursor 2 and their difference side by side (Tags 0 to 2).
    for (int k = 0; k < 3; ++k) {
        // The three frames share one class and one owner, so each gets a name of its own, and the
        // Tag tells a shared handler which one it is dealing with.
        auto* frame = new TFrame_CursorFyxB(this);
        frame->SetName(k == 0 ? "Frame_Cursor1" : k == 1 ? "Frame_Cursor2" : "Frame_CursorDiff");
        frame->SetParent(TabSheet_Cursor);
        // Puts the frames in a row with gaps of 3, using the width the frame has after
        // construction. With a width of 160 they would start at 4, 167 and 330.
        frame->SetLeft(4 + (frame->Width() + 3) * k);
        frame->Tag = k;
        (k == 0 ? Frame_Cursor1 : k == 1 ? Frame_Cursor2 : Frame_CursorDiff) = frame;
    }

    // ---- report page ----
    TTabSheet* r = TabSheet_Report;
    // Both groups within the page at the window's narrowest.
    auto* configure = PlaceControl<TGroupBox>(this, r, "GroupBox_Configure", 4, 4, 240, 154,
                                              " Berichte konfigurieren ");
    ReportTree1 = PlaceControl<TReportTree>(this, configure, "ReportTree1", 4, 16, 232, 134);
    // Starts at 248, after the left group's 4 + 240 = 244, and ends at 500, the same right edge as
    // on the display page.
    auto* print =
        PlaceControl<TGroupBox>(this, r, "GroupBox_Print", 248, 4, 252, 154, " Berichte drucken ");
    PlaceControl<TLabel>(this, print, "Label_PrinterCaption", 8, 18, 60, 14, "Drucker:");
    Label_Printer = PlaceControl<TLabel>(this, print, "Label_Printer", 70, 18, 174, 14);
    Button_PrinterSettings = PlaceControl<TButton>(this, print, "Button_PrinterSettings", 8, 38,
                                                   180, 24, "Drucker einstellen");
    PlaceControl<TLabel>(this, print, "Label_UseReport", 8, 68, 200, 14,
                         "Diesen Bericht verwenden:");
    ComboBox_Reports = PlaceControl<TComboBox>(this, print, "ComboBox_Reports", 8, 84, 236, 22);
    ComboBox_Reports->SetStyle(csDropDownList);
    Button_Print =
        PlaceControl<TButton>(this, print, "Button_Print", 8, 114, 180, 24, "Bericht drucken");
    PrinterSetupDialog1 = new TPrinterSetupDialog(this);
    PrinterSetupDialog1->SetName("PrinterSetupDialog1");

    // ---- reporter page ----
    TTabSheet* o = TabSheet_Output;
    // The tree leaves the texts beside it room to wrap within the page at
    // the window's narrowest; they widen with the window.
    TreeView_Outputs = PlaceControl<TTreeView>(this, o, "TreeView_Outputs", 0, 0, 250, 162);
    TreeView_Outputs->SetAlign(alLeft);
    TreeView_Outputs->Tag = 4;
    ImageList_Outputs = new TImageList(this);
    ImageList_Outputs->SetName("ImageList_Outputs");
    // Wrapped within the bounds they are placed with, not one line long.
    const int textWidth = o->ClientWidth() - 262;
    auto* emailText = PlaceFixedLabel(
        this, o, "Label_OutputEmail", 258, 8, textWidth, 60,
        "Sendet per E-Mail automatisch gespeicherte Dateien (nicht die manuell exportierten).");
    auto* stateText = PlaceFixedLabel(
        this, o, "Label_OutputState", 258, 72, textWidth, 80,
        "Sendet Zustandswechsel bei Über-/Unterschreitung der Grenzwertkurve an Großanzeige, "
        "Funkschaltsteckdose und  Digitale Ausgänge.");
    for (TLabel* text : {emailText, stateText}) {
        text->WordWrap = true;
        text->SetAnchors({akLeft, akTop, akRight});
    }
    PopupMenu_Tree = new TPopupMenu(this);
    PopupMenu_Tree->SetName("PopupMenu_Tree");
    // Pairs the address of a menu member with the item's name and caption, so that the loop below
    // can create the item and set the member in one go.
    struct MenuT {
        TMenuItem** item;
        const char* name;
        const char* caption;
    };
    const MenuT menu[] = {{&MenuItem_Use, "MenuItem_Use", "Verwenden"},
                          {&MenuItem_Release, "MenuItem_Release", "Freigeben"},
                          {&MenuItem_Props, "MenuItem_Props", "Eigenschaften"}};
    // The items appear in the menu in the order of the table.
    for (const MenuT& m : menu) {
        auto* item = new TMenuItem(this);
        item->SetName(m.name);
        item->SetCaption(m.caption);
        PopupMenu_Tree->Items()->Add(item);
        *m.item = item;
    }

    // ---- chart area ----
    Panel_ChartExt = PlaceControl<TPanel>(this, this, "Panel_ChartExt", 0, 0, 579, 369);
    // Fills what the bottom-aligned Panel_Controls leaves free, 609 - 240 = 369 at the designed
    // size, so a higher window gives its extra height to the chart.
    Panel_ChartExt->SetAlign(alClient);
    Panel_ChartExt->BevelOuter = bvNone;
    // The status bars take the lower 80 of the 369; the chart gets the other 289 by its alClient.
    Panel_Channels = PlaceControl<TPanel>(this, Panel_ChartExt, "Panel_Channels", 0, 289, 579, 80);
    Panel_Channels->SetAlign(alBottom);
    Panel_Channels->BevelOuter = bvNone;
    // The panel widths add up to 550 and so fit the 579 given here. The drawing callback is handed
    // over at once, not in BindHandlers, and it captures the form, so the bars must not outlive
    // it.
    PlaceChannelStatusBars(
        this, Panel_Channels, 579, kStatusPanels,
        [this](TStatusBar* b, TStatusPanel* p, const TRect& rc) { StatusBar_DrawPanel(b, p, rc); },
        true, StatusBars);

    Chart1 = PlaceControl<TChart>(this, Panel_ChartExt, "Chart1", 0, 0, 579, 289);
    Chart1->SetAlign(alClient);
    Chart1->Title.Visible = false;
    Chart1->MarginLeft = 60;
    Chart1->MarginRight = 20;
    Chart1->MarginTop = 5;
    TChartAxis* bottom = Chart1->BottomAxis();
    // Zero has no place on a logarithmic axis, so the limits and ranges set for it have to stay
    // above 0.
    bottom->SetLogarithmic(true);
    bottom->SetAxisValuesFormat("#0.###");
    bottom->Title().Caption = "f in Hz";
    // The axes share the chart's height in strips of 25 per cent: axis 0 takes 0 to 25, axis 3
    // takes 75 to 100. Their titles count from 0, whereas the report texts and the limit tabs
    // count the channels from 1.
    for (int a = 0; a < 4; ++a) {
        TChartAxis* axis = Chart1->CustomAxes()->Add();
        axis->Title().Caption = UnicodeString("Ch") + IntToStr(a);
        axis->AxisPen.Color = kAxisColours[a];
        axis->SetStartPosition(25.0 * a);
        axis->SetEndPosition(25.0 * (a + 1));
        ChannelAxes[At(a)] = axis;
    }
    ChartTool_Arrows_f = new TAxisArrowTool(this);
    ChartTool_Arrows_f->SetName("ChartTool_Arrows_f");
    ChartTool_Arrows_f->SetParentChart(Chart1);
    ChartTool_Arrows_f->SetAxis(bottom);
    VrBButton_fZoomIn =
        PlaceControl<VrBButton>(this, Panel_ChartExt, "VrBButton_fZoomIn", 540, 270, 16, 16);
    VrBButton_fZoomOut =
        PlaceControl<VrBButton>(this, Panel_ChartExt, "VrBButton_fZoomOut", 60, 270, 16, 16);
    for (int i = 0; i < 4; ++i) {
        ChartTool_YArrows[At(i)] = new TAxisArrowTool(this);
        ChartTool_YArrows[At(i)]->SetName(Suffixed("ChartTool_YArrows", i));
        ChartTool_YArrows[At(i)]->SetParentChart(Chart1);
        ChartTool_YArrows[At(i)]->SetAxis(ChannelAxes[At(i)]);
        // The position 0, 0 is only a start value for both zoom buttons of the axis; Chart1Resize
        // gives them their place.
        VrBButton_YZoomIn[At(i)] = PlaceControl<VrBButton>(
            this, Panel_ChartExt, Suffixed("VrBButton_YZoomIn", i), 0, 0, 16, 16);
        VrBButton_YZoomOut[At(i)] = PlaceControl<VrBButton>(
            this, Panel_ChartExt, Suffixed("VrBButton_YZoomOut", i), 0, 0, 16, 16);
    }
    // The Tags 0 and 1 are the same as those of Frame_Cursor1 and Frame_Cursor2, so a tool and its
    // frame can be matched by Tag.
    for (int c = 0; c < 2; ++c) {
        auto* tool = new TCursorTool(this);
        tool->SetName(c == 0 ? "ChartTool_Cursor1" : "ChartTool_Cursor2");
        tool->SetParentChart(Chart1);
        tool->Tag = c;
        (c == 0 ? ChartTool_Cursor1 : ChartTool_Cursor2) = tool;
    }
    ChartTool_Cursor1->Pen.Color = clTeal;
    ChartTool_Cursor2->Pen.Color = clFuchsia;
    ChartTool_DragPoint = new TDragPointTool(this);
    ChartTool_DragPoint->SetName("ChartTool_DragPoint");
    ChartTool_DragPoint->SetParentChart(Chart1);
    // Does nothing with the mouse until it is switched on.
    ChartTool_DragPoint->SetActive(false);
    TimerPanel = PlaceControl<TTimerPanel>(this, Panel_ChartExt, "TimerPanel", 190, 100, 200, 30);
    // The panel keeps the settling time even while it is not visible.
    TimerPanel->SetVisible(false);
}

// ---------------------------------------------------------------- texts

void TForm_FennicBand::Localize() {
    // The base switches to the manager's language when one is set.
    TForm_VAZInstrument::Localize();
    // Comes after the base call, because the texts are taken in the language that is set at this
    // moment.
    TranslateComponent(this, BandDomain);

    // Fills ReportLabels by word first and channel second: word k of channel n is at 4 * k + n -
    // 1, so "Messgröße" (k = 2) of channel 3 is at 10. The labels are built afresh from the source
    // words, so repeated calls do not pile up suffixes.
    for (int n = 1; n <= 4; ++n) {
        // The blanks around the word are part of the text to translate; a translation without them
        // would run the words together.
        const UnicodeString suffix = T(" Kanal ") + IntToStr(n);
        for (int k = 0; k < 6; ++k)
            ReportLabels[At(4 * k + n - 1)] = T(kChannelReportWords[k]) + suffix;
    }
    // Follows the 6 * 4 = 24 channel labels, so the last word, "Messzeit", is at 31.
    for (int k = 0; k < 8; ++k)
        ReportLabels[At(24 + k)] = T(kWindowReportWords[k]);
    if (ReportTree1)
        ReportTree1->Localize();
}

// ---------------------------------------------------------------- type, inputs, outputs

int TForm_FennicBand::ApplyTypeNumber(unsigned typeNumber) {
    // A foreign type is refused before anything has been changed, so the window stays as it was.
    if (typeNumber != static_cast<unsigned>(FennicBandType))
        return -100;
    if (ExportFrame)
        ExportFrame->AddLimitMethods();
    // The brand line is placed by hand from now on.
    VrWebLabel1->SetAlign(alNone);
    Label_Copyright->SetAlign(alNone);
    Image_Company->SetAlign(alNone);
    // Takes effect only because the alignment was switched off above; an aligned control is put
    // back into its place at the next layout.
    Label_Copyright->SetTop(Label_Copyright->Top() + 1);
    Image_Company->SetTop(Image_Company->Top() + 1);
    TypeNumber = FennicBandType;
    // The first channel's input becomes the active one, if there is a first channel.
    if (Channels[0])
        ActivateInput(Channels[0]->GetInput24());
    SetCaption();
    ReportTree1->InstrumentID = FennicBandType;
    // Read after SetCaption, so that the print job carries the final window title.
    ReportTree1->PrintJobTitle = Caption();
    return 0;
}

// The base takes over the new list first; only then does each channel refresh its status from the
// input that is selected now.
int TForm_FennicBand::SetInputList24(const std::vector<VAZInput*>& inputs) {
    TForm_VAZInstrument::SetInputList24(inputs);
    for (auto& channel : Channels)
        if (channel)
            channel->UpdateInputStatus(channel->GetInput24()->GetCurrentInput());
    return 0;
}

int TForm_FennicBand::SetOutputList(const std::vector<OutputGenericT*>& outputs) {
    // The tree and the lists of outputs must not be refilled once the destructor has started.
    if (Destroying)
        return -105;
    TForm_VAZInstrument::SetOutputList(outputs);
    RefillAvailableOutputs(*this, TreeView_Outputs, AvailableOutputs, AvailableRoot, 1, 4);
    // The state counts as not yet sent, because the outputs in the new list may not have received
    // it.
    OutputStateSent = false;
    return 0;
}

int TForm_FennicBand::NotifyOutputLoss(const std::vector<OutputGenericT*>& lost) {
    if (Destroying)
        return -105;
    // The used outputs are checked only when the base answers with something other than 0. The
    // caller gets 0 either way.
    if (TForm_VAZInstrument::NotifyOutputLoss(lost) != 0)
        CheckUsedOutputs(AvailableOutputs, UsedOutputs);
    return 0;
}

void TForm_FennicBand::NotifyGlobalOutputOn() {
    OutputStateSent = false;
}

// The input is passed to each existing channel without comparing it here; what it means for a
// channel is left to the channel. The other input notifications below work the same way, and empty
// slots are skipped.
int TForm_FennicBand::NotifyOverload(VAZInput* input) {
    for (auto& channel : Channels)
        if (channel)
            channel->UpdateOverload(input);
    return 0;
}

int TForm_FennicBand::NotifyUnderload(VAZInput* input) {
    for (auto& channel : Channels)
        if (channel)
            channel->UpdateUnderload(input);
    return 0;
}

int TForm_FennicBand::NotifyChannelValidChange(VAZInput* input) {
    for (auto& channel : Channels)
        if (channel)
            channel->UpdateValidity(input);
    return 0;
}

int TForm_FennicBand::NotifyInputDescriptionChange(VAZInput* input) {
    for (auto& channel : Channels)
        if (channel)
            channel->UpdateInputStatus(input);
    return 0;
}

// Goes to the channel's signal frame rather than to the channel, and a channel may be without one,
// hence the double check.
int TForm_FennicBand::NotifyGainChange(VAZInput* input) {
    for (auto& channel : Channels)
        if (channel && channel->SignalFrame)
            channel->SignalFrame->NotifyGainChange(input);
    return 0;
}

int TForm_FennicBand::NotifyAutoRangeChange(VAZInput* input) {
    for (auto& channel : Channels)
        if (channel && channel->SignalFrame)
            channel->SignalFrame->NotifyAutoRangeChange(input);
    return 0;
}

int TForm_FennicBand::NotifydBChange(int kind) {
    for (auto& channel : Channels)
        if (channel && channel->SignalFrame)
            channel->SignalFrame->NotifydBChange(kind);
    return 0;
}

int TForm_FennicBand::ReconfigureInput(VAZInput* input) {
    for (auto& channel : Channels)
        if (channel && channel->SignalFrame)
            channel->SignalFrame->NotifySensorChange(input);
    // Follows the frames' update, so that the decision whether a start is possible rests on the
    // changed sensor.
    UpdateStartButton();
    return 0;
}

int TForm_FennicBand::NotifySensorChangeCh(VAZInput* input, int channel) {
    // An index out of range or an empty slot gives nullptr; then only the start button is brought
    // up to date and the answer is still 0.
    FennicBandChannelT* ch = GetChannel(channel);
    if (ch && ch->SignalFrame)
        ch->SignalFrame->NotifySensorChange(input);
    UpdateStartButton();
    return 0;
}

// The value is not used: FilterOrder, from which SwitchOn works out the settling time, keeps its
// value.
int TForm_FennicBand::SetFilterOrder(std::uint8_t /*order*/) {
    return 0;
}

int TForm_FennicBand::ExportData(int /*kind*/) {
    return 0;
}

// ---------------------------------------------------------------- running

int TForm_FennicBand::SwitchOn() {
    // Overflows and invalid operations in the chains give infinities and
    // NaNs, never traps.
    fedisableexcept(FE_ALL_EXCEPT);
    // When no start is possible, the button is set back to the real state, since a click may
    // already have changed how it looks. A measurement that is running is not touched by this.
    if (!UpdateStartButton()) {
        VrPowerButton1->SetActive(SwitchedOn);
        return 0;
    }
    // Switching on while running is a restart: the channels are stopped and the off notification
    // is sent before everything starts again.
    if (SwitchedOn)
        SwitchOff();

    // The first channel's measurands decide the settling time for the whole window. Without a
    // channel or an input both stay 0, which gives the factor 1.
    int active = 0;
    int base = 0;
    if (InstrumentInputT* input = Channels[0] ? Channels[0]->GetInput24() : nullptr) {
        active = input->GetActiveMeasurandIndex();
        base = input->GetBaseMeasurandIndex();
    }
    // The first edge is taken as the lowest, so BandEdges has to be in ascending order. Without
    // edges the 0 leads to a settling time of 0.
    const double lowestEdge = BandEdges.empty() ? 0.0 : BandEdges.front();
    // Set before the channels start, so that no result counts as settled on account of the time
    // left over from the last run.
    TimerPanel->Set(SettlingTime(lowestEdge, FilterOrder, active, base, Mode));

    // The pointers are not checked here, so each slot below NumChannels has to hold a channel. The
    // same goes for the loops in SwitchOff, Synchronize and ProcessEndpointData.
    for (int i = 0; i < NumChannels; ++i)
        Channels[At(i)]->Start();
    // Set before the notification and the display update, so that code called from there finds the
    // window switched on.
    SwitchedOn = true;
    SendOnOffNotification();
    ShowSwitchedOn();
    AdjustBarWidth();
    // Cleared right before sending, so that a new run reports its state even if it equals that of
    // the last one.
    OutputStateSent = false;
    SendOutputState();
    if (ExportFrame)
        ExportFrame->UpdateStorageTimer();
    DisplayCycleCounter = 0;
    return 0;
}

int TForm_FennicBand::SwitchOff() {
    // A second call has no effect, so the off notification is sent once per run.
    if (!SwitchedOn)
        return 0;
    // Cleared before the channels are stopped: from here on Synchronize returns at once and draws
    // nothing from a channel that is stopping.
    SwitchedOn = false;
    SendOnOffNotification();
    for (int i = 0; i < NumChannels; ++i)
        Channels[At(i)]->Stop();
    ShowSwitchedOff();
    if (ExportFrame)
        ExportFrame->StopStorageTimer();
    DisplayCycleCounter = 0;
    return 0;
}

// One display cycle: counts down the settling time, moves the counter on and, unless throttled,
// draws and checks the limits. The answer is false on both ways out.
bool TForm_FennicBand::Synchronize() {
    if (!SwitchedOn)
        return false;
    if (TimerPanel->RemainingTime > 0) {
        // Each call takes off one frame's time: at 25 frames per second that is 0.04 s, so 7.5 s
        // last about 188 calls. Without a usable frame rate the whole rest is taken off at once,
        // since the countdown would otherwise never end.
        TimerPanel->Clock(FrameRate > 0.0f ? 1.0 / FrameRate : TimerPanel->RemainingTime);
        // The slow results restart once the chains have settled.
        if (!(TimerPanel->RemainingTime > 0))
            for (int i = 0; i < NumChannels; ++i)
                Channels[At(i)]->ResetSlowResults();
    }
    // Runs from 0 to FramesPerNumericUpdate - 1 and starts again: with 5 the calls give 1, 2, 3,
    // 4, 0, so the value 0 marks one cycle in five. It goes on while throttled.
    if (++DisplayCycleCounter >= FramesPerNumericUpdate)
        DisplayCycleCounter = 0;
    // Throttling leaves out the limit check as well as the drawing, but not the settling time
    // counted down above.
    if (!Throttled) {
        RedrawAllChannels();
        KeepCursorsVisible();
        CheckLimits();
    }
    return false;
}

// Only the channels in use get the data, unlike the notifications, which go to each channel that
// exists.
int TForm_FennicBand::ProcessEndpointData(VAZEndpoint* endpoint) {
    for (int i = 0; i < NumChannels; ++i)
        Channels[At(i)]->ReceiveEndpointData(endpoint);
    return 0;
}

// ---------------------------------------------------------------- view, brand, read-only

int TForm_FennicBand::ExpandView() {
    // Without this check a second call would make the window grow once more by the height of the
    // settings pages.
    if (Expanded)
        return 0;
    // The text passed on names the way back, as the one in CompressView does for the opposite
    // step.
    GrowForSettingsPagesOf(*this, T("<< Nur Anzeige"));
    Panel_Copyright->SetAlign(alBottom);
    Panel_ChartExt->Invalidate();
    Expanded = true;
    return 0;
}

int TForm_FennicBand::CompressView() {
    if (!Expanded)
        return 0;
    ShrinkForSettingsPagesOf(*this, T("Erweitert >>"));
    Panel_ChartExt->Invalidate();
    Expanded = false;
    return 0;
}

int TForm_FennicBand::ApplyCompany(int brand) {
    // A negative number means no brand: the controls stay as they are, and the cast below sees
    // only values from 0 up.
    if (brand < 0)
        return 0;
    const auto b = static_cast<unsigned>(brand);
    GetCompanyLogo(b, Image_Company);
    const TColor colour = GetCompanyColor(b);
    Label_Copyright->SetCaption(GetCompanyCopyright(b, 2003));
    Label_Copyright->SetAlign(alRight);
    Label_Copyright->Font().Color = colour;
    VrWebLabel1->SetAlign(alClient);
    VrWebLabel1->SetCaption(GetCompanyWebAddress(b));
    VrWebLabel1->URL = GetCompanyURL(b);
    VrWebLabel1->Font().Color = colour;
    VrWebLabel1->HotFont.Color = colour;
    // Comes last, when the captions and the logo that the layout has to fit are in place.
    LayOutBrandFooterOf(*this, Image_Company);
    return 0;
}

void TForm_FennicBand::SetSettingsReadOnly(bool readOnly) {
    const bool enabled = !readOnly;
    if (Frame_Signals && Frame_Signals->PageControl_Signal) {
        // The pages are disabled one by one, not the page control, so that the tabs can still be
        // switched and the settings read.
        TColorTabPageControl* pages = Frame_Signals->PageControl_Signal;
        for (int p = 0; p < pages->PageCount(); ++p)
            pages->Pages(p)->SetEnabled(enabled);
    }
    // Disabling a page or a panel also blocks the controls on it. The power button and the
    // display, band list and cursor pages are not in the list and stay as they are. The pointers
    // are used unchecked, so the controls must exist by the time of the call.
    for (TControl* control : std::initializer_list<TControl*>{
             cxComboBox_Mode, Chart1, TabSheet_Limits, TabSheet_DataTransfer, ReportTree1,
             Button_PrinterSettings, TabSheet_Output, Panel_NumChannels})
        control->SetEnabled(enabled);
}

void TForm_FennicBand::FormClose(TObject* Sender, TCloseAction& Action) {
    TForm_VAZInstrument::FormClose(Sender, Action);
}
