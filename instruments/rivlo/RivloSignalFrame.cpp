/*
 * Builds and runs the settings pages of one recorder channel, where the page index is also the
 * measuring mode: 0 overall values, 1 order values, 2 speed, 3 acoustic. The constructor places
 * the controls, Init and ApplyEdition fill the lists, and ArrangePage moves the controls that
 * several modes share to the page in use. A user's choice runs from a handler to an Apply method,
 * which passes it to the input and the status bar, and often on to SettingChanged, which restarts
 * a running recorder or drops the stopped one's data. Reading stored settings goes through the
 * same Apply methods in a fixed order, because later lists depend on earlier choices. The results
 * are kept in members such as Parameter, DisplayFactor and UnitText, which the Get methods and the
 * labels draw on.
 */
#include "RivloSignalFrame.h"

#include <libintl.h>

#include "Chart.h"
#include "FrameControls.h"
#include "Inihelper.h"
#include "InstrumentChannel.h"
#include "Numinputhelper.h"
#include "RivloChannel.h"
#include "RivloForm.h"
#include "RivloFrames.h"
#include "Sensor.h"
#include "SignalFrameRules.h"
#include "Translate.h"
#include "TreeList.h"
#include "Vr.h"
#include "VAZInput.h"

#include <array>
#include <cmath>

namespace {

using rivlo::T;

// Gain list texts (used as they stand) and the gain codes they set.
constexpr std::array<const char*, 4> kGainTexts = {"        1", "      10", "    100", "  Auto"};
// Indexed by list position. Position and code agree for the first three items, but item 3 sets
// code 4, so the two must not be exchanged.
constexpr std::array<unsigned char, 4> kGainCodes = {0, 1, 2, 4};
// GetConfiguration stores the list position, yet a stored value may also be the code:
// SetConfiguration turns a 4 into item 3 before selecting.
constexpr int kAutoGainItem = 3;
constexpr int kAutoGainCode = 4;

// The characteristic values of mode 0 by their code.
constexpr int kBasicParameters = 6;
using signalrules::kBearing;
using signalrules::kMainFrequency;
using signalrules::kMonoHarmonic;
using signalrules::kOrderPhase;
using signalrules::kSEFactor;
using signalrules::kTrueRms;

// Quantity identifiers of the catalogue.
constexpr int kAcceleration = 1;
// Quantity and parameter codes are compared with values from the input and the lists, so they must
// not be renumbered here alone.
constexpr int kSoundPressure = 6;
// "SE-Faktor" and "Wälzlagerzustand" need an anti-aliasing cut-off above this.
constexpr double kWideBandCutOff = 10000.0;

// In hertz, like the two corner edits: the distance handed to the corner range.
constexpr double kCornerGap = 1.0;

// ApplyUnit recognises a level unit by comparing the unit list's text with this one, so the
// spelling has to match exactly.
const UnicodeString kDb("dB");

// Captions are given as German source texts; Init has the finished frame translated as a whole.
TLabel* MakeLabel(TComponent* owner, TWinControl* parent, const char* name, const char* caption,
                  int left, int top) {
    return PlaceControl<TLabel>(owner, parent, name, left, top, 140, 16, caption);
}

TGroupBox* MakeGroup(TComponent* owner, TWinControl* parent, const char* name, const char* caption,
                     int top, int height) {
    return PlaceControl<TGroupBox>(owner, parent, name, 4, top, 300, height, caption);
}

// The speed group's second column, and the width of its fields.
// Between the input group and the group below it, as on the overall page.
constexpr int kGroupGap = 10;
// The group ends 8 past its second column: 380 + 70 + 8 = 458, which is wider than the 320 the
// scroll boxes are created with.
constexpr int kSpeedLabelColumn = 300;
constexpr int kSpeedFieldColumn = 380;
constexpr int kSpeedFieldWidth = 70;
constexpr int kSpeedGroupWidth = kSpeedFieldColumn + kSpeedFieldWidth + 8;
// The acoustic list beside the input group on its page.
constexpr int kAcousticListWidth = 180;

// The size given here is a mere start value, since the client alignment lets the box fill its
// page.
TScrollBox* MakeScrollBox(TComponent* owner, TTabSheet* page, const char* name) {
    auto* box = PlaceControl<TScrollBox>(owner, page, name, 0, 0, 320, 300);
    box->SetAlign(alClient);
    return box;
}

// The bounds stay zero because a page control lays out its own pages.
TTabSheet* MakePage(TComponent* owner, TPageControl* pages, const char* name, const char* caption) {
    return PlaceControl<TTabSheet>(owner, pages, name, 0, 0, 0, 0, caption);
}

// Clearing a list drops its selection, so a caller has to set the item index again afterwards.
void SetItems(TComboBox* box, std::initializer_list<UnicodeString> items) {
    box->Items()->Clear();
    for (const auto& item : items)
        box->Items()->Add(item);
}

} // namespace

// The frame is the owner of the controls, so none is deleted by hand. The handlers are attached
// last: while the members are still being created no event can reach a method that uses them.
TSignalFrame_Rvl::TSignalFrame_Rvl(TComponent* AOwner) : TFrame(AOwner) {
    SetBounds(0, 0, 320, 300);

    PageControl_Signal = PlaceControl<TPageControl>(this, this, "PageControl_Signal", 0, 0, 320, 300);
    PageControl_Signal->SetAlign(alClient);
    // The order of these four calls fixes the page indexes, and with them the mode numbers that
    // are stored in the settings and tested throughout. A new page may only go to the end.
    TabSheet_Overall = MakePage(this, PageControl_Signal, "TabSheet_Overall", "Summenkennwerte");
    TabSheet_fs = MakePage(this, PageControl_Signal, "TabSheet_fs", "Ordnungskennwerte");
    TabSheet_Speed = MakePage(this, PageControl_Signal, "TabSheet_Speed", "Tachokennwerte");
    TabSheet_Acoustic = MakePage(this, PageControl_Signal, "TabSheet_Acoustic", "Akustikkennwerte");

    ScrollBox_Overall = MakeScrollBox(this, TabSheet_Overall, "ScrollBox_Overall");
    ScrollBox_fs = MakeScrollBox(this, TabSheet_fs, "ScrollBox_fs");
    ScrollBox_Speed = MakeScrollBox(this, TabSheet_Speed, "ScrollBox_Speed");

    // There is one input group for all pages. ArrangePage gives it to the page in use and sets its
    // height.
    GroupBox_Input = MakeGroup(this, ScrollBox_Overall, "GroupBox_Input", " Signaleingang ", 4, 80);
    Label_Inputs = MakeLabel(this, GroupBox_Input, "Label_Inputs", "Signalquelle", 8, 20);
    ComboBox_Inputs = PlaceDropDownList(this, GroupBox_Input, "ComboBox_Inputs", 140, 18);
    Label_Gain = MakeLabel(this, GroupBox_Input, "Label_Gain", "Verstärkung", 8, 48);
    ComboBox_Gain = PlaceDropDownList(this, GroupBox_Input, "ComboBox_Gain", 140, 46);
    Label_SpeedInputs = MakeLabel(this, GroupBox_Input, "Label_SpeedInputs", "Tachoquelle", 8, 76);
    ComboBox_SpeedInputs = PlaceDropDownList(this, GroupBox_Input, "ComboBox_SpeedInputs", 140, 74);

    GroupBox_Filter = MakeGroup(this, ScrollBox_Overall, "GroupBox_Filter", " Filter ", 88, 52);
    Label_fmin = MakeLabel(this, GroupBox_Filter, "Label_fmin", "fmin [Hz]", 8, 20);
    VrNumEdit_fmin =
        PlaceNumberEdit(this, GroupBox_Filter, "VrNumEdit_fmin", 3, 0.1, 10.0, 999.0, 70, 18);
    Label_fmax = MakeLabel(this, GroupBox_Filter, "Label_fmax", "fmax [Hz]", 150, 20);
    VrNumEdit_fmax =
        PlaceNumberEdit(this, GroupBox_Filter, "VrNumEdit_fmax", 3, 11.0, 1000.0, 40000.0, 220, 18);

    GroupBox_Measuring =
        MakeGroup(this, ScrollBox_Overall, "GroupBox_Measuring", " Messung ", 144, 130);
    Label_Measurand = MakeLabel(this, GroupBox_Measuring, "Label_Measurand", "Messgröße", 8, 20);
    ComboBox_Measurand = PlaceDropDownList(this, GroupBox_Measuring, "ComboBox_Measurand", 140, 18);
    Label_Unit = MakeLabel(this, GroupBox_Measuring, "Label_Unit", "Einheit", 8, 48);
    ComboBox_Unit = PlaceDropDownList(this, GroupBox_Measuring, "ComboBox_Unit", 140, 46);
    Label_Parameter = MakeLabel(this, GroupBox_Measuring, "Label_Parameter", "Kennwert", 8, 76);
    // Items of this list carry their own value and can be hidden, so a position does not tell the
    // parameter. Use GetValue and SetItemIndexOf here, not the item index.
    ComboBox_Parameter =
        PlaceControl<TComboBoxWithIndex>(this, GroupBox_Measuring, "ComboBox_Parameter", 140, 74, 150, 21);
    ComboBox_Parameter->SetStyle(csDropDownList);
    Label_TimeWindow =
        MakeLabel(this, GroupBox_Measuring, "Label_TimeWindow", "Zeitfenster [s]", 8, 104);
    VrNumEdit_TimeWindow = PlaceNumberEdit(this, GroupBox_Measuring, "VrNumEdit_TimeWindow", 3, 0.1,
                                           1.0, 100.0, 140, 102);

    // Below the input group, whose height the page arrangement sets.
    GroupBox_fs = MakeGroup(this, ScrollBox_fs, "GroupBox_fs", " Messung ", 120, 198);
    // Its caption is the overall page's parameter label, moved here in mode 1.
    ComboBox_fsParameter = PlaceDropDownList(this, GroupBox_fs, "ComboBox_fsParameter", 140, 74);
    Label_Order = MakeLabel(this, GroupBox_fs, "Label_Order", "Ordnung", 8, 142);
    VrNumEdit_OrderNom =
        PlaceNumberEdit(this, GroupBox_fs, "VrNumEdit_OrderNom", 0, 1, 1, 999, 140, 140);
    VrNumEdit_OrderDenom =
        PlaceNumberEdit(this, GroupBox_fs, "VrNumEdit_OrderDenom", 0, 1, 1, 999, 220, 140);
    Label_MinSpeed =
        MakeLabel(this, GroupBox_fs, "Label_MinSpeed", "Minimale Drehzahl [1/min]", 8, 114);
    // Shared by modes 1 and 2: ArrangePage moves this edit between the order group and the speed
    // group and sets its bounds for each.
    VrNumEdit_MinSpeed =
        PlaceNumberEdit(this, GroupBox_fs, "VrNumEdit_MinSpeed", 0, 6, 30, 600000, 158, 112);
    // The caption is wider than the other labels' column: the list stands
    // right of it.
    Label_BW = MakeLabel(this, GroupBox_fs, "Label_BW", "Bandbreite des Mitlauffilters", 8, 170);
    ComboBox_BW = PlaceDropDownList(this, GroupBox_fs, "ComboBox_BW", 176, 168);
    ComboBox_BW->SetWidth(114);

    // Two columns: the minimum-speed entry takes the unit list's column in
    // the parameter's row.
    GroupBox_SpeedMeasurement =
        PlaceControl<TGroupBox>(this, ScrollBox_Speed, "GroupBox_SpeedMeasurement", 4, 61,
                                kSpeedGroupWidth, 164, " Messung ");
    Label_SpeedMeasurand =
        MakeLabel(this, GroupBox_SpeedMeasurement, "Label_SpeedMeasurand", "Messgröße", 8, 20);
    ComboBox_SpeedMeasurand =
        PlaceDropDownList(this, GroupBox_SpeedMeasurement, "ComboBox_SpeedMeasurand", 140, 18);
    Label_SpeedUnit = MakeLabel(this, GroupBox_SpeedMeasurement, "Label_SpeedUnit", "Einheit",
                                kSpeedLabelColumn, 20);
    ComboBox_SpeedUnit = PlaceDropDownList(this, GroupBox_SpeedMeasurement, "ComboBox_SpeedUnit",
                                           kSpeedFieldColumn, 18);
    ComboBox_SpeedUnit->SetWidth(kSpeedFieldWidth);
    Label_SpeedParameter =
        MakeLabel(this, GroupBox_SpeedMeasurement, "Label_SpeedParameter", "Kennwert", 8, 48);
    ComboBox_SpeedParameter =
        PlaceDropDownList(this, GroupBox_SpeedMeasurement, "ComboBox_SpeedParameter", 140, 46);
    Label_SpeedMinSpeed = MakeLabel(this, GroupBox_SpeedMeasurement, "Label_SpeedMinSpeed",
                                    "min n [1/min]", kSpeedLabelColumn, 48);
    Label_MyMeasurand =
        MakeLabel(this, GroupBox_SpeedMeasurement, "Label_MyMeasurand", "Eigene Messgröße", 8, 76);
    Edit_MyMeasurand =
        PlaceControl<TEdit>(this, GroupBox_SpeedMeasurement, "Edit_MyMeasurand", 140, 74, 150, 21);
    Edit_MyMeasurand->MaxLength = 40;
    Label_MyUnit = MakeLabel(this, GroupBox_SpeedMeasurement, "Label_MyUnit", "Einheit",
                             kSpeedLabelColumn, 76);
    Edit_MyUnit = PlaceControl<TEdit>(this, GroupBox_SpeedMeasurement, "Edit_MyUnit",
                                      kSpeedFieldColumn, 74, kSpeedFieldWidth, 21);
    Edit_MyUnit->MaxLength = 10;
    Label_PulseFactor =
        MakeLabel(this, GroupBox_SpeedMeasurement, "Label_PulseFactor", "Umrechnung", 8, 104);
    // This row reads as a conversion, for example "1 1/min -> 1 m/min": source unit, multiplier,
    // own unit. ApplySpeedUnit renames the left side, ApplyOwnUnit the right.
    Label_SrcUnit = MakeLabel(this, GroupBox_SpeedMeasurement, "Label_SrcUnit", "1 1/min ->", 86, 104);
    VrNumEdit_PulseMultiplier =
        PlaceNumberEdit(this, GroupBox_SpeedMeasurement, "VrNumEdit_PulseMultiplier", 3, 0.001, 1,
                        999999, 150, 102);
    Label_DstUnit = MakeLabel(this, GroupBox_SpeedMeasurement, "Label_DstUnit", "m/min", 225, 104);
    Label_Offset = MakeLabel(this, GroupBox_SpeedMeasurement, "Label_Offset", "Offset", 8, 132);
    VrNumEdit_Offset = PlaceNumberEdit(this, GroupBox_SpeedMeasurement, "VrNumEdit_Offset", 2, -999,
                                       0, 999, 150, 130);
    Label_MyUnit_Offset =
        MakeLabel(this, GroupBox_SpeedMeasurement, "Label_MyUnit_Offset", "min", 225, 132);

    // Beside the input group, which the page arrangement moves here.
    Frame_Acoustic = PlaceControl<TFrame_Acoustic_Rvl>(this, TabSheet_Acoustic, "Frame_Acoustic", 0,
                                                       0, kAcousticListWidth, 260);
    Frame_Acoustic->SetAlign(alRight);

    // List choices act at once, while the number edits act on leaving the field, so a half-typed
    // number is not applied.
    ComboBox_Inputs->OnChange = [this](TObject* s) { ComboBox_InputsChange(s); };
    ComboBox_Gain->OnChange = [this](TObject* s) { ComboBox_GainChange(s); };
    ComboBox_SpeedInputs->OnChange = [this](TObject* s) { ComboBox_SpeedInputsChange(s); };
    VrNumEdit_fmin->OnExit = [this](TObject* s) { VrNumEdit_fminExit(s); };
    VrNumEdit_fmax->OnExit = [this](TObject* s) { VrNumEdit_fmaxExit(s); };
    ComboBox_Measurand->OnChange = [this](TObject* s) { ComboBox_MeasurandChange(s); };
    ComboBox_Parameter->OnChange = [this](TObject* s) { ComboBox_ParameterChange(s); };
    ComboBox_fsParameter->OnChange = [this](TObject* s) { ComboBox_fsParameterChange(s); };
    ComboBox_BW->OnChange = [this](TObject* s) { ComboBox_BWChange(s); };
    ComboBox_Unit->OnChange = [this](TObject* s) { ComboBox_UnitChange(s); };
    VrNumEdit_OrderNom->OnExit = [this](TObject* s) { VrNumEdit_OrderExit(s); };
    VrNumEdit_OrderDenom->OnExit = [this](TObject* s) { VrNumEdit_OrderExit(s); };
    VrNumEdit_TimeWindow->OnExit = [this](TObject* s) { VrNumEdit_SimpleExit(s); };
    VrNumEdit_MinSpeed->OnExit = [this](TObject* s) { VrNumEdit_SimpleExit(s); };
    // One choice may raise both events. That does no harm, as ApplySpeedMeasurand just copies the
    // controls' present state and can run twice.
    ComboBox_SpeedMeasurand->OnClick = [this](TObject* s) { ComboBox_SpeedMeasurandChange(s); };
    ComboBox_SpeedMeasurand->OnChange = [this](TObject* s) { ComboBox_SpeedMeasurandChange(s); };
    ComboBox_SpeedParameter->OnChange = [this](TObject* s) { ComboBox_SpeedParameterChange(s); };
    ComboBox_SpeedUnit->OnChange = [this](TObject* s) { ComboBox_SpeedUnitChange(s); };
    Edit_MyMeasurand->OnChange = [this](TObject* s) { Edit_MyMeasurandChange(s); };
    Edit_MyUnit->OnChange = [this](TObject* s) { Edit_MyUnitChange(s); };
    VrNumEdit_PulseMultiplier->OnExit = [this](TObject* s) { VrNumEdit_PulseMultiplierExit(s); };
    VrNumEdit_Offset->OnExit = [this](TObject* s) { VrNumEdit_OffsetExit(s); };
    PageControl_Signal->OnChange = [this](TObject* s) { PageControl_SignalChange(s); };
}

// RangeInputT is a complete type here, which the deletion of cornerRange needs.
TSignalFrame_Rvl::~TSignalFrame_Rvl() = default;

// ---------------------------------------------------------------- helpers

VAZInput* TSignalFrame_Rvl::EngineInput() const {
    // Null without an input selection or without a current input. A non-null result also proves
    // analogInput non-null, and the methods below rely on that when they use analogInput after
    // testing this alone.
    return analogInput != nullptr ? analogInput->GetCurrentInput() : nullptr;
}

// Does nothing without a channel, without a status bar or for a panel the bar does not have, so
// the Apply methods can report without checking first.
void TSignalFrame_Rvl::SetStatus(int panel, const UnicodeString& text) {
    if (channel == nullptr || channel->StatusBar == nullptr)
        return;
    TStatusPanels* panels = channel->StatusBar->Panels();
    if (panel >= 0 && panel < panels->Count())
        panels->Items(panel)->SetText(text);
}

// Adds the units in the sensor's own order, so the list position is the sensor's unit number;
// ApplyUnit passes it on unchanged. Without a sensor the list stays empty, and ApplyUnit then
// finds nothing selected and leaves the old unit in place.
void TSignalFrame_Rvl::FillSensorUnits() {
    ComboBox_Unit->Items()->Clear();
    VAZInput* engine = EngineInput();
    Sensor* sensor = engine != nullptr ? engine->GetSensor() : nullptr;
    if (sensor == nullptr)
        return;
    const int t = analogInput->GetActiveTimeIndex();
    const int count = sensor->GetUnitCount(t);
    for (int unit = 0; unit < count; ++unit)
        ComboBox_Unit->Items()->Add(sensor->GetQuantityUnit(t, static_cast<unsigned>(unit)));
    // The input remembers the active unit per time index, which brings the selection back after a
    // parameter with fixed units had replaced the list.
    SelectStoredIndex(ComboBox_Unit, analogInput->GetActiveUnit(t));
}

// Sets the corner range anew from the input's limits when ApplyParameter enters or leaves the
// bearing parameter. With fmin 10 and a cut-off of 20000 the derived numbers are 19999, one gap
// below the cut-off, and 11, one gap above fmin.
void TSignalFrame_Rvl::RangeCorners() {
    VAZInput* engine = EngineInput();
    if (engine == nullptr || !cornerRange)
        return;
    const double cutOff = engine->GetAATPCutOffFreqHz();
    const double low = VrNumEdit_fmin->Value();
    cornerRange->SetValues(low, engine->GetfHP(), cutOff - kCornerGap, cutOff, low + kCornerGap,
                           cutOff, kCornerGap);
    cornerRange->FillValues();
}

// ----------------------------------------------------------- life cycle

void TSignalFrame_Rvl::SetChannel(RivloChannelT* ch) {
    // Null unbinds everything: status texts are then skipped, Edition falls back to the frame's
    // own member and Running is false. Call this before Init, which passes the channel on to the
    // acoustic frame; a later call does not reach that frame.
    channel = ch;
    window = ch != nullptr ? ch->GetForm() : nullptr;
    analogInput = ch != nullptr ? ch->GetSelection(InputKind::In24) : nullptr;
    speedInput = ch != nullptr ? ch->GetSelection(InputKind::In1) : nullptr;
}

// Replaces the selections SetChannel took from the channel, so it has to come after SetChannel,
// which would overwrite them.
void TSignalFrame_Rvl::BindInputs(InstrumentInputT* analog, InstrumentInputT* speed) {
    analogInput = analog;
    speedInput = speed;
}

// Sets up what all editions share. ApplyEdition must follow, not precede: it refills parameter
// list 0, which is created here, and this method would cut that list back to the basic parameters.
void TSignalFrame_Rvl::Init() {
    TranslateComponent(this, PlotterDomain);
    ComboBox_Gain->Items()->Clear();
    for (const char* gain : kGainTexts)
        ComboBox_Gain->Items()->Add(gain);
    ComboBox_Gain->SetItemIndex(0);
    // A null sender shows the input's present gain without changing it.
    ApplyGain(nullptr);

    // List 0 must exist before it is cleared and filled. A repeated Init finds it and adds no
    // second one.
    while (ComboBox_Parameter->ListCount() < 1)
        ComboBox_Parameter->AppendList();
    ComboBox_Parameter->ClearList(0);
    for (int value = 0; value < kBasicParameters; ++value)
        ComboBox_Parameter->AppendItem(T(signalrules::ParameterText(value)), value);
    ComboBox_Parameter->ActivateList(0);
    ComboBox_Parameter->SetItemIndexOf(kTrueRms);
    Parameter = kTrueRms;
    ParameterText = ComboBox_Parameter->Text();

    ComboBox_BW->Items()->Clear();
    for (const char* bandwidth : signalrules::kBandwidthTexts)
        ComboBox_BW->Items()->Add(T(bandwidth));
    // Members and lists are set side by side, because the Apply methods detect a change by
    // comparing the list with the member.
    Bandwidth = 2;
    ComboBox_BW->SetItemIndex(Bandwidth);

    // The same three numbers as in the constructor, but in the opposite order, from the largest
    // down to the smallest.
    VrNumEdit_fmin->SetupValues(999.0, 10.0, 0.1);
    VrNumEdit_fmax->SetupValues(40000.0, 1000.0, 11.0);
    // Until this object exists the corner methods return without effect. It works on the two edits
    // themselves, so they get their limits first.
    cornerRange = std::make_unique<RangeInputT>();
    cornerRange->SetValues(VrNumEdit_fmin, VrNumEdit_fmax, kCornerGap);

    PageControl_Signal->SetActivePage(TabSheet_Overall);
    Mode = 0;
    Label_DstUnit->SetCaption(Edit_MyUnit->Text());
    Label_MyUnit_Offset->SetCaption(Edit_MyUnit->Text());
    Frame_Acoustic->SetChannel(channel);
}

// The window's edition wins; the frame's own member counts when there is no window.
int TSignalFrame_Rvl::Edition() const {
    return window != nullptr ? window->Edition : edition;
}

bool TSignalFrame_Rvl::Running() const {
    return window != nullptr && window->IsRunning();
}

void TSignalFrame_Rvl::ApplyEdition() {
    // Edition 2 has all four pages, any other edition the overall settings alone. The early return
    // leaves the lists as Init filled them, and the lists of the order and speed pages empty.
    if (Edition() != 2) {
        // Only the overall settings: their scroll box stands on the channel's
        // tab, the input group as mode 0 arranges it, without a speed input.
        GroupBox_Input->SetParent(ScrollBox_Overall);
        ScrollBox_Overall->SetParent(this);
        Label_SpeedInputs->SetVisible(false);
        ComboBox_SpeedInputs->SetVisible(false);
        // The group ends 8 below the gain list. A list 21 high at top 46 gives 75.
        GroupBox_Input->SetHeight(ComboBox_Gain->Top() + ComboBox_Gain->Height() + 8);
        PageControl_Signal->SetActivePage(TabSheet_Overall);
        // The hidden page control is also a sign for ArrangePage, which then leaves the input
        // group in the overall scroll box.
        PageControl_Signal->SetVisible(false);
        return;
    }
    // The basic list is replaced by the full one. Clearing it loses the selection, so the RMS
    // value is selected again and the member set to match.
    ComboBox_Parameter->ClearList(0);
    for (int value = 0; value < signalrules::kParameterCount; ++value)
        ComboBox_Parameter->AppendItem(T(signalrules::ParameterText(value)), value);
    ComboBox_Parameter->ActivateList(0);
    ComboBox_Parameter->SetItemIndexOf(kTrueRms);
    Parameter = kTrueRms;

    ComboBox_fsParameter->Items()->Clear();
    for (const char* order : signalrules::kOrderParameterTexts)
        ComboBox_fsParameter->Items()->Add(T(order));
    ComboBox_fsParameter->SetItemIndex(1);
    OrderParameter = 1;

    // Item 0 has to stay the plain speed, since HasOwnMeasurand takes any later item as the user's
    // own measurand.
    SetItems(ComboBox_SpeedMeasurand, {T("Drehzahl"), T("Eigene Messgröße")});
    ComboBox_SpeedMeasurand->SetItemIndex(0);
    SetItems(ComboBox_SpeedParameter, {T("Momentanwert"), T("Mittelwert")});
    ComboBox_SpeedParameter->SetItemIndex(1);
    SpeedParameter = 0;
    ComboBox_SpeedUnit->Items()->Clear();
    // Unit texts go in untranslated and in the table's order, because the list position becomes
    // SpeedUnit, the index for the unit factor.
    for (const char* unit : signalrules::kSpeedUnitTexts)
        ComboBox_SpeedUnit->Items()->Add(unit);
    ComboBox_SpeedUnit->SetItemIndex(0);
    SpeedUnit = 0;
}

// ------------------------------------------------------------- choices

bool TSignalFrame_Rvl::ApplyInput(bool force) {
    // A negative result of ChangeInput counts as refused, zero as unchanged and a positive one as
    // changed. With force an unchanged input goes through the steps below as well, which
    // SetConfiguration uses to bring the dependent lists up to date.
    if (analogInput == nullptr)
        return false;
    const int position = ComboBox_Inputs->ItemIndex();
    // Any negative number would do here: it sends a list without a selection down the refused
    // path.
    const int result = position >= 0 ? analogInput->ChangeInput(position) : -100;
    if (result < 0 || (result == 0 && !force))
        return false;
    // These steps read the new input through EngineInput, so they must come after ChangeInput. The
    // choice of parameters in particular depends on the new input's cut-off and quantity.
    if (channel != nullptr)
        channel->NotifyInputDescriptionChange(EngineInput());
    if (window != nullptr)
        window->UpdateCorners(cornerRange.get(), EngineInput());
    UpdateParameterChoice();
    DiscardRecording();
    Frame_Acoustic->FillParameters();
    return true;
}

bool TSignalFrame_Rvl::ApplySpeedInput() {
    // Returns true on every path, so the handler treats each choice in the list as a change, even
    // the same item picked again.
    const int position = ComboBox_SpeedInputs->ItemIndex();
    if (speedInput != nullptr && position >= 0)
        speedInput->ChangeInput(position);
    // The status bar's input panel shows the speed input in speed mode alone; elsewhere its text
    // is left as it is.
    if (Mode == 2) {
        SetStatus(RivloChannelT::kPanelInput, ComboBox_SpeedInputs->Text());
        if (channel != nullptr)
            channel->UpdateBandCaption();
    }
    DiscardRecording();
    return true;
}

bool TSignalFrame_Rvl::ApplyGain(TObject* sender) {
    // With a sender the list's item is passed to the input; with null the input's gain is just
    // shown. The range test also catches the position -1 of an empty selection.
    VAZInput* engine = EngineInput();
    if (engine == nullptr)
        return false;
    if (sender != nullptr) {
        const int item = ComboBox_Gain->ItemIndex();
        if (item >= 0 && item < static_cast<int>(kGainCodes.size()))
            engine->SetGain(kGainCodes[static_cast<std::size_t>(item)]);
    }
    // ArrangePage empties the gain panel in speed mode, and a gain applied while settings are read
    // must not fill it again.
    if (Mode != 2) {
        // The automatic code stands for no amplification of its own.
        const int code = std::min<int>(engine->GetGain(), 3);
        // The code is the power of ten: 0 gives 1, 1 gives 10 and 2 gives 100. It is read back
        // from the input, so the panel shows what the input holds, not what the list says.
        long long amplification = 1;
        for (int i = 0; i < code; ++i)
            amplification *= 10;
        SetStatus(RivloChannelT::kPanelGain, T("V: ") + IntToStr(amplification));
    }
    return true;
}

bool TSignalFrame_Rvl::ApplyLowCorner() {
    // Zero or a negative result means there is no new corner to act on, and the recorded data
    // stay.
    if (!cornerRange || cornerRange->ChangeLo() <= 0)
        return false;
    if (window != nullptr)
        window->CheckCorners(cornerRange.get(), EngineInput());
    DiscardRecording();
    return true;
}

bool TSignalFrame_Rvl::ApplyHighCorner() {
    if (!cornerRange || cornerRange->ChangeHi() <= 0)
        return false;
    DiscardRecording();
    return true;
}

bool TSignalFrame_Rvl::ApplyMeasurand() {
    // The return value tells whether the measurand changed; a change of the parameter on the way
    // is not part of it.
    VAZInput* engine = EngineInput();
    Sensor* sensor = engine != nullptr ? engine->GetSensor() : nullptr;
    if (sensor == nullptr)
        return false;
    // The input must switch first. The short name, the unit list and the parameter choice below
    // are all read through its active time index and quantity.
    const bool changed = analogInput->SetActiveMeasurandIndex(ComboBox_Measurand->ItemIndex()) == 1;
    SetStatus(RivloChannelT::kPanelQuantity,
              sensor->GetQuantityShortName(analogInput->GetActiveTimeIndex()));
    UpdateParameterChoice();
    // Filling the units is left to the parameter methods, because the parameter decides whether
    // the sensor's units apply at all.
    if (Mode == 0)
        ApplyParameter();
    else
        ApplyOrderParameter();
    DiscardRecording();
    MeasurandText = ComboBox_Measurand->Text();
    return changed;
}

bool TSignalFrame_Rvl::ApplyParameter() {
    // The status panel is written before the test, so it follows the list even when there is no
    // input. A negative value means nothing is selected.
    const int value = ComboBox_Parameter->GetValue();
    if (const char* status = signalrules::ParameterShortText(value))
        SetStatus(RivloChannelT::kPanelParameter, T(status));
    if (EngineInput() == nullptr || value < 0)
        return false;

    // A parameter with units of its own fills the list by itself and gets the remembered main
    // frequency unit; for the others the sensor's units are loaded.
    if (!signalrules::FillFixedUnits(ComboBox_Unit, value, MainFrequencyUnit))
        FillSensorUnits();

    // The old value is kept for the bearing test below: a change from RMS to bearing or back
    // resets the corner range, one between two other parameters does not.
    const int previous = Parameter;
    Parameter = value;
    const bool changed = value != previous;
    if (Mode == 0) {
        // The upper corner cannot be edited for the bearing parameter.
        VrNumEdit_fmax->SetEnabled(value != kBearing);
        if ((value == kBearing) != (previous == kBearing))
            RangeCorners();
    }
    // Must follow both the refilled unit list and the new Parameter, since ApplyUnit chooses its
    // branch by Parameter and reads the list's selection.
    ApplyUnit();
    DiscardRecording();
    ParameterText = ComboBox_Parameter->Text();
    return changed;
}

bool TSignalFrame_Rvl::ApplyOrderParameter() {
    // The order counterpart of ApplyParameter: a phase has the degree as its one unit, any other
    // order value takes the sensor's units.
    if (channel != nullptr)
        SetStatus(RivloChannelT::kPanelParameter, GetOrderCaption());
    const int index = ComboBox_fsParameter->ItemIndex();
    if (index == kOrderPhase) {
        SetItems(ComboBox_Unit, {"°"});
        ComboBox_Unit->SetItemIndex(0);
    } else {
        FillSensorUnits();
    }
    // Compare before storing, and store before ApplyUnit, which tests OrderParameter for the
    // phase.
    const bool changed = index != OrderParameter;
    OrderParameter = index;
    ComboBox_Measurand->SetEnabled(true);
    ComboBox_Unit->SetEnabled(true);
    ApplyUnit();
    DiscardRecording();
    ParameterText = ComboBox_fsParameter->Text();
    return changed;
}

bool TSignalFrame_Rvl::ApplyBandwidth() {
    // Stores the choice and nothing more; restarting or discarding is left to the handler, so
    // reading settings can call this without either.
    const int index = ComboBox_BW->ItemIndex();
    const bool changed = index != Bandwidth;
    Bandwidth = index;
    return changed;
}

void TSignalFrame_Rvl::ApplyUnit() {
    // Units are fixed for the order phase and for overall parameters from the main frequency
    // upwards. This test rests on the order of the codes: a new parameter in sensor units must get
    // a code below kMainFrequency.
    const bool fixed = (Mode == 1 && OrderParameter == kOrderPhase) ||
                       (Mode == 0 && Parameter >= kMainFrequency);
    // For the order phase DisplayFactor is left alone, as GetDisplayFactor answers with the radian
    // conversion instead.
    if (fixed) {
        UnitIsDB = false;
        if (Mode == 0) {
            switch (Parameter) {
            // A result of 50 becomes 0.05 with item 0 and stays 50 with item 1. Without a
            // selection the former unit and factor remain.
            case kMainFrequency: {
                const int index = ComboBox_Unit->ItemIndex();
                if (index == 0 || index == 1) {
                    MainFrequencyUnit = index;
                    DisplayFactor = index == 0 ? 0.001 : 1.0;
                }
                break;
            }
            // A ratio shown in percent: 0.25 becomes 25.
            case kMonoHarmonic:
                DisplayFactor = 100.0;
                break;
            case kBearing:
                DisplayFactor = 0.2;
                break;
            default:
                // Crest and SE factors are shown as measured, in every view.
                DisplayFactor = 1.0;
                break;
            }
        }
    } else {
        VAZInput* engine = EngineInput();
        Sensor* sensor = engine != nullptr ? engine->GetSensor() : nullptr;
        const int unit = ComboBox_Unit->ItemIndex();
        // Without a sensor or a selected unit everything stays as it was, the unit text included,
        // and the chart is not redrawn.
        if (sensor == nullptr || unit < 0)
            return;
        const int t = analogInput->GetActiveTimeIndex();
        // Told to the input so that FillSensorUnits can select the same unit again later.
        analogInput->SetActiveUnit(t, unit);
        DisplayFactor = sensor->GetQuantityMultiplier(t, static_cast<unsigned>(unit));
        UnitIsDB = ComboBox_Unit->Text() == kDb;
    }
    SetUnitText(ComboBox_Unit->Text());
    RefreshChart();
}

void TSignalFrame_Rvl::UpdateParameterChoice() {
    // The two wide-band parameters need edition 2, an acceleration input and a cut-off above the
    // limit; a cut-off of exactly 10000 still hides them.
    VAZInput* engine = EngineInput();
    const bool wide = Edition() == 2 && engine != nullptr &&
                      engine->GetAATPCutOffFreqHz() > kWideBandCutOff &&
                      analogInput->GetActiveQuantityID() == kAcceleration;
    // The basic list has no bearing item, so there is nothing to show or hide.
    if (ComboBox_Parameter->GetItem(0, kBearing) == nullptr)
        return;
    // Hiding the selected item moves the list's selection: read it first.
    const int selected = ComboBox_Parameter->GetValue();
    ComboBox_Parameter->SetVisibility(0, kSEFactor, wide);
    ComboBox_Parameter->SetVisibility(0, kBearing, wide);
    if (!wide && (selected == kSEFactor || selected == kBearing)) {
        ComboBox_Parameter->SetItemIndexOf(kTrueRms);
        // Goes through the handler, not just ApplyParameter, so that a running recording restarts
        // with the RMS value. ApplyParameter does not come back here, so there is no loop.
        ComboBox_ParameterChange(nullptr);
    }
}

// ---------------------------------------------------------- speed mode

bool TSignalFrame_Rvl::HasOwnMeasurand() const {
    // Position -1, nothing selected, counts as the plain speed too.
    return ComboBox_SpeedMeasurand->ItemIndex() > 0;
}

void TSignalFrame_Rvl::ApplySpeedMeasurand() {
    // Enables the conversion fields for the user's own measurand and greys them out for the plain
    // speed.
    const bool own = HasOwnMeasurand();
    for (TControl* control :
         {static_cast<TControl*>(Label_MyMeasurand), static_cast<TControl*>(Edit_MyMeasurand),
          static_cast<TControl*>(Label_MyUnit), static_cast<TControl*>(Edit_MyUnit),
          static_cast<TControl*>(Label_PulseFactor), static_cast<TControl*>(Label_Offset),
          static_cast<TControl*>(VrNumEdit_PulseMultiplier),
          static_cast<TControl*>(VrNumEdit_Offset), static_cast<TControl*>(Label_SrcUnit),
          static_cast<TControl*>(Label_DstUnit), static_cast<TControl*>(Label_MyUnit_Offset)})
        control->SetEnabled(own);
    // The plain speed must not be scaled by a multiplier left in the disabled edit.
    PulseMultiplier = own ? VrNumEdit_PulseMultiplier->Value() : 1.0;
    // Texts of the other modes stay while settings are read in them.
    if (Mode == 2) {
        if (own) {
            SetStatus(RivloChannelT::kPanelQuantity, Edit_MyMeasurand->Text());
            SetUnitText(Edit_MyUnit->Text());
            MeasurandText = Edit_MyMeasurand->Text();
        } else {
            SetStatus(RivloChannelT::kPanelQuantity, T("Drehz."));
            SetUnitText(ComboBox_SpeedUnit->Text());
            MeasurandText = ComboBox_SpeedMeasurand->Text();
        }
    }
    // The multiplier belongs to the display factor, so a redraw is enough and the recorded values
    // can stay.
    RefreshChart();
}

bool TSignalFrame_Rvl::ApplySpeedParameter() {
    // Anything but item 1 is shown as the momentary value, an empty selection included.
    const int index = ComboBox_SpeedParameter->ItemIndex();
    const bool changed = index != SpeedParameter;
    SpeedParameter = index;
    SetStatus(RivloChannelT::kPanelParameter, index == 1 ? T("Mittelwert") : T("Mom."));
    return changed;
}

void TSignalFrame_Rvl::ApplySpeedUnit() {
    // An invalid position keeps the last SpeedUnit, so the index for the unit factor stays within
    // the table.
    const int index = ComboBox_SpeedUnit->ItemIndex();
    if (index >= 0 && index < static_cast<int>(signalrules::kSpeedUnitTexts.size()))
        SpeedUnit = index;
    // With an own measurand this unit is the source of the conversion, and the displayed unit is
    // the user's text; otherwise it is the displayed unit itself.
    if (HasOwnMeasurand())
        Label_SrcUnit->SetCaption("1 " + ComboBox_SpeedUnit->Text() + " ->");
    else if (Mode == 2)
        SetUnitText(ComboBox_SpeedUnit->Text());
    RefreshChart();
}

void TSignalFrame_Rvl::ApplyOwnMeasurand() {
    // The panel and MeasurandText are shared by all modes, so typing here may change them in speed
    // mode alone.
    if (Mode != 2)
        return;
    SetStatus(RivloChannelT::kPanelQuantity, Edit_MyMeasurand->Text());
    MeasurandText = Edit_MyMeasurand->Text();
}

void TSignalFrame_Rvl::ApplyOwnUnit() {
    // These two labels stand on the speed page and follow the text in every mode, unlike the
    // channel's unit below.
    Label_DstUnit->SetCaption(Edit_MyUnit->Text());
    Label_MyUnit_Offset->SetCaption(Edit_MyUnit->Text());
    if (Mode == 2)
        SetUnitText(Edit_MyUnit->Text());
}

// ------------------------------------------------------------- results

UnicodeString TSignalFrame_Rvl::GetOrderCaption() const {
    // Joins the short name and the ratio, so the entries 3 and 2 end in " 3:2". An index without a
    // short name leaves that part empty.
    const int index = ComboBox_fsParameter->ItemIndex();
    const char* kind = signalrules::OrderParameterShortText(index);
    const UnicodeString status = kind != nullptr ? T(kind) : UnicodeString();
    return status + " " + VrNumEdit_OrderNom->Text() + ":" + VrNumEdit_OrderDenom->Text();
}

double TSignalFrame_Rvl::GetDisplayFactor() const {
    // The factor from the measured to the displayed value. In speed mode it is the product of
    // multiplier and unit factor, so a multiplier of 0.5 halves the unit's factor; the offset is
    // not included and comes from GetOffset.
    switch (Mode) {
    case 0:
    case 3:
        return DisplayFactor;
    case 1:
        return OrderParameter == kOrderPhase ? signalrules::kRadiansToDegrees : DisplayFactor;
    case 2:
        return PulseMultiplier * signalrules::SpeedUnitFactor(SpeedUnit);
    default:
        return 1.0;
    }
}

int TSignalFrame_Rvl::NotifydBChange(int quantityID) {
    // Returns 1 if this frame shows the given quantity in dB and has fetched its multiplier again
    // through ApplyUnit, otherwise 0. Fixed units and speed mode clear UnitIsDB and so are passed
    // over.
    if (EngineInput() == nullptr || !UnitIsDB || analogInput->GetActiveQuantityID() != quantityID)
        return 0;
    ApplyUnit();
    return 1;
}

// This getter and the next ones read the edits directly, so a value set by code counts at once
// without an Apply call.
double TSignalFrame_Rvl::GetLowCorner() const {
    return VrNumEdit_fmin->Value();
}
double TSignalFrame_Rvl::GetHighCorner() const {
    return VrNumEdit_fmax->Value();
}
double TSignalFrame_Rvl::GetTimeWindow() const {
    return VrNumEdit_TimeWindow->Value();
}
double TSignalFrame_Rvl::GetMinSpeed() const {
    return VrNumEdit_MinSpeed->Value();
}
double TSignalFrame_Rvl::GetOffset() const {
    return VrNumEdit_Offset->Value();
}
// The orders are whole numbers: a fraction is cut off, not rounded.
int TSignalFrame_Rvl::GetOrderNumerator() const {
    return static_cast<int>(std::trunc(VrNumEdit_OrderNom->Value()));
}
int TSignalFrame_Rvl::GetOrderDenominator() const {
    return static_cast<int>(std::trunc(VrNumEdit_OrderDenom->Value()));
}

void TSignalFrame_Rvl::SetUnitText(const UnicodeString& text) {
    // The text is kept even without a channel; with one, it goes to whichever of the chart label,
    // statistics column and limit page exist, so that all name the same unit.
    UnitText = text;
    if (channel == nullptr)
        return;
    // The chart's label of the channel names the unit; the cursor read-outs
    // take it from there.
    if (channel->ValueLabel != nullptr)
        channel->ValueLabel->SetText(text);
    if (channel->StatColumn != nullptr)
        channel->StatColumn->Caption = text;
    if (channel->AlarmFrame != nullptr && channel->AlarmFrame->Label_AlarmUnit != nullptr)
        channel->AlarmFrame->Label_AlarmUnit->SetCaption(text);
}

void TSignalFrame_Rvl::SettingChanged(bool changed) {
    // A running recorder is switched on again to take over the setting; a stopped one loses the
    // data recorded under the old setting. Running is true only with a window, so the pointer
    // needs no test of its own.
    if (!changed)
        return;
    if (Running())
        window->SwitchOn();
    else
        DiscardRecording();
}

void TSignalFrame_Rvl::DiscardRecording() {
    // Does nothing while the recorder runs, so the Apply methods can call it freely and leave the
    // restart to SettingChanged.
    if (channel != nullptr && !Running() && channel->HasHistory())
        channel->ClearData();
}

void TSignalFrame_Rvl::RefreshChart() {
    // For changes that affect the display alone: without recorded values there is nothing to
    // redraw.
    if (window != nullptr && channel != nullptr && channel->HasHistory())
        window->RedrawChart();
}

// ------------------------------------------------------ page arrangement

TWinControl* TSignalFrame_Rvl::PageContent(TTabSheet* page) const {
    if (page == TabSheet_Overall)
        return ScrollBox_Overall;
    if (page == TabSheet_fs)
        return ScrollBox_fs;
    if (page == TabSheet_Speed)
        return ScrollBox_Speed;
    // The acoustic page has no scroll box, so its controls stand on the page itself.
    return page;
}

void TSignalFrame_Rvl::ArrangePage() {
    // Brings the shared controls into the layout of the current Mode. Each case must set
    // everything another mode may have moved or hidden, since the modes can follow each other in
    // any order.
    TTabSheet* page = PageControl_Signal->ActivePage();
    if (page != nullptr && PageControl_Signal->Visible())
        GroupBox_Input->SetParent(PageContent(page));

    if (window != nullptr) {
        // The start button belongs to the whole recorder: one channel that is not ready blocks it
        // and stops a recording.
        const bool ready = window->AllChannelsReady();
        if (window->VrPowerButton_Start != nullptr)
            window->VrPowerButton_Start->SetEnabled(ready);
        if (!ready)
            window->SwitchOff();
    }

    const bool analog = Mode != 2;
    for (TControl* control : {static_cast<TControl*>(Label_Inputs),
                              static_cast<TControl*>(ComboBox_Inputs),
                              static_cast<TControl*>(Label_Gain),
                              static_cast<TControl*>(ComboBox_Gain)})
        control->SetVisible(analog);
    // Restores the two limit texts that speed mode clears below.
    if (analog) {
        SetStatus(RivloChannelT::kPanelUnder, "<1%");
        SetStatus(RivloChannelT::kPanelOver, ">95%");
    }

    switch (Mode) {
    case 0:
        Label_SpeedInputs->SetVisible(false);
        ComboBox_SpeedInputs->SetVisible(false);
        // Brings back what mode 1 took to its group. The parameter label moves, but not its list,
        // because each of the two modes has a list of its own.
        for (TControl* control : {static_cast<TControl*>(Label_Measurand),
                                  static_cast<TControl*>(ComboBox_Measurand),
                                  static_cast<TControl*>(Label_Unit),
                                  static_cast<TControl*>(ComboBox_Unit),
                                  static_cast<TControl*>(Label_Parameter),
                                  static_cast<TControl*>(Label_TimeWindow),
                                  static_cast<TControl*>(VrNumEdit_TimeWindow)})
            control->SetParent(GroupBox_Measuring);
        GroupBox_Input->SetHeight(ComboBox_Gain->Top() + ComboBox_Gain->Height() + 8);
        // With the positions from the constructor this is 88 + 52 = 140.
        GroupBox_Measuring->SetHeight(GroupBox_Filter->Top() + GroupBox_Filter->Height());
        break;
    case 1:
        for (TControl* control : {static_cast<TControl*>(Label_Measurand),
                                  static_cast<TControl*>(ComboBox_Measurand),
                                  static_cast<TControl*>(Label_Unit),
                                  static_cast<TControl*>(ComboBox_Unit),
                                  static_cast<TControl*>(Label_Parameter),
                                  static_cast<TControl*>(VrNumEdit_MinSpeed)})
            control->SetParent(GroupBox_fs);
        // Speed mode gives this edit other bounds, so they are set back here.
        VrNumEdit_MinSpeed->SetBounds(158, 112, 71, VrNumEdit_MinSpeed->Height());
        // Each position builds on the one before, so keep the order. With lists 21 high: speed
        // list at 46 + 21 + 10 = 77, its label at 80, group height 77 + 21 + 8 = 106, next group
        // at 4 + 106 + 10 = 120.
        ComboBox_SpeedInputs->SetTop(ComboBox_Gain->Top() + ComboBox_Gain->Height() + 10);
        Label_SpeedInputs->SetTop(ComboBox_SpeedInputs->Top() + 3);
        Label_SpeedInputs->SetVisible(true);
        ComboBox_SpeedInputs->SetVisible(true);
        GroupBox_Input->SetHeight(ComboBox_SpeedInputs->Top() + ComboBox_SpeedInputs->Height() + 8);
        GroupBox_fs->SetTop(GroupBox_Input->Top() + GroupBox_Input->Height() + kGroupGap);
        break;
    case 2:
        // The speed input takes the place of the hidden signal input in the first row. With a list
        // 21 high the group is 18 + 21 + 8 = 47 high, and the next one starts at 4 + 47 + 10 = 61.
        Label_SpeedInputs->SetBounds(Label_Inputs->Left(), Label_Inputs->Top(), Label_Inputs->Width(),
                                     Label_Inputs->Height());
        ComboBox_SpeedInputs->SetBounds(ComboBox_Inputs->Left(), ComboBox_Inputs->Top(),
                                        ComboBox_Inputs->Width(), ComboBox_Inputs->Height());
        Label_SpeedInputs->SetVisible(true);
        ComboBox_SpeedInputs->SetVisible(true);
        // Keeps NotifydBChange from replacing the speed unit by a sensor unit.
        UnitIsDB = false;
        VrNumEdit_MinSpeed->SetParent(GroupBox_SpeedMeasurement);
        // Lined up under the unit list and level with the parameter list, which are therefore its
        // reference for all but the height.
        VrNumEdit_MinSpeed->SetBounds(ComboBox_SpeedUnit->Left(), ComboBox_SpeedParameter->Top(),
                                      ComboBox_SpeedUnit->Width(), VrNumEdit_MinSpeed->Height());
        GroupBox_Input->SetHeight(ComboBox_SpeedInputs->Top() + ComboBox_SpeedInputs->Height() + 8);
        GroupBox_SpeedMeasurement->SetTop(GroupBox_Input->Top() + GroupBox_Input->Height() + kGroupGap);
        SetStatus(RivloChannelT::kPanelSensor, T("<binär>"));
        SetStatus(RivloChannelT::kPanelGain, "");
        SetStatus(RivloChannelT::kPanelUnder, "");
        SetStatus(RivloChannelT::kPanelOver, "");
        break;
    case 3:
        Label_SpeedInputs->SetVisible(false);
        ComboBox_SpeedInputs->SetVisible(false);
        // The acoustic page has no unit list of its own, so the channel sets the unit.
        if (channel != nullptr)
            channel->SelectDecibelUnit();
        GroupBox_Input->SetHeight(ComboBox_Gain->Top() + ComboBox_Gain->Height() + 8);
        break;
    default:
        break;
    }
}

// --------------------------------------------------------------- settings

void TSignalFrame_Rvl::GetConfiguration(TStringList* list, const UnicodeString& suffix) {
    // Each entry is name, suffix and value joined as they are, so the suffix has to bring any
    // separator along. The names must match those SetConfiguration reads.
    if (list == nullptr)
        return;
    VAZInput* engine = EngineInput();
    // The input is stored by identifier, not by position, so it is found again when the list has
    // another order. An empty one is skipped on reading.
    list->Add("Input" + suffix + (engine != nullptr ? engine->GetChannelID() : UnicodeString()));
    list->Add("Gain" + suffix + IntToStr(ComboBox_Gain->ItemIndex()));
    list->Add("fmin" + suffix + VrNumEdit_fmin->Text());
    list->Add("fmax" + suffix + VrNumEdit_fmax->Text());
    if (analogInput != nullptr)
        analogInput->GetTimeIndexConfiguration(list, suffix);
    list->Add("Unit" + suffix + IntToStr(ComboBox_Unit->ItemIndex()));
    // The parameter's code, not its position, which shifts when items are hidden.
    list->Add("Parameter" + suffix + IntToStr(Parameter));
    list->Add("TimeWindow" + suffix + VrNumEdit_TimeWindow->Text());
    // The other editions have no pages for the settings that follow.
    if (Edition() != 2)
        return;
    list->Add("MeasMode" + suffix + IntToStr(Mode));
    list->Add("fsParameter" + suffix + IntToStr(OrderParameter));
    list->Add("BW" + suffix + IntToStr(Bandwidth));
    list->Add("OrderNom" + suffix + VrNumEdit_OrderNom->Text());
    list->Add("OrderDenom" + suffix + VrNumEdit_OrderDenom->Text());
    list->Add("MinSpeed" + suffix + VrNumEdit_MinSpeed->Text());
    VAZInput* speed = speedInput != nullptr ? speedInput->GetCurrentInput() : nullptr;
    list->Add("DInput" + suffix + (speed != nullptr ? speed->GetDChannelID() : UnicodeString()));
    list->Add("SpeedMeasurand" + suffix + IntToStr(ComboBox_SpeedMeasurand->ItemIndex()));
    list->Add("SpeedUnit" + suffix + IntToStr(ComboBox_SpeedUnit->ItemIndex()));
    list->Add("SpeedParameter" + suffix + IntToStr(ComboBox_SpeedParameter->ItemIndex()));
    list->Add("MyMeasurand" + suffix + Edit_MyMeasurand->Text());
    list->Add("MyUnit" + suffix + Edit_MyUnit->Text());
    list->Add("PulseMultiplier" + suffix + VrNumEdit_PulseMultiplier->Text());
    list->Add("Offset" + suffix + VrNumEdit_Offset->Text());
    Frame_Acoustic->GetConfiguration(list, suffix);
}

void TSignalFrame_Rvl::SetConfiguration(ConfigIOT& reader, const UnicodeString& suffix, int part) {
    // Part 3 reads the corners alone and notes in CornersRead whether the settings held any; part
    // 1 reads everything; other parts are ignored.
    if (part == 3) {
        CornersRead = reader.Contains("fmin" + suffix) || reader.Contains("fmax" + suffix);
        if (CornersRead)
            ReadCorners(reader, suffix);
        return;
    }
    if (part != 1)
        return;

    // The input comes first, since measurands, units and the parameters on offer depend on it. A
    // missing or unknown identifier keeps the present input.
    const UnicodeString id = reader.Read("Input" + suffix, UnicodeString());
    const int position = analogInput != nullptr && !id.IsEmpty() ? analogInput->IndexOfInputID(id) : -1;
    if (position >= 0) {
        ComboBox_Inputs->SetItemIndex(position);
        ApplyInput(true);
    }

    int gain = reader.Read("Gain" + suffix, ComboBox_Gain->ItemIndex());
    if (gain == kAutoGainCode)
        gain = kAutoGainItem;
    SelectStoredIndex(ComboBox_Gain, gain);
    ApplyGain(ComboBox_Gain);

    // After the input, because applying an input updates the corner range and would otherwise act
    // on the values just read.
    ReadCorners(reader, suffix);

    if (analogInput != nullptr && EngineInput() != nullptr) {
        SelectStoredIndex(ComboBox_Measurand,
                          analogInput->SetTimeIndexConfiguration(reader, suffix));
        ApplyMeasurand();
    }

    // After the measurand, which may hide parameters; a hidden or unknown one must not be taken.
    const int parameter = reader.Read("Parameter" + suffix, kTrueRms);
    ComboBox_Parameter->SetItemIndexOf(parameter);
    // A value the list does not offer (edition, input) falls back to the RMS.
    if (ComboBox_Parameter->GetValue() != parameter)
        ComboBox_Parameter->SetItemIndexOf(kTrueRms);
    ApplyParameter();

    // After the parameter, because ApplyParameter refills the unit list and would lose a unit
    // selected earlier.
    SelectStoredIndex(ComboBox_Unit, reader.Read("Unit" + suffix, ComboBox_Unit->ItemIndex()));
    ApplyUnit();

    VrNumEdit_TimeWindow->SetValue(reader.Read("TimeWindow" + suffix, VrNumEdit_TimeWindow->Value()));

    if (Edition() != 2)
        return;
    Frame_Acoustic->SetConfiguration(reader, suffix);
    SelectStoredIndex(ComboBox_fsParameter,
                      reader.Read("fsParameter" + suffix, ComboBox_fsParameter->ItemIndex()));
    SelectStoredIndex(ComboBox_BW, reader.Read("BW" + suffix, ComboBox_BW->ItemIndex()));
    ApplyBandwidth();
    for (VAzNumEdit* edit : {VrNumEdit_OrderNom, VrNumEdit_OrderDenom, VrNumEdit_MinSpeed}) {
        const UnicodeString key = edit == VrNumEdit_OrderNom     ? "OrderNom"
                                  : edit == VrNumEdit_OrderDenom ? "OrderDenom"
                                                                 : "MinSpeed";
        // A missing key keeps the edit's present value. A stored order of 2.7 becomes 2, while the
        // minimum speed is passed on uncut.
        const double stored = reader.Read(key + suffix, edit->Value());
        // The whole-number edits would round a stored fraction; the orders cut it off.
        edit->SetValue(edit == VrNumEdit_MinSpeed ? stored : std::trunc(stored));
    }
    if (speedInput != nullptr) {
        const UnicodeString dinput = reader.Read("DInput" + suffix, UnicodeString());
        const int found = dinput.IsEmpty() ? -1 : speedInput->IndexOfInputID(dinput);
        // Unlike the signal input, an unknown speed input falls back to the first in the list.
        SelectStoredIndex(ComboBox_SpeedInputs, found >= 0 ? found : 0);
        ApplySpeedInput();
    }
    // Before the speed unit: ApplySpeedUnit asks for the kind of measurand to decide which label
    // the unit belongs to.
    SelectStoredIndex(ComboBox_SpeedMeasurand,
                      reader.Read("SpeedMeasurand" + suffix, ComboBox_SpeedMeasurand->ItemIndex()));
    ApplySpeedMeasurand();
    SelectStoredIndex(ComboBox_SpeedParameter,
                      reader.Read("SpeedParameter" + suffix, ComboBox_SpeedParameter->ItemIndex()));
    ComboBox_SpeedParameterChange(nullptr);
    SelectStoredIndex(ComboBox_SpeedUnit,
                      reader.Read("SpeedUnit" + suffix, ComboBox_SpeedUnit->ItemIndex()));
    ApplySpeedUnit();
    if (HasOwnMeasurand()) {
        Edit_MyMeasurand->SetText(reader.Read("MyMeasurand" + suffix, UnicodeString()));
        Edit_MyUnit->SetText(reader.Read("MyUnit" + suffix, UnicodeString()));
        Label_DstUnit->SetCaption(Edit_MyUnit->Text());
        VrNumEdit_PulseMultiplier->SetValue(
            reader.Read("PulseMultiplier" + suffix, VrNumEdit_PulseMultiplier->Value()));
        VrNumEdit_Offset->SetValue(reader.Read("Offset" + suffix, VrNumEdit_Offset->Value()));
        // ApplySpeedMeasurand ran before the stored multiplier reached the edit, so the member is
        // brought up to date here.
        PulseMultiplier = VrNumEdit_PulseMultiplier->Value();
    }
    // The mode comes last, so that the channel switches with all settings in place. A number
    // without a page is ignored and the present mode stays.
    const int mode = reader.Read("MeasMode" + suffix, Mode);
    if (mode >= 0 && mode < PageControl_Signal->PageCount()) {
        Mode = mode;
        PageControl_Signal->SetActivePageIndex(mode);
        if (channel != nullptr)
            channel->ApplyMeasMode();
    }
}

void TSignalFrame_Rvl::ReadCorners(ConfigIOT& reader, const UnicodeString& suffix) {
    if (!cornerRange)
        return;
    // Both corners go in together, so neither meets the other's old value: on the way from 500 and
    // 1000 to 10 and 100, the new fmax alone would lie below the old fmin.
    const double low = reader.Read("fmin" + suffix, VrNumEdit_fmin->Value());
    const double high = reader.Read("fmax" + suffix, VrNumEdit_fmax->Value());
    if (cornerRange->ChangeLoHi(low, high) > 0) {
        cornerRange->FillValues();
        if (window != nullptr)
            window->CheckCorners(cornerRange.get(), EngineInput());
    }
}

// ---------------------------------------------------------------- handlers

void TSignalFrame_Rvl::ComboBox_InputsChange(TObject*) {
    // Without force, picking the input already in use neither restarts the recorder nor drops
    // data.
    SettingChanged(ApplyInput(false));
}

void TSignalFrame_Rvl::ComboBox_GainChange(TObject*) {
    // A new gain does not go through SettingChanged, so the recording goes on and its data stay.
    ApplyGain(ComboBox_Gain);
}

void TSignalFrame_Rvl::ComboBox_SpeedInputsChange(TObject*) {
    SettingChanged(ApplySpeedInput());
}

void TSignalFrame_Rvl::VrNumEdit_fminExit(TObject*) {
    SettingChanged(ApplyLowCorner());
}

void TSignalFrame_Rvl::VrNumEdit_fmaxExit(TObject*) {
    if (ApplyHighCorner())
        SettingChanged(true);
}

void TSignalFrame_Rvl::ComboBox_MeasurandChange(TObject*) {
    SettingChanged(ApplyMeasurand());
}

void TSignalFrame_Rvl::ComboBox_ParameterChange(TObject*) {
    SettingChanged(ApplyParameter());
}

void TSignalFrame_Rvl::ComboBox_fsParameterChange(TObject*) {
    SettingChanged(ApplyOrderParameter());
}

void TSignalFrame_Rvl::ComboBox_BWChange(TObject*) {
    SettingChanged(ApplyBandwidth());
}

void TSignalFrame_Rvl::ComboBox_UnitChange(TObject*) {
    // The unit changes the display factor and the labels, not the recorded values, so no restart
    // follows.
    ApplyUnit();
}

void TSignalFrame_Rvl::VrNumEdit_OrderExit(TObject* Sender) {
    // Leaving the field without a change must not cost the recording. A sender that is not a
    // number edit counts as a change.
    auto* edit = dynamic_cast<VAzNumEdit*>(Sender);
    if (edit != nullptr && !edit->Changed())
        return;
    SetStatus(RivloChannelT::kPanelParameter, GetOrderCaption());
    SettingChanged(true);
    DiscardRecording();
}

void TSignalFrame_Rvl::VrNumEdit_SimpleExit(TObject* Sender) {
    auto* edit = dynamic_cast<VAzNumEdit*>(Sender);
    if (edit != nullptr && !edit->Changed())
        return;
    SettingChanged(true);
    DiscardRecording();
}

void TSignalFrame_Rvl::ComboBox_SpeedMeasurandChange(TObject*) {
    ApplySpeedMeasurand();
}

void TSignalFrame_Rvl::ComboBox_SpeedParameterChange(TObject*) {
    SettingChanged(ApplySpeedParameter());
}

void TSignalFrame_Rvl::ComboBox_SpeedUnitChange(TObject*) {
    ApplySpeedUnit();
}

void TSignalFrame_Rvl::Edit_MyMeasurandChange(TObject*) {
    ApplyOwnMeasurand();
}

void TSignalFrame_Rvl::Edit_MyUnitChange(TObject*) {
    ApplyOwnUnit();
}

void TSignalFrame_Rvl::VrNumEdit_PulseMultiplierExit(TObject*) {
    // The multiplier is held in a member and has to be copied; the offset below is read from its
    // edit on demand, so there a redraw suffices.
    if (!VrNumEdit_PulseMultiplier->Changed())
        return;
    PulseMultiplier = VrNumEdit_PulseMultiplier->Value();
    RefreshChart();
}

void TSignalFrame_Rvl::VrNumEdit_OffsetExit(TObject*) {
    if (VrNumEdit_Offset->Changed())
        RefreshChart();
}

void TSignalFrame_Rvl::PageControl_SignalChange(TObject*) {
    if (channel == nullptr) {
        // Without a channel the page alone sets the mode.
        Mode = PageControl_Signal->ActivePageIndex();
        ArrangePage();
        return;
    }
    // With a channel, the channel applies the new mode, and its result decides whether the
    // recording restarts or is dropped.
    SettingChanged(channel->ApplyMeasMode());
}
