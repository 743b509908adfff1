#include "FennicFrameResampling.h"

#include "ComboBoxWithIndex.h"
#include "FennicForm.h"
#include "Formathelper.h"
#include "Inihelper.h"
#include "Numinputhelper.h"
#include "SysUtils.h"
#include "Translate.h"
#include "VAZDecimCascade.h"
#include "Vr.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

using fennic::T;
using settingsframe::Fixed;
using settingsframe::MakeDirectionImage;
using settingsframe::MakeLabel;
using settingsframe::MakeNumEdit;

// Not translated; the blanks line the numbers up.
constexpr settingsframe::ChoiceT kAngleWindows[] = {
    {"    0,1", 0.1}, {"    0,2", 0.2}, {"    0,5", 0.5}, {"    1  ", 1},
    {"    2  ", 2},   {"    5  ", 5},   {"  10  ", 10},   {"  20  ", 20},
    {"  50  ", 50},   {"100  ", 100},   {"200  ", 200},   {"500  ", 500},
};
constexpr int kDefaultAngleWindow = 6;

// Where the shared controls of the FFT page stand on this page.
constexpr int kWinLeft = 184, kWinTop = 16;
constexpr int kOverlapLeft = 184, kOverlapTop = 55;
constexpr int kStatLeft = 320, kStatTop = 4;

void Move(TControl* control, TWinControl* parent, int left, int top) {
    control->SetParent(parent);
    control->SetBounds(left, top, control->Width(), control->Height());
}

void SetBold(TControl* control, bool bold) {
    if (bold)
        control->Font().Style << fsBold;
    else
        control->Font().Style >> fsBold;
}

} // namespace

TFrame_Resampling::TFrame_Resampling(TForm_Fennic* analyzer)
    : TFrame_Resampling(analyzer, nullptr, analyzer->FftFrame) {
    this->analyzer = analyzer;
    ownHost = MakeSettingsFrameHost(analyzer);
    host = ownHost.get();
}

TFrame_Resampling::TFrame_Resampling(TWinControl* owner, SettingsFrameHostT* host, TFrame_FFT* fft)
    : TFrame(owner), fft(fft), host(host) {
    SetParent(owner);
    RotationRange = std::make_unique<RangeInputT>();
    OrderRange = std::make_unique<RangeInputT>();
    CreateControls();
}

TFrame_Resampling::~TFrame_Resampling() = default;

void TFrame_Resampling::CreateControls() {
    SetBounds(0, 0, 500, 185);
    Label_SpeedInputs = MakeLabel(this, "Label_SpeedInputs", "Drehfrequenzquelle", 8, 4);
    ComboBox_SpeedInputs =
        PlaceControl<TComboBox>(this, this, "ComboBox_SpeedInputs", 8, 20, 168, 21);
    ComboBox_SpeedInputs->SetStyle(csDropDownList);

    Label_Rotf = MakeLabel(this, "Label_Rotf", "Drehfrequenzbereich [Hz]", 8, 48);
    VrNumEdit_Order1min = MakeNumEdit(this, "VrNumEdit_Order1min", 8, 64, 80);
    VrNumEdit_Order1max = MakeNumEdit(this, "VrNumEdit_Order1max", 94, 64, 80);
    Image_fmaxDir = MakeDirectionImage(this, "Image_fmaxDir", 160, 48);

    Label_OrderRange = MakeLabel(this, "Label_OrderRange", "Ordnungsbereich", 8, 92);
    VrNumEdit_OrdersMin = MakeNumEdit(this, "VrNumEdit_OrdersMin", 8, 108, 80);
    VrNumEdit_OrdersMax = MakeNumEdit(this, "VrNumEdit_OrdersMax", 94, 108, 80);

    Label_AngleWindow = MakeLabel(this, "Label_AngleWindow", "Umdrehungen für 1 Spektrum", 8, 136);
    ComboBox_AngleWindow =
        PlaceControl<TComboBoxWithIndex>(this, this, "ComboBox_AngleWindow", 8, 152, 80, 21);
    ComboBox_AngleWindow->SetColor(clWindow);
    Image_AngleWindowDir = MakeDirectionImage(this, "Image_AngleWindowDir", 92, 154);

    ImageList_UpDown = new TImageList(this);
    ImageList_UpDown->SetName("ImageList_UpDown");

    struct RowT {
        TLabel** caption;
        const char* captionName;
        const char* text;
        TLabel** value;
        const char* valueName;
        int left;
        int top;
    };
    const RowT rows[] = {
        {&Label_NumLines, "Label_NumLines", "Linien intern:", &Label_NumLinesValue,
         "Label_NumLinesValue", 184, 112},
        {&Label_NumVisibleLines, "Label_NumVisibleLines",
         "Linien sichtbar:", &Label_NumVisibleLinesValue, "Label_NumVisibleLinesValue", 184, 131},
        {&Label_OrderRes, "Label_OrderRes", "Auflösung", &Label_OrderResVal, "Label_OrderResVal",
         184, 150},
        {&Label_MemLoad, "Label_MemLoad", "Speicherauslastung:", &Label_MemLoadValue,
         "Label_MemLoadValue", 340, 112},
        {&Label_Speed, "Label_Speed", "Drehzahl:", &Label_SpeedVal, "Label_SpeedVal", 340, 131},
        {&Label_MaxOrders, "Label_MaxOrders", "Max. Ordnung:", &Label_MaxOrdersVal,
         "Label_MaxOrdersVal", 340, 150},
    };
    for (const RowT& row : rows) {
        *row.caption = MakeLabel(this, row.captionName, row.text, row.left, row.top, 1);
        *row.value = MakeLabel(this, row.valueName, "--", row.left + 100, row.top, 1);
    }
    Label_MemLoadUnit = MakeLabel(this, "Label_MemLoadUnit", "%", 480, 112, 1);
    settingsframe::GreyTagged(this, false);
}

void TFrame_Resampling::Initialize() {
    TranslateComponent(this, AnalyzerDomain);
    VrNumEdit_Order1min->SetDecimals(1);
    VrNumEdit_Order1max->SetDecimals(1);
    VrNumEdit_Order1min->SetupValues(199.5, 1, 0.1);
    VrNumEdit_Order1max->SetupValues(5000, 200, 1.5);
    RotationRange->SetValues(VrNumEdit_Order1min, VrNumEdit_Order1max, 0.5);
    VrNumEdit_OrdersMin->SetDecimals(3);
    VrNumEdit_OrdersMax->SetDecimals(3);
    VrNumEdit_OrdersMin->SetupValues(9.9, 0.1, 0);
    VrNumEdit_OrdersMax->SetupValues(1000, 10, 0.2);
    OrderRange->SetValues(VrNumEdit_OrdersMin, VrNumEdit_OrdersMax, 0.1);
    RotationFmin = 1;
    RotationFmax = 200;
    MinOrder = 0.1;
    MaxOrder = 10;
    MaxOrderFrequency = RotationFmax * MaxOrder;

    settingsframe::FillChoices(ComboBox_AngleWindow, kAngleWindows, std::size(kAngleWindows),
                               AngleWindows, kDefaultAngleWindow);

    ComboBox_SpeedInputs->OnChange = [this](TObject* s) { ComboBox_SpeedInputsChange(s); };
    VrNumEdit_Order1min->OnExit = [this](TObject* s) { VrNumEdit_Order1minExit(s); };
    VrNumEdit_Order1max->OnExit = [this](TObject* s) { VrNumEdit_Order1maxExit(s); };
    VrNumEdit_OrdersMin->OnExit = [this](TObject* s) { VrNumEdit_OrdersMinExit(s); };
    VrNumEdit_OrdersMax->OnExit = [this](TObject* s) { VrNumEdit_OrdersMaxExit(s); };
    ComboBox_AngleWindow->OnChange = [this](TObject* s) { ComboBox_AngleWindowChange(s); };
}

void TFrame_Resampling::TakeSharedControls() {
    Move(fft->ComboBox_Win, this, kWinLeft, kWinTop);
    Move(fft->VrNumEdit_Overlapping, this, kOverlapLeft, kOverlapTop);
    Move(fft->Panel_Statistics, this, kStatLeft, kStatTop);
}

void TFrame_Resampling::ApplyFrequencyUnit(const UnicodeString& axisUnitText, double factor) {
    // The rotation entries show Hz or 1/min as the analyzer does.
    const bool hz = host->UnitToHz() == 1.0;
    const UnicodeString unit = " [" + host->UnitText() + "]";
    Label_Rotf->SetCaption(T(hz ? "Drehfrequenzbereich" : "Drehzahlbereich") + unit);
    Label_SpeedInputs->SetCaption(T(hz ? "Drehfrequenzquelle" : "Drehzahlquelle"));
    Label_OrderRange->SetCaption(T("Ordnungsbereich") + " [" + axisUnitText + "]");
    RotationRange->Rescale(factor);
    const int decimals = host->EditDecimals();
    VrNumEdit_Order1min->SetDecimals(decimals);
    VrNumEdit_Order1max->SetDecimals(decimals);
    RotationRange->FillValues();
}

double TFrame_Resampling::GetLowerFrequencyBound() const {
    double f = RotationFmin;
    if (MinOrder < 1.0)
        f = MinOrder * RotationFmin;
    return std::max(f, host->InputHighPass());
}

double TFrame_Resampling::GetUpperFrequencyBound() const {
    double f = RotationFmax;
    if (MaxOrder > 1.0)
        f = MaxOrder * RotationFmax;
    return std::min(f, host->UpperFrequencyLimit());
}

bool TFrame_Resampling::ComputeProcessData() {
    if (!ProcessDataValid) {
        ClearWarnings();
        ProcessDataValid = true;
    }
    MaxOrderFrequency = RotationFmax * MaxOrder;
    // The automatic mode may have left its own overlap in the FFT page.
    fft->Overlap = fft->VrNumEdit_Overlapping->Value() / 100.0;
    double fs = host->InputSampleRate();
    double spr = 1.0;
    int lines = 1;
    if (settingsframe::UsableRate(fs)) {
        if (MaxOrderFrequency < 0.5 * fs)
            fs /= TVRTPFIRd::GetDownFactor(fs, MaxOrderFrequency);
        spr = std::floor(fs / RotationFmax);
        if (!(spr >= 1.0))
            spr = 1.0;
        lines = LinesForBlock(settingsframe::ChosenValue(ComboBox_AngleWindow, AngleWindows) * spr);
    }
    const int e = fft->GetNumAverages();
    if (!settingsframe::AcceptLines(*this, lines, e))
        return false;
    NumLines = lines;
    SamplesPerRevolution = spr;
    AngleWindow = 2.0 * lines / spr;
    MeasuringRevolutions = ((std::abs(e) - 1) * (1.0 - fft->Overlap) + 1.0) * AngleWindow;
    SpectraPerRevolution = 1.0 / AngleWindow / (1.0 - fft->Overlap);
    OrderResolution = 1.0 / AngleWindow;
    Label_NumLinesValue->SetCaption(IntToStr(NumLines));
    UnicodeString resolution;
    DoubleToEngineering(OrderResolution, resolution);
    Label_OrderResVal->SetCaption(resolution);
    return true;
}

void TFrame_Resampling::ShowVisibleLines(int n) {
    Label_NumVisibleLinesValue->SetCaption(n < 0 ? UnicodeString("--") : IntToStr(n));
}

void TFrame_Resampling::ShowSpeed(double s) {
    const bool inside = RotationFmin <= s && s <= RotationFmax;
    for (TLabel* label : {Label_Speed, Label_SpeedVal}) {
        SetBold(label, inside);
        label->SetColor(inside ? clBtnFace : clYellow);
    }
    Label_SpeedVal->SetCaption(
        FloatToStrF(s / host->UnitToHz(), ffFixed, 6, host->EditDecimals(), UserFormatSettings()) +
        " " + host->UnitText());
    const double m = s > 0.0 ? RotationFmax * MaxOrder / s : MaxOrder;
    const bool limited = m < MaxOrder;
    for (TLabel* label : {Label_MaxOrders, Label_MaxOrdersVal})
        label->SetColor(limited ? clYellow : clBtnFace);
    Label_MaxOrdersVal->SetCaption(Fixed(limited ? m : MaxOrder, 1));
}

void TFrame_Resampling::ClearSpeed() {
    Label_SpeedVal->SetCaption("--");
    for (TLabel* label : {Label_Speed, Label_SpeedVal}) {
        SetBold(label, false);
        label->SetColor(clBtnFace);
    }
}

void TFrame_Resampling::WriteConfig(TStringList* list) {
    list->Add("fminOrder1=" + VrNumEdit_Order1min->Text());
    list->Add("fmaxOrder1=" + VrNumEdit_Order1max->Text());
    list->Add("MinOrders=" + VrNumEdit_OrdersMin->Text());
    list->Add("MaxOrders=" + VrNumEdit_OrdersMax->Text());
    list->Add("AngleWindow=" + IntToStr(ComboBox_AngleWindow->GetInternalItemIndex()));
}

void TFrame_Resampling::ReadConfig(ConfigIOT& config) {
    const double rotLow = config.Read("fminOrder1", VrNumEdit_Order1min->Value());
    const double rotHigh = config.Read("fmaxOrder1", VrNumEdit_Order1max->Value());
    if (RotationRange->ChangeLoHi(rotLow, rotHigh) > 0)
        RotationRange->FillValues();
    TakeRotationValues();
    const double orderLow = config.Read("MinOrders", VrNumEdit_OrdersMin->Value());
    const double orderHigh = config.Read("MaxOrders", VrNumEdit_OrdersMax->Value());
    if (OrderRange->ChangeLoHi(orderLow, orderHigh) > 0)
        OrderRange->FillValues();
    TakeOrderValues();
    const int angle = config.Read("AngleWindow", ComboBox_AngleWindow->GetInternalItemIndex());
    if (angle >= 0 && angle < static_cast<int>(AngleWindows.size()))
        ComboBox_AngleWindow->SetItemIndex(angle);
}

void TFrame_Resampling::TakeRotationValues() {
    const double factor = host->UnitToHz();
    RotationFmin = VrNumEdit_Order1min->Value() * factor;
    RotationFmax = VrNumEdit_Order1max->Value() * factor;
    MaxOrderFrequency = RotationFmax * MaxOrder;
}

void TFrame_Resampling::TakeOrderValues() {
    MinOrder = VrNumEdit_OrdersMin->Value();
    MaxOrder = VrNumEdit_OrdersMax->Value();
    MaxOrderFrequency = RotationFmax * MaxOrder;
}

void TFrame_Resampling::ClearWarnings() {
    settingsframe::MarkSetting(this, ComboBox_AngleWindow, Image_AngleWindowDir, Image_fmaxDir, -1);
    fft->ClearWarnings();
}

void TFrame_Resampling::ShowTooFewLines() {
    settingsframe::MarkSetting(this, ComboBox_AngleWindow, Image_AngleWindowDir, Image_fmaxDir, 0);
    settingsframe::MarkTooFewLines(Label_NumLines, Label_NumLinesValue);
}

void TFrame_Resampling::ShowMemoryOverflow() {
    settingsframe::MarkSetting(this, ComboBox_AngleWindow, Image_AngleWindowDir, Image_fmaxDir, 1);
    settingsframe::MarkMemory(Label_MemLoad, Label_MemLoadValue, Label_MemLoadUnit);
    fft->ShowMemoryOverflow();
}

void TFrame_Resampling::ComboBox_SpeedInputsChange(TObject* Sender) {
    host->SelectSpeedInput(ComboBox_SpeedInputs, Sender != nullptr);
}

void TFrame_Resampling::VrNumEdit_Order1minExit(TObject*) {
    if (RotationRange->ChangeLo() <= 0)
        return;
    RotationRange->FillValues();
    TakeRotationValues();
    host->SettingsChanged();
}

void TFrame_Resampling::VrNumEdit_Order1maxExit(TObject*) {
    if (RotationRange->ChangeHi() <= 0)
        return;
    RotationRange->FillValues();
    TakeRotationValues();
    host->SettingsChanged();
}

void TFrame_Resampling::VrNumEdit_OrdersMinExit(TObject*) {
    if (OrderRange->ChangeLo() <= 0)
        return;
    OrderRange->FillValues();
    TakeOrderValues();
    host->ApplyFrequencyAxisRange();
}

void TFrame_Resampling::VrNumEdit_OrdersMaxExit(TObject*) {
    if (OrderRange->ChangeHi() <= 0)
        return;
    OrderRange->FillValues();
    TakeOrderValues();
    host->ApplyFrequencyRange();
}

void TFrame_Resampling::ComboBox_AngleWindowChange(TObject*) {
    host->SettingsChanged();
}
