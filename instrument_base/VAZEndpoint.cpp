#include "VAZEndpoint.h"

#include "Dsp.h"
#include "VAZInstrument.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int kBadArgument = -100;

// Bytes of one value per data type.
constexpr unsigned int kValueSize[VAZ_NUM_DATA_TYPES] = {2, 2, 4, 8, 8, 16, 8, 16};

bool IsPerFrame(VAZDataTypeT type) {
    return type == VAZ_DT_FRAME_DOUBLE || type == VAZ_DT_FRAME_COMPLEX;
}

} // namespace

VAZEndpoint::VAZEndpoint() {
    VAZModule::SetType(VAZModuleType::VAZEndpointTime);
    VAZModule::SetRBUsage(RB_NONE);
    SetDataType(VAZ_DT_FRAME_DOUBLE);
}

VAZEndpoint::~VAZEndpoint() {
    VAZEndpoint::DisconnectFromParent();
}

int VAZEndpoint::SetType(unsigned int type) {
    if (type != VAZModuleType::VAZEndpointTime && type != VAZModuleType::VAZEndpointFreq)
        return kBadArgument;
    return VAZModule::SetType(type);
}

int VAZEndpoint::SetDataType(unsigned int dataType) {
    if (dataType >= VAZ_NUM_DATA_TYPES)
        return kBadArgument;
    const auto type = static_cast<VAZDataTypeT>(dataType);
    SetNativeInput(type);
    SetNativeOutput(type);
    ValueSize = kValueSize[dataType];
    return 0;
}

int VAZEndpoint::SetInstrument(TForm_VAZInstrument* instrument, unsigned int dataType) {
    if (instrument == nullptr || dataType >= VAZ_NUM_DATA_TYPES)
        return kBadArgument;
    Instrument = instrument;
    SetDataType(dataType);
    return AddOutBuffer(static_cast<VAZDataTypeT>(dataType));
}

int VAZEndpoint::SetInstrumentMultiplier(double multiplier) {
    InstrumentMultiplier = multiplier;
    return DistributeSIMultiplier();
}

int VAZEndpoint::SetSIMultiplier(double multiplier) {
    return VAZModule::SetSIMultiplier(multiplier * InstrumentMultiplier);
}

int VAZEndpoint::GetModuleDomain() {
    if (VAZModule* parent = GetParent())
        return parent->GetModuleDomain();
    return GetType() == VAZModuleType::VAZEndpointFreq ? VAZ_DOMAIN_FREQUENCY : VAZ_DOMAIN_TIME;
}

unsigned int VAZEndpoint::CalcOutBufferSize() {
    if (VAZModule* parent = GetParent())
        return parent->GetOBSize();
    return VAZModule::CalcOutBufferSize();
}

int VAZEndpoint::PreConnectChildModule(VAZModule*, unsigned char&) {
    return 0;
}

int VAZEndpoint::DisconnectMe(VAZModule*) {
    return 0;
}

int VAZEndpoint::DisconnectChildModule(VAZModule*) {
    return 0;
}

int VAZEndpoint::DisconnectAllChildModules() {
    // The parent is tearing down its subtree and forgets us itself.
    Parents.clear();
    NoteGraphChange();
    OBNumValuesAvailable = 0;
    return 0;
}

int VAZEndpoint::DisconnectFromParent() {
    OBNumValuesAvailable = 0;
    return VAZModule::DisconnectFromParent();
}

int VAZEndpoint::SignalProcessing() {
    const int base = VAZModule::SignalProcessing();
    if (base < 0)
        return base;

    const VAZDataTypeT type = GetNativeInput();
    unsigned int n = IsPerFrame(type) ? 1u : GetParentsOBNumValuesAvailable();
    void* destination = GetOutBuffer(type);
    // Never more than our own buffer holds (the per-frame types hold one
    // value per output-buffer multiplier).
    const unsigned int capacity =
        destination == nullptr ? 0u : (IsPerFrame(type) ? OBMultiplier : GetOBSize());
    n = std::min(n, capacity);

    if (destination != nullptr && n > 0) {
        const void* source = GetParentsOutBuffer(type);
        const std::size_t bytes = static_cast<std::size_t>(n) * ValueSize;
        if (source != nullptr && IsValid())
            std::memcpy(destination, source, bytes);
        else
            std::memset(destination, 0, bytes);
    }
    OBNumValuesAvailable = n;

    if (GetRBUsage() != RB_NONE)
        ProcessRB(GetRBUsage());

    return Instrument != nullptr ? Instrument->ProcessEndpointData(this) : 0;
}

int VAZEndpoint::RBFilledWriteAction_f(const float* src, float* ringPos, unsigned int n) {
    dspsCopy(src, ringPos, static_cast<int>(n));
    return 0;
}

int VAZEndpoint::RBFilledWriteAction_d(const double* src, double* ringPos, unsigned int n) {
    dspdCopy(src, ringPos, static_cast<int>(n));
    return 0;
}

int VAZEndpoint::RBFilledWriteAction_i(const std::int16_t* src, std::int16_t* ringPos,
                                       unsigned int n) {
    dspwCopy(src, ringPos, static_cast<int>(n));
    return 0;
}
