// The measuring channel of one axis (X, Y or Z) of the multichannel meter
// window, and the small readers that its derived classes bind to endpoints.
//
// The base channel binds the axis to its analog input and to the axis
// controls of the window (input, gain and activity boxes, value and unit
// labels, four status bars), shows gain, sensor, overload, underload and
// validity, owns the life of the engine chain that a derived class builds,
// and passes endpoint data to its consumers and to the derived class.
// Everything runs on the window's thread.
#pragma once

#include "InstrumentChannel.h"

#include "Graphics.h"
#include "UnicodeString.h"

#include <memory>
#include <vector>

class Sensor;
class TCheckBox;
class TComboBox;
class TForm_PellamMulti;
class TGroupBox;
class TLabel;
class TObject;
class TPanel;
class TStatusBar;
class VAZEndpoint;
class VAZInput;
class VAZModule;

// A reader bound to one endpoint; owned by the channel's consumer list.
class VAZDataConsumerT {
public:
    explicit VAZDataConsumerT(VAZModule* module) : Module(module) {}
    VAZDataConsumerT(const VAZDataConsumerT&) = delete;
    VAZDataConsumerT& operator=(const VAZDataConsumerT&) = delete;
    virtual ~VAZDataConsumerT() = default;
    // Reads the module's output; 0 here.
    virtual int Consume() { return 0; }
    // Detaches the module from its parent (nothing without a module).
    void Release();
    VAZModule* GetModule() const { return Module; }

protected:
    VAZModule* Module;
};

// Stores the SI value of the first double of the module's output into a
// double that the channel owns.
class VAZDataConsumerSingleRefValueT : public VAZDataConsumerT {
public:
    VAZDataConsumerSingleRefValueT(VAZModule* module, double& target)
        : VAZDataConsumerT(module), Target(target) {}
    // -110 (target unchanged) without a double output or with no value;
    // else target = SI multiplier × first value, 0.
    int Consume() override;

private:
    double& Target;
};

class PellamMultiChannel : public InstrumentChannelT {
public:
    // Number of endpoint slots; slots are counted from 1 as in the chains.
    static constexpr int EndpointSlotCount = 20;
    static constexpr int ResultValueCount = 8;

    explicit PellamMultiChannel(TForm_PellamMulti* owner);

    // ---- Virtual operations, in slot order ----
    ~PellamMultiChannel() override;
    // Stores the phase and repaints the signal-source bar.
    void FlashCallback(bool on) override;
    virtual int SetupDisplay() { return 0; }
    virtual int RegisterEndpoint() { return 0; }
    virtual int BuildChain() { return 0; }
    virtual int ReleaseExtraModules() { return 0; }
    virtual void RestartIntervals() {}
    virtual int ProcessOutput(VAZModule* /*endpoint*/) { return 0; }
    // Panel code: 0..2 extra-values bar, 5 + panel of the second bar.
    virtual bool ExceedsCriterion(int /*panelCode*/) { return false; }
    virtual void ShowValue() {}
    virtual void SetUnitText(Sensor* /*sensor*/, int& /*quantity*/, int& /*unit*/) {}
    virtual int ActivateDisplay() { return 0; }

    // ---- Axis controls ----
    int InitControls();
    int ChangeGain(TObject* sender);
    int OnInputBoxChange();
    int UpdateInputBox(VAZInput* input);
    int UpdateWeightingText();
    int UpdateSensorText(VAZInput* input);
    int UpdateSensorInfo();
    int CheckOverload(VAZInput* input);
    int CheckUnderload(VAZInput* input);
    int UpdateValidity(VAZInput* input);
    int OnGainChanged(VAZInput* input);
    int OnAutoRangeChanged(VAZInput* input);
    int ClearDisplay();
    int GreyOutValues();
    int ShowActiveColours();

    // ---- Chain ----
    int RebuildChain();
    int ReleaseChain();
    int ResetValues();
    int ConnectToActiveInput();
    int NotifyConsumers(VAZModule* endpoint);

    // ---- Helpers ----
    // The analog selection's engine input; null without one.
    VAZInput* EngineInput() const;
    // The activity box exists and is ticked.
    bool IsAxisActive() const;
    // Endpoint of slot 1..20; null outside.
    VAZEndpoint*& Slot(int slot) { return Endpoints_[slot - 1]; }
    VAZEndpoint* Slot(int slot) const { return Endpoints_[slot - 1]; }
    // The value shown in the value label: result value 0.
    double Value() const { return ResultValues[0]; }
    TForm_PellamMulti* GetWindow() const { return Window; }

    // ---- State (declaration order) ----
    TColor AxisColour = clNavy;
    TPanel* Panel = nullptr;
    TStatusBar* StatusBar_SignalSource = nullptr;
    TStatusBar* StatusBar_Settings = nullptr;
    TStatusBar* StatusBar_ExtraValues = nullptr;
    TStatusBar* StatusBar_ExtraValues2 = nullptr;
    TLabel* Label_Value = nullptr;
    TLabel* Label_Unit = nullptr;
    TGroupBox* GroupBox_Input = nullptr;
    TCheckBox* CheckBox_Active = nullptr;
    TComboBox* ComboBox_Inputs = nullptr;
    TComboBox* ComboBox_Gains = nullptr;
    UnicodeString ExpectedSensor;
    TForm_PellamMulti* Window = nullptr;
    unsigned char AxisIndex = 0;
    std::vector<std::unique_ptr<VAZDataConsumerT>> Consumers;
    VAZModule* ChainHead = nullptr;
    VAZEndpoint* Endpoints_[EndpointSlotCount] = {};
    double ResultValues[ResultValueCount] = {0, 1.0, 0, 0, 0, 0, 0, 0};
    double k = 1.0;
    double TimeConstant = 1.0;
    int Weighting = 0;
    // Phase stored by FlashCallback.
    bool FlashPhase = false;
};

// Small steps the channels of all windows share.
namespace multi_channel {

// Sets the text (the width) of a status bar's panel; nothing without the bar
// or the panel.
void SetPanel(TStatusBar* bar, int panel, const UnicodeString& text);
void SetPanelWidth(TStatusBar* bar, int panel, int width);
// Hangs an endpoint below a module of the chain in the endpoint's own data
// type; -100 without either.
int ConnectEndpoint(VAZModule* parent, VAZEndpoint* endpoint);

} // namespace multi_channel
