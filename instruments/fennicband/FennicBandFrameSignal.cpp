#include "FennicBandFrameSignal.h"

#include "FennicBandChannel.h"
#include "FennicBandForm.h"
#include "FennicBandFrameAcoustic.h"
#include "FennicBandFrameCursor.h"
#include "FennicSignalFrames.h"
#include "FrameControls.h"
#include "Formhelper.h"
#include "Inihelper.h"
#include "InstrumentChannel.h"
#include "Sensor.h"
#include "SignalFrameRules.h"
#include "SysUtils.h"
#include "Translate.h"
#include "VAZInput.h"

#include <array>
#include <cmath>

namespace {

using fennicband::T;

// Status bar panels the frame writes.
constexpr int kPanelMeasurand = 2;
constexpr int kPanelGain = 5;

// The unit of sound pressure levels and the unit of the vibration modes.
constexpr int kVibrationUnit = 2;
const UnicodeString kDb("dB");

struct DetectorT {
    int Number;
    const char* ListText;
    const char* StatusText;
};

constexpr std::array<DetectorT, 2> kRMSDetectors = {{
    {100, "Effektivwert mit Rechteck-Zeitfenster", "Eff. R."},
    {104, "Effektivwert mit exponentiellem Zeitfenster", "Eff. exp."},
}};

constexpr std::array<DetectorT, 4> kPeakDetectors = {{
    {-1, "aus", "aus"},
    {112, "Spitzenwert mit Rechteck-Zeitfenster", "Sp. R."},
    {118, "Spitzenwert mit exponentiellem Zeitfenster", "Sp. exp."},
    {116, "Intervall-Spitzenwert", "Sp. Int."},
}};

template <std::size_t N> const DetectorT* DetectorAt(const std::array<DetectorT, N>& table, int position) {
    if (position < 0 || static_cast<std::size_t>(position) >= N)
        return nullptr;
    return &table[static_cast<std::size_t>(position)];
}

// Layout of the frame: two columns, two rows; the third group spans both
// columns of the second row.
constexpr int kFrameWidth = 482;
constexpr int kFrameHeight = 174;
constexpr int kLabelLeft = 8;
constexpr int kListLeft = 90;
constexpr int kListWidth = 140;
constexpr int kFirstRow = 16;
constexpr int kSecondRow = 40;

TLabel* MakeLabel(TComponent* owner, TWinControl* parent, const char* name, const char* caption,
                  int left, int top, int width = 80) {
    return PlaceControl<TLabel>(owner, parent, name, left, top, width, 16, caption);
}

TComboBox* MakeList(TComponent* owner, TWinControl* parent, const char* name, int left, int top,
                    int width = kListWidth) {
    TComboBox* box = PlaceDropDownList(owner, parent, name, left, top);
    box->SetWidth(width);
    return box;
}

TGroupBox* MakeGroup(TComponent* owner, TWinControl* parent, const char* name, const char* caption) {
    return PlaceControl<TGroupBox>(owner, parent, name, 0, 0, 100, 80, caption);
}

} // namespace

// ===========================================================================
// TFrame_SignalFyxB

TFrame_SignalFyxB::TFrame_SignalFyxB(TComponent* AOwner, TFrame_SignalsFyxB* pages)
    : TFennicFrame(AOwner), Pages(pages) {
    SetBounds(0, 0, kFrameWidth, kFrameHeight);
    GridPanel1 = PlaceControl<TPanel>(this, this, "GridPanel1", 0, 0, kFrameWidth, kFrameHeight);
    GridPanel1->SetAlign(alClient);

    GroupBox_Input = MakeGroup(this, GridPanel1, "GroupBox_Input", " Signaleingang ");
    Label_Inputs = MakeLabel(this, GroupBox_Input, "Label_Inputs", "Signalquelle", kLabelLeft, kFirstRow + 2);
    ComboBox_Inputs = MakeList(this, GroupBox_Input, "ComboBox_Inputs", kListLeft, kFirstRow);
    Label_Gain = MakeLabel(this, GroupBox_Input, "Label_Gain", "Verstärkung", kLabelLeft, kSecondRow + 2);
    ComboBox_Gain = MakeList(this, GroupBox_Input, "ComboBox_Gain", kListLeft, kSecondRow, 70);
    ComboBox_Gain->SetStyle(csOwnerDrawFixed);

    GroupBox_Measuring = MakeGroup(this, GridPanel1, "GroupBox_Measuring", " Messung ");
    Label_Measurand = MakeLabel(this, GroupBox_Measuring, "Label_Measurand", "Messgröße", kLabelLeft, kFirstRow + 2);
    ComboBox_Measurand = MakeList(this, GroupBox_Measuring, "ComboBox_Measurand", kListLeft, kFirstRow);
    Label_Unit = MakeLabel(this, GroupBox_Measuring, "Label_Unit", "Einheit", kLabelLeft, kSecondRow + 2);
    ComboBox_Unit = MakeList(this, GroupBox_Measuring, "ComboBox_Unit", kListLeft, kSecondRow, 70);

    GroupBox_Parameter = MakeGroup(this, GridPanel1, "GroupBox_Parameter", " Kennwert ");
    Label_RMS = MakeLabel(this, GroupBox_Parameter, "Label_RMS", "Mittelwert", kLabelLeft, kFirstRow + 2);
    ComboBox_RMS = MakeList(this, GroupBox_Parameter, "ComboBox_RMS", kListLeft, kFirstRow, 270);
    VrNumEdit_TimeWindowRMS =
        PlaceNumberEdit(this, GroupBox_Parameter, "VrNumEdit_TimeWindowRMS", 1, 0.1, 1.0, 100.0, 366, kFirstRow);
    VrNumEdit_TimeWindowRMS->SetWidth(60);
    Label_RMSSeconds = MakeLabel(this, GroupBox_Parameter, "Label_RMSSeconds", "s   ", 430, kFirstRow + 2, 24);
    Label_Peak = MakeLabel(this, GroupBox_Parameter, "Label_Peak", "Spitzenwert", kLabelLeft, kSecondRow + 2);
    ComboBox_Peak = MakeList(this, GroupBox_Parameter, "ComboBox_Peak", kListLeft, kSecondRow, 270);
    VrNumEdit_TimeWindowPeak =
        PlaceNumberEdit(this, GroupBox_Parameter, "VrNumEdit_TimeWindowPeak", 1, 0.1, 1.0, 100.0, 366, kSecondRow);
    VrNumEdit_TimeWindowPeak->SetWidth(60);
    Label_PeakSeconds = MakeLabel(this, GroupBox_Parameter, "Label_PeakSeconds", "s   ", 430, kSecondRow + 2, 24);

    ComboBox_Inputs->OnChange = [this](TObject* s) { ComboBox_InputsChange(s); };
    ComboBox_Gain->OnChange = [this](TObject* s) { ComboBox_GainChange(s); };
    ComboBox_Gain->OnDrawItem = [this](TWinControl* c, int i, TRect& r, TOwnerDrawState st) {
        ComboBox_GainDrawItem(c, i, r, st);
    };
    ComboBox_Measurand->OnChange = [this](TObject* s) { ComboBox_MeasurandChange(s); };
    ComboBox_Unit->OnChange = [this](TObject* s) { ComboBox_UnitChange(s); };
    ComboBox_RMS->OnChange = [this](TObject* s) { ComboBox_RMSChange(s); };
    ComboBox_Peak->OnChange = [this](TObject* s) { ComboBox_PeakChange(s); };
    VrNumEdit_TimeWindowRMS->OnExit = [this](TObject* s) { VrNumEdit_TimeWindowExit(s); };
    VrNumEdit_TimeWindowPeak->OnExit = [this](TObject* s) { VrNumEdit_TimeWindowExit(s); };
    GridPanel1->OnResize = [this](TObject*) { ArrangeGrid(); };
    ArrangeGrid();
    EndLoading();
}

TFrame_SignalFyxB::~TFrame_SignalFyxB() = default;

void TFrame_SignalFyxB::ArrangeGrid() {
    const int w = GridPanel1->ClientWidth();
    const int h = GridPanel1->ClientHeight();
    const int left = w / 2;
    const int top = h / 2;
    if (GroupBox_Input->Parent() == GridPanel1)
        GroupBox_Input->SetBounds(0, 0, left, top);
    GroupBox_Measuring->SetBounds(left, 0, w - left, top);
    GroupBox_Parameter->SetBounds(0, top, w, h - top);
}

void TFrame_SignalFyxB::TakeInputGroup() {
    GroupBox_Input->SetParent(GridPanel1);
    ArrangeGrid();
}

void TFrame_SignalFyxB::BindChannel(FennicBandChannelT* channel) {
    Channel = channel;
    Form = channel != nullptr ? channel->Form : nullptr;
    Input = channel != nullptr ? channel->GetSelection(InputKind::In24) : nullptr;
}

void TFrame_SignalFyxB::FillLists() {
    TranslateComponent(this, BandDomain);
    ComboBox_Gain->Items()->Clear();
    for (const char* gain : {"1", "10", "100"})
        ComboBox_Gain->Items()->Add(gain);
    ComboBox_Gain->Items()->Add(T("Auto"));
    ComboBox_Gain->SetItemIndex(0);

    ComboBox_RMS->Items()->Clear();
    for (const DetectorT& detector : kRMSDetectors)
        ComboBox_RMS->Items()->Add(T(detector.ListText));
    ComboBox_RMS->SetItemIndex(0);
    RMSChoice = 0;

    ComboBox_Peak->Items()->Clear();
    for (const DetectorT& detector : kPeakDetectors)
        ComboBox_Peak->Items()->Add(T(detector.ListText));
    ComboBox_Peak->SetItemIndex(PeakOff);
    PeakChoice = PeakOff;
    VrNumEdit_TimeWindowPeak->SetVisible(false);
    Label_PeakSeconds->SetVisible(false);
}

// ---------------------------------------------------------------- helpers

VAZInput* TFrame_SignalFyxB::EngineInput() const {
    return Input != nullptr ? Input->GetCurrentInput() : nullptr;
}

Sensor* TFrame_SignalFyxB::EngineSensor() const {
    VAZInput* input = EngineInput();
    return input != nullptr ? input->GetSensor() : nullptr;
}

int TFrame_SignalFyxB::WindowMode() const {
    return Form != nullptr ? Form->Mode : ModeFree;
}

void TFrame_SignalFyxB::StartCheck() {
    if (Form != nullptr && Form->Frame_Signals != nullptr)
        Form->UpdateStartButton();
}

// ---------------------------------------------------------------- choices

bool TFrame_SignalFyxB::ApplyInputChoice(bool force) {
    if (Input == nullptr)
        return false;
    const int result = Input->ChangeInput(ComboBox_Inputs->ItemIndex());
    if (result < 0 || (result == 0 && !force))
        return false;
    if (Channel != nullptr)
        Channel->UpdateInputStatus(EngineInput());
    ClearIfStopped();
    return true;
}

bool TFrame_SignalFyxB::ApplyGain(TObject* sender) {
    VAZInput* input = EngineInput();
    if (input == nullptr)
        return false;
    const int before = input->GetGain();
    if (sender != nullptr) {
        const int position = ComboBox_Gain->ItemIndex();
        if (position == AutoGainPosition)
            input->SetGain(AutoGainStep);
        else if (position >= 0 && position < AutoGainPosition)
            input->SetGain(static_cast<unsigned char>(position));
    }
    if (Channel != nullptr)
        Channel->SetStatusText(kPanelGain, T("V: ") + FloatToStr(std::pow(10.0, input->GetGain())));
    return input->GetGain() != before;
}

bool TFrame_SignalFyxB::ApplyMeasurand() {
    if (EngineInput() == nullptr)
        return false;
    const bool changed = Input->SetActiveMeasurandIndex(ComboBox_Measurand->ItemIndex()) == 1;
    const int k = Input->GetActiveTimeIndex();
    ComboBox_Unit->Items()->Clear();
    if (Sensor* sensor = EngineSensor()) {
        if (Channel != nullptr)
            Channel->SetStatusText(kPanelMeasurand, sensor->GetQuantityShortName(k));
        const int units = sensor->GetUnitCount(k);
        for (int unit = 0; unit < units; ++unit)
            ComboBox_Unit->Items()->Add(sensor->GetQuantityUnit(k, static_cast<unsigned>(unit)));
        SelectStoredIndex(ComboBox_Unit, Input->GetActiveUnit(k));
        if (WindowMode() == ModeAcoustic && HasMicrophone()) {
            const int db = ComboBox_Unit->Items()->IndexOf(kDb);
            if (db >= 0)
                ComboBox_Unit->SetItemIndex(db);
        }
    }
    ApplyUnit();
    ClearIfStopped();
    StartCheck();
    return changed;
}

bool TFrame_SignalFyxB::ApplyUnit() {
    if (EngineInput() == nullptr)
        return false;
    const int unit = ComboBox_Unit->ItemIndex();
    if (unit < 0)
        return false;
    const int k = Input->GetActiveTimeIndex();
    bool changed = Input->SetActiveUnit(k, unit) == 1;
    if (Channel != nullptr)
        if (Sensor* sensor = EngineSensor())
            Channel->UnitMultiplier = sensor->GetQuantityMultiplier(k, static_cast<unsigned>(unit));
    const UnicodeString text = ComboBox_Unit->Text();
    changed = changed || text != UnitText;
    UnitText = text;
    // Levels are shown on linear axes, everything else logarithmically; the
    // check box's handler switches every channel's axis rule.
    if (Form != nullptr && Form->CheckBox_yLogAxis != nullptr)
        Form->CheckBox_yLogAxis->SetChecked(UnitText != kDb);
    if (Channel != nullptr)
        Channel->SetUnitText(UnitText);
    return changed;
}

bool TFrame_SignalFyxB::ApplyRMS() {
    const int position = ComboBox_RMS->ItemIndex();
    const bool changed = position != RMSChoice;
    RMSChoice = position;
    if (Channel != nullptr) {
        const char* text = RMSStatusTextOf(position);
        Channel->SetRMSStatusText(text != nullptr ? T(text) : UnicodeString());
    }
    return changed;
}

bool TFrame_SignalFyxB::ApplyPeak() {
    const int position = ComboBox_Peak->ItemIndex();
    const bool changed = position != PeakChoice;
    PeakChoice = position;
    // Only the rectangular and the exponential peak have a time window.
    const bool windowed = position == 1 || position == 2;
    VrNumEdit_TimeWindowPeak->SetVisible(windowed);
    Label_PeakSeconds->SetVisible(windowed);
    if (Channel != nullptr) {
        const char* text = PeakStatusTextOf(position);
        Channel->ApplyPeakDetector(text != nullptr ? T(text) : UnicodeString(), IsPeakOn());
    }
    return changed;
}

bool TFrame_SignalFyxB::ApplyDetectors() {
    const bool peak = ApplyPeak();
    const bool rms = ApplyRMS();
    return peak || rms;
}

// ---------------------------------------------------------------- queries

int TFrame_SignalFyxB::RMSDetectorOf(int position) {
    const DetectorT* detector = DetectorAt(kRMSDetectors, position);
    return detector != nullptr ? detector->Number : -1;
}

int TFrame_SignalFyxB::PeakDetectorOf(int position) {
    const DetectorT* detector = DetectorAt(kPeakDetectors, position);
    return detector != nullptr ? detector->Number : -1;
}

const char* TFrame_SignalFyxB::RMSStatusTextOf(int position) {
    const DetectorT* detector = DetectorAt(kRMSDetectors, position);
    return detector != nullptr ? detector->StatusText : nullptr;
}

const char* TFrame_SignalFyxB::PeakStatusTextOf(int position) {
    const DetectorT* detector = DetectorAt(kPeakDetectors, position);
    return detector != nullptr ? detector->StatusText : nullptr;
}

int TFrame_SignalFyxB::GetRMSDetector() const {
    return RMSDetectorOf(RMSChoice);
}

int TFrame_SignalFyxB::GetPeakDetector() const {
    return PeakDetectorOf(PeakChoice);
}

bool TFrame_SignalFyxB::IsPeakOn() const {
    return PeakChoice >= 1 && PeakChoice <= 3;
}

double TFrame_SignalFyxB::GetRMSTimeWindow() const {
    return VrNumEdit_TimeWindowRMS->Value();
}

double TFrame_SignalFyxB::GetPeakTimeWindow() const {
    return VrNumEdit_TimeWindowPeak->Value();
}

UnicodeString TFrame_SignalFyxB::GetMeasurandName() const {
    Sensor* sensor = EngineSensor();
    if (sensor == nullptr)
        return {};
    return sensor->GetQuantityShortName(Input->GetActiveTimeIndex());
}

UnicodeString TFrame_SignalFyxB::GetRMSText() const {
    return ComboBox_RMS->Text() + " (" + VrNumEdit_TimeWindowRMS->Text() + " s)";
}

UnicodeString TFrame_SignalFyxB::GetPeakText() const {
    if (!IsPeakOn())
        return T("Spitzenwert: ausgeschaltet");
    return ComboBox_Peak->Text() + " (" + VrNumEdit_TimeWindowPeak->Text() + " s)";
}

// ---------------------------------------------------------- sensor checks

bool TFrame_SignalFyxB::HasMicrophone() const {
    if (Input == nullptr || !Input->IsSensorConnected())
        return false;
    Sensor* sensor = EngineSensor();
    return sensor != nullptr && sensor->GetQuantityID() == SignalQuantity::SoundPressure;
}

bool TFrame_SignalFyxB::CheckMicrophone(bool set) {
    Sensor* sensor = EngineSensor();
    const bool microphone = sensor != nullptr && sensor->GetQuantityID() == SignalQuantity::SoundPressure;
    const bool fits = Channel == nullptr || !Channel->Active || EngineInput() == nullptr || microphone;
    if (fits)
        HideMicrophoneWarning();
    else
        ShowMicrophoneWarning();
    if (set && microphone) {
        Input->SetActiveMeasurandIndex(0);
        Input->SetActiveUnit(0, SignalQuantity::SoundPressureDbUnit);
    }
    return fits;
}

bool TFrame_SignalFyxB::CheckVibrationSensor(bool set) {
    Sensor* sensor = EngineSensor();
    const int quantity = sensor != nullptr ? sensor->GetQuantityID() : -1;
    const bool vibration = quantity == SignalQuantity::Acceleration ||
                           quantity == SignalQuantity::Velocity ||
                           quantity == SignalQuantity::Displacement;
    const bool fits = Channel == nullptr || !Channel->Active || EngineInput() == nullptr || vibration;
    if (fits)
        HideVibrationSensorWarning();
    else
        ShowVibrationSensorWarning();
    if (set && vibration) {
        Input->SetActiveMeasurandIndex(1);
        Input->SetActiveUnit(Input->GetActiveTimeIndex(), kVibrationUnit);
    }
    return fits;
}

void TFrame_SignalFyxB::ShowMicrophoneWarning() {
    signalrules::ShowSettingsWarning(GroupBox_Input, {ComboBox_Inputs},
                                     T("Ein Mikrofon muss für diesen Kanal konfiguriert werden."));
}

void TFrame_SignalFyxB::HideMicrophoneWarning() {
    signalrules::HideSettingsWarning(GroupBox_Input, {ComboBox_Inputs});
}

void TFrame_SignalFyxB::ShowVibrationSensorWarning() {
    signalrules::ShowSettingsWarning(
        GroupBox_Measuring, {ComboBox_Measurand, ComboBox_Unit},
        T("Ein Schwingungssensor muss für diesen Kanal konfiguriert werden. Das kann ein "
          "Beschleunigungs-, Geschwindigkeits-, oder auch Wegsensor sein."));
}

void TFrame_SignalFyxB::HideVibrationSensorWarning() {
    signalrules::HideSettingsWarning(GroupBox_Measuring, {ComboBox_Measurand, ComboBox_Unit});
}

// ------------------------------------------------------------- mode locks

void TFrame_SignalFyxB::LockMeasurandToBase() {
    if (Input != nullptr)
        ComboBox_Measurand->SetItemIndex(Input->GetBaseMeasurandIndex());
    ComboBox_Measurand->SetEnabled(false);
    ApplyMeasurand();
}

void TFrame_SignalFyxB::LockMeasurandToIndex1() {
    ComboBox_Measurand->SetEnabled(false);
    ComboBox_Measurand->SetItemIndex(1);
    ApplyMeasurand();
}

void TFrame_SignalFyxB::DisableUnit() {
    ComboBox_Unit->SetEnabled(false);
}

void TFrame_SignalFyxB::EnableMeasurand() {
    ComboBox_Measurand->SetEnabled(true);
    // The free mode has no sensor requirement: no warning stays behind.
    HideVibrationSensorWarning();
}

void TFrame_SignalFyxB::EnableUnit() {
    ComboBox_Unit->SetEnabled(true);
    ComboBox_Unit->SetColor(clWindow);
}

// ---------------------------------------------------------- notifications

void TFrame_SignalFyxB::NotifyGainChange(VAZInput* input) {
    if (input == nullptr || input != EngineInput())
        return;
    // While ranging automatically the list keeps "Auto"; the text shows the
    // step the input reports.
    if (input->IsAutoRanged())
        ComboBox_Gain->SetItemIndex(AutoGainPosition);
    else
        SelectStoredIndex(ComboBox_Gain, input->GetGain());
    ApplyGain(nullptr);
}

void TFrame_SignalFyxB::NotifyAutoRangeChange(VAZInput* input) {
    if (input == nullptr || input != EngineInput())
        return;
    if (!input->IsAutoRanged())
        SelectStoredIndex(ComboBox_Gain, input->GetGain());
    ApplyGain(nullptr);
}

void TFrame_SignalFyxB::NotifySensorChange(VAZInput* input) {
    if (input == nullptr || input != EngineInput())
        return;
    if (Channel != nullptr)
        Channel->UpdateSensorStatus();
    Input->NotifySensorChange(false);
    ComboBox_Measurand->Items()->SetText(Input->GetMeasurandStrings());
    const int mode = WindowMode();
    if (mode >= ModeISO && mode <= ModeNano)
        CheckVibrationSensor(true);
    else if (mode == ModeAcoustic)
        CheckMicrophone(true);
    ComboBox_Measurand->SetItemIndex(Input->GetActiveMeasurandIndex());
    ApplyMeasurand();
}

void TFrame_SignalFyxB::NotifydBChange(int quantityID) {
    if (EngineInput() == nullptr)
        return;
    if (Input->GetActiveQuantityID() == quantityID)
        ApplyUnit();
}

// --------------------------------------------------------------- settings

void TFrame_SignalFyxB::WriteConfig(TStringList* lines, const UnicodeString& suffix) {
    if (lines == nullptr)
        return;
    VAZInput* input = EngineInput();
    lines->Add("Input" + suffix + (input != nullptr ? input->GetChannelID() : UnicodeString()));
    lines->Add("Gain" + suffix + IntToStr(ComboBox_Gain->ItemIndex()));
    if (Input != nullptr)
        Input->GetTimeIndexConfiguration(lines, suffix);
    lines->Add("Unit" + suffix + IntToStr(ComboBox_Unit->ItemIndex()));
    lines->Add("RMS" + suffix + IntToStr(ComboBox_RMS->ItemIndex()));
    lines->Add("Peak" + suffix + IntToStr(ComboBox_Peak->ItemIndex()));
    lines->Add("RMSTimeWindow" + suffix + VrNumEdit_TimeWindowRMS->Text());
    lines->Add("PeakTimeWindow" + suffix + VrNumEdit_TimeWindowPeak->Text());
}

void TFrame_SignalFyxB::ReadConfig(ConfigIOT& reader, const UnicodeString& suffix) {
    if (Input != nullptr) {
        const UnicodeString id = reader.Read("Input" + suffix, "");
        const int position = id.IsEmpty() ? -1 : Input->IndexOfInputID(id);
        if (position >= 0) {
            ComboBox_Inputs->SetItemIndex(position);
            ApplyInputChoice(true);
        }
    }

    int gain = reader.Read("Gain" + suffix, ComboBox_Gain->ItemIndex());
    if (gain == AutoGainStep)
        gain = AutoGainPosition;
    SelectStoredIndex(ComboBox_Gain, gain);
    ApplyGain(ComboBox_Gain);

    if (Input != nullptr && EngineInput() != nullptr) {
        ComboBox_Measurand->SetItemIndex(Input->SetTimeIndexConfiguration(reader, suffix));
        ApplyMeasurand();
    }

    SelectStoredIndex(ComboBox_Unit, reader.Read("Unit" + suffix, ComboBox_Unit->ItemIndex()));
    ApplyUnit();
    SelectStoredIndex(ComboBox_RMS, reader.Read("RMS" + suffix, ComboBox_RMS->ItemIndex()));
    ApplyRMS();
    SelectStoredIndex(ComboBox_Peak, reader.Read("Peak" + suffix, ComboBox_Peak->ItemIndex()));
    ApplyPeak();

    VrNumEdit_TimeWindowRMS->SetValue(reader.Read("RMSTimeWindow" + suffix, 1.0));
    VrNumEdit_TimeWindowPeak->SetValue(reader.Read("PeakTimeWindow" + suffix, 1.0));
}

// ----------------------------------------------------------- restart rule

void RestartOrClearChannel(TForm_FennicBand* form, FennicBandChannelT* channel, bool changed) {
    if (!changed)
        return;
    if (form != nullptr && form->IsRunning())
        form->SwitchOn();
    else
        ClearChannelIfStopped(form, channel);
}

void ClearChannelIfStopped(TForm_FennicBand* form, FennicBandChannelT* channel) {
    if (channel != nullptr && !(form != nullptr && form->IsRunning()))
        channel->ClearData();
}

void TFrame_SignalFyxB::RestartOrClear(bool changed) {
    RestartOrClearChannel(Form, Channel, changed);
}

void TFrame_SignalFyxB::ClearIfStopped() {
    ClearChannelIfStopped(Form, Channel);
}

// --------------------------------------------------------------- handlers

void TFrame_SignalFyxB::ComboBox_InputsChange(TObject* /*Sender*/) {
    RestartOrClear(ApplyInputChoice(false));
}

void TFrame_SignalFyxB::ComboBox_GainChange(TObject* /*Sender*/) {
    ApplyGain(ComboBox_Gain);
}

void TFrame_SignalFyxB::ComboBox_GainDrawItem(TWinControl* Control, int Index, TRect& Rect,
                                              TOwnerDrawState /*State*/) {
    ComboBox_DrawItemRightJustified(Control, Index, Rect);
}

void TFrame_SignalFyxB::ComboBox_MeasurandChange(TObject* /*Sender*/) {
    RestartOrClear(ApplyMeasurand());
}

void TFrame_SignalFyxB::ComboBox_UnitChange(TObject* /*Sender*/) {
    ApplyUnit();
}

void TFrame_SignalFyxB::ComboBox_RMSChange(TObject* /*Sender*/) {
    RestartOrClear(ApplyRMS());
    if (Form != nullptr)
        Form->RedrawAllChannels();
}

void TFrame_SignalFyxB::ComboBox_PeakChange(TObject* /*Sender*/) {
    // The detector picked again keeps the running peak part and what it
    // has held since the start.
    if (ComboBox_Peak->ItemIndex() == PeakChoice)
        return;
    ApplyPeak();
    if (Form != nullptr)
        Form->RedrawAllChannels();
}

void TFrame_SignalFyxB::VrNumEdit_TimeWindowExit(TObject* Sender) {
    auto* edit = dynamic_cast<VrNumEdit*>(Sender);
    if (edit != nullptr && edit->Changed())
        RestartOrClear(true);
}

// ===========================================================================
// TFrame_SignalsFyxB

TFrame_SignalsFyxB::TFrame_SignalsFyxB(TComponent* AOwner) : TFennicFrame(AOwner) {
    SetName("Frame_SignalsFyxB");
    // The pages take the height of the signal page: the frames' two rows of
    // groups need more than the tabs leave of 120 pixels.
    SetBounds(0, 0, kFrameWidth + 30, kFrameHeight + 8);
    PageControl_Signal =
        PlaceControl<TColorTabPageControl>(this, this, "PageControl_Signal", 0, 0, Width(), Height());
    PageControl_Signal->SetAlign(alClient);
    PageControl_Signal->TabWidth = 25;
    PageControl_Signal->OwnerDraw = true;
    PageControl_Signal->OnUpdateTabColor = [this](TObject* s, int i) { PageControl_SignalUpdateTabColor(s, i); };
    PageControl_Signal->OnCopySettings = [this](TObject* s, int i) { PageControl_SignalCopySettings(s, i); };
    EndLoading();
}

TFrame_SignalsFyxB::~TFrame_SignalsFyxB() = default;

int TFrame_SignalsFyxB::WindowMode() const {
    return Form != nullptr ? Form->Mode : ModeFree;
}

void TFrame_SignalsFyxB::AddChannelPage(FennicBandChannelT* channel) {
    if (channel == nullptr)
        return;
    TColorTabSheet* page = PageControl_Signal->AppendPage(&channel->Color, true, true);
    const UnicodeString caption = IntToStr(channel->GetIndex() + 1);
    page->SetCaption(caption);

    auto* signal = new TFrame_SignalFyxB(this, this);
    signal->SetName("Frame_Signal_" + caption);
    signal->SetParent(page);
    signal->SetAlign(alClient);
    signal->BindChannel(channel);
    signal->FillLists();

    auto* acoustics = new TFrame_SignalAcousticsFyxB(this, this);
    acoustics->SetName("Frame_SignalAcoustics_" + caption);
    acoustics->SetParent(page);
    acoustics->SetAlign(alClient);
    acoustics->BindChannel(channel);
    acoustics->FillCharacteristics();
    acoustics->Hide();

    channel->SignalPage = page;
    channel->SignalFrame = signal;
    channel->AcousticsFrame = acoustics;
    Channels.push_back({channel, page, signal, acoustics});
    if (Form == nullptr)
        Form = channel->Form;
}

void TFrame_SignalsFyxB::ShowAcousticFrames() {
    for (const ChannelT& entry : Channels) {
        entry.AcousticsFrame->TakeInputGroup(entry.SignalFrame->GroupBox_Input);
        entry.SignalFrame->Hide();
        entry.AcousticsFrame->Show();
        entry.AcousticsFrame->ApplyCharacteristics();
        entry.SignalFrame->HideVibrationSensorWarning();
    }
    AfterPagesSwitched();
}

void TFrame_SignalsFyxB::ShowSignalFrames() {
    for (const ChannelT& entry : Channels) {
        entry.SignalFrame->TakeInputGroup();
        entry.SignalFrame->Show();
        entry.AcousticsFrame->Hide();
        entry.SignalFrame->ApplyDetectors();
        entry.SignalFrame->HideMicrophoneWarning();
    }
    AfterPagesSwitched();
}

void TFrame_SignalsFyxB::AfterPagesSwitched() {
    if (Form != nullptr && Form->Frame_Signals == this)
        Form->UpdateStartButton();
    if (Form == nullptr || Channels.empty() || Channels.front().SignalFrame == nullptr)
        return;
    // The cursor panels head their values with the first channel's unit;
    // the acoustic pages always show levels.
    const FennicBandChannelT* first = Channels.front().Channel;
    const UnicodeString unit = first != nullptr && first->UsesDecibel()
                                   ? UnicodeString("dB")
                                   : Channels.front().SignalFrame->GetUnitText();
    for (TFrame_CursorFyxB* panel :
         {Form->Frame_Cursor1, Form->Frame_Cursor2, Form->Frame_CursorDiff})
        if (panel != nullptr)
            panel->SetUnitText(unit);
}

void TFrame_SignalsFyxB::CheckSensors() {
    CheckMicrophones(false);
    CheckVibrationSensors(false);
}

bool TFrame_SignalsFyxB::CheckMicrophones(bool set) {
    bool fit = true;
    if (WindowMode() == ModeAcoustic) {
        // Every page is checked, so that each one shows its warning.
        for (const ChannelT& entry : Channels)
            fit = entry.SignalFrame->CheckMicrophone(set) && fit;
    }
    MicrophonesFit = fit;
    return fit;
}

bool TFrame_SignalsFyxB::CheckVibrationSensors(bool set) {
    bool fit = true;
    const int mode = WindowMode();
    if (mode >= ModeISO && mode <= ModeNano) {
        for (const ChannelT& entry : Channels)
            fit = entry.SignalFrame->CheckVibrationSensor(set) && fit;
    }
    VibrationSensorsFit = fit;
    return fit;
}

bool TFrame_SignalsFyxB::SensorsFitMode() {
    const int mode = WindowMode();
    if (mode >= ModeISO && mode <= ModeNano)
        return CheckVibrationSensors(false);
    if (mode == ModeAcoustic)
        return CheckMicrophones(false);
    return true;
}

void TFrame_SignalsFyxB::PageControl_SignalUpdateTabColor(TObject* /*Sender*/, int Index) {
    if (Index < 0 || static_cast<std::size_t>(Index) >= Channels.size())
        return;
    Channels[static_cast<std::size_t>(Index)].Channel->ApplyColor();
    if (Form != nullptr)
        Form->BringToFront();
}

void TFrame_SignalsFyxB::PageControl_SignalCopySettings(TObject* /*Sender*/, int Index) {
    if (Index < 0 || static_cast<std::size_t>(Index) >= Channels.size())
        return;
    FennicBandChannelT* source = Channels[static_cast<std::size_t>(Index)].Channel;
    for (const ChannelT& entry : Channels)
        if (entry.Channel != source && entry.Channel->Active)
            source->CopySignalSettingsTo(entry.Channel);
}
