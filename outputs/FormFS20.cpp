#include "FormFS20.h"

#include "Classes.h"
#include "ComCtrls.h"
#include "ExtCtrls.h"
#include "Gettext.h"
#include "Inihelper.h"
#include "ListCtrls.h"
#include "OutputExports.h"
#include "OutputGeneric.h"
#include "OutputResults.h"
#include "OutputUi.h"
#include "StdCtrls.h"
#include "Translate.h"
#include "Vr.h"

#include <algorithm>
#include <cmath>

using namespace OutputResult;
using namespace OutputUi;

namespace {

constexpr int kWriteFailed = -102;
constexpr WPARAM kRequestCheckKind = 18;
constexpr LPARAM kRadioSocketKind = 0x30000;
// The hold time's range in seconds. The edit itself accepts more, so that a
// value typed out of range brings the previous one back instead of being
// clamped.
constexpr double kHoldMin = 0;
constexpr double kHoldMax = 3600;

// The last off telegram of a destroyed panel: it has no owner and frees
// itself when the transmitter hands it back.
class FinalOffTaskT : public FHZComTaskT {
public:
    void HandBack() override { delete this; }
};

} // namespace

void ComTaskFormFS20T::HandBack() {
    if (!IsCancelled() && Owner != nullptr)
        Owner->ProcessComResult(this);
}

TForm_FS20::TForm_FS20(TComponent* AOwner) : TFormGenericOutput(AOwner) {
    SetName("Form_FS20");
    SetCaption("Funk-Schaltsteckdose");
    BorderStyle = bsDialog;
    SetClientWidth(502);
    SetClientHeight(149);

    StatusBar_State = Make<TStatusBar>(this, this, "StatusBar_State", 0, 0, 502, 19);
    StatusBar_State->SetAlign(alTop);
    StatusBar_State->SizeGrip = false;
    AddStatusPanels(StatusBar_State, {50, 145, 85, 50},
                    {"Aus", "Zuletzt gesendet: ", "Gesendet: ", "Fehler: "});
    Button_CounterReset =
        Make<TButton>(this, this, "Button_CounterReset", 8, 26, 130, 25, "Zähler zurücksetzen");
    Button_CounterReset->SetEnabled(false);
    Button_Settings =
        Make<TButton>(this, this, "Button_Settings", 392, 26, 102, 25, "Einstellungen >>");
    Label_SwitchCondition = Make<TLabel>(this, this, "Label_SwitchCondition", 8, 62, 170, 13,
                                         "Ausgang schaltet EIN bei:");
    CheckBox_Alarm = Make<TCheckBox>(this, this, "CheckBox_Alarm", 8, 85, 15, 17);
    Label_Red = Make<TLabel>(this, this, "Label_Red", 28, 87, 60, 13, "Alarm");
    CheckBox_Warning = Make<TCheckBox>(this, this, "CheckBox_Warning", 8, 107, 15, 17);
    Label_Yellow = Make<TLabel>(this, this, "Label_Yellow", 28, 109, 60, 13, "Warnung");
    CheckBox_OK = Make<TCheckBox>(this, this, "CheckBox_OK", 8, 129, 15, 17);
    Label_OK = Make<TLabel>(this, this, "Label_OK", 28, 131, 60, 13, "OK");
    Label_Red->Font().Color = clRed;
    Label_Yellow->Font().Color = clYellow;
    Label_OK->Font().Color = clLime;
    Label_Hold = Make<TLabel>(this, this, "Label_Hold", 180, 87, 210, 13,
                              "Haltezeit nach Einschalten mindestens:");
    VrNumEdit_Hold = Make<VAzNumEdit>(this, this, "VrNumEdit_Hold", 400, 84, 60, 21);
    VrNumEdit_Hold->SetDecimals(1);
    VrNumEdit_Hold->SetMinValue(-1e9);
    VrNumEdit_Hold->SetMaxValue(1e9);
    Label4 = Make<TLabel>(this, this, "Label4", 466, 87, 10, 13, "s");
    Label_Channel = Make<TLabel>(this, this, "Label_Channel", 180, 113, 60, 13, "Kanal");
    ComboBox_Channel = Make<TComboBox>(this, this, "ComboBox_Channel", 400, 109, 60, 21);
    ComboBox_Channel->SetStyle(csDropDownList);
    for (int k = 1; k <= 8; ++k)
        ComboBox_Channel->Items()->Add(IntToStr(k));
    Timer_Hold = new TTimer(this);
    Timer_Hold->SetName("Timer_Hold");
    Timer_Hold->SetInterval(1000);
    Timer_SendClock = new TTimer(this);
    Timer_SendClock->SetName("Timer_SendClock");
    Timer_SendClock->SetEnabled(false);
    Timer_SendClock->SetInterval(100);

    SwitchBoxes[0] = CheckBox_OK;
    SwitchBoxes[1] = CheckBox_Warning;
    SwitchBoxes[2] = CheckBox_Alarm;
    CheckBox_Alarm->SetChecked(true);

    StatusBar_State->OnDrawPanel = [this](TStatusBar* b, TStatusPanel* p, const TRect& r) {
        StatusBar_StateDrawPanel(b, p, r);
    };
    Button_CounterReset->OnClick = [this](TObject* s) { Button_CounterResetClick(s); };
    Button_Settings->OnClick = [this](TObject* s) { Button_SettingsClick(s); };
    for (TCheckBox* box : SwitchBoxes)
        box->OnClick = [this](TObject* s) { CheckBox_StateClick(s); };
    ComboBox_Channel->OnChange = [this](TObject* s) { ComboBox_ChannelChange(s); };
    VrNumEdit_Hold->OnEnter = [this](TObject* s) { VrNumEdit_Enter(s); };
    VrNumEdit_Hold->OnExit = [this](TObject* s) { VrNumEdit_Exit(s); };
    Timer_Hold->OnTimer = [this](TObject* s) { Timer_HoldTimer(s); };
    Timer_SendClock->OnTimer = [this](TObject* s) { Timer_SendClockTimer(s); };

    TranslateComponent(this, OutputTextDomain);
    Expanded = true;
    ComboBox_Channel->SetItemIndex(0);
    VrNumEdit_Hold->SetValue(0);
    GetFHZ(Transmitter);
    Transmitter->Open(false);
    unsigned char base = 0x10;
    Transmitter->GetHouseCode(House1, House2, base);
    Address = base;
    Redraw();
    DoCreate();
}

TForm_FS20::~TForm_FS20() {
    Timer_Hold->SetEnabled(false);
    Timer_SendClock->SetEnabled(false);
    ClearQueues();
    SendFinalOff();
}

void TForm_FS20::SendFinalOff() {
    // Deleting a reporter never leaves its socket on.
    const bool maybeOn = Wanted == 1 || (Wanted == 0 && !WantedConfirmed) || LastConfirmed == 1;
    if (!maybeOn || Transmitter == nullptr || !Transmitter->IsOpen())
        return;
    auto* off = new FinalOffTaskT();
    off->SetSwitchPayload(House1, House2, Address, FS20Command::Off);
    if (Transmitter->ProcessTask(off) != 0)
        delete off;
}

void TForm_FS20::ExpandView() {
    SetClientHeight(Label_OK->Top() + Label_OK->Height() + 5);
    Expanded = true;
    Button_Settings->SetCaption(Tr("<< Nur Anzeige"));
}

void TForm_FS20::CompressView() {
    SetClientHeight(Label_SwitchCondition->Top() - 3);
    Expanded = false;
    Button_Settings->SetCaption(Tr("Einstellungen >>"));
}

void TForm_FS20::SwitchOn() {
    SwitchedOn = true;
    Redraw();
}

void TForm_FS20::SwitchOff() {
    SwitchedOn = false;
    Redraw();
    OutputOn = false;
    ClearQueues();
    SendOff();
    Timer_Hold->SetEnabled(false);
}

int TForm_FS20::OutputState(int state) {
    if (const int refused = AcceptState(state); refused != 0)
        return refused;
    CurrentState = state;
    EvaluateState();
    return 0;
}

int TForm_FS20::SetValidity(bool valid) {
    Valid = valid;
    Redraw();
    return 0;
}

int TForm_FS20::SetOwnerWindow(TForm* owner) {
    if (owner == nullptr)
        return kBadArgument;
    OwnerWindow = owner;
    return 0;
}

int TForm_FS20::IsTransmitterOpen() {
    return Transmitter != nullptr && Transmitter->IsOpen() ? 0 : kNotReady;
}

void TForm_FS20::EvaluateState() {
    OutputOn = SwitchBoxes[CurrentState]->Checked();
    if (OutputOn) {
        OffPending = false;
        HoldRemaining = static_cast<int>(std::trunc(VrNumEdit_Hold->Value()));
        Timer_Hold->SetEnabled(true);
        SendOn();
    } else if (Timer_Hold->Enabled()) {
        OffPending = true;
    } else {
        SendOff();
    }
}

void TForm_FS20::Timer_HoldTimer(TObject*) {
    --HoldRemaining;
    if (HoldRemaining > 0)
        return;
    Timer_Hold->SetEnabled(false);
    if (OffPending) {
        OffPending = false;
        SendOff();
    }
}

void TForm_FS20::Send(unsigned char command) {
    auto* task = new ComTaskFormFS20T(this);
    task->SetSwitchPayload(House1, House2, Address, command);
    Pending.push_front(task);
    Wanted = command == FS20Command::On ? 1 : 0;
    WantedConfirmed = false;
    Timer_SendClock->SetEnabled(true);
}

void TForm_FS20::SendOn() {
    Send(FS20Command::On);
}

void TForm_FS20::SendOff() {
    Send(FS20Command::Off);
}

void TForm_FS20::Timer_SendClockTimer(TObject*) {
    if (Pending.empty()) {
        Timer_SendClock->SetEnabled(false);
        return;
    }
    ComTaskFormFS20T* task = Pending.back();
    const int result = SubmitTask(task);
    if (Pending.empty() || Pending.back() != task)
        return; // the queues changed meanwhile
    if (result == 0) {
        Pending.pop_back();
        InFlight.push_front(task);
    } else if (result == kNotReady) {
        // Closed: only the wanted command stays, and it is tried again.
        ComTaskFormFS20T* keep = nullptr;
        const unsigned char wanted = Wanted == 1 ? FS20Command::On : FS20Command::Off;
        if (Wanted >= 0 && !WantedConfirmed) {
            for (ComTaskFormFS20T* t : Pending) {
                if (t->Command() == wanted) {
                    keep = t;
                    break;
                }
            }
        }
        for (ComTaskFormFS20T* t : Pending) {
            if (t != keep)
                delete t;
        }
        Pending.clear();
        if (keep != nullptr)
            Pending.push_back(keep);
    }
    // Any other result: the transmitter was busy; the next tick tries again.
}

int TForm_FS20::SubmitTask(ComTaskFormFS20T* task) {
    Transmitter->Open(false);
    const bool open = Transmitter->IsOpen();
    if (open != Valid)
        NotifyOwner();
    if (!open)
        return kNotReady;
    return Transmitter->ProcessTask(task);
}

bool TForm_FS20::CommandQueued(unsigned char command) const {
    auto carries = [command](const ComTaskFormFS20T* t) { return t->Command() == command; };
    return std::any_of(Pending.begin(), Pending.end(), carries) ||
           std::any_of(InFlight.begin(), InFlight.end(), carries);
}

void TForm_FS20::ProcessComResult(ComTaskFormFS20T* task) {
    if (task == nullptr)
        return;
    const auto it = std::find(InFlight.begin(), InFlight.end(), task);
    if (it != InFlight.end())
        InFlight.erase(it);
    const int result = task->GetResult();
    const unsigned char command = task->Command();
    const int commandState = command == FS20Command::On ? 1 : 0;
    delete task;

    ++SentCount;
    if (result == 0) {
        LastConfirmed = commandState;
        if (commandState == Wanted)
            WantedConfirmed = true;
        Redraw();
        if (!Valid)
            NotifyOwner();
    } else {
        ++ErrorCount;
        if (Valid)
            NotifyOwner();
        // A wanted command that did not go out is sent again.
        if ((result == kWriteFailed || result == kUnsent) && commandState == Wanted &&
            !WantedConfirmed && !CommandQueued(command))
            Send(command);
    }
    Button_CounterReset->SetEnabled(true);
    Redraw();
}

void TForm_FS20::ClearQueues() {
    for (ComTaskFormFS20T* t : Pending)
        delete t;
    Pending.clear();
    for (ComTaskFormFS20T* t : InFlight)
        ComTaskT::Release(t);
    InFlight.clear();
}

void TForm_FS20::NotifyOwner() {
    SendRequest(OwnerWindow, kRequestCheckKind, kRadioSocketKind);
}

std::vector<unsigned char> TForm_FS20::PendingCommands() const {
    std::vector<unsigned char> commands;
    for (auto it = Pending.rbegin(); it != Pending.rend(); ++it)
        commands.push_back((*it)->Command());
    return commands;
}

StatusLookT TForm_FS20::StatusLook(int index) const {
    return CounterStatusLook(
        {SwitchedOn, Valid, LastSentText(LastConfirmed), SentCount, ErrorCount}, index);
}

void TForm_FS20::Redraw() {
    ShowStatusTexts(StatusBar_State, [this](int i) { return StatusLook(i); });
}

void TForm_FS20::StatusBar_StateDrawPanel(TStatusBar* bar, TStatusPanel* panel, const TRect& rect) {
    if (bar == nullptr || panel == nullptr)
        return;
    DrawStatusPanel(bar, rect, StatusLook(panel->Index()));
}

void TForm_FS20::Button_CounterResetClick(TObject*) {
    SentCount = ErrorCount = 0;
    Redraw();
    Button_CounterReset->SetEnabled(false);
}

void TForm_FS20::CheckBox_StateClick(TObject*) {
    if (SwitchedOn)
        EvaluateState();
}

void TForm_FS20::ComboBox_ChannelChange(TObject*) {
    const int index = ComboBox_Channel->ItemIndex();
    if (index >= 0)
        Address = static_cast<unsigned char>((Address & 0xF8) | index);
}

void TForm_FS20::VrNumEdit_Enter(TObject*) {
    RememberedHold = VrNumEdit_Hold->Value();
}

void TForm_FS20::VrNumEdit_Exit(TObject*) {
    const double v = VrNumEdit_Hold->Value();
    if (v < kHoldMin || v > kHoldMax)
        VrNumEdit_Hold->SetValue(RememberedHold);
}

void TForm_FS20::GetConfiguration(TStringList* lines) {
    if (lines == nullptr)
        return;
    TFormGenericOutput::GetConfiguration(lines);
    AddSwitchStates(lines, SwitchBoxes);
    lines->Add("HoldTime=" + VrNumEdit_Hold->Text());
    lines->Add("Channel=" + IntToStr(ComboBox_Channel->ItemIndex() + 1));
}

void TForm_FS20::SetConfiguration(ConfigIOT& config, unsigned int version) {
    if (version != 1)
        return;
    TFormGenericOutput::SetConfiguration(config, version);
    ReadSwitchStates(config, SwitchBoxes);
    const double hold = config.Read("HoldTime", 0.0);
    VrNumEdit_Hold->SetValue(hold < kHoldMin ? kHoldMin : (hold > kHoldMax ? kHoldMax : hold));
    const UnicodeString channel = config.Read("Channel", UnicodeString());
    if (!channel.IsEmpty()) {
        const int index = ComboBox_Channel->Items()->IndexOf(channel);
        if (index >= 0) {
            ComboBox_Channel->SetItemIndex(index);
            ComboBox_ChannelChange(ComboBox_Channel);
        }
    }
}
