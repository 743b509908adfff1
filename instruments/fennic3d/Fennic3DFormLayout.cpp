// The window's controls as the form stores them: the chart area on top, the
// button row and the settings pages below, the brand line at the bottom.
#include "Fennic3DForm.h"

#include "Fennic3DFrameSignal.h"
#include "InstrumentFormParts.h"

namespace {

// Panels of the channel's status bar and their widths (owner-drawn).
constexpr StatusPanelSpec kStatusPanels[8] = {{"Sensor", 90}, {"Gerät", 90}, {"Acc", 50},
                                              {"RMS", 40},    {"V:", 50},    {"<1%", 40},
                                              {">95%", 40},   {"Aus", 90}};

} // namespace

// Builds the window from the outside in, because each control needs its parent to exist already.
// The created pointers go into the members that the handlers use, so this has to run before
// BindHandlers. Only the button row and the mode list get their events here, at the end.
void TForm_Fennic3D::CreateControls() {
    SetCaption("Fennic3D");
    SetClientWidth(504);
    // The height is 418 for the chart area plus 240 for the lower area.
    SetClientHeight(658);
    Constraints.MinWidth = 512;
    // The minimum lies below the initial height of 658, so the window can still be made lower.
    Constraints.MinHeight = 615;

    // ---- lower area ----
    Panel_Controls = PlaceControl<TPanel>(this, this, "Panel_Controls", 0, 418, 504, 240);
    // The lower area keeps its height at the bottom edge while Panel_ChartExt fills the rest, so a
    // taller window gives the gain to the chart.
    Panel_Controls->SetAlign(alBottom);
    Panel_Controls->BevelOuter = bvNone;

    // The shared builder returns its controls in a struct. They are copied into members because
    // the handlers reach the buttons through those.
    const InstrumentButtonRow row =
        PlaceInstrumentButtonRow(this, Panel_Controls, 504, "Erweitert", "VrPowerButton1", 424);
    Panel_Buttons = row.panel;
    Button_Settings = row.settings;
    Button_Clone = row.clone;
    BitBtn_Copy = row.copy;
    VrPowerButton1 = row.power;
    // One channel, no channel count.
    if (row.numChannels)
        row.numChannels->SetVisible(false);
    // Placed into the finished row, so the row's panel has to exist first.
    Button_3D = PlaceControl<TButton>(this, Panel_Buttons, "Button_3D", 300, 3, 50, 24, "3D");

    // Within the 240 pixels of the lower area the buttons take 0 to 30, the pages 30 to 220 and
    // the brand panel the last 20.
    PageControl_Settings =
        PlaceControl<TPageControl>(this, Panel_Controls, "PageControl_Settings", 0, 30, 504, 190);
    PageControl_Settings->SetAlign(alTop);
    // The tabs stand in the order in which the pages are created. ComboBox_ModeChange calls
    // UpdatePageVisibility after each change of mode.
    TabSheet_Mode = PlacePage(this, PageControl_Settings, "TabSheet_Mode", "Betriebsart");
    TabSheet_Signal = PlacePage(this, PageControl_Settings, "TabSheet_Signal", "Signal");
    TabSheet_BearingDiagnostics =
        PlacePage(this, PageControl_Settings, "TabSheet_BearingDiagnostics", "Wälzlagerdiagnose");
    TabSheet_Trigger = PlacePage(this, PageControl_Settings, "TabSheet_Trigger", "Trigger");
    TabSheet_ExtendedFFT = PlacePage(this, PageControl_Settings, "TabSheet_ExtendedFFT", "FFT");
    TabSheet_Display = PlacePage(this, PageControl_Settings, "TabSheet_Display", "Anzeige");
    TabSheet_View3D = PlacePage(this, PageControl_Settings, "TabSheet_View3D", "3D-Ansicht");
    TabSheet_Peak = PlacePage(this, PageControl_Settings, "TabSheet_Peak", "Amplitudenliste");
    TabSheet_Markers = PlacePage(this, PageControl_Settings, "TabSheet_Markers", "Markierung");
    TabSheet_Limits = PlacePage(this, PageControl_Settings, "TabSheet_Limits", "Grenzwerte");
    TabSheet_Cursor = PlacePage(this, PageControl_Settings, "TabSheet_Cursor", "Cursoren");
    TabSheet_DataTransfer =
        PlacePage(this, PageControl_Settings, "TabSheet_DataTransfer", "Datentransfer");
    TabSheet_Report = PlacePage(this, PageControl_Settings, "TabSheet_Report", "Bericht");
    TabSheet_Output = PlacePage(this, PageControl_Settings, "TabSheet_Output", "Melder");
    // Set after the pages exist; the window opens on the FFT page.
    PageControl_Settings->SetActivePage(TabSheet_ExtendedFFT);

    Image_Company = PlaceBrandPanelOf(*this, Panel_Controls, 220, 504, "Image_Company");
    // A line one pixel high, two pixels above the brand panel that starts at 220.
    Shape_CopyrightLine =
        PlaceControl<TShape>(this, Panel_Controls, "Shape_CopyrightLine", 0, 218, 504, 1);

    // ---- signal page (the pages fill it when the window initialises them) ----
    Frame_Signals = new TFrame_SignalsFyx3D(this);
    // The form is the owner and frees the frame, while the tab sheet is its parent and shows it.
    // Aligned to the client area, it follows the size of the page.
    Frame_Signals->SetName("Frame_Signals");
    Frame_Signals->SetParent(TabSheet_Signal);
    Frame_Signals->SetAlign(alClient);

    // ---- mode page ----
    cxComboBox_Mode =
        PlaceControl<TImageComboBox>(this, TabSheet_Mode, "cxComboBox_Mode", 8, 8, 380, 22);
    // Like the other image lists, it has no picture on the form itself, so it gets an owner and a
    // name but no parent or position.
    ImageList_Modes = new TImageList(this);
    ImageList_Modes->SetName("ImageList_Modes");
    // The list holds no pictures: the box shows its texts alone, without an
    // empty picture place before them.
    const char* modes[3] = {"FFT Frequenzanalyse", "Hüllkurvenanalyse zur Wälzlagerdiagnose",
                            "Akustik (FFT mit Bewertungsfilter)"};
    // The value of each entry equals its place in the array, and ComboBox_ModeChange takes this
    // value as the mode: 0 the FFT, 1 the envelope analysis, 2 acoustics. Changing the order of
    // the texts without the values would give the modes wrong names.
    for (int m = 0; m < 3; ++m)
        cxComboBox_Mode->Items()->Add(fennic3d::T(modes[m]), m, m);
    // The change event is bound only at the end of this method, so this selection does not run the
    // mode handler on a half-built window.
    cxComboBox_Mode->SelectByValue(0);
    Label_Bearing = PlaceControl<TLabel>(this, TabSheet_Mode, "Label_Bearing", 8, 70, 380, 16);

    // ---- trigger page: the switch, then source, mode and level groups ----
    CheckBox_TriggerOn = PlaceControl<TCheckBox>(this, TabSheet_Trigger, "CheckBox_TriggerOn", 8, 4,
                                                 300, 17, "FFT erst nach Trigger durchführen");
    // The three groups stand side by side, at 4 to 154, 158 to 318 and 320 to 490.
    // CheckBox_TriggerOnClick shows or hides them together.
    GroupBox_TriggerMode = PlaceControl<TGroupBox>(this, TabSheet_Trigger, "GroupBox_TriggerMode",
                                                   4, 24, 150, 104, " Triggerquelle ");
    RadioButton_analog = PlaceControl<TRadioButton>(this, GroupBox_TriggerMode,
                                                    "RadioButton_analog", 8, 18, 64, 17, "analog");
    RadioButton_digital = PlaceControl<TRadioButton>(
        this, GroupBox_TriggerMode, "RadioButton_digital", 76, 18, 64, 17, "digital");
    // Radio buttons exclude each other within one parent. Source and trigger mode sit in separate
    // group boxes, so each keeps its own selection.
    RadioButton_analog->SetChecked(true);
    // The analog channel or the digital input, in the same place.
    ComboBoxWithIndex_Trigger = PlaceControl<TComboBoxWithIndex>(
        this, GroupBox_TriggerMode, "ComboBoxWithIndex_Trigger", 8, 42, 134, 22);
    // Both lists occupy the same place, so just one may be visible at a time; both are handed to
    // ArrangeTriggerSource whenever the source changes.
    ComboBox_SpeedInputs =
        PlaceControl<TComboBox>(this, GroupBox_TriggerMode, "ComboBox_SpeedInputs", 8, 42, 134, 22);
    GroupBox_TriggerTiming = PlaceControl<TGroupBox>(
        this, TabSheet_Trigger, "GroupBox_TriggerTiming", 158, 24, 160, 104, " Triggermodus ");
    RadioButton_TriggerRepeat =
        PlaceControl<TRadioButton>(this, GroupBox_TriggerTiming, "RadioButton_TriggerRepeat", 8, 18,
                                   140, 17, "Wiederholt triggern");
    RadioButton_TriggerSingle =
        PlaceControl<TRadioButton>(this, GroupBox_TriggerTiming, "RadioButton_TriggerSingle", 8, 36,
                                   140, 17, "Einmalig triggern");
    // With this preset, switching the trigger on for the first time gives mode 1.
    RadioButton_TriggerRepeat->SetChecked(true);
    // The returned pointer is dropped because the text stays the same; the form still owns the
    // label.
    PlaceControl<TLabel>(this, GroupBox_TriggerTiming, "Label_Pretrigger", 8, 60, 104, 16,
                         "Vortriggerzeit [s]");
    VrNumEdit_Pretrigger = PlaceControl<VrNumEdit>(this, GroupBox_TriggerTiming,
                                                   "VrNumEdit_Pretrigger", 114, 58, 40, 21);
    PlaceControl<TLabel>(this, GroupBox_TriggerTiming, "Label_Posttrigger", 8, 82, 104, 16,
                         "Nachtriggerzeit [s]");
    // A result rather than an input: VrNumEdit_PretriggerExit fills it with the rest of the block,
    // and BindHandlers binds no event to it.
    VrNumEdit_Posttrigger = PlaceControl<VrNumEdit>(this, GroupBox_TriggerTiming,
                                                    "VrNumEdit_Posttrigger", 114, 80, 40, 21);
    GroupBox_TriggerLevel = PlaceControl<TGroupBox>(this, TabSheet_Trigger, "GroupBox_TriggerLevel",
                                                    320, 24, 170, 104, " Pegel ");
    VrNumEdit_TriggerLevel = PlaceControl<VrNumEdit>(this, GroupBox_TriggerLevel,
                                                     "VrNumEdit_TriggerLevel", 8, 20, 70, 21);
    // The dashes stand for a level that has not been measured yet.
    Label_CurrentLevel = PlaceControl<TLabel>(this, GroupBox_TriggerLevel, "Label_CurrentLevel", 86,
                                              22, 76, 16, "--");
    // ComboBox_TriggerSourceChange colours the meter and the level text together, so both show the
    // same channel colour.
    VrPowerMeter_TriggerLevel = PlaceControl<TVrPowerMeter>(
        this, GroupBox_TriggerLevel, "VrPowerMeter_TriggerLevel", 8, 50, 154, 20);

    // ---- FFT page: left the choices, right the resulting parameters ----
    TTabSheet* fft = TabSheet_ExtendedFFT;
    // The rows of this column are 26 pixels apart, from 6 to 136. A new row has to keep to this
    // step or move the ones below it.
    ComboBox_Win = PlaceControl<TComboBox>(this, fft, "ComboBox_Win", 110, 6, 110, 22);
    ComboBox_TimeWindow =
        PlaceControl<TComboBox>(this, fft, "ComboBox_TimeWindow", 110, 32, 110, 22);
    VrNumEdit_NumFFTs = PlaceControl<VrNumEdit>(this, fft, "VrNumEdit_NumFFTs", 110, 58, 70, 21);
    VrNumEdit_Overlapping =
        PlaceControl<VrNumEdit>(this, fft, "VrNumEdit_Overlapping", 110, 84, 70, 21);
    Label_Overlapping =
        PlaceControl<TLabel>(this, fft, "Label_Overlapping", 8, 86, 100, 16, "Überlappung");
    Label_OverlappingPercent =
        PlaceControl<TLabel>(this, fft, "Label_OverlappingPercent", 184, 86, 20, 16, "%");
    // The lower and the upper limit share one row and one label: 110 to 180 and 184 to 254, with 4
    // pixels between them.
    VrNumEdit_fAnalyzedMin =
        PlaceControl<VrNumEdit>(this, fft, "VrNumEdit_fAnalyzedMin", 110, 110, 70, 21);
    VrNumEdit_fAnalyzedMax =
        PlaceControl<VrNumEdit>(this, fft, "VrNumEdit_fAnalyzedMax", 184, 110, 70, 21);
    Label_fmaxAnalyze = PlaceControl<TLabel>(this, fft, "Label_fmaxAnalyze", 8, 112, 100, 16);
    VrNumEdit_fEnvelopeMax =
        PlaceControl<VrNumEdit>(this, fft, "VrNumEdit_fEnvelopeMax", 110, 136, 70, 21);
    // The envelope controls start hidden, because the mode list starts with the plain FFT.
    VrNumEdit_fEnvelopeMax->SetVisible(false);
    RadioButton_Rectify =
        PlaceControl<TRadioButton>(this, fft, "RadioButton_Rectify", 184, 138, 100, 17);
    RadioButton_Rectify->SetVisible(false);
    ImageList_UpDown = new TImageList(this);
    ImageList_UpDown->SetName("ImageList_UpDown");
    // Each picture stands 4 pixels right of the field it belongs to: the time window list ends at
    // 110 + 110 = 220, so its picture starts at 224. If a field gets wider, its picture has to
    // move too.
    Image_TimeWindowDir =
        PlaceControl<DirectionImageT>(this, fft, "Image_TimeWindowDir", 224, 34, 16, 16);
    Image_NumFFTsDir =
        PlaceControl<DirectionImageT>(this, fft, "Image_NumFFTsDir", 184, 60, 16, 16);
    Image_fmaxDir = PlaceControl<DirectionImageT>(this, fft, "Image_fmaxDir", 258, 112, 16, 16);
    // One row of the table below. The label field points to a member pointer of the form, so the
    // loop can store the created label there.
    struct ValueLabel {
        TLabel** label;
        const char* name;
        int left, top, width;
        const char* caption;
    };
    // Captions start at 290, values at 400 and units at 462. Rows are 16 pixels apart, exactly the
    // height of a label, and entries with the same top form one row. The value fields have no
    // caption and start without text.
    const ValueLabel values[] = {
        {&Label_fsampValue, "Label_fsampValue", 400, 6, 90, nullptr},
        {&Label_NumLines, "Label_NumLines", 290, 22, 100, "Linien"},
        {&Label_NumLinesValue, "Label_NumLinesValue", 400, 22, 90, nullptr},
        {&Label_NumVisibleLinesValue, "Label_NumVisibleLinesValue", 400, 38, 90, nullptr},
        {&Label_fresValue, "Label_fresValue", 400, 54, 60, nullptr},
        {&Label_fresUnit, "Label_fresUnit", 462, 54, 30, "Hz"},
        {&Label_fmaxFFTValue, "Label_fmaxFFTValue", 400, 70, 90, nullptr},
        {&Label_fmaxFFTViewValue, "Label_fmaxFFTViewValue", 400, 86, 90, nullptr},
        {&Label_FFTpsValue, "Label_FFTpsValue", 400, 102, 90, nullptr},
        {&Label_OverallTimeValue, "Label_OverallTimeValue", 400, 118, 60, nullptr},
        {&Label_OverallTimeUnit, "Label_OverallTimeUnit", 462, 118, 30, "s"},
        {&Label_MemLoad, "Label_MemLoad", 290, 134, 100, "Speicher"},
        {&Label_MemLoadValue, "Label_MemLoadValue", 400, 134, 60, nullptr},
        {&Label_MemLoadUnit, "Label_MemLoadUnit", 462, 134, 30, "%"},
    };
    // Writing through the pointer sets the form's member itself. A label that is missing from the
    // table would leave its member unset.
    for (const ValueLabel& v : values)
        *v.label = PlaceControl<TLabel>(this, fft, v.name, v.left, v.top, v.width, 16, v.caption);

    // ---- display page ----
    ComboBox_fUnit =
        PlaceControl<TComboBoxWithIndex>(this, TabSheet_Display, "ComboBox_fUnit", 8, 8, 120, 22);
    // The frequency settings fill the left column from 8 on, those of the amplitude axes the
    // column from 180 on, with matching controls in both.
    CheckBox_fGridFine = PlaceControl<TCheckBox>(this, TabSheet_Display, "CheckBox_fGridFine", 8,
                                                 36, 100, 17, "Gitter fein");
    ComboBox_fDiff =
        PlaceControl<TComboBox>(this, TabSheet_Display, "ComboBox_fDiff", 8, 58, 70, 22);
    CheckBox_fLockAutoscale = PlaceControl<TCheckBox>(
        this, TabSheet_Display, "CheckBox_fLockAutoscale", 8, 86, 110, 17, "Autoskalierung");
    SpeedButton_fScale =
        PlaceControl<TSpeedButton>(this, TabSheet_Display, "SpeedButton_fScale", 8, 108, 24, 24);
    SpeedButton_fScale->Hint = "Automatisch skalieren";
    // These two run the same handlers as the small zoom buttons on the chart.
    BitBtn_fZoomIn = PlaceControl<TBitBtn>(this, TabSheet_Display, "BitBtn_fZoomIn", 36, 108, 60,
                                           24, "Spreizen");
    BitBtn_fZoomOut = PlaceControl<TBitBtn>(this, TabSheet_Display, "BitBtn_fZoomOut", 100, 108, 60,
                                            24, "Stauchen");
    Label_YHeader = PlaceControl<TLabel>(this, TabSheet_Display, "Label_YHeader", 180, 0, 150, 16,
                                         " Y-Achsen (Amplitude) ");
    CheckBox_YGridFine = PlaceControl<TCheckBox>(this, TabSheet_Display, "CheckBox_YGridFine", 180,
                                                 16, 100, 17, "Gitter fein");
    ComboBox_YDiff =
        PlaceControl<TComboBox>(this, TabSheet_Display, "ComboBox_YDiff", 180, 36, 70, 22);
    CheckBox_YLockAutoscale = PlaceControl<TCheckBox>(
        this, TabSheet_Display, "CheckBox_YLockAutoscale", 180, 62, 110, 17, "Autoskalierung");
    CheckBox_yLogAxis = PlaceControl<TCheckBox>(this, TabSheet_Display, "CheckBox_yLogAxis", 180,
                                                82, 110, 17, "Log Amplitude");
    BitBtn_YZoomIn = PlaceControl<TBitBtn>(this, TabSheet_Display, "BitBtn_YZoomIn", 180, 108, 60,
                                           24, "Spreizen");
    BitBtn_YZoomOut = PlaceControl<TBitBtn>(this, TabSheet_Display, "BitBtn_YZoomOut", 244, 108, 60,
                                            24, "Stauchen");
    ComboBox_PhaseSize =
        PlaceControl<TComboBox>(this, TabSheet_Display, "ComboBox_PhaseSize", 310, 8, 180, 22);
    CheckBox_Sync3D = PlaceControl<TCheckBox>(this, TabSheet_Display, "CheckBox_Sync3D", 310, 40,
                                              120, 17, "Sync 3D");
    // Set before BindHandlers attaches the click event, so SetSync3D is not called while the
    // window is still being built.
    CheckBox_Sync3D->SetChecked(true);

    // ---- peak list page ----
    PageControl_Peak =
        PlaceControl<TPageControl>(this, TabSheet_Peak, "PageControl_Peak", 0, 0, 496, 162);
    // A second set of tabs inside the page: one for the settings and two for results.
    PageControl_Peak->SetAlign(alClient);
    TabSheet_PeakSettings =
        PlacePage(this, PageControl_Peak, "TabSheet_PeakSettings", "Einstellungen");
    // Both result pages carry the same caption. That is not ambiguous to the user, since
    // ComboBox_PeakListModeChange shows this one in mode 1 and the next in mode 2.
    TabSheet_PeakList = PlacePage(this, PageControl_Peak, "TabSheet_PeakList", "Ergebnisliste");
    TabSheet_HWList = PlacePage(this, PageControl_Peak, "TabSheet_HWList", "Ergebnisliste");
    TTabSheet* peakSettings = TabSheet_PeakSettings;
    // The handler takes the item index as the mode, so the entries must stand in the order off,
    // peak list, half-value widths.
    ComboBox_PeakListMode =
        PlaceControl<TComboBox>(this, peakSettings, "ComboBox_PeakListMode", 8, 8, 140, 22);
    CheckBox_DrawPeak_f = PlaceControl<TCheckBox>(this, peakSettings, "CheckBox_DrawPeak_f", 8, 36,
                                                  120, 17, "Frequenz");
    CheckBox_DrawPeak_A = PlaceControl<TCheckBox>(this, peakSettings, "CheckBox_DrawPeak_A", 8, 56,
                                                  120, 17, "Amplitude");
    CheckBox_MarksOverlapAxes = PlaceControl<TCheckBox>(
        this, peakSettings, "CheckBox_MarksOverlapAxes", 8, 76, 160, 17, "Über Achsen zeichnen");
    CheckBox_HWInterpolation = PlaceControl<TCheckBox>(
        this, peakSettings, "CheckBox_HWInterpolation", 8, 96, 160, 17, "Lineare Interpolation");
    // This box and the interpolation box are shown only in the half-value mode, while the valley
    // bar is shown only for the peak list.
    CheckBox_DrawHW = PlaceControl<TCheckBox>(this, peakSettings, "CheckBox_DrawHW", 8, 116, 160,
                                              17, "Halbwertsbreite");
    // ValleyPercentOf counts on positions 0 to 9 of this bar.
    TrackBar_Valley =
        PlaceControl<TTrackBar>(this, peakSettings, "TrackBar_Valley", 200, 8, 150, 30);
    // Each position stands for 10 %, as TrackBar_SeaLevelChange multiplies by 10.
    TrackBar_SeaLevel =
        PlaceControl<TTrackBar>(this, peakSettings, "TrackBar_SeaLevel", 200, 56, 150, 30);
    // Both grids share one mouse handler, which takes the number in the pressed cell as a
    // frequency and moves a cursor to it.
    PxDataGrid_PeakList =
        PlaceControl<TPxDataGrid>(this, TabSheet_PeakList, "PxDataGrid_PeakList", 0, 0, 488, 134);
    PxDataGrid_PeakList->SetAlign(alClient);
    PxDataGrid_HW =
        PlaceControl<TPxDataGrid>(this, TabSheet_HWList, "PxDataGrid_HW", 0, 0, 488, 134);
    PxDataGrid_HW->SetAlign(alClient);

    // ---- limits page: its controls are the limit table's (CreateFrames) ----

    // ---- report page ----
    ReportTree1 = PlaceControl<TReportTree>(this, TabSheet_Report, "ReportTree1", 4, 4, 300, 154);
    ComboBox_Reports =
        PlaceControl<TComboBox>(this, TabSheet_Report, "ComboBox_Reports", 312, 4, 180, 22);
    Button_PrinterSettings = PlaceControl<TButton>(this, TabSheet_Report, "Button_PrinterSettings",
                                                   312, 32, 180, 24, "Druckereinstellungen");
    Label_Printer = PlaceControl<TLabel>(this, TabSheet_Report, "Label_Printer", 312, 62, 180, 16);
    // A dialog is no control on the page, so it needs only its owner and a name.
    PrinterSetupDialog1 = new TPrinterSetupDialog(this);
    PrinterSetupDialog1->SetName("PrinterSetupDialog1");

    // ---- reporter page ----
    TreeView_Outputs =
        PlaceControl<TTreeView>(this, TabSheet_Output, "TreeView_Outputs", 0, 0, 496, 162);
    TreeView_Outputs->SetAlign(alClient);
    ImageList_Outputs = new TImageList(this);
    ImageList_Outputs->SetName("ImageList_Outputs");
    // The menu is still empty here; BindHandlers adds its three entries.
    PopupMenu_Tree = new TPopupMenu(this);
    PopupMenu_Tree->SetName("PopupMenu_Tree");

    // ---- chart area ----
    Panel_ChartExt = PlaceControl<TPanel>(this, this, "Panel_ChartExt", 0, 0, 504, 418);
    // Takes whatever the lower area leaves, so a resize of the window changes mainly the chart.
    Panel_ChartExt->SetAlign(alClient);
    Panel_ChartExt->BevelOuter = bvNone;
    // The bar takes 398 to 418 of the panel, and the chart fills the 398 pixels above it.
    StatusBar_1 = PlaceControl<TStatusBar>(this, Panel_ChartExt, "StatusBar_1", 0, 398, 504, 20);
    StatusBar_1->SetAlign(alBottom);
    StatusBar_1->SizeGrip = false;
    StatusBar_1->Tag = 0;
    // The widths of the eight panels add up to 490, so they fit into the initial 504 pixels. A
    // wider panel has to take its space from another.
    for (const StatusPanelSpec& spec : kStatusPanels) {
        TStatusPanel* panel = StatusBar_1->Panels()->Add();
        panel->SetText(spec.text);
        panel->SetWidth(spec.width);
        // Owner-drawn: the bar does not paint the text itself but calls StatusBar_DrawPanel
        // through the event bound in BindHandlers.
        panel->Style = psOwnerDraw;
    }
    Chart1 = PlaceControl<TChart>(this, Panel_ChartExt, "Chart1", 0, 0, 504, 398);
    Chart1->SetAlign(alClient);
    // At most three decimals and no trailing zeros: 12.5 stays 12.5 and 0.1234 shows as 0.123.
    Chart1->BottomAxis()->SetAxisValuesFormat("#0.###");
    Chart1->BottomAxis()->Title().Caption = "f in Hz";
    Chart1->MarginLeft = 70;
    Chart1->MarginRight = 70;
    // Custom axis 0 the amplitude (from 40 % of the height down), 1 the phase
    // (down to 40 %, -180 to 180 in steps of 30).
    TChartAxis* amplitude = Chart1->CustomAxes()->Add();
    // Both axes meet at 40 %. Moving one end without the other would make the two curves overlap
    // or leave a gap.
    amplitude->SetStartPosition(40);
    amplitude->SetEndPosition(100);
    // Added second, so it becomes custom axis 1; swapping the two Add calls would swap the
    // indices.
    TChartAxis* phase = Chart1->CustomAxes()->Add();
    phase->SetStartPosition(0);
    phase->SetEndPosition(40);
    // The full circle of 360 degrees in steps of 30 gives 12 intervals.
    phase->SetMinMax(-180.0, 180.0);
    phase->SetIncrement(30.0);
    Panel_PhaseSplitter =
        PlaceControl<TPanel>(this, Panel_ChartExt, "Panel_PhaseSplitter", 0, 150, 504, 3);
    // Its click has an extra argument for the end of the axis, so BindHandlers gives it a lambda
    // of its own.
    ChartTool_Arrows_f = new TAxisArrowTool(this);
    ChartTool_Arrows_f->SetName("ChartTool_Arrows_f");
    ChartTool_Arrows_f->SetParentChart(Chart1);
    ChartTool_Arrows_f->SetAxis(Chart1->BottomAxis());
    // The zoom buttons stand on the 2D chart (at its origin in the panel, so
    // in the same pixels) and go with it when the waterfall shows instead.
    VrBButton_fZoomIn =
        PlaceControl<VrBButton>(this, Chart1, "VrBButton_fZoomIn", 440, 379, 16, 16);
    VrBButton_fZoomOut =
        PlaceControl<VrBButton>(this, Chart1, "VrBButton_fZoomOut", 70, 379, 16, 16);
    // The two tools differ only in name, Tag and member. Tag counts from zero, like the index that
    // PxDataGrid_MouseDown passes to MoveCursorTo.
    for (int c = 0; c < 2; ++c) {
        auto* tool = new TCursorTool(this);
        tool->SetName(c == 0 ? "ChartTool_Cursor1" : "ChartTool_Cursor2");
        tool->SetParentChart(Chart1);
        tool->Tag = c;
        (c == 0 ? ChartTool_Cursor1 : ChartTool_Cursor2) = tool;
    }
    Series_1 = new TFastLineSeries(this);
    Series_1->SetName("Series_1");
    // Drawn as steps, so each spectral line keeps a level of its own instead of a slope to its
    // neighbour.
    Series_1->Stairs = true;
    Chart1->AddSeries(Series_1);
    SeriesPhase_1 = new TFastLineSeries(this);
    SeriesPhase_1->SetName("SeriesPhase_1");
    SeriesPhase_1->Stairs = true;
    // The amplitude is the first series of the chart and the phase the second; code that goes by
    // index depends on this order.
    Chart1->AddSeries(SeriesPhase_1);
    ChartTool_YArrows_1 = new TAxisArrowTool(this);
    ChartTool_YArrows_1->SetName("ChartTool_YArrows_1");
    ChartTool_YArrows_1->SetParentChart(Chart1);
    // The tool takes the custom axis through the local pointer from above, so the axes have to be
    // created before their arrows.
    ChartTool_YArrows_1->SetAxis(amplitude);
    ChartTool_PhaseArrows_1 = new TAxisArrowTool(this);
    ChartTool_PhaseArrows_1->SetName("ChartTool_PhaseArrows_1");
    ChartTool_PhaseArrows_1->SetParentChart(Chart1);
    ChartTool_PhaseArrows_1->SetAxis(phase);
    // For these four small buttons only the size is final. At 0, 0 they would lie on top of each
    // other, so they have to be moved to their axes before they are of use.
    VrBButton_YZoomIn_1 =
        PlaceControl<VrBButton>(this, Chart1, "VrBButton_YZoomIn_1", 0, 0, 16, 16);
    VrBButton_YZoomOut_1 =
        PlaceControl<VrBButton>(this, Chart1, "VrBButton_YZoomOut_1", 0, 0, 16, 16);
    VrBButton_PZoomIn_1 =
        PlaceControl<VrBButton>(this, Chart1, "VrBButton_PZoomIn_1", 0, 0, 16, 16);
    VrBButton_PZoomOut_1 =
        PlaceControl<VrBButton>(this, Chart1, "VrBButton_PZoomOut_1", 0, 0, 16, 16);
    // Stands over the chart in the same panel, about the middle of the initial width (150 + 100 =
    // 250 of 504), and is hidden until needed.
    TimerPanel1 = PlaceControl<TTimerPanel>(this, Panel_ChartExt, "TimerPanel1", 150, 100, 200, 30);
    TimerPanel1->SetVisible(false);

    // Bound last, when the controls that these handlers touch exist. ComboBox_ModeChange, for
    // example, reads the overlap and range edits and the power button without checking them for
    // null.
    VrPowerButton1->OnClick = [this](TObject* sender) { VrPowerButton1Click(sender); };
    Button_Settings->OnClick = [this](TObject* sender) { Button_SettingsClick(sender); };
    Button_Clone->OnClick = [this](TObject* sender) { Button_CloneClick(sender); };
    Button_3D->OnClick = [this](TObject* sender) { Button_3DClick(sender); };
    cxComboBox_Mode->OnChange = [this](TObject* sender) { ComboBox_ModeChange(sender); };
}
