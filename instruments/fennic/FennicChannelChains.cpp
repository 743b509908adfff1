// The analysis chains of an analyzer channel, one builder per analysis mode,
// with the trigger gate, the analog trigger level path and the statistics
// tail. Every module comes from the chain wrappers, so channels that share an
// input (or the reference of the transfer function) share modules.
#include "FennicChannel.h"

#include "FennicChainWrappers.h"
#include "FennicForm.h"
#include "FennicFrameBearing.h"
#include "FennicFrameFFT.h"
#include "FennicFrameResampling.h"
#include "FennicSignalFrames.h"

#include "Chart.h"
#include "PxPanels.h"
#include "VAZEndpoint.h"
#include "VAZFactories.h"

#include <algorithm>
#include <cmath>

namespace {

// Slightly below the requested spacing, so that the engine's rounding of the
// FFT length to a power of two never steps past it.
constexpr double kSpacingMargin = 0.999999999999;
// Filter order of the tracking low-pass.
constexpr int kTrackingOrder = 8;
// Peak rectifier of the bearing-condition envelope.
constexpr double kPeakRectInrush = 1e-10;
constexpr double kPeakRectDecay = 0.001;
// Engine weighting types of the A, B and C weightings.
constexpr unsigned char kWeightingTypeA = 13;

// Statistic functions of the FFT settings.
constexpr int kStatOff = 0;
constexpr int kStatMean = 1;
constexpr int kStatQuadratic = 2;
constexpr int kStatMaximum = 3;

// Envelope band and method from the bearing frame (its defaults without
// one: 1000 Hz to 40 kHz, Hilbert envelope), kept below the input's low-pass
// and its Nyquist frequency, since the engine refuses filters beyond them.
// A band that does not fit below them gets a lower edge of a quarter of the
// upper one.
constexpr double kEnvelopeLow = 1000.0;
constexpr double kEnvelopeMinWidth = 100.0;
constexpr double kEnvelopeHigh = 40000.0;
constexpr double kUsableBand = 0.45;
enum EnvelopeMethodT { EnvelopeRectifier, EnvelopeHilbert, EnvelopeBearingCondition };
struct EnvelopeT {
    double low = kEnvelopeLow;
    double high = kEnvelopeHigh;
    EnvelopeMethodT method = EnvelopeHilbert;
};
EnvelopeT Envelope(const TForm_Fennic& window, const VAZModule* input) {
    EnvelopeT band;
    if (const TFrame_Bearing* frame = window.BearingFrame) {
        band.low = frame->GetEnvelopeMin();
        band.high = frame->GetEnvelopeMax();
        band.method = frame->IsBearingCondition() ? EnvelopeBearingCondition
                      : frame->IsRectifying()     ? EnvelopeRectifier
                                                  : EnvelopeHilbert;
    }
    if (window.InputLowPass > 0.0)
        band.high = std::min(band.high, window.InputLowPass);
    if (input != nullptr && input->GetSampleRate() > 0.0)
        band.high = std::min(band.high, kUsableBand * input->GetSampleRate());
    if (band.high - band.low < kEnvelopeMinWidth)
        band.low = std::min(band.low, 0.25 * band.high);
    return band;
}

// A decimating low-pass to f when f lies strictly below the highest
// frequency a decimation can keep at the module's rate; else the module.
// factor receives the decimation factor (1 without one).
VAZModule* Decimate(VAZModule* module, double f, int& factor) {
    factor = 1;
    if (module == nullptr || !(f < TVRTPFIRd::GetLargestDownFrequency(module->GetSampleRate())))
        return module;
    TVRTPFIRd* low = ConnectTPFIRd(module, f);
    if (low != nullptr)
        factor = std::max(low->GetDownFactor(), 1);
    return low;
}

// Spectral integration or differentiation; null stays null.
VAZModule* FrequencyIntDiff(VAZModule* module, int timeIndex,
                            const SensorCorrectionParametersT* correction) {
    if (module == nullptr)
        return nullptr;
    return VAZConnectFIntDiff(module, static_cast<signed char>(timeIndex), correction);
}

} // namespace

// ---- Shared steps ----

namespace {

struct ChainInputT {
    VAZInput* input = nullptr;
    int timeIndex = 0;
    const SensorCorrectionParametersT* correction = nullptr;
};

} // namespace

static ChainInputT ChainInput(FennicChannel& channel) {
    ChainInputT in;
    in.input = channel.AnalogInput();
    const int k = channel.GetInput24()->GetActiveTimeIndex();
    in.timeIndex = k >= -2 && k <= 2 ? k : 0;
    in.correction = in.input != nullptr ? GetSensorCorrection(in.input) : nullptr;
    return in;
}

// The digital speed signal of the first channel, decimated like the signal
// when the signal was decimated.
static VAZModule* SpeedSource(TForm_Fennic* window, int factor) {
    FennicChannel* first = window->GetChannel(0);
    VAZModule* speed = first != nullptr ? first->GetInput1()->GetCurrentInput() : nullptr;
    if (speed != nullptr && factor > 1)
        speed = ConnectDigitalDown(speed, factor);
    return speed;
}

// The statistic step of the transfer function: off, continuous or over n
// spectra.
static VAZModule* Averaged(VAZModule* module, const TFrame_FFT& fft) {
    if (module == nullptr || fft.StatFunction == kStatOff)
        return module;
    if (fft.IsStatInfinite())
        return ConnectIvAvgF(module);
    return ConnectAvgF(module, fft.GetNumSpectra());
}

// ---- Preparing and releasing ----

void FennicChannel::PrepareMeasurement() {
    ChainFFT = nullptr;
    ChainGate = nullptr;
    if (Window == nullptr)
        return;
    const int mode = AnalysisMode();
    const bool reference = mode == 4 && GetIndex() == 3;
    if (!((Shown && Active) || reference)) {
        ReleaseChain();
        GreyStatus();
        return;
    }
    LowerFrequency = Window->GetAnalysisFmin();
    UpperFrequency = Window->GetAnalysisFmax();
    if (Window->MainInstrument != nullptr) {
        if (RemoteSource != nullptr)
            BuildChain();
    } else if (!Window->TriggerArmed) {
        BuildChain();
        if (Window->TriggerMode != 0 && mode >= 1 && mode <= 6)
            ConnectResultSinks();
    }
    Points = std::max(Window->GetNumLines(), 0) + 1;
    AllocateDataSets(Window->GetResolution(), Points);
    ClearSpectrum();
    DataComplete = false;
    SampleCounter = 0;
}

void FennicChannel::ReleaseChain() {
    for (auto& set : ResultSets)
        DetachEndpoint(set->Endpoint);
    DetachEndpoint(OverviewEndpoint);
    DetachEndpoint(LevelEndpoint);
    ChainFFT = nullptr;
    ChainGate = nullptr;
    ChainEnd = nullptr;
    GreyStatus();
}

void FennicChannel::BuildChain() {
    if (Window == nullptr || FrameFFT == nullptr)
        return;
    // A chain built again replaces the old one at the result endpoints.
    for (auto& set : ResultSets)
        DetachEndpoint(set->Endpoint);
    DetachEndpoint(OverviewEndpoint);
    ChainEnd = nullptr;
    switch (AnalysisMode()) {
    case 0:
        BuildChainAutomatic();
        break;
    case 1:
        BuildChainManual();
        break;
    case 2:
        BuildChainEnvelope();
        break;
    case 3:
        BuildChainPsd();
        break;
    case 4:
        BuildChainTransfer();
        break;
    case 5:
    case 6:
        BuildChainAcoustic();
        break;
    default:
        break;
    }
}

// ---- Shared steps of the builders ----

void FennicChannel::ConnectGate(VAZModule*& module) {
    if (RemoteSource != nullptr) {
        module = RemoteSource;
    } else if (Window->TriggerMode != 0) {
        module = ConnectGateModule(module, Window->TriggerModule, 2 * Window->GetNumLines(),
                                   Window->Pretrigger);
    }
    ChainGate = dynamic_cast<VAZGate*>(module);
}

// Statistic function 1 averages magnitudes: a magnitude step before the
// endpoint. The module becomes the chain end.
static void Finish(FennicChannel& channel, VAZModule* module) {
    if (module != nullptr && channel.FrameFFT->StatFunction == kStatMean)
        module = ConnectMag(module);
    channel.ChainEnd = module;
    ConnectEndpoint(module, channel.CurrentEndpoint);
}

// Decimation, gate, and the FFT of a remote source, the order branch or the
// plain branch with integration (modes 1, 4, 5 and 6). source is the signal
// behind the input (ignored with a remote source); orderBranch allows the
// resampling branch. Returns the spectrum module.
static VAZModule* SpectrumBranch(FennicChannel& channel, VAZModule* source, bool orderBranch) {
    TForm_Fennic* window = channel.GetWindow();
    const TFrame_FFT& fft = *channel.FrameFFT;
    const ChainInputT in = ChainInput(channel);
    const double spacing = window->GetLineSpacing() * kSpacingMargin;
    int factor = 1;
    VAZModule* m = nullptr;
    if (channel.RemoteSource == nullptr)
        m = Decimate(source, window->GetChainFmax(), factor);
    channel.ConnectGate(m);
    if (channel.RemoteSource != nullptr)
        return ConnectFFTPad(m, spacing, static_cast<int>(m->GetOBSize()), fft.WindowType);
    if (orderBranch && window->OrderAxis && window->ResamplingFrame != nullptr) {
        const TFrame_Resampling& resampling = *window->ResamplingFrame;
        VAZModule* speed = SpeedSource(window, factor);
        if (speed == nullptr || m == nullptr)
            return nullptr;
        m = VAZConnectBPIntDiff(m, resampling.GetLowerFrequencyBound(),
                                resampling.GetUpperFrequencyBound(), window->FilterOrder,
                                static_cast<signed char>(in.timeIndex), in.correction);
        m = m != nullptr ? ConnectTrackingTP(m, speed, resampling.RotationFmin,
                                             window->GetAnalysisFmax(), kTrackingOrder)
                         : nullptr;
        m = ConnectAngleResample(m, speed, resampling.RotationFmin,
                                 static_cast<int>(resampling.SamplesPerRevolution));
        return ConnectFFTPro(m, spacing, fft.Overlap, fft.WindowType);
    }
    TVRFFTPro* pro = ConnectFFTPro(m, spacing, fft.Overlap, fft.WindowType);
    channel.ChainFFT = pro;
    return FrequencyIntDiff(pro, in.timeIndex, in.correction);
}

// ---- The builders ----

void FennicChannel::BuildChainAutomatic() {
    const ChainInputT in = ChainInput(*this);
    if (Window->Chart1 != nullptr) {
        const double u = Window->GetFrequencyUnitFactor();
        LowerFrequency = Window->Chart1->BottomAxis()->Minimum() * u;
        UpperFrequency = Window->Chart1->BottomAxis()->Maximum() * u;
    }
    int factor = 1;
    VAZModule* s = Decimate(in.input, UpperFrequency, factor);
    TVRFFT* fft = ConnectFFT(s, Window->RequestedLineSpacing, VAZ_WIN_FLATTOP);
    // A spacing or rate the FFT refused leaves no usable transform.
    if (fft == nullptr || fft->GetOrder() < 1 || fft->GetOrder() > 30 ||
        !(fft->GetSampleRate() > 0.0))
        return;
    const double actual = fft->GetFreqAccuracy();
    if (actual > Window->RequestedLineSpacing)
        Window->RequestedLineSpacing = actual;
    const int lines = 1 << (fft->GetOrder() - 1);
    const double fs = fft->GetSampleRate();
    const double T = 2.0 * lines / fs;
    const double overlap =
        Window->FrameRate > 0.0f ? 1.0 - (1.0 / Window->FrameRate) / T : 0.0;
    if (GetIndex() == 0) {
        FrameFFT->SetProcessData(lines, fs, T, T, overlap, actual);
        Window->ShowResolution();
    }
    ConnectEndpoint(FrequencyIntDiff(fft, in.timeIndex, in.correction), CurrentEndpoint);

    // The 1 Hz overview the window's automatic frequency scaling reads.
    VAZModule* overview = ConnectFFTPro(s, 1.0, 0.0, VAZ_WIN_FLATTOP);
    overview = FrequencyIntDiff(overview, in.timeIndex, in.correction);
    ConnectEndpoint(overview != nullptr ? ConnectMag(overview) : nullptr, OverviewEndpoint);
}

void FennicChannel::BuildChainManual() {
    Finish(*this, SpectrumBranch(*this, AnalogInput(), true));
}

void FennicChannel::BuildChainEnvelope() {
    const TFrame_FFT& fft = *FrameFFT;
    const EnvelopeT envelope = Envelope(*Window, AnalogInput());
    const unsigned char order = Window->FilterOrder;
    int factor = 1;
    VAZModule* m = nullptr;
    // A remote source replaces the whole input path at the gate.
    if (RemoteSource == nullptr) {
        m = Decimate(AnalogInput(), envelope.high, factor);
        m = ConnectTPIIR(m, envelope.high, order);
        m = ConnectHPIIR(m, envelope.low, order);
        if (envelope.method == EnvelopeRectifier) {
            m = ConnectRect(m);
        } else {
            m = ConnectMag(ConnectIIRHilbert(m));
            if (envelope.method == EnvelopeBearingCondition)
                m = ConnectPeakRect(m, kPeakRectInrush, kPeakRectDecay);
        }
    }
    ConnectGate(m);
    const double spacing = Window->GetLineSpacing() * kSpacingMargin;
    if (Window->OrderAxis && Window->ResamplingFrame != nullptr) {
        const TFrame_Resampling& resampling = *Window->ResamplingFrame;
        VAZModule* speed = SpeedSource(Window, factor);
        if (speed == nullptr)
            m = nullptr;
        m = ConnectTrackingTP(m, speed, resampling.RotationFmin, Window->GetAnalysisFmax(),
                              kTrackingOrder);
        m = ConnectAngleResample(m, speed, resampling.RotationFmin,
                                 static_cast<int>(resampling.SamplesPerRevolution));
        m = ConnectFFTPro(m, spacing, fft.Overlap, fft.WindowType);
    } else {
        const double fmax = Window->GetChainFmax();
        if (m != nullptr && fmax < TVRTPFIRd::GetLargestDownFrequency(m->GetSampleRate())) {
            VAZModule* gate = m;
            TVRTPFIRd* low = ConnectTPFIRd(m, fmax);
            const int h = low != nullptr ? low->GetDownFactor() : 1;
            // The gate's block must cover the FFT length before decimation.
            if (ChainGate != nullptr && ChainGate == gate && h > 1)
                ChainGate->SetNumValuesToCopy(h * ChainGate->GetNumValuesToCopy());
            m = low;
        }
        TVRFFTPro* pro = ConnectFFTPro(m, spacing, fft.Overlap, fft.WindowType);
        ChainFFT = pro;
        m = pro;
    }
    Finish(*this, m);
}

void FennicChannel::BuildChainPsd() {
    const TFrame_FFT& fft = *FrameFFT;
    const ChainInputT in = ChainInput(*this);
    int factor = 1;
    VAZModule* m = nullptr;
    if (RemoteSource == nullptr)
        m = Decimate(in.input, Window->GetChainFmax(), factor);
    ConnectGate(m);
    TVRFFTPro* pro =
        ConnectFFTPro(m, Window->GetLineSpacing() * kSpacingMargin, fft.Overlap, fft.WindowType);
    ChainFFT = pro;
    m = FrequencyIntDiff(pro, in.timeIndex, in.correction);
    m = m != nullptr ? ConnectPSD(m) : nullptr;
    ChainEnd = m;
    ConnectEndpoint(m, CurrentEndpoint);
}

void FennicChannel::BuildChainTransfer() {
    VAZModule* x = SpectrumBranch(*this, AnalogInput(), false);
    ChainEnd = x;
    // Channel 4 is the reference: the others read its chain end.
    if (GetIndex() == 3)
        return;
    FennicChannel* reference = Window->GetChannel(3);
    VAZModule* r = reference != nullptr ? reference->ChainEnd : nullptr;
    if (x == nullptr || r == nullptr)
        return;
    const TFrame_FFT& fft = *FrameFFT;
    VAZModule* h0 = ConnectDivF(Averaged(x, fft), Averaged(r, fft));
    VAZModule* grr = Averaged(ConnectNorm2F(r), fft);
    VAZModule* gxx = Averaged(ConnectNorm2F(x), fft);
    VAZModule* sxr = Averaged(ConnectMulF(x, r), fft);
    VAZModule* srx = Averaged(ConnectMulF(r, x), fft);
    VAZModule* h1 = ConnectDivF(srx, grr);
    VAZModule* h2 = ConnectDivF(gxx, sxr);
    VAZModule* h4 = ConnectEstTrans(h1, h2);
    VAZModule* coherence = ConnectDivF(ConnectMulF(srx, sxr), ConnectMulF(grr, gxx));
    VAZModule* results[] = {h0, h1, h2, h4, coherence};
    for (int i = 0; i < kOrder; ++i)
        ConnectEndpoint(results[i], ResultSets[i]->Endpoint);
}

void FennicChannel::BuildChainAcoustic() {
    VAZModule* m = nullptr;
    if (RemoteSource == nullptr) {
        m = AnalogInput();
        const int weighting =
            AnalysisMode() == 5 && AcousticFrame != nullptr ? AcousticFrame->GetWeighting() : 0;
        if (m != nullptr && weighting >= 1 && weighting <= 3)
            m = ConnectIIRWeight(m, static_cast<unsigned char>(kWeightingTypeA + weighting - 1));
    }
    Finish(*this, SpectrumBranch(*this, m, true));
}

// ---- Trigger level path and statistics tail ----

void FennicChannel::BuildLevelPath() {
    if (Window == nullptr)
        return;
    const ChainInputT in = ChainInput(*this);
    const unsigned char order = Window->FilterOrder;
    const int mode = AnalysisMode();
    int factor = 1;
    VAZModule* m = in.input;
    double edge = 0.0;
    if (mode == 2) {
        const EnvelopeT envelope = Envelope(*Window, AnalogInput());
        m = Decimate(m, envelope.high, factor);
        m = ConnectTPIIR(m, envelope.high, order);
        m = ConnectHPIIR(m, envelope.low, order);
        edge = envelope.low;
    } else {
        const double low = Window->GetAnalysisFmin();
        const double high = Window->GetAnalysisFmax();
        const auto k = static_cast<signed char>(in.timeIndex);
        if (mode == 5) {
            const int weighting = AcousticFrame != nullptr ? AcousticFrame->GetWeighting() : 0;
            if (weighting >= 1 && weighting <= 3)
                m = m != nullptr ? ConnectIIRWeight(m, static_cast<unsigned char>(
                                                           kWeightingTypeA + weighting - 1))
                                 : nullptr;
            else if (m != nullptr)
                m = VAZConnectBPIntDiff(m, low, high, order, k);
        }
        m = Decimate(m, Window->GetChainFmax(), factor);
        if (mode != 5 && m != nullptr)
            m = VAZConnectBPIntDiff(m, low, high, order, k);
        edge = low;
    }
    m = ConnectRect(m);
    const double interval = Window->NumericRate > 0 ? 1.0 / Window->NumericRate : 1.0;
    ConnectEndpoint(ConnectPeakAbs(m, interval), LevelEndpoint);

    // Differentiation does not lengthen the settling of the filters.
    const double settling =
        edge > 0 ? order * (std::max(in.timeIndex, 0) + 1) / edge : 0.0;
    if (Window->TimerPanel1 != nullptr)
        Window->TimerPanel1->Set(settling);
    Window->TriggerArmed = true;
    Window->Settling = true;
}

void FennicChannel::ConnectAnalogTrigger() {
    if (Window == nullptr || LevelEndpoint == nullptr)
        return;
    VAZModule* peak = LevelEndpoint->GetParent();
    VAZModule* rect = peak != nullptr ? peak->GetParent() : nullptr;
    const double deadTime = FrameFFT != nullptr ? FrameFFT->TimeWindow : 0.0;
    TVRATrig* trigger = ConnectATrig(rect, true, deadTime, GetTriggerLevel());
    Window->TriggerModule = trigger;
}

void FennicChannel::ConnectResultSinks() {
    if (Window == nullptr || FrameFFT == nullptr || AnalysisMode() == 4 || ChainEnd == nullptr)
        return;
    const TFrame_FFT& fft = *FrameFFT;
    const bool continuous = fft.IsStatInfinite();
    const double n = fft.GetNumSpectra();
    VAZModule* statistic = nullptr;
    switch (fft.StatFunction) {
    case kStatMean:
        statistic = continuous ? static_cast<VAZModule*>(ConnectIvAvgF(ChainEnd))
                               : ConnectAvgF(ChainEnd, n);
        break;
    case kStatQuadratic:
        statistic = continuous ? static_cast<VAZModule*>(ConnectIvTRMSF(ChainEnd))
                               : ConnectTRMSF(ChainEnd, n);
        break;
    case kStatMaximum:
        statistic = continuous ? static_cast<VAZModule*>(ConnectIvPeakPosF(ChainEnd))
                               : ConnectPeakPosF(ChainEnd, n);
        break;
    default:
        return;
    }
    if (statistic == nullptr)
        return;
    // The statistics module already hangs on the chain end, so detaching the
    // endpoint leaves the chain end with a consumer.
    DetachEndpoint(CurrentEndpoint);
    ConnectEndpoint(statistic, CurrentEndpoint);
}
