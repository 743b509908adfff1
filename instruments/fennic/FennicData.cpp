// Result data sets of the analyzer channels.
#include "FennicData.h"

#include "FennicChannel.h"
#include "VAZEndpoint.h"

#include <algorithm>
#include <complex>
#include <cstring>
#include <limits>

namespace {

// Engine data type and kind of a spectrum endpoint.
constexpr unsigned int kComplexFloat = VAZ_DT_COMPLEX_FLOAT;
constexpr unsigned int kFrequencyEndpoint = VAZModuleType::VAZEndpointFreq;

} // namespace

FFTDataT::FFTDataT(FennicChannel* channel, int index)
    : Index(index), Window(channel != nullptr ? channel->GetWindow() : nullptr), Channel(channel) {
    if (channel == nullptr)
        return;
    channel->AddEndpoint(Endpoint);
    Endpoint->SetType(kFrequencyEndpoint);
    if (channel->GetInstrument() != nullptr)
        Endpoint->SetInstrument(channel->GetInstrument(), kComplexFloat);
    else
        Endpoint->SetDataType(kComplexFloat);
}

FFTDataT::~FFTDataT() = default;

void FFTDataT::Clear() {
    Data.reset();
    NewData = false;
    HasData = false;
}

void FFTDataT::Allocate(double spacing, int count) {
    Clear();
    Data = std::make_unique<DataSetT<float>>(spacing, static_cast<unsigned>(std::max(count, 0)));
    if (spacing > 0)
        Data->SetBinWidth(spacing);
}

void FFTDataT::SetBinWidth(double width) {
    if (Data && width > 0)
        Data->SetBinWidth(width);
}

void FFTDataT::SetDisplayResolution(double resolution) {
    if (!Data || !HasData || !(resolution > 0))
        return;
    DisplayResolution = resolution;
    Data->SetBinWidth(resolution);
}

int FFTDataT::TakeData(VAZModule* from) {
    if (from == nullptr || from != Endpoint)
        return 0;
    unsigned int n = 0;
    auto* values = static_cast<std::complex<float>*>(
        Endpoint->GetOutBuffer(VAZ_DT_COMPLEX_FLOAT, n));
    if (values == nullptr || n == 0)
        return -105;
    // One spectrum covers 2 (n - 1) samples, whether it is copied or not.
    if (Channel != nullptr && Channel->CurrentResult == this)
        Channel->SampleCounter += 2 * (static_cast<std::int64_t>(n) - 1);
    if (NewData || !Data)
        return 0;
    if (Channel != nullptr && Channel->AnalysisMode() == 0)
        values[0] = std::complex<float>(0.0f, 0.0f);
    std::span<std::complex<float>> points = Data->Points();
    const std::size_t count = std::min<std::size_t>(points.size(), n);
    std::copy_n(values, count, points.begin());
    if (!points.empty())
        points[0] = std::complex<float>(std::numeric_limits<float>::min(), 0.0f);
    SIMultiplier = Endpoint->GetSIMultiplier();
    NewData = true;
    HasData = true;
    return 0;
}
