// The trigger part shared by the analog channels and the digital channel, the
// digital trigger channel itself and the level marker images.
//
// A trigger channel keeps the level and slope, the engine trigger module while
// one is connected, and the flags from which its status text is made: ready,
// the fill of the current record in percent, or "100%" for a finished single
// record. The window drives the trigger part of the channel that is its
// current source.
#pragma once

#include "Graphics.h"
#include "InstrumentChannel.h"
#include "UnicodeString.h"

#include <array>
#include <memory>

class ConfigIOT;
class TForm_Oskel;
class TPanel;
class TStringList;
class TVRDTrig;
class VAZEndpoint;
class VAZModule;
class VAZTrig;

class TriggerChannelT {
public:
    TriggerChannelT();
    TriggerChannelT(const TriggerChannelT&) = delete;
    TriggerChannelT& operator=(const TriggerChannelT&) = delete;
    virtual ~TriggerChannelT();

    // ---- Virtual operations, in slot order ----
    virtual void ApplyLevel();
    virtual void ConnectDisplay();
    // Arms and connects the engine trigger; deadTime in s.
    virtual void Connect(double deadTime) = 0;
    virtual void ShowStatus() = 0;
    virtual void EdgeChanged();
    virtual void DrawMarker();
    // Not armed any more; the module is forgotten (the engine owns it).
    virtual void Detach();

    // ---- Status and settings ----
    // Clears every status flag and the progress, then shows the status.
    void ResetStatus();
    void Arm();
    void SetRisingEdge(bool rising);
    void SetLevel(double value);
    // Single trigger: one more trigger allowed when armed.
    void Rearm();
    void MarkComplete();
    // Record fill of the current record; nothing for a total of 0.
    void UpdateProgress(int total, int done);
    // Whether the module reported a trigger in this cycle.
    bool PollModule();
    // Shows the status again when something changed since it was last shown.
    void RefreshStatus();

    VAZTrig* triggerModule = nullptr;
    double level = 0.0;
    bool risingEdge = true;
    bool armed = false;
    bool seen = false;
    bool complete = false;
    bool found = false;
    bool collecting = false;
    bool changed = false;
    bool toggled = false;
    int progress = 0;
};

// "Trigger: " and the state for a trigger mode (0 free-running, 1 normal,
// 2 single).
UnicodeString TriggerStatusText(const TriggerChannelT& trigger, int mode);

// The four level marker images: index kind * 2 + (0 rising, 1 falling); kind 0
// beside a vertical axis, kind 1 at a horizontal axis.
class TriggerBitmapCollectionT {
public:
    static constexpr int kSize = 11;
    TriggerBitmapCollectionT();
    ~TriggerBitmapCollectionT();
    TriggerBitmapCollectionT(const TriggerBitmapCollectionT&) = delete;
    TriggerBitmapCollectionT& operator=(const TriggerBitmapCollectionT&) = delete;

    // Null for a kind or slope index outside 0 ... 1.
    TBitmap* Get(int kind, int falling) const;
    // In each image the area of the colour at pixel (5, 7) takes colour.
    void Colourize(TColor colour);
    // Draws the four marker pictures (a slope sign in black on white, the
    // area to colour around pixel (5, 7)).
    void DrawDefaultImages();

private:
    std::array<std::unique_ptr<TBitmap>, 4> bitmaps;
};

// The window's digital channel: triggers on a digital input and, in x-y mode
// with order tracking, measures the rotation frequency from the same input.
class OskelDChannelT : public InstrumentChannelT, public TriggerChannelT {
public:
    explicit OskelDChannelT(TForm_Oskel* window);
    ~OskelDChannelT() override;

    void ConnectDisplay() override;
    void Connect(double deadTime) override;
    void Detach() override;
    void ShowStatus() override;

    // Called by the window after it set window and panel; nothing to do.
    void Init();
    void ShowPanel();
    void HidePanel();
    void ShowReady();
    void ShowInactive();
    // Takes the newest rotation frequency from the speed endpoint; 0.
    int ProcessEndpointData(VAZEndpoint* endpoint);
    // "DInput 0=" and the active digital input's identifier.
    void GetConfiguration(TStringList* list);
    // Selects the input named by "DInput 0" when it is among the inputs.
    void SetConfiguration(ConfigIOT& config);

    // The active engine input of the digital choice, null when none.
    VAZModule* ActiveSource() const;

    TForm_Oskel* window = nullptr;
    TVRDTrig* digitalTrigger = nullptr;
    TPanel* panel = nullptr;
    VAZEndpoint* signalEndpoint = nullptr;
    VAZEndpoint* speedEndpoint = nullptr;
    bool panelShown = false;
    double rotationFrequency = -1.0;

private:
    // The panel's text and colours.
    void ShowPanelText(const UnicodeString& state, TColor colour, TColor fontColour);
};
