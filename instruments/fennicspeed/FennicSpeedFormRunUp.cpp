// Run-up analysis of the order analyzer window: the measuring methods, the
// speed unit (Hz or 1/min) with everything that follows it, the list of
// speed resolutions and the suggested frequency ramp.
#include "FennicSpeedForm.h"

#include "FennicSpeedChannel.h"
#include "SysUtils.h"

#include <cmath>
#include <string>

namespace {

using fennicspeed::T;

// The measuring methods in list order, with their method numbers.
struct MethodEntryT {
    const char* text;
    int method;
};
constexpr MethodEntryT kMethods[5] = {{"Hochlaufanalyse", 3},
                                      {"Auslaufanalyse", 4},
                                      {"Hochlaufanalyse monoton", 0},
                                      {"Auslaufanalyse monoton", 1},
                                      {"freie Analyse", 2}};

// Captions that name the speed quantity, for the unit Hz and 1/min.
struct UnitCaptionT {
    const char* name;
    // Another name of the same control in older layouts; may be null.
    const char* otherName;
    const char* hz;
    const char* rpm;
};
constexpr UnitCaptionT kUnitCaptions[] = {
    {"TabSheet_Advice", nullptr, " Vorschlag für Frequenzrampe ", " Vorschlag für Drehzahlrampe "},
    {"Label_deltafmin", "Label_DeltaFMin", "Drehfrequenzauflösung", "Drehzahlauflösung"},
    {"GroupBox_SpeedRange", nullptr, "Drehfrequenzbereich", "Drehzahlbereich"},
    {"CheckBox_SpeedAveraging", nullptr, "Drehfrequenzmittelung innerhalb eines Anzeigetakts",
     "Drehzahlmittelung innerhalb eines Anzeigetakts"},
    {"CheckBox_IgnoreSpeedArtefacts", nullptr, "Drehfrequenzsprünge ignorieren",
     "Drehzahlsprünge ignorieren"},
    {"Label_MaxSpeedChange", nullptr, "Maximal zulässige Drehfrequenzänderung",
     "Maximal zulässige Drehzahländerung"},
    {"TabSheet_PostprocessSpeed", nullptr, "Drehfrequenz bearbeiten", "Drehzahl bearbeiten"},
};

TControl* ControlNamed(const TComponent* owner, const char* name, const char* otherName) {
    auto* control = dynamic_cast<TControl*>(owner->FindComponent(name));
    if (control == nullptr && otherName != nullptr)
        control = dynamic_cast<TControl*>(owner->FindComponent(otherName));
    return control;
}

// Blanks that align a number text of `length` characters under one of
// `widest` characters: two per missing character.
UnicodeString Padding(std::size_t length, std::size_t widest) {
    if (widest <= length)
        return UnicodeString();
    return UnicodeString(std::string(2 * (widest - length), ' '));
}

} // namespace

double TForm_FennicSpeed::ResolutionOf(int item) {
    if (item < 0 || item >= ResolutionCount)
        return SpeedResolutions[2];
    return SpeedResolutions[item];
}

int TForm_FennicSpeed::SpeedDecimalsFor(int unitIndex, double resolution) {
    if (unitIndex != 0)
        return 0;
    if (resolution < 0.1)
        return 2;
    return resolution < 1.0 ? 1 : 0;
}

UnicodeString TForm_FennicSpeed::RampNumberText(double value, int decimals) {
    UnicodeString text = FloatToStr(value);
    if (text.Length() > 8)
        text = FloatToStrF(value, ffFixed, 15, decimals);
    return text;
}

UnicodeString TForm_FennicSpeed::RampDurationText(double seconds) {
    if (!std::isfinite(seconds) || seconds < 0.0 || seconds > 1e12)
        return "--:--";
    // Whole seconds first, so that 239.5 s reads 4:00 and never 3:60.
    const auto total = static_cast<long long>(std::llround(seconds));
    const long long minutes = total / 60;
    const long long rest = total % 60;
    UnicodeString restText = IntToStr(static_cast<int>(rest));
    if (restText.Length() == 1)
        restText = "0" + restText;
    return UnicodeString(std::to_string(minutes)) + ":" + restText;
}

// ---------------------------------------------------------------- set-up

void TForm_FennicSpeed::InitRunUp() {
    // The unit box sits under the speed-range edits.
    ComboBox_fUnit =
        PlaceControl<TComboBox>(this, GroupBox_SpeedRange, "ComboBox_fUnit", 8, 58, 64, 22);
    ComboBox_fUnit->SetStyle(csDropDownList);
    ComboBox_fUnit->Items()->Add("Hz");
    ComboBox_fUnit->Items()->Add("1/min");
    ComboBox_fUnit->OnChange = [this](TObject* sender) { ComboBox_fUnitChange(sender); };

    // The ramp suggestion: the precision slider and its four results.
    // Wide enough for its tab in either unit, high enough for the slider
    // and the four results one under the other.
    PageControl_Run =
        PlaceControl<TPageControl>(this, TabSheet_Run, "PageControl_Run", 308, 0, 186, 100);
    TabSheet_Advice = PlacePage(this, PageControl_Run, "TabSheet_Advice", nullptr);
    TabSheet_Advice->SetCaption(T(" Vorschlag für Frequenzrampe "));
    TrackBar_NumRev->SetParent(TabSheet_Advice);
    TrackBar_NumRev->SetBounds(0, 0, 178, 20);
    TrackBar_NumRev->SetMax(10);
    TrackBar_NumRev->SetMin(1);
    TrackBar_NumRev->Hint = T("Kürzere Messung") + " - " + T("Genauere Messung");
    TLabel** labels[4] = {&Label_RampValues, &Label_RampDurationValue, &Label_RampAvgSlow,
                          &Label_RampAvgFast};
    const char* names[4] = {"Label_RampValues", "Label_RampDurationValue", "Label_RampAvgSlow",
                            "Label_RampAvgFast"};
    for (int i = 0; i < 4; ++i)
        *labels[i] = PlaceControl<TLabel>(this, TabSheet_Advice, names[i], 2, 20 + 13 * i, 174, 13);

    InitUnits();
    FillModeList();
    UpdateRampSuggestion();
}

void TForm_FennicSpeed::InitUnits() {
    UnitIndex = 0;
    UnitFactor = 1.0;
    UnitScale = 1.0;
    ComboBox_fUnit->SetItemIndex(0);
    VrNumEdit_RotFmin->SetDecimals(1);
    VrNumEdit_RotFmax->SetDecimals(1);
    SpeedRangeInput->FillValues();
    UnitNames = {"Hz", "1/min"};
    UnitLetters = {"f", "n"};
    FillResolutionList();
    ComboBox_DeltaFMin->SetItemIndex(2);
    SpeedResolution = ResolutionOf(2);
    UpdateSpeedDecimals();
}

void TForm_FennicSpeed::FillModeList() {
    // One list only; a second call refills it.
    if (ComboBox_Mode->ListCount() == 0)
        ComboBox_Mode->AppendList();
    else
        ComboBox_Mode->ClearList(0);
    for (const MethodEntryT& m : kMethods)
        ComboBox_Mode->AppendItem(0, T(m.text), m.method, clWindowText, clWindow, true);
    ComboBox_Mode->ActivateList(0);
    Method = 2;
    ComboBox_Mode->SetItemIndexOf(2);
}

void TForm_FennicSpeed::FillResolutionList() {
    const int item = ComboBox_DeltaFMin->ItemIndex();
    ComboBox_DeltaFMin->Clear();
    const UnicodeString& unit = UnitNames[static_cast<std::size_t>(UnitIndex == 0 ? 0 : 1)];
    for (double v : SpeedResolutions)
        ComboBox_DeltaFMin->Items()->Add(FloatToStrF(v * UnitFactor, ffGeneral, 5, 0) + " " + unit);
    ComboBox_DeltaFMin->SetItemIndex(item);
}

void TForm_FennicSpeed::UpdateSpeedDecimals() {
    SpeedDecimals = SpeedDecimalsFor(UnitIndex, SpeedResolution);
}

// ---------------------------------------------------------------- ramp

void TForm_FennicSpeed::UpdateRampSuggestion() {
    const double df = ResolutionOf(ComboBox_DeltaFMin->ItemIndex());
    const int n = std::max(1, TrackBar_NumRev->Position());
    const double c = df * 0.5 + MinSpeedHz;
    RampRate = (df / (2.0 * n)) * (df + 2.0 * c);

    Label_RampValues->SetCaption(RampNumberText(RampRate, 6) + " Hz/s  =  " +
                                 RampNumberText(RampRate * 60.0, 3) + " 1/min/s");
    Label_RampDurationValue->SetCaption(RampDurationText((MaxSpeedHz - MinSpeedHz) / RampRate) +
                                        " min:sec");

    const double o = MaxSpeedHz - df * 0.5;
    const double top = std::floor((df / (RampRate * 2.0)) * (df + 2.0 * o));
    const UnicodeString nMaxText = std::isfinite(top) && std::fabs(top) < 1e15
                                       ? UnicodeString(std::to_string(static_cast<long long>(top)))
                                       : UnicodeString("--");
    const UnicodeString nText = IntToStr(n);
    const UnicodeString minText = VrNumEdit_RotFmin->Text();
    const UnicodeString maxText = VrNumEdit_RotFmax->Text();
    const UnicodeString& unit = UnitNames[static_cast<std::size_t>(UnitIndex == 0 ? 0 : 1)];
    Label_RampAvgSlow->SetCaption(Padding(nText.Length(), nMaxText.Length()) + nText + T("   bei ") +
                                  Padding(minText.Length(), maxText.Length()) + minText + " " +
                                  unit);
    Label_RampAvgFast->SetCaption(nMaxText + T("   bei ") + maxText + " " + unit);
}

// ---------------------------------------------------------------- unit

void TForm_FennicSpeed::ComboBox_fUnitChange(TObject* /*Sender*/) {
    const int unit = ComboBox_fUnit->ItemIndex();
    if (unit == UnitIndex || unit < 0 || unit > 1)
        return;
    const bool wasApplying = ApplyingSettings;
    ApplyingSettings = true;
    const double x1 = ChartTool_Cursor1->XValue();
    const double x2 = ChartTool_Cursor2->XValue();

    UnitIndex = unit;
    UnitFactor = UnitIndex * 59 + 1;
    UnitScale = 1.0 / UnitFactor;
    UpdateSpeedDecimals();

    const bool hz = UnitIndex == 0;
    const UnicodeString& name = UnitNames[static_cast<std::size_t>(UnitIndex)];
    const UnicodeString& letter = UnitLetters[static_cast<std::size_t>(UnitIndex)];
    FreqAxis->Title().Caption = letter + " in " + name;
    if (TControl* label = ControlNamed(this, "Label_RotUnitMin", "Label_RotFmin"))
        label->SetCaption("min [" + name + "]");
    if (TControl* label = ControlNamed(this, "Label_RotUnitMax", "Label_RotFmax"))
        label->SetCaption("max [" + name + "]");
    for (const UnitCaptionT& c : kUnitCaptions)
        if (TControl* control = ControlNamed(this, c.name, c.otherName))
            control->SetCaption(T(hz ? c.hz : c.rpm));

    if (!SwitchedOn) {
        const UnicodeString idle = letter + ": -- " + name;
        for (TLabel* label : {Label_f1, Label_f2, Label_fDiff})
            if (label != nullptr)
                label->SetCaption(idle);
    }

    // The range edits, the speed-change limit and the axis follow the unit.
    const double k = hz ? 1.0 / 60.0 : 60.0;
    const int decimals = 1 - UnitIndex;
    SpeedRangeInput->Rescale(k);
    VrNumEdit_RotFmin->SetDecimals(decimals);
    VrNumEdit_RotFmax->SetDecimals(decimals);
    SpeedRangeInput->FillValues();
    VrNumEdit_MaxSpeedChange->SetDecimals(decimals);
    VrNumEdit_MaxSpeedChange->SetupValues(VrNumEdit_MaxSpeedChange->MaxValue() * k,
                                          VrNumEdit_MaxSpeedChange->Value() * k,
                                          VrNumEdit_MaxSpeedChange->MinValue() * k);
    if (TControl* label = ControlNamed(this, "Label_MaxSpeedChangeUnit", nullptr))
        label->SetCaption(name + " / s");

    FreqAxisConstraints->rescale(k);
    if (FreqAxisNavigator != nullptr && FreqAxisNavigator->axis != nullptr &&
        FreqAxisNavigator->constraints != nullptr)
        FreqAxisNavigator->rescale(k);
    else
        FreqAxis->SetMinMax(FreqAxis->Minimum() * k, FreqAxis->Maximum() * k);
    // The navigator's callbacks end their own settings phase.
    ApplyingSettings = true;

    MoveCursor(0, x1 * k);
    MoveCursor(1, x2 * k);

    RedrawCurves();
    UpdateCursorTexts();
    FillResolutionList();
    UpdateRampSuggestion();
    ApplyingSettings = wasApplying;
}
