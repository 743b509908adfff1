// The peak search works on a private copy of the band's magnitudes. Each
// found peak's flanks down to the next valley are flattened to the sea level
// in that copy, so the next maximum of what remains is the next peak and no
// peak is found twice; the region searched only ever shrinks towards peaks.
#include "FennicPeaks.h"

#include "FennicKernels.h"
#include "Formathelper.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstddef>

namespace {

using Index = std::ptrdiff_t;

// Products and quotients are formed wider than the stored floats.
using Wide = long double;

float Narrow(Wide v) {
    return static_cast<float>(v);
}

// Where the line between x0 (value y0) and x0 + 1 (value y1) reaches level,
// as a line number; x0 itself when the two values are equal.
Wide Crossing(Index x0, float y0, float y1, float level) {
    const Wide f = y1 == y0 ? Wide{0} : (Wide{level} - y0) / (Wide{y1} - y0);
    return static_cast<Wide>(x0) + f;
}

} // namespace

void FindPeaks(const DataSetT<float>& data, double fromHz, double toHz, double valleyPercent,
               double seaLevelPercent, std::vector<FoundPeakT>& peaks, int mode, bool interpolate,
               unsigned maxPeaks) {
    peaks.clear();
    const double df = data.Spacing();
    if (mode != kPeakSearchNormal && mode != kPeakSearchHalfValue)
        return;
    if (maxPeaks == 0 || !std::isfinite(fromHz) || !std::isfinite(toHz) ||
        !std::isfinite(valleyPercent) || !std::isfinite(seaLevelPercent) || !std::isfinite(df) ||
        !(df > 0) || fromHz > toHz)
        return;

    // The band's lines, clipped to the spectrum.
    const double lo = std::max(0.0, std::floor(fromHz / df));
    const double hi = std::min(static_cast<double>(data.Count()), std::ceil(toHz / df));
    if (!(hi - lo >= 1))
        return;
    const auto first = static_cast<Index>(lo);
    const auto n = static_cast<Index>(hi - lo);
    const auto lines = data.Points();
    std::vector<float> a(static_cast<std::size_t>(n));
    for (Index k = 0; k < n; ++k) {
        // Float parts squared cannot overflow a double: no hypot needed.
        const std::complex<float> v = lines[static_cast<std::size_t>(first + k)];
        const double re = v.real(), im = v.imag();
        a[static_cast<std::size_t>(k)] = static_cast<float>(std::sqrt(re * re + im * im));
    }
    auto at = [&a](Index k) -> float& { return a[static_cast<std::size_t>(k)]; };
    auto lineHz = [first, df](Wide line) { return Narrow((static_cast<Wide>(first) + line) * df); };

    const bool halfValue = mode == kPeakSearchHalfValue;
    Index s = 0, e = n, last = n - 1;
    unsigned found = 0;
    float v = MaxInRange(a, 0, static_cast<unsigned>(n), found);
    Index p = found;

    const float seaLevel = Narrow(Wide{v} * seaLevelPercent * Wide{0.01});
    float tolerance = Narrow((Wide{v} - seaLevel) * valleyPercent * Wide{0.01});
    float eps = Narrow(Wide{v} * Wide{1e-6});

    for (;;) {
        FoundPeakT peak;
        peak.frequency = static_cast<float>(static_cast<double>(first + p) * df);
        peak.amplitude = v;
        peaks.push_back(peak);
        if (halfValue) {
            tolerance = Narrow((Wide{v} - seaLevel) * valleyPercent * Wide{0.01});
            eps = Narrow(Wide{v} * Wide{1e-6});
        }
        // Not prominent enough: the strongest peak stays, any other goes.
        if (Wide{v} - seaLevel - eps < tolerance) {
            if (peaks.size() > 1)
                peaks.pop_back();
            break;
        }
        const float level = Narrow(Wide{v} - tolerance);

        Index i = p - 1;
        while (i >= s && at(i) >= level)
            --i;
        // A flank that runs into the region's border has no line below the
        // level to interpolate towards: the border line is the edge then.
        if (halfValue)
            peaks.back().lowerEdge = interpolate && i >= s
                                         ? lineHz(Crossing(i, at(i), at(i + 1), level))
                                         : lineHz(static_cast<Wide>(i + 1));
        while (i >= s && ((at(i) < seaLevel && !halfValue) || Wide{at(i)} <= Wide{at(i + 1)} + eps))
            --i;
        if (i < s)
            s = p;
        else
            std::fill(a.begin() + (i + 1), a.begin() + p, seaLevel);

        Index j = p + 1;
        while (j <= last && at(j) >= level)
            ++j;
        if (halfValue)
            peaks.back().upperEdge = interpolate && j <= last
                                         ? lineHz(Crossing(j - 1, at(j - 1), at(j), level))
                                         : lineHz(static_cast<Wide>(j));
        while (j <= last &&
               ((at(j) < seaLevel && !halfValue) || Wide{at(j)} <= Wide{at(j - 1)} + eps))
            ++j;
        if (j > last) {
            e = p;
            last = p;
        } else {
            std::fill(a.begin() + p, a.begin() + j, seaLevel);
        }

        if (e - s < 1 || peaks.size() >= maxPeaks)
            break;
        v = MaxInRange(a, static_cast<unsigned>(s), static_cast<unsigned>(e - s), found);
        p = found;
        // What remains is flattened or below the sea level: no further peak.
        // Otherwise the half-value mode, which measures a candidate only
        // against its own height, lists the search's start value as peaks.
        if (!(at(p) > seaLevel))
            break;
    }
}

UnicodeString PeakLabelText(const PeakDataT& peak, bool showFrequency, bool showAmplitude,
                            const UnicodeString& frequencyPrefix,
                            const UnicodeString& amplitudePrefix) {
    UnicodeString text;
    if (showFrequency)
        text = frequencyPrefix + ": " + DoubleToHz(peak.frequency);
    if (showAmplitude) {
        if (!text.IsEmpty())
            text += "\r";
        text += amplitudePrefix + ": " + DoubleToAmp(peak.amplitude);
    }
    return text;
}
