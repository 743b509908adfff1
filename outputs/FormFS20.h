// The panel of a radio socket reporter: per state whether the socket is on,
// a minimum on-time, the channel, and a status bar with the counts. It keeps
// its own queue of telegrams and submits them to the radio transmitter at
// most every 100 ms.
//
// The panel keeps the latest wanted on/off command until a telegram carrying
// it comes back sent: while the transmitter is closed the pending telegrams
// shrink to that one command, which the send clock keeps submitting (the
// transmitter's open rate check limits the attempts to one per second), and
// a telegram that comes back unsent (-102, -103) while its command is still
// the wanted one is queued again. A destroyed panel hands a last off
// telegram to the transmitter unless the socket is known to be off.
#pragma once

#include "FHZ1000.h"
#include "FormOutputGeneric.h"

#include <deque>

class TButton;
class TCheckBox;
class TComboBox;
class TLabel;
class TStatusBar;
class TStatusPanel;
class TTimer;
class VAzNumEdit;
class TForm_FS20;
namespace OutputUi {
struct StatusLookT;
}

class ComTaskFormFS20T : public FHZComTaskT {
public:
    explicit ComTaskFormFS20T(TForm_FS20* owner) : Owner(owner) {}
    void HandBack() override;
    unsigned char Command() const { return Payload[6]; }
    TForm_FS20* Owner;
};

class TForm_FS20 : public TFormGenericOutput {
public:
    explicit TForm_FS20(TComponent* AOwner);
    ~TForm_FS20() override;
    UnicodeString ClassName() const override { return "TForm_FS20"; }

    void ExpandView() override;
    void CompressView() override;
    void SwitchOn() override;
    void SwitchOff() override;
    // -105 unless switched on, -100 outside 0..2; else evaluates the state.
    int OutputState(int state);
    int SetValidity(bool valid);
    int SetOwnerWindow(TForm* owner);
    // 0 when the transmitter is open, else -105.
    int IsTransmitterOpen();

    void EvaluateState();
    void SendOn();
    void SendOff();
    int SubmitTask(ComTaskFormFS20T* task);
    void ProcessComResult(ComTaskFormFS20T* task);
    void ClearQueues();

    void GetConfiguration(TStringList* lines) override;
    void SetConfiguration(ConfigIOT& config, unsigned int version) override;

    // Handlers.
    void StatusBar_StateDrawPanel(TStatusBar* bar, TStatusPanel* panel, const TRect& rect);
    void Button_CounterResetClick(TObject* sender);
    void CheckBox_StateClick(TObject* sender);
    void ComboBox_ChannelChange(TObject* sender);
    void VrNumEdit_Enter(TObject* sender);
    void VrNumEdit_Exit(TObject* sender);
    void Timer_HoldTimer(TObject* sender);
    void Timer_SendClockTimer(TObject* sender);

    // What a status panel shows (text, brush, text colour).
    OutputUi::StatusLookT StatusLook(int index) const;

    // Views for tests and the status bar.
    int GetSentCount() const { return SentCount; }
    int GetErrorCount() const { return ErrorCount; }
    int GetLastConfirmed() const { return LastConfirmed; }
    int GetHoldRemaining() const { return HoldRemaining; }
    bool IsOutputOn() const { return OutputOn; }
    bool IsOffPending() const { return OffPending; }
    bool IsValid() const { return Valid; }
    unsigned char GetAddress() const { return Address; }
    int PendingCount() const { return static_cast<int>(Pending.size()); }
    int InFlightCount() const { return static_cast<int>(InFlight.size()); }
    // Commands of the pending telegrams, oldest first.
    std::vector<unsigned char> PendingCommands() const;

    TStatusBar* StatusBar_State;
    TButton* Button_CounterReset;
    TButton* Button_Settings;
    TLabel* Label_SwitchCondition;
    TLabel* Label_Red;
    TLabel* Label_Yellow;
    TLabel* Label_OK;
    TCheckBox* CheckBox_Alarm;
    TCheckBox* CheckBox_Warning;
    TCheckBox* CheckBox_OK;
    TLabel* Label_Hold;
    TLabel* Label4;
    VAzNumEdit* VrNumEdit_Hold;
    TLabel* Label_Channel;
    TComboBox* ComboBox_Channel;
    TTimer* Timer_Hold;
    TTimer* Timer_SendClock;

private:
    void Send(unsigned char command);
    void Redraw();
    void NotifyOwner();
    bool CommandQueued(unsigned char command) const;
    void SendFinalOff();

    TCheckBox* SwitchBoxes[3];
    int CurrentState = 0;
    int SentCount = 0;
    int ErrorCount = 0;
    int HoldRemaining = 0;
    bool OutputOn = false;
    bool OffPending = false;
    bool Valid = false;
    int LastConfirmed = -1;
    FHZ1000T* Transmitter = nullptr;
    TForm* OwnerWindow = nullptr;
    unsigned char House1 = 0x20;
    unsigned char House2 = 0x4E;
    unsigned char Address = 0x10;
    std::deque<ComTaskFormFS20T*> Pending;  // front newest, back oldest
    std::deque<ComTaskFormFS20T*> InFlight; // front newest, back oldest
    double RememberedHold = 0;
    // The latest wanted command (-1 none yet) and whether a telegram
    // carrying it came back sent.
    int Wanted = -1;
    bool WantedConfirmed = false;
};
