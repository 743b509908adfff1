#include "SignalFrameRules.h"

#include "ListCtrls.h"

namespace signalrules {

// The instruments showed phase angles with this factor before it had one home.
static_assert(kRadiansToDegrees == 57.29577951308232);

namespace {

struct ParameterT {
    const char* text;
    const char* status;
};
constexpr std::array<ParameterT, kParameterCount> kParameters = {{
    {"Momentanwert", "Mom."},
    {"Spitzenwert absolut", "Sp. abs"},
    {"Spitzenwert positiv", "Sp. (+)"},
    {"Spitzenwert negativ", "Sp. (-)"},
    {"Spitze-Spitze Wert", "Sp.-Sp."},
    {"Echter Effektivwert", "Eff."},
    {"Hauptfrequenz", "Freq"},
    {"Monoharmonie", "MH"},
    {"Scheitelfaktor (Crest)", "S.fakt."},
    {"SE-Faktor", "SE-Fakt."},
    {"Wälzlagerzustand", "Bearing"},
}};

constexpr std::array<const char*, kOrderParameterTexts.size()> kOrderParameterShort = {
    "Sp.", "Eff.", "Ph."};

} // namespace

const char* ParameterText(int code) {
    return code >= 0 && code < kParameterCount ? kParameters[static_cast<std::size_t>(code)].text
                                               : nullptr;
}

const char* ParameterShortText(int code) {
    return code >= 0 && code < kParameterCount ? kParameters[static_cast<std::size_t>(code)].status
                                               : nullptr;
}

const char* OrderParameterShortText(int index) {
    return index >= 0 && index < static_cast<int>(kOrderParameterShort.size())
               ? kOrderParameterShort[static_cast<std::size_t>(index)]
               : nullptr;
}

bool FillFixedUnits(TComboBox* units, int code, int frequencyUnit) {
    units->Items()->Clear();
    switch (code) {
    case kMainFrequency:
        units->Items()->Add("kHz");
        units->Items()->Add("Hz");
        units->SetItemIndex(frequencyUnit);
        return true;
    case kMonoHarmonic:
        units->Items()->Add("%");
        break;
    case kCrest:
    case kBearing:
        units->Items()->Add("");
        break;
    case kSEFactor:
        units->Items()->Add("(m/s²)²");
        break;
    default:
        return false;
    }
    units->SetItemIndex(0);
    return true;
}

double SpeedUnitFactor(int speedUnit) {
    switch (speedUnit) {
    case 0:
        return 60.0;
    case 3:
        return 3600.0;
    default:
        return 1.0;
    }
}

double TrackingBandwidth(int index) {
    switch (index) {
    case 0:
        return 0.1;
    case 1:
        return 1.0;
    default:
        return 10.0;
    }
}

void ShowSettingsWarning(TControl* group, std::initializer_list<TComboBox*> lists,
                         const UnicodeString& hint) {
    if (group != nullptr) {
        group->Hint = hint;
        group->ShowHint = true;
    }
    for (TComboBox* list : lists)
        if (list != nullptr)
            list->SetColor(clYellow);
}

void HideSettingsWarning(TControl* group, std::initializer_list<TComboBox*> lists) {
    if (group != nullptr)
        group->ShowHint = false;
    for (TComboBox* list : lists)
        if (list != nullptr)
            list->SetColor(clWindow);
}

} // namespace signalrules
