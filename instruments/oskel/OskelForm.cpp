// The oscilloscope window: its controls as the form stores them,
// construction and destruction.
#include "OskelForm.h"

#include "ButtonGlyphs.h"
#include "ExampleReport.h"
#include "InstrumentFormParts.h"
#include "OskelChannel.h"
#include "OskelMemoryDepth.h"
#include "OskelPanels.h"
#include "OskelTrigger.h"
#include "VAZEndpoint.h"
#include "ZoomGlyphs.h"

#include <algorithm>
#include <initializer_list>
#include <string>

namespace {

using oskel::T;

// Turns a zero-based slot into a one-based component name: Suffixed("Label_Cursor1", 0) gives
// "Label_Cursor1_1". The names of the per-channel labels, arrow tools and zoom buttons are built
// here, so changing the pattern renames all of them at once.
UnicodeString Suffixed(const char* name, int i) {
    return UnicodeString(name) + "_" + IntToStr(i + 1);
}

// Channel colours, channel 1 to 4.
constexpr TColor kChannelColors[4] = {clBlue, clPurple, clGreen, static_cast<TColor>(0x004080)};

// The seven owner-drawn panels of a channel's status bar.
constexpr StatusPanelSpec kStatusPanels[7] = {{"Sensor", 90}, {"Input", 90}, {"Acc", 50},
                                              {"V:", 50},     {"<1%", 40},   {">95%", 40},
                                              {"TRIG", 144}};

} // namespace

// Maps a type number to a zero-based variant, in an order that does not follow the numbers: 301
// gives 0, 300 gives 1 and 310 gives 2. Any other number gives -1, so a caller must test for that
// before using the result as an index.
int OskelVariantOf(int typeNumber) {
    switch (typeNumber) {
    case 301:
        return 0;
    case 300:
        return 1;
    case 310:
        return 2;
    default:
        return -1;
    }
}

// Builds the window in dependent stages. CreateControls makes the controls the later steps point
// to, CreateFrames and CreateChannels add the panels and channels, and then the two are linked.
// InitCursorRecords, InitPrinter and InitDefaults fill in the starting state, and BindHandlers
// attaches the event handlers near the end. A step moved ahead of the stage it draws on would work
// with null pointers.
TForm_Oskel::TForm_Oskel(TComponent* AOwner) : TForm_VAZInstrument(AOwner) {
    CreateControls();
    // The axes' zoom buttons get their pictures.
    SetZoomGlyphsOf(this);
    // So do the display page's zoom-mode buttons.
    SetZoomModeGlyphs(SpeedButton_ZoomMax, SpeedButton_ZoomOneScale, SpeedButton_SplitZoomMax,
                      SpeedButton_SplitZoomOneScale);
    exportFileName = "";
    storageTimeText = "";
    for (UnicodeString& name : reportVariableNames)
        name = "";
    timeAxis = Chart1->BottomAxis();
    // The navigator created next takes this object as a raw pointer, so the constraints must exist
    // first and must outlive it. The numbers belong together: from -1000 to 10000 is a distance of
    // 11000, which is the last argument.
    timeConstraints = std::make_unique<AxisConstraintsT>(10, grid_1_2_5, -1000.0, 10000.0, 1.0,
                                                         11000.0);
    // Needs the arrow tool, both zoom buttons and the chart from CreateControls, which it receives
    // as plain pointers.
    timeNavigator = std::make_unique<AxisNavigatorT>(timeAxis, ChartTool_Arrows_t, nullptr,
                                                     VrBButton_tZoomIn, VrBButton_tZoomOut,
                                                     timeConstraints.get(), Chart1, nullptr);
    yConstraints = std::make_unique<AxisConstraintsT>();
    // The manager's command 102 gives the real type.
    TypeNumber = 310;
    // Stays 0 while the frames and channels are being created and becomes 1 afterwards. It is a
    // separate count and not the number of channel objects, since CreateChannels fills all four
    // slots.
    channelCount = 0;
    Chart1->EnsureLayout();

    CreateFrames();
    CreateChannels();
    // One channel is in use at the start. FitChannelPanel reads this count, so it has to be set
    // before that call for the panel to get the height of one status bar.
    channelCount = 1;
    FitChannelPanel();
    ArrangeChannelAxes();
    channels[0]->Show();

    // Follows the same pattern as the analog channels: the window owns the object, registers it
    // with AddChannel, sets its window and panel, and calls Init last, when those pointers are in
    // place.
    digitalChannel = std::make_unique<OskelDChannelT>(this);
    AddChannel(digitalChannel.get());
    digitalChannel->window = this;
    digitalChannel->panel = Panel_DTrigger;
    digitalChannel->Init();
    InitTrigger();

    // The frames are created before the channels, so they can be given their channel pointers only
    // now. They get the first two slots, which exist even though channelCount is 1. The pointers
    // are not owning; the window keeps the channels.
    for (OskelOrbitFrame* frame : std::initializer_list<OskelOrbitFrame*>{
             signalOrbitFrame, orbitChartFrame, evalOrbitFrame, cursorOrbitFrame})
        frame->SetChannels(channels[0].get(), channels[1].get());

    // Runs when controls, frames and channels all exist. Words that InitDefaults adds later, such
    // as the evaluation names, are passed through T() at the place where they are set.
    Localize();

    sampleIntervalMs = 0.1;
    // Both trigger times are kept in seconds, while the edit fields and the time axis work in
    // milliseconds. InitDefaults multiplies by 1000, so 1.0 appears as 1000 in the fields and
    // matches the axis range of -1000 to 1000 set below.
    pretriggerTime = 1.0;
    posttriggerTime = 1.0;
    channels[0]->AddEndpoint(frequencyEndpoint);
    frequencyEndpoint->SetInstrument(this, 2);
    frequencyEndpoint->SetType(999);

    InitCursorRecords();

    // The time axis from -1 s to 1 s (the axes are always drawn behind the
    // series).
    timeAxis = Chart1->BottomAxis();
    // The vertical axes' lowest labels are centred on the plot's bottom edge
    // and reach half their height below it: the time labels stand lower,
    // clear of them in the corner.
    timeAxis->TickLength = 7;
    ChartTool_TriggerLine->SetActive(false);
    ArrangeChannelAxes();
    timeConstraints->set_free_grid();
    // The navigator calls back with the window as context. Both callbacks and their contexts are
    // in place before the range is set and the axis refreshed. Since the context is a raw pointer
    // to this window, the navigator must not outlive it.
    timeNavigator->before_change = &TForm_Oskel::BeforeTimeAxisChange;
    timeNavigator->before_change_context = this;
    timeNavigator->after_change = &TForm_Oskel::AfterTimeAxisChange;
    timeNavigator->after_change_context = this;
    timeAxis->SetMinMax(-1000.0, 1000.0);
    RefreshTimeAxis();
    // The zoom buttons on the display page mirror the small ones in the chart: a chart button that
    // is hidden leaves its counterpart disabled. The visibility is read after RefreshTimeAxis, so
    // that it reflects the range just set.
    BitBtn_tZoomOut->SetEnabled(VrBButton_tZoomOut->Visible());
    BitBtn_tZoomIn->SetEnabled(VrBButton_tZoomIn->Visible());
    scrolling = false;

    InitPrinter();

    InitTree(TreeView_Outputs, availableOutputsNode, usedOutputsNode);
    outputTreeBusy = false;
    SupportedOutputKinds.push_back(1);

    // Runs before BindHandlers, so the size changes made in InitDefaults do not reach FormResize
    // through OnResize. InitDefaults therefore calls the handlers it needs itself.
    InitDefaults();
    BindHandlers();
    InitDisplayPage();
}

// Takes the channels apart while the controls they point to still exist: the form owns those, and
// nothing in this body frees them. Destroying is set first, so that code running during the
// teardown can see it.
TForm_Oskel::~TForm_Oskel() {
    Destroying = true;
    for (auto& channel : channels) {
        if (channel) {
            // Unregister first, then delete. AddChannel was given a raw pointer, and resetting
            // before RemoveChannel would leave a registered pointer to a deleted object.
            RemoveChannel(channel.get());
            channel.reset();
        }
    }
    if (digitalChannel) {
        RemoveChannel(digitalChannel.get());
        digitalChannel.reset();
    }
    // Released here, ahead of the members, because the navigator was built with a raw pointer to
    // timeConstraints. That object is destroyed only after this body has ended.
    timeNavigator.reset();
}

// Returns a borrowed pointer; ownership stays with the channels array. Null has two meanings: the
// index lies outside 0 to 3, or the slot is empty, as it is before CreateChannels and again once
// the destructor has reset it. Callers have to test the result.
OskelChannel* TForm_Oskel::GetChannel(int index) const {
    if (index < 0 || index > 3)
        return nullptr;
    // The range test has to come before this cast: -1 converted to an unsigned size would become a
    // huge index.
    return channels[static_cast<std::size_t>(index)].get();
}

// Creates the controls with the form as owner, parents before their children, since each call
// needs an existing parent. Coordinates are relative to that parent. Where an alignment is set as
// well, it overrides the given position, and the numbers then serve as the design size.
void TForm_Oskel::CreateControls() {
    SetUniqueName("Form_Oskel");
    SetCaption("Oskel");
    SetClientWidth(507);
    SetClientHeight(594);
    // The constraints limit the outer window and not its client area, so they are larger than the
    // client size above: 515 against 507 and 621 against 594. InitDefaults uses the minimum height
    // as the starting height.
    Constraints.MinWidth = 515;
    Constraints.MinHeight = 621;

    // ---- lower area: buttons, settings pages, brand row ----
    // Button row (30), settings pages (176), the line (1) and the footer (20)
    // one under the other, so that neither the tabs nor the footer cover the
    // buttons.
    Panel_Controls = PlaceControl<TPanel>(this, this, "Panel_Controls", 0, 367, 507, 227);
    // The rows add up to this panel's height, 30 + 176 + 1 + 20 = 227, and 367 + 227 gives the
    // client height of 594. A row that changes its height also moves the tops of the rows below
    // it, 206 and 207, and changes this sum.
    Panel_Controls->SetAlign(alBottom);
    Panel_Controls->BevelOuter = bvNone;
    VrPowerButton1 =
        PlaceButtonRowOf(*this, Panel_Controls, 507, "Erweitert >>", "VrPowerButton1", 426);

    PageControl_Settings =
        PlaceControl<TPageControl>(this, Panel_Controls, "PageControl_Settings", 0, 30, 507, 176);
    PageControl_Settings->SetAlign(alTop);
    PageControl_Settings->Constraints.MaxHeight = 176;
    // Each row carries the address of a page member, so that the helper can fill the member in.
    // The pages serve as parents for everything below, so this must be done before the first
    // control is placed on one of them.
    const SettingsPageSpec pages[] = {
        {&TabSheet_Mode, "TabSheet_Mode", "Betriebsart"},
        {&TabSheet_MemDepth, "TabSheet_MemDepth", "Speichertiefe"},
        {&TabSheet_Signal, "TabSheet_Signal", "Signal"},
        {&TabSheet_Display, "TabSheet_Display", "Anzeige"},
        {&TabSheet_Trigger, "TabSheet_Trigger", "Trigger"},
        {&TabSheet_Cursor, "TabSheet_Cursor", "Cursor"},
        {&TabSheet_DataTransfer, "TabSheet_DataTransfer", "Datentransfer"},
        {&TabSheet_Evaluation, "TabSheet_Evaluation", "Auswertung"},
        {&TabSheet_AddedInstruments, "TabSheet_AddedInstruments", "FFT"},
        {&TabSheet_Report, "TabSheet_Report", "Bericht"},
        {&TabSheet_Output, "TabSheet_Output", "Melder"},
        {&TabSheet_DSP, "TabSheet_DSP", "DSP"},
    };
    PlaceSettingsPages(this, PageControl_Settings, pages);
    PageControl_Signal = PlaceControl<TColorTabPageControl>(this, TabSheet_Signal,
                                                            "PageControl_Signal", 0, 0, 499, 148);
    PageControl_Signal->SetAlign(alClient);

    Shape_CopyrightLine =
        PlaceControl<TShape>(this, Panel_Controls, "Shape_CopyrightLine", 0, 206, 507, 1);
    Shape_CopyrightLine->SetAlign(alBottom);
    Image_Brannok = PlaceBrandPanelOf(*this, Panel_Controls, 207, 507, "Image_Brannok");
    Image_Brannok->SetAlign(alLeft);
    VrWebLabel1->SetAlign(alLeft);
    Label_Copyright->SetAlign(alRight);

    // ---- mode page ----
    cxButton_Mode_yt =
        PlaceControl<TSpeedButton>(this, TabSheet_Mode, "cxButton_Mode_yt", 8, 8, 120, 40, "y-t");
    cxButton_Mode_xy =
        PlaceControl<TSpeedButton>(this, TabSheet_Mode, "cxButton_Mode_xy", 136, 8, 120, 40, "x-y");

    // ---- display page ----
    Panel_DisplaySettingsYT =
        PlaceControl<TPanel>(this, TabSheet_Display, "Panel_DisplaySettingsYT", 0, 0, 499, 148);
    Panel_DisplaySettingsYT->SetAlign(alClient);
    Panel_DisplaySettingsYT->BevelOuter = bvNone;
    TPanel* d = Panel_DisplaySettingsYT;
    CheckBox_YGridFine =
        PlaceControl<TCheckBox>(this, d, "CheckBox_YGridFine", 8, 8, 100, 17, "Gitter fein");
    ComboBox_YDiff = PlaceControl<TComboBox>(this, d, "ComboBox_YDiff", 8, 30, 70, 22);
    VrSpinner_Y = PlaceControl<TVrSpinner>(this, d, "VrSpinner_Y", 84, 30, 20, 22);
    CheckBox_YLockAutoscale = PlaceControl<TCheckBox>(this, d, "CheckBox_YLockAutoscale", 8, 56,
                                                      110, 17, "Autoskalierung");
    const char* zoomNames[4] = {"SpeedButton_ZoomMax", "SpeedButton_ZoomOneScale",
                                "SpeedButton_SplitZoomMax", "SpeedButton_SplitZoomOneScale"};
    // Pointers to the members, so that the loop can assign them. The order sets both the place and
    // the Tag: the buttons stand at 8, 36, 64 and 92 with tags 0 to 3. InitDefaults lists them in
    // yZoomButtons in the same order, and the two lists must agree.
    TSpeedButton** zoomButtons[4] = {&SpeedButton_ZoomMax, &SpeedButton_ZoomOneScale,
                                     &SpeedButton_SplitZoomMax, &SpeedButton_SplitZoomOneScale};
    for (int z = 0; z < 4; ++z) {
        *zoomButtons[z] = PlaceControl<TSpeedButton>(this, d, zoomNames[z], 8 + 28 * z, 80, 24, 24);
        (*zoomButtons[z])->Tag = z;
    }
    BitBtn_YZoomIn = PlaceControl<TBitBtn>(this, d, "BitBtn_YZoomIn", 8, 108, 60, 24, "Spreizen");
    BitBtn_YZoomOut =
        PlaceControl<TBitBtn>(this, d, "BitBtn_YZoomOut", 72, 108, 60, 24, "Stauchen");
    Label_Stat = PlaceControl<TLabel>(this, d, "Label_Stat", 140, 8, 60, 14, "Statistik");
    ComboBox_StatisticMode =
        PlaceControl<TComboBox>(this, d, "ComboBox_StatisticMode", 140, 24, 100, 22);
    ComboBox_StatisticMode->SetStyle(csDropDownList);
    // A choice is identified by its position. InitDefaults selects index 0, "Momentan", so putting
    // another entry in front would change the starting mode.
    for (const char* item : {"Momentan", "Maximum", "Mittel", "Minimum", "Min, Momentan, Max",
                             "Min, Mittel, Max"})
        ComboBox_StatisticMode->Items()->Add(item);
    CheckBox_tGridFine =
        PlaceControl<TCheckBox>(this, d, "CheckBox_tGridFine", 250, 8, 100, 17, "Gitter fein");
    ComboBox_tDiff = PlaceControl<TComboBox>(this, d, "ComboBox_tDiff", 250, 30, 70, 22);
    VrSpinner_t = PlaceControl<TVrSpinner>(this, d, "VrSpinner_t", 326, 30, 20, 22);
    CheckBox_tLockAutoscale = PlaceControl<TCheckBox>(this, d, "CheckBox_tLockAutoscale", 250, 56,
                                                      110, 17, "Autoskalierung");
    BitBtn_tZoomIn = PlaceControl<TBitBtn>(this, d, "BitBtn_tZoomIn", 250, 108, 60, 24, "Spreizen");
    BitBtn_tZoomOut =
        PlaceControl<TBitBtn>(this, d, "BitBtn_tZoomOut", 314, 108, 60, 24, "Stauchen");

    // ---- trigger page ----
    TTabSheet* t = TabSheet_Trigger;
    GroupBox_TriggerSource =
        PlaceControl<TGroupBox>(this, t, "GroupBox_TriggerSource", 4, 4, 160, 80, " Quelle ");
    // Both source buttons share this group box as their parent, which makes them exclude each
    // other. The edge buttons and the mode buttons sit in boxes of their own, so a choice in one
    // group leaves the others alone.
    RadioButton_analog = PlaceControl<TRadioButton>(this, GroupBox_TriggerSource,
                                                    "RadioButton_analog", 8, 16, 70, 17, "analog");
    RadioButton_analog->SetChecked(true);
    RadioButton_digital = PlaceControl<TRadioButton>(
        this, GroupBox_TriggerSource, "RadioButton_digital", 80, 16, 70, 17, "digital");
    ComboBox_TriggerSource = PlaceControl<TComboBox>(this, GroupBox_TriggerSource,
                                                     "ComboBox_TriggerSource", 8, 38, 144, 22);
    ComboBox_TriggerSource->SetStyle(csDropDownList);
    // The digital list takes the analog one's place; analog is chosen at start.
    ComboBox_dTriggerSource = PlaceControl<TComboBox>(this, GroupBox_TriggerSource,
                                                      "ComboBox_dTriggerSource", 8, 38, 144, 22);
    ComboBox_dTriggerSource->SetStyle(csDropDownList);
    ComboBox_dTriggerSource->SetVisible(false);
    GroupBox_TriggerLevel =
        PlaceControl<TGroupBox>(this, t, "GroupBox_TriggerLevel", 168, 4, 160, 80, " Pegel ");
    Label_TriggerLevel =
        PlaceControl<TLabel>(this, GroupBox_TriggerLevel, "Label_TriggerLevel", 96, 20, 60, 14);
    VrNumEdit_TriggerLevel = PlaceControl<VrNumEdit>(this, GroupBox_TriggerLevel,
                                                     "VrNumEdit_TriggerLevel", 8, 16, 84, 22);
    RadioButton_Rising = PlaceControl<TRadioButton>(
        this, GroupBox_TriggerLevel, "RadioButton_Rising", 8, 44, 70, 17, "_/¯");
    RadioButton_Rising->SetChecked(true);
    RadioButton_Falling = PlaceControl<TRadioButton>(
        this, GroupBox_TriggerLevel, "RadioButton_Falling", 80, 44, 70, 17, "¯\\_");
    GroupBox_TriggerMode =
        PlaceControl<TGroupBox>(this, t, "GroupBox_TriggerMode", 332, 4, 160, 80, " Modus ");
    RadioButton_TriggerFree = PlaceControl<TRadioButton>(
        this, GroupBox_TriggerMode, "RadioButton_TriggerFree", 8, 16, 140, 17, "Freilaufend");
    RadioButton_TriggerNormal = PlaceControl<TRadioButton>(
        this, GroupBox_TriggerMode, "RadioButton_TriggerNormal", 8, 36, 140, 17, "Normal");
    RadioButton_TriggerSingle = PlaceControl<TRadioButton>(
        this, GroupBox_TriggerMode, "RadioButton_TriggerSingle", 8, 56, 140, 17, "Einmal");
    // Three decimals and a range symmetric about zero, so a level can be set on either side of the
    // zero line.
    VrNumEdit_TriggerLevel->SetDecimals(3);
    VrNumEdit_TriggerLevel->SetMinValue(-10000.0);
    VrNumEdit_TriggerLevel->SetMaxValue(10000.0);
    // Below the groups: the two times side by side with the rate option
    // beside them, and the long post-trigger option on a row of its own, so
    // that all of it lies within the page.
    PlaceControl<TLabel>(this, t, "Label_Pretrigger", 8, 90, 80, 14, "Vortrigger [ms]");
    PlaceControl<TLabel>(this, t, "Label_Posttrigger", 96, 90, 80, 14, "Nachtrigger [ms]");
    VrNumEdit_Pretrigger = PlaceControl<VrNumEdit>(this, t, "VrNumEdit_Pretrigger", 8, 104, 80, 22);
    VrNumEdit_Pretrigger->SetMinValue(0.0);
    VrNumEdit_Pretrigger->SetMaxValue(1000.0);
    VrNumEdit_Posttrigger =
        PlaceControl<VrNumEdit>(this, t, "VrNumEdit_Posttrigger", 96, 104, 80, 22);
    // Three decimals keep an extended post-trigger time exact enough for
    // the next pass of the 2^n rule.
    VrNumEdit_Posttrigger->SetDecimals(3);
    VrNumEdit_Posttrigger->SetMinValue(50.0);
    // Not the final limit: InitDefaults raises it to 100000 before it sets the value. The lower
    // limit of 50 set above stays in force.
    VrNumEdit_Posttrigger->SetMaxValue(60000.0);
    CheckBox_OneTriggerPerFrame =
        PlaceControl<TCheckBox>(this, t, "CheckBox_OneTriggerPerFrame", 188, 106, 300, 17,
                                "Nur 1 Trigger pro Anzeigetakt zulassen");
    CheckBox_Posttrigger =
        PlaceControl<TCheckBox>(this, t, "CheckBox_Posttrigger", 8, 129, 484, 17,
                                "Nachtrigger bis zum rechten Rand der grafischen Anzeige");
    // Takes the same place as CheckBox_Posttrigger, so the two would cover each other if both were
    // visible. InitDefaults aligns this box with the other again and hides it.
    CheckBox_2n = PlaceControl<TCheckBox>(this, t, "CheckBox_2n", 8, 129, 484, 17,
                                          "Nachtrigger auf 2^n Werte erweitern");

    // ---- cursor page ----
    Panel_Cursor = PlaceControl<TPanel>(this, TabSheet_Cursor, "Panel_Cursor", 0, 0, 499, 148);
    Panel_Cursor->SetAlign(alClient);
    Panel_Cursor->BevelOuter = bvNone;
    GroupBox_Cursor1 = PlaceControl<TGroupBox>(this, Panel_Cursor, "GroupBox_Cursor1", 4, 4, 160,
                                               120, " Cursor 1 ");
    GroupBox_Cursor2 = PlaceControl<TGroupBox>(this, Panel_Cursor, "GroupBox_Cursor2", 168, 4, 160,
                                               120, " Cursor 2 ");
    GroupBox_CursorDiff = PlaceControl<TGroupBox>(this, Panel_Cursor, "GroupBox_CursorDiff", 332, 4,
                                                  160, 120, " Differenz ");
    CheckBox_Cursor1_Active = PlaceControl<TCheckBox>(this, GroupBox_Cursor1,
                                                      "CheckBox_Cursor1_Active", 8, 16, 60, 17, "Ein");
    CheckBox_Cursor2_Active = PlaceControl<TCheckBox>(this, GroupBox_Cursor2,
                                                      "CheckBox_Cursor2_Active", 8, 16, 60, 17, "Ein");
    VrSpinner_Cursor1 =
        PlaceControl<TVrSpinner>(this, GroupBox_Cursor1, "VrSpinner_Cursor1", 120, 14, 32, 18);
    VrSpinner_Cursor2 =
        PlaceControl<TVrSpinner>(this, GroupBox_Cursor2, "VrSpinner_Cursor2", 120, 14, 32, 18);
    Label_t1 = PlaceControl<TLabel>(this, GroupBox_Cursor1, "Label_t1", 8, 36, 144, 16);
    Label_t2 = PlaceControl<TLabel>(this, GroupBox_Cursor2, "Label_t2", 8, 36, 144, 16);
    Label_tDiff = PlaceControl<TLabel>(this, GroupBox_CursorDiff, "Label_tDiff", 8, 36, 144, 16);
    // Starts at 128, just below the group boxes, which end at 4 + 120 = 124, and ends at 145,
    // inside the page height of 148.
    CheckBox_ShowCursorTab =
        PlaceControl<TCheckBox>(this, Panel_Cursor, "CheckBox_ShowCursorTab", 4, 128, 300, 17,
                                "Bei Cursorbewegung diese Tafel aufklappen");
    // One row per channel in each of the three boxes. The rows start at 54, 69, 84 and 99, so the
    // last ends at 113 and still fits the box height of 120. CreateChannels hands the labels to
    // the channels by the same index.
    for (int i = 0; i < 4; ++i) {
        Label_Cursor1[i] = PlaceControl<TLabel>(this, GroupBox_Cursor1,
                                                Suffixed("Label_Cursor1", i), 8, 54 + 15 * i, 144, 14);
        Label_Cursor2[i] = PlaceControl<TLabel>(this, GroupBox_Cursor2,
                                                Suffixed("Label_Cursor2", i), 8, 54 + 15 * i, 144, 14);
        Label_CursorDiff[i] = PlaceControl<TLabel>(
            this, GroupBox_CursorDiff, Suffixed("Label_CursorDiff", i), 8, 54 + 15 * i, 144, 14);
    }

    // ---- data transfer page ----
    TTabSheet* x = TabSheet_DataTransfer;
    // Wide enough for the captions the transfer controls give them.
    RadioButton_ToClipboard = PlaceControl<TRadioButton>(this, x, "RadioButton_ToClipboard", 8, 8,
                                                         220, 17, "Zwischenablage");
    RadioButton_ToClipboard->SetChecked(true);
    RadioButton_ToFile =
        PlaceControl<TRadioButton>(this, x, "RadioButton_ToFile", 8, 28, 220, 17, "Datei");
    VrStrEdit_File = PlaceControl<VrStrEdit>(this, x, "VrStrEdit_File", 8, 50, 300, 22);
    CheckBox_SaveAtTrigger = PlaceControl<TCheckBox>(this, x, "CheckBox_SaveAtTrigger", 8, 78, 300,
                                                     17, "Bei jedem Trigger speichern");
    MaskEdit_BlockStorageTime =
        PlaceControl<TMaskEdit>(this, x, "MaskEdit_BlockStorageTime", 8, 100, 80, 22);

    // ---- evaluation page ----
    Panel_Evaluation =
        PlaceControl<TPanel>(this, TabSheet_Evaluation, "Panel_Evaluation", 0, 0, 499, 148);
    Panel_Evaluation->SetAlign(alClient);
    Panel_Evaluation->BevelOuter = bvNone;
    ComboBox_Evaluation =
        PlaceControl<TComboBox>(this, Panel_Evaluation, "ComboBox_Evaluation", 8, 8, 220, 22);
    ComboBox_Evaluation->SetStyle(csDropDownList);
    CheckBox_KeepEval = PlaceControl<TCheckBox>(this, Panel_Evaluation, "CheckBox_KeepEval", 236,
                                                10, 200, 17, "Letztes Ergebnis halten");

    // ---- FFT page ----
    SpeedButton_FFT = PlaceControl<TSpeedButton>(this, TabSheet_AddedInstruments, "SpeedButton_FFT",
                                                 8, 8, 200, 28, "Frequenzanalyse einschalten");
    SpeedButton_FRF = PlaceControl<TSpeedButton>(this, TabSheet_AddedInstruments, "SpeedButton_FRF",
                                                 8, 40, 200, 28, "FRF einschalten");
    // Latched buttons: each stays down until clicked again.
    SpeedButton_FFT->SetGroupIndex(1);
    SpeedButton_FFT->SetAllowAllUp(true);
    // A group of its own. If both buttons shared one group, pressing FRF would release FFT, and
    // the two could not be down together.
    SpeedButton_FRF->SetGroupIndex(2);
    SpeedButton_FRF->SetAllowAllUp(true);

    // ---- report page ----
    ReportTree1 = PlaceControl<TReportTree>(this, TabSheet_Report, "ReportTree1", 4, 4, 300, 140);
    ComboBox_Reports =
        PlaceControl<TComboBox>(this, TabSheet_Report, "ComboBox_Reports", 312, 20, 180, 22);
    ComboBox_Reports->SetStyle(csDropDownList);
    Button_PrinterSettings = PlaceControl<TButton>(this, TabSheet_Report, "Button_PrinterSettings",
                                                   312, 48, 180, 24, "Drucker einstellen");
    Button_Print = PlaceControl<TButton>(this, TabSheet_Report, "Button_Print", 312, 76, 180, 24,
                                         "Bericht drucken");
    Label_Printer = PlaceControl<TLabel>(this, TabSheet_Report, "Label_Printer", 312, 106, 180, 16);
    // Dialogs, menus and timers are not visual, so they have no parent and no position. The form
    // as owner is what frees them.
    PrinterSetupDialog1 = new TPrinterSetupDialog(this);
    PrinterSetupDialog1->SetName("PrinterSetupDialog1");

    // ---- output page ----
    TreeView_Outputs =
        PlaceControl<TTreeView>(this, TabSheet_Output, "TreeView_Outputs", 0, 0, 499, 148);
    TreeView_Outputs->SetAlign(alClient);
    PopupMenu_Tree = new TPopupMenu(this);
    PopupMenu_Tree->SetName("PopupMenu_Tree");
    for (const char* item : {"Verwenden", "Freigeben", "Eigenschaften"}) {
        auto* menuItem = new TMenuItem(this);
        menuItem->SetCaption(item);
        PopupMenu_Tree->Items()->Add(menuItem);
    }
    Timer_Storage = new TTimer(this);
    Timer_Storage->SetName("Timer_Storage");
    // A new TTimer is enabled, so without this line it would start ticking as soon as the window
    // exists.
    Timer_Storage->SetEnabled(false);

    // ---- chart area ----
    auto* chartPanel = PlaceControl<TPanel>(this, this, "Panel_ChartExt", 0, 0, 507, 367);
    // Takes what Panel_Controls leaves free above it. Inside, the channel bars dock at the bottom
    // and the chart fills the rest, so the chart gives way when FitChannelPanel makes the bars'
    // panel higher.
    chartPanel->SetAlign(alClient);
    chartPanel->BevelOuter = bvNone;
    Panel_Channels = PlaceControl<TPanel>(this, chartPanel, "Panel_Channels", 0, 358, 507, 20);
    Panel_Channels->SetAlign(alBottom);
    Panel_Channels->BevelOuter = bvNone;
    // The bars exist before the channels do. A draw request in between reaches StatusBar_DrawPanel
    // with GetChannel still returning null, and its early return covers that case. The callback
    // captures the window, which also owns the bars.
    PlaceChannelStatusBars(
        this, Panel_Channels, 507, kStatusPanels,
        [this](TStatusBar* b, TStatusPanel* p, const TRect& r) { StatusBar_DrawPanel(b, p, r); },
        true, StatusBars);
    // As wide as the TRIG column, 144, and flush with the right edge, since 363 + 144 = 507. It
    // lies over the bars and has no alignment, so PlaceDigitalTriggerPanel has to put it in place
    // again when the window changes its size.
    Panel_DTrigger = PlaceControl<TPanel>(this, Panel_Channels, "Panel_DTrigger", 363, 0, 144, 20);
    Panel_DTrigger->SetVisible(false);

    Chart1 = PlaceControl<TChart>(this, chartPanel, "Chart1", 0, 0, 507, 358);
    Chart1->SetAlign(alClient);
    Chart1->MarginLeft = 70;
    Chart1->MarginRight = 80;
    Chart1->MarginTop = 20;
    Chart1->MarginBottom = 3;
    Chart1->Title.Visible = false;
    // Panning with the left button along the time axis; zoom by the right.
    Chart1->SetAllowPanning(pmHorizontal);
    Chart1->ScrollMouseButton = mbLeft;
    Chart1->Zoom.MouseButton = mbRight;
    Chart1->BottomAxis()->Title().Caption = "t in ms";
    Chart1->BottomAxis()->SetAxisValuesFormat("#0.###");
    Chart1->BottomAxis()->SetMinMax(-1000.0, 1000.0);
    // One vertical axis per channel, later fetched by index as Items(i), so exactly four must be
    // added and in this order. The first two stay on the normal side, and the axes of channels 3
    // and 4 go to the opposite one.
    for (int a = 0; a < 4; ++a) {
        TChartAxis* axis = Chart1->CustomAxes()->Add();
        axis->SetOtherSide(a >= 2);
        axis->SetMinMax(-100.0, 100.0);
    }
    ChartTool_Arrows_t = new TAxisArrowTool(this);
    ChartTool_Arrows_t->SetName("ChartTool_Arrows_t");
    ChartTool_Arrows_t->SetParentChart(Chart1);
    ChartTool_Arrows_t->SetAxis(Chart1->BottomAxis());
    VrBButton_tZoomIn =
        PlaceControl<VrBButton>(this, chartPanel, "VrBButton_tZoomIn", 440, 336, 16, 16);
    VrBButton_tZoomOut =
        PlaceControl<VrBButton>(this, chartPanel, "VrBButton_tZoomOut", 70, 336, 16, 16);
    // Ties each slot's series, arrow tool and zoom buttons to one index. Series and arrow tool
    // share custom axis i, which is why the axes are added first. The zoom buttons get no real
    // position here and start at 0, 0.
    for (int i = 0; i < 4; ++i) {
        Series[i] = new TFastLineSeries(this);
        // Series names have no underscore, so Suffixed does not fit: slot 0 is "Series1" here but
        // "ChartTool_YArrows_1" for its arrow tool.
        Series[i]->SetName(UnicodeString("Series") + IntToStr(i + 1));
        Chart1->AddSeries(Series[i]);
        Series[i]->SetSeriesColor(kChannelColors[i]);
        Series[i]->SetCustomVertAxis(Chart1->CustomAxes()->Items(i));
        ChartTool_YArrows[i] = new TAxisArrowTool(this);
        ChartTool_YArrows[i]->SetName(Suffixed("ChartTool_YArrows", i));
        ChartTool_YArrows[i]->SetParentChart(Chart1);
        ChartTool_YArrows[i]->SetAxis(Chart1->CustomAxes()->Items(i));
        VrBButton_YZoomIn[i] = PlaceControl<VrBButton>(
            this, chartPanel, Suffixed("VrBButton_YZoomIn", i), 0, 0, 16, 16);
        VrBButton_YZoomOut[i] = PlaceControl<VrBButton>(
            this, chartPanel, Suffixed("VrBButton_YZoomOut", i), 0, 0, 16, 16);
    }
    ChartTool_TriggerLine = new TColorLineTool(this);
    ChartTool_TriggerLine->SetName("ChartTool_TriggerLine");
    ChartTool_TriggerLine->SetParentChart(Chart1);
    ChartTool_TriggerLine->Pen.Style = psDot;
    ChartTool_TriggerLine->SetActive(false);
    for (int c = 0; c < 2; ++c) {
        auto* tool = new TCursorTool(this);
        tool->SetName(c == 0 ? "ChartTool_Cursor1" : "ChartTool_Cursor2");
        tool->SetParentChart(Chart1);
        // The tag tells the two cursors apart and equals the index of the matching record that
        // InitCursorRecords fills in cursors.
        tool->Tag = c;
        tool->SetActive(false);
        (c == 0 ? ChartTool_Cursor1 : ChartTool_Cursor2) = tool;
    }
    ChartTool_UpdateLine = new TCursorTool(this);
    ChartTool_UpdateLine->SetName("ChartTool_UpdateLine");
    ChartTool_UpdateLine->SetParentChart(Chart1);
    ChartTool_UpdateLine->SetActive(false);
    Image_Trigger_Y = PlaceControl<TImage>(this, chartPanel, "Image_Trigger_Y", 58, 150, 12, 12);
    Image_Trigger_t = PlaceControl<TImage>(this, chartPanel, "Image_Trigger_t", 250, 8, 12, 12);
    TimerPanel1 = PlaceControl<TTimerPanel>(this, chartPanel, "TimerPanel1", 150, 100, 200, 30);
    TimerPanel1->SetVisible(false);
}

// Creates the frames with the form as owner and a settings page or the form itself as parent, so
// the pages must exist already. Frames for the x-y display start hidden, as do both evaluation
// results; the y-t memory frame is the visible one. No channel exists yet, so the constructor
// supplies the channels afterwards.
void TForm_Oskel::CreateFrames() {
    decayFrame = new TFrame_Decay(this);
    decayFrame->window = this;
    decayFrame->SetParent(Panel_Evaluation);
    decayFrame->SetVisible(false);
    decayFrame->SetAlign(alBottom);
    decayFrame->RefreshTree();
    hicFrame = new TFrame_HIC(this);
    hicFrame->window = this;
    hicFrame->SetParent(Panel_Evaluation);
    hicFrame->SetVisible(false);
    hicFrame->SetAlign(alBottom);
    // Both panels fill the designed page below the evaluation choice (the
    // page itself is not laid out yet).
    constexpr int kEvaluationPageHeight = 148, kChoiceRowHeight = 36;
    // 148 - 36 = 112, so a frame docked at the bottom begins right under the row with the
    // evaluation choice. Decay and HIC frames take the same room, so one at a time can be shown.
    const int below = kEvaluationPageHeight - kChoiceRowHeight;
    for (TFrame* frame : {static_cast<TFrame*>(decayFrame), static_cast<TFrame*>(hicFrame)})
        frame->SetHeight(below);

    // The x-y panels lie hidden behind the y-t controls of their pages.
    auto behind = [this](OskelPanelFrame* frame, TWinControl* parent) {
        frame->window = this;
        frame->SetParent(parent);
        // The parent is set first because the order of controls counts among the children of one
        // parent. Sent back before that, the frame would have no siblings to go behind.
        frame->SendToBack();
        frame->SetVisible(false);
        frame->SetAlign(alClient);
    };
    signalOrbitFrame = new TFrame_SignalOrbit(this);
    behind(signalOrbitFrame, TabSheet_Signal);
    orbitChartFrame = new TFrame_OrbitChart(this);
    // Its parent is the window itself and not a settings page. Aligned like the chart panel, it
    // claims the same area above Panel_Controls.
    behind(orbitChartFrame, this);
    displaySettingsOrbitFrame = new TFrame_DisplaySettingsOrbit(this);
    behind(displaySettingsOrbitFrame, TabSheet_Display);

    memSizeFrameYt = new TFrame_MemSize(this, TFrame_MemSize::kModeYt);
    memSizeFrameYt->SetName("MemSizeFrame_yt");
    memSizeFrameYt->SetParent(TabSheet_MemDepth);
    memSizeFrameYt->SetVisible(true);
    memSizeFrameYt->SetAlign(alClient);
    memSizeFrameXy = new TFrame_MemSize(this, TFrame_MemSize::kModeXy);
    memSizeFrameXy->SetName("MemSizeFrame_xy");
    memSizeFrameXy->SetParent(TabSheet_MemDepth);
    memSizeFrameXy->SendToBack();
    memSizeFrameXy->SetVisible(false);
    memSizeFrameXy->SetAlign(alClient);
    // A plain alias for one of the two frames and not an owner. It starts on the y-t frame, the
    // one that was just made visible, and the pointer and the visibility have to change together.
    memSizeFrame = memSizeFrameYt;
    memSizeFrameYt->UpdateLockState();
    memSizeFrameXy->UpdateLockState();

    evalOrbitFrame = new TFrame_EvalOrbit(this);
    evalOrbitFrame->window = this;
    evalOrbitFrame->SetParent(TabSheet_Evaluation);
    evalOrbitFrame->SetVisible(false);
    evalOrbitFrame->Localize();
    evalOrbitFrame->SetAlign(alClient);
    cursorOrbitFrame = new TFrame_CursorOrbit(this);
    cursorOrbitFrame->window = this;
    cursorOrbitFrame->SetParent(TabSheet_Cursor);
    cursorOrbitFrame->SetVisible(false);
    cursorOrbitFrame->SetAlign(alClient);
}

// Fills all four slots whatever number of channels is in use, so adding a channel later needs no
// new object. Each channel gets pointers to the series, axis, bar, buttons and labels of its own
// index, all created by CreateControls, and owns none of them.
void TForm_Oskel::CreateChannels() {
    for (int i = 0; i < 4; ++i) {
        const auto slot = static_cast<std::size_t>(i);
        channels[slot] = std::make_unique<OskelChannel>(this);
        OskelChannel* ch = channels[slot].get();
        // Registers a raw pointer while the array keeps ownership. The destructor has the
        // counterpart, RemoveChannel, and calls it before the object is deleted.
        AddChannel(ch);
        // Zero-based, so channel 1 on the screen has index 0. StatusBar_DrawPanel passes this
        // index to IsTriggerChannel.
        ch->index = static_cast<unsigned char>(i);
        ch->window = this;
        ch->colour = kChannelColors[i];
        ch->userColour = kChannelColors[i];
        ch->mainSeries = Series[slot];
        ch->axis = Chart1->CustomAxes()->Items(i);
        ch->statusBar = StatusBars[slot];
        ch->zoomInButton = VrBButton_YZoomIn[slot];
        ch->zoomOutButton = VrBButton_YZoomOut[slot];
        ch->arrowTool = ChartTool_YArrows[slot];
        ch->cursorLabels[OskelChannel::kCursor1] = Label_Cursor1[slot];
        ch->cursorLabels[OskelChannel::kCursor2] = Label_Cursor2[slot];
        ch->cursorLabels[OskelChannel::kCursorDiff] = Label_CursorDiff[slot];
        // Comes last, after the index, the window and all the control pointers have been set, so
        // that Init finds a fully wired channel.
        ch->Init();
    }
}

// Sets up the two cursors from a small table, so that both go through the same steps. Both start
// switched off, attached to the first channel's series, and the results are kept in the cursors
// array under the index that the tools carry as their tag.
void TForm_Oskel::InitCursorRecords() {
    struct CursorDesignT {
        TCursorTool* tool;
        TLabel* timeLabel;
        TCheckBox* activeBox;
        TGroupBox* groupBox;
        TVrSpinner* spinner;
        TColor pen;
        int pixelX;
    };
    const CursorDesignT design[2] = {
        {ChartTool_Cursor1, Label_t1, CheckBox_Cursor1_Active, GroupBox_Cursor1,
         VrSpinner_Cursor1, clTeal, 100},
        {ChartTool_Cursor2, Label_t2, CheckBox_Cursor2_Active, GroupBox_Cursor2,
         VrSpinner_Cursor2, clFuchsia, 200},
    };
    for (std::size_t c = 0; c < 2; ++c) {
        const CursorDesignT& d = design[c];
        d.activeBox->SetChecked(false);
        d.tool->SetActive(false);
        d.tool->Series = Series[0];
        d.tool->Pen.Color = d.pen;
        // Filled by position, so the order must match the members of CursorT. The pen colour is
        // missing on purpose: it has already gone to the tool and is not kept in the record.
        cursors[c] = CursorT{d.tool, d.timeLabel, d.activeBox, d.groupBox, d.spinner, d.pixelX, 0,
                             false};
    }
    // A difference needs two cursors, and both have just been switched off, so its box starts
    // hidden.
    GroupBox_CursorDiff->SetVisible(false);
    suppressReadouts = false;
}

// Connects the report tree with its combo box and variable tables, builds the sample report and
// then looks for a printer. The tables are passed as an address and a length that point into the
// window's own members.
void TForm_Oskel::InitPrinter() {
    ReportTree1->SetReportComboBox(ComboBox_Reports);
    ReportTree1->SetVariableNameArray(reportVariableNames.data(),
                                      static_cast<int>(reportVariableNames.size()));
    ReportTree1->SetConfigName("");
    BuildReportVariableList();
    // Filled before its address is passed on, because the pointer has to refer to the final
    // contents. The count of 1 in the next call is written by hand and must be raised along with
    // the list.
    graphicVariableIndexes = {82};
    ReportTree1->SetGraphicVariablesIndexArray(graphicVariableIndexes.data(), 1);
    BuildSampleReport();
    // The default printer is taken as it stands; its set-up is never
    // confirmed on the user's behalf.
    printer = ChooseReportPrinter(Caption(), Label_Printer);
    // Without a printer the whole report page disappears from the tabs, and with it the printing
    // buttons. The rest of the window is set up as usual.
    if (printer == nullptr)
        TabSheet_Report->SetTabVisible(false);
}

// Puts values and controls into the starting state. It needs the channels, since it takes the
// first one as trigger source, and the time fields, since it shows them in milliseconds. Several
// steps call an event handler with a null sender, so those handlers must not rely on the sender.
void TForm_Oskel::InitDefaults() {
    // Collects every permitted character by asking FileNameCharAllowed. Of the 223 codes from 32
    // to 254 three are refused, which leaves 220. Backslash and colon are among them, so a path
    // with a drive letter can be typed.
    UnicodeString allowed;
    for (char16_t c = 32; c <= 254; ++c)
        if (FileNameCharAllowed(c))
            allowed += UnicodeString(std::u16string(1, c));
    VrStrEdit_File->SetValidChars(allowed);
    // Reads channelCount, which the constructor has set to 1, so the caption is "1 Kanal" in the
    // untranslated text.
    Panel_NumChannels->SetCaption(IntToStr(channelCount) + " " + T("Kanal"));
    SetWidth(512);
    // Same order as the buttons' tags, so a tag can serve as an index here. Mode 0 stands for the
    // first button, SpeedButton_ZoomMax.
    yZoomButtons = {SpeedButton_ZoomMax, SpeedButton_ZoomOneScale, SpeedButton_SplitZoomMax,
                    SpeedButton_SplitZoomOneScale};
    yZoomMode = 0;
    PlaceDigitalTriggerPanel();

    // One entry for the one channel in use. List position 0 and triggerChannel both mean
    // channels[0] and have to be kept in step.
    ComboBox_TriggerSource->Items()->Clear();
    ComboBox_TriggerSource->Items()->Add("1 - ");
    ComboBox_TriggerSource->SetItemIndex(0);
    triggerChannel = channels[0].get();

    VrNumEdit_TriggerLevel->SetValue(0.0);
    // The limits come before the values, so that the values fall inside them. Both times are 1.0 s
    // and appear as 1000, which for the pre-trigger field is exactly its maximum.
    VrNumEdit_Posttrigger->SetMaxValue(100000.0);
    VrNumEdit_Pretrigger->SetMaxValue(1000.0);
    VrNumEdit_Pretrigger->SetValue(pretriggerTime * 1000.0);
    VrNumEdit_Posttrigger->SetValue(posttriggerTime * 1000.0);
    CheckBox_Posttrigger->SetChecked(false);
    VrNumEdit_Posttrigger->SetEnabled(true);
    // The number and the button are set as a pair. StatusBar_DrawPanel looks at triggerMode and
    // not at the button, so changing one without the other would make the display disagree with
    // the choice.
    triggerMode = 1;
    RadioButton_TriggerNormal->SetChecked(true);
    CheckBox_2n->SetLeft(CheckBox_Posttrigger->Left());
    CheckBox_2n->SetTop(CheckBox_Posttrigger->Top());
    CheckBox_2n->SetVisible(false);
    CheckBox_2n->SetChecked(false);

    ComboBox_StatisticMode->SetItemIndex(0);
    // Setting ItemIndex from code raises no change event, so the handler is called directly to
    // apply the choice. The other combo boxes below are treated the same way.
    ComboBox_StatModeChange(nullptr);

    // Writes the steps into the box in the order of the vector, so the selected row is also the
    // index of the number behind it. Old rows are cleared first, since leftovers would shift that
    // relation.
    auto fillSteps = [](TComboBox* box, const std::vector<int>& steps) {
        box->Items()->Clear();
        for (int step : steps)
            box->Items()->Add(IntToStr(step) + " %");
    };
    yMoveSteps = {10, 20, 50, 100};
    fillSteps(ComboBox_YDiff, yMoveSteps);
    ComboBox_YDiff->SetItemIndex(0);
    ComboBox_YDiffChange(nullptr);
    timeMoveSteps = {1, 10, 100, 1000};
    fillSteps(ComboBox_tDiff, timeMoveSteps);
    // Row 1 of the time steps is 10 %. The vertical box above uses row 0 of its own list, which is
    // 10 % as well, so both directions start with the same step.
    ComboBox_tDiff->SetItemIndex(1);
    ComboBox_tDiffChange(nullptr);

    displaySettingsOrbitFrame->FillScrollSteps();
    displayMode = 0;

    ComboBox_Evaluation->Items()->Clear();
    for (const char* item : {"Keine Auswertung", "Abklingzeit", "Head Injury Criterion (HIC)"})
        ComboBox_Evaluation->Items()->Add(T(item));
    // Row 0 is "Keine Auswertung", which fits the decay and HIC frames, both created hidden. The
    // handler that follows applies the choice.
    ComboBox_Evaluation->SetItemIndex(0);
    ComboBox_EvaluationChange(nullptr);

    BuildTransferControls();
    BuildOutputTreeControls();
    // Applies the destination by hand; the clipboard button was checked in CreateControls.
    RadioButton_DestinationClick(nullptr);
    MaskEdit_BlockStorageTimeChange(nullptr);
    TabSheet_DSP->SetTabVisible(false);

    // The alignment gave these three their places and is now released, because an aligned control
    // would be put back at the next layout. After that, the label and the image can be moved down
    // by one pixel.
    VrWebLabel1->SetAlign(alNone);
    Label_Copyright->SetAlign(alNone);
    Image_Brannok->SetAlign(alNone);
    Label_Copyright->SetTop(Label_Copyright->Top() + 1);
    Image_Brannok->SetTop(Image_Brannok->Top() + 1);

    PageControl_Settings->SetActivePage(TabSheet_Signal);

    // The last panel, TRIG, gets what the others leave over. The loop stops one short of the end
    // and adds up the first six: 90 + 90 + 50 + 50 + 40 + 40 = 360. A bar 507 wide would leave
    // 147. Writing the test as i + 1 < Count also copes with a bar without panels.
    TStatusPanels* panels = StatusBars[0]->Panels();
    int fixed = 0;
    for (int i = 0; i + 1 < panels->Count(); ++i)
        fixed += panels->Items(i)->Width();
    triggerPanelWidth = StatusBars[0]->Width() - fixed;

    TimerPanel1->SetPreString(T("Einschwingen:"));

    // Starts compressed: the second call finds the view expanded.
    CompressView();
    Expanded = true;
    CompressView();
    SetHeight(Constraints.MinHeight);
}

// Each lambda captures the window, and the controls holding them belong to that window. Handlers
// that need no sender still get it, so they keep the usual event signature.
void TForm_Oskel::BindHandlers() {
    OnResize = [this](TObject* sender) { FormResize(sender); };
    Button_Settings->OnClick = [this](TObject* sender) { Button_SettingsClick(sender); };
    Button_Clone->OnClick = [this](TObject* sender) { Button_CloneClick(sender); };
    VrPowerButton1->OnClick = [this](TObject* sender) { VrPowerButton1Click(sender); };
    Chart1->OnResize = [this](TObject* sender) { Chart1Resize(sender); };
    Button_AddChannel->OnClick = [this](TObject* sender) { Button_AddChannelClick(sender); };
    Button_RemoveChannel->OnClick = [this](TObject* sender) { Button_RemoveChannelClick(sender); };
    BindRemoteHandlers();
}

// Permits codes 32 to 254 apart from '*', '/' and '?'. 'A' passes, while a tab (9) and code 255
// are refused. It judges single characters and says nothing about whether a whole name is valid.
bool TForm_Oskel::FileNameCharAllowed(char16_t c) {
    return c >= 32 && c <= 254 && c != u'*' && c != u'/' && c != u'?';
}

// Stops a running measurement before the base class handles the close. Action goes through by
// reference, so what the base class decides reaches the caller.
void TForm_Oskel::FormClose(TObject* Sender, TCloseAction& Action) {
    if (SwitchedOn)
        SwitchOff();
    TForm_VAZInstrument::FormClose(Sender, Action);
}

// The digital trigger panel has no alignment and would stay where it was while the bars beneath it
// change their width.
void TForm_Oskel::FormResize(TObject* /*Sender*/) {
    PlaceDigitalTriggerPanel();
}

// Gives the panel one bar height for each channel shown. With bars 20 high, three channels make
// 60. The count is held between 1 and 4, so 0 still leaves one row. It does nothing while the
// panel or the first bar does not exist.
void TForm_Oskel::FitChannelPanel() {
    if (!Panel_Channels || !StatusBars[0])
        return;
    const int shown = std::clamp(channelCount, 1, 4);
    Panel_Channels->SetHeight(StatusBars[0]->Height() * shown);
}

// Paints one panel of a channel's status bar. It first picks a background and a text colour from
// the channel's state and then draws everything in one call at the end. It changes no channel
// state, so it may be called at any time, even before the channels exist.
void TForm_Oskel::StatusBar_DrawPanel(TStatusBar* bar, TStatusPanel* panel, const TRect& rect) {
    if (bar == nullptr || panel == nullptr)
        return;
    // The bar's tag is the zero-based channel index. A negative tag, an index past the last slot
    // and an empty slot all end in null, and nothing is drawn.
    OskelChannel* channel = bar->Tag >= 0 ? GetChannel(static_cast<int>(bar->Tag)) : nullptr;
    if (channel == nullptr)
        return;
    // Null when the channel has no such input selected. The three flags below then all become
    // false: while running, the sensor panel turns red, and the underload and overload panels stay
    // unlit.
    const InstrumentInputT* input = channel->GetSelection(InputKind::In24);
    const bool running = SwitchedOn;
    const bool sensor = input != nullptr && input->IsSensorConnected();
    const bool underload = input != nullptr && input->IsUnderload();
    const bool overload = input != nullptr && input->IsOverload();
    TCanvas& canvas = bar->Canvas();
    canvas.Brush.Style = bsSolid;
    // Stopped, the sensor and input panels keep the bar's own colours.
    TColor back = canvas.Brush.Color;
    TColor text = canvas.Font.Color;
    const TColor barText = bar->Font().Color;
    switch (panel->Index()) {
    case OskelChannel::kPanelSensor:
        if (running) {
            back = sensor ? Color() : clRed;
            text = sensor ? barText : clWhite;
        }
        break;
    case OskelChannel::kPanelInput:
        // Flashing is tested before the running state, so the yellow shows even when the
        // instrument is stopped and hides the red of an invalid input for as long as flashOn is
        // set.
        if (channel->flashOn) {
            back = clYellow;
            text = barText;
        } else if (running) {
            back = channel->IsValid() ? Color() : clRed;
            text = channel->IsValid() ? barText : clWhite;
        }
        break;
    case OskelChannel::kPanelUnder:
        // Unlike the two panels before, these limit panels set both colours in every case: unlit
        // means the window's colour with grey text, also when stopped.
        back = running && underload ? clYellow : Color();
        text = running && underload ? clBlack : clGrayText;
        break;
    case OskelChannel::kPanelOver:
        back = running && overload ? clRed : Color();
        text = running && overload ? clWhite : clGrayText;
        break;
    case OskelChannel::kPanelTrigger: {
        // Three looks are possible: lit in the channel's colour with white text, normal text for
        // the trigger channel while it waits, and grey for the other channels or when stopped.
        const bool triggers = running && IsTriggerChannel(channel->index);
        // A completed record keeps the panel lit only in trigger mode 2. With complete set and
        // both found and collecting false, mode 1 goes back to the waiting look, while mode 2
        // stays lit.
        const bool lit = triggers && (channel->found || channel->collecting ||
                                      (triggerMode == 2 && channel->complete));
        back = lit ? channel->colour : Color();
        text = lit ? clWhite : (triggers ? barText : clGrayText);
        break;
    }
    default:
        // Panels without a case of their own show plain text on the button colour, whatever the
        // running state.
        back = clBtnFace;
        text = barText;
        break;
    }
    // The digital trigger's panel lies over the trigger column of every bar
    // while it shows: the column keeps its text but draws only its colour.
    const bool covered = panel->Index() == OskelChannel::kPanelTrigger && Panel_DTrigger &&
                         Panel_DTrigger->Visible();
    DrawStatusPanelText(canvas, rect, bar, back, text, covered ? UnicodeString() : panel->Text());
}

// One button for both directions. SwitchedOn decides, the same flag that FormClose and the status
// bar drawing read.
void TForm_Oskel::VrPowerButton1Click(TObject* /*Sender*/) {
    if (SwitchedOn)
        SwitchOff();
    else
        SwitchOn();
}

void TForm_Oskel::Button_CloneClick(TObject* /*Sender*/) {
    Clone();
}

// Expanded decides which way the button goes, so the flag must match what is on the screen.
// InitDefaults leaves the window compressed, and the first click is meant to open it.
void TForm_Oskel::Button_SettingsClick(TObject* /*Sender*/) {
    if (Expanded)
        CompressView();
    else
        ExpandView();
}
