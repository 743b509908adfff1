/*
 * Prepares complex spectrum lines for a chart and tests them against limit curves, keeping no
 * state between calls. A transfer takes its bins from the data set, and TransferFrom walks them at
 * fixed steps into a list of points, with phases from BinPhase and amplitudes from
 * DisplayAmplitude. The other functions work on lines or plain values directly. A line's frequency
 * is its index times the spacing throughout.
 */
#include "FennicKernels.h"

#include "SysUtils.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <numbers>
#include <utility>

namespace {

constexpr double kDegPerRad = 180.0 / std::numbers::pi;
constexpr float kSmallestNormal = std::numeric_limits<float>::min();
constexpr unsigned kMaxTransferPositions = 1u << 20;

// A line index computed from a frequency, or nothing when it is not finite
// or cannot be a line index at all.
bool ToIndex(double v, long long& out) {
    // The bound lies just below 2 to the power 53, so whole numbers that pass are exact in a
    // double and fit a long long.
    if (!std::isfinite(v) || std::abs(v) > 9.0e15)
        return false;
    out = static_cast<long long>(v);
    return true;
}

// Lines from floor(lo/Δf) up to, not including, ceil(hi/Δf), clipped to the
// spectrum; false when nothing is left.
bool LineWindow(const SpectrumDataSetT& data, double lo, double hi, std::size_t& first,
                std::size_t& end) {
    const double d = data.Spacing();
    if (!(d > 0) || data.Count() == 0)
        return false;
    long long a = 0, b = 0;
    if (!ToIndex(std::floor(lo / d), a) || !ToIndex(std::ceil(hi / d), b))
        return false;
    a = std::max(a, 0LL);
    b = std::min(b, static_cast<long long>(data.Count()));
    if (a >= b)
        return false;
    first = static_cast<std::size_t>(a);
    end = static_cast<std::size_t>(b);
    return true;
}

// Magnitude in double, so lines near the float limit stay finite.
// Float parts squared cannot overflow a double, so no hypot is needed.
double Magnitude(std::complex<float> v) {
    const double re = v.real();
    const double im = v.imag();
    return std::sqrt(re * re + im * im);
}

double Phase(std::complex<float> v) {
    return std::atan2(static_cast<double>(v.imag()), static_cast<double>(v.real())) * kDegPerRad;
}

} // namespace

double DisplayAmplitude(double a, double scale, bool dB) {
    const double m = a * scale;
    if (!dB)
        return m;
    return m > 0 ? 20.0 * std::log10(m) : -1e6;
}

int CountLinesInRange(double spacing, double f1, double f2) {
    if (!(spacing > 0))
        return 0;
    const double n = std::ceil(f2 / spacing) - std::floor(f1 / spacing);
    if (!(n > 0))
        return 0;
    return n >= static_cast<double>(std::numeric_limits<int>::max())
               ? std::numeric_limits<int>::max()
               : static_cast<int>(n);
}

int CountLinesInRange(const SpectrumDataSetT& data, double f1, double f2) {
    return CountLinesInRange(data.Spacing(), f1, f2);
}

float MaxInRange(std::span<const float> values, unsigned start, unsigned n, unsigned& at) {
    // Starting at the smallest normal float means zeros, negative values and NaN never win; if
    // nothing does, that tiny number is returned with at equal to start.
    float best = kSmallestNormal;
    at = start;
    const std::size_t end = std::min<std::size_t>(values.size(), std::size_t{start} + n);
    for (std::size_t i = start; i < end; ++i)
        if (values[i] > best) {
            best = values[i];
            at = static_cast<unsigned>(i);
        }
    return best;
}

bool FindSpectrumExtent(const SpectrumDataSetT& data, double fraction, double& lo, double& hi) {
    std::size_t first = 0, end = 0;
    if (!LineWindow(data, lo, hi, first, end))
        return false;
    const auto points = data.Points();
    double peak = 0;
    for (std::size_t i = first; i < end; ++i)
        peak = std::max(peak, Magnitude(points[i]));
    // The threshold is relative to the peak and must be exceeded, so a range of zeros yields no
    // extent: its threshold is 0 and no magnitude is above 0.
    const double threshold = fraction * peak;
    std::size_t a = first;
    while (a < end && !(Magnitude(points[a]) > threshold))
        ++a;
    if (a == end)
        return false;
    std::size_t b = end - 1;
    while (!(Magnitude(points[b]) > threshold))
        --b;
    lo = static_cast<double>(a) * data.Spacing();
    hi = static_cast<double>(b) * data.Spacing();
    return true;
}

double UnwrapPhase(double& reference, double phase) {
    // The result is the value nearest the reference that equals phase up to whole turns: reference
    // 350 and phase 10 differ by -340, which becomes 20, so the reference moves to 370. Exactly
    // -180 is taken as 180.
    double d = phase - reference;
    if (!std::isfinite(d))
        return reference;
    // Far-off values are reduced in one step; the loops then settle the edges.
    if (std::abs(d) > 3600.0)
        d = std::remainder(d, 360.0);
    while (d > 180.0)
        d -= 360.0;
    while (d <= -180.0)
        d += 360.0;
    reference += d;
    return reference;
}

unsigned ConvertSpectrumLines(std::span<const std::complex<float>> lines, long long first,
                              unsigned count, double spacing, float* x, float* amplitude,
                              float* phase, double hzToDisplay, double scale, bool dB) {
    unsigned converted = 0;
    for (unsigned i = 0; i < count; ++i) {
        const long long line = first + i;
        if (line < 0 || line >= static_cast<long long>(lines.size())) {
            if (x)
                x[i] = 0;
            if (amplitude)
                amplitude[i] = 0;
            if (phase)
                phase[i] = 0;
            continue;
        }
        const auto v = lines[static_cast<std::size_t>(line)];
        if (x)
            x[i] = static_cast<float>(static_cast<double>(line) * spacing * hzToDisplay);
        if (amplitude)
            amplitude[i] = static_cast<float>(DisplayAmplitude(Magnitude(v), scale, dB));
        if (phase)
            phase[i] = static_cast<float>(Phase(v));
        ++converted;
    }
    return converted;
}

unsigned ConvertSpectrumLines(const SpectrumDataSetT& data, long long first, unsigned count,
                              float* x, float* amplitude, float* phase, double hzToDisplay,
                              double scale, bool dB) {
    return ConvertSpectrumLines(data.Points(), first, count, data.Spacing(), x, amplitude, phase,
                                hzToDisplay, scale, dB);
}

float BinPhase(const MinMaxValueT<float>& bin, bool phase0to360) {
    if (bin.Count == 0)
        return 0;
    // The angle is that of the mean complex value, so strong lines weigh more; averaging the
    // angles would fail at the wrap, where 179 and -179 average to 0.
    const float c = static_cast<float>(bin.Count);
    const float re = bin.Sum.real() / c;
    const float im = bin.Sum.imag() / c;
    float angle = 0;
    if (re != 0 || im != 0)
        angle = static_cast<float>(std::atan2(im, re) * 57.29577951308232);
    if (phase0to360 && angle < 0)
        angle += 360.0f;
    return angle;
}

SpectrumTransferT TransferSpectrumPoints(const SpectrumDataSetT& data, double lo, double hi,
                                         double step, const SpectrumTransferOptionsT& options,
                                         std::span<const SpectrumPeakT> peaks) {
    SpectrumTransferT out;
    std::vector<bool> labelled;
    TransferSpectrumPoints(data, lo, hi, step, options, peaks, out, labelled);
    return out;
}

namespace {

// The transfer over the bins of a bin set, or over what stands in for them
// with the same lookups (GetLastBefore, GetFirstFrom, GetRange with start
// and end); null bins give no points. The peaks to label come from
// peaksAfterSweep, called once in any case: after the walk was worked out
// ahead (asked for blocks too), when what stands in for the bins can.
template <class Bins, class PeaksAfterSweep>
void TransferFrom(const Bins* bins, double lo, double hi, double step,
                  const SpectrumTransferOptionsT& options, LineBlockNormsT* blocks,
                  const PeaksAfterSweep& peaksAfterSweep, SpectrumTransferT& out,
                  std::vector<bool>& labelled) {
    out.Points.clear();
    out.FillX = out.FillY = out.FillPhase = 0;
    if (!bins || !(step > 0) || !std::isfinite(lo) || !std::isfinite(hi)) {
        peaksAfterSweep();
        return;
    }
    // Positions lie on multiples of step rather than at lo, so that shifting the view slightly
    // does not regroup the lines: lo 10.3 with step 0.5 starts at 10.0.
    double s = std::floor(lo / step) * step;
    // Plan gets the same start, step, end and position limit as the loop below; a change to the
    // loop has to be made here as well. Types without Plan are looked up directly.
    if constexpr (requires { bins->Plan(s, step, hi, kMaxTransferPositions, blocks); })
        bins->Plan(s, step, hi, kMaxTransferPositions, blocks);
    const std::span<const SpectrumPeakT> peaks = peaksAfterSweep();
    const bool unwrap = options.PhaseRange == 2;
    const bool phase0to360 = options.PhaseRange == 1 || unwrap;
    // Unwrapping starts from 0, so a first phase of 270 is shown as -90. Each later point follows
    // its predecessor, which makes the order of the add calls part of the result.
    double reference = 0;
    labelled.assign(peaks.size(), false);

    auto add = [&](double x, double amplitude, double phase, int peak) {
        SpectrumPointT p;
        p.X = x * options.XScale;
        p.Y = DisplayAmplitude(amplitude, options.AmpScale, options.dB);
        p.Phase = unwrap ? UnwrapPhase(reference, phase) : phase;
        p.Peak = peak;
        out.Points.push_back(p);
    };

    // The peak to label at position s: the largest candidate within one step,
    // when it is not labelled yet and the position's maximum matches it.
    auto findLabel = [&](double s, float maximum) -> int {
        // Peak frequencies are in the chart's unit, hence the scaling of the window before the
        // comparison; the break below also needs the peaks in ascending frequency.
        const auto lower = static_cast<float>((s - step) * options.XScale);
        const auto upper = static_cast<float>((s + step) * options.XScale);
        int best = -1;
        for (std::size_t k = 0; k < peaks.size(); ++k) {
            if (peaks[k].Frequency < lower)
                continue;
            if (peaks[k].Frequency >= upper)
                break;
            if (best < 0 || peaks[k].Amplitude > peaks[static_cast<std::size_t>(best)].Amplitude)
                best = static_cast<int>(k);
        }
        // The window spans two steps, so one peak is a candidate at neighbouring positions: with
        // step 1, a peak at 5.2 fits both 5 and 6. The flag gives it a single label.
        if (best < 0 || labelled[static_cast<std::size_t>(best)])
            return -1;
        const auto v = static_cast<float>(DisplayAmplitude(maximum, options.AmpScale, options.dB));
        // The amplitudes must agree within 0.1 percent: for a peak of 2.000 a maximum of 2.001
        // passes and 2.003 does not.
        const float ratio = v / peaks[static_cast<std::size_t>(best)].Amplitude;
        if (!(v > 0) || !(std::abs(ratio) > 0.999f && std::abs(ratio) < 1.001f))
            return -1;
        labelled[static_cast<std::size_t>(best)] = true;
        return best;
    };

    double lastAmplitude = 0, lastPhase = 0;
    bool lastEmpty = true;
    // A filled bin before the first position gives the curve its starting level at the left edge,
    // even when the first positions are empty.
    if (const auto r = bins->GetLastBefore(s); r.Count != 0) {
        lastAmplitude = std::abs(r.Maximum);
        lastPhase = BinPhase(r, phase0to360);
        lastEmpty = false;
        add(s, lastAmplitude, lastPhase, -1);
    }
    // One position per chart pixel is the intended use; the count bounds a
    // step far too small for the range (or one that no longer advances s).
    // The largest peak within the bins start .. end, the first of equal ones.
    auto findCovered = [&](double start, double end) -> int {
        // The range includes start and excludes end, so a peak on the border of two adjoining
        // ranges is taken once.
        const auto lower = static_cast<float>(start * options.XScale);
        const auto upper = static_cast<float>(end * options.XScale);
        int best = -1;
        for (std::size_t k = 0; k < peaks.size(); ++k) {
            if (peaks[k].Frequency < lower)
                continue;
            if (peaks[k].Frequency >= upper)
                break;
            if (best < 0 || peaks[k].Amplitude > peaks[static_cast<std::size_t>(best)].Amplitude)
                best = static_cast<int>(k);
        }
        return best;
    };

    for (unsigned k = 0; s <= hi && k < kMaxTransferPositions; ++k, s += step) {
        double start = 0, end = 0;
        const auto r = bins->GetRange(s, step, start, end);
        if (r.Count != 0) {
            const float maximum = std::abs(r.Maximum);
            const float minimum = std::abs(r.Minimum);
            const float phase = BinPhase(r, phase0to360);
            int peak = -1;
            if (options.LabelPeaks)
                peak = options.LabelInCoveredBins ? findCovered(start, end) : findLabel(s, maximum);
            // Maximum and minimum go to the same x, which draws the spread within one step as a
            // vertical stroke; a single value needs only one point.
            add(s, maximum, phase, peak);
            if (r.Count != 1)
                add(s, minimum, phase, -1);
            lastAmplitude = maximum;
            lastPhase = phase;
            lastEmpty = false;
        } else if (!lastEmpty) {
            // The first empty position repeats the last level and the following ones add nothing:
            // with data at 10 and 14 and step 1, points stand at 10, 11 and 14.
            add(s, lastAmplitude, lastPhase, -1);
            lastEmpty = true;
        }
    }
    if (const auto r = bins->GetFirstFrom(hi); r.Count != 0) {
        lastAmplitude = std::abs(r.Maximum);
        lastPhase = BinPhase(r, phase0to360);
        lastEmpty = false;
        add(hi + step, lastAmplitude, lastPhase, -1);
    }
    out.FillX = (hi + step) * options.XScale;
    // When the walk ended in empty positions and no bin follows, the fill values keep the zeros
    // set at the start.
    if (!lastEmpty) {
        out.FillY = DisplayAmplitude(lastAmplitude, options.AmpScale, options.dB);
        out.FillPhase = unwrap ? UnwrapPhase(reference, lastPhase) : lastPhase;
    }
}

} // namespace

void TransferSpectrumPoints(const SpectrumDataSetT& data, double lo, double hi, double step,
                            const SpectrumTransferOptionsT& options,
                            std::span<const SpectrumPeakT> peaks, SpectrumTransferT& out,
                            std::vector<bool>& labelled) {
    TransferFrom(
        data.BinSet(), lo, hi, step, options, nullptr, [peaks] { return peaks; }, out, labelled);
}

void TransferSpectrumLines(SpectrumDataSetT& data, double lo, double hi, double step,
                           const SpectrumTransferOptionsT& options,
                           std::span<const SpectrumPeakT> peaks, SpectrumTransferT& out,
                           std::vector<bool>& labelled) {
    TransferSpectrumLines(
        data, lo, hi, step, options, nullptr, [peaks] { return peaks; }, out, labelled);
}

void TransferSpectrumLines(SpectrumDataSetT& data, double lo, double hi, double step,
                           const SpectrumTransferOptionsT& options, LineBlockNormsT* blocks,
                           const std::function<std::span<const SpectrumPeakT>()>& peaksAfterSweep,
                           SpectrumTransferT& out, std::vector<bool>& labelled) {
    // Cleared ahead of both paths, so that norms left from an earlier call are not taken for this
    // one's.
    if (blocks != nullptr)
        blocks->Filled = false;
    if (const auto lines = data.LinesAsBins(lo, hi)) {
        TransferFrom(&*lines, lo, hi, step, options, blocks, peaksAfterSweep, out, labelled);
        return;
    }
    data.FillBins(lo, hi, blocks);
    TransferFrom(std::as_const(data).BinSet(), lo, hi, step, options, nullptr, peaksAfterSweep, out,
                 labelled);
}

bool CheckLimitSegments(const SpectrumDataSetT& data, std::span<const LimitSegmentT> segments,
                        bool logarithmic) {
    const double d = data.Spacing();
    const auto points = data.Points();
    if (!(d > 0) || points.empty())
        return false;
    const long long last = static_cast<long long>(points.size()) - 1;
    auto mag = [&](long long i) { return Magnitude(points[static_cast<std::size_t>(i)]); };

    for (const auto& seg : segments) {
        long long i0 = 0, i1 = 0;
        if (!ToIndex(std::ceil(seg.x1 / d), i0))
            continue;
        if (!ToIndex(std::floor(seg.x2 / d), i1))
            i1 = last;
        i0 = std::max(i0, 0LL);
        if (i1 < 0 || i1 > last)
            i1 = last;
        // Nothing of this segment lies on the spectrum.
        if (i0 > last)
            continue;
        const float y1 = seg.y1, y2 = seg.y2, x1 = seg.x1, x2 = seg.x2;
        const float ymax = std::max(y1, y2);
        // Ends that differ by less than a millionth count as a flat limit, such as 100 and
        // 100.00005. Two zero ends fail this strict test and go on to the branches below.
        if (std::abs(y1 - y2) < std::abs(ymax * 1e-6f)) {
            for (long long i = i0; i <= i1; ++i)
                if (mag(i) > ymax)
                    return true;
        } else if (std::abs(x1 - x2) < std::abs(std::max(x1, x2) * 1e-6f)) {
            // A vertical step has no slope to follow, so a single line is held against the higher
            // end.
            if (mag(i0) > ymax)
                return true;
        } else if (!logarithmic) {
            if (x2 == x1)
                continue;
            const float slope = (y2 - y1) / (x2 - x1);
            const float offset = y1 - slope * x1;
            for (long long i = i0; i <= i1; ++i)
                if (mag(i) > slope * static_cast<float>(static_cast<double>(i) * d) + offset)
                    return true;
        } else if (y1 <= 0 || y2 <= 0) {
            // An end at or below zero has no logarithm, so the ends are held against their own
            // values and the lines between them against zero.
            if (mag(i0) > y1)
                return true;
            for (long long i = i0 + 1; i < i1; ++i)
                if (mag(i) > 0)
                    return true;
            if (mag(i1) > y2)
                return true;
        } else {
            // Straight on a logarithmic amplitude axis means exponential in x: from (10, 1) to
            // (20, 100) the limit at 15 is 10, not 50.5.
            const double k = std::log(static_cast<double>(y2) / y1) / (x2 - x1);
            for (long long i = i0; i <= i1; ++i)
                if (mag(i) > y1 * std::exp((static_cast<double>(i) * d - x1) * k))
                    return true;
        }
    }
    return false;
}

UnicodeString FormatAxisValue(double x) {
    const double a = std::abs(x);
    // Decimals shrink as the whole part grows, so that at most seven digits appear: 999.5 becomes
    // 999.500 and 12345.6 keeps one decimal.
    int decimals = 0;
    if (a < 1000)
        decimals = 3;
    else if (a < 10000)
        decimals = 2;
    else if (a < 100000)
        decimals = 1;
    else if (a < 10000000)
        decimals = 0;
    else
        return ">9999999";
    return FloatToStrF(x, ffFixed, 7, decimals);
}
