#include "VAZFFT.h"

#include "Dsp.h"
#include "VAZAutoConnect.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <map>
#include <memory>
#include <mutex>
#include <utility>

namespace {

constexpr int kBadArgument = -100;
// Largest number of lines: blocks of 2^21 values.
constexpr double kMaxLines = 1048576.0;
// Shape parameter of the parameterised window.
constexpr double kParameterisedWindow = 0.009;

// The window of the type and length, periodic, as the modules apply it.
std::vector<float> MakeWindow(VAZWindowTypeT type, int len) {
    std::vector<float> window(static_cast<std::size_t>(len), 0.0f);
    float* w = window.data();
    dspsSet(1.0f, w, len);
    switch (type) {
    case VAZ_WIN_HANN:
        dspsWinHann(w, len);
        break;
    case VAZ_WIN_BLACKMAN:
        dspsWinBlackman(w, len);
        break;
    case VAZ_WIN_HAMMING:
        dspsWinHamming(w, len);
        break;
    case VAZ_WIN_BARTLETT:
        dspsWinBartlett(w, len);
        break;
    case VAZ_WIN_PARAMETERISED:
        dspsWinKaiserLike(w, len, kParameterisedWindow);
        break;
    case VAZ_WIN_FLATTOP:
        for (int i = 0; i < len; ++i) {
            const double a = (static_cast<double>(i) / len) * 6.283185307179586;
            w[i] =
                static_cast<float>(1.0 - 1.93261719 * std::cos(a) + 1.28613281 * std::cos(2.0 * a) -
                                   0.38769531 * std::cos(3.0 * a) + 0.03222656 * std::cos(4.0 * a));
        }
        break;
    default:
        break;
    }
    return window;
}

// Modules with the same window share one copy of it: with many channels one
// window stays in the cache instead of one per channel passing through it.
std::shared_ptr<const std::vector<float>> SharedWindow(VAZWindowTypeT type, int len) {
    static std::mutex mutex;
    static std::map<std::pair<int, int>, std::weak_ptr<const std::vector<float>>> windows;
    const std::lock_guard<std::mutex> lock(mutex);
    std::weak_ptr<const std::vector<float>>& slot = windows[{static_cast<int>(type), len}];
    if (auto shared = slot.lock())
        return shared;
    auto made = std::make_shared<const std::vector<float>>(MakeWindow(type, len));
    slot = made;
    return made;
}

// The transform input of the calling thread, at least n values long.
float* BlockScratch(int n) {
    thread_local std::vector<float> block;
    if (block.size() < static_cast<std::size_t>(n))
        block.resize(static_cast<std::size_t>(n));
    return block.data();
}

} // namespace

TVRFFT::TVRFFT() {
    SetType(VAZModuleType::TVRFFT);
    SetNativeInput(VAZ_DT_FLOAT);
    SetNativeOutput(VAZ_DT_COMPLEX_FLOAT);
    Transform = DspRealFFT::ForOrder(Order);
}

TVRFFT::~TVRFFT() = default;

int TVRFFT::SetWindowType(VAZWindowTypeT type) {
    if (type == WindowType)
        return 0;
    if (static_cast<unsigned int>(type) > VAZ_WIN_PARAMETERISED)
        return kBadArgument;
    WindowType = type;
    return CalcWindow();
}

VAZWindowTypeT TVRFFT::GetWindowType() const {
    return WindowType;
}

int TVRFFT::GetOrder() const {
    return Order;
}

int TVRFFT::GetWindowLength() {
    return 1 << Order;
}

int TVRFFT::CalcWindow() {
    const int len = GetWindowLength();
    if (len < 1)
        return len;
    Window = SharedWindow(WindowType, len);
    WindowMean = dspsMean(Window->data(), len);
    DistributeSIMultiplier();
    return 0;
}

double TVRFFT::GetENBW() const {
    double sum = 0.0;
    double sumSq = 0.0;
    for (float v : *Window) {
        sum += v;
        sumSq += static_cast<double>(v) * v;
    }
    if (sum == 0.0)
        return 1.0;
    return static_cast<double>(1 << Order) * sumSq / (sum * sum);
}

double TVRFFT::GetOwnSIMultiplier() {
    const double lines = static_cast<double>(1 << (Order - 1));
    return 1.0 / (std::sqrt(2.0) * lines * WindowMean);
}

int TVRFFT::SetSIMultiplier(double multiplier) {
    return VAZModule::SetSIMultiplier(multiplier * GetOwnSIMultiplier());
}

int TVRFFT::SetSampleRate(double rate) {
    VAZModule::SetSampleRate(rate);
    return SetFreqAccuracy(RequestedFreqAccuracy);
}

int TVRFFT::SetFreqAccuracy(double df) {
    if (!(df > 0.0))
        return kBadArgument;
    double half = 0.5 * SampleRate;
    VAZModule* parent = GetParent();
    // Behind angle resampling the spacing counts orders, not hertz.
    if (parent != nullptr && parent->GetModuleDomain() == VAZ_DOMAIN_ANGLE)
        half = 0.5 * parent->GetAngleRate();
    const double ratio = half / df;
    if (!(ratio >= 2.0))
        return kBadArgument;
    double lines = std::trunc(ratio);
    if (lines > kMaxLines) {
        lines = kMaxLines;
        df = half / kMaxLines;
    }
    RequestedFreqAccuracy = df;

    int order = 1;
    while (static_cast<double>(1 << (order - 1)) < lines)
        ++order;
    const bool orderChanged = order != Order;
    if (orderChanged) {
        Order = order;
        BlockScratch(1 << Order);
        Transform = DspRealFFT::ForOrder(Order);
        CalcWindow();
    }

    const double before = FreqAccuracy;
    const int result = VAZModule::SetFreqAccuracy(half / static_cast<double>(1 << (order - 1)));
    // A rate change can keep the spacing and still change the block length:
    // the buffers must follow the order.
    if (orderChanged && !(result == 0 && FreqAccuracy != before))
        ResizeOutBuffers();
    return result;
}

int TVRFFT::SetRBProcessTime_sec(double) {
    return 0;
}

int TVRFFT::PreConnectChildModule(VAZModule*, unsigned char& requiredOutputs) {
    if (requiredOutputs != 0)
        requiredOutputs |= VAZDataTypeBit(VAZ_DT_COMPLEX_FLOAT);
    return 1;
}

unsigned int TVRFFT::CalcOutBufferSize() {
    return (1u << (Order - 1)) + 1u;
}

int TVRFFT::RBFilledWriteAction_f(const float* src, float* ringPos, unsigned int n) {
    dspsCopy(src, ringPos, static_cast<int>(n));
    return 0;
}

const float* TVRFFT::WindowNewestValues(int m, int n, bool padFront, float& mean) {
    float* block = BlockScratch(n);
    const float* first = nullptr;
    const float* second = nullptr;
    unsigned int firstCount = 0;
    const unsigned int taken =
        m > 0 ? NewestRBValues_f(static_cast<unsigned int>(m), first, firstCount, second) : 0;
    const unsigned int secondCount = taken - firstCount;
    // Zeros standing in for values never received add nothing to the sum.
    const double sum = dspsSumD(first, static_cast<int>(firstCount)) +
                       dspsSumD(second, static_cast<int>(secondCount));
    mean = m > 0 ? static_cast<float>(sum / m) : 0.0f;

    // One pass per piece: mean removed and window applied on the way from
    // the ring into the block (the window may be shorter than m).
    const int windowed = std::min(m, static_cast<int>(Window->size()));
    auto put = [&](const float* src, int pos, int count) {
        float* __restrict dst = block + pos;
        const float* __restrict w = Window->data() + pos;
        const int inWindow = std::clamp(windowed - pos, 0, count);
        if (src != nullptr) {
            dspsCentreWindow(src, mean, w, dst, inWindow);
            for (int i = inWindow; i < count; ++i)
                dst[i] = src[i] - mean;
        } else {
            for (int i = 0; i < inWindow; ++i)
                dst[i] = (0.0f - mean) * w[i];
            for (int i = inWindow; i < count; ++i)
                dst[i] = 0.0f - mean;
        }
    };
    const int lead = padFront ? m - static_cast<int>(taken) : 0;
    put(nullptr, 0, lead);
    put(first, lead, static_cast<int>(firstCount));
    put(second, lead + static_cast<int>(firstCount), static_cast<int>(secondCount));
    const int tail = lead + static_cast<int>(taken);
    put(nullptr, tail, m - tail);
    if (n > m)
        dspsZero(block + m, n - m);
    return block;
}

int TVRFFT::SignalProcessing() {
    VAZModule::SignalProcessing();
    const int n = 1 << Order;
    const unsigned int lines = 1u << (Order - 1);
    ProcessRB(RB_FLOAT, static_cast<unsigned int>(n));

    // The newest n values of the ring; the ring itself keeps the raw
    // samples, so the block is taken afresh on every call.
    float mean = 0.0f;
    const float* block = WindowNewestValues(n, n, false, mean);

    auto* out = static_cast<DspCplxF*>(GetOutBuffer(VAZ_DT_COMPLEX_FLOAT));
    if (out != nullptr && Transform != nullptr && GetOBSize() >= lines + 1) {
        Transform->Forward(block, out);
        // Bin 0 carries the block mean, in the module's scaling.
        out[0] = DspCplxF(static_cast<float>(mean / GetOwnSIMultiplier()), 0.0f);
    }
    SetOBNumValuesAvailable(lines + 1);
    TriggerConnectedModules();
    return 0;
}

int VAZAutoConnect(TVRFFT*& module, VAZModule* parent, double df, VAZWindowTypeT window) {
    return VAZFactory::Matched(
        module, parent, VAZModuleType::TVRFFT,
        [&](TVRFFT& m) { return m.GetWindowType() == window && m.GetFreqAccuracy() <= 1.1 * df; },
        [&](TVRFFT& m) {
            m.SetFreqAccuracy(df);
            m.SetWindowType(window);
        });
}
