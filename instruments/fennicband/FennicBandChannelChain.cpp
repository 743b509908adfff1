// The channel's fractional-octave chains for the window's mode, the band
// values they deliver, their scaling and the limit check.
#include "FennicBandChannel.h"

#include "FennicBandForm.h"
#include "FennicBandFrameAcoustic.h"
#include "FennicBandFrameLimit.h"
#include "FennicBandFrameSignal.h"

#include "FennicChainWrappers.h"
#include "Sensor.h"
#include "VAZAcousticLevels.h"
#include "VAZEndpoint.h"
#include "VAZFactories.h"

#include <algorithm>
#include <cmath>

namespace {

// Sensor quantities.
constexpr int AccelerationQuantity = 1;
constexpr int VelocityQuantity = 2;
constexpr int DisplacementQuantity = 3;

void Detach(VAZEndpoint* endpoint) {
    if (endpoint != nullptr && endpoint->GetParent() != nullptr)
        endpoint->DisconnectFromParent();
}

// Copies the endpoint's doubles into values (never more than it holds),
// raising each to the floor; false when the endpoint has no data.
bool TakeValues(VAZEndpoint* endpoint, std::vector<double>& values) {
    unsigned count = 0;
    const auto* data = static_cast<const double*>(endpoint->GetOutBuffer(VAZ_DT_DOUBLE, count));
    if (data == nullptr || count == 0)
        return false;
    const std::size_t n = std::min<std::size_t>(count, values.size());
    for (std::size_t i = 0; i < n; ++i)
        values[i] = data[i] >= FennicBandChannelT::MinBandValue ? data[i]
                                                                : FennicBandChannelT::MinBandValue;
    return true;
}

} // namespace

// ---- Measuring ----

void FennicBandChannelT::Start() {
    if (!Active || Form == nullptr) {
        Stop();
        return;
    }
    RunLow = Form->GetLowerFrequency();
    RunHigh = Form->GetUpperFrequency();
    RMSModule = nullptr;
    PeakModule = nullptr;
    ClearData();
    const std::size_t bands = Form->MidFrequencies.size();
    RMSValues.assign(bands, 0.0);
    PeakValues.assign(bands, 0.0);
    ResetSeries();
    RMSFresh = false;
    PeakFresh = false;
    BuildChain(true, HasPeakDetector());
}

void FennicBandChannelT::Stop() {
    Detach(RMSEndpoint);
    Detach(PeakEndpoint);
    RMSModule = nullptr;
    PeakModule = nullptr;
    MarkStatusIdle();
}

int FennicBandChannelT::ChainIntegrations() {
    const int mode = Form != nullptr ? Form->Mode : -1;
    if (mode == ModeFree) {
        // The chosen variant's own integration order, whatever its place in
        // the measurand list (a velocity sensor's first entry integrates
        // nothing).
        const int k = GetInput24()->GetActiveTimeIndex();
        return k >= -2 && k <= 2 ? k : 0;
    }
    if (mode >= ModeISO && mode <= ModeNano) {
        VAZInput* input = EngineInput();
        Sensor* sensor = input != nullptr ? input->GetSensor() : nullptr;
        switch (sensor != nullptr ? sensor->GetQuantityID() : 0) {
        case VelocityQuantity: return 0;
        case DisplacementQuantity: return -1;
        case AccelerationQuantity:
        default: return 1;
        }
    }
    return 0;
}

VAZSubOctave* FennicBandChannelT::BuildPart(VAZModule* parent, VAZEndpoint* endpoint,
                                            int bandsPerOctave, int integrations, int detector,
                                            double detectorTime) {
    if (parent == nullptr || endpoint == nullptr)
        return nullptr;
    VAZSubOctave* module = ConnectSubOctave(parent, RunLow, RunHigh, bandsPerOctave, integrations,
                                            detector, detectorTime);
    if (module == nullptr)
        return nullptr;
    module->ConnectChildModule(endpoint, VAZDataTypeBit(endpoint->GetNativeInput()));
    return module;
}

int FennicBandChannelT::BuildChain(bool rms, bool peak) {
    if (Form == nullptr)
        return 0;
    VAZModule* input = EngineInput();
    const int mode = Form->Mode;
    if (mode == ModeAcoustic) {
        if (AcousticsFrame == nullptr)
            return 0;
        const int bands = Form->ComboBox_BW != nullptr ? Form->ComboBox_BW->GetValue() : 3;
        // One weighting filter per part, from that part's characteristic.
        auto build = [&](const AcousticCharacteristicT* c, VAZEndpoint* endpoint) -> VAZSubOctave* {
            if (c == nullptr || c->DetectorNumber() < 0 || input == nullptr)
                return nullptr;
            VAZModule* parent = input;
            if (const unsigned char type = c->WeightingFilterType(); type != 0)
                parent = ConnectIIRWeight(input, type);
            return BuildPart(parent, endpoint, bands, 0, c->DetectorNumber(), c->TimeConstant());
        };
        if (rms) {
            RMSModule = build(AcousticsFrame->GetRMSCharacteristic(), RMSEndpoint);
            RMSFramesSinceReset = 0;
        }
        if (peak)
            PeakModule = build(AcousticsFrame->GetPeakCharacteristic(), PeakEndpoint);
        return 0;
    }
    if (mode < ModeFree || mode > ModeNano || SignalFrame == nullptr)
        return 0;
    const int bands = mode == ModeFree
                          ? (Form->ComboBox_BW != nullptr ? Form->ComboBox_BW->GetValue() : 3)
                          : 3;
    const int integrations = ChainIntegrations();
    if (rms) {
        RMSModule = BuildPart(input, RMSEndpoint, bands, integrations, SignalFrame->GetRMSDetector(),
                              SignalFrame->GetRMSTimeWindow());
        RMSFramesSinceReset = 0;
    }
    const int peakDetector = SignalFrame->GetPeakDetector();
    if (peakDetector < 0)
        return -1;
    if (peak)
        PeakModule = BuildPart(input, PeakEndpoint, bands, integrations, peakDetector,
                               SignalFrame->GetPeakTimeWindow());
    return 0;
}

void FennicBandChannelT::ReceiveEndpointData(VAZModule* endpoint) {
    if (endpoint == nullptr)
        return;
    if (endpoint == RMSEndpoint) {
        if (!TakeValues(RMSEndpoint, RMSValues))
            return;
        RMSFresh = true;
        ++RMSFramesSinceReset;
        SIMultiplier = RMSEndpoint->GetSIMultiplier();
    } else if (endpoint == PeakEndpoint) {
        if (Form == nullptr || Form->RemainingSettlingTime() > 0.0)
            return;
        if (TakeValues(PeakEndpoint, PeakValues))
            PeakFresh = true;
    }
}

void FennicBandChannelT::ResetSlowResults() {
    RMSFramesSinceReset = 0;
    if (RMSModule != nullptr)
        RMSModule->ResetSlowResults();
    if (PeakModule != nullptr)
        PeakModule->ResetSlowResults();
}

bool FennicBandChannelT::HasPeakDetector() const {
    const int mode = Form != nullptr ? Form->Mode : -1;
    if (mode >= ModeFree && mode <= ModeNano)
        return SignalFrame != nullptr && SignalFrame->IsPeakOn();
    if (mode == ModeAcoustic)
        return AcousticsFrame != nullptr && AcousticsFrame->HasPeakCharacteristic();
    return true;
}

bool FennicBandChannelT::HasPeakData() const {
    return HasPeakDetector() && Form != nullptr && Form->RemainingSettlingTime() <= 0.0;
}

void FennicBandChannelT::ApplyPeakDetector(const UnicodeString& text, bool hasPeak) {
    SetStatusText(4, text);
    if (PeakSeries != nullptr)
        PeakSeries->SetActive(Active && hasPeak);
    if (Form != nullptr && Form->PeakFinderOn) {
        ClearPeaks();
        ShowPeakMarks();
    }
    if (Form == nullptr || !Form->IsRunning() || !Active)
        return;
    Detach(PeakEndpoint);
    PeakModule = nullptr;
    PeakFresh = false;
    BuildChain(false, hasPeak);
}

// ---- Scaling ----

bool FennicBandChannelT::UsesDecibel() const {
    if (Form != nullptr && Form->Mode == ModeAcoustic)
        return true;
    return SignalFrame != nullptr && SignalFrame->GetUnitText() == "dB";
}

double FennicBandChannelT::DisplayValue(double raw) const {
    const double v = raw * SIMultiplier * UnitMultiplier;
    if (!UsesDecibel())
        return v;
    return v > 0.0 ? 20.0 * std::log10(v) : 0.0;
}

bool FennicBandChannelT::ShowsExposure() const {
    if (Form == nullptr || Form->Mode != ModeAcoustic || AcousticsFrame == nullptr)
        return false;
    const AcousticCharacteristicT* c = AcousticsFrame->GetRMSCharacteristic();
    return c != nullptr && c->IsExposure();
}

double FennicBandChannelT::ExposureTime() const {
    const double rate = Form != nullptr ? static_cast<double>(Form->FrameRate) : 0.0;
    return rate > 0.0 ? static_cast<double>(RMSFramesSinceReset) / rate : 0.0;
}

bool FennicBandChannelT::ExposureShift(double& shift) const {
    return VAZExposureShift(ExposureTime(), shift);
}

// ---- Limits ----

void FennicBandChannelT::CheckLimits() {
    TFrame_LimitBase* frame = CurrentLimitFrame;
    if (frame == nullptr || !frame->IsCheckEnabled())
        return;
    const bool usePeak = PeakFresh;
    if (!usePeak && !RMSFresh)
        return;
    const double scale = UnitMultiplier * SIMultiplier;
    // Without a usable scale no band value can be compared.
    if (!(scale > 0.0) || !std::isfinite(scale))
        return;
    const bool decibel = UsesDecibel();
    // "LEX,8h" levels are shifted by the exposure time; without time there is
    // no level to judge.
    double shift = 0.0;
    if (decibel && !usePeak && ShowsExposure() && !ExposureShift(shift))
        return;
    std::vector<TFrame_LimitBase::LimitSectionT> all;
    frame->GetSections(all);
    std::vector<TFrame_LimitBase::LimitSectionT> sections;
    for (TFrame_LimitBase::LimitSectionT s : all) {
        if (s.On == 0)
            continue;
        if (decibel) {
            s.y1 = std::pow(10.0, 0.05 * (s.y1 - shift));
            s.y2 = std::pow(10.0, 0.05 * (s.y2 - shift));
        }
        s.y1 /= scale;
        s.y2 /= scale;
        sections.push_back(s);
    }
    if (sections.empty())
        return;
    const std::vector<double>& values = usePeak ? PeakValues : RMSValues;
    frame->CheckState = frame->CheckSections(values, sections) ? 1 : 0;
}
