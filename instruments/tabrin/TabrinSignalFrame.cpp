// The data logger's signal settings panel: lists and defaults, the value
// factor of the page, the handlers of its choices and its settings keys.
#include "TabrinSignalFrame.h"

#include "TabrinAcousticFrame.h"
#include "TabrinChannel.h"
#include "TabrinForm.h"

#include "FrameControls.h"
#include "Inihelper.h"
#include "InstrumentChannel.h"
#include "Numinputhelper.h"
#include "Sensor.h"
#include "SignalFrameRules.h"
#include "VAZInput.h"
#include "Vr.h"

#include <algorithm>
#include <cmath>
#include <utility>

using tabrin::T;

namespace {

// Position matters: entries 0 to 2 are also the input's gain codes, the powers of ten 1, 10 and
// 100, while entry 3 is translated to code 4 in GainChange.
const char* const GainTexts[] = {"        1", "      10", "    100", "  Auto"};

// Captions made here are 130 wide; those that need another width, such as Label_PulseMultiplier
// with 74, call PlaceControl directly.
TLabel* MakeCaption(TComponent* owner, TWinControl* parent, const char* name, const char* text, int left,
                int top) {
    return PlaceControl<TLabel>(owner, parent, name, left, top, 130, 13, text);
}

// A braced list cannot be deduced for Items, so the default argument makes calls such as
// FillList(box, {"a", "b"}, true) compile. Arrays of texts from signalrules are deduced as usual.
template <class Items = std::initializer_list<const char*>>
void FillList(TComboBox* box, const Items& items, bool translate) {
    // Clearing also drops the selection, so callers set the item index again after filling.
    box->Clear();
    for (const char* item : items)
        box->Items()->Add(translate ? T(item) : UnicodeString(item));
}

} // namespace

// Builds the controls with German source captions and leaves the lists empty: Init fills those
// both loggers need, SetInstrumentType the ones for orders and speed. The handlers are attached at
// the very end, so none of them can run on a half-built frame.
TSignalFrame::TSignalFrame(TComponent* AOwner) : TFrame(AOwner) {
    SetBounds(0, 0, 330, 300);
    PageControl_Signal =
        PlaceControl<TPageControl>(this, this, "PageControl_Signal", 0, 0, 330, 300);
    // The pages take the whole channel tab.
    PageControl_Signal->SetAlign(alClient);
    const char* pageNames[] = {"TabSheet_Overall", "TabSheet_Orders", "TabSheet_Speed",
                               "TabSheet_Acoustic"};
    const char* pageCaptions[] = {"Summenkennwerte", "Ordnungskennwerte", "Tachokennwerte",
                                  "Akustikkennwerte"};
    // The order of the tabs is the page number used everywhere else: ActivatePage stores the
    // active tab index in PageIndex and compares it with the Page constants, and the settings keep
    // it as MeasMode. A new page must not shift the others.
    TTabSheet** pages[] = {&TabSheet_Overall, &TabSheet_Orders, &TabSheet_Speed, &TabSheet_Acoustic};
    for (int i = 0; i < 4; ++i) {
        *pages[i] = new TTabSheet(this);
        (*pages[i])->SetName(pageNames[i]);
        (*pages[i])->SetPageControl(PageControl_Signal);
        (*pages[i])->SetCaption(pageCaptions[i]);
    }

    // There is one input group for the whole frame. It starts on the overall page and ArrangePage
    // moves it to whichever page is active.
    GroupBox_Input =
        PlaceControl<TGroupBox>(this, TabSheet_Overall, "GroupBox_Input", 4, 4, 310, 80, " Signaleingang ");
    Label_Inputs = MakeCaption(this, GroupBox_Input, "Label_Inputs", "Signalquelle", 8, 20);
    ComboBox_Inputs = PlaceDropDownList(this, GroupBox_Input, "ComboBox_Inputs", 150, 18);
    Label_Gain = MakeCaption(this, GroupBox_Input, "Label_Gain", "Verstärkung", 8, 48);
    ComboBox_Gain = PlaceDropDownList(this, GroupBox_Input, "ComboBox_Gain", 150, 46);
    Label_SpeedInputs = MakeCaption(this, GroupBox_Input, "Label_SpeedInputs", "Tachoquelle", 8, 76);
    ComboBox_SpeedInputs = PlaceDropDownList(this, GroupBox_Input, "ComboBox_SpeedInputs", 150, 74);
    // The speed source stays hidden until ArrangePage finds the orders or the speed page active.
    Label_SpeedInputs->Hide();
    ComboBox_SpeedInputs->Hide();

    GroupBox_Filter =
        PlaceControl<TGroupBox>(this, TabSheet_Overall, "GroupBox_Filter", 4, 88, 310, 52, " Filter ");
    Label_fmin = MakeCaption(this, GroupBox_Filter, "Label_fmin", "fmin [Hz]", 8, 20);
    // The numbers 0.1, 10 and 999 are lower limit, start value and upper limit. SetupValues in
    // Init takes the same three in the opposite order.
    VrNumEdit_fmin = PlaceNumberEdit(this, GroupBox_Filter, "VrNumEdit_fmin", 3, 0.1, 10, 999, 70, 18);
    Label_fmax = MakeCaption(this, GroupBox_Filter, "Label_fmax", "fmax [Hz]", 160, 20);
    VrNumEdit_fmax =
        PlaceNumberEdit(this, GroupBox_Filter, "VrNumEdit_fmax", 3, 11, 1000, 40000, 230, 18);

    GroupBox_Measuring = PlaceControl<TGroupBox>(this, TabSheet_Overall, "GroupBox_Measuring", 4,
                                                 144, 310, 148, " Messung ");
    Label_Measurand = MakeCaption(this, GroupBox_Measuring, "Label_Measurand", "Messgröße", 8, 20);
    ComboBox_Measurand = PlaceDropDownList(this, GroupBox_Measuring, "ComboBox_Measurand", 150, 18);
    Label_Unit = MakeCaption(this, GroupBox_Measuring, "Label_Unit", "Einheit", 8, 46);
    ComboBox_Unit = PlaceDropDownList(this, GroupBox_Measuring, "ComboBox_Unit", 150, 44);
    Label_Parameter = MakeCaption(this, GroupBox_Measuring, "Label_Parameter", "Kennwert", 8, 72);
    // This list carries a code with each entry, so entries can be hidden without changing the
    // meaning of the others. Read it with GetValue, not by position.
    ComboBox_Parameter = PlaceControl<TComboBoxWithIndex>(this, GroupBox_Measuring,
                                                          "ComboBox_Parameter", 150, 70, 150, 21);
    ComboBox_Parameter->SetStyle(csDropDownList);
    Label_TimeWindow = MakeCaption(this, GroupBox_Measuring, "Label_TimeWindow", "Zeitfenster [s]", 8, 98);
    VrNumEdit_TimeWindow =
        PlaceNumberEdit(this, GroupBox_Measuring, "VrNumEdit_TimeWindow", 3, 0.1, 1, 100, 150, 96);
    Label_Stat = MakeCaption(this, GroupBox_Measuring, "Label_Stat", "Statistik", 8, 122);
    ComboBox_Stat = PlaceDropDownList(this, GroupBox_Measuring, "ComboBox_Stat", 150, 120);

    GroupBox_Orders =
        PlaceControl<TGroupBox>(this, TabSheet_Orders, "GroupBox_Orders", 4, 120, 310, 150, " Messung ");
    ComboBox_fsParameter = PlaceDropDownList(this, GroupBox_Orders, "ComboBox_fsParameter", 150, 18);
    Label_Order = MakeCaption(this, GroupBox_Orders, "Label_Order", "Ordnung", 8, 46);
    VrNumEdit_OrderNom = PlaceNumberEdit(this, GroupBox_Orders, "VrNumEdit_OrderNom", 0, 1, 1, 999, 150, 44);
    VrNumEdit_OrderDenom =
        PlaceNumberEdit(this, GroupBox_Orders, "VrNumEdit_OrderDenom", 0, 1, 1, 999, 230, 44);
    Label_MinSpeed = MakeCaption(this, GroupBox_Orders, "Label_MinSpeed", "Minimale Drehzahl [1/min]", 8, 72);
    // The speed page uses this same field. ArrangePage changes its parent and ArrangeInputRows its
    // place, so both pages share one minimum speed.
    VrNumEdit_MinSpeed =
        PlaceNumberEdit(this, GroupBox_Orders, "VrNumEdit_MinSpeed", 0, 6, 30, 600000, 158, 70);
    // The long caption takes its own row above its list.
    Label_BW =
        MakeCaption(this, GroupBox_Orders, "Label_BW", "Bandbreite des Mitlauffilters", 8, 98);
    ComboBox_BW = PlaceDropDownList(this, GroupBox_Orders, "ComboBox_BW", 150, 116);

    GroupBox_Speed = PlaceControl<TGroupBox>(this, TabSheet_Speed, "GroupBox_Speed", 4, 88, 310,
                                             230, " Messung ");
    Label_SpeedMeasurand =
        MakeCaption(this, GroupBox_Speed, "Label_SpeedMeasurand", "Messgröße", 8, 20);
    ComboBox_SpeedMeasurand =
        PlaceDropDownList(this, GroupBox_Speed, "ComboBox_SpeedMeasurand", 150, 18);
    Label_SpeedUnit = MakeCaption(this, GroupBox_Speed, "Label_SpeedUnit", "Einheit", 8, 46);
    ComboBox_SpeedUnit = PlaceDropDownList(this, GroupBox_Speed, "ComboBox_SpeedUnit", 150, 44);
    Label_SpeedParameter = MakeCaption(this, GroupBox_Speed, "Label_SpeedParameter", "Kennwert", 8, 72);
    ComboBox_SpeedParameter =
        PlaceDropDownList(this, GroupBox_Speed, "ComboBox_SpeedParameter", 150, 70);
    // The minimum speed's row; its field comes over from the orders page.
    Label_SpeedMinSpeed =
        MakeCaption(this, GroupBox_Speed, "Label_SpeedMinSpeed", "min n [1/min]", 8, 98);
    Label_MyMeasurand =
        MakeCaption(this, GroupBox_Speed, "Label_MyMeasurand", "Eigene Messgröße", 8, 126);
    Edit_MyMeasurand =
        PlaceControl<TEdit>(this, GroupBox_Speed, "Edit_MyMeasurand", 150, 124, 150, 21);
    Edit_MyMeasurand->MaxLength = 40;
    Label_MyUnit = MakeCaption(this, GroupBox_Speed, "Label_MyUnit", "Einheit", 8, 152);
    Edit_MyUnit = PlaceControl<TEdit>(this, GroupBox_Speed, "Edit_MyUnit", 150, 150, 80, 21);
    Edit_MyUnit->MaxLength = 10;
    Label_PulseMultiplier = PlaceControl<TLabel>(this, GroupBox_Speed, "Label_PulseMultiplier", 8,
                                                 178, 74, 13, "Umrechnung");
    // "1 <speed unit> ->" left of the factor, the own unit right of it.
    Label_Conversion = PlaceControl<TLabel>(this, GroupBox_Speed, "Label_Conversion", 84, 178, 62,
                                            13, "1 1/min ->");
    // Right-justified, the text ends at 84 + 62 = 146, just before the factor field at 150,
    // however short the speed unit is.
    Label_Conversion->Alignment = taRightJustify;
    VrNumEdit_PulseMultiplier = PlaceNumberEdit(this, GroupBox_Speed, "VrNumEdit_PulseMultiplier",
                                                3, 0.001, 1, 999999, 150, 176);
    Label_ConversionUnit = MakeCaption(this, GroupBox_Speed, "Label_ConversionUnit", "", 230, 178);
    // Kept inside the group whatever the unit.
    Label_ConversionUnit->SetAutoSize(false);
    // Left 230 plus width 74 ends at 304, inside the group's width of 310.
    Label_ConversionUnit->SetWidth(74);
    Label_Offset = MakeCaption(this, GroupBox_Speed, "Label_Offset", "Offset", 8, 202);
    VrNumEdit_Offset =
        PlaceNumberEdit(this, GroupBox_Speed, "VrNumEdit_Offset", 2, -999, 0, 999, 150, 200);
    Label_OffsetUnit = MakeCaption(this, GroupBox_Speed, "Label_OffsetUnit", "", 230, 202);
    // Kept inside the group whatever the unit.
    Label_OffsetUnit->SetAutoSize(false);
    Label_OffsetUnit->SetWidth(74);

    // Lists react to each choice, number fields only when they are left, and the two text fields
    // for the own measurand to each edit. The lambdas only pass the event on to the named entry
    // points further down.
    ComboBox_Inputs->OnChange = [this](TObject* s) { ComboBox_InputsChange(s); };
    ComboBox_SpeedInputs->OnChange = [this](TObject* s) { ComboBox_SpeedInputsChange(s); };
    ComboBox_Gain->OnChange = [this](TObject* s) { ComboBox_GainChange(s); };
    VrNumEdit_fmin->OnExit = [this](TObject* s) { VrNumEdit_fminExit(s); };
    VrNumEdit_fmax->OnExit = [this](TObject* s) { VrNumEdit_fmaxExit(s); };
    ComboBox_Parameter->OnChange = [this](TObject* s) { ComboBox_ParameterChange(s); };
    ComboBox_Stat->OnChange = [this](TObject* s) { ComboBox_StatChange(s); };
    ComboBox_fsParameter->OnChange = [this](TObject* s) { ComboBox_fsParameterChange(s); };
    ComboBox_Unit->OnChange = [this](TObject* s) { ComboBox_UnitChange(s); };
    ComboBox_SpeedMeasurand->OnChange = [this](TObject* s) { ComboBox_SpeedMeasurandChange(s); };
    ComboBox_SpeedParameter->OnChange = [this](TObject* s) { ComboBox_SpeedParameterChange(s); };
    ComboBox_SpeedUnit->OnChange = [this](TObject* s) { ComboBox_SpeedUnitChange(s); };
    Edit_MyMeasurand->OnChange = [this](TObject* s) { Edit_MyMeasurandChange(s); };
    Edit_MyUnit->OnChange = [this](TObject* s) { Edit_MyUnitChange(s); };
    VrNumEdit_PulseMultiplier->OnExit = [this](TObject* s) { VrNumEdit_PulseMultiplierExit(s); };
    VrNumEdit_Offset->OnExit = [this](TObject* s) { VrNumEdit_OffsetExit(s); };
    VrNumEdit_OrderNom->OnExit = [this](TObject* s) { VrNumEdit_OrderExit(s); };
    VrNumEdit_OrderDenom->OnExit = [this](TObject* s) { VrNumEdit_OrderExit(s); };
    // Time window and minimum speed share one handler, which tells them apart by the sender alone.
    VrNumEdit_TimeWindow->OnExit = [this](TObject* s) { VrNumEdit_SimpleExit(s); };
    VrNumEdit_MinSpeed->OnExit = [this](TObject* s) { VrNumEdit_SimpleExit(s); };
    ComboBox_BW->OnChange = [this](TObject* s) { ComboBox_BWChange(s); };
    PageControl_Signal->OnChange = [this](TObject* s) { PageControl_SignalChange(s); };
    ComboBox_Measurand->OnChange = [this](TObject* s) { ComboBox_MeasurandChange(s); };
}

TSignalFrame::~TSignalFrame() = default;

// Translates the captions set in the constructor. List entries are not covered by this; they go
// through T one by one as the lists are filled.
void TSignalFrame::Localize() {
    TranslateComponent(this, LoggerDomain);
}

// Takes form and inputs from the channel once and keeps the pointers, so it has to be called again
// if the channel gets other ones. A null channel clears all four, and the methods below then find
// nothing to work on.
void TSignalFrame::SetChannel(TabrinChannel* channel) {
    Channel = channel;
    Form = channel != nullptr ? channel->Form : nullptr;
    Input = channel != nullptr ? channel->GetInput24() : nullptr;
    SpeedInput = channel != nullptr ? channel->GetInput1() : nullptr;
}

// Looked up on each call because InputChange can switch to another input; do not keep the result
// across such a change. A non-null result implies that Input is set too, which several callers
// rely on.
VAZInput* TSignalFrame::EngineInput() const {
    return Input != nullptr ? Input->GetCurrentInput() : nullptr;
}

// True implies a form, so callers may use Form without a further check.
bool TSignalFrame::Running() const {
    return Form != nullptr && Form->IsRunning();
}

void TSignalFrame::SetStatus(int panel, const UnicodeString& text) {
    if (Channel != nullptr)
        Channel->SetStatusText(panel, text);
}

// A running logger keeps its value; only a stopped one has it reset.
void TSignalFrame::ResetIfStopped() {
    if (!Running() && Channel != nullptr)
        Channel->ResetValue();
}

// Spreads a new unit to the channel's label and its alarm frame, then shows the value again, since
// a new unit nearly always comes with a new factor. Callers therefore update the factor before
// calling this.
void TSignalFrame::ShowUnitText(const UnicodeString& text) {
    if (Channel == nullptr)
        return;
    if (Channel->UnitLabel != nullptr)
        Channel->UnitLabel->SetCaption(text);
    Channel->ShowUnitInAlarmFrame(text);
    Channel->ShowValue();
}

// Fills the lists and sets the start values shared by both loggers. It has to run before
// SetInstrumentType, which reads the ParameterCode set here to restore the selection.
void TSignalFrame::Init() {
    Localize();
    FillList(ComboBox_Gain, {GainTexts[0], GainTexts[1], GainTexts[2], GainTexts[3]}, false);
    ComboBox_Gain->SetItemIndex(0);
    // With a null sender the gain is only displayed, not written to the input.
    GainChange(nullptr);
    ComboBox_Parameter->ClearList(0);
    // Codes 0 to 5 exist on both loggers; SetInstrumentType rebuilds the list with codes up to 10
    // for type 210.
    for (int v = 0; v <= 5; ++v)
        ComboBox_Parameter->AppendItem(T(signalrules::ParameterText(v)), v);
    ComboBox_Parameter->ActivateList(0);
    ComboBox_Parameter->SetItemIndexOf(5);
    ParameterCode = 5;
    FillList(ComboBox_Stat, {"Momentan", "Minimum", "Mittelwert", "Maximum"}, true);
    ComboBox_Stat->SetItemIndex(0);
    FillList(ComboBox_BW, signalrules::kBandwidthTexts, true);
    ComboBox_BW->SetItemIndex(2);
    VrNumEdit_fmin->SetupValues(999, 10, 0.1);
    VrNumEdit_fmax->SetupValues(40000, 1000, 11);
    // Couples the two band fields so that neither limit is changed without regard to the other.
    // Until it exists, FminExit and FmaxExit report no change.
    FilterRange = std::make_unique<RangeInputT>();
    FilterRange->SetValues(VrNumEdit_fmin, VrNumEdit_fmax, 1.0);
    PageIndex = PageOverall;
    PageControl_Signal->SetActivePageIndex(PageOverall);
    Label_ConversionUnit->SetCaption(Edit_MyUnit->Text());
    Label_OffsetUnit->SetCaption(Edit_MyUnit->Text());
}

// Type 210 is the extended logger with four pages; other types get the basic layout.
void TSignalFrame::SetInstrumentType(int type) {
    InstrumentType = type;
    const bool extended = type == 210;
    // The parameter list is rebuilt, so a second call adds nothing twice.
    const int chosen = ParameterCode;
    ComboBox_Parameter->ClearList(0);
    for (int v = 0; v <= (extended ? 10 : 5); ++v)
        ComboBox_Parameter->AppendItem(T(signalrules::ParameterText(v)), v);
    ComboBox_Parameter->ActivateList(0);
    // A code the new list lacks falls back to 5: code 8 survives with ten codes but becomes 5 on
    // the basic logger.
    ComboBox_Parameter->SetItemIndexOf(chosen <= (extended ? 10 : 5) ? chosen : 5);
    ParameterCode = ComboBox_Parameter->GetValue();
    // The basic logger has overall values only: their groups sit on the
    // channel's tab itself, without the page control.
    TWinControl* home = extended ? static_cast<TWinControl*>(TabSheet_Overall) : this;
    for (TWinControl* group : {GroupBox_Input, GroupBox_Filter, GroupBox_Measuring})
        if (group->Parent() != home)
            group->SetParent(home);
    PageControl_Signal->SetVisible(extended);
    for (TTabSheet* page : {TabSheet_Orders, TabSheet_Speed, TabSheet_Acoustic})
        page->SetTabVisible(extended);
    // The basic logger is pinned to the overall page and leaves here, so its order and speed lists
    // stay empty. The settings methods skip their keys for the same reason.
    if (!extended) {
        PageControl_Signal->SetActivePageIndex(PageOverall);
        PageIndex = PageOverall;
        return;
    }
    ComboBox_Parameter->SetItemIndexOf(5);
    ParameterCode = 5;
    FillList(ComboBox_fsParameter, signalrules::kOrderParameterTexts, true);
    ComboBox_fsParameter->SetItemIndex(1);
    FillList(ComboBox_SpeedMeasurand, {"Drehzahl", "Eigene Messgröße"}, true);
    ComboBox_SpeedMeasurand->SetItemIndex(0);
    FillList(ComboBox_SpeedParameter, {"Momentanwert", "Mittelwert"}, true);
    ComboBox_SpeedParameter->SetItemIndex(1);
    FillList(ComboBox_SpeedUnit, signalrules::kSpeedUnitTexts, false);
    ComboBox_SpeedUnit->SetItemIndex(0);
}

// Factor from the measured to the displayed value on the active page. The offset of the own
// measurand is not included. UnitFactor and PulseMultiplier must be up to date, which UnitChange
// and SpeedMeasurandChange see to.
double TSignalFrame::GetValueFactor() const {
    switch (PageIndex) {
    case PageOverall:
    case PageAcoustic:
        return UnitFactor;
    case PageOrders:
        // The phase is measured in radians and shown in degrees, whatever UnitFactor holds from
        // another choice.
        return FsParameterIndex == signalrules::kOrderPhase ? signalrules::kRadiansToDegrees
                                                            : UnitFactor;
    case PageSpeed:
        // For plain speed PulseMultiplier is 1.0, which leaves just the unit's factor. With an own
        // measurand and a multiplier of 2.5 the result is 2.5 times that factor.
        return PulseMultiplier * signalrules::SpeedUnitFactor(SpeedUnitIndex);
    default:
        return 1.0;
    }
}

// A code without a short text gives an empty string, which blanks the status panel.
UnicodeString TSignalFrame::ParameterShortText(int code) {
    const char* text = signalrules::ParameterShortText(code);
    return text != nullptr ? T(text) : UnicodeString();
}

UnicodeString TSignalFrame::GetOrderText() const {
    // The index comes straight from a list and is -1 when nothing is selected, so it is clamped
    // before the lookup. Order 3 over 2 ends the text with "3:2".
    const int kind = std::clamp(FsParameterIndex, 0, signalrules::kOrderPhase);
    return T(signalrules::OrderParameterShortText(kind)) + " " + VrNumEdit_OrderNom->Text() + ":" + VrNumEdit_OrderDenom->Text();
}

// Offers the characteristic values again after SetModeSignals.
void TSignalFrame::SetModeCharacteristicValues() {
    // Cleared first, because UpdateParameterVisibility and ArrangePage read the flag further down.
    SignalsMode = false;
    for (int v = 1; v <= 5; ++v)
        ComboBox_Parameter->SetVisibility(0, v, true);
    if (InstrumentType == 210) {
        for (int v = 6; v <= 8; ++v)
            ComboBox_Parameter->SetVisibility(0, v, true);
        // Codes 9 and 10 are not simply shown with 6 to 8; whether they appear depends on the
        // current input and quantity.
        UpdateParameterVisibility();
    }
    ComboBox_Parameter->SetItemIndexOf(5);
    if (InstrumentType == 210) {
        TabSheet_Orders->SetTabVisible(true);
        TabSheet_Acoustic->SetTabVisible(true);
    }
    TabSheet_Overall->SetCaption(T("Summenkennwerte"));
    TabSheet_Speed->SetCaption(T("Tachokennwerte"));
    // Selecting the entry alone changes nothing yet. ActivatePage runs ParameterChange, which
    // takes over the code, its units and its factor.
    ActivatePage();
}

// The counterpart of SetModeCharacteristicValues: it selects code 0, withdraws the orders and
// acoustic pages and renames the other two.
void TSignalFrame::SetModeSignals() {
    SignalsMode = true;
    const int last = InstrumentType == 210 ? 10 : 5;
    for (int v = 1; v <= last; ++v)
        if (v != 9)
            ComboBox_Parameter->SetVisibility(0, v, false);
    ComboBox_Parameter->SetItemIndexOf(0);
    TabSheet_Orders->SetTabVisible(false);
    TabSheet_Acoustic->SetTabVisible(false);
    TabSheet_Overall->SetCaption(T("Sensorsignale"));
    TabSheet_Speed->SetCaption(T("Tachosignale"));
    ActivatePage();
}

// Brings the display in line with PageIndex and SignalsMode, so both must be set before the call.
void TSignalFrame::ArrangePage() {
    TTabSheet* page = PageControl_Signal->ActivePage();
    // Only the extended logger moves the group between pages; on the basic one it sits directly on
    // the frame.
    if (InstrumentType == 210 && page != nullptr && GroupBox_Input->Parent() != page)
        GroupBox_Input->SetParent(page);
    if (Form != nullptr && Form->VrPowerButton_Start != nullptr) {
        // The start button belongs to the whole form, so all channels are checked. A single active
        // channel without a suitable sensor disables it and stops a running logger; inactive
        // channels do not count.
        bool suitable = true;
        for (int i = 0; i < Form->GetNumChannels(); ++i) {
            TabrinChannel* c = Form->GetChannel(i);
            if (c != nullptr && c->Active && !c->HasSuitableSensor())
                suitable = false;
        }
        Form->VrPowerButton_Start->SetEnabled(suitable);
        if (!suitable && Running())
            Form->SwitchOff();
    }
    // The speed page works with the digital input only. The orders page needs both sources and so
    // shows all three rows.
    const bool analog = PageIndex != PageSpeed;
    Label_Inputs->SetVisible(analog);
    ComboBox_Inputs->SetVisible(analog);
    Label_Gain->SetVisible(analog);
    ComboBox_Gain->SetVisible(analog);
    const bool tacho = PageIndex == PageOrders || PageIndex == PageSpeed;
    Label_SpeedInputs->SetVisible(tacho);
    ComboBox_SpeedInputs->SetVisible(tacho);
    Label_TimeWindow->SetVisible(PageIndex == PageOverall && !SignalsMode);
    VrNumEdit_TimeWindow->SetVisible(PageIndex == PageOverall && !SignalsMode);
    if (analog) {
        SetStatus(5, "<1%");
        SetStatus(6, ">95%");
    } else {
        // A digital input has no level, gain or overload limits, so the panels for these are
        // emptied. GainChange leaves panel 4 alone on this page to keep it that way.
        SetStatus(0, T("<binär>"));
        for (int p = 4; p <= 6; ++p)
            SetStatus(p, "");
    }
    // On the overall and acoustic pages the field stays with its last parent, where it is out of
    // sight.
    if (PageIndex == PageSpeed && VrNumEdit_MinSpeed->Parent() != GroupBox_Speed)
        VrNumEdit_MinSpeed->SetParent(GroupBox_Speed);
    else if (PageIndex == PageOrders && VrNumEdit_MinSpeed->Parent() != GroupBox_Orders)
        VrNumEdit_MinSpeed->SetParent(GroupBox_Orders);
    // Must follow the visibility and parent changes above, since the layout is worked out from
    // both.
    ArrangeInputRows();
    if (PageIndex == PageAcoustic && Channel != nullptr)
        Channel->SelectDecibel();
}

// Stacks the visible input rows and moves the groups below up or down to suit. With two rows the
// input group is 24 + 56 = 80 high, so the filter starts at 4 + 80 + 4 = 88 and the measuring
// group at 88 + 52 + 4 = 144.
void TSignalFrame::ArrangeInputRows() {
    // The input's rows that show, one under the other.
    int rows = 0;
    const std::pair<TLabel*, TComboBox*> inputRows[] = {{Label_Inputs, ComboBox_Inputs},
                                                        {Label_Gain, ComboBox_Gain},
                                                        {Label_SpeedInputs, ComboBox_SpeedInputs}};
    for (const auto& [label, box] : inputRows) {
        if (!box->Visible())
            continue;
        // Rows are 28 apart: three of them, as on the orders page, stand at 18, 46 and 74. A
        // hidden row takes no space.
        box->SetTop(18 + 28 * rows);
        label->SetTop(box->Top() + 2);
        ++rows;
    }
    // Room for one row is kept even if none shows.
    GroupBox_Input->SetHeight(24 + 28 * std::max(rows, 1));
    // The page's own settings below the input.
    const int below = GroupBox_Input->Top() + GroupBox_Input->Height() + 4;
    GroupBox_Filter->SetTop(below);
    GroupBox_Measuring->SetTop(GroupBox_Filter->Top() + GroupBox_Filter->Height() + 4);
    GroupBox_Orders->SetTop(below);
    GroupBox_Speed->SetTop(below);
    // The minimum speed stands in the row of its caption on either page.
    const TLabel* minSpeedLabel =
        VrNumEdit_MinSpeed->Parent() == GroupBox_Speed ? Label_SpeedMinSpeed : Label_MinSpeed;
    // The caption on the orders page is longer, so the field starts 8 further right there.
    VrNumEdit_MinSpeed->SetLeft(VrNumEdit_MinSpeed->Parent() == GroupBox_Speed ? 150 : 158);
    VrNumEdit_MinSpeed->SetTop(minSpeedLabel->Top() - 2);
    // The acoustic frame may be absent. Its height is held at zero when the input group already
    // fills the page.
    if (Frame_Acoustic != nullptr && TabSheet_Acoustic != nullptr)
        Frame_Acoustic->SetBounds(0, below, TabSheet_Acoustic->ClientWidth(),
                                  std::max(0, TabSheet_Acoustic->ClientHeight() - below));
}

// Codes 9 and 10 are offered only on type 210, outside signals mode, with quantity 1 and a cut-off
// above 10000 Hz; exactly 10000 is not enough. Call it after a change of input, measurand or mode.
void TSignalFrame::UpdateParameterVisibility() {
    VAZInput* input = EngineInput();
    const bool show = InstrumentType == 210 && input != nullptr &&
                      input->GetAATPCutOffFreqHz() > 10000.0 && Input->GetActiveQuantityID() == 1 &&
                      !SignalsMode;
    if (InstrumentType != 210)
        return;
    ComboBox_Parameter->SetVisibility(0, 9, show);
    ComboBox_Parameter->SetVisibility(0, 10, show);
    // A chosen code must not stay active while its entry is hidden. The switch to 5 goes through
    // ParameterChange so that units, factor and, after code 10, the band follow.
    if (!show && (ParameterCode == 9 || ParameterCode == 10)) {
        ComboBox_Parameter->SetItemIndexOf(5);
        ParameterChange();
    }
}

// Common end of the event handlers: a change switches a running logger on again with the new
// settings, and clears the old value of a stopped one.
void TSignalFrame::SettingsChanged(bool changed) {
    if (!changed)
        return;
    if (Running()) {
        Form->SwitchOn();
    } else if (Channel != nullptr) {
        Channel->ResetValue();
    }
}

// Makes the selected tab the active measuring mode and returns whether the page differs from the
// last one. With an inactive channel nothing happens and PageIndex keeps its old value.
bool TSignalFrame::ActivatePage() {
    if (Channel == nullptr || !Channel->Active)
        return false;
    // The index is -1 when no tab is active; this counts as the overall page.
    const int page = std::max(PageControl_Signal->ActivePageIndex(), 0);
    const bool changed = page != PageIndex;
    // Set before the calls below, because the speed source, gain, parameter and unit methods all
    // ask which page they work for.
    PageIndex = page;
    if (Form != nullptr) {
        // Inputs the page does not need are switched off: the digital one on the overall and
        // acoustic pages, the analog one on the speed page. Orders need both.
        if (page == PageOverall || page == PageAcoustic) {
            Form->ActivateInput(Input);
            Form->DeactivateInput(SpeedInput);
        } else if (page == PageOrders) {
            Form->ActivateInput(SpeedInput);
            Form->ActivateInput(Input);
        } else {
            Form->ActivateInput(SpeedInput);
            Form->DeactivateInput(Input);
        }
    }
    if (page == PageOrders || page == PageSpeed)
        SpeedInputChange();
    // The analog pages run the input's whole chain again, as its status texts, units and factor
    // may stem from another page.
    if (page != PageSpeed) {
        InputChange(false);
        Channel->NotifyInputChange(nullptr);
        Channel->NotifySensorChange(nullptr);
        Channel->NotifyOverload(EngineInput());
        Channel->NotifyUnderload(EngineInput());
        // Display only: a change of page does not write a gain to the input.
        GainChange(nullptr);
        if (page == PageOrders)
            FsParameterChange();
        else
            ParameterChange();
    } else {
        SpeedMeasurandChange();
        SpeedParameterChange();
    }
    ArrangePage();
    return changed;
}

// ---- Handlers ----

bool TSignalFrame::InputChange(bool forced) {
    if (Input == nullptr)
        return false;
    // The index may be -1 when nothing is selected. Then no input is switched, though a forced
    // call still runs the steps below.
    const int index = ComboBox_Inputs->ItemIndex();
    // SetConfiguration forces the call because the stored input may be the one already in use, and
    // the corners and parameters still have to be brought up to date.
    if (!Input->InputChanged(index) && !forced)
        return false;
    if (index >= 0)
        Input->ChangeInput(index);
    if (Channel != nullptr)
        Channel->NotifyInputChange(EngineInput());
    // From here on EngineInput returns the new input. Its corners limit the band, and its cut-off
    // decides on codes 9 and 10.
    if (Form != nullptr && FilterRange != nullptr)
        Form->UpdateCorners(FilterRange.get(), EngineInput());
    UpdateParameterVisibility();
    return true;
}

// Does not compare with the previous source: it returns true whenever there is a speed input, so
// each choice in the list counts as a change.
bool TSignalFrame::SpeedInputChange() {
    if (SpeedInput == nullptr)
        return false;
    const int index = ComboBox_SpeedInputs->ItemIndex();
    if (index >= 0)
        SpeedInput->ChangeInput(index);
    if (PageIndex == PageSpeed)
        SetStatus(1, ComboBox_SpeedInputs->Text());
    return true;
}

// The sender acts as a switch: non-null writes the list's choice to the input, null only refreshes
// the status panel. SetConfiguration passes the list itself to have the stored gain written.
void TSignalFrame::GainChange(TObject* Sender) {
    VAZInput* input = EngineInput();
    if (Sender != nullptr && input != nullptr) {
        const int index = ComboBox_Gain->ItemIndex();
        // Entry 3, Auto, is code 4 for the input; the others pass unchanged, and no selection
        // becomes 0.
        input->SetGain(static_cast<unsigned char>(index == 3 ? 4 : std::max(index, 0)));
    }
    if (PageIndex != PageSpeed) {
        const int gain = input != nullptr ? input->GetGain() : 0;
        // The gain code is an exponent of ten: code 2 shows as 100. Without an input code 0 is
        // taken, which shows 1.
        SetStatus(4, T("V: ") + IntToStr(static_cast<long long>(std::pow(10.0, std::min(gain, 3)))));
    }
}

bool TSignalFrame::FminExit() {
    // Only a result of 1 is a change; anything else leaves the logger undisturbed.
    if (FilterRange == nullptr || FilterRange->ChangeLo() != 1)
        return false;
    if (Form != nullptr)
        Form->CheckCorners(FilterRange.get(), EngineInput());
    return true;
}

bool TSignalFrame::FmaxExit() {
    if (FilterRange == nullptr || FilterRange->ChangeHi() != 1)
        return false;
    // In data rate mode 1 the first channel leads: its upper limit is copied to all other channels
    // that have a signal frame with a band.
    if (Channel != nullptr && Channel->Index == 0 && Form != nullptr && Form->dataRateMode == 1) {
        for (int i = 1; i < TabrinChannelCount; ++i) {
            TabrinChannel* other = Form->GetChannel(i);
            if (other == nullptr || other->SignalFrame == nullptr ||
                other->SignalFrame->FilterRange == nullptr)
                continue;
            other->SignalFrame->VrNumEdit_fmax->SetValue(VrNumEdit_fmax->Value());
            // Setting a field from code is not the same as leaving it, so each channel's band has
            // to be told. Calling ChangeHi directly avoids a restart per channel; the caller
            // triggers a single one.
            other->SignalFrame->FilterRange->ChangeHi();
        }
        Form->UpdateEstimate();
    }
    return true;
}

// Takes over the selected code and everything that hangs on it: unit list, band and factor.
// Returns true only for a new code, but refreshes the units in either case, which ActivatePage and
// MeasurandChange rely on.
bool TSignalFrame::ParameterChange() {
    const int code = ComboBox_Parameter->GetValue();
    SetStatus(3, ParameterShortText(code));
    VAZInput* input = EngineInput();
    if (input == nullptr || code < 0)
        return false;
    // Some codes bring their own units; for the others the list comes from the sensor.
    if (!signalrules::FillFixedUnits(ComboBox_Unit, code, FreqUnitIndex))
        FillSensorUnits();
    const bool changed = code != ParameterCode;
    // True on entering as well as on leaving code 10, so it must be worked out before
    // ParameterCode is overwritten.
    const bool bearingToggled = changed && (code == 10 || ParameterCode == 10);
    ParameterCode = code;
    // With code 10 on the overall page the upper limit is tied to the input's cut-off and cannot
    // be edited.
    VrNumEdit_fmax->SetEnabled(!(code == 10 && PageIndex == PageOverall));
    if (bearingToggled && PageIndex == PageOverall && FilterRange != nullptr) {
        const double cutOff = input->GetAATPCutOffFreqHz();
        // Keeps the lower bound from exceeding the upper one, as std::clamp on the next line
        // requires.
        const double hp = std::min(FilterRange->LoMin(), cutOff - 1.0);
        const double lo = std::clamp(VrNumEdit_fmin->Value(), hp, cutOff - 1.0);
        // The upper limit goes to the cut-off and the lower one stays at least 1 Hz beneath it.
        // With a cut-off of 20000, a smallest value of 0.1 and fmin at 10, the lower limit is 10
        // within 0.1 to 19999, the upper 20000 within 11 to 20000.
        FilterRange->SetValues(lo, hp, cutOff - 1.0, cutOff, lo + 1.0, cutOff, 1.0);
        FilterRange->FillValues();
    }
    UnitChange();
    return changed;
}

// Appends without clearing, so the list must be empty beforehand. Without a sensor nothing is
// added.
void TSignalFrame::FillSensorUnits() {
    VAZInput* input = EngineInput();
    Sensor* sensor = input != nullptr ? input->GetSensor() : nullptr;
    if (sensor == nullptr)
        return;
    const int t = Input->GetActiveTimeIndex();
    for (int u = 0; u < sensor->GetUnitCount(t); ++u)
        ComboBox_Unit->Items()->Add(sensor->GetQuantityUnit(t, static_cast<unsigned>(u)));
    // An active unit of -1 selects the first entry.
    ComboBox_Unit->SetItemIndex(std::max(Input->GetActiveUnit(t), 0));
}

bool TSignalFrame::StatChange() {
    const int index = ComboBox_Stat->ItemIndex();
    const bool changed = index != StatIndex;
    StatIndex = index;
    return changed;
}

bool TSignalFrame::FsParameterChange() {
    SetStatus(3, GetOrderText());
    const int index = ComboBox_fsParameter->ItemIndex();
    ComboBox_Unit->Clear();
    // Entry 2 is an angle with one fixed unit; the other entries use the sensor's units.
    if (index == 2) {
        ComboBox_Unit->Items()->Add("°");
        ComboBox_Unit->SetItemIndex(0);
    } else {
        FillSensorUnits();
    }
    const bool changed = index != FsParameterIndex;
    // Stored before UnitChange, which tests it to tell the fixed unit from the sensor's.
    FsParameterIndex = index;
    ComboBox_Measurand->SetEnabled(true);
    ComboBox_Unit->SetEnabled(true);
    UnitChange();
    return changed;
}

// Derives UnitFactor and Decibel from the selected unit and shows the result. The unit list must
// already match the current parameter, since only its index is looked at.
void TSignalFrame::UnitChange() {
    const bool fixedUnit = (PageIndex == PageOrders && FsParameterIndex == 2) ||
                           (PageIndex == PageOverall &&
                            (ParameterCode == 6 || ParameterCode == 7 || ParameterCode == 8 ||
                             ParameterCode == 10));
    // The fixed units do not belong to the sensor, so the input's active unit is left as it is and
    // can be selected again later.
    if (fixedUnit) {
        Decibel = false;
        if (PageIndex == PageOverall) {
            if (ParameterCode == 6) {
                // Remembered so that the next ParameterChange can select it again in the rebuilt
                // list. The first unit scales by 0.001: 2500 shows as 2.5.
                FreqUnitIndex = std::max(ComboBox_Unit->ItemIndex(), 0);
                UnitFactor = FreqUnitIndex == 0 ? 0.001 : 1.0;
            } else if (ParameterCode == 7) {
                // A ratio shown as a percentage: 0.25 becomes 25.
                UnitFactor = 100.0;
            } else if (ParameterCode == 10) {
                UnitFactor = 0.2;
            }
        }
    } else {
        VAZInput* input = EngineInput();
        Sensor* sensor = input != nullptr ? input->GetSensor() : nullptr;
        if (input == nullptr)
            return;
        const int t = Input->GetActiveTimeIndex();
        const int unit = std::max(ComboBox_Unit->ItemIndex(), 0);
        Input->SetActiveUnit(t, unit);
        UnitFactor = sensor != nullptr ? sensor->GetQuantityMultiplier(t, static_cast<unsigned>(unit))
                                       : 1.0;
        // The decibel display is recognised by the unit's text alone.
        Decibel = ComboBox_Unit->Text() == "dB";
    }
    // Comes last because it shows the value again, which needs the new factor.
    ShowUnitText(ComboBox_Unit->Text());
}

// Entry 1 is the user's own measurand, for which name, unit, factor and offset can be edited.
void TSignalFrame::SpeedMeasurandChange() {
    const bool own = ComboBox_SpeedMeasurand->ItemIndex() == 1;
    for (TControl* c : std::initializer_list<TControl*>{Edit_MyMeasurand, Edit_MyUnit,
                                                        VrNumEdit_PulseMultiplier, VrNumEdit_Offset})
        c->SetEnabled(own);
    if (own) {
        PulseMultiplier = VrNumEdit_PulseMultiplier->Value();
        SetStatus(2, Edit_MyMeasurand->Text());
        ShowUnitText(Edit_MyUnit->Text());
    } else {
        // Plain speed must not be scaled by the own factor. The field keeps its number, and it is
        // taken up again when the own measurand is selected.
        PulseMultiplier = 1.0;
        SetStatus(2, T("Drehz."));
        ShowUnitText(ComboBox_SpeedUnit->Text());
    }
}

// Index 0 is the momentary value, anything else the mean.
bool TSignalFrame::SpeedParameterChange() {
    const int index = ComboBox_SpeedParameter->ItemIndex();
    const bool changed = index != SpeedParameterIndex;
    SpeedParameterIndex = index;
    SetStatus(3, index == 0 ? T("Mom.") : T("Mittelwert"));
    return changed;
}

void TSignalFrame::SpeedUnitChange() {
    SpeedUnitIndex = std::max(ComboBox_SpeedUnit->ItemIndex(), 0);
    // With an own measurand the displayed unit stays the user's. The speed unit is then just the
    // left side of the conversion, but it alters the factor, so the value is shown again.
    if (ComboBox_SpeedMeasurand->ItemIndex() == 1) {
        Label_Conversion->SetCaption("1 " + ComboBox_SpeedUnit->Text() + " ->");
        if (Channel != nullptr)
            Channel->ShowValue();
    } else {
        ShowUnitText(ComboBox_SpeedUnit->Text());
    }
}

void TSignalFrame::MyMeasurandChange() {
    SetStatus(2, Edit_MyMeasurand->Text());
}

// The own unit stands behind the factor and the offset as well as beside the value, so all three
// are updated on each edit.
void TSignalFrame::MyUnitChange() {
    Label_ConversionUnit->SetCaption(Edit_MyUnit->Text());
    Label_OffsetUnit->SetCaption(Edit_MyUnit->Text());
    ShowUnitText(Edit_MyUnit->Text());
}

void TSignalFrame::PulseMultiplierExit() {
    // Leaving the field without a new factor shows nothing again.
    if (PulseMultiplier == VrNumEdit_PulseMultiplier->Value())
        return;
    PulseMultiplier = VrNumEdit_PulseMultiplier->Value();
    if (Channel != nullptr)
        Channel->ShowValue();
}

// A null edit counts as changed, here and in the two methods below, so a sender that is not a
// number field is handled rather than ignored.
void TSignalFrame::OffsetExit(const VAzNumEdit* edit) {
    // Showing the value again also sends it to the channel's reporters.
    if (edit != nullptr && !edit->Changed())
        return;
    if (Channel != nullptr)
        Channel->ShowValue();
}

bool TSignalFrame::OrderExit(const VAzNumEdit* edit) {
    // Merely leaving the field must not restart a running logger.
    if (edit != nullptr && !edit->Changed())
        return false;
    SetStatus(3, GetOrderText());
    return true;
}

// Keeps no copy of the value, so the field itself has to say whether it was edited.
bool TSignalFrame::SimpleExit(const VAzNumEdit* edit) {
    return edit == nullptr || edit->Changed();
}

bool TSignalFrame::BWChange() {
    const int index = ComboBox_BW->ItemIndex();
    const bool changed = index != BwIndex;
    BwIndex = index;
    return changed;
}

bool TSignalFrame::MeasurandChange() {
    VAZInput* input = EngineInput();
    if (input == nullptr || Input == nullptr)
        return false;
    // Compared with the index read back at the end, not with the list's choice, so a choice the
    // input does not take over is not reported as a change.
    const int before = Input->GetActiveMeasurandIndex();
    Input->SetActiveMeasurandIndex(ComboBox_Measurand->ItemIndex());
    Sensor* sensor = input->GetSensor();
    if (sensor != nullptr)
        SetStatus(2, sensor->GetQuantityShortName(Input->GetActiveTimeIndex()));
    // May fall back to code 5 by itself, since the quantity decides on codes 9 and 10. It
    // therefore runs before the parameter is evaluated below.
    UpdateParameterVisibility();
    if (PageIndex == PageOrders)
        FsParameterChange();
    else
        ParameterChange();
    return Input->GetActiveMeasurandIndex() != before;
}

// ---- Event entry points ----

void TSignalFrame::ComboBox_InputsChange(TObject*) {
    // The entry points join the working methods with SettingsChanged. ActivatePage and
    // SetConfiguration call the working methods directly, so loading settings or changing pages
    // does not restart the logger at each step.
    SettingsChanged(InputChange(false));
}
void TSignalFrame::ComboBox_SpeedInputsChange(TObject*) {
    SettingsChanged(SpeedInputChange());
}
void TSignalFrame::ComboBox_GainChange(TObject* Sender) {
    // The gain goes straight to the input and does not pass through SettingsChanged, so a running
    // logger carries on.
    GainChange(Sender);
}
void TSignalFrame::VrNumEdit_fminExit(TObject*) {
    SettingsChanged(FminExit());
}
void TSignalFrame::VrNumEdit_fmaxExit(TObject*) {
    SettingsChanged(FmaxExit());
}
void TSignalFrame::ComboBox_ParameterChange(TObject*) {
    SettingsChanged(ParameterChange());
}
void TSignalFrame::ComboBox_StatChange(TObject*) {
    SettingsChanged(StatChange());
}
void TSignalFrame::ComboBox_fsParameterChange(TObject*) {
    SettingsChanged(FsParameterChange());
}
void TSignalFrame::ComboBox_UnitChange(TObject*) {
    // A new unit rescales the display without resetting the value or switching the logger on
    // again.
    UnitChange();
}
void TSignalFrame::ComboBox_SpeedMeasurandChange(TObject*) {
    SpeedMeasurandChange();
}
void TSignalFrame::ComboBox_SpeedParameterChange(TObject*) {
    SettingsChanged(SpeedParameterChange());
}
void TSignalFrame::ComboBox_SpeedUnitChange(TObject*) {
    SpeedUnitChange();
}
void TSignalFrame::Edit_MyMeasurandChange(TObject*) {
    MyMeasurandChange();
}
void TSignalFrame::Edit_MyUnitChange(TObject*) {
    MyUnitChange();
}
void TSignalFrame::VrNumEdit_PulseMultiplierExit(TObject*) {
    PulseMultiplierExit();
}
void TSignalFrame::VrNumEdit_OffsetExit(TObject* Sender) {
    // The offset affects only the shown value, so SettingsChanged is not involved.
    OffsetExit(dynamic_cast<VAzNumEdit*>(Sender));
}
void TSignalFrame::VrNumEdit_OrderExit(TObject* Sender) {
    SettingsChanged(OrderExit(dynamic_cast<VAzNumEdit*>(Sender)));
}
void TSignalFrame::VrNumEdit_SimpleExit(TObject* Sender) {
    SettingsChanged(SimpleExit(dynamic_cast<VAzNumEdit*>(Sender)));
}
void TSignalFrame::ComboBox_BWChange(TObject*) {
    SettingsChanged(BWChange());
}
void TSignalFrame::PageControl_SignalChange(TObject*) {
    SettingsChanged(ActivatePage());
}
void TSignalFrame::ComboBox_MeasurandChange(TObject*) {
    SettingsChanged(MeasurandChange());
}

// ---- Settings ----

void TSignalFrame::GetConfiguration(TStringList* list, const UnicodeString& suffix) {
    if (list == nullptr)
        return;
    // Nothing is put between suffix and value, so a separator has to come with the suffix: with
    // "0=" a gain index of 2 becomes "Gain0=2".
    auto put = [&](const char* key, const UnicodeString& value) {
        list->Add(UnicodeString(key) + suffix + value);
    };
    auto putInt = [&](const char* key, long long value) { put(key, IntToStr(value)); };
    // Stored by ID rather than by position, so the input is found again if the list is ordered
    // differently.
    put("Input", Input != nullptr ? Input->GetActiveChannelID() : UnicodeString());
    // The list index is stored, so Auto is written as 3.
    putInt("Gain", ComboBox_Gain->ItemIndex());
    // Number fields are stored as displayed, with the digits they show.
    put("fmin", VrNumEdit_fmin->Text());
    put("fmax", VrNumEdit_fmax->Text());
    if (Input != nullptr)
        Input->GetTimeIndexConfiguration(list, suffix);
    putInt("Unit", ComboBox_Unit->ItemIndex());
    putInt("Parameter", ParameterCode);
    putInt("Stat", StatIndex);
    put("TimeWindow", VrNumEdit_TimeWindow->Text());
    // Keys of the extended logger only; SetConfiguration leaves them out for the basic one as
    // well.
    if (InstrumentType == 210) {
        putInt("MeasMode", PageIndex);
        putInt("fsParameter", FsParameterIndex);
        put("OrderNom", VrNumEdit_OrderNom->Text());
        put("OrderDenom", VrNumEdit_OrderDenom->Text());
        put("MinSpeed", VrNumEdit_MinSpeed->Text());
        put("DInput", SpeedInput != nullptr ? SpeedInput->GetActiveChannelID() : UnicodeString());
        putInt("SpeedMeasurand", ComboBox_SpeedMeasurand->ItemIndex());
        putInt("SpeedUnit", SpeedUnitIndex);
        putInt("SpeedParameter", SpeedParameterIndex);
        put("MyMeasurand", Edit_MyMeasurand->Text());
        put("MyUnit", Edit_MyUnit->Text());
        put("PulseMultiplier", VrNumEdit_PulseMultiplier->Text());
        put("Offset", VrNumEdit_Offset->Text());
    }
    // The acoustic part adds its own lines if it has set this hook.
    if (Channel != nullptr && Channel->AcousticHooks.getConfiguration)
        Channel->AcousticHooks.getConfiguration(list, suffix);
}

// Applies stored settings in order of dependence: input, gain, band, measurand, parameter, unit,
// then the other pages and last the active page. With filterOnly just the band is read.
void TSignalFrame::SetConfiguration(ConfigIOT& reader, const UnicodeString& suffix, bool filterOnly) {
    auto key = [&](const char* name) { return UnicodeString(name) + suffix; };
    auto readEdit = [&](const char* name, VAzNumEdit* edit) {
        edit->SetValue(reader.Read(key(name), edit->Value()));
    };
    // Both band limits at once; a refused pair leaves the fields alone.
    auto readBand = [&] {
        // Set one by one, a new limit could cross the old opposite one: going from 10 to 100 Hz to
        // 500 to 1000 Hz, the new lower limit would stand above the old upper one.
        const double lo = reader.Read(key("fmin"), VrNumEdit_fmin->Value());
        const double hi = reader.Read(key("fmax"), VrNumEdit_fmax->Value());
        if (FilterRange != nullptr && FilterRange->ChangeLoHi(lo, hi) >= 0) {
            FilterRange->FillValues();
            if (Form != nullptr)
                Form->CheckCorners(FilterRange.get(), EngineInput());
        }
    };
    if (filterOnly) {
        readBand();
        return;
    }

    // The stored input first: its corners limit the band that follows.
    if (Input != nullptr) {
        const int found = Input->IndexOfInputID(reader.Read(key("Input"), UnicodeString()));
        // An unknown ID leaves the present input selected.
        if (found >= 0) {
            ComboBox_Inputs->SetItemIndex(found);
            InputChange(true);
        }
    }
    // Older settings stored Auto as 4, the input's own gain code.
    const int gain = reader.Read(key("Gain"), ComboBox_Gain->ItemIndex());
    if (gain == 4)
        ComboBox_Gain->SetItemIndex(3);
    else if (gain >= 0 && gain <= 3)
        ComboBox_Gain->SetItemIndex(gain);
    GainChange(ComboBox_Gain);
    readBand();
    if (Input != nullptr) {
        const int measurand = Input->SetTimeIndexConfiguration(reader, suffix);
        // Selecting from code is not a user's choice, so the matching method is called by hand,
        // here and for the lists below.
        ComboBox_Measurand->SetItemIndex(measurand);
        MeasurandChange();
    }
    // A missing key gives code 0, not the current one. A code outside the logger's range leaves
    // the selection alone, and ParameterChange runs in any case.
    const int parameter = reader.Read(key("Parameter"), 0);
    if (parameter >= 0 && parameter <= (InstrumentType == 210 ? 10 : 5))
        ComboBox_Parameter->SetItemIndexOf(parameter);
    ParameterChange();
    SelectStoredIndex(ComboBox_Stat, reader.Read(key("Stat"), StatIndex));
    StatChange();
    // Only now does the unit list belong to the stored parameter, as ParameterChange has just
    // rebuilt it. Read earlier, the index would pick from the wrong list.
    SelectStoredIndex(ComboBox_Unit, reader.Read(key("Unit"), ComboBox_Unit->ItemIndex()));
    UnitChange();
    readEdit("TimeWindow", VrNumEdit_TimeWindow);
    if (InstrumentType != 210)
        return;
    if (Channel != nullptr && Channel->AcousticHooks.setConfiguration)
        Channel->AcousticHooks.setConfiguration(reader, suffix);
    SelectStoredIndex(ComboBox_fsParameter, reader.Read(key("fsParameter"), FsParameterIndex));
    // Only the index is taken over. FsParameterChange would refill the unit list that the overall
    // page uses; ActivatePage calls it below if the orders page is the stored one.
    FsParameterIndex = std::max(ComboBox_fsParameter->ItemIndex(), 0);
    readEdit("OrderNom", VrNumEdit_OrderNom);
    readEdit("OrderDenom", VrNumEdit_OrderDenom);
    readEdit("MinSpeed", VrNumEdit_MinSpeed);
    if (SpeedInput != nullptr) {
        const int found = SpeedInput->IndexOfInputID(reader.Read(key("DInput"), UnicodeString()));
        // Unlike the analog input, an unknown speed source falls back to the first entry.
        ComboBox_SpeedInputs->SetItemIndex(found >= 0 ? found : 0);
        SpeedInputChange();
    }
    SelectStoredIndex(ComboBox_SpeedMeasurand,
                      reader.Read(key("SpeedMeasurand"), ComboBox_SpeedMeasurand->ItemIndex()));
    SpeedMeasurandChange();
    SelectStoredIndex(ComboBox_SpeedParameter, reader.Read(key("SpeedParameter"), SpeedParameterIndex));
    SpeedParameterChange();
    SelectStoredIndex(ComboBox_SpeedUnit, reader.Read(key("SpeedUnit"), SpeedUnitIndex));
    SpeedUnitChange();
    // The own measurand's keys are read only if it is selected; otherwise its fields keep what
    // they hold.
    if (ComboBox_SpeedMeasurand->ItemIndex() == 1) {
        Edit_MyMeasurand->SetText(reader.Read(key("MyMeasurand"), Edit_MyMeasurand->Text()));
        Edit_MyUnit->SetText(reader.Read(key("MyUnit"), Edit_MyUnit->Text()));
        Label_ConversionUnit->SetCaption(Edit_MyUnit->Text());
        readEdit("PulseMultiplier", VrNumEdit_PulseMultiplier);
        // SpeedMeasurandChange took the factor before the stored one was read, so it is taken
        // again here.
        PulseMultiplier = VrNumEdit_PulseMultiplier->Value();
        readEdit("Offset", VrNumEdit_Offset);
    }
    const int page = reader.Read(key("MeasMode"), PageIndex);
    // Comes last because ActivatePage evaluates the lists and fields set above. A number outside 0
    // to 3 keeps the current page.
    if (page >= 0 && page <= 3) {
        PageControl_Signal->SetActivePageIndex(page);
        ActivatePage();
    }
}
