#include "FennicBandFrameVCNano.h"

#include "ExtCtrls.h"
#include "FennicBandChannel.h"
#include "FennicBandForm.h"
#include "Inihelper.h"
#include "ListCtrls.h"
#include "StdCtrls.h"
#include "SysUtils.h"
#include "Translate.h"

namespace {

using fennicband::T;
using SectionT = TFrame_LimitBase::LimitSectionT;

constexpr const char* kOffName = "aus";
constexpr const char* kOffDescription = "Grenzwertkurven ausgeschaltet";

constexpr const char* ISONameTexts[] = {kOffName, "ISO Arbeitsräume", "ISO Büro",
                                        "ISO Patientenzimmer", "ISO Operationssaal"};
constexpr const char* ISODescriptionTexts[] = {
    kOffDescription,
    "Deutlich wahrnehmbare Vibration. Geeignet für Arbeitsräume und unempfindliche Bereiche.",
    "Spürbare Vibrationen. Geeignet für Büros und unempfindliche Bereiche.",
    "Kaum wahrnehmbare Vibrationen. In den meisten Fällen geeignet für Schlafbereiche. In der "
    "Regel geeignet für Computerausrüstung, Aufwachräume im Krankenhaus, Testausrüstung und "
    "Mikroskope mit weniger als 40-facher Vergrößerung.",
    "Vibration nicht wahrnehmbar. Geeignet in den meisten Fällen für Operationssäle, Mikroskope "
    "bis 100-facher Vergrößerung und für andere empfindliche Geräte."};

constexpr const char* VCFText =
    "Kriterium für extrem ruhige Forschungsräume, sehr schwierig zu erreichen; dieses Kriterium "
    "ist nur zur Charakterisierung, nicht jedoch als Auslegungskriterium geeignet.";
constexpr const char* VCNameTexts[] = {kOffName, "Fühlschwelle", "VC A", "VC B", "VC C",
                                       "VC D",   "VC E",         "VC F", "VC G"};
constexpr const char* VCDescriptionTexts[] = {
    kOffDescription,
    "Menschliche Fühlschwelle, für empfindliche Schlafbereiche, für Operationssäle, für "
    "Mikroskope mit 100-facher Vergrößerung",
    "Unter fast allen Umständen geeignet für optische Mikroskope mit bis zu 400-facher "
    "Vergrößerungen",
    "Ein geeigneter Standard für Inspektionsgeräte, allgemeine anspruchsvolle Labore, "
    "Lithografiegeräte (inklusive Stepper) bis zu 3 µm Strukturbreite",
    "Ein geeigneter Standard für Mikroskope mit bis zu 1000-facher Vergrößerung, ein guter "
    "Standard für die meisten Lithografie- und Inspektionsgeräte bis hinunter zu 1 µm "
    "Strukturbreite",
    "Unter fast allen Umständen passend für sehr hochwertige Elektronenmikroskope (REM, TEM), "
    "E-Beam-Systeme usw., die bis an ihre Leistungsgrenze eingesetzt werden",
    "Die Einhaltung dieses Kriteriums ist sehr schwierig; es kann nur in wenigen Fällen "
    "eingehalten werden, vorzugsweise auf nicht unterkellerten Bodenplatten, erforderlich für "
    "Geräte höchster Präzision.",
    VCFText,
    VCFText};

constexpr const char* NanoNameTexts[] = {kOffName, "Nano D", "Nano E", "Nano EF"};
constexpr const char* NanoDescriptionTexts[] = {
    kOffDescription,
    "Sehr schwierig einzuhaltendes Kriterium für REM der Nanotechnik für Auflösungen bis 1 nm, "
    "Obergeschosse mit hohen Anforderungen an die dynamische Steifigkeit und Eigenfrequenz",
    "Extremes Kriterium für REM der Nanotechnik für Auflösungen 2 Å bis 5 Å (10 Å = 1 nm), nur "
    "auf sehr massiven Bodenplatten und nur bei sehr günstigen Baugrundvoraussetzungen "
    "einhaltbar",
    "Strengstes Kriterium für REM und TEM der Nanotechnik für Auflösungen im "
    "Sub-Ångströmbereich (10 Å = 1 nm), nur unter sehr speziellen Bedingungen und besonderen "
    "Baukonstruktionen einhaltbar"};

template <std::size_t N>
void Translate(std::array<UnicodeString, N>& to, const char* const (&from)[N]) {
    for (std::size_t i = 0; i < N; ++i)
        to[i] = T(from[i]);
}

// Third-octave centres 10^(n/10) of the nominal 1, 4, 5, 8, 20 and 80 Hz
// bands, three decimals, as the curves are defined.
constexpr double F1 = 1.0;
constexpr double F4 = 3.981;
constexpr double F5 = 5.012;
constexpr double F8 = 7.943;
constexpr double F20 = 19.953;
constexpr double F80 = 79.433;

// From 4 Hz at `start` down to `plateau` at 8 Hz, then level to 80 Hz.
std::vector<SectionT> Stepped(double start, double plateau) {
    return {{F4, start, F8, plateau, 1}, {F8, plateau, F80, plateau, 1}};
}

std::vector<SectionT> Level(double from, double level) {
    return {{from, level, F80, level, 1}};
}

// Level to 5 Hz, rising to 20 Hz, level to 80 Hz.
std::vector<SectionT> Nano(double low, double high) {
    return {{F1, low, F5, low, 1}, {F5, low, F20, high, 1}, {F20, high, F80, high, 1}};
}

UnicodeString KeyOfType(int type, bool check) {
    switch (type) {
    case TFrame_VCNanoLimit::TypeISO:
        return check ? "CheckLimitsISO" : "ISOLimit";
    case TFrame_VCNanoLimit::TypeVC:
        return check ? "CheckLimitsVC" : "VCLimit";
    case TFrame_VCNanoLimit::TypeNano:
        return check ? "CheckLimitsNano" : "NanoLimit";
    default:
        return UnicodeString();
    }
}

} // namespace

TFrame_VCNanoLimit::TFrame_VCNanoLimit(TComponent* AOwner, FennicBandChannelT* channel)
    : TFrame_LimitBase(AOwner, channel) {
    SetBounds(0, 0, 470, 203);

    ComboBox = PlaceControl<TComboBox>(this, this, "ComboBox", 0, 0, 150, 21);
    ComboBox->SetStyle(csDropDownList);
    ComboBox->SetAlign(alTop);
    ComboBox->Constraints.MaxWidth = 150;
    Bevel = PlaceControl<TBevel>(this, this, "Bevel", 0, 21, 470, 4);
    Bevel->Shape = bsBottomLine;
    Bevel->SetAlign(alTop);
    Label = PlaceControl<TLabel>(this, this, "Label", 0, 25, 470, 178);
    Label->WordWrap = true;
    Label->SetAutoSize(false);
    Label->SetAlign(alClient);
    CheckBox_CheckLimits =
        PlaceControl<TCheckBox>(this, this, "CheckBox_CheckLimits", 160, 2, 80, 17, "Melden");

    ComboBox->OnChange = [this](TObject* s) { ComboBoxChange(s); };
    CheckBox_CheckLimits->OnClick = [this](TObject* s) { CheckBox_CheckLimitsClick(s); };

    Translate(ISONames, ISONameTexts);
    Translate(ISODescriptions, ISODescriptionTexts);
    Translate(VCNames, VCNameTexts);
    Translate(VCDescriptions, VCDescriptionTexts);
    Translate(NanoNames, NanoNameTexts);
    Translate(NanoDescriptions, NanoDescriptionTexts);
    TranslateComponent(this, BandDomain);
    EndLoading();
}

TFrame_VCNanoLimit::~TFrame_VCNanoLimit() = default;

void TFrame_VCNanoLimit::SetType(int type) {
    Type = type;
    ComboBox->Clear();
    auto fill = [this](const auto& names) {
        for (const UnicodeString& name : names)
            ComboBox->Items()->Add(name);
    };
    switch (type) {
    case TypeISO:
        fill(ISONames);
        break;
    case TypeVC:
        fill(VCNames);
        break;
    case TypeNano:
        fill(NanoNames);
        break;
    default:
        return;
    }
    SelectedIndex = 0;
    ComboBox->SetItemIndex(0);
    Label->SetCaption(Description(0));
    CheckBox_CheckLimits->SetChecked(false);
    CheckBox_CheckLimits->SetEnabled(false);
}

int TFrame_VCNanoLimit::EntryCount(int type) {
    switch (type) {
    case TypeISO:
        return 5;
    case TypeVC:
        return 9;
    case TypeNano:
        return 4;
    default:
        return 0;
    }
}

UnicodeString TFrame_VCNanoLimit::Description(int index) const {
    // A stored index outside the list selects nothing: the curves are off.
    if (index < 0 || index >= EntryCount(Type))
        index = 0;
    switch (Type) {
    case TypeISO:
        return ISODescriptions[index];
    case TypeVC:
        return VCDescriptions[index];
    case TypeNano:
        return NanoDescriptions[index];
    default:
        return UnicodeString();
    }
}

std::vector<TFrame_LimitBase::LimitSectionT> TFrame_VCNanoLimit::PredefinedSections(int type,
                                                                                    int index) {
    switch (type) {
    case TypeISO:
        switch (index) {
        case 1:
            // Starts at 1100, not at twice its plateau as the other classes.
            return Stepped(1100.0, 800.0);
        case 2:
            return Stepped(800.0, 400.0);
        case 3:
            return Stepped(400.0, 200.0);
        case 4:
            return Stepped(200.0, 100.0);
        }
        break;
    case TypeVC:
        switch (index) {
        case 1:
            return Level(F4, 100.0);
        case 2:
            return Stepped(100.0, 50.0);
        case 3:
            return Stepped(50.0, 25.0);
        case 4:
            return Level(F1, 12.5);
        case 5:
            return Level(F1, 6.25);
        case 6:
            return Level(F1, 3.1);
        case 7:
            return Level(F1, 1.6);
        case 8:
            return Level(F1, 0.8);
        }
        break;
    case TypeNano:
        switch (index) {
        case 1:
            return Nano(1.6, 6.4);
        case 2:
            return Nano(0.8, 3.2);
        case 3:
            return Nano(0.53, 2.1);
        }
        break;
    }
    return {};
}

void TFrame_VCNanoLimit::GetConfiguration(TStringList* lines, const UnicodeString& suffix) {
    if (lines == nullptr || KeyOfType(Type, false).IsEmpty())
        return;
    lines->Add(KeyOfType(Type, false) + suffix + IntToStr(ComboBox->ItemIndex()));
    lines->Add(KeyOfType(Type, true) + suffix + (CheckBox_CheckLimits->Checked() ? "1" : "0"));
}

void TFrame_VCNanoLimit::SetConfiguration(ConfigIOT& reader, const UnicodeString& suffix) {
    if (KeyOfType(Type, false).IsEmpty())
        return;
    ComboBox->SetItemIndex(reader.Read(KeyOfType(Type, false) + suffix, ComboBox->ItemIndex()));
    ComboBoxChange(ComboBox);
    // "Melden" stays cleared while no class is chosen (as the list sets it),
    // so a stored report switch cannot outlive its curve.
    const bool check = reader.Read(KeyOfType(Type, true) + suffix, CheckBox_CheckLimits->Checked());
    CheckBox_CheckLimits->SetChecked(check && IsShown());
}

bool TFrame_VCNanoLimit::IsShown() const {
    return ComboBox->ItemIndex() > 0;
}

bool TFrame_VCNanoLimit::IsCheckEnabled() const {
    return CheckBox_CheckLimits->Checked();
}

UnicodeString TFrame_VCNanoLimit::GetStatusText() const {
    const int index = ComboBox->ItemIndex();
    if (index < 0 || index >= ComboBox->Items()->Count())
        return UnicodeString();
    return ComboBox->Items()->Strings(index);
}

void TFrame_VCNanoLimit::GetSections(std::vector<LimitSectionT>& sections) {
    const std::vector<LimitSectionT> curve = PredefinedSections(Type, SelectedIndex);
    sections.insert(sections.end(), curve.begin(), curve.end());
    StoreCurrentSections(sections);
}

void TFrame_VCNanoLimit::ComboBoxChange(TObject*) {
    SelectedIndex = ComboBox->ItemIndex();
    if (Type == TypeISO || Type == TypeVC || Type == TypeNano)
        Label->SetCaption(Description(SelectedIndex));
    const bool on = SelectedIndex > 0;
    CheckBox_CheckLimits->SetEnabled(on);
    if (!on)
        CheckBox_CheckLimits->SetChecked(false);
    // The channel draws the curve of its current frame and switches its
    // line with that frame; a hidden frame changes nothing on the chart.
    if (channel != nullptr)
        channel->DrawLimitLine();
    if (window != nullptr && window->Chart1 != nullptr)
        window->Chart1->Invalidate();
}

void TFrame_VCNanoLimit::CheckBox_CheckLimitsClick(TObject*) {
    // The next evaluation sends the limit state to the reporters anew.
    if (window != nullptr && window->IsRunning())
        window->ResetOutputStates();
}
