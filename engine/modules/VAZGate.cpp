#include "VAZGate.h"

#include "Dsp.h"
#include "VAZAutoConnect.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

constexpr int kBadArgument = -100;
constexpr int kNotAvailable = -105;

// Trigger positions are 32-bit integers, two per element of the trigger's
// per-frame double buffer.
constexpr unsigned int kPositionsPerElement = sizeof(double) / sizeof(std::int32_t);

std::int32_t PositionAt(const void* positions, unsigned int i) {
    std::int32_t t = 0;
    std::memcpy(&t, static_cast<const std::byte*>(positions) + i * sizeof(std::int32_t), sizeof(t));
    return t;
}

} // namespace

VAZGate::VAZGate() {
    SetType(VAZModuleType::VAZGate);
    SetNativeInput(VAZ_DT_FLOAT);
    SetNativeOutput(VAZ_DT_FLOAT);
    SetRBUsage(RB_FLOAT);
    Parents.reserve(2);
}

VAZGate::~VAZGate() = default;

// ---------------------------------------------------------------------------
// Parameters

int VAZGate::SetTriggerParent(VAZModule* trigger) {
    if (trigger == nullptr)
        return kBadArgument;
    if (Parents.size() >= 2)
        return kNotAvailable;
    AddParent(trigger);
    if (trigger->ConnectChildModule(this, VAZDataTypeBit(VAZ_DT_FRAME_DOUBLE), true) != 0) {
        Parents.pop_back();
        NoteGraphChange();
        return kBadArgument;
    }
    return 0;
}

VAZModule* VAZGate::GetTriggerParent() const {
    return Parents.size() >= 2 ? Parents[1] : nullptr;
}

int VAZGate::SetNumValuesToCopy(int n) {
    ValuesToCopy = n;
    return 0;
}

int VAZGate::GetNumValuesToCopy() const {
    return ValuesToCopy;
}

int VAZGate::SetPretrigger_sec(double seconds) {
    Pretrigger = seconds;
    return SetRBProcessTime_sec(seconds);
}

double VAZGate::GetPretrigger_sec() const {
    return Pretrigger;
}

int VAZGate::ResetTrigger() {
    Copied = 0;
    CaptureActive = false;
    return 0;
}

int VAZGate::IsCompatibleGate(VAZGate* other) {
    if (other == nullptr)
        return 0;
    return GetTriggerParent() == other->GetTriggerParent() && ValuesToCopy == other->ValuesToCopy &&
                   std::fabs(GetRBProcessTime() - other->GetRBProcessTime()) < 0.00001
               ? 1
               : 0;
}

// ---------------------------------------------------------------------------
// Overridden operations

int VAZGate::SetFrameRate(double rate) {
    ResetTrigger();
    return VAZModule::SetFrameRate(rate);
}

int VAZGate::GetModuleDomain() {
    VAZModule* parent = GetParent();
    return parent != nullptr ? parent->GetModuleDomain() : VAZ_DOMAIN_TIME;
}

int VAZGate::PreConnectChildModule(VAZModule* child, unsigned char& requiredOutputs) {
    requiredOutputs |= VAZDataTypeBit(VAZ_DT_FLOAT);
    if (CaptureActive)
        LateChildren.insert(child);
    return 1;
}

int VAZGate::TriggerConnectedModules() {
    for (ModuleInfo& info : ConnectedModules)
        if (info.requiredOutputs != 0 && LateChildren.count(info.module) == 0)
            info.module->SignalProcessing();
    return 0;
}

unsigned int VAZGate::CalcOutBufferSize() {
    VAZModule* parent = GetParent();
    return parent != nullptr ? parent->GetOBSize() : VAZModule::CalcOutBufferSize();
}

int VAZGate::RBFilledWriteAction_f(const float* src, float* ringPos, unsigned int n) {
    dspsCopy(src, ringPos, static_cast<int>(n));
    return 0;
}

// ---------------------------------------------------------------------------
// Processing

void VAZGate::DeliverPiece(const float* src, unsigned int n) {
    if (auto* out = static_cast<float*>(GetOutBuffer(VAZ_DT_FLOAT)))
        dspsCopy(src, out, static_cast<int>(n));
    SetOBNumValuesAvailable(n);
    CopyFromOutBuffer(VAZ_DT_FLOAT);
    TriggerConnectedModules();
    Copied += static_cast<int>(n);
}

void VAZGate::EndCapture() {
    CaptureActive = false;
    LateChildren.clear();
}

int VAZGate::SignalProcessing() {
    const int base = VAZModule::SignalProcessing();
    if (base < 0)
        return base;

    VAZModule* signal = GetParent();
    if (signal == nullptr)
        return 0;
    const unsigned int n = std::min(signal->GetOBNumValuesAvailable(), signal->GetOBSize());
    if (n == 0)
        return 0;
    const auto* x = static_cast<const float*>(signal->GetOutBuffer(VAZ_DT_FLOAT));
    if (x == nullptr)
        return 0;

    // Without a trigger parent no block ever starts; the history is still
    // kept.
    const void* positions = nullptr;
    unsigned int count = 0;
    if (VAZModule* trigger = GetTriggerParent()) {
        positions = trigger->GetOutBuffer(VAZ_DT_FRAME_DOUBLE);
        const auto capacity =
            static_cast<unsigned int>(trigger->GetOBMultiplier()) * kPositionsPerElement;
        if (positions != nullptr)
            count = std::min(trigger->GetOBNumValuesAvailable(), capacity);
    }

    // Pieces never exceed the own buffer; it normally holds a whole frame.
    const unsigned int pieceLimit = std::max(GetOBSize(), 1u);
    unsigned int offset = 0;
    unsigned int i = 0;
    for (;;) {
        if (CaptureActive) {
            unsigned int from = offset;
            while (ValuesToCopy > Copied && from < n) {
                const unsigned int m = std::min(
                    {static_cast<unsigned int>(ValuesToCopy - Copied), n - from, pieceLimit});
                DeliverPiece(x + from, m);
                from += m;
            }
            if (Copied >= ValuesToCopy)
                EndCapture();
        }
        if (CaptureActive || i >= count)
            break;

        const std::int32_t t = PositionAt(positions, i++);
        // A position outside this frame names no sample of it.
        if (t < 0 || static_cast<unsigned int>(t) >= n)
            continue;
        CaptureActive = true;
        Copied = 0;
        const double p = std::floor(SampleRate * Pretrigger + 0.5);
        const long long pre = p > 0.0 ? static_cast<long long>(std::min(p, 4.0e9)) : 0;

        if (t >= pre) {
            offset = static_cast<unsigned int>(t - pre);
            continue;
        }
        // The block starts before this frame: its head comes from the history.
        offset = 0;
        long long need = pre - t;
        unsigned int size = 0;
        const float* history = BuildLinearMemory_f(&size);
        if (history == nullptr || need > static_cast<long long>(size)) {
            CaptureActive = false;
            continue;
        }
        const float* from = history + (static_cast<long long>(size) - need);
        while (need > 0 && Copied < ValuesToCopy) {
            const unsigned int m = std::min({static_cast<unsigned int>(need), pieceLimit,
                                             static_cast<unsigned int>(ValuesToCopy - Copied)});
            DeliverPiece(from, m);
            need -= m;
            from += m;
        }
        if (Copied >= ValuesToCopy)
            EndCapture();
    }

    // The history ends with the frame just served.
    ProcessRB(RB_FLOAT);
    return 0;
}

// ---------------------------------------------------------------------------
// Factory

int VAZAutoConnect(VAZGate*& module, VAZModule* parent, VAZModule* trigger, int numValuesToCopy,
                   double pretrigger) {
    return VAZFactory::Matched(
        module, parent, VAZModuleType::VAZGate,
        [&](const VAZGate& m) {
            return m.GetTriggerParent() == trigger && m.GetNumValuesToCopy() == numValuesToCopy &&
                   VAZFactory::WithinAbs(m.GetRBProcessTime(), pretrigger, 0.00001);
        },
        [&](VAZGate& m) {
            m.SetTriggerParent(trigger);
            m.SetNumValuesToCopy(numValuesToCopy);
            m.SetPretrigger_sec(pretrigger);
        });
}
