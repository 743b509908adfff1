// Values binned over a continuous axis (frequency, speed or time). A bin set
// is a double-ended queue of bins of one width from an origin; each bin keeps
// one statistic record. The instruments that bin their data keep their
// records and data sets here, so the lookups exist once.
#pragma once

#include <algorithm>
#include <cmath>
#include <complex>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <limits>
#include <memory>
#include <span>
#include <vector>

// What a bin set needs of its record: a default-constructed record is the
// empty one, a record with Count 0 holds no data, and Combine merges another
// record into it (the range lookup).
template <class V>
concept BinRecordT = std::default_initializable<V> && requires(V a, const V b) {
    { a.Count != 0 } -> std::convertible_to<bool>;
    a.Combine(b);
};

// Smallest and largest value by magnitude, the complex sum and the count.
// The empty minimum is half the largest T in both parts, so any value is
// smaller and its magnitude still does not overflow.
template <class T> struct MinMaxValueT {
    std::complex<T> Minimum{std::numeric_limits<T>::max() / 2, std::numeric_limits<T>::max() / 2};
    std::complex<T> Maximum{};
    std::complex<T> Sum{};
    std::uint32_t Count = 0;

    // Squared magnitude in double: orders like the magnitude, without the
    // cost of an overflow-safe hypot on every binned line.
    static double Norm(std::complex<T> v) {
        const double re = static_cast<double>(v.real());
        const double im = static_cast<double>(v.imag());
        return re * re + im * im;
    }

    void Add(std::complex<T> v) { Combine(MinMaxValueT{v, v, v, 1}); }

    // A value replaces an extreme only when strictly beyond it, so among
    // equal magnitudes the earlier one stays.
    void Combine(const MinMaxValueT& b) {
        if (Norm(Maximum) < Norm(b.Maximum))
            Maximum = b.Maximum;
        if (Norm(Minimum) > Norm(b.Minimum))
            Minimum = b.Minimum;
        Sum += b.Sum;
        Count += b.Count;
    }
};

// Bins of width w from an origin; bin i covers [origin + i·w, origin + (i+1)·w).
// The queue grows at both ends and never shrinks.
template <BinRecordT V, class X = double> class DataBinSetT {
public:
    explicit DataBinSetT(X width) : width_(width) {}

    X Width() const { return width_; }
    X Origin() const { return origin_; }
    const std::deque<V>& Bins() const { return bins_; }

    // Every bin becomes empty; their number and the origin stay.
    void Reset() { std::fill(bins_.begin(), bins_.end(), V{}); }

    // The bin floor((x − origin)/w), added at either end as needed; the first
    // bin of an empty set puts the origin on the multiple of w at or below x.
    // Null when x gives no representable index (non-finite, far out of range,
    // or a zero width).
    V* BinFor(X x) {
        double k = std::floor((x - origin_) / width_);
        if (!(std::abs(k) <= std::numeric_limits<std::int32_t>::max()))
            return nullptr;
        if (bins_.empty()) {
            origin_ = k * width_;
            k = 0;
        }
        if (k < 0) {
            bins_.insert(bins_.begin(), static_cast<std::size_t>(-k), V{});
            origin_ += k * width_;
            k = 0;
        }
        const auto i = static_cast<std::size_t>(k);
        if (i >= bins_.size())
            bins_.resize(i + 1);
        return &bins_[i];
    }

    // The last non-empty bin strictly below the bin that holds x.
    V GetLastBefore(X x) const {
        const double n = LookupIndex(x, 0);
        if (!(n > 0))
            return V{};
        for (std::size_t i = Clamp(n); i-- > 0;)
            if (bins_[i].Count != 0)
                return bins_[i];
        return V{};
    }

    // The first non-empty bin from the bin that holds x on.
    V GetFirstFrom(X x) const {
        const double n = LookupIndex(x, 0);
        if (std::isnan(n))
            return V{};
        for (std::size_t i = Clamp(n); i < bins_.size(); ++i)
            if (bins_[i].Count != 0)
                return bins_[i];
        return V{};
    }

    // The bins from the one holding x up to, not including, the one holding
    // x + dx, combined in order into the empty record.
    V GetRange(X x, X dx) const {
        V r{};
        const double from = LookupIndex(x, 0);
        const double to = LookupIndex(x, dx);
        if (std::isnan(from) || std::isnan(to))
            return r;
        for (std::size_t i = Clamp(from), end = Clamp(to); i < end; ++i)
            r.Combine(bins_[i]);
        return r;
    }

private:
    // A position within a millionth of a bin below an edge counts as lying
    // in the upper bin, so positions computed as multiples of w find their bin.
    double LookupIndex(X x, X dx) const {
        return std::floor((x + 1e-6 * width_ - origin_ + dx) / width_);
    }

    // An index limited to 0 .. number of bins.
    std::size_t Clamp(double n) const {
        if (!(n > 0))
            return 0;
        return n >= static_cast<double>(bins_.size()) ? bins_.size() : static_cast<std::size_t>(n);
    }

    X width_;
    X origin_{};
    std::deque<V> bins_;
};

// The data set of an instrument; each instrument specialises the one it keeps.
template <class T, class Bin = MinMaxValueT<T>> class DataSetT;

// A complex spectrum: one (re, im) point per line at a fixed spacing, with an
// optional min/max binning of the lines for display.
template <> class DataSetT<float, MinMaxValueT<float>> {
public:
    using BinSetT = DataBinSetT<MinMaxValueT<float>, double>;

    // Points start at the smallest normal float, so a dB view of an untouched
    // line never takes the logarithm of 0.
    DataSetT(double spacing, unsigned count)
        : points_(count, std::complex<float>(std::numeric_limits<float>::min(), 0.0f)),
          spacing_(spacing), lastAbscissa_(count == 0 ? 0.0 : (count - 1) * spacing) {}

    std::span<std::complex<float>> Points() { return points_; }
    std::span<const std::complex<float>> Points() const { return points_; }
    unsigned Count() const { return static_cast<unsigned>(points_.size()); }
    double Spacing() const { return spacing_; }
    double LastAbscissa() const { return lastAbscissa_; }
    double BinWidth() const { return binWidth_; }
    BinSetT* BinSet() { return binSet_.get(); }
    const BinSetT* BinSet() const { return binSet_.get(); }

    // Scratch record of the position being drawn.
    MinMaxValueT<float>& Summary() { return summary_; }

    // A width above 0 replaces the bin set by an empty one of that width;
    // any other width changes nothing.
    void SetBinWidth(double width) {
        if (!(width > 0))
            return;
        binWidth_ = width;
        binSet_ = std::make_unique<BinSetT>(width);
    }

    // Bins the lines from floor(lo/spacing) to ceil(hi/spacing), clipped to
    // the spectrum, after emptying every bin. 0, or -105 without a bin set.
    int FillBins(double lo, double hi) {
        if (!binSet_)
            return -105;
        binSet_->Reset();
        if (!(spacing_ > 0) || points_.empty())
            return 0;
        const double first = std::max(0.0, std::floor(lo / spacing_));
        const double last =
            std::min(static_cast<double>(points_.size() - 1), std::ceil(hi / spacing_));
        if (!(first <= last))
            return 0;
        // Placed with the lookups' nudge: i·spacing rounds to just below the
        // bin edge for many lines, which would drop them one bin low.
        const double nudge = 1e-6 * binSet_->Width();
        for (auto i = static_cast<std::size_t>(first); i <= static_cast<std::size_t>(last); ++i)
            if (auto* bin = binSet_->BinFor(static_cast<double>(i) * spacing_ + nudge))
                bin->Add(points_[i]);
        return 0;
    }

private:
    std::vector<std::complex<float>> points_;
    double spacing_;
    double lastAbscissa_;
    std::unique_ptr<BinSetT> binSet_;
    double binWidth_ = 0.0;
    MinMaxValueT<float> summary_;
};
