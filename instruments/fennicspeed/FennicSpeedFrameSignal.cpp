/*
 * Offers the choices for one speed channel on three tabs and passes them on to the channel, its
 * input selection and the status bar. Events enter through thin handlers that call a matching
 * Changed method; several of these report whether anything changed, and ApplyChange then calls
 * SwitchOn on a running form or resets idle data. Bind sets the shared pointers to channel, form
 * and inputs, and Init fills the lists and creates EdgeRange, so both are needed before the edge
 * fields respond. The active input reports its own changes through notification methods, which
 * update the boxes. Saving and loading work on the same fields and end in the same mode change as
 * a click.
 */
#include "FennicSpeedFrameSignal.h"

#include "FennicSpeedChannel.h"
#include "FennicSpeedForm.h"
#include "FrameControls.h"
#include "Inihelper.h"
#include "InstrumentChannel.h"
#include "Numinputhelper.h"
#include "Sensor.h"
#include "SysUtils.h"
#include "Translate.h"
#include "VAZInput.h"

#include <array>
#include <cmath>

namespace {

using fennicspeed::T;

// List positions 0 to 2 equal the gain index of the input, but "Auto" sits at position 3 while the
// input expects 4. Position and index must be converted for this one entry.
constexpr int kAutoGainPosition = 3;
// The gain index of automatic ranging, also how older settings store it.
constexpr int kAutoGainIndex = 4;
constexpr double kEdgeGap = 1.0;
// Above this configuration version the order is stored as two numbers.
constexpr int kOrderPairVersion = 107;

// Status bar panels the frame writes.
constexpr int kPanelMeasurand = 2;
constexpr int kPanelGain = 4;
constexpr int kPanelFilter = 7;

// Value kinds of the order modes, by list position.
constexpr std::array<int, 3> kOrderKinds = {1, 5, 4};
// Runs parallel to kOrderKinds, so both need the same length and order. Position 2 shows
// "Spitze-Spitze Wert" and stands for kind 4.
constexpr std::array<const char*, 3> kOrderKindTexts = {"Spitzenwert", "Echter Effektivwert",
                                                         "Spitze-Spitze Wert"};
// Here the position is the value kind itself. The kind is also what the settings store, so
// reordering these texts would change the meaning of saved values.
constexpr std::array<const char*, 6> kSumKindTexts = {
    "Momentanwert",        "Spitzenwert absolut", "Spitzenwert positiv",
    "Spitzenwert negativ", "Spitze-Spitze Wert",  "Echter Effektivwert"};
// Start value of ValueKind and the fallback of the order modes, where it sits at position 1.
constexpr int kTrueRms = 5;
// Weighting items by value; B and D are listed but hidden.
constexpr std::array<const char*, 5> kWeightingTexts = {"lin", "A", "B", "C", "D"};

// Panel positions in the filter page.
constexpr int kPanelLeft = 225;
// Filter panel height of 40 plus a gap of 2.
constexpr int kOrderBelowFilter = 42;
constexpr int kSumFilterTop = 32;

TLabel* MakeLabel(TComponent* owner, TWinControl* parent, const char* name, const char* caption,
                  int left, int top, int width = 100) {
    return PlaceControl<TLabel>(owner, parent, name, left, top, width, 16, caption);
}

// The weighting shown in the status bar; empty for values it does not show.
UnicodeString WeightingText(int value) {
    // The empty result also serves as a validity test: WeightingChanged then leaves the status
    // text alone, and SetConfiguration rejects the value. It covers the hidden entries 2 and 4 as
    // well as -1.
    switch (value) {
    case 0: return "lin";
    case 1: return "A";
    case 3: return "C";
    default: return {};
    }
}

} // namespace

// Creates the controls and connects their events, but fills no gain or weighting list and touches
// no channel; that is left to Init.
TFrame_SignalFyxS::TFrame_SignalFyxS(TComponent* AOwner) : TFennicFrame(AOwner) {
    SetBounds(0, 0, 440, 160);
    PageControl1 = PlaceControl<TPageControl>(this, this, "PageControl1", 0, 0, 440, 160);
    PageControl1->SetAlign(alClient);
    // The sheet gets its page control before the caption, and the frame is the owner of each
    // sheet.
    auto page = [this](const char* name, const char* caption) {
        auto* sheet = new TTabSheet(this);
        sheet->SetName(name);
        sheet->SetPageControl(PageControl1);
        sheet->SetCaption(caption);
        return sheet;
    };
    TabSheet1 = page("TabSheet1", "Signaleingang");
    TabSheet2 = page("TabSheet2", "Filter");
    TabSheet3 = page("TabSheet3", "Messung");

    Label_Input_1 = MakeLabel(this, TabSheet1, "Label_Input_1", "Signalquelle", 8, 12);
    ComboBox_Inputs = PlaceDropDownList(this, TabSheet1, "ComboBox_Inputs", 120, 10);
    ComboBox_Inputs->SetWidth(280);
    Label_Gain_1 = MakeLabel(this, TabSheet1, "Label_Gain_1", "Verstärkung", 8, 42);
    ComboBox_Gain = PlaceDropDownList(this, TabSheet1, "ComboBox_Gain", 120, 40);

    ScrollBox_Filter = PlaceControl<TScrollBox>(this, TabSheet2, "ScrollBox_Filter", 0, 0, 478, 66);
    ScrollBox_Filter->SetAlign(alClient);
    TWinControl* filter = ScrollBox_Filter;
    RadioButton_Order = PlaceControl<TRadioButton>(this, filter, "RadioButton_Order", 8, 8, 210, 17,
                                                   "Ordnungsanalyse");
    RadioButton_PrefilteredOrder =
        PlaceControl<TRadioButton>(this, filter, "RadioButton_PrefilteredOrder", 8, 30, 210, 17,
                                   "Ordnungsanalyse mit Vorfilterung");
    RadioButton_Sum = PlaceControl<TRadioButton>(this, filter, "RadioButton_Sum", 8, 52, 210, 17,
                                                 "Summenkennwert");
    RadioButton_Acoustic = PlaceControl<TRadioButton>(this, filter, "RadioButton_Acoustic", 8, 74,
                                                      210, 17, "Akustikkennwert");
    // The click handlers are assigned further down, so this first check does not start a mode
    // change while controls are still missing.
    RadioButton_Order->SetChecked(true);

    // The filter, order and weighting panels all start on the same spot, right of the radio
    // buttons, which end at 218. OpModeChanged decides which of them show and moves them apart.
    Panel_Filter = PlaceControl<TPanel>(this, filter, "Panel_Filter", kPanelLeft, 0, 200, 40);
    Label_fmin = MakeLabel(this, Panel_Filter, "Label_fmin", "fmin [Hz]", 0, 2, 90);
    VrNumEdit_fmin = PlaceNumberEdit(this, Panel_Filter, "VrNumEdit_fmin", 3, 0.1, 10.0, 999.0, 0, 18);
    Label_fMax = MakeLabel(this, Panel_Filter, "Label_fMax", "fmax [Hz]", 100, 2, 90);
    VrNumEdit_fmax =
        PlaceNumberEdit(this, Panel_Filter, "VrNumEdit_fmax", 3, 11.0, 1000.0, 40000.0, 100, 18);

    Panel_Order = PlaceControl<TPanel>(this, filter, "Panel_Order", kPanelLeft, 0, 200, 40);
    Label_Order = MakeLabel(this, Panel_Order, "Label_Order", "Ordnung", 0, 2, 90);
    VrNumEdit_OrderNom =
        PlaceNumberEdit(this, Panel_Order, "VrNumEdit_OrderNom", 0, 1.0, 1.0, 1000.0, 0, 18);
    Label_Divide_1 = MakeLabel(this, Panel_Order, "Label_Divide_1", ":", 76, 20, 10);
    VrNumEdit_OrderDen =
        PlaceNumberEdit(this, Panel_Order, "VrNumEdit_OrderDen", 0, 1.0, 1.0, 1000.0, 88, 18);

    Panel_Weighing = PlaceControl<TPanel>(this, filter, "Panel_Weighing", kPanelLeft, 0, 200, 40);
    Label_Weighing = MakeLabel(this, Panel_Weighing, "Label_Weighing", "Bewertungsfilter", 0, 2, 150);
    ComboBox_Weighing =
        PlaceControl<TComboBoxWithIndex>(this, Panel_Weighing, "ComboBox_Weighing", 0, 18, 150, 21);
    // With this style the box asks for each entry to be painted; the OnDrawItem handler below
    // hands that back to the box's own DrawItem.
    ComboBox_Weighing->SetStyle(csOwnerDrawFixed);
    Panel_Weighing->SetVisible(false);

    // Two rows fit the page: the unit beside the measurand.
    Label_Measurand = MakeLabel(this, TabSheet3, "Label_Measurand", "Messgröße", 8, 12, 70);
    ComboBox_Measurand = PlaceDropDownList(this, TabSheet3, "ComboBox_Measurand", 80, 10);
    Label_Unit = MakeLabel(this, TabSheet3, "Label_Unit", "Einheit", 244, 12, 54);
    ComboBox_Unit = PlaceDropDownList(this, TabSheet3, "ComboBox_Unit", 300, 10);
    Label_Parameter = MakeLabel(this, TabSheet3, "Label_Parameter", "Kennwert", 8, 42, 70);
    ComboBox_Parameter = PlaceDropDownList(this, TabSheet3, "ComboBox_Parameter", 80, 40);

    // The handlers capture the frame by pointer, so they may only run while the frame exists.
    ComboBox_Inputs->OnChange = [this](TObject* s) { ComboBox_InputsChange(s); };
    ComboBox_Gain->OnChange = [this](TObject* s) { ComboBox_GainChange(s); };
    ComboBox_Measurand->OnChange = [this](TObject* s) { ComboBox_MeasurandChange(s); };
    ComboBox_Unit->OnChange = [this](TObject* s) { ComboBox_UnitChange(s); };
    ComboBox_Parameter->OnChange = [this](TObject* s) { ComboBox_ParameterChange(s); };
    ComboBox_Weighing->OnChange = [this](TObject* s) { ComboBox_WeighingChange(s); };
    ComboBox_Weighing->OnDrawItem = [this](TWinControl*, int i, TRect& r, TOwnerDrawState st) {
        ComboBox_Weighing->DrawItem(i, r, st);
    };
    // One handler is enough for the four buttons, because the mode is read from their checked
    // states and not from the sender.
    for (TRadioButton* button :
         {RadioButton_Order, RadioButton_PrefilteredOrder, RadioButton_Sum, RadioButton_Acoustic})
        button->OnClick = [this](TObject* s) { RadioButton_OrderClick(s); };
    // Number fields report when the focus leaves them, so half-typed numbers do not reach the
    // channel.
    VrNumEdit_OrderNom->OnExit = [this](TObject* s) { VrNumEdit_OrderExit(s); };
    VrNumEdit_OrderDen->OnExit = [this](TObject* s) { VrNumEdit_OrderExit(s); };
    VrNumEdit_fmin->OnExit = [this](TObject* s) { VrNumEdit_fminExit(s); };
    VrNumEdit_fmax->OnExit = [this](TObject* s) { VrNumEdit_fmaxExit(s); };

    PageControl1->SetActivePage(TabSheet1);
    EndLoading();
}

TFrame_SignalFyxS::~TFrame_SignalFyxS() = default;

// Passing nullptr clears every pointer, after which ActiveInput returns nullptr and the methods
// that need an input return early. ActiveInput goes by Input24.
void TFrame_SignalFyxS::Bind(FennicSpeedChannel* channel) {
    Channel = channel;
    Form = channel != nullptr ? channel->Form : nullptr;
    Input24 = channel != nullptr ? channel->GetSelection(InputKind::In24) : nullptr;
    Input10 = channel != nullptr ? channel->GetSelection(InputKind::In10) : nullptr;
    Input1 = channel != nullptr ? channel->GetSelection(InputKind::In1) : nullptr;
}

// Puts the frame into its start state. Until EdgeRange is created here, FminChanged and
// FmaxChanged return false and SetConfiguration skips the edges.
void TFrame_SignalFyxS::Init() {
    TranslateComponent(this, SpeedDomain);
    ComboBox_Gain->Items()->Clear();
    for (const char* gain : {"1", "10", "100", "Auto"})
        ComboBox_Gain->Items()->Add(gain);
    ComboBox_Gain->SetItemIndex(0);

    // Must be set before OpModeChanged, which looks this kind up to select the entry of the
    // parameter list.
    ValueKind = kTrueRms;
    if (Channel != nullptr)
        Channel->OpMode = FennicSpeedChannel::ModeSum;
    // Takes the mode from the radio buttons, then arranges the panels and fills the parameter list
    // for it.
    OpModeChanged();

    VrNumEdit_OrderNom->SetValue(1.0);
    VrNumEdit_OrderDen->SetValue(1.0);
    OrderChanged();

    // SetupValues takes the three numbers in the reverse order of PlaceNumberEdit: 999, 10, 0.1
    // here against 0.1, 10, 999 in the constructor.
    VrNumEdit_fmin->SetupValues(999.0, 10.0, 0.1);
    VrNumEdit_fmax->SetupValues(40000.0, 1000.0, 11.0);
    EdgeRange = std::make_unique<RangeInputT>();
    EdgeRange->SetValues(VrNumEdit_fmin, VrNumEdit_fmax, kEdgeGap);

    // Each entry carries its index in kWeightingTexts as its value, so the stored number keeps its
    // meaning although B and D are not shown.
    const int list = ComboBox_Weighing->AppendList();
    for (std::size_t value = 0; value < kWeightingTexts.size(); ++value) {
        const bool shown = value != 2 && value != 4;
        ComboBox_Weighing->AppendItem(list, kWeightingTexts[value], static_cast<int>(value),
                                      clWindowText, clWindow, shown);
    }
    ComboBox_Weighing->ActivateList(list);
    // Position 1 is "A" whether or not hidden entries are counted, since both hidden ones come
    // later in the list.
    ComboBox_Weighing->SetItemIndex(1);
}

// ---------------------------------------------------------------- helpers

VAZInput* TFrame_SignalFyxS::ActiveInput() const {
    // May be nullptr even with a selection bound, so callers test the result before using it.
    return Input24 != nullptr ? Input24->GetCurrentInput() : nullptr;
}

Sensor* TFrame_SignalFyxS::ActiveSensor() const {
    VAZInput* input = ActiveInput();
    return input != nullptr ? input->GetSensor() : nullptr;
}

void TFrame_SignalFyxS::SetStatus(int panel, const UnicodeString& text) {
    if (Channel != nullptr)
        Channel->SetStatusText(panel, text);
}

// Disables the power button while the channel cannot measure and switches off a form that is still
// running then. OpModeChanged calls it on each mode change, OnSensorChange only in acoustic mode.
void TFrame_SignalFyxS::UpdateStartButton() {
    if (Form == nullptr || Channel == nullptr || Form->VrPowerButton1 == nullptr)
        return;
    const bool can = Channel->CanMeasure();
    Form->VrPowerButton1->SetEnabled(can);
    if (!can && Form->IsRunning())
        Form->SwitchOff();
}

// The acoustic mode leaves the list empty. The order of the entries has to match the way
// ParameterChanged turns a position into a value kind.
void TFrame_SignalFyxS::FillParameterList(int mode) {
    ComboBox_Parameter->Items()->Clear();
    if (mode == FennicSpeedChannel::ModeSum) {
        for (const char* text : kSumKindTexts)
            ComboBox_Parameter->Items()->Add(T(text));
    } else if (mode != FennicSpeedChannel::ModeAcoustic) {
        for (const char* text : kOrderKindTexts)
            ComboBox_Parameter->Items()->Add(T(text));
    }
}

// ---------------------------------------------------------------- choices

bool TFrame_SignalFyxS::InputChanged(bool force) {
    if (Input24 == nullptr)
        return false;
    // A result above 0 counts as a change. With force the rest runs for an unchanged input too,
    // which loading uses to refresh corners and name; a missing input still ends in false.
    const int result = Input24->ChangeInput(ComboBox_Inputs->ItemIndex());
    VAZInput* input = ActiveInput();
    if ((result <= 0 && !force) || input == nullptr)
        return false;
    if (Form != nullptr)
        Form->UpdateCorners(EdgeRange.get(), input);
    if (Channel != nullptr)
        Channel->UpdateInputName(input);
    ResetIfIdle();
    return true;
}

// A null sender means the input itself reported a change: the gain is not written back, only the
// status text is renewed.
bool TFrame_SignalFyxS::GainChanged(TObject* sender) {
    VAZInput* input = ActiveInput();
    if (input == nullptr)
        return false;
    if (sender != nullptr) {
        // Position 3 becomes index 4, positions 0 to 2 are passed on as they are, and -1 for no
        // selection sets nothing.
        const int position = ComboBox_Gain->ItemIndex();
        if (position == kAutoGainPosition)
            input->SetGain(kAutoGainIndex);
        else if (position >= 0 && position < kAutoGainPosition)
            input->SetGain(static_cast<unsigned char>(position));
    }
    // The gain is read back from the input and is an exponent of ten, so index 2 shows as 100.
    SetStatus(kPanelGain, T("V: ") + FloatToStr(std::pow(10.0, input->GetGain())));
    return true;
}

// Rebuilds the unit list for the chosen measurand and returns whether the measurand changed. Idle
// data is reset in either case.
bool TFrame_SignalFyxS::MeasurandChanged() {
    VAZInput* input = ActiveInput();
    if (input == nullptr)
        return false;
    const bool changed = Input24->SetActiveMeasurandIndex(ComboBox_Measurand->ItemIndex()) == 1;
    // Read after the measurand is set, because the units and names fetched below belong to the
    // newly active index.
    const int k = Input24->GetActiveTimeIndex();
    ComboBox_Unit->Items()->Clear();
    const bool acoustic = Channel != nullptr && Channel->OpMode == FennicSpeedChannel::ModeAcoustic;
    if (Sensor* sensor = input->GetSensor()) {
        // The acoustic mode names its measurand itself.
        SetStatus(kPanelMeasurand, acoustic ? T("Schall") : sensor->GetQuantityShortName(k));
        const int units = sensor->GetUnitCount(k);
        for (int i = 0; i < units; ++i)
            ComboBox_Unit->Items()->Add(sensor->GetQuantityUnit(k, static_cast<unsigned>(i)));
        // Brings back the unit the selection holds for this measurand; UnitChanged then passes it
        // on to the channel.
        SelectStoredIndex(ComboBox_Unit, Input24->GetActiveUnit(k));
        UnitChanged();
    }
    // Comes after UnitChanged so that decibels have the last word in acoustic mode. The acoustic
    // flag already implies a channel.
    if (acoustic)
        Channel->ForceDecibel();
    ResetIfIdle();
    return changed;
}

// Stores the unit for the active measurand and gives the channel the matching multiplier before
// its unit text is renewed.
void TFrame_SignalFyxS::UnitChanged() {
    Sensor* sensor = ActiveSensor();
    if (sensor == nullptr)
        return;
    const int k = Input24->GetActiveTimeIndex();
    const int unit = ComboBox_Unit->ItemIndex();
    // An empty unit list has no selection; the unit and multiplier set earlier then stay.
    if (unit < 0)
        return;
    Input24->SetActiveUnit(k, unit);
    if (Channel != nullptr) {
        Channel->UnitMultiplier = sensor->GetQuantityMultiplier(k, static_cast<unsigned>(unit));
        Channel->ApplyUnitText();
    }
}

// Turns the list position into a value kind. In the sum mode they are equal, while in the order
// modes kOrderKinds maps them, so position 0 gives 1 and position 2 gives 4. Without a selection,
// and in acoustic mode, ValueKind stays as it was, so it survives a detour through that mode.
void TFrame_SignalFyxS::ParameterChanged() {
    const int mode = Channel != nullptr ? Channel->OpMode : GetOpModeFromButtons();
    const int position = ComboBox_Parameter->ItemIndex();
    if (mode == FennicSpeedChannel::ModeSum) {
        if (position >= 0 && position < static_cast<int>(kSumKindTexts.size()))
            ValueKind = position;
    } else if (mode != FennicSpeedChannel::ModeAcoustic) {
        if (position >= 0 && position < static_cast<int>(kOrderKinds.size()))
            ValueKind = kOrderKinds[static_cast<std::size_t>(position)];
    }
    if (Channel != nullptr)
        Channel->ApplyParameter();
}

// Reads the mode from the buttons, stores it and rebuilds whatever depends on it. The result tells
// whether the mode differs from the one the channel held; without a channel the old mode counts as
// -1.
bool TFrame_SignalFyxS::OpModeChanged() {
    const int old = Channel != nullptr ? Channel->OpMode : -1;
    const int mode = GetOpModeFromButtons();
    // The acoustic branch below does not refill this list, so it has to be emptied here.
    ComboBox_Parameter->Items()->Clear();
    if (Channel != nullptr)
        Channel->OpMode = mode;
    // Placed after the mode is stored, since the question whether measuring is possible goes to
    // the channel.
    UpdateStartButton();

    switch (mode) {
    case FennicSpeedChannel::ModeOrder:
    case FennicSpeedChannel::ModeOrderPrefilter: {
        const bool prefilter = mode == FennicSpeedChannel::ModeOrderPrefilter;
        Panel_Order->SetVisible(true);
        Panel_Filter->SetVisible(prefilter);
        Panel_Filter->SetTop(0);
        Panel_Order->SetTop(prefilter ? kOrderBelowFilter : 0);
        Panel_Weighing->SetVisible(false);
        TabSheet3->SetTabVisible(true);
        // Also rewrites the filter panel of the status bar, where another mode may have left "Sum"
        // or a weighting.
        OrderChanged();
        FillParameterList(mode);
        // Position 1 is the true RMS entry and stays chosen if the kind has no match. Kind 4 is
        // found at position 2; kind 2 exists only in the sum mode, so position stays 1 and
        // ValueKind becomes 5.
        int position = 1;
        for (std::size_t i = 0; i < kOrderKinds.size(); ++i)
            if (kOrderKinds[i] == ValueKind)
                position = static_cast<int>(i);
        if (kOrderKinds[static_cast<std::size_t>(position)] != ValueKind)
            ValueKind = kTrueRms;
        ComboBox_Parameter->SetItemIndex(position);
        MeasurandChanged();
        break;
    }
    case FennicSpeedChannel::ModeSum:
        Panel_Filter->SetTop(kSumFilterTop);
        Panel_Filter->SetVisible(true);
        Panel_Order->SetVisible(false);
        Panel_Weighing->SetVisible(false);
        TabSheet3->SetTabVisible(true);
        SetStatus(kPanelFilter, T("Sum"));
        FillParameterList(mode);
        // No search is needed here, as the sum list is ordered by value kind.
        ComboBox_Parameter->SetItemIndex(ValueKind);
        MeasurandChanged();
        break;
    // This is the acoustic mode, the only other result GetOpModeFromButtons can give.
    default:
        Panel_Filter->SetVisible(false);
        Panel_Order->SetVisible(false);
        Panel_Weighing->SetLeft(kPanelLeft);
        Panel_Weighing->SetVisible(true);
        TabSheet3->SetTabVisible(false);
        // MeasurandChanged writes this text only when there is a sensor, so it is set here for an
        // input without one.
        SetStatus(kPanelMeasurand, T("Schall"));
        if (Channel != nullptr)
            Channel->ForceDecibel();
        MeasurandChanged();
        WeightingChanged();
        break;
    }
    // The position was chosen from ValueKind, so reading it back leaves the kind unchanged; the
    // call is needed to have the channel apply it.
    ParameterChanged();
    return old != mode;
}

// Copies the order to the channel as numerator and denominator and compares both exactly. Without
// a channel there is nothing to compare with, and the result is true.
bool TFrame_SignalFyxS::OrderChanged() {
    const double nom = VrNumEdit_OrderNom->Value();
    const double den = VrNumEdit_OrderDen->Value();
    bool changed = true;
    if (Channel != nullptr) {
        changed = Channel->OrderNom != nom || Channel->OrderDen != den;
        Channel->OrderNom = nom;
        Channel->OrderDen = den;
    }
    // Written even for an unchanged order, because OpModeChanged relies on it to replace the text
    // of the previous mode.
    SetStatus(kPanelFilter, VrNumEdit_OrderNom->Text() + ":" + VrNumEdit_OrderDen->Text());
    if (changed)
        Invalidate();
    return changed;
}

bool TFrame_SignalFyxS::FminChanged(bool force) {
    if (EdgeRange == nullptr)
        return false;
    // A result of 0 or less means the low edge did not change, and then only force carries on.
    if (EdgeRange->ChangeLo() <= 0 && !force)
        return false;
    if (Form != nullptr && ActiveInput() != nullptr)
        Form->CheckCorners(EdgeRange.get(), ActiveInput());
    ResetIfIdle();
    return true;
}

bool TFrame_SignalFyxS::FmaxChanged(bool force) {
    if (EdgeRange == nullptr)
        return false;
    if (EdgeRange->ChangeHi() <= 0 && !force)
        return false;
    ResetIfIdle();
    return true;
}

// Renews the status text first and compares afterwards, so a return to acoustic mode shows the
// weighting again although the value is the same.
bool TFrame_SignalFyxS::WeightingChanged() {
    const int value = ComboBox_Weighing->GetValue();
    const UnicodeString text = WeightingText(value);
    if (!text.IsEmpty())
        SetStatus(kPanelFilter, text);
    // A negative value means no entry is selected; the last weighting is kept.
    if (value < 0 || value == Weighting)
        return false;
    Weighting = value;
    return true;
}

// ---------------------------------------------------------- notifications

void TFrame_SignalFyxS::OnGainChange(VAZInput* input) {
    // Other inputs may report too; only the one shown in this frame may alter its boxes.
    if (input == nullptr || input != ActiveInput())
        return;
    // Under automatic ranging the gain moves by itself, and the box must keep showing "Auto"
    // meanwhile.
    if (!input->IsAutoRanged())
        SelectStoredIndex(ComboBox_Gain, input->GetGain());
    // The null sender keeps the reported gain from being set on the input once more.
    GainChanged(nullptr);
}

void TFrame_SignalFyxS::OnAutoRangeChange(VAZInput* input) {
    if (input == nullptr || input != ActiveInput())
        return;
    // Unlike a plain gain change, this may switch the box into or out of the "Auto" entry.
    if (input->IsAutoRanged())
        ComboBox_Gain->SetItemIndex(kAutoGainPosition);
    else
        SelectStoredIndex(ComboBox_Gain, input->GetGain());
    GainChanged(nullptr);
}

// A new sensor brings other measurands and units, so the lists are rebuilt from the top: measurand
// texts, then the selected measurand, then its units through MeasurandChanged.
void TFrame_SignalFyxS::OnSensorChange(VAZInput* input) {
    if (input == nullptr || input != ActiveInput())
        return;
    if (Channel != nullptr)
        Channel->UpdateSensorStatus();
    Input24->NotifySensorChange(Form == nullptr || Form->Variant != 2);
    ComboBox_Measurand->Items()->SetText(Input24->GetMeasurandStrings());
    if (Channel != nullptr && Channel->OpMode == FennicSpeedChannel::ModeAcoustic) {
        UpdateStartButton();
        Channel->ForceDecibel();
    }
    // Has to follow the new list texts, as the index refers to them.
    ComboBox_Measurand->SetItemIndex(Input24->GetActiveMeasurandIndex());
    MeasurandChanged();
}

void TFrame_SignalFyxS::OnDecibelChange(int quantity) {
    if (ActiveInput() == nullptr || Channel == nullptr)
        return;
    // Only the quantity now shown, and only while the channel works in decibels, needs its
    // multiplier and unit text renewed.
    if (Input24->GetActiveQuantityID() == quantity && Channel->IsDecibel)
        UnitChanged();
}

// Common end of the handlers whose choice affects the measured data. A running form gets SwitchOn
// again, an idle one has its data reset; an unchanged choice does neither.
void TFrame_SignalFyxS::ApplyChange(bool changed) {
    if (!changed)
        return;
    if (Form != nullptr && Form->IsRunning())
        Form->SwitchOn();
    else
        ResetIfIdle();
}

void TFrame_SignalFyxS::ResetIfIdle() {
    // A missing form counts as idle. While the form runs, the data is left alone.
    if (Channel != nullptr && (Form == nullptr || !Form->IsRunning()))
        Channel->ResetData();
}

// ------------------------------------------------------------ description

UnicodeString TFrame_SignalFyxS::GetDescription() const {
    // Builds the text from the control captions, so it follows the translation. An order reads
    // like "Ordnungsanalyse, Ordnung 1:2".
    const int mode = Channel != nullptr ? Channel->OpMode : GetOpModeFromButtons();
    switch (mode) {
    case FennicSpeedChannel::ModeOrder:
    case FennicSpeedChannel::ModeOrderPrefilter: {
        const TRadioButton* button =
            mode == FennicSpeedChannel::ModeOrder ? RadioButton_Order : RadioButton_PrefilteredOrder;
        return button->Caption() + ", " + Label_Order->Caption() + " " + VrNumEdit_OrderNom->Text() +
               ":" + VrNumEdit_OrderDen->Text();
    }
    case FennicSpeedChannel::ModeSum:
        return RadioButton_Sum->Caption() + ", " + VrNumEdit_fmin->Text() + " Hz" + " .. " +
               VrNumEdit_fmax->Text() + " Hz";
    case FennicSpeedChannel::ModeAcoustic:
        return RadioButton_Acoustic->Caption();
    // Reached when the channel holds no known mode, such as the -1 that SetConfiguration sets for
    // a moment.
    default:
        return {};
    }
}

int TFrame_SignalFyxS::GetOpModeFromButtons() const {
    if (RadioButton_Order->Checked())
        return FennicSpeedChannel::ModeOrder;
    if (RadioButton_PrefilteredOrder->Checked())
        return FennicSpeedChannel::ModeOrderPrefilter;
    if (RadioButton_Sum->Checked())
        return FennicSpeedChannel::ModeSum;
    // Also the answer when none of the four buttons is checked.
    return FennicSpeedChannel::ModeAcoustic;
}

// --------------------------------------------------------------- settings

void TFrame_SignalFyxS::GetConfiguration(TStringList* list, const UnicodeString& suffix) {
    if (list == nullptr)
        return;
    // The suffix goes between key and equals sign, so several channels can share one list: with
    // suffix "2" the gain is stored as "Gain2=...".
    const UnicodeString eq = suffix + "=";
    list->Add("Input" + eq + (Input24 != nullptr ? Input24->GetActiveChannelID() : UnicodeString()));
    // Saves the list position, so "Auto" is written as 3; SetConfiguration accepts 3 as well as
    // the older 4.
    list->Add("Gain" + eq + IntToStr(ComboBox_Gain->ItemIndex()));
    list->Add("fmin" + eq + VrNumEdit_fmin->Text());
    list->Add("fmax" + eq + VrNumEdit_fmax->Text());
    if (Input24 != nullptr)
        Input24->GetTimeIndexConfiguration(list, eq);
    list->Add("Unit" + eq + IntToStr(ComboBox_Unit->ItemIndex()));
    // Saves the value kind and not the list position: the third entry of an order mode is written
    // as 4.
    list->Add("Parameter" + eq + IntToStr(ValueKind));
    list->Add("OpMode" + eq + IntToStr(Channel != nullptr ? Channel->OpMode : GetOpModeFromButtons()));
    list->Add("OrderNom" + eq + VrNumEdit_OrderNom->Text());
    list->Add("OrderDen" + eq + VrNumEdit_OrderDen->Text());
    list->Add("AcousticWeighing" + eq + IntToStr(Weighting));
}

void TFrame_SignalFyxS::SetConfiguration(ConfigIOT* reader, const UnicodeString& suffix) {
    // The order of the steps below matters: the input decides the measurands, the measurand
    // decides the units, and the mode comes last because it selects its parameter entry from the
    // loaded kind. Missing keys mostly fall back to the present values.
    if (reader == nullptr)
        return;
    ConfigIOT& config = *reader;

    if (Input24 != nullptr) {
        const int position = Input24->IndexOfInputID(config.Read("Input" + suffix, ""));
        // An ID that is not in the list leaves the present input selected.
        if (position >= 0) {
            ComboBox_Inputs->SetItemIndex(position);
            InputChanged(true);
        }
    }

    int gain = config.Read("Gain" + suffix, ComboBox_Gain->ItemIndex());
    if (gain == kAutoGainIndex)
        gain = kAutoGainPosition;
    SelectStoredIndex(ComboBox_Gain, gain);
    GainChanged(ComboBox_Gain);

    if (ActiveInput() != nullptr) {
        ComboBox_Measurand->SetItemIndex(Input24->SetTimeIndexConfiguration(config, suffix));
        MeasurandChanged();
    }

    // Must follow MeasurandChanged, which refills the unit list and would overwrite the selection
    // made here.
    SelectStoredIndex(ComboBox_Unit, config.Read("Unit" + suffix, ComboBox_Unit->ItemIndex()));
    UnitChanged();

    const int kind = config.Read("Parameter" + suffix, ValueKind);
    // The kind is later used directly as a position in the sum list, so values outside 0 to 5 are
    // dropped.
    if (kind >= 0 && kind < static_cast<int>(kSumKindTexts.size()))
        ValueKind = kind;

    if (Form != nullptr && Form->GetConfigVersion(reader) > kOrderPairVersion) {
        VrNumEdit_OrderNom->SetValue(config.Read("OrderNom" + suffix, VrNumEdit_OrderNom->Value()));
        VrNumEdit_OrderDen->SetValue(config.Read("OrderDen" + suffix, VrNumEdit_OrderDen->Value()));
    } else {
        // Older settings kept one whole order; 0 stood for the half order.
        const double order = config.Read("Order" + suffix, 1.0);
        // An old order of 3 becomes 3:1, and 0 becomes 1:2.
        VrNumEdit_OrderNom->SetValue(order != 0 ? order : 1.0);
        VrNumEdit_OrderDen->SetValue(order != 0 ? 1.0 : 2.0);
    }

    const int weighting = config.Read("AcousticWeighing" + suffix, Weighting);
    // Accepts only the weightings the list shows; for 2, 4 or unknown numbers the present one
    // stays.
    if (!WeightingText(weighting).IsEmpty()) {
        Weighting = weighting;
        // Selects by value, since the number need not equal the visible position: "C" has value 3
        // but is the third entry shown.
        ComboBox_Weighing->SetItemIndexOf(weighting);
    }
    // Writes the weighting into the status bar whatever the mode is; the mode change at the end
    // puts the fitting text there.
    WeightingChanged();

    if (EdgeRange != nullptr) {
        const double lo = config.Read("fmin" + suffix, VrNumEdit_fmin->Value());
        const double hi = config.Read("fmax" + suffix, VrNumEdit_fmax->Value());
        // Both edges go in with one call, as a new low edge may lie above the old high one, for
        // example when 10 to 100 becomes 500 to 2000.
        if (EdgeRange->ChangeLoHi(lo, hi) > 0) {
            EdgeRange->FillValues();
            if (Form != nullptr && ActiveInput() != nullptr)
                Form->CheckCorners(EdgeRange.get(), ActiveInput());
        }
    }

    // Checking a radio button runs its click; the mode is taken once below.
    loadingMode_ = true;
    // The default of -1 marks a missing key and leads to the older keys below. An unknown number
    // from 0 up leaves the buttons as they are.
    const int mode = config.Read("OpMode" + suffix, -1);
    switch (mode) {
    case FennicSpeedChannel::ModeOrder: RadioButton_Order->SetChecked(true); break;
    case FennicSpeedChannel::ModeSum: RadioButton_Sum->SetChecked(true); break;
    case FennicSpeedChannel::ModeOrderPrefilter: RadioButton_PrefilteredOrder->SetChecked(true); break;
    case FennicSpeedChannel::ModeAcoustic: RadioButton_Acoustic->SetChecked(true); break;
    default:
        // Older settings: both keys are read against the buttons as they
        // are, before either changes them, and without them the mode stays.
        if (mode < 0 && (config.Contains("OrderButton" + suffix) ||
                         config.Contains("PreFilter" + suffix))) {
            // Prefiltering wins if both old keys are set; if neither is, the sum mode is chosen.
            const bool order = config.Read("OrderButton" + suffix, RadioButton_Order->Checked());
            const bool prefilter =
                config.Read("PreFilter" + suffix, RadioButton_PrefilteredOrder->Checked());
            if (prefilter)
                RadioButton_PrefilteredOrder->SetChecked(true);
            else if (order)
                RadioButton_Order->SetChecked(true);
            else
                RadioButton_Sum->SetChecked(true);
        }
        break;
    }
    // Must be cleared before the click below, which would otherwise return at once.
    loadingMode_ = false;
    // With no valid old mode OpModeChanged reports a change even if the loaded mode equals the
    // previous one, so ApplyChange takes over all the settings loaded above.
    if (Channel != nullptr)
        Channel->OpMode = -1;
    RadioButton_OrderClick(nullptr);
}

// --------------------------------------------------------------- handlers

void TFrame_SignalFyxS::ComboBox_InputsChange(TObject* /*Sender*/) {
    ApplyChange(InputChanged(false));
}

void TFrame_SignalFyxS::ComboBox_GainChange(TObject* /*Sender*/) {
    // Passing the box as sender makes GainChanged write the gain to the input. A running
    // measurement is not switched on again for it.
    GainChanged(ComboBox_Gain);
}

void TFrame_SignalFyxS::ComboBox_MeasurandChange(TObject* /*Sender*/) {
    ApplyChange(MeasurandChanged());
}

void TFrame_SignalFyxS::ComboBox_UnitChange(TObject* /*Sender*/) {
    UnitChanged();
}

void TFrame_SignalFyxS::ComboBox_ParameterChange(TObject* /*Sender*/) {
    ParameterChanged();
}

void TFrame_SignalFyxS::RadioButton_OrderClick(TObject* /*Sender*/) {
    if (loadingMode_)
        return;
    // The result is kept until the phase control is updated, so that SwitchOn, if it is due, comes
    // last.
    const bool changed = OpModeChanged();
    // Without any order channel there is no phase to show.
    if (Form != nullptr && Form->ComboBox_PhaseSize != nullptr)
        Form->UpdatePhaseSizeEnabled();
    // Clears idle data even if the mode stayed the same, which ApplyChange alone would not do.
    ResetIfIdle();
    ApplyChange(changed);
}

void TFrame_SignalFyxS::VrNumEdit_OrderExit(TObject* /*Sender*/) {
    ApplyChange(OrderChanged());
}

void TFrame_SignalFyxS::VrNumEdit_fminExit(TObject* /*Sender*/) {
    ApplyChange(FminChanged(false));
}

void TFrame_SignalFyxS::VrNumEdit_fmaxExit(TObject* /*Sender*/) {
    ApplyChange(FmaxChanged(false));
}

void TFrame_SignalFyxS::ComboBox_WeighingChange(TObject* /*Sender*/) {
    // Choosing the same weighting again returns false and so leaves the measurement undisturbed.
    ApplyChange(WeightingChanged());
}
