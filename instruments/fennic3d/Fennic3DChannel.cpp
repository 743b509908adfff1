// The 3D analyzer's channel: endpoints, arriving spectra, the spectrum
// history and the conversion of a stored spectrum into display values.
#include "Fennic3DChannel.h"

#include "Fennic3DForm.h"
#include "Fennic3DFrameSignal.h"
#include "FennicChainWrappers.h"
#include "FennicKernels.h"

#include "Chart.h"
#include "ComCtrls.h"
#include "VAZEndpoint.h"
#include "VAZInput.h"

#include <algorithm>
#include <cmath>

namespace {

// Engine data types and kind of the channel's endpoints.
constexpr unsigned int kComplexFloat = VAZ_DT_COMPLEX_FLOAT;
constexpr unsigned int kFrameDouble = VAZ_DT_FRAME_DOUBLE;
constexpr unsigned int kFrequencyEndpoint = 999;
// Status panel of the data status.
constexpr int kDataStatusPanel = 7;

using fennic3d::T;

} // namespace

Fennic3DChannel::Fennic3DChannel(TForm_Fennic3D* window)
    : InstrumentChannelT(window), Window(window) {}

Fennic3DChannel::~Fennic3DChannel() {
    // The entries go before the endpoint list they point into.
    History.Rebuild(0, nullptr, nullptr);
    ValueNavigator.reset();
    PhaseNavigator.reset();
    Bands.clear();
    Peaks.clear();
}

int Fennic3DChannel::Init() {
    Initialised = true;
    Shown = false;
    DBDisplay = false;
    AmplitudeFactor = 1.0;
    UnitFactor = 1.0;
    LevelUnitFactor = 1.0;
    SIMultiplier = 1.0;
    FMin = 0.0;
    FMax = Window != nullptr ? Window->analysedMax : 0.0;
    Color2 = Color;
    AddEndpoint(SpectrumEndpoint);
    if (SpectrumEndpoint != nullptr) {
        if (Window != nullptr)
            SpectrumEndpoint->SetInstrument(Window, kComplexFloat);
        else
            SpectrumEndpoint->SetDataType(kComplexFloat);
        SpectrumEndpoint->SetType(kFrequencyEndpoint);
    }
    AddEndpoint(LevelEndpoint);
    if (LevelEndpoint != nullptr) {
        if (Window != nullptr)
            LevelEndpoint->SetInstrument(Window, kFrameDouble);
        else
            LevelEndpoint->SetDataType(kFrameDouble);
    }
    // The signal pages bind their frames to the channel.
    if (Window != nullptr && Window->Frame_Signals != nullptr)
        Window->Frame_Signals->AddChannel(this);
    if (GetInput24() != nullptr)
        GetInput24()->SetSensorConnected(false);
    return 0;
}

int Fennic3DChannel::AnalysisMode() const { return Window != nullptr ? Window->mode : 0; }

VAZInput* Fennic3DChannel::AnalogInput() const {
    return GetInput24() != nullptr ? GetInput24()->GetCurrentInput() : nullptr;
}

// ---- Arriving data ----

void Fennic3DChannel::ProcessData(VAZModule* module) {
    if (!Initialised || History.Empty() || module == nullptr)
        return;
    const double now = Window != nullptr ? Window->spectrumTime : 0.0;
    if (History.Offer(module, now, SIMultiplier) == 0) {
        if (Window != nullptr)
            Window->AdvanceSpectrumTime();
        NewData = true;
    }
    if (Window != nullptr && Window->peakListActive && SpectrumSeries != nullptr &&
        !SpectrumSeries->Marks()->Visible)
        SpectrumSeries->Marks()->Visible = true;
    if (module == LevelEndpoint && LevelEndpoint != nullptr && Window != nullptr) {
        unsigned int n = 0;
        const auto* values =
            static_cast<const double*>(LevelEndpoint->GetOutBuffer(VAZ_DT_FRAME_DOUBLE, n));
        if (values != nullptr && n > 0) {
            double level = values[0] * LevelUnitFactor * LevelEndpoint->GetSIMultiplier();
            // No logarithm of a level at or below 0.
            if (DBDisplay)
                level = level > 0 ? 20.0 * std::log10(level) : 0.0;
            Window->currentLevel = level;
        }
    }
}

int Fennic3DChannel::UpdateAfterCycle() {
    if (!Initialised)
        return -105;
    UpdateDataStatus();
    UpdatePeakList();
    return 0;
}

void Fennic3DChannel::DetachEndpoints() {
    DetachEndpoint(SpectrumEndpoint);
    DetachEndpoint(LevelEndpoint);
    ShowIdle();
}

// ---- Display values ----

double Fennic3DChannel::AmplitudeScale() const {
    const double rectifier = Window != nullptr ? Window->rectifierFactor : 1.0;
    return UnitFactor * AmplitudeFactor * SIMultiplier * rectifier;
}

unsigned Fennic3DChannel::VisibleLines(int entry, long long& first) const {
    first = 0;
    const FFTDataT* e = History.Entry(entry);
    if (e == nullptr || !e->filled || !e->data || Window == nullptr ||
        Window->frequencyAxis == nullptr)
        return 0;
    const double spacing = e->data->Spacing();
    if (!(spacing > 0))
        return 0;
    const double fLow = Window->frequencyAxis->Minimum() * Window->unitToHz;
    const double fHigh = Window->frequencyAxis->Maximum() * Window->unitToHz;
    // The visible range limited to the lines the spectrum holds.
    const double stored = e->StoredLines();
    const double lo = std::max(0.0, std::floor(fLow / spacing));
    const double hi = std::min(stored, std::ceil(fHigh / spacing));
    if (!(hi > lo))
        return 0;
    first = static_cast<long long>(lo);
    return static_cast<unsigned>(hi - lo);
}

unsigned Fennic3DChannel::GetSpectrum(int entry, float* x, float* amplitude, float* phase) {
    long long first = 0;
    const unsigned count = VisibleLines(entry, first);
    if (count == 0)
        return 0;
    const FFTDataT* e = History.Entry(entry);
    return ConvertSpectrumLines(*e->data, first, count, x, amplitude, phase, Window->hzToUnit,
                                AmplitudeScale(), DBDisplay);
}

unsigned Fennic3DChannel::GetShownSpectrum(float* x, float* amplitude, float* phase) {
    return GetSpectrum(GetShownIndex(), x, amplitude, phase);
}

// ---- Spectrum history ----

void Fennic3DChannel::PrepareStart() {
    if (!Shown || !Initialised) {
        DetachEndpoints();
        return;
    }
    FMin = Window->analysedMin;
    FMax = Window->analysedMax;
    if (!Window->settling)
        BuildChain();
    RebuildHistory();
    AllocateHistory(Window->lineSpacing, Window->linesInternal + 1);
    SetStatusText(kDataStatusPanel, T("Daten") + ": 0 %");
    History.ResetStatus();
    NewData = false;
}

void Fennic3DChannel::RebuildHistory() {
    History.Rebuild(Window != nullptr ? Window->spectraKept : 0, this, SpectrumEndpoint);
    for (int i = 0; i < History.Capacity(); ++i)
        History.Entry(i)->window = Window;
}

void Fennic3DChannel::AllocateHistory(double spacing, int count) {
    History.Allocate(spacing, count);
}

void Fennic3DChannel::ClearHistory() { History.Clear(); }

void Fennic3DChannel::ClearResults() {
    ClearHistory();
    ClearDisplay();
    UpdateSpectrumSeries();
}

int Fennic3DChannel::GetShownIndex() const { return History.ShownIndex(SpectrumCursorIndex); }

FFTDataT* Fennic3DChannel::GetShownEntry() const {
    return History.ShownEntry(SpectrumCursorIndex);
}

int Fennic3DChannel::GetLastIndex() const { return History.LastIndex(); }

bool Fennic3DChannel::HasLastEntry() const { return History.HasLast(); }

void Fennic3DChannel::UpdateDataStatus() {
    const int p = History.NextDataStatus();
    if (p < 0)
        return;
    SetStatusText(kDataStatusPanel, T("Daten") + ": " + UnicodeString(std::to_string(p)) + " %");
}
