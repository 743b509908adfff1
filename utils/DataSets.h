// Values binned over a continuous axis (frequency, speed or time). A bin set
// is a double-ended queue of bins of one width from an origin; each bin keeps
// one statistic record. The instruments that bin their data keep their
// records and data sets here, so the lookups exist once.
#pragma once

#include "Dsp.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <type_traits>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__SSE2__) && defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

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

// One sample of a time series: its value, then its time (days).
template <class T> struct YtValueT {
    T Value{};
    double Time = 0.0;
};

// Smallest and largest real value, their sum and count: a time series bin.
// The empty record has the largest finite T as minimum and its negative as
// maximum, so the first value replaces both.
template <class T> struct MinMaxSumValueT {
    T Minimum = std::numeric_limits<T>::max();
    T Maximum = -std::numeric_limits<T>::max();
    T Sum{};
    std::int32_t Count = 0;

    void Add(T v) {
        if (v < Minimum)
            Minimum = v;
        if (v > Maximum)
            Maximum = v;
        Sum += v;
        ++Count;
    }

    // A bin replaces an extreme only when strictly beyond it.
    void Combine(const MinMaxSumValueT& b) {
        if (b.Minimum < Minimum)
            Minimum = b.Minimum;
        if (b.Maximum > Maximum)
            Maximum = b.Maximum;
        Sum += b.Sum;
        Count += b.Count;
    }

    // 0 without values.
    double Mean() const { return Count == 0 ? 0.0 : static_cast<double>(Sum) / Count; }
};

// The OR of the bits of all values, the last value and the count: a bin of
// digital states. The empty record is all zero.
template <class T> struct OrValueT {
    T Bits{};
    T Last{};
    std::int32_t Count = 0;

    void Add(T v) {
        Bits |= v;
        Last = v;
        ++Count;
    }

    void Combine(const OrValueT& b) {
        Bits |= b.Bits;
        if (b.Count != 0)
            Last = b.Last;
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
    // Bin i, null past the last one.
    V* BinAt(std::size_t i) { return i < bins_.size() ? &bins_[i] : nullptr; }

    // For readers that restore a stored set: the width and origin as stored,
    // and the stored bins appended in order behind those already held.
    void SetWidth(X width) { width_ = width; }
    void SetOrigin(X origin) { origin_ = origin; }
    void PushBack(const V& bin) { bins_.push_back(bin); }

    // Every bin becomes empty; their number and the origin stay.
    void Reset() { std::fill(bins_.begin(), bins_.end(), V{}); }

    // The bin floor((x − origin)/w), added at either end as needed; the first
    // bin of an empty set puts the origin on the multiple of w at or below x.
    // Null when x gives no representable index (non-finite, far out of range,
    // or a zero width).
    V* BinFor(X x) {
        double k = IndexOf(x);
        if (std::isnan(k))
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

    // The number of bins the set would span once BinFor(x) has placed x;
    // NaN when x gives no bin.
    double SpanWith(X x) const {
        const double k = IndexOf(x);
        if (std::isnan(k) || bins_.empty())
            return std::isnan(k) ? k : 1.0;
        const auto n = static_cast<double>(bins_.size());
        return k < 0 ? n - k : std::max(n, k + 1);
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

    // The same, and where the combined bins begin and end: start is the
    // first bin's start (not below the origin), end the start of the bin
    // holding x + dx (not beyond the last bin's end). Both are 0 when x gives
    // no bin.
    V GetRange(X x, X dx, X& start, X& end) const {
        start = end = X{};
        const double from = LookupIndex(x, 0);
        const double to = LookupIndex(x, dx);
        if (std::isnan(from) || std::isnan(to))
            return V{};
        const double n = static_cast<double>(bins_.size());
        const double s = std::max(from, 0.0);
        const double e = to > 0 && to >= n ? n : to;
        start = static_cast<X>(s * width_ + origin_);
        end = static_cast<X>(e * width_ + origin_);
        return GetRange(x, dx);
    }

    // The last non-empty bin that starts before x, and its start; false
    // when there is none. A start within a millionth of a bin below x counts
    // as at x and is passed over.
    bool GetLastBefore(X x, V& bin, X& start) const {
        const double n = std::floor((x - 1e-6 * width_ - origin_) / width_);
        if (!(n >= 0) || bins_.empty())
            return false;
        const std::size_t last = bins_.size() - 1;
        std::size_t i = n >= static_cast<double>(last) ? last : static_cast<std::size_t>(n);
        for (++i; i-- > 0;)
            if (bins_[i].Count != 0) {
                bin = bins_[i];
                start = origin_ + static_cast<X>(i) * width_;
                return true;
            }
        return false;
    }

    // The first non-empty bin that starts after x, and its start; false when
    // there is none. A start within a millionth of a bin above x counts as
    // at x and is passed over.
    bool GetFirstFrom(X x, V& bin, X& start) const {
        const double n = std::ceil((x + 1e-6 * width_ - origin_) / width_);
        if (std::isnan(n))
            return false;
        for (std::size_t i = Clamp(n); i < bins_.size(); ++i)
            if (bins_[i].Count != 0) {
                bin = bins_[i];
                start = origin_ + static_cast<X>(i) * width_;
                return true;
            }
        return false;
    }

    // The first non-empty bin that starts at or after x: its count and
    // start; false and a count of 0 when there is none. Unlike GetFirstFrom
    // with a start, a bin starting within a millionth of a bin of x is found,
    // so a scan that goes on at the end of each bin found meets every filled
    // bin once.
    bool GetNextFrom(X x, std::int64_t& count, X& start) const {
        count = 0;
        const double n = std::ceil((x - origin_) / width_ - 1e-6);
        if (std::isnan(n))
            return false;
        for (std::size_t i = Clamp(n); i < bins_.size(); ++i)
            if (bins_[i].Count != 0) {
                count = static_cast<std::int64_t>(bins_[i].Count);
                start = origin_ + static_cast<X>(i) * width_;
                return true;
            }
        return false;
    }

    // Drops the bins that end at or before x; the origin moves on by the
    // whole bins dropped. Returns their number.
    std::size_t DropBefore(X x) {
        const double k = std::floor((x - origin_) / width_);
        if (!(k >= 1))
            return 0;
        const std::size_t n = Clamp(k);
        bins_.erase(bins_.begin(), bins_.begin() + static_cast<std::ptrdiff_t>(n));
        origin_ += static_cast<X>(n) * width_;
        return n;
    }

    // The bin index the lookups take for x + dx (see GetRange): a position
    // within a millionth of a bin below an edge counts as lying in the upper
    // bin, so positions computed as multiples of w find their bin. Public for
    // readers that stand in for the bins with the same lookups.
    double LookupIndex(X x, X dx) const {
        return std::floor((x + 1e-6 * width_ - origin_ + dx) / width_);
    }

    // An index limited to 0 .. number of bins.
    std::size_t Clamp(double n) const {
        if (!(n > 0))
            return 0;
        return n >= static_cast<double>(bins_.size()) ? bins_.size() : static_cast<std::size_t>(n);
    }

private:
    // floor((x − origin)/w), or NaN when that is no index of 32 bits.
    double IndexOf(X x) const {
        const double k = std::floor((x - origin_) / width_);
        return std::abs(k) <= std::numeric_limits<std::int32_t>::max()
                   ? k
                   : std::numeric_limits<double>::quiet_NaN();
    }

    X width_;
    X origin_{};
    std::deque<V> bins_;
};

// What a sweep over a spectrum's lines may hand back besides its records:
// the largest squared magnitude (as MinMaxValueT::Norm forms it) of each
// block of Size lines from line First on, over Count lines clipped to the
// spectrum (the last block may be shorter). A block's value starts at 0 and
// a line's replaces it only when greater, so lines that are not numbers are
// passed over. Filled tells whether the sweep that was asked gave them.
struct LineBlockNormsT {
    std::size_t First = 0;
    std::size_t Count = 0;
    std::size_t Size = 1;
    std::vector<double> Maxima;
    bool Filled = false;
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

    // Handing out the points or the bins for writing ends what BinsHold
    // tells: the caller may change them.
    std::span<std::complex<float>> Points() {
        binned_ = false;
        return points_;
    }
    std::span<const std::complex<float>> Points() const { return points_; }
    unsigned Count() const { return static_cast<unsigned>(points_.size()); }
    double Spacing() const { return spacing_; }
    double LastAbscissa() const { return lastAbscissa_; }
    double BinWidth() const { return binWidth_; }
    BinSetT* BinSet() {
        binned_ = false;
        return binSet_.get();
    }
    const BinSetT* BinSet() const { return binSet_.get(); }

    // True when the bins are those FillBins(lo, hi) left, with no new bin
    // width, no other fill and no hand-out of the points or bins for
    // writing since: a caller that would fill them so again may skip it.
    bool BinsHold(double lo, double hi) const {
        return binned_ && lo == binnedLo_ && hi == binnedHi_;
    }

    // Scratch record of the position being drawn.
    MinMaxValueT<float>& Summary() { return summary_; }

    // A width above 0 replaces the bin set by an empty one of that width;
    // any other width changes nothing.
    void SetBinWidth(double width) {
        if (!(width > 0))
            return;
        binWidth_ = width;
        binSet_ = std::make_unique<BinSetT>(width);
        binned_ = false;
    }

    // Bins the lines from floor(lo/spacing) to ceil(hi/spacing), clipped to
    // the spectrum, after emptying every bin. 0, or -105 without a bin set.
    // blocks, when given, are filled from the same sweep when the lines fall
    // into bins already held (else Filled stays false).
    int FillBins(double lo, double hi, LineBlockNormsT* blocks = nullptr) {
        if (blocks != nullptr)
            blocks->Filled = false;
        if (!binSet_)
            return -105;
        binned_ = true;
        binnedLo_ = lo;
        binnedHi_ = hi;
        if (!(spacing_ > 0) || points_.empty()) {
            binSet_->Reset();
            return 0;
        }
        const double first = std::max(0.0, std::floor(lo / spacing_));
        const double last =
            std::min(static_cast<double>(points_.size() - 1), std::ceil(hi / spacing_));
        if (!(first <= last)) {
            binSet_->Reset();
            return 0;
        }
        // Placed with the lookups' nudge: i·spacing rounds to just below the
        // bin edge for many lines, which would drop them one bin low.
        const double nudge = 1e-6 * binSet_->Width();
        const auto from = static_cast<std::size_t>(first);
        const auto to = static_cast<std::size_t>(last);
        if (FillHeldBins(from, to, nudge, blocks))
            return 0;
        binSet_->Reset();
        for (auto i = from; i <= to; ++i)
            if (auto* bin = binSet_->BinFor(static_cast<double>(i) * spacing_ + nudge))
                bin->Add(points_[i]);
        return 0;
    }

    // Stands in for the bins FillBins(lo, hi) would leave when each of them
    // holds at most one line (see LinesAsBins): the lookups of the bin set
    // that a display transfer makes, answered from the lines. A range of
    // such bins combined in order is the record of its lines added in turn,
    // so its lookups give the bin set's records bit for bit.
    class LineBinsT {
    public:
        using Bin = MinMaxValueT<float>;

        // As DataBinSetT::GetLastBefore(x).
        Bin GetLastBefore(double x) const {
            const double n = bins_->LookupIndex(x, 0);
            if (!(n > 0))
                return Bin{};
            const std::size_t i = LineStart(bins_->Clamp(n));
            return i > from_ ? CombineLines(points_ + (i - 1), 1) : Bin{};
        }

        // As DataBinSetT::GetFirstFrom(x).
        Bin GetFirstFrom(double x) const {
            const double n = bins_->LookupIndex(x, 0);
            if (std::isnan(n))
                return Bin{};
            const std::size_t i = LineStart(bins_->Clamp(n));
            return i <= to_ ? CombineLines(points_ + i, 1) : Bin{};
        }

        // A position of a walk that Plan worked out ahead.
        struct PlannedT {
            double x = 0.0;
            double start = 0.0;
            double end = 0.0;
            std::size_t first = 0;
            Bin record;
        };

        // Works out the ranges GetRange(x, dx) gives for x, x + dx, x + 2·dx
        // ... (each the sum of the one before) while x <= last, at most limit
        // of them: a walk over the lines that combines four positions at a
        // time. GetRange then hands them out as long as it is asked for them
        // in that order. blocks, when given, are filled from the same sweep.
        void Plan(double x, double dx, double last, unsigned limit,
                  LineBlockNormsT* blocks = nullptr) const {
            if (blocks != nullptr)
                blocks->Filled = false;
            if (plan_ == nullptr)
                return;
            std::vector<PlannedT>& plan = *plan_;
            plan.clear();
            next_ = 0;
            planStep_ = dx;
            for (unsigned k = 0; x <= last && k < limit; ++k, x += dx) {
                PlannedT p;
                p.x = x;
                std::size_t n = 0;
                Locate(x, dx, p.start, p.end, p.first, n);
                p.record.Count = static_cast<std::uint32_t>(n);
                plan.push_back(p);
            }
            LineSweepT sweep(points_, size_, blocks);
            for (std::size_t k = 0; k < plan.size(); k += kRunsSummed) {
                std::size_t first[kRunsSummed] = {}, n[kRunsSummed] = {};
                std::complex<float> sums[kRunsSummed];
                for (std::size_t j = 0; j < kRunsSummed && k + j < plan.size(); ++j) {
                    PlannedT& p = plan[k + j];
                    first[j] = p.first;
                    n[j] = p.record.Count;
                    sweep.Run(p.first, n[j], p.record);
                }
                // Slots past the last position repeat the first one, so
                // that they do not shorten the runs summed side by side.
                for (std::size_t j = plan.size() - k; j < kRunsSummed; ++j) {
                    first[j] = first[0];
                    n[j] = n[0];
                }
                SumsOfRuns(points_, first, n, sums);
                for (std::size_t j = 0; j < kRunsSummed && k + j < plan.size(); ++j)
                    plan[k + j].record.Sum = sums[j];
            }
            sweep.Finish();
        }

        // As DataBinSetT::GetRange(x, dx, start, end).
        Bin GetRange(double x, double dx, double& start, double& end) const {
            if (plan_ != nullptr && next_ < plan_->size()) {
                const PlannedT& p = (*plan_)[next_];
                if (p.x == x && dx == planStep_) {
                    ++next_;
                    start = p.start;
                    end = p.end;
                    return p.record;
                }
            }
            std::size_t first = 0, n = 0;
            Locate(x, dx, start, end, first, n);
            return CombineLines(points_ + first, n);
        }

    private:
        friend class DataSetT;
        LineBinsT(const BinSetT* bins, const std::complex<float>* points, std::size_t size,
                  double spacing, std::size_t from, std::size_t to, std::vector<PlannedT>* plan)
            : bins_(bins), points_(points), size_(size), spacing_(spacing),
              nudge_(1e-6 * bins->Width()), origin_(bins->Origin()), width_(bins->Width()),
              count_(bins->Bins().size()), from_(from), to_(to), plan_(plan) {}

        // The start and end GetRange(x, dx, start, end) gives and the lines
        // of its bins: n from first on.
        void Locate(double x, double dx, double& start, double& end, std::size_t& first,
                    std::size_t& n) const {
            start = end = 0.0;
            first = n = 0;
            const double from = bins_->LookupIndex(x, 0);
            const double to = bins_->LookupIndex(x, dx);
            if (std::isnan(from) || std::isnan(to))
                return;
            const double count = static_cast<double>(count_);
            const double s = std::max(from, 0.0);
            const double e = to > 0 && to >= count ? count : to;
            start = s * width_ + origin_;
            end = e * width_ + origin_;
            const std::size_t b0 = bins_->Clamp(from);
            const std::size_t b1 = bins_->Clamp(to);
            if (b0 >= b1)
                return;
            first = LineStart(b0);
            n = LineStart(b1) - first;
        }

        // The bin of line i as FillBins places it (from <= i <= to).
        std::size_t BinOf(std::size_t i) const {
            return static_cast<std::size_t>(
                (static_cast<double>(i) * spacing_ + nudge_ - origin_) / width_);
        }

        // The first line of from .. to whose bin is b or above (to + 1 when
        // none is): estimated, then moved over the lines on either side, so
        // the answer is the one a search line by line would give.
        std::size_t LineStart(std::size_t b) const {
            if (b == 0)
                return from_;
            // A walk's positions meet: the end of one is mostly the start of
            // the next.
            if (b == startBin_)
                return startLine_;
            startBin_ = b;
            startLine_ = FirstLineOf(b);
            return startLine_;
        }

        std::size_t FirstLineOf(std::size_t b) const {
            const double guess =
                std::ceil((origin_ + static_cast<double>(b) * width_ - nudge_) / spacing_);
            std::size_t i = from_;
            if (guess >= static_cast<double>(to_ + 1))
                i = to_ + 1;
            else if (guess > static_cast<double>(from_))
                i = static_cast<std::size_t>(guess);
            while (i > from_ && BinOf(i - 1) >= b)
                --i;
            while (i <= to_ && BinOf(i) < b)
                ++i;
            return i;
        }

        const BinSetT* bins_;
        const std::complex<float>* points_;
        std::size_t size_;
        double spacing_;
        double nudge_;
        double origin_;
        double width_;
        std::size_t count_;
        std::size_t from_;
        std::size_t to_;
        std::vector<PlannedT>* plan_;
        mutable std::size_t next_ = 0;
        mutable double planStep_ = 0.0;
        // The bin LineStart answered last (none at first) and its line.
        mutable std::size_t startBin_ = 0;
        mutable std::size_t startLine_ = 0;
    };

    // The lines standing in for the bins FillBins(lo, hi) would leave, when
    // that fill would write the bins held (no new bin) and each bin holds
    // at most one of the lines; empty otherwise. The bins are not touched
    // (whether a line shares its bin is worked out once per range and bin
    // set, then kept).
    std::optional<LineBinsT> LinesAsBins(double lo, double hi) {
        if (!binSet_ || !(spacing_ > 0) || points_.empty())
            return std::nullopt;
        const double first = std::max(0.0, std::floor(lo / spacing_));
        const double last =
            std::min(static_cast<double>(points_.size() - 1), std::ceil(hi / spacing_));
        if (!(first <= last))
            return std::nullopt;
        const auto from = static_cast<std::size_t>(first);
        const auto to = static_cast<std::size_t>(last);
        const BinSetT& bins = *binSet_;
        const std::size_t count = bins.Bins().size();
        const double nudge = 1e-6 * bins.Width();
        auto index = [&](std::size_t i) {
            return std::floor((static_cast<double>(i) * spacing_ + nudge - bins.Origin()) /
                              bins.Width());
        };
        // The conditions under which FillBins writes the bins held.
        if (count == 0 || !(index(from) >= 0) || !(index(to) < static_cast<double>(count)))
            return std::nullopt;
        LineBinsT view(&bins, points_.data(), points_.size(), spacing_, from, to, &linePlan_);
        const OneLineKeyT key{from, to, bins.Origin(), bins.Width(), count};
        if (!(oneLineKey_ == key)) {
            oneLineKey_ = key;
            oneLine_ = true;
            for (std::size_t i = from; i < to && oneLine_; ++i)
                oneLine_ = view.BinOf(i) < view.BinOf(i + 1);
        }
        if (!oneLine_)
            return std::nullopt;
        return view;
    }

    // The record of n lines added in turn to an empty one: the same
    // comparisons of squared magnitudes (the earlier of equal ones stays)
    // and the same sum in the same order.
    static MinMaxValueT<float> CombineLines(const std::complex<float>* p, std::size_t n) {
        MinMaxValueT<float> run;
        ExtremesOfLines(p, n, run);
        SumOfLines(p, n, run);
        return run;
    }

    // The sum and count of CombineLines(p, n) into an empty record.
    static void SumOfLines(const std::complex<float>* p, std::size_t n, MinMaxValueT<float>& run) {
        for (std::size_t k = 0; k < n; ++k)
            run.Sum += p[k];
        run.Count = static_cast<std::uint32_t>(n);
    }

    // A sweep over runs of lines in order (ExtremesOfLines of each) that
    // also fills the block norms asked for, so the lines are read once for
    // both. A run is swept in pieces cut at the block edges: each piece's
    // largest squared magnitude goes to its block, and its extremes are
    // combined into the run's record, the earlier of equal ones staying, as
    // one sweep of the run finds them. Lines of the blocks that no run
    // covers are swept for their blocks alone.
    class LineSweepT {
    public:
        LineSweepT(const std::complex<float>* points, std::size_t size, LineBlockNormsT* blocks)
            : points_(points), blocks_(blocks) {
            if (blocks_ == nullptr)
                return;
            blocks_->Filled = false;
            first_ = std::min(blocks_->First, size);
            end_ = first_ + std::min(blocks_->Count, size - first_);
            size_ = std::max<std::size_t>(blocks_->Size, 1);
            blocks_->Maxima.assign((end_ - first_ + size_ - 1) / size_, 0.0);
            swept_ = first_;
        }

        // The extremes of the n lines from first into run, whose extremes
        // are the empty record's.
        void Run(std::size_t first, std::size_t n, MinMaxValueT<float>& run) {
            if (blocks_ == nullptr) {
                ExtremesOfLines(points_ + first, n, run);
                return;
            }
            if (first > swept_)
                Pieces(swept_, std::min(first, end_), nullptr);
            Pieces(first, first + n, &run);
            swept_ = std::max(swept_, first + n);
        }

        // After the last run: the blocks' lines left over, and Filled.
        void Finish() {
            if (blocks_ == nullptr)
                return;
            Pieces(swept_, end_, nullptr);
            blocks_->Filled = true;
        }

    private:
        void Pieces(std::size_t from, std::size_t to, MinMaxValueT<float>* run) {
            using Bin = MinMaxValueT<float>;
#if defined(__SSE2__) && defined(__x86_64__) && defined(__GNUC__)
            if (run != nullptr && CutsInOneCall() && CutRun(from, to, *run))
                return;
#endif
            for (std::size_t i = from; i < to;) {
                std::size_t next = to;
                std::size_t block = 0;
                const bool inBlocks = i >= first_ && i < end_;
                if (i < first_)
                    next = std::min(to, first_);
                else if (inBlocks) {
                    block = (i - first_) / size_;
                    next = std::min({to, end_, first_ + (block + 1) * size_});
                }
                if (run != nullptr || inBlocks) {
                    Bin piece;
                    ExtremesOfLines(points_ + i, next - i, piece);
                    if (run != nullptr) {
                        if (Bin::Norm(run->Maximum) < Bin::Norm(piece.Maximum))
                            run->Maximum = piece.Maximum;
                        if (Bin::Norm(run->Minimum) > Bin::Norm(piece.Minimum))
                            run->Minimum = piece.Minimum;
                    }
                    if (inBlocks) {
                        double& m = blocks_->Maxima[block];
                        const double x = Bin::Norm(piece.Maximum);
                        m = x > m ? x : m;
                    }
                }
                i = next;
            }
        }

#if defined(__SSE2__) && defined(__x86_64__) && defined(__GNUC__)
        // The pieces of a run in one call of the four-lane form (false, with
        // nothing done, for a run of too many pieces).
        bool CutRun(std::size_t from, std::size_t to, MinMaxValueT<float>& run) {
            using Bin = MinMaxValueT<float>;
            constexpr std::size_t kMaxPieces = 32;
            std::size_t cuts[kMaxPieces];
            std::size_t block[kMaxPieces];
            double largest[kMaxPieces];
            std::size_t pieces = 0;
            for (std::size_t i = from; i < to; ++pieces) {
                if (pieces == kMaxPieces)
                    return false;
                std::size_t next = to;
                block[pieces] = kNoBlock;
                if (i < first_)
                    next = std::min(to, first_);
                else if (i < end_) {
                    block[pieces] = (i - first_) / size_;
                    next = std::min({to, end_, first_ + (block[pieces] + 1) * size_});
                }
                cuts[pieces] = next - from;
                i = next;
            }
            double top = Bin::Norm(run.Maximum), bottom = Bin::Norm(run.Minimum);
            const double topStart = top, bottomStart = bottom;
            std::size_t topAt = 0, bottomAt = 0;
            ExtremesCutAvx2(reinterpret_cast<const float*>(points_ + from), cuts, pieces, largest,
                            top, topAt, bottom, bottomAt);
            if (topStart < top)
                run.Maximum = points_[from + topAt];
            if (bottomStart > bottom)
                run.Minimum = points_[from + bottomAt];
            for (std::size_t k = 0; k < pieces; ++k)
                if (block[k] != kNoBlock) {
                    double& m = blocks_->Maxima[block[k]];
                    m = largest[k] > m ? largest[k] : m;
                }
            return true;
        }
        static constexpr std::size_t kNoBlock = ~std::size_t{0};
#endif

        const std::complex<float>* points_;
        LineBlockNormsT* blocks_;
        std::size_t first_ = 0;
        std::size_t end_ = 0;
        std::size_t size_ = 1;
        std::size_t swept_ = 0;
    };

    // The extremes of CombineLines(p, n) into an empty record.
    static void ExtremesOfLines(const std::complex<float>* p, std::size_t n,
                                MinMaxValueT<float>& run) {
        using Bin = MinMaxValueT<float>;
        double maxNorm = Bin::Norm(run.Maximum);
        double minNorm = Bin::Norm(run.Minimum);
#if defined(__SSE2__)
        if (n >= 8) {
            // The largest and smallest squared magnitude in the vector lanes
            // (max(x, m) is x only when x > m, min likewise: values that are
            // not numbers are passed over as by the comparisons), each with
            // the line where its lane first reached it; the first line of an
            // extreme is then the earlier of the lanes that reached it.
            const float* parts = reinterpret_cast<const float*>(p);
#if defined(__x86_64__) && defined(__GNUC__)
            static const bool avx512 = DspIsaRuns(DspIsa::Avx512);
            static const bool avx2 = DspIsaRuns(DspIsa::Avx) && __builtin_cpu_supports("avx2");
            if (avx512 || avx2) {
                std::size_t i = 0;
                double top = maxNorm, bottom = minNorm;
                std::size_t topAt = 0, bottomAt = 0;
                if (avx512)
                    ExtremesAvx512(parts, n, i, top, topAt, bottom, bottomAt);
                else
                    ExtremesAvx2(parts, n, i, top, topAt, bottom, bottomAt);
                for (; i < n; ++i) {
                    const double norm = Bin::Norm(p[i]);
                    if (top < norm) {
                        top = norm;
                        topAt = i;
                    }
                    if (bottom > norm) {
                        bottom = norm;
                        bottomAt = i;
                    }
                }
                if (maxNorm < top)
                    run.Maximum = p[topAt];
                if (minNorm > bottom)
                    run.Minimum = p[bottomAt];
                return;
            }
#endif
            __m128d mx = _mm_set1_pd(maxNorm);
            __m128d mn = _mm_set1_pd(minNorm);
            __m128d at = _mm_set_pd(1.0, 0.0);
            __m128d mxAt = _mm_setzero_pd();
            __m128d mnAt = _mm_setzero_pd();
            const __m128d two = _mm_set1_pd(2.0);
            std::size_t i = 0;
            for (; i + 2 <= n; i += 2) {
                const __m128 lines = _mm_loadu_ps(parts + 2 * i);
                const __m128d l0 = _mm_cvtps_pd(lines);
                const __m128d l1 = _mm_cvtps_pd(_mm_movehl_ps(lines, lines));
                const __m128d q0 = _mm_mul_pd(l0, l0);
                const __m128d q1 = _mm_mul_pd(l1, l1);
                const __m128d norms =
                    _mm_add_pd(_mm_unpacklo_pd(q0, q1), _mm_unpackhi_pd(q0, q1));
                const __m128d up = _mm_cmpgt_pd(norms, mx);
                const __m128d down = _mm_cmplt_pd(norms, mn);
                mx = _mm_max_pd(norms, mx);
                mn = _mm_min_pd(norms, mn);
                mxAt = _mm_or_pd(_mm_and_pd(up, at), _mm_andnot_pd(up, mxAt));
                mnAt = _mm_or_pd(_mm_and_pd(down, at), _mm_andnot_pd(down, mnAt));
                at = _mm_add_pd(at, two);
            }
            alignas(16) double hi[2], lo[2], hiAt[2], loAt[2];
            _mm_store_pd(hi, mx);
            _mm_store_pd(lo, mn);
            _mm_store_pd(hiAt, mxAt);
            _mm_store_pd(loAt, mnAt);
            // A lane whose extreme is the starting value has no line for it;
            // then neither has the other lane, or it is not the extreme.
            const int hiLane = hi[1] > hi[0] || (hi[1] == hi[0] && hiAt[1] < hiAt[0]) ? 1 : 0;
            const int loLane = lo[1] < lo[0] || (lo[1] == lo[0] && loAt[1] < loAt[0]) ? 1 : 0;
            double top = hi[hiLane];
            double bottom = lo[loLane];
            auto topAt = static_cast<std::size_t>(hiAt[hiLane]);
            auto bottomAt = static_cast<std::size_t>(loAt[loLane]);
            for (; i < n; ++i) {
                const double norm = Bin::Norm(p[i]);
                if (top < norm) {
                    top = norm;
                    topAt = i;
                }
                if (bottom > norm) {
                    bottom = norm;
                    bottomAt = i;
                }
            }
            if (maxNorm < top)
                run.Maximum = p[topAt];
            if (minNorm > bottom)
                run.Minimum = p[bottomAt];
            return;
        }
#endif
        for (std::size_t i = 0; i < n; ++i) {
            const std::complex<float> v = p[i];
            const double norm = Bin::Norm(v);
            if (maxNorm < norm) {
                run.Maximum = v;
                maxNorm = norm;
            }
            if (minNorm > norm) {
                run.Minimum = v;
                minNorm = norm;
            }
        }
    }

#if defined(__SSE2__) && defined(__x86_64__) && defined(__GNUC__)
    // The squared magnitudes of four lines, as the lines 0, 2, 1, 3.
    __attribute__((target("avx2"), always_inline)) static inline __m256d
    FourNormsAvx2(const float* parts) {
        const __m256 lines = _mm256_loadu_ps(parts);
        const __m256d l0 = _mm256_cvtps_pd(_mm256_castps256_ps128(lines));
        const __m256d l1 = _mm256_cvtps_pd(_mm256_extractf128_ps(lines, 1));
        return _mm256_hadd_pd(_mm256_mul_pd(l0, l0), _mm256_mul_pd(l1, l1));
    }

    // Four lines of ExtremesAvx2, their squared magnitudes norms, into one
    // set of its lanes.
    __attribute__((target("avx2"), always_inline)) static inline void
    ExtremesStepAvx2(__m256d norms, __m256d& mx, __m256d& mn, __m256d& at, __m256d& mxAt,
                     __m256d& mnAt, __m256d advance) {
        const __m256d up = _mm256_cmp_pd(norms, mx, _CMP_GT_OQ);
        const __m256d down = _mm256_cmp_pd(norms, mn, _CMP_LT_OQ);
        mx = _mm256_max_pd(norms, mx);
        mn = _mm256_min_pd(norms, mn);
        mxAt = _mm256_blendv_pd(mxAt, at, up);
        mnAt = _mm256_blendv_pd(mnAt, at, down);
        at = _mm256_add_pd(at, advance);
    }

    // Whether ExtremesOfLines takes the four-lane form.
    static bool CutsInOneCall() {
        static const bool avx512 = DspIsaRuns(DspIsa::Avx512);
        static const bool avx2 = DspIsaRuns(DspIsa::Avx) && __builtin_cpu_supports("avx2");
        return avx2 && !avx512;
    }

    // ExtremesAvx2 over all the lines 0 .. cuts[pieces − 1] − 1 of a run
    // cut into pieces that end at cuts[0] < cuts[1] < ..., which also hands
    // back each piece's largest squared magnitude (from 0, lines that are
    // not numbers passed over) in largest. The squares in float decide where
    // they cannot be wrong (ScreenCutAvx2); else the squares in double do.
    __attribute__((target("avx2"))) static void
    ExtremesCutAvx2(const float* parts, const std::size_t* cuts, std::size_t pieces,
                    double* largest, double& top, std::size_t& topAt, double& bottom,
                    std::size_t& bottomAt) {
        if (!ScreenCutAvx2(parts, cuts, pieces, largest, top, topAt, bottom, bottomAt))
            ExtremesCutExactAvx2(parts, cuts, pieces, largest, top, topAt, bottom, bottomAt);
    }

    // The extremes of ExtremesCutAvx2 from the squares in float, eight lines
    // a vector, when that cannot differ from the squares in double: false,
    // with nothing handed back, when it might. A square in float lies within
    // 2^-22 of the one in double (three roundings), less what underflow
    // loses, so a line whose float square is the largest of a piece by more
    // than 2^-18 over every other line's, within 2^-100 .. 2^100, is the
    // line of the largest square in double as well, and likewise for the
    // smallest of the run (with a margin for subnormals). Ties and near ties
    // are left to the squares in double; so are runs of 2^31 lines or more.
    __attribute__((target("avx2"))) static bool
    ScreenCutAvx2(const float* parts, const std::size_t* cuts, std::size_t pieces, double* largest,
                  double& top, std::size_t& topAt, double& bottom, std::size_t& bottomAt) {
        if (pieces == 0 || cuts[pieces - 1] >= (std::size_t{1} << 31))
            return false;
        constexpr double kLow = 0x1p-100, kHigh = 0x1p100;
        const __m256 none = _mm256_set1_ps(-1.0f);
        const __m256 inf = _mm256_set1_ps(std::numeric_limits<float>::infinity());
        const __m256 nan = _mm256_set1_ps(std::numeric_limits<float>::quiet_NaN());
        // The lines of the lanes, as the parts' pairs fall: 0, 1, 4, 5, 2, 3, 6, 7.
        const __m256i order = _mm256_setr_epi32(0, 1, 4, 5, 2, 3, 6, 7);
        const __m256i iota = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
        const __m256i eight = _mm256_set1_epi32(8);
        // Each lane's smallest square over the run, its line, the next smallest.
        __m256 lo = inf, lo2 = inf;
        __m256i loAt = _mm256_setzero_si256();
        double runTop = top;
        std::size_t runTopAt = 0;
        bool anyNumber = false;
        std::size_t i = 0;
        for (std::size_t p = 0; p < pieces; ++p) {
            const std::size_t end = cuts[p];
            __m256 hi = none, hi2 = none;
            __m256i hiAt = _mm256_setzero_si256();
            __m256i at = _mm256_add_epi32(order, _mm256_set1_epi32(static_cast<int>(i)));
            for (; i + 8 <= end; i += 8) {
                // The sweep stops between runs for their sums: the lines
                // ahead are asked for meanwhile.
                _mm_prefetch(reinterpret_cast<const char*>(parts + 2 * i) + kPrefetchAhead,
                             _MM_HINT_T0);
                ScreenStepAvx2(
                    SquaresAvx2(_mm256_loadu_ps(parts + 2 * i), _mm256_loadu_ps(parts + 2 * i + 8)),
                    hi, hi2, hiAt, lo, lo2, loAt, at, eight);
            }
            if (i < end) {
                // The lines short of an eight, read under a mask (nothing
                // past the piece is touched); the lanes past them hold no number.
                const int left = static_cast<int>(end - i);
                const __m256i maskA = _mm256_cmpgt_epi32(_mm256_set1_epi32(2 * left), iota);
                const __m256i maskB = _mm256_cmpgt_epi32(_mm256_set1_epi32(2 * left - 8), iota);
                const __m256 x = SquaresAvx2(_mm256_maskload_ps(parts + 2 * i, maskA),
                                             _mm256_maskload_ps(parts + 2 * i + 8, maskB));
                const __m256i valid = _mm256_cmpgt_epi32(_mm256_set1_epi32(left), order);
                ScreenStepAvx2(_mm256_blendv_ps(nan, x, _mm256_castsi256_ps(valid)), hi, hi2, hiAt,
                               lo, lo2, loAt, at, eight);
                i = end;
            }
            // The piece's largest square over the lanes, its lane, the next.
            const __m256 most = MaxOfLanes(hi);
            const __m256 atMost = _mm256_cmp_ps(hi, most, _CMP_EQ_OQ);
            const int lanes = _mm256_movemask_ps(atMost);
            const float m = _mm_cvtss_f32(_mm256_castps256_ps128(most));
            if (m < 0.0f) { // no line is a number
                largest[p] = 0.0;
                continue;
            }
            const float next = _mm_cvtss_f32(_mm256_castps256_ps128(
                MaxOfLanes(_mm256_max_ps(_mm256_blendv_ps(hi, none, atMost), hi2))));
            if (__builtin_popcount(static_cast<unsigned>(lanes)) != 1 ||
                !(m >= kLow && m <= kHigh) ||
                !(static_cast<double>(next) < static_cast<double>(m) * (1.0 - 0x1p-18)))
                return false;
            alignas(32) std::int32_t hAt[8];
            _mm256_store_si256(reinterpret_cast<__m256i*>(hAt), hiAt);
            const auto mostAt =
                static_cast<std::size_t>(hAt[__builtin_ctz(static_cast<unsigned>(lanes))]);
            anyNumber = true;
            const double norm = MinMaxValueT<float>::Norm(LineAt(parts, mostAt));
            largest[p] = norm;
            if (norm > runTop) {
                runTop = norm;
                runTopAt = mostAt;
            }
        }
        double runBottom = bottom;
        std::size_t runBottomAt = 0;
        // Squares that overflow in float pass the smallest by (far above any
        // within the bounds); when no line is a number there is none.
        if (anyNumber) {
            const __m256 least = MinOfLanes(lo);
            const __m256 atLeast = _mm256_cmp_ps(lo, least, _CMP_EQ_OQ);
            const int lanes = _mm256_movemask_ps(atLeast);
            const float m = _mm_cvtss_f32(_mm256_castps256_ps128(least));
            const float next = _mm_cvtss_f32(_mm256_castps256_ps128(
                MinOfLanes(_mm256_min_ps(_mm256_blendv_ps(lo, inf, atLeast), lo2))));
            if (__builtin_popcount(static_cast<unsigned>(lanes)) != 1 || !(m <= kHigh) ||
                !(static_cast<double>(next) > static_cast<double>(m) * (1.0 + 0x1p-18) + 0x1p-120))
                return false;
            alignas(32) std::int32_t lAt[8];
            _mm256_store_si256(reinterpret_cast<__m256i*>(lAt), loAt);
            const auto leastAt =
                static_cast<std::size_t>(lAt[__builtin_ctz(static_cast<unsigned>(lanes))]);
            const double norm = MinMaxValueT<float>::Norm(LineAt(parts, leastAt));
            if (norm < runBottom) {
                runBottom = norm;
                runBottomAt = leastAt;
            }
        }
        top = runTop;
        topAt = runTopAt;
        bottom = runBottom;
        bottomAt = runBottomAt;
        return true;
    }

    // How far ahead of its lines the sweep asks for the next ones (bytes).
    static constexpr std::size_t kPrefetchAhead = 4096;

    // The squares in float of the eight lines whose parts are in a and b,
    // in the lanes as the lines 0, 1, 4, 5, 2, 3, 6, 7.
    __attribute__((target("avx2"), always_inline)) static inline __m256 SquaresAvx2(__m256 a,
                                                                                    __m256 b) {
        const __m256 re = _mm256_shuffle_ps(a, b, 0x88);
        const __m256 im = _mm256_shuffle_ps(a, b, 0xDD);
        return _mm256_add_ps(_mm256_mul_ps(re, re), _mm256_mul_ps(im, im));
    }

    // Eight squares x into the lanes of ScreenCutAvx2: each lane's largest,
    // its line and the next largest, its smallest, line and next smallest.
    // A square that is no number changes nothing: the next largest is the
    // larger of it and the smaller of x and the largest, and that smaller
    // one is then no number (the same for the smallest).
    __attribute__((target("avx2"), always_inline)) static inline void
    ScreenStepAvx2(__m256 x, __m256& hi, __m256& hi2, __m256i& hiAt, __m256& lo, __m256& lo2,
                   __m256i& loAt, __m256i& at, __m256i advance) {
        const __m256 up = _mm256_cmp_ps(x, hi, _CMP_GT_OQ);
        hi2 = _mm256_max_ps(_mm256_min_ps(hi, x), hi2);
        hi = _mm256_max_ps(x, hi);
        hiAt = _mm256_castps_si256(
            _mm256_blendv_ps(_mm256_castsi256_ps(hiAt), _mm256_castsi256_ps(at), up));
        const __m256 down = _mm256_cmp_ps(x, lo, _CMP_LT_OQ);
        lo2 = _mm256_min_ps(_mm256_max_ps(lo, x), lo2);
        lo = _mm256_min_ps(x, lo);
        loAt = _mm256_castps_si256(
            _mm256_blendv_ps(_mm256_castsi256_ps(loAt), _mm256_castsi256_ps(at), down));
        at = _mm256_add_epi32(at, advance);
    }

    // The largest and the smallest of eight lanes, in every lane (of lanes
    // that are numbers).
    __attribute__((target("avx2"), always_inline)) static inline __m256 MaxOfLanes(__m256 v) {
        v = _mm256_max_ps(v, _mm256_permute2f128_ps(v, v, 1));
        v = _mm256_max_ps(v, _mm256_permute_ps(v, 0x4E));
        return _mm256_max_ps(v, _mm256_permute_ps(v, 0xB1));
    }
    __attribute__((target("avx2"), always_inline)) static inline __m256 MinOfLanes(__m256 v) {
        v = _mm256_min_ps(v, _mm256_permute2f128_ps(v, v, 1));
        v = _mm256_min_ps(v, _mm256_permute_ps(v, 0x4E));
        return _mm256_min_ps(v, _mm256_permute_ps(v, 0xB1));
    }

    static std::complex<float> LineAt(const float* parts, std::size_t i) {
        return {parts[2 * i], parts[2 * i + 1]};
    }

    // ExtremesCutAvx2 from the squares in double: the lanes run on over the
    // cuts, the lines of a piece short of a whole eight are compared one by
    // one, and the earliest line of an extreme is found over the lanes and
    // those.
    __attribute__((target("avx2"))) static void
    ExtremesCutExactAvx2(const float* parts, const std::size_t* cuts, std::size_t pieces,
                         double* largest, double& top, std::size_t& topAt, double& bottom,
                         std::size_t& bottomAt) {
        __m256d mx[2] = {_mm256_set1_pd(top), _mm256_set1_pd(top)};
        __m256d mn[2] = {_mm256_set1_pd(bottom), _mm256_set1_pd(bottom)};
        __m256d mxAt[2] = {_mm256_setzero_pd(), _mm256_setzero_pd()};
        __m256d mnAt[2] = {_mm256_setzero_pd(), _mm256_setzero_pd()};
        // The sums of pairs come out as the lines 0, 2, 1, 3.
        const __m256d base[2] = {_mm256_set_pd(3.0, 1.0, 2.0, 0.0),
                                 _mm256_set_pd(7.0, 5.0, 6.0, 4.0)};
        const __m256d eight = _mm256_set1_pd(8.0);
        double oneTop = top, oneBottom = bottom;
        std::size_t oneTopAt = 0, oneBottomAt = 0;
        std::size_t i = 0;
        for (std::size_t p = 0; p < pieces; ++p) {
            const std::size_t end = cuts[p];
            const __m256d from = _mm256_set1_pd(static_cast<double>(i));
            __m256d at[2] = {_mm256_add_pd(base[0], from), _mm256_add_pd(base[1], from)};
            __m256d most[2] = {_mm256_setzero_pd(), _mm256_setzero_pd()};
            for (; i + 8 <= end; i += 8)
                for (int k = 0; k < 2; ++k) {
                    const __m256d norms = FourNormsAvx2(parts + 2 * i + 8 * k);
                    ExtremesStepAvx2(norms, mx[k], mn[k], at[k], mxAt[k], mnAt[k], eight);
                    most[k] = _mm256_max_pd(norms, most[k]);
                }
            alignas(32) double lanes[4];
            _mm256_store_pd(lanes, _mm256_max_pd(most[0], most[1]));
            double m = 0.0;
            for (const double x : lanes)
                m = x > m ? x : m;
            for (; i < end; ++i) {
                const double re = parts[2 * i], im = parts[2 * i + 1];
                const double norm = re * re + im * im;
                if (oneTop < norm) {
                    oneTop = norm;
                    oneTopAt = i;
                }
                if (oneBottom > norm) {
                    oneBottom = norm;
                    oneBottomAt = i;
                }
                m = norm > m ? norm : m;
            }
            largest[p] = m;
        }
        alignas(32) double hi[8], lo[8], hiAt[8], loAt[8];
        for (int k = 0; k < 2; ++k) {
            _mm256_store_pd(hi + 4 * k, mx[k]);
            _mm256_store_pd(lo + 4 * k, mn[k]);
            _mm256_store_pd(hiAt + 4 * k, mxAt[k]);
            _mm256_store_pd(loAt + 4 * k, mnAt[k]);
        }
        top = oneTop;
        topAt = oneTopAt;
        bottom = oneBottom;
        bottomAt = oneBottomAt;
        for (int l = 0; l < 8; ++l) {
            const auto hAt = static_cast<std::size_t>(hiAt[l]);
            const auto lAt = static_cast<std::size_t>(loAt[l]);
            if (hi[l] > top || (hi[l] == top && hAt < topAt)) {
                top = hi[l];
                topAt = hAt;
            }
            if (lo[l] < bottom || (lo[l] == bottom && lAt < bottomAt)) {
                bottom = lo[l];
                bottomAt = lAt;
            }
        }
    }

    // (The vector forms are public so that a test can hold each one the CPU
    // has against the plain comparisons.)
    // The lanes of ExtremesOfLines, four lines a set of lanes, over the lines
    // 0 .. done − 1 (n less its last n mod 4): top and bottom start as the
    // empty record's squared magnitudes and become the largest and smallest
    // reached, topAt and bottomAt their first lines (unset while an extreme
    // stays at its start).
    __attribute__((target("avx2"))) static void ExtremesAvx2(const float* parts, std::size_t n,
                                                            std::size_t& done, double& top,
                                                            std::size_t& topAt, double& bottom,
                                                            std::size_t& bottomAt) {
        // Two sets of lanes, for the lines i .. i + 3 and i + 4 .. i + 7, so
        // that the chains of comparisons of the one need not wait for the
        // other's; the earliest line of an extreme is found over all eight.
        __m256d mx[2] = {_mm256_set1_pd(top), _mm256_set1_pd(top)};
        __m256d mn[2] = {_mm256_set1_pd(bottom), _mm256_set1_pd(bottom)};
        // The sums of pairs come out as the lines 0, 2, 1, 3.
        __m256d at[2] = {_mm256_set_pd(3.0, 1.0, 2.0, 0.0), _mm256_set_pd(7.0, 5.0, 6.0, 4.0)};
        __m256d mxAt[2] = {_mm256_setzero_pd(), _mm256_setzero_pd()};
        __m256d mnAt[2] = {_mm256_setzero_pd(), _mm256_setzero_pd()};
        const __m256d eight = _mm256_set1_pd(8.0);
        std::size_t i = 0;
        for (; i + 8 <= n; i += 8) {
            ExtremesStepAvx2(FourNormsAvx2(parts + 2 * i), mx[0], mn[0], at[0], mxAt[0], mnAt[0],
                             eight);
            ExtremesStepAvx2(FourNormsAvx2(parts + 2 * i + 8), mx[1], mn[1], at[1], mxAt[1],
                             mnAt[1], eight);
        }
        if (i + 4 <= n) {
            ExtremesStepAvx2(FourNormsAvx2(parts + 2 * i), mx[0], mn[0], at[0], mxAt[0], mnAt[0],
                             eight);
            i += 4;
        }
        done = i;
        alignas(32) double hi[8], lo[8], hiAt[8], loAt[8];
        for (int s = 0; s < 2; ++s) {
            _mm256_store_pd(hi + 4 * s, mx[s]);
            _mm256_store_pd(lo + 4 * s, mn[s]);
            _mm256_store_pd(hiAt + 4 * s, mxAt[s]);
            _mm256_store_pd(loAt + 4 * s, mnAt[s]);
        }
        // A lane whose extreme is the starting value has no line for it;
        // then it is not the extreme, or no lane has a line for it.
        int hiLane = 0, loLane = 0;
        for (int l = 1; l < 8; ++l) {
            if (hi[l] > hi[hiLane] || (hi[l] == hi[hiLane] && hiAt[l] < hiAt[hiLane]))
                hiLane = l;
            if (lo[l] < lo[loLane] || (lo[l] == lo[loLane] && loAt[l] < loAt[loLane]))
                loLane = l;
        }
        top = hi[hiLane];
        bottom = lo[loLane];
        topAt = static_cast<std::size_t>(hiAt[hiLane]);
        bottomAt = static_cast<std::size_t>(loAt[loLane]);
    }
#endif

#if defined(__SSE2__) && defined(__x86_64__) && defined(__GNUC__)
    // The same eight lines at a time (done: n less its last n mod 8).
    // Zero-masked forms: the plain ones trip a false warning of GCC 12
    // about their undefined pass-through value.
    __attribute__((target("avx512f"))) static void ExtremesAvx512(const float* parts,
                                                                 std::size_t n,
                                                                 std::size_t& done, double& top,
                                                                 std::size_t& topAt,
                                                                 double& bottom,
                                                                 std::size_t& bottomAt) {
        __m512d mx = _mm512_set1_pd(top);
        __m512d mn = _mm512_set1_pd(bottom);
        __m512d at = _mm512_set_pd(7.0, 6.0, 5.0, 4.0, 3.0, 2.0, 1.0, 0.0);
        __m512d mxAt = _mm512_setzero_pd();
        __m512d mnAt = _mm512_setzero_pd();
        const __m512d eight = _mm512_set1_pd(8.0);
        const __m512i evens = _mm512_set_epi64(14, 12, 10, 8, 6, 4, 2, 0);
        const __m512i odds = _mm512_set_epi64(15, 13, 11, 9, 7, 5, 3, 1);
        std::size_t i = 0;
        for (; i + 8 <= n; i += 8) {
            const __m512d l0 = _mm512_maskz_cvtps_pd(0xFF, _mm256_loadu_ps(parts + 2 * i));
            const __m512d l1 = _mm512_maskz_cvtps_pd(0xFF, _mm256_loadu_ps(parts + 2 * i + 8));
            const __m512d q0 = _mm512_mul_pd(l0, l0);
            const __m512d q1 = _mm512_mul_pd(l1, l1);
            const __m512d norms = _mm512_add_pd(_mm512_permutex2var_pd(q0, evens, q1),
                                                _mm512_permutex2var_pd(q0, odds, q1));
            const __mmask8 up = _mm512_cmp_pd_mask(norms, mx, _CMP_GT_OQ);
            const __mmask8 down = _mm512_cmp_pd_mask(norms, mn, _CMP_LT_OQ);
            mx = _mm512_maskz_max_pd(0xFF, norms, mx);
            mn = _mm512_maskz_min_pd(0xFF, norms, mn);
            mxAt = _mm512_mask_mov_pd(mxAt, up, at);
            mnAt = _mm512_mask_mov_pd(mnAt, down, at);
            at = _mm512_add_pd(at, eight);
        }
        done = i;
        alignas(64) double hi[8], lo[8], hiAt[8], loAt[8];
        _mm512_store_pd(hi, mx);
        _mm512_store_pd(lo, mn);
        _mm512_store_pd(hiAt, mxAt);
        _mm512_store_pd(loAt, mnAt);
        int hiLane = 0, loLane = 0;
        for (int l = 1; l < 8; ++l) {
            if (hi[l] > hi[hiLane] || (hi[l] == hi[hiLane] && hiAt[l] < hiAt[hiLane]))
                hiLane = l;
            if (lo[l] < lo[loLane] || (lo[l] == lo[loLane] && loAt[l] < loAt[loLane]))
                loLane = l;
        }
        top = hi[hiLane];
        bottom = lo[loLane];
        topAt = static_cast<std::size_t>(hiAt[hiLane]);
        bottomAt = static_cast<std::size_t>(loAt[loLane]);
    }
#endif

    // Runs of lines summed side by side.
    static constexpr std::size_t kRunsSummed = 16;

#if defined(__SSE2__) && defined(__x86_64__) && defined(__GNUC__)
    // The lines 0 .. done − 1 of SumsOfRuns (common less its last common mod
    // 4) with four runs a vector: four lines of each of four runs are read
    // at once and turned so that each addition takes the next line of every
    // run; the sums into lanes as SumsOfRuns keeps them.
    __attribute__((target("avx2"))) static std::size_t SumsOfRunsAvx2(const std::complex<float>* p,
                                                                      const std::size_t* first,
                                                                      std::size_t common,
                                                                      float* lanes) {
        static_assert(kRunsSummed % 4 == 0);
        constexpr std::size_t kGroups = kRunsSummed / 4;
        const double* q[kRunsSummed];
        for (std::size_t k = 0; k < kRunsSummed; ++k)
            q[k] = reinterpret_cast<const double*>(p + first[k]);
        __m256 a[kGroups];
        for (__m256& x : a)
            x = _mm256_setzero_ps();
        std::size_t j = 0;
        for (; j + 4 <= common; j += 4)
            for (std::size_t g = 0; g < kGroups; ++g) {
                const __m256d l0 = _mm256_loadu_pd(q[4 * g] + j);
                const __m256d l1 = _mm256_loadu_pd(q[4 * g + 1] + j);
                const __m256d l2 = _mm256_loadu_pd(q[4 * g + 2] + j);
                const __m256d l3 = _mm256_loadu_pd(q[4 * g + 3] + j);
                const __m256d t0 = _mm256_unpacklo_pd(l0, l1);
                const __m256d t1 = _mm256_unpackhi_pd(l0, l1);
                const __m256d t2 = _mm256_unpacklo_pd(l2, l3);
                const __m256d t3 = _mm256_unpackhi_pd(l2, l3);
                a[g] = _mm256_add_ps(a[g], _mm256_castpd_ps(_mm256_permute2f128_pd(t0, t2, 0x20)));
                a[g] = _mm256_add_ps(a[g], _mm256_castpd_ps(_mm256_permute2f128_pd(t1, t3, 0x20)));
                a[g] = _mm256_add_ps(a[g], _mm256_castpd_ps(_mm256_permute2f128_pd(t0, t2, 0x31)));
                a[g] = _mm256_add_ps(a[g], _mm256_castpd_ps(_mm256_permute2f128_pd(t1, t3, 0x31)));
            }
        for (std::size_t g = 0; g < kGroups; ++g)
            _mm256_storeu_ps(lanes + 8 * g, a[g]);
        return j;
    }
#endif

    // The sums of kRunsSummed runs of lines, p + first[k] .. p + first[k] +
    // n[k] − 1, each added in turn from 0 as CombineLines adds: two runs
    // share a vector (four with AVX2), so kRunsSummed chains of additions
    // proceed at once.
    static void SumsOfRuns(const std::complex<float>* p, const std::size_t* first,
                           const std::size_t* n, std::complex<float>* sums) {
        constexpr std::size_t kPairs = kRunsSummed / 2;
        std::size_t common = n[0];
        for (std::size_t k = 1; k < kRunsSummed; ++k)
            common = std::min(common, n[k]);
        std::size_t done = 0;
        float lanes[2 * kRunsSummed] = {};
#if defined(__SSE2__) && defined(__x86_64__) && defined(__GNUC__)
        // Four runs a vector where the CPU can; what is left of the common
        // length goes two runs a vector below.
        static const bool avx2 = DspIsaRuns(DspIsa::Avx) && __builtin_cpu_supports("avx2");
        if (avx2)
            done = SumsOfRunsAvx2(p, first, common, lanes);
#endif
#if defined(__SSE2__)
        const __m64* q[kRunsSummed];
        for (std::size_t k = 0; k < kRunsSummed; ++k)
            q[k] = reinterpret_cast<const __m64*>(p + first[k]);
        __m128 a[kPairs];
        for (std::size_t k = 0; k < kPairs; ++k)
            a[k] = _mm_loadu_ps(lanes + 4 * k);
        // The two loads of a vector write both its halves: they start from
        // zero, not from the sums, so that they need not wait for the
        // additions before them (only the additions form the chains).
        const __m128 zero = _mm_setzero_ps();
        for (; done < common; ++done)
            for (std::size_t k = 0; k < kPairs; ++k)
                a[k] = _mm_add_ps(
                    a[k], _mm_loadh_pi(_mm_loadl_pi(zero, q[2 * k] + done), q[2 * k + 1] + done));
        for (std::size_t k = 0; k < kPairs; ++k)
            _mm_storeu_ps(lanes + 4 * k, a[k]);
#endif
        for (std::size_t k = 0; k < kRunsSummed; ++k) {
            std::complex<float> sum{lanes[2 * k], lanes[2 * k + 1]};
            for (std::size_t j = done; j < n[k]; ++j)
                sum += p[first[k] + j];
            sums[k] = sum;
        }
    }

private:
    // When the lines from .. to all fall into bins already held, fills the
    // bins as Reset and adding line after line to its bin would, in one
    // sweep that writes every bin once: a bin no line falls into is emptied,
    // the lines of one bin (they follow each other) are combined into a
    // record held aside with the squared magnitudes of its extremes kept
    // (the same comparisons, the same sum in the same order). False, with
    // nothing changed, when a line would need a new bin.
    bool FillHeldBins(std::size_t from, std::size_t to, double nudge, LineBlockNormsT* blocks) {
        using Bin = MinMaxValueT<float>;
        const std::size_t count = binSet_->Bins().size();
        const double origin = binSet_->Origin();
        const double width = binSet_->Width();
        auto index = [&](std::size_t i) {
            return std::floor((static_cast<double>(i) * spacing_ + nudge - origin) / width);
        };
        // The index grows with the line: the first and the last line bound all.
        const double k0 = index(from);
        const double k1 = index(to);
        if (count == 0 || !(k0 >= 0) || !(k1 < static_cast<double>(count)))
            return false;
        LineSweepT sweep(points_.data(), points_.size(), blocks);
        std::size_t next = 0; // bins below are written
        auto emptyUpTo = [&](std::size_t end) {
            for (; next < end; ++next)
                *binSet_->BinAt(next) = Bin{};
        };
        // Every quotient lies in [0, count): its truncation is its floor.
        auto binOf = [&](std::size_t i) {
            return static_cast<std::size_t>((static_cast<double>(i) * spacing_ + nudge - origin) /
                                            width);
        };
        // Bins of several lines: the bin's end is estimated and then moved to
        // the first line whose quotient reaches the next bin. The quotient
        // grows with the line, so that line is the one a division per line
        // would find, at a few divisions per bin.
        const bool wide = width >= 4.0 * spacing_;
        for (std::size_t i = from; i <= to;) {
            const std::size_t k = binOf(i);
            std::size_t end = i + 1;
            if (wide) {
                const double guess =
                    std::ceil((origin + static_cast<double>(k + 1) * width - nudge) / spacing_);
                if (guess > static_cast<double>(end))
                    end = guess >= static_cast<double>(to + 1) ? to + 1
                                                               : static_cast<std::size_t>(guess);
                while (end > i + 1 && binOf(end - 1) > k)
                    --end;
            }
            while (end <= to && binOf(end) == k)
                ++end;
            emptyUpTo(k);
            Bin run;
            sweep.Run(i, end - i, run);
            SumOfLines(points_.data() + i, end - i, run);
            *binSet_->BinAt(k) = run;
            next = k + 1;
            i = end;
        }
        emptyUpTo(count);
        sweep.Finish();
        return true;
    }

    // The range and bin set whose lines oneLine_ tells about.
    struct OneLineKeyT {
        std::size_t from = 1;
        std::size_t to = 0;
        double origin = 0.0;
        double width = 0.0;
        std::size_t count = 0;
        bool operator==(const OneLineKeyT&) const = default;
    };

    std::vector<std::complex<float>> points_;
    double spacing_;
    double lastAbscissa_;
    std::unique_ptr<BinSetT> binSet_;
    double binWidth_ = 0.0;
    // The range of the last fill, while BinsHold may tell it.
    bool binned_ = false;
    double binnedLo_ = 0.0;
    double binnedHi_ = 0.0;
    MinMaxValueT<float> summary_;
    // Whether every bin of oneLineKey_ holds at most one of its lines.
    OneLineKeyT oneLineKey_;
    bool oneLine_ = false;
    // The positions LineBinsT::Plan worked out last (kept for their room).
    std::vector<LineBinsT::PlannedT> linePlan_;
};

// What a time series bins: a record that takes a sample value.
template <class Bin, class T>
concept SampleBinT = BinRecordT<Bin> && std::is_arithmetic_v<T> && requires(Bin b, T v) { b.Add(v); };

// A time series: one sample per acquisition frame, oldest first, with
// display bins over the visible part. The samples grow at the back and are
// dropped at the front; the bins are rebuilt for every new visible range.
template <class T, class Bin>
    requires SampleBinT<Bin, T>
class DataSetT<T, Bin> {
public:
    using SampleT = YtValueT<T>;
    using BinSetT = DataBinSetT<Bin, double>;

    // The frame period (days) decides whether bins are nudged (see BinTime).
    explicit DataSetT(double framePeriod) : framePeriod_(framePeriod) {}

    const std::deque<SampleT>& Samples() const { return samples_; }
    double FramePeriod() const { return framePeriod_; }
    double BinWidth() const { return binWidth_; }
    // Null until the first rebuild.
    BinSetT* BinSet() { return bins_.get(); }
    const BinSetT* BinSet() const { return bins_.get(); }

    void Append(T value, double time) { samples_.push_back(SampleT{value, time}); }

    // Puts a sample into its bin; false without a bin set or when the time
    // gives no bin.
    bool AddToBins(T value, double time) {
        if (!bins_ || !(bins_->Width() > 0))
            return false;
        Bin* bin = bins_->BinFor(BinTime(time));
        if (bin == nullptr)
            return false;
        bin->Add(value);
        return true;
    }

    // New empty bins of width w from origin 0, filled with the samples of
    // [tmin, tmax] plus the last one before tmin and the first two after
    // tmax, so that a drawn line reaches both edges of the range.
    void RebuildBins(double tmin, double tmax, double w) {
        binWidth_ = w;
        bins_ = std::make_unique<BinSetT>(w);
        if (samples_.empty() || !(w > 0))
            return;
        const auto byTime = [](const SampleT& s, double t) { return s.Time < t; };
        auto lo = std::lower_bound(samples_.begin(), samples_.end(), tmin, byTime);
        auto hi = std::upper_bound(lo, samples_.end(), tmax,
                                   [](double t, const SampleT& s) { return t < s.Time; });
        if (lo != samples_.begin())
            --lo;
        for (int k = 0; k < 2 && hi != samples_.end(); ++k)
            ++hi;
        for (; lo != hi; ++lo)
            AddToBins(lo->Value, lo->Time);
    }

    // Drops the samples before x and the whole bins that end at or before it.
    void ForgetBefore(double x) {
        while (!samples_.empty() && samples_.front().Time < x)
            samples_.pop_front();
        if (bins_)
            bins_->DropBefore(x);
    }

    // The newest sample, for histories that move it on in place (a run
    // that goes on); null when there is none.
    SampleT* LastSample() { return samples_.empty() ? nullptr : &samples_.back(); }

    // For histories that keep a sample only where the value changes: drops
    // the samples before x except the last of them, which holds at x and
    // moves there (unless a sample starts at x itself), and the whole bins
    // that end at or before x.
    void ForgetBeforeKeepingLast(double x) {
        std::size_t older = 0;
        while (older < samples_.size() && samples_[older].Time < x)
            ++older;
        if (older < samples_.size() && samples_[older].Time == x) {
            samples_.erase(samples_.begin(), samples_.begin() + static_cast<std::ptrdiff_t>(older));
        } else if (older > 0) {
            samples_.erase(samples_.begin(), samples_.begin() + static_cast<std::ptrdiff_t>(older - 1));
            samples_.front().Time = x;
        }
        if (bins_)
            bins_->DropBefore(x);
    }

private:
    // With bins no wider than a frame, a sample computed to lie on a bin edge
    // may round to just below it; a hundredth of a bin puts it in the bin that
    // starts there.
    double BinTime(double time) const {
        const double w = bins_->Width();
        return w <= framePeriod_ ? time + 0.01 * w : time;
    }

    std::deque<SampleT> samples_;
    double framePeriod_;
    double binWidth_ = 0.0;
    std::unique_ptr<BinSetT> bins_;
};

// Data sets over speed: one value per measured speed, binned by speed for
// five measuring methods at once, so the method can be switched after the
// run. The records and data sets are in a namespace of their own; the names
// are also used for other classes elsewhere.
namespace speedsets {

// The maximum of an empty MaxValueT: the smallest positive normal double.
inline constexpr double EmptyMaximum = 2.2250738585072014e-308;
inline constexpr double DegreesPerRadian = 57.29577951308232;

// The most bins a bin set over speed may span. A run-up from standstill to
// 1000 Hz at a hundredth of the finest resolution (0.0005 Hz, a high order)
// spans 2 million bins; a speed that would stretch a set beyond this is a
// glitch of the speed measurement, and placing it would allocate gigabytes.
inline constexpr std::size_t MaxSpanBins = 4'000'000;

// Measuring methods, the number every lookup takes; any other number is
// served as FreeAnalysis.
enum SpeedMethod : int {
    MonotoneRunUp = 0,
    MonotoneCoastDown = 1,
    FreeAnalysis = 2,
    RunUp = 3,
    CoastDown = 4,
};

// The sum of squares and the count: a bin whose amplitude is the RMS mean.
template <class T> struct RMSMeanValueT {
    T SumOfSquares{};
    std::int32_t Count = 0;

    void Add(T v) {
        SumOfSquares += v * v;
        ++Count;
    }
    void Combine(const RMSMeanValueT& b) {
        SumOfSquares += b.SumOfSquares;
        Count += b.Count;
    }
    double Amplitude() const {
        return Count >= 1 ? std::sqrt(static_cast<double>(SumOfSquares) / Count) : 0.0;
    }
    double Phase(bool) const { return 0.0; }
};

// The largest value and the count. The first value of an empty record is
// its maximum whatever its sign, so bins of negative peaks keep them.
template <class T> struct MaxValueT {
    T Maximum = static_cast<T>(EmptyMaximum);
    std::int32_t Count = 0;

    void Add(T v) {
        if (Count == 0 || v > Maximum)
            Maximum = v;
        ++Count;
    }
    // Empty bins take no part; the first bin with a count sets the maximum.
    void Combine(const MaxValueT& b) {
        if (b.Count == 0)
            return;
        if (Count == 0 || b.Maximum > Maximum)
            Maximum = b.Maximum;
        Count += b.Count;
    }
    double Amplitude() const { return std::abs(static_cast<double>(Maximum)); }
    double Phase(bool) const { return Maximum < 0 ? 180.0 : 0.0; }
};

// The complex sum and the count: a bin whose value is the complex mean.
template <class T> struct MeanValueT {
    std::complex<T> Sum{};
    std::int32_t Count = 0;

    void Add(std::complex<T> v) {
        Sum += v;
        ++Count;
    }
    void Combine(const MeanValueT& b) {
        Sum += b.Sum;
        Count += b.Count;
    }
    std::complex<double> Mean() const {
        if (Count < 1)
            return {};
        return {static_cast<double>(Sum.real()) / Count, static_cast<double>(Sum.imag()) / Count};
    }
    // hypot scales, so huge and tiny means keep their magnitude.
    double Amplitude() const {
        const auto m = Mean();
        return std::hypot(m.real(), m.imag());
    }
    // Degrees from -180 to 180, or 0 to 360 when positive.
    double Phase(bool positive) const {
        const auto m = Mean();
        double deg = (m == std::complex<double>{}) ? 0.0 : std::atan2(m.imag(), m.real()) * DegreesPerRadian;
        if (positive && deg < 0)
            deg += 360.0;
        return deg;
    }
};

// What a channel keeps over speed. A reader selects a bin or a range of
// bins of one method, then reads the selection's amplitude, phase and count.
class DataSetT {
public:
    virtual ~DataSetT() = default;

    // Speed x (the caller's unit), the sample rate fs of the signal and the
    // speed trend (+1 rising, -1 falling, 0 unchanged or unknown).
    virtual void AddAmplitude(double /*x*/, double /*fs*/, double /*value*/, int /*direction*/) {}
    virtual void AddAmplitudePhase(double /*x*/, double /*fs*/, std::complex<double> /*value*/,
                                   int /*direction*/) {}

    virtual double GetStart(int method) const = 0;
    virtual double GetEnd(int method) const = 0;
    virtual bool IsEmpty(int method) const = 0;
    virtual bool SelectLastBefore(double x, int method) = 0;
    virtual bool SelectFirstFrom(double x, int method) = 0;
    virtual bool SelectRange(double x, double dx, int method) = 0;
    virtual void ClearSelection() = 0;
    virtual double GetAmplitude() const = 0;
    virtual double GetPhase(bool positive) const = 0;
    virtual double GetCount() const = 0;

    // The speeds last taken into the monotone run-up and coast-down bins;
    // the start values let the first value count as rising and as falling.
    double LastRisingSpeed = -1.0;
    double LastFallingSpeed = 1000000.0;
};

// The five bin sets of one record type and the selection.
template <class V> class DataSetImplT : public DataSetT {
public:
    using BinSetT = DataBinSetT<V, double>;

    explicit DataSetImplT(double width)
        : runUp_(width), coastDown_(width), monoRunUp_(width), monoCoastDown_(width), all_(width) {}

    const BinSetT& Bins(int method) const { return Select(*this, method); }

    double GetStart(int method) const override { return Bins(method).Origin(); }
    double GetEnd(int method) const override {
        const BinSetT& b = Bins(method);
        return b.Origin() + static_cast<double>(b.Bins().size()) * b.Width();
    }
    bool IsEmpty(int method) const override { return Bins(method).Bins().empty(); }
    bool SelectLastBefore(double x, int method) override {
        selection_ = Bins(method).GetLastBefore(x);
        return selection_.Count != 0;
    }
    bool SelectFirstFrom(double x, int method) override {
        selection_ = Bins(method).GetFirstFrom(x);
        return selection_.Count != 0;
    }
    bool SelectRange(double x, double dx, int method) override {
        selection_ = Bins(method).GetRange(x, dx);
        return selection_.Count != 0;
    }
    void ClearSelection() override { selection_ = V{}; }
    double GetAmplitude() const override { return selection_.Amplitude(); }
    double GetPhase(bool positive) const override { return selection_.Phase(positive); }
    double GetCount() const override { return static_cast<double>(selection_.Count); }

protected:
    // The bin set of a method, const or not as the data set.
    template <class Self> static auto& Select(Self& self, int method) {
        switch (method) {
        case MonotoneRunUp: return self.monoRunUp_;
        case MonotoneCoastDown: return self.monoCoastDown_;
        case RunUp: return self.runUp_;
        case CoastDown: return self.coastDown_;
        default: return self.all_;
        }
    }

    // Places a value by the bins' own rule; false when its speed gives no
    // bin index of 32 bits or would stretch the set beyond MaxSpanBins.
    template <class Value> static bool Place(BinSetT& bins, double x, const Value& v) {
        if (!(bins.SpanWith(x) <= static_cast<double>(MaxSpanBins)))
            return false;
        V* bin = bins.BinFor(x);
        if (bin == nullptr)
            return false;
        bin->Add(v);
        return true;
    }

    // The six steps of an insertion; tolerance t widens the monotone tests.
    template <class Value> void Insert(double x, double t, const Value& v, int direction) {
        if (x + 2 * t >= LastRisingSpeed && Place(monoRunUp_, x, v))
            LastRisingSpeed = x;
        if (x - 2 * t <= LastFallingSpeed && Place(monoCoastDown_, x, v))
            LastFallingSpeed = x;
        if (direction >= 0)
            Place(runUp_, x, v);
        if (direction <= 0)
            Place(coastDown_, x, v);
        Place(all_, x, v);
    }

private:
    BinSetT runUp_, coastDown_, monoRunUp_, monoCoastDown_, all_;
    V selection_{};
};

// Amplitude over speed; V is RMSMeanValueT<double> or MaxValueT<double>.
template <class V> class AmplitudeDataSetT : public DataSetImplT<V> {
public:
    using DataSetImplT<V>::DataSetImplT;

    // The monotone tests allow the speed to step back by up to 2·x²/fs, the
    // jitter of a speed measured from pulses sampled at fs. A value or speed
    // that is not finite is not placed.
    void AddAmplitude(double x, double fs, double value, int direction) override {
        if (!std::isfinite(x) || !std::isfinite(value))
            return;
        const double t = fs > 0 && std::isfinite(fs) ? x * x / fs : 0.0;
        this->Insert(x, t, value, direction);
    }
};

// Complex amplitude (with phase) over speed; V is MeanValueT<double>. The
// monotone tests take no tolerance.
template <class V> class AmplitudePhaseDataSetT : public DataSetImplT<V> {
public:
    using DataSetImplT<V>::DataSetImplT;

    void AddAmplitudePhase(double x, double, std::complex<double> value, int direction) override {
        if (!std::isfinite(x) || !std::isfinite(value.real()) || !std::isfinite(value.imag()))
            return;
        this->Insert(x, 0.0, value, direction);
    }
};

using DataSetRmsT = AmplitudeDataSetT<RMSMeanValueT<double>>;
using DataSetMaxT = AmplitudeDataSetT<MaxValueT<double>>;
using DataSetComplexT = AmplitudePhaseDataSetT<MeanValueT<double>>;

} // namespace speedsets
