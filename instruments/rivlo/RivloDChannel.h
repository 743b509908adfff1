// The recorder's digital channel and its settings frame. The channel records
// the OR of its digital input's samples per frame and draws them as a band
// below the traces. In this edition it is never switched on: it takes part in
// the window's calls and keeps its settings key, but records nothing.
#pragma once

#include "Controls.h"
#include "Graphics.h"
#include "InstrumentChannel.h"
#include "RivloHistory.h"
#include "UnicodeString.h"

#include <cstdint>
#include <memory>

class ConfigIOT;
class TChartSeries;
class TDSignalFrame_Rvl;
class TForm_Rivlo;
class TStringList;
class TTabSheet;
class VAZEndpoint;

class RivloDChannelT : public InstrumentChannelT {
public:
    explicit RivloDChannelT(TForm_Rivlo* form);
    ~RivloDChannelT() override;

    // Endpoint, series, tab page and settings frame; once, after construction.
    void SetUp();
    void Enable();
    void Disable();
    bool IsEnabled() const { return Enabled; }
    // A new data set with the frame period (days) when switched on.
    void Start(double framePeriod);
    void Stop();
    // Takes the frame value when the endpoint is the channel's.
    int ProcessEndpointData(VAZEndpoint* endpoint);
    // Once per settled cycle, after the analog channels.
    void Synchronize();
    // Redraws the band over the visible range.
    void RefreshSeries();

    TForm_Rivlo* Form;
    VAZEndpoint* DataEndpoint = nullptr;
    TTabSheet* TabPage = nullptr;
    TDSignalFrame_Rvl* Frame = nullptr;
    TColor Colour = 0;
    // Present from the first recording with the channel switched on.
    std::unique_ptr<DigiDataSetT> DataSet;
    TChartSeries* Series = nullptr;
    std::uint8_t FrameValue = 0;

private:
    bool Enabled = false;
};

class TDSignalFrame_Rvl : public TFrame {
public:
    explicit TDSignalFrame_Rvl(TComponent* owner);
    UnicodeString ClassName() const override { return "TDSignalFrame_Rvl"; }

    void SetChannel(RivloDChannelT* channel);
    void Init();
    void UpdateVisibility();
    // "DigitalChannel=" 0 or 1 and "DChInput=" the chosen input.
    void GetConfiguration(TStringList* list);
    // "DigitalChannel" (configuration versions up to 107: "DigiChannel").
    void SetConfiguration(ConfigIOT& config, unsigned version);

private:
    RivloDChannelT* Channel = nullptr;
};
