#include "VAZDecimCascade.h"

#include "Dsp.h"
#include "DspDecimate.h"
#include "VAZAutoConnect.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cmath>
#include <complex>
#include <cstring>
#include <iterator>

namespace {

constexpr int kBadArgument = -100;
constexpr double kPi = 3.141592653589793;

// Catalogue taps in full; every set is symmetric about its centre.
// 3 stored taps
const double kStage0[] = {
    0.2500046035254842,
    0.5,
    0.2500046035254842,
};
// 5 stored taps
const double kStage1[] = {
    -0.03173097681091476, 0.2817260822822187, 0.5, 0.2817260822822187, -0.03173097681091476,
};
// 7 stored taps
const double kStage2[] = {
    0.006845009199695617, -0.05160268435689752, 0.2947625570992167,   0.5,
    0.2947625570992167,   -0.05160268435689752, 0.006845009199695617,
};
// 9 stored taps
const double kStage3[] = {
    -0.0020583454515738396, 0.01552445077990086, -0.0656146204556042, 0.3021436494774888,     0.5,
    0.3021436494774888,     -0.0656146204556042, 0.01552445077990086, -0.0020583454515738396,
};
// 11 stored taps
const double kStage4[] = {
    0.0008202846905680663,  -0.0059681243760452375, 0.02404927897641333,
    -0.0756480481845529,    0.3067515579517971,     0.5,
    0.3067515579517971,     -0.0756480481845529,    0.02404927897641333,
    -0.0059681243760452375, 0.0008202846905680663,
};
// 13 stored taps
const double kStage5[] = {
    -0.0003987833219340028,
    0.002739631571292777,
    -0.010676948904204642,
    0.0313131120492026,
    -0.08269672400865913,
    0.3097149300910228,
    0.5,
    0.3097149300910228,
    -0.08269672400865913,
    0.0313131120492026,
    -0.010676948904204642,
    0.002739631571292777,
    -0.0003987833219340028,
};
// 39 stored taps
const double kStage6[] = {
    1.9393036378427078e-05, -5.671848110733772e-05, 0.00013495461503258162, -0.000277907444325051,
    0.0005191666714501212,  -0.0009024145033106261, 0.0014826788591096422,  -0.0023278415783977765,
    0.0035209509061381507,  -0.005164621775987897,  0.007389773277464193,   -0.01037354455150406,
    0.014376510112112993,   -0.019824244922873612,  0.027501584137269875,   -0.03908390932439209,
    0.058946514688160846,   -0.1032111938139764,    0.31733516407018053,    0.5,
    0.31733516407018053,    -0.1032111938139764,    0.058946514688160846,   -0.03908390932439209,
    0.027501584137269875,   -0.019824244922873612,  0.014376510112112993,   -0.01037354455150406,
    0.007389773277464193,   -0.005164621775987897,  0.0035209509061381507,  -0.0023278415783977765,
    0.0014826788591096422,  -0.0009024145033106261, 0.0005191666714501212,  -0.000277907444325051,
    0.00013495461503258162, -5.671848110733772e-05, 1.9393036378427078e-05,
};

// Catalogue search stops at the first stage that does not halve the rate.
constexpr int kHalving = 2;
// Headroom cap: a tiny cut-off must not overflow the count.
constexpr double kMaxHeadroom = 96000.0;

bool IsHalfBand(const FirTpStageT& s) {
    return s.downFactor == kHalving && s.numTaps > 3;
}

// |sum h[i] e^(j 2 pi r i)| over the stage's full taps.
double StageMagnitude(const FirTpStageT& s, int length, double r) {
    std::complex<double> sum = 0.0;
    auto add = [&](int position, double h) { sum += std::polar(h, 2.0 * kPi * r * position); };
    if (IsHalfBand(s)) {
        const int half = (s.numTaps - 1) / 2;
        for (int i = 0; i < half; ++i) {
            add(2 * i, s.taps[i]);
            add(length - 1 - 2 * i, s.taps[i]);
        }
        add((length - 1) / 2, 0.5);
    } else {
        for (int i = 0; i < length; ++i)
            add(i, s.taps[i]);
    }
    return std::abs(sum);
}

// The values a stage reads: those it holds, then (for the first stage,
// which takes the input without copying it in first) the new block.
struct StageInputT {
    const double* held;
    int heldCount;
    const double* block;
};

// used values of a stage's input (held first, the block after) into their
// even and odd ones.
void SplitInput(const StageInputT& x, int used, double* even, double* odd) {
    const int fromHeld = std::min(x.heldCount, used);
    DspSplitEvenOdd(x.held, fromHeld, even, odd);
    const int rest = used - fromHeld;
    if (rest <= 0)
        return;
    const int h = x.heldCount;
    if (h % 2 == 0) {
        DspSplitEvenOdd(x.block, rest, even + h / 2, odd + h / 2);
    } else {
        odd[h / 2] = x.block[0];
        DspSplitEvenOdd(x.block + 1, rest - 1, even + (h + 1) / 2, odd + (h + 1) / 2);
    }
}

// count outputs of one stage, output c from x[c * factor, + length), each
// adding its terms in the order of the plain loop. Halving stages split the
// values they read into even and odd ones (split: room for both halves), so
// that the outputs run side by side in vector lanes; only they take a block
// apart from the held values.
void FilterStage(const FirTpStageT& s, int length, const StageInputT& x, double* y, int count,
                 double* split) {
    if (count <= 0)
        return;
    const int f = s.downFactor;
    const double* taps = s.taps;
    if (f == kHalving) {
        const int used = 2 * (count - 1) + length;
        double* even = split;
        double* odd = split + (used + 1) / 2;
        SplitInput(x, used, even, odd);
        if (IsHalfBand(s))
            DspHalfBandDecimate2(taps, (s.numTaps - 1) / 2, even, odd, y, count);
        else
            DspFirDecimate2(taps, length, even, odd, y, count);
        return;
    }
    for (int c = 0; c < count; ++c) {
        const double* w = x.held + static_cast<std::ptrdiff_t>(c) * f;
        double sum = 0.0;
        for (int i = 0; i < length; ++i)
            sum += taps[i] * w[i];
        y[c] = sum;
    }
}

// Restores the module's own rate after a response query evaluated at another.
class RateSwap {
public:
    RateSwap(double& rate, double temporary) : rate_(rate), saved_(rate) { rate_ = temporary; }
    ~RateSwap() { rate_ = saved_; }
    RateSwap(const RateSwap&) = delete;
    RateSwap& operator=(const RateSwap&) = delete;

private:
    double& rate_;
    double saved_;
};

} // namespace

// ---------------------------------------------------------------------------
// TVRTPFIRd: catalogue and stage choice

const FirTpStageT TVRTPFIRd::fir_tp[] = {
    {2, 3, 0.00136458333333333, kStage0}, {2, 5, 0.02269791666666667, kStage1},
    {2, 7, 0.0559375, kStage2},           {2, 9, 0.08625, kStage3},
    {2, 11, 0.1109375, kStage4},          {2, 13, 0.1296875, kStage5},
    {2, 39, 0.209375, kStage6},
};
const int TVRTPFIRd::num_fir_tp = static_cast<int>(std::size(TVRTPFIRd::fir_tp));

int TVRTPFIRd::StageLength(const FirTpStageT& s) {
    return IsHalfBand(s) ? 2 * s.numTaps - 3 : s.numTaps;
}

int TVRTPFIRd::ChooseStages(double fsP, double fc, const FirTpStageT* chosen[kMaxStages],
                            double* bandwidth) {
    double band = 0.5 * fsP;
    long headroom = 0;
    if (fc > 0.0 && fsP > 0.0)
        headroom = static_cast<long>(std::min(std::floor(0.5 * fsP / fc), kMaxHeadroom));
    double rate = fsP;
    int k = 0;
    while (k < kMaxStages && headroom >= 2) {
        const double r = fc / rate;
        const FirTpStageT* found = nullptr;
        for (int i = 0; i < num_fir_tp && fir_tp[i].downFactor == kHalving; ++i) {
            if (fir_tp[i].maxRelCutOff >= r) {
                found = &fir_tp[i];
                break;
            }
        }
        if (found == nullptr)
            break;
        chosen[k++] = found;
        band = std::min(band, rate * found->maxRelCutOff);
        headroom /= found->downFactor;
        rate /= found->downFactor;
    }
    if (bandwidth != nullptr)
        *bandwidth = band;
    return k;
}

double TVRTPFIRd::GetLargestDownFrequency(double fs) {
    if (!(fs >= 1.0))
        return 0.0;
    double largest = 0.0;
    for (int i = 0; i < num_fir_tp && fir_tp[i].downFactor == kHalving; ++i)
        largest = std::max(largest, fir_tp[i].maxRelCutOff);
    return fs * largest;
}

int TVRTPFIRd::GetDownFactor(double fs, double fc) {
    if (!(fs >= 1.0) || !(fc >= 0.1))
        return 1;
    const FirTpStageT* chosen[kMaxStages] = {};
    const int k = ChooseStages(fs, fc, chosen, nullptr);
    int factor = 1;
    for (int i = 0; i < k; ++i)
        factor *= chosen[i]->downFactor;
    return factor;
}

double TVRTPFIRd::GetSampleRate(VAZModule* parent, double fc) {
    if (parent == nullptr)
        return 0.0;
    const double fs = parent->GetSampleRate();
    return fs / GetDownFactor(fs, fc);
}

// ---------------------------------------------------------------------------
// TVRTPFIRd: module

TVRTPFIRd::TVRTPFIRd() {
    SetType(VAZModuleType::TVRTPFIRd);
    SetNativeInput(VAZ_DT_DOUBLE);
    SetNativeOutput(VAZ_DT_DOUBLE);
    SetRBUsage(RB_NONE);
}

TVRTPFIRd::~TVRTPFIRd() = default;

int TVRTPFIRd::NumStages() const {
    int k = 0;
    while (k < kMaxStages && records[k].stage != nullptr)
        ++k;
    return k;
}

void TVRTPFIRd::SizeStages(unsigned int frameLength, bool keep) {
    const int k = NumStages();
    unsigned int capacities[kMaxStages] = {};
    std::size_t total = 0;
    unsigned long long h = 1;
    for (int j = 0; j < k; ++j) {
        const unsigned long long m = (frameLength + h - 1) / h;
        capacities[j] = static_cast<unsigned int>(m + StageLength(*records[j].stage));
        total += capacities[j];
        h *= records[j].stage->downFactor;
    }
    std::unique_ptr<double[]> buffer;
    if (total > 0) {
        buffer.reset(new double[total]);
        dspdSet(0.0, buffer.get(), static_cast<int>(total));
    }
    std::size_t offset = 0;
    for (int j = 0; j < k; ++j) {
        double* start = buffer.get() + offset;
        if (keep && records[j].fill > 0)
            std::memcpy(start, records[j].buffer, sizeof(double) * records[j].fill);
        records[j].buffer = start;
        records[j].capacity = capacities[j];
        offset += capacities[j];
    }
    workBuffer = std::move(buffer);
    sizedFrameLength = frameLength;
}

int TVRTPFIRd::ReconfigureFilter() {
    const double fsP = GetParentsSampleRate();
    const double fc = cutOffFrequency1;
    const FirTpStageT* chosen[kMaxStages] = {};
    double band = 0.5 * fsP;
    const int k = ChooseStages(fsP, fc, chosen, &band);
    for (int j = 0; j <= kMaxStages; ++j)
        records[j] = StageRecordT{};
    int h = 1;
    for (int j = 0; j < k; ++j) {
        records[j].stage = chosen[j];
        h *= chosen[j]->downFactor;
    }

    downFactor = h;
    VAZModule::SetSampleRate(fsP / h);
    cutOffFrequency2 = band;
    designRate = fsP;

    const double frame = std::ceil(fsP / GetFrameRate());
    SizeStages(frame >= 1.0 ? static_cast<unsigned int>(frame) : 1u, false);
    for (int j = 0; j < k; ++j)
        records[j].fill = StageLength(*chosen[j]) - 1;
    records[k].buffer = static_cast<double*>(GetOutBuffer(VAZ_DT_DOUBLE));
    records[k].fill = 0;
    phase = 0;
    return 0;
}

int TVRTPFIRd::SignalProcessing() {
    VAZModule::SignalProcessing();
    unsigned int n = GetParentsOBNumValuesAvailable();
    if (n == 0)
        return 0;
    const auto* in = static_cast<const double*>(GetParentsOutBuffer(VAZ_DT_DOUBLE));
    const int k = NumStages();
    StageRecordT& terminal = records[k];
    terminal.buffer = static_cast<double*>(GetOutBuffer(VAZ_DT_DOUBLE));
    terminal.fill = 0;
    // Without an output buffer (no child asked for one) the outputs are
    // counted but not written.
    const unsigned int terminalRoom = terminal.buffer != nullptr ? GetOBSize() : UINT_MAX / 2;

    // Longer blocks than the sizing grow the stage buffers.
    if (k > 0 && n > sizedFrameLength)
        SizeStages(n, true);

    // The input joins the first stage (or, without stages, the output); a
    // halving first stage reads it where it is and keeps what it still needs.
    const double* block = nullptr;
    int blockCount = 0;
    if (k == 0) {
        n = std::min(n, terminalRoom);
        if (terminal.buffer != nullptr && in != nullptr)
            dspdCopy(in, terminal.buffer, static_cast<int>(n));
        else if (terminal.buffer != nullptr)
            dspdSet(0.0, terminal.buffer, static_cast<int>(n));
        terminal.fill = static_cast<int>(n);
    } else {
        StageRecordT& first = records[0];
        if (first.fill + n > first.capacity)
            SizeStages(sizedFrameLength + n, true);
        if (in != nullptr && first.stage->downFactor == kHalving) {
            block = in;
            blockCount = static_cast<int>(n);
        } else if (in != nullptr)
            dspdCopy(in, first.buffer + first.fill, static_cast<int>(n));
        else
            dspdSet(0.0, first.buffer + first.fill, static_cast<int>(n));
        if (block == nullptr)
            first.fill += static_cast<int>(n);
    }

    for (int j = 0; j < k; ++j) {
        StageRecordT& cur = records[j];
        StageRecordT& next = records[j + 1];
        const FirTpStageT& s = *cur.stage;
        const int f = s.downFactor;
        const int length = StageLength(s);
        const int held = cur.fill;
        const int fresh = j == 0 ? blockCount : 0;
        const int a = held + fresh;
        int count = a >= length ? (a - length) / f + 1 : 0;
        if (j + 1 == k) {
            // The output buffer cannot grow; what does not fit waits.
            count = std::min(count, static_cast<int>(terminalRoom) - next.fill);
        } else {
            while (static_cast<unsigned int>(next.fill + count) > next.capacity)
                SizeStages(sizedFrameLength * 2, true);
        }
        const StageInputT x{cur.buffer, held, j == 0 ? block : nullptr};
        double* y = next.buffer != nullptr ? next.buffer + next.fill : nullptr;
        if (y != nullptr) {
            if (splitBuffer.size() < static_cast<std::size_t>(a) + 1)
                splitBuffer.resize(static_cast<std::size_t>(a) + 1);
            FilterStage(s, length, x, y, count, splitBuffer.data());
        }
        const int consumed = count * f;
        const int kept = a - consumed;
        if (fresh == 0) {
            if (kept > 0 && consumed > 0)
                std::memmove(cur.buffer, cur.buffer + consumed, sizeof(double) * kept);
        } else if (consumed >= held) {
            // Only values of the block stay.
            std::memcpy(cur.buffer, block + (consumed - held), sizeof(double) * kept);
        } else {
            // Held values from consumed on stay, then the whole block.
            if (consumed > 0)
                std::memmove(cur.buffer, cur.buffer + consumed, sizeof(double) * (held - consumed));
            std::memcpy(cur.buffer + (held - consumed), block, sizeof(double) * fresh);
        }
        cur.fill = kept;
        next.fill += count;
    }

    const int outN = terminal.fill;
    terminal.fill = 0;
    phase += downFactor * outN - static_cast<int>(n);
    SetOBNumValuesAvailable(static_cast<unsigned int>(outN));
    if (outN > 0) {
        CopyFromOutBuffer(VAZ_DT_DOUBLE);
        TriggerConnectedModules();
    }
    return 0;
}

int TVRTPFIRd::UpdateSyncTo(SyncModuleT* other) {
    auto* o = dynamic_cast<DownSyncModuleT<VAZ_SYNC_DECIMATOR>*>(other);
    if (o == nullptr)
        return 0;
    phase = o->GetPhase();
    int a = phase;
    for (int j = 0; j < NumStages(); ++j) {
        const int f = records[j].stage->downFactor;
        // % and / truncate towards zero, as the phase balance needs.
        records[j].fill = (StageLength(*records[j].stage) - 1) - (a % f);
        a /= f;
    }
    return 0;
}

double TVRTPFIRd::delay_of_cascade() const {
    if (!(designRate > 0.0))
        return 0.0;
    double samples = 0.0;
    double h = 1.0;
    for (int j = 0; j < kMaxStages && records[j].stage != nullptr; ++j) {
        samples += 0.5 * (StageLength(*records[j].stage) - 1) * h;
        h *= records[j].stage->downFactor;
    }
    return samples / designRate;
}

double TVRTPFIRd::GetPhaseDelay(double f) {
    return delay_of_cascade() + VAZModule::GetPhaseDelay(f);
}

double TVRTPFIRd::GetGroupDelay(double f) {
    return delay_of_cascade() + VAZModule::GetGroupDelay(f);
}

double TVRTPFIRd::GetAmplitudeResponse(double f) {
    double q = 1.0;
    if (designRate > 0.0) {
        double r = f / designRate;
        for (int j = 0; j < kMaxStages && records[j].stage != nullptr; ++j) {
            q *= StageMagnitude(*records[j].stage, StageLength(*records[j].stage), r);
            r *= records[j].stage->downFactor;
        }
    }
    return q * VAZModule::GetAmplitudeResponse(f);
}

std::vector<int> TVRTPFIRd::GetStageIndices() const {
    std::vector<int> indices;
    for (int j = 0; j < kMaxStages && records[j].stage != nullptr; ++j)
        indices.push_back(static_cast<int>(records[j].stage - fir_tp));
    return indices;
}

std::vector<int> TVRTPFIRd::GetFillCounts() const {
    std::vector<int> fills;
    for (int j = 0; j < kMaxStages && records[j].stage != nullptr; ++j)
        fills.push_back(records[j].fill);
    return fills;
}

// ---------------------------------------------------------------------------
// TVRTPIIRd

TVRTPIIRd::TVRTPIIRd() {
    SetType(VAZModuleType::TVRTPIIRd);
    cutOffFrequency1 = 10.0;
    cutOffFrequency2 = 0.0;
}

TVRTPIIRd::~TVRTPIIRd() = default;

int TVRTPIIRd::SetCutOffFrequency2(double) {
    return 0;
}

int TVRTPIIRd::CheckFrequencies() {
    const double fsP = GetParentsSampleRate();
    if (!(cutOffFrequency1 >= 0.0 && cutOffFrequency1 < 0.5 * fsP)) {
        // The parent's rate changed and the running design no longer fits
        // it: drop the design rather than filter at the wrong rate.
        if (designRate != fsP && filterState.IsInitialized()) {
            filterState.Release();
            downFactor = 1;
            phase = 0;
            designRate = 0.0;
        }
        return kBadArgument;
    }
    filterActive = cutOffFrequency1 != 0.0;
    return 0;
}

int TVRTPIIRd::ReconfigureFilter() {
    const double fsP = GetParentsSampleRate();
    int factor = 1;
    if (cutOffFrequency1 >= 0.0 && cutOffFrequency1 < 0.5 * fsP) {
        TVRIIR::ReconfigureFilter();
        const double q =
            (0.5 * fsP) / (std::pow(10.0, 80.0 / (20.0 * filterOrder)) * cutOffFrequency1);
        if (std::isfinite(q) && q >= 1.0 && q <= INT_MAX)
            factor = static_cast<int>(std::trunc(q));
        designRate = fsP;
    } else {
        // No design fits this rate (a cut-off set before the rate was known).
        filterState.Release();
        designRate = 0.0;
    }
    downFactor = factor;
    VAZModule::SetSampleRate(fsP / factor);
    phase = 0;
    return 0;
}

int TVRTPIIRd::SignalProcessing() {
    VAZModule::SignalProcessing();
    unsigned int n = GetParentsOBNumValuesAvailable();
    if (n == 0)
        return 0;
    // Without a design for this rate nothing would be low-pass filtered:
    // publish nothing rather than aliased values.
    if (filterActive && !filterState.IsInitialized()) {
        SetOBNumValuesAvailable(0);
        TriggerConnectedModules();
        return 0;
    }
    const auto* in = static_cast<const double*>(GetParentsOutBuffer(VAZ_DT_DOUBLE));
    auto* out = static_cast<double*>(GetOutBuffer(VAZ_DT_DOUBLE));
    n = static_cast<unsigned int>(
        std::min<unsigned long long>(n, static_cast<unsigned long long>(GetOBSize()) * downFactor));
    const int len = static_cast<int>(n);
    if (scratch.size() < n)
        scratch.resize(n);
    double* tmp = scratch.data();
    if (in == nullptr) {
        dspdSet(0.0, tmp, len);
    } else if (filterActive) {
        filterState.Filter(in, tmp, len);
        dspdMpy1(gain, tmp, len);
    } else {
        dspdCopy(in, tmp, len);
    }
    // Without an output buffer the values are kept in place, so that the
    // phase still advances.
    double* dst = out != nullptr ? out : tmp;
    unsigned int count = n;
    if (downFactor >= 2)
        count = static_cast<unsigned int>(dspdDownSample(tmp, len, downFactor, phase, dst));
    else if (out != nullptr)
        dspdCopy(tmp, out, len);
    SetOBNumValuesAvailable(count);
    CopyFromOutBuffer(VAZ_DT_DOUBLE);
    TriggerConnectedModules();
    return 0;
}

double TVRTPIIRd::GetPhaseDelay(double f) {
    RateSwap swap(SampleRate, designRate > 0.0 ? designRate : SampleRate);
    return TVRIIR::GetPhaseDelay(f);
}

double TVRTPIIRd::GetGroupDelay(double f) {
    RateSwap swap(SampleRate, designRate > 0.0 ? designRate : SampleRate);
    return TVRIIR::GetGroupDelay(f);
}

double TVRTPIIRd::GetAmplitudeResponse(double f) {
    RateSwap swap(SampleRate, designRate > 0.0 ? designRate : SampleRate);
    return TVRIIR::GetAmplitudeResponse(f);
}

// ---------------------------------------------------------------------------
// Factories

int VAZAutoConnect(TVRTPFIRd*& module, VAZModule* parent, double cutOff) {
    return VAZFactory::Matched(
        module, parent, VAZModuleType::TVRTPFIRd,
        [&](const TVRTPFIRd& d) {
            return VAZFactory::WithinRel(d.GetCutOffFrequency1(), cutOff, 0.01);
        },
        [&](TVRTPFIRd& d) {
            d.SetCutOffFrequency1(cutOff);
            d.RequireSyncing();
        });
}

int VAZAutoConnect(TVRTPIIRd*& module, VAZModule* parent, double cutOff, unsigned char order) {
    return VAZFactory::Matched(
        module, parent, VAZModuleType::TVRTPIIRd,
        [&](const TVRTPIIRd& d) {
            return d.GetFilterOrder() == order && d.GetCutOffFrequency1() == cutOff;
        },
        [&](TVRTPIIRd& d) {
            d.SetCutOffFrequency1(cutOff);
            d.SetFilterOrder(order);
            d.RequireSyncing();
        });
}
