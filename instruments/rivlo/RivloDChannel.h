// The recorder's digital channel and its settings frame. The channel ORs the
// samples of its digital input per frame, keeps the result as a run-length
// history (a record only when the value changes) and draws it as a band of
// colour below the traces: white for a low input, black for a high one and
// grey for a frame or bin in which both occurred.
#pragma once

#include "Controls.h"
#include "Graphics.h"
#include "InstrumentChannel.h"
#include "RivloHistory.h"
#include "StdCtrls.h"
#include "UnicodeString.h"

#include <cstdint>
#include <memory>

class ConfigIOT;
class TAreaSeries;
class TDSignalFrame_Rvl;
class TForm_Rivlo;
class TStringList;
class TTabSheet;
class VAZEndpoint;

class RivloDChannelT : public InstrumentChannelT {
public:
    // Band colours by frame value: 1 low, 2 high, anything else mixed.
    static constexpr TColor kLowColour = static_cast<TColor>(16777215);
    static constexpr TColor kHighColour = static_cast<TColor>(0);
    static constexpr TColor kMixedColour = static_cast<TColor>(8421504);
    static TColor BandColour(int value);

    explicit RivloDChannelT(TForm_Rivlo* form);
    ~RivloDChannelT() override;

    // Endpoint, series, tab page and settings frame; once, after construction.
    void SetUp();
    // Switch the channel on or off; the frame follows, the band shows or hides.
    void Enable();
    void Disable();
    bool IsEnabled() const { return Enabled; }
    // When switched on: a new data set with the frame period (days) and the
    // endpoint connected under the digital input.
    void Start(double framePeriod);
    // When switched on: the endpoint leaves its input.
    void Stop();
    // Takes the frame value when the endpoint is the channel's; 0.
    int ProcessEndpointData(VAZEndpoint* endpoint);
    // Once per settled cycle, after the analog channels: stores the frame
    // value at the recorder time and bins it when it is visible.
    void Synchronize();
    // Redraws the band over the visible range.
    void RefreshSeries();
    // The same two steps under the names the window's cycle and redraw use.
    void Update() { Synchronize(); }
    void RefreshDisplay() { RefreshSeries(); }
    // Drops the history before t (days) but keeps the run in force there,
    // which starts at t from then on, and the whole bins before t.
    void ForgetBefore(double t);

    TForm_Rivlo* Form;
    VAZEndpoint* DataEndpoint = nullptr;
    TTabSheet* TabPage = nullptr;
    TDSignalFrame_Rvl* Frame = nullptr;
    TColor Colour = 0;
    // Present from the first recording with the channel switched on.
    std::unique_ptr<DigiDataSetT> DataSet;
    // The window's digital area series (stairs, a colour per point).
    TAreaSeries* Series = nullptr;
    std::uint8_t FrameValue = 0;

private:
    // Adds v at time t to the bins (nothing without a bin set).
    void AddToBins(int v, double t);
    bool Enabled = false;
};

// The digital channel's page: the switch and the choice of its input.
class TDSignalFrame_Rvl : public TFrame {
public:
    explicit TDSignalFrame_Rvl(TComponent* owner);
    UnicodeString ClassName() const override { return "TDSignalFrame_Rvl"; }

    TCheckBox* CheckBox_DInput = nullptr;
    TLabel* Label_DInput = nullptr;
    TComboBox* ComboBox_DInputs = nullptr;

    // Binds the channel, its window and its digital input object.
    void SetChannel(RivloDChannelT* channel);
    // Translates the page, unticks the switch and applies it.
    void Init();
    // The input list and its label show while the channel is switched on.
    void UpdateVisibility();
    // "DigitalChannel=" 0 or 1 and "DChInput=" the chosen input's name.
    void GetConfiguration(TStringList* list);
    // The input from "DChInput" (by name) when present, else from
    // "DInput 0" (by identifier); the switch from "DigitalChannel"
    // (configuration versions up to 107: "DigiChannel"), default off.
    void SetConfiguration(ConfigIOT& config, unsigned version);

    // Handlers; with a sender (a user action) a running recorder is stopped
    // around the change and started again.
    void CheckBox_DInputClick(TObject* Sender);
    void ComboBox_DInputsChange(TObject* Sender);

    // Refills the input list from the digital input object (new input lists).
    void RefreshInputs();

private:
    // Sets the switch without running its handler.
    void SetTickedQuietly(bool ticked);
    RivloDChannelT* Channel = nullptr;
    TForm_Rivlo* Window = nullptr;
    InstrumentInputT* Input = nullptr;
};
