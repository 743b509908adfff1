#include "VAZFFTPro.h"

#include "Dsp.h"
#include "VAZAutoConnect.h"
#include "VAZGate.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kBadArgument = -100;
constexpr double kLargestOverlap = 0.99;
// Guards the walk up the graph against a parent loop.
constexpr int kLongestAncestry = 100000;

// Moves count of the parent's new values into the module's float ring. The
// module marks values read itself; when more unread values would pile up
// than the ring holds, the oldest are marked read first, so the newest values
// always get in.
void FeedRing(VAZModule& module, unsigned int& unread, unsigned int count) {
    const unsigned int size = module.GetRBSize();
    while (count > 0) {
        const unsigned int piece = size > 0 ? std::min(count, size) : count;
        if (size > 0 && unread + piece > size) {
            const unsigned int older = std::min(unread, unread + piece - size);
            module.ReadRB(RB_FLOAT, older);
            unread -= older;
        }
        if (module.ProcessRB(RB_FLOAT, piece) != 0)
            return;
        unread += piece;
        count -= piece;
    }
}

void MarkRingRead(VAZModule& module, unsigned int& unread, unsigned int count) {
    const unsigned int n = std::min(count, unread);
    if (n > 0)
        module.ReadRB(RB_FLOAT, n);
    unread -= n;
}

// When a faster frame rate left the ring's processing time above one frame
// period, brings it back to one frame.
void KeepRingAtOneFrame(VAZModule& module) {
    const double fs = module.GetSampleRate();
    if (fs > 0.0 && module.GetRBProcessSize() / fs > 1.0 / module.GetFrameRate())
        module.VAZModule::SetRBProcessTime_sec(0.001);
}

} // namespace

// ---------------------------------------------------------------------------
// TVRFFTPad

TVRFFTPad::TVRFFTPad() {
    SetType(VAZModuleType::TVRFFTPad);
    SetRBReadRequested(false);
}

TVRFFTPad::~TVRFFTPad() = default;

int TVRFFTPad::SetNumTimeValues(int m) {
    if (m < 1)
        return kBadArgument;
    NumTimeValues = m;
    return CalcWindow();
}

int TVRFFTPad::GetNumTimeValues() const {
    return NumTimeValues;
}

int TVRFFTPad::GetWindowLength() {
    return std::min(NumTimeValues, 1 << Order);
}

double TVRFFTPad::GetOwnSIMultiplier() {
    const double sum = WindowMean * static_cast<double>(Window->size());
    // Before M is set the window is the full block's.
    if (NumTimeValues < 1 || !(sum > 0.0) || !std::isfinite(sum))
        return TVRFFT::GetOwnSIMultiplier();
    return std::sqrt(2.0) / sum;
}

int TVRFFTPad::OBResizeAction() {
    KeepRingAtOneFrame(*this);
    Filled = 0;
    Unread = 0;
    return 0;
}

void TVRFFTPad::Feed(unsigned int count) {
    FeedRing(*this, Unread, count);
}

void TVRFFTPad::AnalyseBlock() {
    const int n = 1 << Order;
    const unsigned int lines = 1u << (Order - 1);
    const int m = std::min(NumTimeValues, n);
    float mean = 0.0f;
    const float* block = WindowNewestValues(m, n, true, mean);

    auto* out = static_cast<DspCplxF*>(GetOutBuffer(VAZ_DT_COMPLEX_FLOAT));
    if (out != nullptr && Transform != nullptr && GetOBSize() >= lines + 1)
        Transform->Forward(block, out);
    SetOBNumValuesAvailable(lines + 1);
    MarkRingRead(*this, Unread, Unread);
    TriggerConnectedModules();
}

int TVRFFTPad::SignalProcessing() {
    VAZModule::SignalProcessing();
    VAZModule* parent = GetParent();
    if (parent == nullptr || NumTimeValues < 1)
        return 0;
    unsigned int a = std::min(parent->GetOBNumValuesAvailable(), parent->GetOBSize());
    while (a > 0) {
        const auto need = static_cast<unsigned int>(std::max(NumTimeValues - Filled, 0));
        if (need > a) {
            Feed(a);
            Filled += static_cast<int>(a);
            return 0;
        }
        Feed(need);
        a -= need;
        Filled = 0;
        AnalyseBlock();
    }
    return 0;
}

// ---------------------------------------------------------------------------
// TVRFFTPro

TVRFFTPro::TVRFFTPro() {
    SetType(VAZModuleType::TVRFFTPro);
    SetRBReadRequested(false);
}

TVRFFTPro::~TVRFFTPro() = default;

int TVRFFTPro::SetOverlapping(double overlapping) {
    if (!(overlapping >= 0.0 && overlapping <= kLargestOverlap))
        return kBadArgument;
    Overlapping = overlapping;
    return 0;
}

double TVRFFTPro::GetOverlapping() const {
    return Overlapping;
}

VAZGate* TVRFFTPro::PrepareSyncing() {
    int depth = 0;
    for (VAZModule* m = GetParent(); m != nullptr && depth < kLongestAncestry;
         m = m->GetParent(), ++depth) {
        if (auto* gate = dynamic_cast<VAZGate*>(m)) {
            Gate = gate;
            return gate;
        }
    }
    return nullptr;
}

int TVRFFTPro::UpdateSyncTo(SyncModuleT* other) {
    if (auto* o = dynamic_cast<TVRFFTPro*>(other))
        SyncOffset = o->Filled;
    return 0;
}

bool TVRFFTPro::HasCompatibleParameters(SyncModuleT* other) {
    auto* o = dynamic_cast<TVRFFTPro*>(other);
    if (o == nullptr)
        return false;
    VAZModule* mine = GetParent();
    VAZModule* theirs = o->GetParent();
    if (mine == nullptr || theirs == nullptr ||
        mine->GetModuleDomain() != theirs->GetModuleDomain())
        return false;
    if (WindowType != o->WindowType || SampleRate != o->SampleRate)
        return false;
    if (!(o->FreqAccuracy <= 1.1 * FreqAccuracy && o->FreqAccuracy >= 0.9 * FreqAccuracy))
        return false;
    if (!(Overlapping * 1.001 >= o->Overlapping && o->Overlapping >= Overlapping * 0.999))
        return false;
    if (Gate == nullptr && o->Gate == nullptr)
        return true;
    if (Gate == nullptr || o->Gate == nullptr)
        return false;
    return Gate->IsCompatibleGate(o->Gate) != 0;
}

int TVRFFTPro::OBResizeAction() {
    KeepRingAtOneFrame(*this);
    Filled = 0;
    Unread = 0;
    return 0;
}

void TVRFFTPro::CalcBlockAdvance() {
    const double advance = static_cast<double>(1 << Order) * (1.0 - Overlapping);
    RepeatCount = 0;
    Hop = 0;
    // An advance below one value takes several passes per whole value; the
    // block is then handed on that many times, keeping the spectrum rate.
    while (Hop == 0 && advance > 0.0) {
        const double x = advance + HopRemainder;
        const double whole = std::floor(x);
        HopRemainder = x - whole;
        Hop = static_cast<int>(whole);
        ++RepeatCount;
    }
    HopPending = false;
}

void TVRFFTPro::Feed(unsigned int count) {
    FeedRing(*this, Unread, count);
}

void TVRFFTPro::MarkRead(unsigned int count) {
    MarkRingRead(*this, Unread, count);
}

void TVRFFTPro::AnalyseBlock() {
    const int n = 1 << Order;
    const unsigned int lines = 1u << (Order - 1);
    float mean = 0.0f;
    const float* block = WindowNewestValues(n, n, true, mean);

    auto* out = static_cast<DspCplxF*>(GetOutBuffer(VAZ_DT_COMPLEX_FLOAT));
    if (out != nullptr && Transform != nullptr && GetOBSize() >= lines + 1)
        Transform->Forward(block, out);
    SetOBNumValuesAvailable(lines + 1);
    MarkRead(static_cast<unsigned int>(Hop));
    for (int r = 0; r < RepeatCount; ++r)
        TriggerConnectedModules();
    HopPending = true;
}

int TVRFFTPro::SignalProcessing() {
    VAZModule::SignalProcessing();
    VAZModule* parent = GetParent();
    if (parent == nullptr)
        return 0;
    unsigned int a = std::min(parent->GetOBNumValuesAvailable(), parent->GetOBSize());
    if (a == 0)
        return 0;
    while (a > 0) {
        if (HopPending)
            CalcBlockAdvance();
        const auto need = static_cast<unsigned int>(std::max(Hop - Filled, 0));
        if (need > a) {
            Feed(a);
            Filled += static_cast<int>(a);
            return 0;
        }
        Feed(need);
        a -= need;
        // Until the first spectrum, the partner's position decides where the
        // block ends: the partner has gathered SyncOffset + need values here,
        // or that many less one whole advance when it has just ended a block.
        // Taking over its position (not ending a block out of step with it)
        // is what lines the blocks of synchronised channels up.
        if (GetOBNumValuesAvailable() == 0 && SyncOffset >= 0 && Hop > 0) {
            Filled = (SyncOffset + static_cast<int>(need)) % Hop;
            if (Filled != 0) {
                MarkRead(static_cast<unsigned int>(Hop));
                continue;
            }
        }
        Filled = 0;
        AnalyseBlock();
    }
    return 0;
}

// ---------------------------------------------------------------------------
// Factories

int VAZAutoConnect(TVRFFTPad*& module, VAZModule* parent, double df, int numTimeValues,
                   VAZWindowTypeT window) {
    return VAZFactory::Matched(
        module, parent, VAZModuleType::TVRFFTPad,
        [&](const TVRFFTPad& m) {
            return m.GetWindowType() == window &&
                   VAZFactory::WithinFactors(m.GetFreqAccuracy(), df, 0.9, 1.1) &&
                   m.GetNumTimeValues() == numTimeValues;
        },
        [&](TVRFFTPad& m) {
            m.SetFreqAccuracy(df);
            m.SetNumTimeValues(numTimeValues);
            m.SetWindowType(window);
        });
}

int VAZAutoConnect(TVRFFTPro*& module, VAZModule* parent, double df, double overlapping,
                   VAZWindowTypeT window) {
    return VAZFactory::Matched(
        module, parent, VAZModuleType::TVRFFTPro,
        [&](const TVRFFTPro& m) {
            return m.GetWindowType() == window &&
                   VAZFactory::WithinFactors(m.GetFreqAccuracy(), df, 0.9, 1.1) &&
                   VAZFactory::WithinFactors(m.GetOverlapping(), overlapping, 0.999, 1.001);
        },
        [&](TVRFFTPro& m) {
            m.SetFreqAccuracy(df);
            m.SetOverlapping(overlapping);
            m.SetWindowType(window);
            m.PrepareSyncing();
            m.RequireSyncing();
        });
}
