// The spectrum history ring and its entries.
#include "SpectrumHistory.h"

#include "VAZEndpoint.h"

#include <algorithm>
#include <complex>
#include <limits>

FFTDataT::FFTDataT(Fennic3DChannel* channel, int index, VAZEndpoint* endpoint)
    : endpoint(endpoint), index(index), channel(channel) {}

FFTDataT::~FFTDataT() = default;

void FFTDataT::Clear() {
    data.reset();
    filled = false;
    time = 0.0;
    stored = 0;
}

void FFTDataT::Allocate(double spacing, int count) {
    Clear();
    data = std::make_unique<DataSetT<float>>(spacing, static_cast<unsigned>(std::max(count, 0)));
    if (spacing > 0)
        data->SetBinWidth(spacing);
}

void FFTDataT::SetBinWidth(double width) {
    if (data && width > 0)
        data->SetBinWidth(width);
}

int FFTDataT::ProcessData(VAZModule* module, double arrival, double& siMultiplier) {
    if (module == nullptr || module != endpoint)
        return -100;
    unsigned int n = 0;
    auto* values =
        static_cast<const std::complex<float>*>(endpoint->GetOutBuffer(VAZ_DT_COMPLEX_FLOAT, n));
    if (values == nullptr || n == 0)
        return -105;
    if (data && data->Count() != 0) {
        // A short buffer fills only the lines it has; the rest keep their
        // value, so no line is read beyond the buffer.
        std::span<std::complex<float>> points = data->Points();
        const std::size_t count = std::min<std::size_t>(points.size(), n);
        std::copy_n(values, count, points.begin());
        points[0] = std::complex<float>(std::numeric_limits<float>::min(), 0.0f);
        stored = std::max(stored, static_cast<unsigned>(count));
    }
    siMultiplier = endpoint->GetSIMultiplier();
    time = arrival;
    fresh = true;
    filled = true;
    ++taken;
    return 0;
}

// ---- The ring ----

SpectrumHistoryT::~SpectrumHistoryT() {
    for (FFTDataT* entry : entries)
        delete entry;
}

void SpectrumHistoryT::Rebuild(int capacity, Fennic3DChannel* channel, VAZEndpoint* endpoint) {
    for (FFTDataT* entry : entries)
        delete entry;
    entries.clear();
    for (int i = 0; i < capacity; ++i)
        entries.push_back(new FFTDataT(channel, i, endpoint));
    writeIndex = 0;
}

void SpectrumHistoryT::Allocate(double spacing, int count) {
    for (FFTDataT* entry : entries)
        entry->Allocate(spacing, count);
    writeIndex = 0;
}

void SpectrumHistoryT::Clear() {
    for (FFTDataT* entry : entries)
        entry->Clear();
    writeIndex = 0;
}

void SpectrumHistoryT::ClearFresh() {
    for (FFTDataT* entry : entries)
        entry->fresh = false;
}

int SpectrumHistoryT::Offer(VAZModule* module, double time, double& siMultiplier) {
    if (entries.empty())
        return -105;
    const int code = entries[writeIndex]->ProcessData(module, time, siMultiplier);
    if (code != 0)
        return code;
    ++received;
    if (++writeIndex >= entries.size())
        writeIndex = 0;
    return 0;
}

void SpectrumHistoryT::ResetStatus() {
    received = 0;
    full = false;
}

FFTDataT* SpectrumHistoryT::Entry(int i) const {
    if (i < 0 || i >= Capacity())
        return nullptr;
    return entries[static_cast<std::size_t>(i)];
}

int SpectrumHistoryT::LastIndex() const {
    if (entries.empty())
        return -1;
    return writeIndex == 0 ? Capacity() - 1 : static_cast<int>(writeIndex) - 1;
}

bool SpectrumHistoryT::HasLast() const {
    const FFTDataT* last = Entry(LastIndex());
    return last != nullptr && last->filled;
}

int SpectrumHistoryT::ShownIndex(int cursorIndex) const {
    // With the cursor off the newest result is shown, so the live spectrum
    // follows the measurement rather than the first or the oldest entry.
    return cursorIndex >= 0 ? cursorIndex : LastIndex();
}

FFTDataT* SpectrumHistoryT::ShownEntry(int cursorIndex) const {
    if (entries.empty())
        return nullptr;
    FFTDataT* shown = Entry(ShownIndex(cursorIndex));
    return shown != nullptr && shown->filled ? shown : entries.front();
}

int SpectrumHistoryT::NextDataStatus() {
    if (full)
        return -1;
    if (entries.empty())
        return 0;
    double p = received * 100.0 / Capacity();
    if (p > 100.0) {
        full = true;
        p = 100.0;
    }
    return static_cast<int>(p);
}
