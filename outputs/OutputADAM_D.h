// The digital output reporter: switches one output channel of one module on
// the ADAM bus by the alarm state an instrument reports. For each state the
// user chooses whether the output is on; a hold time keeps it on for a
// minimum time after it was switched on. The panel holds the settings, the
// commands in flight and the check of the module.
#pragma once

#include "ADAM4000.h"
#include "FormOutputGeneric.h"
#include "OutputWithPanel.h"

#include <cstdint>
#include <deque>

class TButton;
class TCheckBox;
class TComboBox;
class TGroupBox;
class TLabel;
class TStatusBar;
class TStatusPanel;
class TTimer;
class VAzNumEdit;
class TForm_ADAM_D;
class OutputADAM_DT;
namespace OutputUi {
struct StatusLookT;
}

// Kinds of the panel's commands.
namespace AdamDCommand {
constexpr int Check = 1;
constexpr int On = 2;
constexpr int Off = 3;
} // namespace AdamDCommand

// A command of a digital output panel.
class ComTaskFormAdam_DT : public ADAMComTaskT {
public:
    ComTaskFormAdam_DT(TForm_ADAM_D* panel, int kind, int sequence)
        : kind(kind), sequence(sequence), panel(panel) {}
    // Reports to the panel unless cancelled.
    void HandBack() override;

    int kind;
    int sequence;
    TForm_ADAM_D* panel;
};

class TForm_ADAM_D : public TFormGenericOutput {
public:
    TForm_ADAM_D(TComponent* AOwner, OutputADAM_DT* reporter);
    ~TForm_ADAM_D() override;
    UnicodeString ClassName() const override { return "TForm_ADAM_D"; }

    // 0; -100 for none.
    int SetManager(TForm* manager);
    // The output manager's channel-use map (100 masks, not owned); -100 for
    // none.
    int SetMap(std::uint32_t* map);
    // Rebuilds the type, address and channel choices from the map; 0.
    int NotifyNewMap();
    int GetAddress() const { return Address; }
    int GetChannel() const { return Channel; }
    AnsiString GetModuleType() const { return ModuleType; }
    // Module type, ":", address, ":", channel (e.g. "4068:3:5").
    UnicodeString GetID() const;
    bool IsModuleValid() const;
    void SetValidity(bool valid);
    bool GetValidity() const { return Valid; }
    // 0 while the bus is open, else -105.
    int GetAdamState() const;
    // Queues a module check: QueueCommand's result; -100 without address.
    int CheckValidity();
    // 0; -105 while not switched on; -100 outside 0..2.
    int OutputState(int state);
    int SwitchADAM_D();
    int SwitchADAM_DOn();
    int SwitchADAM_DOff();
    // Opens the bus when needed and queues: 0; -100 for no task; -105 on a
    // closed bus; else the refusal of the bus. A task not queued is freed.
    int QueueCommand(ComTaskFormAdam_DT* task);
    void ProcessComResult(ComTaskFormAdam_DT* task);
    int AnnounceUpdate();
    // The decimal address, two blanks first below 10.
    static UnicodeString FormatAdr(int address);

    void ExpandView() override;
    void CompressView() override;
    void SwitchOn() override;
    void SwitchOff() override;
    void GetConfiguration(TStringList* lines) override;
    void SetConfiguration(ConfigIOT& config, unsigned int version) override;

    // What the status bar shows in panel index (0 to 3), and its colours.
    UnicodeString StatusText(int index) const;
    void StatusColors(int index, TColor& brush, TColor& text) const;

    int GetSentCount() const { return SentCount; }
    int GetErrorCount() const { return ErrorCount; }
    int GetLastSent() const { return LastSent; }
    bool IsOutputOn() const { return OutputOn; }
    bool IsOffPending() const { return OffPending; }
    std::size_t PendingCount() const { return Pending.size(); }

    // Event handlers of the form.
    void StatusBar_StateDrawPanel(TStatusBar* bar, TStatusPanel* panel, const TRect& rect);
    void Button_CounterResetClick(TObject* Sender);
    void ComboBox_TypeChange(TObject* Sender);
    void ComboBox_AddressChange(TObject* Sender);
    void ComboBox_ChannelChange(TObject* Sender);
    void CheckBox_StateClick(TObject* Sender);
    void VrNumEdit_Enter(TObject* Sender);
    void VrNumEdit_Exit(TObject* Sender);
    void Timer1Timer(TObject* Sender);

    TStatusBar* StatusBar_State;
    TButton* Button_CounterReset;
    TButton* Button_Settings;
    TGroupBox* GroupBox_Device;
    TLabel* Label_Type;
    TLabel* Label_Address;
    TLabel* Label_Channel;
    TComboBox* ComboBox_Type;
    TComboBox* ComboBox_Address;
    TComboBox* ComboBox_Channel;
    TGroupBox* GroupBox_Function;
    TLabel* Label_SwitchesOn;
    TCheckBox* CheckBox_Alarm;
    TCheckBox* CheckBox_Warning;
    TCheckBox* CheckBox_OK;
    TLabel* Label_Alarm;
    TLabel* Label_Warning;
    TLabel* Label_OK;
    TLabel* Label_Hold;
    TLabel* Label_HoldUnit;
    VAzNumEdit* VrNumEdit_Hold;
    TTimer* Timer1;

private:
    OutputUi::StatusLookT StatusLook(int index) const;
    std::uint32_t Mask(int address) const;
    void SetBit(int address, int channel, bool taken);
    bool BitTaken(int address, int channel) const;
    // The lowest channel below count that is free at the address; -1 if none.
    int FreeChannel(int address, int count) const;
    void Redraw();
    // Null while the panel has no address (or, to switch, no channel).
    ComTaskFormAdam_DT* NewCommand(int kind);
    // "#", address, "1", channel, the on or off value of the module type.
    AnsiString SwitchCommand(bool on) const;
    int ChosenNumber(TComboBox* box) const;

    TCheckBox* StateBoxes[3];
    int State = 0;
    int SentCount = 0;
    int ErrorCount = 0;
    int HoldCountdown = 0;
    bool OutputOn = false;
    bool OffPending = false;
    bool Valid = false;
    int LastSent = -1;
    ADAM4000T* Bus = nullptr;
    TForm* Manager = nullptr;
    OutputADAM_DT* Reporter;
    std::uint32_t* Map = nullptr;
    std::deque<ComTaskFormAdam_DT*> Pending;
    int Address = -1;
    int Channel = -1;
    AnsiString ModuleType;
    double HoldEditValue = 0;
};

class OutputADAM_DT : public OutputWithPanelT {
public:
    // owner: the output manager, which gets the panel's messages.
    explicit OutputADAM_DT(TForm* owner);

    // The panel's module type, address and channel; empty without a panel.
    UnicodeString GetID() override;
    // Also queues a check of the module.
    int Init() override;
    // Also builds the full name again from the module read.
    void SetConfiguration(ConfigIOT& config, unsigned int version) override;
    // Valid while the module answers; the panel is told of a change.
    bool CheckValidity() override;
    // "ADAM-" and the ID; the panel's caption follows.
    void CreateFullName() override;

    TForm_ADAM_D* GetAdamForm() const;

protected:
    int PanelState(int state) override;
};
