#include "VAZSubOctave.h"

#include "VAZChainBuilders.h"
#include "VAZDecimator.h"
#include "VAZDetectors.h"
#include "VAZExpDetectors.h"
#include "VAZIvDetectors.h"
#include "VAZStreamCollector.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

constexpr int kBadArgument = -100;
constexpr int kNotAvailable = -105;

// Band filter order per octave divider 1 to 6.
constexpr int kFilterOrders[7] = {-1, 6, 16, 16, 30, 30, 30};

// Tolerance on the band positions of the limits, in band steps.
constexpr double kPositionTolerance = 1e-6;

// Bands above this sample rate are followed by a decimator where it pays.
constexpr double kDecimationRateLimit = 1000.0;

// Relative tolerance on the comparison of a nominal mid frequency (a short
// decimal) with a limit.
constexpr double kNominalTolerance = 1e-9;

bool ValidDivider(int divider) {
    return divider >= 1 && divider <= 6;
}

// Exact mid frequency of band n: odd dividers place band 0 at 1000 Hz, even
// ones bands 0 and -1 half a step above and below it. The exponent is formed
// from the index in floating point, then raised.
double BandMid(int divider, int n) {
    const double b = divider;
    const double exponent =
        divider % 2 == 1 ? (3.0 * n) / (10.0 * b) : (6.0 * n + 3.0) / (20.0 * b);
    return 1000.0 * std::pow(10.0, exponent);
}

// The detector of one slow-result type under a band module; the band module
// itself when the type selects none (or the detector could not be made).
VAZModule* ConnectDetector(VAZModule* band, int type, double parameter) {
    VAZModule* q = nullptr;
    auto made = [&q](auto* detector, int result) {
        if (result >= 0 && detector != nullptr)
            q = detector;
    };
    switch (type) {
    case 100: {
        TVRTRMS* d = nullptr;
        made(d, VAZAutoConnect(d, band, parameter));
        break;
    }
    case 104: {
        TVRTRMSExp* d = nullptr;
        made(d, VAZAutoConnect(d, band, parameter));
        break;
    }
    case 102: {
        VAZIvTRMS* d = nullptr;
        made(d, VAZAutoConnect(d, band));
        break;
    }
    case 110: {
        VAZPeakPos* d = nullptr;
        made(d, VAZAutoConnect(d, band, parameter));
        break;
    }
    case 111: {
        VAZPeakNeg* d = nullptr;
        made(d, VAZAutoConnect(d, band, parameter));
        break;
    }
    case 112: {
        VAZPeakAbs* d = nullptr;
        made(d, VAZAutoConnect(d, band, parameter));
        break;
    }
    case 113: {
        VAZPeakToPeak* d = nullptr;
        made(d, VAZAutoConnect(d, band, parameter));
        break;
    }
    case 118: {
        VAZPeakExp* d = nullptr;
        made(d, VAZAutoConnect(d, band, parameter));
        break;
    }
    case 120: {
        VAZMean* d = nullptr;
        made(d, VAZAutoConnect(d, band, parameter));
        break;
    }
    case 116: {
        VAZIvPeakAbs* d = nullptr;
        made(d, VAZAutoConnect(d, band));
        break;
    }
    default:
        break;
    }
    return q != nullptr ? q : band;
}

} // namespace

// ---------------------------------------------------------------------------
// Band system

int CalcBandFrequencies(int divider, double fLow, double fHigh, double* firstMid, double* lastMid,
                        int* count, double* mids, int capacity) {
    double first = 0.0, last = 0.0;
    int n = 0;
    // Limits that are not positive and finite would give infinite band
    // positions.
    const bool valid = ValidDivider(divider) && fLow < fHigh && fLow > 0.0 && std::isfinite(fLow) &&
                       std::isfinite(fHigh);
    if (!valid) {
        if (firstMid != nullptr)
            *firstMid = 0.0;
        if (lastMid != nullptr)
            *lastMid = 0.0;
        if (count != nullptr)
            *count = 0;
        for (int i = 0; mids != nullptr && i < capacity; ++i)
            mids[i] = 0.0;
        return 0;
    }

    const double b = divider;
    const bool odd = divider % 2 == 1;
    const double r = std::pow(10.0, 3.0 / (10.0 * b));
    const double xLow = (10.0 * b / 3.0) * std::log10(fLow / 1000.0);
    const double xHigh = (10.0 * b / 3.0) * std::log10(fHigh / 1000.0);
    // Even dividers place band n at position n + 0.5; both limits select
    // every band whose mid frequency lies inside the range.
    const double shift = odd ? 0.0 : 0.5;

    int nLow = static_cast<int>(std::ceil(xLow - shift - kPositionTolerance));
    int nHigh = static_cast<int>(std::floor(xHigh - shift + kPositionTolerance));
    // A band whose nominal mid frequency lies in the range is selected as
    // well: the nominal 20 Hz third octave lies at 19.95 Hz, the nominal
    // 12500 Hz one at 12589 Hz. Rounding moves a mid frequency by less than
    // half a band step, so only the neighbours of the exact selection can
    // join it.
    auto nominalInRange = [&](int index) {
        const double mid = BandMid(divider, index);
        double nominal = 0.0;
        CalcNominalFrequencies(divider, 1, &mid, &nominal);
        return nominal >= fLow * (1.0 - kNominalTolerance) &&
               nominal <= fHigh * (1.0 + kNominalTolerance);
    };
    while (nominalInRange(nLow - 1))
        --nLow;
    while (nominalInRange(nHigh + 1))
        ++nHigh;

    first = BandMid(divider, nLow);
    n = nHigh - nLow + 1;
    last = first * std::pow(r, n - 1);

    if (firstMid != nullptr)
        *firstMid = first;
    if (lastMid != nullptr)
        *lastMid = last;
    if (count != nullptr)
        *count = n;

    if (mids == nullptr)
        return 0;
    const int limit = std::min(n, capacity);
    int written = 0;
    // Repeated multiplication, rounded to double at every step.
    double f = first;
    for (int index = nLow; index <= nHigh && written < limit; ++index) {
        mids[written++] = f;
        f = f * r;
    }
    return written;
}

void CalcNominalFrequencies(int divider, int n, const double* mids, double* nominal) {
    if (mids == nullptr || nominal == nullptr)
        return;
    const bool preferred = divider == 1 || divider == 3;
    for (int i = 0; i < n; ++i) {
        const double x = mids[i];
        if (!(x > 0.0) || !std::isfinite(x)) {
            nominal[i] = 0.0;
            continue;
        }
        const double d = std::pow(10.0, std::floor(std::log10(x)));
        const double m = x / d;
        const bool threeDigits = m >= 1.0 && m <= 4.0;
        long long k = static_cast<long long>(std::floor((threeDigits ? 100.0 : 10.0) * m + 0.5));
        if (preferred) {
            const long long u = k % 10;
            if (u == 1 || u == 2)
                k -= u;
            else if (u == 4)
                k += 1;
            else if (u == 6)
                k -= 1;
            else if (u == 8 || u == 9)
                k += 10 - u;
        }
        nominal[i] =
            threeDigits ? d * (static_cast<double>(k) * 0.01) : d * (static_cast<double>(k) * 0.1);
    }
}

// ---------------------------------------------------------------------------
// Construction and settings

VAZSubOctave::VAZSubOctave() {
    SetType(VAZModuleType::VAZSubOctave);
    SetNativeInput(VAZ_DT_DOUBLE);
    SetNativeOutput(VAZ_DT_DOUBLE);
    RBProcessTime = 0.0;
}

VAZSubOctave::~VAZSubOctave() = default;

int VAZSubOctave::ProposeFrequencyBounds(int divider, double fLow, double fHigh, double& firstMid,
                                         double& lastMid, int& count) {
    CalcBandFrequencies(divider, fLow, fHigh, &firstMid, &lastMid, &count);
    return 0;
}

int VAZSubOctave::GetFrequencyBands(int divider, double fLow, double fHigh, double* mids,
                                    int capacity, int& count) {
    double first = 0.0, last = 0.0;
    return CalcBandFrequencies(divider, fLow, fHigh, &first, &last, &count, mids, capacity);
}

void VAZSubOctave::calculate_frequencies() {
    midFrequencies.clear();
    bandEdges.clear();
    nominalMidFrequencies.clear();

    double first = 0.0, last = 0.0;
    int count = 0;
    CalcBandFrequencies(octaveDivider, lowerFrequency, upperFrequency, &first, &last, &count);
    if (count <= 0)
        return;
    midFrequencies.resize(static_cast<std::size_t>(count));
    nominalMidFrequencies.resize(static_cast<std::size_t>(count));
    CalcBandFrequencies(octaveDivider, lowerFrequency, upperFrequency, &first, &last, &count,
                        midFrequencies.data(), count);
    CalcNominalFrequencies(octaveDivider, count, midFrequencies.data(),
                           nominalMidFrequencies.data());

    const double f = std::pow(10.0, -0.15 / octaveDivider);
    bandEdges.reserve(midFrequencies.size() + 1);
    for (double mid : midFrequencies)
        bandEdges.push_back(mid * f);
    bandEdges.push_back(midFrequencies.back() / f);
}

int VAZSubOctave::GetOrder() {
    return ValidDivider(octaveDivider) ? kFilterOrders[octaveDivider] : -1;
}

int VAZSubOctave::SetOctaveDivider(int divider) {
    if (!ValidDivider(divider))
        return kBadArgument;
    octaveDivider = divider;
    calculate_frequencies();
    return 0;
}

int VAZSubOctave::GetOctaveDivider() {
    return octaveDivider;
}

int VAZSubOctave::SetFrequencyRange(double fLow, double fHigh) {
    if (!(fLow < fHigh && fLow >= 0.1 && fHigh <= 40000.0))
        return kBadArgument;
    lowerFrequency = fLow;
    upperFrequency = fHigh;
    calculate_frequencies();
    return 0;
}

int VAZSubOctave::GetFrequencyRange(double& fLow, double& fHigh) {
    fLow = lowerFrequency;
    fHigh = upperFrequency;
    return 0;
}

namespace {

void Expose(const std::vector<double>& list, const double*& values, int& count) {
    values = list.empty() ? nullptr : list.data();
    count = static_cast<int>(list.size());
}

} // namespace

void VAZSubOctave::GetMidFrequencies(std::vector<double>& out) {
    out = midFrequencies;
}

void VAZSubOctave::GetBandEdgeFrequencies(std::vector<double>& out) {
    out = bandEdges;
}

void VAZSubOctave::GetNominalMidFrequencies(std::vector<double>& out) {
    out = nominalMidFrequencies;
}

void VAZSubOctave::GetMidFrequencies(const double*& values, int& count) {
    Expose(midFrequencies, values, count);
}

void VAZSubOctave::GetBandEdgeFrequencies(const double*& values, int& count) {
    Expose(bandEdges, values, count);
}

void VAZSubOctave::GetNominalMidFrequencies(const double*& values, int& count) {
    Expose(nominalMidFrequencies, values, count);
}

int VAZSubOctave::SetSlowResultParameters(int type, double parameter, int count) {
    slowResultType = type;
    slowResultParameter = parameter;
    integrationCount = count;
    return 0;
}

int VAZSubOctave::GetSlowResultParameters(int& type, double& parameter, int& count) {
    type = slowResultType;
    parameter = slowResultParameter;
    count = static_cast<int>(integrationCount);
    return 0;
}

// ---------------------------------------------------------------------------
// Chain

int VAZSubOctave::ConstructModuleChain(VAZModule* parent) {
    if (parent == nullptr || !ValidDivider(octaveDivider))
        return kBadArgument;
    if (bandEdges.size() < 2)
        return kNotAvailable;

    const auto order = static_cast<unsigned char>(GetOrder());
    const std::size_t bands = bandEdges.size() - 1;
    // The builders take a signed 8-bit count; the stored count is whole.
    const int n = static_cast<int>(std::clamp(integrationCount, -127.0, 127.0));
    const auto integrations = static_cast<signed char>(std::max(n, 0));
    const auto differentiations = static_cast<signed char>(std::max(-n, 0));

    std::vector<VAZModule*> modules(bands, nullptr);
    std::vector<double> gains(bands, 1.0);

    VAZModule* filterSource = parent;
    VAZModule* bandSource = parent;
    // Once a decimator is the filter source, its path has differentiated
    // already; the low-pass chains below it must not do so again.
    bool differentiated = false;
    for (std::size_t k = bands + 1; k-- > 0;) {
        const double edge = bandEdges[k];
        if (k < bands) {
            VAZModule* band = VAZConnectHPInt(bandSource, edge, order, integrations);
            if (band == nullptr)
                return kBadArgument;
            modules[k] = band;
            const double fm = midFrequencies[k];
            const double own = band->GetAmplitudeResponse(fm);
            if (own > 0.0 && std::isfinite(own))
                gains[k] = parent->GetAmplitudeResponse(fm) / own;
        }
        if (k > 0) {
            VAZModule* o =
                VAZConnectTPDiff(filterSource, edge, order, differentiated ? 0 : differentiations);
            if (o == nullptr)
                return kBadArgument;
            const double rate = o->GetSampleRate();
            if (rate > kDecimationRateLimit && VAZDown::GetDownFactor(rate, edge, order) >= 2) {
                VAZDown* down = nullptr;
                VAZAutoConnect(down, o, edge, order);
                if (down != nullptr) {
                    o = down;
                    filterSource = down;
                    differentiated = true;
                }
            }
            bandSource = o;
        }
    }

    bandModules = std::move(modules);
    gainCorrections = std::move(gains);
    ResetSlowResults();
    return 0;
}

int VAZSubOctave::ResetSlowResults() {
    auto* collector = new VAZStreamCollector(static_cast<int>(bandModules.size()));
    const unsigned char collectorMask = VAZDataTypeBit(collector->GetNativeInput());
    bool first = true;
    for (VAZModule* band : bandModules) {
        if (band == nullptr)
            continue;
        VAZModule* q = ConnectDetector(band, slowResultType, slowResultParameter);
        collector->AddParent(q);
        q->ConnectChildModule(collector, collectorMask, !first);
        first = false;
    }
    collector->ResizeOutBuffers();

    if (VAZModule* previous = GetParent()) {
        const int r = previous->DisconnectMe(this);
        Parents.clear();
        NoteGraphChange();
        // The previous collector is left without a consumer: it has left its
        // detectors (and they, unless shared, their bands) and is ours to
        // delete.
        if (r == 1)
            delete previous;
    }
    collector->ConnectChildModule(this, VAZDataTypeBit(GetNativeInput()), false);
    return 0;
}

int VAZSubOctave::SignalProcessing() {
    const int base = VAZModule::SignalProcessing();
    if (base < 0)
        return base;

    auto* out = static_cast<double*>(GetOutBuffer(VAZ_DT_DOUBLE));
    const auto* in = static_cast<const double*>(GetParentsOutBuffer(VAZ_DT_DOUBLE));
    // Never more than both buffers and the gain list hold.
    unsigned int count = GetParentsOBNumValuesAvailable();
    count = std::min<unsigned int>(count, OBSize);
    count = std::min<unsigned int>(count, static_cast<unsigned int>(gainCorrections.size()));
    if (out != nullptr && in != nullptr)
        for (unsigned int i = 0; i < count; ++i)
            out[i] = in[i] * gainCorrections[i];
    SetOBNumValuesAvailable(count);
    CopyFromOutBuffer(VAZ_DT_DOUBLE);
    TriggerConnectedModules();
    return 0;
}

int VAZSubOctave::SetSIMultiplier(double) {
    return 0;
}

unsigned int VAZSubOctave::CalcOutBufferSize() {
    return GetParentsOBSize();
}

// ---------------------------------------------------------------------------
// Factory

int VAZAutoConnect(VAZSubOctave*& module, VAZModule* parent, double fLow, double fHigh, int divider,
                   int integrationCount, int slowResultType, double slowResultTime) {
    module = nullptr;
    if (parent == nullptr)
        return kBadArgument;
    auto created = std::make_unique<VAZSubOctave>();
    created->SetFrequencyRange(fLow, fHigh);
    created->SetOctaveDivider(divider);
    created->SetSlowResultParameters(slowResultType, slowResultTime, integrationCount);
    created->ConstructModuleChain(parent);
    // Without a chain nothing in the graph owns the module: like a refused
    // connection, it is dropped rather than handed to a caller who would
    // have to know to delete it.
    if (created->GetParent() == nullptr)
        return kBadArgument;
    module = created.release();
    return 1;
}
