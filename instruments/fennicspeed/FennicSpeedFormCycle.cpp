// Measurement start and stop, the speed path in the engine and the work of
// every acquisition cycle: speeds of the cycle, speed trend, history, the
// channels' evaluation and the display updates.
#include "FennicSpeedForm.h"

#include "FennicSpeedChannel.h"
#include "FennicSpeedChannelParts.h"
#include "FrequencyHistory.h"

#include "VAZEndpoint.h"
#include "VAZFactories.h"
#include "VAZInput.h"

#include <cmath>
#include <complex>

namespace {

// Limits of the speed modules' process time and averaging duration.
constexpr double MinProcessTime = 0.001;
constexpr double MaxProcessTime = 60.0;
// Result of a refused start and of a missing endpoint buffer.
constexpr int NotPossible = -105;

double ClampProcessTime(double seconds) {
    if (!(seconds >= MinProcessTime))
        return std::isnan(seconds) ? MaxProcessTime : MinProcessTime;
    return seconds > MaxProcessTime ? MaxProcessTime : seconds;
}

int ConnectEndpointUnder(VAZModule* parent, VAZEndpoint* endpoint) {
    if (parent == nullptr || endpoint == nullptr)
        return -100;
    return parent->ConnectChildModule(endpoint, VAZDataTypeBit(endpoint->GetNativeInput()));
}

void DetachEndpoint(VAZEndpoint* endpoint) {
    if (endpoint != nullptr && endpoint->GetParent() != nullptr)
        endpoint->DisconnectFromParent();
}

VAZInput* SpeedSource(const FennicSpeedChannel* first) {
    if (first == nullptr || first->GetInput1() == nullptr)
        return nullptr;
    return first->GetInput1()->GetCurrentInput();
}

// A channel forgets what its endpoints delivered in this cycle.
void ForgetCycle(FennicSpeedChannel& channel) {
    channel.ValueCount = 0;
    channel.OrderValues = nullptr;
    channel.LevelValues = nullptr;
    channel.CycleLevel = 0.0;
}

} // namespace

double TForm_FennicSpeed::AwayFromBinEdge(double speed, double width) {
    // A speed of 0 or below means no rotation; moved, it would count as one.
    if (!(width > 0.0) || !std::isfinite(width) || !std::isfinite(speed) || speed <= 0.0)
        return speed;
    const double margin = width * 1e-6;
    // The distance to the nearest edge, not the floating remainder: the
    // remainder of 10 / 0.2 lies just below 0.2 and would miss the edge.
    const double offset = speed - width * std::round(speed / width);
    if (offset >= 0.0 && offset < margin)
        return speed + margin;
    if (offset < 0.0 && offset > -margin)
        return speed - margin;
    return speed;
}

double TForm_FennicSpeed::SpeedProcessTime(double minSpeedHz, double speedFactor) {
    return ClampProcessTime(1.1 / minSpeedHz * speedFactor);
}

bool TForm_FennicSpeed::CanStart() const {
    if (SpeedSource(Channels[0].get()) == nullptr)
        return false;
    for (int i = 0; i < NumChannels; ++i) {
        const FennicSpeedChannel* channel = GetChannel(i);
        const InstrumentInput24T* input = channel != nullptr ? channel->GetInput24() : nullptr;
        if (input == nullptr || !input->IsActive() || input->GetCurrentInput() == nullptr)
            return false;
    }
    return true;
}

int TForm_FennicSpeed::SwitchOn() {
    if (SwitchedOn)
        SwitchOff();
    if (!CanStart())
        return NotPossible;

    VAZInput* source = SpeedSource(Channels[0].get());
    const double processTime = SpeedProcessTime(MinSpeedHz, SpeedFactor);
    VAZVector* vector = nullptr;
    VAZAutoConnect(vector, source, processTime, -1, 1, nullptr);
    ConnectEndpointUnder(vector, VectorEndpoint);
    const double averaging = FrameRate > 0.0f ? 1.0 / FrameRate : 1.0;
    VAZSpeed* speed = nullptr;
    VAZAutoConnect(speed, source, processTime, ClampProcessTime(averaging));
    ConnectEndpointUnder(speed, SpeedEndpoint);

    LastSpeed = -1.0;
    SpeedTrend = 0;
    CycleSpeeds.clear();
    History.reset(new FrequencyHistoryT(SpeedResolution, SpeedResolution * 1e-6));
    History->AddEntry(0.0, 0.0);
    LowerBinMargin = SpeedResolution * 1e-6;
    UpperBinMargin = SpeedResolution * (1.0 - 1e-6);

    for (int i = 0; i < NumChannels; ++i)
        if (FennicSpeedChannel* channel = GetChannel(i))
            channel->BuildChain();
    for (int i = 0; i < NumChannels; ++i)
        if (FennicSpeedChannel* channel = GetChannel(i))
            channel->ClearSeries();
    if (Series_Time != nullptr)
        Series_Time->Clear();
    UpdatePixelStep();
    RedrawCurves();

    SwitchedOn = true;
    SendOnOffNotification();
    ShowRunning();
    UpdateCursorTexts();

    DisplayCycleCounter = 0;
    MeasurementClock = 0.0;
    MeasuringTime = 0.0;
    UpdateStorageTimer();
    return 0;
}

int TForm_FennicSpeed::SwitchOff() {
    if (!SwitchedOn)
        return 0;
    SwitchedOn = false;
    SendOnOffNotification();
    for (int i = 0; i < NumChannels; ++i)
        if (FennicSpeedChannel* channel = GetChannel(i))
            channel->ReleaseChain();
    DetachEndpoint(VectorEndpoint);
    DetachEndpoint(SpeedEndpoint);
    ShowStopped();
    Timer_Storage->SetEnabled(false);
    return 0;
}

int TForm_FennicSpeed::ProcessEndpointData(VAZEndpoint* endpoint) {
    if (endpoint == nullptr)
        return 0;
    if (endpoint == VectorEndpoint) {
        unsigned n = 0;
        const auto* records =
            static_cast<const std::complex<double>*>(endpoint->GetOutBuffer(VAZ_DT_COMPLEX_DOUBLE, n));
        if (records == nullptr)
            return NotPossible;
        if (n == 0)
            return 0;
        double sum = 0.0;
        for (unsigned k = 0; k < n; ++k) {
            const double f = AwayFromBinEdge(records[k].real() * SpeedFactor, SpeedResolution);
            CycleSpeeds.push_back(f);
            sum += f;
        }
        const double s = IsTicked(CheckBox_SpeedAveraging)
                             ? sum / static_cast<double>(n)
                             : CycleSpeeds.front();
        if (s > 0.0 && History)
            History->Add(s, MeasurementClock);
        return 0;
    }
    if (endpoint == SpeedEndpoint) {
        unsigned n = 0;
        const auto* values =
            static_cast<const double*>(endpoint->GetOutBuffer(VAZ_DT_FRAME_DOUBLE, n));
        if (values == nullptr)
            return NotPossible;
        if (n == 0)
            return 0;
        const double v = values[0];
        if (LastSpeed < 0.0 || LastSpeed == v)
            SpeedTrend = 0;
        else
            SpeedTrend = LastSpeed < v ? 1 : -1;
        LastSpeed = v;
        return 0;
    }
    for (int i = 0; i < NumChannels; ++i)
        if (FennicSpeedChannel* channel = GetChannel(i))
            channel->TakeEndpointData(endpoint);
    return 0;
}

bool TForm_FennicSpeed::Synchronize() {
    if (!SwitchedOn)
        return false;
    if (!TForm_VAZInstrument::Synchronize()) {
        // The clock stays: history times never run backwards.
        for (int i = 0; i < NumChannels; ++i)
            if (FennicSpeedChannel* channel = GetChannel(i))
                ForgetCycle(*channel);
        CycleSpeeds.clear();
        return false;
    }
    if (++DisplayCycleCounter >= FramesPerNumericUpdate)
        DisplayCycleCounter = 0;
    MeasurementClock += FrameRate > 0.0f ? 1.0 / FrameRate : 0.0;
    for (int i = 0; i < NumChannels; ++i)
        if (FennicSpeedChannel* channel = GetChannel(i))
            channel->ProcessCycle();
    CycleSpeeds.clear();
    if (IsTicked(CheckBox_fLockAutoscale))
        Button_Scale_fClick(nullptr);
    else
        RedrawCurves();
    if (DisplayCycleCounter == 0) {
        ScaleTimeAxis();
        UpdateCursorTexts();
        for (int i = 0; i < NumChannels; ++i)
            if (FennicSpeedChannel* channel = GetChannel(i))
                channel->UpdateStatusText();
    }
    return true;
}
