// The limit panel of one data logger channel.
#include "TabrinAlarmFrame.h"

#include "Gettext.h"
#include "Inihelper.h"
#include "Numinputhelper.h"
#include "SysUtils.h"
#include "TabrinChannel.h"
#include "Translate.h"
#include "Vr.h"

namespace {

// Items of the alarm logic: alarm outside, alarm inside the limits.
constexpr const char* kLogicItems[2] = {"Alarm: Messwert liegt außerhalb der Grenzen",
                                        "Alarm: Messwert liegt innerhalb der Grenzen"};

// The smallest distance between the lower and the upper limit.
constexpr double kLimitGap = 0.1;

VAzNumEdit* PlaceNumber(TAlarmFrame* frame, const char* name, int left, int top, int decimals,
                        double min, double value, double max) {
    auto* edit = PlaceControl<VAzNumEdit>(frame, frame, name, left, top, 80, 21);
    edit->SetDecimals(decimals);
    edit->SetupValues(max, value, min);
    return edit;
}

TLabel* PlaceText(TAlarmFrame* frame, const char* name, int left, int top, int width,
                  const char* caption) {
    return PlaceControl<TLabel>(frame, frame, name, left, top, width, 16, caption);
}

// One stretch of the drawn bar.
TLabel* PlaceStretch(TAlarmFrame* frame, const char* name, int left, int width) {
    TLabel* label = PlaceControl<TLabel>(frame, frame, name, left, 150, width, 12);
    label->Transparent = false;
    label->SetCaption("");
    return label;
}

} // namespace

TAlarmFrame::TAlarmFrame(TComponent* AOwner) : TFrame(AOwner) {
    SetName("AlarmFrame");
    SetBounds(0, 0, 480, 180);
    Label_AlarmLogic = PlaceText(this, "Label_AlarmLogic", 8, 10, 80, "Alarmlogik");
    ComboBoxEx_AlarmLogic =
        PlaceControl<TComboBox>(this, this, "ComboBoxEx_AlarmLogic", 100, 6, 360, 21);
    ComboBoxEx_AlarmLogic->SetStyle(csDropDownList);
    for (const char* text : kLogicItems)
        ComboBoxEx_AlarmLogic->Items()->Add(text);
    ComboBoxEx_AlarmLogic->SetItemIndex(0);

    Label_LimitMin = PlaceText(this, "Label_LimitMin", 8, 42, 80, "Limit");
    VrNumEdit_LimitMin = PlaceNumber(this, "VrNumEdit_LimitMin", 100, 38, 3, -10000, 0, 99.9);
    Label_UnitMin = PlaceText(this, "Label_UnitMin", 186, 42, 60, "");
    Label_LimitMax = PlaceText(this, "Label_LimitMax", 250, 42, 60, "Limit");
    VrNumEdit_LimitMax = PlaceNumber(this, "VrNumEdit_LimitMax", 310, 38, 3, 0.1, 100, 10000);
    Label_UnitMax = PlaceText(this, "Label_UnitMax", 396, 42, 60, "");
    Label_Delay = PlaceText(this, "Label_Delay", 8, 74, 160, "Auslöseverzögerung [s]");
    VrNumEdit_Delay = PlaceNumber(this, "VrNumEdit_Delay", 180, 70, 1, 0, 5, 3600);
    Label_Extend = PlaceText(this, "Label_Extend", 8, 106, 120, "Balken erweitern");
    VrNumEdit_ExtendMin = PlaceNumber(this, "VrNumEdit_ExtendMin", 130, 102, 0, 0, 10, 1000);
    VrNumEdit_ExtendMax = PlaceNumber(this, "VrNumEdit_ExtendMax", 310, 102, 0, 0, 10, 1000);
    Label_ExtendPercent = PlaceText(this, "Label_ExtendPercent", 396, 106, 20, "%");
    Label_OuterMin = PlaceStretch(this, "Label_OuterMin", 100, 60);
    Label_Inner = PlaceStretch(this, "Label_Inner", 160, 230);
    Label_OuterMax = PlaceStretch(this, "Label_OuterMax", 390, 60);

    ComboBoxEx_AlarmLogic->OnChange = [this](TObject* s) { ComboBoxEx_AlarmLogicChange(s); };
    VrNumEdit_LimitMin->OnExit = [this](TObject* s) { VrNumEdit_LimitMinExit(s); };
    VrNumEdit_LimitMax->OnExit = [this](TObject* s) { VrNumEdit_LimitMaxExit(s); };
    VrNumEdit_ExtendMin->OnExit = [this](TObject* s) { VrNumEdit_ExtendExit(s); };
    VrNumEdit_ExtendMax->OnExit = [this](TObject* s) { VrNumEdit_ExtendExit(s); };
    VrNumEdit_Delay->OnExit = [this](TObject* s) { VrNumEdit_DelayExit(s); };
    ComboBoxEx_AlarmLogicChange(ComboBoxEx_AlarmLogic);
}

TAlarmFrame::~TAlarmFrame() = default;

void TAlarmFrame::InitRanges() {
    VrNumEdit_LimitMin->SetupValues(99.9, 0, -10000);
    VrNumEdit_LimitMax->SetupValues(10000, 100, 0.1);
    Range = std::make_unique<RangeInputT>();
    Range->SetValues(VrNumEdit_LimitMin, VrNumEdit_LimitMax, kLimitGap);
    ComboBoxEx_AlarmLogic->SetItemIndex(0);
    ComboBoxEx_AlarmLogicChange(ComboBoxEx_AlarmLogic);
}

void TAlarmFrame::Localize(const char* domain) {
    TranslateComponent(this, domain);
    // List items are left alone by the window translation.
    const int item = ComboBoxEx_AlarmLogic->ItemIndex();
    ComboBoxEx_AlarmLogic->Items()->Clear();
    for (const char* text : kLogicItems)
        ComboBoxEx_AlarmLogic->Items()->Add(dgettext(domain, text));
    ComboBoxEx_AlarmLogic->SetItemIndex(item);
}

void TAlarmFrame::NotifyLimits() {
    if (Channel != nullptr)
        Channel->UpdateLimits();
}

// ---------------------------------------------------------------- handlers

void TAlarmFrame::ComboBoxEx_AlarmLogicChange(TObject* /*Sender*/) {
    alarmOutside = ComboBoxEx_AlarmLogic->ItemIndex() != 1;
    const TColor outer = alarmOutside ? clRed : clLime;
    const TColor inner = alarmOutside ? clLime : clRed;
    Label_OuterMin->SetColor(outer);
    Label_OuterMax->SetColor(outer);
    Label_Inner->SetColor(inner);
}

void TAlarmFrame::VrNumEdit_LimitMinExit(TObject* /*Sender*/) {
    if (Range && Range->ChangeLo() == 1)
        NotifyLimits();
}

void TAlarmFrame::VrNumEdit_LimitMaxExit(TObject* /*Sender*/) {
    if (Range && Range->ChangeHi() == 1)
        NotifyLimits();
}

void TAlarmFrame::VrNumEdit_ExtendExit(TObject* Sender) {
    auto* edit = dynamic_cast<VAzNumEdit*>(Sender);
    if (edit == nullptr || edit->Changed())
        NotifyLimits();
}

void TAlarmFrame::VrNumEdit_DelayExit(TObject* /*Sender*/) {
    if (Channel != nullptr)
        Channel->Delay = VrNumEdit_Delay->Value();
}

// ---------------------------------------------------------------- settings

void TAlarmFrame::GetConfiguration(TStringList* list, const UnicodeString& suffix) {
    if (list == nullptr)
        return;
    list->Add("AlarmLogic" + suffix + "=" + IntToStr(alarmOutside ? 0 : 1));
    list->Add("LimitMax" + suffix + "=" + FloatToStr(VrNumEdit_LimitMax->Value()));
    list->Add("LimitMin" + suffix + "=" + FloatToStr(VrNumEdit_LimitMin->Value()));
    list->Add("Delay" + suffix + "=" + FloatToStr(VrNumEdit_Delay->Value()));
    list->Add("UpperAdd" + suffix + "=" + FloatToStr(VrNumEdit_ExtendMax->Value()));
    list->Add("LowerAdd" + suffix + "=" + FloatToStr(VrNumEdit_ExtendMin->Value()));
}

void TAlarmFrame::SetConfiguration(ConfigIOT& config, const UnicodeString& suffix) {
    const int logic = config.Read("AlarmLogic" + suffix, ComboBoxEx_AlarmLogic->ItemIndex());
    if (logic == 0 || logic == 1)
        ComboBoxEx_AlarmLogic->SetItemIndex(logic);
    ComboBoxEx_AlarmLogicChange(ComboBoxEx_AlarmLogic);

    const double low = config.Read("LimitMin" + suffix, VrNumEdit_LimitMin->Value());
    const double high = config.Read("LimitMax" + suffix, VrNumEdit_LimitMax->Value());
    if (Range && Range->ChangeLoHi(low, high) >= 0)
        Range->FillValues();

    VrNumEdit_Delay->SetValue(config.Read("Delay" + suffix, VrNumEdit_Delay->Value()));

    // Read values count as entered: the channel follows them.
    VrNumEdit_ExtendMax->SetValue(config.Read("UpperAdd" + suffix, VrNumEdit_ExtendMax->Value()));
    VrNumEdit_ExtendExit(nullptr);
    VrNumEdit_ExtendMin->SetValue(config.Read("LowerAdd" + suffix, VrNumEdit_ExtendMin->Value()));
    VrNumEdit_ExtendExit(nullptr);
}
