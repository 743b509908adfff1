#include "FennicBandFrameLimit.h"

#include "FennicBandForm.h"

#include <algorithm>
#include <cmath>

TFrame_LimitBase::TFrame_LimitBase(TComponent* AOwner, FennicBandChannelT* channel)
    : TFennicFrame(AOwner), window(dynamic_cast<TForm_FennicBand*>(AOwner)), channel(channel) {
    SetBounds(0, 0, 291, 72);
}

TFrame_LimitBase::~TFrame_LimitBase() = default;

bool TFrame_LimitBase::IsViolated() const {
    return IsCheckEnabled() && CheckState != 0;
}

bool TFrame_LimitBase::CheckSections(std::span<const double> values,
                                     const std::vector<LimitSectionT>& sections) const {
    if (window == nullptr)
        return false;
    const double* first = nullptr;
    unsigned count = 0;
    window->GetMidFrequencyArray(first, count);
    if (first == nullptr)
        return false;
    return CheckSections(std::span<const double>(first, count), values, sections);
}

bool TFrame_LimitBase::CheckSections(std::span<const double> frequencies,
                                     std::span<const double> values,
                                     const std::vector<LimitSectionT>& sections) {
    // A value array shorter than the band set (a band change while values
    // are in flight) is judged only as far as it goes.
    const std::size_t n = std::min(frequencies.size(), values.size());
    const double* f = frequencies.data();
    const double* v = values.data();

    // The start position only moves forward, from section to section.
    std::size_t s = 0;
    for (const LimitSectionT& section : sections) {
        if (section.On == 0)
            continue;
        const double x1 = section.x1;
        const double y1 = section.y1;
        const double x2 = section.x2;
        const double y2 = section.y2;
        while (s < n && f[s] < x1)
            ++s;
        std::size_t e = s;
        while (e < n && f[e] < x2)
            ++e;
        if (s >= n)
            return false;
        if (e >= n)
            e = n - 1;

        // y1 unless y2 is larger (also when they cannot be compared).
        const double ymax = y2 > y1 ? y2 : y1;
        if (std::fabs(y1 - y2) < std::fabs(ymax * 1e-6)) {
            // Flat: the end band is judged too.
            for (std::size_t j = s; j <= e; ++j)
                if (v[j] > ymax)
                    return true;
            continue;
        }
        const double xmax = x2 > x1 ? x2 : x1;
        if (std::fabs(x1 - x2) < std::fabs(xmax * 1e-6)) {
            // Vertical: one band, against the higher end.
            if (v[s] > ymax)
                return true;
            continue;
        }
        if (x2 - x1 == 0.0)
            continue;
        const double slope = (y2 - y1) / (x2 - x1);
        const double offset = y1 - slope * x1;
        for (std::size_t j = s; j < e; ++j)
            if (v[j] > slope * f[j] + offset)
                return true;
    }
    return false;
}

void TFrame_LimitBase::StoreCurrentSections(const std::vector<LimitSectionT>& sections) {
    CurrentSections = sections;
}
