/*
 * Switches one digital output channel of an ADAM module according to the alarm state, with a
 * minimum on-time. An accepted state goes from OutputState through SwitchADAM_D to NewCommand and
 * QueueCommand, which hands a task to the bus; the answer returns through HandBack to
 * ProcessComResult, which updates counters and device map and notifies the manager. The panel
 * shares a bit map of taken channels, one word per address, and the combo box handlers free and
 * claim bits in it. SetManager and SetMap supply what the panel does not create itself.
 * OutputADAM_DT is the reporter that owns the name and forwards states, settings and validity to
 * the panel.
 */
#include "OutputADAM_D.h"

#include "Classes.h"
#include "ComCtrls.h"
#include "ExtCtrls.h"
#include "Gettext.h"
#include "Inihelper.h"
#include "ListCtrls.h"
#include "OutputExports.h"
#include "OutputResults.h"
#include "OutputUi.h"
#include "StdCtrls.h"
#include "SysUtils.h"
#include "Translate.h"
#include "Vr.h"
#include "Windows.h"

#include <algorithm>

using namespace OutputResult;
using namespace OutputUi;

namespace {

constexpr int kNoAnswer = -103;
constexpr int kQueueAttempts = 10;
// Addresses run from 0 to 99. The map given to SetMap needs this many entries, since Mask and
// SetBit index it up to 99.
constexpr int kAddresses = 100;

// WM_USER+1 requests to the output manager.
constexpr WPARAM kRequestOnOff = 3;
constexpr WPARAM kRequestComResult = 18;
constexpr WPARAM kRequestAdamUpdate = 19;
constexpr LPARAM kAllAdamAddresses = 0x400FF;
// The address is added to this base, so address 5 is sent as 0x40005. The highest, 99, gives
// 0x40063 and stays below the value for all addresses.
constexpr LPARAM kAdamAddress = 0x40000;

// An off command whose panel is gone: nobody cancels it, it frees itself
// when it comes back, so a deleted reporter never leaves its output on.
class FinalOffTaskT : public ADAMComTaskT {
public:
    void HandBack() override { delete this; }
};

} // namespace

// A command released by the panel's destructor can still come back from the bus. The cancelled
// test keeps it from calling into a panel that no longer exists.
void ComTaskFormAdam_DT::HandBack() {
    if (!IsCancelled() && panel != nullptr)
        panel->ProcessComResult(this);
}

// ---------------------------------------------------------------- the panel

TForm_ADAM_D::TForm_ADAM_D(TComponent* AOwner, OutputADAM_DT* reporter)
    : TFormGenericOutput(AOwner), Reporter(reporter) {
    SetName("Form_ADAM_D");
    SetCaption("ADAM-Digitalausgang");
    BorderStyle = bsDialog;
    SetClientWidth(502);
    SetClientHeight(262);

    StatusBar_State = Make<TStatusBar>(this, this, "StatusBar_State", 0, 0, 502, 19);
    // At the top, so that the display-only view keeps it.
    StatusBar_State->SetAlign(alTop);
    AddStatusPanels(StatusBar_State, {50, 145, 85, 50},
                    {"Aus", "Zuletzt gesendet: ", "Gesendet: ", "Fehler: "});
    StatusBar_State->OnDrawPanel = [this](TStatusBar* bar, TStatusPanel* panel, const TRect& r) {
        StatusBar_StateDrawPanel(bar, panel, r);
    };

    Button_CounterReset =
        Make<TButton>(this, this, "Button_CounterReset", 8, 23, 150, 25, "Zähler zurücksetzen");
    Button_CounterReset->SetEnabled(false);
    Button_CounterReset->OnClick = [this](TObject* s) { Button_CounterResetClick(s); };
    Button_Settings =
        Make<TButton>(this, this, "Button_Settings", 372, 23, 122, 25, "Einstellungen >>");
    Button_Settings->OnClick = [this](TObject* s) { Button_SettingsClick(s); };

    GroupBox_Device = Make<TGroupBox>(this, this, "GroupBox_Device", 8, 52, 486, 90, " Gerät ");
    // Labels take the size of their text.
    const auto label = [this](TWinControl* parent, const char* name, const char* text, int x,
                              int y) {
        return Make<TLabel>(this, parent, name, x, y, 65, 13, text);
    };
    const auto combo = [this](const char* name, int x, int width) {
        auto* c = Make<TComboBox>(this, GroupBox_Device, name, x, 45, width, 21);
        c->SetStyle(csDropDownList);
        // The list is ordered by text, so an item's index is not its number: channel 10 stands
        // between 1 and 2. ChosenNumber therefore reads the item's text.
        c->SetSorted(true);
        return c;
    };
    Label_Type = label(GroupBox_Device, "Label_Type", "ADAM Gerätetyp", 12, 24);
    Label_Address = label(GroupBox_Device, "Label_Address", "Adresse", 200, 24);
    Label_Channel = label(GroupBox_Device, "Label_Channel", "Kanal", 340, 24);
    ComboBox_Type = combo("ComboBox_Type", 12, 170);
    ComboBox_Address = combo("ComboBox_Address", 200, 120);
    ComboBox_Channel = combo("ComboBox_Channel", 340, 120);
    ComboBox_Type->OnChange = [this](TObject* s) { ComboBox_TypeChange(s); };
    ComboBox_Address->OnChange = [this](TObject* s) { ComboBox_AddressChange(s); };
    ComboBox_Channel->OnChange = [this](TObject* s) { ComboBox_ChannelChange(s); };

    GroupBox_Function =
        Make<TGroupBox>(this, this, "GroupBox_Function", 8, 145, 486, 112, " Funktion ");
    Label_SwitchesOn =
        label(GroupBox_Function, "Label_SwitchesOn", "Ausgang schaltet EIN bei:", 12, 22);

    const auto stateBox = [this](const char* name, int x) {
        auto* b = Make<TCheckBox>(this, GroupBox_Function, name, x, 44, 17, 17, "");
        b->OnClick = [this](TObject* s) { CheckBox_StateClick(s); };
        return b;
    };
    CheckBox_Alarm = stateBox("CheckBox_Alarm", 12);
    CheckBox_Warning = stateBox("CheckBox_Warning", 112);
    CheckBox_OK = stateBox("CheckBox_OK", 212);
    Label_Alarm = label(GroupBox_Function, "Label_Alarm", "Alarm", 32, 44);
    Label_Alarm->SetColor(clRed);
    Label_Alarm->Font().Color = clWhite;
    Label_Warning = label(GroupBox_Function, "Label_Warning", "Warnung", 132, 44);
    Label_Warning->SetColor(clYellow);
    Label_OK = label(GroupBox_Function, "Label_OK", "OK", 232, 44);
    Label_OK->SetColor(clLime);

    Label_Hold =
        label(GroupBox_Function, "Label_Hold", "Haltezeit nach Einschalten mindestens:", 12, 78);
    VrNumEdit_Hold = Make<VAzNumEdit>(this, GroupBox_Function, "VrNumEdit_Hold", 260, 74, 80, 21);
    VrNumEdit_Hold->SetupValues(3600, 0, 0);
    VrNumEdit_Hold->OnEnter = [this](TObject* s) { VrNumEdit_Enter(s); };
    VrNumEdit_Hold->OnExit = [this](TObject* s) { VrNumEdit_Exit(s); };
    Label_HoldUnit = label(GroupBox_Function, "Label_HoldUnit", "s", 346, 78);

    Timer1 = new TTimer(this);
    Timer1->SetName("Timer1");
    Timer1->OnTimer = [this](TObject* s) { Timer1Timer(s); };
    // One tick per second, which makes HoldCountdown a count of seconds.
    Timer1->SetInterval(1000);
    // Runs once with countdown 0 right after the panel is built.
    Timer1->SetEnabled(true);

    // Indexed by the state number in SwitchADAM_D, so the order must be OK, warning, alarm.
    StateBoxes[0] = CheckBox_OK;
    StateBoxes[1] = CheckBox_Warning;
    StateBoxes[2] = CheckBox_Alarm;
    CheckBox_Alarm->SetChecked(true); // switches nothing: the panel is off

    TranslateComponent(this, OutputTextDomain);

    Expanded = true;
    // Bus may still be null after this call, hence the null tests wherever it is used for sending
    // or for channel counts.
    GetADAM(Bus);
    if (Bus != nullptr) {
        Bus->Open();
        for (int i = 0; i < Bus->GetTypeCount(); ++i)
            ComboBox_Type->Items()->Add(UnicodeString(Bus->GetTypeName(i)));
    }
    // The full ranges are offered until NotifyNewMap narrows them. SetConfiguration looks its
    // stored values up in these lists, so a value that is not listed is not taken over.
    for (int a = 0; a < kAddresses; ++a)
        ComboBox_Address->Items()->Add(FormatAdr(a));
    for (int c = 0; c < 16; ++c)
        ComboBox_Channel->Items()->Add(IntToStr(c));
    DoCreate();
}

TForm_ADAM_D::~TForm_ADAM_D() {
    // Pending switch commands are cancelled below, so an off command among
    // them would never go out.
    bool outputMayBeOn = OutputOn || OffPending || LastSent == 1;
    // A waiting command of either direction counts as "may be on": a waiting off shows that the
    // output was possibly on, and it is about to be cancelled.
    for (ComTaskFormAdam_DT* task : Pending) {
        if (task->kind != AdamDCommand::Check)
            outputMayBeOn = true;
        ComTaskT::Release(task);
    }
    Pending.clear();
    // Without an address and a channel no command can be formed, so the final off is left out.
    if (outputMayBeOn && Bus != nullptr && Address >= 0 && Channel >= 0) {
        Bus->Open();
        auto* off = new FinalOffTaskT();
        off->command = SwitchCommand(false);
        off->answerLength = 5;
        // On 0 the bus has the task, which later deletes itself in HandBack. On any other result
        // it was not taken and must be deleted here.
        if (Bus->ProcessTask(off) != 0)
            delete off;
    }
}

int TForm_ADAM_D::SetManager(TForm* manager) {
    if (manager == nullptr)
        return kBadArgument;
    Manager = manager;
    return 0;
}

// The panel keeps the pointer without owning it, so the map must outlive the panel. A null pointer
// is refused and an earlier map stays in place.
int TForm_ADAM_D::SetMap(std::uint32_t* map) {
    if (map == nullptr)
        return kBadArgument;
    Map = map;
    return 0;
}

// Returns 0, meaning no channel taken, when there is no map or the address is out of range.
std::uint32_t TForm_ADAM_D::Mask(int address) const {
    if (Map == nullptr || address < 0 || address >= kAddresses)
        return 0;
    return Map[address];
}

// Bit c of the word stands for channel c, so channel 3 sets or clears the value 8. Calls with an
// address or channel of -1 do nothing, which lets the handlers free a place that was not chosen
// yet.
void TForm_ADAM_D::SetBit(int address, int channel, bool taken) {
    if (Map == nullptr || address < 0 || address >= kAddresses || channel < 0 || channel >= 32)
        return;
    if (taken)
        Map[address] |= 1u << channel;
    else
        Map[address] &= ~(1u << channel);
}

bool TForm_ADAM_D::BitTaken(int address, int channel) const {
    // Shifting a 32-bit word by a negative count or by 32 and more is undefined, so such channels
    // are answered before the shift.
    if (channel < 0 || channel >= 32)
        return false;
    return (Mask(address) >> channel) & 1u;
}

// Returns the lowest free channel: with channels 0 to 2 taken and a count of 8 it is 3. A full
// module or a count of 0 gives -1.
int TForm_ADAM_D::FreeChannel(int address, int count) const {
    for (int c = 0; c < count && c < 32; ++c)
        if (!BitTaken(address, c))
            return c;
    return -1;
}

// Two blanks before a single digit make "  7" sort ahead of "42" in the sorted list. Searches in
// the address list must use this same form, or IndexOf does not find the entry.
UnicodeString TForm_ADAM_D::FormatAdr(int address) {
    return (address >= 0 && address < 10 ? "  " : "") + IntToStr(address);
}

int TForm_ADAM_D::ChosenNumber(TComboBox* box) const {
    const int index = box->ItemIndex();
    if (index < 0)
        return -1;
    // Trim removes the padding of FormatAdr; text that is not a number gives -1, like an empty
    // selection.
    return box->Items()->Strings(index).Trim().ToIntDef(-1);
}

// Type, address and channel joined by colons, for example "4056S:3:7".
UnicodeString TForm_ADAM_D::GetID() const {
    return UnicodeString(ModuleType) + ":" + IntToStr(Address) + ":" + IntToStr(Channel);
}

bool TForm_ADAM_D::IsModuleValid() const {
    return Bus != nullptr && Bus->IsDeviceValid(Address, ModuleType);
}

void TForm_ADAM_D::SetValidity(bool valid) {
    Valid = valid;
    Redraw();
}

int TForm_ADAM_D::GetAdamState() const {
    return Bus != nullptr && Bus->IsOpen() ? 0 : kNotReady;
}

void TForm_ADAM_D::Redraw() {
    StatusBar_State->Invalidate();
}

// --------------------------------------------------------------- commands

ComTaskFormAdam_DT* TForm_ADAM_D::NewCommand(int kind) {
    // Without an address (or channel) yet there is nothing to send to; the
    // output manager configures every new reporter with one.
    if (Address < 0 || (kind != AdamDCommand::Check && Channel < 0))
        return nullptr;
    // Raised before the task is built, because the task carries this number.
    ++SentCount;
    Button_CounterReset->SetEnabled(true);
    auto* task = new ComTaskFormAdam_DT(this, kind, SentCount);
    if (kind == AdamDCommand::Check) {
        task->command = ADAMNameRequest(Address);
        task->answerLength = 20;
    } else {
        task->command = SwitchCommand(kind == AdamDCommand::On);
        task->answerLength = 5;
    }
    return task;
}

// Builds "#", address, "1", the channel as a hex digit and the data. Address 5, channel 3, on,
// with ADAMHex2 giving "05", becomes "#051301"; the two types named here take four data digits, so
// it becomes "#05130001".
AnsiString TForm_ADAM_D::SwitchCommand(bool on) const {
    const bool wide = ModuleType == "4056S" || ModuleType == "4056SO";
    return "#" + ADAMHex2(Address) + "1" + AnsiString(IntToHex(Channel, 1)) +
           (wide ? (on ? "0001" : "0000") : (on ? "01" : "00"));
}

// Queues a name request and returns at once; the verdict comes later in ProcessComResult. Without
// an address NewCommand gives null, which QueueCommand answers with kBadArgument.
int TForm_ADAM_D::CheckValidity() {
    return QueueCommand(NewCommand(AdamDCommand::Check));
}

int TForm_ADAM_D::SwitchADAM_DOn() {
    return QueueCommand(NewCommand(AdamDCommand::On)) == 0 ? 0 : kNotReady;
}

int TForm_ADAM_D::SwitchADAM_DOff() {
    return QueueCommand(NewCommand(AdamDCommand::Off)) == 0 ? 0 : kNotReady;
}

int TForm_ADAM_D::OutputState(int state) {
    if (const int refused = AcceptState(state); refused != 0)
        return refused;
    // Remembered so that a click on a state box can evaluate the same state again.
    State = state;
    return SwitchADAM_D();
}

// Applies the hold time. Switching on sends the command, drops a waiting off and starts the
// countdown anew. Switching off during the countdown is merely noted; after it the off goes out at
// once. With a hold of 5, an off state arriving after 2 seconds sets OffPending, and the fifth
// tick sends the command. A repeated on state sends again and restarts the hold.
int TForm_ADAM_D::SwitchADAM_D() {
    OutputOn = StateBoxes[State]->Checked();
    if (OutputOn) {
        OffPending = false;
        // The cast drops fractions, so 2.9 holds for 2 ticks.
        HoldCountdown = static_cast<int>(VrNumEdit_Hold->Value());
        // Turning the timer off and on restarts its interval, so the first tick is a full second
        // away.
        Timer1->SetEnabled(false);
        Timer1->SetEnabled(true);
        if (SwitchADAM_DOn() != 0)
            return kNotReady;
    } else if (Timer1->Enabled()) {
        OffPending = true;
    } else if (SwitchADAM_DOff() != 0) {
        return kNotReady;
    }
    return 0;
}

void TForm_ADAM_D::Timer1Timer(TObject*) {
    // A hold of 0 still waits for one tick: the countdown goes to -1 and ends there.
    --HoldCountdown;
    if (HoldCountdown > 0)
        return;
    // An enabled timer is what SwitchADAM_D takes as "hold running", so it must stop here for
    // later off states to be sent directly.
    Timer1->SetEnabled(false);
    if (OffPending) {
        OffPending = false;
        SwitchADAM_DOff();
    }
}

// Takes over the task. If the bus refuses it, it is deleted here and counted as an error; if the
// bus accepts, it stays in Pending until its answer has been processed or the panel is destroyed.
// Callers must not use the pointer afterwards.
int TForm_ADAM_D::QueueCommand(ComTaskFormAdam_DT* task) {
    if (task == nullptr)
        return kBadArgument;
    if (Bus != nullptr)
        Bus->Open();
    const bool open = Bus != nullptr && Bus->IsOpen();
    // The bus state and the panel's validity disagree, so the manager is told for all addresses at
    // once.
    if (open != Valid)
        SendRequest(Manager, kRequestComResult, kAllAdamAddresses);
    int result = kNotReady;
    // Tries up to ten times without waiting in between. With the bus closed the loop does not run,
    // and the result stays kNotReady.
    for (int attempt = 0; open && attempt < kQueueAttempts && result != 0; ++attempt)
        result = Bus->ProcessTask(task);
    if (result != 0) {
        delete task;
        ++ErrorCount;
        Redraw();
        return result;
    }
    LastSent = task->kind == AdamDCommand::On ? 1 : 0;
    Pending.push_back(task);
    Redraw();
    return 0;
}

// Judges one returned command and ends its life. A failure while the module was valid, or a
// success while it was not, changes the device map and is reported to the manager. Further results
// of the same kind cause no such report, apart from a check that changed the map.
void TForm_ADAM_D::ProcessComResult(ComTaskFormAdam_DT* task) {
    const int result = task->GetResult();
    bool ok = result != kLockBusy && result != kNoAnswer;
    bool mapChanged = false;
    if (ok) {
        const AnsiString& answer = task->answer;
        if (task->kind == AdamDCommand::Check) {
            // A module that does not answer is absent.
            const AnsiString reported = ADAMNameFromAnswer(answer, Address);
            // The answering module must own the chosen channel: channel 7 passes for a type with 8
            // channels, channel 8 does not.
            ok = !reported.IsEmpty() && Channel < Bus->GetTypeNumChannels(reported);
            if (ok)
                mapChanged = Bus->AddDeviceToMap(static_cast<unsigned>(Address), reported) == 0;
        } else if (task->kind == AdamDCommand::On || task->kind == AdamDCommand::Off) {
            // A switch command is confirmed by a two-character answer starting with '>'.
            ok = answer.Length() == 2 && answer[1] == '>';
        }
    }
    if (!ok) {
        ++ErrorCount;
        // Once the panel counts as invalid, more failures just raise the error count.
        if (Valid) {
            Bus->RemoveDeviceFromMap(Address, ModuleType);
            SendRequest(Manager, kRequestComResult, kAdamAddress + Address);
        }
    } else if (!Valid || mapChanged) {
        // A check has put the reported type into the map already.
        if (task->kind != AdamDCommand::Check)
            Bus->AddDeviceToMap(static_cast<unsigned>(Address), ModuleType);
        SendRequest(Manager, kRequestComResult, kAdamAddress + Address);
    }
    // The task leaves the list before it is deleted, so the destructor cannot release a dead
    // pointer.
    for (auto it = Pending.begin(); it != Pending.end(); ++it) {
        if (*it == task) {
            Pending.erase(it);
            break;
        }
    }
    delete task;
    Redraw();
}

// Follows a change of type, address or channel. Validity is renewed before the manager hears of
// the update, and the name is rebuilt from the new ID before the on/off request.
int TForm_ADAM_D::AnnounceUpdate() {
    if (Reporter != nullptr)
        Reporter->CheckValidity();
    SendRequest(Manager, kRequestAdamUpdate, 4);
    if (Reporter != nullptr)
        Reporter->CreateFullName();
    SendRequest(Manager, kRequestOnOff, 0);
    return 0;
}

// ------------------------------------------------------------- choices

int TForm_ADAM_D::NotifyNewMap() {
    const int n = Bus != nullptr ? std::max(0, Bus->GetTypeNumChannels(ModuleType)) : 0;
    // One bit per channel: 8 channels give 255. The 64-bit shift keeps 32 channels valid, where a
    // 32-bit shift would be undefined. With n = 0 the mask is 0, no address is below it, and the
    // list keeps just the panel's own.
    const std::uint64_t full = (std::uint64_t{1} << n) - 1;

    TListItems* addresses = ComboBox_Address->Items();
    addresses->Clear();
    // The own address stays listed even when its module is full, so that it can be selected again
    // below.
    for (int a = 0; a < kAddresses; ++a)
        if (a == Address || Mask(a) < full)
            addresses->Add(FormatAdr(a));
    ComboBox_Address->SetItemIndex(addresses->IndexOf(FormatAdr(Address)));

    TListItems* channels = ComboBox_Channel->Items();
    channels->Clear();
    for (int c = 0; c < n; ++c)
        if (!BitTaken(Address, c))
            channels->Add(IntToStr(c));
    if (Channel >= 0) {
        // The panel's own channel is marked as taken in the map, so the loop above left it out and
        // it is added back here.
        if (channels->IndexOf(IntToStr(Channel)) < 0)
            channels->Add(IntToStr(Channel));
        ComboBox_Channel->SetItemIndex(channels->IndexOf(IntToStr(Channel)));
    }

    TListItems* types = ComboBox_Type->Items();
    types->Clear();
    if (Bus != nullptr) {
        for (int i = 0; i < Bus->GetTypeCount(); ++i) {
            const int c = static_cast<int>(Bus->GetTypeNumChannels(static_cast<unsigned>(i)));
            const std::uint64_t typeFull = (std::uint64_t{1} << c) - 1;
            if (Mask(Address) >= typeFull && Channel >= c)
                continue;
            types->Add(UnicodeString(Bus->GetTypeName(static_cast<unsigned>(i))));
        }
    }
    ComboBox_Type->SetItemIndex(types->IndexOf(UnicodeString(ModuleType)));
    return 0;
}

// Moves the claim to another address. If the channel is taken there, the lowest free one is used:
// going from channel 2 to an address with 0 to 2 taken gives channel 3. If none is free, the
// selection jumps back to the old address.
void TForm_ADAM_D::ComboBox_AddressChange(TObject*) {
    const int chosen = ChosenNumber(ComboBox_Address);
    if (chosen < 0 || chosen == Address)
        return;
    // The old place is freed first and claimed again below, at whichever address won, so a failed
    // move gets its old bit back.
    SetBit(Address, Channel, false);
    if (Channel >= 0 && BitTaken(chosen, Channel)) {
        const int count = Bus != nullptr ? Bus->GetTypeNumChannels(ModuleType) : 0;
        const int free = FreeChannel(chosen, count);
        if (free >= 0) {
            Channel = free;
            Address = chosen;
        } else {
            ComboBox_Address->SetItemIndex(ComboBox_Address->Items()->IndexOf(FormatAdr(Address)));
        }
    } else {
        Address = chosen;
    }
    // With no channel yet the address is just stored; ComboBox_ChannelChange claims the bit and
    // announces the change later.
    if (Channel >= 0) {
        SetBit(Address, Channel, true);
        AnnounceUpdate();
    }
}

// Frees the old bit before claiming the new one, so the panel does not hold two channels. Without
// an address the choice is stored and nothing is announced.
void TForm_ADAM_D::ComboBox_ChannelChange(TObject*) {
    const int chosen = ChosenNumber(ComboBox_Channel);
    if (chosen < 0 || chosen == Channel)
        return;
    if (Channel >= 0 && Address >= 0)
        SetBit(Address, Channel, false);
    Channel = chosen;
    if (Address >= 0) {
        SetBit(Address, Channel, true);
        AnnounceUpdate();
    }
}

void TForm_ADAM_D::ComboBox_TypeChange(TObject*) {
    const int index = ComboBox_Type->ItemIndex();
    if (index < 0)
        return;
    ModuleType = AnsiString(ComboBox_Type->Items()->Strings(index));
    const int count = Bus != nullptr ? Bus->GetTypeNumChannels(ModuleType) : 0;
    // The new type may have fewer channels. With channel 12 and a type of 8 channels whose 0 and 1
    // are taken, the panel moves to channel 2.
    if (Channel >= count) {
        SetBit(Address, Channel, false);
        const int free = FreeChannel(Address, count);
        if (free >= 0)
            Channel = free;
        SetBit(Address, Channel, true);
    }
    AnnounceUpdate();
}

// Evaluates the last state anew, under the same hold rules as a fresh one. While the panel is off
// the click has no effect on the output.
void TForm_ADAM_D::CheckBox_StateClick(TObject*) {
    if (SwitchedOn)
        SwitchADAM_D();
}

void TForm_ADAM_D::VrNumEdit_Enter(TObject*) {
    HoldEditValue = VrNumEdit_Hold->Value();
}

// Puts back the value noted on entering the field if the new one is out of range.
void TForm_ADAM_D::VrNumEdit_Exit(TObject*) {
    const double v = VrNumEdit_Hold->Value();
    if (v < VrNumEdit_Hold->MinValue() || v > VrNumEdit_Hold->MaxValue())
        VrNumEdit_Hold->SetValue(HoldEditValue);
}

void TForm_ADAM_D::Button_CounterResetClick(TObject*) {
    SentCount = 0;
    ErrorCount = 0;
    Redraw();
    Button_CounterReset->SetEnabled(false);
}

// ------------------------------------------------------- views and switching

void TForm_ADAM_D::ExpandView() {
    // 145 + 112 + 5 = 262, the client height set in the constructor.
    SetClientHeight(GroupBox_Function->Top() + GroupBox_Function->Height() + 5);
    Expanded = true;
    Button_Settings->SetCaption(Tr("<< Nur Anzeige"));
}

void TForm_ADAM_D::CompressView() {
    // 52 - 3 = 49, just below the buttons, which end at 48; the status bar and buttons stay
    // visible.
    SetClientHeight(GroupBox_Device->Top() - 3);
    Expanded = false;
    Button_Settings->SetCaption(Tr("Einstellungen >>"));
}

// Sends nothing by itself; it lets AcceptState and the state boxes through, and the next state
// does the switching.
void TForm_ADAM_D::SwitchOn() {
    SwitchedOn = true;
    Redraw();
}

// Ends the hold early: the off command goes out at once, and clearing OffPending and the timer
// prevents a second one from a later tick.
void TForm_ADAM_D::SwitchOff() {
    SwitchedOn = false;
    Redraw();
    OutputOn = false;
    // An off command always goes out.
    SwitchADAM_DOff();
    OffPending = false;
    Timer1->SetEnabled(false);
}

// ------------------------------------------------------------ status bar

StatusLookT TForm_ADAM_D::StatusLook(int index) const {
    // Text, colours and drawing all take their look from here, so they cannot disagree.
    return CounterStatusLook({SwitchedOn, Valid, LastSentText(LastSent), SentCount, ErrorCount},
                             index);
}

UnicodeString TForm_ADAM_D::StatusText(int index) const {
    return StatusLook(index).text;
}

void TForm_ADAM_D::StatusColors(int index, TColor& brush, TColor& text) const {
    const StatusLookT look = StatusLook(index);
    brush = look.brush;
    text = look.colour;
}

void TForm_ADAM_D::StatusBar_StateDrawPanel(TStatusBar* bar, TStatusPanel* panel,
                                            const TRect& rect) {
    if (bar == nullptr || panel == nullptr)
        return;
    DrawStatusPanel(bar, rect, StatusLook(panel->Index()));
}

// ------------------------------------------------------------ settings

void TForm_ADAM_D::GetConfiguration(TStringList* lines) {
    if (lines == nullptr)
        return;
    TFormGenericOutput::GetConfiguration(lines);
    lines->Add("Address=" + IntToStr(Address));
    lines->Add("Channel=" + IntToStr(Channel));
    lines->Add("AdamType=" + UnicodeString(ModuleType));
    AddSwitchStates(lines, StateBoxes);
    lines->Add("HoldTime=" + VrNumEdit_Hold->Text());
}

void TForm_ADAM_D::SetConfiguration(ConfigIOT& config, unsigned int version) {
    if (version != 1)
        return;
    TFormGenericOutput::SetConfiguration(config, version);

    // The order type, address, channel matters: ComboBox_AddressChange uses the type's channel
    // count when it needs a free channel, and the stored channel is applied to the address already
    // chosen.
    const UnicodeString type = config.Read("AdamType", UnicodeString());
    const int typeIndex = type.IsEmpty() ? -1 : ComboBox_Type->Items()->IndexOf(type);
    if (typeIndex >= 0) {
        ModuleType = AnsiString(type);
        ComboBox_Type->SetItemIndex(typeIndex);
    }
    const int address = config.Read("Address", 0);
    const int addressIndex = ComboBox_Address->Items()->IndexOf(FormatAdr(address));
    if (addressIndex >= 0) {
        ComboBox_Address->SetItemIndex(addressIndex);
        // In the VCL, setting ItemIndex from code does not raise OnChange, so the handler is
        // called directly to claim the place in the map.
        ComboBox_AddressChange(ComboBox_Address);
    }
    const UnicodeString channel = config.Read("Channel", UnicodeString());
    const int channelIndex = channel.IsEmpty() ? -1 : ComboBox_Channel->Items()->IndexOf(channel);
    if (channelIndex >= 0) {
        ComboBox_Channel->SetItemIndex(channelIndex);
        ComboBox_ChannelChange(ComboBox_Channel);
    }
    ReadSwitchStates(config, StateBoxes);
    VrNumEdit_Hold->SetValue(config.Read("HoldTime", 0.0));
}

// ---------------------------------------------------------- the reporter

OutputADAM_DT::OutputADAM_DT(TForm* owner)
    : OutputWithPanelT(owner, OutputKind::AdamDO, Tr("Digitalausgang")) {
    // Panel and reporter point at each other: the panel needs the reporter in AnnounceUpdate, and
    // the reporter forwards through Panel. The reporter's owner becomes the manager that receives
    // the requests.
    auto* panel = new TForm_ADAM_D(nullptr, this);
    Panel = panel;
    panel->SetManager(owner);
}

// The cast relies on the constructor having put a TForm_ADAM_D into Panel.
TForm_ADAM_D* OutputADAM_DT::GetAdamForm() const {
    return static_cast<TForm_ADAM_D*>(Panel);
}

UnicodeString OutputADAM_DT::GetID() {
    return Panel != nullptr ? GetAdamForm()->GetID() : UnicodeString();
}

// Starts a first check of the module. The check does not affect the result, which is that of the
// base class.
int OutputADAM_DT::Init() {
    const int result = OutputWithPanelT::Init();
    GetAdamForm()->CheckValidity();
    return result;
}

void OutputADAM_DT::SetConfiguration(ConfigIOT& config, unsigned int version) {
    OutputWithPanelT::SetConfiguration(config, version);
    // The name contains type, address and channel, so it is built after they have been read.
    CreateFullName();
}

int OutputADAM_DT::PanelState(int state) {
    return GetAdamForm()->OutputState(state);
}

bool OutputADAM_DT::CheckValidity() {
    // The panel is updated and redrawn just when StoreValidity returns true; the stored value is
    // returned either way.
    if (StoreValidity(GetAdamForm()->IsModuleValid()))
        GetAdamForm()->SetValidity(Valid);
    return Valid;
}

void OutputADAM_DT::CreateFullName() {
    // Gives for example "ADAM-4056S:3:7", used as the window caption too.
    FullName = "ADAM-" + GetID();
    Panel->SetCaption(FullName);
}
